/*
 * Draws a sheet with its lower right corner cut off, and a darkened flap over the cut. Both parts
 * take their size from one helper, so the flap's ends meet the sheet's cut exactly.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

namespace {

// The fold size, truncated.
int64_t FoldSize(const Shape& shape) {
  // Truncation matters at the edges: a side of 99 at 0.25 gives 24 and not 25.
  return TruncFloatProduct(SmallerSide(shape.GetGemProp()->rect), AdjustAt(shape, 0));
}

}  // namespace

void FoldedCorner::GetBoundedPoints(Point* out, long n) {
  const Rect& r = GetGemProp()->rect;
  const int64_t k = FoldSize(*this);
  const int64_t right = int64_t{r.left} + r.width;
  const int64_t bottom = int64_t{r.top} + r.height;
  const Point p[5] = {Pt(r.left, r.top), Pt(r.left, bottom), Pt(right - k, bottom), Pt(right, bottom - k),
                      Pt(right, r.top)};
  // Writes at most five points, and fewer when n is smaller; out needs room for that many.
  for (long i = 0; i < n && i < 5; ++i) out[i] = p[i];
}

std::shared_ptr<Path> FoldedCorner::GetCornerPath() {
  auto flap = NewShapePath(*this, PathFillDarken, PathStrokeNormal);
  if (!CheckPath(flap)) return flap;
  const Rect& r = GetGemProp()->rect;
  const int64_t k = FoldSize(*this);
  // The flap's tip: for k = 24 it is 19 in from the corner, beyond the cut's midpoint at 12, so it
  // lies on the sheet.
  const int64_t m = RoundToInt(static_cast<double>(k) * 0.8);
  const int64_t right = int64_t{r.left} + r.width;
  const int64_t bottom = int64_t{r.top} + r.height;
  const Point c[3] = {Pt(right - k, bottom), Pt(right - m, bottom - m), Pt(right, bottom - k)};
  flap->AddLines(c, 3);
  return flap;
}

bool FoldedCorner::MakePaths() {
  auto sheet = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(sheet)) return false;
  Point points[5];
  GetBoundedPoints(points, 5);
  sheet->AddLines(points, 5);
  sheet->CloseFigure();
  auto flap = GetCornerPath();
  // Tested before either part is added, so a failed flap leaves no lone sheet.
  if (!CheckPath(flap)) return false;
  AddPath(sheet);
  return AddPath(flap);
}

}  // namespace pd_geometric
