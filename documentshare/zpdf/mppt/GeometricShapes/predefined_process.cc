/*
 * Draws a box with two vertical lines inside it. The box is borrowed from a temporary Rectangle,
 * and the lines go into an unfilled path of their own; GetLines gives them about the centre and
 * MakePaths moves them into place.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/basic_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

std::unique_ptr<Point[]> PredefinedProcess::GetLines() {
  const double w = GetGemProp()->rect.width;
  const double h = GetGemProp()->rect.height;
  auto lines = std::make_unique<Point[]>(4);
  lines[0] = Point(RoundToInt(-0.3786 * w), RoundToInt(-0.5 * h));
  lines[1] = Point(RoundToInt(-0.3786 * w), RoundToInt(0.5 * h));
  lines[2] = Point(RoundToInt(0.3786 * w), RoundToInt(-0.5 * h));
  lines[3] = Point(RoundToInt(0.3786 * w), RoundToInt(0.5 * h));
  return lines;
}

bool PredefinedProcess::MakePaths() {
  Rectangle box(*GetGemProp());
  // The box must be made before AddShape, which takes over the paths it has by then.
  if (!box.Make()) return false;
  AddShape(box);
  std::unique_ptr<Point[]> lines = GetLines();
  if (lines == nullptr) return false;
  MoveBy(lines.get(), 4, GetGemProp()->center.x, GetGemProp()->center.y);
  auto inner = NewShapePath(*this, PathFillNone, PathStrokeNoHead);
  if (!CheckPath(inner)) return false;
  inner->AddLines(lines.get(), 2);
  Path scratch = ScratchPath(*this);
  if (!scratch.Valid()) return false;
  // The right-hand line is built apart and appended with 0, so it stays separate from the left
  // one.
  scratch.AddLines(lines.get() + 2, 2);
  inner->AddPath(&scratch, 0);
  return AddPath(inner);
}

}  // namespace pd_geometric
