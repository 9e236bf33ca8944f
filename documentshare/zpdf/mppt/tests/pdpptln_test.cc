/*
 * Exercises the line, arrowhead, dash and outline strokers by drawing into a recording context and
 * comparing the recorded ops with coordinates worked out by hand. A fixture owns the recorder and
 * the graphic context; its helpers turn the op list back into point lists for each fill or stroke.
 * The strokers also keep a current context, pens and a brush outside the context, so that shared
 * state has to be reset after a test. The last tests paint into a real bitmap and probe single
 * pixels instead.
 */
#include "documentshare/zpdf/mppt/pdpptln.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

// Compared exactly, without a tolerance. That works because the expected outlines are whole
// numbers, so a coordinate that was left unrounded shows up as a mismatch.
struct Pt {
  double x, y;
  friend bool operator==(const Pt&, const Pt&) = default;
};
using Figure = std::vector<Pt>;

// Lets a failed comparison of points or figures print readable coordinates.
std::ostream& operator<<(std::ostream& os, const Pt& p) { return os << "(" << p.x << ", " << p.y << ")"; }

// Dash lengths, then the phase.
std::vector<double> DashOf(const RecordingContext::Op& op) {
  // A solid line therefore reads as the single element {0}: no lengths, phase 0. A dash of 4 and 3
  // units at width 2 reads as {8, 6, 0}.
  std::vector<double> d = op.paint.dash;
  d.push_back(op.paint.dash_phase);
  return d;
}

// The baseline from which the tests change single fields: solid, one stroke, no pattern and no
// arrowheads. The colour has red in its low byte, so 0x0000FF is pure red. Arrow styles must be
// set to kPptNone here, because value initialisation would leave them at 0.
tagPDPptLineFormat Plain(float width = 1, int32_t dash = 1) {
  tagPDPptLineFormat f{};
  f.dashStyle = dash;
  f.lineStyle = 1;
  f.color = 0x0000FF;
  f.pattern = kPptNone;
  f.width = width;
  f.startArrowStyle = f.endArrowStyle = kPptNone;
  return f;
}

// Declared early because the tests for large coordinates and for the reset use both helpers before
// their definitions. The default pattern stands here only; C++ does not allow the definition to
// repeat it.
tagPDPptLineFormat Patterned(int32_t style, float width, int32_t pattern = 5);
tagPDPptLineFormatEx CustomDash(long c1, long l1, long c2, long l2, long gap);

