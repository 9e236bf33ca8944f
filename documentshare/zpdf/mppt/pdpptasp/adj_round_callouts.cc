// The rounded rectangular and oval callouts' pointer triangle and the
// cloud callout's bubbles.
#include <cmath>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_callout_case.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_numeric.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

// Unlike the rectangular callout's fractions, these apply to the full side: on a width of 200 the
// base runs from 32 to 84.
constexpr float kNear = 0.16f;
constexpr float kFar = 0.42f;

// origin + round(extent * f) and origin - round(extent * f).
int32_t Plus(int64_t origin, int64_t extent, float f) {
  // Only the offset passes through float. The origin is added as an integer, so large coordinates
  // lose no precision, and the 64-bit sum is clamped at the end.
  return SaturateInt64(origin + RoundHalfAway(ToFloat(extent) * f));
}
// Not interchangeable with Plus and the complementary fraction, because a half rounds away from a
// different edge. For a side from 0 to 25 and 0.42, the offset 10.5 becomes 11 and gives 14, while
// Plus with 0.58000004 gives 15.
int32_t Minus(int64_t origin, int64_t extent, float f) {
  return SaturateInt64(origin - RoundHalfAway(ToFloat(extent) * f));
}

// Returns three points: the base point nearer the corner, the tip, then the base point nearer the
// middle. There is no count output because the length is fixed, and the block passes to the
// caller.
tagPDPoint* PointerTriangle(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                            uint8_t flipV) {
  if (!HasAdjust(adjustCount, adjust, 2)) return nullptr;
  auto* p = static_cast<tagPDPoint*>(PDAllocMem(3 * sizeof(tagPDPoint)));
  if (p == nullptr) return nullptr;
  const Frame f(rect);
  const float u = TipFraction(adjust[0], flipH);
  const float v = TipFraction(adjust[1], flipV);
  // The tip may lie outside the rectangle: with L = 10, W = 200 and u = 1.25 it is at x = 260.
  const tagPDPoint tip{Plus(f.L, f.W, u), Plus(f.T, f.H, v)};
  const float nearRest = Complement(kNear), farRest = Complement(kFar);  // 0.84000003, 0.58000004
  // The flips have already moved the tip through u and v; here they only select which edge the
  // base is measured from, which can shift a point by one unit.
  const bool both = flipH != 0 && flipV != 0, either = flipH != 0 || flipV != 0;
  const int32_t L = f.Left(), T = f.Top(), R = f.Right(), B = f.Bottom();
  // Starting from the tip keeps all points defined for kNone, where the triangle collapses to a
  // single point.
  tagPDPoint q1 = tip, q2 = tip;
  switch (ChooseCalloutCase(u, v)) {
    case CalloutCase::kBottomLeft: q1 = {Plus(f.L, f.W, kNear), B}, q2 = {Plus(f.L, f.W, kFar), B}; break;
    case CalloutCase::kBottomRight:
      if (both) q1 = {Plus(f.L, f.W, nearRest), B}, q2 = {Plus(f.L, f.W, farRest), B};
      else q1 = {Minus(f.R, f.W, kNear), B}, q2 = {Minus(f.R, f.W, kFar), B};
      break;
    case CalloutCase::kLeftLower:
      if (either) q1 = {L, Plus(f.T, f.H, nearRest)}, q2 = {L, Plus(f.T, f.H, farRest)};
      else q1 = {L, Minus(f.B, f.H, kNear)}, q2 = {L, Minus(f.B, f.H, kFar)};
      break;
    case CalloutCase::kLeftUpper: q1 = {L, Plus(f.T, f.H, kNear)}, q2 = {L, Plus(f.T, f.H, kFar)}; break;
    case CalloutCase::kTopLeft: q1 = {Plus(f.L, f.W, kNear), T}, q2 = {Plus(f.L, f.W, kFar), T}; break;
    case CalloutCase::kTopRight:
      if (either) q1 = {Plus(f.L, f.W, nearRest), T}, q2 = {Plus(f.L, f.W, farRest), T};
      else q1 = {Minus(f.R, f.W, kNear), T}, q2 = {Minus(f.R, f.W, kFar), T};
      break;
    case CalloutCase::kRightUpper: q1 = {R, Plus(f.T, f.H, kNear)}, q2 = {R, Plus(f.T, f.H, kFar)}; break;
    case CalloutCase::kRightLower:
      // This case measures from the top whatever the flips, unlike the other three that lie in a
      // right or lower half.
      q1 = {R, Plus(f.T, f.H, nearRest)}, q2 = {R, Plus(f.T, f.H, farRest)};
      break;
    case CalloutCase::kNone: break;
  }
  p[0] = q1;
  p[1] = tip;
  p[2] = q2;
  return p;
}

