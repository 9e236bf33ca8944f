/*
 * Draws an upright cylinder as a stroked outline, the near half of the lid's rim and an unstroked
 * fill. All three come from two equal ellipses, one at the top of the bounds and one at the
 * bottom.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

float MagneticDisk::GetRatio() { return 0.3429f; }

bool MagneticDisk::MakePaths() {
  Rect box;
  GetBounds(box);
  // Height of each ellipse: a box 1000 high gives e = 343.
  const int64_t e = RoundFloatProduct(box.height, GetRatio());
  const Rect top = Box(box.left, box.top, box.width, e);
  const Rect bottom = Box(box.left, int64_t{box.top} + box.height - e, box.width, e);

  auto outline = NewShapePath(*this, PathFillNone, PathStrokeNoHead);
  auto rim = NewShapePath(*this, PathFillNone, PathStrokeNormal);
  auto body = NewShapePath(*this, PathFillNormal, PathStrokeNone);
  if (!CheckPath(outline) || !CheckPath(rim) || !CheckPath(body)) return false;

  // Two arcs of one figure: the renderer's joins are the straight sides.
  outline->AddArc(bottom, 0, 180);
  outline->AddArc(top, 180, 180);
  outline->CloseFigure();
  rim->AddArc(top, 0, 180);
  // Copied once the outline is closed, so the filled area is exactly the stroked one.
  body->AddPath(outline.get(), 0);

  AddPath(outline);
  AddPath(rim);
  AddPath(body);
  Transform();
  return true;
}

}  // namespace pd_geometric
