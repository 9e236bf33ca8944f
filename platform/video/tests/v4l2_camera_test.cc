/*
 * Runs V4l2CameraSource and the streams it opens against a ScriptedV4l2Device, so listing, format
 * checks, frame filtering and device loss can be tested without hardware. Each scripted test sets
 * up the device, builds a source through SourceOver, and usually opens a stream whose callbacks
 * feed a Frames collector. Those callbacks run on the capture thread, so the test thread waits on
 * Frames until a frame or an end reason has arrived. The last test uses the real udev lister and
 * libv4l2, and skips itself when it finds no usable camera.
 */
#include "platform/video/v4l2_camera.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/video/testing/scripted_v4l2_device.h"

namespace platform::video {
namespace {

using namespace std::chrono_literals;

ScriptedV4l2Device::Format Yuyv(std::vector<ScriptedV4l2Device::Size> sizes) {
  return {V4L2_PIX_FMT_YUYV, std::move(sizes)};
}

V4l2CameraSource SourceOver(ScriptedV4l2Device& device, std::string id_path = "") {
  // The lister holds device by reference and reads its devnode on every call, so the device must
  // outlive the source.
  return V4l2CameraSource(device, [&device, id_path] { return std::vector<V4l2Node>{{device.devnode, id_path}}; });
}

// What the capture thread hands over, for the test thread to wait on.
struct Frames {
  // Guards the vectors and ended while the capture thread runs. After Stop has joined that thread,
  // the tests read them without the lock.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<CameraFrame> seen;
  // Copies of the pixels. The data pointers kept in seen lead into mapped buffers, which are
  // queued again once the callback returns and unmapped by Stop.
  std::vector<std::vector<uint8_t>> bytes;
  // Empty means the stream has not ended by itself; Pump reports an end only with a non-empty
  // reason, so the text doubles as the flag.
  std::string ended;

  CameraStream::FrameFn OnFrame() {
    return [this](const CameraFrame& f) {
      std::lock_guard<std::mutex> lock(mutex);
      seen.push_back(f);
      bytes.emplace_back(f.data, f.data + f.used);
      cv.notify_all();
    };
  }
  CameraStream::EndFn OnEnd() {
    return [this](const std::string& why) {
      std::lock_guard<std::mutex> lock(mutex);
      ended = why;
      cv.notify_all();
    };
  }
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is tested before sleeping, so a frame that came before this call is not
    // missed. The 20 seconds only bound a failing run.
    return cv.wait_for(lock, 20s, [&] { return seen.size() >= n; });
  }
  bool WaitEnded() {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, 20s, [&] { return !ended.empty(); });
  }
};

TEST(V4l2Camera, EnumeratesIdentityModesAndRates) {
  ScriptedV4l2Device device;
  device.formats = {Yuyv({{640, 480, {30, 15}}, {1280, 720, {10}}}),
                    {V4L2_PIX_FMT_MJPEG, {{1920, 1080, {30}}}},  // not offered: only YUYV and I420
                    {V4L2_PIX_FMT_YUV420, {{1920, 1080, {30}}}}};
  auto source = SourceOver(device);
  std::vector<CameraInfo> list = source.List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Scripted Camera");
  EXPECT_EQ(list[0].id, "usb-0000:00:14.0-1:Scripted Camera");  // no ID_PATH: bus info and card
  // Two YUYV sizes and one I420 size remain, in the order the device enumerates them; the MJPEG
  // entry adds none.
  ASSERT_EQ(list[0].modes.size(), 3u);
  const CameraMode& a = list[0].modes[0];
  EXPECT_EQ(a.fourcc, kFourCcYuyv);
  EXPECT_EQ(a.width, 640u);
  EXPECT_EQ(a.height, 480u);
  EXPECT_FLOAT_EQ(a.min_fps, 15);
  EXPECT_FLOAT_EQ(a.max_fps, 30);
  EXPECT_EQ(list[0].modes[1].width, 1280u);
  EXPECT_FLOAT_EQ(list[0].modes[1].max_fps, 10);
  EXPECT_EQ(list[0].modes[2].fourcc, kFourCcI420);
  EXPECT_EQ(list[0].modes[2].width, 1920u);

  auto with_path = SourceOver(device, "pci-0000:00:14.0-usb-0:1:1.0");
  EXPECT_EQ(with_path.List().at(0).id, "pci-0000:00:14.0-usb-0:1:1.0");
}

