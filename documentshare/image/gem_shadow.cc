/*
 * Builds a shadow outline in stages: rotate a copy of the shape, scale and skew it about an
 * anchor, then shift the whole list. The rotation has to come first because the default anchor is
 * taken from the bounds of the rotated copy. The shift is worked out once, from the first shadow
 * point, and added to all of them, so scale and skew do not alter the distance. The working lists
 * are freed here, and the returned one is the caller's to release with std::free.
 */
#include "documentshare/image/gem_shadow.h"

#include <cmath>
#include <cstdlib>

#include "documentshare/image/gem_internal.h"
#include "documentshare/image/gem_transform.h"

tagGemIntPoint GetTheAlignPointOfShadow(unsigned char code, tagGemIntPoint lo, tagGemIntPoint hi) {
  // The difference is taken in 64 bits because opposite extremes would overflow 32. Halving drops
  // the fraction: 0 and 5 give 2.
  int32_t midX = gem::Saturate(lo.x + (int64_t{hi.x} - lo.x) / 2);
  int32_t midY = gem::Saturate(lo.y + (int64_t{hi.y} - lo.y) / 2);
  switch (code) {
    case 0: return {lo.x, midY};
    case 1: return {midX, lo.y};
    case 2: return {midX, hi.y};
    case 3: return {hi.x, midY};
    case 4: return {midX, midY};
    case 5: return {lo.x, hi.y};
    case 6: return {hi.x, hi.y};
    case 7: return {lo.x, lo.y};
    case 8: return {hi.x, lo.y};
    default: return {0, 0};
  }
}

tagGemIntPoint* GetShadowPoint(const tagGemIntPoint* points, unsigned int count, unsigned char kind,
                               unsigned char alignCode, float xScale, float yScale, float xSkew, float ySkew,
                               int distance, float distanceAngle, float rotation, const tagGemIntPoint* centre,
                               const tagGemIntPoint* alignPoint) {
  // The helpers take int counts, so a larger count would turn negative in the cast.
  if (!points || count == 0 || count > INT32_MAX) return nullptr;
  const int n = static_cast<int>(count);
  tagGemIntPoint* r = RotatePolygonToPolygon(points, n, centre, rotation);
  if (!r) return nullptr;
  tagGemIntPoint lo, hi;
  gem::Extremes(r, n, &lo, &hi);
  // A given alignPoint is used as it stands; it is not rotated with the outline.
  tagGemIntPoint anchor = alignPoint ? *alignPoint : GetTheAlignPointOfShadow(alignCode, lo, hi);
  auto* s = gem::AllocArray<tagGemIntPoint>(count);
  if (!s) {
    std::free(r);
    return nullptr;
  }
  const float ax = static_cast<float>(anchor.x), ay = static_cast<float>(anchor.y);
  const bool skewX = std::fabs(xSkew) > 0.0001f, skewY = std::fabs(ySkew) > 0.0001f;
  const double tanX = std::tan(static_cast<double>(xSkew)), tanY = std::tan(static_cast<double>(ySkew));
  for (int i = 0; i < n; ++i) {
    // Scale in single precision, about the anchor.
    float fx = ax + static_cast<float>(int64_t{r[i].x} - anchor.x) * xScale;
    // With an anchor of 100, a point at 110 and a scale of 0.5 the result is 105. The anchor
    // itself stays put.
    float fy = ay + static_cast<float>(int64_t{r[i].y} - anchor.y) * yScale;
    const tagGemIntPoint scaled{gem::Trunc(fx), gem::Trunc(fy)};
    s[i] = scaled;
    // A scale above 1 skews by the scaled distance from the anchor, 1 or
    // less by the rotated one.
    if (skewX) {
      int64_t dy = int64_t{yScale > 1 ? scaled.y : r[i].y} - anchor.y;
      s[i].x = gem::Trunc(s[i].x + static_cast<double>(dy) * tanX);
    }
    if (skewY) {
      // Reads scaled or r rather than s, so the x skew just applied does not feed into the y skew.
      int64_t dx = int64_t{xScale > 1 ? scaled.x : r[i].x} - anchor.x;
      s[i].y = gem::Trunc(s[i].y + static_cast<double>(dx) * tanY);
    }
  }
  // Widened first, so that negating the smallest int cannot overflow.
  const int64_t signedDistance = kind == '1' ? -int64_t{distance} : int64_t{distance};
  const tagGemIntPoint offset{gem::Saturate(s[0].x + signedDistance), s[0].y};
  // Turns the offset point about s[0] to get the direction of the shift. A distance of 10 and an
  // angle of pi/2 end 10 below s[0] for an outer shadow, so mx is 0 and my is 10.
  tagGemIntPoint* turned = RotatePolygonToPolygon(&offset, 1, &s[0], distanceAngle);
  if (!turned) {
    std::free(r);
    std::free(s);
    return nullptr;
  }
  // Must be read before the loop below moves s[0].
  const int64_t mx = int64_t{turned[0].x} - s[0].x, my = int64_t{turned[0].y} - s[0].y;
  for (int i = 0; i < n; ++i) s[i] = tagGemIntPoint{gem::Saturate(s[i].x + mx), gem::Saturate(s[i].y + my)};
  std::free(turned);
  std::free(r);
  return s;
}
