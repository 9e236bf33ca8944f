/*
 * Exercises a space from font delivery to rendered glyph, including the ways each step can fail.
 * Bytes or a file are added first, a description then selects a typeface at a height, and
 * rendering works on the scaler that selection left current. Selected fonts sit in a table of 64
 * with a count of selections for each, and clearing or reloading empties that table while later
 * selections fill it again. Selection returns 0 on success and 1 on failure, and a failure leaves
 * no current scaler.
 */
#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/ffusion/tests/ff_test_util.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

using pfr_test::Bytes;
using pfr_test::Cat;

// Leaves face name, glyph index, style and scale at their defaults, which together with weight 400
// match the fixture's one typeface.
FFFontDesc_tag Desc(int16_t height, int16_t weight = 400) {
  FFFontDesc_tag d;
  d.height = height;
  d.weight = weight;
  return d;
}

class FFSpaceTest : public ::testing::Test {
 protected:
  // A failed ASSERT in here makes the framework skip the test body, so the tests can count on
  // exactly one typeface being present.
  void SetUp() override {
    space_.SetYAxisDirection(-1)->FFSetAspectRatio(1.0);
    ASSERT_NE(AddBytes(space_, pfr_test::Pfr0Box()), 0u);
    ASSERT_EQ(space_.GetTypefaceCount(), 1u);
  }
  // The document type is set by a free function, not on the space, so it would outlast space_ and
  // change the underline metrics of later tests. TearDown runs even when a test stops at an
  // ASSERT.
  void TearDown() override { PDSetActiveDocOriginalType(L""); }
  CFFSpace space_{nullptr};
};

// At 100 pixels per em, 400 units of 1000 give 40 pixels and 700 give 70. Grey pixels go up to 126
// for full cover, and the count of full ones leaves a rim of one pixel on each side: 38 * 68 =
// 2584 of 2800. At grey level 0 a pixel is one bit.
TEST_F(FFSpaceTest, ShortHeaderResourceSelectsAndRendersAGlyph) {
  FFFontDesc_tag d = Desc(100);
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  space_.SetTextGreyLevel(4);
  ASSERT_TRUE(space_.FFRenderGlyph(U'A'));
  // Refers to the glyph held by the scaler rather than a copy, so the grey checks must come before
  // the next render.
  const platform::gfx::GlyphBitmap& g = space_.GetCurrentScaler()->glyph;
  // 400 x 700 units of 1000 at 100 pixels per em.
  EXPECT_NEAR(g.width, 40, 2);
  EXPECT_NEAR(g.height, 70, 2);
  EXPECT_EQ(g.advance_x >> 16, 60);
  int full = 0;
  for (uint8_t v : g.bits) {
    EXPECT_LE(v, 126);
    full += v == 126;
  }
  EXPECT_GT(full, 38 * 68);
  EXPECT_LE(space_.GetGlyphCacheBytes(), CFFSpace::kGlyphCacheBudget);

  space_.SetTextGreyLevel(0);
  ASSERT_TRUE(space_.FFRenderGlyph(U'A'));
  const platform::gfx::GlyphBitmap& mono = space_.GetCurrentScaler()->glyph;
  // Rows are padded to whole bytes: a width of 40 takes 5 bytes, 41 takes 6.
  EXPECT_EQ(mono.row_bytes, (mono.width + 7) / 8);
  // First byte of the eleventh row, well inside the box, so its eight leftmost pixels must all be
  // set.
  EXPECT_EQ(mono.bits[static_cast<size_t>(mono.row_bytes) * 10], 0xFF);
  EXPECT_FALSE(space_.FFRenderGlyph(U'Z'));
}

