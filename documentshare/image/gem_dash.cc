/*
 * Turns a polyline or a Bezier chain into dashes by walking it with a cursor into the pattern and
 * issuing path actions as entries end. Both walks carry the entry index, and how much of that
 * entry is used or still owed, from one segment to the next, so segments must be taken in order.
 * Even entries are dashes and odd ones gaps, so in a pattern of odd length the last dash touches
 * the first one of the next round. The Bezier walk cuts curves at a parameter; the line walk steps
 * in whole units and also keeps the points of a dash that is still open.
 */
#include "documentshare/image/gem_dash.h"

#include <cmath>
#include <vector>

#include "documentshare/image/gem_bezier_math.h"
#include "documentshare/image/gem_path_action.h"
#include "documentshare/image/gem_types.h"

namespace {

// Ties go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundAway(double v) { return v > 0 ? static_cast<int32_t>(v + 0.5) : -static_cast<int32_t>(0.5 - v); }

// Length of a segment as the walk measures it, in single precision.
float SegmentLength(tagPOINT p, tagPOINT q) {
  // Widened before subtracting, since the difference of two int32 coordinates may not fit in 32
  // bits.
  const int64_t dx = static_cast<int64_t>(q.x) - p.x, dy = static_cast<int64_t>(q.y) - p.y;
  return static_cast<float>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
}

}  // namespace

int DashBezier(const tagPOINT* points, int count, const uint32_t* pattern, uint32_t patternCount, int dot,
               GraphicContext** gc) {
  if (points == nullptr || pattern == nullptr || count <= 0) return 0;
  MoveToAction(points[0].x, points[0].y, gc);
  bool anyLength = false;
  // Tested entry by entry, because a uint32 sum of large entries could wrap to 0.
  for (uint32_t i = 0; i < patternCount; ++i) anyLength = anyLength || pattern[i] != 0;
  // Nothing to walk in a pattern without lengths: the chain is drawn solid.
  if (patternCount <= 1 || !anyLength) {
    PolyBezierToAction(points, count, gc);
    MoveToAction(points[count - 1].x, points[count - 1].y, gc);
    return 1;
  }
  uint32_t remaining = pattern[0];
  uint32_t index = 0;
  // Segments share their end points, so each starts at points[i - 1]. Trailing points that do not
  // complete a segment are ignored: with 6 points only 0 to 3 are drawn.
  for (int i = 1; i + 2 < count; i += 3) {
    // The curve stays in doubles while it is cut again and again; only the points handed to the
    // actions are rounded.
    tagGemPoint curve[4];
    for (int k = 0; k < 4; ++k) curve[k] = tagGemPoint{static_cast<double>(points[i - 1 + k].x),
                                                        static_cast<double>(points[i - 1 + k].y)};
    for (;;) {
      tagGemPoint piece[4];
      // remaining goes in as the length still owed to the entry and comes back as what did not
      // fit. An entry of 50 with 30 left on the curve leaves 20 for the next segment.
      const double t = TAtLength(curve, &remaining);
      TSplit(curve, piece, t);
      tagPOINT l[4];
      for (int k = 0; k < 4; ++k) l[k] = tagPOINT{RoundAway(piece[k].x), RoundAway(piece[k].y)};
      if ((index & 1) != 0) {
        MoveToAction(l[3].x, l[3].y, gc);
      } else if (dot != 0) {
        CircleAction(l[3].x, l[3].y, static_cast<int>(pattern[index]), gc);
      } else {
        PolyBezierToAction(l, 4, gc);
      }
      if (remaining != 0) break;  // the segment ended inside the entry
      index = (index + 1) % patternCount;
      remaining = pattern[index];
    }
  }
  return 1;
}

