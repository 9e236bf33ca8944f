/*
 * Checks the arithmetic of text measuring: how long a line is, where its pen starts, what box and
 * polygon it fills, and how stored advances are refitted to the font. Advances come from the
 * caller, divided by the enlarge factor, or from the selected font when none are given. Where a
 * text-out record is used with a text, its extent is worked out first and stored in it before the
 * box or refitting call. Pen starts and layout advances are 16.16 fixed point while extents and
 * boxes are whole pixels, so the expected values use both scales.
 */
#include <gtest/gtest.h>

#include <vector>

#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/ffusion/tests/ff_test_util.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

namespace {

using pfr_test::Bytes;

// Pfr0Box with 'B' given no advance.
Bytes BoxWithEmptyB() {
  // Both bytes of the width are cleared in a local array, so 'A' keeps its advance of 60 and a
  // text can mix glyphs with and without an advance.
  Bytes b = pfr_test::Pfr0Box();
  b[69 + 38] = 0;  // 'B' set width, 37 bytes into the physical font at 69
  b[69 + 39] = 0;
  return b;
}

// One pixel in 16.16 fixed point; half a pixel is kOne / 2 = 32768.
constexpr int32_t kOne = 65536;

// Pfr0Box at 100 pixels per em: 'A' is a box 40 wide and 70 high, 10 in
// from the pen, advance 60.
class FFMeasureTest : public ::testing::Test {
 protected:
  // Sets axis direction and aspect ratio before selecting, so the font is selected under them. A
  // failed ASSERT here returns only from this helper; the calling test still runs on, with no font
  // selected.
  void Select(const Bytes& font, int16_t escapement = 0) {
    space_.SetYAxisDirection(-1)->FFSetAspectRatio(1.0);
    ASSERT_NE(AddBytes(space_, font), 0u);
    FFFontDesc_tag d;
    d.height = 100;
    d.weight = 400;
    d.escapement = escapement;
    ASSERT_EQ(space_.FFSelectFont(&d), 0);
    space_.SetTextGreyLevel(4);
  }
  CFFSpace space_{nullptr};
};

// The advances are summed before dividing by the factor: at factor 4, {1, 1, 0} gives 2 / 4 = 0.5,
// rounded to 1, where rounding each one would give 0. A negative half goes up as well: -31 / 2 =
// -15.5 gives -15. No font is selected, since given advances are enough.
TEST_F(FFMeasureTest, ExtentOfGivenAdvancesIsTheirRoundedSum) {
  const wchar_t text[] = L"AAA";
  struct Case {
    float enlarge;
    std::vector<int32_t> dx;
    int32_t extent;
  } cases[] = {{100, {100, 100, 101}, 3}, {1, {10, 20, 30}, 60}, {4, {1, 1, 0}, 1}, {2, {-10, -10, -11}, -15}};
  for (const Case& c : cases) {
    space_.SetENLARGEFACTOR(c.enlarge);
    EXPECT_EQ(space_.FFGetTextExtent(text, 3, c.dx.data()), c.extent) << c.enlarge;
  }
}

// With a null advance array each glyph adds its own 60, so three make 180. The count decides how
// much is measured, not the end of the string: a count of 0 gives 0 for "AAB".
TEST_F(FFMeasureTest, ExtentWithoutAdvancesComesFromTheFont) {
  EXPECT_EQ(space_.FFGetTextExtent(L"AA", 2, nullptr), 0);  // no font yet
  Select(pfr_test::Pfr0Box());
  EXPECT_EQ(space_.FFGetTextExtent(L"A", 1, nullptr), 60);
  EXPECT_EQ(space_.FFGetTextExtent(L"AAB", 3, nullptr), 180);
  EXPECT_EQ(space_.FFGetTextExtent(L"AAB", 0, nullptr), 0);
}

// Only the end of the text is trimmed. In " A " the leading space still counts, 10 + 5 = 15, and
// the last 5 is dropped. A null text gives 0 even with a count of 3.
TEST_F(FFMeasureTest, UnderlineExtentDropsTrailingSpacesButKeepsOneCharacter) {
  const int32_t dx[] = {10, 5, 5};
  EXPECT_EQ(space_.FFGetUnderlineExtent(L"A  ", 3, dx), 10);
  EXPECT_EQ(space_.FFGetUnderlineExtent(L"   ", 3, dx), 10);  // one space stays
  EXPECT_EQ(space_.FFGetUnderlineExtent(L" A ", 3, dx), 15);
  EXPECT_EQ(space_.FFGetUnderlineExtent(nullptr, 3, dx), 0);
}

// The point is (200, 300) and the line is 100 long, so centring moves the pen back 50 and right
// alignment 100. Top alignment puts the baseline one ascent (80) further along y, bottom alignment
// one descent (20) the other way.
TEST_F(FFMeasureTest, PenStartFollowsTheAlignment) {
  Select(pfr_test::Pfr0Box());
  FFLogFontInfo_tag m;
  m.ascent = 80;
  m.descent = 20;
  const int32_t X = 200 * kOne, Y = 300 * kOne;
  // y-axis direction -1, escapement 0.
  struct Case {
    uint32_t align;
    int32_t x, y;
  } cases[] = {
      {kFFAlignLeft | kFFAlignTop, X, Y + 80 * kOne},    {kFFAlignLeft | kFFAlignBaseline, X, Y},
      {kFFAlignLeft | kFFAlignBottom, X, Y - 20 * kOne}, {kFFAlignCenter | kFFAlignBaseline, X - 50 * kOne, Y},
      {kFFAlignCenter | kFFAlignTop, X - 50 * kOne, Y + 80 * kOne},
      {kFFAlignRight | kFFAlignBottom, X - 100 * kOne, Y - 20 * kOne},
  };
  for (const Case& c : cases) {
    space_.FFSetAlignment(c.align);
    int32_t x = 0, y = 0;
    space_.FFCalculateStartPos(200, 300, 100, m, x, y, 0);
    EXPECT_EQ(x, c.x) << c.align;
    EXPECT_EQ(y, c.y) << c.align;
  }
  // Without a vertical flag nothing is written.
  space_.FFSetAlignment(kFFAlignCenter);
  // Values that no case would produce, so that any write to them shows up.
  int32_t x = 7, y = 9;
  space_.FFCalculateStartPos(200, 300, 100, m, x, y, 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
}

// Escapement counts tenths of a degree, so 900 is a quarter turn. The shift of 100 for right
// alignment then falls wholly on y, 300 + 100 = 400, and x must stay exactly 200 with no residue
// from the cosine.
TEST_F(FFMeasureTest, PenStartAlongATurnedBaseline) {
  Select(pfr_test::Pfr0Box(), 900);
  FFLogFontInfo_tag m;
  space_.FFSetAlignment(kFFAlignRight | kFFAlignBaseline);
  int32_t x = 0, y = 0;
  space_.FFCalculateStartPos(200, 300, 100, m, x, y, 0);
  // The line runs up the page (y-axis direction -1): its right end is 100 above.
  EXPECT_EQ(x, 200 * kOne);
  EXPECT_EQ(y, 400 * kOne);
}

// Left to right, the pens stand at 500 and 560, so the boxes cover 510 to 550 and 570 to 610.
// Right to left, the pen steps back before each glyph, to 440 and 380, giving 450 to 490 and 390
// to 430. The sides of the glyph itself are not mirrored.
TEST_F(FFMeasureTest, GlyphBoxGrowsWithThePenAndRightToLeftGoesLeft) {
  Select(pfr_test::Pfr0Box());
  space_.FFSetAlignment(kFFAlignLeft | kFFAlignBaseline);
  for (uint8_t rtl : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(rtl));
    FFTextOutInfo_tag info;
    info.x = 500;
    info.y = 400;
    info.rightToLeft = rtl;
    info.extent = space_.FFGetTextExtent(L"AA", 2, nullptr);
    ASSERT_TRUE(space_.FFGetTextBoundBox(L"AA", 2, nullptr, &info));
    // The start is kept in 16.16, whereas endX and endY below are whole pixels.
    EXPECT_EQ(info.startX, 500 * kOne);
    if (rtl == 0) {
      EXPECT_EQ(info.endX, 620);
      EXPECT_NEAR(info.left, 510, 1);
      EXPECT_NEAR(info.right, 610, 1);
    } else {
      EXPECT_EQ(info.endX, 380);
      EXPECT_NEAR(info.left, 390, 1);
      EXPECT_NEAR(info.right, 490, 1);
    }
    EXPECT_EQ(info.endY, 400);
    EXPECT_NEAR(info.top, 330, 1);  // 70 above the baseline, y down
    EXPECT_NEAR(info.bottom, 400, 1);
  }
  // Given advances move the pen instead of the glyphs' own.
  space_.SetENLARGEFACTOR(10);
  FFTextOutInfo_tag info;
  info.x = 0;
  // At factor 10 each 1000 is 100 pixels, so two of them end the pen at 200 instead of the font's
  // 120.
  const int32_t dx[] = {1000, 1000};
  ASSERT_TRUE(space_.FFGetTextBoundBox(L"AA", 2, dx, &info));
  EXPECT_EQ(info.endX, 200);
  EXPECT_FALSE(space_.FFGetTextBoundBox(L"AZ", 2, nullptr, &info));  // no 'Z'
}

// Corners run from ascent to descent at the start of the line, then from descent to ascent at its
// end. At 900 the 50 pixels of length go from y 200 to 150, and the ascent points left: x = 100 -
// 80 = 20, with the descent at 120 and the underline at 110.
TEST_F(FFMeasureTest, OuterPolygonAndLinesTurnWithTheText) {
  FFLogFontInfo_tag m;
  m.ascent = 80;
  m.descent = 20;
  m.emHeight = 100;
  m.underlinePos = -10;
  m.strikeOutPos = 30;
  struct Case {
    int16_t escapement;
    uint8_t rtl;
    FFPoint_tag poly[4];
    FFPoint_tag underline[2];
  } cases[] = {
      // y down: the box runs from the ascent (80 above) to the descent (20
      // below), the underline 10 below the baseline.
      {0, 0, {{100, 120}, {100, 220}, {150, 220}, {150, 120}}, {{100, 210}, {150, 210}}},
      {0, 1, {{100, 120}, {100, 220}, {50, 220}, {50, 120}}, {{100, 210}, {50, 210}}},
      {900, 0, {{20, 200}, {120, 200}, {120, 150}, {20, 150}}, {{110, 200}, {110, 150}}},  // up the page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escapement);
    // Each case has a space of its own, so no angle carries over from the case before.
    CFFSpace space(nullptr);
    space.SetYAxisDirection(-1)->FFSetAspectRatio(1.0);
    FFFontDesc_tag d;
    d.escapement = c.escapement;
    space.FFSelectFont(&d);  // no font: only the angle is taken
    space.FFSetAlignment(kFFAlignLeft | kFFAlignBaseline);
    FFTextOutInfo_tag info;
    info.x = 100;
    info.y = 200;
    info.underlineExtent = 50;
    info.rightToLeft = c.rtl;
    space.FFGetTextOuterBoundPolygon(info, m);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(info.polygon[i].x, c.poly[i].x, 1) << i;
      EXPECT_NEAR(info.polygon[i].y, c.poly[i].y, 1) << i;
    }
    EXPECT_NEAR(info.underlineStart.x, c.underline[0].x, 1);
    EXPECT_NEAR(info.underlineStart.y, c.underline[0].y, 1);
    EXPECT_NEAR(info.underlineEnd.x, c.underline[1].x, 1);
    EXPECT_NEAR(info.underlineEnd.y, c.underline[1].y, 1);
  }
}

