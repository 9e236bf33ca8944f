/*
 * Drives the capture engine against a scripted camera and checks what it opens, answers and
 * delivers. The fixture plugs a camera into the source it installs, and Make enumerates the first
 * device and builds an engine on it. A test then starts the engine and either pushes raw frames
 * into the source and reads the shaped samples from a fake deliverer, or turns the run loop and
 * reads start results from a sink. The camera source and the run loop are reached through static
 * calls, so the fixture sets them up afresh for each test.
 */
#include "video/capture/vlx_av_video_cap_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/video/testing/fake_camera_source.h"
#include "video/SvcClientEngine/tests/vlx_fake_deliverer.h"
#include "video/capture/vlx_av_video_cap_device.h"
#include "video/capture/vlx_capture_exports.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace_testing.h"
#include "video/common/tests/vlx_trace_lines.h"

namespace {

using platform::video::CameraFrame;
using platform::video::CameraInfo;
using platform::video::FakeCameraSource;
using platform::video::kFourCcI420;
using platform::video::kFourCcYuyv;


// Collects the results of deferred starts in arrival order, so a test can tell no report from one
// report. The device pointer is kept without a reference and serves for comparison.
class ResultSink : public IVlxVideoCapEngineSink {
 public:
  void OnStartCaptureResult(IVlxVideoCapDevice* device, int failed) override {
    results.push_back(failed);
    this->device = device;
  }
  std::vector<int> results;
  IVlxVideoCapDevice* device = nullptr;
};

// A YUYV frame whose Y is x + y and whose chroma is neutral.
std::vector<uint8_t> YuyvPattern(uint32_t w, uint32_t h, uint32_t stride) {
  // Zero filled, so padding past w * 2 in a row differs from picture bytes, which are 16 or more.
  std::vector<uint8_t> f(size_t(stride) * h, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // Luma stays within 16 to 215: at x 639, y 479 the sum 1118 leaves 118, giving 134. Since
      // neighbouring rows differ by one step, a copy taken from the wrong row or offset shows up.
      f[size_t(y) * stride + x * 2] = uint8_t(16 + (x + y) % 200);
      f[size_t(y) * stride + x * 2 + 1] = 128;
    }
  return f;
}

class CaptureEngine : public ::testing::Test {
 protected:
  // The source must be installed and its camera plugged in before Make enumerates devices. The
  // modes are listed with the largest last, and that one is I420 while the other two are YUYV.
  CaptureEngine() {
    platform::RunLoop::ResetForTesting();
    platform::video::SetCameraSourceForTesting(&source);
    source.Plug({"cam-1", "Desk Camera",
                 {{kFourCcYuyv, 640, 480, 1, 30}, {kFourCcYuyv, 1280, 720, 1, 30}, {kFourCcI420, 1920, 1080, 1, 30}}});
    allocator = new CVlxVideoSampleAllocator(16, 0, 0);
    allocator->AddRef();
  }
  // The engine goes before the device and the allocator it was created with. The null checks cover
  // tests that never call Make. The source is uninstalled here because this body runs before the
  // source member is destroyed.
  ~CaptureEngine() override {
    if (engine != nullptr) engine->Release();
    if (device != nullptr) device->Release();
    allocator->Release();
    platform::video::SetCameraSourceForTesting(nullptr);
  }

  // Fills the fixture's device and engine and leaves both references to the destructor. It
  // overwrites the two pointers without releasing them, so a test that calls it again must first
  // release both and set them to null. The checks are EXPECT because gtest's ASSERT macros cannot
  // be used in a function that returns a value.
  IVlxVideoCapEngine* Make(video_frame_struct_ format) {
    IVlxEnumVideoCapDevice* e = nullptr;
    EXPECT_EQ(VlxCreateEnumVideoCapDevice(&e), VLX_S_OK);
    EXPECT_EQ(e->Next(&device), VLX_S_OK);
    e->Release();
    EXPECT_EQ(VlxCreateVideoCapEngine(device, &format, allocator, &engine), VLX_S_OK);
    return engine;
  }
  video_frame_struct_ Output() {
    video_frame_struct_ f{};
    EXPECT_EQ(engine->GetOutputVideoFormat(&f), VLX_S_OK);
    return f;
  }

