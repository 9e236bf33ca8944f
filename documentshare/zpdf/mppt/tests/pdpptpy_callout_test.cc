/*
 * Draws callouts and captions into a recording context and checks which boxes and leader lines
 * come out, in what order and in what colour. A painter gets one flat array of leader points and a
 * list of counts that cuts it into polylines; the tests cut the same array the same way to get the
 * expected points. Recorded paths are rebuilt with a flag for green, the shadow colour, which
 * tells shadow from body. Between paints the recorder's contents are replaced while the object
 * stays in place, because the graphic context keeps its address.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

// Kind 1 fills the box and kind 5 leaves it unfilled. The rest is zeroed, so nothing else in the
// record varies between tests.
tagPDPptFillFormat FillOf(int kind) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  f.kind = kind;
  f.color.color = 0x0000FF;  // red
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
// With type kPptNone the shadow is described by its offset alone; a test that wants a preset sets
// type afterwards. Green differs from the red fill and the black line, so shadow paint can be
// recognised.
tagPDPptShadowFormat Offset(float dx, float dy) {
  tagPDPptShadowFormat s;
  std::memset(&s, 0, sizeof s);
  s.type = kPptNone;
  s.offsetX = dx, s.offsetY = dy;
  s.color = 0x00FF00;  // green
  return s;
}

// Nine points, (100 + 10i, 200 + i).
std::vector<tagPOINT> Leaders() {
  std::vector<tagPOINT> p;
  for (int i = 0; i < 9; ++i) p.push_back({100 + 10 * i, 200 + i});
  return p;
}
// The n points starting at from, which must lie within p: Of(p, 5, 4) takes points 5 to 8, the
// last of the nine.
Pts Of(const std::vector<tagPOINT>& p, size_t from, size_t n) {
  Pts out;
  for (size_t i = from; i < from + n; ++i) out.push_back({p[i].x, p[i].y});
  return out;
}

class CalloutTest : public ::testing::Test {
 protected:
  // The page reaches x = 50000 so that the box placed at 40000 still lies on it.
  CalloutTest() : gc_(&rec_, PDFloatRect{-1000, -1000, 50000, 4000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  void TearDown() override {
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  struct Drawn {
    Kind kind;
    bool green;
    Pts pts;
  };
  // Fills and strokes in the order they were painted, which lets a test check that shadows come
  // before the body.
  std::vector<Drawn> All() const {
    std::vector<Drawn> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
        const auto p = op.transform.Apply(op.points[0]);
        current.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
      }
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) {
        // Both limits are needed: red alone fails on g, and a light colour such as white fails on
        // r.
        out.push_back({op.kind, op.color.g > 0.9 && op.color.r < 0.1, current});
        current.clear();
      }
    }
    return out;
  }
  std::vector<Pts> Strokes() const {
    std::vector<Pts> out;
    for (const Drawn& d : All())
      if (d.kind == Kind::kStrokePath) out.push_back(d.pts);
    return out;
  }
  // Counts every fill, whether of a box, a shadow or an arrowhead, so tests that look for
  // arrowheads subtract a count taken without them.
  size_t Fills() const {
    size_t n = 0;
    for (const Drawn& d : All()) n += d.kind == Kind::kFillPath;
    return n;
  }
  int Border(tagPOINT* p, const uint32_t* counts, uint32_t number, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
             tagPDPptShadowFormat* shadow = nullptr) {
    // Assigned in place: gc_ goes on writing to the same object, now empty.
    rec_ = RecordingContext();
    return WindowsPlayBorderCallout(&gc_, p, counts, number, 0, kCentre, kOrigin, kSize, 0, 0, fill, line, shadow,
                                    nullptr);
  }

  // The centre has to agree with the other two: 0 + 100 / 2 = 50 and 0 + 50 / 2 = 25.
  static constexpr tagPOINT kOrigin{0, 0}, kCentre{50, 25};
  static constexpr tagSIZE kSize{100, 50};
  RecordingContext rec_;
  GraphicContext gc_;
};

TEST_F(CalloutTest, EachListBeginsAfterTheOnesBeforeIt) {
  auto p = Leaders();
  tagPDPptFillFormat fill = FillOf(5);
  tagPDPptLineFormat line = Line();
  const uint32_t two[2] = {3, 2};
  EXPECT_EQ(Border(p.data(), two, 2, &fill, &line), 1);
  auto s = Strokes();
  ASSERT_EQ(s.size(), 3u);  // box, list 0, list 1
  // The box starts at its origin and runs down first. Its closing edge adds no point, so there are
  // four and not five.
  EXPECT_EQ(s[0], (Pts{{0, 0}, {0, 50}, {100, 50}, {100, 0}}));
  EXPECT_EQ(s[1], Of(p, 0, 3));
  EXPECT_EQ(s[2], Of(p, 3, 2));
  const uint32_t three[3] = {3, 2, 4};
  Border(p.data(), three, 3, &fill, &line);
  s = Strokes();
  ASSERT_EQ(s.size(), 4u);
  // The third list starts at 3 + 2 = 5 and takes the last four points. An offset taken from the
  // previous count alone would start it at 2.
  EXPECT_EQ(s[3], Of(p, 5, 4));
}

TEST_F(CalloutTest, OnlyTheLowEightBitsCountLists) {
  auto p = Leaders();
  tagPDPptFillFormat fill = FillOf(5);
  tagPDPptLineFormat line = Line();
  const uint32_t counts[2] = {3, 2};
  // A number of 0 still paints one list, and 256 has a low byte of 0, so it does the same. The
  // second count goes unused in all three cases.
  for (uint32_t number : {0u, 1u, 256u}) {
    SCOPED_TRACE(number);
    Border(p.data(), counts, number, &fill, &line);
    const auto s = Strokes();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1], Of(p, 0, 3));
  }
}

TEST_F(CalloutTest, CountsPastAThirtyTwoBitIndexPaintNothing) {
  auto p = Leaders();
  tagPDPptFillFormat fill = FillOf(1);
  tagPDPptLineFormat line = Line();
  // In 32 bits 3 + 0xFFFFFFFF wraps to 2, so the third list would start at point 2, inside the
  // first one.
  const uint32_t counts[3] = {3, 0xFFFFFFFFu, 2};
  EXPECT_EQ(Border(p.data(), counts, 3, &fill, &line), 1);
  // The fill is solid, so a box would show up here. Its absence means the counts are checked
  // before anything is painted, and the call still answers 1.
  EXPECT_TRUE(rec_.OpsOfKind(Kind::kFillPath).empty());
  EXPECT_TRUE(rec_.OpsOfKind(Kind::kStrokePath).empty());
}

TEST_F(CalloutTest, PlainCalloutArrowOnTheLeaderOnlyAndTheLineRecordKept) {
  auto p = Leaders();
  tagPDPptFillFormat fill = FillOf(5);
  tagPDPptLineFormat line = Line();
  line.endArrowStyle = 2;
  line.endLengthClass = line.endWidthClass = 2;
  const uint32_t counts[2] = {3, 2};
  // Without arrowheads: no fills at all (the box is unfilled).
  tagPDPptLineFormat bare = Line();
  Border(p.data(), counts, 2, &fill, &bare);
  const size_t plainFills = Fills();
  Border(p.data(), counts, 2, &fill, &line);
  // Taken as a difference because one arrowhead may need more than one fill.
  const size_t oneArrow = Fills() - plainFills;
  EXPECT_GE(oneArrow, 1u);
  // One list is painted without the arrowhead, yet the caller's record must come back unchanged,
  // or a second paint would lose it.
  EXPECT_EQ(line.endArrowStyle, 2);
  EXPECT_EQ(line.startArrowStyle, kPptNone);
  // Painting again gives the same: the record still has its arrowhead.
  Border(p.data(), counts, 2, &fill, &line);
  EXPECT_EQ(Fills() - plainFills, oneArrow);
  // The Ex form draws it on both lists.
  tagPDPptLineFormatEx ex{};
  ex.line = line;
  rec_ = RecordingContext();
  WindowsPlayBorderCalloutEx(&gc_, p.data(), counts, 2, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &ex, nullptr, nullptr);
  // Two lists, each with its arrowhead, give exactly twice the extra fills of the plain form.
  EXPECT_EQ(Fills() - plainFills, 2 * oneArrow);
}

TEST_F(CalloutTest, CaptionShadowCopiesMoveByTheTruncatedOffset) {
  auto p = Leaders();
  tagPDPptFillFormat fill = FillOf(5);
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat shadow = Offset(3.7f, 0);
  const uint32_t counts[2] = {3, 2};
  rec_ = RecordingContext();
  EXPECT_EQ(WindowsPlayBorderCaption(&gc_, p.data(), counts, 2, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, &shadow,
                                     nullptr),
            1);
  const auto all = All();
  // The copies come first so that the box and the real leaders cover them: indices 0 and 1 are
  // shadow, 2 is the box, 3 and 4 the lists.
  ASSERT_EQ(all.size(), 5u);  // two copies, box, two lists
  Pts moved0 = Of(p, 0, 3), moved1 = Of(p, 3, 2);
  // An offset of 3.7 is cut to 3, where rounding would give 4, so the first point moves from x =
  // 100 to 103.
  for (auto& q : moved0) q.first += 3;
  for (auto& q : moved1) q.first += 3;
  EXPECT_TRUE(all[0].green);
  EXPECT_EQ(all[0].pts, moved0);
  EXPECT_TRUE(all[1].green);
  EXPECT_EQ(all[1].pts, moved1);
  EXPECT_FALSE(all[3].green);
  EXPECT_EQ(all[3].pts, Of(p, 0, 3));
  EXPECT_EQ(p[0].x, 100);  // the caller's points stay
  // The copies are stroked in green, but that colour must not stay behind in the caller's line
  // record.
  EXPECT_EQ(line.color, 0u);
  // No offset: no copies.
  shadow = Offset(0, 0);
  rec_ = RecordingContext();
  WindowsPlayBorderCaption(&gc_, p.data(), counts, 2, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, &shadow, nullptr);
  EXPECT_EQ(All().size(), 3u);
}

TEST_F(CalloutTest, NoBorderUnfilledPaintsTheLeadersOnly) {
  auto p = Leaders();
  tagPDPptFillFormat fill = FillOf(5);
  tagPDPptLineFormat line = Line();
  const uint32_t counts[2] = {3, 2};
  rec_ = RecordingContext();
  WindowsPlayNoBorderCallout(&gc_, p.data(), counts, 2, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr,
                             nullptr);
  EXPECT_EQ(Fills(), 0u);
  const auto s = Strokes();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], Of(p, 0, 3));
  // Filled: the box is filled and not stroked.
  fill = FillOf(1);
  rec_ = RecordingContext();
  WindowsPlayNoBorderCallout(&gc_, p.data(), counts, 2, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr,
                             nullptr);
  EXPECT_EQ(Fills(), 1u);
  // Still just the two leaders: filling the box does not bring back its border.
  EXPECT_EQ(Strokes().size(), 2u);
}

TEST_F(CalloutTest, BoxFarFromTheOriginKeepsItsEdges) {
  auto p = Leaders();
  tagPDPptFillFormat fill = FillOf(5);
  tagPDPptLineFormat line = Line();
  const uint32_t counts[1] = {2};
  rec_ = RecordingContext();
  const tagPOINT origin{40000, 100}, centre{40050, 125};
  WindowsPlayBorderCallout(&gc_, p.data(), counts, 1, 0, centre, origin, kSize, 0, 0, &fill, &line, nullptr, nullptr);
  auto s = Strokes();
  ASSERT_EQ(s.size(), 2u);
  // The right edge is 40000 + 100 = 40100. These values exceed 32767, so a box kept in 16 signed
  // bits would lose them.
  EXPECT_EQ(s[0], (Pts{{40000, 100}, {40000, 150}, {40100, 150}, {40100, 100}}));
  // The rounded caption's box too.
  rec_ = RecordingContext();
  WindowsPlayRoundedCaption(&gc_, p.data(), counts, 1, 10, 10, 0, centre, origin, kSize, 0, 0, &fill, &line, nullptr,
                            nullptr);
  s = Strokes();
  ASSERT_EQ(s.size(), 2u);
  // Start values beyond any coordinate used here. The rounded corners are flattened into many
  // points, so only the leftmost and rightmost are compared.
  int l = 1 << 30, r = -(1 << 30);
  for (auto [x, y] : s[0]) l = std::min(l, x), r = std::max(r, x);
  EXPECT_EQ(l, 40000);
  EXPECT_EQ(r, 40100);
}

TEST_F(CalloutTest, RoundCaptionWithThreeDPaintsOnlyItsShadow) {
  tagPDPptFillFormat fill = FillOf(1);
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat shadow = Offset(8, 8);
  shadow.type = 1;
  tagPDPptThreeDFormat threeD;
  std::memset(&threeD, 0, sizeof threeD);
  threeD.kind = 1;
  rec_ = RecordingContext();
  EXPECT_EQ(WindowsPlayRoundCaption(&gc_, Rect{0, 0, 50, 100}, 10, 10, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line,
                                    &shadow, &threeD),
            1);
  const auto all = All();
  ASSERT_FALSE(all.empty());
  // The body's fill is red and its line black, so one stray body path would make this fail. The
  // list was checked for being non-empty first, since the loop would pass on nothing.
  for (const auto& d : all) EXPECT_TRUE(d.green);
}

TEST_F(CalloutTest, UndrawnKindsPaintNothing) {
  tagPDPptFillFormat fill = FillOf(1);
  tagPDPptLineFormat line = Line();
  using M = int (*)(GraphicContext*, float, tagPOINT, tagPOINT, tagSIZE, int, int, tagPDPptFillFormat*,
                    tagPDPptLineFormat*, tagPDPptShadowFormat*, tagPDPptThreeDFormat*);
  for (M m :
       {WindowsPlayRoundedRectangularCallout, WindowsPlayOvalCallout, WindowsPlayCloudCallout, WindowsPlayBalloon}) {
    rec_ = RecordingContext();
    EXPECT_EQ(m(&gc_, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr, nullptr), 1);
    // Looks at the whole record, not just fills and strokes, while the call still answers 1 as it
    // does for a painted shape.
    EXPECT_TRUE(rec_.ops().empty());
  }
}

}  // namespace
}  // namespace pdpptwin
