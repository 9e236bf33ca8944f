/*
 * Checks the simple outlines: rectangle, oval, rounded forms, terminator and the polygons chosen
 * by a numeric code. Shapes are built from a box whose centre is worked out here, made, and read
 * back as recorded entries. Polygons are compared with the points the outline library itself
 * returns for the same code and box, so those tests cover the wrapping and not the library's
 * geometry. Refused input must make Make return false, and most such cases also check that no path
 * is left.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/basic_shapes.h"

#include <gtest/gtest.h>

#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"
#include "documentshare/zpdf/mppt/GeometricShapes/tests/test_path_generator.h"

namespace pd_geometric {
namespace {

using testing::Entries;
using testing::Entry;
using testing::TestPathGenerator;

// The adjustments go in as a bare pointer and a count. The callers keep the array in a local that
// outlives the shape, so it stays valid through Make.
GeometricProperty Box(const Rect& r, const float* adj = nullptr, uint32_t count = 0) {
  return GeometricProperty(r, Point(r.left + r.width / 2, r.top + r.height / 2), adj, count);
}

void ExpectOnePlainPath(const Shape& shape) {
  // The count is asserted first because the lines below need path 0. A failed ASSERT leaves just
  // this helper, which is why it returns void, and the calling test runs on.
  ASSERT_EQ(shape.GetPathCount(), 1u);
  EXPECT_EQ(shape.GetPath(0)->GetPathFillType(), PathFillNormal);
  EXPECT_EQ(shape.GetPath(0)->GetPathStrokeType(), PathStrokeNoHead);
}

TEST(BasicShapes, RectangleAndOval) {
  Rectangle rect(Box(Rect(10, 20, 30, 40)));  // no generator needed
  ASSERT_TRUE(rect.Make());
  ExpectOnePlainPath(rect);
  // Rect holds left, top, width and height, so the far corner is (10 + 30, 20 + 40) = (40, 60).
  // The last point carries the close flag instead of repeating the first.
  EXPECT_EQ(Entries(*rect.GetPath(0)), (std::vector<Entry>{{10, 20, 1}, {40, 20, 1}, {40, 60, 1}, {10, 60, 0x81}}));

  Oval bare(Box(Rect(10, 20, 30, 40)));
  // An oval needs the generator for its curve, so without one Make refuses and adds nothing.
  EXPECT_FALSE(bare.Make());
  EXPECT_EQ(bare.GetPathCount(), 0u);

  TestPathGenerator gen;
  Oval oval(Box(Rect(10, 20, 30, 40)));
  oval.SetPathGenerator(&gen);
  ASSERT_TRUE(oval.Make());
  ExpectOnePlainPath(oval);
  // An ellipse is recorded as two entries of type 5, the opposite corners of its box.
  EXPECT_EQ(Entries(*oval.GetPath(0)), (std::vector<Entry>{{10, 20, 5}, {40, 60, 5}}));
}

// The radius is the adjustment times the shorter side: 0.1 x 100 = 10, giving corner boxes of side
// 20. Zero and NaN fall back to four plain corners, while a negative or absent value is refused.
// The alternate form needs no adjustment and has corner boxes of side 36 here.
TEST(BasicShapes, RoundedRectangles) {
  TestPathGenerator gen;
  struct Case {
    const char* name;
    bool alternate;
    std::vector<float> adj;
    bool made;
    std::vector<Entry> entries;
  };
  const std::vector<Case> cases = {
      {"adj 0.1", false, {0.1f}, true,
       {{0, 0, 6}, {20, 20, 6}, {180, 90, 4}, {180, 0, 6}, {200, 20, 6}, {270, 90, 4},
        {180, 80, 6}, {200, 100, 6}, {0, 90, 4}, {0, 80, 6}, {20, 100, 6}, {90, 90, 0x84}}},
      {"adj 0", false, {0.0f}, true, {{0, 0, 1}, {200, 0, 1}, {200, 100, 1}, {0, 100, 0x81}}},
      {"adj negative", false, {-0.1f}, false, {}},
      {"adj none", false, {}, false, {}},
      {"adj NaN", false, {std::nanf("")}, true, {{0, 0, 1}, {200, 0, 1}, {200, 100, 1}, {0, 100, 0x81}}},
      {"alternate", true, {}, true,
       {{0, 0, 6}, {36, 36, 6}, {180, 90, 4}, {164, 0, 6}, {200, 36, 6}, {270, 90, 4},
        {164, 64, 6}, {200, 100, 6}, {0, 90, 4}, {0, 64, 6}, {36, 100, 6}, {90, 90, 0x84}}},
  };
  for (const Case& c : cases) {
    // An empty list is passed as a null pointer with a count of 0, since data() of an empty vector
    // may or may not be null.
    const GeometricProperty prop = Box(Rect(0, 0, 200, 100), c.adj.empty() ? nullptr : c.adj.data(),
                                       static_cast<uint32_t>(c.adj.size()));
    std::unique_ptr<Shape> shape;
    if (c.alternate)
      shape = std::make_unique<AlternateProcess>(prop);
    else
      shape = std::make_unique<RoundedRectangle>(prop);
    shape->SetPathGenerator(&gen);
    EXPECT_EQ(shape->Make(), c.made) << c.name;
    if (!c.made) {
      EXPECT_EQ(shape->GetPathCount(), 0u) << c.name;
      // A refused shape has no path 0 to compare.
      continue;
    }
    ExpectOnePlainPath(*shape);
    EXPECT_EQ(Entries(*shape->GetPath(0)), c.entries) << c.name;
  }
}

TEST(BasicShapes, Terminator) {
  TestPathGenerator gen;
  Terminator shape(Box(Rect(0, 0, 100, 40)));
  shape.SetPathGenerator(&gen);
  ASSERT_TRUE(shape.Make());
  ExpectOnePlainPath(shape);
  // Each end is half an ellipse in a box 33 wide, a third of 100, and the full 40 high, so the
  // ends are not circular. The straight sides come from joining one arc's end to the next one's
  // start.
  EXPECT_EQ(Entries(*shape.GetPath(0)), (std::vector<Entry>{{0, 0, 6}, {33, 40, 6}, {90, 180, 4}, {67, 0, 6},
                                                            {100, 40, 6}, {270, 180, 0x84}}));
}

// The outline library's own points for a code, or empty when it has none.
std::vector<Entry> LibraryOutline(uint8_t code, const Rect& r, const float* adj, uint8_t count) {
  uint32_t n = 0;
  tagPDPoint* pts =
      GetAdjPolygon(code, {r.GetLeft(), r.GetTop(), r.GetRight(), r.GetBottom()}, count, adj, 0, 0, &n, nullptr);
  std::vector<Entry> out;
  // Null means the library has no outline for this code and these adjustments. The empty result
  // stands for that in the tests.
  if (pts == nullptr) return out;
  // The last point gets the close flag, as the shape under test is expected to record it.
  for (uint32_t i = 0; i < n; ++i) out.push_back({pts[i].x, pts[i].y, static_cast<unsigned char>(i + 1 == n ? 0x81 : 1)});
  // The point array belongs to the caller and is released with PDFreeMem, so its points are copied
  // out first.
  PDFreeMem(pts);
  return out;
}

TEST(BasicShapes, PolygonCodes) {
  const unsigned codes[] = {2,  3,  4,  6,  7,  8,  10, 11, 12, 22, 33, 34, 35, 36, 37, 38, 39, 40, 43, 44, 50, 51,
                            52, 59, 63, 64, 70, 71, 72, 74, 75, 79, 81, 82, 89, 90, 91, 92, 93, 94, 95, 96, 105};
  // Stops the build if a code is dropped from the list or added without changing the count.
  static_assert(sizeof codes / sizeof codes[0] == 43);
  const float adj[3] = {0.25f, 0.25f, 0.25f};
  const Rect box(0, 0, 200, 100);
  TestPathGenerator gen;
  for (unsigned code : codes) {
    const std::vector<Entry> expected = LibraryOutline(static_cast<uint8_t>(code), box, adj, 3);
    Polygon shape(Box(box, adj, 3), code);
    shape.SetPathGenerator(&gen);
    // Codes the outline library does not draw yet fail like unknown ones.
    EXPECT_EQ(shape.Make(), !expected.empty()) << code;
    if (expected.empty()) continue;
    ExpectOnePlainPath(shape);
    EXPECT_EQ(Entries(*shape.GetPath(0)), expected) << code;
  }
}

TEST(BasicShapes, PolygonDiamondAndRefusals) {
  TestPathGenerator gen;
  // 4 + 0x100 is 260, whose low byte is 4, so this has to draw the same outline as code 4.
  Polygon diamond(Box(Rect(0, 0, 200, 100)), 4 + 0x100);  // only the low byte counts
  diamond.SetPathGenerator(&gen);
  ASSERT_TRUE(diamond.Make());
  EXPECT_EQ(Entries(*diamond.GetPath(0)), (std::vector<Entry>{{100, 0, 1}, {0, 50, 1}, {100, 100, 1}, {200, 50, 0x81}}));

  for (unsigned code : {0u, 1u, 5u, 200u}) {
    Polygon unknown(Box(Rect(0, 0, 200, 100)), code);
    unknown.SetPathGenerator(&gen);
    EXPECT_FALSE(unknown.Make()) << code;
    EXPECT_EQ(unknown.GetPathCount(), 0u) << code;
  }
  // A parallelogram reads adj0; without it the library answers nothing.
  Polygon parallelogram(Box(Rect(0, 0, 200, 100)), 2);
  parallelogram.SetPathGenerator(&gen);
  EXPECT_FALSE(parallelogram.Make());
}

}  // namespace
}  // namespace pd_geometric
