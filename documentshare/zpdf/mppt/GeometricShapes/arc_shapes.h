// Shapes cut from an ellipse by two angles.
#pragma once

#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

// An open arc over its unstroked filled wedge.
class Arc : public Shape {
 public:
  explicit Arc(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  bool MakePaths() override;
  virtual bool ComputeArcPara();

 protected:
  Rect box;
  float startAngle = 0.0f;
  float sweepAngle = 0.0f;
};

// The older-document arc: the ellipse box comes from the outline library.
class PptArc : public Arc {
 public:
  explicit PptArc(const GeometricProperty& property) : Arc(property) {}
  bool ComputeArcPara() override;
};

class Pie : public Shape {
 public:
  explicit Pie(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  bool MakePaths() override;
};

// An arc closed by the straight line between its ends.
class Chord : public Shape {
 public:
  explicit Chord(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  bool MakePaths() override;
  virtual bool GetChordPara(Rect& box, float& start, float& sweep);
};

class PptChord : public Chord {
 public:
  explicit PptChord(const GeometricProperty& property) : Chord(property) {}
  bool GetChordPara(Rect& box, float& start, float& sweep) override;
};

}  // namespace pd_geometric
