/*
 * Draws the shapes whose corners come from the outline library as one closed polygon. The library
 * picks the outline by the shape's type and adjust values and returns an allocated array, which is
 * copied into the path's own point type.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/basic_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

namespace pd_geometric {

bool Polygon::MakePaths() {
  const GeometricProperty& p = *GetGemProp();
  const tagPDRect box = {p.rect.GetLeft(), p.rect.GetTop(), p.rect.GetRight(), p.rect.GetBottom()};
  uint32_t count = 0;
  // Only the low eight bits of the type and of the adjust count are passed on.
  tagPDPoint* points = GetAdjPolygon(static_cast<uint8_t>(type_ & 0xFF), box, static_cast<uint8_t>(p.adjustCount & 0xFF),
                                     p.adjustValues, 0, 0, &count, nullptr);
  if (points == nullptr) return false;
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) {
    // The array belongs to this method, so this early return has to free it as well.
    PDFreeMem(points);
    return false;
  }
  std::vector<Point> outline(count);
  for (uint32_t i = 0; i < count; ++i) outline[i] = Point(points[i].x, points[i].y);
  PDFreeMem(points);
  path->AddPolygon(outline.data(), static_cast<long>(outline.size()));
  return AddPath(path);
}

}  // namespace pd_geometric
