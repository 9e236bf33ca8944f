// Brushes: the pixel effects, when a picture is processed, and pictures
// painted into a box on a bitmap context (animated frames by the tick
// clock, crops, key colours).
#include "documentshare/zpdf/mppt/GdiplusRender/gp_brush.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/path.h"
#include "platform/gfx/recording_context.h"

namespace GdiplusRender {
namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Image;
using Pixel = Image::Pixel;

// There is no transparent colour here: Paint starts from a white page, so kWhite is also what a
// spot reads when no picture reached it.
constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// The fake clock in milliseconds. It keeps its value from test to test, so a test that depends on
// time has to set it first.
uint32_t g_now = 0;
uint32_t Now() { return g_now; }

// Puts the fake clock in place around each test, so that the frame shown by an animated picture
// depends on g_now and not on the real time.
class BrushTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPptTickSource(Now); }
  // Takes Now out again, so that tests outside this fixture do not read a stale g_now.
  void TearDown() override { SetPptTickSource(nullptr); }
};

// A 1 x 1 screen, palette red, green, blue, white, one 1 x 1 image of
// index i % 4 per frame after a graphic control of the delay (hundredths).
// Each image's LZW data (3-bit codes) is clear (4), i, end (5).
std::vector<unsigned char> AnimatedGif(int frames, uint16_t delay) {
  std::vector<unsigned char> gif = {'G', 'I', 'F', '8', '9', 'a', 0x01, 0x00, 0x01, 0x00, 0x81, 0x00, 0x00,
                                    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  for (int i = 0; i < frames; ++i) {
    // The delay is written low byte first. Codes of 3 bits are packed from the low bit up: 4 fills
    // bits 0 to 2, i fills bits 3 to 5, and the low two bits of 5 fill the rest, which gives 0x44
    // | i << 3. The top bit of 5 spills over as the following 0x01. For i = 2 the packed byte is
    // 0x54.
    const unsigned char frame[] = {0x21, 0xF9, 0x04, 0x00, uint8_t(delay), uint8_t(delay >> 8), 0x00, 0x00,
                                   0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
                                   0x02, 0x02, uint8_t(0x44 | (i % 4) << 3), 0x01, 0x00};
    gif.insert(gif.end(), std::begin(frame), std::end(frame));
  }
  gif.push_back(0x3B);
  return gif;
}

std::vector<unsigned char> Png(const Image& image) { return *image.EncodePng(); }

// Takes the bytes by reference because the fill keeps only a pointer to them. The vector must
// outlive the fill and must not be resized while the fill is in use.
tagPDPptXMLPicFill PictureFill(std::vector<unsigned char>& data, int32_t kind) {
  tagPDPptXMLPicFill f{};
  f.picture.data = data.data();
  f.picture.dataSize = static_cast<uint32_t>(data.size());
  f.picture.dataKind = kind;
  // Brightness 50, contrast 50 and effect 1 together ask for no pixel processing, as the
  // WhenItRuns table shows, so a test sees only the setting it changes afterwards.
  f.brightness = 50;
  f.contrast = 50;
  f.rotateWithShape = 1;
  // Mode 1 stretches the picture over the box. The tile tests switch it to 0.
  f.mode = 1;
  f.effect = 1;
  return f;
}

// A white 100 x 100 page with the picture painted into the box.
Image Paint(const tagPDPptXMLPicFill& fill, tagPOINT position = {0, 0}, tagSIZE size = {100, 100}) {
  BitmapContext ctx(100, 100, BitmapContext::Origin::kTopLeft);
  // The white page goes down before the outline is built, so that it cannot cover the picture.
  ctx.SetFillColor(platform::gfx::Color::White());
  ctx.FillRect({0, 0, 100, 100});
  CGPath box;
  const platform::gfx::Point corners[] = {{double(position.x), double(position.y)},
                             {double(position.x + size.cx), double(position.y)},
                             {double(position.x + size.cx), double(position.y + size.cy)},
                             {double(position.x), double(position.y + size.cy)}};
  box.AddLines(corners, 4);
  box.Close();
  // The brush paints inside the context's current path, so the outline has to be added before the
  // call. Position and size tell it separately where the picture's box lies.
  box.AddTo(ctx);
  CPDGdiplusObjFactory::createXmlTextureBrush(&ctx, position, size, 0, {50, 50}, fill);
  return ctx.ToImage();
}

// 4 frames of 0.1 s, 250 ms after the start: frame 2; with delay 0 the
// second-to-last frame; a single frame of delay 0: frame 0.
TEST_F(BrushTest, AnimatedGifFrameByTime) {
  // Four frames of 100 ms make a cycle of 400 ms. At 250 ms frame 2 (blue) is showing, and 420 ms
  // wraps to 20 ms, which is frame 0 (red) again. With delay 0, four frames give frame 4 - 2 = 2.
  struct Case {
    int frames;
    uint16_t delay;
    uint32_t elapsed;
    Pixel shown;
  } cases[] = {{4, 10, 250, kBlue}, {4, 10, 50, kRed}, {4, 10, 420, kRed}, {4, 0, 250, kBlue}, {1, 0, 250, kRed}};
  for (const Case& c : cases) {
    std::vector<unsigned char> gif = AnimatedGif(c.frames, c.delay);
    tagPDPptXMLPicFill fill = PictureFill(gif, kPptGif);
    // A start other than 0 proves that the elapsed time is a difference. Taking the clock's 1250
    // as it stands would give 1250 % 400 = 50, which is frame 0 and red instead of blue.
    fill.startTime = 1000;
    g_now = 1000 + c.elapsed;
    EXPECT_EQ(Paint(fill).PixelAt(50, 50), c.shown) << c.frames << " " << c.delay << " " << c.elapsed;
  }
}

TEST_F(BrushTest, NegativeCropLeftMovesTheStretchedPicture) {
  // One flat colour, so that scaling cannot blend anything and an exact comparison holds up to the
  // edges.
  Image red(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) red.SetPixel(x, y, kRed);
  std::vector<unsigned char> png = Png(red);
  tagPDPptXMLPicFill fill = PictureFill(png, kPptImageFile);
  // The value is a percentage: -20 of a box 100 wide starts the picture at x = 20, so column 18
  // still shows the page and column 21 the picture.
  fill.crop.left = -20;
  Image out = Paint(fill);
  EXPECT_EQ(out.PixelAt(18, 50), kWhite);
  EXPECT_EQ(out.PixelAt(21, 50), kRed);
  EXPECT_EQ(out.PixelAt(98, 50), kRed);
  // A negative right crop changes nothing.
  fill.crop.left = 0;
  // Were it treated like the left side, the picture would end at x = 80 and column 98 would be
  // white.
  fill.crop.right = -20;
  out = Paint(fill);
  EXPECT_EQ(out.PixelAt(1, 50), kRed);
  EXPECT_EQ(out.PixelAt(98, 50), kRed);
}

TEST_F(BrushTest, PositiveCropCutsTheImage) {
  Image halves(2, 1);
  halves.SetPixel(0, 0, kGreen);
  halves.SetPixel(1, 0, kBlue);
  std::vector<unsigned char> png = Png(halves);
  tagPDPptXMLPicFill fill = PictureFill(png, kPptImageFile);
  fill.crop.left = 50;  // the right half stretched over the box
  const Image out = Paint(fill);
  // With the crop ignored, column 2 would be green, so it is this sample that proves the cut.
  EXPECT_EQ(out.PixelAt(2, 50), kBlue);
  EXPECT_EQ(out.PixelAt(97, 50), kBlue);
}

// A key-coloured pixel becomes transparent and the page shows through.
TEST_F(BrushTest, KeyColourShowsThePage) {
  Image two(2, 1);
  two.SetPixel(0, 0, {10, 100, 250, 255});
  two.SetPixel(1, 0, kRed);
  std::vector<unsigned char> png = Png(two);
  tagPDPptXMLPicFill fill = PictureFill(png, kPptImageFile);
  // Packed with red in the low byte, which matches the first pixel {10, 100, 250}.
  fill.transparentColor = 10 | 100 << 8 | 250u << 16;
  const Image out = Paint(fill);
  // The two source pixels meet at x = 50, so the samples at 20 and 80 stay clear of any blending
  // there.
  EXPECT_EQ(out.PixelAt(20, 50), kWhite);
  EXPECT_EQ(out.PixelAt(80, 50), kRed);
}

TEST_F(BrushTest, TileRepeatsOneCopyPerBox) {
  Image halves(2, 1);
  halves.SetPixel(0, 0, kGreen);
  halves.SetPixel(1, 0, kBlue);
  std::vector<unsigned char> png = Png(halves);
  tagPDPptXMLPicFill fill = PictureFill(png, kPptImageFile);
  // A copy is as large as the box, not as large as the picture's 2 x 1 pixels: green covers 0 to
  // 10 and blue 10 to 20. Copies of the pixel size would make column 5 blue.
  fill.mode = 0;
  const Image out = Paint(fill, {0, 0}, {20, 20});
  EXPECT_EQ(out.PixelAt(5, 5), kGreen);
  EXPECT_EQ(out.PixelAt(15, 5), kBlue);
  EXPECT_EQ(out.PixelAt(25, 5), kWhite);  // outside the outline
}

// Classic texture fills tile the picture at its pixel size from the box's
// corner; classic picture fills stretch it over the box.
TEST_F(BrushTest, ClassicTextureAndPictureFills) {
  Image halves(2, 1);
  halves.SetPixel(0, 0, kGreen);
  halves.SetPixel(1, 0, kBlue);
  std::vector<unsigned char> png = Png(halves);
  tagPDPptPicture picture{};
  picture.data = png.data();
  picture.dataSize = static_cast<uint32_t>(png.size());
  picture.dataKind = kPptImageFile;
  for (bool tile : {true, false}) {
    BitmapContext ctx(100, 100, BitmapContext::Origin::kTopLeft);
    CGPath box;
    const platform::gfx::Point corners[] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    box.AddLines(corners, 4);
    box.Close();
    box.AddTo(ctx);
    // Tiled from x = 10 with a picture 2 wide, even offsets are green and odd ones blue, so column
    // 80 at offset 70 is green. Stretched over 10 to 90, the colours change at 50, which makes
    // column 80 blue.
    EXPECT_EQ(CPDGdiplusObjFactory::createTextureBrush(&ctx, {10, 10}, {80, 80}, 0, {50, 50}, picture, tile), 1);
    const Image out = ctx.ToImage();
    EXPECT_EQ(out.PixelAt(10, 50), kGreen) << tile;
    EXPECT_EQ(out.PixelAt(11, 50), tile ? kBlue : kGreen) << tile;
    EXPECT_EQ(out.PixelAt(12, 50), kGreen) << tile;
    EXPECT_EQ(out.PixelAt(80, 50), tile ? kGreen : kBlue) << tile;
  }
}

// A tile box of no width is refused by the drawing layer; the context
// keeps drawing.
TEST_F(BrushTest, EmptyTileBoxLeavesTheContextWorking) {
  std::vector<unsigned char> png = Png(Image(2, 2));
  tagPDPptXMLPicFill fill = PictureFill(png, kPptImageFile);
  fill.mode = 0;
  BitmapContext ctx(20, 20, BitmapContext::Origin::kTopLeft);
  ctx.AddRect({0, 0, 20, 20});
  // The call still answers 1, although a box of width 0 leaves nothing to tile.
  EXPECT_EQ(CPDGdiplusObjFactory::createXmlTextureBrush(&ctx, {0, 0}, {0, 20}, 0, {0, 10}, fill), 1);
  ctx.SetFillColor(platform::gfx::Color::White());
  // Proves that drawing goes on: a context stuck in an error or left clipped would miss this fill.
  ctx.FillRect({0, 0, 20, 20});
  EXPECT_EQ(ctx.ToImage().PixelAt(10, 10), kWhite);
}

TEST_F(BrushTest, NothingToDecode) {
  std::vector<unsigned char> junk = {1, 2, 3, 4};
  tagPDPptXMLPicFill fill = PictureFill(junk, kPptDib);
  EXPECT_EQ(Paint(fill).PixelAt(50, 50), kWhite);
  platform::gfx::RecordingContext rec;
  EXPECT_EQ(CPDGdiplusObjFactory::createXmlTextureBrush(&rec, {0, 0}, {10, 10}, 0, {5, 5}, fill), 0);
  // Only the pointer is cleared. The size stays 4, so it is the null pointer that has to be
  // noticed.
  fill.picture.data = nullptr;
  EXPECT_EQ(CPDGdiplusObjFactory::createXmlTextureBrush(&rec, {0, 0}, {10, 10}, 0, {5, 5}, fill), 0);
  tagPDPptPicture none{};
  EXPECT_EQ(CPDGdiplusObjFactory::createTextureBrush(&rec, {0, 0}, {10, 10}, 0, {5, 5}, none, true), 0);
  none.data = junk.data();
  none.dataSize = 4;
  // Unlike the XML entry, the classic one answers 1 for bytes it cannot decode and 0 only when
  // there is no data. The count below confirms that no image was drawn in either case.
  EXPECT_EQ(CPDGdiplusObjFactory::createTextureBrush(&rec, {0, 0}, {10, 10}, 0, {5, 5}, none, true), 1);
  EXPECT_EQ(rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawImage).size(), 0u);
}

