/*
 * Draws a question mark on top of the bevelled button. The bevel's paths go in first, so the icon
 * is drawn over them. Hook and stem form one closed outline, down the outer edge and back up the
 * inner one, and the dot joins the same path as a separate figure.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"

#include "documentshare/zpdf/mppt/GeometricShapes/action_icon.h"

namespace pd_geometric {

namespace {

// The question mark's hook, stem and dot.
constexpr IconFactor kHelp[19] = {
    {-0.2042, -0.1536}, {0, -0.3578},      {0.2042, -0.1536},  {0.1471, -0.0131}, {0.1193, -0.0033},
    {0.0948, 0},        {0.0686, 0.0163},  {0.0507, 0.0654},   {0.0507, 0.1781},  {-0.0507, 0.1781},
    {-0.0507, 0.0654},  {-0.0458, 0.031},  {-0.018, -0.0359},  {0.0294, -0.0735}, {0.0621, -0.0784},
    {0, -0.2549},       {-0.1013, -0.1536}, {-0.0768, 0.2042}, {0.0768, 0.3578},
};

}  // namespace

bool Help::MakePaths() {
  if (!Bevel::MakePaths()) return false;
  const IconFrame frame(*this);
  Point h[19];
  frame.Place(kHelp, h);

  auto icon = NewShapePath(*this, PathFillDarkenMore, PathStrokeNormal);
  Path scratch = ScratchPath(*this);
  if (!CheckPath(icon) || !scratch.Valid()) return false;

  // Hook: the outer half circle, down the right into the stem.
  const Rect outer = Box(h[0].x, h[1].y, int64_t{h[2].x} - h[0].x, 2 * (int64_t{h[0].y} - h[1].y));
  icon->AddArc(outer, 180, 180);
  const Point m = Pt(int64_t{outer.left} + outer.width, (2 * int64_t{outer.top} + outer.height) / 2);
  // The curve starts at m, where the arc ends, and passes through h[3], h[5] and h[7]; a repeated
  // point puts a control point on its neighbour.
  const Point down[10] = {m,    Pt(m.x, (int64_t{m.y} + h[3].y) / 2), Pt((int64_t{h[3].x} + m.x) / 2, h[3].y),
                          h[3], h[3], h[4], h[5], h[5], h[6], h[7]};
  icon->AddBeziers(down, 10);
  icon->AddLine(h[8], h[9]);

  // Back up the stem and round the inner half circle.
  Rect inner = Box(h[16].x, h[15].y, 2 * (int64_t{h[15].x} - h[16].x), 2 * (int64_t{h[16].y} - h[15].y));
  Point e = Pt(int64_t{inner.left} + inner.width, (2 * int64_t{inner.top} + inner.height) / 2);
  // The generator's own point at 0 degrees replaces the computed midpoint, so that the curve ends
  // where the generator's arc begins.
  if (GetPathGenerator() != nullptr) GetPathGenerator()->GetPointInEllipseByAnlge(inner, 0, e);
  const Point up[10] = {h[10], h[10], h[11], h[12], h[12], h[13], h[14], h[14], Pt(e.x, (int64_t{h[14].y} + e.y) / 2), e};
  icon->AddBeziers(up, 10);
  // The negative sweep goes back over the top from right to left, against the outer arc.
  icon->AddArc(inner, 0, -180);
  icon->CloseFigure();

  scratch.AddEllipse(Box(h[17].x, h[17].y, int64_t{h[18].x} - h[17].x, int64_t{h[18].y} - h[17].y));
  icon->AddPath(&scratch, 0);
  return AddPath(icon);
}

}  // namespace pd_geometric
