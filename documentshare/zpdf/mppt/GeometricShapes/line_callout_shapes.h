// The parts of a line callout: the leader line, the accent bar and the
// box. The factory joins them into one shape: line, bar, then the box
// added by the callout's own Make.
#pragma once

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

class LineCalloutBorder : public Shape {
 public:
  explicit LineCalloutBorder(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

// The box is filled but not outlined.
class LineCalloutNoBorder : public Shape {
 public:
  explicit LineCalloutNoBorder(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
};

// The leader line through the (x, y) pairs of the adjust values; an odd
// count draws no line.
class LineCalloutLine : public Shape {
 public:
  explicit LineCalloutLine(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  bool MakePaths() override;
  bool CheckPathGenerator() override { return true; }  // lines only
};

class AccentBar : public Shape {
 public:
  explicit AccentBar(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  bool MakePaths() override;
  bool CheckPathGenerator() override { return true; }  // lines only
  // The bar's x as a fraction of the width.
  virtual float GetAccentBarOffsetRatio();
};

// The older documents place the bar by the last pair.
class PptAccentBar : public AccentBar {
 public:
  explicit PptAccentBar(const GeometricProperty& property) : AccentBar(property) {}
  float GetAccentBarOffsetRatio() override;
};

}  // namespace pd_geometric
