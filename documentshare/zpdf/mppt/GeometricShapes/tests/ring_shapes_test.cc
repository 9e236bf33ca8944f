/*
 * Checks the shapes cut from an outer and an inner ellipse: donuts, no-symbols and block arcs,
 * each in a plain and a Ppt variant that reads its adjust values differently. A shape gets its box
 * and values, then the generator, then Make, and the single path it yields is compared entry by
 * entry. The inner edge runs against the outer one throughout. Another test feeds values that
 * flatten, cross or overflow the inner box and checks that the sweeps stay within one turn.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/ring_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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

// The ring: the outer ellipse, then the inner one as two half arcs run
// the other way round, in a new figure.
E Ring(const Rect& o, const Rect& i) {
  const int32_t r = o.left + o.width, b = o.top + o.height, ir = i.left + i.width, ib = i.top + i.height;
  // The two halves sweep 0 to -180 and 180 to 0, which makes one full turn backwards. 0x46 is an
  // arc corner that begins a new figure, and the last angle entry closes it.
  return {{o.left, o.top, 5}, {r, b, 5},        {i.left, i.top, 0x46}, {ir, ib, 6},
          {0, -180, 4},       {i.left, i.top, 6}, {ir, ib, 6},          {180, -180, 0x84}};
}

TEST(RingShapes, Donuts) {
  TestPathGenerator gen;
  struct Case {
    const char* name;
    bool ppt;
    Rect box;
    float adj;
    Rect inner;
  };
  // On 200 by 100, 0.25 of the smaller side insets 25 all round, while 0.25 of each side insets 50
  // and 25. At 0.5 on a square the inner box shrinks to the point (50, 50).
  const Case cases[] = {
      {"smaller side", false, Rect(0, 0, 200, 100), 0.25f, Rect(25, 25, 150, 50)},
      {"each side", true, Rect(0, 0, 200, 100), 0.25f, Rect(50, 25, 100, 50)},
      {"no thickness", false, Rect(0, 0, 200, 100), 0.0f, Rect(0, 0, 200, 100)},
      {"closed up", true, Rect(0, 0, 100, 100), 0.5f, Rect(50, 50, 0, 0)},
      // Far beyond 16 bits: the ring keeps its place.
      {"far right", true, Rect(40000, 0, 200, 100), 0.25f, Rect(40050, 25, 100, 50)},
      {"far left", true, Rect(-70000, -50000, 200, 100), 0.25f, Rect(-69950, -49975, 100, 50)},
  };
  for (const Case& c : cases) {
    // The property borrows its adjust values, so they have to stay alive until Make has run.
    const std::vector<float> adj = {c.adj};
    std::unique_ptr<Donut> donut =
        c.ppt ? std::make_unique<PptDonut>(Prop(c.box, adj)) : std::make_unique<Donut>(Prop(c.box, adj));
    donut->SetPathGenerator(&gen);
    ASSERT_TRUE(donut->Make()) << c.name;
    ASSERT_EQ(donut->GetPathCount(), 1u) << c.name;
    EXPECT_EQ(donut->GetPath(0)->GetPathFillType(), PathFillNormal);
    EXPECT_EQ(donut->GetPath(0)->GetPathStrokeType(), PathStrokeNoHead);
    EXPECT_EQ(Entries(*donut->GetPath(0)), Ring(c.box, c.inner)) << c.name;
  }
}

// Derives from the shape to reach the offset and inner box that Make leaves behind.
class NoSymbalProbe : public PptNoSymbal {
 public:
  using PptNoSymbal::PptNoSymbal;
  int32_t Offset() const { return barOffset; }
  Rect Inner() const { return innerRect; }
};

TEST(RingShapes, NoSymbols) {
  TestPathGenerator gen;
  const std::vector<float> adj = {0.1f};
  NoSymbal sign(Prop(Rect(0, 0, 100, 100), adj));
  sign.SetPathGenerator(&gen);
  ASSERT_TRUE(sign.Make());
  // One path holds three figures: the outer ellipse and two closed segments, each begun by 0x46.
  // Dropping the bar between the segments is what leaves it filled.
  ASSERT_EQ(sign.GetPathCount(), 1u);
  // Left segment from 216.87 sweeping -163, right from 36.87 sweeping
  // -162.87, both stored in whole degrees.
  EXPECT_EQ(Entries(*sign.GetPath(0)), (E{{0, 0, 5}, {100, 100, 5},
                                          {10, 10, 0x46}, {90, 90, 6}, {216, -163, 0x84},
                                          {10, 10, 0x46}, {90, 90, 6}, {36, -162, 0x84}}));

  const std::vector<float> quarter = {0.25f};
  NoSymbalProbe older(Prop(Rect(0, 0, 200, 100), quarter));
  older.SetPathGenerator(&gen);
  ASSERT_TRUE(older.Make());
  EXPECT_EQ(older.Inner(), Rect(50, 25, 100, 50));
  // The heights give (100 - 50) / 2 = 25, where the widths would give (200 - 100) / 2 = 50.
  EXPECT_EQ(older.Offset(), 25);  // from the heights: wider than tall

  const std::vector<float> none;
  NoSymbal bare(Prop(Rect(0, 0, 100, 100), none));
  bare.SetPathGenerator(&gen);
  EXPECT_FALSE(bare.Make());
  EXPECT_EQ(bare.GetPathCount(), 0u);
}

// An inner box of zero height (or a crossed one) has no chord to cut and
// no angle to divide out: the segments come out as defined full or empty
// arcs, clean under the sanitizers.
TEST(RingShapes, FlatInnerBoxGivesDefinedArcs) {
  TestPathGenerator gen;
  for (float adj0 : {0.5f, 0.7f, 1e30f, -1e30f, std::nanf(""), INFINITY}) {
    // BlockArc needs three values; the shapes that need fewer accept the extra ones.
    const std::vector<float> adj = {adj0, adj0, adj0};
    std::unique_ptr<Shape> shapes[] = {std::make_unique<NoSymbal>(Prop(Rect(0, 0, 200, 100), adj)),
                                       std::make_unique<PptNoSymbal>(Prop(Rect(0, 0, 200, 100), adj)),
                                       std::make_unique<Donut>(Prop(Rect(0, 0, 200, 100), adj)),
                                       std::make_unique<BlockArc>(Prop(Rect(0, 0, 200, 100), adj)),
                                       std::make_unique<PptBlockArc>(Prop(Rect(0, 0, 200, 100), adj))};
    for (auto& shape : shapes) {
      shape->SetPathGenerator(&gen);
      ASSERT_TRUE(shape->Make()) << adj0;
      ASSERT_EQ(shape->GetPathCount(), 1u);
      const E entries = Entries(*shape->GetPath(0));
      for (const Entry& e : entries) {
        // The mask strips the new-figure and closing bits, so closed angle entries (0x84) are
        // checked too. In these entries y is the sweep; the start in x is not bounded here.
        if ((e.type & kPointKindMask) == PointArcAngles) {
          EXPECT_LE(std::abs(e.y), 360) << adj0;
        }
      }
    }
  }
  const std::vector<float> half = {0.5f};
  NoSymbal flat(Prop(Rect(0, 0, 200, 100), half));
  flat.SetPathGenerator(&gen);
  ASSERT_TRUE(flat.Make());
  // The inset 0.5 * 100 = 50 leaves an inner box 100 wide and 0 high. One segment becomes an empty
  // arc and the other a full turn.
  EXPECT_EQ(Entries(*flat.GetPath(0)), (E{{0, 0, 5}, {200, 100, 5},
                                          {50, 50, 0x46}, {150, 50, 6}, {0, 0, 0x84},
                                          {50, 50, 0x46}, {150, 50, 6}, {0, -360, 0x84}}));
}

TEST(RingShapes, BlockArcs) {
  TestPathGenerator gen;
  struct Case {
    const char* name;
    bool ppt;
    std::vector<float> adj;
    E entries;
  };
  const Rect box(0, 0, 100, 100);
  // The plain rows give start and end in hundreds of degrees: 2.7 and 0.9 sweep 270 to 90, or 180,
  // and the inner arc returns from 90 by -180. The older rows take one angle a, starting at 360 -
  // a and ending at 180 + a: 45 runs from 315 by 270 to 225. Their second value is the inner
  // radius, not the thickness: 0.25 * 100 = 25 insets 50 - 25 = 25, and 0.5 makes the inner box
  // equal the outer.
  const Case cases[] = {
      {"right half", false, {2.7f, 0.9f, 0.25f},
       {{0, 0, 6}, {100, 100, 6}, {270, 180, 4}, {25, 25, 6}, {75, 75, 6}, {90, -180, 0x84}}},
      {"equal angles", false, {1.0f, 1.0f, 0.25f},
       {{0, 0, 6}, {100, 100, 6}, {100, 0, 4}, {25, 25, 6}, {75, 75, 6}, {100, 0, 0x84}}},
      {"negative start", false, {-0.9f, 0.9f, 0.1f},
       {{0, 0, 6}, {100, 100, 6}, {-90, 180, 4}, {10, 10, 6}, {90, 90, 6}, {90, -180, 0x84}}},
      {"older, upper half", true, {180.0f, 0.25f},
       {{0, 0, 6}, {100, 100, 6}, {180, 180, 4}, {25, 25, 6}, {75, 75, 6}, {360, -180, 0x84}}},
      {"older, full ring", true, {-90.0f, 0.25f},
       {{0, 0, 6}, {100, 100, 6}, {90, 360, 4}, {25, 25, 6}, {75, 75, 6}, {90, -360, 0x84}}},
      {"older, gap at the top", true, {45.0f, 0.5f},
       {{0, 0, 6}, {100, 100, 6}, {315, 270, 4}, {0, 0, 6}, {100, 100, 6}, {225, -270, 0x84}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<BlockArc> shape = c.ppt ? std::make_unique<PptBlockArc>(Prop(box, c.adj))
                                            : std::make_unique<BlockArc>(Prop(box, c.adj));
    shape->SetPathGenerator(&gen);
    ASSERT_TRUE(shape->Make()) << c.name;
    ASSERT_EQ(shape->GetPathCount(), 1u) << c.name;
    EXPECT_EQ(Entries(*shape->GetPath(0)), c.entries) << c.name;
  }
  const std::vector<float> two = {2.7f, 0.9f};
  BlockArc shortOfOne(Prop(box, two));
  shortOfOne.SetPathGenerator(&gen);
  // The same two values are one short for BlockArc and enough for PptBlockArc.
  EXPECT_FALSE(shortOfOne.Make());
  PptBlockArc older(Prop(box, two));
  older.SetPathGenerator(&gen);
  EXPECT_TRUE(older.Make());
}

}  // namespace
}  // namespace pd_geometric
