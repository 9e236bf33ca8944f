/*
 * Draws the letter i on a disc over the bevelled button, scaling one table of factors to the
 * button's frame. Disc and letter are separate paths because their fills differ.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"

#include "documentshare/zpdf/mppt/GeometricShapes/action_icon.h"

namespace pd_geometric {

namespace {

// The disc, the dot and the stem with its serifs.
constexpr IconFactor kInformation[14] = {
    {-0.3578, -0.3578}, {0.3578, 0.3578}, {-0.0899, -0.335}, {0.0899, -0.1569}, {-0.134, -0.134},
    {-0.134, -0.0899},  {-0.067, -0.0899}, {-0.067, 0.2239}, {-0.134, 0.2239},  {-0.134, 0.268},
    {0.134, 0.268},     {0.134, 0.2239},  {0.067, 0.2239},   {0.067, -0.134},
};

}  // namespace

bool Information::MakePaths() {
  if (!Bevel::MakePaths()) return false;
  const IconFrame frame(*this);
  Point p[14];
  frame.Place(kInformation, p);

  auto disc = NewShapePath(*this, PathFillDarkenMore, PathStrokeNormal);
  auto letter = NewShapePath(*this, PathFillLightenMore, PathStrokeNormal);
  Path scratch = ScratchPath(*this);
  if (!CheckPath(disc) || !CheckPath(letter) || !scratch.Valid()) return false;

  // Points 0 and 1 are opposite corners of the disc's box, as 2 and 3 are for the dot.
  disc->AddEllipse(Box(p[0].x, p[0].y, int64_t{p[1].x} - p[0].x, int64_t{p[1].y} - p[0].y));
  letter->AddEllipse(Box(p[2].x, p[2].y, int64_t{p[3].x} - p[2].x, int64_t{p[3].y} - p[2].y));
  // The stem uses the remaining points, 4 to 13.
  scratch.AddPolygon(&p[4], 10);
  letter->AddPath(&scratch, 0);
  // The disc has to go in first, or it would cover the letter.
  AddPath(disc);
  return AddPath(letter);
}

}  // namespace pd_geometric
