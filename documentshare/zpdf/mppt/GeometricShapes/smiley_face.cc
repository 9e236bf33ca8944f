/*
 * Draws a face, two darkened eyes and an unfilled mouth curve as four paths, adding them to the
 * shape only once all four have been made, with the face first so that it lies beneath the rest.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/figure_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool SmileyFace::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int64_t l = r.left, t = r.top, w = r.width, h = r.height;
  auto face = NewShapePath(*this, PathFillNormal, PathStrokeNormal);
  auto leftEye = NewShapePath(*this, PathFillDarken, PathStrokeNormal);
  auto rightEye = NewShapePath(*this, PathFillDarken, PathStrokeNormal);
  if (!CheckPath(face) || !CheckPath(leftEye) || !CheckPath(rightEye)) return false;
  face->AddEllipse(r);
  leftEye->AddEllipse(Box(l + (17 * w) / 60, t + (17 * h) / 60, (6 * w) / 60, (6 * h) / 60));
  rightEye->AddEllipse(Box(l + (37 * w) / 60, t + (17 * h) / 60, (6 * w) / 60, (6 * h) / 60));

  // The mouth's corners sit as far from the straight line as its middle,
  // on the other side: it smiles above the straight height and frowns below.
  const float straight = 0.764585f;
  // The middle lands on the adjust value itself. For 0.81 and a height of 1000, d is 0.045415, so
  // the corners lie at 719 and the middle at 810, lower down: a smile.
  const float d = AdjustAt(*this, 0) - straight;
  const Point m0 = Pt(l + w / 4, t + RoundFloatProduct(h, straight - d));
  const Point m1 = Pt(l + w / 2, t + RoundFloatProduct(h, straight + d));
  const Point m2 = Pt(l + (3 * w) / 4, m0.y);
  // Two cubic segments share m1, and the control points beside it have its height, so the curve is
  // level there and joins without a kink.
  const Point chain[7] = {m0, m0, Pt((int64_t{m0.x} + m1.x) / 2, m1.y), m1, Pt((int64_t{m1.x} + m2.x) / 2, m1.y),
                          m2, m2};
  auto mouth = NewShapePath(*this, PathFillNone, PathStrokeNormal);
  if (!CheckPath(mouth)) return false;
  mouth->AddBeziers(chain, 7);

  AddPath(face);
  AddPath(leftEye);
  AddPath(rightEye);
  return AddPath(mouth);
}

}  // namespace pd_geometric