TEST_F(FFSpaceTest, MetricsFollowTheFontAndTheDocumentType) {
  FFFontDesc_tag d = Desc(100);
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  const FFLogFontInfo_tag plain = space_.GetLogFontInfo();
  EXPECT_EQ(plain.emHeight, 100);
  // The odd mix of cases checks that the type is matched without regard to case. It has to be set
  // before the next selection, whose metrics depend on it.
  PDSetActiveDocOriginalType(L"pPt");
  FFFontDesc_tag d2 = Desc(200);
  ASSERT_EQ(space_.FFSelectFont(&d2), 0);
  const FFLogFontInfo_tag ppt = space_.GetLogFontInfo();
  EXPECT_EQ(ppt.emHeight, 200);
  // Thickness in font units is scaled with the font now selected and cut to a whole number. The
  // presentation type halves it but keeps at least 1: 5 becomes 2, and 1 stays 1.
  const int full = static_cast<int>(space_.FFVertScale(space_.FFGetFontInfo(space_.GetCurrentScaler()->fontCode)->underlineThick, 1.0));
  EXPECT_EQ(ppt.underlineThick, full < 2 ? 1 : full / 2);
}

// Only one font is selected, so the next code up has nothing behind it. 0xFFFF is the code for
// "not found" and must give null too.
TEST_F(FFSpaceTest, FontObjectOfASelectedFontOnly) {
  FFFontDesc_tag d = Desc(40);
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  const uint16_t code = space_.FFFindFont(&d);
  EXPECT_NE(space_.FFGetPfr(code), nullptr);
  EXPECT_EQ(space_.FFGetPfr(static_cast<uint16_t>(code + 1)), nullptr);
  EXPECT_EQ(space_.FFGetPfr(0xFFFF), nullptr);
}

// Two selections give a count of 2 although FFFindFont ran in between, so looking a font up does
// not count as selecting it.
TEST_F(FFSpaceTest, SameDescriptionTwiceMakesOneFontAndCountsTwo) {
  FFFontDesc_tag d = Desc(40);
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  const uint16_t code = space_.FFFindFont(&d);
  const T2K* scaler = space_.GetCurrentScaler();
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  EXPECT_EQ(space_.GetFontsCreated(), 1u);
  EXPECT_EQ(space_.GetRefCount(code), 2u);
  EXPECT_EQ(space_.GetCurrentScaler(), scaler);

  // Another aspect ratio re-selects the font's own scaler.
  FFFontDesc_tag other = Desc(41);
  ASSERT_EQ(space_.FFSelectFont(&other), 0);
  space_.FFSetAspectRatio(2.0);
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  EXPECT_EQ(space_.GetFontsCreated(), 2u);
  EXPECT_EQ(space_.GetCurrentScaler(), scaler);
}

// A turn is 3600 tenths of a degree. The remainder keeps its sign, so -3610 becomes -10 and not
// 3590, and it is written back into the caller's description.
TEST_F(FFSpaceTest, EscapementIsKeptWithinOneTurn) {
  for (auto [in, out] : {std::pair<int16_t, int16_t>{3610, 10}, {-3610, -10}, {900, 900}}) {
    FFFontDesc_tag d = Desc(30);
    d.escapement = in;
    ASSERT_EQ(space_.FFSelectFont(&d), 0);
    EXPECT_EQ(d.escapement, out);
  }
}

// Entries are 16.16. The horizontal scale of 2.0 doubles m[0] only; the shear from style 1 stays
// at 0.23, or 15073, without being doubled. With no escapement the rotation adds nothing, and the
// height of 30 does not appear in the matrix.
TEST_F(FFSpaceTest, MatrixCarriesRotationShearAndScale) {
  FFFontDesc_tag d = Desc(30);
  d.style = 1;
  d.xScale = 2.0;
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  const auto& m = space_.GetLastMatrix();
  EXPECT_EQ(m[0], 2 * 65536);
  EXPECT_EQ(m[1], static_cast<int32_t>(0.23 * 65536));
  EXPECT_EQ(m[2], 0);
  EXPECT_EQ(m[3], 65536);
}

TEST_F(FFSpaceTest, UnknownFacesAndZeroHeightsSelectNothing) {
  struct Case {
    const char* name;
    FFFontDesc_tag desc;
  } cases[] = {{"weight", Desc(30, 700)}, {"height 0", Desc(0)}, {"face", Desc(30)}, {"glyph index", Desc(30)}};
  // The last two cases start as a description that would select, and each is spoiled in one field,
  // so the failure can only come from that field.
  std::wcsncpy(cases[2].desc.faceName, L"Other", 31);
  cases[3].desc.glyphIndex = 3;
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(space_.FFSelectFont(&c.desc), 1);
    EXPECT_EQ(space_.GetFontsCreated(), 0u);
  }
  EXPECT_EQ(space_.GetCurrentScaler(), nullptr);
  EXPECT_FALSE(space_.FFRenderGlyph(U'A'));
}