// The recorder is declared before the context that holds its address, so it is built first and
// destroyed last. Keep that order when adding members.
class LineTest : public ::testing::Test {
 protected:
  // In pixel mode the logical coordinates reach the recorder unconverted, so the expected values
  // can be written in the same units as the input. Only the oval test switches to twips.
  LineTest() : gc_(&rec_, PDFloatRect{0, 0, 1000, 1000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  // Strokers leave the fixture's context behind as the current one. Without the reset, that
  // pointer would outlive the context and the next test would start with this one's pens and
  // brush.
  void TearDown() override { ResetLineStateForTesting(); }

  // The path points that each op of the kind consumed.
  std::vector<Figure> Paths(Kind kind) const {
    // Replays the ops in order and emits a figure whenever a fill or stroke consumes the path.
    // Curves and close ops add no point: an ellipse shows only its starting point, and a polygon
    // shows a repeated first point only if a line was drawn back to it.
    std::vector<Figure> out;
    Figure current;
    bool moved = false;  // a move after a move only moves the pen
    for (const auto& op : rec_.ops()) {
      const bool was_moved = moved;
      moved = op.kind == Kind::kMoveTo;
      switch (op.kind) {
        case Kind::kBeginPath: current.clear(); break;
        case Kind::kMoveTo:
          // The earlier move pushed its point in the preceding step, so there is one to remove.
          // Moves to (0, 0) and then (5, 5) leave only (5, 5), as no line started from the first.
          if (was_moved) current.pop_back();
          current.push_back({op.points[0].x, op.points[0].y});
          break;
        case Kind::kLineTo:
          current.push_back({op.points[0].x, op.points[0].y});
          break;
        case Kind::kFillPath: case Kind::kStrokePath:
          if (op.kind == kind) out.push_back(current);
          // Cleared for the other kind too: filling uses up the path just as stroking does, so an
          // outline that is filled and stroked must be built twice to appear in both lists.
          current.clear();
          break;
        default: break;
      }
    }
    return out;
  }
  size_t Count(Kind kind) const { return rec_.OpsOfKind(kind).size(); }
  const RecordingContext::Op& Last(Kind kind) const {
    // Returned when no op of the kind was recorded, so the caller's comparison works on a default
    // op instead of a dangling reference.
    static const RecordingContext::Op none{};
    const auto& ops = rec_.ops();
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
      if (it->kind == kind) return *it;
    return none;
  }

  RecordingContext rec_;
  GraphicContext gc_;
};

// ---- line format -----------------------------------------------------------

TEST_F(LineTest, WidthIsTheIntegerPartAtLeastOne) {
  const struct {
    float width;
    double expected;
  } cases[] = {{0.4f, 1}, {1.0f, 1}, {1.99f, 1}, {2.5f, 2}, {-3, 1}, {7.9f, 7}};
  for (const auto& c : cases) {
    // Dash code 4 is 4 units on and 3 off, which makes the unit visible: width 7.9 is cut to 7 and
    // must give lengths 28 and 21. The same truncated width has to drive both the line and its
    // dash.
    tagPDPptLineFormat f = Plain(c.width, 4);
    ASSERT_EQ(SetLineFormat(&gc_, &f), 1);
    EXPECT_EQ(Last(Kind::kSetLineWidth).line_width, c.expected) << c.width;
    const std::vector<double> dash = {4 * c.expected, 3 * c.expected, 0};
    EXPECT_EQ(DashOf(Last(Kind::kSetLineDash)), dash) << c.width;
  }
}

TEST_F(LineTest, ColourAndTransparencyOnStrokeAndFill) {
  tagPDPptLineFormat f = Plain();
  f.color = 0x00FF00;
  // Transparency is the complement of alpha, so 0.25 must arrive as 0.75. Fill gets the same
  // colour as stroke because arrowheads are filled as well as stroked.
  f.transparency = 0.25f;
  ASSERT_EQ(SetLineFormat(&gc_, &f), 1);
  for (Kind k : {Kind::kSetStrokeColor, Kind::kSetFillColor}) {
    const auto c = Last(k).color;
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 1.0);
    EXPECT_EQ(c.b, 0);
    EXPECT_DOUBLE_EQ(c.a, 0.75);
  }
  EXPECT_EQ(SetLineFormat(nullptr, &f), 0);
  EXPECT_EQ(SetLineFormat(&gc_, nullptr), 0);
}

TEST_F(LineTest, PresetDashesScaleWithTheUnit) {
  // The lengths are for a unit of 3, so {12, 9, 3, 9} means 4, 3, 1 and 3 units. Styles 2 and 3
  // share their lengths, as do none of the others; style 1 is solid and has an empty list.
  const struct {
    unsigned long style;
    std::vector<double> lengths;
  } cases[] = {{1, {}},         {2, {3, 3}},       {3, {3, 3}},
               {4, {12, 9}},    {5, {12, 9, 3, 9}}, {6, {24, 9, 3, 9, 3, 9}},
               {7, {24, 9}},    {8, {24, 9, 3, 9}}};
  for (const auto& c : cases) {
    ASSERT_EQ(SetDashLineStyle(&gc_, c.style, 3), 1);
    std::vector<double> expected = c.lengths;
    expected.push_back(0);  // phase
    EXPECT_EQ(DashOf(Last(Kind::kSetLineDash)), expected) << c.style;
  }
}

// A code without a preset answers 0 and leaves the dash, but the line
// format then draws solid rather than with the previous shape's dash.
TEST_F(LineTest, UnknownDashCodeGivesASolidLine) {
  for (int32_t code : {9, kPptNone, 128, 0}) {
    tagPDPptLineFormat dashed = Plain(1, 4);
    // Sets a real dash first, so that a dash left over from the previous shape would be noticed
    // below.
    SetLineFormat(&gc_, &dashed);
    const size_t dashes = Count(Kind::kSetLineDash);
    // Going through long sign-extends a negative code before it becomes unsigned, so it turns into
    // a huge style number rather than a small valid one.
    EXPECT_EQ(SetDashLineStyle(&gc_, static_cast<unsigned long>(long(code)), 1), 0);
    EXPECT_EQ(Count(Kind::kSetLineDash), dashes);
    tagPDPptLineFormat f = Plain(1, code);
    EXPECT_EQ(SetLineFormat(&gc_, &f), 1);
    EXPECT_EQ(DashOf(Last(Kind::kSetLineDash)), std::vector<double>{0}) << code;
  }
}

TEST(DashDataTest, ListsVariantAndRefusals) {
  unsigned long* lengths = nullptr;
  unsigned long count = 0;
  // Starts at a value the function does not hand out here, so the check for 0 proves that it was
  // written.
  int variant = 7;
  EXPECT_EQ(GetDashLineStyleData(1, 5, &lengths, &count, &variant), 1);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(lengths, nullptr);
  EXPECT_EQ(variant, 0);

  // The two styles differ only in the variant, so a caller that needs to tell them apart has to
  // look at it. The list is allocated for the caller, who must release it with PDFreeMem.
  for (unsigned long style : {2ul, 3ul}) {
    ASSERT_EQ(GetDashLineStyleData(style, 5, &lengths, &count, &variant), 1);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(lengths[0], 5u);
    EXPECT_EQ(lengths[1], 5u);
    EXPECT_EQ(variant, style == 3 ? 1 : 0);
    PDFreeMem(lengths);
  }
  ASSERT_EQ(GetDashLineStyleData(6, 3, &lengths, &count, &variant), 1);
  EXPECT_EQ(std::vector<unsigned long>(lengths, lengths + count),
            (std::vector<unsigned long>{24, 9, 3, 9, 3, 9}));
  PDFreeMem(lengths);

  for (unsigned long style : {0ul, 9ul}) {
    // Only a marker address to compare with; it is not read through. On refusal the list and the
    // count keep their old values while the variant is still set to 0, so callers must test the
    // result before using or freeing the list.
    unsigned long* untouched = reinterpret_cast<unsigned long*>(&count);
    lengths = untouched;
    count = 77;
    variant = 1;
    EXPECT_EQ(GetDashLineStyleData(style, 5, &lengths, &count, &variant), 0);
    EXPECT_EQ(lengths, untouched);
    EXPECT_EQ(count, 77u);
    EXPECT_EQ(variant, 0);
  }
}

TEST(OffsetDirectionTest, ByTheSegmentsDirection) {
  // With side 0 the answer follows x: going from 10 to 20 gives 1, from 10 to 0 gives 0. With side
  // 1 it follows y in the same way, with 10 to 20 giving 1.
  const struct {
    tagPOINT to;
    unsigned char side;
    int expected;
  } cases[] = {{{20, 5}, 0, 1}, {{0, 5}, 0, 0}, {{10, 0}, 1, 0}, {{10, 20}, 1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(CalculateOffsetDirection({10, 10}, c.to, c.side), c.expected) << c.to.x << "," << c.to.y;
}

// ---- arrowheads ------------------------------------------------------------

// Filled outlines close back on their first point.
Figure Closed(Figure f) {
  f.push_back(f.front());
  return f;
}

TEST_F(LineTest, ArrowheadOutlinesOnAHorizontalLine) {
  const tagPOINT b{0, 50}, t{100, 50};
  // For kinds 2 to 6 the size is the line width times a class factor: 2, about 2.6667 or 5 for
  // classes 1, 2 and 3. Width 3 with length class 3 reaches 15 back, to x = 85, and width class 2
  // spans 8, from 46 to 54. From kind 7 on, the last argument is the size itself. Kind 5 is
  // centred on the tip, 96 to 104.
  const struct {
    unsigned long kind, w, lengthClass, widthClass;
    Figure outline;
  } cases[] = {
      {2, 3, 1, 1, {{94, 47}, {94, 53}, {100, 50}}},
      {2, 3, 3, 2, {{85, 46}, {85, 54}, {100, 50}}},
      {2, 6, 2, 1, {{84, 44}, {84, 56}, {100, 50}}},  // D = r(16.0002)
      {4, 3, 2, 2, {{92, 46}, {95, 50}, {92, 54}, {100, 50}}},
      {5, 4, 1, 3, {{96, 50}, {100, 60}, {104, 50}, {100, 40}}},
      // Extended kinds, size A = 30 (h = 15): D = 1.5A, 1.0A, 2.65A, 0.8A.
      {7, 1, 0, 30, {{55, 35}, {55, 65}, {100, 50}}},
      {8, 1, 0, 30, {{70, 35}, {70, 65}, {100, 65}, {100, 35}}},
      {9, 1, 0, 30, {{21, 35}, {21, 65}, {100, 50}}},  // D = 79.5 truncated
      {13, 1, 0, 30, {{76, 35}, {76, 65}, {100, 50}}},
      {10, 1, 0, 20, {{98, 40}, {98, 60}, {100, 60}, {100, 40}}},
      {17, 1, 0, 10, {{90, 50}, {95, 55}, {100, 50}, {95, 45}}},
  };
  for (const auto& c : cases) {
    rec_.Clear();
    ASSERT_EQ(StrokeWindowsArrowhead(&gc_, b, t, c.w, nullptr, c.kind, c.lengthClass, c.widthClass), 1);
    const auto fills = Paths(Kind::kFillPath);
    ASSERT_EQ(fills.size(), 1u) << c.kind;
    EXPECT_EQ(fills[0], Closed(c.outline)) << c.kind;
    // The same outline must be stroked after filling, since the path does not survive the fill.
    EXPECT_EQ(Paths(Kind::kStrokePath), fills) << c.kind;
  }
}

TEST_F(LineTest, DoubleTriangleDrawsItsSecondTriangleSevenBack) {
  // Size 10 puts the first triangle between 90 and 100. The second is the same outline moved by 7,
  // so its tip at 93 reaches 3 into the first one.
  ASSERT_EQ(StrokeWindowsArrowhead(&gc_, {0, 50}, {100, 50}, 1, nullptr, 11, 0, 10), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0], Closed({{90, 45}, {90, 55}, {100, 50}}));
  EXPECT_EQ(fills[1], Closed({{83, 45}, {83, 55}, {93, 50}}));
}

TEST_F(LineTest, RoundedTriangleHasTwentyThreePoints) {
  ASSERT_EQ(StrokeWindowsArrowhead(&gc_, {0, 50}, {100, 50}, 1, nullptr, 12, 0, 10), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  // Twenty-three corner points plus the return to the first. With F = (89, 45), the offsets round
  // to 1 and 0, which gives (90, 45).
  ASSERT_EQ(fills[0].size(), 24u);
  // D = 11, E = 10: the first point sits r(0.99), r(0.33) off F = (89, 45).
  EXPECT_EQ(fills[0][0], (Pt{90, 45}));
}

// The curved kinds' length along the line shows in the points that sit at
// its back: kinds 14 and 15 are 2.0A long, kind 18 1.4A.
TEST_F(LineTest, CurvedArrowheadsReachTheirLengthBehindTheTip) {
  const struct {
    unsigned long kind, size;
    size_t points;  // with the closing one
    // Index and expected point, for the few points that depend on the length. For size 31 the
    // length 43.4 rounds to 43 and half the size is cut to 15, so the back corners are (57, 35)
    // and (57, 65).
    std::vector<std::pair<size_t, Pt>> at;
  } cases[] = {
      // D = 60, E = 30: F = (40, 35); P0 = F + (r(3.6), 0); point 6 at r(16.5) behind the tip.
      {14, 30, 25, {{0, {44, 35}}, {6, {83, 50}}}},
      // D = 60, E = 30: F = (40, 35); P0 = F + (r(5.4), r(1.8)).
      {15, 30, 24, {{0, {45, 37}}}},
      // D = 43 (43.4), h = 15: F = (57, 35), H = (57, 65), the back's middle
      // halfway to P1 = (57 + 12, 50).
      {18, 31, 23, {{0, {57, 35}}, {10, {63, 50}}, {20, {57, 65}}, {21, {100, 50}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    rec_.Clear();
    ASSERT_EQ(StrokeWindowsArrowhead(&gc_, {0, 50}, {100, 50}, 1, nullptr, c.kind, 0, c.size), 1);
    const auto fills = Paths(Kind::kFillPath);
    ASSERT_EQ(fills.size(), 1u);
    ASSERT_EQ(fills[0].size(), c.points);
    for (const auto& [i, p] : c.at) EXPECT_EQ(fills[0][i], p) << i;
  }
}

TEST_F(LineTest, ArrowheadTurnsOntoAnUpwardLine) {
  // The horizontal head has its back corners at (-6, -3) and (-6, 3) from the tip; turned upward
  // these become (-3, 6) and (3, 6). The corner order is kept, so the outline is rotated and not
  // mirrored.
  ASSERT_EQ(StrokeWindowsArrowhead(&gc_, {50, 100}, {50, 0}, 3, nullptr, 2, 1, 1), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0], Closed({{47, 6}, {53, 6}, {50, 0}}));
}

TEST_F(LineTest, ArrowheadRestoresStateAndDrawsSolid) {
  ASSERT_EQ(StrokeWindowsArrowhead(&gc_, {0, 0}, {50, 0}, 3, nullptr, 7, 0, 10), 1);
  // The save has to come before the solid dash is set; otherwise the caller's dash would be lost
  // once the head is drawn. The current context is different: it stays set after the call.
  EXPECT_EQ(rec_.ops().front().kind, Kind::kSave);
  EXPECT_EQ(rec_.ops().back().kind, Kind::kRestore);
  EXPECT_EQ(rec_.ops()[1].kind, Kind::kSetLineDash);
  EXPECT_EQ(DashOf(rec_.ops()[1]), std::vector<double>{0});
  EXPECT_EQ(DvGetCurrentGC(), &gc_);
}

TEST_F(LineTest, CircleWithoutDirectionDrawsNothing) {
  // Base and tip coincide, so there is no direction to build the circle along. This counts as
  // success, unlike a refused kind, and the saved state must still be restored on the early way
  // out.
  EXPECT_EQ(StrokeWindowsArrowhead(&gc_, {30, 30}, {30, 30}, 3, nullptr, 16, 0, 10), 1);
  EXPECT_EQ(Count(Kind::kFillPath) + Count(Kind::kStrokePath), 0u);
  EXPECT_EQ(Count(Kind::kSave), Count(Kind::kRestore));
}

TEST_F(LineTest, RefusedKindsAndClassesLeaveTheContextAlone) {
  // Kinds run from 2 to 18, and kinds up to 6 need classes from 1 to 3. Nothing may be recorded,
  // not even a save, so the arguments have to be checked before the context is touched. That is
  // also why the loop needs no clear between rows.
  const struct {
    unsigned long kind, lengthClass, widthClass;
  } cases[] = {{1, 1, 1}, {19, 1, 1}, {3, 4, 1}, {2, 1, 0}, {6, 4, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(StrokeWindowsArrowhead(&gc_, {0, 0}, {10, 0}, 3, nullptr, c.kind, c.lengthClass, c.widthClass), 0);
    EXPECT_TRUE(rec_.ops().empty()) << c.kind;
  }
}

TEST_F(LineTest, OpenArrowDrawsTwoBarbsAndThreeDots) {
  ASSERT_EQ(StrokeWindowsArrowhead(&gc_, {0, 50}, {100, 50}, 1, nullptr, 3, 1, 1), 1);
  // Five fills are the two barbs and the three dots. Each dot is an ellipse of four curves drawn
  // twice, which makes 24 curves.
  EXPECT_EQ(Count(Kind::kFillPath), 5u);
  EXPECT_EQ(Count(Kind::kCurveTo), 3u * 4u * 2u);  // three ellipses, filled and stroked
}

// Ovals keep their box upright whatever the line's direction; in twips the
// box corners become pixels, polygons are drawn as given.
TEST_F(LineTest, OvalBoxIsUprightAndConvertedFromTwips) {
  // Width 4 gives 8 for length class 1 and 20 for width class 3. The length stays on the x axis
  // although the line runs vertically, so the box is 8 wide and 20 high. The path starts at the
  // middle of the right side.
  ASSERT_EQ(StrokeWindowsArrowhead(&gc_, {50, 100}, {50, 0}, 4, nullptr, 6, 1, 3), 1);
  auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0][0], (Pt{54, 0}));  // box (46, -10)-(54, 10)
  EXPECT_EQ(rec_.OpsOfKind(Kind::kCurveTo)[0].points[2], (platform::gfx::Point{50, 10}));

  gc_.SetMapMode(GraphicContext::kMapTwips);
  rec_.Clear();
  // Fifteen twips make one pixel: the right edge 1515 becomes 101 and the centre 1500 becomes 100.
  // The triangle drawn afterwards keeps its twip values.
  ASSERT_EQ(StrokeWindowsArrowhead(&gc_, {0, 1500}, {1500, 1500}, 15, nullptr, 6, 1, 1), 1);
  fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0][0], (Pt{101, 100}));  // (1485, 1485)-(1515, 1515) in pixels
  rec_.Clear();
  ASSERT_EQ(StrokeWindowsArrowhead(&gc_, {0, 1500}, {1500, 1500}, 3, nullptr, 2, 1, 1), 1);
  EXPECT_EQ(Paths(Kind::kFillPath)[0], Closed({{1494, 1497}, {1494, 1503}, {1500, 1500}}));
}

TEST_F(LineTest, EllipseBoxesStayThirtyTwoBit) {
  // An oval beyond the 16-bit range keeps its place.
  ASSERT_EQ(StrokeWindowsArrowhead(&gc_, {0, 0}, {40000, 0}, 4, nullptr, 6, 1, 1), 1);
  const auto moves = rec_.OpsOfKind(Kind::kMoveTo);
  ASSERT_FALSE(moves.empty());
  // Width 4 and class 1 give a box 8 wide around the tip, so its right edge is at 40000 + 4. A
  // coordinate cut to 16 bits would land far away from it.
  EXPECT_EQ(moves[0].points[0].x, 40004);
}

// ---- entry points ----------------------------------------------------------

// Device coordinates past the 16-bit range reach the context as they are.
TEST_F(LineTest, LargeCoordinatesAreNotCut) {
  {
    tagPOINT pts[2] = {{0, 0}, {40000, 0}};
    tagPDPptLineFormat f = Plain(1);
    ASSERT_EQ(StrokeWindowsLine(&gc_, pts, 2, &f, 0), 1);
    EXPECT_EQ(Paths(Kind::kStrokePath).back().back(), (Pt{40000, 0}));
  }
  {
    rec_.Clear();
    tagPOINT pts[2] = {{0, 0}, {40000, 0}};
    tagPDPptLineFormat f = Patterned(1, 4);
    ASSERT_EQ(StrokeWindowsLine(&gc_, pts, 2, &f, 0), 1);
    // A single band of width 4 lies 2 to either side of the line, so its upper edge is at y = -2
    // for the full length.
    EXPECT_EQ(Paths(Kind::kFillPath).back()[1], (Pt{40000, -2}));
  }
  {
    rec_.Clear();
    tagPOINT pts[2] = {{0, 0}, {40000, 0}};
    tagPDPptLineFormatEx f = CustomDash(1, 39990, 0, 0, 5);
    ASSERT_EQ(StrokeWindowsLineEx(&gc_, pts, 2, &f, 0), 1);
    EXPECT_EQ(Paths(Kind::kStrokePath).front().back(), (Pt{39990, 0}));
  }
  // The segment function takes no context argument and draws into the current one, so it has to be
  // set before the call.
  DvSetCurrentGC(&gc_);
  rec_.Clear();
  ASSERT_EQ(MacSingleLineFromTo({0, 0}, {40000, 0}, 1, 1), 1);
  EXPECT_EQ(rec_.ops()[1].points[0].x, 40000);
}

TEST_F(LineTest, ResetClearsSharedState) {
  tagPOINT pts[2] = {{0, 0}, {100, 0}};
  tagPDPptLineFormat f = Patterned(1, 4);
  // This call leaves a pen of style 5 and a brush of kind 2, as another test checks, so the zeros
  // below can only come from the reset.
  ASSERT_EQ(StrokeWindows9xPatternedLine(&gc_, pts, 2, &f, 0), 1);
  ResetLineStateForTesting();
  EXPECT_EQ(DvGetCurrentGC(), nullptr);
  EXPECT_EQ(DvGetPen()->style, 0u);
  EXPECT_EQ(DvGetBrush()->kind, 0u);
}

TEST_F(LineTest, WidthLimitsOfThePlainEntry) {
  const struct {
    float width;
    int result;
    float stored;
  } cases[] = {{0.5f, 1, 1.0f}, {-0.5f, 1, 1.0f}, {-1, 0, -1}, {1585, 0, 1585}, {1584, 1, 1584}};
  for (const auto& c : cases) {
    rec_.Clear();
    tagPOINT pts[2] = {{0, 0}, {100, 0}};
    tagPDPptLineFormat f = Plain(c.width);
    EXPECT_EQ(StrokeWindowsLine(&gc_, pts, 2, &f, 0), c.result) << c.width;
    EXPECT_EQ(f.width, c.stored);
    EXPECT_EQ(Count(Kind::kStrokePath), c.result == 1 ? 1u : 0u) << c.width;
  }
  tagPOINT pts[1] = {{0, 0}};
  EXPECT_EQ(StrokeWindowsLine(&gc_, nullptr, 1, nullptr, 0), 0);
  // A single point answers 1 even with a null format, so the point count must be looked at before
  // the format is read. Null points are refused.
  EXPECT_EQ(StrokeWindowsLine(&gc_, pts, 1, nullptr, 0), 1);
}

TEST_F(LineTest, NineXStartTriangleShortensTheLine) {
  tagPOINT pts[2] = {{0, 0}, {100, 0}};
  tagPDPptLineFormat f = Plain(2);
  f.startArrowStyle = 2;
  f.startLengthClass = f.startWidthClass = 1;
  ASSERT_EQ(StrokeWindowsLine(&gc_, pts, 2, &f, 0), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  // The head is sized as if the line were 3 wide, which gives a length of 6 and a half height of
  // 3. It points to (0, 0) because the direction runs from the line towards its start.
  EXPECT_EQ(fills[0], Closed({{6, 3}, {6, -3}, {0, 0}}));  // width 3: D = E = 6
  const auto strokes = Paths(Kind::kStrokePath);
  EXPECT_EQ(strokes.back(), (Figure{{2, 0}, {100, 0}}));
  // The plain entry shortens the line in the caller's own array. The line now starts at 2, still
  // underneath the head, so its square end does not stick out at the tip. Pass a copy if the
  // points are needed again.
  EXPECT_EQ(pts[0].x, 2);
}

TEST_F(LineTest, NineXShorteningByKindAndClass) {
  // A kind 4 head of class 3 at width 4 pulls the end in by 12, from 100 to 88. Kinds 3 and 5
  // leave the end alone, and so do classes outside 1 to 3, for which no head is drawn.
  const struct {
    int32_t kind, lengthClass;
    float width;
    int32_t endX;
  } cases[] = {{4, 3, 4, 88}, {5, 1, 4, 100}, {3, 1, 4, 100}, {2, 0, 4, 100}, {2, 7, 4, 100}};
  for (const auto& c : cases) {
    tagPOINT pts[2] = {{0, 0}, {100, 0}};
    tagPDPptLineFormat f = Plain(c.width);
    f.endArrowStyle = c.kind;
    f.endLengthClass = c.lengthClass;
    f.endWidthClass = 1;
    StrokeWindowsLine(&gc_, pts, 2, &f, 0);
    EXPECT_EQ(pts[1].x, c.endX) << c.kind << " class " << c.lengthClass;
  }
}

TEST_F(LineTest, ClosedLineHasNoArrowheads) {
  tagPOINT pts[3] = {{0, 0}, {100, 0}, {50, 50}};
  tagPDPptLineFormat f = Plain(1);
  f.startArrowStyle = f.endArrowStyle = 2;
  f.startLengthClass = f.startWidthClass = f.endLengthClass = f.endWidthClass = 1;
  ASSERT_EQ(StrokeWindowsLine(&gc_, pts, 3, &f, 1), 1);
  EXPECT_EQ(Count(Kind::kFillPath), 0u);
  EXPECT_EQ(Count(Kind::kClosePath), 1u);
  EXPECT_EQ(pts[0].x, 0);
}

// For these kinds the format's class fields change meaning: the length class says whether the head
// is centred on the end point, and the width class holds the size in units. The end arrowhead
// stays off.
tagPDPptLineFormatEx Extended(int32_t kind, int32_t centred, int32_t size) {
  tagPDPptLineFormatEx f{};
  f.line = Plain(1);
  f.line.lineStyle = 6;
  f.line.startArrowStyle = kind;
  f.line.startLengthClass = centred;
  f.line.startWidthClass = size;
  return f;
}

TEST_F(LineTest, ExtendedArrowheadPlacementAndShortening) {
  const struct {
    int32_t kind, centred, size;
    Pt tip, start;
  } cases[] = {
      {7, 0, 10, {0, 0}, {12, 0}},
      {7, 1, 10, {-7, 0}, {5, 0}},
      {10, 0, 20, {0, 0}, {2, 0}},
  };
  for (const auto& c : cases) {
    rec_.Clear();
    tagPOINT pts[2] = {{0, 0}, {200, 0}};
    tagPDPptLineFormatEx f = Extended(c.kind, c.centred, c.size);
    ASSERT_EQ(StrokeWindowsLineEx(&gc_, pts, 2, &f, 0), 1);
    const auto fills = Paths(Kind::kFillPath);
    ASSERT_EQ(fills.size(), 1u);
    // Only the triangle has its tip as the third outline point; the bar has a corner there.
    if (c.kind == 7) {
      EXPECT_EQ(fills[0][2], c.tip) << c.centred;
    }
    const auto strokes = Paths(Kind::kStrokePath);
    EXPECT_EQ(strokes.back().front(), c.start) << c.kind << " " << c.centred;
    EXPECT_EQ(pts[0].x, 0);  // the caller's points stay
  }
  // Not centred: the back corners sit 15 behind the tip, so Q = (12, 0) lies
  // on the line between them and the tip.
  tagPOINT pts[2] = {{0, 0}, {200, 0}};
  tagPDPptLineFormatEx f = Extended(7, 0, 10);
  rec_.Clear();
  StrokeWindowsLineEx(&gc_, pts, 2, &f, 0);
  EXPECT_EQ(Paths(Kind::kFillPath)[0], Closed({{15, 5}, {15, -5}, {0, 0}}));
}

// The bar's direction comes from the point 16 along the line, past the
// corner, while the line is shortened by only 2.
TEST_F(LineTest, ExtendedBarTakesItsDirectionFromThePlacementWalk) {
  tagPOINT pts[3] = {{0, 0}, {10, 0}, {10, 100}};
  tagPDPptLineFormatEx f = Extended(10, 0, 20);
  ASSERT_EQ(StrokeWindowsLineEx(&gc_, pts, 3, &f, 0), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  // The point 16 along the path is (10, 6), so the bar faces along (10, 6) to (0, 0). Half its
  // height of 20 across that direction is about (5, -9), giving two corners at the end point; its
  // thickness of 2 shifts the other two by about (2, 1).
  EXPECT_EQ(fills[0], Closed({{-3, 10}, {7, -8}, {5, -9}, {-5, 9}}));
  EXPECT_EQ(Paths(Kind::kStrokePath).back().front(), (Pt{2, 0}));
}

TEST_F(LineTest, ExtendedEntryRefusals) {
  tagPOINT pts[2] = {{0, 0}, {10, 0}};
  // One format is reused: first it has no line style, then a valid style with a width above the
  // limit, then null points. Each must be refused before anything is recorded.
  tagPDPptLineFormatEx f = Extended(kPptNone, 0, 0);
  f.line.lineStyle = kPptNone;
  EXPECT_EQ(StrokeWindowsLineEx(&gc_, pts, 2, &f, 0), 0);
  f.line.lineStyle = 1;
  f.line.width = 1585;
  EXPECT_EQ(StrokeWindowsLineEx(&gc_, pts, 2, &f, 0), 0);
  EXPECT_EQ(StrokeWindowsLineEx(&gc_, nullptr, 2, &f, 0), 0);
  EXPECT_TRUE(rec_.ops().empty());
}

// Only the x values of each stroke's ends are kept, so this is meant for horizontal lines.
std::vector<std::pair<double, double>> Intervals(const std::vector<Figure>& strokes) {
  std::vector<std::pair<double, double>> out;
  for (const Figure& f : strokes) out.push_back({f.front().x, f.back().x});
  return out;
}

// Dash style 9 selects the dash fields: c1 dashes of length l1, then c2 dashes of length l2, with
// the gap after each one. Both arrowheads are off so that nothing shortens the line.
tagPDPptLineFormatEx CustomDash(long c1, long l1, long c2, long l2, long gap) {
  tagPDPptLineFormatEx f = Extended(kPptNone, 0, 0);
  f.line.endArrowStyle = kPptNone;
  f.line.dashStyle = 9;
  f.dashValue1 = static_cast<int32_t>(c1);
  f.dashLength1 = static_cast<int32_t>(l1);
  f.dashValue2 = static_cast<int32_t>(c2);
  f.dashLength2 = static_cast<int32_t>(l2);
  f.dashLength3 = static_cast<int32_t>(gap);
  return f;
}

TEST_F(LineTest, CustomDashGroups) {
  tagPOINT pts[2] = {{0, 0}, {200, 0}};
  tagPDPptLineFormatEx f = CustomDash(2, 10, 1, 30, 5);
  ASSERT_EQ(StrokeWindowsLineEx(&gc_, pts, 2, &f, 0), 1);
  // One round is 10 + 5 + 10 + 5 + 30 + 5 = 65 long, so it repeats at 65, 130 and 195. The last
  // dash is cut at the end of the line, from 195 to 200.
  const std::vector<std::pair<double, double>> expected = {
      {0, 10}, {15, 25}, {30, 60}, {65, 75}, {80, 90}, {95, 125}, {130, 140}, {145, 155}, {160, 190}, {195, 200}};
  EXPECT_EQ(Intervals(Paths(Kind::kStrokePath)), expected);
}

TEST_F(LineTest, CustomDashModesAndCorners) {
  {
    // Both counts 0: dashes of the second length; the line ends in a gap.
    tagPOINT pts[2] = {{0, 0}, {50, 0}};
    tagPDPptLineFormatEx f = CustomDash(0, 10, 0, 20, 5);
    StrokeWindowsLineEx(&gc_, pts, 2, &f, 0);
    // Each dash and gap take 25 together, so the gap that starts at 45 reaches the end at 50 and
    // no empty dash may follow.
    EXPECT_EQ(Intervals(Paths(Kind::kStrokePath)),
              (std::vector<std::pair<double, double>>{{0, 20}, {25, 45}}));
  }
  {
    // A dash runs through a corner as one stroke.
    rec_.Clear();
    tagPOINT pts[3] = {{0, 0}, {10, 0}, {10, 10}};
    tagPDPptLineFormatEx f = CustomDash(1, 15, 0, 0, 100);
    StrokeWindowsLineEx(&gc_, pts, 3, &f, 0);
    const auto strokes = Paths(Kind::kStrokePath);
    ASSERT_EQ(strokes.size(), 1u);
    // The first side uses up 10 of the 15, and the remaining 5 go down the second side. The corner
    // is kept as a point of the same stroke so that the line is joined there.
    EXPECT_EQ(strokes[0], (Figure{{0, 0}, {10, 0}, {10, 5}}));
  }
  {
    // A dash that ends on a corner ends there.
    rec_.Clear();
    tagPOINT pts[3] = {{0, 0}, {10, 0}, {10, 10}};
    tagPDPptLineFormatEx f = CustomDash(1, 10, 0, 0, 100);
    StrokeWindowsLineEx(&gc_, pts, 3, &f, 0);
    const auto strokes = Paths(Kind::kStrokePath);
    ASSERT_EQ(strokes.size(), 1u);
    // No zero-length piece may be added on the second side, as it would show up as an extra point
    // at the corner.
    EXPECT_EQ(strokes[0], (Figure{{0, 0}, {10, 0}}));
  }
  {
    // Closed: the pattern runs on across the closing side.
    rec_.Clear();
    tagPOINT pts[3] = {{0, 0}, {30, 0}, {30, 40}};
    tagPDPptLineFormatEx f = CustomDash(1, 45, 0, 0, 200);
    StrokeWindowsLineEx(&gc_, pts, 3, &f, 1);
    const auto strokes = Paths(Kind::kStrokePath);
    ASSERT_EQ(strokes.size(), 1u);
    // 30 along the first side and 15 down the second make 45. The gap of 200 then covers the
    // remaining 25 and the closing side of 50, so no second dash appears.
    EXPECT_EQ(strokes[0], (Figure{{0, 0}, {30, 0}, {30, 15}}));
  }
}

// A negative gap counts as 0: the line ends, in dashes of the first length.
TEST_F(LineTest, CustomDashWithNegativeGapEnds) {
  tagPOINT pts[2] = {{0, 0}, {100, 0}};
  tagPDPptLineFormatEx f = CustomDash(1, 10, 0, 0, -50);
  ASSERT_EQ(StrokeWindowsLineEx(&gc_, pts, 2, &f, 0), 1);
  // With the gap taken as 0 the steps are 10 long and 100 needs ten of them. Taken as -50, each
  // step would go back by 40 and the walk could not reach the end.
  EXPECT_EQ(Count(Kind::kStrokePath), 10u);
  f = CustomDash(1, -4, 0, 0, -4);  // a length below 1 counts as 1
  rec_.Clear();
  ASSERT_EQ(StrokeWindowsLineEx(&gc_, pts, 2, &f, 0), 1);
  EXPECT_EQ(Count(Kind::kStrokePath), 100u);
}

TEST_F(LineTest, NTStrokersDrawNothing) {
  // These answer 1 even for null arguments, while the last call shows that StrokeWindowsNTBezier
  // does refuse null points.
  EXPECT_EQ(StrokeWindowsNTLine(nullptr, nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(StrokeWindowsBezierEx(nullptr, nullptr, 0, nullptr, 0, 0, nullptr), 1);
  tagPOINT pts[1] = {{0, 0}};
  tagPDPptLineFormat f = Plain();
  EXPECT_EQ(StrokeWindowsNTBezier(&gc_, pts, 1, &f, 0), 1);
  EXPECT_EQ(StrokeWindowsNTBezier(&gc_, nullptr, 1, &f, 0), 0);
  EXPECT_TRUE(rec_.ops().empty());
}

// ---- patterned lines -------------------------------------------------------

tagPDPptLineFormat Patterned(int32_t style, float width, int32_t pattern) {
  // The dash style is kPptNone on purpose: a patterned line has to be drawn even though the
  // outline strokers take that value to mean no line at all.
  tagPDPptLineFormat f = Plain(width, kPptNone);
  f.lineStyle = style;
  f.pattern = pattern;
  f.backColor = 0xFFFFFF;
  return f;
}

std::vector<double> Ys(const Figure& f) {
  std::vector<double> out;
  for (const Pt& p : f) out.push_back(p.y);
  return out;
}

TEST_F(LineTest, PatternedBandsOfAnOpenLine) {
  tagPOINT pts[2] = {{0, 0}, {100, 0}};
  tagPDPptLineFormat f = Patterned(3, 10);
  ASSERT_EQ(StrokeWindowsLine(&gc_, pts, 2, &f, 0), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 2u);
  // Positive offsets lie on the (dy, -dx) side: above the line.
  EXPECT_EQ(Ys(fills[0]), (std::vector<double>{-5, -5, -3, -3, -5}));
  EXPECT_EQ(Ys(fills[1]), (std::vector<double>{-1, -1, 5, 5, -1}));
  EXPECT_EQ(Count(Kind::kSave), Count(Kind::kRestore));
}

TEST_F(LineTest, PatternedBandsOfAClosedOutline) {
  tagPOINT pts[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  tagPDPptLineFormat f = Patterned(3, 10);
  ASSERT_EQ(StrokeWindowsLine(&gc_, pts, 4, &f, 1), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 2u);
  ASSERT_EQ(fills[0].size(), 11u);  // 5 + 5 and the closing point
  // Each band of a closed outline is a ring made of two loops of five points. At the top left
  // corner the first ring runs from 9 to 3 outside the outline, and the second from 1 outside to 1
  // inside.
  EXPECT_EQ(fills[0][0], (Pt{-9, -9}));
  EXPECT_EQ(fills[0][5], (Pt{-3, -3}));
  EXPECT_EQ(fills[1][0], (Pt{-1, -1}));
  EXPECT_EQ(fills[1][5], (Pt{1, 1}));
}

TEST_F(LineTest, PatternedLineWithoutPatternCellDoesNothing) {
  // Pattern numbers 0 and 49 have no cell. The arrowhead is set so that a late check would be
  // noticed: the start point must not have moved and the pattern flags must still be 0.
  for (int32_t pattern : {0, 49}) {
    tagPOINT pts[2] = {{0, 0}, {100, 0}};
    tagPDPptLineFormat f = Patterned(1, 4, pattern);
    f.startArrowStyle = 2;
    f.startLengthClass = f.startWidthClass = 1;
    EXPECT_EQ(StrokeWindows9xPatternedLine(&gc_, pts, 2, &f, 0), 0);
    EXPECT_TRUE(rec_.ops().empty());
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(gc_.GetPatternFlags(), 0u);
  }
}

TEST_F(LineTest, PatternedLineLeavesNullPenAndPatternBrush) {
  tagPOINT pts[2] = {{0, 0}, {100, 0}};
  tagPDPptLineFormat f = Patterned(1, 4);
  ASSERT_EQ(StrokeWindows9xPatternedLine(&gc_, pts, 2, &f, 0), 1);
  // This state is left behind on purpose after a successful call, with the pattern number 5
  // showing in the context's flags. Code that draws next has to select its own pen and brush.
  EXPECT_EQ(DvGetPen()->style, 5u);
  EXPECT_EQ(DvGetBrush()->kind, 2u);
  EXPECT_EQ(gc_.GetPatternFlags(), 5u);
  EXPECT_EQ(gc_.GetPenSize().width, 0);
}

TEST_F(LineTest, PatternedStyleOutsideTheLayoutsDrawsArrowheadOnly) {
  tagPOINT pts[2] = {{0, 0}, {100, 0}};
  tagPDPptLineFormat f = Patterned(6, 4);
  f.startArrowStyle = 2;
  f.startLengthClass = f.startWidthClass = 1;
  // Unlike a missing pattern, a style without a band layout is found only after the arrowhead has
  // been drawn. The call answers 0 with one fill already recorded, and the saved state must still
  // be restored.
  EXPECT_EQ(StrokeWindows9xPatternedLine(&gc_, pts, 2, &f, 0), 0);
  EXPECT_EQ(Count(Kind::kFillPath), 1u);
  EXPECT_EQ(Count(Kind::kSave), Count(Kind::kRestore));
}

// ---- dashed Beziers and single segments ----------------------------------

TEST_F(LineTest, WidenedSegmentCorners) {
  DvSetCurrentGC(&gc_);
  ASSERT_EQ(MacSingleLineFromTo({0, 0}, {30, 40}, 10, 1), 1);
  std::vector<Pt> pts;
  for (const auto& op : rec_.ops()) pts.push_back({op.points[0].x, op.points[0].y});
  // The segment is 50 long with direction (0.6, 0.8), so half of width 10 across it is (4, -3).
  // Adding and subtracting that at both ends gives the four corners, and the fifth point returns
  // to the first.
  EXPECT_EQ(pts, (std::vector<Pt>{{-4, 3}, {4, -3}, {34, 37}, {26, 43}, {-4, 3}}));
  rec_.Clear();
  // A segment without length has no direction to widen across and is refused, as is width 0. No op
  // may be recorded for either.
  EXPECT_EQ(MacSingleLineFromTo({5, 5}, {5, 5}, 3, 1), 0);
  EXPECT_EQ(MacSingleLineFromTo({0, 0}, {10, 0}, 0, 1), 0);
  EXPECT_TRUE(rec_.ops().empty());
  // Vertical: the lower end comes up by the width, both move left by half.
  ASSERT_EQ(MacSingleLineFromTo({10, 0}, {10, 50}, 4, 1), 1);
  EXPECT_EQ(rec_.ops()[0].points[0], (platform::gfx::Point{8, 0}));
  EXPECT_EQ(rec_.ops()[1].points[0], (platform::gfx::Point{8, 46}));
}

TEST_F(LineTest, BezierDashCodesWithoutPresetStrokeSolid) {
  // Seven points are two cubic segments that share (40, 0). Code 4 does have a preset and is here
  // for comparison with the three that do not.
  const tagPOINT chain[7] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}, {50, -20}, {70, -20}, {80, 0}};
  for (int32_t code : {0, 9, 128, 4}) {
    rec_.Clear();
    tagPDPptLineFormat f = Plain(3, code);
    f.lineStyle = 2;
    ASSERT_EQ(StrokeWindowsBezier(&gc_, chain, 7, &f, 0, 0, nullptr), 1) << code;
    EXPECT_GE(Count(Kind::kStrokePath), 2u) << code;
    EXPECT_EQ(Count(Kind::kSave), Count(Kind::kRestore));
  }
}

TEST_F(LineTest, BezierWithAPartialSegmentReadsOnlyItsPoints) {
  // The block holds exactly five points, one complete cubic and one left over. Reading a full
  // second segment would run past the allocation, where a memory checker can catch it; a larger
  // array would hide that.
  auto* chain = static_cast<tagPOINT*>(PDAllocMem(5 * sizeof(tagPOINT)));
  const tagPOINT pts[5] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}, {50, 10}};
  std::copy(pts, pts + 5, chain);
  tagPDPptLineFormat f = Plain(1, 1);
  EXPECT_EQ(StrokeWindows9xBezier(&gc_, chain, 5, &f, 0), 1);
  PDFreeMem(chain);
}

TEST_F(LineTest, BezierStyleOutsideTheLayoutsIsRefused) {
  tagPOINT chain[4] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}};
  tagPDPptLineFormat f = Plain(3, 1);
  f.lineStyle = 6;
  EXPECT_EQ(StrokeWindows9xDashBezier(&gc_, chain, 4, &f, 0), 0);
  EXPECT_EQ(Count(Kind::kStrokePath), 0u);
}

TEST_F(LineTest, BezierWidthChecks) {
  const tagPOINT chain[4] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}};
  tagPDPptLineFormat f = Plain(0.6f);
  EXPECT_EQ(StrokeWindowsBezier(&gc_, chain, 4, &f, 0, 0, nullptr), 1);
  EXPECT_EQ(f.width, 1.0f);
  // The limit applies to the width before its fraction is dropped: 1584.5 is refused although its
  // integer part is still allowed.
  f.width = 1584.5f;
  EXPECT_EQ(StrokeWindowsBezier(&gc_, chain, 4, &f, 0, 0, nullptr), 0);
}

