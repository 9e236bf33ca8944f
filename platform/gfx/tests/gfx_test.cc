/*
 * Checks drawing, image storage and text measuring by reading results back as pixels, logged
 * operations or widths. The bitmap tests draw into a small context, take an image from it and look
 * at chosen pixels, whose rows count from the top whichever way the context's y runs. The PNG
 * tests encode an image and decode it again, and also feed in damaged or oversized input. The
 * measurer tests share the current text measurer, which some of them replace with a local object,
 * so they run under a fixture that resets it afterwards.
 */
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/cairo_pixels.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/image.h"
#include "platform/gfx/pango_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"

namespace platform::gfx {
namespace {

using Pixel = Image::Pixel;
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kNone{0, 0, 0, 0};

// Rows and columns holding pixels darker than mid grey (text ink).
struct Ink {
  // The starting values are an empty box turned inside out, so the first dark pixel sets all four
  // sides. Without ink the minimums are meaningless, so check any() first.
  int min_x = 1 << 30, min_y = 1 << 30, max_x = -1, max_y = -1;
  bool any() const { return max_x >= 0; }
};
Ink FindInk(const Image& img) {
  Ink ink;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const Pixel p = img.PixelAt(x, y);
      // Clear pixels have red 0 and would pass for dark without the alpha test. Red alone is read,
      // which is enough for black text on white.
      if (p.a > 0 && p.r < 128) {
        // Both ends are inclusive, so a width is max_x - min_x + 1.
        ink.min_x = std::min(ink.min_x, x), ink.max_x = std::max(ink.max_x, x);
        ink.min_y = std::min(ink.min_y, y), ink.max_y = std::max(ink.max_y, y);
      }
    }
  return ink;
}

std::string TempDir() {
  const char* t = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one.
  std::string tmpl = std::string(t && *t ? t : "/tmp") + "/gfxtest.XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so it needs the string's own buffer.
  // Failure gives an empty string, and on success the caller has to remove the directory.
  return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

TEST(BitmapContextTest, OriginFollowsTheRequestedCorner) {
  struct Case {
    BitmapContext::Origin origin;
    int red_row;  // an image row inside the filled square
    int clear_row;
  } cases[] = {{BitmapContext::Origin::kBottomLeft, 15, 5},
               {BitmapContext::Origin::kTopLeft, 5, 15}};
  // The square covers y 0 to 10. Measured from the bottom of a 20 pixel image that is rows 10 to
  // 19, so row 15 is red and row 5 clear; measured from the top it is the reverse.
  for (const Case& c : cases) {
    BitmapContext ctx(20, 20, c.origin);
    ctx.SetFillColor({1, 0, 0, 1});
    ctx.FillRect(Rect(0, 0, 10, 10));
    const Image img = ctx.ToImage();
    EXPECT_EQ(img.PixelAt(3, c.red_row), kRed);
    EXPECT_EQ(img.PixelAt(3, c.clear_row), kNone);
    EXPECT_EQ(img.PixelAt(15, c.red_row), kNone);
  }
}

TEST(BitmapContextTest, PixelsComeOutInRgbaOrder) {
  BitmapContext ctx(4, 1);
  const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0.5}};
  for (int i = 0; i < 4; ++i) {
    ctx.SetFillColor(colors[i]);
    ctx.FillRect(Rect(i, 0, 1, 1));
  }
  const Image img = ctx.ToImage();
  const std::span<const uint8_t> p = img.pixels();
  const uint8_t want[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
  // These 12 bytes are the three opaque pixels; the fourth is checked apart because its values are
  // rounded.
  for (size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(p[i], want[i]) << i;
  // Half-transparent white is stored premultiplied.
  EXPECT_NEAR(p[12], 128, 1);
  // Half of 255 is 127.5, which may round either way. The red byte above would be 255 if the
  // colour were not premultiplied.
  EXPECT_NEAR(p[15], 128, 1);
}

// Surface words written by hand, in both formats, on rows longer than the
// image: RGB24 ignores the top byte and gives opaque pixels.
TEST(BitmapContextTest, SurfaceWordsBecomeRgbaBytes) {
  for (const cairo_format_t format : {CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24}) {
    SCOPED_TRACE(format);
    cairo_surface_t* s = cairo_image_surface_create(format, 3, 2);
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    // Cairo requires a flush before its pixels are touched directly, and a mark_dirty call after
    // they are written.
    cairo_surface_flush(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Each word is alpha, red, green, blue from the high byte down. 0x11223344 has colours larger
    // than its alpha, so the expected bytes also show that nothing is clamped or divided by alpha.
    const uint32_t words[2][3] = {{0x80402010u, 0xFF0000FFu, 0x00000000u}, {0x11223344u, 0xFFFFFFFFu, 0x7F00FF00u}};
    for (int y = 0; y < 2; ++y) {
      // The stride is in bytes, so it is added before the cast to 32-bit words.
      auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * stride);
      for (int x = 0; x < 3; ++x) row[x] = words[y][x];
    }
    cairo_surface_mark_dirty(s);
    const Image img = cairo_pixels::ImageFromSurface(s);
    // The surface is gone before the pixels are read, so the image must hold its own copy.
    cairo_surface_destroy(s);
    ASSERT_EQ(img.width(), 3);
    ASSERT_EQ(img.height(), 2);
    const bool opaque = format == CAIRO_FORMAT_RGB24;
    const Image::Pixel want[2][3] = {
        {{0x40, 0x20, 0x10, uint8_t(opaque ? 0xFF : 0x80)}, {0x00, 0x00, 0xFF, 0xFF}, {0, 0, 0, uint8_t(opaque ? 0xFF : 0)}},
        {{0x22, 0x33, 0x44, uint8_t(opaque ? 0xFF : 0x11)}, {0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0xFF, 0x00, uint8_t(opaque ? 0xFF : 0x7F)}}};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(img.PixelAt(x, y), want[y][x]) << x << "," << y;
    }
  }
}

TEST(BitmapContextTest, DrawImageKeepsChannelsAndStaysUpright) {
  Image src(2, 2);
  // Two different colours on one diagonal expose a mirrored or turned image: a flip would put
  // colour at (1, 0), and a half turn would swap the two. Unequal channels expose swapped red and
  // blue.
  src.SetPixel(0, 0, {10, 20, 30, 255});  // top left
  src.SetPixel(1, 1, {200, 100, 50, 255});
  for (auto origin : {BitmapContext::Origin::kBottomLeft, BitmapContext::Origin::kTopLeft}) {
    BitmapContext ctx(2, 2, origin);
    ctx.DrawImage(Rect(0, 0, 2, 2), src);
    const Image out = ctx.ToImage();
    EXPECT_EQ(out.PixelAt(0, 0), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(out.PixelAt(1, 1), (Pixel{200, 100, 50, 255}));
    EXPECT_EQ(out.PixelAt(1, 0), kNone);
  }
}

TEST(BitmapContextTest, RestoreBringsBackTransformAndColour) {
  BitmapContext ctx(10, 10, BitmapContext::Origin::kTopLeft);
  // The starting transform is read rather than assumed to be the identity, since the origin may be
  // part of it.
  const AffineTransform start = ctx.CurrentTransform();
  ctx.SetFillColor({0, 0, 1, 1});
  ctx.Save();
  ctx.Translate(5, 5);
  ctx.SetFillColor({1, 0, 0, 1});
  ctx.ClipToRect(Rect(0, 0, 2, 2));
  ctx.Restore();
  ctx.Restore();  // unbalanced: ignored
  EXPECT_EQ(ctx.CurrentTransform(), start);
  EXPECT_EQ(ctx.ClipBoundingBox(), Rect(0, 0, 10, 10));
  // This fill relies on all the restored state: with the red colour or the shift by 5 still in
  // force, pixel (0, 0) would not be blue.
  ctx.FillRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(ctx.ToImage().PixelAt(0, 0), (Pixel{0, 0, 255, 255}));
}

TEST(BitmapContextTest, PathsFillStrokeAndClip) {
  BitmapContext ctx(20, 20, BitmapContext::Origin::kTopLeft);
  ctx.ClipToRect(Rect(0, 0, 20, 10));
  ctx.SetFillColor({1, 0, 0, 1});
  ctx.BeginPath();
  ctx.MoveTo({0, 0});
  ctx.LineTo({20, 0});
  ctx.LineTo({20, 20});
  ctx.LineTo({0, 20});
  ctx.ClosePath();
  ctx.FillRect(Rect(0, 0, 1, 1));  // must leave the path alone
  ctx.FillPath();
  const Image img = ctx.ToImage();
  // The 1 by 1 fill does not reach this pixel, so it is red only if the path outlived FillRect.
  EXPECT_EQ(img.PixelAt(10, 5), kRed);
  EXPECT_EQ(img.PixelAt(10, 15), kNone);  // clipped away
}

TEST(BitmapContextTest, TextIsUprightWhicheverWayYRuns) {
  BitmapContext up(120, 60);
  BitmapContext down(120, 60, BitmapContext::Origin::kTopLeft);
  for (BitmapContext* c : {&up, &down}) {
    // Black text on a clear background has red 0 at any coverage, so FindInk would count the
    // faintest edge. Over white, lightly covered pixels stay bright and are left out.
    c->SetFillColor(Color::White());
    c->FillRect(Rect(0, 0, 120, 60));
  }
  const Font font{"DejaVu Sans", 20};
  // A baseline 20 above the bottom of a 60 pixel image is row 40, the same as 40 below the top, so
  // both contexts should give identical bytes.
  up.DrawText("Hg", {10, 20}, font, Color::Black());
  down.DrawText("Hg", {10, 40}, font, Color::Black());
  const Image a = up.ToImage(), b = down.ToImage();
  const Ink ink = FindInk(b);
  ASSERT_TRUE(ink.any());
  // "H" stands on the baseline (row 40) and "g" hangs below it.
  EXPECT_LT(ink.min_y, 30);
  EXPECT_GT(ink.max_y, 41);
  EXPECT_GE(ink.min_x, 10);
  EXPECT_TRUE(std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin()));
}

TEST(ImageTest, PngRoundTripAndRefusals) {
  Image img(3, 2);
  // The pixels are fully opaque or fully clear, so undoing and redoing the premultiplication loses
  // nothing and the bytes can be compared exactly.
  img.SetPixel(0, 0, {255, 0, 0, 255});
  img.SetPixel(2, 1, {0, 0, 255, 255});
  img.SetPixel(1, 0, {0, 128, 0, 255});
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/out.png";
  ASSERT_TRUE(img.WritePngFile(path));
  std::optional<Image> back = Image::FromPngFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 3);
  EXPECT_EQ(back->height(), 2);
  EXPECT_TRUE(std::equal(img.pixels().begin(), img.pixels().end(), back->pixels().begin()));

