/*
 * Checks callouts with arrows, the rounded balloon and the oval balloon. The balloons take the tip
 * as a fraction of the box measured from its centre, and its direction decides where the outline
 * opens. For the rounded balloon the tests cover both the eight predicates that sort the tip and
 * the outline made for it. For the oval they read the angle helpers first and then the arc that
 * results. The predicates and angle helpers work on a freshly built shape, before Make and without
 * a generator.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/callout_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/tests/shape_test_util.h"
#include "documentshare/zpdf/mppt/GeometricShapes/tests/test_path_generator.h"

namespace pd_geometric {
namespace {

using testing::Entries;
using testing::Entry;
using testing::Prop;
using testing::TestPathGenerator;
using E = std::vector<Entry>;

// Changes x alone, so it suits lists of plain points. For an arc's angle entry x is an angle, and
// this would give a wrong result.
E Mirrored(E entries, int32_t cx) {
  for (Entry& e : entries) e.x = 2 * cx - e.x;
  return entries;
}

TEST(CalloutShapes, ArrowCallouts) {
  TestPathGenerator gen;
  // On a 300 by 100 box the body starts at 300 / 3 = 100, the head is 0.1667 x 300 = 50 deep and
  // starts at 0.25 x 100 = 25, and the shaft's upper edge is 0.375 x 100 = 37.5, expected as 38.
  // The outline ends by repeating the tip, not with a close flag.
  const std::vector<float> adj = {1.0f / 3, 0.25f, 0.1667f, 0.375f};
  LeftArrowCallout left(Prop(Rect(0, 0, 300, 100), adj));
  left.SetPathGenerator(&gen);
  ASSERT_TRUE(left.Make());
  ASSERT_EQ(left.GetPathCount(), 1u);
  const E outline = {{0, 50, 1},    {50, 25, 1},  {50, 38, 1},   {100, 38, 1}, {100, 0, 1},  {300, 0, 1},
                     {300, 100, 1}, {100, 100, 1}, {100, 62, 1}, {50, 62, 1},  {50, 75, 1},  {0, 50, 1}};
  EXPECT_EQ(Entries(*left.GetPath(0)), outline);

  // The right and down forms measure body and head depth from the opposite end, so these two
  // values are 1 minus those of the left form: 2/3 x 300 = 200 and 0.8333 x 300 = 250. The two
  // values across the arrow stay as they are.
  const std::vector<float> counted = {2.0f / 3, 0.25f, 0.8333f, 0.375f};
  RightArrowCallout right(Prop(Rect(0, 0, 300, 100), counted));
  right.SetPathGenerator(&gen);
  ASSERT_TRUE(right.Make());
  EXPECT_EQ(Entries(*right.GetPath(0)), Mirrored(outline, 150));

  // Built lying in the turned box, then stood up: the tip at the top middle
  // and the whole outline inside the tall box.
  UpArrowCallout up(Prop(Rect(0, 0, 100, 300), adj));
  up.SetPathGenerator(&gen);
  ASSERT_TRUE(up.Make());
  const E upright = Entries(*up.GetPath(0));
  ASSERT_EQ(upright.size(), 12u);
  EXPECT_EQ(upright.front(), (Entry{50, 0, 1}));
  EXPECT_EQ(upright.back(), (Entry{50, 0, 1}));
  for (const Entry& e : upright) {
    EXPECT_TRUE(e.x >= 0 && e.x <= 100 && e.y >= 0 && e.y <= 300) << e.x << ", " << e.y;
  }
  DownArrowCallout down(Prop(Rect(0, 0, 100, 300), counted));
  down.SetPathGenerator(&gen);
  ASSERT_TRUE(down.Make());
  // The tall box is 300 high, so the tip is at the middle of its bottom edge.
  EXPECT_EQ(Entries(*down.GetPath(0)).front(), (Entry{50, 300, 1}));

  // With arrows at both ends the head is 0.1 x 300 = 30 deep, and the body lies between 0.25 x 300
  // = 75 and 225. The right tip is listed twice, where the upper and lower halves meet, which
  // makes 20 points.
  const std::vector<float> both = {0.25f, 0.25f, 0.1f, 0.375f};
  LeftRightArrowCallout wide(Prop(Rect(0, 0, 300, 100), both));
  wide.SetPathGenerator(&gen);
  ASSERT_TRUE(wide.Make());
  const E twoWay = Entries(*wide.GetPath(0));
  EXPECT_EQ(twoWay, (E{{0, 50, 1},    {30, 25, 1},   {30, 38, 1},   {75, 38, 1},   {75, 0, 1},
                       {225, 0, 1},   {225, 38, 1},  {270, 38, 1},  {270, 25, 1},  {300, 50, 1},
                       {300, 50, 1},  {270, 75, 1},  {270, 62, 1},  {225, 62, 1},  {225, 100, 1},
                       {75, 100, 1},  {75, 62, 1},   {30, 62, 1},   {30, 75, 1},   {0, 50, 1}}));
  UpDownArrowCallout tall(Prop(Rect(0, 0, 100, 300), both));
  tall.SetPathGenerator(&gen);
  ASSERT_TRUE(tall.Make());
  EXPECT_EQ(Entries(*tall.GetPath(0)).size(), 20u);

  // These callouts need four adjustments. With three, Make must refuse and leave no path.
  const std::vector<float> three = {0.25f, 0.25f, 0.1f};
  std::unique_ptr<Shape> shortOfOne[] = {
      std::make_unique<LeftArrowCallout>(Prop(Rect(0, 0, 300, 100), three)),
      std::make_unique<RightArrowCallout>(Prop(Rect(0, 0, 300, 100), three)),
      std::make_unique<UpArrowCallout>(Prop(Rect(0, 0, 300, 100), three)),
      std::make_unique<DownArrowCallout>(Prop(Rect(0, 0, 300, 100), three)),
      std::make_unique<LeftRightArrowCallout>(Prop(Rect(0, 0, 300, 100), three)),
      std::make_unique<UpDownArrowCallout>(Prop(Rect(0, 0, 300, 100), three))};
  for (auto& shape : shortOfOne) {
    shape->SetPathGenerator(&gen);
    EXPECT_FALSE(shape->Make());
    EXPECT_EQ(shape->GetPathCount(), 0u);
  }
}

// The case tests of the balloon, by name, for one tip.
std::vector<std::string> CasesHolding(RoundedRectangularCallout& c) {
  // All eight tests are asked, without stopping at the first that holds, so a tip claimed by two
  // cases shows up as two names and an unclaimed one as an empty list.
  std::vector<std::string> out;
  if (c.LieInBRX()) out.push_back("BRX");
  if (c.LieInBRY()) out.push_back("BRY");
  if (c.LieInBLX()) out.push_back("BLX");
  if (c.LieInBLY()) out.push_back("BLY");
  if (c.LieInTLX()) out.push_back("TLX");
  if (c.LieInTLY()) out.push_back("TLY");
  if (c.LieInTRX()) out.push_back("TRX");
  if (c.LieInTRY()) out.push_back("TRY");
  return out;
}

// The tip is the centre plus the fraction of each side: 0.1 and 0.8 on the wide box give (100 +
// 20, 50 + 80) = (120, 130). In a name the first two letters give the quarter, X means the wedge
// is on the top or bottom edge, and Y means it is on the left or right one.
TEST(CalloutShapes, RoundedRectangularCalloutCases) {
  TestPathGenerator gen;
  struct Case {
    const char* name;
    Rect box;
    float adj0, adj1;
    const char* corners;  // the order the corner arcs join the outline
    E wedge;              // as added, after the corners
  };
  const Rect wide(0, 0, 200, 100);
  const Rect tall(0, 0, 100, 200);
  // The corners are listed clockwise, starting after the edge that holds the wedge. The outline
  // thus reaches that edge last, and the wedge's closing point joins back to the first arc. For
  // BRX the BR arc ends on the bottom edge, the wedge follows leftwards, and closing leads to BL.
  const Case cases[] = {
      {"BRX", wide, 0.1f, 0.8f, "BL TL TR BR", {{170, 100, 1}, {120, 130, 1}, {120, 100, 0x81}}},
      {"BRY", wide, 0.8f, 0.1f, "BR BL TL TR", {{200, 65, 1}, {260, 60, 1}, {200, 90, 0x81}}},
      {"BLX", wide, -0.1f, 0.8f, "BL TL TR BR", {{80, 100, 1}, {80, 130, 1}, {30, 100, 0x81}}},
      {"BLY", wide, -0.8f, 0.1f, "TL TR BR BL", {{0, 90, 1}, {-60, 60, 1}, {0, 65, 0x81}}},
      {"TLY", wide, -0.8f, -0.1f, "TL TR BR BL", {{0, 35, 1}, {-60, 40, 1}, {0, 10, 0x81}}},
      {"TLX", wide, -0.1f, -0.8f, "TR BR BL TL", {{30, 0, 1}, {80, -30, 1}, {80, 0, 0x81}}},
      {"TRX", wide, 0.1f, -0.8f, "TR BR BL TL", {{120, 0, 1}, {120, -30, 1}, {170, 0, 0x81}}},
      {"TRY", wide, 0.8f, -0.1f, "BR BL TL TR", {{200, 10, 1}, {260, 40, 1}, {200, 35, 0x81}}},
      {"BRX", tall, 0.1f, 0.8f, "BL TL TR BR", {{90, 200, 1}, {60, 260, 1}, {65, 200, 0x81}}},
      {"BRY", tall, 0.8f, 0.1f, "BR BL TL TR", {{100, 120, 1}, {130, 120, 1}, {100, 170, 0x81}}},
      {"BLX", tall, -0.1f, 0.8f, "BL TL TR BR", {{35, 200, 1}, {40, 260, 1}, {10, 200, 0x81}}},
      {"BLY", tall, -0.8f, 0.1f, "TL TR BR BL", {{0, 170, 1}, {-30, 120, 1}, {0, 120, 0x81}}},
      {"TLY", tall, -0.8f, -0.1f, "TL TR BR BL", {{0, 80, 1}, {-30, 80, 1}, {0, 30, 0x81}}},
      {"TLX", tall, -0.1f, -0.8f, "TR BR BL TL", {{10, 0, 1}, {40, -60, 1}, {35, 0, 0x81}}},
      {"TRX", tall, 0.1f, -0.8f, "TR BR BL TL", {{65, 0, 1}, {60, -60, 1}, {90, 0, 0x81}}},
      {"TRY", tall, 0.8f, -0.1f, "BR BL TL TR", {{100, 30, 1}, {130, 80, 1}, {100, 80, 0x81}}},
  };
  for (const Case& c : cases) {
    const std::vector<float> adj = {c.adj0, c.adj1, 0.1f};
    RoundedRectangularCallout balloon(Prop(c.box, adj));
    balloon.SetPathGenerator(&gen);
    // Both boxes use the same eight names, so the label adds which box failed.
    const std::string label = std::string(c.name) + (c.box == wide ? " wide" : " tall");
    EXPECT_EQ(CasesHolding(balloon), std::vector<std::string>{c.name}) << label;
    ASSERT_TRUE(balloon.Make()) << label;
    ASSERT_EQ(balloon.GetPathCount(), 1u);

    // Corner arcs on squares of side 2 x radius (10) at the box corners.
    const int32_t r = c.box.left + c.box.width, b = c.box.top + c.box.height;
    const std::map<std::string, E> corner = {
        {"BL", {{0, b - 20, 6}, {20, b, 6}, {90, 90, 4}}},
        {"TL", {{0, 0, 6}, {20, 20, 6}, {180, 90, 4}}},
        {"TR", {{r - 20, 0, 6}, {r, 20, 6}, {270, 90, 4}}},
        {"BR", {{r - 20, b - 20, 6}, {r, b, 6}, {0, 90, 4}}},
    };
    E expected;
    const std::string order = c.corners;
    // The order string holds two letters and a space per corner, hence the step of 3. A name that
    // is not in the map would throw from at().
    for (size_t i = 0; i < order.size(); i += 3) {
      const E& arc = corner.at(order.substr(i, 2));
      expected.insert(expected.end(), arc.begin(), arc.end());
    }
    expected.insert(expected.end(), c.wedge.begin(), c.wedge.end());
    EXPECT_EQ(Entries(*balloon.GetPath(0)), expected) << label;
  }
}

TEST(CalloutShapes, ExactlyOneBalloonCaseForEveryTip) {
  const float nan = std::nanf("");
  // Zero, ordinary, huge, infinite and NaN values are paired in both directions, 100 tips in
  // total. Exactly one case must hold for each, so the test fails on a gap as well as on an
  // overlap.
  const float values[] = {0.0f, 0.3f, -0.3f, 0.7f, -0.7f, 1e30f, -1e30f, nan, INFINITY, -INFINITY};
  for (float x : values) {
    for (float y : values) {
      const std::vector<float> adj = {x, y, 0.1f};
      RoundedRectangularCallout balloon(Prop(Rect(0, 0, 200, 100), adj));
      EXPECT_EQ(CasesHolding(balloon).size(), 1u) << x << ", " << y;
    }
  }
  // Tips on the axes belong to the side they lie on: straight left on a
  // vertical edge of the lower-left quarter, straight up on the top edge
  // of the upper-right one; the diagonal counts as a vertical edge.
  struct Axis {
    float x, y;
    const char* holds;
  };
  // Zero counts as right and as bottom: (0, -0.5) is in the top right quarter, (-0.5, 0) in the
  // bottom left one, and the centre in the bottom right one.
  for (const Axis& a : {Axis{-0.5f, 0, "BLY"}, Axis{0, -0.5f, "TRX"}, Axis{0, 0.5f, "BRX"}, Axis{0.5f, 0, "BRY"},
                        Axis{0, 0, "BRY"}, Axis{-0.5f, -0.5f, "TLY"}, Axis{0.5f, 0.5f, "BRY"}}) {
    const std::vector<float> adj = {a.x, a.y, 0.1f};
    RoundedRectangularCallout balloon(Prop(Rect(0, 0, 200, 100), adj));
    EXPECT_EQ(CasesHolding(balloon), std::vector<std::string>{a.holds}) << a.x << ", " << a.y;
  }
}

TEST(CalloutShapes, OvalCallout) {
  TestPathGenerator gen;
  // The tip is at (100 + 0.8 x 200, 50) = (260, 50), straight to the right.
  const std::vector<float> right = {0.8f, 0.0f};
  OvalCallout balloon(Prop(Rect(0, 0, 200, 100), right));
  balloon.SetPathGenerator(&gen);
  EXPECT_NEAR(balloon.GetVerticalSpanAngle(), 11.65f, 0.01f);
  EXPECT_NEAR(balloon.GetHorizonSpanAngle(), 44.41f, 0.01f);
  // Straight right is given as 360 and not 0.
  EXPECT_EQ(balloon.GetCenterAngle(), 360.0f);
  ASSERT_TRUE(balloon.Make());
  ASSERT_EQ(balloon.GetPathCount(), 1u);
  // The arc leaves an opening of 11.65 degrees centred on the tip's direction. It starts at 360 +
  // 11.65 / 2 = 365.8 and sweeps 360 - 11.65 = 348.35, recorded as 365 and 348. Closing on the tip
  // draws both sides of the wedge.
  EXPECT_EQ(Entries(*balloon.GetPath(0)), (E{{0, 0, 6}, {200, 100, 6}, {365, 348, 4}, {260, 50, 0x81}}));

  // A tip inside the ellipse opens the same side and points inward.
  const std::vector<float> inside = {0.1f, 0.0f};
  OvalCallout inward(Prop(Rect(0, 0, 200, 100), inside));
  inward.SetPathGenerator(&gen);
  ASSERT_TRUE(inward.Make());
  EXPECT_EQ(Entries(*inward.GetPath(0)), (E{{0, 0, 6}, {200, 100, 6}, {365, 348, 4}, {120, 50, 0x81}}));

  struct Direction {
    float x, y, angle;
    bool horizon;  // the opening of the top and bottom
  };
  // Angles grow clockwise from the right, so down is 90 and up is 270. A tip on the centre has no
  // direction and is expected to count as down.
  for (const Direction& d : {Direction{0, 0.8f, 90, true}, Direction{-0.8f, 0, 180, false},
                             Direction{0, -0.8f, 270, true}, Direction{0, 0, 90, true}}) {
    const std::vector<float> adj = {d.x, d.y};
    OvalCallout c(Prop(Rect(0, 0, 200, 100), adj));
    EXPECT_EQ(c.GetCenterAngle(), d.angle) << d.x << ", " << d.y;
    const float v = c.GetVerticalSpanAngle();
    const float hz = c.GetHorizonSpanAngle();
    // Both spans go in and the centre angle picks one: the horizontal span for 90 and 270, the
    // vertical one for 180.
    EXPECT_FLOAT_EQ(c.GetSpanAngle(v, hz, d.angle), d.horizon ? hz : v);
  }
}

}  // namespace
}  // namespace pd_geometric
