/*
 * Supplies the outline points and the darkened flap of a folded-corner figure from the rect, the
 * centre and adjust value 0. Both methods work in fractions of width and height about the centre,
 * round, and only then move by the centre, so the flap's ends G and B land exactly on outline
 * points 2 and 3.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

namespace {

int32_t R(double v) { return RoundToInt(v); }

}  // namespace

// Laid out about the centre, each coordinate rounded on its own.
void PptFoldedCorner::GetBoundedPoints(Point* out, long n) {
  const GeometricProperty& p = *GetGemProp();
  const double w = p.rect.width;
  const double h = p.rect.height;
  const double a = AdjustAt(*this, 0);
  Point q[5] = {Point(R(-0.5 * w), R(-0.5 * h)), Point(R(-0.5 * w), R(0.5 * h)), Point(R((a - 0.5) * w), R(0.5 * h)),
                Point(R(0.5 * w), R((a - 0.5) * h)), Point(R(0.5 * w), R(-0.5 * h))};
  MoveBy(q, 5, p.center.x, p.center.y);
  // At most five points are copied: a larger n leaves the rest of out untouched, and n of zero or
  // less writes nothing.
  for (long i = 0; i < n && i < 5; ++i) out[i] = q[i];
}

std::shared_ptr<Path> PptFoldedCorner::GetCornerPath() {
  auto flap = NewShapePath(*this, PathFillDarken, PathStrokeNoHead);
  if (!CheckPath(flap)) return flap;
  const GeometricProperty& p = *GetGemProp();
  const double w = p.rect.width;
  const double h = p.rect.height;
  const float adj = AdjustAt(*this, 0);
  const double a = adj;
  const double q = static_cast<double>(1.0f - adj);
  const Point A(R((0.5 - 0.4829 * q) * w), R((a - 0.4771) * h));
  const Point B(R(0.5 * w), R((a - 0.5) * h));
  const Point G(R((a - 0.5) * w), R(0.5 * h));
  const Point D(R((0.5 - 0.74 * q) * w), R((a - 0.49) * h));
  const Point m1 = Pt((int64_t{D.x} + A.x) / 2, A.y);
  const Point m2 = Pt((int64_t{B.x} + A.x) / 2, A.y);
  // G to D is a straight line. The seven points from index 1 are two cubic curves, D to A and A to
  // B; the repeated D and B put a control point on the curve's own end.
  Point chain[8] = {G, D, D, m1, A, m2, B, B};
  MoveBy(chain, 8, p.center.x, p.center.y);
  flap->AddLines(chain, 2);
  flap->AddBeziers(chain + 1, 7);
  return flap;
}

}  // namespace pd_geometric
