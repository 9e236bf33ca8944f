/*
 * Supplies the angles, the two ellipses and the three head points of a curved arrow.
 * MakeArrowHeadPoints reads the boxes that MakeDualRect fills, so that has to run first.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include <cmath>

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// The adjust angles run the opposite way: 90 becomes 270.
float PptCircularArrow::GetStartAngle() { return 360.0f - AdjustAt(*this, 0); }
float PptCircularArrow::GetEndAngle() { return 360.0f - AdjustAt(*this, 1); }

// Both edges end on the end angle itself.
float PptCircularArrow::GetEndAngleOfExternalArc() { return GetEndAngle(); }
float PptCircularArrow::GetEndAngleOfInternalArc() { return GetEndAngle(); }

// The inner box is the shape box scaled by 2 x adj2 about its middle.
bool PptCircularArrow::MakeDualRect() {
  const Rect& r = GetGemProp()->rect;
  outerRect = r;
  // An adjust of 0.3 in a 200 wide box gives k = 0.2 and a scale of 0.6: an inner box 120 wide, 40
  // in from the left.
  const float k = 0.5f - AdjustAt(*this, 2);
  const float scale = 1.0f - 2.0f * k;
  innerRect = Box(int64_t{r.left} + RoundFloatProduct(r.width, k), int64_t{r.top} + RoundFloatProduct(r.height, k),
                  RoundFloatProduct(r.width, scale), RoundFloatProduct(r.height, scale));
  return true;
}

bool PptCircularArrow::MakeArrowHeadPoints() {
  PathGenerator* gen = GetPathGenerator();
  if (gen == nullptr) return false;
  const float end = GetEndAngle();
  const double theta = AngleToRadian(end);
  Point outer(0, 0);
  Rect box = outerRect;
  if (!gen->GetPointInEllipseByAnlge(box, end, outer)) return false;
  Point inner(0, 0);
  box = innerRect;
  if (!gen->GetPointInEllipseByAnlge(box, end, inner)) return false;
  const int64_t mx = (int64_t{outer.x} + inner.x) / 2;
  const int64_t my = (int64_t{outer.y} + inner.y) / 2;

  const double w = GetGemProp()->rect.width;
  const double h = GetGemProp()->rect.height;
  // The head's base overhangs the band by an eighth of the box on each side, along the end angle.
  const int64_t ox = RoundToInt(w * 0.25 * 0.5 * std::cos(theta));
  const int64_t oy = RoundToInt(h * 0.25 * 0.5 * std::sin(theta));
  headPoints[2] = Pt(outer.x + ox, outer.y + oy);
  headPoints[0] = Pt(inner.x - ox, inner.y - oy);
  // The tip sits off the base's middle along the direction of travel.
  const double q = 0.375 - 0.5 * static_cast<double>(AdjustAt(*this, 2));
  headPoints[1] = Pt(mx - RoundToInt(q * w * std::sin(theta)), my + RoundToInt(q * h * std::cos(theta)));
  return true;
}

}  // namespace pd_geometric
