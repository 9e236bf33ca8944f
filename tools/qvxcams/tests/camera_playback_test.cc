// The road of one recorded camera: qvxcams writes Bob's camera through the
// engine's send side as script lines, the recording tool reads them into
// records, and the video plug-in's controller plays them through the
// engine's listen channel; every picture it hands over for drawing carries
// a frame number that was sent, in order, at the size sent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

#include "mediachannels/video/tests/video_test_support.h"
#include "platform/gfx/image.h"
#include "tools/qvxcams/camera_records.h"
#include "tools/qvxcams/camera_sample.h"
#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxcams/tests/engine_picture_code.h"
#include "tools/qvxrec/rec_script.h"
#include "tools/qvxrec/record_builders.h"
#include "video/SvcClientEngine/vlx_video_sample.h"

namespace {

using namespace video_test;

class PictureSink : public RecordingSink {
 public:
  int RenderFrame(uint32_t source, unsigned char* bytes, int length, video_frame_struct_* format) override {
    std::lock_guard<std::mutex> lock(mutex);
    sources.push_back(source);
    widths.push_back(int(format->width));
    numbers.push_back(qvxcams_testing::EnginePictureCode(bytes, length, *format));
    arrived.notify_all();
    return 0;
  }
  bool WaitPictures(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(30), [&] { return numbers.size() >= n; });
  }
  std::vector<uint32_t> sources;
  std::vector<int> widths;
  std::vector<std::optional<uint32_t>> numbers;
};

TEST(CameraPlaybackTest, BobsRecordedCameraPlaysThroughTheVideoPlugIn) {
  constexpr uint32_t kFrames = 20;
  const std::string path = ::testing::TempDir() + "qvxcams_bob_" + std::to_string(::getpid()) + ".qvxscript";
  const std::string command = std::string(QVXCAMS_TOOL) + " '" + QVXCAMS_APP_DIR + "' '" + path + "' Bob 5000 " +
                              std::to_string(kFrames);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(path, std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  const qvxpfw::RecordedChannel* channel = recording.FindChannel(qvxcams::kVideoChannel);
  ASSERT_NE(channel, nullptr);
  ASSERT_GT(channel->records.size(), kFrames);
  EXPECT_EQ(channel->records.front().kind, 1001u);
  // Recorded a picture lead before the first picture's time.
  EXPECT_GE(channel->records[1].time, 5000u - qvxcams::kPictureLeadMs);
  EXPECT_LT(channel->records[1].time, 5000u);

  PictureSink sink;
  RecordingHost host;
  {
    CVideoCtl ctl(&sink);
    ctl.Initialize(&host);
    for (const auto& r : channel->records)
      ctl.OnDataIndication(qvxcams::kVideoChannel, r.sub_code, r.kind, uint32_t(r.bytes.size()), r.bytes.data());
    EXPECT_EQ(ctl.DataType(), kVideoTypeSvc2);
    ASSERT_NE(ctl.ListenChannel(), nullptr);
    ctl.ListenChannel()->ForceProcessPendingData();
    // Without a voice to keep in step with, every picture is shown as it
    // is decoded.
    EXPECT_TRUE(sink.WaitPictures(kFrames));
    // The index names no data file: the play window's request and a
    // jump's ask the host for nothing (an empty request), and the jump's
    // is followed by play ready, so the host does not wait for data.
    ctl.NotifyRequestData(7, qvxcams::kVideoChannel, 0, 10000, 0);
    ctl.HandlePlayCmd(5, 6000);
    ctl.NotifyRequestData(8, qvxcams::kVideoChannel, 6000, 10000, 0);
    ASSERT_EQ(host.requests.size(), 2u);
    for (const auto& r : host.requests) {
      EXPECT_EQ(r.kind, 1100u);
      EXPECT_TRUE(r.record.empty());
    }
    EXPECT_EQ(host.events, (std::vector<std::string>{"request", "request", "ready 21"}));
  }
  std::lock_guard<std::mutex> lock(sink.mutex);
  EXPECT_EQ(sink.numbers.size(), kFrames);
  std::optional<uint32_t> last;
  for (size_t i = 0; i < sink.numbers.size(); ++i) {
    EXPECT_EQ(sink.sources[i], qvxcams::SampleCameraUser("Bob").ssrc);
    EXPECT_EQ(sink.widths[i], 640);
    ASSERT_TRUE(sink.numbers[i].has_value()) << "picture " << i;
    // Frame numbers count from play time 0.
    EXPECT_GE(*sink.numbers[i], qvxcams::FrameAt(5000));
    EXPECT_LT(*sink.numbers[i], qvxcams::FrameAt(5000) + kFrames);
    if (last) {
      EXPECT_GT(*sink.numbers[i], *last);
    }
    last = sink.numbers[i];
  }
  EXPECT_EQ(sink.names, std::vector<std::string>{"Bob"});
}

}  // namespace
