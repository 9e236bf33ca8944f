/*
 * Draws the bevel, then a left-pointing triangle centred on the icon square.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"

#include "documentshare/zpdf/mppt/GeometricShapes/action_icon.h"

namespace pd_geometric {

bool BackOrPrevious::MakePaths() {
  if (!Bevel::MakePaths()) return false;
  const IconFrame frame(*this);
  const int64_t cx = frame.cx, cy = frame.cy;
  // Half of three quarters of the side: s = 100 gives 75, then 37, so the triangle is 74 wide and
  // high.
  const int64_t half = frame.Offset(0.75) / 2;
  Path scratch = ScratchPath(*this);
  if (!scratch.Valid()) return false;
  auto icon = NewShapePath(*this, PathFillDarkenMore, PathStrokeNormal);
  if (!CheckPath(icon)) return false;
  const Point triangle[3] = {Pt(cx - half, cy), Pt(cx + half, cy - half), Pt(cx + half, cy + half)};
  scratch.AddPolygon(triangle, 3);
  icon->AddPath(&scratch, 0);
  AddPath(icon);
  // Must follow AddPath: MirrorIcon turns over whichever path is last, which has to be the icon.
  Transform();
  return true;
}

}  // namespace pd_geometric
