/*
 * Draws a curved arrow from two equal ellipses, the lower one shifted down by the band thickness.
 * The head's base line is cut with the upper ellipse, and that crossing fixes both the head's
 * corners and the arc angles. Four paths are then checked together, filled and added, and
 * Transform runs after them.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include "documentshare/image/gem_primitives.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// Here the head takes what the adjust value leaves: 200 at 0.75 gives 50.
long CurvedRightArrow::GetArrowHeadHeight(long width, float adj) { return RoundFloatProduct(width, 1.0f - adj); }

bool CurvedRightArrow::MakePaths() {
  Rect box;
  GetBounds(box);
  const int64_t bl = box.left, bt = box.top, bw = box.width, bh = box.height;
  const int64_t t1 = RoundFloatProduct(bh, 1.0f - AdjustAt(*this, 0));  // head width
  const int64_t hl = GetArrowHeadHeight(box.width, AdjustAt(*this, 2));   // head length
  // With bh = 200, t1 = 50 and adjust value 1 at 0.9375 this is (187.5 - 175) * 2 = 25.
  const float thickness =
      (static_cast<float>(bh) * AdjustAt(*this, 1) - static_cast<float>(bh - t1 / 2)) * 2.0f;
  const int64_t t2 = RoundToInt(static_cast<double>(thickness));  // band thickness

  // Twice as wide as the box: only the left half shows.
  const Rect upper = Box(bl, bt, 2 * bw, bh - (t1 + t2) / 2);
  const Rect lower = Box(bl, bt + t2, 2 * bw, upper.height);

  // Where the head's base line leaves the upper edge: the lower of the
  // two crossings, (0, 0) when there are not two.
  const tagGemIntPoint top = {Sat(bl + bw - hl), Sat(bt)};
  const tagGemIntPoint bottom = {Sat(bl + bw - hl), Sat(bt + bh)};
  tagGemIntPoint cut[2] = {{0, 0}, {0, 0}};
  LineIntersectEllipse(upper.GetLeft(), upper.GetTop(), Sat(int64_t{upper.left} + upper.width),
                       Sat(int64_t{upper.top} + upper.height), &top, &bottom, cut);
  const Point meet(cut[1].x, cut[1].y);
  const float a = CalculateAngleInEllipse(upper, meet, Pt(bl + bw, bt + upper.height / 2));
  // Centres the head on the band: with t1 = 50 and t2 = 25 the base starts 12 above the crossing.
  const Point h0 = Pt(bl + bw - hl, meet.y - (t1 - t2) / 2);
  const Point h1 = Pt(bl + bw, bt + bh - t1 / 2);
  const Point h2 = Pt(h0.x, int64_t{h0.y} + t1);
  const float sweep = GetSweepAngle(a, 180);

  // The renderer reads the four paths by index: all or none.
  auto front = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  auto back = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  auto ellipse = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  auto inside = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(front) || !CheckPath(back) || !CheckPath(ellipse) || !CheckPath(inside)) return false;

  // Down the outer edge from the leftmost point, round the head and back; the lower ellipse has
  // the same size, so the same angles fit it.
  front->AddArc(upper, 180, -sweep);
  const Point head[3] = {h0, h1, h2};
  front->AddLines(head, 3);
  front->AddArc(lower, a, sweep);
  front->CloseFigure();

  // The sliver between the two ellipses' top left quarters.
  back->AddArc(upper, 180, 90);
  back->AddArc(lower, 270, -90);
  back->CloseFigure();

  ellipse->AddEllipse(upper);

  inside->AddArc(lower, 270, -90);
  inside->AddArc(lower, 180, -sweep);
  const Point half[2] = {h2, h1};
  inside->AddLines(half, 2);
  inside->CloseFigure();

  AddPath(front);
  AddPath(back);
  AddPath(ellipse);
  AddPath(inside);
  Transform();
  return true;
}

}  // namespace pd_geometric
