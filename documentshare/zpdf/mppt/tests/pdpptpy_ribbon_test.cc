/*
 * Paints straight and curved ribbons into a recording context and compares the pieces with
 * positions worked out from the frame and the adjust values. The fixture holds one set of fill,
 * line and shadow records, which a test alters before it paints, and the curved fixture adds a
 * third adjust value. The recorder is replaced ahead of each painting, so the outlines read
 * afterwards come from the latest call. The pieces are told apart by paint order: the shadow if
 * there is one, a tail, its mirror, a fold, its mirror and the band.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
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

class RibbonTest : public ::testing::Test {
 protected:
  RibbonTest() : gc_(&rec_, PDFloatRect{-1000, -1000, 3000, 3000}, 0) {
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
    // The shadow is off by default, but its offset and colour are ready, so a test turns it on by
    // setting the type to 1.
    shadow_.type = kPptNone;
    shadow_.offsetX = shadow_.offsetY = 8;
    shadow_.color = 0x00FF00;
  }
  // Clears state that outlasts the fixture, above all the current context, which would otherwise
  // still point at gc_.
  void TearDown() override {
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  using Member = decltype(&WindowsPlayUpRibbon);
  // count is what the member is told, not the size of the array: passing 1 hides the second value
  // while the array still holds both. The default centre is the middle of the 1000 by 400 frame.
  int Paint(Member m, float a0, float a1, tagPOINT centre = {500, 200}, int flipV = 0, unsigned char count = 2) {
    // The new recorder is assigned into the same object, so the address gc_ was built with stays
    // good.
    rec_ = RecordingContext();
    const float adjust[2] = {a0, a1};
    return m(&gc_, count, adjust, 0, centre, tagPOINT{0, 0}, tagSIZE{1000, 400}, 0, flipV, &fill_, &line_, &shadow_,
             nullptr);
  }
  // Returns the outlines of one kind in paint order, so an index picks out a piece. Points are
  // taken through their recorded transform and rounded.
  std::vector<Pts> Paths(Kind kind) const {
    std::vector<Pts> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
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

  RecordingContext rec_;
  GraphicContext gc_;
  tagPDPptFillFormat fill_;
  tagPDPptLineFormat line_;
  tagPDPptShadowFormat shadow_;
};

TEST_F(RibbonTest, TailsMeetAtTheCentreOnlyForThreeEighths) {
  // A centre one unit right of the frame's middle tells the two apart.
  EXPECT_EQ(Paint(WindowsPlayUpRibbon, 0.375f, 0.3f, {501, 200}), 1);
  auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 5u);  // tail, its mirror, fold, its mirror, band
  // t = R(0.7 * 400) = 280: the tail ends at (g, T + t).
  EXPECT_EQ(fills[0].back(), (Pt{501, 280}));
  EXPECT_EQ(fills[1].back(), (Pt{501, 280}));
  EXPECT_EQ(fills[2].back().first, 501);  // the fold's corner (g, yA)
  // Just below three eighths the special case must not apply. The tail then ends at its own x, 375
  // + 1000 / 8 = 500, and the mirror at 2 * 501 - 500 = 502.
  Paint(WindowsPlayUpRibbon, 0.3749f, 0.3f, {501, 200});
  fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 5u);
  EXPECT_EQ(fills[0].back(), (Pt{375 + 125, 280}));
  EXPECT_EQ(fills[1].back(), (Pt{502, 280}));  // mirrored about 501
}

TEST_F(RibbonTest, UnfilledRibbonFillsNothingFoldsIncluded) {
  fill_.kind = 5;
  for (Member m : {WindowsPlayUpRibbon, WindowsPlayDownRibbon}) {
    EXPECT_EQ(Paint(m, 0.25f, 0.3f), 1);
    // The folds are painted as pieces of their own, so this would also catch a fold that ignores
    // the fill kind.
    EXPECT_TRUE(Paths(Kind::kFillPath).empty());
    EXPECT_EQ(Paths(Kind::kStrokePath).size(), 6u);  // five pieces and the closing edge
  }
}

TEST_F(RibbonTest, FlipVMirrorsEveryPieceAboutTheCentre) {
  shadow_.type = 1;
  for (Member m : {WindowsPlayUpRibbon, WindowsPlayDownRibbon}) {
    // The centre's y of 210 is deliberately not the frame's middle, 200, so a mirror about the
    // frame would give other numbers.
    Paint(m, 0.25f, 0.3f, {500, 210});
    const auto plain = Paths(Kind::kStrokePath), plainFills = Paths(Kind::kFillPath);
    Paint(m, 0.25f, 0.3f, {500, 210}, 1);
    const auto flipped = Paths(Kind::kStrokePath), flippedFills = Paths(Kind::kFillPath);
    ASSERT_EQ(plain.size(), flipped.size());
    ASSERT_EQ(plainFills.size(), flippedFills.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      Pts mirrored = plain[i];
      // Mirroring about y = 210 turns y into 2 * 210 - y: 280 becomes 140.
      for (auto& p : mirrored) p.second = 420 - p.second;
      EXPECT_EQ(flipped[i], mirrored) << i;
    }
    // The shadow outline too; its offset (8 down) is not flipped.
    Pts shadow = plainFills[0];
    // The offset is taken off, the outline mirrored and the offset put back: a shadow point at 288
    // stands for 280, mirrors to 140 and ends at 148.
    for (auto& p : shadow) p.second = 420 - (p.second - 8) + 8;
    EXPECT_EQ(flippedFills[0], shadow);
  }
}

TEST_F(RibbonTest, DownRibbonTailRepeatsItsCornerVertex) {
  EXPECT_EQ(Paint(WindowsPlayDownRibbon, 0.25f, 0.3f), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 5u);
  // t = 120, t2 = 60, t4 = 30; g = 250 + 125.
  const Pts& tail = fills[0];
  ASSERT_GE(tail.size(), 3u);
  EXPECT_EQ(tail[0], (Pt{0, 0}));
  // The top edge ends at g - t4 = 375 - 30 = 345, and the next entry is the same point once more.
  EXPECT_EQ(tail[1], (Pt{345, 0}));
  EXPECT_EQ(tail[2], (Pt{345, 0}));
  EXPECT_EQ(tail.back(), (Pt{0, 0}));
  // Closed on (L, T) through (L, T + d) and the notch (L + w / 8, T + d / 2).
  EXPECT_EQ(tail[tail.size() - 3], (Pt{0, 280}));
  // With d = 280 the notch lies at (1000 / 8, 280 / 2).
  EXPECT_EQ(tail[tail.size() - 2], (Pt{125, 140}));
}

TEST_F(RibbonTest, ShadowOnlyForAPresetKind) {
  shadow_.type = 255;
  Paint(WindowsPlayUpRibbon, 0.25f, 0.3f);
  EXPECT_EQ(Paths(Kind::kFillPath).size(), 5u);
  shadow_.type = 1;
  Paint(WindowsPlayUpRibbon, 0.25f, 0.3f);
  const auto fills = Paths(Kind::kFillPath);
  // The shadow is one outline for the whole ribbon, so it adds a single fill to the five pieces.
  ASSERT_EQ(fills.size(), 6u);
  EXPECT_EQ(fills[0].front(), fills[0].back());  // closed
}

TEST_F(RibbonTest, MissingOrNonFiniteAdjustValuesPaintNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (Member m : {WindowsPlayUpRibbon, WindowsPlayDownRibbon}) {
    EXPECT_EQ(Paint(m, 0.25f, 0.3f, {500, 200}, 0, 1), 0);
    EXPECT_TRUE(rec_.ops().empty());
    // Converting NaN or infinity to an integer coordinate is undefined in C++, so such a value has
    // to be refused before anything is computed or recorded from it.
    EXPECT_EQ(Paint(m, nan, 0.3f), 0);
    EXPECT_TRUE(rec_.ops().empty());
    EXPECT_EQ(Paint(m, 0.25f, inf), 0);
    EXPECT_TRUE(rec_.ops().empty());
  }
}

class CurvedRibbonTest : public RibbonTest {
 protected:
  int Curve(Member m, float a0, float a1, float a2, unsigned char count = 3) {
    rec_ = RecordingContext();
    const float adjust[3] = {a0, a1, a2};
    return m(&gc_, count, adjust, 0, tagPOINT{500, 200}, tagPOINT{0, 0}, tagSIZE{1000, 400}, 0, 0, &fill_, &line_,
             &shadow_, nullptr);
  }
};

TEST_F(CurvedRibbonTest, FoldsOnlyWhenTheBandIsLifted) {
  // The two sums tried here, 0.5 + 0.25 and 0.75 + 0.25, are exact in binary, so a comparison with
  // 1 does not hang on rounding.
  EXPECT_EQ(Curve(WindowsPlayCurvedUpRibbon, 0.25f, 0.5f, 0.25f), 1);
  EXPECT_EQ(Paths(Kind::kFillPath).size(), 5u);  // tail, mirror, fold, mirror, band
  EXPECT_EQ(Curve(WindowsPlayCurvedUpRibbon, 0.25f, 0.75f, 0.25f), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 3u);  // a1 + a2 = 1: no folds
  // The band closes on its first point, (R(L + w a0), on the arch).
  EXPECT_EQ(fills[2].front(), fills[2].back());
  // The band starts at 0 + 1000 * 0.25 = 250.
  EXPECT_EQ(fills[2].front().first, 250);
}

TEST_F(CurvedRibbonTest, BandOfNoWidthAnswersZero) {
  // With a0 = 0.5 the band starts at x = 500, the middle of the frame, and its mirrored end falls
  // on the same place.
  EXPECT_EQ(Curve(WindowsPlayCurvedUpRibbon, 0.5f, 0.5f, 0.25f), 0);
  EXPECT_TRUE(rec_.ops().empty());
  EXPECT_EQ(Curve(WindowsPlayCurvedDownRibbon, 0.5f, 0.5f, 0.25f), 0);
  EXPECT_TRUE(rec_.ops().empty());
}

TEST_F(CurvedRibbonTest, UnfilledFillsNothing) {
  fill_.kind = 5;
  for (Member m : {WindowsPlayCurvedUpRibbon, WindowsPlayCurvedDownRibbon}) {
    EXPECT_EQ(Curve(m, 0.25f, 0.5f, 0.25f), 1);
    EXPECT_TRUE(Paths(Kind::kFillPath).empty());
    // One stroke fewer than the straight ribbons, which stroke a closing edge by itself.
    EXPECT_EQ(Paths(Kind::kStrokePath).size(), 5u);
  }
}

TEST_F(CurvedRibbonTest, AdjustValuesMustBeThereAndFinite) {
  for (Member m : {WindowsPlayCurvedUpRibbon, WindowsPlayCurvedDownRibbon}) {
    EXPECT_EQ(Curve(m, 0.25f, 0.5f, 0.25f, 2), 0);
    EXPECT_EQ(Curve(m, 0.25f, std::numeric_limits<float>::quiet_NaN(), 0.25f), 0);
    EXPECT_TRUE(rec_.ops().empty());
  }
}

TEST_F(CurvedRibbonTest, FlipVMirrorsEveryPieceAboutTheCentre) {
  for (Member m : {WindowsPlayCurvedUpRibbon, WindowsPlayCurvedDownRibbon}) {
    const float adjust[3] = {0.25f, 0.5f, 0.25f};
    rec_ = RecordingContext();
    // Called directly, because Curve fixes both the centre and the flip.
    m(&gc_, 3, adjust, 0, tagPOINT{500, 210}, tagPOINT{0, 0}, tagSIZE{1000, 400}, 0, 0, &fill_, &line_, nullptr,
      nullptr);
    const auto plain = Paths(Kind::kStrokePath);
    rec_ = RecordingContext();
    m(&gc_, 3, adjust, 0, tagPOINT{500, 210}, tagPOINT{0, 0}, tagSIZE{1000, 400}, 0, 1, &fill_, &line_, nullptr,
      nullptr);
    const auto flipped = Paths(Kind::kStrokePath);
    ASSERT_EQ(plain.size(), 5u);
    ASSERT_EQ(flipped.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      Pts mirrored = plain[i];
      for (auto& p : mirrored) p.second = 420 - p.second;
      EXPECT_EQ(flipped[i], mirrored) << i;
    }
  }
}

// Whatever the values, no sample is taken off the arch (the sanitizer
// build catches a read past it).
TEST_F(CurvedRibbonTest, AnyAdjustValuesStayOnTheArch) {
  // With the shadow on, its outline is built from the same extreme values too.
  shadow_.type = 1;
  const float values[] = {-5, -0.5f, 0, 0.1f, 0.374815f, 0.49f, 0.5001f, 0.75f, 1, 5};
  for (Member m : {WindowsPlayCurvedUpRibbon, WindowsPlayCurvedDownRibbon})
    for (float a0 : values)
      for (float a1 : values)
        for (float a2 : {0.0f, 0.25f, 1.0f, -1.0f}) {
          const int r = Curve(m, a0, a1, a2);
          EXPECT_TRUE(r == 0 || r == 1);
          // A refusal must come before the first operation, or half a ribbon would be left on the
          // page.
          if (r == 0) {
            EXPECT_TRUE(rec_.ops().empty()) << a0 << " " << a1 << " " << a2;
          }
        }
}

}  // namespace
}  // namespace pdpptwin
