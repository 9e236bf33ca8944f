/*
 * Checks the eight-byte pattern cells built for levels 0 to 64 and the return values of the
 * transparent fill calls. A helper copies a cell into a vector and frees it, so that cells compare
 * and print as plain numbers. One test makes allocation fail, and turns that off again before it
 * ends so that later tests can allocate.
 */
#include "documentshare/zpdf/mppt/pdppttr.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"

namespace pdpptwin {
namespace {

// An empty vector stands for a null cell, which keeps the refused level 65 apart from level 0, a
// real cell of eight zero bytes.
std::vector<int> Cell(unsigned long level) {
  unsigned char* c = CreateTransPackedDIB(level);
  if (c == nullptr) return {};
  std::vector<int> v(c, c + 8);
  PDFreeMem(c);
  return v;
}

TEST(TransparencyCell, HandWrittenLevels) {
  EXPECT_EQ(Cell(0), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Cell(9), (std::vector<int>{0xA1, 0, 0x88, 0, 0x22, 0, 0x88, 0}));
  EXPECT_EQ(Cell(32), (std::vector<int>{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));
  EXPECT_EQ(Cell(63), (std::vector<int>{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Cell(64), (std::vector<int>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(Cell(65).empty());
  EXPECT_EQ(CreateTransPackedDIB(65), nullptr);
}

TEST(TransparencyCell, LevelNHasNBits) {
  for (unsigned long n = 0; n <= 64; ++n) {
    int bits = 0;
    for (int b : Cell(n)) bits += std::popcount(static_cast<unsigned>(b));
    EXPECT_EQ(bits, static_cast<int>(n)) << n;
  }
}

TEST(TransparencyCell, NoMemoryGivesNull) {
  PDAllocMemSetFailing(true);
  // Level 3 is within the accepted range, so null here comes from the refused allocation and not
  // from the level check.
  EXPECT_EQ(CreateTransPackedDIB(3), nullptr);
  PDAllocMemSetFailing(false);
}

TEST(TransparentFill, ModesPickTheWorker) {
  const RGBColor c{0, 0, 0};
  struct Case {
    unsigned char mode;
    int result;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {255, 0}};
  for (const Case& k : cases)
    EXPECT_EQ(TransparentFill(nullptr, nullptr, {0, 0}, {10, 10}, c, 0.5f, k.mode), k.result) << int(k.mode);
  EXPECT_EQ(TransparentFillMask(nullptr, nullptr, {0, 0}, {10, 10}, c, 0.5f), 0);
}

}  // namespace
}  // namespace pdpptwin
