/*
 * Builds a ribbon from a body and two darker folds. MakePaths draws the left half in a scratch
 * path, mirrors it about the centre for the right half, and does the same with the left fold. The
 * three paths are checked before any is added, so a failed creation adds none.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/banner_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// With a height of 100 and an adjust value of 0.5 the curl is 25, which leaves tails of 100 - 2 *
// 25 = 50.
long UpRibbon::GetEllipseHeight() {
  const float h = static_cast<float>(GetGemProp()->rect.height);
  return RoundToInt(static_cast<double>(h * (1.0f - AdjustAt(*this, 1)) / 2.0f));
}

bool UpRibbon::MakePaths() {
  const GeometricProperty& p = *GetGemProp();
  const int64_t l = p.rect.left, t = p.rect.top, w = p.rect.width, h = p.rect.height, b = t + h;
  const int64_t e = GetEllipseHeight();                                      // a fold's curl height
  const int64_t ew = w >> 4;                                                 // and width
  const int64_t cw = RoundFloatProduct(w, 1.0f - AdjustAt(*this, 0) * 2.0f);  // the band's width
  const int64_t bh = h - 2 * e;                                              // a tail's height
  const int64_t tw = RoundToInt(static_cast<double>(w / 2) * 0.25);          // the notch depth
  const int64_t x0 = l + (w - cw) / 2;                                       // the band's left edge
  const Point p0 = Pt(x0, b - bh);
  const Point tail[4] = {p0, Pt(l, b - bh), Pt(l + tw, b - bh / 2), Pt(l, b)};
  const Rect b1 = Box(x0 + tw - ew, b - e, ew, e);
  const Rect b2 = Box(x0, b - 2 * e, ew, e);
  const Rect b3 = Box(x0, t, ew, e);
  const Point q = Pt(x0 + tw, b - 2 * e);
  const Point m = Pt(x0, b - 2 * e + e / 2);

  auto body = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  auto leftFold = NewShapePath(*this, PathFillDarken, PathStrokeNoHead);
  auto rightFold = NewShapePath(*this, PathFillDarken, PathStrokeNoHead);
  if (!CheckPath(body) || !CheckPath(leftFold) || !CheckPath(rightFold)) return false;
  Path u = ScratchPath(*this);
  if (!u.Valid()) return false;

  u.AddArc(b3, 270, -90);
  u.AddLines(tail, 4);
  u.AddArc(b1, 90, -90);
  u.AddLines(&q, 1);
  body->AddPath(&u, 1);
  // The mirrored half still runs from the top edge to the band; reversed, it starts next to where
  // the left half ended, and the outline goes on as one figure.
  u.Transform(p.center, 1, 0, 0);
  u.Reverse();
  body->AddPath(&u, 1);
  body->CloseFigure();

  u.Reset();
  u.AddLine(p0, m);  // the band's edge in front of the tail
  body->AddPath(&u, 0);
  u.Transform(p.center, 1, 0, 0);
  body->AddPath(&u, 0);

  leftFold->AddArc(b1, 0, -90);
  leftFold->AddArc(b2, 90, 180);
  leftFold->AddLines(&q, 1);
  u.Reset();
  // Mirrors a copy, so leftFold itself stays on its side.
  u.AddPath(leftFold.get(), 0);
  u.Transform(p.center, 1, 0, 0);
  rightFold->AddPath(&u, 0);

  AddPath(body);
  AddPath(rightFold);
  AddPath(leftFold);
  Transform();
  return true;
}

}  // namespace pd_geometric
