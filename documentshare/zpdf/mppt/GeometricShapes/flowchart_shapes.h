// Flowchart symbols built from the box; none reads an adjust value.
#pragma once

#include <memory>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

// Its bottom edge is a chain of three cubic segments, lower on the left than on the right.
class Document : public Shape {
 public:
  explicit Document(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

// Derives from Shape and not from Document, so a change to Document's outline does not reach it by
// inheritance.
class MultiDocument : public Shape {
 public:
  explicit MultiDocument(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

class PunchedTape : public Shape {
 public:
  explicit PunchedTape(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

// A box with two inner lines.
class PredefinedProcess : public Shape {
 public:
  explicit PredefinedProcess(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
  // The two lines' end points about the centre; null when none.
  virtual std::unique_ptr<Point[]> GetLines();
};

// Inherits MakePaths from PredefinedProcess and replaces only the lines, so a change to the base's
// path building affects this class too.
class InternalStorage : public PredefinedProcess {
 public:
  explicit InternalStorage(const GeometricProperty& property) : PredefinedProcess(property) {}
  // Keeps the base's terms: the caller owns the array and has to allow for null.
  std::unique_ptr<Point[]> GetLines() override;
  // Virtual so that a subclass can supply another ratio and keep the rest.
  virtual float GetRatio();
};

// Differs from InternalStorage in the ratio alone.
class PptInternalStorage : public InternalStorage {
 public:
  explicit PptInternalStorage(const GeometricProperty& property) : InternalStorage(property) {}
  float GetRatio() override;
};

class SequentialAccessStorage : public Shape {
 public:
  explicit SequentialAccessStorage(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

class StoredData : public Shape {
 public:
  explicit StoredData(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

// The curve is half the ellipse of the whole box, so a box 100 wide runs straight for 50 before it
// bends.
class Delay : public Shape {
 public:
  explicit Delay(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

// Point and arc both scale with the width alone; the height does not change how deep they are.
class Display : public Shape {
 public:
  explicit Display(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

class SummingJunction : public Shape {
 public:
  explicit SummingJunction(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

class Or : public Shape {
 public:
  explicit Or(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

class Sort : public Shape {
 public:
  explicit Sort(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

}  // namespace pd_geometric
