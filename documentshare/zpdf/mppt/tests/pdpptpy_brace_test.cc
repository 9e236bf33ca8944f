/*
 * Checks the brackets, braces and the plaque: where their corners, arms and tips lie, how flips
 * move them, and which parts are stroked but not closed. The tests draw through the shared
 * ShapeTest fixture and read the recorded paths back as device points. Closed adds what the points
 * alone cannot show, namely whether a stroke was joined back to its start. Several tests set two
 * forms side by side, such as the curved form against the straight one for tiny corners, or the
 * single brace against its XML variant, because these differ in what they paint and in how they
 * mirror the tip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/tests/pdpptpy_test_support.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::BitmapContext;
using namespace pytest;

constexpr tagPOINT kCentre{0, 0};

class BraceTest : public ShapeTest {};

// A square of 200 around the origin, so mirroring about its middle only changes the sign of a
// coordinate.
constexpr tagPOINT kO{-100, -100};
constexpr tagSIZE kS{200, 200};

// Whether a stroke closes: a close-path between its last point and its stroke.
std::vector<bool> Closed(const RecordingContext& rec) {
  std::vector<bool> out;
  // The flag is dropped at a new path, after a fill and after a stroke, so a close that belonged
  // to a filled figure is not credited to the stroke that follows.
  bool closed = false;
  for (const auto& op : rec.ops()) {
    if (op.kind == Kind::kBeginPath || op.kind == Kind::kFillPath) closed = false;
    if (op.kind == Kind::kClosePath) closed = true;
    if (op.kind == Kind::kStrokePath) out.push_back(closed), closed = false;
  }
  return out;
}

TEST_F(BraceTest, DoubleBracketCornersAndSmallForm) {
  tagPDPptFillFormat fill = NoFillOf(kPptNone);
  tagPDPptLineFormat line = Line();
  EXPECT_EQ(WindowsPlayDoubleBracket(&gc_, 3, 3, 0, kCentre, kO, kS, 0, 0, &fill, &line, nullptr, nullptr), 1);
  auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 2u);
  // Halves 1 and 1: quarters of a 2-by-2 ellipse at each corner.
  EXPECT_EQ(strokes[0].front(), (Pt{-99, -100}));
  EXPECT_EQ(strokes[0].back(), (Pt{-99, 100}));
  EXPECT_EQ(Bounds(strokes[0]), (Box{-100, -100, -99, 100}));
  EXPECT_EQ(strokes[1].front(), (Pt{99, 100}));
  EXPECT_EQ(strokes[1].back(), (Pt{99, -100}));
  Clear();
  // A width of 2 is enough to select the small form, two plain lines, whatever the height: here it
  // is 30.
  EXPECT_EQ(WindowsPlayDoubleBracket(&gc_, 2, 30, 0, kCentre, kO, kS, 0, 0, &fill, &line, nullptr, nullptr), 1);
  strokes = Paths(Kind::kStrokePath);
  EXPECT_EQ(strokes, (std::vector<Pts>{{{-100, -100}, {-100, 100}}, {{100, -100}, {100, 100}}}));
}

TEST_F(BraceTest, DoubleBracketFillsBetweenButStrokesNoTopOrBottom) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat shadow = Shadow(1);
  shadow.xml.present = 1;  // the effect flag is not consulted: a preset shadow
  tagPDPptThreeDFormat threeD = ThreeDOf(1);
  EXPECT_EQ(WindowsPlayDoubleBracket(&gc_, 40, 40, 0, kCentre, kO, kS, 0, 0, &fill, &line, &shadow, &threeD), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 2u);  // shadow, then the figure (3-D changes nothing)
  // The shadow is the whole figure moved by 8 to the right and 8 down.
  EXPECT_EQ(Bounds(fills[0]), (Box{-92, -92, 108, 108}));
  EXPECT_EQ(Bounds(fills[1]), (Box{-100, -100, 100, 100}));
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 2u);  // the two brackets, open
  // A corner of 40 gives a half of 20, so the arms end at -100 + 20 = -80. The fill spans the gap
  // up to 80, where no stroke runs.
  EXPECT_EQ(Bounds(strokes[0]), (Box{-100, -100, -80, 100}));
  EXPECT_EQ(Bounds(strokes[1]), (Box{80, -100, 100, 100}));
  EXPECT_EQ(Closed(rec_), (std::vector<bool>{false, false}));
}

TEST_F(BraceTest, SmallDoubleBracketWithFlipHKeepsItsLines) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  WindowsPlayDoubleBrace(&gc_, 1, 1, 0, kCentre, kO, kS, 1, 0, &fill, &line, nullptr, nullptr);
  // The same two lines in the same order as without a flip: left first, each from top to bottom.
  // Mirroring the points would have put the right line first.
  EXPECT_EQ(Paths(Kind::kStrokePath), (std::vector<Pts>{{{-100, -100}, {-100, 100}}, {{100, -100}, {100, 100}}}));
  EXPECT_EQ(Bounds(Paths(Kind::kFillPath).at(0)), (Box{-100, -100, 100, 100}));
}

TEST_F(BraceTest, DoubleBraceHasItsTipsAtTheMiddle) {
  tagPDPptFillFormat fill = NoFillOf(5);
  tagPDPptLineFormat line = Line();
  EXPECT_EQ(WindowsPlayDoubleBrace(&gc_, 20, 20, 0, kCentre, kO, kS, 0, 0, &fill, &line, nullptr, nullptr), 1);
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 2u);
  const Pts& left = strokes[0];
  // Unlike the bracket, the brace takes the corner width whole: 20 leads to -100 + 20 = -80.
  EXPECT_EQ(left.front(), (Pt{-80, -100}));  // the top arm's end, a corner width in
  EXPECT_EQ(left.back(), (Pt{-80, 100}));
  EXPECT_NE(std::find(left.begin(), left.end(), Pt{-100, 0}), left.end());  // the tip
  EXPECT_EQ(Bounds(left), (Box{-100, -100, -80, 100}));
  EXPECT_EQ(Bounds(strokes[1]), (Box{80, -100, 100, 100}));
}

TEST_F(BraceTest, PlaqueWithoutCornersIsTheFrame) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  EXPECT_EQ(WindowsPlayPlaque(&gc_, 0, 0, 0, kCentre, kO, kS, 0, 0, &fill, &line, nullptr, nullptr), 1);
  Pts p = Paths(Kind::kFillPath).at(0);
  // Corners of size zero collapse into repeated points. Since unique removes only neighbours, the
  // points are sorted and reduced once more, which leaves the four distinct corners.
  p.erase(std::unique(p.begin(), p.end()), p.end());
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  EXPECT_EQ(p, (Pts{{-100, -100}, {-100, 100}, {100, -100}, {100, 100}}));
  Clear();
  // Concave corners: the middle of each corner is cut away.
  WindowsPlayPlaque(&gc_, 40, 40, 0, kCentre, kO, kS, 0, 0, &fill, &line, nullptr, nullptr);
  const Pts q = Paths(Kind::kFillPath).at(0);
  EXPECT_EQ(q.front(), (Pt{-80, -100}));
  size_t i = 0;
  for (; i < q.size() && q[i] != Pt{-100, -80}; ++i)
    EXPECT_NEAR(std::hypot(q[i].first + 100.0, q[i].second + 100.0), 20, 1.5) << i;
  // Guards against a path that jumps straight to the arc's end, for which the loop would have
  // checked next to nothing.
  EXPECT_GT(i, 2u);
}

TEST_F(BraceTest, SingleBracketFlipHPointsItsArmsLeft) {
  tagPDPptFillFormat fill = NoFillOf(kPptNone);
  tagPDPptLineFormat line = Line();
  EXPECT_EQ(WindowsPlaySingleBracket(&gc_, 40, 40, 0, kCentre, kO, kS, 1, 0, &fill, &line, nullptr, nullptr), 1);
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  const Pts& p = strokes[0];
  EXPECT_EQ(p.front(), (Pt{-100, -100}));
  EXPECT_EQ(p.back(), (Pt{-100, 100}));
  // The path is two arcs with the same number of points, so the stem is the straight piece between
  // the two middle indexes.
  const size_t half = p.size() / 2;
  EXPECT_EQ(p[half - 1], (Pt{100, -80}));  // the stem on the right
  EXPECT_EQ(p[half], (Pt{100, 80}));
  EXPECT_EQ(Closed(rec_), (std::vector<bool>{false}));
}

TEST_F(BraceTest, SingleBraceTipStaysWithFlipV) {
  tagPDPptFillFormat fill = NoFillOf(kPptNone);
  tagPDPptLineFormat line = Line();
  for (int flipV : {0, 1}) {
    SCOPED_TRACE(flipV);
    Clear();
    EXPECT_EQ(WindowsPlaySingleBraceXML(&gc_, 20, 20, 50, 0, kCentre, kO, kS, 0, flipV, &fill, &line, nullptr,
                                        nullptr),
              1);
    const Pts p = Paths(Kind::kStrokePath).at(0);
    // The tip is given as 50 from the top, so y = -100 + 50 = -50. The vertical flip would put a
    // mirrored tip at 50, but this form keeps it where it was given.
    EXPECT_NE(std::find(p.begin(), p.end(), Pt{-100, -50}), p.end());  // a quarter of the height down
    EXPECT_EQ(Bounds(p), (Box{-100, -100, 100, 100}));
  }
}

TEST_F(BraceTest, SingleBraceStrokesItsClosingEdgeButNotTheXmlForm) {
  tagPDPptFillFormat fill = NoFillOf(kPptNone);
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat shadow = Shadow(1);
  EXPECT_EQ(WindowsPlaySingleBrace(&gc_, 20, 20, 100, 0, kCentre, kO, kS, 0, 0, &fill, &line, nullptr, nullptr), 1);
  // Two strokes: the first closed, along the edge that a fill would have, the second the open
  // brace itself.
  EXPECT_EQ(Closed(rec_), (std::vector<bool>{true, false}));
  const auto brace = Paths(Kind::kStrokePath);
  Clear();
  EXPECT_EQ(WindowsPlaySingleBraceXML(&gc_, 20, 20, 100, 0, kCentre, kO, kS, 0, 0, &fill, &line, &shadow, nullptr), 1);
  EXPECT_EQ(Closed(rec_), (std::vector<bool>{false}));  // and no shadow
  // The XML form's only stroke has the same points as the second stroke of the plain form.
  EXPECT_EQ(Paths(Kind::kStrokePath).at(0), brace.at(1));
}

TEST_F(BraceTest, SmallSingleBraceMirrorsTheTipAsGiven) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  EXPECT_EQ(WindowsPlaySingleBrace(&gc_, 2, 20, 50, 0, tagPOINT{0, 0}, kO, kS, 0, 1, &fill, &line, nullptr, nullptr),
            1);
  // The small form is a bare line: even a solid fill is not painted.
  EXPECT_EQ(Count(Kind::kFillPath), 0u);
  EXPECT_EQ(Paths(Kind::kStrokePath),
            (std::vector<Pts>{{{100, 100}, {0, 100}, {0, 50}, {-100, 50}, {0, 50}, {0, -100}, {100, -100}}}));
}

}  // namespace
}  // namespace pdpptwin
