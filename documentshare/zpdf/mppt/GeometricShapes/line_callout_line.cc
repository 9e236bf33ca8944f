/*
 * Turns the adjust values into one unfilled, open line that starts at the first pair and passes
 * through the others in order.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/line_callout_shapes.h"

#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool LineCalloutLine::MakePaths() {
  // Stroked with the shadow too.
  auto line = NewShapePath(*this, PathFillNone, PathStrokeShadowAlways);
  if (!CheckPath(line)) return false;
  const GeometricProperty& p = *GetGemProp();
  if (p.adjustCount % 2 != 0) return false;
  std::vector<Point> points(p.adjustCount / 2);
  // Even entries scale the width and odd ones the height: with left 100 and width 200, an x value
  // of 0.25 lands on 150.
  for (size_t i = 0; i < points.size(); ++i)
    points[i] = Pt(int64_t{p.rect.left} + RoundFloatProduct(p.rect.width, p.adjustValues[2 * i]),
                   int64_t{p.rect.top} + RoundFloatProduct(p.rect.height, p.adjustValues[2 * i + 1]));
  line->AddLines(points.data(), static_cast<long>(points.size()));
  return AddPath(line);
}

}  // namespace pd_geometric