TEST_F(LineTest, SingleLineStrokesClosedOutlineHollow) {
  tagPOINT pts[3] = {{0, 0}, {10, 0}, {10, 10}};
  ASSERT_EQ(Dash9xSingleLine(&gc_, pts, 3, 2, 0xFF, nullptr, 1, 0, 1), 1);
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  // The start is repeated twice at the end, so an outline of three points gives five. It is only
  // stroked, and the extended pen keeps the width of 2 after the call.
  EXPECT_EQ(strokes[0], (Figure{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {0, 0}}));
  EXPECT_EQ(Count(Kind::kFillPath), 0u);
  EXPECT_EQ(DvGetExtPen()->width, 2.0f);
  rec_.Clear();
  ASSERT_EQ(Dash9xSingleLine(&gc_, pts, 3, 2, 0xFF, nullptr, 2, 0, 0), 1);
  EXPECT_EQ(Count(Kind::kStrokePath), 0u);
}

// ---- outline strokers ------------------------------------------------------

TEST_F(LineTest, RectangleCornersAndTurn) {
  // The members are ordered top, left, bottom, right, so the first corner is x = 20, y = 10 and
  // the walk goes down the left side first.
  const Rect r{10, 20, 30, 60};
  tagPDPptLineFormat f = Plain(1);
  ASSERT_EQ(StrokeWindowsRectangle(&gc_, r, &f, 0, nullptr), 1);
  EXPECT_EQ(Paths(Kind::kStrokePath).back(), (Figure{{20, 10}, {20, 30}, {60, 30}, {60, 10}}));
  rec_.Clear();
  ASSERT_EQ(StrokeWindowsRectangle(&gc_, r, &f, static_cast<float>(M_PI / 2), nullptr), 1);
  // The turn is about the centre (40, 20). The corner (20, 10) lies at (-20, -10) from it, which
  // becomes (10, -20) and so (50, 0). The corners keep their order.
  EXPECT_EQ(Paths(Kind::kStrokePath).back(), (Figure{{50, 0}, {30, 0}, {30, 40}, {50, 40}}));
}

