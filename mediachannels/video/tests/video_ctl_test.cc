// The controller over a recording sink and host: records, receive paths,
// play commands and data requests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

#include "mediachannels/video/critical_section.h"
#include "mediachannels/video/tests/video_test_support.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/testing/hex_bytes.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_result.h"

namespace {

using namespace video_test;
using qvx_testing::Hex;

class VideoCtlTest : public ::testing::Test {
 protected:
  void SetUp() override { ctl.Initialize(&host); }
  int Record(uint32_t kind, const Bytes& bytes, uint32_t subId = 2003) {
    return ctl.OnDataIndication(kVideoChannel, subId, kind, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  std::vector<tagReqFileInfo> Entries(size_t i) {
    CRequestPSERawPDU pdu;
    EXPECT_EQ(QVXPduFromBytes(pdu, host.requests.at(i).record.data(), host.requests.at(i).record.size()), 1);
    EXPECT_EQ(pdu.GetSessionId(), kVideoChannel);
    return pdu.GetFiles();
  }

  RecordingSink sink;
  RecordingHost host;
  CVideoCtl ctl{&sink};
};

TEST_F(VideoCtlTest, ARecordOfAnotherChannelIsRefused) {
  const Bytes raw = RawRecord(RtpPacket(1, 5, 0, 0, {1, 2}));
  EXPECT_EQ(ctl.OnDataIndication(5, 2003, 1004, static_cast<uint32_t>(raw.size()), raw.data()), 1);
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_EQ(ctl.SourceId(), 0u);
  EXPECT_EQ(ctl.RtpSession(), nullptr);
}

TEST_F(VideoCtlTest, TheIndexVersionPicksTheDataType) {
  struct Case {
    uint8_t version;
    uint32_t type;
  } const cases[] = {{0x20, kVideoTypeT27}, {0x30, kVideoTypeSvc}, {0x40, kVideoTypeSvc2}, {0x10, kVideoTypeSvc2},
                     {0x20, kVideoTypeT27}};
  uint32_t file = 1000;
  for (const Case& c : cases) {
    Record(1001, IndexRecord(file, {IndexItem(c.version, 0, 72)}));
    EXPECT_EQ(ctl.DataType(), c.type) << int(c.version);
    EXPECT_EQ(sink.types.back(), c.type);
    file += 1000;
  }
  // 8194 restarted the RTP road with a new session; 8196 made no listen
  // channel without a source.
  EXPECT_NE(ctl.RtpSession(), nullptr);
  EXPECT_EQ(ctl.ListenChannel(), nullptr);
}

TEST_F(VideoCtlTest, SequenceGapsAndNewSourcesRestartTheRtpSession) {
  Record(1004, RawRecord(RtpPacket(7, 0x55, 0x04, 0x43, {0x65})));
  IMMRTPSession* first = ctl.RtpSession();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ctl.SourceId(), 0x55u);
  // Both a gap and a source change ask for a key frame at the first packet.
  EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), "wait"), 2);
  Record(1004, RawRecord(RtpPacket(8, 0x55, 0x04, 0x03, {0x41})));
  EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), "wait"), 2);
  Record(1004, RawRecord(RtpPacket(10, 0x55, 0x04, 0x03, {0x41})));
  EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), "wait"), 3);
  EXPECT_NE(ctl.RtpSession(), nullptr);
}

// A recorded video record written by hand: version 1, size, lead, time
// stamp, flags 0x0040 (media), payload length 22; then the RTP packet: V=2
// with X, marker and type 96, sequence 3, time stamp 0x1234, SSRC
// 0x0A0B0C0D, extension profile 0 of one word (e0 = 0x04 | hidden 0x40,
// e1 = 0x43: 64 x 48, key frame; fragment 0 of 1), the frame (2 bytes).
const char kHiddenRecord[] =
    "0100 00000000 00000000 10270000 4000 16000000"
    "90e00003 00001234 0a0b0c0d 00000001 44430001 6588";

TEST_F(VideoCtlTest, AHandWrittenRecordReachesTheSinkWithItsMarks) {
  // The session takes a source after two packets in sequence.
  for (uint16_t seq = 1; seq <= 2; ++seq) Record(1004, RawRecord(RtpPacket(seq, 0x0a0b0c0d, 4, 3, {0x41}, true, seq)));
  // Shown (sub id 2003): the recorded hidden bit is cleared.
  ASSERT_EQ(Record(1004, Hex(kHiddenRecord), 2003), 0);
  Frame shown{};
  ASSERT_TRUE(sink.WaitFrame(0x1234, shown));
  EXPECT_EQ(shown.extension, Hex("04430001"));
  EXPECT_EQ(shown.packet, Hex("6588"));
  // Hidden (any other sub id): the mark is set.
  Bytes next = Hex(kHiddenRecord);
  next[23] = 0x04;  // sequence 4
  next[27] = 0x35;  // another frame
  next[36] = 0x04;  // no hidden bit recorded
  ASSERT_EQ(Record(1004, next, 2002), 0);
  Frame hidden{};
  ASSERT_TRUE(sink.WaitFrame(0x1235, hidden));
  EXPECT_EQ(hidden.extension, Hex("44430001"));
}

