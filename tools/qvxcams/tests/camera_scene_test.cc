// The sample's camera pictures: the bar code reads back at both layer
// sizes, after scaling, noise and an H.264 round trip; a damaged code is
// refused; the flash and the mouth show; the mouth follows voice energy.
#include "tools/qvxcams/camera_scene.h"

#include <gtest/gtest.h>
#include <wels/codec_api.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "outside/cadexdec/tests/openh264_test_encoder.h"
#include "tools/qvxcams/tests/openh264_luma.h"

namespace {

using platform::gfx::Image;
using qvxcams::CameraFrame;
using qvxcams::FrameTime;
using qvxcams::kMaxFrameNumber;

constexpr Image::Pixel kWhite{255, 255, 255, 255};
constexpr Image::Pixel kBlack{0, 0, 0, 255};

Image Solid(int w, int h, Image::Pixel p) {
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.SetPixel(x, y, p);
  return out;
}

// Half size, each pixel the mean of a 2 x 2 block (how a lower spatial
// layer is made).
Image Halve(const Image& in) {
  Image out(in.width() / 2, in.height() / 2);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      int r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const auto p = in.PixelAt(2 * x + k % 2, 2 * y + k / 2);
        r += p.r, g += p.g, b += p.b;
      }
      out.SetPixel(x, y, {uint8_t(r / 4), uint8_t(g / 4), uint8_t(b / 4), 255});
    }
  return out;
}

TEST(FrameCodeTest, AHandMadeCodeReads) {
  // Frame 1 at 640 x 360 (cells of 12 pixels): 19 white cells, then the
  // number's last bit and the check 1011 (1 ^ 0xA) in the second row's
  // columns 7 to 11, black for 1.
  Image picture = Solid(640, 360, {40, 90, 40, 255});
  for (int y = 312; y < 360; ++y)
    for (int x = 0; x < 168; ++x) picture.SetPixel(x, y, kWhite);
  for (int column : {7, 8, 10, 11})
    for (int y = 336; y < 348; ++y)
      for (int x = 12 + 12 * column; x < 24 + 12 * column; ++x) picture.SetPixel(x, y, kBlack);
  EXPECT_EQ(qvxcams::ReadFrameCode(picture), 1u);

  // The drawing puts its cells where the hand did.
  const Image drawn = qvxcams::DrawCameraPicture(qvxcams::SampleCameras()[0], {1, 0, false}, 640, 360);
  for (int column = 0; column < 12; ++column)
    for (int row = 0; row < 2; ++row) {
      const bool black = row == 1 && (column == 7 || column == 8 || column == 10 || column == 11);
      EXPECT_EQ(drawn.PixelAt(18 + 12 * column, 330 + 12 * row), black ? kBlack : kWhite)
          << "column " << column << " row " << row;
    }
  const qvxcams::CodeArea area = qvxcams::FrameCodeArea(360);
  EXPECT_EQ(area.x, 0);
  EXPECT_EQ(area.y, 312);
  EXPECT_EQ(area.width, 168);
  EXPECT_EQ(area.height, 48);
}

TEST(FrameCodeTest, EveryCameraReadsBackAtBothLayerSizes) {
  const uint32_t numbers[] = {0, 1, 2, 7, 0x5A5A5, 0xA5A5A, 9000, kMaxFrameNumber - 1, kMaxFrameNumber};
  for (const auto& look : qvxcams::SampleCameras())
    for (uint32_t n : numbers)
      for (bool flash : {false, true})
        for (auto [w, h] : {std::pair{640, 360}, std::pair{320, 180}}) {
          const Image picture = qvxcams::DrawCameraPicture(look, {n, float(n % 3) / 2, flash}, w, h);
          ASSERT_EQ(picture.width(), w);
          EXPECT_EQ(qvxcams::ReadFrameCode(picture), n) << look.name << " " << n << " " << w << (flash ? " flash" : "");
          // The larger picture scaled down, as the lower layer sees it.
          if (w == 640) {
            EXPECT_EQ(qvxcams::ReadFrameCode(Halve(picture)), n) << look.name << " " << n << " halved";
          }
        }
}

TEST(FrameCodeTest, NoiseDoesNotChangeTheNumber) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-60, 60);
  for (uint32_t n : {3u, 4321u, 65535u}) {
    Image picture = qvxcams::DrawCameraPicture(qvxcams::SampleCameras()[1], {n, 0.5f, false}, 320, 180);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        auto p = picture.PixelAt(x, y);
        auto add = [&](uint8_t v) { return uint8_t(std::clamp(v + noise(random), 0, 255)); };
        picture.SetPixel(x, y, {add(p.r), add(p.g), add(p.b), 255});
      }
    EXPECT_EQ(qvxcams::ReadFrameCode(picture), n);
  }
}