  std::optional<std::vector<uint8_t>> data = img.EncodePng();
  ASSERT_TRUE(data);
  EXPECT_TRUE(Image::FromPngData(*data));
  std::vector<uint8_t> cut(data->begin(), data->begin() + data->size() / 2);
  EXPECT_FALSE(Image::FromPngData(cut));
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_FALSE(Image::FromPngData(junk));
  // A header asking for more pixels than allowed is refused before decoding.
  struct Sides {
    // 40000 by 1 has few pixels, so it is the length of the side that is refused. 8192 by 8192,
    // about 67 million pixels, is still allowed, while 20000 by 20000, 400 million, is not.
    uint32_t w, h;
    bool ok;
  } sides[] = {{3, 2, true}, {0, 2, false}, {40000, 1, false}, {20000, 20000, false}, {8192, 8192, true}};
  for (const Sides& c : sides) {
    // The 24 bytes are the 8 byte signature, the chunk's length and type, then width and height.
    // SniffPng has to decide from these alone, with no checksum or pixel data.
    std::vector<uint8_t> head(data->begin(), data->begin() + 24);
    for (int i = 0; i < 4; ++i) {
      // PNG numbers are big-endian: 40000 is 0x9C40 and becomes 00 00 9C 40.
      head[16 + size_t(i)] = uint8_t(c.w >> (24 - 8 * i));
      head[20 + size_t(i)] = uint8_t(c.h >> (24 - 8 * i));
    }
    EXPECT_EQ(Image::SniffPng(head), c.ok) << c.w << "x" << c.h;
  }
  EXPECT_FALSE(Image::FromPngFile(dir + "/missing.png"));
  EXPECT_FALSE(img.WritePngFile(dir + "/no/such/folder/x.png"));
  EXPECT_FALSE(Image().WritePngFile(dir + "/empty.png"));
  // rmdir removes only an empty directory, so the file goes first.
  unlink(path.c_str());
  rmdir(dir.c_str());
}

