#include "documentshare/image/gem_parallel.h"

#include <cstdlib>
#include <memory>

#include "documentshare/image/gem_internal.h"
#include "documentshare/image/gem_primitives.h"

namespace {

constexpr int32_t kUnset = -2147483647;

struct FreeLine {
  void operator()(tagGemIntPoint* p) const { std::free(p); }
};
using Line = std::unique_ptr<tagGemIntPoint, FreeLine>;

Line Offset(const tagGemIntPoint& p, const tagGemIntPoint& q, float distance) {
  return Line(CalculateParallelLine(&p, &q, distance));
}

bool IsUnset(const tagGemIntPoint& p) { return p.x == p.y && p.x == kUnset; }

// Writes the crossing of two offset lines into out; nothing when there is
// none (a reversal of direction).
void Join(const Line& a, const Line& b, tagGemIntPoint* out) {
  tagGemIntPoint cross;
  if (CalculateCrossPoint(&a.get()[0], &a.get()[1], &b.get()[0], &b.get()[1], &cross)) *out = cross;
}

// Each unset vertex below `end` takes the first later value that differs
// from its own.
void FillUnset(tagGemIntPoint* out, unsigned int count, unsigned int end) {
  for (unsigned int i = 0; i < end; ++i) {
    tagGemIntPoint next;
    if (IsUnset(out[i]) && FindDiffPoint(out + i, count - i, &next, 1) != 0) out[i] = next;
  }
}

// Joins for every vertex from `from` to `to` of the list m (which holds
// to + 2 points), bridging runs of repeated points by holding the last
// offset line over. Returns the line still held.
Line JoinRange(const tagGemIntPoint* m, unsigned int from, unsigned int to, float distance, tagGemIntPoint* out,
               const tagGemIntPoint* heldOnLast) {
  Line held;
  for (unsigned int i = from; i <= to; ++i) {
    Line a = held ? std::move(held) : Offset(m[i - 1], m[i], distance);
    if (!a) continue;
    Line b = Offset(m[i], m[i + 1], distance);
    if (!b) {
      held = std::move(a);
      if (heldOnLast && i == to) out[i] = *heldOnLast;
      continue;
    }
    Join(a, b, &out[i]);
  }
  return held;
}

// Checks the arguments, finds the first point that differs from the first
// (index k, point q) and makes the output with every vertex unset.
tagGemIntPoint* Begin(const tagGemIntPoint* points, unsigned int count, unsigned int* outCount, int* k,
                      tagGemIntPoint* q) {
  if (!points) {
    if (outCount) *outCount = 0;
    return nullptr;
  }
  if (!outCount) return nullptr;
  *outCount = count;
  *k = FindDiffPoint(points, count, q, 1);
  if (*k == 0) return nullptr;
  auto* out = gem::AllocArray<tagGemIntPoint>(count);
  for (unsigned int i = 0; out && i < count; ++i) out[i] = tagGemIntPoint{kUnset, kUnset};
  return out;
}

}  // namespace

tagGemIntPoint* CalculateParallelPolyline(const tagGemIntPoint* points, unsigned int count, float distance,
                                          unsigned int* outCount) {
  tagGemIntPoint q;
  int k = 0;
  tagGemIntPoint* out = Begin(points, count, outCount, &k, &q);
  if (!out) return nullptr;
  Line start = Offset(points[0], q, distance);
  int j = FindDiffPoint(points, count, &q, 0);
  Line end = Offset(q, points[count - 1], distance);
  if (!start || !end) {
    std::free(out);
    return nullptr;
  }
  for (int i = 0; i < k; ++i) out[i] = start.get()[0];
  for (unsigned int i = static_cast<unsigned int>(j) + 1; i < count; ++i) out[i] = end.get()[1];
  if (count >= 3) JoinRange(points, 1, count - 2, distance, out, nullptr);
  FillUnset(out, count, count);
  return out;
}

tagGemIntPoint* CalculateParallelPolygon(const tagGemIntPoint* points, unsigned int count, float distance,
                                         unsigned int* outCount) {
  tagGemIntPoint q;
  int k = 0;
  tagGemIntPoint* out = Begin(points, count, outCount, &k, &q);
  if (!out) return nullptr;
  // The list closed by its first point again.
  auto* m = gem::AllocArray<tagGemIntPoint>(size_t{count} + 1);
  if (!m) {
    std::free(out);
    return nullptr;
  }
  for (unsigned int i = 0; i < count; ++i) m[i] = points[i];
  m[count] = points[0];

  const tagGemIntPoint& first = points[0];
  const tagGemIntPoint& last = points[count - 1];
  tagGemIntPoint before = last;
  bool closed = first.x == last.x && first.y == last.y;
  if (closed) FindDiffPoint(points, count, &before, 0);
  Line f = Offset(first, q, distance);
  Line closing = Offset(before, first, distance);
  if (f && closing) Join(closing, f, &out[0]);
  for (int i = 1; i < k; ++i) out[i] = out[0];
  f.reset();
  closing.reset();

  JoinRange(m, 1, count - 1, distance, out, &out[0]);
  FillUnset(out, count, count - 1);
  // A vertex whose offset lines run parallel (the outline turns back on
  // itself) has no crossing; it takes its own offset on the segment into
  // it, so no vertex is left without a value.
  for (unsigned int i = 0; i < count; ++i) {
    if (!IsUnset(out[i])) continue;
    unsigned int p = i;
    do p = p == 0 ? count - 1 : p - 1;
    while (p != i && points[p].x == points[i].x && points[p].y == points[i].y);
    Line into = Offset(points[p], points[i], distance);
    if (into) out[i] = into.get()[1];
  }
  std::free(m);
  return out;
}
