/*
 * Pins the colour table that a fresh palette starts with, how lookups answer for unknown input,
 * and how an item derives its inverse flag; each test builds its own objects and only reads the
 * shared palette.
 */
#include <gtest/gtest.h>

#include "documentshare/dvsrc/dv_palette.h"

namespace {

TEST(DvPaletteTest, BuiltInColours) {
  const unsigned long expected[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000080, 0x008000, 0x800000,
                                    0x00FFFF, 0xFF00FF, 0xFFFF00, 0x008080, 0x800080, 0x808000,
                                    0x808080, 0xC0C0C0, 0x000000, 0xC86D1C};
  CDvPalette p;
  ASSERT_EQ(p.GetColorCount(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p.GetColor(i), expected[i]) << i;
  EXPECT_EQ(p.GetCurrentIndex(), 0);
}

TEST(DvPaletteTest, Lookups) {
  CDvPalette p;
  struct Case {
    int index;
    unsigned long color;
  };
  // Index 16 is one past the last built-in colour. Both misses give 0, which is also the colour at
  // index 14, so the value alone does not reveal a bad index.
  for (const Case& c : {Case{16, 0}, Case{-1, 0}}) EXPECT_EQ(p.GetColor(c.index), c.color);
  struct Find {
    unsigned long color;
    int index;
  };
  for (const Find& f : {Find{0x000000, 14}, Find{0x123456, -1}, Find{0x0000FF, 0}}) {
    EXPECT_EQ(p.GetColorIndex(f.color), f.index) << std::hex << f.color;
  }
  EXPECT_EQ(p.AddColor(0x0000FF), 0);
  EXPECT_EQ(p.GetColorCount(), 16);
  // AddColor answers whether the table grew, not the new index: the colour lands at 16.
  EXPECT_EQ(p.AddColor(0x123456), 1);
  EXPECT_EQ(p.GetColorIndex(0x123456), 16);
  EXPECT_EQ(&GetDvPalette(), &GetDvPalette());
  EXPECT_EQ(GetDvPalette().GetColor(15), 0xC86D1Cu);
}

TEST(DvItemTest, FieldsFromTheConstructor) {
  struct Case {
    int flag, inverse;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{-3, 0}}) {
    CItem item(PDUTF16String(L"Slides"), 0x10002, c.flag);
    EXPECT_EQ(item.GetText(), L"Slides");
    EXPECT_EQ(item.GetData(), 0x10002u);
    EXPECT_EQ(item.GetFlag(), c.flag);
    EXPECT_EQ(item.GetInverseFlag(), c.inverse);
    EXPECT_TRUE(item.GetSecondText().empty());
  }
}

}  // namespace
