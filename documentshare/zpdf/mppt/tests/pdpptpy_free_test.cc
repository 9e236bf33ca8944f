/*
 * Plays point and type arrays through the WindowsPlayFreeform family and checks what a recording
 * context has taken down, without looking at pixels. The fixture joins the recorder to a graphics
 * context, and its helpers turn the recorded operations back into outlines or into colour names in
 * paint order. The arrays are either plain points with a type for each, or sub-paths framed by a
 * header and an end marker, which the Freeform builder writes. Recorded operations pile up, so the
 * recorder has to be cleared before a second painting is judged on its own.
 */
#include <gtest/gtest.h>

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
using V = std::vector<std::string>;

constexpr tagPOINT kOrigin{0, 0};
constexpr tagSIZE kSize{200, 200};
constexpr tagPOINT kCentre{100, 100};

// Red sits in the low byte of the packed colour: 0x0000FF is reported as "red" by Name, and the
// shadow colour 0xFF0000 as "blue".
tagPDPptFillFormat Solid(uint32_t color) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  f.kind = 1;
  f.color.color = color;
  return f;
}
// The kind switches the fill off; the colour 0 alone would still be a solid black.
tagPDPptFillFormat None() {
  tagPDPptFillFormat f = Solid(0);
  f.kind = kPptNone;
  return f;
}
// The colour stays 0 from the value initialisation, which is why the tests expect strokes named
// "black".
tagPDPptLineFormat Line() {
  tagPDPptLineFormat l{};
  l.dashStyle = 1;
  l.lineStyle = 1;
  l.pattern = kPptNone;
  l.width = 1;
  l.startArrowStyle = l.endArrowStyle = kPptNone;
  return l;
}
// The dash style alone switches the line off; the width stays 1.
tagPDPptLineFormat NoLine() {
  tagPDPptLineFormat l = Line();
  l.dashStyle = kPptNone;
  return l;
}

// Thresholds stand in for equality, so a channel that comes back as 0.996 still counts as full,
// while a half-bright red becomes "other". Anything that is not a fill is called a stroke, so the
// caller has to filter the operations first, as Painted does.
std::string Name(const RecordingContext::Op& op) {
  const auto& c = op.color;
  const std::string colour = c.r > 0.9 && c.g < 0.1 && c.b < 0.1   ? "red"
                             : c.g > 0.9 && c.r < 0.1 && c.b < 0.1 ? "green"
                             : c.b > 0.9 && c.r < 0.1 && c.g < 0.1 ? "blue"
                             : c.r < 0.1 && c.g < 0.1 && c.b < 0.1 ? "black"
                                                                   : "other";
  return std::string(op.kind == Kind::kFillPath ? "fill " : "stroke ") + colour;
}

Pts Of(const tagPOINT* p, unsigned long n) {
  Pts out;
  for (unsigned long i = 0; i < n; ++i) out.push_back({p[i].x, p[i].y});
  return out;
}

