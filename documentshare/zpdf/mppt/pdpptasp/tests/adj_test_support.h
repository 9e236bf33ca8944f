// Helpers of the outline tests: points that compare and print, taking a
// returned array over (and freeing it), and the allocator's counting hook.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

inline bool operator==(const tagPDPoint& a, const tagPDPoint& b) {
  return a.x == b.x && a.y == b.y;
}
inline void PrintTo(const tagPDPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

inline bool operator==(const tagAdjRect& a, const tagAdjRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
inline void PrintTo(const tagAdjRect& r, std::ostream* os) {
  *os << "{top " << r.top << ", left " << r.left << ", bottom " << r.bottom << ", right "
      << r.right << "}";
}

namespace adjtest {

using Points = std::vector<tagPDPoint>;

// Copies count points out of a returned array and frees it; an empty list
// for null. count is a reference, read only after the call that fills it.
inline Points Take(tagPDPoint* array, const uint32_t& count) {
  if (array == nullptr) return {};
  Points out(array, array + count);
  PDFreeMem(array);
  return out;
}

// Counts PDAllocMem calls for the scope; always leaves the hook cleared.
class AllocCounter {
 public:
  AllocCounter() { PDAllocMemResetStats(); }
  ~AllocCounter() { PDAllocMemResetStats(); }
  AllocCounter(const AllocCounter&) = delete;
  AllocCounter& operator=(const AllocCounter&) = delete;

  uint64_t calls() const { return PDAllocMemGetStats().calls; }
  size_t lastSize() const { return PDAllocMemGetStats().lastSize; }
  void Fail(bool failing) { PDAllocMemSetFailing(failing); }
};

// A polygon function behind one signature; size is passed on only to the
// functions that take one.
using Outline = tagPDPoint* (*)(tagPDRect, uint8_t, const float*, uint8_t, uint8_t, uint32_t*,
                                const tagSIZE*);

template <tagPDPoint* (*Fn)(tagPDRect, uint8_t, const float*, uint8_t, uint8_t, uint32_t*)>
tagPDPoint* NoSize(tagPDRect r, uint8_t n, const float* a, uint8_t h, uint8_t v, uint32_t* c,
                   const tagSIZE*) {
  return Fn(r, n, a, h, v, c);
}

// Runs an outline function and takes its points; count is checked too.
inline Points RunOutline(Outline fn, tagPDRect rect, float a0, uint8_t flipH = 0, uint8_t flipV = 0,
                  const tagSIZE* size = nullptr) {
  uint32_t count = 0;
  const float adjust[] = {a0};
  tagPDPoint* p = fn(rect, 1, adjust, flipH, flipV, &count, size);
  return Take(p, count);
}

// One row of an outline case table.
struct OutlineCase {
  const char* name;
  Outline fn;
  tagPDRect rect;
  float a0;
  uint8_t flipH, flipV;
  Points expected;
};

inline std::string CaseName(const testing::TestParamInfo<OutlineCase>& info) {
  return info.param.name;
}

inline void ExpectCase(const OutlineCase& c) {
  EXPECT_EQ(RunOutline(c.fn, c.rect, c.a0, c.flipH, c.flipV), c.expected);
}

// Runs an outline function on a list of adjust values.
inline Points RunOutlineWith(Outline fn, tagPDRect rect, const std::vector<float>& adjust,
                             uint8_t flipH = 0, uint8_t flipV = 0, const tagSIZE* size = nullptr) {
  uint32_t count = 0;
  tagPDPoint* p = fn(rect, static_cast<uint8_t>(adjust.size()), adjust.data(), flipH, flipV,
                     &count, size);
  return Take(p, count);
}

// One row of a case table for functions that read several adjust values.
struct AdjustCase {
  const char* name;
  Outline fn;
  tagPDRect rect;
  std::vector<float> adjust;
  uint8_t flipH, flipV;
  Points expected;
};

inline std::string AdjustCaseName(const testing::TestParamInfo<AdjustCase>& info) {
  return info.param.name;
}

inline void ExpectCase(const AdjustCase& c) {
  EXPECT_EQ(RunOutlineWith(c.fn, c.rect, c.adjust, c.flipH, c.flipV), c.expected);
}

// Chosen vertices of an outline, each expected at one point.
struct VertexCase {
  const char* name;
  Outline fn;
  tagPDRect rect;
  std::vector<float> adjust;
  uint8_t flipH, flipV;
  std::vector<size_t> indices;
  tagPDPoint expected;
};

inline std::string VertexCaseName(const testing::TestParamInfo<VertexCase>& info) {
  return info.param.name;
}

inline void ExpectCase(const VertexCase& c) {
  const Points points = RunOutlineWith(c.fn, c.rect, c.adjust, c.flipH, c.flipV);
  for (size_t i : c.indices) {
    ASSERT_LT(i, points.size());
    EXPECT_EQ(points[i], c.expected) << "vertex " << i;
  }
}

// With the allocator failing, each function answers null with its count
// stored, after exactly one allocation.
inline void ExpectFailedAllocationKeepsTheCount(
    const std::vector<std::pair<Outline, uint32_t>>& fns, const std::vector<float>& adjust) {
  for (const auto& [fn, expected] : fns) {
    AllocCounter allocs;
    allocs.Fail(true);
    uint32_t count = 0;
    EXPECT_EQ(fn(tagPDRect{0, 0, 1000, 600}, static_cast<uint8_t>(adjust.size()), adjust.data(),
                 1, 1, &count, nullptr),
              nullptr);
    EXPECT_EQ(count, expected);
    EXPECT_EQ(allocs.calls(), 1u);
  }
}

// Every point of a lies within one unit per coordinate of some point of b.
inline bool EachNear(const Points& a, const Points& b) {
  for (const tagPDPoint& p : a) {
    bool found = false;
    for (const tagPDPoint& q : b) {
      const int64_t dx = int64_t(p.x) - q.x;
      const int64_t dy = int64_t(p.y) - q.y;
      if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// The outline mirrored about the rectangle's vertical (mirrorX) and
// horizontal (mirrorY) centre lines.
inline Points Mirrored(Points points, const tagPDRect& r, bool mirrorX, bool mirrorY) {
  for (tagPDPoint& p : points) {
    if (mirrorX) p.x = int32_t(int64_t(r.left) + r.right - p.x);
    if (mirrorY) p.y = int32_t(int64_t(r.top) + r.bottom - p.y);
  }
  return points;
}

}  // namespace adjtest
