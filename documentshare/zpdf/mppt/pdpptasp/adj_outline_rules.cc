/*
 * Turns vertex rules into points: OutlineFromRules allocates through NewOutline, then sends each
 * rule's x and y through EvalX and EvalY, which hand one axis of the Frame to the shared Eval.
 */
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"

#include "documentshare/include/hmf/kq/pd_mem.h"

namespace pdpptasp {

namespace {

// With edges 0 and 100, a flipped kLow yields 100, while kMid ignores the flip.
int32_t Eval(Coord c, bool flipped, int32_t low, int32_t high, int32_t mid, int64_t origin,
             int64_t extent) {
  switch (c.kind) {
    case Coord::kLow:
      return flipped ? high : low;
    case Coord::kHigh:
      return flipped ? low : high;
    case Coord::kMid:
      return mid;
    case Coord::kFrac:
      break;
  }
  return ScaledCoord(origin, extent, flipped ? Complement(c.f) : c.f);
}

}  // namespace

tagPDPoint* NewOutline(uint32_t count, uint32_t* pointCount) {
  *pointCount = count;
  return static_cast<tagPDPoint*>(PDAllocMem(size_t(count) * sizeof(tagPDPoint)));
}

int32_t EvalX(const Frame& frame, Coord c, bool flipped) {
  return Eval(c, flipped, frame.Left(), frame.Right(), frame.MidX(), frame.L, frame.W);
}

int32_t EvalY(const Frame& frame, Coord c, bool flipped) {
  return Eval(c, flipped, frame.Top(), frame.Bottom(), frame.MidY(), frame.T, frame.H);
}

// Points keep the order of the rules, so a flip on just one axis reverses the winding.
tagPDPoint* OutlineFromRules(const tagPDRect& rect, const VertexRule* rules, uint32_t count,
                             bool flipX, bool flipY, uint32_t* pointCount) {
  // On failure pointCount already holds count, so callers must test the returned pointer instead.
  tagPDPoint* points = NewOutline(count, pointCount);
  if (points == nullptr) return nullptr;
  const Frame frame(rect);
  for (uint32_t i = 0; i < count; ++i) {
    points[i].x = EvalX(frame, rules[i].x, flipX);
    points[i].y = EvalY(frame, rules[i].y, flipY);
  }
  return points;
}

}  // namespace pdpptasp