class FreeformTest : public ::testing::Test {
 protected:
  // In pixel mode the recorded points can be compared one to one with the coordinates passed in.
  FreeformTest() : gc_(&rec_, PDFloatRect{0, 0, 1000, 1000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  // The line state, the fill state and the current context are reached through free functions and
  // so outlast a test. The context must be unset because gc_ goes away with the fixture and the
  // pointer would dangle.
  void TearDown() override {
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  // Paint order is kept, as this is how the tests tell a shadow under the shape from one painted
  // over it.
  V Painted() const {
    V out;
    for (const auto& op : rec_.ops())
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) out.push_back(Name(op));
    return out;
  }
  // Gathers points until a fill or stroke ends the path. A path of the other kind is dropped as
  // well, so its points do not run into the next outline. A move-to starts no new list: the
  // figures of one path come back joined.
  std::vector<Pts> Paths(Kind kind) const {
    std::vector<Pts> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
        // An operation carries the transform that was in force, so it is applied here to get the
        // final position. Rounding to the nearest integer hides noise such as 99.9999.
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
  // The outline the older member fills.
  Pts OlderOutline(std::vector<tagPOINT> pts, std::vector<int32_t> types) {
    // Clearing first makes the single fill expected below belong to this call.
    rec_.Clear();
    tagPDPptFillFormat fill = Solid(0x0000FF);
    tagPDPptLineFormat line = NoLine();
    EXPECT_EQ(WindowsPlayFreeform(&gc_, pts.size(), pts.data(), types.data(), 0, kCentre, kOrigin, kSize, 0, 0, &fill,
                                  &line, nullptr, nullptr),
              1);
    const auto fills = Paths(Kind::kFillPath);
    // Any other number of fills gives an empty list, which fails the callers' size assertions
    // before they index into it.
    return fills.size() == 1 ? fills[0] : Pts{};
  }
  // The points the newer piece member hands out.
  Pts Piece(std::vector<tagPOINT> pts, std::vector<int32_t> types) {
    tagPDPptFillFormat fill = Solid(0x0000FF);
    tagPDPptLineFormat line = Line();
    tagPOINT* out = nullptr;
    unsigned long n = 0;
    PDMutablePath* region = nullptr;
    EXPECT_EQ(WindowsPlayFreeformXML(&gc_, pts.size(), pts.data(), types.data(), 0, kCentre, kOrigin, kSize, 0, 0,
                                     &fill, &line, nullptr, nullptr, &out, &n, &region),
              1);
    // The caller owns both results, but they are released in different ways: the region with
    // delete, the point array with PDFreeMem.
    EXPECT_NE(region, nullptr);
    delete region;
    // The points are copied before their array is freed.
    Pts got = Of(out, n);
    PDFreeMem(out);
    return got;
  }

  // Must stay declared before gc_, whose constructor takes its address: members are built in
  // declaration order and destroyed in reverse.
  RecordingContext rec_;
  GraphicContext gc_;
};

const std::vector<tagPOINT> kFour = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

TEST_F(FreeformTest, OlderCurveThenTheFourthPointAgain) {
  // Two points of type 1 are the controls of a curve that ends on the point after them. That point
  // is then visited again as a vertex of type 0, hence (100, 0) twice.
  const Pts got = OlderOutline(kFour, {0, 1, 1, 0});
  ASSERT_GT(got.size(), 5u);
  EXPECT_EQ(got.front(), (std::pair<int, int>{0, 0}));
  EXPECT_EQ(got[got.size() - 1], (std::pair<int, int>{100, 0}));
  EXPECT_EQ(got[got.size() - 2], (std::pair<int, int>{100, 0}));  // curve end, then the vertex
  // A curve bows out: some point lies well inside x 0..100 at y > 50.
  bool bowed = false;
  // Halfway along, this cubic is at (50, 0.375 * 100 + 0.375 * 100) = (50, 75), inside the window.
  // Neither a straight edge along y = 0 nor the bare corners would put a point there.
  for (const auto& [x, y] : got) bowed = bowed || (x > 20 && x < 80 && y > 60);
  EXPECT_TRUE(bowed);
}

TEST_F(FreeformTest, OlderThreeCurvePointsGoOnAfterTheFourth) {
  std::vector<tagPOINT> five = kFour;
  five.push_back({200, 0});
  // With three points of type 1 in a row the third is the curve's end and is used up by it, so the
  // walk goes on with the fifth point and (100, 0) is not doubled.
  const Pts got = OlderOutline(five, {0, 1, 1, 1, 0});
  ASSERT_GT(got.size(), 3u);
  EXPECT_EQ(got.back(), (std::pair<int, int>{200, 0}));
  EXPECT_EQ(got[got.size() - 2], (std::pair<int, int>{100, 0}));  // the curve's end, once
  EXPECT_NE(got[got.size() - 3], (std::pair<int, int>{100, 0}));
}

TEST_F(FreeformTest, OlderClosingCurveBackToTheFirstPoint) {
  // The last two points are the controls, and the array holds no point after them to end on, so
  // the curve wraps round to the first one.
  const Pts got = OlderOutline(kFour, {0, 0, 2, 1});
  ASSERT_GT(got.size(), 4u);
  EXPECT_EQ(got[1], (std::pair<int, int>{0, 100}));
  EXPECT_EQ(got.back(), (std::pair<int, int>{0, 0}));  // the closing curve ends on the first point
}

TEST_F(FreeformTest, NewerPieceSkipsAndStops) {
  const std::vector<tagPOINT> pts = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  // Type 3 drops its own point, (20, 0), and the walk goes on to (30, 0).
  EXPECT_EQ(Piece(pts, {2, 0, 3, 0}), (Pts{{0, 0}, {10, 0}, {30, 0}}));
  // Type 6 keeps its point and ends the piece, so (30, 0) is not reached.
  EXPECT_EQ(Piece(pts, {2, 0, 6, 0}), (Pts{{0, 0}, {10, 0}, {20, 0}}));
  EXPECT_EQ(Piece(pts, {2, 0, 7, 0}), (Pts{{0, 0}, {10, 0}, {30, 0}}));  // other types are skipped
}

TEST_F(FreeformTest, ExOutlineClosesThePlainOneStaysOpen) {
  std::vector<tagPOINT> tri = {{0, 0}, {100, 0}, {50, 80}};
  const std::vector<int32_t> types = {0, 0, 0};
  tagPDPptFillFormat fill = None();
  tagPDPptLineFormat line = Line();
  WindowsPlayFreeform(&gc_, 3, tri.data(), types.data(), 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr,
                      nullptr);
  ASSERT_EQ(Paths(Kind::kStrokePath).size(), 1u);
  EXPECT_EQ(Paths(Kind::kStrokePath)[0].back(), (std::pair<int, int>{50, 80}));
  rec_.Clear();
  // The same line goes into the larger record, so a different outline must come from the member
  // and not from the style.
  tagPDPptLineFormatEx ex{};
  ex.line = line;
  WindowsPlayFreeformEx(&gc_, 3, tri.data(), types.data(), 0, kCentre, kOrigin, kSize, 0, 0, &fill, &ex, nullptr,
                        nullptr);
  ASSERT_FALSE(Paths(Kind::kStrokePath).empty());
  EXPECT_EQ(Paths(Kind::kStrokePath).back().back(), (std::pair<int, int>{0, 0}));
}

// Two sub-paths of the newer layout, each a square piece: header (7),
// stroke flag, unread entry, fill flag, then the move-to and vertices, and
// the end marker (8).
struct Freeform {
  // Both arrays must keep the same length, because the members take one count for the two.
  std::vector<tagPOINT> points;
  std::vector<int32_t> types;
  // Appends nine entries to each array. Only entries 4 to 7 carry coordinates, a 50 unit square:
  // Sub(1, 1, 100, 100) gives (100, 100), (150, 100), (150, 150), (100, 150).
  void Sub(int stroked, int filled, int x, int y) {
    const int32_t t[] = {7, stroked, 0, filled, 2, 0, 0, 0, 8};
    const tagPOINT p[] = {{}, {}, {}, {}, {x, y}, {x + 50, y}, {x + 50, y + 50}, {x, y + 50}, {}};
    types.insert(types.end(), t, t + 9);
    points.insert(points.end(), p, p + 9);
  }
};

TEST_F(FreeformTest, V2FillsOnlyTheFilledSubPathAndLeavesTheRecords) {
  Freeform f;
  f.Sub(1, 0, 0, 0);
  f.Sub(1, 1, 100, 100);
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  // Copies from before the call show whether a member changed the caller's records while it
  // switched fill or line off for a single sub-path.
  const tagPDPptFillFormat fillBefore = fill;
  const tagPDPptLineFormat lineBefore = line;
  EXPECT_EQ(WindowsPlayFreeformV2(&gc_, f.points.size(), f.points.data(), f.types.data(), 0, kCentre, kOrigin, kSize,
                                  0, 0, &fill, &line, nullptr, nullptr),
            1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  // The start at (100, 100) shows that the one fill belongs to the second sub-path, the one with
  // fill flag 1.
  EXPECT_EQ(fills[0].front(), (std::pair<int, int>{100, 100}));
  // Both pieces stroked once, after the fill.
  EXPECT_EQ(Painted(), (V{"fill red", "stroke black", "stroke black"}));
  EXPECT_EQ(std::memcmp(&fill, &fillBefore, sizeof fill), 0);
  EXPECT_EQ(std::memcmp(&line, &lineBefore, sizeof line), 0);

  rec_.Clear();
  tagPDPptLineFormatEx ex{};
  ex.line = line;
  const tagPDPptLineFormatEx exBefore = ex;
  Freeform g;
  g.Sub(0, 0, 0, 0);
  g.Sub(0, 1, 100, 100);
  EXPECT_EQ(WindowsPlayFreeformExV2(&gc_, g.points.size(), g.points.data(), g.types.data(), 0, kCentre, kOrigin,
                                    kSize, 0, 0, &fill, &ex, nullptr, nullptr),
            1);
  EXPECT_EQ(Painted(), (V{"fill red"}));  // stroke flags 0: no line
  EXPECT_EQ(std::memcmp(&fill, &fillBefore, sizeof fill), 0);
  EXPECT_EQ(std::memcmp(&ex, &exBefore, sizeof ex), 0);
}

TEST_F(FreeformTest, V2StrokeFlagZeroMeansNoStroke) {
  Freeform f;
  // Line() is visible in itself, so a missing stroke can be put down to the stroke flag.
  f.Sub(0, 1, 0, 0);
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  WindowsPlayFreeformV2(&gc_, f.points.size(), f.points.data(), f.types.data(), 0, kCentre, kOrigin, kSize, 0, 0,
                        &fill, &line, nullptr, nullptr);
  EXPECT_EQ(Painted(), (V{"fill red"}));
  rec_.Clear();
  tagPDPptLineFormatEx ex{};
  ex.line = line;
  Freeform g;
  g.Sub(1, 1, 0, 0);
  WindowsPlayFreeformExV2(&gc_, g.points.size(), g.points.data(), g.types.data(), 0, kCentre, kOrigin, kSize, 0, 0,
                          &fill, &ex, nullptr, nullptr);
  EXPECT_EQ(Painted(), (V{"fill red", "stroke black"}));
}

TEST_F(FreeformTest, V2OuterEffectShadowComesFirst) {
  Freeform f;
  f.Sub(0, 1, 0, 0);
  f.Sub(0, 1, 100, 0);
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  tagPDPptShadowFormat s;
  std::memset(&s, 0, sizeof s);
  // Type 255 together with xml.present takes the shadow from the xml part. Its kind then decides
  // the order: 48 paints before the shapes, 49 after them.
  s.type = 255;
  s.xml.present = 1;
  s.xml.kind = 48;
  s.xml.xScale = s.xml.yScale = 1;
  s.xml.distance = 10;
  s.xml.color = 0xFF0000;
  WindowsPlayFreeformV2(&gc_, f.points.size(), f.points.data(), f.types.data(), 0, kCentre, kOrigin, kSize, 0, 0,
                        &fill, &line, &s, nullptr);
  // One blue fill for two sub-paths: the shadow is painted once for the whole freeform.
  EXPECT_EQ(Painted(), (V{"fill blue", "fill red", "fill red"}));
  rec_.Clear();
  s.xml.kind = 49;
  WindowsPlayFreeformV2(&gc_, f.points.size(), f.points.data(), f.types.data(), 0, kCentre, kOrigin, kSize, 0, 0,
                        &fill, &line, &s, nullptr);
  EXPECT_EQ(Painted(), (V{"fill red", "fill red", "fill blue"}));
}

// Entries come from documents: counts, headers and pieces are checked.
TEST_F(FreeformTest, MalformedEntriesAreRefusedOrSkipped) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  tagPDPptLineFormatEx ex{};
  ex.line = line;
  // One entry over the limit, with usable points and types, so the count alone must cause the
  // refusal.
  std::vector<tagPOINT> many(kMaxFreeformEntries + 1, tagPOINT{1, 1});
  std::vector<int32_t> zeros(kMaxFreeformEntries + 1, 0);
  EXPECT_EQ(WindowsPlayFreeformV2(&gc_, many.size(), many.data(), zeros.data(), 0, kCentre, kOrigin, kSize, 0, 0,
                                  &fill, &line, nullptr, nullptr),
            0);
  EXPECT_EQ(WindowsPlayFreeformExV2(&gc_, many.size(), many.data(), zeros.data(), 0, kCentre, kOrigin, kSize, 0, 0,
                                    &fill, &ex, nullptr, nullptr),
            0);
  EXPECT_EQ(WindowsPlayFreeformV2(&gc_, 4, nullptr, zeros.data(), 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line,
                                  nullptr, nullptr),
            0);
  EXPECT_EQ(WindowsPlayFreeform(&gc_, 4, many.data(), nullptr, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line,
                                nullptr, nullptr),
            0);
  // A refused call answers 0 before it records even a path operation. The malformed headers below
  // differ: they are skipped and the call still answers 1.
  EXPECT_TRUE(rec_.ops().empty());

  // A header whose entries would start at its end marker, and one cut
  // short by the marker: no sub-path.
  const int32_t shortTypes[] = {7, 1, 0, 1, 8, 7, 1, 8};
  const tagPOINT shortPts[8] = {};
  EXPECT_EQ(WindowsPlayFreeformV2(&gc_, 8, shortPts, shortTypes, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line,
                                  nullptr, nullptr),
            1);
  EXPECT_TRUE(rec_.ops().empty());

  // A sub-path that does not open with a move-to still makes its piece.
  const int32_t noMove[] = {7, 1, 0, 1, 0, 0, 0, 2, 0, 0, 8};
  const tagPOINT pts[11] = {{}, {}, {}, {}, {0, 0}, {50, 0}, {50, 50}, {100, 100}, {150, 100}, {150, 150}, {}};
  EXPECT_EQ(WindowsPlayFreeformV2(&gc_, 11, pts, noMove, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr,
                                  nullptr),
            1);
  // The move-to splits the entries into two runs, which share one fill and get a stroke each.
  EXPECT_EQ(Painted(), (V{"fill red", "stroke black", "stroke black"}));
  rec_.Clear();
  // Starts past the four header entries; the seven entries from there reach index 10, so the end
  // marker is included.
  pathData p = WindowsPlayPath(&gc_, 7, pts + 4, noMove + 4, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr,
                               nullptr);
  EXPECT_EQ(p.runCount, 2u);
  EXPECT_EQ(Of(p.runs[0].points, p.runs[0].count), (Pts{{0, 0}, {50, 0}, {50, 50}}));
  EXPECT_EQ(p.stroked, 0);
  EXPECT_NE(p.region, nullptr);
  // The runs have to be read before this, since it gives back what p holds.
  ReleasePathData(p);
}

TEST_F(FreeformTest, ThreeDHandsOutNothing) {
  Freeform f;
  f.Sub(1, 1, 0, 0);
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  tagPDPptThreeDFormat threeD{};
  threeD.kind = 1;
  // The call succeeds, yet a sub-path with both flags set leaves neither fill nor stroke.
  EXPECT_EQ(WindowsPlayFreeformV2(&gc_, f.points.size(), f.points.data(), f.types.data(), 0, kCentre, kOrigin, kSize,
                                  0, 0, &fill, &line, nullptr, &threeD),
            1);
  EXPECT_TRUE(Painted().empty());
}

}  // namespace
}  // namespace pdpptwin
