/*
 * Draws the bevel, then one icon path holding an upright bar and, to its right, a left-pointing
 * triangle.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"

#include "documentshare/zpdf/mppt/GeometricShapes/action_icon.h"

namespace pd_geometric {

bool Beginning::MakePaths() {
  if (!Bevel::MakePaths()) return false;
  const IconFrame frame(*this);
  const int64_t cx = frame.cx, cy = frame.cy;
  const int64_t b = frame.Offset(0.75);
  // With b = 75 these are 37, 18 and 28: the bar runs from cx - 37 to cx - 28 and the triangle
  // from cx - 18 to cx + 37.
  const int64_t half = b / 2, quarter = b / 4, bar = (3 * b) / 8;
  auto icon = NewShapePath(*this, PathFillDarkenMore, PathStrokeNormal);
  Path scratch = ScratchPath(*this);
  if (!CheckPath(icon) || !scratch.Valid()) return false;

  const Point stop[4] = {Pt(cx - half, cy - half), Pt(cx - half, cy + half), Pt(cx - bar, cy + half),
                         Pt(cx - bar, cy - half)};
  scratch.AddPolygon(stop, 4);
  icon->AddPath(&scratch, 0);
  const Point triangle[3] = {Pt(cx - quarter, cy), Pt(cx + half, cy + half), Pt(cx + half, cy - half)};
  // Without the reset the bar would be copied into the icon a second time.
  scratch.Reset();
  scratch.AddPolygon(triangle, 3);
  icon->AddPath(&scratch, 0);
  AddPath(icon);
  // Runs last because a mirroring override needs the icon to be the shape's last path.
  Transform();
  return true;
}

}  // namespace pd_geometric