TEST_F(LineTest, NoLineFormatAnswersOneWithoutDrawing) {
  // A dash style of kPptNone means that the shape has no line. This is success and not an error,
  // but null points or a null format are still refused with 0.
  tagPDPptLineFormat f = Plain(1, kPptNone);
  const tagPOINT pts[2] = {{0, 0}, {10, 0}};
  const Rect r{0, 0, 10, 10};
  EXPECT_EQ(StrokeWindowsPolyline(&gc_, pts, 2, &f, 0, nullptr), 1);
  EXPECT_EQ(StrokeWindowsPolygon(&gc_, pts, 2, &f, 0, nullptr), 1);
  EXPECT_EQ(StrokeWindowsRectangle(&gc_, r, &f, 0, nullptr), 1);
  EXPECT_EQ(StrokeWindowsEllipse(&gc_, r, &f, 0, nullptr), 1);
  EXPECT_EQ(StrokeWindowsArc(&gc_, r, 0, 90, &f, 0, nullptr, 1), 1);
  EXPECT_EQ(StrokeWindowsBezier(&gc_, pts, 2, &f, 0, 0, nullptr), 1);
  EXPECT_TRUE(rec_.ops().empty());
  EXPECT_EQ(StrokeWindowsPolygon(&gc_, nullptr, 2, &f, 0, nullptr), 0);
  EXPECT_EQ(StrokeWindowsEllipse(&gc_, r, static_cast<tagPDPptLineFormat*>(nullptr), 0, nullptr), 0);
}

