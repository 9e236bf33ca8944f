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

namespace platform::gfx::raster {
namespace {

// The copy against a pixel-by-pixel reading of its contract, for clips of
// one and of several rectangles, copy and another code, scaling both ways.
TEST(ScaledCopyTest, MatchesThePixelByPixelContract) {
  Bitmap32 source(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) source.Set(x, y, uint32_t(x * 0x101 + y * 0x10100 + 0x30));
  Region two(IntRect{1, 1, 4, 3});
  two.Union(Region(IntRect{8, 2, 3, 6}));
  const Region one(IntRect{2, 1, 9, 5});
  const Region none(IntRect{0, 0, 0, 0});
  const struct {
    const char* name;
    const Region* clip;
    IntRect dest, src;
    uint8_t rop3;
  } cases[] = {
      {"no clip, enlarge", nullptr, {-2, 1, 14, 9}, {0, 0, 7, 5}, 0xCC},
      {"one rectangle", &one, {0, 0, 12, 10}, {1, 1, 5, 4}, 0xCC},
      {"one rectangle, xor", &one, {0, 0, 12, 10}, {0, 0, 7, 5}, 0x66},
      {"two rectangles", &two, {0, 0, 12, 10}, {0, 0, 7, 5}, 0xCC},
      {"empty clip", &none, {0, 0, 12, 10}, {0, 0, 7, 5}, 0xCC},
      {"shrink, source partly outside", &one, {1, 0, 5, 4}, {3, 2, 9, 6}, 0xCC},
  };
  for (const auto& c : cases) {
    Bitmap32 dest(12, 10), want(12, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) dest.Set(x, y, uint32_t(0x0F0F0F * (x + y))), want.Set(x, y, dest.At(x, y));
    ScaledCopy(dest, c.dest, source, c.src, c.rop3, c.clip);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 12; ++x) {
        if (x < c.dest.x || x >= c.dest.x + c.dest.width || y < c.dest.y || y >= c.dest.y + c.dest.height) continue;
        if (c.clip && !c.clip->Contains(x, y)) continue;
        const int sx = c.src.x + ((2 * (x - c.dest.x) + 1) * c.src.width) / (2 * c.dest.width);
        const int sy = c.src.y + ((2 * (y - c.dest.y) + 1) * c.src.height) / (2 * c.dest.height);
        if (sx < 0 || sx >= 7 || sy < 0 || sy >= 5) continue;
        want.Set(x, y, Rop3(c.rop3, 0, source.At(sx, sy) & 0xFFFFFF, want.At(x, y)) & 0xFFFFFF);
      }
    }
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x)
        ASSERT_EQ(dest.At(x, y) & 0xFFFFFF, want.At(x, y) & 0xFFFFFF) << c.name << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace platform::gfx::raster
