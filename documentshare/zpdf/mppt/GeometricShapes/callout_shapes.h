// Callouts: boxes with a block arrow, and speech balloons with a pointer.
#pragma once

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

// A box with an arrow on its left; the other directions turn or mirror it.
class LeftArrowCallout : public Shape, public Transformable {
 public:
  explicit LeftArrowCallout(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(4); }
  bool MakePaths() override;
  virtual float GetAdj2();
  virtual float GetAdj0();
};

class RightArrowCallout : public LeftArrowCallout {
 public:
  explicit RightArrowCallout(const GeometricProperty& property) : LeftArrowCallout(property) {}
  float GetAdj2() override;
  float GetAdj0() override;
  bool Transform() override;
};

class UpArrowCallout : public LeftArrowCallout {
 public:
  explicit UpArrowCallout(const GeometricProperty& property) : LeftArrowCallout(property) {}
  void GetBounds(Rect& bounds) override;
  bool Transform() override;
};

class DownArrowCallout : public LeftArrowCallout {
 public:
  explicit DownArrowCallout(const GeometricProperty& property) : LeftArrowCallout(property) {}
  void GetBounds(Rect& bounds) override;
  float GetAdj2() override;
  float GetAdj0() override;
  bool Transform() override;
};

class LeftRightArrowCallout : public Shape, public Transformable {
 public:
  explicit LeftRightArrowCallout(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(4); }
  bool MakePaths() override;
};

class UpDownArrowCallout : public LeftRightArrowCallout {
 public:
  explicit UpDownArrowCallout(const GeometricProperty& property) : LeftRightArrowCallout(property) {}
  void GetBounds(Rect& bounds) override;
  bool Transform() override;
};

// A rounded box whose outline is broken by a wedge on the side facing
// the tip.
class RoundedRectangularCallout : public Shape {
 public:
  explicit RoundedRectangularCallout(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(3); }
  bool MakePaths() override;

  // 0 right and below, 1 left and below, 2 left and above, 3 right and
  // above; a tip on an axis counts as right (x = 0) and below (y = 0).
  int whichQuadrant();
  bool LieX();  // further out vertically: the wedge is on the top or bottom
  bool LieY();
  bool LieInBRX();
  bool LieInBRY();
  bool LieInBLX();
  bool LieInBLY();
  bool LieInTLX();
  bool LieInTLY();
  bool LieInTRX();
  bool LieInTRY();
};

// An ellipse opened towards the tip and closed through it.
class OvalCallout : public Shape {
 public:
  explicit OvalCallout(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  bool MakePaths() override;

  float GetCenterAngle();
  float GetVerticalSpanAngle();
  float GetHorizonSpanAngle();
  float GetSpanAngle(float vertical, float horizon, float angle);
  float GetIntersectAngleWithShape(const Point& p1, const Point& p2, const Point& ref);
};

}  // namespace pd_geometric
