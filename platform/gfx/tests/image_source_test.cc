// Encoded images read frame by frame: a hand-written animated GIF, its
// delays as stored, disposal, and single-frame formats.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image_source.h"

namespace platform::gfx {
namespace {

using Pixel = Image::Pixel;

constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};

// A 1 x 1 image of palette index k (minimum code size 2, 3-bit codes):
// clear (4), k, end (5), packed from the low bit.
void AppendPixelImage(std::vector<uint8_t>& gif, int k, int left = 0) {
  const uint8_t image[] = {0x2C, uint8_t(left), 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
                           0x02, 0x02, uint8_t(0x44 | k << 3), 0x01, 0x00};
  gif.insert(gif.end(), std::begin(image), std::end(image));
}

void AppendControl(std::vector<uint8_t>& gif, int disposal, uint16_t delay) {
  const uint8_t control[] = {0x21, 0xF9, 0x04, uint8_t(disposal << 2), uint8_t(delay), uint8_t(delay >> 8),
                             0x00, 0x00};
  gif.insert(gif.end(), std::begin(control), std::end(control));
}

// A screen of width x 1 with the palette red, green, blue, white; one
// 1 x 1 image of index k per frame, each after a graphic control of the
// given delay (hundredths).
std::vector<uint8_t> AnimatedGif(int frames, uint16_t delay, int width = 1) {
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', uint8_t(width), 0x00, 0x01, 0x00,
                              0x81, 0x00, 0x00,  // global table of 4 colours
                              0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  for (int i = 0; i < frames; ++i) {
    AppendControl(gif, 0, delay);
    AppendPixelImage(gif, i % 4);
  }
  gif.push_back(0x3B);
  return gif;
}

TEST(ImageSource, AnimatedGifFramesAndDelay) {
  const std::vector<uint8_t> gif = AnimatedGif(4, 10);
  std::optional<ImageSource> source = ImageSource::FromData(gif);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->format(), Image::Format::kGif);
  ASSERT_EQ(source->FrameCount(), 4);
  EXPECT_DOUBLE_EQ(source->FrameDelay(0), 0.1);
  const Pixel expected[] = {kRed, kGreen, kBlue, kWhite};
  for (int i = 0; i < 4; ++i) {
    std::optional<Image> frame = source->Frame(i);
    ASSERT_TRUE(frame) << i;
    EXPECT_EQ(frame->PixelAt(0, 0), expected[i]) << i;
  }
  EXPECT_FALSE(source->Frame(4));
  EXPECT_FALSE(source->Frame(-1));
  EXPECT_EQ(source->FrameDelay(4), 0);
}

TEST(ImageSource, ZeroDelayStaysZero) {
  std::optional<ImageSource> source = ImageSource::FromData(AnimatedGif(1, 0));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->FrameCount(), 1);
  EXPECT_EQ(source->FrameDelay(0), 0);
}

// Frames compose on the screen: a second image at x = 1 keeps the first
// pixel unless the first frame's disposal clears it (2) or restores the
// screen (3, back to empty).
TEST(ImageSource, DisposalOfEarlierFrames) {
  struct Case {
    int disposal;
    Pixel left;
  } cases[] = {{0, kRed}, {1, kRed}, {2, Pixel{}}, {3, Pixel{}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> gif = AnimatedGif(0, 0, 2);
    gif.pop_back();
    AppendControl(gif, c.disposal, 5);
    AppendPixelImage(gif, 0, 0);
    AppendControl(gif, 0, 5);
    AppendPixelImage(gif, 2, 1);
    gif.push_back(0x3B);
    std::optional<ImageSource> source = ImageSource::FromData(gif);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->FrameCount(), 2);
    std::optional<Image> second = source->Frame(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->PixelAt(0, 0), c.left) << c.disposal;
    EXPECT_EQ(second->PixelAt(1, 0), kBlue) << c.disposal;
  }
}

TEST(ImageSource, TruncatedGifKeepsTheFramesBeforeTheCut) {
  std::vector<uint8_t> gif = AnimatedGif(3, 10);
  gif.resize(gif.size() - 10);  // into the third image
  std::optional<ImageSource> source = ImageSource::FromData(gif);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->FrameCount(), 2);
}

TEST(ImageSource, PngIsOneFrame) {
  Image img(2, 1);
  img.SetPixel(0, 0, kGreen);
  std::optional<std::vector<uint8_t>> png = img.EncodePng();
  ASSERT_TRUE(png);
  std::optional<ImageSource> source = ImageSource::FromData(*png);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->FrameCount(), 1);
  EXPECT_EQ(source->FrameDelay(0), 0);
  std::optional<Image> frame = source->Frame(0);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->PixelAt(0, 0), kGreen);
  EXPECT_FALSE(source->Frame(1));
}

TEST(ImageSource, RefusesWhatIsNoImage) {
  const std::vector<uint8_t> junk = {'G', 'I', 'F', 0x00};
  EXPECT_FALSE(ImageSource::FromData(junk));
  EXPECT_FALSE(ImageSource::FromData({}));
}

// A tiled image repeats from its rectangle over the whole clip.
TEST(ImageSource, TiledDrawingRepeatsOverTheClip) {
  Image cell(2, 1);
  cell.SetPixel(0, 0, kRed);
  cell.SetPixel(1, 0, kBlue);
  BitmapContext ctx(40, 10, BitmapContext::Origin::kTopLeft);
  ctx.ClipToRect(Rect(0, 0, 30, 10));
  ImageDraw how;
  how.tile = true;
  how.smooth = false;
  ctx.DrawImage(Rect(5, 0, 4, 10), RetainedImage(cell), how);
  const Image out = ctx.ToImage();
  EXPECT_EQ(out.PixelAt(5, 5), kRed);
  EXPECT_EQ(out.PixelAt(7, 5), kBlue);
  EXPECT_EQ(out.PixelAt(13, 5), kRed);   // two tiles on
  EXPECT_EQ(out.PixelAt(3, 5), kBlue);   // before the rectangle
  EXPECT_EQ(out.PixelAt(35, 5), Pixel{});  // outside the clip
}

}  // namespace
}  // namespace platform::gfx