TEST(V4l2Camera, NodesThatAreNoCaptureDeviceAreLeftOut) {
  ScriptedV4l2Device device;
  // Streaming alone is not enough: ProbeV4l2Node also wants V4L2_CAP_VIDEO_CAPTURE.
  device.caps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
  device.formats = {Yuyv({{640, 480, {30}}})};
  EXPECT_TRUE(SourceOver(device).List().empty());
  ScriptedV4l2Device missing;
  // The lister names a path other than the scripted device's own /dev/video0, and the failed probe
  // leaves the list empty.
  auto none = V4l2CameraSource(missing, [] { return std::vector<V4l2Node>{{"/dev/video9", ""}}; });
  EXPECT_TRUE(none.List().empty());
}

TEST(V4l2Camera, StreamsFramesAndDropsShortOnes) {
  ScriptedV4l2Device device;
  device.formats = {Yuyv({{4, 2, {30}}})};
  device.extra_row_bytes = 4;  // rows of 12 bytes for 8 of pixels
  auto source = SourceOver(device);
  const std::string id = source.List().at(0).id;
  // Starts as a failure so that the kNone check below proves Open wrote to it.
  OpenError error = OpenError::kFailed;
  auto stream = source.Open(id, &error);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(error, OpenError::kNone);
  Frames frames;
  // The two zeros are the mode's rates, which Start does not read; the rate to set is the separate
  // argument.
  ASSERT_TRUE(stream->Start({kFourCcYuyv, 4, 2, 0, 0}, 30, frames.OnFrame(), frames.OnEnd()));
  EXPECT_TRUE(device.streaming());
  EXPECT_EQ(device.set_format().pixelformat, uint32_t(V4L2_PIX_FMT_YUYV));

  std::vector<uint8_t> whole(24);
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = uint8_t(i + 1);
  device.QueueFrame(whole, 23);  // one byte short of two rows of 12: dropped
  device.QueueFrame(whole, 24);
  ASSERT_TRUE(frames.WaitFor(1));
  // The short frame was queued first, so by the time the whole one arrives it has already been
  // passed over. Stop then joins the thread, which makes the exact count below stable.
  stream->Stop();
  EXPECT_FALSE(device.streaming());
  ASSERT_EQ(frames.seen.size(), 1u);
  EXPECT_EQ(frames.seen[0].used, 24u);
  EXPECT_EQ(frames.seen[0].bytes_per_row, 12u);
  EXPECT_EQ(frames.seen[0].width, 4u);
  EXPECT_EQ(frames.bytes[0], whole);
  // A stop asked for by the caller leaves the reason empty, so the end callback is not run.
  EXPECT_TRUE(frames.ended.empty());
}

TEST(V4l2Camera, AFrameLongerThanItsBufferIsDropped) {
  ScriptedV4l2Device device;
  device.formats = {Yuyv({{4, 2, {30}}})};
  auto source = SourceOver(device);
  auto stream = source.Open(source.List().at(0).id, nullptr);
  ASSERT_NE(stream, nullptr);
  Frames frames;
  ASSERT_TRUE(stream->Start({kFourCcYuyv, 4, 2, 0, 0}, 30, frames.OnFrame(), frames.OnEnd()));
  // A 4x2 YUYV frame needs 4 * 2 * 2 = 16 bytes. Passing 4096 on would make OnFrame copy far past
  // the mapping.
  device.QueueFrame(std::vector<uint8_t>(16, 7), 4096);  // claims more than the 16-byte buffer
  device.QueueFrame(std::vector<uint8_t>(16, 9), 16);
  ASSERT_TRUE(frames.WaitFor(1));
  stream->Stop();
  ASSERT_EQ(frames.seen.size(), 1u);
  EXPECT_EQ(frames.bytes[0], std::vector<uint8_t>(16, 9));
}

