/*
 * Draws a box with an arrow on its left and right side from five computed points. MakePaths builds
 * only one quarter and obtains the rest by mirroring about the centre. Each mirrored piece is
 * reversed before it is appended, so the figure keeps running in one direction.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/callout_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// The upper-left quarter, mirrored into the upper half, then the upper
// half mirrored into the lower one: one open figure back to the left tip.
bool LeftRightArrowCallout::MakePaths() {
  Rect box;
  GetBounds(box);
  const int64_t bl = box.left, bt = box.top;
  const int64_t cy = GetGemProp()->center.y;
  const int64_t a0 = RoundFloatProduct(box.width, AdjustAt(*this, 0));
  const int64_t a1 = RoundFloatProduct(box.height, AdjustAt(*this, 1));
  const int64_t a2 = RoundFloatProduct(box.width, AdjustAt(*this, 2));
  const int64_t a3 = RoundFloatProduct(box.height, AdjustAt(*this, 3));
  // In order: the left tip, the head's corner, the head's base, the shaft's end at the box, the
  // box's top edge.
  const Point quarter[5] = {Pt(bl, cy), Pt(bl + a2, bt + a1), Pt(bl + a2, bt + a3), Pt(bl + a0, bt + a3),
                            Pt(bl + a0, bt)};
  const Point center = GetGemProp()->center;

  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  path->AddLines(quarter, 5);
  Path scratch = ScratchPath(*this);
  if (!scratch.Valid()) return false;
  scratch.AddLines(quarter, 5);
  scratch.Transform(center, 1, 0, 0);
  // The mirrored copy starts at the right tip; reversed, it starts on the top edge, where the
  // first quarter stopped.
  scratch.Reverse();
  path->AddPath(&scratch, 1);

  std::unique_ptr<Path> clone = path->Clone();
  if (clone == nullptr || !clone->Valid()) return false;
  clone->Transform(center, 0, 1, 0);
  clone->Reverse();
  path->AddPath(clone.get(), 1);
  AddPath(path);
  Transform();
  return true;
}

}  // namespace pd_geometric
