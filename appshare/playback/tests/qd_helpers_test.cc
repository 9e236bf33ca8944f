// The protocol-to-drawing translation tables, the string converters and the
// transfer modes as the drawing layer applies them on direct pixels.
#include "appshare/playback/as_qd_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TSColor C(uint8_t r, uint8_t g, uint8_t b) {
  TSColor c;
  c.red = r, c.green = g, c.blue = b;
  return c;
}
bool Same(const TSColor& a, const TSColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

TEST(QdHelpersTest, Rop3ToTransferMode) {
  struct Row {
    int16_t rop3;
    int16_t k;
  };
  // k is the mode expected with flag 0. With flag 1 the same code gives k + 8, so 0x5A gives 6 and
  // then 14.
  const Row table[] = {{0x00, 0}, {0x0A, 5}, {0x0F, 4}, {0x11, 3}, {0x22, 5}, {0x33, 4}, {0x44, 5}, {0x55, 0},
                       {0x5A, 6}, {0x66, 6}, {0x88, 1}, {0x99, 2}, {0xA0, 1}, {0xA5, 2}, {0xAF, 3}, {0xBB, 3},
                       {0xC0, 0}, {0xCC, 0}, {0xE2, 4}, {0xEE, 7}, {0xF0, 0}, {0xFA, 7}, {0xFF, 0}};
  for (const Row& r : table) {
    EXPECT_EQ(AS_Rop32PatMode(0, r.rop3), r.k) << r.rop3;
    EXPECT_EQ(AS_Rop32PatMode(1, r.rop3), r.k + 8) << r.rop3;
  }
  // 0xB8 breaks the k + 8 pattern: it gives 36 with either flag, which is why it is kept out of
  // the table.
  EXPECT_EQ(AS_Rop32PatMode(0, 0xB8), 36);
  EXPECT_EQ(AS_Rop32PatMode(1, 0xB8), 36);
  // A code that is not listed falls back to the copy mode of its group, 0 or 8. The message prints
  // the code in decimal, so 0x1B appears as 27.
  EXPECT_EQ(AS_Rop32PatMode(0, 0x1B), 0);
  EXPECT_EQ(AS_Rop32PatMode(1, 0x1B), 8);
  EXPECT_EQ(AS_UnrecognizedRop3Text(0x1B), "Unrecognized rop3 27");
}

TEST(QdHelpersTest, TransferModeToRop3) {
  // Both arrays are indexed by the mode's low three bits, so modes 8 to 15 repeat 0 to 7. The flag
  // alone chooses between source and pattern codes.
  const int16_t source[8] = {0xCC, 0x88, 0x99, 0xBB, 0x33, 0x22, 0x66, 0xEE};
  const int16_t pattern[8] = {0xF0, 0xA0, 0xA5, 0xAF, 0x0F, 0x0A, 0x5A, 0xFA};
  for (int16_t m = 0; m < 16; ++m) {
    EXPECT_EQ(AS_TxMode2Rop3(0, m), source[m % 8]) << m;
    EXPECT_EQ(AS_TxMode2Rop3(1, m), pattern[m % 8]) << m;
  }
  EXPECT_EQ(AS_TxMode2Rop3(0, 9), 0x88);
  EXPECT_EQ(AS_TxMode2Rop3(1, 16), 0xF0);
  // Modes outside 0 to 15 use entry 0 and are not reduced modulo 8. Reducing 36 would pick entry
  // 4, 0x33, but 0xCC is expected.
  EXPECT_EQ(AS_TxMode2Rop3(0, -1), 0xCC);
  EXPECT_EQ(AS_TxMode2Rop3(0, 36), 0xCC);
}

TEST(QdHelpersTest, OneBitPasses) {
  const TSColor F = C(1, 2, 3), B = C(4, 5, 6), W = C(255, 255, 255), K = C(0, 0, 0);
  struct Row {
    int flag;
    int16_t mode;
    int passes;
    int16_t r1;
    TSColor f1, b1;
    int16_t r2;
    TSColor f2, b2;
  };
  // Two-pass rows build a masked draw from two plain operations. For flag 0, mode 1, pixels given
  // the first colour go through D & black = 0 and then 0 | F = F, while pixels given the second go
  // through D & white = D and then D | black = D. For mode 2, the first colour's pixels become D ^
  // 0 ^ white, the inverse of D, and the others are flipped twice and come back to D.
  const Row table[] = {
      {1, 0, 1, 0xF0, F, B, 0, K, K},     {1, 1, 1, 0xF0, F, F, 0, K, K},    {1, 9, 1, 0xA0, F, B, 0, K, K},
      {1, 65, 1, 0xA0, F, B, 0, K, K},    {1, 10, 1, 0x5A, F, B, 0, K, K},   {1, 11, 1, 0xF0, B, B, 0, K, K},
      {1, 12, 1, 0x0F, F, B, 0, K, K},    {1, 13, 1, 0xF0, F, F, 0, K, K},   {1, 6, 1, 0xA5, F, B, 0, K, K},
      {1, 14, 1, 0x5A, F, B, 0, K, K},    {1, 15, 1, 0xF0, B, B, 0, K, K},   {1, 99, 1, 0xF0, F, B, 0, K, K},
      {0, 8, 1, 0xCC, F, B, 0, K, K},     {0, 1, 2, 0x88, K, W, 0xEE, F, K}, {0, 65, 2, 0x88, K, W, 0xEE, F, K},
      {0, 2, 2, 0x66, K, W, 0x66, W, W},  {0, 3, 2, 0x88, K, W, 0xEE, B, K}, {0, 4, 1, 0x33, F, B, 0, K, K},
      {0, 13, 2, 0x88, W, K, 0xEE, K, F}, {0, 6, 2, 0x66, W, K, 0x66, W, W}, {0, 14, 2, 0x66, W, K, 0x66, W, W},
      {0, 7, 2, 0x88, W, K, 0xEE, K, B},  {0, -3, 1, 0xCC, F, B, 0, K, K},
  };
  for (const Row& r : table) {
    int16_t r1 = -1, r2 = 0;
    TSColor f1, b1, f2, b2;
    const int n = AS_1BitTxMode2Rop3(r.flag, r.mode, &F, &B, &r1, &f1, &b1, &r2, &f2, &b2);
    // The trace adds the flag and mode to a failure, since the table row would otherwise be
    // unknown.
    SCOPED_TRACE(::testing::Message() << "flag " << r.flag << " mode " << r.mode);
    ASSERT_EQ(n, r.passes);
    EXPECT_EQ(r1, r.r1);
    EXPECT_TRUE(Same(f1, r.f1) && Same(b1, r.b1));
    // The second operation and its colours count only when two passes are returned. The 0, K, K in
    // single-pass rows is filler and is not compared.
    if (n == 2) {
      EXPECT_EQ(r2, r.r2);
      EXPECT_TRUE(Same(f2, r.f2) && Same(b2, r.b2));
    }
  }
}

TEST(QdHelpersTest, ColoursPensAndRectangles) {
  RGBColor rgb;
  const TSColor c = C(0x12, 0x34, 0xFF);
  AS_TSColor2RGBColor(&c, &rgb);
  // The byte goes into the high half and the low half is zero, so 0xFF widens to 0xFF00, not
  // 0xFFFF.
  EXPECT_EQ(rgb.red, 0x1200);
  EXPECT_EQ(rgb.green, 0x3400);
  EXPECT_EQ(rgb.blue, 0xFF00);
  TSColor back;
  // A low byte of 0xFF shows that narrowing cuts and does not round: 0x34FF must come back as
  // 0x34, not 0x35.
  rgb.green = 0x34FF;
  AS_RGBColor2TSColor(&rgb, &back);
  EXPECT_TRUE(Same(back, c));

  struct ColourRow {
    long qd;
    TSColor ts;
  };
  // The last row, 31, is not one of the named colours and must come out black.
  const ColourRow colours[] = {{30, C(255, 255, 255)}, {69, C(255, 255, 0)},  {137, C(255, 0, 255)},
                               {205, C(255, 0, 0)},    {273, C(0, 255, 255)}, {341, C(0, 255, 0)},
                               {409, C(0, 0, 255)},    {33, C(0, 0, 0)},      {31, C(0, 0, 0)}};
  for (const ColourRow& r : colours) {
    // Starting from (9, 9, 9) proves that the function writes its output even for an unknown
    // number.
    TSColor out = C(9, 9, 9);
    AS_8Color2TSColor(r.qd, &out);
    EXPECT_TRUE(Same(out, r.ts)) << r.qd;
  }

  // The index is the rop2 code. Codes past the meaningful range, up to 255, fall back to 8.
  const int16_t pen_modes[18] = {8, 12, 13, 15, 8, 15, 10, 10, 15, 35, 14, 8, 13, 8, 13, 9, 8, 8};
  for (int rop2 = 0; rop2 < 18; ++rop2) EXPECT_EQ(AS_Rop22PenMode(uint8_t(rop2)), pen_modes[rop2]);
  EXPECT_EQ(AS_Rop22PenMode(255), 8);
  // This is not a full inverse of the table above, because several rop2 codes share a pen mode: 7
  // maps to 10, but 10 maps back to 6.
  const int rop2s[][2] = {{10, 6}, {12, 1}, {13, 2}, {14, 10}, {15, 3}, {34, 6}, {35, 9}, {8, 13}};
  for (auto& r : rop2s) EXPECT_EQ(AS_PenMode2Rop2(r[0]), r[1]);

  // Style 5 has no pattern, so callers must expect null. It is also the style that AS_NullTSPen
  // sets further down.
  EXPECT_EQ(AS_PenStyle2PenPattern(5), nullptr);
  EXPECT_EQ(AS_PenStyle2PenPattern(9), kSolidPat);
  // The pattern contains zero bytes, so it is compared over a fixed 8 bytes and not as a string.
  EXPECT_EQ(std::memcmp(AS_PenStyle2PenPattern(3), "\xE4\xE4\xE4\x00\x00\xE4\x00\x00", 8), 0);

  // Rect lists top, left, bottom, right, so left is 2 and top is 1. Four different values expose
  // any swapped pair.
  const Rect r{1, 2, 3, 4};
  TSRect16 ts;
  AS_Rect2TSRect(&r, &ts);
  EXPECT_EQ(ts.left, 2);
  EXPECT_EQ(ts.top, 1);
  EXPECT_EQ(ts.right, 4);
  EXPECT_EQ(ts.bottom, 3);

  TSPen pen;
  // A nonzero width is set first so that the reset to 0 can be seen.
  pen.width = 7;
  AS_NullTSPen(&pen);
  EXPECT_EQ(pen.style, 5);
  EXPECT_EQ(pen.width, 0);
}

TEST(QdHelpersTest, UnicodeToAnsi) {
  std::vector<uint16_t> long_text(2000);
  // Each unit has a nonzero high byte, 0x41, so a converter that kept it or took it by mistake
  // would not produce the plain letters.
  for (size_t i = 0; i < long_text.size(); ++i) long_text[i] = uint16_t(0x4100 + 'a' + i % 26);
  CKQUnicodeString2AnsiString a(long_text.data(), 2000);
  // 2000 units are cut to 1023 characters, and the string is still terminated, as strlen confirms.
  EXPECT_EQ(a.GetLength(), 1023u);
  EXPECT_EQ(std::strlen(a.GetCString()), 1023u);
  EXPECT_EQ(a.GetCString()[25], 'z');  // the low byte only

  const uint16_t ab[] = {'A', 'B', 0, 'C'};
  // A count of 0 means read up to the zero unit, so 'C' after it is not reached. A nonzero count,
  // as in the next case, limits how many units are taken.
  CKQUnicodeString2AnsiString b(ab, 0);
  EXPECT_STREQ(b.GetCString(), "AB");
  EXPECT_EQ(b.GetLength(), 2u);
  CKQUnicodeString2AnsiString c(ab, 1);
  EXPECT_STREQ(c.GetCString(), "A");
  const uint16_t empty[] = {0};
  EXPECT_STREQ(CKQUnicodeString2AnsiString(empty, 0).GetCString(), "");
}

TEST(QdHelpersTest, AnsiToUnicodeSignExtends) {
  CKQAnsiString2UnicodeString s("A\x80\xFF");
  // This length includes the terminator, 3 characters + 1 = 4, while the opposite converter
  // reports 2 for "AB". Bytes from 0x80 up are sign-extended, so 0x80 becomes 0xFF80.
  EXPECT_EQ(s.GetLength(), 4u);
  const uint16_t want[] = {0x0041, 0xFF80, 0xFFFF, 0};
  EXPECT_EQ(std::memcmp(s.GetWString(), want, sizeof want), 0);
  std::string long_text(3000, 'x');
  CKQAnsiString2UnicodeString l(long_text.c_str());
  // The limit is 1024 units with the terminator, so 1023 characters survive and index 1023 holds
  // the zero.
  EXPECT_EQ(l.GetLength(), 1024u);
  EXPECT_EQ(l.GetWString()[1022], 'x');
  EXPECT_EQ(l.GetWString()[1023], 0);
}

// A one-row 32-bit pixel map over X, R, G, B bytes.
PixMap Direct(uint8_t* bytes, int16_t width) {
  PixMap pm;
  // The map only points at the caller's bytes, so the array must outlive every use of the map.
  pm.baseAddr = bytes;
  // The flag bit shares the field with the row length: a width of 2 stores 8 with the flag set on
  // top.
  pm.rowBytes = uint16_t(width * 4) | kPixMapFlag;
  pm.bounds = Rect{0, 0, 1, width};
  pm.pixelSize = 32;
  return pm;
}

// Transfer modes treat black as 1 in each colour bit (white as 0), so each
// mode is its logical operation on the inverted bits.
TEST(QdHelpersTest, SourceModesOnDirectPixels) {
  using Op = uint32_t (*)(uint32_t, uint32_t);
  // The position in this array is the mode number, so the order must not change.
  const Op ops[8] = {
      [](uint32_t s, uint32_t) { return s; },    // copy
      [](uint32_t s, uint32_t d) { return s | d; },  // or
      [](uint32_t s, uint32_t d) { return s ^ d; },  // xor
      [](uint32_t s, uint32_t d) { return d & ~s; },  // bic
      [](uint32_t s, uint32_t) { return ~s; },       [](uint32_t s, uint32_t d) { return ~s | d; },
      [](uint32_t s, uint32_t d) { return ~s ^ d; }, [](uint32_t s, uint32_t d) { return d & s; },
  };
  const uint32_t pixels[3] = {0x000000, 0xFFFFFF, 0x123456};
  for (int16_t mode = 0; mode < 8; ++mode) {
    for (uint32_t s : pixels) {
      for (uint32_t d : pixels) {
        platform::gfx::raster::Bitmap32 target(1, 1);
        target.Set(0, 0, d);
        GrafPort port;
        InitPortOver(port, target);
        UTL_SetPort(&port);
        // The source is written byte by byte as X, R, G, B, so its layout does not depend on the
        // machine's byte order.
        uint8_t src[4] = {0, uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s)};
        StdBits(Direct(src, 1), Rect{0, 0, 1, 1}, Rect{0, 0, 1, 1}, mode, nullptr);
        // Both inputs are inverted, combined and inverted back. Mode 1 with s black and d white
        // gives ~(0xFFFFFF | 0) = 0, so black wins the or. The mask drops the unused top byte.
        const uint32_t want = ~ops[mode](~s, ~d) & 0xFFFFFF;
        EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, want) << "mode " << mode << " s " << std::hex << s << " d " << d;
      }
    }
  }
  SetPort(nullptr);
}