// An opaque picture is stored in three channels and reads back exactly; one
// with see-through pixels keeps a fourth, its colours stored unpremultiplied
// and premultiplied again by the reader to within a level.
TEST(ImageTest, PngKeepsOpaquePicturesInThreeChannels) {
  Image opaque(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) opaque.SetPixel(x, y, {uint8_t(40 * x), uint8_t(70 * y), uint8_t(x * y + 9), 255});
  Image clear = opaque;
  // Dividing 64 by alpha 128 gives 127.5, which must be rounded before it is stored. Multiplying
  // back gives 64 to within a level, hence the tolerance below.
  clear.SetPixel(1, 1, {64, 32, 0, 128});
  clear.SetPixel(3, 2, {0, 0, 0, 0});
  struct Case {
    const Image* image;
    uint8_t colourType;  // 2 RGB, 6 RGBA
  } cases[] = {{&opaque, 2}, {&clear, 6}};
  for (const Case& c : cases) {
    std::optional<std::vector<uint8_t>> png = c.image->EncodePng();
    ASSERT_TRUE(png);
    ASSERT_GT(png->size(), 25u);
    // Byte 25 follows the 8 byte signature, 8 bytes of chunk length and type, 8 bytes of sides and
    // the bit depth.
    EXPECT_EQ((*png)[25], c.colourType);  // the header's colour type
    std::optional<Image> back = Image::FromPngData(*png);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width(), 4);
    ASSERT_EQ(back->height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const Image::Pixel want = c.image->PixelAt(x, y), got = back->PixelAt(x, y);
        // Rounding can cost a level only at partial alpha; opaque and clear pixels must match
        // exactly.
        const int within = want.a == 0 || want.a == 255 ? 0 : 1;
        EXPECT_EQ(got.a, want.a) << x << "," << y;
        EXPECT_LE(std::abs(int(got.r) - int(want.r)), within) << x << "," << y;
        EXPECT_LE(std::abs(int(got.g) - int(want.g)), within) << x << "," << y;
        EXPECT_LE(std::abs(int(got.b) - int(want.b)), within) << x << "," << y;
      }
  }
}

