/*
 * Draws a ring crossed by a diagonal bar as one path: the outer ellipse plus two holes cut from
 * the inner ellipse, one on each side of the bar. The steps depend on each other: the two boxes
 * come first, the bar's offset is taken from them, and the chords need both. Each chord is found
 * as a pair of points on the inner ellipse, turned into angles and then into a closed arc.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/ring_shapes.h"

#include <algorithm>
#include <cstdlib>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// The path is made here without a generator; MakePaths supplies the shape's own before drawing.
NoSymbal::NoSymbal(const GeometricProperty& property)
    : Shape(property), symbolPath(std::make_shared<Path>(nullptr, PathFillNormal, PathStrokeNoHead)) {}

bool NoSymbal::CalculateDualRect() {
  return calculateDualRect(*GetGemProp(), AdjustAt(*this, 0), outerRect, innerRect);
}

// Half the difference on the shorter side is the ring's thickness there. An outer box of 200 by
// 100 with an inner one of 160 by 60 gives 40 / 2 = 20.
void NoSymbal::CalculateOffset() {
  const int64_t gap = outerRect.height < outerRect.width ? int64_t{outerRect.height} - innerRect.height
                                                         : int64_t{outerRect.width} - innerRect.width;
  barOffset = Sat(gap / 2);
}

bool NoSymbal::ComputeStartEndPointsOfChord(long offset, Point& p1, Point& p2) {
  // The bar's centre line is the outer box's diagonal; the chord is that
  // line moved sideways by half the offset.
  const tagGemIntPoint a = {outerRect.GetLeft(), outerRect.GetTop()};
  const tagGemIntPoint b = {outerRect.GetRight(), outerRect.GetBottom()};
  // Integer division drops the odd unit toward zero, so offsets of 21 and -21 move the line by 10
  // and -10 and the bar stays centred.
  tagGemIntPoint* line = CalculateParallelLine(&a, &b, static_cast<float>(offset / 2));
  if (line == nullptr) return false;
  tagGemIntPoint cut[2] = {{0, 0}, {0, 0}};
  LineIntersectEllipse(innerRect.GetLeft(), innerRect.GetTop(), Sat(int64_t{innerRect.left} + innerRect.width),
                       Sat(int64_t{innerRect.top} + innerRect.height), &line[0], &line[1], cut);
  PDFreeMem(line);
  p1 = Point(cut[0].x, cut[0].y);
  p2 = Point(cut[1].x, cut[1].y);
  return true;
}

bool NoSymbal::ComputeStartEndAngleOfChord(long offset, float& start, float& end) {
  Point p1;
  Point p2;
  if (!ComputeStartEndPointsOfChord(offset, p1, p2)) return false;
  const Point center = GetGemProp()->center;
  start = CalculateAngleInEllipse(innerRect, p1, center);
  end = CalculateAngleInEllipse(innerRect, p2, center);
  return true;
}

namespace {

// Brings negative angles into the positive turn, so that the smaller and larger of two angles can
// be compared.
void Positive(float& angle) {
  if (angle < 0) angle += 360.0f;
}

}  // namespace

bool NoSymbal::AddLeftChordToPath() {
  float start = 0.0f;
  float end = 0.0f;
  if (!ComputeStartEndAngleOfChord(-static_cast<long>(barOffset), start, end)) return false;
  Positive(start);
  Positive(end);
  Path scratch = ScratchPath(*this);
  const int64_t span = TruncToInt(static_cast<double>(start - end));
  // Runs backward from the larger angle to the smaller: 220 and 50 give a sweep of -170. Closing
  // the arc draws the bar's edge.
  scratch.AddArc(innerRect, std::max(start, end), -static_cast<float>(std::llabs(span)));
  scratch.CloseFigure();
  return symbolPath->AddPath(&scratch, 0);
}

bool NoSymbal::AddRightChordToPath() {
  float start = 0.0f;
  float end = 0.0f;
  if (!ComputeStartEndAngleOfChord(barOffset, start, end)) return false;
  Positive(start);
  Positive(end);
  Path scratch = ScratchPath(*this);
  const float low = std::min(start, end);
  const float high = std::max(start, end);
  // Takes the other way round, through 0: from 50 with 220 as the larger angle, the sweep is -140
  // - 50 = -190, ending at -140, which is 220 again.
  scratch.AddArc(innerRect, low, static_cast<float>(TruncToInt(static_cast<double>(high - 360.0f))) - low);
  scratch.CloseFigure();
  return symbolPath->AddPath(&scratch, 0);
}

bool NoSymbal::MakePaths() {
  if (!CheckPath(symbolPath)) return false;
  symbolPath->SetPathGenerator(GetPathGenerator());
  if (!CalculateDualRect()) return false;
  CalculateOffset();
  symbolPath->AddEllipse(outerRect);
  if (!AddLeftChordToPath() || !AddRightChordToPath()) return false;
  return AddPath(symbolPath);
}

}  // namespace pd_geometric
