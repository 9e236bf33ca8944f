// The instance object: the key-frame waits of the RTP road, the frame
// queue and its drawing tick, engine pictures, the view, and a clip
// encoded here with OpenH264 played through the controller.
#include <gtest/gtest.h>
#include <wels/codec_api.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "mediachannels/video/mm_video_play.h"
#include "mediachannels/video/tests/video_test_support.h"
#include "mediachannels/video/video_bundle_util.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/bundle.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "video/SvcClientEngine/vlx_video_sample.h"

namespace {

using namespace video_test;

class TraceLines {
 public:
  TraceLines() {
    set_external_trace_mask(2);
    util_set_trace_capture_for_testing([this](int, std::string_view line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~TraceLines() { util_set_trace_capture_for_testing({}); }
  int Count(const std::string& part) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& l : lines_) n += l.find(part) != std::string::npos;
    return n;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Answers every frame with a 64 x 48 picture of its first byte.
class ScriptedDecoder : public ICadexDecoder {
 public:
  int32_t Initialize(SvcDecodeParam*, int32_t) override { return 0; }
  int32_t Uninitialize() override { return 0; }
  int32_t Placeholder2() override { return 0; }
  int32_t DecodeFrame(const unsigned char*, int32_t, unsigned char**, SvcDecodeOutputInfo*) override { return 1; }
  int32_t DecodeFrameToBuffer(const unsigned char* src, int32_t length, unsigned char* dst, int32_t,
                              int32_t* capacity, int32_t* width, int32_t* height, int32_t*) override {
    ++decoded;
    if (length <= 0 || *capacity < 64 * 48 * 3) return 7;
    std::memset(dst, src[0], 64 * 48 * 3);
    *capacity = 64 * 48 * 3;
    *width = 64;
    *height = 48;
    return 0;
  }
  int32_t SetOption(int32_t, void*) override { return 0; }
  int32_t GetOption(int32_t, void*) override { return 0; }
  int decoded = 0;
};

// The decoder road without a decoder bundle next to the plug-in.
class NoDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("qvxvideo_empty_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    SetModuleFolderForTesting(folder.string());
    play.Create(nullptr);
  }
  void TearDown() override {
    play.CleanUp();
    SetModuleFolderForTesting("");
    std::filesystem::remove_all(folder);
  }
  void Frame(uint8_t e0, uint8_t e1) {
    Bytes p = RtpPacket(1, 1, e0, e1, {0x65, 0x88});
    CRTPPacket packet(p.data(), static_cast<int>(p.size()));
    play.ShowIncomingFrame(packet);
  }
  std::filesystem::path folder;
  CMmVideoPlay play;
};

constexpr uint8_t kW = 0x04, kH = 0x03;     // 64 x 48
constexpr uint8_t kSps = 0x80, kIdr = 0x40;  // e0 bit 7, e1 bit 6

TEST_F(NoDecoderTest, WithoutADecoderFramesAreDroppedAfterTheirChecks) {
  EXPECT_FALSE(play.HasDecoder());
  play.SetPlayDataType(kVideoTypeBeforeT27);
  Frame(kW, kH | kIdr);
  EXPECT_FALSE(play.WaitingForKeyFrame());
  EXPECT_EQ(play.QueuedFrames(), 0u);
}

TEST_F(NoDecoderTest, SpsThenIdrEndsTheWait) {
  TraceLines trace;
  ScriptedDecoder decoder;
  play.SetDecoderForTesting(&decoder);
  play.SetPlayDataType(kVideoTypeT27);
  struct Step {
    uint8_t e0, e1;
    bool waiting;
  } const steps[] = {
      {kW, kH, true},               // no SPS: dropped
      {kW, kH | kIdr, true},        // an IDR before its SPS: dropped
      {kW | kSps, kH, true},        // SPS
      {kW, kH, true},               // not the IDR: the wait starts over
      {kW | kSps, kH, true},        // SPS again
      {kW, kH | kIdr, false},       // IDR: done
      {kW, kH, false},              // plain frames go on
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    Frame(steps[i].e0, steps[i].e1);
    EXPECT_EQ(play.WaitingForKeyFrame(), steps[i].waiting) << i;
  }
  EXPECT_EQ(trace.Count("Waiting for SPS frame"), 3);
  EXPECT_EQ(trace.Count("Wait IDR frame failed"), 1);
  // The two SPS frames, the IDR and the frame after it reach the decoder.
  EXPECT_EQ(decoder.decoded, 4);
  EXPECT_EQ(play.QueuedFrames(), 4u);
}

TEST_F(NoDecoderTest, AFrameSizeChangeRestartsTheWait) {
  ScriptedDecoder decoder;
  play.SetDecoderForTesting(&decoder);
  play.SetPlayDataType(kVideoTypeBeforeT27);
  Frame(kW, kH);
  EXPECT_TRUE(play.WaitingForKeyFrame());
  Frame(kW, kH | kIdr);
  EXPECT_FALSE(play.WaitingForKeyFrame());
  Frame(kW, kH);
  EXPECT_FALSE(play.WaitingForKeyFrame());
  Frame(kW + 1, kH);  // 80 x 48, no key bit
  EXPECT_TRUE(play.WaitingForKeyFrame());
  Frame(kW + 1, kH | kIdr);
  EXPECT_FALSE(play.WaitingForKeyFrame());
  Frame(kW + 1, kH);
  EXPECT_FALSE(play.WaitingForKeyFrame());
  EXPECT_EQ(decoder.decoded, 4);
}

class WithViewTest : public ::testing::Test {
 protected:
  void SetUp() override { play.Create(&parent); }
  Bytes Picture(uint8_t value, int w = 4, int h = 2) { return Bytes(size_t(w * h * 3), value); }

  platform::ui::View parent{platform::gfx::Rect(0, 0, 64, 48)};
  CMmVideoPlay play;
};

TEST_F(WithViewTest, TheQueueKeepsThe36NewestAndTheTickDrawsTheNewest) {
  TraceLines trace;
  for (int i = 0; i < 40; ++i) {
    const Bytes p = Picture(static_cast<uint8_t>(i));
    ASSERT_EQ(play.AddFrameData(p.data(), static_cast<int>(p.size()), 4, 2), 0);
  }
  EXPECT_EQ(play.QueuedFrames(), kFrameQueueLimit);
  EXPECT_EQ(trace.Count("Data buffer arrive at limit"), 4);
  play.SetPlayReady(true);
  play.VideoPlayBack();
  EXPECT_EQ(play.QueuedFrames(), 0u);
  EXPECT_EQ(play.DisplayWidth(), 4u);
  EXPECT_EQ(play.DisplayBuffer()[0], 39);
  const auto image = play.View()->CreateImageFromRGBData();
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.PixelAt(3, 1).g, 39);
}

// The playback tick runs only while pictures wait: a channel with nothing
// to draw does not wake.
TEST(VideoPlayTimerTest, TheTickRunsOnlyWhilePicturesWait) {
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  {
    platform::ui::View parent{platform::gfx::Rect(0, 0, 64, 48)};
    CMmVideoPlay play;
    play.Create(&parent);
    play.SetPlayReady(true);
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(play.IsPlaybackTimerActive());
    const Bytes p(24, 7);
    ASSERT_EQ(play.AddFrameData(p.data(), 24, 4, 2), 0);
    ASSERT_EQ(play.AddFrameData(p.data(), 24, 4, 2), 0);
    platform::RunLoop::Current().RunUntilIdle();
    EXPECT_TRUE(play.IsPlaybackTimerActive());
    EXPECT_EQ(play.DisplayWidth(), 0u);
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(40));
    EXPECT_EQ(play.DisplayWidth(), 4u) << "drawn on the tick";
    EXPECT_EQ(play.QueuedFrames(), 0u);
    EXPECT_FALSE(play.IsPlaybackTimerActive()) << "nothing left: asleep";
    ASSERT_EQ(play.AddFrameData(p.data(), 24, 2, 4), 0);
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(40));
    EXPECT_EQ(play.DisplayWidth(), 2u) << "a later picture wakes it again";
    EXPECT_FALSE(play.IsPlaybackTimerActive());
  }
  platform::RunLoop::ResetForTesting();
}

