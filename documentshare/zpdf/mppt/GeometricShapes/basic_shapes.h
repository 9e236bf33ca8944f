// The plainest preset shapes: one closed path each, filled normally and
// stroked without arrowheads.
#pragma once

#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

class Rectangle : public Shape {
 public:
  explicit Rectangle(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
  bool CheckPathGenerator() override { return true; }  // needs no arcs
};

class Oval : public Shape {
 public:
  explicit Oval(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

class RoundedRectangle : public Shape {
 public:
  explicit RoundedRectangle(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
  // The corner radius; -101 when the adjust value is missing.
  virtual long GetRadius();
};

class AlternateProcess : public RoundedRectangle {
 public:
  explicit AlternateProcess(const GeometricProperty& property) : RoundedRectangle(property) {}
  long GetRadius() override;
};

class Terminator : public Shape {
 public:
  explicit Terminator(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

// A shape whose outline the autoshape outline library computes.
class Polygon : public Shape {
 public:
  Polygon(const GeometricProperty& property, unsigned long type)
      : Shape(property), type_(static_cast<uint32_t>(type)) {}
  bool MakePaths() override;

 private:
  uint32_t type_;
};

}  // namespace pd_geometric
