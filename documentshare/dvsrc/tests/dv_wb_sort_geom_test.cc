/*
 * Checks the geometry of the page sorter's thumbnail grid and the reader for thumbnail files. The
 * grid tests are pure arithmetic on a DvSortGrid: cell positions, zoom, visibility, image
 * placement and the boxes around a cell. The file tests write small byte arrays to a temporary
 * folder and expect the reader either to fill the image or to refuse and leave it alone.
 */
#include "documentshare/dvsrc/dv_wb_sort_geom.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Columns are 120 + 20 = 140 apart and rows 90 + 60 = 150 apart; the expected positions in the
// next test follow from these steps.
DvSortGrid ThreeColumns() {
  DvSortGrid g;
  g.columns = 3;
  g.leftMargin = 10;
  g.cellWidth = 120;
  g.cellHeight = 90;
  g.columnGap = 20;
  g.rowGap = 60;
  return g;
}

TEST(DvSortGeomTest, CellsAndPageRectsOfAThreeColumnGrid) {
  DvSortGrid g = ThreeColumns();
  // Index 4 is row 1, column 1, so x = 10 + 140 = 150.
  const DvSortCell content = DvSortCellAt(g, 4, false);
  EXPECT_EQ(content.x, 150);
  EXPECT_EQ(content.y, 160);
  g.originY = 100;
  // With true the scroll origin is taken off, 160 - 100 = 60; with false the position stays in
  // content coordinates.
  EXPECT_EQ(DvSortCellAt(g, 4, true).y, 60);
  EXPECT_EQ(DvSortCellAt(g, 4, false).y, 160);
  // The page rect uses the scrolled position and is 2 wider on each side: 150 - 2 = 148 on the
  // left and 150 + 120 + 2 = 272 on the right.
  const Rect r = DvSortPageRect(g, 4);
  EXPECT_EQ(r.left, 148);
  EXPECT_EQ(r.top, 58);
  EXPECT_EQ(r.right, 272);
  EXPECT_EQ(r.bottom, 152);
  // The first cell of each row sits at the margin.
  EXPECT_EQ(DvSortCellAt(g, 0, false).x, 10);
  EXPECT_EQ(DvSortCellAt(g, 3, false).x, 10);
  EXPECT_EQ(DvSortCellAt(g, 3, false).y, 160);
  EXPECT_EQ(DvSortCellAt(g, 8, false).x, 290);
}

TEST(DvSortGeomTest, ZoomFitsTheLargestPage) {
  DvSortGrid g = ThreeColumns();
  EXPECT_DOUBLE_EQ(DvSortViewZoomFactor(g), 120.0);  // no page size yet
  g.pageMaxWidth = 800;
  g.pageMaxHeight = 600;
  // Both ratios agree here: 120 / 800 and 90 / 600 are 0.15.
  EXPECT_DOUBLE_EQ(DvSortViewZoomFactor(g), 0.15);
  g.pageMaxWidth = 1200;
  EXPECT_DOUBLE_EQ(DvSortViewZoomFactor(g), 0.15);  // 90 / 600 beats 120 / 1200
}

TEST(DvSortGeomTest, VisibilityIsInclusiveAtBothEdges) {
  // A cell that merely touches the view counts as visible: one starts at 100, where the view ends,
  // the next ends at -90 + 90 = 0, where it begins.
  EXPECT_TRUE(DvSortCellMeets(100, 90, 0, 100));
  EXPECT_TRUE(DvSortCellMeets(-90, 90, 0, 100));
  EXPECT_FALSE(DvSortCellMeets(101, 90, 0, 100));
  EXPECT_FALSE(DvSortCellMeets(-91, 90, 0, 100));
}