TEST_F(WithViewTest, PicturesDequeuedWhileNotReadyAreDiscarded) {
  const Bytes p = Picture(9);
  play.AddFrameData(p.data(), static_cast<int>(p.size()), 4, 2);
  play.VideoPlayBack();
  EXPECT_EQ(play.QueuedFrames(), 0u);
  EXPECT_EQ(play.DisplayWidth(), 0u);
  EXPECT_TRUE(play.View()->CreateImageFromRGBData().empty());
  EXPECT_EQ(play.AddFrameData(nullptr, 4, 4, 2), 1);
  EXPECT_EQ(play.AddFrameData(p.data(), 24, 0, 2), 1);
}

TEST_F(WithViewTest, TheViewDrawsOnlyWhatThePictureHolds) {
  // 4 x 2 pixels need 24 bytes: a shorter picture is not drawn.
  const Bytes p = {10, 20, 30, 10, 20, 30};
  CQVXVideoPlayView* view = play.View();
  view->DisplayView(p.data(), static_cast<uint32_t>(p.size()), 4, 2);
  EXPECT_TRUE(view->CreateImageFromRGBData().empty());
  // Blue first in memory.
  view->DisplayView(p.data(), static_cast<uint32_t>(p.size()), 2, 1);
  const auto image = view->CreateImageFromRGBData();
  ASSERT_EQ(image.width(), 2);
  EXPECT_EQ(image.PixelAt(1, 0), (platform::gfx::Image::Pixel{30, 20, 10, 255}));
  // Drawn in its tile (56 x 24 under a 4-point margin, the name's line
  // under it) with its 2:1 shape: 48 x 24 from x 8.
  platform::gfx::BitmapContext context(64, 48);
  view->DoControlDraw(context);
  const auto drawn = context.ToImage();
  // Rows counted from the view's top: the context's origin is at its
  // lower left, where the window's would be at its upper left.
  auto at = [&](const platform::gfx::Image& img, int x, int y) { return img.PixelAt(x, view->IsFlipped() ? 47 - y : y); };
  const platform::gfx::Image::Pixel picture{30, 20, 10, 255};
  EXPECT_EQ(at(drawn, 32, 16), picture);
  EXPECT_EQ(at(drawn, 8, 4), picture);
  EXPECT_EQ(at(drawn, 55, 27), picture);
  EXPECT_NE(at(drawn, 7, 16), picture) << "the tile's bar beside it";
  EXPECT_NE(at(drawn, 56, 16), picture);
  EXPECT_NE(at(drawn, 32, 28), picture);
  EXPECT_NE(at(drawn, 32, 3), picture);
  EXPECT_NE(at(drawn, 1, 24), picture);
  // A short picture draws nothing: the tile is plain.
  view->DisplayView(p.data(), static_cast<uint32_t>(p.size()), 4, 2);
  platform::gfx::BitmapContext after(64, 48);
  view->DoControlDraw(after);
  EXPECT_EQ(at(after.ToImage(), 32, 16), at(after.ToImage(), 5, 5));
  EXPECT_NE(at(after.ToImage(), 32, 16), picture);
}

