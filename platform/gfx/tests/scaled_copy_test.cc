// Nearest scaled copies: which source pixel each destination pixel takes,
// the clip, the transparent colour and the raster operation.
#include "platform/gfx/raster/scaled_copy.h"

#include "platform/gfx/raster/rop.h"

#include <gtest/gtest.h>

namespace platform::gfx::raster {
namespace {

TEST(ScaledCopyTest, DoublesWithinClipAndBounds) {
  Bitmap32 source(2, 1);
  source.Set(0, 0, 0x112233);
  source.Set(1, 0, 0x445566);
  Bitmap32 dest(5, 2);
  const Region clip(IntRect{0, 0, 3, 2});
  ScaledCopy(dest, IntRect{0, 0, 4, 2}, source, IntRect{0, 0, 2, 1}, 0xCC, &clip);
  const uint32_t want[2][5] = {{0x112233, 0x112233, 0x445566, 0, 0}, {0x112233, 0x112233, 0x445566, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dest.At(x, y), want[y][x] | Bitmap32::kOpaque) << x << "," << y;
}

TEST(ScaledCopyTest, HalvesTakingPixelCentresAndSkipsTransparent) {
  Bitmap32 source(4, 1);
  for (int x = 0; x < 4; ++x) source.Set(x, 0, 0x10 * (x + 1));
  Bitmap32 dest(3, 1);
  dest.Set(1, 0, 0xABCDEF);
  // Destination pixel 0 centres on source 1, pixel 1 on source 3.
  ScaledCopy(dest, IntRect{-1, 0, 2, 1}, source, IntRect{0, 0, 4, 1}, 0xCC);
  EXPECT_EQ(dest.At(0, 0) & 0xFFFFFF, 0x40u);
  ScaledCopy(dest, IntRect{1, 0, 2, 1}, source, IntRect{0, 0, 4, 1}, 0xCC, nullptr, 0x20);
  EXPECT_EQ(dest.At(1, 0) & 0xFFFFFF, 0xABCDEFu);
  EXPECT_EQ(dest.At(2, 0) & 0xFFFFFF, 0x40u);
  // XOR (0x66) against what is there.
  ScaledCopy(dest, IntRect{2, 0, 1, 1}, source, IntRect{3, 0, 1, 1}, 0x66);
  EXPECT_EQ(dest.At(2, 0) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace platform::gfx::raster

namespace platform::gfx::raster {
namespace {

// Long rows of codes that do not read the destination take their own
// path; every code must still match the one-pixel evaluator there.
TEST(LongRowTest, EveryCodeMatchesTheEvaluatorOnLongRows) {
  constexpr int kW = 1500;
  Bitmap32 src(kW, 1), pattern(8, 1), start(kW, 1);
  for (int x = 0; x < kW; ++x) {
    src.Set(x, 0, uint32_t(x * 2654435761u) >> 8);
    start.Set(x, 0, uint32_t(x * 40503u + 7) & 0xFFFFFF);
  }
  for (int x = 0; x < 8; ++x) pattern.Set(x, 0, 0x123456u * uint32_t(x + 1));
  for (int code = 0; code < 256; ++code) {
    Bitmap32 dest = start.Copy();
    Blit3(dest, IntRect{1, 0, kW - 1, 1}, uint8_t(code), Rop3Operands{&src, 1, 0, &pattern, 0, 0});
    for (int x = 1; x < kW; x += 7) {
      const uint32_t want = Rop3(uint8_t(code), pattern.At(x % 8, 0), src.At(x, 0), start.At(x, 0)) & 0xFFFFFF;
      ASSERT_EQ(dest.At(x, 0) & 0xFFFFFF, want) << "code " << code << " x " << x;
    }
  }
}

}  // namespace
}  // namespace platform::gfx::raster
