/*
 * Draws a band between two ellipses that ends in an arrowhead. The steps share members and depend
 * on order: MakeDualRect sets the two rects, MakeArrowHeadPoints places the head from them, and
 * the end-angle methods cut the head's base line with each ellipse to find where the band stops.
 * MakePaths then joins the arcs and the head.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include <cmath>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// Angles come in units of 0.6 degree.
float CircularArrow::GetStartAngle() { return AdjustAt(*this, 3) / 6.0f * 10.0f; }
// An adjust value of 54 gives 54 / 6 * 10 = 90 degrees.
float CircularArrow::GetEndAngle() { return AdjustAt(*this, 2) / 6.0f * 10.0f; }

float CircularArrow::GetOffsetAngle() {
  if (useFixedOffset) return 11.0f;
  // Fractions of a degree are dropped: an adjust value of 7 gives 11.67, so 11.
  return static_cast<float>(TruncToInt(static_cast<double>(AdjustAt(*this, 1) / 6.0f * 10.0f)));
}

long CircularArrow::GetArrowHeadWidth() {
  return 2 * static_cast<long>(RoundFloatProduct(SmallerSide(GetGemProp()->rect), AdjustAt(*this, 4)));
}

long CircularArrow::GetBodyWidth() {
  const long body = RoundFloatProduct(SmallerSide(GetGemProp()->rect), AdjustAt(*this, 0));
  const long head = GetArrowHeadWidth();
  // The cap keeps the overhang in MakeDualRect from going negative.
  return body > head ? head : body;
}

bool CircularArrow::MakeDualRect() {
  const Rect& r = GetGemProp()->rect;
  const int64_t body = GetBodyWidth();
  // A head of 60 and a body of 20 give g = 20: the outer ellipse is inset by 20, leaving room for
  // the head, and the inner one by 40.
  const int64_t g = (GetArrowHeadWidth() - body) / 2;  // the head's overhang
  outerRect = Box(r.left + g, r.top + g, r.width - 2 * g, r.height - 2 * g);
  innerRect = Box(outerRect.left + body, outerRect.top + body, outerRect.width - 2 * body, outerRect.height - 2 * body);
  return true;
}

bool CircularArrow::MakeArrowHeadPoints() {
  PathGenerator* gen = GetPathGenerator();
  if (gen == nullptr) return false;
  const float end = GetEndAngle();
  Point outer(0, 0);
  Rect box = outerRect;
  if (!gen->GetPointInEllipseByAnlge(box, end, outer)) return false;
  Point inner(0, 0);
  box = innerRect;
  if (!gen->GetPointInEllipseByAnlge(box, end, inner)) return false;

  const int64_t overhang = (GetArrowHeadWidth() - GetBodyWidth()) / 2;
  const double d = overhang > 0 ? static_cast<double>(overhang) : 0.0;
  const double theta = AngleToRadian(end);
  // Pushes the two band points apart along the end angle, the inner one inwards and the outer one
  // outwards, to widen the base beyond the band.
  const int64_t ox = RoundToInt(d * std::cos(theta));
  const int64_t oy = RoundToInt(d * std::sin(theta));
  const tagGemIntPoint base[2] = {{Sat(inner.x - ox), Sat(inner.y - oy)}, {Sat(outer.x + ox), Sat(outer.y + oy)}};
  const tagGemIntPoint mid = {Sat((int64_t{base[0].x} + base[1].x) / 2), Sat((int64_t{base[0].y} + base[1].y) / 2)};
  // Turns the base about its own midpoint. The returned array belongs to this method, so both
  // points are copied out before it is freed.
  tagGemIntPoint* tilted = RotatePointByDegree(base, 2, &mid, AngleToRadian(GetOffsetAngle()));
  if (tilted == nullptr) return false;
  headPoints[0] = Point(tilted[0].x, tilted[0].y);
  headPoints[2] = Point(tilted[1].x, tilted[1].y);
  PDFreeMem(tilted);

  // The tip lies on the ellipse along the middle of the band.
  const int64_t e = (int64_t{outerRect.width} - innerRect.width) / 4;
  // The widths differ by twice the body, so e is half the body: 40 / 4 = 10 for a body of 20.
  Rect middle = Box(outerRect.left + e, outerRect.top + e, outerRect.width - 2 * e, outerRect.height - 2 * e);
  return gen->GetPointInEllipseByAnlge(middle, end + GetOffsetAngle(), headPoints[1]);
}

float CircularArrow::GetEndAngleOfArc(Rect& box) {
  tagGemIntPoint cut[2] = {{0, 0}, {0, 0}};
  const tagGemIntPoint a = {headPoints[0].x, headPoints[0].y};
  const tagGemIntPoint b = {headPoints[2].x, headPoints[2].y};
  if (LineIntersectEllipse(box.GetLeft(), box.GetTop(), Sat(int64_t{box.left} + box.width),
                           Sat(int64_t{box.top} + box.height), &a, &b, cut) == 0)
    return -100.0f;
  // A line can cross the ellipse twice; the crossing nearer the outer base corner is the one at
  // the head. A tie keeps cut[0].
  const tagGemIntPoint& nearest =
      V2IntDistanceBetween2Points(&b, &cut[1]) < V2IntDistanceBetween2Points(&b, &cut[0]) ? cut[1] : cut[0];
  return CalculateAngleInEllipse(box, Point(nearest.x, nearest.y), GetGemProp()->center);
}

float CircularArrow::GetEndAngleOfExternalArc() { return GetEndAngleOfArc(outerRect); }
float CircularArrow::GetEndAngleOfInternalArc() { return GetEndAngleOfArc(innerRect); }

bool CircularArrow::MakePaths() {
  MakeDualRect();
  MakeArrowHeadPoints();
  float ext = GetEndAngleOfExternalArc();
  float inn = GetEndAngleOfInternalArc();
  // Catches the -100 that marks a miss of the inner ellipse; the outer angle isn't tested.
  if (inn < 0) {
    // One retry with a fixed tilt; whatever it gives is kept.
    useFixedOffset = true;
    // The tilt affects only the head, so the rects stay as they are, but both angles must be found
    // again from the new points.
    MakeArrowHeadPoints();
    ext = GetEndAngleOfExternalArc();
    inn = GetEndAngleOfInternalArc();
  }
  const float start = GetStartAngle();
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  // The outline runs back from the head along the outer ellipse, then forward along the inner one,
  // so headPoints must go from the inner corner over the tip to the outer corner, where the figure
  // closes.
  path->AddArc(outerRect, ext, -GetSweepAngle(start, ext));
  path->AddArc(innerRect, start, GetSweepAngle(start, inn));
  path->AddLines(headPoints, 3);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