TEST_F(VideoCtlTest, AShortPacketGetsNoHiddenMarkWrittenPastItsEnd) {
  // Without an extension bit the byte at 16 is payload and stays as it is.
  EXPECT_EQ(Record(1004, RawRecord(Hex("80e00002 00000000 00000009 11223344 0fff")), 2001), 0);
  EXPECT_EQ(ctl.SourceId(), 9u);
  // 16 bytes with the extension bit: the extension's data would start at
  // the end of the packet. It is refused whole, and nothing is written.
  const Bytes packet = Hex("90e00003 00000000 0000000a 00000001");
  EXPECT_EQ(Record(1004, RawRecord(packet), 2001), static_cast<int>(QVX_MEDIA_FAIL_PACKET));
  EXPECT_EQ(ctl.SourceId(), 9u);
}

// Each damaged record fails the channel with the code that names what is
// wrong; from then on every record gets that answer and nothing plays.
TEST(VideoDamageTest, ADamagedRecordFailsTheChannelWithWhatIsWrong) {
  const Bytes index = IndexRecord(1000, {IndexItem(0x40, 0, 72), IndexItem(0x40, 5000, 72)});
  // The init record's head: u16 version, u32 size, u32 session, u32 file,
  // u8 end, u32 data length (at 15), then the items (from 19).
  auto damaged = [&](size_t at, const Bytes& with) {
    Bytes b = index;
    std::copy(with.begin(), with.end(), b.begin() + static_cast<ptrdiff_t>(at));
    return b;
  };
  Bytes trailing = index;
  trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
  Put32(trailing, 15, 46 + 5);
  Put32(trailing, 2, static_cast<uint32_t>(trailing.size() - 2));
  struct Case {
    const char* what;
    uint32_t kind;
    Bytes record;
    uint32_t code;
  } const cases[] = {
      {"data length past the record", 1001, damaged(15, {0xff, 0xff, 0xff, 0xff}), QVX_MEDIA_FAIL_INDEX_UNREADABLE},
      {"item shorter than its head", 1001, damaged(19 + 23, {0x0a, 0, 0, 0}), QVX_MEDIA_FAIL_INDEX_ITEM},
      {"item past the record", 1001, damaged(19, {0xff, 0xff, 0xff, 0xff}), QVX_MEDIA_FAIL_INDEX_ITEM},
      {"bytes after the last item", 1001, trailing, QVX_MEDIA_FAIL_INDEX_ITEM},
      {"unknown version", 1001, IndexRecord(1000, {IndexItem(0x50, 0, 72)}), QVX_MEDIA_FAIL_INDEX_VERSION},
      {"every version bit", 1001, damaged(19 + 23 + 18, {0xf0}), QVX_MEDIA_FAIL_INDEX_VERSION},
      // The last item's version would pick how the packets are read.
      {"last item of the older RTP form", 1001, damaged(19 + 23 + 18, {0x10}), QVX_MEDIA_FAIL_INDEX_VERSIONS},
      {"last item without sync", 1001, damaged(19 + 23 + 18, {0x30}), QVX_MEDIA_FAIL_INDEX_VERSIONS},
      {"first item of another form", 1001, damaged(19 + 18, {0x20}), QVX_MEDIA_FAIL_INDEX_VERSIONS},
      {"entry time past play times", 1001, damaged(19 + 23 + 10, {0xff, 0xff, 0xff, 0xff}), QVX_MEDIA_FAIL_INDEX_TIME},
      {"raw record cut short", 1004, Hex("0100 00000000 00000000 10270000 4000 16000000 9060"),
       QVX_MEDIA_FAIL_RAW_UNREADABLE},
      {"RTP version 0", 1004, RawRecord(Hex("10e00001 00000000 00000009 0000")), QVX_MEDIA_FAIL_PACKET},
      {"under an RTP head", 1004, RawRecord(Hex("80e00001 00000000 000000")), QVX_MEDIA_FAIL_PACKET},
      {"sources past the end", 1004, RawRecord(Hex("8fe00001 00000000 00000009 00000001")), QVX_MEDIA_FAIL_PACKET},
      {"extension past the end", 1004, RawRecord(Hex("90e00001 00000000 00000009 0000ffff 00000000")),
       QVX_MEDIA_FAIL_PACKET},
      {"padding past the end", 1004, RawRecord(Hex("a0e00001 00000000 00000009 1122ff")), QVX_MEDIA_FAIL_PACKET},
      // Before any index the older RTP form is read: its frame size comes
      // from an extension of profile 0, not from one-byte elements.
      {"extension elements on the direct road", 1004, RawRecord(Hex("90e00001 00000000 00000009 bede0001 11000030 65")),
       QVX_MEDIA_FAIL_PACKET_FORM},
  };
  const Bytes good = RawRecord(RtpPacket(1, 5, 4, 3, {0x41}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSink sink;
    RecordingHost host;
    CVideoCtl ctl{&sink};
    ctl.Initialize(&host);
    const int code = static_cast<int>(c.code);
    EXPECT_EQ(ctl.OnDataIndication(kVideoChannel, 2003, c.kind, static_cast<uint32_t>(c.record.size()), c.record.data()),
              code);
    EXPECT_NE(QvxMediaFailureText(c.code), nullptr);
    EXPECT_EQ(ctl.OnDataIndication(kVideoChannel, 2003, 1004, static_cast<uint32_t>(good.size()), good.data()), code);
    EXPECT_EQ(ctl.RtpSession(), nullptr);
    EXPECT_EQ(ctl.SourceId(), 0u);
  }
  // The undamaged index plays.
  RecordingSink sink;
  RecordingHost host;
  CVideoCtl ctl{&sink};
  ctl.Initialize(&host);
  EXPECT_EQ(ctl.OnDataIndication(kVideoChannel, 2003, 1001, static_cast<uint32_t>(index.size()), index.data()), 0);
  EXPECT_EQ(ctl.DataType(), kVideoTypeSvc2);
}

// The camera index checked item by item: what does not fit its item, a
// user item that does not read or names a camera twice, and entries out
// of time or data-file order fail the channel instead of being dropped.
TEST(VideoDamageTest, ACameraIndexItemThatDoesNotFitFailsTheChannel) {
  // A user item by hand: length 42, offset 72, flag 0, time 0, payload
  // size 28, event 0x43 (version 0x40, user), first block 19 bytes: source
  // 0x5601, node 4096, name length 3, "Ann", trailer 0 (big-endian).
  const Bytes ann = Hex("2a000000 48000000 0000 00000000 1c000000 43 13000000"
                        "00005601 00001000 00000003 416e6e 00000000");
  const Bytes bob = Hex("2a000000 48000000 0000 00000000 1c000000 43 13000000"
                        "00005602 00002000 00000003 426f62 00000000");
  // Entries: length 23, offset, flag, time, payload size 9, event 0x40, no block.
  auto entry = [](uint32_t time, uint32_t offset) { return IndexItem(0x40, time, offset); };
  const std::vector<Bytes> items = {ann, bob, entry(0, 72), entry(1000, 72), entry(2000, 900)};
  auto with = [&](size_t i, size_t at, const Bytes& bytes) {
    std::vector<Bytes> es = items;
    std::copy(bytes.begin(), bytes.end(), es[i].begin() + static_cast<ptrdiff_t>(at));
    return IndexRecord(1000, es);
  };
  struct Case {
    const char* what;
    Bytes record;
    uint32_t code;
  } const cases[] = {
      {"payload size past the item", with(0, 14, {0x1d, 0, 0, 0}), QVX_MEDIA_FAIL_INDEX_ITEM},
      {"first block past the item", with(0, 19, {0x14, 0, 0, 0}), QVX_MEDIA_FAIL_INDEX_ITEM},
      {"an entry's block past it", with(3, 19, {0x01, 0, 0, 0}), QVX_MEDIA_FAIL_INDEX_ITEM},
      {"name past the block", with(0, 23 + 8, {0, 0, 0, 0x04}), QVX_MEDIA_FAIL_INDEX_USER},
      // A user item of 38 bytes whose 15-byte block stops inside its fields.
      {"block under a user's fields",
       IndexRecord(1000, {Hex("26000000 48000000 0000 00000000 18000000 43 0f000000 00005601 00001000 000000 00000000"),
                          bob, entry(0, 72)}),
       QVX_MEDIA_FAIL_INDEX_USER},
      {"two users of one camera", with(1, 23, {0, 0, 0x56, 0x01}), QVX_MEDIA_FAIL_INDEX_USER},
      // The user item no longer one: its event and its block's length
      // zeroed, the item's 19 bytes of block left over.
      {"a user's event and block length zeroed", with(0, 17, {0, 0, 0, 0}), QVX_MEDIA_FAIL_INDEX_ITEM},
      {"a first block short of the item", with(1, 19, {0x12, 0, 0, 0}), QVX_MEDIA_FAIL_INDEX_ITEM},
      {"a user's event zeroed", with(0, 18, {0}), QVX_MEDIA_FAIL_INDEX_VERSION},
      {"an entry of no version", with(2, 18, {0x00}), QVX_MEDIA_FAIL_INDEX_VERSION},
      {"a user's name length zeroed", with(0, 23 + 10, {0, 0, 0, 0}), QVX_MEDIA_FAIL_INDEX_USER},
      {"a name short of the trailer", with(1, 23 + 11, {0x02}), QVX_MEDIA_FAIL_INDEX_USER},
      {"a NUL in a name", with(0, 23 + 13, {0}), QVX_MEDIA_FAIL_INDEX_USER},
      {"an entry's time past the next", with(3, 10, {0xff, 0xff, 0xff, 0x00}), QVX_MEDIA_FAIL_INDEX_ORDER},
      {"two entries of one time", with(4, 10, {0xe8, 0x03, 0, 0}), QVX_MEDIA_FAIL_INDEX_ORDER},
      {"an entry's offset before the one before", with(4, 4, {0x47, 0, 0, 0}), QVX_MEDIA_FAIL_INDEX_ORDER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSink sink;
    RecordingHost host;
    CVideoCtl ctl{&sink};
    ctl.Initialize(&host);
    EXPECT_EQ(ctl.OnDataIndication(kVideoChannel, 2003, 1001, static_cast<uint32_t>(c.record.size()), c.record.data()),
              static_cast<int>(c.code));
    EXPECT_NE(QvxMediaFailureText(c.code), nullptr);
  }
  // Whole, it plays with both cameras named.
  RecordingSink sink;
  RecordingHost host;
  CVideoCtl ctl{&sink};
  ctl.Initialize(&host);
  const Bytes whole = IndexRecord(1000, items);
  EXPECT_EQ(ctl.OnDataIndication(kVideoChannel, 2003, 1001, static_cast<uint32_t>(whole.size()), whole.data()), 0);
  const auto& users = ctl.Users().users;
  ASSERT_EQ(users.size(), 2u);
  ASSERT_EQ(users.count(0x5601), 1u);
  EXPECT_EQ(std::string(users.at(0x5601).name.begin(), users.at(0x5601).name.end()), "Ann");
  EXPECT_EQ(users.count(0x5602), 1u);
}

TEST_F(VideoCtlTest, PlayCommands) {
  struct Case {
    uint32_t command;
    int result;
    bool blank;
  } const cases[] = {{1, 0, false}, {2, 0, false}, {3, 0, false}, {4, 0, true}, {5, 0, true}, {6, 1, false},
                     {7, 1, false}};
  for (const Case& c : cases) {
    Record(1004, RawRecord(RtpPacket(1, 0x77, 0x04, 0x43, {0x65})));
    sink.calls.clear();
    EXPECT_EQ(ctl.HandlePlayCmd(c.command, 1000 + c.command), c.result) << c.command;
    EXPECT_EQ(ctl.PlayTime(), 1000 + c.command);
    if (c.blank) {
      EXPECT_EQ(sink.calls, (std::vector<std::string>{"wait", "blank"}));
      EXPECT_EQ(ctl.SourceId(), 0u);
      EXPECT_EQ(ctl.RtpSession(), nullptr);
    } else {
      EXPECT_TRUE(sink.calls.empty());
      EXPECT_EQ(ctl.SourceId(), 0x77u);
    }
  }
}

TEST_F(VideoCtlTest, ARequestBeforeAnyIndexIsEmptyAndAJumpGetsPlayReady) {
  EXPECT_EQ(ctl.NotifyRequestData(3, kVideoChannel, 0, 5000, 0), 1);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_TRUE(host.requests[0].record.empty());
  EXPECT_EQ(host.requests[0].kind, 1100u);
  EXPECT_EQ(host.events, (std::vector<std::string>{"request"}));
  ctl.HandlePlayCmd(5, 2000);
  EXPECT_EQ(ctl.NotifyRequestData(4, kVideoChannel, 2000, 5000, 0), 1);
  EXPECT_EQ(host.events, (std::vector<std::string>{"request", "request", "ready 21"}));
  EXPECT_EQ(ctl.NotifyRequestData(4, 5, 2000, 5000, 0), 1);
  EXPECT_EQ(host.requests.size(), 2u);
}

TEST_F(VideoCtlTest, TheNewestTypeNamesTheSourceUserAndListensThroughTheEngine) {
  // A user event (kind 3): source 0x77, node 5, name "Ann", big-endian.
  const Bytes user = Hex("00000077 00000005 00000003 416e6e 00000000");
  Record(1001, IndexRecord(1000, {IndexItem(0x40, 0, 72), EventItem(0x43, 10, user)}));
  ASSERT_EQ(ctl.DataType(), kVideoTypeSvc2);
  EXPECT_EQ(ctl.ListenChannel(), nullptr);
  Record(1004, RawRecord(RtpPacket(1, 0x77, 0x04, 0x43, {0x65})));
  EXPECT_EQ(ctl.SourceId(), 0x77u);
  EXPECT_NE(ctl.ListenChannel(), nullptr);
  EXPECT_EQ(ctl.RtpSession(), nullptr);
  EXPECT_EQ(sink.names, (std::vector<std::string>{"Ann"}));
  // The same source again changes nothing; another one has no user.
  Record(1004, RawRecord(RtpPacket(2, 0x77, 0x04, 0x03, {0x41})));
  Record(1004, RawRecord(RtpPacket(3, 0x88, 0x04, 0x03, {0x41})));
  EXPECT_EQ(sink.names, (std::vector<std::string>{"Ann", ""}));
  EXPECT_EQ(ctl.SourceId(), 0x88u);
  ctl.HandlePlayCmd(4, 0);
  EXPECT_EQ(ctl.SourceId(), 0u);
  EXPECT_EQ(ctl.ListenChannel(), nullptr);
}

// A whole RTP packet of the cameras' media type whose H.264 payload is
// damaged fails the channel with what is wrong, and it plays no more; the
// same payload in another payload type (FEC, or none the listen channel
// takes) is not read as H.264.
TEST_F(VideoCtlTest, ADamagedH264PayloadFailsTheChannel) {
  struct Case {
    const char* name;
    Bytes payload;
    int answer;
  } const cases[] = {
      {"NAL type 0", Hex("00 11"), QVX_MEDIA_FAIL_NAL_TYPE},
      {"FU-A cut to its indicator", Hex("7c"), QVX_MEDIA_FAIL_NAL_FRAGMENT},
      {"STAP-A past its end", Hex("78 0009 6742c01eda"), QVX_MEDIA_FAIL_NAL_AGGREGATE},
      {"SPS id 32", Hex("67 42c01e 0438"), QVX_MEDIA_FAIL_PARAMETER_SET},
  };
  const auto media = [](Bytes packet, uint8_t type) {
    packet[1] = static_cast<uint8_t>((packet[1] & 0x80) | type);
    return packet;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink s;
    RecordingHost h;
    CVideoCtl v(&s);
    v.Initialize(&h);
    const auto record = [&](const Bytes& bytes) {
      return v.OnDataIndication(kVideoChannel, 2003, 1004, static_cast<uint32_t>(bytes.size()), bytes.data());
    };
    const Bytes index = IndexRecord(1000, {IndexItem(0x40, 0, 72)});
    v.OnDataIndication(kVideoChannel, 2003, 1001, static_cast<uint32_t>(index.size()), index.data());
    ASSERT_EQ(v.DataType(), kVideoTypeSvc2);
    EXPECT_EQ(record(RawRecord(media(RtpPacket(1, 0x77, 0x04, 0x43, {0x65, 0x88}), 98))), 0);
    ASSERT_NE(v.ListenChannel(), nullptr);
    EXPECT_EQ(record(RawRecord(media(RtpPacket(2, 0x77, 0x04, 0x43, c.payload), 111))), 0) << "an FEC packet";
    EXPECT_EQ(record(RawRecord(media(RtpPacket(3, 0x77, 0x04, 0x43, c.payload), 98))), c.answer);
    EXPECT_STRNE(QvxMediaFailureText(uint32_t(c.answer)), nullptr);
    EXPECT_EQ(record(RawRecord(media(RtpPacket(4, 0x77, 0x04, 0x43, {0x65, 0x88}), 98))), c.answer);
  }
}

// A picture sample over a fixed buffer, counting its references.
class FixedSample : public IVlxVideoSample {
 public:
  int32_t AddRef() override { return ++refs; }
  int32_t Release() override { return --refs; }
  int32_t QueryInterface(const _YWUUID&, void**) override { return VLX_E_NOINTERFACE; }
  int32_t GetSize(size_t* size) override { return *size = data.size(), 0; }
  int32_t GetPointer(unsigned char** p) override { return *p = data.data(), 0; }
  int32_t GetDataPointer(unsigned char** p) override { return *p = data.empty() ? nullptr : data.data(), 0; }
  int32_t GetDataLength(size_t* n) override { return *n = data.size(), 0; }
  int32_t GetVideoFormat(video_frame_struct_* f) override { return *f = format, 0; }
  int32_t SetDataPointer(unsigned char*) override { return 0; }
  int32_t SetDataLength(size_t) override { return 0; }
  int32_t SetVideoFormat(const video_frame_struct_*) override { return 0; }
  Bytes data;
  video_frame_struct_ format{7, 2, 1, 0, 0};
  int refs = 1;
};

class RenderingSink : public RecordingSink {
 public:
  int RenderFrame(uint32_t source, unsigned char* bytes, int length, video_frame_struct_* format) override {
    rendered.push_back({source, Bytes(bytes, bytes + length), format->type});
    return answer;
  }
  struct Picture {
    uint32_t source;
    Bytes bytes;
    int type;
  };
  std::vector<Picture> rendered;
  int answer = 0;
};

TEST(VideoDelivererTest, PicturesGoToTheSinkWhileRenderingIsOn) {
  RenderingSink sink;
  RecordingHost host;
  CVideoCtl ctl(&sink);
  ctl.Initialize(&host);
  void* out = nullptr;
  EXPECT_EQ(ctl.QueryInterface(VLXIID_IVlxVideoDeliverer, &out), 0);
  EXPECT_EQ(out, static_cast<IVlxVideoDeliverer*>(&ctl));
  EXPECT_EQ(ctl.QueryInterface(YWIID_IYwUnknown, &out), 0);
  EXPECT_EQ(ctl.QueryInterface(_YWUUID{}, &out), VLX_E_NOINTERFACE);
  EXPECT_EQ(ctl.DeliverImage(nullptr), VLX_E_INVALIDARG);
  FixedSample empty;
  EXPECT_EQ(ctl.DeliverImage(&empty), VLX_E_INVALIDARG);

  FixedSample sample;
  sample.data = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(ctl.DeliverImage(&sample), 0);
  ASSERT_EQ(sink.rendered.size(), 1u);
  EXPECT_EQ(sink.rendered[0].bytes, sample.data);
  EXPECT_EQ(sink.rendered[0].type, 7);
  EXPECT_EQ(sample.refs, 1);
  sink.answer = 5;
  EXPECT_EQ(ctl.DeliverImage(&sample), 1);
  // Sub id 2001 turns rendering off: nothing reaches the sink.
  const Bytes user = UserRecord(1, 0, 100);
  ctl.OnDataIndication(kVideoChannel, 2001, 1003, uint32_t(user.size()), user.data());
  EXPECT_FALSE(ctl.RenderEnabled());
  EXPECT_EQ(ctl.DeliverImage(&sample), 1);
  EXPECT_EQ(sink.rendered.size(), 2u);
  ctl.OnDataIndication(kVideoChannel, 2003, 1003, uint32_t(user.size()), user.data());
  EXPECT_TRUE(ctl.RenderEnabled());
  // Without a decryptor the cipher hook refuses.
  unsigned char* clear = nullptr;
  int n = 0;
  EXPECT_EQ(ctl.Decrypt(sample.data.data(), 6, &clear, n), 1);
}

// Pictures may come on any of the engine's threads.
class LockedRenderingSink : public RecordingSink {
 public:
  int RenderFrame(uint32_t, unsigned char*, int, video_frame_struct_* format) override {
    std::lock_guard<std::mutex> lock(pictures);
    drawn.push_back({format->time_stamp, false, 0});
    return 0;
  }
  int RenderFrameDrawnAt(uint32_t, unsigned char*, int, video_frame_struct_* format, uint32_t drawnAt) override {
    std::lock_guard<std::mutex> lock(pictures);
    drawn.push_back({format->time_stamp, true, drawnAt});
    return 0;
  }
  struct Drawn {
    uint32_t stamp;
    bool timed;
    uint32_t drawnAt;
    bool operator==(const Drawn&) const = default;
  };
  std::mutex pictures;
  std::vector<Drawn> drawn;
};

// A channel of the newest camera type, its pictures drawn into sink.
class VideoCatchUpTest : public ::testing::Test {
 protected:
  using D = LockedRenderingSink::Drawn;
  void SetUp() override {
    ctl.Initialize(&host);
    const Bytes index = IndexRecord(1000, {IndexItem(0x40, 0, 72)});
    ctl.OnDataIndication(kVideoChannel, 2003, 1001, static_cast<uint32_t>(index.size()), index.data());
    ASSERT_EQ(ctl.DataType(), kVideoTypeSvc2);
  }
  // A camera record of one packet: a frame of RTP time rtpMs, recorded at
  // recorded; the channel's answer.
  int Camera(uint16_t seq, uint32_t rtpMs, uint32_t recorded, uint32_t subId = 2003) {
    Bytes packet = RtpPacket(seq, 0x77, 0x04, 0x43, {0x65, 0x88}, true, rtpMs * 90);
    packet[1] = static_cast<uint8_t>(0x80 | 98);  // the cameras' media type
    const Bytes raw = RawRecord(packet, kRawMediaPacketFlag, recorded);
    return ctl.OnDataIndication(kVideoChannel, subId, 1004, static_cast<uint32_t>(raw.size()), raw.data());
  }
  // What the pictures of these RTP times, delivered in turn, draw.
  std::vector<D> DrawnFor(std::initializer_list<uint32_t> stamps) {
    {
      std::lock_guard<std::mutex> lock(sink.pictures);
      sink.drawn.clear();
    }
    FixedSample sample;
    sample.data = {1, 2, 3, 4};
    for (const uint32_t stamp : stamps) {
      sample.format.time_stamp = stamp;
      EXPECT_EQ(ctl.DeliverImage(&sample), 0) << stamp;
    }
    std::lock_guard<std::mutex> lock(sink.pictures);
    return sink.drawn;
  }
  LockedRenderingSink sink;
  RecordingHost host;
  CVideoCtl ctl{&sink};
};

// A jump's catch-up is flushed on the main thread while the engine's
// deliver thread hands pictures over: the skip state both use is written
// and read under one lock (ThreadSanitizer sees it when it is not). Then,
// of the pictures the jump held, those before the one due at the jump time
// are not drawn, the others are drawn with the play time straight play
// would have drawn them at (the next one's record time; the last's plus a
// lone frame's wait; both as late again as the sound is heard), and the
// first picture after them ends the skipping. One of a frame it does not
// know is drawn untimed.
TEST_F(VideoCatchUpTest, PicturesDeliveredWhileTheCatchUpFlushes) {
  // Four pictures of one packet each, 100 ms apart from a jump to at.
  uint16_t seq = 0;
  const auto jump = [&](uint32_t at) {
    ctl.HandlePlayCmd(5, at);
    for (uint32_t k = 0; k < 4; ++k) ASSERT_EQ(Camera(++seq, at + 100 * k, at + 100 * k + 7, k == 3 ? 2002 : 2003), 0);
  };

  std::atomic<bool> stop{false};
  std::atomic<uint32_t> delivered{0};
  std::thread deliverer([&] {
    FixedSample sample;
    sample.data = {1, 2, 3, 4};
    for (uint32_t n = 0; !stop.load(std::memory_order_relaxed); ++n) {
      sample.format.time_stamp = 100 * (n % 6);
      ctl.DeliverImage(&sample);
      delivered.fetch_add(1, std::memory_order_relaxed);
    }
  });
  for (uint32_t round = 0; round < 20; ++round) {
    jump(1000 * round);
    // The deliverer hands over pictures after the flush before the next
    // jump (relaxed: the wait orders nothing itself).
    const uint32_t from = delivered.load(std::memory_order_relaxed);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (delivered.load(std::memory_order_relaxed) < from + 2 && std::chrono::steady_clock::now() < limit) {
      std::this_thread::yield();
    }
    ASSERT_GE(delivered.load(std::memory_order_relaxed), from + 2);
  }
  stop = true;
  deliverer.join();

  const std::initializer_list<uint32_t> stamps = {50000u, 50100u, 50200u, 50300u, 50200u, 60000u, 50100u};
  jump(50000);
  EXPECT_EQ(
      DrawnFor(stamps),
      (std::vector<D>{
          {50200, true, 50307}, {50300, true, 51308}, {50200, true, 50307}, {60000, false, 0}, {50100, true, 50207}}));
  // Heard 40 ms late.
  platform::audio::NoteVoiceHoldMs(40);
  jump(50000);
  EXPECT_EQ(
      DrawnFor(stamps),
      (std::vector<D>{
          {50200, true, 50347}, {50300, true, 51348}, {50200, true, 50347}, {60000, false, 0}, {50100, true, 50247}}));
  platform::audio::NoteVoiceHoldMs(0);
}

// The pictures a jump held are drawn as late as the sound was heard when
// their frames came, whatever it is heard at by the time the jump's
// delivery ends and they are flushed (a voice handed over late, after the
// frames): the same as a row whose lag never changed.
TEST_F(VideoCatchUpTest, HeldPicturesKeepTheLagTheirFramesCameWithThroughTheFlush) {
  const struct {
    uint32_t arrival, flush;  // the heard sound's lag (ms) as the frames come, and at the flush
  } rows[] = {{0, 0}, {40, 40}, {40, 0}, {0, 900}, {40, 900}};
  uint16_t seq = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "heard " << row.arrival << " ms late as they came, " << row.flush
                                    << " ms at the flush");
    // Four frames 100 ms apart from 50 s, each recorded 7 ms after its time.
    ctl.HandlePlayCmd(5, 50000);
    platform::audio::NoteVoiceHoldMs(row.arrival);
    for (uint32_t k = 0; k < 4; ++k) ASSERT_EQ(Camera(++seq, 50000 + 100 * k, 50000 + 100 * k + 7), 0);
    platform::audio::NoteVoiceHoldMs(row.flush);
    // The delivery's end, with no record of its own.
    ASSERT_EQ(ctl.OnDataIndication(kVideoChannel, QVX_PFW_SUBCODE_LAST_OF_DELIVERY, 1004, 0, nullptr), 0);
    const uint32_t lag = row.arrival;
    EXPECT_EQ(DrawnFor({50000, 50100, 50200, 50300}),
              (std::vector<D>{{50200, true, 50307 + lag}, {50300, true, 51308 + lag}}));
  }
  platform::audio::NoteVoiceHoldMs(0);
}

