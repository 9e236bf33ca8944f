/*
 * Checks single and double brackets and braces. The left forms are compared with literal points,
 * and the right forms are derived from the left ones by mirroring and reversing, so a change to a
 * left form carries over to what the right one must be. The double forms join two sides and split
 * fill from stroke into separate paths.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/bracket_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/tests/shape_test_util.h"
#include "documentshare/zpdf/mppt/GeometricShapes/tests/test_path_generator.h"

namespace pd_geometric {
namespace {

using testing::Entries;
using testing::Entry;
using testing::Kinds;
using testing::KindsOf;
using testing::Maker;
using testing::MakerOf;
using testing::Prop;
using testing::TestPathGenerator;
using E = std::vector<Entry>;

// Arc boxes are twice the shape's reach: a bracket 40 wide uses boxes 80 wide, and 0.1 x 200 = 20
// makes them 40 high. A bracket's adjustment is held at 0.5, where the two arcs meet at mid
// height, and at 0 it turns into straight lines. A brace at 0 keeps its arcs, in boxes 1 high. Its
// second adjustment places the point: 0.5 x 200 = 100.
TEST(BracketShapes, SingleBracketsAndBraces) {
  TestPathGenerator gen;
  struct Case {
    const char* name;
    Maker make;
    std::vector<float> adj;
    E entries;
  };
  const Case cases[] = {
      {"bracket", MakerOf<LeftBracket>(), {0.1f},
       {{0, 160, 6}, {80, 200, 6}, {90, 90, 4}, {0, 0, 6}, {80, 40, 6}, {180, 90, 4}}},
      {"bracket, radius held at half", MakerOf<LeftBracket>(), {0.8f},
       {{0, 0, 6}, {80, 200, 6}, {90, 90, 4}, {0, 0, 6}, {80, 200, 6}, {180, 90, 4}}},
      {"square bracket", MakerOf<LeftBracket>(), {0.0f}, {{40, 0, 1}, {0, 0, 1}, {0, 200, 1}, {40, 200, 1}}},
      {"right square bracket", MakerOf<RightBracket>(), {0.0f}, {{0, 200, 1}, {40, 200, 1}, {40, 0, 1}, {0, 0, 1}}},
      {"brace", MakerOf<LeftBrace>(), {0.1f, 0.5f},
       {{20, 160, 6}, {60, 200, 6}, {90, 90, 4}, {-20, 100, 6}, {20, 140, 6}, {0, -90, 4}, {-20, 60, 6},
        {20, 100, 6}, {90, -90, 4}, {20, 0, 6}, {60, 40, 6}, {180, 90, 4}}},
      {"brace, flattest curls", MakerOf<LeftBrace>(), {0.0f, 0.5f},
       {{20, 199, 6}, {60, 200, 6}, {90, 90, 4}, {-20, 100, 6}, {20, 101, 6}, {0, -90, 4}, {-20, 99, 6},
        {20, 100, 6}, {90, -90, 4}, {20, 0, 6}, {60, 1, 6}, {180, 90, 4}}},
  };
  for (const Case& c : cases) {
    auto shape = c.make(Prop(Rect(0, 0, 40, 200), c.adj));
    shape->SetPathGenerator(&gen);
    ASSERT_TRUE(shape->Make()) << c.name;
    EXPECT_EQ(KindsOf(*shape), (Kinds{{PathFillNormal, PathStrokeNormal}})) << c.name;
    EXPECT_EQ(Entries(*shape->GetPath(0)), c.entries) << c.name;
  }

  // The right forms: the left one mirrored about the centre and reversed.
  for (const auto& pair : {std::make_pair(MakerOf<LeftBracket>(), MakerOf<RightBracket>()),
                           std::make_pair(MakerOf<LeftBrace>(), MakerOf<RightBrace>())}) {
    // The value 0.3 puts the brace's point at y = 60, away from the middle, so a form flipped top
    // to bottom would not match.
    const std::vector<float> adj = {0.1f, 0.3f};
    auto left = pair.first(Prop(Rect(10, 0, 40, 200), adj));
    auto right = pair.second(Prop(Rect(10, 0, 40, 200), adj));
    left->SetPathGenerator(&gen);
    right->SetPathGenerator(&gen);
    ASSERT_TRUE(left->Make());
    ASSERT_TRUE(right->Make());
    Path expected = *left->GetPath(0)->Clone();
    // The 1 asks for a left to right mirror about the box's centre, x = 10 + 40 / 2 = 30.
    expected.Transform(Point(30, 100), 1, 0, 0);
    // The right forms also run the other way. In a box 40 wide, (40, 0), (0, 0), (0, 200), (40,
    // 200) mirrors to (0, 0), (40, 0), (40, 200), (0, 200), and reversing that gives the right
    // square bracket of the table above.
    expected.Reverse();
    EXPECT_EQ(Entries(*right->GetPath(0)), Entries(expected));
  }
}

TEST(BracketShapes, DoubleForms) {
  TestPathGenerator gen;
  const std::vector<float> none = {0.0f};
  DoubleBracket square(Prop(Rect(0, 0, 100, 60), none));
  square.SetPathGenerator(&gen);
  ASSERT_TRUE(square.Make());
  EXPECT_EQ(KindsOf(square), (Kinds{{PathFillNormal, PathStrokeNone}, {PathFillNone, PathStrokeNormal}}));
  EXPECT_EQ(Entries(*square.GetPath(0)), (E{{0, 0, 1}, {0, 60, 1}, {100, 60, 1}, {100, 0, 1}}));
  // The stroke starts a new figure on the second side, so no line joins the two brackets. The fill
  // above runs through the same points as one outline.
  EXPECT_EQ(Entries(*square.GetPath(1)), (E{{0, 0, 0x41}, {0, 60, 1}, {100, 60, 0x41}, {100, 0, 1}}));

  const std::vector<float> round = {0.1f};
  // The radius is 0.1 x 60 = 6, so the corner boxes have side 12. The mirrored arcs keep their box
  // corners as they fall, with the larger x first: (12, 48) then (0, 60).
  DoubleBracket rounded(Prop(Rect(0, 0, 100, 60), round));
  rounded.SetPathGenerator(&gen);
  ASSERT_TRUE(rounded.Make());
  // The mirror keeps angles unreduced: -180 for 180.
  EXPECT_EQ(Entries(*rounded.GetPath(1)),
            (E{{88, 0, 0x46}, {100, 12, 6}, {270, 90, 4}, {88, 48, 6}, {100, 60, 6}, {0, 90, 4},
               {12, 48, 0x46}, {0, 60, 6}, {90, 90, 4}, {12, 0, 6}, {0, 12, 6}, {-180, 90, 4}}));

  // Built from a brace in (0, 0, 20, 200) and its mirror about (50, 100):
  // the points at x = 0 and x = 100.
  const std::vector<float> brace = {0.1f};
  DoubleBrace pair(Prop(Rect(0, 0, 100, 200), brace));
  pair.SetPathGenerator(&gen);
  ASSERT_TRUE(pair.Make());
  // The order is the reverse of the double bracket's: here the stroke is path 0 and the fill is
  // path 1.
  EXPECT_EQ(KindsOf(pair), (Kinds{{PathFillNone, PathStrokeNormal}, {PathFillNormal, PathStrokeNone}}));
  const E stroke = Entries(*pair.GetPath(0));
  ASSERT_EQ(stroke.size(), 24u);
  EXPECT_EQ(E(stroke.begin(), stroke.begin() + 3), (E{{10, 160, 0x46}, {30, 200, 6}, {90, 90, 4}}));
  EXPECT_EQ(stroke[3], (Entry{-10, 100, 6}));  // the point's curl, left of x = 0
  // The mirror takes x = -10 to 2 x 50 + 10 = 110. The entry is searched for from index 12 on,
  // where the second brace begins, so its place in that brace's order does not matter.
  EXPECT_NE(std::find(stroke.begin() + 12, stroke.end(), Entry{110, 100, 6}), stroke.end());
  EXPECT_EQ(stroke[12].type, 0x46);
  EXPECT_EQ(Entries(*pair.GetPath(1)).size(), 24u);
}

}  // namespace
}  // namespace pd_geometric