  FakeCameraSource source;
  CVlxVideoSampleAllocator* allocator = nullptr;
  IVlxVideoCapDevice* device = nullptr;
  IVlxVideoCapEngine* engine = nullptr;
};

TEST_F(CaptureEngine, ThePresetFollowsTheRequestedSize) {
  // w and h are requested, ow and oh are what the engine reports, and cameraW and cameraH are the
  // mode opened. They can all differ: 320 x 240 is reported as asked while the camera runs at 640
  // x 480, the smallest mode it has.
  struct Case {
    uint32_t w, h, ow, oh, cameraW, cameraH;
  };
  const Case cases[] = {
      {640, 360, 640, 480, 640, 480},
      {320, 240, 320, 240, 640, 480},
      {1280, 720, 1280, 720, 1280, 720},
      {1920, 1080, 0, 0, 1920, 1080},  // the high preset: the camera's largest, size unknown
  };
  for (const Case& c : cases) {
    ASSERT_NE(Make({VlxYUY2, c.w, c.h, 30, 0}), nullptr);
    ASSERT_EQ(engine->Start(true), 0);
    video_frame_struct_ f = Output();
    EXPECT_EQ(f.width, c.ow) << c.w << "x" << c.h;
    EXPECT_EQ(f.height, c.oh) << c.w << "x" << c.h;
    EXPECT_EQ(f.type, VlxYUY2);
    // The source lives through the whole loop and keeps its list of opens, so this pass's open is
    // the last entry.
    FakeCameraSource::Opened o = source.opened(source.opened_count() - 1);
    EXPECT_EQ(o.mode.width, c.cameraW) << c.w << "x" << c.h;
    EXPECT_EQ(o.mode.height, c.cameraH);
    EXPECT_EQ(engine->Stop(), 0);
    // Both references are dropped and nulled before the next Make, which would otherwise overwrite
    // them, and so that the destructor does not release them twice.
    engine->Release();
    engine = nullptr;
    device->Release();
    device = nullptr;
  }
}

TEST_F(CaptureEngine, TheRateIsSetAndReportedBack) {
  for (float rate : {15.f, 25.f, 30.f}) {
    ASSERT_NE(Make({VlxBGRA32, 640, 480, rate, 0}), nullptr);
    ASSERT_EQ(engine->Start(true), 0);
    // The rate is checked at both ends: in the format the engine reports and in the rate the
    // camera was opened with.
    EXPECT_FLOAT_EQ(Output().frame_rate, rate);
    EXPECT_FLOAT_EQ(source.opened(source.opened_count() - 1).fps, rate);
    EXPECT_EQ(Output().type, VlxBGRA32);
    engine->Release();
    engine = nullptr;
    device->Release();
    device = nullptr;
  }
}

TEST_F(CaptureEngine, PixelTypeOneIsNotApplied) {
  ASSERT_NE(Make({VlxRGB24, 320, 240, 15, 0}), nullptr);
  ASSERT_EQ(engine->Start(true), 0);
  // The request is refused whole: the output keeps its default layout and
  // the high preset (size unknown, the camera's largest mode).
  video_frame_struct_ f = Output();
  EXPECT_EQ(f.type, VlxYUY2);
  EXPECT_EQ(f.width, 0u);
  EXPECT_EQ(f.height, 0u);
  EXPECT_FLOAT_EQ(f.frame_rate, 15);  // the request as it stood
  // The largest mode is chosen by size although it is I420 and the output layout is YUY2.
  EXPECT_EQ(source.opened(0).mode.width, 1920u);
}

TEST_F(CaptureEngine, StartAndStopAnswerOnceEach) {
  ASSERT_NE(Make({VlxYUY2, 640, 480, 30, 0}), nullptr);
  EXPECT_EQ(engine->Start(true), 0);
  // While the engine runs, a further start answers 1 whether it is immediate or deferred, and the
  // count below shows that neither opens the camera again.
  EXPECT_EQ(engine->Start(true), 1);
  EXPECT_EQ(engine->Start(false), 1);
  EXPECT_EQ(engine->Stop(), 0);
  EXPECT_EQ(engine->Stop(), 1);
  EXPECT_EQ(engine->Start(true), 0);  // input and output anew
  EXPECT_EQ(source.opened_count(), 2u);
  EXPECT_EQ(engine->CanShowProperties(), 1);
  EXPECT_EQ(engine->ShowProperties(nullptr, 0, nullptr), VLX_E_NOTIMPL);
  EXPECT_EQ(engine->IsCurrentDevice(const_cast<char*>("cam-1")), VLX_S_OK);
  EXPECT_EQ(engine->IsCurrentDevice(const_cast<char*>("cam-2")), VLX_E_FAIL);
  EXPECT_EQ(engine->GetOutputVideoFormat(nullptr), VLX_E_POINTER);
  EXPECT_EQ(engine->AppendVideoDeliverer(nullptr), VLX_E_INVALIDARG);
  void* provider = nullptr;
  // A successful query hands over a reference, which the next line gives back. The engine is still
  // running when the test ends, so the destructor also covers releasing it without a stop.
  ASSERT_EQ(engine->QueryInterface(VLXIID_IVlxVideoProvider, &provider), VLX_S_OK);
  static_cast<IVlxVideoProvider*>(provider)->Release();
}

TEST_F(CaptureEngine, ADeferredStartReportsThroughTheSink) {
  ASSERT_NE(Make({VlxYUY2, 640, 480, 30, 0}), nullptr);
  ResultSink sink;
  EXPECT_EQ(engine->SetSink(&sink), VLX_S_OK);
  // Here 0 means only that the start was accepted. The sink stays empty until the loop turns, and
  // the real outcome arrives there.
  EXPECT_EQ(engine->Start(false), 0);
  EXPECT_TRUE(sink.results.empty());
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.results, std::vector<int>{0});
  EXPECT_EQ(sink.device, device);
  EXPECT_TRUE(source.opened(0).streaming);