TEST(PictureProcessing, WhenItRuns) {
  // The neutral row is transparency 0, brightness and contrast 50, no key and effect 0 or 1. A key
  // of 5 starts processing at transparency 0, yet not at transparency 1, while transparency 2
  // starts it alone.
  struct Case {
    uint8_t transparency;
    int8_t brightness, contrast;
    uint32_t key;
    uint8_t effect;
    bool runs;
  } cases[] = {
      {0, 50, 50, 0, 1, false}, {0, 50, 50, 0, 0, false}, {0, 50, 50, 0, 255, true}, {0, 50, 50, 0, 2, true},
      {2, 50, 50, 0, 1, true},  {0, 51, 50, 0, 1, true},  {0, 50, 49, 0, 1, true},   {0, 50, 50, 5, 1, true},
      {1, 50, 50, 5, 1, false},  // a transparency of 0.01 neither keys nor counts
  };
  for (const Case& c : cases) {
    tagPDPptXMLPicFill f{};
    f.transparency = c.transparency;
    f.brightness = c.brightness;
    f.contrast = c.contrast;
    f.transparentColor = c.key;
    f.effect = c.effect;
    // The casts matter for the message: 8-bit integers would be streamed as characters instead of
    // numbers.
    EXPECT_EQ(NeedsPixelProcessing(f), c.runs) << int(c.transparency) << " " << int(c.brightness) << " "
                                               << int(c.contrast) << " " << c.key << " " << int(c.effect);
  }
}

