/*
 * Checks the wave and scroll painters through their recorded drawing calls, so no pixels are
 * involved. Paint and Roll each start an empty recording, run one painter on a frame whose corner
 * is at 0, 0 and return its answer. Paths then turns the recorded calls into lists of rounded
 * points, one list per filled or stroked path, which the tests compare with coordinates worked out
 * from the adjust values. The formats belong to the fixture, so a test changes a field before it
 * paints, and Paths describes the latest paint alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;
using Pt = std::pair<int, int>;
using Pts = std::vector<Pt>;

class WaveTest : public ::testing::Test {
 protected:
  // gc_ draws through the address of rec_, so the helpers assign a new recording into the same
  // object.
  WaveTest() : gc_(&rec_, PDFloatRect{-1000, -1000, 3000, 3000}, 0) {
    gc_.SetMapMode(GraphicContext::kMapPixels);
    std::memset(&fill_, 0, sizeof fill_);
    fill_.kind = 1;
    fill_.color.color = 0x0000FF;
    line_ = tagPDPptLineFormat{};
    line_.dashStyle = 1;
    line_.lineStyle = 1;
    line_.pattern = kPptNone;
    line_.width = 1;
    line_.startArrowStyle = line_.endArrowStyle = kPptNone;
    std::memset(&shadow_, 0, sizeof shadow_);
    // The shadow is off, but its offset and colour are ready: a test turns it on by setting type
    // to 1.
    shadow_.type = kPptNone;
    shadow_.offsetX = shadow_.offsetY = 8;
    shadow_.color = 0x00FF00;
  }
  void TearDown() override {
    // Line, fill and current context are kept outside the fixture. The null matters because gc_ is
    // destroyed right after this.
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  using Member = decltype(&WindowsPlayWave);
  int Paint(Member m, float a0, float a1, int w = 400, int h = 200, int flipV = 0) {
    rec_ = RecordingContext();
    const float adjust[2] = {a0, a1};
    return m(&gc_, 0, adjust, 0, tagPOINT{w / 2, h / 2}, tagPOINT{0, 0}, tagSIZE{w, h}, 0, flipV, &fill_, &line_,
             &shadow_, nullptr);
  }
  // Applies each call's own transform before rounding, so a flip shows in the points.
  std::vector<Pts> Paths(Kind kind) const {
    std::vector<Pts> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
        const auto p = op.transform.Apply(op.points[0]);
        current.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
      }
      // A fill ends the list even when strokes are asked for. Otherwise its points would run into
      // the stroke that follows.
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) {
        if (op.kind == kind) out.push_back(current);
        current.clear();
      }
    }
    return out;
  }

  RecordingContext rec_;
  // Declared after rec_, so it is destroyed first and its pointer holds to the end.
  GraphicContext gc_;
  tagPDPptFillFormat fill_;
  tagPDPptLineFormat line_;
  tagPDPptShadowFormat shadow_;
};

TEST_F(WaveTest, StraightBelowTheUpperEdgeSpansTheWidth) {
  EXPECT_EQ(Paint(WindowsPlayWave, 0.1f, 0.5f), 1);
  const auto s = Paths(Kind::kStrokePath);
  ASSERT_EQ(s.size(), 1u);
  const Pts& p = s[0];
  // One point per pixel for each edge, x 0 to 399, then the first point again: 400 + 400 + 1.
  ASSERT_EQ(p.size(), 801u);
  // g = 20 on a base line at y 20: the crest at T a quarter of the way.
  EXPECT_EQ(p[0], (Pt{0, 20}));
  EXPECT_EQ(p[100], (Pt{100, 0}));
  EXPECT_EQ(p[200], (Pt{200, 20}));
  EXPECT_EQ(p[300], (Pt{300, 40}));
  EXPECT_EQ(p[399].first, 399);
  // The lower edge: the upper one backwards, 160 (h - 2g) below it.
  for (int j = 0; j < 400; ++j) EXPECT_EQ(p[400 + j], (Pt{p[399 - j].first, p[399 - j].second + 160})) << j;
  EXPECT_EQ(p[800], p[0]);
  EXPECT_EQ(Paths(Kind::kFillPath).size(), 1u);
}

TEST_F(WaveTest, QuarterOffsetStartsTheUpperEdgeHalfWay) {
  EXPECT_EQ(Paint(WindowsPlayWave, 0.1f, 0.25f), 1);
  const auto s = Paths(Kind::kStrokePath);
  ASSERT_EQ(s.size(), 1u);
  const Pts& p = s[0];
  // The edges lie 2 * (0.5 - 0.25) * 400 = 200 apart sideways, which leaves each 200 long: 200 +
  // 200 + 1 points.
  ASSERT_EQ(p.size(), 401u);
  EXPECT_EQ(p[0].first, 200);
  EXPECT_EQ(p[199].first, 399);
  EXPECT_EQ(p[200].first, 199);  // lower edge moved left by 200
  EXPECT_EQ(p[399].first, 0);
  // Past the middle, the lower edge lies to the right.
  EXPECT_EQ(Paint(WindowsPlayWave, 0.1f, 0.75f), 1);
  const Pts q = Paths(Kind::kStrokePath)[0];
  EXPECT_EQ(q[0].first, 0);
  EXPECT_EQ(q[199].first, 199);
  EXPECT_EQ(q[200].first, 399);
}

// An offset of 0 or 1 moves the edges apart by the whole 400. The shadow is on to show that it is
// dropped too.
TEST_F(WaveTest, EdgeOfNoWidthPaintsNothingAndAnswersOne) {
  shadow_.type = 1;
  for (float a1 : {0.0f, 1.0f}) {
    EXPECT_EQ(Paint(WindowsPlayWave, 0.1f, a1), 1);
    EXPECT_TRUE(Paths(Kind::kFillPath).empty());
    EXPECT_TRUE(Paths(Kind::kStrokePath).empty());
  }
}

TEST_F(WaveTest, DoubleWaveHasTwoPeriodsOverTheSameLength) {
  Paint(WindowsPlayDoubleWave, 0.1f, 0.5f);
  const Pts p = Paths(Kind::kStrokePath)[0];
  ASSERT_EQ(p.size(), 801u);
  // The period is 200 here, so the crests come at 50 and 250 and the trough at 150.
  EXPECT_EQ(p[50], (Pt{50, 0}));
  EXPECT_EQ(p[150], (Pt{150, 40}));
  EXPECT_EQ(p[250], (Pt{250, 0}));
}

TEST_F(WaveTest, FlipVMirrorsAboutTheCentre) {
  Paint(WindowsPlayWave, 0.1f, 0.5f, 400, 200, 1);
  const Pts p = Paths(Kind::kStrokePath)[0];
  // y becomes 200 - y: the start goes from 20 to 180 and the crest from 0 to 200.
  EXPECT_EQ(p[0], (Pt{0, 180}));
  EXPECT_EQ(p[100], (Pt{100, 200}));
}

TEST_F(WaveTest, ShadowOnlyForAPresetKind) {
  shadow_.type = 255;
  Paint(WindowsPlayWave, 0.1f, 0.5f);
  EXPECT_EQ(Paths(Kind::kFillPath).size(), 1u);
  shadow_.type = 1;
  Paint(WindowsPlayWave, 0.1f, 0.5f);
  EXPECT_EQ(Paths(Kind::kFillPath).size(), 2u);
  // Without a fill the outline is still stroked.
  fill_.kind = 5;
  shadow_.type = kPptNone;
  Paint(WindowsPlayWave, 0.1f, 0.5f);
  EXPECT_TRUE(Paths(Kind::kFillPath).empty());
  EXPECT_EQ(Paths(Kind::kStrokePath).size(), 1u);
}

TEST_F(WaveTest, EdgeFarLongerThanTheFrameIsRefused) {
  EXPECT_EQ(Paint(WindowsPlayWave, 0.1f, 1e9f), 0);
  // Not one call is recorded, so the refusal comes before any drawing.
  EXPECT_TRUE(rec_.ops().empty());
  EXPECT_EQ(Paint(WindowsPlayDoubleWave, 0.1f, -1e9f), 0);
  EXPECT_TRUE(rec_.ops().empty());
  // Just outside 0 to 1 still paints.
  EXPECT_EQ(Paint(WindowsPlayWave, 0.1f, 1.2f), 1);
  EXPECT_EQ(Paths(Kind::kStrokePath).size(), 1u);
}

class ScrollTest : public WaveTest {
 protected:
  using ScrollMember = decltype(&WindowsPlayVerticalScroll);
  int Roll(ScrollMember m, float a0, int w, int h, const tagSIZE* reference = nullptr) {
    rec_ = RecordingContext();
    const float adjust[1] = {a0};
    return m(&gc_, 0, adjust, 0, tagPOINT{w / 2, h / 2}, tagPOINT{0, 0}, tagSIZE{w, h}, 0, 0, &fill_, &line_, &shadow_,
             nullptr, reference);
  }
};
struct Box {
  int l, t, r, b;
};
// Starts inside out, so the first point sets all four sides. r and b are the greatest coordinates,
// not one past them.
Box Bounds(const Pts& p) {
  Box b{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (auto [x, y] : p) b = {std::min(b.l, x), std::min(b.t, y), std::max(b.r, x), std::max(b.b, y)};
  return b;
}

TEST_F(ScrollTest, RollIsSizedOnTheReferenceAndScaledWithTheFrame) {
  // The roll is 0.1 of the shorter side, 50, then stretched by frame over reference: 2000 / 1000
  // across, 500 / 500 down.
  const tagSIZE reference{1000, 500};
  EXPECT_EQ(Roll(WindowsPlayVerticalScroll, 0.1f, 2000, 500, &reference), 1);
  auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 5u);  // curl, inner face, sheet, top roll, outer face
  // e = 50: rx = 100, ry = 50; the top roll from L + rx to the far end.
  Box roll = Bounds(fills[3]);
  EXPECT_EQ(roll.l, 100);
  EXPECT_EQ(roll.t, 0);
  EXPECT_EQ(roll.b, 50);
  EXPECT_EQ(roll.r, 1950);  // L + 1.5 rx + (w - 2 rx)
  // The horizontal scroll: the left roll in the upper half of its ellipse.
  EXPECT_EQ(Roll(WindowsPlayHorizontalScroll, 0.1f, 2000, 500, &reference), 1);
  fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 5u);
  roll = Bounds(fills[3]);
  EXPECT_EQ(roll.l, 0);
  EXPECT_EQ(roll.r, 100);
  EXPECT_EQ(roll.t, 50);
}

TEST_F(ScrollTest, WithoutAReferenceTheFramesShortSideSizesTheRoll) {
  // 0.125 of the shorter side, 200, gives 25 both ways.
  EXPECT_EQ(Roll(WindowsPlayVerticalScroll, 0.125f, 300, 200), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 5u);
  const Box roll = Bounds(fills[3]);
  EXPECT_EQ(roll.l, 25);
  EXPECT_EQ(roll.b, 25);
  // rx = ry = 25, hrx = hry = 12: the curl's box is (31, 12, 43, 24), its
  // top point first.
  EXPECT_EQ(fills[4][0], (Pt{37, 12}));
  EXPECT_EQ(Bounds(fills[4]).b, 24);
}

// At zero the five faces shrink to one.
TEST_F(ScrollTest, NoRollPaintsOnlyTheSheet) {
  shadow_.type = 1;
  for (auto m : {WindowsPlayVerticalScroll, WindowsPlayHorizontalScroll}) {
    EXPECT_EQ(Roll(m, 0, 300, 200), 1);
    EXPECT_EQ(Paths(Kind::kFillPath).size(), 2u);  // shadow and sheet
    EXPECT_EQ(Paths(Kind::kStrokePath).size(), 1u);
  }
}

TEST_F(ScrollTest, UnfilledScrollFillsNoFace) {
  fill_.kind = kPptNone;
  EXPECT_EQ(Roll(WindowsPlayVerticalScroll, 0.125f, 300, 200), 1);
  EXPECT_TRUE(Paths(Kind::kFillPath).empty());
  EXPECT_EQ(Paths(Kind::kStrokePath).size(), 5u);
}

// The frame is measured against the reference, and a zero side gives no ratio.
TEST_F(ScrollTest, ReferenceWithAZeroSideIsRefused) {
  for (tagSIZE reference : {tagSIZE{0, 500}, tagSIZE{1000, 0}}) {
    EXPECT_EQ(Roll(WindowsPlayVerticalScroll, 0.1f, 300, 200, &reference), 0);
    EXPECT_EQ(Roll(WindowsPlayHorizontalScroll, 0.1f, 300, 200, &reference), 0);
    EXPECT_TRUE(rec_.ops().empty());
  }
}

TEST_F(ScrollTest, SheetIsClosedOnItsFirstPoint) {
  for (auto m : {WindowsPlayVerticalScroll, WindowsPlayHorizontalScroll}) {
    Roll(m, 0.125f, 300, 200);
    const auto strokes = Paths(Kind::kStrokePath);
    ASSERT_EQ(strokes.size(), 5u);
    // The third of the five faces, in painting order.
    const Pts& sheet = strokes[2];
    EXPECT_EQ(sheet.front(), sheet.back());
    EXPECT_EQ(sheet.size() % 4, 0u);
    const Box b = Bounds(sheet);
    EXPECT_LE(b.r, 300);
    EXPECT_LE(b.b, 200);
  }
}

}  // namespace
}  // namespace pdpptwin
