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
    pictures.push_back({source, length, format->type, format->width, format->height, format->time_stamp});
    arrived.notify_all();
    return 0;
  }
  int RenderFrameDrawnAt(uint32_t source, unsigned char*, int length, video_frame_struct_* format,
                         uint32_t drawnAt) override {
    std::lock_guard<std::mutex> lock(mutex);
    pictures.push_back(
        {source, length, format->type, format->width, format->height, format->time_stamp, true, drawnAt});
    arrived.notify_all();
    return 0;
  }
  // Until a picture of that RTP time (ms) came.
  bool WaitPictureAt(uint32_t ms) {
    std::unique_lock<std::mutex> lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(20), [&] {
      for (const Picture& p : pictures)
        if (p.stamp == ms) return true;
      return false;
    });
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
    uint32_t stamp = 0;  // the frame's RTP time, ms
    bool timed = false;
    uint32_t drawnAt = 0;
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

// A packet's RTP time in ms (its 90 kHz clock's).
uint32_t RtpTimeMs(const Bytes& p) {
  return ((uint32_t{p[4]} << 24) | (uint32_t{p[5]} << 16) | (uint32_t{p[6]} << 8) | p[7]) / 90;
}

// The frames' RTP times in order, from the media packets (FEC's payload
// type is not the stream's first packet's).
std::vector<uint32_t> FrameTimes(const std::vector<Bytes>& packets) {
  const uint8_t media = packets.front()[1] & 0x7F;
  std::vector<uint32_t> frames;
  for (const Bytes& p : packets)
    if ((p[1] & 0x7F) == media && (frames.empty() || frames.back() != RtpTimeMs(p))) frames.push_back(RtpTimeMs(p));
  return frames;
}

// A jump to `to` hands over the whole stream at once, each record's time
// its frame's RTP time (ms) plus 1000, and waits for a picture of `until`.
// No run loop runs: the engine decodes only on the packets' road and on
// the catch-up's own word, never after its wait for a lone frame.
void JumpAndWait(PictureSink& sink, const std::vector<Bytes>& packets, uint32_t to, uint32_t until) {
  RecordingHost host;
  CVideoCtl ctl(&sink);
  ctl.Initialize(&host);
  const Bytes index = IndexRecord(1000, {IndexItem(0x30, 0, 72)});
  ctl.OnDataIndication(kVideoChannel, 2003, 1001, uint32_t(index.size()), index.data());
  ASSERT_EQ(ctl.DataType(), kVideoTypeSvc);
  EXPECT_EQ(ctl.HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, to), 0);
  for (size_t k = 0; k < packets.size(); ++k) {
    const Bytes raw = RawRecord(packets[k], kRawMediaPacketFlag, RtpTimeMs(packets[k]) + 1000);
    ctl.OnDataIndication(kVideoChannel, k + 1 == packets.size() ? uint32_t{QVX_PFW_SUBCODE_LAST_OF_DELIVERY} : 2003u,
                         1004, uint32_t(raw.size()), raw.data());
  }
  // Pictures come in decoding order: any before it would be there by then.
  ASSERT_TRUE(sink.WaitPictureAt(until));
}

// A jump hands over a camera's packets from its key frame to the jump
// time at once: they decode, but the first picture drawn is the one due at
// the jump time (the last whole one, the one before the last frame
// handed); none before it. It is stamped with the play time straight play
// would have drawn it at: when the next frame's first packet came.
TEST(VideoEngineRoadTest, AJumpDrawsOnlyThePictureDueAtItsTimeAndAfter) {
  const std::vector<Bytes> packets = StreamPackets();
  ASSERT_FALSE(packets.empty());
  const std::vector<uint32_t> frames = FrameTimes(packets);
  ASSERT_GE(frames.size(), 4u);
  const uint32_t due = frames[frames.size() - 2], last = frames.back();
  PictureSink sink;
  ASSERT_NO_FATAL_FAILURE(JumpAndWait(sink, packets, last + 1000, due));
  std::lock_guard<std::mutex> lock(sink.mutex);
  ASSERT_FALSE(sink.pictures.empty());
  EXPECT_EQ(sink.pictures[0].stamp, due);
  EXPECT_TRUE(sink.pictures[0].timed);
  EXPECT_EQ(sink.pictures[0].drawnAt, last + 1000);
  // The last frame, when the channel took it before it went, is the only
  // other.
  for (size_t k = 1; k < sink.pictures.size(); ++k) EXPECT_EQ(sink.pictures[k].stamp, last);
}

// A jump to a time at which straight play had drawn the stream's last
// picture, a lone frame's wait after its record time, or later: that
// picture is drawn at once (nothing but the catch-up could take it, the
// engine's own wait never runs here), stamped with that play time, and
// none before it.
TEST(VideoEngineRoadTest, AJumpPastALoneFramesWaitDrawsItAtOnce) {
  const std::vector<Bytes> packets = StreamPackets();
  ASSERT_FALSE(packets.empty());
  const std::vector<uint32_t> frames = FrameTimes(packets);
  ASSERT_GE(frames.size(), 4u);
  const uint32_t last = frames.back(), drawnAt = last + 1000 + IVlxVideoListenChannel::kLoneFrameWaitMs;
  for (const uint32_t to : {drawnAt, drawnAt + 5000}) {
    SCOPED_TRACE("jump to " + std::to_string(to));
    PictureSink sink;
    ASSERT_NO_FATAL_FAILURE(JumpAndWait(sink, packets, to, last));
    std::lock_guard<std::mutex> lock(sink.mutex);
    ASSERT_EQ(sink.pictures.size(), 1u);
    EXPECT_EQ(sink.pictures[0].stamp, last);
    EXPECT_TRUE(sink.pictures[0].timed);
    EXPECT_EQ(sink.pictures[0].drawnAt, drawnAt);
  }
}

}  // namespace
