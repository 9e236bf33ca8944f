/*
 * Builds two stripes and an arrow as offsets from the centre, moves all fifteen points into place
 * together, then joins the three polygons into one path.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include <algorithm>

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// Copies at most four ratios; a null array or a count of zero or less writes nothing.
void StripedRightArrow::GetStripedRatio(float* ratios, long count) {
  static const float kRatios[4] = {-0.4784f, -0.4618f, -0.4219f, -0.4053f};
  if (ratios != nullptr) std::copy_n(kRatios, std::clamp<long>(count, 0, 4), ratios);
}

bool StripedRightArrow::MakePaths() {
  float s[4] = {0, 0, 0, 0};
  GetStripedRatio(s, 4);
  const GeometricProperty& p = *GetGemProp();
  const int32_t w = p.rect.width;
  const double dw = w;
  const double h = p.rect.height;
  const double a0 = AdjustAt(*this, 0);
  const double a1 = AdjustAt(*this, 1);
  // For a1 = 0.25 and height 400, the shaft runs from -100 to 100 about the centre.
  const int32_t top = RoundToInt((a1 - 0.5) * h);
  const int32_t bottom = RoundToInt((0.5 - a1) * h);
  const int32_t base = RoundToInt((a0 - 0.5) * dw);
  // The ratios are offsets from the centre: at width 1000 they give -478, -462, -422 and -405,
  // while the left edge is -500.
  const int32_t x[4] = {RoundFloatProduct(w, s[0]), RoundFloatProduct(w, s[1]), RoundFloatProduct(w, s[2]),
                        RoundFloatProduct(w, s[3])};
  const int32_t left = RoundToInt(-0.5 * dw);
  Point q[15] = {
      {left, top},  {left, bottom}, {x[0], bottom}, {x[0], top},                           // stripe 1
      {x[1], top},  {x[1], bottom}, {x[2], bottom}, {x[2], top},                           // stripe 2
      {base, RoundToInt(-0.5 * h)}, {base, top},    {x[3], top}, {x[3], bottom},           // the arrow
      {base, bottom}, {base, RoundToInt(0.5 * h)},  {RoundToInt(0.5 * dw), 0},
  };
  MoveBy(q, 15, p.center.x, p.center.y);

  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  Path scratch = ScratchPath(*this);
  if (!scratch.Valid()) return false;
  // The slices of q must match its layout: four points, four points, then the seven of the arrow.
  scratch.AddPolygon(q, 4);
  path->AddPath(&scratch, 1);
  scratch.Reset();
  scratch.AddPolygon(&q[4], 4);
  path->AddPath(&scratch, 0);
  scratch.Reset();
  scratch.AddPolygon(&q[8], 7);
  path->AddPath(&scratch, 0);
  return AddPath(path);
}

}  // namespace pd_geometric
