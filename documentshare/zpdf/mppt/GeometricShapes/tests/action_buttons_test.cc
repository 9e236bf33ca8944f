/*
 * Checks action buttons point by point: a button is six bevel paths followed by one or two icon
 * paths, so index 6 is where the icon starts throughout. A table of worked icons gives the
 * expected points for one face size, and other tests compare buttons with each other, turned or
 * mirrored about the centre. The remaining cases cut path creation short, leave out the adjust
 * value or move the centre. A shape needs its generator attached before Make is called.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"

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
using testing::PathLimit;
using testing::Maker;
using testing::MakerOf;
using testing::Prop;
using testing::TestPathGenerator;
using E = std::vector<Entry>;

// icon and worked run in parallel, one element for each icon path, in drawing order. Information
// has a disc and a letter over it, so it has two of each.
struct Button {
  const char* name;
  Maker make;
  Kinds icon;
  // Each entry is x, y and a type code. Codes 5 and 6 carry two opposite corners of an ellipse or
  // arc box, and 4 carries a start angle and a sweep in place of coordinates. An added 0x40 starts
  // a new figure, and 0x80 closes the current one.
  std::vector<E> worked;  // the icon paths for s = 100 about (0, 0)
};

// Shared by the rows whose icon is a single path.
const Kinds kDark = {{PathFillDarkenMore, PathStrokeNormal}};

const std::vector<Button>& Buttons() {
  // Built on the first call, which comes from a running test, so the namespace-level kDark is
  // already initialised when the rows copy it.
  static const std::vector<Button> buttons = {
      {"Help", MakerOf<Help>(), kDark,
       {{{-20, -36, 6}, {20, 6, 6}, {180, 180, 4},
         {20, -15, 1}, {20, -8, 3}, {17, -1, 3}, {15, -1, 3}, {15, -1, 3}, {12, 0, 3}, {9, 0, 3}, {9, 0, 3},
         {7, 2, 3}, {5, 7, 3},
         {5, 18, 1}, {-5, 18, 1},
         {-5, 7, 1}, {-5, 7, 3}, {-5, 3, 3}, {-2, -4, 3}, {-2, -4, 3}, {3, -7, 3}, {6, -8, 3}, {6, -8, 3},
         {10, -11, 3}, {10, -15, 3},
         {-10, -25, 6}, {10, -5, 6}, {0, -180, 0x84},
         {-8, 20, 0x45}, {8, 36, 5}}}},
      {"Information", MakerOf<Information>(),
       {{PathFillDarkenMore, PathStrokeNormal}, {PathFillLightenMore, PathStrokeNormal}},
       {{{-36, -36, 5}, {36, 36, 5}},
        {{-9, -34, 5}, {9, -16, 5},
         {-13, -13, 0x41}, {-13, -9, 1}, {-7, -9, 1}, {-7, 22, 1}, {-13, 22, 1}, {-13, 27, 1}, {13, 27, 1},
         {13, 22, 1}, {7, 22, 1}, {7, -13, 0x81}}}},
      {"Home", MakerOf<Home>(), {{PathFillDarkenMore, PathStrokeNormal}, {PathFillDarken, PathStrokeNormal}},
       {{{-36, 0, 0x41}, {0, -36, 1}, {36, 0, 0x81}, {-4, 36, 0x41}, {-4, 18, 1}, {4, 18, 1}, {4, 36, 1}},
        {{-27, 0, 0x41}, {-27, 36, 1}, {27, 36, 1}, {27, 0, 1}, {-27, 0, 1},
         {22, -14, 0x41}, {22, -31, 1}, {13, -31, 1}, {13, -23, 1}}}},
      {"Return", MakerOf<Return>(), kDark,
       {{{36, -18, 1}, {18, -36, 1}, {0, -18, 1}, {9, -18, 1},
         {-9, 0, 6}, {9, 18, 6}, {0, 90, 4}, {-18, 0, 6}, {0, 18, 6}, {90, 90, 4},
         {-18, -18, 1}, {-36, -18, 1},
         {-36, -18, 6}, {18, 36, 6}, {180, -90, 4}, {-27, -18, 6}, {27, 36, 6}, {90, -90, 4},
         {27, -18, 0x81}}}},
      {"ActionButtonDocument", MakerOf<ActionButtonDocument>(),
       {{PathFillDarken, PathStrokeNormal}, {PathFillDarkenMore, PathStrokeNone}},
       {{{-27, -36, 1}, {-27, 36, 1}, {27, 36, 1}, {27, -18, 1}, {9, -18, 1}, {9, -36, 0x81},
         {27, -18, 0x41}, {9, -36, 1}},
        {{27, -18, 1}, {9, -36, 1}, {9, -18, 0x81}}}},
      {"Sound", MakerOf<Sound>(), kDark,
       {{{-36, -13, 1}, {-36, 13, 1}, {-13, 13, 1}, {9, 36, 1}, {9, -36, 1}, {-13, -13, 0x81},
         {18, -13, 0x41}, {36, -27, 1}, {18, 0, 0x41}, {36, 0, 1}, {18, 13, 0x41}, {36, 27, 1}}}},
      {"Movie", MakerOf<Movie>(), kDark,
       {{{-36, -18, 1}, {-36, -4, 1}, {-31, -4, 1}, {-29, -6, 1}, {-28, -6, 1}, {-28, 16, 1}, {21, 16, 1},
         {21, 8, 1},   {28, 8, 1},   {32, 13, 1},  {36, 13, 1},  {36, -14, 1}, {32, -14, 1}, {28, -11, 1},
         {21, -11, 1}, {21, -14, 1}, {18, -17, 1}, {-29, -17, 1}, {-31, -18, 0x81}}}},
      {"BackOrPrevious", MakerOf<BackOrPrevious>(), kDark, {{{-37, 0, 0x41}, {37, -37, 1}, {37, 37, 0x81}}}},
      {"ForwardOrNext", MakerOf<ForwardOrNext>(), kDark, {{{37, 0, 0x41}, {-37, -37, 1}, {-37, 37, 0x81}}}},
      {"Beginning", MakerOf<Beginning>(), kDark,
       {{{-37, -37, 0x41}, {-37, 37, 1}, {-28, 37, 1}, {-28, -37, 0x81}, {-18, 0, 0x41}, {37, 37, 1},
         {37, -37, 0x81}}}},
      {"End", MakerOf<End>(), kDark,
       {{{37, -37, 0x41}, {37, 37, 1}, {28, 37, 1}, {28, -37, 0x81}, {18, 0, 0x41}, {-37, 37, 1},
         {-37, -37, 0x81}}}},
  };
  return buttons;
}

// A 120 square about (0, 0) with a rim of 10 leaves a face of 100.
const Rect kBox(-60, -60, 120, 120);

// A failed Make is recorded but the shape still comes back, so callers check the path count before
// they index into it.
std::unique_ptr<Shape> Built(const Button& b, const GeometricProperty& prop, PathGenerator* gen) {
  auto shape = b.make(prop);
  shape->SetPathGenerator(gen);
  EXPECT_TRUE(shape->Make()) << b.name;
  return shape;
}

TEST(ActionButtons, BevelFirstThenTheWorkedIcon) {
  TestPathGenerator gen;
  const std::vector<float> adj = {1.0f / 12};
  const GeometricProperty prop = Prop(kBox, Point(0, 0), adj);
  // The plain bevel over the same property is the reference for the first six paths of the
  // buttons, so no bevel coordinates have to be written out here.
  Bevel bevel(prop);
  bevel.SetPathGenerator(&gen);
  ASSERT_TRUE(bevel.Make());
  for (const Button& b : Buttons()) {
    auto shape = Built(b, prop, &gen);
    // Stops the test on a wrong count, since the loops below dereference GetPath up to this
    // number.
    ASSERT_EQ(shape->GetPathCount(), 6 + b.worked.size()) << b.name;
    Kinds kinds = KindsOf(bevel);
    kinds.insert(kinds.end(), b.icon.begin(), b.icon.end());
    EXPECT_EQ(KindsOf(*shape), kinds) << b.name;
    for (long i = 0; i < 6; ++i) EXPECT_EQ(Entries(*shape->GetPath(i)), Entries(*bevel.GetPath(i))) << b.name;
    for (size_t i = 0; i < b.worked.size(); ++i)
      EXPECT_EQ(Entries(*shape->GetPath(static_cast<long>(6 + i))), b.worked[i]) << b.name << " icon path " << i;
  }
}

// Each point x becomes -x about a centre at (0, 0); arc angles stay.
E Mirrored(E entries, bool vertically) {
  for (Entry& e : entries) {
    // These entries hold angles, not a position. The turn shows in the box corners instead: (-20,
    // -36) and (20, 6) become (20, 36) and (-20, -6), a box that runs backwards in both
    // directions.
    if ((e.type & kPointKindMask) == PointArcAngles) continue;
    e.x = -e.x;
    if (vertically) e.y = -e.y;
  }
  return entries;
}

TEST(ActionButtons, CrossedFaceTurnsTheIconHalfATurn) {
  TestPathGenerator gen;
  const std::vector<float> normal = {1.0f / 12};
  // The rim is 110 from each side, so the face runs from 50 back to -50 and its size is 100 with
  // the sign reversed. Icon offsets scale with that size and change sign too. Rounding must be
  // symmetric about zero for this to hold: an offset of 37 has to come back as -37, not -38.
  const std::vector<float> crossed = {110.0f / 120};  // face -100 x -100
  for (const Button& b : Buttons()) {
    auto upright = Built(b, Prop(kBox, Point(0, 0), normal), &gen);
    auto turned = Built(b, Prop(kBox, Point(0, 0), crossed), &gen);
    ASSERT_EQ(upright->GetPathCount(), turned->GetPathCount()) << b.name;
    // Only the icon is compared, because the bevel follows the rim and the two rims differ.
    for (long i = 6; i < static_cast<long>(upright->GetPathCount()); ++i)
      EXPECT_EQ(Entries(*turned->GetPath(i)), Mirrored(Entries(*upright->GetPath(i)), true)) << b.name;
  }
}

TEST(ActionButtons, ForwardAndEndMirrorBackAndBeginning) {
  TestPathGenerator gen;
  struct Pair {
    Maker base;
    Maker mirror;
  };
  // Neither pair has arcs in its icon, so negating x alone is a full mirror with no angles to
  // adjust.
  const Pair pairs[] = {{MakerOf<BackOrPrevious>(), MakerOf<ForwardOrNext>()}, {MakerOf<Beginning>(), MakerOf<End>()}};
  // Odd sizes and a centre off the middle: pixel for pixel about the centre.
  const Rect boxes[] = {Rect(-60, -60, 120, 120), Rect(-51, -20, 203, 77), Rect(-40, -30, 97, 161)};
  const std::vector<float> adj = {0.13f};
  for (const Pair& p : pairs) {
    for (const Rect& r : boxes) {
      const GeometricProperty prop = Prop(r, Point(0, 0), adj);
      auto base = p.base(prop);
      auto mirror = p.mirror(prop);
      base->SetPathGenerator(&gen);
      mirror->SetPathGenerator(&gen);
      ASSERT_TRUE(base->Make());
      ASSERT_TRUE(mirror->Make());
      ASSERT_EQ(base->GetPathCount(), 7u);
      ASSERT_EQ(mirror->GetPathCount(), 7u);
      for (long i = 0; i < 6; ++i) EXPECT_EQ(Entries(*mirror->GetPath(i)), Entries(*base->GetPath(i)));
      // Order and type codes must match as well as positions, so the mirrored icon is traced from
      // the same starting point but winds the other way.
      EXPECT_EQ(Entries(*mirror->GetPath(6)), Mirrored(Entries(*base->GetPath(6)), false));
    }
  }
}

TEST(ActionButtons, FailingIconPathKeepsTheBevel) {
  TestPathGenerator gen;
  const std::vector<float> adj = {0.1f};
  const std::vector<float> none;
  for (const Button& b : Buttons()) {
    {
      auto shape = b.make(Prop(kBox, adj));
      shape->SetPathGenerator(&gen);
      // The limit is the number of paths that can still be made. Help has one icon path, so 6 lets
      // the bevel through and stops the icon; Information gets 7, so its first icon path is made
      // and must then be dropped with the second. The enclosing block ends the limit's lifetime
      // before the next shape is built.
      const PathLimit limit(static_cast<long>(5 + b.worked.size()));  // the last icon path fails
      EXPECT_FALSE(shape->Make()) << b.name;
      EXPECT_EQ(shape->GetPathCount(), 6u) << b.name;
    }
    auto bare = b.make(Prop(kBox, none));
    bare->SetPathGenerator(&gen);
    // Without an adjust value there is no rim to work from, so not even the bevel is kept.
    EXPECT_FALSE(bare->Make()) << b.name;
    EXPECT_EQ(bare->GetPathCount(), 0u) << b.name;
  }
}

TEST(ActionButtons, IconFollowsTheSmallerFaceSideAndTheCentre) {
  TestPathGenerator gen;
  const std::vector<float> none = {0.0f};
  // Faces 200 x 100 and 100 x 200 both give s = 100; the icon sits on
  // the centre, wherever that is.
  for (const Rect& r : {Rect(0, 0, 200, 100), Rect(0, 0, 100, 200)}) {
    BackOrPrevious back(Prop(r, Point(7, -3), none));
    back.SetPathGenerator(&gen);
    ASSERT_TRUE(back.Make());
    // Offsets of 37 about (7, -3) give x from -30 to 44 and y from -40 to 34, the same for both
    // boxes although neither has its middle there.
    EXPECT_EQ(Entries(*back.GetPath(6)), (E{{-30, -3, 0x41}, {44, -40, 1}, {44, 34, 0x81}}));
  }
  // A flat face: every icon point is the centre.
  Home home(Prop(Rect(0, 0, 200, 0), Point(5, 5), none));
  home.SetPathGenerator(&gen);
  ASSERT_TRUE(home.Make());
  // A height of 0 makes the smaller side 0, so all offsets vanish. Make still succeeds and the
  // points collapse onto (5, 5).
  for (const Entry& e : Entries(*home.GetPath(6))) EXPECT_EQ((Point{e.x, e.y}), Point(5, 5));
}

}  // namespace
}  // namespace pd_geometric
