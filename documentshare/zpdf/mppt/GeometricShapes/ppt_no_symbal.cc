/*
 * Gets the outer and inner boxes of a PptNoSymbal from the outline library, converting between its
 * edge-based rectangles and the origin-and-size Rect used here.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/ring_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

namespace pd_geometric {

namespace {

Rect FromAdjRect(const tagAdjRect& r) {
  return Box(r.left, r.top, int64_t{r.right} - r.left, int64_t{r.bottom} - r.top);
}

}  // namespace

// The outline library's boxes, in 32 bits: far-off boxes keep their place.
bool PptNoSymbal::CalculateDualRect() {
  const GeometricProperty& p = *GetGemProp();
  // Right and bottom are summed in 64 bits, so a large origin plus a large size cannot overflow
  // before Sat brings the result back.
  const tagPDRect box = {p.rect.GetLeft(), p.rect.GetTop(), Sat(int64_t{p.rect.left} + p.rect.width),
                         Sat(int64_t{p.rect.top} + p.rect.height)};
  tagAdjRect outer{};
  tagAdjRect inner{};
  float angle = 0.0f;
  if (GetAdjNoSymbol(box, static_cast<uint8_t>(p.adjustCount & 0xFF), p.adjustValues, 0, 0, &outer, &inner, &angle)) {
    outerRect = FromAdjRect(outer);
    innerRect = FromAdjRect(inner);
  }
  return true;
}

}  // namespace pd_geometric