// In straight play each picture is drawn at the play time its frame's
// record time gives, however late the engine hands it over: the next
// frame's record time, or a lone frame's wait after its own when the next
// comes later than that or not yet, each as late again as the sound was
// heard when that frame came; a frame it no longer keeps is drawn
// untimed.
TEST_F(VideoCatchUpTest, StraightPlayDrawsEachPictureAtItsFramesTime) {
  ctl.HandlePlayCmd(1, 0);
  // Frames at 1000, 1100 and, after a gap, 3000 (RTP ms); recorded 5 ms later.
  // Two packets for the first, one each for the others; then 40 more.
  uint16_t seq = 0;
  for (const uint32_t at : {1000u, 1000u, 1100u, 3000u}) ASSERT_EQ(Camera(++seq, at, at + 5), 0);
  EXPECT_EQ(DrawnFor({1000}), (std::vector<D>{{1000, true, 1105}}));
  EXPECT_EQ(DrawnFor({1100}), (std::vector<D>{{1100, true, 2106}}));
  EXPECT_EQ(DrawnFor({3000}), (std::vector<D>{{3000, true, 4006}}));
  EXPECT_EQ(DrawnFor({2000}), (std::vector<D>{{2000, false, 0}}));
  // A voice handed over late after the frames came (the sound heard a
  // second late from then on) moves none of their pictures.
  platform::audio::NoteVoiceHoldMs(900);
  EXPECT_EQ(DrawnFor({1000}), (std::vector<D>{{1000, true, 1105}}));
  EXPECT_EQ(DrawnFor({3000}), (std::vector<D>{{3000, true, 4006}}));
  // Frames that come while the sound is heard 40 ms late: drawn that much
  // later, and so is the lone frame before them once they come.
  platform::audio::NoteVoiceHoldMs(40);
  ASSERT_EQ(Camera(++seq, 3100, 3105), 0);
  EXPECT_EQ(DrawnFor({3000}), (std::vector<D>{{3000, true, 3145}}));
  for (uint32_t k = 2; k <= 40; ++k) ASSERT_EQ(Camera(++seq, 3000 + 100 * k, 3005 + 100 * k), 0);
  platform::audio::NoteVoiceHoldMs(0);
  EXPECT_EQ(DrawnFor({1000}), (std::vector<D>{{1000, false, 0}}));
  EXPECT_EQ(DrawnFor({6900}), (std::vector<D>{{6900, true, 7045}}));
}

