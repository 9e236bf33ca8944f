/*
 * Each test runs gradient fills into a recording context and checks the strokes that come out, so
 * colour order, geometry and pen width are read without rasterising; two tests near the end paint
 * a real bitmap instead. The fixture turns the recorded operations back into strokes, and a ramp
 * whose red channel equals the entry index shows which colour each stroke took. Linear fills
 * stroke every second ramp entry and then one closing line on the far edge, while corner and
 * centre fills stroke closed outlines and have no closing line. Fills leave a current drawing
 * context set after they return, so shared state is reset after each test. Recorded operations
 * pile up until the recorder is cleared, which tests do before they inspect a further fill.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

// Compared with exact equality, which suits these tests because the expected coordinates are whole
// numbers.
struct Pt {
  double x, y;
  friend bool operator==(const Pt&, const Pt&) = default;
};
// googletest picks this operator up to print readable points when an expectation fails.
std::ostream& operator<<(std::ostream& os, const Pt& p) { return os << "(" << p.x << ", " << p.y << ")"; }

// One stroke: its points, width and the red channel of its colour (the
// ramps below carry their entry index in red).
struct Stroke {
  std::vector<Pt> pts;
  double width;
  int red;
};

// Entry i of the ramp is (i, 100, 200).
std::vector<tagPDColor> IndexRamp(size_t n) {
  // The index is cast to unsigned char, so red identifies an entry uniquely only up to 256
  // entries; the largest ramp built here has 100.
  std::vector<tagPDColor> c(n);
  for (size_t i = 0; i < n; ++i) c[i] = {static_cast<unsigned char>(i), 100, 200};
  return c;
}

// Starts each test in pixel map mode with a 1 by 1 pen and pattern flags 6. Expected coordinates
// therefore equal the box coordinates, and tests about twip mode or the pen lift change these
// settings themselves.
class BandTest : public ::testing::Test {
 protected:
  BandTest() : gc_(&rec_, PDFloatRect{0, 0, 1000, 1000}, 0) {
    gc_.SetMapMode(GraphicContext::kMapPixels);
    gc_.SetPenAndPixPat({1, 1}, nullptr, 6);  // no half-pen lift
  }
  // A fill leaves &gc_ as the current context, and gc_ dies with the fixture, so the state kept
  // between fills is reset before the next test.
  void TearDown() override { ResetFillStateForTesting(); }

  // Replays the log: a begin-path drops collected points, moves and lines add one point each, and
  // a stroke emits what was gathered together with the width and colour recorded on that
  // operation. Other operations, such as save and restore, are skipped, so indexes into the result
  // count strokes and not operations.
  std::vector<Stroke> Strokes() const {
    std::vector<Stroke> out;
    std::vector<Pt> cur;
    for (const auto& op : rec_.ops()) {
      switch (op.kind) {
        case Kind::kBeginPath: cur.clear(); break;
        case Kind::kMoveTo: case Kind::kLineTo: cur.push_back({op.points[0].x, op.points[0].y}); break;
        case Kind::kStrokePath:
          // The recorder holds colour channels as fractions of 1; scaling by 255 and rounding
          // gives back the exact ramp index.
          out.push_back({cur, op.line_width, static_cast<int>(std::lround(op.color.r * 255))});
          cur.clear();
          break;
        default: break;
      }
    }
    return out;
  }
  std::vector<int> Reds() const {
    std::vector<int> r;
    for (const Stroke& s : Strokes()) r.push_back(s.red);
    return r;
  }

  // Must stay declared before gc_: members are initialised in declaration order and gc_ is built
  // with a pointer to this recorder.
  RecordingContext rec_;
  GraphicContext gc_;
  PDMutablePath region_;
};

// Five entries give bands 0, 2 and 4 plus a closing line that repeats the last colour used. With
// the final argument 0 the ramp is read from its end, giving 4, 2, 0 and a closing 0.
TEST_F(BandTest, EveryOtherEntryThenTheClosingLine) {
  const auto ramp = IndexRamp(5);
  ASSERT_EQ(FillHorizontalEx(&gc_, &region_, {0, 0}, {10, 5}, 0, {0, 0}, ramp.data(), 5, 1), 1);
  EXPECT_EQ(Reds(), (std::vector<int>{0, 2, 4, 4}));
  rec_.Clear();
  ASSERT_EQ(FillHorizontalEx(&gc_, &region_, {0, 0}, {10, 5}, 0, {0, 0}, ramp.data(), 5, 0), 1);
  EXPECT_EQ(Reds(), (std::vector<int>{4, 2, 0, 0}));
}

// A height of 100 over 100 entries is one unit per entry, and taking every second entry puts bands
// 2 apart: 50 bands and one closing line make 51 strokes. Band 49 lies at 20 + 49 * 2 = 118 and
// the closing line at 20 + 100 = 120.
TEST_F(BandTest, HorizontalBandGeometry) {
  const auto ramp = IndexRamp(100);
  ASSERT_EQ(FillHorizontalEx(&gc_, &region_, {10, 20}, {50, 100}, 0, {0, 0}, ramp.data(), 100, 1), 1);
  const auto s = Strokes();
  ASSERT_EQ(s.size(), 51u);
  // Bands 2 units apart from the top edge; the closing line on the bottom.
  EXPECT_EQ(s[0].pts, (std::vector<Pt>{{10, 20}, {60, 20}}));
  EXPECT_EQ(s[1].pts, (std::vector<Pt>{{10, 22}, {60, 22}}));
  EXPECT_EQ(s[49].pts, (std::vector<Pt>{{10, 118}, {60, 118}}));
  EXPECT_EQ(s[50].pts, (std::vector<Pt>{{10, 120}, {60, 120}}));
  // Pixel map mode: bands 3 wide, the closing line 2.
  EXPECT_EQ(s[0].width, 3);
  EXPECT_EQ(s[50].width, 2);
}

// Twenty entries give 10 bands and a closing line for every style. The distance swept differs:
// style 1 sweeps the height, 10 / 20 * 2 = 1 per band, and style 2 the width, 20 / 20 * 2 = 2. The
// diagonals sweep the height plus the extra 10 passed to them, so they also step by 2, and their
// first line starts outside or on the edge of the box.
TEST_F(BandTest, SweepDirectionsPerStyle) {
  const auto ramp = IndexRamp(20);
  struct Case {
    int style;
    std::vector<Pt> first, second, closing;
    double width;
  } cases[] = {
      {1, {{0, 0}, {20, 0}}, {{0, 1}, {20, 1}}, {{0, 10}, {20, 10}}, 3},  // sweeps the height
      {2, {{0, 0}, {0, 10}}, {{2, 0}, {2, 10}}, {{20, 0}, {20, 10}}, 3},
      {3, {{0, 0}, {20, -10}}, {{0, 2}, {20, -8}}, {{0, 20}, {20, 10}}, 3},
      {4, {{0, -10}, {20, 0}}, {{0, -8}, {20, 2}}, {{0, 10}, {20, 20}}, 4},
  };
  for (const Case& c : cases) {
    rec_.Clear();
    const tagPOINT o{0, 0};
    const tagSIZE sz{20, 10};
    int r = 0;
    switch (c.style) {
      case 1: r = FillHorizontalEx(&gc_, &region_, o, sz, 0, o, ramp.data(), 20, 1); break;
      case 2: r = FillVerticalEx(&gc_, &region_, o, sz, 0, o, ramp.data(), 20, 0); break;
      // The 10 after the rotation centre is the vertical offset between the two ends of a diagonal
      // band, as in (0, 0) to (20, -10).
      case 3: r = FillDiaUpEx(&gc_, &region_, o, sz, 0, o, 10, ramp.data(), 20, 1); break;
      case 4: r = FillDiaDownEx(&gc_, &region_, o, sz, 0, o, 10, ramp.data(), 20, 1); break;
    }
    ASSERT_EQ(r, 1);
    const auto s = Strokes();
    ASSERT_EQ(s.size(), 11u) << c.style;
    EXPECT_EQ(s[0].pts, c.first) << c.style;
    // Two sweep units per band over count 20.
    EXPECT_EQ(s[1].pts, c.second) << c.style;
    EXPECT_EQ(s[10].pts, c.closing) << c.style;
    EXPECT_EQ(s[0].width, c.width) << c.style;
  }
}

// An angle of exactly 0.01f leaves the points untouched, while 0.011f turns them. Four entries
// make two bands and the closing line, hence three strokes.
TEST_F(BandTest, RotationAboveTheThresholdOnly) {
  const auto ramp = IndexRamp(4);
  ASSERT_EQ(FillHorizontalEx(&gc_, &region_, {0, 0}, {100, 100}, 0.01f, {50, 50}, ramp.data(), 4, 1), 1);
  EXPECT_EQ(Strokes()[0].pts, (std::vector<Pt>{{0, 0}, {100, 0}}));
  rec_.Clear();
  ASSERT_EQ(FillHorizontalEx(&gc_, &region_, {0, 0}, {100, 100}, 0.011f, {50, 50}, ramp.data(), 4, 1), 1);
  const auto s = Strokes();
  ASSERT_EQ(s.size(), 3u);
  // The top edge turned about the centre; bands stay parallel to it.
  EXPECT_NE(s[0].pts[0], (Pt{0, 0}));
  // The vertical rise from one end of a band to the other measures its slope; two bands may differ
  // by one unit and still count as parallel.
  const double dy0 = s[0].pts[1].y - s[0].pts[0].y, dy1 = s[1].pts[1].y - s[1].pts[0].y;
  EXPECT_NE(dy0, 0);
  EXPECT_NEAR(dy0, dy1, 1);
}

// In twip mode each stroke of this fill, closing line included, is 1 wide, against 4 for the same
// style's bands in pixel mode.
TEST_F(BandTest, WidthsInTwipModeAndThePenLift) {
  const auto ramp = IndexRamp(4);
  gc_.SetMapMode(GraphicContext::kMapTwips);
  DvSetCurrentGC(&gc_);
  ASSERT_EQ(FillDiaDownEx(&gc_, &region_, {0, 0}, {150, 150}, 0, {0, 0}, 150, ramp.data(), 4, 1), 1);
  for (const Stroke& s : Strokes()) EXPECT_EQ(s.width, 1);
  // Points lifted by half the pen height unless the pattern flags are 6.
  gc_.SetMapMode(GraphicContext::kMapPixels);
  gc_.SetPenAndPixPat({4, 4}, nullptr, 0);
  rec_.Clear();
  // With a pen 4 high and flags 0, the line at y = 10 is recorded at 10 - 4 / 2 = 8. The x
  // coordinates stay at 0 and 20, so the lift is vertical only.
  ASSERT_EQ(FillHorizontalEx(&gc_, &region_, {0, 10}, {20, 10}, 0, {0, 0}, ramp.data(), 4, 1), 1);
  EXPECT_EQ(Strokes()[0].pts, (std::vector<Pt>{{0, 8}, {20, 8}}));
  gc_.SetPenAndPixPat({4, 4}, nullptr, 6);
  rec_.Clear();
  ASSERT_EQ(FillHorizontalEx(&gc_, &region_, {0, 10}, {20, 10}, 0, {0, 0}, ramp.data(), 4, 1), 1);
  EXPECT_EQ(Strokes()[0].pts, (std::vector<Pt>{{0, 10}, {20, 10}}));
}

// In twip mode a forward vertical fill draws its bands 2 wide but keeps the closing line at 1. The
// reversed fill keeps its bands at 1, so the widening depends on the direction.
TEST_F(BandTest, VerticalForwardWidensOnePixelBands) {
  const auto ramp = IndexRamp(4);
  gc_.SetMapMode(GraphicContext::kMapTwips);
  ASSERT_EQ(FillVerticalEx(&gc_, &region_, {0, 0}, {150, 150}, 0, {0, 0}, ramp.data(), 4, 1), 1);
  auto s = Strokes();
  EXPECT_EQ(s[0].width, 2);
  EXPECT_EQ(s.back().width, 1);  // closing line
  rec_.Clear();
  ASSERT_EQ(FillVerticalEx(&gc_, &region_, {0, 0}, {150, 150}, 0, {0, 0}, ramp.data(), 4, 0), 1);
  EXPECT_EQ(Strokes()[0].width, 1);
}

// 40000 is beyond a signed 16-bit coordinate and would come back as -25536 if it were narrowed on
// the way to the context.
TEST_F(BandTest, LargeCoordinatesAreNotCut) {
  const auto ramp = IndexRamp(2);
  ASSERT_EQ(FillHorizontalEx(&gc_, &region_, {40000, 0}, {10, 2}, 0, {0, 0}, ramp.data(), 2, 1), 1);
  EXPECT_EQ(Strokes()[0].pts, (std::vector<Pt>{{40000, 0}, {40010, 0}}));
}

// A count of zero is a success, not an error: the fills return 1. They also return before saving
// the graphics state, since the log holds no operation at all.
TEST_F(BandTest, EmptyRampDrawsNothing) {
  const tagPDColor one{0, 0, 0};
  EXPECT_EQ(FillHorizontalEx(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &one, 0, 1), 1);
  EXPECT_EQ(FillCorneEx(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &one, 0, 0, 1), 1);
  EXPECT_EQ(FillCenterEx(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &one, 0, 0), 1);
  EXPECT_TRUE(rec_.ops().empty());
}

// Ten entries give each half five bands and a closing line, 12 strokes in total. The top half runs
// from y = 0 to 5 and the bottom half from 4 to 9, so an odd height of 9 is covered with one unit
// of overlap and no gap.
TEST_F(BandTest, VariantsOfTheHorizontalStyle) {
  const auto ramp = IndexRamp(10);
  // Variant 3 of height 9: halves 5 high at y and y + 4.
  ASSERT_EQ(FillWithHorizontalGradientEx(&gc_, &region_, {0, 0}, {10, 9}, 0, {0, 0}, 3, ramp.data(),
                                         nullptr, 10),
            1);
  auto s = Strokes();
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(s[0].pts[0], (Pt{0, 0}));
  EXPECT_EQ(s[5].pts[0], (Pt{0, 5}));  // closing line of the top half
  // The bands use entries 0, 2, 4, 6 and 8, yet the closing line takes entry 9: it uses the end of
  // the ramp, not the last band's colour.
  EXPECT_EQ(s[5].red, 9);
  EXPECT_EQ(s[6].pts[0], (Pt{0, 4}));
  EXPECT_EQ(s[6].red, 9);  // bottom half reversed
  EXPECT_EQ(s[11].pts[0], (Pt{0, 9}));
  EXPECT_EQ(s[11].red, 0);

  // A negative height with variant 1: first colour at the bottom edge.
  rec_.Clear();
  // The box given as y = 10 with height -10 is drawn from 0 to 10, still top to bottom, and the
  // ramp is reversed to match. Entry 0 thus lands on y = 10, the edge the caller named as the
  // origin.
  ASSERT_EQ(FillWithHorizontalGradientEx(&gc_, &region_, {0, 10}, {10, -10}, 0, {0, 0}, 1, ramp.data(),
                                         nullptr, 10),
            1);
  s = Strokes();
  EXPECT_EQ(s[0].pts[0], (Pt{0, 0}));
  EXPECT_EQ(s[0].red, 9);
  EXPECT_EQ(s.back().pts[0], (Pt{0, 10}));
  EXPECT_EQ(s.back().red, 0);

  // Variant 2 reverses variant 1.
  rec_.Clear();
  ASSERT_EQ(FillWithHorizontalGradientEx(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, 2, ramp.data(),
                                         nullptr, 10),
            1);
  EXPECT_EQ(Strokes()[0].red, 9);
}

// Two passes of two bands and a closing line make six strokes. The first pass reads the ramp
// backwards and ends on the diagonal from (0, 10) to (10, 0); the second starts on that same line,
// 10 lower than the first pass began, and reads forwards from entry 0, so both halves meet in the
// same colour.
TEST_F(BandTest, DiagonalVariantThreeMovesTheSecondBoxDown) {
  const auto ramp = IndexRamp(4);
  ASSERT_EQ(FillWithDiaUpGradientEx(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, 4, ramp.data(), nullptr, 4),
            1);
  const auto s = Strokes();
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].pts, (std::vector<Pt>{{0, 0}, {10, -10}}));
  EXPECT_EQ(s[0].red, 3);
  EXPECT_EQ(s[2].pts, (std::vector<Pt>{{0, 10}, {10, 0}}));  // d = 0: the box diagonal
  EXPECT_EQ(s[3].pts, (std::vector<Pt>{{0, 10}, {10, 0}}));
  EXPECT_EQ(s[3].red, 0);
}

// Variants outside 1 to 4 and a null ramp are refused with 0 before anything is drawn and before
// the current context is set. Clearing the current context first is what makes that second point
// visible.
TEST_F(BandTest, BadVariantsLeaveTheStateAlone) {
  const auto ramp = IndexRamp(4);
  DvSetCurrentGC(nullptr);
  using Fn = int (*)(GraphicContext*, PDMutablePath*, tagPOINT, tagSIZE, float, tagPOINT, unsigned long,
                     const tagPDColor*, const float*, unsigned long);
  for (Fn fn : {&FillWithHorizontalGradientEx, &FillWithVerticalGradientEx, &FillWithDiaUpGradientEx,
                &FillWithDiaDownGradientEx, &FillWithCenterGradientEx}) {
    for (unsigned long v : {0UL, 5UL}) EXPECT_EQ(fn(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, v, ramp.data(), nullptr, 4), 0);
    EXPECT_EQ(fn(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, 1, nullptr, nullptr, 4), 0);
  }
  EXPECT_TRUE(rec_.ops().empty());
  EXPECT_EQ(DvGetCurrentGC(), nullptr);
}

// Drawing sits between a save and a restore, so changes to pen and colour do not reach the
// caller's platform context. The current drawing context is not put back: it still points at gc_
// afterwards.
TEST_F(BandTest, PainterBracketsItsState) {
  const auto ramp = IndexRamp(4);
  ASSERT_EQ(FillCenterEx(&gc_, &region_, {0, 0}, {10, 10}, 0, {5, 5}, ramp.data(), 4, 1), 1);
  EXPECT_EQ(rec_.ops().front().kind, Kind::kSave);
  EXPECT_EQ(rec_.ops().back().kind, Kind::kRestore);
  EXPECT_EQ(DvGetCurrentGC(), &gc_);
}

// ---- corner and centre ----------------------------------------------------

TEST_F(BandTest, CornerReverseShrinksTowardTheCorner) {
  const auto ramp = IndexRamp(6);
  // The last two arguments are direction 0 and corner code 1. Six entries give outlines at steps
  // 0, 2 and 4 of 6; step 2 has moved a third of the way, so 60 by 30 becomes 40 by 20.
  ASSERT_EQ(FillCorneEx(&gc_, &region_, {0, 0}, {60, 30}, 0, {0, 0}, ramp.data(), 6, 0, 1), 1);
  const auto s = Strokes();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(Reds(), (std::vector<int>{5, 3, 1}));
  EXPECT_EQ(s[0].pts, (std::vector<Pt>{{0, 0}, {60, 0}, {60, 30}, {0, 30}, {0, 0}}));
  // Band 2 a third of the way to the top-left corner.
  EXPECT_EQ(s[1].pts, (std::vector<Pt>{{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}}));
}

// Every box covers 0 to 40 on both axes; what varies is which corner is the origin and the sign of
// the size. Four entries make two outlines, the second at step 2 of 4, where a vertex is either
// half way at 20 or still on the target's coordinate.
TEST_F(BandTest, CornerCodes) {
  const auto ramp = IndexRamp(4);
  struct Case {
    tagPOINT o;
    tagSIZE s;
    unsigned char corner;
    Pt target;  // the corner the second band's fixed vertex sits on
  } cases[] = {
      {{40, 0}, {-40, 40}, 1, {40, 0}},   // origin corner of the box as given
      {{0, 0}, {40, 40}, 2, {40, 0}},
      {{0, 0}, {40, 40}, 3, {0, 40}},
      {{0, 0}, {40, 40}, 0, {40, 40}},
      {{40, 40}, {-40, -40}, 200, {40, 40}},
      {{40, 40}, {-40, -40}, 4, {0, 0}},
  };
  for (const Case& c : cases) {
    rec_.Clear();
    ASSERT_EQ(FillCorneEx(&gc_, &region_, c.o, c.s, 0, {0, 0}, ramp.data(), 4, 1, c.corner), 1);
    const auto s = Strokes();
    ASSERT_EQ(s.size(), 2u);
    // Half way: every vertex moved half toward the target.
    for (const Pt& p : s[1].pts) {
      const bool onBox = p.x == 0 || p.x == 40 || p.y == 0 || p.y == 40;
      EXPECT_TRUE(p.x == 20 || p.x == c.target.x) << int(c.corner) << p;
      EXPECT_TRUE(p.y == 20 || p.y == c.target.y) << int(c.corner) << p;
      (void)onBox;
    }
    bool hasTarget = false;
    for (const Pt& p : s[1].pts) hasTarget |= p == c.target;
    EXPECT_TRUE(hasTarget) << int(c.corner);
  }
}

// Outlines move only half the ramp inward: 9 / 2 = 4, taken at steps 0, 2 and 4, with the last one
// collapsed on the centre. The second outline repeats the first one's colour, and reversing
// mirrors the entries to 8, 8 and 4. A single entry still draws one outline.
TEST_F(BandTest, CentreNineTakesEntriesZeroZeroFour) {
  const auto ramp = IndexRamp(9);
  ASSERT_EQ(FillCenterEx(&gc_, &region_, {0, 0}, {40, 40}, 0, {20, 20}, ramp.data(), 9, 1), 1);
  auto s = Strokes();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(Reds(), (std::vector<int>{0, 0, 4}));
  EXPECT_EQ(s[0].pts[0], (Pt{0, 0}));
  EXPECT_EQ(s[1].pts[0], (Pt{10, 10}));  // half way
  EXPECT_EQ(s[2].pts[0], (Pt{20, 20}));  // the centre
  rec_.Clear();
  ASSERT_EQ(FillCenterEx(&gc_, &region_, {0, 0}, {40, 40}, 0, {20, 20}, ramp.data(), 9, 0), 1);
  EXPECT_EQ(Reds(), (std::vector<int>{8, 8, 4}));
  rec_.Clear();
  ASSERT_EQ(FillCenterEx(&gc_, &region_, {0, 0}, {40, 40}, 0, {20, 20}, ramp.data(), 1, 1), 1);
  EXPECT_EQ(Reds(), (std::vector<int>{0}));
}

// The larger side of 100 gives 50 rings, while eight colours choose three of them.
TEST_F(BandTest, CustomCentreRings) {
  const auto ramp = IndexRamp(8);
  const tagPOINT outline[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  ASSERT_EQ(FillCustomCenterEx(&gc_, &region_, outline, 4, {0, 0}, {100, 100}, 0, {50, 50}, ramp.data(), 8, 1),
            1);
  const auto s = Strokes();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(Reds(), (std::vector<int>{0, 0, 4}));
  // 50 rings: 0, 25 and 49, each closed by its first point.
  EXPECT_EQ(s[0].pts, (std::vector<Pt>{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));
  // The same float arithmetic as the expected ring position: 50 * 25 / 49 is about 25.51, cut to
  // 25. Ring 49 has factor 1, so all its points fall on the centre.
  const double k25 = std::trunc(50.0f * 25 * (1.0f / 49));
  EXPECT_EQ(s[1].pts[0], (Pt{k25, k25}));
  EXPECT_EQ(s[2].pts[0], (Pt{50, 50}));
  EXPECT_EQ(s[2].pts[2], (Pt{50, 50}));
}

// Sizes too small or too large to make rings count as success with nothing drawn, whereas a null
// outline passed to the outer function is refused with 0. One ring is not enough because ring
// positions divide by the ring count minus one.
TEST_F(BandTest, CustomCentreLimitsDrawNothing) {
  const auto ramp = IndexRamp(8);
  const tagPOINT outline[3] = {{0, 0}, {10, 0}, {0, 10}};
  // One colour; one ring (larger side 3); no rings.
  EXPECT_EQ(FillCustomCenterEx(&gc_, &region_, outline, 3, {0, 0}, {100, 100}, 0, {5, 5}, ramp.data(), 1, 1), 1);
  EXPECT_EQ(FillCustomCenterEx(&gc_, &region_, outline, 3, {0, 0}, {3, 2}, 0, {5, 5}, ramp.data(), 8, 1), 1);
  EXPECT_EQ(FillCustomCenterEx(&gc_, &region_, outline, 3, {0, 0}, {1, 0}, 0, {5, 5}, ramp.data(), 8, 1), 1);
  // A ring table beyond the image limit.
  EXPECT_EQ(FillCustomCenterEx(&gc_, &region_, outline, 3, {0, 0}, {2000000000, 10}, 0, {5, 5}, ramp.data(), 8,
                               1),
            1);
  EXPECT_TRUE(rec_.ops().empty());
  EXPECT_EQ(FillWithCustomCenterGradientEx(&gc_, &region_, {0, 0}, {100, 100}, 0, {5, 5}, 1, ramp.data(),
                                           nullptr, 8, nullptr, 3),
            0);
}

// ---- pixels ---------------------------------------------------------------

TEST(BandPixels, HorizontalBandsCoverTheBoxTopToBottom) {
  platform::gfx::BitmapContext bmp(40, 40, platform::gfx::BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bmp, PDFloatRect{0, 0, 40, 40}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  gc.SetPenAndPixPat({1, 1}, nullptr, 6);
  // Red runs 0 at the top to 255 at the bottom.
  std::vector<tagPDColor> ramp(40);
  for (int i = 0; i < 40; ++i) ramp[i] = {static_cast<unsigned char>(i * 255 / 39), 0, 255};
  ASSERT_EQ(FillWithHorizontalGradientEx(&gc, nullptr, {0, 0}, {40, 40}, 0, {0, 0}, 1, ramp.data(),
                                         nullptr, 40),
            1);
  const auto px = bmp.PremultipliedRgba();
  // Four bytes per pixel, rows of 40 from the top; offset 0 is red, 2 blue and 3 alpha. With alpha
  // at 255, premultiplied values equal the plain colour.
  auto at = [&](int x, int y) { return &px[(y * 40 + x) * 4]; };
  EXPECT_LT(at(20, 2)[0], 40);
  EXPECT_GT(at(20, 37)[0], 200);
  EXPECT_EQ(at(20, 20)[2], 255);
  EXPECT_EQ(at(20, 20)[3], 255);
  // Monotone from top to bottom.
  for (int y = 1; y < 39; ++y) EXPECT_LE(at(20, y)[0], at(20, y + 1)[0]) << y;
  // There is no fixture here, so the test resets the shared state itself while gc is still alive.
  ResetFillStateForTesting();
}

TEST(BandPixels, CentreVariantOneRunsFromTheEdgesInward) {
  platform::gfx::BitmapContext bmp(40, 40, platform::gfx::BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bmp, PDFloatRect{0, 0, 40, 40}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  gc.SetPenAndPixPat({1, 1}, nullptr, 6);
  std::vector<tagPDColor> ramp(40);
  for (int i = 0; i < 40; ++i) ramp[i] = {static_cast<unsigned char>(i * 255 / 39), 0, 0};
  ASSERT_EQ(FillWithCenterGradientEx(&gc, nullptr, {0, 0}, {40, 40}, 0, {20, 20}, 1, ramp.data(), nullptr, 40),
            1);
  const auto px = bmp.PremultipliedRgba();
  auto red = [&](int x, int y) { return px[(y * 40 + x) * 4]; };
  // Variant 1: the last colour on the outer outline, the first ones inside.
  EXPECT_GT(red(0, 20), 240);
  EXPECT_GT(red(20, 1), 240);
  EXPECT_LT(red(19, 19), 120);
  // Five pixels in from the left edge lies on an outer ring compared with fifteen, so it must be
  // redder.
  EXPECT_GT(red(5, 20), red(15, 20));
  ResetFillStateForTesting();
}

}  // namespace
}  // namespace pdpptwin
