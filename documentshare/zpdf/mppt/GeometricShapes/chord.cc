/*
 * Builds one closed path from an ellipse arc. The virtual GetChordPara supplies box, start and
 * sweep, so a subclass can change the geometry while MakePaths still adds the arc and closes it.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arc_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

namespace pd_geometric {

bool Chord::GetChordPara(Rect& box, float& start, float& sweep) {
  box = GetGemProp()->rect;
  return GetArcInfo(start, sweep, *GetGemProp());
}

bool Chord::MakePaths() {
  Rect box;
  float start = 0.0f;
  float sweep = 0.0f;
  GetChordPara(box, start, sweep);
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  path->AddArc(box, start, sweep);
  path->CloseFigure();  // on the angle entry: the chord line
  return AddPath(path);
}

}  // namespace pd_geometric
