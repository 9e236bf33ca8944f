/*
 * Checks how Bezier curves are flattened into line segments, using a recording surface in place of
 * a real one. The drawing functions take no context argument, so the fixture makes its
 * GraphicContext current before each test and clears it afterwards. Segments then turns the
 * recorded operations into integer end points for comparison.
 */
#include "documentshare/zpdf/pdmac/pd_bezier.h"

#include <gtest/gtest.h>

#include <vector>

#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::RecordingContext;

class BezierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gc.SetMapMode(GraphicContext::kMapPixels);
    gc.SetCurrentGC();
  }
  // The current context is global; left set, it would point at a fixture that has been destroyed.
  void TearDown() override { DvSetCurrentGC(nullptr); }

  // Each segment as x0, y0, x1, y1; every segment must be its own
  // move-and-line figure.
  std::vector<std::vector<int>> Segments() const {
    std::vector<std::vector<int>> out;
    const auto& ops = surface.ops();
    for (size_t i = 0; i < ops.size(); i += 2) {
      EXPECT_EQ(ops[i].kind, RecordingContext::OpKind::kMoveTo);
      if (i + 1 >= ops.size()) break;
      EXPECT_EQ(ops[i + 1].kind, RecordingContext::OpKind::kLineTo);
      out.push_back({int(ops[i].points[0].x), int(ops[i].points[0].y), int(ops[i + 1].points[0].x),
                     int(ops[i + 1].points[0].y)});
    }
    return out;
  }

  // Declared before gc, which holds its address, so it is built first and destroyed last.
  RecordingContext surface;
  GraphicContext gc{&surface, PDFloatRect{0, 0, 200, 200}, 0};
};

TEST_F(BezierTest, AStraightCurveStillSplitsOnce) {
  draw3rdDegreeBezierOuter(0, 0, 10, 0, 20, 0, 30, 0);
  EXPECT_EQ(Segments(), (std::vector<std::vector<int>>{{0, 0, 15, 0}, {15, 0, 30, 0}}));
}

// The curve's middle is (300 + 100) / 8 = 50 across and (300 + 300) / 8 = 75 up, which is where
// the eighth segment ends. Truncated points do not mirror exactly (41 on the left, 60 on the
// right), so the second half is checked on its own.
TEST_F(BezierTest, ArchFlattensIntoSixteenSegments) {
  draw3rdDegreeBezierOuter(0, 0, 0, 100, 100, 100, 100, 0);
  const auto s = Segments();
  ASSERT_EQ(s.size(), 16u);
  const std::vector<std::vector<int>> firstHalf = {
      {0, 0, 1, 18},    {1, 18, 5, 33},   {5, 33, 10, 46},  {10, 46, 16, 56},
      {16, 56, 24, 65}, {24, 65, 32, 70}, {32, 70, 41, 74}, {41, 74, 50, 75}};
  EXPECT_EQ(std::vector<std::vector<int>>(s.begin(), s.begin() + 8), firstHalf);
  EXPECT_EQ(s[8], (std::vector<int>{50, 75, 60, 74}));
  EXPECT_EQ(s[15], (std::vector<int>{99, 18, 100, 0}));
  for (size_t i = 1; i < s.size(); ++i) {
    EXPECT_EQ(s[i][0], s[i - 1][2]);  // end to end
    EXPECT_EQ(s[i][1], s[i - 1][3]);
  }
}

TEST_F(BezierTest, PolyBezierToShiftsByHalfThePenUnlessInsideFrame) {
  const tagPOINT points[3] = {{10, 40}, {20, 40}, {30, 40}};
  PolyBezierTo(0, 40, points, 3, 6);
  auto s = Segments();
  ASSERT_FALSE(s.empty());
  // The start x is compared with itself, so only the y values and the end x are tested.
  EXPECT_EQ(s.back(), (std::vector<int>{s.back()[0], 40, 30, 40}));
  surface.Clear();
  PolyBezierTo(0, 39, points, 3, 0);  // pen height 1: 40 becomes 39
  s = Segments();
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.back()[2], 30);
  EXPECT_EQ(s.back()[3], 39);
  surface.Clear();
  PolyBezierTo(0, 0, points, 2, 0);  // too few points
  EXPECT_TRUE(surface.ops().empty());
}

TEST_F(BezierTest, TwipsAreConvertedFirst) {
  gc.SetMapMode(GraphicContext::kMapTwips);
  // At 15 twips to a pixel these are 10, 20 and 30, the straight curve of the first test.
  const tagPOINT points[3] = {{150, 0}, {300, 0}, {450, 0}};
  PolyBezierTo(0, 0, points, 3, 6);
  const auto s = Segments();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1], (std::vector<int>{15, 0, 30, 0}));
}

TEST_F(BezierTest, NothingWithoutACurrentContext) {
  DvSetCurrentGC(nullptr);
  draw3rdDegreeBezierOuter(0, 0, 0, 100, 100, 100, 100, 0);
  const tagPOINT points[3] = {{1, 1}, {2, 2}, {3, 3}};
  PolyBezierTo(0, 0, points, 3, 0);
  EXPECT_TRUE(surface.ops().empty());
}

}  // namespace