// Works on its own copy of the pixels and returns it, so cases cannot affect each other. The bytes
// are one row of r, g, b, a, so their number has to be a multiple of 4.
std::vector<unsigned char> Effect(std::vector<unsigned char> px, EffectType effect, unsigned long c1 = 0,
                               unsigned long c2 = 0, float amount = 0, tagFloatColorMatrix* m = nullptr) {
  ProcessBitmap(static_cast<int>(px.size() / 4), 1, px.data(), nullptr, effect, c1, c2, amount, m);
  return px;
}

// The key (10, 100, 250) takes 0-25, 85-115 and 235-255.
TEST(PictureProcessing, TransparentColourWindow) {
  // The window is 15 to either side of each channel, cut off at 0 and 255: 250 gives 235 to 265,
  // hence 235 to 255. All three channels have to lie inside, so red 26 alone saves a pixel.
  const unsigned long key = 10 | 100 << 8 | 250ul << 16;
  struct Case {
    unsigned char r, g, b;
    bool cleared;
  } cases[] = {{0, 85, 235, true},    {25, 115, 255, true}, {26, 100, 250, false}, {10, 84, 250, false},
               {10, 116, 250, false}, {10, 100, 234, false}, {12, 101, 240, true}};
  for (const Case& c : cases) {
    // An alpha of 200 instead of 255 shows that a pixel outside the window keeps its own alpha and
    // is not made opaque.
    const auto out = Effect({c.r, c.g, c.b, 200}, kEffectTransparentColor, key);
    EXPECT_EQ(out[3], c.cleared ? 0 : 200) << int(c.r) << " " << int(c.g) << " " << int(c.b);
  }
}