  // A stop before the loop turns cancels the start.
  EXPECT_EQ(engine->Stop(), 0);
  EXPECT_EQ(engine->Start(false), 0);
  // The pending start has not run yet, so the stop answers 1 as for an idle engine, yet it still
  // cancels the start: the sink keeps the single result from the first one.
  EXPECT_EQ(engine->Stop(), 1);
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.results.size(), 1u);
}

TEST_F(CaptureEngine, ABusyCameraFailsTheStartAfterTheWarning) {
  ASSERT_NE(Make({VlxYUY2, 640, 480, 30, 0}), nullptr);
  source.SetBusy(true);
  {
    TraceLines trace;
    // An immediate start reports the failure in its return value. The deferred one below returns 0
    // and delivers the 1 through the sink.
    EXPECT_EQ(engine->Start(true), 1);
    EXPECT_TRUE(trace.Has("[CVlxAVVideoCapSession createVideoInputAndOutput] open device fail, deviceName = Desk "
                          "Camera, inUsed = YES"));
  }
  ResultSink sink;
  engine->SetSink(&sink);
  EXPECT_EQ(engine->Start(false), 0);
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.results, std::vector<int>{1});
  source.SetBusy(false);
  // Two failed starts leave the engine stopped. Had either left it marked as running, this would
  // answer 1.
  EXPECT_EQ(engine->Start(true), 0);
}

