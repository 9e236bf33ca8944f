/*
 * Pins down the entries that arc, pie and chord shapes write. One group takes its angles in
 * hundreds of degrees and sweeps from the first value to the second; the older variants take plain
 * degrees and sweep from the first value to 0. Both groups need two values and must leave no path
 * behind when they refuse.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arc_shapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/tests/test_path_generator.h"

namespace pd_geometric {
namespace {

using testing::Entries;
using testing::Entry;
using testing::TestPathGenerator;

// The centre is the middle of the box, (50, 50) for a 100 square, and is where wedges and pies
// have their point. count must match the array behind adj.
GeometricProperty Box(const Rect& r, const float* adj, uint32_t count) {
  return GeometricProperty(r, Point(r.left + r.width / 2, r.top + r.height / 2), adj, count);
}

// Two paths are needed because a stroke on the wedge would also draw its two radii.
TEST(ArcShapes, ArcIsAFilledWedgeUnderAStrokedArc) {
  TestPathGenerator gen;
  // 2.7 stands for 270 degrees. The sweep to 0 is -270, which becomes 90 after adding a full turn.
  const float adj[2] = {2.7f, 0.0f};
  Arc arc(Box(Rect(0, 0, 100, 100), adj, 2));
  arc.SetPathGenerator(&gen);
  ASSERT_TRUE(arc.Make());
  ASSERT_EQ(arc.GetPathCount(), 2u);
  const Path& wedge = *arc.GetPath(0);
  const Path& line = *arc.GetPath(1);
  EXPECT_EQ(wedge.GetPathFillType(), PathFillNormal);
  EXPECT_EQ(wedge.GetPathStrokeType(), PathStrokeNone);
  EXPECT_EQ(Entries(wedge),
            (std::vector<Entry>{{50, 50, 1}, {0, 0, 6}, {100, 100, 6}, {270, 90, 4}, {50, 50, 1}}));
  EXPECT_EQ(line.GetPathFillType(), PathFillNone);
  EXPECT_EQ(line.GetPathStrokeType(), PathStrokeNormal);
  EXPECT_EQ(Entries(line), (std::vector<Entry>{{0, 0, 6}, {100, 100, 6}, {270, 90, 4}}));
}

TEST(ArcShapes, PieAndChord) {
  TestPathGenerator gen;
  // Equal angles give a sweep of 0, not a full turn, and the pie is still made.
  const float zero[2] = {0.0f, 0.0f};
  Pie pie(Box(Rect(0, 0, 100, 100), zero, 2));
  pie.SetPathGenerator(&gen);
  ASSERT_TRUE(pie.Make());
  ASSERT_EQ(pie.GetPathCount(), 1u);
  EXPECT_EQ(pie.GetPath(0)->GetPathStrokeType(), PathStrokeNoHead);
  EXPECT_EQ(Entries(*pie.GetPath(0)),
            (std::vector<Entry>{{50, 50, 1}, {0, 0, 6}, {100, 100, 6}, {0, 0, 4}, {50, 50, 1}}));

  const float adj[2] = {0.9f, 2.7f};
  Chord chord(Box(Rect(0, 0, 100, 100), adj, 2));
  chord.SetPathGenerator(&gen);
  ASSERT_TRUE(chord.Make());
  ASSERT_EQ(chord.GetPathCount(), 1u);
  EXPECT_EQ(chord.GetPath(0)->GetPathFillType(), PathFillNormal);
  // From 90 to 270 is a sweep of 180. The close flag sits on the arc itself, so the chord is the
  // straight line back to its start and the centre does not appear.
  EXPECT_EQ(Entries(*chord.GetPath(0)), (std::vector<Entry>{{0, 0, 6}, {100, 100, 6}, {90, 180, 0x84}}));
}

TEST(ArcShapes, OneAdjustValueMakesNothing) {
  TestPathGenerator gen;
  // The array has just one element, so a shape that looked at a second value before checking the
  // count would read past it.
  const float adj[1] = {0.9f};
  const GeometricProperty prop = Box(Rect(0, 0, 100, 100), adj, 1);
  std::unique_ptr<Shape> shapes[] = {std::make_unique<Arc>(prop), std::make_unique<PptArc>(prop),
                                     std::make_unique<Pie>(prop), std::make_unique<Chord>(prop),
                                     std::make_unique<PptChord>(prop)};
  for (auto& shape : shapes) {
    shape->SetPathGenerator(&gen);
    EXPECT_FALSE(shape->Make());
    EXPECT_EQ(shape->GetPathCount(), 0u);
  }
}

// The older-document variants start at adj0 degrees, sweep to 0 degrees
// and lie on the ellipse that the outline library fits to the box.
TEST(ArcShapes, PptVariantsStartAtAdj0) {
  TestPathGenerator gen;
  // The sweep is 360 - 280 = 80; the second value, 275, has no effect on the result.
  const float adj[2] = {280.0f, 275.0f};
  PptArc arc(Box(Rect(0, 0, 6000, 6000), adj, 2));
  arc.SetPathGenerator(&gen);
  ASSERT_TRUE(arc.Make());
  ASSERT_EQ(arc.GetPathCount(), 2u);
  EXPECT_EQ(Entries(*arc.GetPath(1)), (std::vector<Entry>{{-34553, -6023, 6}, {34553, 6023, 6}, {280, 80, 4}}));
  EXPECT_EQ(Entries(*arc.GetPath(0)),
            (std::vector<Entry>{{0, 0, 1}, {-34553, -6023, 6}, {34553, 6023, 6}, {280, 80, 4}, {0, 0, 1}}));

  const float later[2] = {30.0f, 90.0f};
  PptChord chord(Box(Rect(0, 0, 100, 100), later, 2));
  chord.SetPathGenerator(&gen);
  ASSERT_TRUE(chord.Make());
  const std::vector<Entry> entries = Entries(*chord.GetPath(0));
  ASSERT_EQ(entries.size(), 3u);
  // The same rule for a chord: 360 - 30 = 330, whatever the 90 says.
  EXPECT_EQ(entries[2], (Entry{30, 330, 0x84}));
}

}  // namespace
}  // namespace pd_geometric