// A jump to a time at which straight play had drawn the last picture it
// holds: that one is due, those before it are not drawn.
TEST_F(VideoCatchUpTest, AJumpPastTheLastPicturesWaitShowsThatOne) {
  // Pictures recorded at 20007, 20107 and 20207; the last drawn at 21208.
  for (const auto& [at, drawn] : {std::pair{21207u, std::vector<D>{{20100, true, 20207}, {20200, true, 21208}}},
                                  std::pair{21208u, std::vector<D>{{20200, true, 21208}}},
                                  std::pair{40000u, std::vector<D>{{20200, true, 21208}}}}) {
    SCOPED_TRACE("jump to " + std::to_string(at));
    ctl.HandlePlayCmd(5, at);
    for (uint32_t k = 0; k < 3; ++k) {
      ASSERT_EQ(Camera(uint16_t(k + 1), 20000 + 100 * k, 20000 + 100 * k + 7, k == 2 ? 2002 : 2003), 0);
    }
    EXPECT_EQ(DrawnFor({20000u, 20100u, 20200u}), drawn);
  }
}

class VideoRequestTest : public VideoCtlTest {
 protected:
  void SetUp() override {
    VideoCtlTest::SetUp();
    Record(1003, UserRecord(7, 100, 20000));
    Record(1001, IndexRecord(5000, {IndexItem(0x20, 1000, 72), IndexItem(0x20, 2000, 1072),
                                    IndexItem(0x20, 3000, 2072)}));
    Record(1001, IndexRecord(6000, {IndexItem(0x20, 4000, 72)}));
    Record(1001, IndexRecord(7000, {IndexItem(0x20, 6000, 72)}));
    Record(1001, IndexRecord(8000, {IndexItem(0x20, 8000, 72), IndexItem(0x20, 9000, 500),
                                    IndexItem(0x20, 9500, 900)}));
  }
};