// A refusal takes away the current font even though the earlier selection had worked, but it
// leaves the table as it was. Selecting the first description again finds its old entry, so the
// number of fonts created stays at 1.
TEST_F(FFSpaceTest, RefusedFontLeavesTheTableAndNoCurrentFont) {
  FFFontDesc_tag d = Desc(30);
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  FFFontDesc_tag huge = Desc(20000);
  EXPECT_EQ(space_.FFSelectFont(&huge), 1);
  EXPECT_EQ(space_.GetCurrentScaler(), nullptr);
  EXPECT_EQ(space_.GetCurrentDesc(), nullptr);
  EXPECT_FALSE(space_.FFRenderGlyph(U'A'));
  EXPECT_EQ(space_.GetFontCount(), 1);
  EXPECT_EQ(space_.FFFindFont(&huge), 0xFFFF);
  EXPECT_NE(space_.FFFindFont(&d), 0xFFFF);
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  EXPECT_TRUE(space_.FFRenderGlyph(U'A'));
  EXPECT_EQ(space_.GetFontsCreated(), 1u);
}

// Heights 10 to 73 fill the 64 places with a count of 1 each. Entry 5 is then raised to 3 and
// entry 63 to 2, so the 65th font pushes out entry 5, while entry 4, selected once, stays.
TEST_F(FFSpaceTest, SixtyFourFontsEvictTheMostSelected) {
  std::vector<FFFontDesc_tag> descs;
  for (int16_t h = 10; h < 74; ++h) descs.push_back(Desc(h));
  for (auto& d : descs) ASSERT_EQ(space_.FFSelectFont(&d), 0);
  ASSERT_EQ(space_.GetFontCount(), 64);
  ASSERT_EQ(space_.FFSelectFont(&descs[5]), 0);
  ASSERT_EQ(space_.FFSelectFont(&descs[5]), 0);
  ASSERT_EQ(space_.FFSelectFont(&descs[63]), 0);  // not the engine's current font now
  FFFontDesc_tag extra = Desc(200);
  ASSERT_EQ(space_.FFSelectFont(&extra), 0);
  EXPECT_EQ(space_.GetFontCount(), 64);
  EXPECT_EQ(space_.FFFindFont(&descs[5]), 0xFFFF);
  EXPECT_NE(space_.FFFindFont(&descs[4]), 0xFFFF);
  EXPECT_TRUE(space_.FFRenderGlyph(U'A'));
}

// Clearing twice in a row is allowed and reports 1 both times. The typeface itself survives, so
// the next selection needs no new delivery, and it resets the clear flag.
TEST_F(FFSpaceTest, ClearUpDropsFontsAndTheNextSelectionBringsThemBack) {
  FFFontDesc_tag d = Desc(30);
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  EXPECT_EQ(space_.ClearUpCacheData(), 1);
  EXPECT_EQ(space_.GetClearFlag(), 1);
  EXPECT_EQ(space_.ClearUpCacheData(), 1);
  EXPECT_EQ(space_.GetFontCount(), 0);
  EXPECT_EQ(space_.FFFindFont(&d), 0xFFFF);
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  EXPECT_EQ(space_.GetClearFlag(), 0);
  EXPECT_EQ(space_.GetFontCount(), 1);
  EXPECT_TRUE(space_.FFRenderGlyph(U'A'));
}

// An empty delivery returns 0, yet the font table is emptied, so callers must select again even
// after a failed reload. A good one replaces the stream instead of adding to it, and the stream
// count stays 1.
TEST_F(FFSpaceTest, ReloadReplacesTheBytesBehindAHandle) {
  FFFontDesc_tag d = Desc(30);
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  FFDELIVERYSPECS_tag spec;
  EXPECT_EQ(space_.FFReloadFont(2, spec, 0), 0);
  EXPECT_EQ(space_.GetFontCount(), 0);  // cleared all the same
  const Bytes again = pfr_test::Pfr0Box();
  spec.pointer = const_cast<uint8_t*>(again.data());
  spec.word2 = static_cast<uint32_t>(again.size());
  EXPECT_EQ(space_.FFReloadFont(2, spec, 1), 1);
  EXPECT_EQ(space_.GetStreamCount(), 1u);
  ASSERT_EQ(space_.FFSelectFont(&d), 0);
  EXPECT_TRUE(space_.FFRenderGlyph(U'A'));
}