// Builds the records that the layout call reads. It is given no length, so a blank record is added
// at the end to close the list. Only spaces get a linear advance, which is what lets them stretch
// apart from the letters.
std::vector<T2KCharInfo> Chars(const wchar_t* text, int32_t spaceLinear) {
  std::vector<T2KCharInfo> chars;
  for (const wchar_t* p = text; *p != 0; ++p) {
    T2KCharInfo c;
    c.charCode = static_cast<int16_t>(*p);
    c.linearXAdvance = *p == L' ' ? spaceLinear : 0;
    chars.push_back(c);
  }
  chars.push_back(T2KCharInfo{});
  return chars;
}

// Each glyph starts at 10 pixels and the difference to the target is shared out. One pixel less
// over ten glyphs is 65536 / 10, cut to 6553 each. For "A AA" at 60 the surplus is 20: the space
// takes 10, reaching twice its width, and the other 10 is split over all four glyphs, 2.5 each, so
// the space ends at 22.5.
TEST(FFLayoutStringTest, FitsTheAdvancesToTheTarget) {
  struct Case {
    const char* name;
    const wchar_t* text;
    int32_t target;
    std::vector<int32_t> out;  // 16.16
  } cases[] = {
      {"equal", L"AAAAAAAAAA", 100, std::vector<int32_t>(10, 10 * kOne)},
      {"one pixel narrower", L"AAAAAAAAAA", 99, std::vector<int32_t>(10, 10 * kOne - 6553)},
      {"wider, whole then fraction", L"AAAAAAAAAA", 125, std::vector<int32_t>(10, 12 * kOne + kOne / 2)},
      {"spaces take it", L"A AA", 48, {10 * kOne, 18 * kOne, 10 * kOne, 10 * kOne}},
      {"spaces up to twice", L"A AA", 60,
       {12 * kOne + kOne / 2, 22 * kOne + kOne / 2, 12 * kOne + kOne / 2, 12 * kOne + kOne / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<T2KCharInfo> chars = Chars(c.text, 10 * kOne);
    // One entry fewer than the records, as the closing one has no advance.
    std::vector<T2KLayout> layout(chars.size() - 1, T2KLayout{10 * kOne, 0});
    const int32_t target[2] = {c.target, 0};
    CFFSpace::FF_LayoutString(chars.data(), target, layout.data());
    std::vector<int32_t> got;
    for (const T2KLayout& l : layout) got.push_back(l.xAdvance);
    EXPECT_EQ(got, c.out);
  }
}

// At factor 100 a stored 6000 equals the glyph's 60 pixels. The test is not on the total alone:
// {9000, 6000, 6000} is refused at 210 pixels, while {8000, 8000, 6000} passes at 220, because a
// single advance of 90 is too far from 60. A zero is accepted when the first advance holds the
// whole 180, but not as a gap in the middle.
TEST_F(FFMeasureTest, StoredAdvancesNeedAdjustingWhenTheyLookLikeGlyphWidths) {
  Select(pfr_test::Pfr0Box());
  space_.SetENLARGEFACTOR(100);
  const T2K* scaler = space_.GetCurrentScaler();
  struct Case {
    const char* name;
    std::vector<int32_t> dx;
    bool need;
  } cases[] = {
      {"the font's own widths", {6000, 6000, 6000}, true},
      {"a little wider", {8000, 8000, 6000}, true},
      {"far wider", {9000, 6000, 6000}, false},
      {"all on the first", {18000, 0, 0}, true},
      {"a zero advance", {6000, 0, 6000}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(space_.IsNeedAdjust(scaler, L"AAA", 3, c.dx.data()), c.need) << c.name;
  }
  // Two characters are too few, even with widths that match the font exactly.
  const int32_t two[] = {6000, 6000};
  EXPECT_FALSE(space_.IsNeedAdjust(scaler, L"AA", 2, two));
  EXPECT_FALSE(space_.IsNeedAdjust(nullptr, L"AAA", 3, two));
}

// The advances are rewritten in place. 7000 + 5000 + 6000 is 180 pixels, just what three glyphs of
// 60 need, so the uneven values become 6000 each.
TEST_F(FFMeasureTest, BestAdvanceRefitsTheFontsWidthsToTheStoredTotal) {
  Select(BoxWithEmptyB());
  space_.SetENLARGEFACTOR(100);
  std::vector<T2KLayout> layout(3);
  FFTextOutInfo_tag info;
  std::vector<int32_t> dx = {7000, 5000, 6000};
  info.extent = space_.FFGetTextExtent(L"AAA", 3, dx.data());
  space_.FFGetTextBestAdvance(L"AAA", 3, dx.data(), &info, layout.data());
  EXPECT_EQ(dx, (std::vector<int32_t>{6000, 6000, 6000}));

  // The stored total wins over the font's: 240 shared by three glyphs is 80 each, which is 8000
  // again.
  std::vector<int32_t> wide = {8000, 8000, 8000};  // 240 for glyphs of 180
  info.extent = space_.FFGetTextExtent(L"AAA", 3, wide.data());
  space_.FFGetTextBestAdvance(L"AAA", 3, wide.data(), &info, layout.data());
  EXPECT_EQ(wide, (std::vector<int32_t>{8000, 8000, 8000}));

  // The last glyph has no advance: the stored advances stay.
  std::vector<int32_t> kept = {7000, 5000, 6000};
  info.extent = space_.FFGetTextExtent(L"AAB", 3, kept.data());
  space_.FFGetTextBestAdvance(L"AAB", 3, kept.data(), &info, layout.data());
  EXPECT_EQ(kept, (std::vector<int32_t>{7000, 5000, 6000}));
}

}  // namespace
