/*
 * Builds flowchart shapes on small boxes, makes them with the test path generator, and compares
 * the paths read back as (x, y, type) entries with worked lists. One table covers the shapes that
 * share a plain 100 by 60 box; two further tests take an outline with a tail, then odd sizes and
 * an off-centre Sort. The generator has to be set before Make, which refuses without one. The
 * lists pin the order of the points as well as their places, so the same outline drawn from
 * another corner fails.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include <gtest/gtest.h>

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

constexpr auto kOutline = std::make_pair(PathFillNormal, PathStrokeNoHead);
constexpr auto kInnerLines = std::make_pair(PathFillNone, PathStrokeNoHead);
constexpr auto kCross = std::make_pair(PathFillNone, PathStrokeNormal);
// Clockwise from the top left, with y growing downwards. The closing bit 0x80 on the last corner
// draws the left edge, so the first corner is not repeated.
const E kBox = {{0, 0, 1}, {100, 0, 1}, {100, 60, 1}, {0, 60, 0x81}};

// The worked values on the box (0, 0, 100, 60) about (50, 30).
TEST(FlowchartShapes, WorkedValues) {
  TestPathGenerator gen;
  struct Case {
    const char* name;
    Maker make;
    Kinds kinds;
    // One list per path, in the order of kinds. SummingJunction's cross starts at 50 - 50 * cos 45
    // = 14.6, stored as 15, and 30 - 30 * sin 45 = 8.8, stored as 9.
    std::vector<E> paths;
  };
  // Type 1 is a line point, 3 a Bezier point, 5 a corner of an ellipse's box and 6 a corner of an
  // arc's box, followed by start and sweep in degrees under type 4; 0x40 begins a new figure.
  // Delay's arc starts at 90, the bottom (50, 60), and sweeps -180 past the right side to the top
  // (50, 0), from where the closing bit leads back to (0, 0).
  const Case cases[] = {
      {"Document", MakerOf<Document>(), {kOutline},
       {{{100, 0, 1}, {0, 0, 1}, {0, 56, 1}, {0, 56, 3}, {12, 60, 3}, {25, 60, 3}, {37, 60, 3}, {50, 56, 3},
         {50, 56, 3}, {50, 56, 3}, {75, 49, 3}, {100, 49, 0x83}}}},
      {"MultiDocument", MakerOf<MultiDocument>(), {kOutline},
       {{{0, 57, 1},   {0, 57, 3},    {11, 60, 3},   {22, 60, 3},  {36, 60, 3},  {50, 55, 3},  {50, 55, 3},
         {50, 55, 3},  {68, 50, 3},   {86, 50, 3},   {86, 45, 1},  {93, 45, 1},  {93, 40, 1},  {100, 40, 1},
         {100, 0, 1},  {14, 0, 1},    {14, 5, 1},    {7, 5, 1},    {7, 10, 1},   {0, 10, 0x81},
         {0, 10, 0x41}, {86, 10, 1},  {86, 10, 0x41}, {86, 50, 1}, {7, 5, 0x41}, {93, 5, 1},  {93, 5, 0x41},
         {93, 45, 1}}}},
      {"PunchedTape", MakerOf<PunchedTape>(), {kOutline},
       {{{0, 0, 6}, {50, 12, 6}, {180, -180, 4}, {50, 0, 6}, {100, 12, 6}, {180, 180, 4}, {50, 48, 6},
         {100, 60, 6}, {0, -180, 4}, {0, 48, 6}, {50, 60, 6}, {0, 180, 0x84}}}},
      {"PredefinedProcess", MakerOf<PredefinedProcess>(), {kOutline, kInnerLines},
       {kBox, {{12, 0, 1}, {12, 60, 1}, {88, 0, 0x41}, {88, 60, 1}}}},
      {"InternalStorage", MakerOf<InternalStorage>(), {kOutline, kInnerLines},
       {kBox, {{13, 0, 1}, {13, 60, 1}, {0, 8, 0x41}, {100, 8, 1}}}},
      {"PptInternalStorage", MakerOf<PptInternalStorage>(), {kOutline, kInnerLines},
       {kBox, {{20, 0, 1}, {20, 60, 1}, {0, 12, 0x41}, {100, 12, 1}}}},
      {"StoredData", MakerOf<StoredData>(), {kOutline},
       {{{0, 0, 6}, {33, 60, 6}, {90, 180, 4}, {84, 0, 6}, {117, 60, 6}, {270, -180, 0x84}}}},
      {"Display", MakerOf<Display>(), {kOutline},
       {{{16, 0, 1}, {0, 30, 1}, {16, 60, 1}, {67, 0, 6}, {100, 60, 6}, {90, -180, 0x84}}}},
      {"Delay", MakerOf<Delay>(), {kOutline},
       {{{0, 0, 1}, {0, 60, 1}, {0, 0, 6}, {100, 60, 6}, {90, -180, 0x84}}}},
      {"SummingJunction", MakerOf<SummingJunction>(), {kOutline, kCross},
       {{{0, 0, 5}, {100, 60, 5}}, {{15, 9, 0x41}, {85, 51, 1}, {85, 9, 0x41}, {15, 51, 1}}}},
      {"Or", MakerOf<Or>(), {kOutline, kCross},
       {{{0, 0, 5}, {100, 60, 5}}, {{50, 0, 0x41}, {50, 60, 1}, {0, 30, 0x41}, {100, 30, 1}}}},
      {"Sort", MakerOf<Sort>(), {kOutline},
       {{{0, 30, 1}, {50, 60, 1}, {100, 30, 1}, {50, 0, 0x81}, {0, 30, 0x41}, {100, 30, 1}}}},
  };
  for (const Case& c : cases) {
    auto shape = c.make(Prop(Rect(0, 0, 100, 60), {}));
    shape->SetPathGenerator(&gen);
    ASSERT_TRUE(shape->Make()) << c.name;
    EXPECT_EQ(KindsOf(*shape), c.kinds) << c.name;
    // The loop below dereferences GetPath, which gives null past the last path, so a wrong count
    // has to end the test here.
    ASSERT_EQ(shape->GetPathCount(), c.paths.size()) << c.name;
    for (size_t i = 0; i < c.paths.size(); ++i)
      EXPECT_EQ(Entries(*shape->GetPath(static_cast<long>(i))), c.paths[i]) << c.name << " path " << i;
  }
}

TEST(FlowchartShapes, SequentialAccessStorageEndsWhereItsTailLeaves) {
  TestPathGenerator gen;
  SequentialAccessStorage shape(Prop(Rect(0, 0, 100, 60), {}));
  shape.SetPathGenerator(&gen);
  ASSERT_TRUE(shape.Make());
  // The line y = 50 leaves the ellipse at (87, 50), at the parametric
  // angle 42.0 (cos 37 / 50, sin 20 / 30): the arc sweeps 312 from the
  // bottom.
  EXPECT_EQ(Entries(*shape.GetPath(0)),
            (E{{0, 0, 6}, {100, 60, 6}, {90, 312, 4}, {100, 50, 1}, {100, 60, 0x81}}));
}

TEST(FlowchartShapes, OddSizesAndAnOffCentreSort) {
  TestPathGenerator gen;
  // Lines a pixel longer than the box is high, and a tape one pixel short
  // of the right side.
  PredefinedProcess process(Prop(Rect(0, 0, 100, 5), Point(50, 2), {}));
  process.SetPathGenerator(&gen);
  ASSERT_TRUE(process.Make());
  // Path 1 holds the inner lines. They are 6 long about the centre y = 2, from 2 - 3 = -1 to 2 + 3
  // = 5.
  EXPECT_EQ(Entries(*process.GetPath(1))[0], (Entry{12, -1, 1}));
  EXPECT_EQ(Entries(*process.GetPath(1))[1], (Entry{12, 5, 1}));
  PunchedTape tape(Prop(Rect(0, 0, 101, 2), {}));
  tape.SetPathGenerator(&gen);
  ASSERT_TRUE(tape.Make());
  // Entries 0 to 2 are the first arc, so entry 4 is the second corner of the second arc's box.
  // Each half is 101 / 2 = 50 wide, which ends it at x = 100.
  EXPECT_EQ(Entries(*tape.GetPath(0))[4], (Entry{100, 0, 6}));  // a = 0: flat arcs
  Sort sort(Prop(Rect(0, 0, 100, 60), Point(30, 20), {}));
  sort.SetPathGenerator(&gen);
  ASSERT_TRUE(sort.Make());
  // The top and bottom corners follow the centre's x = 30, the side corners and the dividing line
  // its y = 20.
  EXPECT_EQ(Entries(*sort.GetPath(0)),
            (E{{0, 20, 1}, {30, 60, 1}, {100, 20, 1}, {30, 0, 0x81}, {0, 20, 0x41}, {100, 20, 1}}));
}

}  // namespace
}  // namespace pd_geometric
