/*
 * Checks hearts, the smiley face, the sun, the moon and the plaque point by point. Shapes are made
 * with a recording generator, and the entries are compared with literal lists or with a few chosen
 * points. Several expectations rest on symmetry, on rounding or on where an arc's box lies
 * relative to the shape's box, and the tests pin these down with boxes chosen to show them.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/figure_shapes.h"

#include <gtest/gtest.h>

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
using testing::Prop;
using testing::TestPathGenerator;
using E = std::vector<Entry>;

TEST(FigureShapes, Hearts) {
  TestPathGenerator gen;
  struct Case {
    const char* name;
    bool ppt;
    Point center;
    E entries;
  };
  // Half a heart is a line point followed by three cubic curves, from the notch at (50, 25) down
  // the left side to the tip.
  const E left = {{50, 25, 1}, {50, 25, 3}, {43, 0, 3}, {25, 0, 3}, {12, 0, 3},
                  {0, 12, 3},  {0, 25, 3},  {0, 62, 3}, {50, 100, 3}, {50, 100, 3}};
  E whole = left;
  // The right half is the left one mirrored and run backwards, from the tip up to the notch: x =
  // 12 becomes 88 and 43 becomes 57. Its last point closes the figure.
  whole.insert(whole.end(), {{50, 100, 1}, {50, 100, 3}, {100, 62, 3}, {100, 25, 3}, {100, 12, 3},
                             {88, 0, 3},   {75, 0, 3},   {57, 0, 3},   {50, 25, 3},  {50, 25, 0x83}});
  // Mirrored about x = 60: the halves meet neither at the notch nor at
  // the tip, and the tip's join is a visible segment (50, 100) to (70, 100).
  E shifted = left;
  // Here x becomes 120 - x, so 0 goes to 120 and 43 to 77. The mirror follows the centre given to
  // the property and not the middle of the box.
  shifted.insert(shifted.end(), {{70, 100, 1}, {70, 100, 3}, {120, 62, 3}, {120, 25, 3}, {120, 12, 3},
                                 {108, 0, 3},  {95, 0, 3},   {77, 0, 3},   {70, 25, 3},  {70, 25, 0x83}});
  const Case cases[] = {
      {"centred", false, Point(50, 50), whole},
      {"centre off the middle", false, Point(60, 50), shifted},
  };
  for (const Case& c : cases) {
    Heart heart(Prop(Rect(0, 0, 100, 100), c.center, {}));
    heart.SetPathGenerator(&gen);
    ASSERT_TRUE(heart.Make()) << c.name;
    EXPECT_EQ(KindsOf(heart), (Kinds{{PathFillNormal, PathStrokeNoHead}})) << c.name;
    EXPECT_EQ(Entries(*heart.GetPath(0)), c.entries) << c.name;
  }

  PptHeart older(Prop(Rect(0, 0, 100, 100), {}));
  older.SetPathGenerator(&gen);
  ASSERT_TRUE(older.Make());
  const E entries = Entries(*older.GetPath(0));
  // Two halves of 13 entries, each a line point and four cubic curves. Entry 13 starts the right
  // half at the tip, and entry 25 closes on the notch.
  ASSERT_EQ(entries.size(), 26u);
  const E half(entries.begin(), entries.begin() + 13);
  EXPECT_EQ(half, (E{{50, 10, 1}, {50, 10, 3}, {39, 0, 3}, {28, 0, 3}, {14, 0, 3}, {1, 12, 3}, {1, 25, 3},
                     {1, 31, 3}, {5, 38, 3}, {5, 38, 3}, {5, 38, 3}, {50, 100, 3}, {50, 100, 3}}));
  EXPECT_EQ(entries[13], (Entry{50, 100, 1}));
  EXPECT_EQ(entries[25], (Entry{50, 10, 0x83}));
}

TEST(FigureShapes, SmileyFace) {
  TestPathGenerator gen;
  // The mouth's middle is at 0.8 x 60 = 48. The eyes are 6 wide and mirror each other about x =
  // 30, so 17 to 23 pairs with 37 to 43.
  const std::vector<float> adj = {0.8f};
  SmileyFace face(Prop(Rect(0, 0, 60, 60), adj));
  face.SetPathGenerator(&gen);
  ASSERT_TRUE(face.Make());
  EXPECT_EQ(KindsOf(face), (Kinds{{PathFillNormal, PathStrokeNormal},
                                 {PathFillDarken, PathStrokeNormal},
                                 {PathFillDarken, PathStrokeNormal},
                                 {PathFillNone, PathStrokeNormal}}));
  EXPECT_EQ(Entries(*face.GetPath(0)), (E{{0, 0, 5}, {60, 60, 5}}));
  EXPECT_EQ(Entries(*face.GetPath(1)), (E{{17, 17, 5}, {23, 23, 5}}));
  EXPECT_EQ(Entries(*face.GetPath(2)), (E{{37, 17, 5}, {43, 23, 5}}));
  EXPECT_EQ(Entries(*face.GetPath(3)),
            (E{{15, 44, 1}, {15, 44, 3}, {22, 48, 3}, {30, 48, 3}, {37, 48, 3}, {45, 44, 3}, {45, 44, 3}}));

  struct Mouth {
    float adj;
    int32_t corners;
    int32_t middle;
  };
  // The corners move against the middle around 0.764585. At 0.7 on a height of 100 the middle is
  // at 70 and the corners at (2 x 0.764585 - 0.7) x 100 = 82.9, expected as 83, which gives a
  // frown. At 0.764585 both are 76 and the mouth is flat.
  for (const Mouth& m : {Mouth{0.7f, 83, 70}, Mouth{0.764585f, 76, 76}}) {
    const std::vector<float> value = {m.adj};
    SmileyFace other(Prop(Rect(0, 0, 100, 100), value));
    other.SetPathGenerator(&gen);
    ASSERT_TRUE(other.Make());
    const E mouth = Entries(*other.GetPath(3));
    EXPECT_EQ(mouth[0].y, m.corners) << m.adj;
    // Entries 0, 3 and 6 are the ends and the joint of the two curves. The entries between them
    // are control points.
    EXPECT_EQ(mouth[3].y, m.middle) << m.adj;
    EXPECT_EQ(mouth[6].y, m.corners) << m.adj;
  }
}

// The body is inset by 0.25 x 100 = 25. Eight closed triangles follow in steps of 45 degrees, tip
// first. A diagonal tip lies 50 from the centre: 50 - 50 x 0.7071 = 14.6, expected as 15. The ray
// bases stand clear of the body, at y = 20 for the top one where the body starts at 25.
TEST(FigureShapes, Sun) {
  TestPathGenerator gen;
  const std::vector<float> adj = {0.25f};
  Sun sun(Prop(Rect(0, 0, 100, 100), adj));
  sun.SetPathGenerator(&gen);
  ASSERT_TRUE(sun.Make());
  EXPECT_EQ(KindsOf(sun), (Kinds{{PathFillNormal, PathStrokeNoHead}}));
  EXPECT_EQ(Entries(*sun.GetPath(0)),
            (E{{25, 25, 0x45}, {75, 75, 5},                                   // body
               {50, 0, 0x41},  {43, 20, 1},  {57, 20, 0x81},                  // top
               {15, 15, 0x41}, {24, 34, 1},  {34, 24, 0x81},                  // upper left
               {0, 50, 0x41},  {20, 57, 1},  {20, 43, 0x81},                  // left
               {15, 85, 0x41}, {34, 76, 1},  {24, 66, 0x81},                  // lower left
               {50, 100, 0x41}, {57, 80, 1}, {43, 80, 0x81},                  // bottom
               {85, 85, 0x41}, {76, 66, 1},  {66, 76, 0x81},                  // lower right
               {100, 50, 0x41}, {80, 43, 1}, {80, 57, 0x81},                  // right
               {85, 15, 0x41}, {66, 24, 1},  {76, 34, 0x81}}));               // upper right
}

TEST(FigureShapes, MoonAndPlaque) {
  TestPathGenerator gen;
  const std::vector<float> half = {0.5f};
  Moon moon(Prop(Rect(0, 0, 100, 50), half));
  moon.SetPathGenerator(&gen);
  ASSERT_TRUE(moon.Make());
  EXPECT_EQ(KindsOf(moon), (Kinds{{PathFillNormal, PathStrokeNoHead}}));
  // The outer edge is the left half of an ellipse in a box twice as wide as the moon, so it ends
  // on the right side at x = 100. The inner edge is two curves through (50, 25), with x from 0.5 x
  // 100.
  EXPECT_EQ(Entries(*moon.GetPath(0)), (E{{0, 0, 6}, {200, 50, 6}, {270, -180, 4}, {100, 50, 1}, {100, 50, 3},
                                          {50, 37, 3}, {50, 25, 3}, {50, 12, 3}, {100, 0, 3}, {100, 0, 3}}));
  // The halving rounds toward minus infinity above the origin.
  Moon high(Prop(Rect(0, -51, 100, 50), half));
  high.SetPathGenerator(&gen);
  ASSERT_TRUE(high.Make());
  // The box runs from y = -51 to -1 with its middle at -26. The control points are halfway: (-1 -
  // 26) / 2 = -13.5 must give -14, and (-51 - 26) / 2 = -38.5 must give -39. Cutting toward zero
  // would give -13 and -38.
  EXPECT_EQ(Entries(*high.GetPath(0))[5], (Entry{50, -14, 3}));
  EXPECT_EQ(Entries(*high.GetPath(0))[7], (Entry{50, -39, 3}));

  // The radius is 0.16667 x 100 = 16.7, expected as 17. The arc boxes are centred on the corners
  // of the shape's box and reach outside it, from -17 to 17 at the top left, so the corners are
  // scooped inward.
  const std::vector<float> sixth = {0.16667f};
  Plaque plaque(Prop(Rect(0, 0, 200, 100), sixth));
  plaque.SetPathGenerator(&gen);
  ASSERT_TRUE(plaque.Make());
  EXPECT_EQ(KindsOf(plaque), (Kinds{{PathFillNormal, PathStrokeNoHead}}));
  EXPECT_EQ(Entries(*plaque.GetPath(0)),
            (E{{-17, -17, 6}, {17, 17, 6}, {0, 90, 4}, {-17, 83, 6}, {17, 117, 6}, {270, 90, 4},
               {183, 83, 6}, {217, 117, 6}, {180, 90, 4}, {183, -17, 6}, {217, 17, 6}, {90, 90, 0x84}}));
}

}  // namespace
}  // namespace pd_geometric