TEST(ImageTest, OutOfRangeSidesGiveAnEmptyImage) {
  EXPECT_TRUE(Image(0, 5).empty());
  EXPECT_TRUE(Image(-1, 5).empty());
  // One past the largest side is refused even though the image would be a single row.
  EXPECT_TRUE(Image(Image::kMaxSide + 1, 1).empty());
  // Reading outside the image gives a clear pixel rather than an error.
  EXPECT_EQ(Image(2, 2).PixelAt(5, 5), kNone);
}

TEST(RecordingContextTest, LogsOperationsWithTheirTransform) {
  RecordingContext rec(Rect(0, 0, 100, 50));
  rec.Save();
  rec.Translate(10, 20);
  rec.SetFillColor({0, 0, 1, 1});
  rec.FillRect(Rect(1, 2, 3, 4));
  rec.ClipToRect(Rect(0, 0, 30, 10));
  // The clip is reported in the current, translated coordinates, so it does not show the shift by
  // 10, 20.
  EXPECT_EQ(rec.ClipBoundingBox(), Rect(0, 0, 30, 10));
  rec.DrawText("hello", {5, 8}, Font{"Liberation Sans", 14, true}, {1, 0, 0, 1}, true);
  rec.Restore();
  EXPECT_EQ(rec.ClipBoundingBox(), Rect(0, 0, 100, 50));

  const auto fills = rec.OpsOfKind(RecordingContext::OpKind::kFillRect);
  ASSERT_EQ(fills.size(), 1u);
  // The rectangle is logged as the caller gave it, with the shift kept apart in the transform. The
  // transform is the one in force at the call, since Restore has run by now.
  EXPECT_EQ(fills[0].rect, Rect(1, 2, 3, 4));
  EXPECT_EQ(fills[0].color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(fills[0].transform, AffineTransform::Translation(10, 20));

  const auto texts = rec.OpsOfKind(RecordingContext::OpKind::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  // The text origin 5, 8 plus the translation 10, 20 gives 15, 28. The printed form below keeps 5,
  // 8.
  EXPECT_EQ(texts[0].DeviceOrigin(), (Point{15, 28}));
  EXPECT_EQ(texts[0].ToString(),
            "text \"hello\" at 5,8 Liberation Sans 14 bold underline rgba(1,0,0,1)");
  EXPECT_EQ(rec.Texts(), std::vector<std::string>{"hello"});
}

class MeasurerTest : public ::testing::Test {
 protected:
  // TearDown runs even when a failed ASSERT leaves a test early. That matters because some tests
  // install the address of a measurer on their own stack.
  void TearDown() override { TextMeasurer::ResetForTesting(); }
};

TEST_F(MeasurerTest, PangoWidthsMatchDrawnInk) {
  TextMeasurer& m = TextMeasurer::Current();
  const Font font{"DejaVu Sans", 16};
  EXPECT_EQ(m.Width("", font), 0);
  const double w = m.Width("WWWW", font);
  EXPECT_GT(w, m.Width("iiii", font));
  EXPECT_GT(m.Width("WWWW", Font{"DejaVu Sans", 16, true}), w);
  // The repeated call must give the same width as the first, even after the bold font was measured
  // in between.
  EXPECT_DOUBLE_EQ(m.Width("WWWW", font), w);  // cached
  const FontMetrics fm = m.Metrics(font);
  EXPECT_GT(fm.ascent, 10);
  EXPECT_LT(fm.ascent, 20);
  EXPECT_GT(fm.descent, 2);

  BitmapContext ctx(200, 40, BitmapContext::Origin::kTopLeft);
  ctx.SetFillColor(Color::White());
  ctx.FillRect(Rect(0, 0, 200, 40));
  ctx.DrawText("WWWW", {10, 30}, font, Color::Black());
  const Ink ink = FindInk(ctx.ToImage());
  ASSERT_TRUE(ink.any());
  // The letters W nearly fill their advance widths, so the ink should be about as wide as the
  // measured text. Three pixels allow for side bearings and for pale edges FindInk leaves out.
  EXPECT_NEAR(ink.max_x - ink.min_x + 1, w, 3);
}

TEST_F(MeasurerTest, FastAsciiShapingGivesTheLayoutsWidths) {
  // Two separate measurers are used so that each works out its own widths by its own route.
  PangoTextMeasurer fast, slow;
  slow.SetFastAscii(false);
  const Font fonts[] = {{"DejaVu Sans", 12}, {"Liberation Sans", 16, true},
                        {"Liberation Serif", 11, false, true}, {"No Such Family", 12}};
  // The texts include pairs that fonts often kern, such as AV, and single and double spaces. With
  // the unknown family above, they cover places where a shortcut could drift from the full layout.
  const char* texts[] = {"hello", "AVAWAY To", "http://example.com/s/42", " ", "a  b",
                         "Participant 3:"};
  for (const Font& f : fonts)
    for (const char* t : texts)
      EXPECT_NEAR(fast.Width(t, f), slow.Width(t, f), 0.01) << f.family << " " << t;
}

TEST_F(MeasurerTest, AnInstalledMeasurerReplacesPango) {
  FixedTextMeasurer fixed;
  TextMeasurer::SetCurrent(&fixed);
  // The text is five bytes but four characters, the last taking two bytes in UTF-8. At 5 pixels
  // each that is 20; counting bytes would give 25.
  EXPECT_EQ(TextMeasurer::Current().Width("abc\xC3\xA9", Font{"X", 10}), 20);
  EXPECT_EQ(TextMeasurer::Current().Metrics(Font{"X", 10}).line_height(), 10);
  // Null takes the local measurer out of use before it is destroyed.
  TextMeasurer::SetCurrent(nullptr);
  EXPECT_NE(&TextMeasurer::Current(), &fixed);
}

// At 10 points the fixed measurer gives every character 5 pixels, the
// ellipsis too: what fits stays whole, the rest is cut at a character (never
// inside one, nor after a space) and ends in the ellipsis.
TEST_F(MeasurerTest, TextIsFittedToAWidthWithAnEllipsis) {
  FixedTextMeasurer fixed;
  TextMeasurer::SetCurrent(&fixed);
  const Font font{"X", 10};
  struct Case {
    const char* text;
    double width;
    const char* fitted;
  } cases[] = {
      {"Waiting for Playback", 100, "Waiting for Playback"},
      {"Waiting for Playback", 99.9, "Waiting for Playba\u2026"},
      {"Waiting for Playback", 60, "Waiting for\u2026"},  // not "Waiting for \u2026"
      {"Waiting for Playback", 45, "Waiting\u2026"},
      {"caf\u00e9 au lait", 25, "caf\u00e9\u2026"},
      {"caf\u00e9s", 24.9, "caf\u2026"},
      {"abc", 5, "\u2026"},
      {"abc", 4.9, ""},
      {"", 0, ""},
  };
  // At 99.9 the 20 characters need 100, so 19 fit: 18 and the ellipsis. At 45 there is room for 8
  // and the ellipsis, but the eighth is a space and is dropped, leaving 40. At 4.9 not even the
  // ellipsis fits, so the result is empty.
  for (const Case& c : cases) {
    EXPECT_EQ(FitTextToWidth(c.text, font, c.width), c.fitted) << c.text << " in " << c.width;
  }
  TextMeasurer::SetCurrent(nullptr);
}

}  // namespace
}  // namespace platform::gfx