TEST(FrameCodeTest, ADamagedOrMissingCodeIsRefused) {
  EXPECT_EQ(qvxcams::ReadFrameCode(Solid(640, 360, kWhite)), std::nullopt);
  EXPECT_EQ(qvxcams::ReadFrameCode(Solid(640, 360, kBlack)), std::nullopt);
  EXPECT_EQ(qvxcams::ReadFrameCode(Image(10, 10)), std::nullopt);
  EXPECT_EQ(qvxcams::ReadFrameCode(Image()), std::nullopt);
  // Any one cell flipped: the check catches it.
  const Image good = qvxcams::DrawCameraPicture(qvxcams::SampleCameras()[2], {0x12345, 0, false}, 640, 360);
  ASSERT_EQ(qvxcams::ReadFrameCode(good), 0x12345u);
  for (int i = 0; i < 24; ++i) {
    Image bad = good;
    const int x0 = 12 + 12 * (i % 12), y0 = 324 + 12 * (i / 12);
    const bool black = good.PixelAt(x0 + 6, y0 + 6) == kBlack;
    for (int y = y0; y < y0 + 12; ++y)
      for (int x = x0; x < x0 + 12; ++x) bad.SetPixel(x, y, black ? kWhite : kBlack);
    EXPECT_EQ(qvxcams::ReadFrameCode(bad), std::nullopt) << "cell " << i;
  }
}

TEST(CameraPictureTest, TheFlashIsWhiteOutsideTheCode) {
  const auto area = qvxcams::FrameCodeArea(360);
  for (uint32_t n : {0u, kMaxFrameNumber}) {
    const Image flash = qvxcams::DrawCameraPicture(qvxcams::SampleCameras()[0], {n, 1, true}, 640, 360);
    int other = 0;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 640; ++x)
        if ((x >= area.width || y < area.y) && !(flash.PixelAt(x, y) == kWhite)) ++other;
    EXPECT_EQ(other, 0) << n;
  }
  // An ordinary frame is dark on the whole.
  const Image frame = qvxcams::DrawCameraPicture(qvxcams::SampleCameras()[0], {0, 0, false}, 640, 360);
  long sum = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x) sum += frame.PixelAt(x, y).g;
  EXPECT_LT(sum / (640 * 360), 128);
}

// Pixels of the mouth's colour: dark red.
int MouthPixels(const Image& picture) {
  int n = 0;
  for (int y = picture.height() / 2; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const auto p = picture.PixelAt(x, y);
      if (p.r > 40 && p.r < 90 && p.g < 20 && p.b < 30) ++n;
    }
  return n;
}

TEST(CameraPictureTest, TheMouthOpensWithItsValueAndEachCameraDiffers) {
  const auto looks = qvxcams::SampleCameras();
  ASSERT_EQ(looks.size(), 3u);
  for (const auto& look : looks) {
    const int closed = MouthPixels(qvxcams::DrawCameraPicture(look, {10, 0, false}, 640, 360));
    const int half = MouthPixels(qvxcams::DrawCameraPicture(look, {10, 0.5f, false}, 640, 360));
    const int open = MouthPixels(qvxcams::DrawCameraPicture(look, {10, 1, false}, 640, 360));
    EXPECT_LT(closed * 4, half) << look.name;
    EXPECT_LT(half * 3 / 2, open) << look.name;
  }
  const Image ann = qvxcams::DrawCameraPicture(looks[0], {10, 0, false}, 640, 360);
  const Image bob = qvxcams::DrawCameraPicture(looks[1], {10, 0, false}, 640, 360);
  EXPECT_FALSE(std::equal(ann.pixels().begin(), ann.pixels().end(), bob.pixels().begin()));
  // The next frame moves.
  const Image next = qvxcams::DrawCameraPicture(looks[0], {11, 0, false}, 640, 360);
  EXPECT_FALSE(std::equal(ann.pixels().begin(), ann.pixels().end(), next.pixels().begin()));
}

TEST(CameraPictureTest, TheI420PlanesHoldTheCode) {
  const Image picture = qvxcams::DrawCameraPicture(qvxcams::SampleCameras()[1], {777, 0.3f, false}, 320, 180);
  const auto i420 = qvxcams::ToI420(picture);
  ASSERT_EQ(i420.size(), 320u * 180 * 3 / 2);
  // White and black in the limited range, grey chroma in the code's area.
  EXPECT_EQ(i420[179 * 320 + 0], 235);
  EXPECT_EQ(i420[size_t(320) * 180 + 89 * 160], 128);
  EXPECT_EQ(qvxcams::ReadFrameCode(qvxcams::LumaImage(i420, 320, 180)), 777u);
}

