#include "documentshare/zpdf/pdcore/pdanim/pd_mask_generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A mask of h + 2 rows, allocated to the byte so that ASan sees any write
// past its end.
struct Mask {
  Mask(uint16_t w, uint16_t h) : W(w), H(h), R(((w + 15u) / 16u) * 2u), bytes(size_t{R} * (h + 2u)) {
    bits.reset(new uint8_t[bytes]());
  }
  bool Bit(int r, int x) const { return (bits[size_t(r) * R + x / 8] & (0x80 >> (x % 8))) != 0; }
  int CountRow(int r) const {
    int n = 0;
    for (uint32_t x = 0; x < R * 8; ++x) n += Bit(r, static_cast<int>(x));
    return n;
  }
  int Count() const {
    int n = 0;
    for (int r = 0; r < H + 2; ++r) n += CountRow(r);
    return n;
  }
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(bits.get(), bits.get() + bytes); }
  uint16_t W, H;
  uint32_t R;
  size_t bytes;
  std::unique_ptr<uint8_t[]> bits;
};

// The expected picture, written from the transition's rules: rows of bit
// ranges over the same h + 2 rows.
struct Picture {
  Picture(uint16_t w, uint16_t h) : m(w, h) {}
  Picture& Bits(int r, int a, int b) {
    for (int x = a; x < b; ++x) m.bits[size_t(r) * m.R + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return *this;
  }
  Picture& Rows(int a, int b) {
    for (int r = a; r < b; ++r) Bits(r, 0, static_cast<int>(m.R * 8));
    return *this;
  }
  Picture& EveryRow(int a, int b) {
    for (int r = 0; r < m.H; ++r) Bits(r, a, b);
    return *this;
  }
  Mask m;
};

std::string Dump(const Mask& m) {
  std::string s;
  for (int r = 0; r < m.H + 2; ++r) {
    for (uint32_t x = 0; x < m.R * 8; ++x) s += m.Bit(r, static_cast<int>(x)) ? '#' : '.';
    s += '\n';
  }
  return s;
}

TEST(MaskBitsTest, SetMemoryFillsWholeBytesThenTheTopBitsOfOne) {
  uint8_t row[4] = {};
  SetMemory(11, row, 1);
  EXPECT_EQ(row[0], 0xFF);
  EXPECT_EQ(row[1], 0xE0);
  EXPECT_EQ(row[2], 0x00);
  uint8_t full[3] = {0xFF, 0xFF, 0xFF};
  SetMemory(11, full, 0);
  EXPECT_EQ(full[0], 0x00);
  EXPECT_EQ(full[1], 0x1F);
  EXPECT_EQ(full[2], 0xFF);
  SetMemory(0, full, 1);
  EXPECT_EQ(full[0], 0x00);
}

TEST(MaskBitsTest, SetMemoryByteBackwardEndsJustBeforeThePosition) {
  uint8_t row[4] = {};
  SetMemoryByte(3, row + 2, 0);
  EXPECT_EQ(row[0], 0x00);
  EXPECT_EQ(row[1], 0x07);
  EXPECT_EQ(row[2], 0x00);
  uint8_t wide[4] = {};
  SetMemoryByte(12, wide + 3, 0);  // one whole byte, then the low 4 bits of the one before
  EXPECT_EQ(wide[0], 0x00);
  EXPECT_EQ(wide[1], 0x0F);
  EXPECT_EQ(wide[2], 0xFF);
  EXPECT_EQ(wide[3], 0x00);
  uint8_t fwd[2] = {};
  SetMemoryByte(11, fwd, 1);
  EXPECT_EQ(fwd[0], 0xFF);
  EXPECT_EQ(fwd[1], 0xE0);
}

TEST(MaskBitsTest, SetMemoryBytesTouchesExactlyTheRange) {
  uint8_t row[2] = {};
  SetMemoryBytes(3, 3, 2, row, 1);
  EXPECT_EQ(row[0], 0x00);
  EXPECT_EQ(row[1], 0x00);
  SetMemoryBytes(3, 12, 2, row, 1);
  EXPECT_EQ(row[0], 0x1F);
  EXPECT_EQ(row[1], 0xF0);
  uint8_t full[2] = {0xFF, 0xFF};
  SetMemoryBytes(3, 12, 2, full, 0);
  EXPECT_EQ(full[0], 0xE0);
  EXPECT_EQ(full[1], 0x0F);
  // A range past the row's end is cut there.
  uint8_t cut[3] = {};
  SetMemoryBytes(12, 40, 2, cut, 1);
  EXPECT_EQ(cut[1], 0x0F);
  EXPECT_EQ(cut[2], 0x00);
}

// Golden masks: each written out from the transition's own rules.
struct Golden {
  const char* name;
  PDMaskGenerator gen;
  uint16_t subtype;
  int exitEffect;
  uint8_t transitionIn;
  uint16_t W, H;
  float p;
  void (*expect)(Picture&);
};

const Golden kGolden[] = {
    // 20 pixels wide is 32 bits a row: half of them is more than half of
    // the visible pixels.
    {"Wipe23Half", &pdmask::Wipe, 23, -1, 0, 20, 3, 0.5f, [](Picture& e) { e.EveryRow(0, 16); }},
    {"Wipe26Half", &pdmask::Wipe, 26, -1, 0, 16, 4, 0.5f, [](Picture& e) { e.Rows(2, 4); }},
    {"Box8AtZero", &pdmask::Box, 8, -1, 0, 20, 4, 0.0f, [](Picture&) {}},
    {"Box8AtOne", &pdmask::Box, 8, -1, 0, 20, 4, 1.0f, [](Picture& e) { e.EveryRow(0, 20); }},
    // The ellipse, twice the mask's size, clears every visible bit.
    {"Circle7AtZero", &pdmask::Circle, 7, -1, 0, 20, 4, 0.0f, [](Picture& e) { e.EveryRow(20, 32); }},
    {"Circle7AtOne", &pdmask::Circle, 7, -1, 0, 20, 4, 1.0f, [](Picture& e) { e.Rows(0, 4); }},
    // s = floor(20 / 6) = 3: six slats of 3 rows, rows 18 and 19 never set.
    {"Blinds5AtOne", &pdmask::Blinds, 5, 0, 0, 16, 20, 1.0f, [](Picture& e) { e.Rows(0, 18); }},
    {"Blinds5ExitAtThird", &pdmask::Blinds, 5, 1, 0, 16, 20, 0.3f,
     [](Picture& e) {
       for (int k = 0; k < 6; ++k) e.Rows(3 * k + 2, 3 * k + 3);  // d = round(3.33 x 0.3) = 1
     }},
    {"Barn1Half", &pdmask::Barn, 1, -1, 0, 16, 2, 0.5f, [](Picture& e) { e.EveryRow(0, 4).EveryRow(12, 16); }},
    {"Barn4Half", &pdmask::Barn, 4, -1, 0, 16, 8, 0.5f, [](Picture& e) { e.Rows(2, 6); }},
    // The vertical bar reaches row H, the first scratch row.
    {"Plus8AtOne", &pdmask::Plus, 8, -1, 0, 16, 4, 1.0f, [](Picture& e) { e.Rows(0, 5); }},
    {"ImageAnyP", &pdmask::Image, 0, -1, 0, 10, 3, 0.2f, [](Picture& e) { e.Rows(0, 3); }},
    {"Stretch9Quarter", &pdmask::Stretch, 9, -1, 0, 32, 2, 0.25f, [](Picture& e) { e.EveryRow(8, 24); }},
    {"Slide10Quarter", &pdmask::Slide, 10, -1, 0, 32, 2, 0.25f, [](Picture& e) { e.EveryRow(24, 32); }},
    // 100 x 50: sq = 112 / 7 = 16 < 18, so 18 and 6 squares a band; bands
    // of 5 rows. n = 9: even bands [18k, 18k + 9); odd bands shifted by 9,
    // the last shifted square [99, 100) entire.
    {"CheckerBoard9Half", &pdmask::CheckerBoard, 9, 0, 0, 100, 50, 0.5f,
     [](Picture& e) {
       for (int b = 0; b < 10; ++b) {
         for (int r = 5 * b; r < 5 * b + 5; ++r) {
           if (b % 2 == 0) {
             for (int k = 0; k < 6; ++k) e.Bits(r, 18 * k, 18 * k + 9);
           } else {
             for (int k = 0; k < 5; ++k) e.Bits(r, 9 + 18 * k, 18 + 18 * k);
             e.Bits(r, 99, 100);
           }
         }
       }
     }},
    // 40 rows: 40 / 5 = 8 < 10, so squares of 10 rows and 4 square rows.
    // One column of 9 bits and the margin [9, 16), shifted down by 5.
    {"CheckerBoard25Half", &pdmask::CheckerBoard, 25, -1, 0, 16, 40, 0.5f,
     [](Picture& e) {
       for (int i = 0; i < 4; ++i) {
         for (int r = 10 * i; r < 10 * i + 5; ++r) e.Bits(r, 0, 9);
         for (int r = 10 * i + 5; r < 10 * i + 10; ++r) e.Bits(r, 9, 16);
       }
     }},
    // Late: the shifted margin shows the lower part of the square above
    // (t = round(10 x 0.25) = 3 rows) and the upper half of its own.
    {"CheckerBoard25Late", &pdmask::CheckerBoard, 25, -1, 0, 16, 40, 0.75f,
     [](Picture& e) {
       for (int i = 0; i < 4; ++i) {
         for (int r = 10 * i; r < 10 * i + 8; ++r) e.Bits(r, 0, 9);
         for (int r = 10 * i; r < 10 * i + 3; ++r) e.Bits(r, 9, 16);
         for (int r = 10 * i + 5; r < 10 * i + 10; ++r) e.Bits(r, 9, 16);
       }
     }},
    // 140 x 140: 14 strips of 10 rows; pos = floor(0.1 x 284) = 28.
    {"Strips15Tenth", &pdmask::Strips, 15, -1, 0, 140, 140, 0.1f,
     [](Picture& e) {
       for (int r = 0; r < 10; ++r) e.Bits(r, 0, 28);
       for (int r = 10; r < 20; ++r) e.Bits(r, 0, 18);
       for (int r = 20; r < 30; ++r) e.Bits(r, 0, 8);
     }},
    {"Strips14AtOne", &pdmask::Strips, 14, -1, 0, 140, 140, 1.0f, [](Picture& e) { e.Rows(0, 140); }},
    {"Strips14AtZero", &pdmask::Strips, 14, -1, 0, 140, 140, 0.0f, [](Picture&) {}},
    // A triangle with its apex at the centre row.
    {"WedgeQuarter", &pdmask::Wedge, 0, -1, 0, 16, 8, 0.25f,
     [](Picture& e) { e.Bits(0, 0, 16).Bits(1, 2, 14).Bits(2, 4, 12).Bits(3, 6, 10); }},
    {"Wheel18Half", &pdmask::Wheel, 18, -1, 0, 16, 8, 0.5f, [](Picture& e) { e.EveryRow(8, 16); }},
    {"Wheel22AtOne", &pdmask::Wheel, 22, -1, 0, 16, 8, 1.0f, [](Picture& e) { e.Rows(0, 8); }},
    // F = 8, Hr = Hf = 4, m = 4, k = 2, d = 2: the thirteen steps worked
    // through by hand, two bytes a row.
    {"Wheel22Half", &pdmask::Wheel, 22, -1, 0, 16, 8, 0.5f,
     [](Picture& e) {
       const uint8_t rows[] = {0xF0, 0xF0, 0x38, 0xE3, 0x0C, 0xCF, 0xF2, 0xB0, 0x00,
                               0xFF, 0x0D, 0x4F, 0xF3, 0x30, 0xC7, 0x1C};
       std::memcpy(e.m.bits.get(), rows, sizeof(rows));
     }},
    // Odd height: Hr = 3, Hf = 2, m = 4, k = 1, d = 2; the lower half ends
    // on row 5, the first spare row.
    {"Wheel22HalfOddHeight", &pdmask::Wheel, 22, -1, 0, 16, 5, 0.5f,
     [](Picture& e) {
       const uint8_t rows[] = {0xF0, 0xF0, 0x3C, 0xC7, 0x00, 0xB0, 0x00, 0xFF, 0x09, 0x60, 0xC3, 0x3C};
       std::memcpy(e.m.bits.get(), rows, sizeof(rows));
     }},
    {"Wheel19Quarter", &pdmask::Wheel, 19, -1, 0, 16, 4, 0.25f,
     [](Picture& e) {
       // n = 8, Hr = 2: rows 0 and 1 get [8, 8 + (2 - i) x 4); rows 2, 3 get [8 - 4i, 8).
       e.Bits(0, 8, 16).Bits(1, 8, 12).Bits(3, 4, 8);
     }},
    {"Wheel23DrawsNothing", &pdmask::Wheel, 23, -1, 0, 16, 8, 0.5f, [](Picture&) {}},
};

void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

class GoldenMaskTest : public testing::TestWithParam<Golden> {};

TEST_P(GoldenMaskTest, MatchesTheHandDrawnPicture) {
  const Golden& g = GetParam();
  Mask m(g.W, g.H);
  Picture want(g.W, g.H);
  g.expect(want);
  tagPDMaskArgs args;
  args.subtype = g.subtype;
  args.exitEffect = g.exitEffect;
  args.transitionIn = g.transitionIn;
  EXPECT_TRUE(g.gen(args, g.W, g.H, m.bits.get(), m.R, g.p));
  EXPECT_EQ(m.Bytes(), want.m.Bytes()) << "got\n" << Dump(m) << "want\n" << Dump(want.m);
}

INSTANTIATE_TEST_SUITE_P(Generators, GoldenMaskTest, testing::ValuesIn(kGolden),
                         [](const testing::TestParamInfo<Golden>& i) { return std::string(i.param.name); });

TEST(MaskGeneratorTest, CheckerBoardExitAtOneFillsTheSameSquares) {
  Mask in(100, 50), out(100, 50);
  tagPDMaskArgs a;
  a.subtype = 9;
  a.exitEffect = 0;
  ASSERT_TRUE(pdmask::CheckerBoard(a, 100, 50, in.bits.get(), in.R, 1.0f));
  a.exitEffect = 1;
  ASSERT_TRUE(pdmask::CheckerBoard(a, 100, 50, out.bits.get(), out.R, 1.0f));
  EXPECT_EQ(in.Bytes(), out.Bytes());
  a.exitEffect = -1;  // no owning effect
  EXPECT_FALSE(pdmask::CheckerBoard(a, 100, 50, out.bits.get(), out.R, 1.0f));
  EXPECT_FALSE(pdmask::Blinds(a, 100, 50, out.bits.get(), out.R, 1.0f));
}

TEST(MaskGeneratorTest, StripsComingInDrawsTheMirrorCode) {
  for (const auto& [code, mirror] : {std::pair{14, 17}, {15, 16}, {16, 15}, {17, 14}}) {
    SCOPED_TRACE(code);
    Mask in(60, 40), plain(60, 40);
    tagPDMaskArgs a;
    a.subtype = static_cast<uint16_t>(code);
    a.transitionIn = 1;
    ASSERT_TRUE(pdmask::Strips(a, 60, 40, in.bits.get(), in.R, 0.3f));
    a.subtype = static_cast<uint16_t>(mirror);
    a.transitionIn = 0;
    ASSERT_TRUE(pdmask::Strips(a, 60, 40, plain.bits.get(), plain.R, 0.3f));
    EXPECT_EQ(in.Bytes(), plain.Bytes());
    EXPECT_GT(in.Count(), 0);
  }
  Mask m(8, 8);
  tagPDMaskArgs a;
  a.subtype = 13;
  EXPECT_FALSE(pdmask::Strips(a, 8, 8, m.bits.get(), m.R, 0.5f));
  EXPECT_FALSE(pdmask::Strips(a, 0, 8, m.bits.get(), m.R, 0.5f));
}

TEST(MaskGeneratorTest, DissolveRevealsHalfItsCellsAndKeepsThemWhenPFalls) {
  Mask m(100, 100);
  CPDRandomOrder order;
  order.Seed(7);
  tagPDMaskArgs a;
  a.order = &order;
  ASSERT_TRUE(pdmask::Dissolve(a, 100, 100, m.bits.get(), m.R, 0.5f));
  // Cells of 2 x 2 pixels (sqrt(10000 >> 11) = 2), 2500 of them.
  EXPECT_EQ(order.Count(), 2500u);
  EXPECT_EQ(order.Revealed(), 1250u);
  EXPECT_EQ(m.Count(), 1250 * 4);
  for (int r = 0; r < 100; r += 2) {
    for (int x = 0; x < 100; x += 2) {
      const bool on = m.Bit(r, x);
      ASSERT_EQ(m.Bit(r, x + 1), on);
      ASSERT_EQ(m.Bit(r + 1, x), on);
      ASSERT_EQ(m.Bit(r + 1, x + 1), on);
    }
  }
  const std::vector<uint8_t> half = m.Bytes();
  std::memset(m.bits.get(), 0, m.bytes);
  ASSERT_TRUE(pdmask::Dissolve(a, 100, 100, m.bits.get(), m.R, 0.3f));
  EXPECT_EQ(m.Bytes(), half);
  // Further steps only add cells.
  std::memset(m.bits.get(), 0, m.bytes);
  ASSERT_TRUE(pdmask::Dissolve(a, 100, 100, m.bits.get(), m.R, 0.75f));
  EXPECT_EQ(m.Count(), 1875 * 4);
  for (size_t i = 0; i < half.size(); ++i) ASSERT_EQ(m.bits[i] & half[i], half[i]);
  // The end frees the order; p = 0 starts a new one.
  std::memset(m.bits.get(), 0, m.bytes);
  ASSERT_TRUE(pdmask::Dissolve(a, 100, 100, m.bits.get(), m.R, 1.0f));
  EXPECT_EQ(m.Count(), 10000);
  EXPECT_EQ(order.Count(), 0u);
}

TEST(MaskGeneratorTest, TheSameSeedGivesTheSameOrder) {
  Mask a1(40, 30), a2(40, 30);
  CPDRandomOrder o1, o2;
  o1.Seed(99);
  o2.Seed(99);
  tagPDMaskArgs a;
  a.subtype = 6;
  a.order = &o1;
  ASSERT_TRUE(pdmask::RandomBar(a, 40, 30, a1.bits.get(), a1.R, 0.4f));
  a.order = &o2;
  ASSERT_TRUE(pdmask::RandomBar(a, 40, 30, a2.bits.get(), a2.R, 0.4f));
  EXPECT_EQ(a1.Bytes(), a2.Bytes());
  EXPECT_EQ(a1.CountRow(0), 16);  // round(40 x 0.4) columns
  EXPECT_EQ(a1.CountRow(29), 16);
  EXPECT_EQ(a1.CountRow(30), 0);
}

// Early and late in the run (when the hidden bars are the fewer), rows or
// columns: exactly the bars of the order's revealed cells are set.
TEST(MaskGeneratorTest, RandomBarSetsTheRevealedBarsOnly) {
  for (uint16_t subtype : {5, 6}) {
    for (float p : {0.3f, 0.9f}) {
      SCOPED_TRACE(testing::Message() << "subtype " << subtype << " p " << p);
      Mask m(40, 30);
      CPDRandomOrder order;
      tagPDMaskArgs a;
      a.subtype = subtype;
      a.order = &order;
      ASSERT_TRUE(pdmask::RandomBar(a, 40, 30, m.bits.get(), m.R, p));
      const int n = subtype == 5 ? 30 : 40;
      ASSERT_EQ(order.Count(), static_cast<uint32_t>(n));
      std::vector<bool> shown(n, false);
      for (uint32_t i = 0; i < order.Revealed(); ++i) shown[order.Cells()[i]] = true;
      EXPECT_EQ(static_cast<int>(order.Revealed()), static_cast<int>(std::lround(n * p)));
      for (int r = 0; r < 30; ++r) {
        for (int x = 0; x < 40; ++x) ASSERT_EQ(m.Bit(r, x), shown[subtype == 5 ? r : x]) << r << "," << x;
      }
      EXPECT_EQ(m.CountRow(30), 0);
    }
  }
}

TEST(MaskGeneratorTest, RandomBarRowsAtOneSetsEveryRow) {
  Mask m(24, 9);
  CPDRandomOrder order;
  tagPDMaskArgs a;
  a.subtype = 5;
  a.order = &order;
  ASSERT_TRUE(pdmask::RandomBar(a, 24, 9, m.bits.get(), m.R, 1.0f));
  Picture want(24, 9);
  want.Rows(0, 9);
  EXPECT_EQ(m.Bytes(), want.m.Bytes());
}

// Every generator and subtype on small masks at the edges of p writes
// nothing outside its h + 2 rows (the buffers are exact; ASan watches).
TEST(MaskGeneratorTest, NoGeneratorWritesOutsideTheMask) {
  const float ps[] = {0.0f, 0.01f, 0.5f, 0.99f, 1.0f, -0.5f, 1.5f};
  for (uint16_t type = 0; type <= 19; ++type) {
    const PDMaskGenerator gen = pdmask::ForFilterType(type);
    if (gen == nullptr) continue;
    // Only blinds, checkerboards and strips read the direction flags.
    const int flagCount = type == 2 || type == 4 || type == 15 ? 4 : 1;
    for (uint16_t sub = 0; sub <= 27; ++sub) {
      for (uint16_t w = 1; w <= 33; ++w) {
        for (uint16_t h = 1; h <= 17; ++h) {
          Mask m(w, h);
          CPDRandomOrder order;
          for (float p : ps) {
            for (int flags = 0; flags < flagCount; ++flags) {
              tagPDMaskArgs a;
              a.subtype = sub;
              a.exitEffect = flags & 1;
              a.transitionIn = static_cast<uint8_t>(flags >> 1);
              a.order = &order;
              gen(a, w, h, m.bits.get(), m.R, p);
            }
          }
        }
      }
    }
  }
}

// A mask of no width has rows of no bytes: a generator copying a row
// pattern into them copies nothing (and hands the copy no null source).
TEST(MaskGeneratorTest, MasksOfNoWidthGetNothing) {
  for (uint16_t type = 0; type <= 19; ++type) {
    const PDMaskGenerator gen = pdmask::ForFilterType(type);
    if (gen == nullptr) continue;
    for (uint16_t sub = 0; sub <= 27; ++sub) {
      for (uint16_t h : {0, 1, 9}) {
        SCOPED_TRACE(testing::Message() << "type " << type << " subtype " << sub << " height " << h);
        uint8_t sentinel = 0xA5;
        CPDRandomOrder order;
        tagPDMaskArgs a;
        a.subtype = sub;
        a.exitEffect = 0;
        a.order = &order;
        for (float p : {0.0f, 0.5f, 1.0f}) gen(a, 0, h, &sentinel, 0, p);
        EXPECT_EQ(sentinel, 0xA5);
      }
    }
  }
}

}  // namespace
