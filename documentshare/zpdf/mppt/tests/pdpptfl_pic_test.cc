#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "documentshare/image/img_effect.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Image;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

uint32_t g_ticks = 0;
uint32_t Ticks() { return g_ticks; }

// A picture of w x h pixels, the top half red and the bottom half blue,
// encoded in the format.
std::vector<uint8_t> Encoded(Image::Format format, int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      img.SetPixel(x, y, y < h / 2 ? Image::Pixel{255, 0, 0, 255} : Image::Pixel{0, 0, 255, 255});
    }
  }
  std::optional<std::vector<uint8_t>> out;
  if (format == Image::Format::kPng) out = img.EncodePng();
  if (format == Image::Format::kJpeg) out = img.EncodeJpeg();
  if (format == Image::Format::kGif) out = img.EncodeGif();
  return out.value_or(std::vector<uint8_t>{});
}

// An animated GIF of five 1 x 1 frames; frame i shows palette entry i,
// entry i being (40 i, 0, 0).
std::vector<uint8_t> FiveFrameGif() {
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x82, 0, 0};
  for (int i = 0; i < 8; ++i) {
    g.push_back(static_cast<uint8_t>(40 * i));
    g.push_back(0);
    g.push_back(0);
  }
  for (int i = 0; i < 5; ++i) {
    const uint8_t frame[] = {0x21, 0xF9, 0x04, 0x04, 10, 0, 0, 0,          // no disposal, 0.1 s
                             0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,              // 1 x 1 at (0, 0)
                             0x03, 0x02, static_cast<uint8_t>(0x08 | i << 4), 0x09, 0x00};  // clear, i, end
    g.insert(g.end(), std::begin(frame), std::end(frame));
  }
  g.push_back(0x3B);
  return g;
}

class PictureTest : public ::testing::Test {
 protected:
  PictureTest() : gc_(&rec_, PDFloatRect{0, 0, 1000, 1000}, 0) {
    gc_.SetMapMode(GraphicContext::kMapPixels);
    SetPptTickSource(&Ticks);
  }
  void TearDown() override {
    SetPptTickSource(nullptr);
    DvSetCurrentGC(nullptr);
  }
  tagPDPptXMLPicFill Fill(std::vector<uint8_t>& bytes, int kind) {
    tagPDPptXMLPicFill f{};
    f.picture.dataKind = kind;
    f.picture.data = bytes.data();
    f.picture.dataSize = static_cast<uint32_t>(bytes.size());
    f.brightness = 50;
    f.contrast = 50;
    f.mode = 1;
    return f;
  }
  RecordingContext rec_;
  GraphicContext gc_;
  PDMutablePath region_;
};

TEST_F(PictureTest, EveryFormatStretchesIntoTheInsetRectangle) {
  const struct {
    Image::Format format;
    int kind;
  } formats[] = {{Image::Format::kPng, kPptImageFile}, {Image::Format::kJpeg, kPptJpeg}, {Image::Format::kGif, kPptGif}};
  for (const auto& fmt : formats) {
    std::vector<uint8_t> bytes = Encoded(fmt.format, 8, 4);
    ASSERT_FALSE(bytes.empty());
    tagPDPptXMLPicFill f = Fill(bytes, fmt.kind);
    rec_.Clear();
    ASSERT_EQ(FillPicture(&gc_, &region_, {100, 50}, {200, 80}, 0, {0, 0}, &f), 1);
    auto images = rec_.OpsOfKind(Kind::kDrawImage);
    ASSERT_EQ(images.size(), 1u) << fmt.kind;
    EXPECT_EQ(images[0].rect, platform::gfx::Rect(100, 50, 200, 80));
    EXPECT_EQ(images[0].image_width, 8);
    // Insets 25 and 25: the middle half of the width.
    f.fillRect = {25, 25, 0, 0};
    rec_.Clear();
    ASSERT_EQ(FillPicture(&gc_, &region_, {100, 50}, {200, 80}, 0, {0, 0}, &f), 1);
    images = rec_.OpsOfKind(Kind::kDrawImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, platform::gfx::Rect(150, 50, 100, 80)) << fmt.kind;
  }
}

