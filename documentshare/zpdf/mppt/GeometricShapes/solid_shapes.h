// Shapes drawn as lit solids: the bevel and cube, the cylinders and the
// folded corner. Light and shadow come only from the fill kinds of their
// extra paths, so the path order below is what the viewer sees.
#pragma once

#include <memory>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

// A box with a sloped rim; also the base of the action buttons.
class Bevel : public Shape {
 public:
  explicit Bevel(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
  // The flat face inside the rim; width and height go negative when the
  // rim is wider than half the box.
  void GetFaceRect(Rect& face);
};

class Cube : public Shape {
 public:
  explicit Cube(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
};

// The standing cylinder with end ellipses of a fixed height.
class MagneticDisk : public Shape, public Transformable {
 public:
  explicit MagneticDisk(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
  // End-ellipse height as a fraction of the box height.
  virtual float GetRatio();
};

class Can : public MagneticDisk {
 public:
  explicit Can(const GeometricProperty& property) : MagneticDisk(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
  float GetRatio() override;
  virtual PathFillType GetAdjustFillType() { return PathFillLightenMore; }
};

class PptCan : public Can {
 public:
  explicit PptCan(const GeometricProperty& property) : Can(property) {}
  PathFillType GetAdjustFillType() override;
};

// The cylinder lying on its side: built standing in the turned box, then
// turned back.
class DirectAccessStorage : public MagneticDisk {
 public:
  explicit DirectAccessStorage(const GeometricProperty& property) : MagneticDisk(property) {}
  void GetBounds(Rect& bounds) override;
  bool Transform() override;
};

class FoldedCorner : public Shape {
 public:
  explicit FoldedCorner(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
  // The flap; null when no path could be made.
  virtual std::shared_ptr<Path> GetCornerPath();
  // The first n (at most 5) corners of the outline.
  virtual void GetBoundedPoints(Point* out, long n);
};

class PptFoldedCorner : public FoldedCorner {
 public:
  explicit PptFoldedCorner(const GeometricProperty& property) : FoldedCorner(property) {}
  std::shared_ptr<Path> GetCornerPath() override;
  void GetBoundedPoints(Point* out, long n) override;
};

}  // namespace pd_geometric
