#include "platform/gfx/mask1.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/bitmap_context.h"

namespace platform::gfx {
namespace {

std::unique_ptr<BitmapContext> Filled(int w, int h) {
  auto b = std::make_unique<BitmapContext>(w, h, BitmapContext::Origin::kTopLeft);
  b->SetFillColor(Color{1, 0, 0, 1});
  b->FillRect(Rect{0, 0, double(w), double(h)});
  return b;
}

// Rows of alpha as '#' (opaque) and '.' (cleared).
std::vector<std::string> Alphas(const BitmapContext& b) {
  const Image img = b.ToImage();
  std::vector<std::string> rows;
  for (int y = 0; y < img.height(); ++y) {
    std::string row;
    for (int x = 0; x < img.width(); ++x) row += img.PixelAt(x, y).a == 255 ? '#' : img.PixelAt(x, y).a == 0 ? '.' : '?';
    rows.push_back(row);
  }
  return rows;
}

TEST(MaskTest, SetBitsClearPixelsMostSignificantBitLeftmost) {
  auto b = Filled(10, 3);
  // Width 10: rows of two bytes. Row 0: 1010 0000 01; row 1: 0100 0000 00.
  const std::vector<uint8_t> bits = {0xA0, 0x40, 0x40, 0x00};
  ASSERT_TRUE(ClearUnderMask(*b, bits, 10, 2, 2, 0, 0));
  EXPECT_EQ(Alphas(*b), (std::vector<std::string>{".#.######.", "#.########", "##########"}));
}

TEST(MaskTest, PartsOutsideTheBitmapAreLeftOut) {
  auto b = Filled(4, 3);
  const std::vector<uint8_t> bits = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};  // 8 wide, 3 rows, all set
  ASSERT_TRUE(ClearUnderMask(*b, bits, 8, 3, 2, -2, 1));
  EXPECT_EQ(Alphas(*b), (std::vector<std::string>{"####", "....", "...."}));
  auto far = Filled(4, 3);
  EXPECT_TRUE(ClearUnderMask(*far, bits, 8, 3, 2, 10, 10));
  EXPECT_EQ(Alphas(*far)[0], "####");
}

TEST(MaskTest, RowsUpStartFromTheBottomRowOfTheirPlace) {
  auto b = Filled(4, 4);
  // 4 wide, 3 rows: 1000, 0100, 0010 (one byte a row), placed at y = 1.
  const std::vector<uint8_t> bits = {0x80, 0x40, 0x20};
  ASSERT_TRUE(ClearUnderMask(*b, bits, 4, 3, 1, 0, 1, false, true));
  EXPECT_EQ(Alphas(*b), (std::vector<std::string>{"####", "##.#", "#.##", ".###"}));
  // Cut at the top of the bitmap: the rows that fall on it are the first two.
  auto cut = Filled(4, 2);
  ASSERT_TRUE(ClearUnderMask(*cut, bits, 4, 3, 1, 0, -1, false, true));
  EXPECT_EQ(Alphas(*cut), (std::vector<std::string>{"#.##", ".###"}));
}

TEST(MaskTest, TooFewBytesAreRefused) {
  auto b = Filled(4, 2);
  const std::vector<uint8_t> bits = {0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(ClearUnderMask(*b, bits, 16, 2, 2, 0, 0));  // two rows need four bytes
  EXPECT_FALSE(ClearUnderMask(*b, bits, 17, 1, 2, 0, 0));  // 17 pixels need three bytes a row
  EXPECT_EQ(Alphas(*b), (std::vector<std::string>{"####", "####"}));
}

TEST(MaskTest, ClearAreaStaysOnTheBitmap) {
  auto b = Filled(4, 3);
  ClearArea(*b, 2, -1, 5, 3);
  EXPECT_EQ(Alphas(*b), (std::vector<std::string>{"##..", "##..", "####"}));
  ClearArea(*b, 0, 0, -3, 2);  // nothing of a negative side
  EXPECT_EQ(Alphas(*b)[0], "##..");
}

TEST(MaskTest, ViewOfABitmapSeesLaterDrawing) {
  BitmapContext b(4, 4, BitmapContext::Origin::kTopLeft);
  const RetainedImage view = RetainedImage::ViewOf(b);
  ASSERT_FALSE(view.empty());
  EXPECT_EQ(view.width(), 4);
  b.SetFillColor(Color{0, 0, 1, 1});
  b.FillRect(Rect{0, 0, 2, 4});
  BitmapContext out(4, 4, BitmapContext::Origin::kTopLeft);
  out.DrawImage(Rect{0, 0, 4, 4}, view, ImageDraw{Rect{}, false, false});
  EXPECT_EQ(out.ToImage().PixelAt(0, 0).b, 255);
  EXPECT_EQ(out.ToImage().PixelAt(3, 0).a, 0);
}

}  // namespace
}  // namespace platform::gfx