TEST_F(PictureTest, InsetsOfOneHundredAndOverlaps) {
  std::vector<uint8_t> bytes = Encoded(Image::Format::kPng, 4, 4);
  const struct {
    tagPDPptFillRect insets;
    platform::gfx::Rect rect;
  } cases[] = {
      {{0, 100, 0, 100}, {0, 0, 100, 100}},  // 100 on the far sides counts as 0
      {{30, 90, 0, 0}, {10, 0, 20, 100}},     // overlapping insets
  };
  for (const auto& c : cases) {
    tagPDPptXMLPicFill f = Fill(bytes, kPptImageFile);
    f.fillRect = c.insets;
    rec_.Clear();
    ASSERT_EQ(FillPicture(&gc_, &region_, {0, 0}, {100, 100}, 0, {0, 0}, &f), 1);
    const auto images = rec_.OpsOfKind(Kind::kDrawImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, c.rect);
  }
}

TEST_F(PictureTest, BottomCropKeepsTheTop) {
  BitmapContext bitmap(8, 8, BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 8, 8}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  std::vector<uint8_t> bytes = Encoded(Image::Format::kPng, 4, 4);
  tagPDPptXMLPicFill f = Fill(bytes, kPptImageFile);
  f.crop = {0, 0, 0, 50};  // left, right, top, bottom
  bitmap.AddRect({0, 0, 8, 8});
  ASSERT_EQ(FillPicture(&gc, &region_, {0, 0}, {8, 8}, 0, {0, 0}, &f), 1);
  const Image img = bitmap.ToImage();
  // Only the red top half is left, stretched over the box.
  EXPECT_EQ(img.PixelAt(4, 7), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(img.PixelAt(4, 0), (Image::Pixel{255, 0, 0, 255}));
}

TEST_F(PictureTest, AnimatedGifShowsTheFrameOfTheClock) {
  std::vector<uint8_t> bytes = FiveFrameGif();
  const struct {
    uint32_t elapsed;
    uint8_t red;
  } cases[] = {{2300, 0}, {2302, 80}, {2304, 160}};
  for (const auto& c : cases) {
    g_ticks = 100000;
    tagPDPptXMLPicFill f = Fill(bytes, kPptGif);
    f.startTime = g_ticks - c.elapsed;
    Image frame;
    ASSERT_TRUE(DecodePptPicture(f.picture, f.startTime, &frame)) << c.elapsed;
    EXPECT_EQ(frame.PixelAt(0, 0), (Image::Pixel{c.red, 0, 0, 255})) << c.elapsed;
  }
  // A start in the future: the last frame but one.
  tagPDPptPicture p{{}, 1, 1, 32, kPptGif, static_cast<uint32_t>(bytes.size()), bytes.data()};
  Image frame;
  ASSERT_TRUE(DecodePptPicture(p, g_ticks + 7, &frame));
  EXPECT_EQ(frame.PixelAt(0, 0).r, 120);
}

TEST_F(PictureTest, OtherKindsAndBrokenBytesAreNotDrawn) {
  std::vector<uint8_t> png = Encoded(Image::Format::kPng, 4, 4);
  for (int kind : {0, 54, 58, int(kPptJpeg)}) {
    tagPDPptXMLPicFill f = Fill(png, kind);
    rec_.Clear();
    EXPECT_EQ(FillPicture(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &f), 1) << kind;
    EXPECT_TRUE(rec_.OpsOfKind(Kind::kDrawImage).empty()) << kind;
  }
  std::vector<uint8_t> cut(png.begin(), png.begin() + 20);
  tagPDPptXMLPicFill f = Fill(cut, kPptImageFile);
  EXPECT_EQ(FillPicture(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &f), 1);
  f.picture.data = nullptr;
  EXPECT_EQ(FillPicture(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &f), 0);
  EXPECT_EQ(FillPicture(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, nullptr), 0);
  // Tiles draw nothing.
  f = Fill(png, kPptImageFile);
  f.mode = 0;
  rec_.Clear();
  EXPECT_EQ(FillPicture(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &f), 1);
  EXPECT_TRUE(rec_.OpsOfKind(Kind::kDrawImage).empty());
}

TEST(PictureEffects, ExactBytes) {
  // Pixels: (0x80, 0x7F, 0x7F), (0x7F, 0x7F, 0x7F), (10, 200, 30), (255, 255, 255).
  const std::vector<uint8_t> in = {0x80, 0x7F, 0x7F, 9, 0x7F, 0x7F, 0x7F, 9, 10, 200, 30, 9, 255, 255, 255, 9};
  const PDBitmapInfo info{4, 1, 32};
  const struct {
    EffectType effect;
    unsigned long c1, c2;
    std::vector<uint8_t> out;
  } cases[] = {
      {effectBlackWhite, 0, 0, {255, 255, 255, 9, 0, 0, 0, 9, 0, 0, 0, 9, 255, 255, 255, 9}},
      // Grey 0.306 r + 0.601 g + 0.117 b truncated: 130.35, 130.05, 126.77, 261 clamped.
      {effectGrayscale, 0, 0, {130, 130, 130, 9, 130, 130, 130, 9, 126, 126, 126, 9, 255, 255, 255, 9}},
      // Duotone from (0, 0, 0) to (255, 255, 255) is grey.
      {effectDuotone, 0x000000, 0xFFFFFF, {130, 130, 130, 9, 130, 130, 130, 9, 126, 126, 126, 9, 255, 255, 255, 9}},
      // From (200, 0, 100) to (0, 255, 100): red falls in unsigned steps
      // ((2^32 - 200 g) / 255 + 200, low byte), green rises.
      {effectDuotone, 0x6400C8, 0x64FF00, {99, 130, 100, 9, 99, 130, 100, 9, 102, 126, 100, 9, 1, 255, 100, 9}},
      {effectLevels, 106, 0, {234, 233, 233, 9, 233, 233, 233, 9, 116, 255, 136, 9, 255, 255, 255, 9}},
      {effectLevels, static_cast<unsigned long>(uint32_t(-20)), 0,
       {108, 107, 107, 9, 107, 107, 107, 9, 0, 180, 10, 9, 235, 235, 235, 9}},
      {static_cast<EffectType>(9), 0, 0, in},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> px = in;
    ASSERT_TRUE(ProcessBitmap(&info, px.data(), c.effect, c.c1, c.c2));
    EXPECT_EQ(px, c.out) << int(c.effect);
  }
  EXPECT_FALSE(ProcessBitmap(nullptr, nullptr, effectBlackWhite, 0, 0));
}

TEST(PictureEffects, GreyIsTheTruncatedDoubleSumForEveryColourNearAWholeNumber) {
  // Every colour whose weighted sum lands on or next to a whole number
  // (where rounding could differ), and a spread of the others.
  std::vector<uint8_t> px;
  for (uint32_t r = 0; r < 256; ++r)
    for (uint32_t g = 0; g < 256; ++g)
      for (uint32_t b = 0; b < 256; ++b) {
        const uint32_t rest = (306 * r + 601 * g + 117 * b) % 1000;
        if (rest <= 1 || rest == 999 || (r * 65536 + g * 256 + b) % 101 == 0)
          px.insert(px.end(), {uint8_t(r), uint8_t(g), uint8_t(b), 0});
      }
  const std::vector<uint8_t> in = px;
  const PDBitmapInfo info{uint32_t(px.size() / 4), 1, 32};
  ASSERT_TRUE(ProcessBitmap(&info, px.data(), effectGrayscale, 0, 0));
  size_t wrong = 0;
  for (size_t i = 0; i < in.size(); i += 4) {
    const double sum = in[i] * 0.306 + in[i + 1] * 0.601 + in[i + 2] * 0.117;
    const uint8_t want = static_cast<uint8_t>(std::clamp(sum, 0.0, 255.0));
    if (px[i] != want || px[i + 1] != want || px[i + 2] != want) ++wrong;
  }
  EXPECT_EQ(wrong, 0u) << "of " << in.size() / 4;
}

TEST(PictureEffects, TransparencyScalesThePicturesAlpha) {
  Image red(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) red.SetPixel(x, y, {255, 0, 0, 255});
  std::vector<uint8_t> bytes = red.EncodePng().value();
  // Percent clear, and the red over white that shows.
  const struct {
    uint8_t transparency;
    int green;
  } cases[] = {{0, 0}, {1, 0}, {50, 128}, {75, 191}, {100, 255}};
  for (const auto& c : cases) {
    BitmapContext bitmap(4, 4, BitmapContext::Origin::kTopLeft);
    bitmap.SetFillColor({255, 255, 255, 255});
    bitmap.FillRect({0, 0, 4, 4});
    GraphicContext gc(&bitmap, PDFloatRect{0, 0, 4, 4}, 0);
    gc.SetMapMode(GraphicContext::kMapPixels);
    PDMutablePath region;
    tagPDPptXMLPicFill f{};
    f.picture = {{}, 4, 4, 32, kPptImageFile, static_cast<uint32_t>(bytes.size()), bytes.data()};
    f.brightness = 50;
    f.contrast = 50;
    f.mode = 1;
    f.transparency = c.transparency;
    bitmap.AddRect({0, 0, 4, 4});
    ASSERT_EQ(FillPicture(&gc, &region, {0, 0}, {4, 4}, 0, {0, 0}, &f), 1);
    const Image::Pixel p = bitmap.ToImage().PixelAt(2, 2);
    EXPECT_EQ(p.r, 255) << int(c.transparency);
    EXPECT_NEAR(p.g, c.green, 1) << int(c.transparency);
    EXPECT_NEAR(p.b, c.green, 1) << int(c.transparency);
    // The caller's alpha is back once the fill is done.
    bitmap.SetFillColor({0, 0, 255, 255});
    bitmap.FillRect({0, 0, 1, 1});
    EXPECT_EQ(bitmap.ToImage().PixelAt(0, 0), (Image::Pixel{0, 0, 255, 255})) << int(c.transparency);
    DvSetCurrentGC(nullptr);
  }
}

// A 4 x 4 picture of one colour, as PNG bytes.
std::vector<uint8_t> OneColourPng(Image::Pixel colour) {
  Image img(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) img.SetPixel(x, y, colour);
  return img.EncodePng().value();
}

TEST(PictureEffects, BrightnessWithContrastShiftsEveryByte) {
  // The first stage, on the picture's pixels: the effect, then a brightness
  // with a contrast above 50 shifted by trunc(b x 255 / (1 + c)).
  std::vector<uint8_t> bytes = OneColourPng({100, 150, 200, 255});
  const struct {
    int8_t brightness, contrast;
    uint8_t effect;
    bool shifted;
    Image::Pixel out;
  } cases[] = {
      {75, 60, 0, true, {206, 255, 255, 255}},
      {75, 50, 0, false, {100, 150, 200, 255}},
      {50, 50, 0, false, {100, 150, 200, 255}},
      // A lowered contrast takes no shift here.
      {75, 40, 0, false, {100, 150, 200, 255}},
      // Brightness 25: trunc(-0.5 x 255 / 1.2) = -106, clamped at 0.
      {25, 60, 0, true, {0, 44, 94, 255}},
      // The effect first, then the shift: grey 144 from black to white, + 106.
      {75, 60, 4, true, {250, 250, 250, 255}},
      // Black (0x6496C8 is not above 0x7F7F7F), + 106.
      {75, 60, 3, true, {106, 106, 106, 255}},
      {50, 50, 2, false, {144, 144, 144, 255}},
  };
  for (const auto& c : cases) {
    tagPDPptXMLPicFill f{};
    f.picture = {{}, 4, 4, 32, kPptImageFile, static_cast<uint32_t>(bytes.size()), bytes.data()};
    f.brightness = c.brightness;
    f.contrast = c.contrast;
    f.effect = c.effect;
    f.effectData.duotone[0] = 0x000000;
    f.effectData.duotone[1] = 0xFFFFFF;
    Image picture;
    ASSERT_TRUE(DecodePptPicture(f.picture, 0, &picture));
    EXPECT_EQ(ApplyPictureFillEffects(f, &picture), c.shifted) << int(c.brightness) << "/" << int(c.contrast);
    EXPECT_EQ(picture.PixelAt(2, 2), c.out) << int(c.brightness) << "/" << int(c.contrast);
  }
}

TEST(PictureEffects, ContrastTurnsTheColoursAboutTheMidPoint) {
  // What is drawn: after the first stage, each channel v (0..1) goes to
  // t x v + o with t = tan(45 degrees x (1 + c)) and o = b' + 0.5 x (1 - t),
  // b' being 0 after a shift, b / (1 - c) for a lowered contrast, else b;
  // nearest byte, clamped. Worked by hand for (100, 150, 200):
  std::vector<uint8_t> bytes = OneColourPng({100, 150, 200, 255});
  const struct {
    int8_t brightness, contrast;
    uint8_t effect;
    Image::Pixel out;
  } cases[] = {
      // c = 0, t = 1: the brightness alone, + 0.4 x 255 = 102.
      {70, 50, 0, {202, 252, 255, 255}},
      // c = 0.2, t = tan 54 = 1.37638, o = -0.18819 (-47.99 a byte):
      // 137.64 - 47.99, 206.46 - 47.99, 275.28 - 47.99.
      {50, 60, 0, {90, 158, 227, 255}},
      // Shifted to (206, 255, 255) first, then only the contrast.
      {75, 60, 0, {236, 255, 255, 255}},
      // Shifted down to (0, 44, 94), then 1.37638 v - 47.99.
      {25, 60, 0, {0, 13, 81, 255}},
      // c = -0.2, t = tan 36 = 0.72654, o = 0.13673 (34.87 a byte).
      {50, 40, 0, {108, 144, 180, 255}},
      // b = 0.4 over 1.2: o = 0.33333 + 0.13673 (119.87 a byte).
      {70, 40, 0, {193, 229, 255, 255}},
      // c = -0.1, t = tan 40.5 = 0.85408, b = -0.4 / 1.1: o = -0.29068.
      {30, 45, 0, {11, 54, 97, 255}},
      // Contrast 100 is kept at 0.999: below the mid-point black, above white.
      {50, 100, 0, {0, 255, 255, 255}},
      {50, 50, 0, {100, 150, 200, 255}},
      // Grey 144 from the effect; c = 0 and b = 0 leave it.
      {50, 50, 2, {144, 144, 144, 255}},
      // The effect first: grey 144, then 1.37638 x 144 - 47.99.
      {50, 60, 2, {150, 150, 150, 255}},
      // Black from the effect, then 0.72654 x 0 + 34.87.
      {50, 40, 3, {35, 35, 35, 255}},
      // Grey 144 from (200, 0, 100) to (0, 255, 100) is (88, 144, 100), each
      // channel then through 1.37638 v - 47.99.
      {50, 60, 4, {73, 150, 90, 255}},
  };
  for (const auto& c : cases) {
    BitmapContext bitmap(4, 4, BitmapContext::Origin::kTopLeft);
    GraphicContext gc(&bitmap, PDFloatRect{0, 0, 4, 4}, 0);
    gc.SetMapMode(GraphicContext::kMapPixels);
    PDMutablePath region;
    tagPDPptXMLPicFill f{};
    f.picture = {{}, 4, 4, 32, kPptImageFile, static_cast<uint32_t>(bytes.size()), bytes.data()};
    f.brightness = c.brightness;
    f.contrast = c.contrast;
    f.mode = 1;
    f.effect = c.effect;
    f.effectData.duotone[0] = 0x6400C8;
    f.effectData.duotone[1] = 0x64FF00;
    bitmap.AddRect({0, 0, 4, 4});
    ASSERT_EQ(FillPicture(&gc, &region, {0, 0}, {4, 4}, 0, {0, 0}, &f), 1);
    EXPECT_EQ(bitmap.ToImage().PixelAt(2, 2), c.out) << int(c.brightness) << "/" << int(c.contrast);
    DvSetCurrentGC(nullptr);
  }
}

TEST(PictureEffects, TheMatrixWorksOnColoursNotOnPremultipliedBytes) {
  // Offset 0.25 (63.75 a byte) at scale 1: an opaque 100 becomes 164; a
  // half-covered pixel of colour 100 (50 premultiplied) becomes
  // colour 164 (82 premultiplied), not 50 + 64; a clear pixel stays clear.
  Image img(3, 1);
  uint8_t* p = img.pixels().data();
  const uint8_t in[] = {100, 100, 100, 255, 50, 50, 50, 128, 0, 0, 0, 0};
  std::memcpy(p, in, sizeof in);
  ApplyPictureColourMatrix({1.0f, 0.25f}, &img);
  const std::vector<uint8_t> out(p, p + 12);
  EXPECT_EQ(out, (std::vector<uint8_t>{164, 164, 164, 255, 82, 82, 82, 128, 0, 0, 0, 0}));
}

TEST(PictureColours, Resampling) {
  const unsigned long four[] = {10, 11, 12, 13};
  const unsigned long eight[] = {0, 1, 2, 3, 4, 5, 6, 7};
  const struct {
    const unsigned long* in;
    long count, newCount;
    std::vector<unsigned long> out;
  } cases[] = {
      {four, 4, 8, {10, 10, 11, 11, 12, 12, 13, 13}},
      {eight, 8, 3, {0, 2, 7}},
      {four, 4, 4, {10, 11, 12, 13}},
  };
  for (const auto& c : cases) {
    unsigned long* out = nullptr;
    ASSERT_EQ(MatchingFillColors(c.in, &out, c.count, c.newCount), 1);
    EXPECT_EQ(std::vector<unsigned long>(out, out + c.newCount), c.out);
    PDFreeMem(out);
  }
  unsigned long* out = nullptr;
  EXPECT_EQ(MatchingFillColors(four, &out, 4, 0), 0);  // nothing to write
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(MatchingFillColors(nullptr, &out, 4, 2), 0);
  unsigned long held = 0;
  out = &held;
  EXPECT_EQ(MatchingFillColors(four, &out, 4, 2), 0);
  EXPECT_EQ(out, &held);
}

TEST(SolidPicture, RefusesWhatItCannotRead) {
  RecordingContext rec;
  GraphicContext gc(&rec, PDFloatRect{0, 0, 100, 100}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  PDMutablePath region;
  std::vector<uint8_t> rows(4 * 4 * 4, 0x80);
  tagPDPptPicture pic{{}, 4, 4, 8, 0, static_cast<uint32_t>(rows.size()), rows.data()};
  tagPDPptPictureParam param{1, 0.5f, 0.5f, 0, 0, 0, 0, 1, 0, 1};
  // Eight bits a pixel and no palette.
  EXPECT_EQ(FillSolidPicture(&gc, &region, {0, 0}, {8, 8}, 0, {0, 0}, &pic, &param), 0);
  // Rows that do not fit the data.
  pic.bitDepth = 32;
  pic.dataSize = 63;
  EXPECT_EQ(FillSolidPicture(&gc, &region, {0, 0}, {8, 8}, 0, {0, 0}, &pic, &param), 0);
  EXPECT_TRUE(rec.OpsOfKind(Kind::kDrawImage).empty());
  pic.dataSize = 64;
  EXPECT_EQ(FillSolidPicture(&gc, &region, {0, 0}, {8, 8}, 0, {0, 0}, &pic, &param), 1);
  const auto images = rec.OpsOfKind(Kind::kDrawImage);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].rect, platform::gfx::Rect(0, 0, 8, 8));
  EXPECT_EQ(images[0].image_width, 8);
  EXPECT_EQ(FillSolidPicture(&gc, &region, {0, 0}, {8, 8}, 0, {0, 0}, &pic, nullptr), 0);
  DvSetCurrentGC(nullptr);
}