// Scaled pictures are prescaled to the device pixels they cover: the
// drawing equals drawing the picture scaled without interpolation, for
// downscales, upscales, odd sizes, y up or down, moved, doubled and off the
// pixel grid (drawn scaled as before).
TEST(VideoPlayViewTest, PrescaledPicturesDrawAsTheScaledPictureWould) {
  struct Case {
    int pw, ph;    // picture
    int vw, vh;    // view
    double dx, dy; // the view's place in the context
    double scale;  // device pixels a point
    bool topLeft;
    int drawnWidth;  // of the image the view draws, device pixels
  };
  const Case cases[] = {
      // The tile: the view less a 4-point margin and the name's 16-point
      // line; the picture as large as its shape fits in it.
      {640, 480, 640, 480, 0, 0, 1, false, 608},  // as the player draws it
      {640, 480, 640, 480, 0, 0, 1, true, 608},
      {640, 480, 101, 77, 13, 9, 1, false, 71},
      {160, 120, 644, 484, 0, 0, 1, false, 613},
      {7, 5, 64, 48, 3, 5, 1, false, 34},
      {33, 17, 100, 31, 0, 0, 1, true, 14},
      {1, 1, 30, 30, 0, 0, 1, false, 6},
      {64, 48, 72, 72, 0, 0, 1, false, 64},      // unscaled: drawn as it is
      {320, 240, 330, 250, 0, 0, 2, false, 602},  // two device pixels a point
      {176, 144, 206, 150, 0, 0, 1.5, true, 231},
      {176, 144, 200, 150, 0.5, 0, 1, false, 176},  // off the grid: scaled as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pw << "x" << c.ph << " into " << c.vw << "x" << c.vh << " at " << c.dx
                                      << "," << c.dy << " x" << c.scale << (c.topLeft ? " top-left" : ""));
    platform::ui::View parent{platform::gfx::Rect(0, 0, c.vw, c.vh)};
    CMmVideoPlay play;
    play.Create(&parent);
    CQVXVideoPlayView* view = play.View();
    const int cw = int(std::ceil((c.vw + c.dx + 3) * c.scale)), ch = int(std::ceil((c.vh + c.dy + 3) * c.scale));
    const auto origin =
        c.topLeft ? platform::gfx::BitmapContext::Origin::kTopLeft : platform::gfx::BitmapContext::Origin::kBottomLeft;
    auto place = [&](platform::gfx::Context& context) {
      context.Scale(c.scale, c.scale);
      context.Translate(c.dx, c.dy);
    };
    // Each picture is prescaled when first drawn. The view reads the last
    // one again when drawn elsewhere.
    Bytes rgb(size_t(c.pw) * c.ph * 3);
    for (const uint8_t flip : {0x00, 0x5A}) {
      for (int y = 0; y < c.ph; ++y) {
        for (int x = 0; x < c.pw; ++x) {
          uint8_t* p = &rgb[(size_t(y) * c.pw + x) * 3];
          p[0] = uint8_t(x) ^ flip, p[1] = uint8_t(y) ^ flip, p[2] = uint8_t((x >> 8) | (y >> 8) << 4 | 0x80);
        }
      }
      view->DisplayView(rgb.data(), uint32_t(rgb.size()), uint32_t(c.pw), uint32_t(c.ph));
      platform::gfx::BitmapContext first(cw, ch, origin), drawn(cw, ch, origin), expected(cw, ch, origin);
      place(first);
      place(drawn);
      place(expected);
      // The second draw reuses the prescaled picture.
      view->DoControlDraw(first);
      view->DoControlDraw(drawn);
      EXPECT_TRUE(first.PremultipliedRgba() == drawn.PremultipliedRgba());
      platform::gfx::ImageDraw how;
      how.smooth = false;
      // Centred in the tile, on whole points.
      const double tw = c.vw - 8, th = c.vh - 24;
      double w = tw, h = tw * c.ph / c.pw;
      if (h > th) h = th, w = th * c.pw / c.ph;
      w = std::round(w), h = std::round(h);
      const double top = std::round(4 + (th - h) / 2);
      const platform::gfx::Rect fitted(std::round(4 + (tw - w) / 2), view->IsFlipped() ? top : c.vh - top - h, w, h);
      if (c.drawnWidth != c.pw) {
        ASSERT_EQ(fitted.size.width * c.scale, c.drawnWidth);
      }
      // Around the picture: the view as it is without one.
      const platform::gfx::Image scaled = view->CreateImageFromRGBData();
      view->ClearPicture();
      view->DoControlDraw(expected);
      view->DisplayView(rgb.data(), uint32_t(rgb.size()), uint32_t(c.pw), uint32_t(c.ph));
      expected.DrawImage(fitted, platform::gfx::RetainedImage(scaled), how);
      EXPECT_TRUE(drawn.PremultipliedRgba() == expected.PremultipliedRgba()) << "picture " << (flip ? 2 : 1);
    }
    platform::gfx::RecordingContext recording;
    place(recording);
    view->DoControlDraw(recording);
    const auto images = recording.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].image_width, c.drawnWidth);
  }
}

// A new picture replaces the prescaled one, and a new size or place
// prescales again.
TEST(VideoPlayViewTest, ThePrescaledPictureFollowsPictureAndPlace) {
  platform::ui::View parent{platform::gfx::Rect(0, 0, 40, 40)};
  CMmVideoPlay play;
  play.Create(&parent);
  CQVXVideoPlayView* view = play.View();
  const Bytes first(4 * 2 * 3, 40), second(4 * 2 * 3, 200);
  Bytes third(3 * 3 * 3, 90);
  third[0] = 250;  // top left blue
  platform::gfx::BitmapContext context(40, 40);
  view->DisplayView(first.data(), uint32_t(first.size()), 4, 2);
  view->DoControlDraw(context);
  EXPECT_EQ(context.ToImage().PixelAt(20, 39 - 12).g, 40);
  view->DisplayView(second.data(), uint32_t(second.size()), 4, 2);
  view->DoControlDraw(context);
  EXPECT_EQ(context.ToImage().PixelAt(20, 39 - 12).g, 200);
  view->DisplayView(third.data(), uint32_t(third.size()), 3, 3);
  platform::gfx::BitmapContext moved(50, 50);
  moved.Translate(5, 4);
  view->DoControlDraw(moved);
  const auto image = moved.ToImage();
  // The tile is 32 x 16 from (4, 4); the square picture 16 x 16 in its
  // middle spans device columns 17..32 and rows 26..41 of the image, its
  // top row first.
  EXPECT_EQ(image.PixelAt(17, 26), (platform::gfx::Image::Pixel{90, 90, 250, 255}));
  EXPECT_EQ(image.PixelAt(32, 26).b, 90);
  EXPECT_EQ(image.PixelAt(17, 41).b, 90);
  EXPECT_NE(image.PixelAt(16, 26).b, 90);
  EXPECT_NE(image.PixelAt(33, 26).b, 90);
  EXPECT_NE(image.PixelAt(17, 25).b, 90);
  EXPECT_NE(image.PixelAt(17, 42).b, 90);
}

