/*
 * Draws a page icon on the bevel's face: a stroked page with its top-right corner cut away, and an
 * unstroked, darker triangle filling the gap.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"

#include "documentshare/zpdf/mppt/GeometricShapes/action_icon.h"

namespace pd_geometric {

namespace {

// A page whose top-right corner is turned down.
constexpr IconFactor kPage[6] = {
    {-0.268, -0.3578}, {-0.268, 0.3578}, {0.268, 0.3578}, {0.268, -0.1781}, {0.0898, -0.3578}, {0.0898, -0.1781},
};

}  // namespace

bool ActionButtonDocument::MakePaths() {
  if (!Bevel::MakePaths()) return false;
  const IconFrame frame(*this);
  Point d[6];
  frame.Place(kPage, d);

  auto page = NewShapePath(*this, PathFillDarken, PathStrokeNormal);
  auto corner = NewShapePath(*this, PathFillDarkenMore, PathStrokeNone);
  Path scratch = ScratchPath(*this);
  if (!CheckPath(page) || !CheckPath(corner) || !scratch.Valid()) return false;

  page->AddLines(d, 4);
  // Going to d[5] before d[4] steps the outline in around the corner, so page and triangle meet
  // without overlapping.
  page->AddLine(d[5], d[4]);
  page->CloseFigure();
  corner->AddPolygon(&d[3], 3);
  // The corner path has no stroke, so the page path carries its diagonal.
  scratch.AddLines(&d[3], 2);  // the fold
  page->AddPath(&scratch, 0);
  AddPath(page);
  return AddPath(corner);
}

}  // namespace pd_geometric
