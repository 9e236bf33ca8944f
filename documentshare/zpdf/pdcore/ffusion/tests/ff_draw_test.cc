/*
 * Draws text with small fixture fonts and checks the result in two ways: a bitmap context answers
 * for pixels, a recording context for the images and strokes issued. The fixture tests load and
 * select a font, adjust the space or the descriptor, then draw at a fixed point through the plain
 * road or the scaled one. The last tests call the static bitmap and rectangle helpers directly,
 * without a font or a space. The active document is state outside the space, so the fixture sets
 * it before each test and resets it afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/ffusion/tests/ff_test_util.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::BitmapContext;
using platform::gfx::RecordingContext;
using pfr_test::Bytes;
using Op = RecordingContext::OpKind;

// The points of each stroked path, in order.
std::vector<std::vector<platform::gfx::Point>> StrokedLines(const RecordingContext& rec) {
  // A path is copied when it is stroked and cleared only by the next begin, so points of paths
  // that were begun but not stroked never reach the result.
  std::vector<std::vector<platform::gfx::Point>> lines;
  std::vector<platform::gfx::Point> path;
  for (const RecordingContext::Op& op : rec.ops()) {
    if (op.kind == Op::kBeginPath) path.clear();
    if (op.kind == Op::kMoveTo || op.kind == Op::kLineTo) path.push_back(op.points[0]);
    if (op.kind == Op::kStrokePath) lines.push_back(path);
  }
  return lines;
}

// Pfr0Box with its box glyph at the tab's code.
Bytes BoxAtTab() {
  Bytes b = pfr_test::Pfr0Box();
  b[69 + 31] = 0x09;  // 'A' record's code, 31 bytes into the physical font at 69
  return b;
}

// Pfr0Box at 100 pixels per em, 'A' a box 40 x 70 pixels 10 in from the
// pen, drawn in red on a y-down context.
class FFDrawTest : public ::testing::Test {
 protected:
  // Drawing needs an active document: with the first value false nothing is drawn. The second
  // value is the version that decides how a tab is treated.
  void SetUp() override { PDSetActiveDoc({true, 100, 14}); }
  void TearDown() override { PDResetActiveDoc(); }

  // The order matters: the font must be added before it can be selected. A failed ASSERT leaves
  // only this helper, so the calling test still runs on, without the grey level and alignment set
  // below.
  void Select(const Bytes& font, uint16_t style = 0, int16_t escapement = 0, double scale = 1) {
    space_.SetYAxisDirection(-1)->FFSetAspectRatio(1.0);
    ASSERT_NE(AddBytes(space_, font), 0u);
    desc_.height = 100;
    desc_.weight = 400;
    desc_.style = style;
    desc_.escapement = escapement;
    desc_.xScale = desc_.yScale = scale;
    desc_.red = 255;
    ASSERT_EQ(space_.FFSelectFont(&desc_), 0);
    space_.SetTextGreyLevel(4);
    space_.FFSetAlignment(kFFAlignLeft | kFFAlignBaseline);
  }
  // The text's reference point (100, 150) is also its rotation centre, so turned text pivots on
  // its own start. Each call begins with a fresh current position, so draws don't build on one
  // another.
  bool Draw(platform::gfx::Context& ctx, const wchar_t* text, int32_t* dx = nullptr, int scaled = 0,
            uint8_t transparency = 0) {
    space_.FFSetDC(&ctx);
    tagPDPoint pos{0, 0};
    const uint32_t n = static_cast<uint32_t>(std::wcslen(text));
    return space_.FFTextOut(100, 150, text, n, dx, pos, &desc_, tagPOINT{100, 150}, scaled, 1, transparency);
  }
  // Largest alpha drawn in the bitmap.
  static int MaxAlpha(const BitmapContext& ctx) {
    // Stays 0 when nothing was drawn, which is how the tab test recognises a missing glyph.
    int most = 0;
    const platform::gfx::Image image = ctx.ToImage();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) most = std::max<int>(most, image.PixelAt(x, y).a);
    }
    return most;
  }

  CFFSpace space_{nullptr};
  FFFontDesc_tag desc_;
};

TEST_F(FFDrawTest, PlainRoadDrawsTheBoxInTheTextColour) {
  Select(pfr_test::Pfr0Box());
  BitmapContext bitmap(300, 300, BitmapContext::Origin::kTopLeft);
  ASSERT_TRUE(Draw(bitmap, L"A"));
  const platform::gfx::Image image = bitmap.ToImage();
  // The pen is at x 100 and the baseline at y 150, so the box covers x 110 to 150 and y 80 to 150;
  // this is its middle.
  const auto inside = image.PixelAt(130, 115);  // 10..50 right of x, 0..70 above the baseline
  EXPECT_EQ(inside.a, 255);
  EXPECT_EQ(inside.r, 255);
  EXPECT_EQ(inside.g, 0);
  EXPECT_EQ(image.PixelAt(105, 115).a, 0);  // left of the glyph
  EXPECT_EQ(image.PixelAt(130, 160).a, 0);  // below the baseline

  RecordingContext rec;
  ASSERT_TRUE(Draw(rec, L"A"));
  const auto images = rec.OpsOfKind(Op::kDrawImage);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NEAR(images[0].rect.origin.x, 110, 1);
  EXPECT_NEAR(images[0].rect.origin.y, 79, 1);  // the box's top less 1
  EXPECT_NEAR(images[0].image_width, 40, 1);
  EXPECT_NEAR(images[0].image_height, 70, 1);
}

TEST_F(FFDrawTest, TransparencyScalesEveryAlpha) {
  PDTextScaleBitmap coverage;
  coverage.width = 3;
  coverage.height = 1;
  coverage.rowBytes = 4;
  // Three pixels and one padding byte, as rows are 4-byte aligned: full coverage (126), half and
  // none.
  coverage.data = {126, 63, 0, 0};
  const PDTransMatrix same;
  struct Case {
    uint8_t transparency;
    std::vector<uint8_t> alphas;
  } cases[] = {{0, {255, 127, 0}}, {50, {127, 63, 0}}, {100, {0, 0, 0}}};
  for (const Case& c : cases) {
    PDTextScaleBitmap image;
    image.bits = 32;
    image.width = 3;
    image.height = 1;
    image.rowBytes = 12;
    image.data.assign(12, 0);
    ASSERT_TRUE(CFFSpace::MakeDisplayBitmap(&image, &same, &coverage, 1, 2, 3, c.transparency));
    EXPECT_EQ((std::vector<uint8_t>{image.data[3], image.data[7], image.data[11]}), c.alphas) << int(c.transparency);
    // The pixel bytes run blue, green, red, so the colour 1, 2, 3 is stored as 3, 2, 1. It stays
    // whole even at alpha 0 because pixels are not premultiplied.
    EXPECT_EQ((std::vector<uint8_t>{image.data[0], image.data[1], image.data[2]}), (std::vector<uint8_t>{3, 2, 1}));
  }
  Select(pfr_test::Pfr0Box());
  BitmapContext bitmap(300, 300, BitmapContext::Origin::kTopLeft);
  ASSERT_TRUE(Draw(bitmap, L"A", nullptr, 0, 50));
  EXPECT_NEAR(MaxAlpha(bitmap), 127, 1);
}

TEST_F(FFDrawTest, EscapementTurnsTheTextAndItsUnderlineTogether) {
  Select(pfr_test::Pfr0Box(), 0x08);
  // Escapement is in tenths of a degree, so 900 is a quarter turn.
  for (int16_t escapement : {0, 900}) {
    SCOPED_TRACE(escapement);
    desc_.escapement = escapement;  // the font was selected upright
    RecordingContext rec;
    ASSERT_TRUE(Draw(rec, L"AA"));
    const auto images = rec.OpsOfKind(Op::kDrawImage);
    const auto strokes = StrokedLines(rec);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(strokes.size(), 1u);
    const auto& line = strokes[0];
    ASSERT_EQ(line.size(), 2u);
    if (escapement == 0) {
      // Two boxes with advances of 60 span from 10 to 110, so the upright image is about 100 by 70
      // pixels and the turned one about 70 by 100.
      EXPECT_GT(images[0].image_width, images[0].image_height);
      EXPECT_EQ(line[0].y, line[1].y);
      EXPECT_NEAR(line[1].x - line[0].x, 120, 1);
    } else {
      // Up the page from the rotation centre, box and line alike; the
      // glyphs to the left of the turned baseline, the underline just right.
      EXPECT_LT(images[0].image_width, images[0].image_height);
      EXPECT_EQ(line[0].x, line[1].x);
      // y grows downwards here, so a line running up the page ends at the smaller y.
      EXPECT_NEAR(line[0].y - line[1].y, 120, 1);
      EXPECT_LE(images[0].rect.origin.x + images[0].rect.size.width, 100);
      EXPECT_GT(line[0].x, 100);
      EXPECT_LT(line[0].x, 130);
    }
  }
}

TEST_F(FFDrawTest, TabOfANewerDocumentMovesThePenWithoutAGlyph) {
  Select(BoxAtTab());
  // Given advances are in pixels times this factor, so the 6000 below moves the pen 60 pixels.
  space_.SetENLARGEFACTOR(100);
  for (int version : {100, 99}) {
    SCOPED_TRACE(version);
    PDSetActiveDoc({true, version, 14});
    int32_t dx[] = {6000};
    BitmapContext bitmap(300, 300, BitmapContext::Origin::kTopLeft);
    Draw(bitmap, L"\t", dx);
    // The font does have a box at the tab's code, so an empty bitmap shows that the tab was
    // skipped, not that its glyph was missing. Version 100 is the first to skip it.
    EXPECT_EQ(MaxAlpha(bitmap), version >= 100 ? 0 : 255);
  }
}

TEST_F(FFDrawTest, OneBitGlyphsDrawOpaqueOnBothRoads) {
  Select(pfr_test::Pfr0Box());
  // Replaces the level 4 set by Select, so glyphs come as one bit per pixel and covered pixels
  // must still reach full alpha.
  space_.SetTextGreyLevel(0);
  for (int scaled : {0, 1}) {
    SCOPED_TRACE(scaled);
    BitmapContext bitmap(300, 300, BitmapContext::Origin::kTopLeft);
    ASSERT_TRUE(Draw(bitmap, L"A", nullptr, scaled));
    EXPECT_EQ(bitmap.ToImage().PixelAt(130, 115).a, 255);
  }
}

TEST_F(FFDrawTest, RightToLeftPlacesGlyphsLeftOfThePenOnBothRoads) {
  Select(pfr_test::Pfr0Box());
  space_.FFSetAlignment(kFFAlignLeft | kFFAlignBaseline | kFFAlignRtl);
  for (int scaled : {0, 1}) {
    SCOPED_TRACE(scaled);
    // A device reaching left of 0, where the first glyph lands.
    RecordingContext rec(platform::gfx::Rect(-1000, -1000, 3000, 3000));
    ASSERT_TRUE(Draw(rec, L"AA", nullptr, scaled));
    const auto images = rec.OpsOfKind(Op::kDrawImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_LE(images[0].rect.origin.x + images[0].rect.size.width, 100);
    // The text runs 120 pixels left from x 100, to -20, and the leftmost box starts 10 further in,
    // at -10.
    EXPECT_NEAR(images[0].rect.origin.x, 100 - 120 + 10, 1);
  }
}

// Two glyphs pushed apart by huge advances once made a bitmap of the whole
// stretch (hundreds of megabytes, seconds): the bitmap now covers what the
// device shows, on both roads, upright or turned.
TEST_F(FFDrawTest, HugeAdvancesBuildNoBitmapBeyondTheDevice) {
  Select(pfr_test::Pfr0Box());
  for (int scaled : {0, 1}) {
    for (int16_t escapement : {0, 450}) {
      SCOPED_TRACE(testing::Message() << "scaled " << scaled << " escapement " << escapement);
      desc_.escapement = escapement;
      // With the enlarge factor at 1 each advance is 1.9 billion pixels, and the two together
      // exceed what a signed 32-bit integer holds.
      int32_t dx[] = {1900000000, 1900000000};
      RecordingContext rec(platform::gfx::Rect(0, 0, 300, 300));
      // The result is left unchecked because drawing no image is acceptable here; only the size of
      // an image that is drawn matters.
      Draw(rec, L"AA", dx, scaled);
      for (const RecordingContext::Op& op : rec.OpsOfKind(Op::kDrawImage)) {
        EXPECT_LE(op.image_width, 310);
        EXPECT_LE(op.image_height, 310);
      }
    }
  }
}

// What a small device shows is what the same part of a larger one shows.
TEST_F(FFDrawTest, ASmallerDeviceShowsTheSamePixels) {
  Select(pfr_test::Pfr0Box());
  for (int scaled : {0, 1}) {
    for (int16_t escapement : {0, 300}) {
      SCOPED_TRACE(testing::Message() << "scaled " << scaled << " escapement " << escapement);
      desc_.escapement = escapement;
      BitmapContext large(300, 300, BitmapContext::Origin::kTopLeft);
      // The upright first box covers x 110 to 150 and y 80 to 150, so this device cuts it at the
      // right and at the bottom.
      BitmapContext small(140, 130, BitmapContext::Origin::kTopLeft);
      ASSERT_TRUE(Draw(large, L"AA", nullptr, scaled));
      Draw(small, L"AA", nullptr, scaled);
      const platform::gfx::Image a = large.ToImage(), b = small.ToImage();
      int differ = 0, inked = 0;
      for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
          if (a.PixelAt(x, y).a != 0) ++inked;
          if (!(a.PixelAt(x, y) == b.PixelAt(x, y))) ++differ;
        }
      }
      // Guards against a match of two empty areas: upright, about 30 by 50 pixels of the first box
      // lie inside the small device.
      EXPECT_GT(inked, 100);
      EXPECT_EQ(differ, 0);
    }
  }
}

TEST_F(FFDrawTest, ScaledRoadStrokesTheUnderlineAtTheImagesScale) {
  Select(pfr_test::Pfr0Box(), 0x08 | 0x04);
  space_.SetSCALEFACTOR(0.5f);
  RecordingContext rec;
  ASSERT_TRUE(Draw(rec, L"AA", nullptr, 1));
  const auto images = rec.OpsOfKind(Op::kDrawImage);
  const auto strokes = rec.OpsOfKind(Op::kStrokePath);
  const auto lines = StrokedLines(rec);
  ASSERT_EQ(images.size(), 1u);
  ASSERT_EQ(lines.size(), 2u);  // underline, strike-out
  // At scale factor 0.5 each image pixel covers two units of the context, so the underline's
  // length and thickness must be divided by 0.5 too.
  EXPECT_NEAR(images[0].rect.size.width, 2 * images[0].image_width, 1e-9);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_NEAR(lines[0][1].x - lines[0][0].x, 240, 2);  // 120 pixels at scale 0.5
  EXPECT_EQ(lines[0][0].y, lines[0][1].y);
  EXPECT_LT(lines[1][0].y, lines[0][0].y);  // the strike-out above the underline
  EXPECT_DOUBLE_EQ(strokes[0].line_width, space_.GetLogFontInfo().underlineThick / 0.5);
}

TEST_F(FFDrawTest, NothingIsDrawnWithoutWhatTheRoadsNeed) {
  Select(pfr_test::Pfr0Box(), 0x08);
  // Each case breaks one need and leaves the others met. For "AZ" the whole string is dropped,
  // although its A could be drawn alone.
  struct Case {
    const char* name;
    const wchar_t* text;
    double scale;
    bool activeDoc;
  } cases[] = {
      {"empty string", L"", 1, true},
      {"missing glyph", L"AZ", 1, true},
      {"no active document", L"A", 1, false},
      {"scale too small", L"A", 0.0001, true},
      {"image too large", L"A", 30000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PDSetActiveDoc({c.activeDoc, 100, 14});
    // The font stays selected at scale 1; only the descriptor passed to the draw changes.
    desc_.xScale = desc_.yScale = c.scale;
    RecordingContext rec;
    EXPECT_FALSE(Draw(rec, c.text));
    EXPECT_TRUE(rec.OpsOfKind(Op::kDrawImage).empty());
  }
}

TEST(FFTextBitmapTest, TransformScalesTurnsAndCopies) {
  PDTextScaleBitmap src;
  src.width = 3;
  src.height = 5;
  src.rowBytes = 4;
  src.data.assign(20, 126);
  // Scaling or turning works from halves rounded down, 3 / 2 = 1 and 5 / 2 = 2: doubled, they span
  // 4 by 8, and a quarter turn swaps them to 4 by 2. At unit size without a turn the bitmap keeps
  // its 3 by 5.
  struct Case {
    PDTransMatrix m;
    bool ok;
    uint32_t width, height;
  } cases[] = {
      {{1, 1, 0}, true, 3, 5},
      {{-1, 1, 0}, true, 3, 5},
      {{2, 2, 0}, true, 4, 8},  // from the corners at half the size, rounded down
      {{1, 1, 1.5707964f}, true, 4, 2},
      {{0.0001f, 1, 0}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Must start empty for every case, since the transform refuses a result pointer that already
    // holds a bitmap.
    std::unique_ptr<PDTextScaleBitmap> out;
    ASSERT_EQ(CFFSpace::TransformTextBitmap(&src, &c.m, &out), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(out->width, c.width);
    EXPECT_EQ(out->height, c.height);
    EXPECT_EQ(out->rowBytes % 4, 0u);
    EXPECT_EQ(out->data[out->rowBytes * (out->height / 2) + out->width / 2], 126);  // the middle stays covered
  }
  std::unique_ptr<PDTextScaleBitmap> taken(new PDTextScaleBitmap());
  const PDTransMatrix m;
  EXPECT_FALSE(CFFSpace::TransformTextBitmap(&src, &m, &taken));  // the result must be empty
}

TEST(FFTextBitmapTest, RectanglesZoomAndTurn) {
  const tagPDRect r{10, 20, 30, 60};
  // The given point stays fixed: the width 20 doubles to 40, so right is 50, and the height 40
  // halves to 20, so bottom is 40.
  const tagPDRect z = CFFSpace::TextRectZoom(r, tagPDPoint{10, 20}, 2, 0.5f);
  EXPECT_EQ((std::vector<int32_t>{z.left, z.top, z.right, z.bottom}), (std::vector<int32_t>{10, 20, 50, 40}));
  // The result is the box around the turned corners. The offset (20, 0) from the centre turns to
  // (0, 20) and (0, 40) to (-40, 0), giving left 10 - 40 = -30 and bottom 20 + 20 = 40.
  const tagPDRect t = CFFSpace::TextRectRotate(r, tagPDPoint{10, 20}, 90);
  EXPECT_EQ((std::vector<int32_t>{t.left, t.top, t.right, t.bottom}), (std::vector<int32_t>{-30, 20, 10, 40}));
  const tagPDRect same = CFFSpace::TextRectRotate(r, tagPDPoint{0, 0}, 0);
  EXPECT_EQ(same.right, 30);
}

TEST(FFTextBitmapTest, CopyBitsTakesARectangleOfRows) {
  std::vector<uint8_t> image(4 * 4 * 3);
  // Each byte holds its own index, so a copied value tells where it came from: row 2, column 3
  // starts at 2 * 16 + 3 * 4 = 44.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i);
  // The filler lies above the highest image byte, 47, so untouched output can't be mistaken for
  // copied pixels.
  std::vector<uint8_t> out(4 * 2 * 2, 0xEE);
  // A rectangle reaching past the image is clipped and still reported as success.
  EXPECT_EQ(CFFSpace::CopyBits32(image.data(), out.data(), 4, 3, PDIntRect{3, 2, 2, 2}), 1);
  // Row 2 from column 3: one pixel fits, the rest of the out row stays; row 3 is past the image.
  EXPECT_EQ((std::vector<uint8_t>(out.begin(), out.begin() + 8)),
            (std::vector<uint8_t>{44, 45, 46, 47, 0xEE, 0xEE, 0xEE, 0xEE}));
  // The second output row starts at byte 8 and would take image row 3, which doesn't exist.
  EXPECT_EQ(out[8], 0xEE);
}

}  // namespace
