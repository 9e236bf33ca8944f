/*
 * Draws a button with a film camera on it: the bevel's own paths come first, then the icon as one
 * darkened, outlined polygon placed by the icon frame.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"

#include "documentshare/zpdf/mppt/GeometricShapes/action_icon.h"

namespace pd_geometric {

namespace {

// The film camera's outline.
constexpr IconFactor kMovie[19] = {
    {-0.3578, -0.183}, {-0.3578, -0.0408}, {-0.3072, -0.0408}, {-0.2941, -0.0572}, {-0.281, -0.0572},
    {-0.281, 0.1585},  {0.2075, 0.1585},   {0.2075, 0.0833},   {0.2843, 0.0833},   {0.3235, 0.1258},
    {0.3578, 0.1258},  {0.3578, -0.1373},  {0.3235, -0.1373},  {0.2843, -0.1095},  {0.2075, -0.1095},
    {0.2075, -0.1373}, {0.1764, -0.1683},  {-0.2941, -0.1683}, {-0.3072, -0.183},
};

}  // namespace

bool Movie::MakePaths() {
  if (!Bevel::MakePaths()) return false;
  const IconFrame frame(*this);
  // The buffer, the table and the count given to AddPolygon must all stay at 19 points when the
  // outline changes.
  Point p[19];
  frame.Place(kMovie, p);
  auto icon = NewShapePath(*this, PathFillDarkenMore, PathStrokeNormal);
  if (!CheckPath(icon)) return false;
  icon->AddPolygon(p, 19);
  return AddPath(icon);
}

}  // namespace pd_geometric