TEST(PictureProcessing, ColourEffects) {
  // Duotone white to black swaps white and black.
  EXPECT_EQ(Effect({255, 255, 255, 255, 0, 0, 0, 255}, kEffectDuotone, 0xFFFFFF, 0),
            (std::vector<unsigned char>{0, 0, 0, 255, 255, 255, 255, 255}));
  // Green weighs most: a plain mean of 100, 200 and 50 would be 116. Alpha passes through
  // unchanged.
  EXPECT_EQ(Effect({100, 200, 50, 9}, kEffectGrayscale), (std::vector<unsigned char>{156, 156, 156, 9}));
  // The pixels differ by one step in blue. That step alone turns black into white, so a mean cut
  // down to a whole 127 would get the second one wrong.
  EXPECT_EQ(Effect({0x7F, 0x7F, 0x7F, 1, 0x7F, 0x7F, 0x80, 1}, kEffectBlackWhite),
            (std::vector<unsigned char>{0, 0, 0, 1, 255, 255, 255, 1}));
  EXPECT_EQ(Effect({1, 2, 3, 200}, kEffectAlphaScale, 0, 0, 0.5f), (std::vector<unsigned char>{1, 2, 3, 100}));
}

TEST(PictureProcessing, ColourMatrix) {
  tagFloatColorMatrix m{};
  // Starts from the identity, so that each entry changed below shows its effect alone.
  for (int i = 0; i < 5; ++i) m.m[i][i] = 1;
  // Row 4 is added to the result, in units of 255. Columns are outputs in the order blue, green,
  // red, which is why red is column 2. The result 49.2 is truncated to 49, and green's 50 x 100 /
  // 255 = 19.6 to 19.
  m.m[4][2] = 0.1f;  // red (third output) + 25.5: 125.5 x 100 / 255
  m.m[3][3] = 0.5f;
  // Alpha 200 x 0.5 = 100 scales the colours by 100 / 255.
  EXPECT_EQ(Effect({100, 50, 255, 200}, kEffectColorMatrix, 0, 0, 0, &m),
            (std::vector<unsigned char>{49, 19, 100, 100}));
  m.m[3][3] = 2;  // alpha above 255: opaque, colours unscaled and clamped
  m.m[4][2] = 1;
  EXPECT_EQ(Effect({100, 50, 255, 200}, kEffectColorMatrix, 0, 0, 0, &m),
            (std::vector<unsigned char>{255, 50, 255, 255}));
  // The red offset of 1 is still set from the step before, so only alpha is checked here.
  m.m[3][3] = -1;  // a negative alpha is none
  EXPECT_EQ(Effect({100, 50, 255, 200}, kEffectColorMatrix, 0, 0, 0, &m)[3], 0);
}