// Queue buffers, the display buffer and the drawn image are reused from
// picture to picture: each draw shows its own picture, and one waiting in
// the queue does not show through before its tick.
// The backdrop and the picture's tile are filled around a picture that
// covers whole device pixels, not under it as well: the drawing still sets
// every pixel of the view (painted over anything there before), and off
// the pixel grid the fills go under the picture as before.
TEST(VideoPlayViewTest, FillsGoAroundAPictureOnThePixelGridAndEveryPixelIsSet) {
  struct Case {
    int pw, ph, vw, vh;
    double dx, dy, scale;
    bool grid;
  };
  const Case cases[] = {
      {640, 480, 640, 480, 0, 0, 1, true},   {160, 120, 644, 484, 0, 0, 1, true},
      {7, 5, 64, 48, 3, 5, 1, true},         {33, 17, 100, 31, 0, 0, 1, true},
      {64, 48, 72, 72, 0, 0, 1, true},       {320, 240, 330, 250, 0, 0, 2, true},
      {176, 144, 206, 150, 0, 0, 1.5, true}, {176, 144, 200, 150, 0.5, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pw << "x" << c.ph << " into " << c.vw << "x" << c.vh << " at " << c.dx
                                      << "," << c.dy << " x" << c.scale);
    platform::ui::View parent{platform::gfx::Rect(0, 0, c.vw, c.vh)};
    CMmVideoPlay play;
    play.Create(&parent);
    CQVXVideoPlayView* view = play.View();
    Bytes rgb(size_t(c.pw) * c.ph * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + i / 3);
    view->DisplayView(rgb.data(), uint32_t(rgb.size()), uint32_t(c.pw), uint32_t(c.ph));
    auto place = [&](platform::gfx::Context& context) {
      context.Scale(c.scale, c.scale);
      context.Translate(c.dx, c.dy);
    };
    const int cw = int(std::ceil((c.vw + c.dx) * c.scale)), ch = int(std::ceil((c.vh + c.dy) * c.scale));
    platform::gfx::BitmapContext clean(cw, ch), painted(cw, ch);
    place(clean);
    place(painted);
    // Opaque magenta under the view, whose edges are whole device pixels
    // but in the case off the grid, where the edges would blend.
    if (c.grid) {
      painted.SetFillColor(platform::gfx::Color{1, 0, 1, 1});
      painted.FillRect(platform::gfx::Rect(0, 0, c.vw, c.vh));
    }
    view->DoControlDraw(clean);
    view->DoControlDraw(painted);
    EXPECT_TRUE(clean.PremultipliedRgba() == painted.PremultipliedRgba());

    platform::gfx::RecordingContext recording;
    place(recording);
    view->DoControlDraw(recording);
    const auto images = recording.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawImage);
    ASSERT_EQ(images.size(), 1u);
    const platform::gfx::Rect picture = images[0].rect;
    int under = 0;
    double filled = 0;
    for (const auto& fill : recording.OpsOfKind(platform::gfx::RecordingContext::OpKind::kFillRect)) {
      const platform::gfx::Rect common = fill.rect.Intersection(picture);
      if (!common.IsEmpty()) ++under;
      filled += fill.rect.width() * fill.rect.height();
    }
    EXPECT_EQ(under, c.grid ? 0 : 2);
    if (c.grid) {
      // The view's area once and the tile's less the picture's: nothing
      // filled twice but the tile over the backdrop.
      const double tileArea = (c.vw - 8.0) * (c.vh - 24.0);
      EXPECT_NEAR(filled, double(c.vw) * c.vh + tileArea - 2 * picture.width() * picture.height(), 1e-6);
    }
  }
}

TEST_F(WithViewTest, ReusedBuffersDrawEachPictureAsItCame) {
  play.SetPlayReady(true);
  for (const uint8_t value : {50, 90, 130}) {
    const Bytes p = Picture(value);
    ASSERT_EQ(play.AddFrameData(p.data(), static_cast<int>(p.size()), 4, 2), 0);
    play.VideoPlayBack();
    platform::gfx::BitmapContext context(64, 48);
    play.View()->DoControlDraw(context);
    EXPECT_EQ(context.ToImage().PixelAt(32, 24), (platform::gfx::Image::Pixel{value, value, value, 255}));
    EXPECT_EQ(play.DisplayBuffer()[23], value);
  }
  const Bytes waiting = Picture(7);
  ASSERT_EQ(play.AddFrameData(waiting.data(), static_cast<int>(waiting.size()), 4, 2), 0);
  EXPECT_EQ(play.DisplayBuffer()[0], 130);
  platform::gfx::BitmapContext context(64, 48);
  play.View()->DoControlDraw(context);
  EXPECT_EQ(context.ToImage().PixelAt(32, 24).g, 130);
}

// Marks the end of every buffer it decodes into, and counts the buffers
// that come without the mark: new ones, as a resize leaves them zeroed.
class MarkingDecoder : public ScriptedDecoder {
 public:
  int32_t DecodeFrameToBuffer(const unsigned char* src, int32_t length, unsigned char* dst, int32_t unused,
                              int32_t* capacity, int32_t* width, int32_t* height, int32_t* fourth) override {
    unsigned char& mark = dst[*capacity - 1];
    if (mark != 0xA5) ++fresh;
    mark = 0xA5;
    return ScriptedDecoder::DecodeFrameToBuffer(src, length, dst, unused, capacity, width, height, fourth);
  }
  int fresh = 0;
};

// The tick often finds a few pictures waiting: once warm, the road decodes
// into the buffers it already has.
TEST_F(WithViewTest, AFewPicturesPerTickDecodeIntoBuffersAlreadyMade) {
  MarkingDecoder decoder;
  play.SetDecoderForTesting(&decoder);
  play.SetPlayDataType(kVideoTypeBeforeT27);
  play.SetPlayReady(true);
  for (int tick = 0; tick < 6; ++tick) {
    if (tick == 2) decoder.fresh = 0;
    for (int i = 0; i < 3; ++i) {
      Bytes p = RtpPacket(1, 1, kW, kH | kIdr, {static_cast<uint8_t>(10 * tick + i), 0x88});
      CRTPPacket packet(p.data(), static_cast<int>(p.size()));
      play.ShowIncomingFrame(packet);
    }
    ASSERT_EQ(play.QueuedFrames(), 3u);
    play.VideoPlayBack();
    ASSERT_EQ(play.DisplayBuffer()[0], 10 * tick + 2);
  }
  EXPECT_EQ(decoder.decoded, 18);
  EXPECT_EQ(decoder.fresh, 0);
  play.SetDecoderForTesting(nullptr);
}

