#include "documentshare/image/gem_bezier_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "documentshare/image/gem_internal.h"
#include "documentshare/image/gem_primitives.h"

namespace {

constexpr float kDefaultTolerance = 0.1f;
// Subdivision stops here. 2^16 pieces take any curve within 24-bit
// coordinates (16 million units) below the tolerance; coordinates too large
// for the tolerance to be reached then cost at most 2^16 pieces instead of
// splitting without end.
constexpr int kMaxDepth = 16;

tagGemPoint Mid(const tagGemPoint& a, const tagGemPoint& b) {
  return tagGemPoint{0.5 * a.x + 0.5 * b.x, 0.5 * a.y + 0.5 * b.y};
}

// de Casteljau at one half for degree 2 or 3.
void MidSplit(int degree, const tagGemPoint* in, tagGemPoint* left, tagGemPoint* right) {
  tagGemPoint p[4][4];
  for (int j = 0; j <= degree; ++j) p[0][j] = in[j];
  for (int i = 1; i <= degree; ++i)
    for (int j = 0; j <= degree - i; ++j) p[i][j] = Mid(p[i - 1][j], p[i - 1][j + 1]);
  for (int i = 0; i <= degree; ++i) {
    left[i] = p[i][0];
    right[i] = p[degree - i][i];
  }
}

double Legs(const tagGemPoint* c, int degree) {
  double sum = 0;
  for (int i = 0; i < degree; ++i) sum += V2DistanceBetween2Points(&c[i], &c[i + 1]);
  return sum;
}

float Tolerance(float t) { return t > 0 ? t : kDefaultTolerance; }

// The caller's array and its count. The array holds at least `capacity`
// points: the caller's minimum on entry, then what this call grew it to.
// Growth doubles within a call and the array is trimmed to the count at
// the end, so a long curve costs few reallocations.
struct Sink {
  tagGemIntPoint** out;
  int32_t* count;
  size_t capacity;
};

bool Reserve(Sink* s, size_t need) {
  if (need <= s->capacity) return true;
  size_t want = std::max(need, s->capacity * 2);
  auto* grown = static_cast<tagGemIntPoint*>(std::realloc(*s->out, want * sizeof(tagGemIntPoint)));
  if (!grown) {
    std::free(*s->out);
    *s->out = nullptr;
    return false;
  }
  *s->out = grown;
  s->capacity = want;
  return true;
}

void Flatten(int degree, const tagGemPoint* c, float tolerance, Sink* sink, int depth) {
  double legs = Legs(c, degree);
  double chord = V2DistanceBetween2Points(&c[0], &c[degree]);
  if (depth < kMaxDepth && (chord - legs > tolerance || legs - chord > tolerance)) {
    tagGemPoint left[4], right[4];
    MidSplit(degree, c, left, right);
    Flatten(degree, left, tolerance, sink, depth + 1);
    if (*sink->out) Flatten(degree, right, tolerance, sink, depth + 1);
    return;
  }
  const int pieces = degree + 1;
  if (*sink->count > INT32_MAX - pieces) {
    std::free(*sink->out);
    *sink->out = nullptr;
    return;
  }
  *sink->count += pieces;
  if (!Reserve(sink, size_t(*sink->count))) return;
  for (int i = 0; i < pieces; ++i)
    (*sink->out)[*sink->count - pieces + i] = tagGemIntPoint{gem::Trunc(c[i].x), gem::Trunc(c[i].y)};
}

void FlattenInto(int degree, const tagGemPoint* c, int32_t* count, float tolerance, tagGemIntPoint** out,
                 size_t callerMinimum) {
  if (!c || !count || !out || !*out || *count < 0) return;
  size_t held = std::max(callerMinimum, size_t(*count));
  Sink sink{out, count, held};
  Flatten(degree, c, Tolerance(tolerance), &sink, 0);
  if (*out && sink.capacity > held && size_t(*count) < sink.capacity) {
    if (auto* trimmed = static_cast<tagGemIntPoint*>(std::realloc(*out, size_t(*count) * sizeof(tagGemIntPoint))))
      *out = trimmed;
  }
}

void Walk(const tagGemPoint* c, double* target, double* t, double* acc, double tolerance, int depth) {
  if (*target == 0) return;
  double legs = Legs(c, 3);
  double chord = V2DistanceBetween2Points(&c[0], &c[3]);
  bool overshoots = legs + *acc > *target + tolerance;
  if (depth < kMaxDepth && (legs - chord > tolerance || overshoots)) {
    tagGemPoint left[4], right[4];
    MidSplit(3, c, left, right);
    Walk(left, target, t, acc, tolerance, depth + 1);
    if (*target != 0) Walk(right, target, t, acc, tolerance, depth + 1);
    return;
  }
  const double share = std::ldexp(1.0, -depth);
  if (overshoots && legs > 0) {
    // Only at the depth limit: the target lies inside this piece, which is
    // as flat as can be told, so the rest is taken along it linearly.
    double part = std::clamp((*target - *acc) / legs, 0.0, 1.0);
    *acc += part * legs;
    *t += part * share;
    *target = 0;
    return;
  }
  *acc += legs;
  *t += share;
  if (std::fabs(*acc - *target) <= tolerance) *target = 0;
}

}  // namespace

