/*
 * Builds a raised panel from six paths: a body over the whole rect, four differently shaded sides
 * and one unfilled path with every visible edge. MakePaths and GetFaceRect take their inset from
 * the same BevelWidth, so icons sized by the face match the face drawn here.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

namespace {

int32_t BevelWidth(const Shape& shape) {
  return RoundFloatProduct(SmallerSide(shape.GetGemProp()->rect), AdjustAt(shape, 0));
}

}  // namespace

// A 200 by 100 rect with adjust 0.25 has k = 25 and a 150 by 50 face. Above 0.5 the smaller side
// turns negative, which IconFrame relies on to turn the icon.
void Bevel::GetFaceRect(Rect& face) {
  const Rect& r = GetGemProp()->rect;
  const int64_t k = BevelWidth(*this);
  face = Box(r.left + k, r.top + k, r.width - 2 * k, r.height - 2 * k);
}

bool Bevel::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int64_t k = BevelWidth(*this);
  const int64_t right = int64_t{r.left} + r.width;
  const int64_t bottom = int64_t{r.top} + r.height;
  // Both corner arrays start at the top left and go down first; the loops below pair o[i] with
  // f[i], so their orders must match.
  const Point o[4] = {Pt(r.left, r.top), Pt(r.left, bottom), Pt(right, bottom), Pt(right, r.top)};
  const Point f[4] = {Pt(r.left + k, r.top + k), Pt(r.left + k, bottom - k), Pt(right - k, bottom - k),
                      Pt(right - k, r.top + k)};

  auto body = NewShapePath(*this, PathFillNormal, PathStrokeNone);
  auto left = NewShapePath(*this, PathFillLightenMore, PathStrokeNone);
  auto lower = NewShapePath(*this, PathFillDarken, PathStrokeNone);
  auto right_side = NewShapePath(*this, PathFillDarkenMore, PathStrokeNone);
  auto top = NewShapePath(*this, PathFillLighten, PathStrokeNone);
  auto edges = NewShapePath(*this, PathFillNone, PathStrokeNoHead);
  // Nothing is added to the shape until all six paths pass, so a failure leaves no partial bevel.
  for (const auto* path : {&body, &left, &lower, &right_side, &top, &edges})
    if (!CheckPath(*path)) return false;

  Path scratch = ScratchPath(*this);
  scratch.AddPolygon(o, 4);
  body->AddPath(&scratch, 0);

  // Side i runs along the outer edge o[i] to o[i + 1], back along the face.
  const std::shared_ptr<Path>* sides[4] = {&left, &lower, &right_side, &top};
  // The wrap to index 0 closes the ring: side 3 joins the top right to the top left.
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    Path& side = **sides[i];
    side.AddLine(o[i], o[j]);
    side.AddLine(f[j], f[i]);
    side.CloseFigure();
  }

  // The four corner joins; the outer and face outlines follow in the same path, each line once,
  // since the fills aren't stroked.
  for (int i = 0; i < 4; ++i) {
    scratch.Reset();
    scratch.AddLine(o[i], f[i]);
    edges->AddPath(&scratch, 0);
  }
  scratch.Reset();
  scratch.AddPolygon(o, 4);
  edges->AddPath(&scratch, 0);
  scratch.Reset();
  scratch.AddPolygon(f, 4);
  edges->AddPath(&scratch, 0);

  for (const auto* path : {&body, &left, &lower, &right_side, &top, &edges}) AddPath(*path);
  return true;
}

}  // namespace pd_geometric
