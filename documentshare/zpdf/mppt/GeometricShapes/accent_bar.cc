/*
 * Draws one unfilled vertical line over the rect's full height, at the left edge plus the first
 * adjust value times the width; 0.25 on a width of 200 puts it 50 in.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/line_callout_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

float AccentBar::GetAccentBarOffsetRatio() { return AdjustAt(*this, 0); }

bool AccentBar::MakePaths() {
  auto bar = NewShapePath(*this, PathFillNone, PathStrokeNoHead);
  if (!CheckPath(bar)) return false;
  const Rect& r = GetGemProp()->rect;
  const int64_t x = int64_t{r.left} + RoundFloatProduct(r.width, GetAccentBarOffsetRatio());
  const Point line[2] = {Pt(x, r.top), Pt(x, int64_t{r.top} + r.height)};
  bar->AddLines(line, 2);
  return AddPath(bar);
}

}  // namespace pd_geometric
