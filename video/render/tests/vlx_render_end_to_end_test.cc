// Recorded H.264 pictures all the way to the window: OpenH264's encoder
// writes the streams, the decoder wrapper decodes them over the real codec
// bundles, and the raw renderer puts them on screen in an 800 x 450 host.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "outside/cadexdec/tests/openh264_test_encoder.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/view_surface.h"
#include "platform/ui/window.h"
#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_result.h"
#include "video/render/vlx_mac_opengl_render_view.h"
#include "video/render/vlx_mac_opengl_render_view_parent.h"
#include "video/render/vlx_mac_video_raw_renderer.h"
#include "video/render/vlx_render_notifications.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Image;
using platform::gfx::Rect;

struct Rgb {
  int r, g, b;
};

// Picture i's flat colour, as Y, U, V, and as BT.601 studio-range RGB.
struct Yuv {
  int y, u, v;
};
Yuv ColourOf(int i) {
  i %= 20;
  return {50 + 9 * i, 80 + 7 * i, 170 - 6 * i};
}
Rgb ToRgb(Yuv c) {
  const double Y = 1.164383 * (c.y - 16), U = c.u - 128.0, V = c.v - 128.0;
  auto clamp = [](double x) { return int(std::lround(std::fmin(255.0, std::fmax(0.0, x)))); };
  return {clamp(Y + 1.596027 * V), clamp(Y - 0.391762 * U - 0.812968 * V), clamp(Y + 2.017232 * U)};
}
const Rgb kBarRgb = ToRgb({235, 128, 128});

// An I420 picture of picture i's colour, with a white bar along the top
// tenth whose length counts the picture: (i mod 15 + 1) sixteenths of the
// width.
std::vector<uint8_t> Picture(int i, int w, int h) {
  const Yuv c = ColourOf(i);
  std::vector<uint8_t> f(size_t(w) * h * 3 / 2);
  const int bar_h = h / 10 / 2 * 2, bar_w = (i % 15 + 1) * w / 16 / 2 * 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f[size_t(y) * w + x] = uint8_t(y < bar_h && x < bar_w ? 235 : c.y);
  uint8_t* u = f.data() + size_t(w) * h;
  uint8_t* v = u + size_t(w / 2) * (h / 2);
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      const bool bar = 2 * y < bar_h && 2 * x < bar_w;
      u[size_t(y) * (w / 2) + x] = uint8_t(bar ? 128 : c.u);
      v[size_t(y) * (w / 2) + x] = uint8_t(bar ? 128 : c.v);
    }
  return f;
}

std::vector<std::vector<uint8_t>> Encode(int first, int count, int w, int h) {
  cadex_testing::TestEncoder encoder(w, h, 3000000, 30);
  EXPECT_TRUE(encoder.ok());
  std::vector<std::vector<uint8_t>> units;
  for (int i = first; i < first + count; ++i) {
    std::vector<uint8_t> frame = Picture(i, w, h);
    SFrameBSInfo info;
    EXPECT_TRUE(encoder.Encode(frame, (i - first) * 33, info, i == first));
    units.push_back(cadex_testing::AccessUnit(info));
  }
  return units;
}

// Hands every decoded picture to a renderer, its format set first as the
// listen channel does.
class ToRenderer : public IVlxVideoDecoderSink {
 public:
  int32_t OnDecoded(int, unsigned long ts, int width, int height, void* sample) override {
    ++pictures;
    auto* picture = static_cast<IVlxVideoSample*>(sample);
    const video_frame_struct_ format{VlxRGB24, uint32_t(width), uint32_t(height), 30.0f,
                                     uint32_t(ts)};
    picture->SetVideoFormat(&format);
    if (renderer) last = renderer->DeliverImage(picture);
    return 0;
  }
  int32_t DecideDecodeMode() override { return 0; }
  int32_t OnKeyFrameLost() override { return 0; }
  int32_t OnLTRrecoveryRequest(void*) override { return 0; }
  int32_t OnLTRMarking(void*) override { return 0; }
  IVlxVideoRenderer* renderer = nullptr;
  int pictures = 0;
  int32_t last = 0;
};

void Post(const char* name, const void* object) {
  platform::Notification n;
  n.name = name;
  n.object = object;
  platform::NotificationCenter::Default().Post(n);
}

