/*
 * The tests drive the region-level gradient entry points, which take a fill description, clip to a
 * region and pick a drawing routine by style, and then check the smooth-fill and path-gradient
 * helpers directly. Region fills draw into a recorder whose log is turned back into strokes with
 * packed colours, and clip and fill operations are counted to show how far a refused call got.
 * Smooth gradients depend on a global switch that is expected to be off at first, and the
 * path-gradient colour table is global too, so tests reset shared state when they finish.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

struct Stroke {
  std::vector<platform::gfx::Point> pts;
  uint32_t color;  // 0x00BBGGRR
};

// The region is a small closed triangle that serves as the clip path. Stroke geometry follows the
// box passed to each call, so expected points may lie well outside the triangle.
class ExtTest : public ::testing::Test {
 protected:
  ExtTest() : gc_(&rec_, PDFloatRect{0, 0, 1000, 1000}, 0) {
    gc_.SetMapMode(GraphicContext::kMapPixels);
    gc_.SetPenAndPixPat({1, 1}, nullptr, 6);
    region_.figures.push_back({{{0, 0}, {10, 0}, {10, 10}}, true});
  }
  void TearDown() override { ResetFillStateForTesting(); }

  // Builds a black to red description, so a stroke's packed colour is simply its red value. Fields
  // not set here are zero.
  tagPDPptGradientFillEx Fill(int32_t style, int32_t variant = 1) const {
    tagPDPptGradientFillEx f{};
    f.gradientKind = 2;
    f.style = style;
    f.variant = variant;
    f.color1 = 0x000000;
    f.color2 = 0x0000FF;
    f.values[0] = f.values[1] = 50;
    return f;
  }
  std::vector<Stroke> Strokes() const {
    std::vector<Stroke> out;
    std::vector<platform::gfx::Point> cur;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) cur.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) cur.push_back(op.points[0]);
      if (op.kind == Kind::kStrokePath) {
        // Channels are rounded back to 0 to 255 and packed with red in the low byte, the same
        // layout as color1 and color2.
        const auto ch = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
        out.push_back({cur, ch(op.color.r) | ch(op.color.g) << 8 | ch(op.color.b) << 16});
        cur.clear();
      }
    }
    return out;
  }
  size_t Count(Kind k) const { return rec_.OpsOfKind(k).size(); }

  RecordingContext rec_;
  GraphicContext gc_;
  PDMutablePath region_;
};

// Either 300 by 100 or 100 by -300 yields a ramp of 300 entries, so the sign of a side does not
// matter for the count. Every second entry gives 150 bands.
TEST_F(ExtTest, BandedCountIsTheLargerSide) {
  for (tagSIZE size : {tagSIZE{300, 100}, tagSIZE{100, -300}}) {
    rec_.Clear();
    tagPDPptGradientFillEx f = Fill(size.cx == 300 ? 2 : 1);
    ASSERT_EQ(GradientWindowsRegionEx(&gc_, &region_, {0, 300}, size, 0, {0, 0}, &f, nullptr, 0), 1);
    const auto s = Strokes();
    ASSERT_EQ(s.size(), 151u);  // 150 bands and the closing line
    // The closing line: entry 299 (300 steps of 217 / 256 reach 254), or
    // entry 0 for the box given upside down.
    EXPECT_EQ(s.back().color, size.cx == 300 ? 254u : 0u);
    EXPECT_EQ(Count(Kind::kClipToPath), 1u);
  }
}

// Shows where each refusal happens. An unsupported style, or style 9 without an outline, fails
// after the clip is set; an unknown gradient kind, a null argument or a failed allocation fails
// before the context is touched.
TEST_F(ExtTest, BandedRefusals) {
  tagPDPptGradientFillEx f = Fill(8);
  EXPECT_EQ(GradientWindowsRegionExPPT(&gc_, &region_, {0, 0}, {20, 20}, 0, {0, 0}, &f, nullptr, 0), 0);
  EXPECT_EQ(Count(Kind::kClipToPath), 1u);  // clipped, nothing drawn
  EXPECT_EQ(Count(Kind::kStrokePath), 0u);
  f = Fill(9);
  EXPECT_EQ(GradientWindowsRegionExPPT(&gc_, &region_, {0, 0}, {20, 20}, 0, {0, 0}, &f, nullptr, 0), 0);
  EXPECT_EQ(Count(Kind::kStrokePath), 0u);
  rec_.Clear();
  f = Fill(1);
  f.gradientKind = 7;
  EXPECT_EQ(GradientWindowsRegionExPPT(&gc_, &region_, {0, 0}, {20, 20}, 0, {0, 0}, &f, nullptr, 0), 0);
  EXPECT_TRUE(rec_.ops().empty());  // no clip before the ramps are made
  EXPECT_EQ(GradientWindowsRegionExPPT(&gc_, &region_, {0, 0}, {20, 20}, 0, {0, 0}, nullptr, nullptr, 0), 0);
  EXPECT_EQ(GradientWindowsRegionExPPT(&gc_, nullptr, {0, 0}, {20, 20}, 0, {0, 0}, &f, nullptr, 0), 0);
  f = Fill(1);
  PDAllocMemSetFailing(true);
  EXPECT_EQ(GradientWindowsRegionExPPT(&gc_, &region_, {0, 0}, {20, 20}, 0, {0, 0}, &f, nullptr, 0), 0);
  PDAllocMemSetFailing(false);
  PDAllocMemResetStats();
  // The first allocation succeeds and the second fails, so the ramp already allocated has to be
  // released on the way out.
  PDAllocMemFailFrom(2);  // the transparency ramp
  EXPECT_EQ(GradientWindowsRegionExPPT(&gc_, &region_, {0, 0}, {20, 20}, 0, {0, 0}, &f, nullptr, 0), 0);
  PDAllocMemFailFrom(0);
  // A leaked colour ramp shows in the leak check.
  EXPECT_TRUE(rec_.ops().empty());
}

// A box with both sides zero is a success with no work: no ramp is allocated and no clip is set.
// The counters are reset first so that the zero refers to this call alone.
TEST_F(ExtTest, ZeroBoxAnswersOneBeforeThePreparation) {
  tagPDPptGradientFillEx f = Fill(1);
  PDAllocMemResetStats();
  EXPECT_EQ(GradientWindowsRegionExPPT(&gc_, &region_, {5, 5}, {0, 0}, 0, {0, 0}, &f, nullptr, 0), 1);
  EXPECT_EQ(PDAllocMemGetStats().calls, 0u);
  EXPECT_TRUE(rec_.ops().empty());
}

TEST_F(ExtTest, StylesRouteToTheirFills) {
  const tagPOINT outline[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
  struct Case {
    int32_t style, variant;
    // A 40 by 40 box gives 40 entries. Linear styles draw 20 bands and a closing line, 21 strokes;
    // the corner style draws 20 without one; centre styles walk half the ramp, steps 0, 2 up to
    // 20, which is 11. Styles with no banded routine return 0 and draw nothing. Style 9 needs the
    // outline passed below.
    size_t strokes;
  } cases[] = {
      {1, 1, 21}, {2, 1, 21}, {3, 1, 21}, {4, 1, 21}, {5, 1, 20}, {6, 1, 11}, {7, 2, 11}, {9, 1, 11},
      {0, 1, 0}, {10, 1, 0}, {23, 1, 0},
  };
  for (const Case& c : cases) {
    rec_.Clear();
    tagPDPptGradientFillEx f = Fill(c.style, c.variant);
    const int r = GradientWindowsRegionEx(&gc_, &region_, {0, 0}, {40, 40}, 0, {20, 20}, &f, outline, 4);
    EXPECT_EQ(r, c.strokes > 0 ? 1 : 0) << c.style;
    EXPECT_EQ(Strokes().size(), c.strokes) << c.style;
  }
}

// Switched off, the call returns 0 but has already clipped and made gc_ current. Switched on, it
// paints color1 behind and then strokes one line per unit, both ends included: 101 lines for a
// height of 100.
TEST_F(ExtTest, SmoothIsOffUnlessSwitchedOn) {
  tagPDPptGradientFillEx f = Fill(17);
  EXPECT_EQ(GradientWindowsRegionExSO(&gc_, &region_, {0, 0}, {100, 100}, 0, {0, 0}, &f), 0);
  EXPECT_EQ(Count(Kind::kClipToPath), 1u);
  EXPECT_EQ(Count(Kind::kStrokePath), 0u);
  EXPECT_EQ(DvGetCurrentGC(), &gc_);
  rec_.Clear();
  SetSmoothGradientsEnabled(true);
  ASSERT_EQ(GradientWindowsRegionExSO(&gc_, &region_, {0, 0}, {100, 100}, 0, {0, 0}, &f), 1);
  ASSERT_EQ(Count(Kind::kFillRect), 1u);
  EXPECT_EQ(rec_.OpsOfKind(Kind::kFillRect)[0].color.r, 0);  // color1 behind
  const auto s = Strokes();
  ASSERT_EQ(s.size(), 101u);
  EXPECT_EQ(s[0].pts, (std::vector<platform::gfx::Point>{{0, 0}, {100, 0}}));
  EXPECT_EQ(s[100].pts, (std::vector<platform::gfx::Point>{{0, 100}, {100, 100}}));
  EXPECT_EQ(s[0].color, 0u);
  EXPECT_EQ(s[100].color, 0xFFu);
  f = Fill(8);
  EXPECT_EQ(GradientWindowsRegionExSO(&gc_, &region_, {0, 0}, {100, 100}, 0, {0, 0}, &f), 0);
  // A drawing context without a platform context draws nothing.
  GraphicContext empty;
  f = Fill(17);
  EXPECT_EQ(GradientWindowsRegionExSO(&empty, &region_, {0, 0}, {100, 100}, 0, {0, 0}, &f), 0);
  EXPECT_EQ(GradientWindowsRegionExSO(&gc_, &region_, {0, 0}, {100, 100}, 0, {0, 0}, nullptr), 0);
  // The local context is destroyed before TearDown runs, so the current-context pointer is cleared
  // while it is still in scope.
  DvSetCurrentGC(nullptr);
}

// Color2 lies on both edges and color1 in the middle. With five lines the second is half way, and
// 127.5 rounds to 0x80.
TEST_F(ExtTest, SmoothAxialRunsOutMiddleOut) {
  SetSmoothGradientsEnabled(true);
  tagPDPptGradientFillEx f = Fill(18);
  ASSERT_EQ(GradientWindowsRegionExSO(&gc_, &region_, {0, 0}, {4, 4}, 0, {0, 0}, &f), 1);
  EXPECT_EQ(rec_.OpsOfKind(Kind::kFillRect)[0].color.r, 1);  // color2 behind
  std::vector<uint32_t> colors;
  for (const Stroke& s : Strokes()) colors.push_back(s.color);
  EXPECT_EQ(colors, (std::vector<uint32_t>{0xFF, 0x80, 0x00, 0x80, 0xFF}));
}

// At 0.02f the box is used as given and keeps its 101 lines. At 0.03f the lines cover the bounds
// of the turned box, which is larger and needs more of them.
TEST_F(ExtTest, SmoothRotationBoundsTheBoxAboveTheThreshold) {
  SetSmoothGradientsEnabled(true);
  tagPDPptGradientFillEx f = Fill(17);
  ASSERT_EQ(GradientWindowsRegionExSO(&gc_, &region_, {0, 0}, {100, 100}, 0.02f, {50, 50}, &f), 1);
  EXPECT_EQ(Strokes().size(), 101u);
  rec_.Clear();
  ASSERT_EQ(GradientWindowsRegionExSO(&gc_, &region_, {0, 0}, {100, 100}, 0.03f, {50, 50}, &f), 1);
  EXPECT_GT(Strokes().size(), 101u);
}

// The point counts agree with the circumference cut to a whole number, 62 for radius 10 and 201
// for 32, then raised to a multiple of four, with 32 as the least value. Large counts are capped
// at 256 and halved first.
TEST_F(ExtTest, EllipsoidRings) {
  EXPECT_EQ(EllipsoidRingPoints(10, 10), 64u);
  EXPECT_EQ(EllipsoidRingPoints(0, 0), 32u);
  EXPECT_EQ(EllipsoidRingPoints(1000, 1000), 128u);  // 256, halved
  EXPECT_EQ(EllipsoidRingPoints(32, 32), 204u);      // 201, not halved
  EXPECT_EQ(EllipsoidRingPoints(33, 33), 104u);      // 207, halved to 103
  tagPDPptGradientFillEx f = Fill(20);
  // Half the diagonal of a 15 by 15 box is about 10.6, cut to radius 10, and the centre 7.5 is cut
  // to 7, so the first point is 7 + 10 = 17.
  ASSERT_EQ(GradientExEllipsoid(&gc_, &region_, {0, 0}, {15, 15}, &f), 1);
  const auto s = Strokes();
  ASSERT_EQ(s.size(), 11u);  // radii 10 down to 0
  ASSERT_EQ(s[0].pts.size(), 64u);
  EXPECT_EQ(s[0].pts.front(), s[0].pts.back());
  EXPECT_EQ(s[0].pts.front(), (platform::gfx::Point{17, 7}));  // (cx + 10, cy)
  EXPECT_EQ(rec_.OpsOfKind(Kind::kSetLineWidth)[0].line_width, 3);
}

// For 30 by 40, the radial fill covers the diagonal, 50, in 25 rings. The square takes the larger
// side, 40, and is centred on the box, so it starts at x = 15 - 20 = -5. The rectangle keeps the
// box's own shape.
TEST_F(ExtTest, RadialSquareAndRectangularBands) {
  tagPDPptGradientFillEx f = Fill(19);
  ASSERT_EQ(GradientExRadial(&gc_, &region_, {0, 0}, {30, 40}, &f), 1);
  EXPECT_EQ(Strokes().size(), 25u);  // diameter 50
  rec_.Clear();
  ASSERT_EQ(GradientExSquare(&gc_, &region_, {0, 0}, {30, 40}, &f), 1);
  auto s = Strokes();
  ASSERT_EQ(s.size(), 20u);  // side 40
  EXPECT_EQ(s[0].pts.front(), (platform::gfx::Point{-5, 0}));
  rec_.Clear();
  ASSERT_EQ(GradientExRectangular(&gc_, &region_, {0, 0}, {30, 40}, &f), 1);
  s = Strokes();
  ASSERT_EQ(s.size(), 15u);  // 31 / 2
  EXPECT_EQ(s[0].pts, (std::vector<platform::gfx::Point>{{0, 0}, {0, 40}, {30, 40}, {30, 0}, {0, 0}}));
}

// The last two arguments are the step and the step count. Step 1 of 3 is the midpoint and step 3
// of 4 is fully the second colour. With a count of 1 there is no interval to divide by, and the
// first colour is returned for any step.
TEST(SmoothColour, StepsAndTheSingleStepRun) {
  EXPECT_EQ(SmoothBandColor(0x000000, 0x0000FF, 1, 3), 0x80u);
  EXPECT_EQ(SmoothBandColor(0x102030, 0xFFFFFF, 0, 1), 0x102030u);
  EXPECT_EQ(SmoothBandColor(0x102030, 0xFFFFFF, 5, 1), 0x102030u);
  EXPECT_EQ(SmoothBandColor(0x00FF00, 0x000000, 3, 4), 0x000000u);
}

// ---- path-gradient helpers ----------------------------------------------

TEST(PathGradient, Interpolate) {
  EXPECT_EQ(INTERPOLATE_PIXEL_256(0xFFFFFFFF, 128, 0, 128), 0x7F7F7F7Fu);
  EXPECT_EQ(INTERPOLATE_PIXEL_256(0x12345678, 256, 0xFFFFFFFF, 0), 0x12345678u);
  EXPECT_EQ(INTERPOLATE_PIXEL_256(0x00FF0000, 64, 0x0000FF00, 192), 0x003FBF00u);
}

// Distances are measured from the origin to the line and cut to whole numbers, so 7.07 becomes 7.
// When both ends coincide there is no line direction; the distance is then to that point, 5 for
// (3, 4), and the point itself is the foot.
TEST(PathGradient, DistancePointLine) {
  struct Case {
    tagPOINT a, b;
    int d;
    tagPOINT foot;
  } cases[] = {
      {{10, -5}, {10, 5}, 10, {10, 0}},
      {{0, 10}, {10, 0}, 7, {5, 5}},
      {{-3, 4}, {9, 4}, 4, {0, 4}},
      {{3, 4}, {3, 4}, 5, {3, 4}},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a foot that was never written is noticed.
    tagPOINT foot{-1, -1};
    EXPECT_EQ(DistancePointLine({0, 0}, &c.a, &c.b, &foot), c.d);
    EXPECT_EQ(foot.x, c.foot.x);
    EXPECT_EQ(foot.y, c.foot.y);
  }
}

// Two stops spread over 1024 entries, so an entry's second weight is its index divided by 4: 128
// at 512 and 255 at 1023. The last entry therefore keeps a trace of the first colour. Rebuilding
// with no stops sets the sum to 0 and clears the table.
TEST(PathGradient, ColourTableFromTwoStops) {
  const unsigned long colors[2] = {0x000000FF, 0x0000FF00};
  const int positions[2] = {0, 1};
  RepaireXmlColors(colors, positions, 2);
  EXPECT_EQ(XmlColorSum(), 1024);
  const uint32_t* t = XmlColorTable();
  EXPECT_EQ(t[0], 0xFFu);
  EXPECT_EQ(t[512], INTERPOLATE_PIXEL_256(0xFF, 128, 0xFF00, 128));
  EXPECT_EQ(t[1023], INTERPOLATE_PIXEL_256(0xFF, 1, 0xFF00, 255));
  RepaireXmlColors(colors, positions, 0);
  EXPECT_EQ(XmlColorSum(), 0);
  EXPECT_EQ(XmlColorTable()[0], 0u);
  EXPECT_EQ(XmlColorTable()[1023], 0u);
  ResetFillStateForTesting();
}

// With a null context the walk still visits the points and returns their number.
TEST(PathGradient, WalkAnswersThePointCount) {
  const tagPOINT pts[4] = {{0, 0}, {100, 0}, {100, 80}, {0, 100}};
  EXPECT_EQ(DrawXMLPathGradient(nullptr, {-5, 0}, {100, 100}, {50, 50}, pts, 4, 0.3f), 4u);
  // A centre on an edge's line gives that edge no rings.
  EXPECT_EQ(DrawXMLPathGradient(nullptr, {0, 0}, {100, 100}, {50, 0}, pts, 4, 0), 4u);
}

}  // namespace
}  // namespace pdpptwin