TEST(SolidPicture, CompressedPicturesAreDecodedFirst) {
  // Red over blue, as JPEG, PNG and GIF; each drawn over the 8 x 8 box.
  struct Case {
    Image::Format format;
    int32_t kind;
  };
  const Case cases[] = {{Image::Format::kJpeg, kPptJpeg}, {Image::Format::kPng, kPptImageFile},
                        {Image::Format::kGif, kPptGif}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Encoded(c.format, 4, 4);
    ASSERT_FALSE(bytes.empty());
    BitmapContext bitmap(8, 8, BitmapContext::Origin::kTopLeft);
    GraphicContext gc(&bitmap, PDFloatRect{0, 0, 8, 8}, 0);
    gc.SetMapMode(GraphicContext::kMapPixels);
    PDMutablePath region;
    // The sides and bit count of the record are the stored bitmap's; a
    // compressed picture brings its own.
    tagPDPptPicture pic{{}, 1, 1, 8, c.kind, static_cast<uint32_t>(bytes.size()), bytes.data()};
    tagPDPptPictureParam param{1, 0.5f, 0.5f, 0, 0, 0, 0, 1, 0, 1};
    bitmap.AddRect({0, 0, 8, 8});
    ASSERT_EQ(FillSolidPicture(&gc, &region, {0, 0}, {8, 8}, 0, {0, 0}, &pic, &param), 1) << c.kind;
    const Image img = bitmap.ToImage();
    const Image::Pixel top = img.PixelAt(4, 1), bottom = img.PixelAt(4, 6);
    EXPECT_GT(top.r, 200) << c.kind;
    EXPECT_LT(top.b, 60) << c.kind;
    EXPECT_LT(bottom.r, 60) << c.kind;
    EXPECT_GT(bottom.b, 200) << c.kind;
    DvSetCurrentGC(nullptr);
  }
  // A box turned upside down shows the picture upside down.
  std::vector<uint8_t> png = Encoded(Image::Format::kPng, 4, 4);
  BitmapContext bitmap(8, 8, BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 8, 8}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  PDMutablePath region;
  tagPDPptPicture pic{{}, 4, 4, 32, kPptImageFile, static_cast<uint32_t>(png.size()), png.data()};
  tagPDPptPictureParam param{1, 0.5f, 0.5f, 0, 0, 0, 0, 1, 0, 1};
  bitmap.AddRect({0, 0, 8, 8});
  ASSERT_EQ(FillSolidPicture(&gc, &region, {0, 8}, {8, -8}, 0, {0, 0}, &pic, &param), 1);
  EXPECT_EQ(bitmap.ToImage().PixelAt(4, 1), (Image::Pixel{0, 0, 255, 255}));
  EXPECT_EQ(bitmap.ToImage().PixelAt(4, 6), (Image::Pixel{255, 0, 0, 255}));
  // Bytes that do not decode draw nothing.
  png.resize(20);
  pic.dataSize = 20;
  EXPECT_EQ(FillSolidPicture(&gc, &region, {0, 0}, {8, 8}, 0, {0, 0}, &pic, &param), 0);
  DvSetCurrentGC(nullptr);
}

}  // namespace
}  // namespace pdpptwin
