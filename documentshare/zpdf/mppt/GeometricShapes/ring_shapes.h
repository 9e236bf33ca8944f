// Shapes cut from a ring between an outer and an inner ellipse.
#pragma once

#include <memory>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

class Donut : public Shape {
 public:
  explicit Donut(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
  virtual bool GetDualRect(Rect& outer, Rect& inner);
};

// The older-document ring: the thickness is a fraction of each side.
class PptDonut : public Donut {
 public:
  explicit PptDonut(const GeometricProperty& property) : Donut(property) {}
  bool GetDualRect(Rect& outer, Rect& inner) override;
};

// The prohibition sign: a ring crossed by a bar from top left to bottom
// right, drawn as the ring with the two inner segments beside the bar cut
// out.
class NoSymbal : public Shape {
 public:
  explicit NoSymbal(const GeometricProperty& property);
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
  virtual bool CalculateDualRect();

  void CalculateOffset();
  bool ComputeStartEndPointsOfChord(long offset, Point& p1, Point& p2);
  bool ComputeStartEndAngleOfChord(long offset, float& start, float& end);
  bool AddLeftChordToPath();
  bool AddRightChordToPath();

 protected:
  Rect outerRect;
  Rect innerRect;
  int32_t barOffset = 0;
  std::shared_ptr<Path> symbolPath;
};

class PptNoSymbal : public NoSymbal {
 public:
  explicit PptNoSymbal(const GeometricProperty& property) : NoSymbal(property) {}
  bool CalculateDualRect() override;
};

// A band of the ring between two angles.
class BlockArc : public Shape {
 public:
  explicit BlockArc(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(3); }
  bool MakePaths() override;
  virtual void CalculateStartEndAngle();
  virtual bool CalculateDualRect();

 protected:
  Rect outerRect;
  Rect innerRect;
  float startAngle = 0.0f;  // where the outer arc starts
  float endAngle = 0.0f;    // where the inner arc starts
  float sweepAngle = 0.0f;  // the outer arc's; the inner runs it back
};

// The older-document band, symmetric about the vertical axis.
class PptBlockArc : public BlockArc {
 public:
  explicit PptBlockArc(const GeometricProperty& property) : BlockArc(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  void CalculateStartEndAngle() override;
  bool CalculateDualRect() override;
};

}  // namespace pd_geometric