TEST_F(LineTest, ArcWithoutKeepOrderRunsBackwards) {
  const Rect r{0, 0, 100, 100};
  tagPDPptLineFormat f = Plain(1);
  ASSERT_EQ(StrokeWindowsArc(&gc_, r, 0, 90, &f, 0, nullptr, 1), 1);
  const Figure forward = Paths(Kind::kStrokePath).back();
  rec_.Clear();
  ASSERT_EQ(StrokeWindowsArc(&gc_, r, 0, 90, &f, 0, nullptr, 0), 1);
  const Figure backward = Paths(Kind::kStrokePath).back();
  // Makes sure the arc was flattened into line segments; with two points or fewer the reversed
  // comparison would prove little.
  ASSERT_GT(forward.size(), 2u);
  EXPECT_EQ(Figure(forward.rbegin(), forward.rend()), backward);
  rec_.Clear();
  tagPDPptLineFormatEx ex{};
  ex.line = Plain(1);
  ASSERT_EQ(StrokeWindowsArcEx(&gc_, r, 0, 90, &ex, 0, nullptr), 1);
  EXPECT_EQ(Paths(Kind::kStrokePath).back().front(), forward.front());
}

TEST_F(LineTest, ClosedShapesStrokeTheirWholeOutline) {
  const Rect r{0, 0, 40, 80};
  tagPDPptLineFormat f = Plain(1);
  ASSERT_EQ(StrokeWindowsEllipse(&gc_, r, &f, 0, nullptr), 1);
  ASSERT_EQ(StrokeWindowsChords(&gc_, r, 0, 180, &f, 0, nullptr), 1);
  ASSERT_EQ(StrokeWindowsPies(&gc_, r, 0, 90, &f, 0, nullptr), 1);
  ASSERT_EQ(StrokeWindowsRoundRect(&gc_, r, 10, 10, &f, 0.5f, nullptr), 1);
  EXPECT_EQ(Count(Kind::kStrokePath), 4u);
  EXPECT_EQ(Count(Kind::kClosePath), 4u);
  // Index 2 follows the order of the calls above. The rectangle is 80 wide and 40 high, so its
  // centre is (40, 20), and only the pie passes through it.
  const auto pies = Paths(Kind::kStrokePath)[2];
  EXPECT_NE(std::find(pies.begin(), pies.end(), Pt{40, 20}), pies.end());  // the centre
}

