// The streamed movie's script lines give the media-stream channel's records
// and data file as written here by hand from their layouts, and the
// channel's controller takes them in: ready from the start, the payload
// types and the picture size from the index, every packet to the video
// player; after a jump it asks for the two pictures around the jump time.
#include "tools/qvxstream/stream_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mediachannels/mstream/media_stream_ctl.h"
#include "mediachannels/mstream/tests/ms_test_support.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/stored_records.h"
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

// One packet of the video data type at 342010 ms: the head, then its raw
// media record.
const Bytes kOnePacketFile = [] {
  Bytes b(72, 0x00);  // the head
  const Bytes record = {
      0x01, 0x00,              // version 1
      0x20, 0x00, 0x00, 0x00,  // size: the 32 bytes after the version
      0x00, 0x00, 0x00, 0x00,  // lead
      0xFA, 0x37, 0x05, 0x00,  // time stamp 342010
      0x40, 0x00,              // media packet
      0x0E, 0x00, 0x00, 0x00,  // 14 bytes of packet
      0x80, 0x62, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x34,  // RTP, type 98, sequence 7
      0x65, 0x88,                                                              // an IDR slice
  };
  b.insert(b.end(), record.begin(), record.end());
  return b;
}();

TEST(StreamRecordsTest, TheDataFileHasItsLayout) {
  std::vector<qvxstream::KeyFrameEntry> keys;
  const qvxstream::TimedPacket p{342010, mstest::Rtp(98, 0x00120034, 7, {0x65, 0x88})};
  EXPECT_EQ(qvxstream::StreamDataFile({&p, 1}, &keys), kOnePacketFile);
  EXPECT_EQ(keys, (std::vector<qvxstream::KeyFrameEntry>{{342010, 72}}));
}

// A packet of picture `picture` (RTP time 6000 per picture) whose first
// payload byte is the unit header or fragment indicator.
Bytes Packet(uint8_t type, uint16_t seq, uint32_t picture, Bytes body) {
  Bytes p = mstest::Rtp(type, 0x00120034, seq, body);
  const uint32_t ts = picture * 6000;
  for (int i = 0; i < 4; ++i) p[4 + i] = uint8_t(ts >> (24 - 8 * i));
  return p;
}

// A key frame's entry is its first video data packet: a picture whose
// first packet is not the key unit still starts there; FEC and pictures
// without an IDR slice or parameter set have none, nor a key picture in
// the millisecond of the entry before (the index keeps rising times).
TEST(StreamRecordsTest, KeyFramesAreEnteredAtTheirFirstPacket) {
  const std::vector<qvxstream::TimedPacket> packets = {
      {1000, Packet(98, 1, 0, {0x67, 0x42})},        // parameter set: a key picture
      {1005, Packet(98, 2, 0, {0x65, 0x88})},        //   its slice
      {1010, Packet(111, 3, 0, {0x00, 0x01})},       //   FEC
      {1070, Packet(98, 4, 1, {0x41, 0x9A})},        // a plain slice
      {1140, Packet(98, 5, 2, {0x06, 0x05})},        // side data first ...
      {1140, Packet(98, 6, 2, {0x7C, 0x85, 0x00})},  //   ... then the start of a fragmented IDR slice
      {1200, Packet(98, 7, 3, {0x7C, 0x45, 0x00})},  // the end of a fragment alone
      {1200, Packet(98, 8, 4, {0x65, 0x88})},        // a key picture
      {1200, Packet(98, 9, 5, {0x65, 0x88})},        // another in the same millisecond
  };
  std::vector<qvxstream::KeyFrameEntry> keys;
  const Bytes file = qvxstream::StreamDataFile(packets, &keys);
  std::vector<uint32_t> offsets = {72};
  for (const auto& p : packets) offsets.push_back(offsets.back() + 20 + uint32_t(p.bytes.size()));
  EXPECT_EQ(file.size(), offsets.back());
  EXPECT_EQ(keys, (std::vector<qvxstream::KeyFrameEntry>{{1000, offsets[0]}, {1140, offsets[4]}, {1200, offsets[7]}}));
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


// After a jump the controller asks for the stream's data file from the key
// picture before the one at the jump time up to the next: here pictures 1
// and 2 of a jump into picture 2, each a key picture of two packets.
TEST_F(LinesThroughTheController, AfterAJumpItAsksForThePicturesAroundTheJumpTime) {
  const qvxstream::StreamSource s{0x00120034, 640, 360, 342000, 356000};
  std::vector<qvxstream::TimedPacket> packets;
  for (uint32_t k = 0; k < 4; ++k) {
    packets.push_back({s.start + 100 * k, Packet(98, uint16_t(2 * k), k, {0x65, 0x88, uint8_t(k)})});
    packets.push_back({s.start + 100 * k + 10, Packet(98, uint16_t(2 * k + 1), k, {0x65, 0x00, uint8_t(k)})});
  }
  std::vector<qvxstream::KeyFrameEntry> keys;
  const Bytes file = qvxstream::StreamDataFile(packets, &keys);
  ASSERT_EQ(keys.size(), 4u);
  std::string script = qvxstream::StreamChannelLines(s, keys) + qvxstream::StreamFileLine(file);
  for (const auto& p : packets) script += qvxstream::StreamPacketLine(p.ms, p.bytes);
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  const qvxpfw::DataFile* stored = recording.FindDataFile(qvxstream::kStreamDataFile);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->bytes, file);
  const uint32_t t = s.start + 250;
  for (const auto& r : recording.FindChannel(qvxstream::kStreamChannel)->records)
    if (r.time <= t)
      ctl->OnDataIndication(qvxstream::kStreamChannel, r.sub_code, r.kind, uint32_t(r.bytes.size()), r.bytes.data());
  ctl->HandlePlayCmd(5, t);
  host.requests.clear();
  ctl->NotifyRequestData(2, qvxstream::kStreamChannel, t, t + 1, 0);
  ASSERT_EQ(host.requests.size(), 1u);
  CRequestPSERawPDU request;
  ASSERT_EQ(QVXPduFromBytes(request, host.requests[0].bytes.data(), host.requests[0].bytes.size()), 1);
  ASSERT_EQ(request.GetFiles().size(), 1u);
  const tagReqFileInfo range = request.GetFiles()[0];
  EXPECT_EQ(range.fileId, qvxstream::kStreamDataFile);
  EXPECT_EQ(range.offset, keys[1].offset);
  EXPECT_EQ(range.length, keys[3].offset - keys[1].offset);
  // What the host hands back from the file: the four packets, in order.
  std::vector<std::span<const uint8_t>> records;
  ASSERT_TRUE(qvxpfw::SplitStoredRecords(QVX_PSE_SEND_CC_RAW_DATA,
                                         std::span(file).subspan(range.offset, range.length), records));
  ASSERT_EQ(records.size(), 4u);
  for (size_t i = 0; i < records.size(); ++i) {
    CPSESendRawPDU raw;
    ASSERT_EQ(QVXPduFromBytes(raw, records[i].data(), records[i].size()), 1);
    EXPECT_EQ(raw.GetFlags(), qvxstream::kMediaFlag);
    EXPECT_EQ(raw.GetTimeStamp(), packets[2 + i].ms);
    EXPECT_EQ(Bytes(raw.GetData(), raw.GetData() + raw.GetDataLen()), packets[2 + i].bytes);
  }
}

}  // namespace
