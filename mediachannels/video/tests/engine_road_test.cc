// The engine road: a two-layer camera stream encoded by OpenH264 (in a
// tool of its own), carried in recorded records of the SVC index version,
// decoded by the video engine's listen channel and delivered back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mediachannels/video/tests/video_test_support.h"
#include "video/SvcClientEngine/vlx_video_sample.h"

namespace {

using namespace video_test;

class PictureSink : public RecordingSink {
 public:
  int RenderFrame(uint32_t source, unsigned char*, int length, video_frame_struct_* format) override {
    std::lock_guard<std::mutex> lock(mutex);
    pictures.push_back({source, length, format->type, format->width, format->height});
    arrived.notify_all();
    return 0;
  }
  bool WaitPictures(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(20), [&] { return pictures.size() >= n; });
  }
  struct Picture {
    uint32_t source;
    int length;
    int type;
    uint32_t width, height;
  };
  std::vector<Picture> pictures;
};

std::vector<Bytes> StreamPackets() {
  const std::string path = ::testing::TempDir() + "qvxvideo_svc_stream_" + std::to_string(::getpid());
  if (std::system((std::string(QVXVIDEO_SVC_WRITER) + " '" + path + "'").c_str()) != 0) return {};
  std::ifstream in(path, std::ios::binary);
  const Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  std::vector<Bytes> packets;
  for (size_t at = 0; at + 4 <= all.size();) {
    const size_t n = all[at] | (all[at + 1] << 8) | (all[at + 2] << 16) | (size_t{all[at + 3]} << 24);
    if (at + 4 + n > all.size()) break;
    packets.emplace_back(all.begin() + ptrdiff_t(at + 4), all.begin() + ptrdiff_t(at + 4 + n));
    at += 4 + n;
  }
  return packets;
}

TEST(VideoEngineRoadTest, ARecordedSvcStreamComesBackAsPictures) {
  const std::vector<Bytes> packets = StreamPackets();
  ASSERT_FALSE(packets.empty());
  PictureSink sink;
  RecordingHost host;
  {
    CVideoCtl ctl(&sink);
    ctl.Initialize(&host);
    const Bytes index = IndexRecord(1000, {IndexItem(0x30, 0, 72)});
    ctl.OnDataIndication(kVideoChannel, 2003, 1001, uint32_t(index.size()), index.data());
    ASSERT_EQ(ctl.DataType(), kVideoTypeSvc);
    for (const Bytes& packet : packets) {
      const Bytes raw = RawRecord(packet);
      ctl.OnDataIndication(kVideoChannel, 2003, 1004, uint32_t(raw.size()), raw.data());
    }
    ASSERT_NE(ctl.ListenChannel(), nullptr);
    ctl.ListenChannel()->ForceProcessPendingData();
    ASSERT_TRUE(sink.WaitPictures(1));
  }
  std::lock_guard<std::mutex> lock(sink.mutex);
  const auto& p = sink.pictures.front();
  EXPECT_EQ(p.source, 0x1234u);
  EXPECT_EQ(p.type, 7);
  EXPECT_GT(p.width, 0u);
  EXPECT_EQ(p.length, int(p.width * p.height * 3));
}

}  // namespace