// ---- pixels ----------------------------------------------------------------

TEST(LinePixelsTest, RedLineWithTriangleHead) {
  platform::gfx::BitmapContext bitmap(120, 40, platform::gfx::BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 120, 40}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  tagPOINT pts[2] = {{10, 20}, {100, 20}};
  tagPDPptLineFormat f = Plain(4);
  f.color = 0x0000FF;
  f.endArrowStyle = 2;
  f.endLengthClass = f.endWidthClass = 2;  // D = E = r(4 x 2.6667) = 11
  ASSERT_EQ(StrokeWindowsLine(&gc, pts, 2, &f, 0), 1);
  const platform::gfx::Image image = bitmap.ToImage();
  auto red = [&](int x, int y) {
    // The thresholds leave room for blended edge pixels but still reject the empty background,
    // whose alpha is 0.
    const auto p = image.PixelAt(x, y);
    return p.r > 200 && p.g < 60 && p.b < 60 && p.a > 200;
  };
  // A width of 4 around y = 20 covers rows 18 to 21, so rows 15 and 24 stay empty. The head is 11
  // long and starts near x = 89, which is why rows 16 and 23 are red at x = 92.
  EXPECT_TRUE(red(30, 19));
  EXPECT_TRUE(red(30, 20));
  EXPECT_FALSE(red(30, 24));
  EXPECT_FALSE(red(30, 15));
  EXPECT_TRUE(red(92, 16));   // the head is wider than the line
  EXPECT_TRUE(red(92, 23));
  EXPECT_TRUE(red(98, 20));
  EXPECT_FALSE(red(104, 20));
  EXPECT_FALSE(red(5, 20));
  // This test does not use the fixture, so it has to clear the shared state itself before its
  // local context goes away.
  ResetLineStateForTesting();
}