bool Near(const Image::Pixel& p, Rgb want, int within = 8) {
  return std::abs(p.r - want.r) <= within && std::abs(p.g - want.g) <= within &&
         std::abs(p.b - want.b) <= within;
}
std::string Describe(const Image::Pixel& p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

class EndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    loop().SetClock(&clock_);
    VlxMacOpenGLRenderView::SetDisplayLinkLoop(&loop());
    folder_.InstallBuilt("cadexdec", "cadexdec.bundle");
    folder_.InstallBuilt("cadexvp", "cadexvp.bundle");
    ASSERT_EQ(InitDecodeModule(), 0);
    CreateVideoSampleAllocator(64, &allocator_);
    window_ = platform::ui::Window::Create({800, 450});
    host_ = window_->content_view().AddSubview(
        std::make_unique<platform::ui::View>(Rect(0, 0, 800, 450)));
    host_->SetAutoresizingMask(platform::ui::View::kFillSuperview);
    ASSERT_EQ(CreateVideoRenderer(host_, &renderer_), VLX_S_OK);
    renderer_->SetAspectRatioMode(1);
    ASSERT_EQ(renderer_->SetBKColor(&background_), 0);
    sink_.renderer = renderer_;
    decoder_ = std::make_unique<CVlxH264SvcDecoder>(&sink_, allocator_);
    ASSERT_EQ(decoder_->Init(VlxRGB24, 1), VLX_S_OK);
  }
  void TearDown() override {
    decoder_.reset();
    if (renderer_) renderer_->Release();
    window_.reset();
    if (allocator_) allocator_->Release();
    UninitDecodeModule();
    VlxMacOpenGLRenderView::SetDisplayLinkLoop(nullptr);
    platform::RunLoop::ResetForTesting();
  }
  static platform::RunLoop& loop() { return platform::RunLoop::Current(); }
  void Decode(CVlxH264SvcDecoder& decoder, std::vector<uint8_t>& unit) {
    ASSERT_EQ(decoder.DecodeFrame(ts_, unit.data(), int(unit.size())), VLX_S_OK);
    ts_ += 3000;
  }
  // What runs until the next display refresh: posted redraws, the tree's
  // pass when one is wanted, the timers.
  void Tick() {
    loop().RunUntilIdle();
    if (window_->NeedsDisplay()) window_->DisplayIfNeeded();
    loop().RunFor(std::chrono::nanoseconds(16666667));
    loop().RunUntilIdle();
  }
  // Picture i in area: its colour inside, the bar's length along the top,
  // the background outside.
  void ExpectPictureIn(const Image& shot, const Rect& area, int i, const std::string& what) {
    const int x0 = int(area.origin.x), y0 = int(area.origin.y);
    const int x1 = x0 + int(area.size.width), y1 = y0 + int(area.size.height);
    const Rgb colour = ToRgb(ColourOf(i));
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    EXPECT_TRUE(Near(shot.PixelAt(cx, cy), colour)) << what << " centre " << Describe(shot.PixelAt(cx, cy));
    // Edges within one pixel.
    for (auto [x, y] : {std::pair{x0 + 1, cy}, std::pair{x1 - 2, cy}, std::pair{cx, y1 - 2}})
      EXPECT_TRUE(Near(shot.PixelAt(x, y), colour, 12)) << what << " at " << x << "," << y << " "
                                                        << Describe(shot.PixelAt(x, y));
    const Rgb bg{20, 40, 200};  // background_
    if (x0 >= 2) {
      EXPECT_TRUE(Near(shot.PixelAt(x0 - 2, cy), bg, 2))
          << what << " left bar " << Describe(shot.PixelAt(x0 - 2, cy));
    }
    if (y0 >= 2) {
      EXPECT_TRUE(Near(shot.PixelAt(cx, y0 - 2), bg, 2))
          << what << " top bar " << Describe(shot.PixelAt(cx, y0 - 2));
    }
    if (y1 + 1 < shot.height()) {
      EXPECT_TRUE(Near(shot.PixelAt(cx, y1 + 1), bg, 2))
          << what << " bottom bar " << Describe(shot.PixelAt(cx, y1 + 1));
    }
    // The bar: (i mod 15 + 1) sixteenths of the width, in the top tenth.
    const double w = area.size.width;
    const int bar_y = y0 + int(area.size.height / 40);
    const int k = i % 15;
    const int inside = x0 + int((k + 0.5) * w / 16), outside = x0 + int((k + 1.5) * w / 16);
    EXPECT_TRUE(Near(shot.PixelAt(inside, bar_y), kBarRgb, 12))
        << what << " bar " << Describe(shot.PixelAt(inside, bar_y));
    EXPECT_TRUE(Near(shot.PixelAt(outside, bar_y), colour, 12))
        << what << " after the bar " << Describe(shot.PixelAt(outside, bar_y));
  }

  platform::ManualClock clock_;
  vlx_test::CodecFolder folder_;
  IVlxVideoSampleAllocator* allocator_ = nullptr;
  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::View* host_ = nullptr;
  IVlxVideoRenderer* renderer_ = nullptr;
  Color background_ = Color::FromRgba8(20, 40, 200);
  ToRenderer sink_;
  std::unique_ptr<CVlxH264SvcDecoder> decoder_;
  unsigned long ts_ = 0;
};

