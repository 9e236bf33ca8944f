/*
 * Draws action buttons into a recording context and checks the recorded operations, so no pixels
 * are compared. The fixture ties a graphic context to the recorder; its helpers clear the record,
 * call a painter, rebuild the filled paths as rounded integer points and drop the first fill,
 * which is the frame. The tests set those point lists against positions worked out by hand, and
 * read the recorder directly where colour or the absence of output matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;
using Pts = std::vector<std::pair<int, int>>;

// Buttons around the centre (0, 0); a 10 x 10 flat button has a face of 10.
constexpr tagPOINT kCentre{0, 0};

// Zeroed as a whole first, so fields beyond the two set here have a known value. Colours hold red
// in the low byte: 0x0000FF is pure red.
tagPDPptFillFormat Solid(uint32_t color) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  f.kind = 1;
  f.color.color = color;
  return f;
}
tagPDPptLineFormat Line() {
  tagPDPptLineFormat l{};
  l.dashStyle = 1;
  l.lineStyle = 1;
  l.pattern = kPptNone;
  l.width = 1;
  l.startArrowStyle = l.endArrowStyle = kPptNone;
  return l;
}

using Painter = int (*)(GraphicContext*, unsigned long, float, tagPOINT, tagPOINT, tagSIZE, int, int,
                        tagPDPptFillFormat*, tagPDPptLineFormat*, tagPDPptShadowFormat*, tagPDPptThreeDFormat*,
                        const tagSIZE*);

class ButtonTest : public ::testing::Test {
 protected:
  // Pixel mapping makes one button unit one recorded unit, so expected points can be plain
  // integers. The page rectangle reaches into negative coordinates because most buttons here are
  // centred on (0, 0).
  ButtonTest() : gc_(&rec_, PDFloatRect{-1000, -1000, 2000, 2000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  // Line and fill state and the current context live outside the fixture, so they would carry over
  // into the next test. This runs before gc_ is destroyed, so the current context is not left
  // pointing at a dead object.
  void TearDown() override {
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  // Returns the paths that ended in the given kind of operation. Points come from move and line
  // operations alone, so closing a path adds none. A path of the other kind is collected and
  // thrown away, and the list is cleared after either.
  std::vector<Pts> Paths(Kind kind) const {
    std::vector<Pts> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
        // Points are recorded before their transform, so it has to be applied here, and rounding
        // comes after it.
        const auto p = op.transform.Apply(op.points[0]);
        current.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
      }
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) {
        if (op.kind == kind) out.push_back(current);
        current.clear();
      }
    }
    return out;
  }
  // The glyph fills of a flat 10 x 10 button (the frame's fill comes first).
  std::vector<Pts> GlyphFills(Painter paint, int flipH = 0, int flipV = 0) {
    rec_.Clear();
    tagPDPptFillFormat fill = Solid(0x0000FF);
    tagPDPptLineFormat line = Line();
    line.dashStyle = kPptNone;
    // The 0 after the context makes the button flat, with a face of the full 10. A value of 10
    // there takes 10 off each side, so a button of 100 keeps a face of 100 - 2 x 10 = 80.
    EXPECT_EQ(paint(&gc_, 0, 0, kCentre, tagPOINT{-5, -5}, tagSIZE{10, 10}, flipH, flipV, &fill, &line, nullptr,
                    nullptr, nullptr),
              1);
    std::vector<Pts> fills = Paths(Kind::kFillPath);
    if (!fills.empty()) fills.erase(fills.begin());
    // An outline may repeat its first point to close itself; without that point, closed and open
    // outlines compare alike.
    for (Pts& f : fills)
      if (f.size() > 1 && f.back() == f.front()) f.pop_back();
    return fills;
  }

  // The glyph fills of a flat button of the given side, or empty.
  std::vector<Pts> GlyphFillsOf(Painter paint, int side, int flipH = 0) {
    rec_.Clear();
    tagPDPptFillFormat fill = Solid(0x0000FF);
    tagPDPptLineFormat line = Line();
    line.dashStyle = kPptNone;
    // Halving is integer division, so an even side keeps the button centred on (0, 0). The mirror
    // check below relies on that.
    EXPECT_EQ(paint(&gc_, 0, 0, kCentre, tagPOINT{-side / 2, -side / 2}, tagSIZE{side, side}, flipH, 0, &fill, &line,
                    nullptr, nullptr, nullptr),
              1);
    std::vector<Pts> fills = Paths(Kind::kFillPath);
    if (!fills.empty()) fills.erase(fills.begin());
    // Closing points are kept here, unlike in GlyphFills, so back() gives the last point as it was
    // drawn.
    return fills;
  }

  // Declared before gc_, which holds its address: it is built first and destroyed last.
  RecordingContext rec_;
  GraphicContext gc_;
};

// fx = fy = 10: 0.3578 gives 4, -0.3578 -4, 0.0441 0, 0.0899 1, 0.134 1,
// -0.1781 -2.
TEST_F(ButtonTest, GlyphCoefficientsRoundHalfAwayFromZero) {
  const auto back = GlyphFills(WindowsPlayBackorPrevious);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(Pts(back[0].begin(), back[0].begin() + 3), (Pts{{4, -4}, {-4, 0}, {4, 4}}));
  const auto beginning = GlyphFills(WindowsPlayBeginning);
  ASSERT_EQ(beginning.size(), 2u);
  EXPECT_EQ(Pts(beginning[1].begin(), beginning[1].begin() + 3), (Pts{{4, -4}, {-2, 0}, {4, 4}}));
  const auto home = GlyphFills(WindowsPlayHome);
  ASSERT_EQ(home.size(), 4u);
  // At this size both sides of the door round to x = 0. It collapses to a line but is still
  // filled, so the count of four figures holds.
  EXPECT_EQ(Pts(home[3].begin(), home[3].begin() + 4), (Pts{{0, 4}, {0, 2}, {0, 2}, {0, 4}}));  // the door
  const auto info = GlyphFills(WindowsPlayInformation);
  ASSERT_EQ(info.size(), 3u);
  EXPECT_EQ(info[2].front(), (std::pair<int, int>{-1, -1}));  // i4 = (-0.134, -0.134)
  // These bounds keep the second figure clear of the third, which starts at y = -1.
  for (const auto& [x, y] : info[1]) EXPECT_TRUE(x >= -1 && x <= 1 && y >= -3 && y <= -2) << x << "," << y;
}

// The same figures, whatever order their points run in.
std::vector<Pts> Shapes(std::vector<Pts> figures) {
  // Sorting drops the start point and the direction, which mirroring may change. The order of the
  // figures in the list still counts, and outlines that join the same points differently compare
  // equal.
  for (Pts& f : figures) std::sort(f.begin(), f.end());
  return figures;
}

TEST_F(ButtonTest, FlipHTurnsBackIntoForwardAndBeginningIntoEnd) {
  EXPECT_EQ(Shapes(GlyphFills(WindowsPlayBackorPrevious, 1, 0)), Shapes(GlyphFills(WindowsPlayForwardorNext)));
  EXPECT_EQ(Shapes(GlyphFills(WindowsPlayBeginning, 1, 0)), Shapes(GlyphFills(WindowsPlayEnd)));
  // Shows that Shapes can tell the two glyphs apart, so the equalities above mean something.
  EXPECT_NE(Shapes(GlyphFills(WindowsPlayBeginning)), Shapes(GlyphFills(WindowsPlayEnd)));
  // The back arrow (4, -4), (-4, 0), (4, 4) is symmetric about y = 0, so a vertical flip gives the
  // same set of points.
  EXPECT_EQ(Shapes(GlyphFills(WindowsPlayBackorPrevious, 0, 1)), Shapes(GlyphFills(WindowsPlayBackorPrevious)));
  // Only the low byte of a flip counts.
  EXPECT_EQ(GlyphFills(WindowsPlayBackorPrevious, 0x100, 0), GlyphFills(WindowsPlayBackorPrevious));
}

TEST_F(ButtonTest, UnfilledButtonGivesOutlinesOnly) {
  tagPDPptFillFormat fill = Solid(0);
  fill.kind = kPptNone;
  tagPDPptLineFormat line = Line();
  for (Painter paint : {WindowsPlayBackorPrevious, WindowsPlayHome, WindowsPlayDocument, WindowsPlayInformation,
                        WindowsPlaySound, WindowsPlayMovie, WindowsPlayEnd}) {
    rec_.Clear();
    EXPECT_EQ(paint(&gc_, 10, 0, kCentre, tagPOINT{-50, -50}, tagSIZE{100, 100}, 0, 0, &fill, &line, nullptr, nullptr,
                    nullptr),
              1);
    EXPECT_TRUE(rec_.OpsOfKind(Kind::kFillPath).empty());
    // The back arrow is a single figure, so more than three strokes means that the frame is
    // outlined too. It is a lower bound because the glyphs differ in their number of figures.
    EXPECT_GT(rec_.OpsOfKind(Kind::kStrokePath).size(), 3u);
  }
}

TEST_F(ButtonTest, PatternFillShadesSolidAtTransparencySixTenths) {
  tagPDPptFillFormat pattern;
  std::memset(&pattern, 0, sizeof pattern);
  pattern.kind = 2;
  pattern.pattern.pattern = 5;
  pattern.pattern.foreColor = 0x0000FF;
  pattern.pattern.backColor = 0xFFFFFF;
  tagPDPptLineFormat line = Line();
  line.dashStyle = kPptNone;
  WindowsPlayBackorPrevious(&gc_, 10, 0, kCentre, tagPOINT{-50, -50}, tagSIZE{100, 100}, 0, 0, &pattern, &line,
                            nullptr, nullptr, nullptr);
  const auto fills = rec_.OpsOfKind(Kind::kFillPath);
  ASSERT_FALSE(fills.empty());
  // The glyph is painted after the frame, so its fill is the last one. Its alpha is 1 - 0.6 = 0.4,
  // and it is a solid colour although the button's own fill is a pattern.
  const auto& glyph = fills.back();
  EXPECT_FALSE(glyph.paint.fill_pattern);
  EXPECT_NEAR(glyph.color.a, 0.4, 1e-6);
  EXPECT_NEAR(glyph.color.r, 0.6, 0.01);  // red 255 x 0.6 = 153
}

TEST_F(ButtonTest, FlatButtonAnswersOneAndTheBevelItselfZero) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  EXPECT_EQ(WindowsPlayCustom(&gc_, 0, 0, kCentre, tagPOINT{-50, -50}, tagSIZE{100, 100}, 0, 0, &fill, &line, nullptr,
                              nullptr, nullptr),
            1);
  // Same arguments as above, yet the answer is 0, so a 0 from this painter does not by itself mean
  // that painting failed.
  EXPECT_EQ(WindowsPlayBevel(&gc_, 0, 0, kCentre, tagPOINT{-50, -50}, tagSIZE{100, 100}, 0, 0, &fill, &line, nullptr,
                             nullptr, nullptr),
            0);
}

TEST_F(ButtonTest, ReferenceSizeStretchesTheGlyph) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  line.dashStyle = kPptNone;
  const tagSIZE reference{100, 100};
  // base 100 - 20 = 80; fx = 2 x 80 = 160, fy = 0.5 x 80 = 40.
  WindowsPlayBackorPrevious(&gc_, 10, 0, kCentre, tagPOINT{-100, -25}, tagSIZE{200, 50}, 0, 0, &fill, &line, nullptr,
                            nullptr, &reference);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_FALSE(fills.empty());
  // The size over the reference gives 200 / 100 = 2 across and 50 / 100 = 0.5 down. Then 0.3578 x
  // 160 = 57.2 rounds to 57, and 0.3578 x 40 = 14.3 rounds to 14.
  EXPECT_EQ(Pts(fills.back().begin(), fills.back().begin() + 3), (Pts{{57, -14}, {-57, 0}, {57, 14}}));
}

// The information disc's box is 32 bits wide: far from the origin it is
// painted where the button is, not wrapped to the other side.
TEST_F(ButtonTest, InformationDiscFarFromTheOriginDoesNotWrap) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  line.dashStyle = kPptNone;
  const tagPOINT far{40000, 100};
  WindowsPlayInformation(&gc_, 10, 0, far, tagPOINT{39950, 50}, tagSIZE{100, 100}, 0, 0, &fill, &line, nullptr,
                         nullptr, nullptr);
  // The button spans x from 39950 to 40050. Held in 16 signed bits, 40000 would become 40000 -
  // 65536 = -25536 and fall below the bound.
  for (const Pts& f : Paths(Kind::kFillPath))
    for (const auto& [x, y] : f) EXPECT_GT(x, 39000) << x;
}


TEST_F(ButtonTest, HelpLeavesOutArcsOfTinyBoxes) {
  // A face of 100: the outline opens on the outer arc's start a0.
  const auto big = GlyphFillsOf(WindowsPlayHelp, 100);
  ASSERT_EQ(big.size(), 2u);  // the hook and the dot
  EXPECT_EQ(big[0].front(), (std::pair<int, int>{-20, -15}));
  // A face of 6: both hook boxes are 2 wide; the outline opens on c1[0].
  const auto tiny = GlyphFillsOf(WindowsPlayHelp, 6);
  ASSERT_EQ(tiny.size(), 2u);
  EXPECT_EQ(tiny[0].front(), (std::pair<int, int>{1, 0}));
  // Mirrored left to right, dot included.
  auto mirrored = GlyphFillsOf(WindowsPlayHelp, 100, 1);
  ASSERT_EQ(mirrored.size(), 2u);
  for (auto& f : mirrored)
    for (auto& [x, y] : f) x = -x;
  // Negating x restores the exact points because rounding half away from zero treats x and -x
  // alike. The hook also keeps its start and direction when flipped.
  EXPECT_EQ(mirrored[0], big[0]);
  EXPECT_EQ(Shapes({mirrored[1]}), Shapes({big[1]}));  // the dot starts its flattening elsewhere
}

TEST_F(ButtonTest, ReturnOutlineRunsFromTheHeadRoundTheBends) {
  const auto fills = GlyphFillsOf(WindowsPlayReturn, 100);
  ASSERT_EQ(fills.size(), 1u);
  const Pts& f = fills[0];
  ASSERT_GT(f.size(), 12u);
  // The head has its tip at (18, -36) and its base at y = -18. The shaft runs down from there
  // between x = 9 and x = 27, so it is 18 wide.
  EXPECT_EQ(Pts(f.begin(), f.begin() + 5), (Pts{{36, -18}, {18, -36}, {0, -18}, {9, -18}, {9, 9}}));
  EXPECT_EQ(f.back(), (std::pair<int, int>{27, -18}));  // r14
  // Ends of the straight runs and bends. They are searched for, not indexed, because the number of
  // points in a flattened bend is not fixed here. The strip stays 18 wide: along the bottom it
  // lies between y = 18 and y = 36.
  for (auto p : Pts{{0, 18}, {-9, 18}, {-18, 9}, {-18, -18}, {-36, -18}, {-36, 9}, {-9, 36}, {0, 36}, {27, 9}})
    EXPECT_NE(std::find(f.begin(), f.end(), p), f.end()) << p.first << "," << p.second;
}

TEST_F(ButtonTest, CurvedGlyphsThatCannotBeBuiltDrawNothing) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  for (Painter paint : {WindowsPlayHelp, WindowsPlayReturn}) {
    rec_.Clear();
    PDAllocMemResetStats();
    PDAllocMemSetFailing(true);
    const int r = paint(&gc_, 10, 0, kCentre, tagPOINT{-50, -50}, tagSIZE{100, 100}, 0, 0, &fill, &line, nullptr,
                        nullptr, nullptr);
    // Switched off before the expectations, so a failed check cannot leave later allocations
    // failing.
    PDAllocMemSetFailing(false);
    PDAllocMemResetStats();
    EXPECT_EQ(r, 0);
    // Not even the frame was recorded, so the glyph's outline has to be built before painting
    // starts. Painting the frame first would leave a button without its glyph.
    EXPECT_TRUE(rec_.ops().empty());
  }
}

}  // namespace
}  // namespace pdpptwin