// Each listed rop3 that a transfer mode carries out, drawn on black and
// white pixels, against the code's own truth table: bit 4P + 2S + D of the
// code is the result, 1 for white. Source operations go through a copy of
// bits, pattern operations through a painted rectangle.
TEST(QdHelpersTest, ListedRop3sDrawTheirTruthTables) {
  // For 0xCC with S = 1 and D = 0 the index is 2, and bit 2 of 11001100 is 1, so the result is
  // white, as a copy requires.
  const auto bit = [](int rop, int p, int s, int d) { return (rop >> (4 * p + 2 * s + d)) & 1; };
  const auto pixel = [](int white) { return white != 0 ? 0xFFFFFFu : 0u; };
  for (const int rop : {0x22, 0x33, 0x66, 0x88, 0x99, 0xBB, 0xCC, 0xEE}) {
    for (int s = 0; s < 2; ++s) {
      for (int d = 0; d < 2; ++d) {
        platform::gfx::raster::Bitmap32 target(1, 1);
        target.Set(0, 0, pixel(d));
        GrafPort port;
        InitPortOver(port, target);
        UTL_SetPort(&port);
        const uint8_t v = s != 0 ? 0xFF : 0x00;
        uint8_t src[4] = {0, v, v, v};
        // The mode comes from the translation function, so this checks the table and the drawing
        // together: a wrong entry shows up as a wrong pixel.
        StdBits(Direct(src, 1), Rect{0, 0, 1, 1}, Rect{0, 0, 1, 1}, AS_Rop32PatMode(0, int16_t(rop)), nullptr);
        // A source operation must give the same bit for P = 0 and P = 1, meaning both hex digits
        // of the code are equal. Otherwise testing P = 0 alone would not be enough.
        ASSERT_EQ(bit(rop, 0, s, d), bit(rop, 1, s, d)) << "a source operation";
        EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, pixel(bit(rop, 0, s, d))) << std::hex << rop << " s " << s << " d " << d;
      }
    }
  }
  for (const int rop : {0x0A, 0x0F, 0x5A, 0xA0, 0xA5, 0xAF, 0xF0, 0xFA}) {
    for (int p = 0; p < 2; ++p) {
      for (int d = 0; d < 2; ++d) {
        platform::gfx::raster::Bitmap32 target(1, 1);
        target.Set(0, 0, pixel(d));
        GrafPort port;
        InitPortOver(port, target);
        UTL_SetPort(&port);
        PixPatHandle pattern = NewPixPat();
        const uint16_t v = p != 0 ? 0xFFFF : 0;
        // A solid black or white pattern stands for P = 0 or 1, so the single painted pixel does
        // not depend on pattern alignment.
        MakeRGBPat(pattern, RGBColor{v, v, v});
        PenPixPat(pattern);
        PenMode(AS_Rop32PatMode(1, int16_t(rop)));
        PaintRect(Rect{0, 0, 1, 1});
        // The matching check for patterns: the result must not change with S, because painting has
        // no source to supply it.
        ASSERT_EQ(bit(rop, p, 0, d), bit(rop, p, 1, d)) << "a pattern operation";
        EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, pixel(bit(rop, p, 0, d))) << std::hex << rop << " p " << p << " d " << d;
        DisposePixPat(pattern);
      }
    }
  }
  SetPort(nullptr);
}

TEST(QdHelpersTest, TransparentLeavesTheBackColour) {
  platform::gfx::raster::Bitmap32 target(2, 1);
  target.Set(0, 0, 0x123456);
  target.Set(1, 0, 0x123456);
  GrafPort port;
  InitPortOver(port, target);
  UTL_SetPort(&port);
  // The first pixel is white, the background colour expected here, and is skipped. The second,
  // 0x000010, is copied exactly. The two targets start equal, so the difference comes from the
  // source alone.
  uint8_t src[8] = {0, 0xFF, 0xFF, 0xFF, 0, 0x00, 0x00, 0x10};
  StdBits(Direct(src, 2), Rect{0, 0, 1, 2}, Rect{0, 0, 1, 2}, transparent, nullptr);
  EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(target.At(1, 0) & 0xFFFFFF, 0x000010u);
  SetPort(nullptr);
}

}  // namespace
