/*
 * Builds a vertical scroll from a filled body, two darker curls and one path that holds the
 * strokes, since the filled paths have none. MakePaths places rolls of one diameter inside
 * GetBounds and creates every path before adding the first, so a failed creation adds none. The
 * body goes in first and the curls last, and Transform runs once all four are added.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/banner_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool VerticalScroll::MakePaths() {
  Rect box;
  GetBounds(box);
  const int64_t l = box.left, t = box.top, r = l + box.width, b = t + box.height;
  const int64_t d = RoundFloatProduct(SmallerSide(box), AdjustAt(*this, 0));  // a roll's diameter
  const Rect k1 = Box(l, b - d, d, d);                         // the bottom roll
  // With d = 40 the curl is 20 across and starts 10 in from the roll's left. It fills the upper
  // half of the bottom roll's height, k5 the lower half of the top roll's.
  const Rect k2 = Box(l + d / 4, b - d, d / 2, d / 2);         // its curl
  const Rect k3 = Box(l + d, t, d, d);                         // the top roll's left circle
  const Rect k4 = Box(r - 2 * d, b - d, d, d);                 // the bottom edge's right circle
  const Rect k5 = Box(l + d + d / 4, t + d / 2, d / 2, d / 2);  // the top roll's curl
  const Rect k6 = Box(r - d, t, d, d);                         // the top roll's right end
  const Point pa = Pt(l + d, b - d);
  const Point pb = Pt(l + d, b - d + d / 2);
  const Point pc = Pt(r - d, t + d);
  const Point pd = Pt(l + d + d / 2, t + d);

  auto bottomCurl = NewShapePath(*this, PathFillDarken, PathStrokeNone);
  if (bottomCurl == nullptr) return false;
  bottomCurl->AddArc(k2, 90, -180);
  bottomCurl->AddArc(k1, 270, -270);
  bottomCurl->CloseFigure();

  auto topCurl = NewShapePath(*this, PathFillDarken, PathStrokeNone);
  if (topCurl == nullptr) return false;
  topCurl->AddArc(k5, 270, -180);
  topCurl->AddArc(k3, 90, -90);
  topCurl->CloseFigure();

  auto body = NewShapePath(*this, PathFillNormal, PathStrokeNone);
  if (body == nullptr) return false;
  body->AddLines(&pa, 1);
  body->AddArc(k1, 270, -180);
  body->AddArc(k4, 90, -90);
  body->AddLines(&pc, 1);
  body->AddArc(k6, 90, -180);
  body->AddArc(k3, 270, -90);
  body->CloseFigure();

  auto lines = NewShapePath(*this, PathFillNone, PathStrokeNoHead);
  if (!CheckPath(lines)) return false;
  Path u = ScratchPath(*this);
  if (!u.Valid()) return false;
  lines->AddPath(body.get(), 0);
  u.AddArc(k2, 270, 180);
  u.AddArc(k1, 0, 90);
  lines->AddPath(&u, 0);
  // Without the reset the strokes already copied into lines would be added a second time.
  u.Reset();
  u.AddLine(pa, pb);
  lines->AddPath(&u, 0);
  u.Reset();
  u.AddArc(k3, 270, 90);
  lines->AddPath(&u, 0);
  lines->AddPath(topCurl.get(), 0);
  u.Reset();
  u.AddLine(pd, pc);
  lines->AddPath(&u, 0);

  AddPath(body);
  AddPath(lines);
  AddPath(bottomCurl);
  AddPath(topCurl);
  Transform();
  return true;
}

}  // namespace pd_geometric