// For a quarter turn in a 120 x 90 cell the image's width becomes the cell's height, 90, and its
// height 90 * 90 / 120 = 67.5, cut to 67. Once turned it is 67 wide, so x = 10 + (120 - 67) / 2 =
// 36 in whole numbers. tx and ty are the point the turn starts from, so they move to another
// corner with each degree.
TEST(DvSortGeomTest, TurnedPagesKeepTheirAspectInTheCell) {
  struct Case {
    int degree;
    int32_t w, h;
    DvSortImagePlacement want;
  } cases[] = {
      {0, 120, 90, {10, 20, 120, 90, 10, 20, 0}},
      {90, 120, 90, {36, 20, 90, 67, 36 + 67, 20, 1}},
      {180, 120, 90, {10, 20, 120, 90, 130, 110, 2}},
      {270, 120, 90, {36, 20, 90, 67, 36, 20 + 90, 3}},
      {90, 90, 120, {10, 46, 67, 90, 10 + 90, 46, 1}},  // a tall cell moves the image down
  };
  for (const Case& c : cases) {
    const DvSortImagePlacement p = DvSortPlaceImage(10, 20, c.w, c.h, c.degree);
    EXPECT_EQ(p.x, c.want.x) << c.degree;
    EXPECT_EQ(p.y, c.want.y) << c.degree;
    EXPECT_EQ(p.width, c.want.width) << c.degree;
    EXPECT_EQ(p.height, c.want.height) << c.degree;
    EXPECT_EQ(p.tx, c.want.tx) << c.degree;
    EXPECT_EQ(p.ty, c.want.ty) << c.degree;
    EXPECT_EQ(p.turns, c.want.turns) << c.degree;
  }
}

TEST(DvSortGeomTest, HighlightAndFrameBoxes) {
  // The highlight reaches 12 beyond the cell at left and right and 24 above and below; the frame
  // further down reaches 4 on every side.
  const DvSortBox h = DvSortHighlightBox(150, 160, 120, 90);
  EXPECT_EQ(h.x, 138);
  EXPECT_EQ(h.y, 136);
  EXPECT_EQ(h.width, 144);
  EXPECT_EQ(h.height, 138);
  const DvSortBox f = DvSortFrameBox(150, 160, 120, 90);
  EXPECT_EQ(f.x, 146);
  EXPECT_EQ(f.y, 156);
  EXPECT_EQ(f.width, 128);
  EXPECT_EQ(f.height, 98);
}

class DvThumbnailFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (std::filesystem::temp_directory_path() / "dvthumb.XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable string, and the final name is
    // known only after the call.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Make(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  std::string dir_;
};

// width 2, height 1, bytes per row 8, then 8 pixel bytes.
const std::vector<uint8_t> kTwoByOne = {
    0x02, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0,  // words 0-4
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,           // words 5-9
    0xFF, 0x00, 0x00, 0xFF, 0x00, 0x80, 0x00, 0x80,                       // red, half green
};

TEST_F(DvThumbnailFileTest, AHandWrittenFileReads) {
  ASSERT_EQ(kTwoByOne.size(), 48u);
  DvThumbnailImage image;
  ASSERT_TRUE(DvReadThumbnailFile(Make("t", kTwoByOne), image));
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.height, 1u);
  EXPECT_EQ(image.bytesPerRow, 8u);
  // The pixels start right after the head of ten 4-byte words, at offset 40.
  EXPECT_EQ(image.pixels, std::vector<uint8_t>(kTwoByOne.begin() + 40, kTwoByOne.end()));
}

TEST_F(DvThumbnailFileTest, AHeadThatDoesNotDescribeTheFileIsRefused) {
  auto with = [](size_t at, uint8_t v) {
    std::vector<uint8_t> b = kTwoByOne;
    b[at] = v;
    return b;
  };
  std::vector<uint8_t> cut = kTwoByOne;
  cut.pop_back();
  std::vector<uint8_t> huge = kTwoByOne;  // width 8193, bytes per row 32772
  // The row size matches the width, 8193 * 4 = 32772, so the two fields do not contradict each
  // other.
  huge[0] = 0x01, huge[1] = 0x20, huge[16] = 0x04, huge[17] = 0x80;
  // The claimed size must match the file: two rows of 8 bytes after the 40-byte head need 56
  // bytes, but 48 are there. The last entry ends one byte short of a whole head.
  const std::vector<std::vector<uint8_t>> bad = {
      with(16, 4),  // bytes per row 4
      with(0, 0),   // no width
      with(4, 0),   // no height
      with(4, 2),   // two rows claimed, one there
      cut,
      huge,
      std::vector<uint8_t>(kTwoByOne.begin(), kTwoByOne.begin() + 39),
  };
  int n = 0;
  for (const auto& b : bad) {
    DvThumbnailImage image;
    // A marker no case contains, so that a refused read which still wrote the width is noticed.
    image.width = 77;
    EXPECT_FALSE(DvReadThumbnailFile(Make("bad" + std::to_string(n), b), image)) << n;
    EXPECT_EQ(image.width, 77u) << n;  // untouched
    ++n;
  }
  DvThumbnailImage image;
  EXPECT_FALSE(DvReadThumbnailFile(dir_ + "/missing", image));
  EXPECT_FALSE(DvReadThumbnailFile(dir_, image));  // a folder
}

}  // namespace
