/*
 * Checks the functions that make, combine, measure and select regions, and the conversion of a
 * document region to a path. A region is a PDMutablePath, a list of figures with points and a
 * closed flag, which Flat turns into one list of numbers to compare. Functions that make a region
 * return a raw pointer, held here in a unique_ptr. A recording surface supplies the scale for the
 * conversion and the clip box for the selection.
 */
#include "documentshare/zpdf/pdmac/pd_region.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::Point;
using platform::gfx::RecordingContext;

// x, y of every point, figure after figure, closed figures marked by -1.
std::vector<double> Flat(const PDMutablePath& path) {
  // A closed rectangle gives 9 numbers, 4 points and the mark. A coordinate of -1 would look like
  // the mark, so compared paths avoid it.
  std::vector<double> out;
  for (const auto& f : path.figures) {
    for (const Point& p : f.points) out.insert(out.end(), {p.x, p.y});
    if (f.closed) out.push_back(-1);
  }
  return out;
}

void SetRects(CPDRegion& region, const std::vector<tagPDRect>& rects) {
  const unsigned long size = 16ul * rects.size();
  // An empty list still asks for one byte, and the copy is skipped because data() of an empty
  // vector may be null. The block is not freed here but left with the region.
  auto* list = static_cast<tagPDRect*>(PDAllocMem0(size > 0 ? size : 1));
  if (!rects.empty()) std::memcpy(list, rects.data(), size);
  region.SetPDRegionExtraData(list, size);
}

TEST(RegionTest, RectangleAndPolygonRegions) {
  std::unique_ptr<PDMutablePath> rect(CreateRectRgn(10, 20, 30, 25));
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(Flat(*rect), (std::vector<double>{10, 20, 30, 20, 30, 25, 10, 25, -1}));

  const tagPOINT points[3] = {{0, 0}, {5, 0}, {0, 7}};
  std::unique_ptr<PDMutablePath> poly(CreatePolygonRgn(points, 3, 1));
  EXPECT_EQ(Flat(*poly), (std::vector<double>{0, 0, 5, 0, 0, 7, -1}));
  std::unique_ptr<PDMutablePath> none(CreatePolygonRgn(points, 0, 1));
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->figures.empty());
}

// Mode 1 appends the third argument's figures to the second; the first argument stays as it was.
// The other modes change nothing and also answer 0, so the answer does not tell whether anything
// was joined.
TEST(RegionTest, CombineAppendsTheSecondToTheFirstOnlyInModeOne) {
  std::unique_ptr<PDMutablePath> d(CreateRectRgn(0, 0, 1, 1)), a(CreateRectRgn(0, 0, 2, 2)),
      b(CreateRectRgn(5, 5, 6, 6));
  const auto before = Flat(*d), aBefore = Flat(*a), bFlat = Flat(*b);
  for (int mode : {2, 3, 4, 5, 0, 9}) {
    EXPECT_EQ(CombineRgn(d.get(), a.get(), b.get(), mode), 0);
    EXPECT_EQ(Flat(*a), aBefore);
  }
  EXPECT_EQ(CombineRgn(d.get(), a.get(), b.get(), 1), 0);
  EXPECT_EQ(Flat(*d), before);
  std::vector<double> joined = aBefore;
  joined.insert(joined.end(), bFlat.begin(), bFlat.end());
  EXPECT_EQ(Flat(*a), joined);
  EXPECT_EQ(CombineRgn(nullptr, a.get(), b.get(), 1), -1);
  EXPECT_EQ(CombineRgn(d.get(), nullptr, b.get(), 1), -1);
  EXPECT_EQ(CombineRgn(d.get(), a.get(), nullptr, 1), -1);
  // A path combined with itself doubles once.
  EXPECT_EQ(CombineRgn(b.get(), b.get(), b.get(), 1), 0);
  // Figures added during the call must not be appended again: 1 becomes 2.
  EXPECT_EQ(b->figures.size(), 2u);
}

TEST(RegionTest, BoxTruncatesFromTheTruncatedCorner) {
  PDMutablePath path;
  path.figures.push_back({{Point{1.7, 2.2}, Point{1.7 + 3.6, 2.2 + 4.9}}, true});
  Rect box{-1, -1, -1, -1};
  EXPECT_EQ(GetRgnBox(&path, &box), 0);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.right, 4);
  EXPECT_EQ(box.bottom, 6);
  Rect untouched{9, 9, 9, 9};
  // A null path also answers 0, but leaves the box as it was.
  EXPECT_EQ(GetRgnBox(nullptr, &untouched), 0);
  EXPECT_EQ(untouched.left, 9);
  EXPECT_EQ(GetRgnBox(&path, nullptr), 0);
}

TEST(RegionTest, DocumentRegionsBecomeGrowingBoundingBoxes) {
  RecordingContext surface;
  surface.Scale(0.5, -0.5);  // one device pixel is 2 user units, y flipped
  GraphicContext gc(&surface, PDFloatRect{0, 0, 100, 100}, 0);
  GraphicContext* handle = &gc;

  CPDRegion one;
  // A single rectangle grows by one device pixel at its right and bottom: 30 + 2 = 32 and 40 + 2 =
  // 42.
  SetRects(one, {{10, 20, 30, 40}});
  std::unique_ptr<PDMutablePath> p(PDRegiontoMacRegion(&handle, &one));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Flat(*p), (std::vector<double>{10, 20, 32, 20, 32, 42, 10, 42, -1}));

  CPDRegion two;
  // With two rectangles nothing is added for the pixel. Each figure is the bounding box of the
  // rectangles so far, so the second starts at 0, 0 and not at 20, 20.
  SetRects(two, {{0, 0, 10, 10}, {20, 20, 30, 30}});
  p.reset(PDRegiontoMacRegion(&handle, &two));
  EXPECT_EQ(Flat(*p), (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10, -1,  //
                                           0, 0, 30, 0, 30, 30, 0, 30, -1}));

  // A region without rectangles gives an empty path, while a null handle or region gives null.
  CPDRegion empty;
  p.reset(PDRegiontoMacRegion(&handle, &empty));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->figures.empty());
  EXPECT_EQ(PDRegiontoMacRegion(nullptr, &one), nullptr);
  EXPECT_EQ(PDRegiontoMacRegion(&handle, nullptr), nullptr);
}

TEST(RegionTest, SelectClipClipsToTheRegion) {
  RecordingContext surface;
  GraphicContext gc(&surface, PDFloatRect{0, 0, 100, 100}, 0);
  std::unique_ptr<PDMutablePath> r(CreateRectRgn(10, 10, 20, 30));
  EXPECT_EQ(SelectClipRgn(nullptr, r.get()), 0);
  EXPECT_EQ(SelectClipRgn(&gc, nullptr), 0);
  EXPECT_EQ(SelectClipRgn(&gc, r.get()), 1);
  const auto box = surface.ClipBoundingBox();
  EXPECT_NEAR(box.x(), 10, 1e-6);
  EXPECT_NEAR(box.height(), 20, 1e-6);
}

}  // namespace