// Every kind on its own cell of a sheet (kept as a PNG beside the test's
// other temporary files): each one paints its cell and stays in it.
TEST(LinePixelsTest, ArrowheadSheet) {
  constexpr int kCell = 40;
  platform::gfx::BitmapContext bitmap(kCell * 17, kCell, platform::gfx::BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, kCell * 17, kCell}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  // The calls below pass no colour, so the heads are painted with what is set on the bitmap here.
  bitmap.SetFillColor({0, 0, 1, 1});
  bitmap.SetStrokeColor({0, 0, 1, 1});
  bitmap.SetLineWidth(1);
  for (unsigned long kind = 2; kind <= 18; ++kind) {
    const int32_t x0 = static_cast<int32_t>((kind - 2) * kCell);
    const tagPOINT from{x0 + 2, 20}, tip{x0 + 32, 20};
    // Kinds up to 6 take a width class and the later ones a size, so the last argument changes
    // from 2 to 10 to keep the heads within their cells.
    ASSERT_EQ(StrokeWindowsArrowhead(&gc, from, tip, 2, nullptr, kind, 2, kind <= 6 ? 2 : 10), 1) << kind;
  }
  const platform::gfx::Image image = bitmap.ToImage();
  image.WritePngFile(::testing::TempDir() + "/pdpptln_arrowheads.png");
  for (int cell = 0; cell < 17; ++cell) {
    int painted = 0;
    for (int y = 0; y < kCell; ++y)
      for (int x = cell * kCell; x < (cell + 1) * kCell; ++x) painted += image.PixelAt(x, y).a > 128;
    EXPECT_GT(painted, 6) << "kind " << cell + 2;
    // The tip is at column 32 of the cell. Column 37 must stay fully transparent, which also holds
    // for the heads that extend past the tip because they are centred on it.
    for (int y = 0; y < kCell; ++y) EXPECT_EQ(image.PixelAt(cell * kCell + 37, y).a, 0) << "kind " << cell + 2;
  }
  ResetLineStateForTesting();
}

}  // namespace
}  // namespace pdpptwin
