// An image over borrowed words draws those very words, keeps their owner
// alive as long as it (or a copy) lives, and, when called opaque, draws
// every pixel opaque whatever its alpha byte holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/context.h"
#include "platform/gfx/paint.h"
#include "platform/gfx/retained.h"

namespace {

namespace gfx = platform::gfx;
using gfx::BitmapContext;

// The drawn pixel at (x, y) from the top, as native 0xAARRGGBB.
uint32_t At(const BitmapContext& b, int x, int y) { return b.Words()[size_t(y) * b.words_per_row() + size_t(x)]; }

gfx::ImageDraw Plain() {
  gfx::ImageDraw how;
  how.smooth = false;
  return how;
}

TEST(BorrowedImage, DrawsTheWordsItBorrowsRowsApartByTheStride) {
  // 3 x 2 pixels in rows of 4 words; the fourth word of a row is not drawn.
  auto words = std::make_shared<std::vector<uint32_t>>(std::vector<uint32_t>{
      0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFFFFFFFu,  //
      0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF010203u, 0xFFFFFFFFu});
  const gfx::RetainedImage image = gfx::RetainedImage::Borrowing(words, words->data(), 3, 2, 4, false);
  ASSERT_FALSE(image.empty());
  BitmapContext b(4, 2, BitmapContext::Origin::kTopLeft);
  b.DrawImage(gfx::Rect(0, 0, 3, 2), image, Plain());
  EXPECT_EQ(At(b, 0, 0), 0xFF102030u);
  EXPECT_EQ(At(b, 2, 0), 0xFF708090u);
  EXPECT_EQ(At(b, 0, 1), 0xFFA0B0C0u);
  EXPECT_EQ(At(b, 2, 1), 0xFF010203u);
  EXPECT_EQ(At(b, 3, 0), 0u);  // nothing drawn beyond the image
}

TEST(BorrowedImage, KeepsItsOwnerAliveWhileACopyLives) {
  auto words = std::make_shared<std::vector<uint32_t>>(4, 0xFF336699u);
  std::weak_ptr<std::vector<uint32_t>> watch = words;
  gfx::RetainedImage copy;
  {
    const gfx::RetainedImage image = gfx::RetainedImage::Borrowing(words, words->data(), 2, 2, 2, true);
    words.reset();
    copy = image;
  }
  EXPECT_FALSE(watch.expired());
  BitmapContext b(2, 2, BitmapContext::Origin::kTopLeft);
  b.DrawImage(gfx::Rect(0, 0, 2, 2), copy, Plain());
  EXPECT_EQ(At(b, 1, 1), 0xFF336699u);
  copy = gfx::RetainedImage();
  EXPECT_TRUE(watch.expired());
}

// Words whose alpha byte is not 0xFF: opaque draws them as colour over
// nothing, a blend draws them as the (premultiplied) translucent colour.
TEST(BorrowedImage, OpaqueWordsDrawOpaqueWhateverTheirAlphaByte) {
  auto words = std::make_shared<std::vector<uint32_t>>(1, 0x40102030u);
  BitmapContext opaque(1, 1, BitmapContext::Origin::kTopLeft);
  opaque.DrawImage(gfx::Rect(0, 0, 1, 1), gfx::RetainedImage::Borrowing(words, words->data(), 1, 1, 1, true),
                   Plain());
  EXPECT_EQ(At(opaque, 0, 0), 0xFF102030u);
  BitmapContext blended(1, 1, BitmapContext::Origin::kTopLeft);
  blended.DrawImage(gfx::Rect(0, 0, 1, 1), gfx::RetainedImage::Borrowing(words, words->data(), 1, 1, 1, false),
                    Plain());
  EXPECT_EQ(At(blended, 0, 0), 0x40102030u);
}

TEST(BorrowedImage, NoImageOverNothingOrOfImpossibleSides) {
  auto words = std::make_shared<std::vector<uint32_t>>(16, 0xFF000000u);
  const struct {
    const uint32_t* data;
    std::shared_ptr<const void> owner;
    int w, h;
    size_t stride;
  } cases[] = {
      {nullptr, words, 2, 2, 2},        // no words
      {words->data(), nullptr, 2, 2, 2},  // no owner to keep them
      {words->data(), words, 0, 2, 2},  // no width
      {words->data(), words, 2, -1, 2},  // negative height
      {words->data(), words, 4, 2, 3},  // rows shorter than the width
      {words->data(), words, gfx::Image::kMaxSide + 1, 1, size_t(gfx::Image::kMaxSide) + 1},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(gfx::RetainedImage::Borrowing(c.owner, c.data, c.w, c.h, c.stride, false).empty())
        << c.w << " x " << c.h << " stride " << c.stride;
}

}  // namespace
