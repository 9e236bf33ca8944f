/*
 * Checks the path kinds, points and failure behaviour of bevels, cubes, cylinders and folded
 * corners. Apart from the test of the bevel's face rectangle, each test gives a shape a
 * TestPathGenerator, then calls Make and looks at the paths it kept. The generator expands
 * nothing, so arcs and ellipses show up as box corners and angles instead of curve points. The
 * adjust values stay in a named vector until Make has run, because the property points into it.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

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
using testing::PathLimit;
using testing::Prop;
using testing::TestPathGenerator;
using E = std::vector<Entry>;

// 0.1 of 100, the shorter side, gives an inset of 10, so the inner corners lie at 10 and 190
// across and at 10 and 90 down. Five paths fill without a stroke; the sixth only strokes the four
// diagonals, the outer box and the face.
TEST(SolidShapes, BevelPathsAndTheirKinds) {
  TestPathGenerator gen;
  const std::vector<float> adj = {0.1f};
  Bevel bevel(Prop(Rect(0, 0, 200, 100), adj));
  bevel.SetPathGenerator(&gen);
  ASSERT_TRUE(bevel.Make());
  EXPECT_EQ(KindsOf(bevel), (Kinds{{PathFillNormal, PathStrokeNone},
                                   {PathFillLightenMore, PathStrokeNone},
                                   {PathFillDarken, PathStrokeNone},
                                   {PathFillDarkenMore, PathStrokeNone},
                                   {PathFillLighten, PathStrokeNone},
                                   {PathFillNone, PathStrokeNoHead}}));
  const std::vector<E> expected = {
      {{0, 0, 0x41}, {0, 100, 1}, {200, 100, 1}, {200, 0, 0x81}},
      {{0, 0, 1}, {0, 100, 1}, {10, 90, 1}, {10, 10, 0x81}},          // left
      {{0, 100, 1}, {200, 100, 1}, {190, 90, 1}, {10, 90, 0x81}},     // bottom
      {{200, 100, 1}, {200, 0, 1}, {190, 10, 1}, {190, 90, 0x81}},    // right
      {{200, 0, 1}, {0, 0, 1}, {10, 10, 1}, {190, 10, 0x81}},         // top
      {{0, 0, 0x41}, {10, 10, 1}, {0, 100, 0x41}, {10, 90, 1}, {200, 100, 0x41}, {190, 90, 1},
       {200, 0, 0x41}, {190, 10, 1},
       {0, 0, 0x41}, {0, 100, 1}, {200, 100, 1}, {200, 0, 0x81},
       {10, 10, 0x41}, {10, 90, 1}, {190, 90, 1}, {190, 10, 0x81}},
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Entries(*bevel.GetPath(static_cast<long>(i))), expected[i]) << i;
}

TEST(SolidShapes, BevelFaceRect) {
  struct Case {
    Rect box;
    float adj;
    Rect face;
  };
  // The inset is rounded before use: 12.5 becomes 13 and leaves 100 - 2 * 13 = 74, while -12.5
  // becomes -13 and gives 126. A value above 0.5 makes the size negative, as in 100 - 2 * 70 =
  // -40. Neither a generator nor Make is needed for this.
  const Case cases[] = {
      {Rect(7, 3, 200, 100), 0.1f, Rect(17, 13, 180, 80)},
      {Rect(0, 0, 100, 100), 0.125f, Rect(13, 13, 74, 74)},   // 12.5 rounds up
      {Rect(0, 0, 100, 100), -0.125f, Rect(-13, -13, 126, 126)},
      {Rect(0, 0, 100, 100), 0.0f, Rect(0, 0, 100, 100)},
      {Rect(0, 0, 100, 100), 0.5f, Rect(50, 50, 0, 0)},
      {Rect(0, 0, 100, 100), 0.7f, Rect(70, 70, -40, -40)},  // crossed over, kept
  };
  for (const Case& c : cases) {
    const std::vector<float> adj = {c.adj};
    Bevel bevel(Prop(c.box, adj));
    Rect face;
    bevel.GetFaceRect(face);
    EXPECT_EQ(face, c.face) << c.adj;
  }
}

// A depth of 10, 0.1 of 100, puts the front face's top right corner at (190, 10), where the inner
// edges meet. The whole hexagon is filled first; the lighter top and the darker right side come
// after it.
TEST(SolidShapes, Cube) {
  TestPathGenerator gen;
  const std::vector<float> adj = {0.1f};
  Cube cube(Prop(Rect(0, 0, 200, 100), adj));
  cube.SetPathGenerator(&gen);
  ASSERT_TRUE(cube.Make());
  EXPECT_EQ(KindsOf(cube), (Kinds{{PathFillNormal, PathStrokeNone},
                                 {PathFillNone, PathStrokeNoHead},
                                 {PathFillLighten, PathStrokeNone},
                                 {PathFillDarken, PathStrokeNone}}));
  const E hexagon = {{10, 0, 0x41}, {0, 10, 1}, {0, 100, 1}, {190, 100, 1}, {200, 90, 1}, {200, 0, 0x81}};
  EXPECT_EQ(Entries(*cube.GetPath(0)), hexagon);
  E edges = hexagon;
  // (190, 10) stands twice because equal neighbouring points are kept, not merged.
  edges.insert(edges.end(), {{0, 10, 0x41}, {190, 10, 1}, {190, 10, 1}, {200, 0, 1}, {190, 100, 0x41}, {190, 10, 1}});
  EXPECT_EQ(Entries(*cube.GetPath(1)), edges);
  EXPECT_EQ(Entries(*cube.GetPath(2)), (E{{10, 0, 1}, {0, 10, 1}, {0, 10, 1}, {190, 10, 1}, {190, 10, 1}, {200, 0, 0x81}}));
  EXPECT_EQ(Entries(*cube.GetPath(3)), (E{{190, 100, 1}, {200, 90, 1}, {200, 0, 1}, {190, 10, 0x81}}));
}

// Each limit is one below the number of paths the shape has, such as 5 for the bevel's 6, so the
// last one cannot be made. The can differs: Make returns false yet three paths stay, so false does
// not mean an empty shape.
TEST(SolidShapes, NoPathIsAddedWhenOneCannotBeMade) {
  TestPathGenerator gen;
  const std::vector<float> adj = {0.1f};
  const GeometricProperty prop = Prop(Rect(0, 0, 200, 100), adj);
  struct Case {
    const char* name;
    std::unique_ptr<Shape> shape;
    long limit;
    size_t kept;
  };
  Case cases[] = {
      {"bevel", std::make_unique<Bevel>(prop), 5, 0},
      {"cube", std::make_unique<Cube>(prop), 3, 0},
      {"disk", std::make_unique<MagneticDisk>(prop), 2, 0},
      {"can, fourth path", std::make_unique<Can>(prop), 3, 3},  // the cylinder stays
      {"folded corner, flap", std::make_unique<FoldedCorner>(prop), 1, 0},
  };
  for (Case& c : cases) {
    c.shape->SetPathGenerator(&gen);
    // Lives for one pass of the loop, so the limit is lifted again before the next shape's Make.
    const PathLimit limit(c.limit);
    EXPECT_FALSE(c.shape->Make()) << c.name;
    EXPECT_EQ(c.shape->GetPathCount(), c.kept) << c.name;
  }
}

// An arc takes three entries: two opposite corners of its box, then its start and sweep angles. So
// {0, 66}, {200, 100}, {0, 180} is the lower half of the bottom ellipse, swept from 0 through 180
// degrees.
TEST(SolidShapes, Cylinders) {
  TestPathGenerator gen;
  const std::vector<float> adj = {0.25f};
  const GeometricProperty prop = Prop(Rect(0, 0, 200, 100), adj);
  // Ellipse height 34 (0.3429 of 100): the bottom ellipse starts at 66.
  const E outline = {{0, 66, 6}, {200, 100, 6}, {0, 180, 4}, {0, 0, 6}, {200, 34, 6}, {180, 180, 0x84}};
  MagneticDisk disk(prop);
  disk.SetPathGenerator(&gen);
  ASSERT_TRUE(disk.Make());
  EXPECT_EQ(KindsOf(disk), (Kinds{{PathFillNone, PathStrokeNoHead}, {PathFillNone, PathStrokeNormal},
                                 {PathFillNormal, PathStrokeNone}}));
  EXPECT_EQ(Entries(*disk.GetPath(0)), outline);
  EXPECT_EQ(Entries(*disk.GetPath(1)), (E{{0, 0, 6}, {200, 34, 6}, {0, 180, 4}}));
  E body = outline;
  body[0].type |= PointFlagNewFigure;
  EXPECT_EQ(Entries(*disk.GetPath(2)), body);

  struct Case {
    std::unique_ptr<Can> can;
    PathFillType lid;
  };
  // Both cans share the points checked here and differ in the lid's fill. Their ellipse height
  // follows the adjust value: 0.25 of 100 is 25, so the bottom ellipse starts at 75.
  Case cans[] = {{std::make_unique<Can>(prop), PathFillLightenMore}, {std::make_unique<PptCan>(prop), PathFillLighten}};
  for (Case& c : cans) {
    c.can->SetPathGenerator(&gen);
    ASSERT_TRUE(c.can->Make());
    ASSERT_EQ(c.can->GetPathCount(), 4u);
    EXPECT_EQ(Entries(*c.can->GetPath(0)),
              (E{{0, 75, 6}, {200, 100, 6}, {0, 180, 4}, {0, 0, 6}, {200, 25, 6}, {180, 180, 0x84}}));
    EXPECT_EQ(c.can->GetPath(3)->GetPathFillType(), c.lid);
    EXPECT_EQ(c.can->GetPath(3)->GetPathStrokeType(), PathStrokeNone);
    EXPECT_EQ(Entries(*c.can->GetPath(3)), (E{{0, 0, 5}, {200, 25, 5}}));
  }

  // Lying down: built in the 100 x 200 box, turned a quarter back; the rim
  // ellipse ends up at the right, round(200 x 0.3429) = 69 across.
  DirectAccessStorage storage(prop);
  storage.SetPathGenerator(&gen);
  ASSERT_TRUE(storage.Make());
  ASSERT_EQ(storage.GetPathCount(), 3u);
  // The turn moves the rim box's first corner from top left to top right and adds 90 to the start
  // angle, so the first x, 200, is larger than the second, 200 - 69 = 131.
  EXPECT_EQ(Entries(*storage.GetPath(1)), (E{{200, 0, 6}, {131, 100, 6}, {90, 180, 4}}));
}

TEST(SolidShapes, FoldedCorners) {
  TestPathGenerator gen;
  struct Case {
    const char* name;
    bool ppt;
    Rect box;
    Point center;
    float adj;
    E sheet;
    E flap;
  };
  // The plain value is the fold's size, so 0.0 folds nothing; the older one is where the fold
  // begins, 0.75 * 200 = 150, so there 1.0 folds nothing. Without a fold the points fall together,
  // but none is dropped.
  const Case cases[] = {
      // Fold 16 (16.66 truncated), flap point 13 in (12.8 rounded).
      {"fold", false, Rect(0, 0, 100, 100), Point(50, 50), 0.1666f,
       {{0, 0, 1}, {0, 100, 1}, {84, 100, 1}, {100, 84, 1}, {100, 0, 0x81}},
       {{84, 100, 1}, {87, 87, 1}, {100, 84, 1}}},
      {"no fold", false, Rect(0, 0, 100, 100), Point(50, 50), 0.0f,
       {{0, 0, 1}, {0, 100, 1}, {100, 100, 1}, {100, 100, 1}, {100, 0, 0x81}},
       {{100, 100, 1}, {100, 100, 1}, {100, 100, 1}}},
      {"older, curved flap", true, Rect(0, 0, 200, 200), Point(100, 100), 0.75f,
       {{0, 0, 1}, {0, 200, 1}, {150, 200, 1}, {200, 150, 1}, {200, 0, 0x81}},
       {{150, 200, 1}, {163, 152, 1}, {163, 152, 1}, {163, 152, 3}, {169, 155, 3}, {176, 155, 3}, {188, 155, 3}, {200, 150, 3},
        {200, 150, 3}}},
      // About the centre: an odd width lands one pixel wider.
      {"older, odd width", true, Rect(0, 0, 101, 100), Point(50, 50), 1.0f,
       {{-1, 0, 1}, {-1, 100, 1}, {101, 100, 1}, {101, 100, 1}, {101, 0, 0x81}},
       {{101, 100, 1}, {101, 101, 1}, {101, 101, 1}, {101, 101, 3}, {101, 102, 3}, {101, 102, 3}, {101, 102, 3}, {101, 100, 3},
        {101, 100, 3}}},
  };
  for (const Case& c : cases) {
    const std::vector<float> adj = {c.adj};
    std::unique_ptr<FoldedCorner> shape = c.ppt ? std::make_unique<PptFoldedCorner>(Prop(c.box, c.center, adj))
                                                : std::make_unique<FoldedCorner>(Prop(c.box, c.center, adj));
    shape->SetPathGenerator(&gen);
    ASSERT_TRUE(shape->Make()) << c.name;
    EXPECT_EQ(KindsOf(*shape), (Kinds{{PathFillNormal, PathStrokeNoHead},
                                     {PathFillDarken, c.ppt ? PathStrokeNoHead : PathStrokeNormal}}))
        << c.name;
    EXPECT_EQ(Entries(*shape->GetPath(0)), c.sheet) << c.name;
    // The flap stays open: its last entry lacks the 0x80 bit that ends the sheet's.
    EXPECT_EQ(Entries(*shape->GetPath(1)), c.flap) << c.name;
  }
}

}  // namespace
}  // namespace pd_geometric
