/*
 * Draws a button with a bent return arrow on it. Bevel adds the button's paths first, then the
 * arrow follows as one closed, darker path whose points are fractions mapped through IconFrame.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"

#include "documentshare/zpdf/mppt/GeometricShapes/action_icon.h"

namespace pd_geometric {

bool Return::MakePaths() {
  if (!Bevel::MakePaths()) return false;
  const IconFrame f(*this);
  auto icon = NewShapePath(*this, PathFillDarkenMore, PathStrokeNormal);
  if (!CheckPath(icon)) return false;

  const Point head[4] = {f.At({0.3578, -0.1781}), f.At({0.1781, -0.3578}), f.At({0, -0.1781}),
                         f.At({0.0899, -0.1781})};
  icon->AddLines(head, 4);

  // The inner bend: one quarter-arc box at two places, a short straight
  // run between them.
  const int64_t n = 2 * (int64_t{f.X(0.0899)} - f.cx);
  // The sides are doubled because a quarter arc covers only half of its box in each direction.
  const int64_t o = 2 * (int64_t{f.Y(0.1781)} - f.Y(0.0899));
  Rect a = Box(f.X(0.0899) - n, f.Y(0.1781) - o, n, o);
  icon->AddArc(a, 0, 90);
  a.left = f.X(-0.1781);
  icon->AddArc(a, 90, 90);

  const Point shaft[2] = {f.At({-0.1781, -0.1781}), f.At({-0.3578, -0.1781})};
  icon->AddLines(shaft, 2);

  // The outer bend, likewise.
  const int64_t d = 2 * (int64_t{f.X(-0.0899)} - f.X(-0.3578));
  const int64_t q = 2 * (int64_t{f.Y(0.3578)} - f.Y(0.0899));
  // The negative sweeps run this bend left to right, back against the inner one, so the closed
  // figure becomes a hook with thickness.
  Rect b = Box(f.X(-0.3578), f.Y(0.3578) - q, d, q);
  icon->AddArc(b, 180, -90);
  b.left = Sat(f.X(0.268) - d);
  icon->AddArc(b, 90, -90);

  const Point last = f.At({0.268, -0.1781});
  icon->AddLines(&last, 1);
  icon->CloseFigure();
  return AddPath(icon);
}

}  // namespace pd_geometric