// A bubble of k of the rectangle centred at (gx, gy) from (L, T).
tagAdjRect Bubble(const Frame& f, float gx, float gy, float k) {
  const float w = ToFloat(f.W) * k, h = ToFloat(f.H) * k;
  // The corner is rounded first and the rounded size added to it, so a bubble's size does not vary
  // with its position. With W = 100, k = 0.17 and gx = 50, left is 41.5 rounded to 42 and right is
  // 42 + 17 = 59, relative to L.
  const int64_t left = f.L + RoundHalfAway(gx - w / 2.0f);
  const int64_t top = f.T + RoundHalfAway(gy - h / 2.0f);
  return tagAdjRect{SaturateInt64(top), SaturateInt64(left), SaturateInt64(top + RoundHalfAway(h)),
                    SaturateInt64(left + RoundHalfAway(w))};
}

}  // namespace

tagPDPoint* GetAdjRoundedRectangularCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                                            uint8_t flipH, uint8_t flipV) {
  return PointerTriangle(rect, adjustCount, adjust, flipH, flipV);
}

tagPDPoint* GetAdjOvalCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                              uint8_t flipV) {
  return PointerTriangle(rect, adjustCount, adjust, flipH, flipV);
}

// Places three shrinking bubbles on the line from the centre to the tip, the smallest centred on
// the tip itself. The outputs are written only on success.
bool GetAdjCloudCallout(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH, uint8_t flipV,
                        tagAdjRect* bubbleRect1, tagAdjRect* bubbleRect2, tagAdjRect* bubbleRect3) {
  if (!HasAdjust(adjustCount, adjust, 2)) return false;
  const Frame f(rect);
  const float a0 = adjust[0], a1 = adjust[1];
  const float hw = ToFloat(f.W / 2), hh = ToFloat(f.H / 2);  // halves truncated toward zero
  // Squares of sides up to 2^32 - 1 pass 64 bits: they are kept in double.
  const double ww = static_cast<double>(f.W) * static_cast<double>(f.W);
  const double hhSq = static_cast<double>(f.H) * static_cast<double>(f.H);
  float d, e, ux, uy;
  // Split off because the ratio s below divides by 1 - 2 * a0. With H = 100 and a1 = 1.5, d is 100
  // and e is 50, which puts the bubbles about 66.7, 83.3 and 100 from the centre.
  if (a0 == 0.5f) {
    // The tip straight above or below the centre.
    ux = 0.0f, uy = 1.0f;
    e = hh;
    d = std::fabs(ToFloat(f.H) * a1 - hh);
  } else {
    const float two = 2.0f, one = 1.0f;
    const float s = (one - two * a1) / (one - two * a0);
    const double dx = 0.5 - static_cast<double>(a0), dy = 0.5 - static_cast<double>(a1);
    const double w = static_cast<double>(f.W), h = static_cast<double>(f.H);
    // Distance from the centre to the tip in rectangle units: a0 = a1 = 0 on a 300 by 400 box
    // gives the root of 150² + 200², which is 250.
    d = static_cast<float>(std::sqrt(dx * dx * w * w + dy * dy * h * h));
    const float onePlus = one + s;
    // With 1 + s = 0 the bubbles lead evenly from the tip's distance.
    e = onePlus == 0.0f ? d
                        : static_cast<float>(std::sqrt(ww + hhSq) /
                                             static_cast<double>(two * onePlus));
    const float S = ((s * s) * ToFloat(f.H)) * ToFloat(f.H);
    const float wwf = static_cast<float>(ww);
    // Together ux and uy form a unit direction without sign. In the 300 by 400 example s is 1, so
    // they are 0.6 and 0.8, and d times them gives 150 and 200, exactly the offset of the corner.
    ux = std::sqrt(wwf / (S + wwf));
    uy = std::sqrt(S / (S + wwf));
  }
  // Up and to the left of the centre, mirrored about the centre lines into
  // the quadrant of the tip.
  const float sx = TipFraction(a0, flipH) < 0.5f ? -1.0f : 1.0f;
  // The roots above lose the sign, so the quadrant is restored here from the flipped fractions;
  // exactly 0.5 counts as right or below.
  const float sy = TipFraction(a1, flipV) < 0.5f ? -1.0f : 1.0f;
  const float three = 3.0f, two = 2.0f;
  // Divided by three below, these are the points one third and two thirds of the way from e to d.
  const float r1 = d + two * e, r2 = two * d + e;
  *bubbleRect1 = Bubble(f, hw + sx * ((r1 * ux) / three), hh + sy * ((r1 * uy) / three), 0.17f);
  *bubbleRect2 = Bubble(f, hw + sx * ((r2 * ux) / three), hh + sy * ((r2 * uy) / three), 0.11f);
  *bubbleRect3 = Bubble(f, hw + sx * (d * ux), hh + sy * (d * uy), 0.06f);
  return true;
}