TEST(V4l2Camera, ADeviceThatVanishesEndsTheStreamWithAReason) {
  ScriptedV4l2Device device;
  device.formats = {Yuyv({{4, 2, {30}}})};
  auto source = SourceOver(device);
  auto stream = source.Open(source.List().at(0).id, nullptr);
  ASSERT_NE(stream, nullptr);
  Frames frames;
  ASSERT_TRUE(stream->Start({kFourCcYuyv, 4, 2, 0, 0}, 30, frames.OnFrame(), frames.OnEnd()));
  device.QueueFrame(std::vector<uint8_t>(16, 1), 16);
  ASSERT_TRUE(frames.WaitFor(1));
  device.Vanish();
  ASSERT_TRUE(frames.WaitEnded());
  EXPECT_NE(frames.ended.find("/dev/video0"), std::string::npos) << frames.ended;
  // Pump has left its loop, so this frame must not reach the callback.
  device.QueueFrame(std::vector<uint8_t>(16, 2), 16);
  stream->Stop();  // the thread has ended; Stop joins it
  EXPECT_EQ(frames.seen.size(), 1u);
}

TEST(V4l2Camera, ARefusedSizeOrABusyDeviceDoesNotStart) {
  ScriptedV4l2Device device;
  device.formats = {Yuyv({{4, 2, {30}}})};
  auto source = SourceOver(device);
  auto stream = source.Open(source.List().at(0).id, nullptr);
  ASSERT_NE(stream, nullptr);
  Frames frames;
  EXPECT_FALSE(stream->Start({kFourCcYuyv, 8, 8, 0, 0}, 30, frames.OnFrame(), frames.OnEnd()));
  device.busy = true;
  EXPECT_FALSE(stream->Start({kFourCcYuyv, 4, 2, 0, 0}, 30, frames.OnFrame(), frames.OnEnd()));
  // Neither failed Start may leave the device streaming.
  EXPECT_FALSE(device.streaming());
  OpenError error = OpenError::kNone;
  // No node matches this id, so the reason stays kGone, unlike a node that matches but fails to
  // open.
  EXPECT_EQ(source.Open("no such camera", &error), nullptr);
  EXPECT_EQ(error, OpenError::kGone);
}

// A rate no camera has (a driver's interval of 1/4e12 s, found by the fuzz
// target) is not passed on; the stream starts at the camera's own rate.
TEST(V4l2Camera, AnImpossibleRateIsNotSet) {
  ScriptedV4l2Device device;
  device.formats = {Yuyv({{4, 2, {30}}})};
  auto source = SourceOver(device);
  auto stream = source.Open(source.List().at(0).id, nullptr);
  ASSERT_NE(stream, nullptr);
  Frames frames;
  EXPECT_TRUE(stream->Start({kFourCcYuyv, 4, 2, 0, 0}, 4.21108e12f, frames.OnFrame(), frames.OnEnd()));
  // Still zero because the rate is above kMaxFps and Start skips VIDIOC_S_PARM altogether.
  EXPECT_EQ(device.timeperframe().denominator, 0u);
  stream->Stop();
  // The same stream starts again after Stop, on the descriptor it already holds. Here 15 becomes
  // 15 * 1000 = 15000 over 1000.
  EXPECT_TRUE(stream->Start({kFourCcYuyv, 4, 2, 0, 0}, 15, frames.OnFrame(), frames.OnEnd()));
  EXPECT_EQ(device.timeperframe().numerator, 1000u);
  EXPECT_EQ(device.timeperframe().denominator, 15000u);
  stream->Stop();
}

// A real camera, when the machine has one: it lists with modes and gives
// a frame of the size it streams.
TEST(V4l2Camera, RealCameraWhenPresent) {
  V4l2CameraSource source;
  std::vector<CameraInfo> cameras = source.List();
  if (cameras.empty()) GTEST_SKIP() << "no camera";
  ASSERT_FALSE(cameras[0].modes.empty());
  auto stream = source.Open(cameras[0].id, nullptr);
  if (stream == nullptr) GTEST_SKIP() << "the camera is in use";
  Frames frames;
  const CameraMode mode = cameras[0].modes[0];
  ASSERT_TRUE(stream->Start(mode, mode.max_fps, frames.OnFrame(), frames.OnEnd()));
  ASSERT_TRUE(frames.WaitFor(1));
  stream->Stop();
  EXPECT_EQ(frames.seen[0].width, mode.width);
}

}  // namespace
}  // namespace platform::video