TEST(Stretch, RectOfFillPercentages) {
  platform::gfx::Rect out;
  // The right percentage comes second, not the top one. Left 10 moves x to 10 + 10 = 20 and right
  // 20 leaves a width of 100 - 10 - 20 = 70. Top 10 moves y to 20 + 5 = 25 and bottom 40 leaves a
  // height of 50 - 5 - 20 = 25.
  EXPECT_EQ(getStretchRect({10, 20}, {100, 50}, {10, 20, 10, 40}, out), 1);
  EXPECT_EQ(out, platform::gfx::Rect(20, 25, 70, 25));
}

TEST(Brushes, SolidPatternAndHatch) {
  using Kind = platform::gfx::RecordingContext::OpKind;
  platform::gfx::RecordingContext rec;
  tagPDPptFillFormat f{};
  f.kind = 1;
  // The second value is a transparency, so 0.25 becomes an alpha of 0.75 in the recorded fill.
  f.color = {0x0000FF, 0.25f};
  EXPECT_EQ(CPDGdiplusObjFactory::createGdiplusBrush(&rec, {0, 0}, {1, 1}, f, 0, {0, 0}, nullptr), 1);
  auto fills = rec.OpsOfKind(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].color, (platform::gfx::Color{1, 0, 0, 0.75}));
  f.kind = 7;
  f.hatch.style = 5;
  EXPECT_EQ(CPDGdiplusObjFactory::createGdiplusBrush(&rec, {0, 0}, {1, 1}, f, 0, {0, 0}, nullptr), 1);
  f.kind = 2;
  f.pattern.pattern = 99;  // no such cell: nothing filled
  EXPECT_EQ(CPDGdiplusObjFactory::createGdiplusBrush(&rec, {0, 0}, {1, 1}, f, 0, {0, 0}, nullptr), 1);
  fills = rec.OpsOfKind(Kind::kFillPath);
  // The recorder keeps everything since the start: fill 0 is the solid one and fill 1 the hatch.
  // The unknown pattern answered 1 without adding a third.
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_TRUE(fills[1].paint.fill_pattern);
  // Kinds that get no brush answer 0, which callers can tell apart from the 1 of the unknown
  // pattern.
  for (int32_t kind : {kPptNone, 0, 5, 8, 99}) {
    f.kind = kind;
    EXPECT_EQ(CPDGdiplusObjFactory::createGdiplusBrush(&rec, {0, 0}, {1, 1}, f, 0, {0, 0}, nullptr), 0) << kind;
  }
}

}  // namespace
}  // namespace GdiplusRender
