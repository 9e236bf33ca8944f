/*
 * Fills an image's pixels in place as 32-bit words, draws it into a small bitmap and reads back
 * the colours that arrive. Reset gives the pixels their size and kind, the fill helper writes
 * through data() and stride() and ends with MarkDirty, and the drawing comes after that. Smoothing
 * is off, so one word lands on one pixel.
 */
#include "platform/gfx/native_image.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/gfx/bitmap_context.h"

namespace platform::gfx {
namespace {

void Fill(NativeImage& image, uint32_t word) {
  for (int y = 0; y < image.height(); ++y) {
    // stride() counts bytes, so the row is found on the byte pointer before the cast to words;
    // stepping by the width would go wrong wherever rows are padded.
    auto* row = reinterpret_cast<uint32_t*>(image.data() + size_t(y) * image.stride());
    for (int x = 0; x < image.width(); ++x) row[x] = word;
  }
  image.MarkDirty();
}

TEST(NativeImage, WordsWrittenInPlaceAreDrawnAsTheyStand) {
  NativeImage image;
  ASSERT_TRUE(image.Reset(4, 2));
  EXPECT_GE(image.stride(), 16u);
  Fill(image, 0xFF2040C0u);  // opaque; red 0x20, green 0x40, blue 0xC0
  BitmapContext bitmap(4, 2, BitmapContext::Origin::kTopLeft);
  ImageDraw exact;
  exact.smooth = false;
  bitmap.DrawImage(Rect(0, 0, 4, 2), image.image(), exact);
  EXPECT_EQ(bitmap.ToImage().PixelAt(3, 1), (Image::Pixel{0x20, 0x40, 0xC0, 0xFF}));

  // The next picture goes into the same pixels and shows in the next draw.
  const uint8_t* pixels = image.data();
  ASSERT_TRUE(image.Reset(4, 2));
  EXPECT_EQ(image.data(), pixels);
  Fill(image, 0xFF00FF00u);
  bitmap.DrawImage(Rect(0, 0, 4, 2), image.image(), exact);
  EXPECT_EQ(bitmap.ToImage().PixelAt(0, 0), (Image::Pixel{0, 0xFF, 0, 0xFF}));
}

TEST(NativeImage, OpaquePixelsIgnoreTheirAlphaAndCoverWhatIsUnder) {
  NativeImage image;
  ASSERT_TRUE(image.Reset(2, 1, true));
  Fill(image, 0x00112233u);  // alpha 0: still drawn as red 0x11, green 0x22, blue 0x33
  BitmapContext bitmap(2, 1, BitmapContext::Origin::kTopLeft);
  bitmap.SetFillColor(Color{0, 0, 1, 1});
  bitmap.FillRect(Rect(0, 0, 2, 1));
  ImageDraw exact;
  exact.smooth = false;
  bitmap.DrawImage(Rect(0, 0, 2, 1), image.image(), exact);
  EXPECT_EQ(bitmap.ToImage().PixelAt(1, 0), (Image::Pixel{0x11, 0x22, 0x33, 0xFF}));
  // Back to blending: new, transparent pixels.
  ASSERT_TRUE(image.Reset(2, 1, false));
  // A fresh bitmap is needed here: over the opaque pixels already drawn, a transparent image would
  // still read back alpha 255.
  BitmapContext clear(2, 1, BitmapContext::Origin::kTopLeft);
  clear.DrawImage(Rect(0, 0, 2, 1), image.image(), exact);
  EXPECT_EQ(clear.ToImage().PixelAt(0, 0).a, 0);
}

TEST(NativeImage, BadSidesKeepThePicture) {
  NativeImage image;
  EXPECT_FALSE(image.Reset(0, 2));
  EXPECT_TRUE(image.empty());
  EXPECT_EQ(image.data(), nullptr);
  ASSERT_TRUE(image.Reset(3, 3));
  // Negative, zero and one past the limit: each refusal has to leave the 3 x 3 size as it was.
  for (auto [w, h] : {std::pair{-1, 3}, {3, 0}, {Image::kMaxSide + 1, 1}}) {
    EXPECT_FALSE(image.Reset(w, h));
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 3);
  }
  ASSERT_TRUE(image.Reset(5, 1));
  EXPECT_EQ(image.width(), 5);
}

}  // namespace
}  // namespace platform::gfx