// Decodes each access unit with OpenH264; the pictures' luma as images.
std::vector<Image> DecodeAll(const std::vector<std::vector<uint8_t>>& units) {
  std::vector<Image> out;
  for (auto& picture : qvxcams_test::DecodeLuma(units))
    if (picture) out.push_back(std::move(*picture));
  return out;
}

TEST(CameraPictureTest, TheCodeSurvivesH264AtBothLayerSizes) {
  const auto look = qvxcams::SampleCameras()[2];
  for (auto [w, h, bitrate] : {std::tuple{640, 360, 300000}, std::tuple{320, 180, 100000}}) {
    cadex_testing::TestEncoder encoder(w, h, bitrate, 15);
    ASSERT_TRUE(encoder.ok());
    std::vector<std::vector<uint8_t>> units;
    constexpr uint32_t kFirst = 1000, kCount = 40;
    for (uint32_t n = kFirst; n < kFirst + kCount; ++n) {
      auto i420 = qvxcams::ToI420(qvxcams::DrawCameraPicture(look, {n, float(n % 5) / 4, n == kFirst + 20}, w, h));
      SFrameBSInfo info{};
      ASSERT_TRUE(encoder.Encode(i420, FrameTime(n), info));
      if (info.eFrameType != videoFrameTypeSkip) units.push_back(cadex_testing::AccessUnit(info));
    }
    const auto pictures = DecodeAll(units);
    ASSERT_EQ(pictures.size(), units.size());
    ASSERT_GE(pictures.size(), kCount / 2) << w;
    // Every picture decoded carries a number that was encoded, in order.
    std::optional<uint32_t> last;
    for (const Image& p : pictures) {
      const auto n = qvxcams::ReadFrameCode(p);
      ASSERT_TRUE(n.has_value()) << w;
      EXPECT_GE(*n, kFirst);
      EXPECT_LT(*n, kFirst + kCount);
      if (last) {
        EXPECT_GT(*n, *last);
      }
      last = n;
    }
  }
}

// silence_ms of silence, then a square wave of amplitude a (its RMS is a).
qvxcams::TimedVoice Square(uint32_t ms, int rate, int amplitude, uint32_t length_ms, uint32_t silence_ms = 0) {
  qvxcams::TimedVoice v{ms, rate, std::vector<int16_t>(size_t(uint64_t(silence_ms) * rate / 1000), 0)};
  for (uint32_t i = 0; i < uint64_t(length_ms) * rate / 1000; ++i) v.samples.push_back(int16_t(i % 2 ? amplitude : -amplitude));
  return v;
}

TEST(MouthTrackTest, TheMouthFollowsTheVoiceFrameByFrame) {
  // Frames start every 200 / 3 ms: 1000 ms is frame 15, 2000 ms frame 30.
  // 2150 lies halfway between the quiet and loud levels.
  const std::vector<qvxcams::TimedVoice> speech = {
      Square(1000, 16000, 2150, 400),        // frames 15..20 half open
      Square(2000, 12000, 4000, 133, 33),    // about half of frame 30, all of 31, about half of 32
      Square(3000, 8000, 4000, 200),         // another rate: frames 45..47 wide open
      Square(4000, 16000, 200, 200),         // under the quiet level
  };
  const auto mouth = qvxcams::MouthTrack(speech, 90);
  ASSERT_EQ(mouth.size(), 90u);
  const double half_window = (4000 / std::sqrt(2.0) - 300) / 3700;
  for (uint32_t f = 0; f < 90; ++f) {
    double expected = 0;
    if (f >= 15 && f <= 20) expected = 0.5;
    if (f == 30 || f == 32) expected = half_window;
    if (f == 31 || (f >= 45 && f <= 47)) expected = 1;
    EXPECT_NEAR(mouth[f], expected, 0.01) << "frame " << f;
  }
  EXPECT_TRUE(qvxcams::MouthTrack({}, 3) == std::vector<float>(3, 0));
  // What lies past the last frame is dropped.
  EXPECT_EQ(qvxcams::MouthTrack(speech, 20).size(), 20u);
  EXPECT_EQ(qvxcams::FrameAt(999), 14u);
  EXPECT_EQ(qvxcams::FrameAt(1000), 15u);
  EXPECT_EQ(FrameTime(15), 1000u);
  EXPECT_EQ(FrameTime(1), 66u);
}

}  // namespace
