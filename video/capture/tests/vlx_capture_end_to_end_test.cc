// A camera on screen: a scripted 1280 x 720 YUYV camera showing a moving
// square, captured for 640 x 360 (the 640 x 480 preset: cropped to 4:3,
// shrunk), cut to 16:9 by the cropper, turned into RGB24 by the converter
// and drawn by the raw renderer, at 30 pictures a second on the manual
// clock. The same pictures, encoded by OpenH264 and decoded by the decoder
// wrapper over the real codec bundle, reach a second renderer.
#include <gtest/gtest.h>
#include <libyuv/convert.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "outside/cadexdec/tests/openh264_test_encoder.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/window.h"
#include "platform/video/testing/fake_camera_source.h"
#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_colorspace_converter.h"
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"
#include "video/SvcClientEngine/vlx_video_cropper.h"
#include "video/capture/vlx_capture_exports.h"
#include "video/common/vlx_result.h"
#include "video/render/vlx_mac_opengl_render_view.h"
#include "video/render/vlx_mac_video_raw_renderer.h"

namespace {

using platform::gfx::Image;
using platform::gfx::Rect;
using platform::video::FakeCameraSource;
using platform::video::kFourCcYuyv;

constexpr int kCamW = 1280, kCamH = 720, kSquare = 96;
// Luma values in video range: 100 becomes an RGB grey near 98 and 220 a light grey near 237. They
// have to stay inside the limits that Grey and Bright test for.
constexpr int kBackY = 100, kSquareY = 220;

// Camera frame i: a grey field with a bright square whose left edge moves
// 12 camera pixels a picture.
int SquareX(int i) { return 400 + 12 * i; }
// The numbers are chosen to divide evenly. The side of 96 becomes 64 on screen, the 12 pixel step
// becomes 8, and the top lands at 200 - 60 = 140, so the expected square has no rounding error.
constexpr int kSquareTop = 300;
// Over the 12 pictures the square's left edge runs from 400 to 532, well inside the columns 160 to
// 1119 that survive the crop.
std::vector<uint8_t> CameraFrame(int i) {
  std::vector<uint8_t> f(size_t(kCamW) * 2 * kCamH);
  for (int y = 0; y < kCamH; ++y)
    for (int x = 0; x < kCamW; ++x) {
      const bool in = x >= SquareX(i) && x < SquareX(i) + kSquare && y >= kSquareTop && y < kSquareTop + kSquare;
      f[(size_t(y) * kCamW + x) * 2] = uint8_t(in ? kSquareY : kBackY);
      f[(size_t(y) * kCamW + x) * 2 + 1] = 128;
    }
  return f;
}
// Where the square lands on a 640 x 360 screen: the 960 x 720 crop at x 160
// shrinks by 2/3, then the cropper takes 360 rows at y 60.
Rect SquareOnScreen(int i) { return Rect((SquareX(i) - 160) * 2 / 3, kSquareTop * 2 / 3 - 60, 64, 64); }

// Keeps the newest RGB24 picture that passes.
class Tee : public IVlxVideoDeliverer {
 public:
  // References are not counted, because the test keeps its Tee objects on the stack and removes
  // them from their providers before they go out of scope.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t QueryInterface(const _YWUUID&, void**) override { return VLX_E_NOINTERFACE; }
  int32_t DeliverImage(IVlxVideoSample* s) override {
    unsigned char* p = nullptr;
    size_t n = 0;
    s->GetDataPointer(&p);
    s->GetDataLength(&n);
    s->GetVideoFormat(&format);
    std::lock_guard<std::mutex> lock(mutex);
    // The bytes are copied, so the picture can be read after the sample has gone back to its
    // owner.
    last.assign(p, p + n);
    ++count;
    return VLX_S_OK;
  }
  std::mutex mutex;
  std::vector<uint8_t> last;
  video_frame_struct_ format{};
  int count = 0;
};

// Receives decoded pictures, keeps a copy for the quality measurement and passes the sample on to
// a renderer. The renderer pointer is borrowed: the test sets it before decoding and releases it
// after the decoder is gone.
class ToRenderer : public IVlxVideoDecoderSink {
 public:
  int32_t OnDecoded(int, unsigned long ts, int width, int height, void* sample) override {
    auto* picture = static_cast<IVlxVideoSample*>(sample);
    // The callback gives size and timestamp as separate arguments, so they are written into the
    // sample's format before the renderer is handed the sample.
    const video_frame_struct_ format{VlxRGB24, uint32_t(width), uint32_t(height), 30.0f, uint32_t(ts)};
    picture->SetVideoFormat(&format);
    unsigned char* p = nullptr;
    size_t n = 0;
    picture->GetDataPointer(&p);
    picture->GetDataLength(&n);
    decoded.assign(p, p + n);
    if (renderer != nullptr) renderer->DeliverImage(picture);
    return 0;
  }
  int32_t DecideDecodeMode() override { return 0; }
  int32_t OnKeyFrameLost() override { return 0; }
  int32_t OnLTRrecoveryRequest(void*) override { return 0; }
  int32_t OnLTRMarking(void*) override { return 0; }
  IVlxVideoRenderer* renderer = nullptr;
  std::vector<uint8_t> decoded;
};

// Peak signal to noise ratio in decibels over all bytes. Unequal or empty buffers give 0, which
// fails the final limit, and identical ones give 99 instead of a division by zero. If every byte
// were off by 8, the mean square error would be 64 and the result about 30.1.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  for (size_t i = 0; i < a.size(); ++i) se += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * double(a.size()) / se);
}

