/*
 * Builds a cube from seven shared corners as four paths: a filled silhouette, an unfilled path for
 * the outline and inner edges, a lightened top and a darkened right face. All four must pass
 * CheckPath before any is added to the shape.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool Cube::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  // The depth of the cube: a smaller side of 60 and an adjust value of 0.25 give 15, which puts
  // p[6] at (right - 15, top + 15).
  const int64_t d = RoundFloatProduct(SmallerSide(r), AdjustAt(*this, 0));
  const int64_t right = int64_t{r.left} + r.width;
  const int64_t bottom = int64_t{r.top} + r.height;
  const Point p[7] = {Pt(r.left + d, r.top), Pt(r.left, r.top + d), Pt(r.left, bottom), Pt(right - d, bottom),
                      Pt(right, bottom - d),  Pt(right, r.top),     Pt(right - d, r.top + d)};

  auto body = NewShapePath(*this, PathFillNormal, PathStrokeNone);
  auto edges = NewShapePath(*this, PathFillNone, PathStrokeNoHead);
  auto top = NewShapePath(*this, PathFillLighten, PathStrokeNone);
  auto side = NewShapePath(*this, PathFillDarken, PathStrokeNone);
  for (const auto* path : {&body, &edges, &top, &side})
    if (!CheckPath(*path)) return false;

  Path scratch = ScratchPath(*this);
  // Only six points: p[6] lies inside the silhouette and serves the inner edges and the faces.
  scratch.AddPolygon(p, 6);
  body->AddPath(&scratch, 0);
  edges->AddPath(&scratch, 0);
  scratch.Reset();
  scratch.AddLine(p[1], p[6]);
  scratch.AddLine(p[6], p[5]);
  edges->AddPath(&scratch, 0);
  scratch.Reset();
  scratch.AddLine(p[3], p[6]);
  edges->AddPath(&scratch, 0);

  top->AddLine(p[0], p[1]);
  top->AddLine(p[1], p[6]);
  top->AddLine(p[6], p[5]);
  top->CloseFigure();

  const Point right_face[4] = {p[3], p[4], p[5], p[6]};
  side->AddLines(right_face, 4);
  side->CloseFigure();

  for (const auto* path : {&body, &edges, &top, &side}) AddPath(*path);
  return true;
}

}  // namespace pd_geometric
