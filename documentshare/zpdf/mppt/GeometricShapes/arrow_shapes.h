// Block arrows drawn with arcs or bends: circular, bent, U-turn, curved
// and striped arrows.
#pragma once

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

// A band along an ellipse ending in an arrowhead that straddles it.
class CircularArrow : public Shape {
 public:
  explicit CircularArrow(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(5); }
  bool MakePaths() override;
  virtual float GetStartAngle();
  virtual float GetEndAngle();
  virtual float GetOffsetAngle();
  virtual long GetBodyWidth();
  virtual long GetArrowHeadWidth();
  // Where the line through the arrowhead's base meets the ellipse of
  // box; -100 when it misses.
  virtual float GetEndAngleOfArc(Rect& box);
  virtual bool MakeArrowHeadPoints();
  virtual float GetEndAngleOfExternalArc();
  virtual float GetEndAngleOfInternalArc();
  virtual bool MakeDualRect();

 protected:
  Point headPoints[3];  // inner base corner, tip, outer base corner
  Rect outerRect;
  Rect innerRect;
  bool useFixedOffset = false;  // tilt the head by 11 degrees
};

class PptCircularArrow : public CircularArrow {
 public:
  explicit PptCircularArrow(const GeometricProperty& property) : CircularArrow(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(3); }
  float GetStartAngle() override;
  float GetEndAngle() override;
  bool MakeArrowHeadPoints() override;
  float GetEndAngleOfExternalArc() override;
  float GetEndAngleOfInternalArc() override;
  bool MakeDualRect() override;
};

class BentArrow : public Shape {
 public:
  explicit BentArrow(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(4); }
  bool MakePaths() override;
};

class PptBentArrow : public Shape {
 public:
  explicit PptBentArrow(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  bool MakePaths() override;
};

class UTurnArrow : public Shape {
 public:
  explicit UTurnArrow(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(5); }
  bool MakePaths() override;
};

// A fixed outline; reads no adjust value.
class PptUTurnArrow : public Shape {
 public:
  explicit PptUTurnArrow(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

// A band bent along the left half of an ellipse. Always four paths, which
// the renderer takes by index: front face, back face, the ellipse, the
// inner side.
class CurvedRightArrow : public Shape, public Transformable {
 public:
  explicit CurvedRightArrow(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(3); }
  bool MakePaths() override;
  virtual long GetArrowHeadHeight(long width, float adj);
};

class CurvedLeftArrow : public CurvedRightArrow {
 public:
  explicit CurvedLeftArrow(const GeometricProperty& property) : CurvedRightArrow(property) {}
  long GetArrowHeadHeight(long width, float adj) override;
  bool Transform() override;
};

class CurvedUpArrow : public CurvedRightArrow {
 public:
  explicit CurvedUpArrow(const GeometricProperty& property) : CurvedRightArrow(property) {}
  void GetBounds(Rect& bounds) override;
  long GetArrowHeadHeight(long width, float adj) override;
  bool Transform() override;
};

class CurvedDownArrow : public CurvedRightArrow {
 public:
  explicit CurvedDownArrow(const GeometricProperty& property) : CurvedRightArrow(property) {}
  void GetBounds(Rect& bounds) override;
  bool Transform() override;
};

// Two stripes, then the arrow, in one path about the centre.
class StripedRightArrow : public Shape {
 public:
  explicit StripedRightArrow(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  bool MakePaths() override;
  // The four stripe edges as fractions of the width from the centre;
  // writes at most count of them.
  virtual void GetStripedRatio(float* ratios, long count);
};

class PptStripedRightArrow : public StripedRightArrow {
 public:
  explicit PptStripedRightArrow(const GeometricProperty& property) : StripedRightArrow(property) {}
  void GetStripedRatio(float* ratios, long count) override;
};

}  // namespace pd_geometric
