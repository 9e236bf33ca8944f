#include "documentshare/zpdf/mppt/GdiplusRender/gp_freeform_polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"

namespace GdiplusRender {
namespace {

std::vector<tagPOINT> Flatten(const std::vector<tagPOINT>& pts, const std::vector<int>& types) {
  int n = 0;
  tagPOINT* out = nullptr;
  EXPECT_TRUE(FreeFormToPolyline(static_cast<int>(pts.size()), pts.data(), types.data(), &n, &out));
  std::vector<tagPOINT> v(out, out + n);
  PDFreeMem(out);
  return v;
}

bool Same(tagPOINT a, tagPOINT b) { return a.x == b.x && a.y == b.y; }

// The point of the cubic at t = 0.5.
tagPOINT Mid(tagPOINT a, tagPOINT b, tagPOINT c, tagPOINT d) {
  return {static_cast<int32_t>((a.x + 3.0 * b.x + 3.0 * c.x + d.x) / 8),
          static_cast<int32_t>((a.y + 3.0 * b.y + 3.0 * c.y + d.y) / 8)};
}

bool Near(const std::vector<tagPOINT>& line, tagPOINT p) {
  for (const tagPOINT& q : line)
    if (std::abs(q.x - p.x) <= 1 && std::abs(q.y - p.y) <= 1) return true;
  return false;
}

TEST(FreeFormToPolyline, LinePointsPassThrough) {
  const std::vector<tagPOINT> pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<tagPOINT> got = Flatten(pts, {0, 0, 0, 0});
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Same(got[i], pts[i])) << i;
}

TEST(FreeFormToPolyline, CurvesAreFlattened) {
  const tagPOINT p0{0, 0}, p1{0, 400}, p2{400, 400}, p3{400, 0};
  // Three curve points after a line point: one cubic from point 0.
  std::vector<tagPOINT> got = Flatten({p0, p1, p2, p3}, {0, 1, 1, 1});
  ASSERT_GT(got.size(), 4u);
  EXPECT_TRUE(Same(got.front(), p0));
  EXPECT_TRUE(Same(got.back(), p3));
  EXPECT_TRUE(Near(got, Mid(p0, p1, p2, p3)));
  // Only the next point marked: the same cubic, then point 3 on its own.
  got = Flatten({p0, p1, p2, p3}, {0, 1, 1, 0});
  EXPECT_TRUE(Same(got.back(), p3));
  EXPECT_TRUE(Same(got[got.size() - 2], p3));
  EXPECT_TRUE(Near(got, Mid(p0, p1, p2, p3)));
  // Three points 0, 1, 1: the outline closes on a curve back to point 0.
  got = Flatten({p0, p1, p2}, {0, 1, 1});
  EXPECT_TRUE(Same(got.front(), p0));
  EXPECT_TRUE(Same(got.back(), p0));
  EXPECT_TRUE(Near(got, Mid(p0, p1, p2, p0)));
  // A curve point without a marked follower is a plain point.
  got = Flatten({p0, p1, p2, p3}, {0, 1, 0, 0});
  ASSERT_EQ(got.size(), 4u);
  EXPECT_TRUE(Same(got[1], p1));
}

TEST(FreeFormToPolyline, EmptyInputFails) {
  const tagPOINT p{1, 1};
  const int t = 0;
  int n = -1;
  tagPOINT* out = nullptr;
  EXPECT_FALSE(FreeFormToPolyline(0, &p, &t, &n, &out));
  EXPECT_FALSE(FreeFormToPolyline(1, nullptr, &t, &n, &out));
  EXPECT_FALSE(FreeFormToPolyline(1, &p, nullptr, &n, &out));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(n, -1);
}

}  // namespace
}  // namespace GdiplusRender