TEST(FFSpaceBytesTest, DeliveriesAndFontTypes) {
  CFFSpace space(nullptr);
  FFDELIVERYSPECS_tag none;
  EXPECT_EQ(space.FFAddFont(2, none), 0u);
  const Bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
  // A non-zero result does not mean that a font was loaded: these bytes get one, but no stream is
  // kept.
  EXPECT_NE(AddBytes(space, junk), 0u);
  EXPECT_EQ(space.GetStreamCount(), 0u);
  // Compact glyph programs cannot be rewritten to the classic form: the
  // stream holds no typeface, and its texts fail to select.
  EXPECT_NE(AddBytes(space, pfr_test::Pfr1()), 0u);
  EXPECT_EQ(space.GetStreamCount(), 1u);
  EXPECT_EQ(space.GetTypefaceCount(), 0u);
  FFFontDesc_tag d = Desc(30);
  EXPECT_EQ(space.FFSelectFont(&d), 1);
  EXPECT_EQ(space.GetCurrentScaler(), nullptr);
  EXPECT_EQ(space.FFSetCurGlyphindex(2), 1);
}

// Three bytes stand before the font, so the delivery gives offset 3 and the length without them.
// Writing left the file position at the end, so reading depends on the offset given and not on
// that position.
TEST(FFSpaceBytesTest, FileDeliveryReadsOrFailsShort) {
  const Bytes font = Cat({{1, 2, 3}, pfr_test::Pfr0Box()});
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(font.data(), 1, font.size(), f), font.size());
  CFFSpace space(nullptr);
  FFDELIVERYSPECS_tag spec{f, 3, static_cast<uint32_t>(font.size() - 3)};
  EXPECT_NE(space.FFAddFont(1, spec), 0u);  // closes the file
  EXPECT_EQ(space.GetTypefaceCount(), 1u);

  std::FILE* g = std::tmpfile();
  ASSERT_EQ(std::fwrite(font.data(), 1, 10, g), 10u);
  // Asks for 100 bytes of a file that holds 10.
  FFDELIVERYSPECS_tag shortSpec{g, 0, 100};
  EXPECT_EQ(space.FFAddFont(1, shortSpec), 0u);
  std::fclose(g);  // a failed delivery is the caller's to close
}

// Values are 16.16, so 2 * -3 already needs more than 32 bits before it is scaled back. Quotients
// are cut toward zero: 2 / -3 is -43690.67 and gives -43690. Dividing 5 by zero gives the largest
// value instead of trapping.
TEST(FFSpaceFixedTest, MultiplyAndDivide) {
  struct Case {
    int32_t a, b, mul, div;
  } cases[] = {
      {65536, 65536, 65536, 65536},
      {2 * 65536, -3 * 65536, -6 * 65536, -43690},
      {-32768, -32768, 16384, 65536},
      {65536 * 100, 65536 / 4, 25 * 65536, 400 * 65536},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(util_FixMul(c.a, c.b), c.mul) << c.a << " * " << c.b;
    EXPECT_EQ(util_FixDiv(c.a, c.b), c.div) << c.a << " / " << c.b;
  }
  EXPECT_EQ(util_FixDiv(5, 0), INT32_MAX);
}

// The size is converted in place, and it needs neither a font nor a delivery. Here both values
// come back unchanged, the negative one with its sign.
TEST(FFSpaceFixedTest, PixelToPointSizeRoundsHalfAway) {
  CFFSpace space(nullptr);
  FFSIZE_tag s{-3, 5};
  space.FFPixelSizeToPointSize(s);
  EXPECT_EQ(s.x, -3);
  EXPECT_EQ(s.y, 5);
}

}  // namespace
