#include "documentshare/zpdf/mppt/GeometricShapes/ring_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool BlockArc::CalculateDualRect() { return calculateDualRect(*GetGemProp(), AdjustAt(*this, 2), outerRect, innerRect); }

void BlockArc::CalculateStartEndAngle() {
  startAngle = AdjustAt(*this, 0) * 100.0f;
  endAngle = AdjustAt(*this, 1) * 100.0f;
  sweepAngle = GetSweepAngle(startAngle, endAngle);
}

bool BlockArc::MakePaths() {
  CalculateDualRect();
  CalculateStartEndAngle();
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  // Out along the outer ellipse, back along the inner one; the renderer's
  // joins are the band's ends.
  path->AddArc(outerRect, startAngle, sweepAngle);
  path->AddArc(innerRect, endAngle, -sweepAngle);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
