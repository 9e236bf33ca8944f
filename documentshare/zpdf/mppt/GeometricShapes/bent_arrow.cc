/*
 * Draws an arrow whose shaft rises from the bottom left, bends to the right and ends in a head on
 * the right edge, as one closed outline.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool BentArrow::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int32_t m = SmallerSide(r);
  int64_t a0 = RoundFloatProduct(m, AdjustAt(*this, 0));  // shaft thickness
  const int64_t a1 = RoundFloatProduct(m, AdjustAt(*this, 1));  // half the head's width
  const int64_t a2 = RoundFloatProduct(m, AdjustAt(*this, 2));  // head length
  const int64_t a3 = RoundFloatProduct(m, AdjustAt(*this, 3));  // outer bend radius
  // Keeps the shaft no thicker than the head is wide, so d below can't go negative.
  if (a0 > 2 * a1) a0 = 2 * a1;
  // The head's overhang on each side of the shaft: a0 = 20 and a1 = 25 give d = 15, a shaft from t
  // + 15 to t + 35 and a head from t to t + 50.
  const int64_t d = a1 - a0 / 2;
  const int64_t l = r.left, t = r.top, right = l + r.width, b = t + r.height;

  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  path->AddLine(Pt(l + a0, b), Pt(l, b));
  if (a3 > 0) {
    path->AddArc(Box(l, t + d, 2 * a3, 2 * a3), 180, 90);
  } else {
    const Point corner = Pt(l, t + d + a3);
    path->AddLines(&corner, 1);
  }
  const Point head[5] = {Pt(right - a2, t + d), Pt(right - a2, t), Pt(right, t + a1), Pt(right - a2, t + 2 * a1),
                         Pt(right - a2, t + 2 * a1 - d)};
  path->AddLines(head, 5);
  // Subtracting the thickness keeps both bends on one centre. A shaft as thick as the outer radius
  // or thicker leaves no inner arc, just a square corner.
  const int64_t ri = a3 - a0;  // inner bend radius
  if (ri > 0) {
    path->AddArc(Box(l + a0, t + 2 * a1 - d, 2 * ri, 2 * ri), -90, -90);
  } else {
    const Point corner = Pt(l + a0, t + 2 * a1 - d);
    path->AddLines(&corner, 1);
  }
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
