/*
 * Checks the raster-operation tables and operand tests against known codes and against the
 * platform's own raster evaluator. Loops over all 256 index bytes or all 16 two-operand numbers
 * catch a single mistyped table entry, while the short case lists pin down fixed values and
 * fallbacks.
 */
#include "documentshare/zpdf/pdcore/gceng/pd_rop.h"

#include <gtest/gtest.h>

#include "platform/gfx/raster/rop.h"

namespace {

TEST(PdRopTest, EveryCodeCarriesItsIndexAndRoundTrips) {
  for (int i = 0; i < 256; ++i) {
    const auto index = static_cast<unsigned char>(i);
    const unsigned long code = GetWindowsRop3(index);
    // Comparing the whole shifted value, not just a byte, also proves that the bits above 23 are
    // 0.
    EXPECT_EQ((code >> 16), static_cast<unsigned long>(i)) << i;
    EXPECT_EQ(GetPDRop3(code), index) << i;
  }
}

TEST(PdRopTest, NamedCodes) {
  struct Case {
    unsigned char index;
    unsigned long code;
  } const cases[] = {
      {0x00, 0x00000042}, {0x33, 0x00330008}, {0x55, 0x00550009}, {0x5A, 0x005A0049},
      {0x66, 0x00660046}, {0x88, 0x008800C6}, {0xB8, 0x00B8074A}, {0xCC, 0x00CC0020},
      {0xEE, 0x00EE0086}, {0xF0, 0x00F00021}, {0xFF, 0x00FF0062}, {0x11, 0x001100A6},
      {0x44, 0x00440328}, {0xBB, 0x00BB0226}, {0xC0, 0x00C000CA}, {0xFB, 0x00FB0A09},
  };
  for (const Case& c : cases) EXPECT_EQ(GetWindowsRop3(c.index), c.code) << int(c.index);
}

TEST(PdRopTest, TwoOperandStoredForms) {
  // Only the low byte is kept, so 0x1207 gives 7.
  EXPECT_EQ(GetPDRop2(0x1207), 7);
  EXPECT_EQ(GetWindowsRop2(9), 9u);
}

TEST(PdRopTest, TwoOperandToThreeOperandAndBack) {
  EXPECT_EQ(WindowsRop2ToRop3(7, 1), 0x005A0049u);
  EXPECT_EQ(WindowsRop2ToRop3(0x005A0049, 0), 7u);
  // 0 and 17 lie just outside 1 to 16 and fall back to pattern copy.
  EXPECT_EQ(WindowsRop2ToRop3(0, 1), 0x00F00021u);
  EXPECT_EQ(WindowsRop2ToRop3(17, 1), 0x00F00021u);
  // This code reads the source, so no two-operand number matches it and the copy pen is returned.
  // 13 therefore does not prove that the code was pattern copy.
  EXPECT_EQ(WindowsRop2ToRop3(0x00CC0020, 0), 13u);
  // Every pair names the table's code for the operation that the raster
  // evaluator does for that two-operand number, and maps back.
  for (unsigned long rop2 = 1; rop2 <= 16; ++rop2) {
    const unsigned long rop3 = WindowsRop2ToRop3(rop2, 1);
    const uint8_t index = platform::gfx::raster::Rop2ToRop3(static_cast<int>(rop2));
    EXPECT_EQ(rop3, GetWindowsRop3(index)) << rop2;
    EXPECT_EQ(WindowsRop2ToRop3(rop3, 0), rop2);
  }
}

// For 0xB8 (10111000) bits 0 and 3 give 2 and bits 4 and 7 give 3, so the pattern counts. For 0x60
// both pairs give 0, as bits 5 and 6 are not looked at.
TEST(PdRopTest, PatternTestComparesTwoPairsOnly) {
  struct Case {
    unsigned char index;
    bool pattern;
  } const cases[] = {{0xF0, true}, {0x5A, true}, {0xCC, false}, {0x66, false}, {0x60, false},
                     {0xB8, true}, {0x00, false}, {0xFF, false}};
  for (const Case& c : cases) EXPECT_EQ(PDIsRop3ReferencePattern(c.index), c.pattern) << int(c.index);
}

// Bits 0, 1, 4, 5 are the results for S = 0 and bits 2, 3, 6, 7 those for S = 1. 0xB8 gives 12
// against 10, so it reads the source; 0x5A gives 6 both times.
TEST(PdRopTest, SourceTestIsComplete) {
  struct Case {
    unsigned char index;
    bool source;
  } const cases[] = {{0xCC, true}, {0x88, true}, {0xB8, true}, {0xF0, false},
                     {0x5A, false}, {0x55, false}, {0x00, false}, {0xFF, false}};
  for (const Case& c : cases) EXPECT_EQ(PDIsRop3ReferenceSource(c.index), c.source) << int(c.index);
  // The source test agrees with the raster evaluator on every code.
  for (int i = 0; i < 256; ++i) {
    const auto index = static_cast<uint8_t>(i);
    EXPECT_EQ(PDIsRop3ReferenceSource(index), platform::gfx::raster::Rop3UsesSource(index)) << i;
  }
}

TEST(PdRopTest, EveryOperationDrawsInTheNormalBlendMode) {
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(GetMacModeFromPDRop3(static_cast<unsigned char>(i), 0), 0);
    EXPECT_EQ(GetMacModeFromPDRop2(static_cast<unsigned char>(i)), 0);
  }
}

}  // namespace