TEST_F(VideoRequestTest, AWindowOverFourFilesAsksForTheirDataFrom72) {
  uint32_t o2 = 0, l2 = 0, f2 = 0, s2 = 0, e2 = 0;
  ctl.Index()->GetOffset(9200, o2, l2, f2, s2, e2, false, false);
  ASSERT_EQ(f2, 8000u);
  ASSERT_NE(e2, 0u);
  EXPECT_EQ(ctl.NotifyRequestData(9, kVideoChannel, 2500, 9200, 0), 0);
  ASSERT_EQ(host.requests.size(), 1u);
  const auto files = Entries(0);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].fileId, 5000u);
  EXPECT_EQ(files[0].offset, 1072u);
  EXPECT_EQ(files[0].length, 0u);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(files[k].fileId, 5000u + 1000u * k);
    EXPECT_EQ(files[k].offset, 72u);
    EXPECT_EQ(files[k].length, 0u);
  }
  EXPECT_EQ(files[3].fileId, 8000u);
  EXPECT_EQ(files[3].offset, 72u);
  EXPECT_EQ(files[3].length, o2 + l2 - 72);
  EXPECT_EQ(host.requests[0].start, 2000u);
  EXPECT_EQ(host.requests[0].end, e2);
  EXPECT_EQ(host.requests[0].id, 9u);
}