TEST_F(WithViewTest, EnginePicturesAreTurnedUprightAndDrawnOnTheMainLoop) {
  Bytes bgr = {1, 2, 3, 4, 5, 6};
  video_frame_struct_ format{7, 2, 1, 0, 0};
  video_frame_struct_ other{1, 2, 1, 0, 0};
  EXPECT_EQ(play.RenderFrame(1, bgr.data(), 6, &other), 1);
  EXPECT_EQ(play.RenderFrame(1, nullptr, 6, &format), 1);
  EXPECT_EQ(play.RenderFrame(1, bgr.data(), 6, &format), 0);  // not ready: nothing
  play.SetPlayReady(true);
  EXPECT_EQ(play.RenderFrame(1, bgr.data(), 6, &format), 0);
  platform::RunLoop::Current().RunUntilIdle();
  // Blue first as the engine hands it over; one row, so nothing to turn.
  EXPECT_EQ(Bytes(play.DisplayBuffer().begin(), play.DisplayBuffer().begin() + 6), (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(play.View()->CreateImageFromRGBData().PixelAt(0, 0), (platform::gfx::Image::Pixel{3, 2, 1, 255}));
  // Its rows come from the bottom up: the view shows the last one on top.
  const Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};  // 2 x 3
  video_frame_struct_ tall{7, 2, 3, 0, 0};
  EXPECT_EQ(play.RenderFrame(1, const_cast<unsigned char*>(rows.data()), 18, &tall), 0);
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(Bytes(play.DisplayBuffer().begin(), play.DisplayBuffer().begin() + 18),
            (Bytes{13, 14, 15, 16, 17, 18, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(play.View()->CreateImageFromRGBData().PixelAt(0, 0), (platform::gfx::Image::Pixel{15, 14, 13, 255}));
  // Rows as the decoder lays them out, each padded to a multiple of four
  // bytes (8 for 2 pixels): the padding is not shown and the rows do not slip.
  const Bytes padded = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE};
  EXPECT_EQ(play.RenderFrame(1, const_cast<unsigned char*>(padded.data()), 24, &tall), 0);
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(Bytes(play.DisplayBuffer().begin(), play.DisplayBuffer().begin() + 18),
            (Bytes{13, 14, 15, 16, 17, 18, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
  const platform::gfx::Image shown = play.View()->CreateImageFromRGBData();
  EXPECT_EQ(shown.PixelAt(0, 0), (platform::gfx::Image::Pixel{15, 14, 13, 255}));
  EXPECT_EQ(shown.PixelAt(1, 2), (platform::gfx::Image::Pixel{6, 5, 4, 255}));
  // A stop shows black at the same size, without the name.
  play.SetPlayUserName(reinterpret_cast<const unsigned char*>("Ann"), 3);
  EXPECT_EQ(play.View()->UserName(), "Ann");
  play.ShowBlankFrame();
  EXPECT_EQ(play.View()->UserName(), "");
  EXPECT_EQ(play.View()->CreateImageFromRGBData().PixelAt(1, 0), (platform::gfx::Image::Pixel{0, 0, 0, 255}));
}

TEST_F(WithViewTest, ALongUserNameIsCutTo255Bytes) {
  const std::string name(300, 'n');
  play.SetPlayUserName(reinterpret_cast<const unsigned char*>(name.data()), 300);
  EXPECT_EQ(std::string(play.UserName()).size(), 255u);
  EXPECT_EQ(play.View()->UserName().size(), 255u);
  play.SetPlayUserName(nullptr, 5);
  EXPECT_EQ(play.View()->UserName(), "");
}

// ---------------------------------------------------------------- a real clip

// Frames of one flat colour, encoded by OpenH264, as access units of
// NAL units without start codes.
std::vector<std::vector<Bytes>> EncodeFlatClip(int w, int h, uint8_t y, uint8_t u, uint8_t v, int frames) {
  std::vector<std::vector<Bytes>> clip;
  ISVCEncoder* encoder = nullptr;
  if (WelsCreateSVCEncoder(&encoder) != 0 || encoder == nullptr) return clip;
  SEncParamBase param{};
  param.iUsageType = CAMERA_VIDEO_REAL_TIME;
  param.iPicWidth = w;
  param.iPicHeight = h;
  param.iTargetBitrate = 500000;
  param.fMaxFrameRate = 30;
  if (encoder->Initialize(&param) != 0) {
    WelsDestroySVCEncoder(encoder);
    return clip;
  }
  Bytes picture(size_t(w * h * 3 / 2));
  std::fill(picture.begin(), picture.begin() + w * h, y);
  std::fill(picture.begin() + w * h, picture.begin() + w * h * 5 / 4, u);
  std::fill(picture.begin() + w * h * 5 / 4, picture.end(), v);
  for (int i = 0; i < frames; ++i) {
    SSourcePicture source{};
    source.iColorFormat = videoFormatI420;
    source.iPicWidth = w;
    source.iPicHeight = h;
    source.iStride[0] = w;
    source.iStride[1] = source.iStride[2] = w / 2;
    source.pData[0] = picture.data();
    source.pData[1] = picture.data() + w * h;
    source.pData[2] = picture.data() + w * h * 5 / 4;
    source.uiTimeStamp = i * 33;
    SFrameBSInfo info{};
    if (encoder->EncodeFrame(&source, &info) != 0) break;
    if (info.eFrameType == videoFrameTypeSkip) continue;
    std::vector<Bytes> units;
    for (int l = 0; l < info.iLayerNum; ++l) {
      const SLayerBSInfo& layer = info.sLayerInfo[l];
      const unsigned char* at = layer.pBsBuf;
      for (int n = 0; n < layer.iNalCount; ++n) {
        const int length = layer.pNalLengthInByte[n];
        int skip = 0;
        while (skip < length && at[skip] == 0) ++skip;
        if (skip < length && at[skip] == 1) ++skip;
        units.emplace_back(at + skip, at + length);
        at += length;
      }
    }
    clip.push_back(std::move(units));
  }
  encoder->Uninitialize();
  WelsDestroySVCEncoder(encoder);
  return clip;
}

// One frame's packets: the access unit in start-code form, cut into
// fragments of at most 1,000 bytes; the extension carries the size, on key
// frames the key bit, and each fragment's index and the count.
std::vector<Bytes> Packetise(const std::vector<Bytes>& units, uint16_t& seq, uint32_t ts, uint32_t ssrc, int w,
                             int h) {
  bool key = false;
  Bytes au;
  for (const Bytes& u : units) {
    key = key || (u[0] & 0x1F) == 5;
    au.insert(au.end(), {0, 0, 0, 1});
    au.insert(au.end(), u.begin(), u.end());
  }
  const uint8_t e0 = static_cast<uint8_t>(w / 16), e1 = static_cast<uint8_t>(h / 16 | (key ? 0x40 : 0));
  const size_t count = (au.size() + 999) / 1000;
  std::vector<Bytes> packets;
  for (size_t i = 0; i < count; ++i) {
    const auto from = au.begin() + static_cast<ptrdiff_t>(i * 1000);
    const auto to = au.begin() + static_cast<ptrdiff_t>(std::min(au.size(), (i + 1) * 1000));
    packets.push_back(RtpPacket(seq++, ssrc, e0, e1, Bytes(from, to), i + 1 == count, ts, static_cast<uint8_t>(i),
                                static_cast<uint8_t>(count)));
  }
  return packets;
}

TEST(VideoClipTest, ARecordedClipDecodesToItsColour) {
  SetModuleFolderForTesting(QVXVIDEO_APP_DIR);
  platform::ui::View parent{platform::gfx::Rect(0, 0, 128, 96)};
  {
    CMmVideoPlay play;
    play.Create(&parent);
    ASSERT_TRUE(play.HasDecoder());
    RecordingHost host;
    IQVXCCPSESink* sink = nullptr;
    IQVXPlayCCCtl* control = nullptr;
    play.InitInterface(&host, &sink, &control);
    ASSERT_NE(sink, nullptr);
    // BT.601 limited range: Y 81, U 90, V 240 is red.
    const int w = 64, h = 48;
    const auto clip = EncodeFlatClip(w, h, 81, 90, 240, 5);
    ASSERT_EQ(clip.size(), 5u);
    uint16_t seq = 100;
    for (size_t i = 0; i < clip.size(); ++i) {
      for (const Bytes& p : Packetise(clip[i], seq, 3000u * uint32_t(i + 1), 0x5150, w, h)) {
        const Bytes record = RawRecord(p);
        ASSERT_EQ(sink->OnDataIndication(kVideoChannel, 2003, 1004, uint32_t(record.size()), record.data()), 0);
      }
    }
    // Frames come off the RTP session's pool thread; wait for one picture.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (play.QueuedFrames() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_GT(play.QueuedFrames(), 0u);
    play.VideoPlayBack();
    ASSERT_EQ(play.DisplayWidth(), uint32_t(w));
    ASSERT_EQ(play.DisplayHeight(), uint32_t(h));
    const auto image = play.View()->CreateImageFromRGBData();
    ASSERT_FALSE(image.empty());
    const auto px = image.PixelAt(w / 2, h / 2);
    EXPECT_GT(px.r, 200);
    EXPECT_LT(px.g, 40);
    EXPECT_LT(px.b, 40);
    play.CleanUp();
  }
  SetModuleFolderForTesting("");
}

}  // namespace

namespace {

TEST(VideoNameTagTest, AWideNameIsCutInItsMiddle) {
  platform::gfx::FixedTextMeasurer measurer;  // 5.5 points per character at 11 points
  platform::gfx::TextMeasurer::SetCurrent(&measurer);
  EXPECT_EQ(CQVXVideoPlayView::TagLabel("Ann Lee", 100), "Ann Lee");
  // 48 points hold 8 characters: 4 + the ellipsis + 3.
  EXPECT_EQ(CQVXVideoPlayView::TagLabel("Annabelle Leeward", 48), "Anna\xE2\x80\xA6" "ard");
  EXPECT_EQ(CQVXVideoPlayView::TagLabel("\xC3\x89milie Zo\xC3\xAB", 27.5), "\xC3\x89m\xE2\x80\xA6o\xC3\xAB");
  EXPECT_EQ(CQVXVideoPlayView::TagLabel("Ann", 2), "");
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

// The name stands under the speaker's tile, and in the tile itself while
// it shows no picture.
TEST(VideoNameTagTest, TheNameIsUnderTheTileAndInItUntilAPictureCame) {
  platform::ui::View parent{platform::gfx::Rect(0, 0, 120, 60)};
  CMmVideoPlay play;
  play.Create(&parent);
  play.SetPlayUserName(reinterpret_cast<const unsigned char*>("WWWW"), 4);
  CQVXVideoPlayView* view = play.View();
  auto whiteBelow = [](const platform::gfx::Image& image, int fromY) {
    int n = 0;
    for (int y = fromY; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.PixelAt(x, y).r > 200 && image.PixelAt(x, y).a > 200;
    return n;
  };
  // The context the window would hand the view.
  const auto origin = view->IsFlipped() ? platform::gfx::BitmapContext::Origin::kTopLeft
                                        : platform::gfx::BitmapContext::Origin::kBottomLeft;
  // The tile: 112 x 36 from (4, 4); the name's line from y 40.
  platform::gfx::BitmapContext before(120, 60, origin);
  view->DoControlDraw(before);
  EXPECT_GT(whiteBelow(before.ToImage(), 40), 0);
  EXPECT_GT(whiteBelow(before.ToImage(), 0) - whiteBelow(before.ToImage(), 40), 0);
  // A black picture: white can only be the name.
  const Bytes black(size_t(8 * 4 * 3), 0);
  view->DisplayView(black.data(), uint32_t(black.size()), 8, 4);
  platform::gfx::BitmapContext after(120, 60, origin);
  view->DoControlDraw(after);
  const auto image = after.ToImage();
  EXPECT_GT(whiteBelow(image, 40), 0);
  EXPECT_EQ(whiteBelow(image, 0) - whiteBelow(image, 40), 0);
}

// The tag behind the picture owner's name, against the drawing without a
// name: the left cap 4 x 20 from the top left of the name's line (x + 4),
// over the line and the 4 points under it, the middle as wide as the name
// (at most w - 16), the right cap 4 x 20 after it, the name from x + 8 with
// its baseline 6 above the strip's foot.
TEST(VideoNameTagTest, TheTagStripStandsBehindThePictureOwnersName) {
  SetModuleFolderForTesting(QVXVIDEO_APP_DIR);
  // The plug-in as the host loads it: the pieces are its resources.
  auto bundle = platform::Bundle::Open(std::string(QVXVIDEO_APP_DIR) + "/qvxvideo.bundle");
  ASSERT_NE(bundle, nullptr);
  ASSERT_TRUE(bundle->Load()) << bundle->LastError();
  platform::gfx::FixedTextMeasurer measurer;  // 5.5 points a character
  platform::gfx::TextMeasurer::SetCurrent(&measurer);
  {
    platform::ui::View parent{platform::gfx::Rect(0, 0, 120, 60)};
    CMmVideoPlay play;
    play.Create(&parent);
    CQVXVideoPlayView* view = play.View();
    const Bytes black(size_t(8 * 4 * 3), 0);
    view->DisplayView(black.data(), uint32_t(black.size()), 8, 4);
    const auto origin = view->IsFlipped() ? platform::gfx::BitmapContext::Origin::kTopLeft
                                          : platform::gfx::BitmapContext::Origin::kBottomLeft;
    auto draw = [&](const std::string& name) {
      play.SetPlayUserName(reinterpret_cast<const unsigned char*>(name.data()), int(name.size()));
      platform::gfx::BitmapContext c(120, 60, origin);
      view->DoControlDraw(c);
      return c.ToImage();
    };
    const auto plain = draw("");
    // Rows from the top: the line is 40 to 55, the strip 40 to 59.
    auto tagged = [&](const platform::gfx::Image& image, int x, int row) {
      return !(image.PixelAt(x, row) == plain.PixelAt(x, row));
    };
    {
      SCOPED_TRACE("a short name");
      const auto image = draw("iiii");
      const int w = 22;  // four characters
      for (int row = 44; row < 56; ++row) {
        for (int x = 4; x < 8; ++x) EXPECT_TRUE(tagged(image, x, row)) << "left cap " << x << ", " << row;
        for (int x = 8 + w; x < 12 + w; ++x) EXPECT_TRUE(tagged(image, x, row)) << "right cap " << x << ", " << row;
        EXPECT_FALSE(tagged(image, 3, row)) << row;
        EXPECT_FALSE(tagged(image, 12 + w, row)) << row;
      }
      // Above and below the name's letters only the strip differs.
      for (int row : {40, 41, 42, 43, 56, 57, 58, 59})
        for (int x = 8; x < 8 + w; ++x) EXPECT_TRUE(tagged(image, x, row)) << "middle " << x << ", " << row;
      for (int x = 0; x < 120; ++x) EXPECT_FALSE(tagged(image, x, 39)) << "the tile " << x;
      int light = 0;
      for (int row = 0; row < 60; ++row)
        for (int x = 0; x < 120; ++x) {
          // Thin letters are not fully covered anywhere: light is the name.
          const auto p = image.PixelAt(x, row);
          if (p.r < 150 || p.g < 150 || p.b < 150) continue;
          ++light;
          EXPECT_GE(x, 8) << row;
          EXPECT_LE(row, 54) << x;  // on the baseline or above it
          EXPECT_GE(row, 40) << x;
        }
      EXPECT_GT(light, 0);
    }
    {
      SCOPED_TRACE("a name wider than the view");
      const auto image = draw(std::string(40, 'W'));
      // Under the letters the middle runs from x + 8 for the cut name's
      // width: at most w - 16 (104), within a character of it.
      int end = 8;
      while (end < 120 && tagged(image, end, 58)) ++end;
      EXPECT_GT(end, 8 + 104 - 5.5);
      EXPECT_LE(end, 8 + 104);
      EXPECT_FALSE(tagged(image, 3, 58));
      for (int row = 44; row < 56; ++row) EXPECT_FALSE(tagged(image, 116, row)) << row;
    }
    play.CleanUp();
  }
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
  SetModuleFolderForTesting("");
}

}  // namespace

namespace {

// The strip of cameras: the speaker's tile larger than the others, every
// name's line right under its tile, nothing overlapping, all inside the
// view; the others in a row under the speaker's, or in a column beside it
// in a wide view.
TEST(VideoStripTest, TheSpeakersTileIsTheLargestAndEachNameIsUnderItsTile) {
  struct Case {
    double w, h;
    size_t count, big;
    bool row;  // the others under the speaker's tile (else beside it)
  } cases[] = {{383, 280, 3, 1, true}, {568, 435, 3, 0, true}, {1280, 300, 3, 2, false}, {400, 300, 5, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << ", " << c.count << " cameras");
    const CQVXVideoPlayView::Strip s = CQVXVideoPlayView::LayOutStrip(c.w, c.h, c.count, c.big);
    ASSERT_EQ(s.tiles.size(), c.count);
    const PPx::CGRect big = s.tiles[c.big];
    for (size_t i = 0; i < c.count; ++i) {
      SCOPED_TRACE(i);
      const PPx::CGRect t = s.tiles[i], l = s.labels[i];
      EXPECT_GT(t.width(), 0);
      EXPECT_GT(t.height(), 0);
      EXPECT_GE(t.x(), 0);
      EXPECT_GE(t.y(), 0);
      EXPECT_LE(t.max_x(), c.w);
      EXPECT_LE(l.max_y(), c.h);
      EXPECT_EQ(l.y(), t.max_y());
      EXPECT_EQ(l.x(), t.x());
      EXPECT_EQ(l.width(), t.width());
      if (i == c.big) continue;
      EXPECT_GT(big.width() * big.height(), 4 * t.width() * t.height());
      if (c.row) {
        EXPECT_GE(t.y(), l.max_y() > 0 ? s.labels[c.big].max_y() : 0) << "under the speaker's";
      } else {
        EXPECT_GE(t.x(), big.max_x()) << "beside the speaker's";
      }
      for (size_t j = 0; j < c.count; ++j) {
        if (j == i) continue;
        const PPx::CGRect o = s.tiles[j], ol = s.labels[j];
        const bool apart = o.x() >= t.max_x() || t.x() >= o.max_x() || ol.max_y() <= t.y() || l.max_y() <= o.y();
        EXPECT_TRUE(apart) << "tiles " << i << " and " << j << " overlap";
      }
    }
  }
  // Each picture in its tile keeps its shape, centred.
  for (const auto& [pw, ph] : {std::pair{640u, 360u}, std::pair{480u, 640u}, std::pair{1280u, 800u}}) {
    const PPx::CGRect tile(4, 4, 375, 180);
    const PPx::CGRect r = CQVXVideoPlayView::FitPicture(tile, pw, ph);
    EXPECT_NEAR(r.width() / r.height(), double(pw) / ph, 0.01 * pw / ph) << pw << "x" << ph;
    EXPECT_TRUE(r.width() == tile.width() || r.height() == tile.height());
    EXPECT_NEAR(r.x() - tile.x(), tile.max_x() - r.max_x(), 1);
    EXPECT_NEAR(r.y() - tile.y(), tile.max_y() - r.max_y(), 1);
  }
}

// A window redrawing only what the view said changed ends as a window
// drawn whole would be: for the next picture of a camera shown (where only
// its rectangle is redrawn), a picture of another size, another speaker and
// the first picture after a plain tile.
TEST(VideoStripTest, RedrawingWhatChangedGivesTheWholeDrawing) {
  platform::RunLoop::ResetForTesting();
  {
    const platform::gfx::Size size{400, 300};
    std::unique_ptr<platform::ui::Window> window = platform::ui::Window::Create(size);
    CMmVideoPlay play;
    play.Create(&window->content_view());
    play.SetPlayReady(true);
    CQVXVideoPlayView* view = play.View();
    view->SetCameras({"Ann", "Bob", "Cleo"});
    play.SetPlayUserName(reinterpret_cast<const unsigned char*>("Bob"), 3);
    view->SetPlayTime(10000);
    const platform::gfx::Rect whole(platform::gfx::Point{}, size);
    platform::gfx::BitmapContext screen(400, 300, platform::gfx::BitmapContext::Origin::kTopLeft);
    window->DisplayInto(screen, whole);
    auto picture = [](int w, int h, uint8_t seed) {
      Bytes rgb(size_t(w) * h * 3);
      for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + seed);
      return rgb;
    };
    const Bytes a = picture(32, 18, 1), b = picture(32, 18, 90), c = picture(24, 18, 3), d = picture(24, 18, 200);
    struct Step {
      const char* what;
      const Bytes* pixels;
      int w, h;
      const char* speaker;
      bool onlyPicture;  // only the picture's rectangle is redrawn
    } steps[] = {{"first picture", &a, 32, 18, "Bob", false},
                 {"next picture", &b, 32, 18, "Bob", true},
                 {"next picture again", &a, 32, 18, "Bob", true},
                 {"another size", &c, 24, 18, "Bob", false},
                 {"another speaker", &d, 24, 18, "Cleo", false},
                 {"after a plain tile", &a, 24, 18, "Cleo", false}};
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      if (std::string(step.what) == "after a plain tile") {
        view->ClearPicture();
        window->DisplayInto(screen, window->dirty_rect());
      }
      if (step.speaker != view->UserName())
        play.SetPlayUserName(reinterpret_cast<const unsigned char*>(step.speaker), int(std::strlen(step.speaker)));
      view->DisplayView(step.pixels->data(), uint32_t(step.pixels->size()), uint32_t(step.w), uint32_t(step.h));
      const platform::gfx::Rect dirty = window->dirty_rect();
      ASSERT_FALSE(dirty.IsEmpty());
      if (step.onlyPicture) {
        // The names stay as drawn.
        const CQVXVideoPlayView::Strip strip = CQVXVideoPlayView::LayOutStrip(400, 300, 3, 1);
        for (const PPx::CGRect& l : strip.labels) {
          const platform::gfx::Rect label = view->IsFlipped() ? l : platform::gfx::Rect(l.x(), 300 - l.max_y(), l.width(), l.height());
          EXPECT_FALSE(dirty.Intersects(label)) << "a name redrawn";
        }
      }
      window->DisplayInto(screen, dirty);
      EXPECT_FALSE(window->NeedsDisplay());
      platform::gfx::BitmapContext fresh(400, 300, platform::gfx::BitmapContext::Origin::kTopLeft);
      window->Draw(fresh, whole);
      EXPECT_TRUE(screen.PremultipliedRgba() == fresh.PremultipliedRgba());
    }
  }
  platform::RunLoop::ResetForTesting();
}

// The speaker's picture shows while it is fresh; a camera that sent
// nothing for a few seconds of play, or whose picture is from after the
// play time (a jump back), shows a plain tile instead of a frozen picture.
TEST(VideoStripTest, APictureNotRenewedForAFewSecondsGivesWayToThePlainTile) {
  platform::ui::View parent{platform::gfx::Rect(0, 0, 400, 300)};
  CMmVideoPlay play;
  play.Create(&parent);
  CQVXVideoPlayView* view = play.View();
  view->SetCameras({"Ann", "Bob", "Cleo"});
  play.SetPlayUserName(reinterpret_cast<const unsigned char*>("Bob"), 3);
  // A 16:9 picture, red (blue first in memory).
  Bytes red(size_t(32) * 18 * 3);
  for (size_t i = 0; i < red.size(); i += 3) red[i] = 0, red[i + 1] = 0, red[i + 2] = 250;
  view->SetPlayTime(10000);
  view->DisplayView(red.data(), uint32_t(red.size()), 32, 18);
  auto redBox = [&] {
    platform::gfx::BitmapContext c(400, 300, view->IsFlipped() ? platform::gfx::BitmapContext::Origin::kTopLeft
                                                             : platform::gfx::BitmapContext::Origin::kBottomLeft);
    view->DoControlDraw(c);
    const auto img = c.ToImage();
    int x0 = 400, y0 = 300, x1 = -1, y1 = -1;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) {
        const auto p = img.PixelAt(x, y);
        if (p.r > 200 && p.g < 40 && p.b < 40) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    return x1 < 0 ? platform::gfx::Rect() : platform::gfx::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  };
  const platform::gfx::Rect shown = redBox();
  ASSERT_FALSE(shown.IsEmpty());
  EXPECT_NEAR(shown.size.width / shown.size.height, 16.0 / 9, 0.02 * 16 / 9);
  EXPECT_GT(shown.size.width, 300) << "the speaker's tile spans the view";
  view->SetPlayTime(10000 + CQVXVideoPlayView::kStaleMs - 1);
  EXPECT_EQ(redBox(), shown);
  view->SetPlayTime(10000 + CQVXVideoPlayView::kStaleMs);
  EXPECT_TRUE(redBox().IsEmpty()) << "a frozen picture";
  view->SetPlayTime(10000);
  EXPECT_EQ(redBox(), shown);
  view->SetPlayTime(9000);
  EXPECT_TRUE(redBox().IsEmpty()) << "a picture from later in the play";
  // A blank frame (a jump, a stop) leaves no black picture behind.
  view->SetPlayTime(10000);
  play.SetPlayReady(true);
  ASSERT_EQ(play.AddFrameData(red.data(), int(red.size()), 32, 18), 0);
  play.VideoPlayBack();
  ASSERT_TRUE(view->ShowsPicture());
  play.ShowBlankFrame();
  EXPECT_FALSE(view->ShowsPicture());
  EXPECT_TRUE(redBox().IsEmpty());
}

// A picture a jump caught up to goes stale kStaleMs after the play time
// straight play would have shown it at, before or after the jump's time;
// one shown at a later play time than now (before a jump back) stays
// hidden.
TEST(VideoStripTest, ACaughtUpPictureGoesStaleWhereStraightPlayWouldHaveShownIt) {
  platform::ui::View parent{platform::gfx::Rect(0, 0, 400, 300)};
  CMmVideoPlay play;
  play.Create(&parent);
  CQVXVideoPlayView* view = play.View();
  Bytes red(size_t(32) * 18 * 3, 0);
  struct Case {
    uint32_t jump;
    uint32_t straight;  // when straight play would have shown the picture
  };
  for (const Case& c : {Case{20000, 18500}, Case{20000, 20700}, Case{20000, 20000}}) {
    SCOPED_TRACE(std::to_string(c.straight) + " for a jump to " + std::to_string(c.jump));
    view->SetPlayTime(c.jump);
    view->DisplayView(red.data(), uint32_t(red.size()), 32, 18);
    view->SetPictureTime(c.straight);
    EXPECT_TRUE(view->ShowsPicture());
    view->SetPlayTime(c.straight + CQVXVideoPlayView::kStaleMs - 1);
    EXPECT_EQ(view->ShowsPicture(), c.straight + CQVXVideoPlayView::kStaleMs - 1 >= c.jump);
    view->SetPlayTime(c.straight + CQVXVideoPlayView::kStaleMs);
    EXPECT_FALSE(view->ShowsPicture());
    view->SetPlayTime(c.jump - 1);
    EXPECT_FALSE(view->ShowsPicture()) << "shown at a later play time";
  }
}

}  // namespace
