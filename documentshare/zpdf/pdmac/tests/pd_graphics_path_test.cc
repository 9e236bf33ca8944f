/*
 * Checks how freeform point records and regions turn into PDOutline values, and how a region read
 * from bytes is drawn. Outlines are compared as text from Describe, in which M, L, C and Z mark a
 * move, a line, a curve and a close. The first tests call the path parsers directly, the next ones
 * pass CPDRegion2 units through CPDDrawing::CreateGdipRegion2, and the last one goes from a stored
 * record through an installed renderer to recorded drawing calls. That renderer is state outside
 * the fixture, so TearDown resets it.
 */
#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"
#include "documentshare/zpdf/pdmac/pd_rendering.h"
#include "documentshare/zpdf/pdmac/tests/pd_render_test_util.h"

namespace {

using namespace pdrendertest;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

// The low half of a type byte picks the kind: 0 starts a subpath, 1 is a line, 3 takes three
// points for a Bezier. A high half of exactly 8 closes the subpath, so 0x81 closes while 0x91 and
// 0xA1 do not. After a close there is no current point: in {0, 1, 1, 0x81, 1} the fifth point, at
// x 40, is dropped.
TEST(GraphicsPathOutlineTest, TypeBytes) {
  const struct {
    const char* name;
    std::vector<unsigned char> types;
    // A result of 1 does not promise content, since starts without a segment give 1 and an empty
    // outline. A result of 0 does not promise an empty outline either.
    int result;
    const char* outline;
  } cases[] = {
      {"one point", {0}, 1, ""},
      {"every byte 0", {0, 0, 0}, 1, ""},
      {"closed after the fourth point", {0, 1, 1, 0x81, 1}, 1, "M0,0 L10,0 L20,0 L30,0 Z"},
      {"one closed cubic segment", {0, 3, 3, 0x83}, 1, "M0,0 C10,0 20,0 30,0 Z"},
      {"two subpaths", {0, 1, 0, 1}, 1, "M0,0 L10,0 M20,0 L30,0"},
      {"0x90 does not close", {0, 1, 0x91}, 1, "M0,0 L10,0 L20,0"},
      {"flag bits play no part", {0, 0x31, 0xA1}, 1, "M0,0 L10,0 L20,0"},
      {"other kinds add nothing", {0, 2, 1}, 1, "M0,0 L20,0"},
      {"a Bezier starting a subpath", {3, 3, 3, 1}, 0, ""},
      {"a Bezier short of two points", {0, 1, 3, 3}, 0, "M0,0 L10,0"},
      {"a line with no current point", {1, 1, 0, 1}, 1, "M20,0 L30,0"},
      {"a later subpath fails, what came before stays", {0, 1, 0, 3}, 0, "M0,0 L10,0 M20,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<platform::gfx::Point> points;
    // Point i lies at x = 10 * i, so a coordinate in the expected text names its point: L30,0 is
    // point 3.
    for (size_t i = 0; i < c.types.size(); ++i) points.push_back({10.0 * i, 0});
    PDOutline path;
    EXPECT_EQ(ParseFreeformPath(path, nullptr, points.data(), c.types.data(), points.size()),
              c.result);
    EXPECT_EQ(Describe(path), c.outline);
  }
  PDOutline path;
  EXPECT_EQ(ParseFreeformPath(path, nullptr, nullptr, nullptr, 0), 0);
}

// A nested freeform: the points from four after the byte 7 up to the byte
// 8 are added on their own, then the whole record again (whose first
// points now continue from the current point).
TEST(GraphicsPathOutlineTest, NestedFreeformTwice) {
  std::unique_ptr<CPDGraphicsPath> record(MakePath(
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {50, 0}, {60, 0}, {70, 0}},
      {7, 1, 1, 1, 1, 0, 1, 8}));
  PDOutline path;
  EXPECT_EQ(CreateGdipGraphicsPath(path, nullptr, record.get()), 1);
  // The nested pass gives M50,0 L60,0. The whole pass then finds (60, 0) as current point, so the
  // four line bytes that would otherwise be dropped become L1,0 to L4,0. The bytes 7 and 8 add no
  // element themselves.
  EXPECT_EQ(Describe(path), "M50,0 L60,0 L1,0 L2,0 L3,0 L4,0 M50,0 L60,0");
  // Without point data.
  CPDGraphicsPath empty;
  EXPECT_EQ(CreateGdipGraphicsPath(path, nullptr, &empty), 0);
  EXPECT_EQ(CreateGdipGraphicsPath(path, nullptr, nullptr), 0);
}

CPDRegionUnit* RectsUnit(std::vector<tagPDRect> rects) {
  auto* list = new CPDRects();
  // The vector is a by-value parameter that ends with this call, so the tests rely on the list not
  // pointing into it afterwards.
  list->SetRects(rects.size(), rects.data());
  auto* unit = new CPDRegionUnit();
  unit->SetRects(list);
  return unit;
}

CPDRegionUnit* PathUnit(CPDGraphicsPath* path) {
  auto* unit = new CPDRegionUnit();
  unit->SetPath(path);
  return unit;
}

// Mode 0 starts the outline and 1 replaces it, each adding one extra close at the end, hence "Z
// Z". Modes 2 and 3 append without that extra close and need an outline to append to. Modes 4 and
// 5 change nothing. A rectangle unit appended with 3 contributes just its first rectangle, while
// with 0 it contributes all of them.
TEST(RegionOutlineTest, CombineModes) {
  CPDDrawing drawing(nullptr);
  auto triangle = [] { return MakePath({{0, 0}, {9, 0}, {9, 9}}, {0, 1, 0x81}); };
  const struct {
    const char* name;
    std::vector<std::pair<CPDRegionUnit*, unsigned char>> units;
    const char* outline;  // null: no outline
  } cases[] = {
      {"no units", {}, nullptr},
      {"units without an outline", {{new CPDRegionUnit(), 0}}, nullptr},
      {"three rectangles",
       {{RectsUnit({{0, 0, 1, 1}, {2, 2, 3, 3}, {4, 4, 5, 5}}), 0}},
       "M0,0 L1,0 L1,1 L0,1 Z M2,2 L3,2 L3,3 L2,3 Z M4,4 L5,4 L5,5 L4,5 Z Z"},
      {"intersect replaces",
       {{RectsUnit({{0, 0, 1, 1}, {2, 2, 3, 3}}), 0}, {RectsUnit({{7, 7, 8, 8}}), 1}},
       "M7,7 L8,7 L8,8 L7,8 Z Z"},
      {"union appends a path",
       {{RectsUnit({{0, 0, 1, 1}}), 0}, {PathUnit(triangle()), 2}},
       "M0,0 L1,0 L1,1 L0,1 Z Z M0,0 L9,0 L9,9 Z"},
      {"union of rectangles appends the first only",
       {{RectsUnit({{0, 0, 1, 1}}), 0}, {RectsUnit({{2, 2, 3, 3}, {4, 4, 5, 5}}), 3}},
       "M0,0 L1,0 L1,1 L0,1 Z Z M2,2 L3,2 L3,3 L2,3 Z"},
      {"union before any outline", {{PathUnit(triangle()), 2}}, nullptr},
      {"exclude and complement leave the outline",
       {{RectsUnit({{0, 0, 1, 1}}), 0}, {RectsUnit({{0, 0, 9, 9}}), 4},
        {PathUnit(triangle()), 5}},
       "M0,0 L1,0 L1,1 L0,1 Z Z"},
      {"a path unit", {{PathUnit(triangle()), 0}}, "M0,0 L9,0 L9,9 Z Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDRegion2 region;
    for (const auto& [unit, mode] : c.units) region.AddUnit(unit, mode);
    std::unique_ptr<PDOutline> outline = drawing.CreateGdipRegion2(&region);
    // Both a null pointer and an empty outline count as no outline.
    if (c.outline == nullptr) {
      EXPECT_TRUE(outline == nullptr || outline->empty());
    } else {
      ASSERT_TRUE(outline);
      EXPECT_EQ(Describe(*outline), c.outline);
    }
  }
  EXPECT_EQ(drawing.CreateGdipRegion2(nullptr), nullptr);
}

// Every rectangle of a long unit is taken, not only the first 65,535.
TEST(RegionOutlineTest, LongRectangleUnit) {
  std::vector<tagPDRect> rects(70000);
  for (size_t i = 0; i < rects.size(); ++i) {
    const auto v = static_cast<int32_t>(i);
    rects[i] = {v, 0, v + 1, 1};
  }
  CPDRegion2 region;
  region.AddUnit(RectsUnit(rects), 0);
  CPDDrawing drawing(nullptr);
  std::unique_ptr<PDOutline> outline = drawing.CreateGdipRegion2(&region);
  ASSERT_TRUE(outline);
  // A rectangle gives a move, three lines and a close, and the unit one more close: 70000 * 5 + 1
  // = 350001. The last rectangle's move is element 349995, with x 69999.
  EXPECT_EQ(outline->elements().size(), 70000u * 5 + 1);
  EXPECT_EQ(outline->elements()[69999 * 5].p[0].x, 69999);
}

// Hand-written region record: count 2; a rectangle unit (type 2, one
// rectangle (0, 0)-(30, 30): corner 00 00, size 1E 00) and a path unit
// (type 3, flags 0, three points of types 00 01 81 at (45, 0), (60, 0),
// (60, 15)); then the modes 0 and 2.
constexpr const char* kRegionBody =
    "02 02 01 00 00 1E 00 03 00 03 00 01 81 2D 00 3C 00 3C 0F 00 02";

class RegionRecordTest : public pdgraphicstest::GraphicsTest {
 protected:
  // Runs even when an ASSERT leaves the test body early, so the installed drawing does not carry
  // over into later tests.
  void TearDown() override {
    PDSetGraphicsDrawing(nullptr);
    GraphicsTest::TearDown();
  }
};

TEST_F(RegionRecordTest, FixtureFilledThroughTheRenderer) {
  const pdgraphicstest::Bytes stored = pdgraphicstest::Record(42, kRegionBody);
  auto obj = pdobjtest::ReadByFactory(doc, stored, PDSER_CURRENT);
  ASSERT_TRUE(obj);
  auto* region = dynamic_cast<CPDRegion2*>(obj.get());
  ASSERT_NE(region, nullptr);

  CPDRegion2 made;
  made.SetPDDocument(&doc);
  made.AddUnit(RectsUnit({{0, 0, 30, 30}}), 0);
  made.AddUnit(PathUnit(MakePath({{45, 0}, {60, 0}, {60, 15}}, {0, 1, 0x81})), 2);
  // The same region built in code must write the bytes that were read, which ties both directions
  // of the format to one record.
  EXPECT_EQ(pdobjtest::Write(made, PDSER_CURRENT), stored);

  PDInstallGraphicsRenderer();
  RecordingTarget t;
  auto brush = SolidBrush(Rgba(0, 0, 255));
  {
    CPDRendering rendering(t.handle(), nullptr);
    EXPECT_TRUE(rendering.DrawRegion(0, region, brush.get(), nullptr));
    // Neither this call nor the one without a brush may add a fill, which is why exactly one is
    // expected below.
    EXPECT_FALSE(rendering.DrawRegion(1, region, brush.get(), nullptr));
    EXPECT_FALSE(rendering.DrawRegion(0, region, nullptr, nullptr));
  }
  const auto fills = t.recorder.OpsOfKind(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].color, platform::gfx::Color(0, 0, 1, 1));
  const auto moves = t.recorder.OpsOfKind(Kind::kMoveTo);
  const auto lines = t.recorder.OpsOfKind(Kind::kLineTo);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].points[0], (platform::gfx::Point{0, 0}));
  EXPECT_EQ(moves[1].points[0], (platform::gfx::Point{45, 0}));
  // The rectangle gives three lines and the triangle two, as closes are separate ops. So lines[1]
  // ends at the rectangle's far corner and lines[4] at the triangle's last point.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1].points[0], (platform::gfx::Point{30, 30}));
  EXPECT_EQ(lines[4].points[0], (platform::gfx::Point{60, 15}));
  // Record units: the fill ran at 1/15 of a device pixel.
  EXPECT_NEAR(fills[0].transform.a, 1.0 / 15, 1e-6);
}

}  // namespace
