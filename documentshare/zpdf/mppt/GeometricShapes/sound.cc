/*
 * Draws the bevelled button through Bevel::MakePaths, then adds one darker icon path holding a
 * loudspeaker and three rays.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"

#include "documentshare/zpdf/mppt/GeometricShapes/action_icon.h"

namespace pd_geometric {

namespace {

// The loudspeaker, then three rays as pairs of end points.
constexpr IconFactor kSound[12] = {
    {-0.3578, -0.134}, {-0.3578, 0.134}, {-0.134, 0.134}, {0.0898, 0.3578}, {0.0898, -0.3578}, {-0.134, -0.134},
    {0.1781, -0.134},  {0.3578, -0.268}, {0.1781, 0},     {0.3578, 0},      {0.1781, 0.134},   {0.3578, 0.268},
};

}  // namespace

bool Sound::MakePaths() {
  if (!Bevel::MakePaths()) return false;
  const IconFrame frame(*this);
  Point p[12];
  frame.Place(kSound, p);

  auto icon = NewShapePath(*this, PathFillDarkenMore, PathStrokeNormal);
  Path scratch = ScratchPath(*this);
  if (!CheckPath(icon) || !scratch.Valid()) return false;
  icon->AddPolygon(p, 6);
  // Points 6 to 11 are taken in pairs, 6-7, 8-9 and 10-11. The scratch path is reset each time so
  // that a ray does not carry the earlier ones along.
  for (int ray = 6; ray < 12; ray += 2) {
    scratch.Reset();
    scratch.AddLines(&p[ray], 2);
    icon->AddPath(&scratch, 0);
  }
  return AddPath(icon);
}

}  // namespace pd_geometric