bool Bright(const Image::Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
// The upper limit of 110 and the near-equal channels reject both a blend with the square and a
// colour cast.
bool Grey(const Image::Pixel& p) { return p.r > 80 && p.r < 110 && std::abs(p.r - p.g) < 6 && std::abs(p.r - p.b) < 6; }
std::string Describe(const Image::Pixel& p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

// Each pushed frame takes two paths. The engine feeds the cropper, whose output goes to the
// converter and on to the first renderer, while a copy of the cropped picture is encoded, decoded
// and sent to the second renderer. Both windows must then show the square in the place computed
// for that frame.
TEST(CaptureEndToEnd, AMovingPatternOnScreenAndThroughTheCodec) {
  // The reset comes before the reference to the current loop is taken and before the clock and the
  // display link are tied to it.
  platform::RunLoop::ResetForTesting();
  platform::ManualClock clock;
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  VlxMacOpenGLRenderView::SetDisplayLinkLoop(&loop);
  vlx_test::CodecFolder folder;
  // The bundles are put in place before the decode module is initialised.
  folder.InstallBuilt("cadexdec", "cadexdec.bundle");
  folder.InstallBuilt("cadexvp", "cadexvp.bundle");
  ASSERT_EQ(InitDecodeModule(), 0);
  IVlxVideoSampleAllocator* allocator = nullptr;
  ASSERT_EQ(CreateVideoSampleAllocator(64, &allocator), VLX_S_OK);

  FakeCameraSource source;
  platform::video::SetCameraSourceForTesting(&source);
  source.Plug({"cam", "Scripted", {{kFourCcYuyv, uint32_t(kCamW), uint32_t(kCamH), 1, 30}}});

  // Two windows: the camera, and the camera after the codec.
  auto window = platform::ui::Window::Create({640, 360});
  auto coded_window = platform::ui::Window::Create({640, 360});
  IVlxVideoRenderer* renderer = nullptr;
  IVlxVideoRenderer* coded = nullptr;
  ASSERT_EQ(CreateVideoRenderer(&window->content_view(), &renderer), VLX_S_OK);
  ASSERT_EQ(CreateVideoRenderer(&coded_window->content_view(), &coded), VLX_S_OK);
  renderer->SetAspectRatioMode(1);
  coded->SetAspectRatioMode(1);

  IVlxVideoDeliverer* cropper = nullptr;
  IVlxVideoDeliverer* converter = nullptr;
  // 160 and 90 act as a shape, not a size: from 640 x 480 the cropper keeps 640 x 360.
  ASSERT_EQ(CreateVideoCropper(160, 90, allocator, &cropper), VLX_S_OK);
  ASSERT_EQ(CreateVideoColorspaceConverter(VlxRGB24, allocator, &converter), VLX_S_OK);
  IVlxVideoProvider* cropped = nullptr;
  IVlxVideoProvider* converted = nullptr;
  // Each query adds a reference of its own, so cropper and converter are released twice at the
  // end, once through each interface.
  ASSERT_EQ(cropper->QueryInterface(VLXIID_IVlxVideoProvider, reinterpret_cast<void**>(&cropped)), VLX_S_OK);
  ASSERT_EQ(converter->QueryInterface(VLXIID_IVlxVideoProvider, reinterpret_cast<void**>(&converted)), VLX_S_OK);
  Tee yuy2;  // the cropper's pictures, for the encoder
  Tee rgb;   // the converter's, for the comparison
  cropped->AppendVideoDeliverer(converter);
  cropped->AppendVideoDeliverer(&yuy2);
  converted->AppendVideoDeliverer(renderer);
  converted->AppendVideoDeliverer(&rgb);

  IVlxEnumVideoCapDevice* e = nullptr;
  IVlxVideoCapDevice* device = nullptr;
  ASSERT_EQ(VlxCreateEnumVideoCapDevice(&e), VLX_S_OK);
  ASSERT_EQ(e->Next(&device), VLX_S_OK);
  e->Release();
  video_frame_struct_ format = {VlxYUY2, 640, 360, 30, 0};
  IVlxVideoCapEngine* engine = nullptr;
  ASSERT_EQ(VlxCreateVideoCapEngine(device, &format, allocator, &engine), VLX_S_OK);
  // The chain is complete before the engine starts, so even the first frame passes through all of
  // it.
  ASSERT_EQ(engine->AppendVideoDeliverer(cropper), VLX_S_OK);
  ASSERT_EQ(engine->Start(true), 0);

  cadex_testing::TestEncoder encoder(640, 360, 3000000, 30);
  ASSERT_TRUE(encoder.ok());
  ToRenderer decoded;
  decoded.renderer = coded;
  auto decoder = std::make_unique<CVlxH264SvcDecoder>(&decoded, allocator);
  ASSERT_EQ(decoder->Init(VlxRGB24, 1), VLX_S_OK);

  const auto frame_time = std::chrono::nanoseconds(33333333);
  // Starts at the highest value Psnr gives for a mismatch-free picture, so any coding loss
  // replaces it.
  double worst = 99;
  for (int i = 0; i < 12; ++i) {
    std::vector<uint8_t> frame = CameraFrame(i);
    ASSERT_TRUE(source.Push({frame.data(), frame.size(), kFourCcYuyv, uint32_t(kCamW), uint32_t(kCamH),
                             uint32_t(kCamW * 2)}));
    // The whole chain runs inside Push, with exactly one picture out for each frame in.
    ASSERT_EQ(rgb.count, i + 1);
    ASSERT_EQ(rgb.format.width, 640u);
    ASSERT_EQ(rgb.format.height, 360u);

    // The cropper's YUY2 picture through the encoder and the decoder.
    std::vector<uint8_t> i420(640 * 360 * 3 / 2);
    // The conversion below reads 360 rows of 1280 bytes, so the size is confirmed first.
    ASSERT_EQ(yuy2.last.size(), 640u * 360 * 2);
    libyuv::YUY2ToI420(yuy2.last.data(), 1280, i420.data(), 640, i420.data() + 640 * 360, 320,
                       i420.data() + 640 * 360 * 5 / 4, 320, 640, 360);
    SFrameBSInfo info;
    ASSERT_TRUE(encoder.Encode(i420, i * 33, info, i == 0));
    std::vector<uint8_t> unit = cadex_testing::AccessUnit(info);
    ASSERT_EQ(decoder->DecodeFrame(uint32_t(i * 3000), unit.data(), int(unit.size())), VLX_S_OK);
    // Both buffers stem from the same camera frame, so the difference is what encoding and
    // decoding cost. If the decoder had handed over nothing for the first frame, the empty buffer
    // would score 0.
    worst = std::min(worst, Psnr(decoded.decoded, rgb.last));

    // Queued work is run and drawn first. Then the clock moves on by one picture, and whatever
    // falls due in that step is run and drawn before the snapshots.
    loop.RunUntilIdle();
    window->DisplayIfNeeded();
    coded_window->DisplayIfNeeded();
    loop.RunFor(frame_time);
    loop.RunUntilIdle();
    window->DisplayIfNeeded();
    coded_window->DisplayIfNeeded();

    const Rect sq = SquareOnScreen(i);
    // For picture 3 the camera edge is 436, so the screen edge is (436 - 160) * 2 / 3 = 184 and
    // the centre is (216, 172).
    const int cx = int(sq.origin.x + sq.size.width / 2), cy = int(sq.origin.y + sq.size.height / 2);
    for (platform::ui::Window* w : {window.get(), coded_window.get()}) {
      const Image shot = w->Snapshot();
      const std::string what = std::string(w == window.get() ? "camera" : "coded") + " picture " + std::to_string(i);
      EXPECT_TRUE(Bright(shot.PixelAt(cx, cy))) << what << " " << Describe(shot.PixelAt(cx, cy));
      // Just outside the square on each side, and far from it.
      EXPECT_TRUE(Grey(shot.PixelAt(int(sq.origin.x) - 4, cy))) << what << " left " << Describe(shot.PixelAt(int(sq.origin.x) - 4, cy));
      // The right edge is already the first column outside, so adding 3 gives the fourth column
      // out, matching the 4 subtracted on the left. The gap leaves room for blur from shrinking
      // and coding.
      EXPECT_TRUE(Grey(shot.PixelAt(int(sq.origin.x + sq.size.width) + 3, cy)))
          << what << " right " << Describe(shot.PixelAt(int(sq.origin.x + sq.size.width) + 3, cy));
      EXPECT_TRUE(Grey(shot.PixelAt(cx, int(sq.origin.y) - 4))) << what << " above";
      // The square stays within columns 160 to 311 and rows 140 to 203, so this point is
      // background in each picture.
      EXPECT_TRUE(Grey(shot.PixelAt(20, 20))) << what << " corner " << Describe(shot.PixelAt(20, 20));
    }
  }
  EXPECT_GE(worst, 30.0);

  decoder.reset();  // before its bundle goes
  // The engine stops before its chain is taken apart, and the links are removed while both ends of
  // each still exist.
  engine->Stop();
  engine->RemoveVideoDeliverer(cropper);
  engine->Release();
  device->Release();
  cropped->RemoveVideoDeliverer(converter);
  cropped->RemoveVideoDeliverer(&yuy2);
  converted->RemoveVideoDeliverer(renderer);
  converted->RemoveVideoDeliverer(&rgb);
  cropped->Release();
  converted->Release();
  cropper->Release();
  converter->Release();
  renderer->Release();
  coded->Release();
  // The source is a local object, so it is uninstalled before it goes out of scope.
  platform::video::SetCameraSourceForTesting(nullptr);
  // The renderers draw into the windows' content views, so the windows go after them.
  window.reset();
  coded_window.reset();
  allocator->Release();
  UninitDecodeModule();
  // The display link points at the loop and the loop at the local clock, so both ties are undone
  // before the test returns.
  VlxMacOpenGLRenderView::SetDisplayLinkLoop(nullptr);
  platform::RunLoop::ResetForTesting();
}

}  // namespace