int DashLine(const tagPOINT* points, int count, const int32_t* pattern, uint32_t patternCount, int dot, int closed,
             GraphicContext** gc) {
  if (points == nullptr || pattern == nullptr || count <= 0) return 0;
  MoveToAction(points[0].x, points[0].y, gc);
  int64_t sum = 0;
  for (uint32_t i = 0; i < patternCount; ++i) sum += pattern[i];
  if (patternCount <= 1 || sum == 0) {
    PolylineAction(points, count, gc);
    MoveToAction(points[count - 1].x, points[count - 1].y, gc);
    return 1;
  }
  auto next = [&](uint32_t k) { return k + 1 < patternCount ? k + 1 : 0; };
  // Start of the open entry, then the joints passed since. The initial two points are
  // placeholders, replaced at the end of the first segment before they can be read.
  std::vector<tagPOINT> pending(2);
  uint32_t index = 0;
  int64_t used = 0;
  tagPOINT current = points[0];
  if (dot != 0) CircleAction(points[0].x, points[0].y, pattern[0], gc);
  // The end of entry k at b: a gap ends (a dash starts) or a dash ends.
  auto mark = [&](uint32_t k, tagPOINT b) {
    if ((k & 1) != 0) {
      MoveToAction(b.x, b.y, gc);
      if (dot != 0) CircleAction(b.x, b.y, pattern[0], gc);
    } else if (dot != 0) {
      MoveToAction(b.x, b.y, gc);
    } else {
      // Draws from the current position, so a MoveToAction to the dash's start must have come
      // before.
      LineToAction(b.x, b.y, gc);
    }
  };
  try {
    for (int s = 0; s + 1 < count; ++s) {
      const tagPOINT p = points[s], q = points[s + 1];
      const int64_t dx = static_cast<int64_t>(q.x) - p.x, dy = static_cast<int64_t>(q.y) - p.y;
      const float m = SegmentLength(p, q);
      const auto whole = static_cast<int64_t>(m);
      // The point o units along the segment (a zero-length one stays at p).
      auto at = [&](int64_t o) {
        if (m == 0) return p;
        // The offset is truncated toward zero before it is added to p. From (0, 0) to (300, 400),
        // m is 500 and o = 250 gives (150, 200).
        return tagPOINT{static_cast<int32_t>(p.x + static_cast<int64_t>(static_cast<float>(o * dx) / m)),
                        static_cast<int32_t>(p.y + static_cast<int64_t>(static_cast<float>(o * dy) / m))};
      };
      int64_t o = 0;
      current = p;
      float rest = m;
      if (index != 0 || used != 0) {
        // Where the carried entry ends on this segment. With pattern {10, 5} and a first segment
        // of 12, the gap has used 2, so it ends at 3 here. An entry ending exactly on a joint is
        // closed by the next segment with o = 0.
        o = pattern[index] - used;
        if (o >= whole) {
          // The entry covers the whole segment.
          pending.push_back(q);
          used += whole;
          continue;
        }
        current = at(o);
        pending.push_back(current);
        if ((index & 1) == 0 && dot == 0) {
          // A dash from an earlier segment: one stroke through the joints.
          PolylineAction(pending.data(), static_cast<int>(pending.size()), gc);
        } else {
          mark(index, current);
        }
        index = next(index);
        used = static_cast<int64_t>(m - static_cast<float>(o));
        // Finishes the pattern round already begun, so that the whole rounds below can start at
        // entry 0. An entry that reaches past the segment becomes the open one, with its start
        // kept in pending.
        for (uint32_t k = index; k < patternCount; ++k) {
          if (used < pattern[k]) {
            pending.assign({current, q});
            break;
          }
          o += pattern[k];
          current = at(o);
          mark(k, current);
          index = next(k);
          used = static_cast<int64_t>(m - static_cast<float>(o));
          if (index == 0) break;
        }
        rest = SegmentLength(current, q);
      }
      // Whole rounds that fit in what is left: pattern {10, 5} on a rest of 50 gives 3, and the
      // last 5 units go to the tail loop.
      const auto periods = static_cast<int64_t>(rest / static_cast<float>(sum));
      for (int64_t n = 0; n < periods; ++n) {
        const tagPOINT b = at(o);
        MoveToAction(b.x, b.y, gc);
        for (uint32_t l = 0; l < patternCount; ++l) {
          o += pattern[l];
          current = at(o);
          mark(l, current);
        }
      }
      // Without a whole round the index must stay, since the tail then continues the entry left
      // open above.
      if (periods > 0) index = 0;
      // Countdown copies of the entries: the tail is walked unit by unit, and an entry ends when
      // its copy reaches 0.
      std::vector<int32_t> left(pattern, pattern + patternCount);
      for (int64_t n = whole - o; n > 0; --n) {
        if (--left[index] == 0) {
          o += pattern[index];
          current = at(o);
          mark(index, current);
          index = next(index);
        }
      }
      // o stands at the last entry boundary, so the rest of the segment belongs to the entry at
      // index.
      used = static_cast<int64_t>(m - static_cast<float>(o));
      pending.assign({current, q});
    }
    if ((index & 1) == 0 && dot == 0) {
      if (closed != 0 && count > 1) {
        const tagPOINT first = points[0], second = points[1];
        const float m = SegmentLength(first, second);
        // The closing dash is limited to the first segment: with pattern[0] = 40 and a segment of
        // 30 it stops at the second point.
        const int64_t length =
            m > static_cast<float>(static_cast<uint32_t>(pattern[0])) ? pattern[0] : static_cast<int64_t>(m);
        tagPOINT on = first;
        if (m != 0) {
          on = tagPOINT{static_cast<int32_t>(first.x + static_cast<int64_t>(static_cast<float>(
                                                           length * (static_cast<int64_t>(second.x) - first.x)) / m)),
                        static_cast<int32_t>(first.y + static_cast<int64_t>(static_cast<float>(
                                                           length * (static_cast<int64_t>(second.y) - first.y)) / m))};
        }
        pending.assign({current, first, on});
        PolylineAction(pending.data(), 3, gc);
      } else {
        LineToAction(points[count - 1].x, points[count - 1].y, gc);
      }
    }
  } catch (const std::bad_alloc&) {
    // Actions already issued are not taken back.
    return 0;
  }
  return 1;
}
