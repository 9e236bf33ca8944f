/*
 * Builds an arc as two paths with the same box and angles, a filled wedge and a stroked line.
 * MakePaths first calls the virtual ComputeArcPara, which fills those members.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arc_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

namespace pd_geometric {

bool Arc::ComputeArcPara() {
  box = GetGemProp()->rect;
  return GetArcInfo(startAngle, sweepAngle, *GetGemProp());
}

bool Arc::MakePaths() {
  ComputeArcPara();  // two adjust values are already checked
  auto line = NewShapePath(*this, PathFillNone, PathStrokeNormal);
  if (!CheckPath(line)) return false;
  line->AddArc(box, startAngle, sweepAngle);
  auto wedge = NewShapePath(*this, PathFillNormal, PathStrokeNone);
  if (!CheckPath(wedge)) return false;
  wedge->AddPie(box, startAngle, sweepAngle);
  // Added before the line, though created after it, so that the line comes on top.
  AddPath(wedge);
  return AddPath(line);
}

}  // namespace pd_geometric