TEST_F(CaptureEngine, FramesAreShapedToThePresetAndDelivered) {
  ASSERT_NE(Make({VlxYUY2, 640, 360, 30, 0}), nullptr);
  vlx_test::FakeDeliverer deliverer(VLX_S_OK, true);
  // The deliverer is a local object while the engine lives until the fixture is destroyed, so it
  // has to be removed before the test returns.
  ASSERT_EQ(engine->AppendVideoDeliverer(&deliverer), VLX_S_OK);
  ASSERT_EQ(engine->Start(true), 0);
  // The camera's 640 x 480 is the preset's own size: one copy, rows unpadded.
  const uint32_t stride = 640 * 2 + 64;
  std::vector<uint8_t> frame = YuyvPattern(640, 480, stride);
  ASSERT_TRUE(source.Push({frame.data(), frame.size(), kFourCcYuyv, 640, 480, stride}));
  // No loop turn is needed: the sample has arrived by the time Push returns.
  ASSERT_EQ(deliverer.delivered, 1);
  IVlxVideoSample* s = deliverer.kept;
  video_frame_struct_ f{};
  s->GetVideoFormat(&f);
  EXPECT_EQ(f.type, VlxYUY2);
  EXPECT_EQ(f.width, 640u);
  EXPECT_EQ(f.height, 480u);
  EXPECT_FLOAT_EQ(f.frame_rate, 0);
  size_t length = 0;
  s->GetDataLength(&length);
  ASSERT_EQ(length, 640u * 480 * 2);
  unsigned char* data = nullptr;
  s->GetDataPointer(&data);
  // Row 100 starts at byte 128000 in the packed sample but at 134400 in the padded frame. A copy
  // that ignored the stride would have drifted by 6400 bytes here.
  EXPECT_EQ(std::memcmp(data + 100 * 1280, frame.data() + 100 * stride, 1280), 0);
  deliverer.DropKept();
  engine->Stop();
  engine->RemoveVideoDeliverer(&deliverer);
}

TEST_F(CaptureEngine, AWideCameraIsCroppedCentredThenShrunk) {
  // Only a 1280 x 720 camera: a 640 x 480 request crops 960 x 720 at x 160.
  source.Unplug("cam-1");
  source.Plug({"cam-1", "Wide", {{kFourCcYuyv, 1280, 720, 1, 30}}});
  // At 720 rows, 4:3 is 960 columns, which leaves (1280 - 960) / 2 = 160 on each side. The 960 x
  // 720 that remains shrinks by 2/3 to 640 x 480.
  ASSERT_NE(Make({VlxBGRA32, 640, 480, 30, 0}), nullptr);
  vlx_test::FakeDeliverer deliverer(VLX_S_OK, true);
  engine->AppendVideoDeliverer(&deliverer);
  ASSERT_EQ(engine->Start(true), 0);
  // Black left of x 160 and right of x 1120, white between.
  std::vector<uint8_t> frame(1280 * 2 * 720);
  for (uint32_t y = 0; y < 720; ++y)
    for (uint32_t x = 0; x < 1280; ++x) {
      // 235 and 16 are white and black in video range, which become about 255 and 0 in BGRA.
      frame[(size_t(y) * 1280 + x) * 2] = (x >= 160 && x < 1120) ? 235 : 16;
      frame[(size_t(y) * 1280 + x) * 2 + 1] = 128;
    }
  ASSERT_TRUE(source.Push({frame.data(), frame.size(), kFourCcYuyv, 1280, 720, 2560}));
  ASSERT_EQ(deliverer.delivered, 1);
  unsigned char* data = nullptr;
  deliverer.kept.load()->GetDataPointer(&data);
  video_frame_struct_ f{};
  deliverer.kept.load()->GetVideoFormat(&f);
  EXPECT_EQ(f.width, 640u);
  EXPECT_EQ(f.height, 480u);
  EXPECT_EQ(f.type, VlxBGRA32);
  // Every pixel is white: the black sides were cut away. Bytes B G R A.
  for (size_t px : {size_t(0), size_t(639), size_t(240 * 640 + 320), size_t(480 * 640 - 1)}) {
    EXPECT_GE(data[px * 4 + 0], 250) << px;
    EXPECT_GE(data[px * 4 + 2], 250) << px;
    EXPECT_EQ(data[px * 4 + 3], 255) << px;
  }
  deliverer.DropKept();
  engine->Stop();
  engine->RemoveVideoDeliverer(&deliverer);
}