TEST_F(VideoRequestTest, AWindowInsideOneFileAsksForItsExactBytes) {
  uint32_t o1 = 0, l1 = 0, f1 = 0, s1 = 0, e1 = 0, o2 = 0, l2 = 0, f2 = 0, s2 = 0, e2 = 0;
  ctl.Index()->GetOffset(1500, o1, l1, f1, s1, e1, false, false);
  ctl.Index()->GetOffset(2500, o2, l2, f2, s2, e2, false, false);
  ASSERT_EQ(f1, 5000u);
  ASSERT_EQ(f2, 5000u);
  EXPECT_EQ(ctl.NotifyRequestData(1, kVideoChannel, 1500, 2500, 0), 0);
  const auto files = Entries(0);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].fileId, 5000u);
  EXPECT_EQ(files[0].offset, o1);
  EXPECT_EQ(files[0].length, o2 - o1 + l2);
}

TEST_F(VideoRequestTest, AStartAfterTheRecordingEndIsInvalid) {
  ctl.HandlePlayCmd(5, 30000);
  EXPECT_EQ(ctl.NotifyRequestData(2, kVideoChannel, 30000, 31000, 0), 1);
  EXPECT_TRUE(host.requests.back().record.empty());
  EXPECT_EQ(host.events.back(), "ready 21");
}

