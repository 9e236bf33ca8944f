#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// Corners on the centre's lines, the left and right ones on the box.
bool Sort::MakePaths() {
  const GeometricProperty& p = *GetGemProp();
  const int64_t l = p.rect.left, t = p.rect.top, r = l + p.rect.width, b = t + p.rect.height;
  const int64_t cx = p.center.x, cy = p.center.y;
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  Path scratch = ScratchPath(*this);
  if (!CheckPath(path) || !scratch.Valid()) return false;
  const Point diamond[4] = {Pt(l, cy), Pt(cx, b), Pt(r, cy), Pt(cx, t)};
  path->AddPolygon(diamond, 4);
  scratch.AddLine(Pt(l, cy), Pt(r, cy));
  path->AddPath(&scratch, 0);
  return AddPath(path);
}

}  // namespace pd_geometric
