#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/image/gem_primitives.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool SequentialAccessStorage::MakePaths() {
  const GeometricProperty& p = *GetGemProp();
  const int64_t l = p.rect.left, t = p.rect.top, r = l + p.rect.width, b = t + p.rect.height;
  const int64_t y1 = t + RoundFloatProduct(p.rect.height, 0.8414f);
  // The circle runs clockwise from its bottom round to where the tail's
  // top edge leaves it on the right.
  const tagGemIntPoint from = {Sat(r), Sat(y1)};
  const tagGemIntPoint to = {Sat(l), Sat(y1)};
  tagGemIntPoint cut[2] = {{0, 0}, {0, 0}};
  LineIntersectEllipse(Sat(l), Sat(t), Sat(r), Sat(b), &from, &to, cut);
  const float a = CalculateAngleInEllipse(p.rect, Point(cut[1].x, cut[1].y), p.center);
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  path->AddArc(p.rect, 90, a + 270.0f);
  path->AddLine(Pt(r, y1), Pt(r, b));
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
