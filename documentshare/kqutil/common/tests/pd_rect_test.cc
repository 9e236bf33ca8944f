#include "documentshare/include/hmf/kq/pd_rect.h"

#include <gtest/gtest.h>

namespace {

TEST(PDRectTest, SetRectKeepsTheLow16Bits) {
  Rect r{};
  SetRect(r, 70000, 1, 2, 3);
  EXPECT_EQ(r.left, 4464);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 2);
  EXPECT_EQ(r.bottom, 3);
  SetRectL(r, -1, -2, 65535, 32768);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.right, -1);
  EXPECT_EQ(r.bottom, -32768);
}

TEST(PDRectTest, PtInRect) {
  Rect r{};
  SetRect(r, 10, 10, 20, 20);
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {
      {10, 10, false},  // the top edge is outside
      {20, 20, true},   // right and bottom edges are inside
      {10, 11, true},   // so is the left one
      {21, 15, false}, {9, 15, false}, {15, 21, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PtInRect(tagPOINT{c.x, c.y}, r), c.inside) << c.x << "," << c.y;
}

TEST(PDRectTest, OffsetMovesTheWholeRectangle) {
  Rect r{};
  SetRect(r, 0, 0, 10, 10);
  OffsetRect(r, 5, 5);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, 15);
  EXPECT_EQ(r.right, 15);
  OffsetRect(r, -5, 2);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.top, 7);
  EXPECT_EQ(r.bottom, 17);
}

TEST(PDRectTest, Bits) {
  uint32_t v = 0;
  EXPECT_EQ(PD_SetBit(&v, 33, 1), 2u);  // bit 33 mod 32
  EXPECT_EQ(PD_GetBit(v, 1), 1);
  EXPECT_EQ(PD_GetBit(v, 33), 1);
  EXPECT_EQ(PD_GetBit(v, 0), 0);
  EXPECT_EQ(PD_SetBit(&v, 31, 1), 0x80000002u);
  EXPECT_EQ(PD_SetBit(&v, 1, 0), 0x80000000u);
  EXPECT_EQ(PDGetCodePageByCharset(128), 0);
  EXPECT_EQ(PDGetStringCount(nullptr, 1), 0);
}

}  // namespace