void BezierSplit(const tagGemPoint* quadratic, tagGemPoint* left, tagGemPoint* right) {
  if (quadratic && left && right) MidSplit(2, quadratic, left, right);
}

void BezierSplit2(const tagGemPoint* cubic, tagGemPoint* left, tagGemPoint* right) {
  if (cubic && left && right) MidSplit(3, cubic, left, right);
}

void Split(const tagGemPoint* cubic, tagGemPoint* left, tagGemPoint* right) { BezierSplit2(cubic, left, right); }

void TSplit(tagGemPoint* cubic, tagGemPoint* left, double t) {
  if (!cubic || !left) return;
  const tagGemPoint p0 = cubic[0], p1 = cubic[1], p2 = cubic[2], p3 = cubic[3];
  double s = 1 - t;
  auto mix = [](double a, const tagGemPoint& p, double b, const tagGemPoint& q) {
    return tagGemPoint{a * p.x + b * q.x, a * p.y + b * q.y};
  };
  left[0] = p0;
  left[1] = mix(s, p0, t, p1);
  left[2] = tagGemPoint{s * s * p0.x + 2 * s * t * p1.x + t * t * p2.x, s * s * p0.y + 2 * s * t * p1.y + t * t * p2.y};
  left[3] = tagGemPoint{s * s * s * p0.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * p3.x,
                        s * s * s * p0.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * p3.y};
  cubic[0] = left[3];
  cubic[1] = tagGemPoint{s * s * p1.x + 2 * s * t * p2.x + t * t * p3.x, s * s * p1.y + 2 * s * t * p2.y + t * t * p3.y};
  cubic[2] = mix(s, p2, t, p3);
  cubic[3] = p3;
}

void DoBezierPts(const tagGemPoint* cubic, double* target, double* t, double* acc, double tolerance) {
  if (!cubic || !target || !t || !acc) return;
  Walk(cubic, target, t, acc, tolerance, 0);
}

double TAtLength(const tagGemPoint* cubic, uint32_t* length) {
  if (!cubic || !length) return 0;
  double target = *length, adjust = 0;
  if (*length < 3) {
    tagGemPoint p0 = {std::trunc(cubic[0].x + 0.5), std::trunc(cubic[0].y + 0.5)};
    adjust = V2DistanceBetween2Points(&cubic[0], &cubic[3]) - V2DistanceBetween2Points(&p0, &cubic[3]);
    // The start nudged by +0.5 and truncated can lie more than a unit away
    // (for negative coordinates); such an adjustment would ask for no
    // length at all, and a walk that never advances.
    if (target + adjust > 0) target += adjust;
    else adjust = 0;
  }
  double t = 0, acc = 0;
  DoBezierPts(cubic, &target, &t, &acc, 0.5);
  // The walk may end up to the tolerance past the length; what it covered
  // never takes the length below 0.
  double used = std::trunc(acc - adjust + 0.5);
  if (!(used > 0)) used = 0;
  *length = used >= *length ? 0 : *length - static_cast<uint32_t>(used);
  return t;
}

void BezierCircle(const tagGemPoint* quadratic, int32_t* count, float tolerance, tagGemIntPoint** out) {
  FlattenInto(2, quadratic, count, tolerance, out, 50);
}

void BezierToPolygon(const tagGemPoint* quadratic, int32_t* count, float tolerance, tagGemIntPoint** out) {
  BezierCircle(quadratic, count, tolerance, out);
}

void BezierCircle2(const tagGemPoint* cubic, int32_t* count, float tolerance, tagGemIntPoint** out) {
  FlattenInto(3, cubic, count, tolerance, out, 100);
}

tagGemIntPoint* BezierToPolyline2(const tagPOINT* points, int, int* outCount, int) {
  if (!points || !outCount) return nullptr;
  *outCount = 0;
  auto* work = static_cast<tagGemIntPoint*>(std::malloc(100 * sizeof(tagGemIntPoint)));
  if (!work) return nullptr;
  tagGemPoint c[4];
  for (int i = 0; i < 4; ++i) c[i] = tagGemPoint{double(points[i].x), double(points[i].y)};
  int32_t n = 0;
  BezierCircle2(c, &n, kDefaultTolerance, &work);
  if (!work) return nullptr;
  work[0] = tagGemIntPoint{points[0].x, points[0].y};
  work[n - 1] = tagGemIntPoint{points[3].x, points[3].y};
  auto* result = gem::AllocArray<tagGemIntPoint>(static_cast<size_t>(n));
  if (result) {
    std::memcpy(result, work, size_t(n) * sizeof(tagGemIntPoint));
    *outCount = n;
  }
  std::free(work);
  return result;
}