TEST_F(VideoRequestTest, TheNextIndexAfterARequestStartsANewIndex) {
  ctl.NotifyRequestData(1, kVideoChannel, 1500, 2500, 0);
  Record(1001, IndexRecord(9000, {IndexItem(0x20, 12000, 72)}));
  EXPECT_EQ(ctl.Index()->GetTableCount(), 1u);
}

}  // namespace

namespace {

TEST(CriticalSectionTest, RecursiveLockingAndItsFlags) {
  CCriticalSection lazy;
  EXPECT_FALSE(lazy.IsCreated());
  lazy.Lock();  // nothing without a mutex
  EXPECT_FALSE(lazy.IsHeld());
  CMutex mutex;
  ASSERT_TRUE(mutex.IsCreated());
  EnterCriticalSection(&mutex);
  EnterCriticalSection(&mutex);  // the same thread again
  EXPECT_TRUE(mutex.IsHeld());
  LeaveCriticalSection(&mutex);
  LeaveCriticalSection(&mutex);
  EXPECT_FALSE(mutex.IsHeld());
  EnterCriticalSection(static_cast<CCriticalSection*>(nullptr));
  // Held at destruction: unlocked, then destroyed.
  mutex.Lock();
  DeleteCriticalSection(&mutex);
  EXPECT_FALSE(mutex.IsCreated());
  InitializeCriticalSection(&mutex);
  EXPECT_TRUE(mutex.IsCreated());
}

}  // namespace
