/*
 * Draws a house on top of the bevelled button, with every part placed around the frame's centre.
 * Roof and door share the darker path, walls and chimney the other. Each part is first built in
 * one scratch path and then added as its own figure.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"

#include "documentshare/zpdf/mppt/GeometricShapes/action_icon.h"

namespace pd_geometric {

bool Home::MakePaths() {
  if (!Bevel::MakePaths()) return false;
  const IconFrame frame(*this);
  const int64_t cx = frame.cx, cy = frame.cy;
  const int64_t b = frame.Offset(0.7156);
  // With b = 160 the roof is 160 wide and 80 high, the walls are 120 wide, and the door is 20 wide
  // and 40 high.
  const int64_t half = b / 2, quarter = b / 4, sixteenth = b / 16, wall = (3 * b) / 8;

  auto dark = NewShapePath(*this, PathFillDarkenMore, PathStrokeNormal);
  auto walls = NewShapePath(*this, PathFillDarken, PathStrokeNormal);
  Path scratch = ScratchPath(*this);
  if (!CheckPath(dark) || !CheckPath(walls) || !scratch.Valid()) return false;

  const Point roof[3] = {Pt(cx - half, cy), Pt(cx, cy - half), Pt(cx + half, cy)};
  scratch.AddPolygon(roof, 3);
  dark->AddPath(&scratch, 0);

  // Back to the start without closing.
  const Point house[5] = {Pt(cx - wall, cy), Pt(cx - wall, cy + half), Pt(cx + wall, cy + half), Pt(cx + wall, cy),
                          Pt(cx - wall, cy)};
  // The scratch path still holds the previous part, which would otherwise be added again.
  scratch.Reset();
  scratch.AddLines(house, 5);
  walls->AddPath(&scratch, 0);

  const Point door[4] = {Pt(cx - sixteenth, cy + half), Pt(cx - sixteenth, cy + quarter),
                         Pt(cx + sixteenth, cy + quarter), Pt(cx + sixteenth, cy + half)};
  scratch.Reset();
  scratch.AddLines(door, 4);
  dark->AddPath(&scratch, 0);

  // The open bottom runs roughly along the roof's right slope, so no line is drawn there.
  const Point chimney[4] = {frame.At({0.2239, -0.1356}), frame.At({0.2239, -0.3121}), frame.At({0.134, -0.3121}),
                            frame.At({0.134, -0.2255})};
  scratch.Reset();
  scratch.AddLines(chimney, 4);
  walls->AddPath(&scratch, 0);

  AddPath(dark);
  return AddPath(walls);
}

}  // namespace pd_geometric
