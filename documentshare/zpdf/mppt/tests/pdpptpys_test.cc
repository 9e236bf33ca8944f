/*
 * Checks how preset patterns become pixel cells and how fills are reduced to one shaded colour. A
 * pattern number and two colours give an allocated cell of 8 by 8 pixels, which the caller frees
 * with PDFreeMem. A fill is reduced to a base colour, which a level then darkens or lightens into
 * a solid fill. The allocator's counters and its failure switch are shared, so the test that uses
 * them puts them back.
 */
#include "documentshare/zpdf/mppt/pdpptpys.h"

#include <gtest/gtest.h>

#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"

namespace {

// The index is 8 x row + column, so 36 is row 4, column 4. The bytes follow the colour from its
// lowest byte up: 0x0000FF is stored as FF 00 00 00.
struct Pixel {
  int index;
  unsigned char bytes[4];
};

TEST(PptPatternTest, CellsFromThePresetRows) {
  unsigned char* cell = CreatePDPatternPackedDIB(1, 0x0000FF, 0xFFFFFF);
  ASSERT_NE(cell, nullptr);
  for (const Pixel& p : {Pixel{0, {0xFF, 0, 0, 0}}, Pixel{1, {0xFF, 0xFF, 0xFF, 0}},
                         Pixel{36, {0xFF, 0, 0, 0}}, Pixel{63, {0xFF, 0xFF, 0xFF, 0}}})
    EXPECT_EQ(std::memcmp(cell + 4 * p.index, p.bytes, 4), 0) << p.index;
  PDFreeMem(cell);

  // Pattern 7 is a checkerboard, black at the top left.
  cell = CreatePDPatternPackedDIB(7, 0x000000, 0xFFFFFF);
  ASSERT_NE(cell, nullptr);
  // Black and white have equal colour bytes, so looking at the first byte of each pixel is enough.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(cell[4 * (8 * y + x)], (x + y) % 2 == 0 ? 0 : 0xFF) << x << "," << y;
  PDFreeMem(cell);

  // The repeated patterns share their rows.
  for (auto [a, b] : {std::pair{13ul, 14ul}, {19ul, 20ul}, {42ul, 43ul}}) {
    unsigned char* x = CreatePDPatternPackedDIB(a, 0x123456, 0x654321);
    unsigned char* y = CreatePDPatternPackedDIB(b, 0x123456, 0x654321);
    EXPECT_EQ(std::memcmp(x, y, kPatternCellBytes), 0) << a;
    PDFreeMem(x);
    PDFreeMem(y);
  }
}

TEST(PptPatternTest, NumbersOutsideTheTableAllocateNothing) {
  PDAllocMemResetStats();
  // The number is checked before memory is asked for, so a refused one leaves the call counter at
  // 0.
  for (unsigned long n : {0ul, 49ul, 0xFFFFFFFFul}) EXPECT_EQ(CreatePDPatternPackedDIB(n, 0, 0), nullptr);
  EXPECT_EQ(PDAllocMemGetStats().calls, 0u);
  // A valid number also gives null when memory runs out, so callers must test the result. The
  // switch has to go off again before other tests allocate.
  PDAllocMemSetFailing(true);
  EXPECT_EQ(CreatePDPatternPackedDIB(1, 0, 0), nullptr);
  PDAllocMemSetFailing(false);
  PDAllocMemResetStats();
}

tagPDPptFillFormat Solid(uint32_t color, float transparency) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  f.kind = 1;
  f.color = {color, transparency};
  return f;
}

struct LevelCase {
  char level;
  uint32_t color;
};

TEST(PptAdjustFillTest, SolidFillShadedByLevel) {
  // Negative levels scale towards black and positive ones towards white, dropping fractions. Red
  // 128 at level -5 gives 128 x 0.6 = 76.8, so 76; at level 3 it gives 128 + 127 x 0.2 = 153.4, so
  // 153. Levels 4, 6, -4 and -6 give black but keep the transparency.
  tagPDPptFillFormat solid = Solid(0x204080, 0.3f);  // red 128, green 64, blue 32
  for (const LevelCase& c : {LevelCase{-5, 76 | 38 << 8 | 19 << 16}, LevelCase{-4, 0},
                             LevelCase{-3, 102 | 51 << 8 | 25 << 16}, LevelCase{0, 0x204080},
                             LevelCase{3, 153 | 102 << 8 | 76 << 16}, LevelCase{4, 0},
                             LevelCase{5, 178 | 140 << 8 | 121 << 16}, LevelCase{6, 0},
                             LevelCase{-6, 0}}) {
    const tagPDPptFillFormat out = AdjustFillFormat(&solid, c.level);
    EXPECT_EQ(out.kind, 1) << int(c.level);
    EXPECT_EQ(out.color.color, c.color) << int(c.level);
    EXPECT_FLOAT_EQ(out.color.transparency, 0.3f);
  }
}

TEST(PptAdjustFillTest, BaseColoursAndKindsWithoutFill) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  for (int32_t kind : {kPptNone, 5}) {
    f.kind = kind;
    EXPECT_EQ(AdjustFillFormat(&f, 0).kind, kPptNone);
  }
  // A preset gradient: its preset colour; transparency is not kept.
  f.kind = 3;
  f.gradient.gradientKind = 3;
  f.gradient.preset = 2;
  EXPECT_EQ(BaseFillColor(&f), 0);
  f.gradient.preset = 24;
  EXPECT_EQ(BaseFillColor(&f), 0x840500);
  f.gradient.preset = 25;
  EXPECT_EQ(BaseFillColor(&f), 0);
  const tagPDPptFillFormat out = AdjustFillFormat(&f, 0);
  EXPECT_EQ(out.kind, 1);
  EXPECT_EQ(out.color.transparency, 0.0f);

  // Pictures shade white: grey below, white above.
  std::memset(&f, 0, sizeof f);
  f.kind = 6;
  EXPECT_EQ(BaseFillColor(&f), 0xFFFFFF);
  // White cannot become lighter, so a positive level leaves it as it is, while a negative one
  // gives a neutral grey with equal components.
  EXPECT_EQ(AdjustFillFormat(&f, 2).color.color, 0xFFFFFFu);
  const uint32_t grey = AdjustFillFormat(&f, -2).color.color;
  EXPECT_LT(grey & 0xFF, 0xFFu);
  EXPECT_EQ(grey & 0xFF, grey >> 8 & 0xFF);
  // Stop lists: the first stop, or white without stops.
  std::memset(&f, 0, sizeof f);
  f.kind = 13;
  EXPECT_EQ(BaseFillColor(&f), 0xFFFFFF);
  tagPDPptgs stop{0x112233, 0, 0};
  // The fill merely points at the local stop, so it must not be used after this test returns.
  f.xmlGrad.stops = &stop;
  f.xmlGrad.stopCount = 1;
  EXPECT_EQ(BaseFillColor(&f), 0x112233);
}

}  // namespace