TEST_F(CaptureEngine, AnI420CameraIsConvertedToTheAskedLayout) {
  // A compressed camera, which libv4l2 offers as I420.
  source.Unplug("cam-1");
  source.Plug({"cam-1", "Compressed", {{kFourCcI420, 320, 240, 1, 30}}});
  ASSERT_NE(Make({VlxYUY2, 320, 240, 30, 0}), nullptr);
  vlx_test::FakeDeliverer deliverer(VLX_S_OK, true);
  engine->AppendVideoDeliverer(&deliverer);
  ASSERT_EQ(engine->Start(true), 0);
  // Y is the column (mod 256) and the chroma planes are 90 and 200.
  std::vector<uint8_t> frame(320 * 240 + 2 * 160 * 120);
  for (size_t y = 0; y < 240; ++y)
    for (size_t x = 0; x < 320; ++x) frame[y * 320 + x] = uint8_t(16 + x / 2);
  // Cb comes first and Cr follows at byte 96000. Distinct values reveal swapped planes.
  std::memset(frame.data() + 320 * 240, 90, 160 * 120);
  std::memset(frame.data() + 320 * 240 + 160 * 120, 200, 160 * 120);
  ASSERT_TRUE(source.Push({frame.data(), frame.size(), kFourCcI420, 320, 240, 320}));
  ASSERT_EQ(deliverer.delivered, 1);
  unsigned char* data = nullptr;
  deliverer.kept.load()->GetDataPointer(&data);
  // Row 100, pixels 40 and 41: Y0 Cb Y1 Cr.
  const unsigned char* p = data + 100 * 640 + 40 * 2;
  // Columns 40 and 41 both give 16 + 20 = 36, and the pair shares one Cb and one Cr.
  EXPECT_EQ(p[0], 16 + 20);
  EXPECT_EQ(p[1], 90);
  EXPECT_EQ(p[2], 16 + 20);
  EXPECT_EQ(p[3], 200);
  // Shorter than its chroma planes: dropped.
  ASSERT_TRUE(source.Push({frame.data(), 320 * 240 + 160 * 120, kFourCcI420, 320, 240, 320}));
  EXPECT_EQ(deliverer.delivered, 1);
  deliverer.DropKept();
  engine->Stop();
  engine->RemoveVideoDeliverer(&deliverer);
}

TEST_F(CaptureEngine, FramesShortOfTheirFormatAreDropped) {
  ASSERT_NE(Make({VlxYUY2, 640, 480, 30, 0}), nullptr);
  vlx_test::FakeDeliverer deliverer(VLX_S_OK, false);
  engine->AppendVideoDeliverer(&deliverer);
  ASSERT_EQ(engine->Start(true), 0);
  std::vector<uint8_t> frame = YuyvPattern(640, 480, 1280);
  // One byte below the 614400 that 480 rows of 1280 need.
  const CameraFrame shortUsed{frame.data(), frame.size() - 1, kFourCcYuyv, 640, 480, 1280};
  // One byte below the 1280 that 640 YUYV pixels need, though the buffer itself is long enough.
  const CameraFrame shortRows{frame.data(), frame.size(), kFourCcYuyv, 640, 480, 1279};
  const CameraFrame whole{frame.data(), frame.size(), kFourCcYuyv, 640, 480, 1280};
  ASSERT_TRUE(source.Push(shortUsed));
  ASSERT_TRUE(source.Push(shortRows));
  EXPECT_EQ(deliverer.delivered, 0);
  // A good frame after two bad ones shows that a drop does not stop the capture.
  ASSERT_TRUE(source.Push(whole));
  EXPECT_EQ(deliverer.delivered, 1);
  engine->Stop();
  engine->RemoveVideoDeliverer(&deliverer);
}

TEST_F(CaptureEngine, FactoryAndEngineRefuseMissingArguments) {
  video_frame_struct_ format = {VlxYUY2, 640, 480, 30, 0};
  IVlxVideoCapEngine* e = nullptr;
  // The device is null here too, but the missing result pointer decides the answer: it gives
  // VLX_E_INVALIDARG, while the null device alone gives VLX_E_FAIL on the next line.
  EXPECT_EQ(VlxCreateVideoCapEngine(nullptr, &format, allocator, nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(VlxCreateVideoCapEngine(nullptr, &format, allocator, &e), VLX_E_FAIL);
  EXPECT_EQ(e, nullptr);
  int sink = 0;
  IYwUnknown* notifier = nullptr;
  EXPECT_EQ(VlxCreateVideoCapDevicesNotifier(nullptr, &notifier), VLX_E_INVALIDARG);
  EXPECT_EQ(VlxCreateVideoCapDevicesNotifier(reinterpret_cast<IVlxVideoCapDeviceNotifierSink*>(&sink), nullptr),
            VLX_E_INVALIDARG);
}

}  // namespace
