/*
 * Draws the MagneticDisk outline, then an unstroked lid ellipse at the top of the rect. The ratio
 * sets the lid's full height: 0.25 on a height of 200 gives 50.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

float Can::GetRatio() { return AdjustAt(*this, 0); }

bool Can::MakePaths() {
  if (!MagneticDisk::MakePaths()) return false;
  auto lid = NewShapePath(*this, GetAdjustFillType(), PathStrokeNone);
  if (!CheckPath(lid)) return false;
  const Rect& r = GetGemProp()->rect;
  lid->AddEllipse(Box(r.left, r.top, r.width, RoundFloatProduct(r.height, GetRatio())));
  return AddPath(lid);
}

}  // namespace pd_geometric
