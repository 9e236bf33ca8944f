// Raster text: face numbers, the system font for unknown names, and glyphs
// set in whole pixels, checked by their extent (no reference images).
#include "platform/gfx/raster/text.h"

#include <gtest/gtest.h>

namespace platform::gfx::raster {
namespace {

// The extents start out reversed, so the first inked pixel replaces all four through min and max;
// a blank bitmap keeps count 0 and right and bottom at -1.
struct Ink {
  int count = 0, left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
// Ink is any pixel whose low 24 bits are not zero. The top byte is masked off because it is opaque
// on black pixels too, so text drawn in black would not be counted.
Ink InkOf(const Bitmap32& b) {
  Ink ink;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (b.At(x, y) & 0xFFFFFF) {
        ++ink.count;
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

TEST(RasterTextTest, FaceNamesAndTheSystemFont) {
  RasterFonts& fonts = RasterFonts::Shared();
  EXPECT_EQ(fonts.FontNumber("DejaVu Sans"), 0);
  EXPECT_EQ(fonts.FontNumber("no such face at all 1f2e"), 0);
  const int serif = fonts.FontNumber("DejaVu Serif");
  // Unknown names get 0, so a number above 0 shows that the serif face was really found; the test
  // needs that font to be available.
  EXPECT_GT(serif, 0);
  // Lookup ignores case: another spelling returns the same number, not a new one.
  EXPECT_EQ(fonts.FontNumber("dejavu serif"), serif);
  EXPECT_EQ(fonts.Family(serif), "DejaVu Serif");
  EXPECT_EQ(fonts.Family(99), "DejaVu Sans");
}

TEST(RasterTextTest, GlyphsSitOnTheBaselineInTheirColour) {
  RasterFonts& fonts = RasterFonts::Shared();
  Bitmap32 b(200, 60);
  TextRun run;
  run.size = 20;
  const int32_t advance = fonts.Draw(b, 10, 40, "Hxg", run, 0xFF0000);
  const Ink ink = InkOf(b);
  // H is cap height (about 0.73 em) above the baseline; g descends below it.
  EXPECT_NEAR(40 - ink.top, 15, 2);
  EXPECT_GT(ink.bottom, 40);
  EXPECT_NEAR(ink.left, 10 + 2, 2);
  EXPECT_EQ(advance, fonts.Measure("Hxg", run));
  // Advances are in 1/65536 pixel. The three em widths sum to 1.979, about 39.6 pixels at size 20;
  // the slack allows for glyphs set in whole pixels.
  EXPECT_NEAR(advance / 65536.0, 20 * (0.752 + 0.592 + 0.635), 3);
  EXPECT_EQ(b.At(ink.left, 35) & 0xFFFFFF, 0xFF0000u);  // H's left stem
}

TEST(RasterTextTest, StylesSizeAndSpaceExtra) {
  RasterFonts& fonts = RasterFonts::Shared();
  TextRun run;
  run.size = 16;
  Bitmap32 plain(200, 40), bold(200, 40), under(200, 40);
  fonts.Draw(plain, 0, 30, "mmm", run, 0xFFFFFF);
  TextRun b = run;
  b.style = kTextBold;
  fonts.Draw(bold, 0, 30, "mmm", b, 0xFFFFFF);
  EXPECT_GT(InkOf(bold).count, InkOf(plain).count * 5 / 4);
  TextRun u = run;
  u.style = kTextUnderline;
  fonts.Draw(under, 0, 30, "mmm", u, 0xFFFFFF);
  // The letter m has no descender, so ink below the baseline at row 30 comes from the underline.
  EXPECT_GT(InkOf(under).bottom, 30);

  TextRun wide = run;
  wide.space_extra = 7 << 16;
  // The text has two spaces, each widened by 7 pixels, so the difference is exactly 14 in 16.16
  // form.
  EXPECT_EQ(fonts.Measure("a b c", wide) - fonts.Measure("a b c", run), 14 << 16);
  TextRun big = run;
  big.size = 32;
  EXPECT_NEAR(double(fonts.Measure("mmm", big)) / fonts.Measure("mmm", run), 2.0, 0.1);

  Bitmap32 clipped(200, 40);
  const Region clip(IntRect{0, 0, 10, 40});
  fonts.Draw(clipped, 0, 30, "mmm", run, 0xFFFFFF, &clip);
  EXPECT_LE(InkOf(clipped).right, 9);
}

// Text running over the bitmap's edges or its clip sets the same pixels as
// the same text drawn whole into a larger bitmap, seen through a window.
TEST(RasterTextTest, TextOverTheEdgesIsTheWindowOfTheWholeText) {
  RasterFonts& fonts = RasterFonts::Shared();
  TextRun run;
  run.size = 40;
  run.style = kTextUnderline | kTextBold;
  // The margin keeps the large bitmap's edges away from the text: even the start at -90 lands on
  // column 110.
  constexpr int kW = 48, kH = 36, kMargin = 200;
  const struct {
    int x, y;
    bool clipped;
  } cases[] = {
      {-25, 20, false}, {30, 20, false}, {5, 10, false}, {5, 60, false},
      {-25, 45, false}, {-90, 30, false}, {60, 30, false}, {-25, 20, true}, {5, 30, true},
  };
  for (const auto& c : cases) {
    Bitmap32 small(kW, kH), whole(kW + 2 * kMargin, kH + 2 * kMargin);
    const Region clip(IntRect{7, 3, 20, 25}), shifted(IntRect{7 + kMargin, 3 + kMargin, 20, 25});
    const int32_t a = fonts.Draw(small, c.x, c.y, "Wg_M", run, 0x30A0F0, c.clipped ? &clip : nullptr);
    const int32_t b =
        fonts.Draw(whole, c.x + kMargin, c.y + kMargin, "Wg_M", run, 0x30A0F0, c.clipped ? &shifted : nullptr);
    // Cutting the text off must not shorten the advance it returns.
    EXPECT_EQ(a, b);
    int inked = 0, differ = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Ink is counted in the large bitmap's window, so that two blank results cannot pass as a
        // match.
        inked += (whole.At(x + kMargin, y + kMargin) & 0xFFFFFF) != 0;
        differ += small.At(x, y) != whole.At(x + kMargin, y + kMargin);
      }
    EXPECT_EQ(differ, 0) << c.x << "," << c.y << (c.clipped ? " clipped" : "");
    // A baseline at 60 still shows ink, since capitals about 29 pixels tall reach row 31 of 36. A
    // start at 60 lies beyond the 48 columns.
    if (c.x > -90 && c.x < 60) EXPECT_GT(inked, 0) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace platform::gfx::raster
