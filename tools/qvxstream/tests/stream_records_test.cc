// The streamed movie's script lines give the media-stream channel's records
// as written here by hand from their layouts, and the channel's controller
// takes them in: ready from the start, the payload types and the picture
// size from the index, every packet to the video player.
#include "tools/qvxstream/stream_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mediachannels/mstream/media_stream_ctl.h"
#include "mediachannels/mstream/tests/ms_test_support.h"
#include "platform/base/notification_center.h"
#include "tools/qvxrec/rec_script.h"
#include "tools/qvxrec/record_builders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The picture size of source 0x00120034, 640 x 360, at 5000 ms.
const Bytes kSizeItem = {
    0x2A, 0x00, 0x00, 0x00,  // item length 42
    0x48, 0x00, 0x00, 0x00,  // data offset 72
    0x00, 0x00,              // flag
    0x88, 0x13, 0x00, 0x00,  // time 5000
    0x1C, 0x00, 0x00, 0x00,  // payload size 42 - 14
    0x24,                    // version 0x20, size event 4
    0x00, 0x00, 0x00, 0x00,  // first block: empty
    0x0F, 0x00, 0x00, 0x00,  // second block: 15 bytes
    0x00, 0x00, 0x00, 0x33,  // session 51, big-endian
    0x00, 0x12, 0x00, 0x34,  // source
    0x00, 0x01,              // video
    0x02, 0x80, 0x01, 0x68,  // 640 x 360
    0x00,                    // one byte more than the size needs
};

TEST(StreamRecordsTest, AnIndexItemHasItsLayout) {
  const Bytes data(kSizeItem.begin() + 27, kSizeItem.end());
  EXPECT_EQ(qvxstream::StreamIndexItem(0x24, 5000, 72, data), kSizeItem);
}

class LinesThroughTheController : public ::testing::Test {
 protected:
  LinesThroughTheController() {
    auto v = std::make_unique<mstest::LogPlayer>("video", &log);
    auto a = std::make_unique<mstest::LogPlayer>("audio", &log);
    video = v.get();
    ctl = std::make_unique<CMediaStreamCtl>(std::move(v), std::move(a));
    ctl->SetHost(&host);
  }
  std::vector<std::string> log;
  mstest::LogPlayer* video = nullptr;
  mstest::Host host;
  std::unique_ptr<CMediaStreamCtl> ctl;
};

TEST_F(LinesThroughTheController, TheRecordsMakeThePlayerReadyAndFeedItThePackets) {
  const qvxstream::StreamSource s{0x00120034, 640, 360, 342000, 356000};
  const Bytes packet = mstest::Rtp(98, s.source, 7, {0x65, 0x88, 0x84});
  const Bytes fec = mstest::Rtp(111, s.source, 8);
  const std::string script = qvxstream::StreamChannelLines(s) + qvxstream::StreamPacketLine(342010, packet) +
                             qvxstream::StreamPacketLine(342020, fec);
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  const qvxpfw::RecordedChannel* channel = recording.FindChannel(qvxstream::kStreamChannel);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->bundle, "qvxmstream");
  ASSERT_EQ(channel->records.size(), 4u);
  EXPECT_EQ(channel->records[0].time, s.start);
  EXPECT_EQ(channel->records[3].time, 342020u);
  for (const auto& r : channel->records)
    ASSERT_EQ(ctl->OnDataIndication(qvxstream::kStreamChannel, r.sub_code, r.kind, uint32_t(r.bytes.size()),
                                    r.bytes.data()),
              0);
  EXPECT_EQ(log, (std::vector<std::string>{"video.ready 1", "audio.ready 1", "video.packet 98",
                                           "video.packet 111"}));
  ASSERT_EQ(video->packets.size(), 2u);
  EXPECT_EQ(video->packets[0], packet);
  // The index's payload types are handed out once a request looked them up.
  ctl->NotifyRequestData(1, qvxstream::kStreamChannel, s.start, s.end, 0);
  tagMSPayloadInfo types;
  ASSERT_EQ(ctl->GetPayloadInfo(types), 0);
  EXPECT_EQ(types.byVideoDataPayloadType, 98);
  EXPECT_EQ(types.byVideoFecPayloadType, 111);
  // A render view for the source reports its picture size.
  std::vector<platform::Notification> seen;
  const auto id = platform::NotificationCenter::Default().AddObserver(
      "MSVideoRenderSizeChanged", [&seen](const platform::Notification& n) { seen.push_back(n); });
  tagMSRenderInfo render{0x1000, s.source};
  ctl->HandleCtlInfo(20, 1, sizeof render, reinterpret_cast<const unsigned char*>(&render));
  platform::NotificationCenter::Default().RemoveObserver(id);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Get<int64_t>("MSVideoRenderWidth", -1), 640);
  EXPECT_EQ(seen[0].Get<int64_t>("MSVideoRenderHeight", -1), 360);
}

}  // namespace
