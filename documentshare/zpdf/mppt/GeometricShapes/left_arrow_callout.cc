#include "documentshare/zpdf/mppt/GeometricShapes/callout_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

float LeftArrowCallout::GetAdj0() { return AdjustAt(*this, 0); }
float LeftArrowCallout::GetAdj2() { return AdjustAt(*this, 2); }

// The upper half, from the tip to the box's far corner, then its mirror
// about the centre line run back to the tip: one open figure that ends
// where it began.
bool LeftArrowCallout::MakePaths() {
  Rect box;
  GetBounds(box);
  const int64_t bl = box.left, bt = box.top, br = bl + box.width;
  const int64_t cy = GetGemProp()->center.y;
  const int64_t a = RoundFloatProduct(box.height, AdjustAt(*this, 1));
  const int64_t b = RoundFloatProduct(box.width, GetAdj2());
  const int64_t e = RoundFloatProduct(box.height, AdjustAt(*this, 3));
  const int64_t d = RoundFloatProduct(box.width, GetAdj0());
  const Point half[6] = {Pt(bl, cy),     Pt(bl + b, bt + a), Pt(bl + b, bt + e),
                         Pt(bl + d, bt + e), Pt(bl + d, bt),     Pt(br, bt)};

  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  path->AddLines(half, 6);
  Path scratch = ScratchPath(*this);
  if (!scratch.Valid()) return false;
  scratch.AddLines(half, 6);
  scratch.Transform(GetGemProp()->center, 0, 1, 0);
  scratch.Reverse();
  path->AddPath(&scratch, 1);
  AddPath(path);
  Transform();
  return true;
}

}  // namespace pd_geometric