TEST_F(EndToEndTest, PicturesInDecodeOrderOnePerTickAspectFittedThroughAResize) {
  std::vector<std::vector<uint8_t>> small = Encode(0, 8, 320, 180);
  std::vector<std::vector<uint8_t>> large = Encode(8, 9, 640, 360);

  // 320 x 180 fills the 800 x 450 host.
  for (int i = 0; i < 4; ++i) {
    Decode(*decoder_, small[i]);
    ASSERT_EQ(sink_.last, 0);
    Tick();
    ExpectPictureIn(window_->Snapshot(), Rect(0, 0, 800, 450), i, "picture " + std::to_string(i));
  }
  // Of two pictures in one tick, the newer.
  Decode(*decoder_, small[4]);
  Decode(*decoder_, small[5]);
  Tick();
  ExpectPictureIn(window_->Snapshot(), Rect(0, 0, 800, 450), 5, "the newer of two");

  // A live resize to 800 x 600: bars above and below, 75 high.
  window_->BeginLiveResize();
  window_->SetSize({800, 600});
  for (int i = 6; i < 8; ++i) {
    Decode(*decoder_, small[i]);
    Tick();
    ExpectPictureIn(window_->Snapshot(), Rect(0, 75, 800, 450), i, "resizing " + std::to_string(i));
  }
  window_->EndLiveResize();
  // The larger stream, after the resize: the same place.
  for (int i = 0; i < 6; ++i) {
    Decode(*decoder_, large[i]);
    Tick();
    ExpectPictureIn(window_->Snapshot(), Rect(0, 75, 800, 450), 8 + i,
                    "640 x 360 picture " + std::to_string(8 + i));
  }
  EXPECT_EQ(sink_.pictures, 14);
  // The drawing view carries the pictures by now.
  auto* parent = dynamic_cast<VlxMacOpenGLRenderViewParent*>(host_->subviews().front());
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(parent->drawing_view()->surface()->shown());

  // Full screen: the same pictures at the same place, in the full-screen
  // window, one per tick.
  parent->enterVLXGLRendFullScreen();
  platform::ui::Window& full = VlxFullScreenWindow()->window();
  for (int i = 6; i < 9; ++i) {
    Decode(*decoder_, large[i]);
    Tick();
    ExpectPictureIn(full.Snapshot(), Rect(0, 75, 800, 450), 8 + i,
                    "full screen " + std::to_string(8 + i));
  }
  EXPECT_EQ(sink_.pictures, 17);
}

TEST_F(EndToEndTest, OverlaysAndANestedVideoDrawOnTop) {
  std::vector<std::vector<uint8_t>> units = Encode(0, 40, 320, 180);
  // A second renderer in a host inside the first host, above its video.
  platform::ui::View* inner_host =
      host_->AddSubview(std::make_unique<platform::ui::View>(Rect(480, 270, 240, 135)));
  IVlxVideoRenderer* inner = nullptr;
  ASSERT_EQ(CreateVideoRenderer(inner_host, &inner), VLX_S_OK);
  inner->SetAspectRatioMode(1);
  ToRenderer inner_sink;
  inner_sink.renderer = inner;
  CVlxH264SvcDecoder inner_decoder(&inner_sink, allocator_);
  ASSERT_EQ(inner_decoder.Init(VlxRGB24, 1), VLX_S_OK);
  std::vector<std::vector<uint8_t>> inner_units = Encode(10, 40, 320, 180);

  Image badge(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) badge.SetPixel(x, y, {255, 255, 0, 255});
  MMD_BMP_RENDER_STRUCT record{&badge, {kVlxRenderRectFractions, 0.05f, 0.5f, 0.15f, 0.7f}};
  ASSERT_EQ(renderer_->AddRenderPicture(1, &record), 0);

  for (size_t i = 0; i < units.size(); ++i) {
    Decode(*decoder_, units[i]);
    Decode(inner_decoder, inner_units[i]);
    if (i == 6) Post(kVlxResetOrderPinPText, host_);
    Tick();
    const Image shot = window_->Snapshot();
    const std::string what = "picture " + std::to_string(i);
    EXPECT_TRUE(Near(shot.PixelAt(200, 300), ToRgb(ColourOf(int(i))))) << what << " " << Describe(shot.PixelAt(200, 300));
    EXPECT_TRUE(Near(shot.PixelAt(600, 340), ToRgb(ColourOf(10 + int(i))))) << what << " nested "
                                                                             << Describe(shot.PixelAt(600, 340));
    // The overlay, while the drawing view carries the picture: the re-order
    // and the re-shows of the first pictures (1, 21, ...) go back to
    // normal draws for a while.
    auto* parent = dynamic_cast<VlxMacOpenGLRenderViewParent*>(host_->subviews().front());
    ASSERT_NE(parent, nullptr);
    if (i >= 34) {
      EXPECT_TRUE(parent->drawing_view()->surface()->shown()) << what;
      EXPECT_TRUE(Near(shot.PixelAt(80, 270), {255, 255, 0}, 4))
          << what << " overlay " << Describe(shot.PixelAt(80, 270));
    }
  }
  inner->Release();
}

}  // namespace
