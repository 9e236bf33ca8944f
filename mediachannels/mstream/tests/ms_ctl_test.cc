#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "mediachannels/mstream/media_stream_ctl.h"
#include "mediachannels/mstream/tests/ms_test_support.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "platform/base/notification_center.h"

namespace {

using mstest::Bytes;
using mstest::Hex;
using mstest::IndexItem;
using mstest::IndexRecord;
using mstest::RawRecord;
using mstest::Rtp;

class MsCtlTest : public ::testing::Test {
 protected:
  MsCtlTest() {
    auto v = std::make_unique<mstest::LogPlayer>("video", &log);
    auto a = std::make_unique<mstest::LogPlayer>("audio", &log);
    video = v.get();
    audio = a.get();
    ctl = std::make_unique<CMediaStreamCtl>(std::move(v), std::move(a));
    ctl->SetHost(&host);
  }
  void Record(uint32_t kind, const Bytes& b, uint32_t sub = 0) {
    EXPECT_EQ(ctl->OnDataIndication(kMediaStreamChannel, sub, kind, static_cast<uint32_t>(b.size()), b.data()), 0);
  }
  void Packet(uint8_t type, uint32_t ssrc) { Record(1004, RawRecord(Rtp(type, ssrc), 0x40)); }
  std::vector<tagReqFileInfo> Files(size_t k) {
    CRequestPSERawPDU r;
    const Bytes& b = host.requests.at(k).bytes;
    if (b.empty() || QVXPduFromBytes(r, b.data(), b.size()) != 1) return {};
    return r.GetFiles();
  }

  std::vector<std::string> log;
  mstest::LogPlayer* video;
  mstest::LogPlayer* audio;
  mstest::Host host;
  std::unique_ptr<CMediaStreamCtl> ctl;
};

// Written from the record layouts: u16 version, u32 size of the rest, lead
// word, time stamp, u16 flags (0x40: media packet), u32 length, an RTP
// packet of payload type 98 from source 0x11223344.
TEST_F(MsCtlTest, AHandWrittenRawRecordReachesTheVideoPlayerWhole) {
  const Bytes record = Hex("0100 22000000 00000000 00000000 4000 10000000 80620001 00000000 11223344 01020304");
  Record(1004, record);
  ASSERT_EQ(video->packets.size(), 1u);
  EXPECT_EQ(video->packets[0], Hex("80620001 00000000 11223344 01020304"));
  EXPECT_TRUE(audio->packets.empty());
}

// A damaged record fails the channel with what is wrong: every record
// after it gets that answer and no player is fed.
TEST(MsDamageTest, ADamagedRecordFailsTheChannelWithWhatIsWrong) {
  const Bytes index = IndexRecord(1000, {IndexItem(0x10, 0, 72), IndexItem(0x10, 5000, 72)});
  auto damaged = [&](size_t at, const Bytes& with) {
    Bytes b = index;
    std::copy(with.begin(), with.end(), b.begin() + static_cast<ptrdiff_t>(at));
    return b;
  };
  struct Case {
    const char* what;
    uint32_t kind;
    Bytes record;
    uint32_t code;
  } const cases[] = {
      // The init record's data length is at 15, its items from 19.
      {"data length past the record", 1001, damaged(15, {0xff, 0xff, 0xff, 0xff}), QVX_MEDIA_FAIL_INDEX_UNREADABLE},
      {"item past the record", 1001, damaged(19, {0xff, 0xff, 0xff, 0xff}), QVX_MEDIA_FAIL_INDEX_ITEM},
      {"raw record cut short", 1004, Hex("0100 22000000 00000000 00000000 4000 10000000 8062"),
       QVX_MEDIA_FAIL_RAW_UNREADABLE},
      {"RTP version 0", 1004, RawRecord(Hex("00620001 00000000 11223344 01020304"), 0x40), QVX_MEDIA_FAIL_PACKET},
      {"under an RTP head", 1004, RawRecord(Hex("80620001 00000000"), 0x40), QVX_MEDIA_FAIL_PACKET},
  };
  const Bytes good = RawRecord(Rtp(98, 0x11223344), 0x40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
    auto v = std::make_unique<mstest::LogPlayer>("video", &log);
    mstest::LogPlayer* video = v.get();
    CMediaStreamCtl ctl(std::move(v), std::make_unique<mstest::LogPlayer>("audio", &log));
    mstest::Host host;
    ctl.SetHost(&host);
    const int code = static_cast<int>(c.code);
    EXPECT_EQ(ctl.OnDataIndication(kMediaStreamChannel, 0, c.kind, static_cast<uint32_t>(c.record.size()), c.record.data()),
              code);
    EXPECT_EQ(ctl.OnDataIndication(kMediaStreamChannel, 0, 1004, static_cast<uint32_t>(good.size()), good.data()), code);
    EXPECT_TRUE(video->packets.empty());
  }
}

TEST_F(MsCtlTest, PayloadTypesPickThePlayerUntilTheIndexGivesOthers) {
  struct Case {
    uint8_t type;
    const char* expect;
  } cases[] = {{98, "video.packet 98"}, {111, "video.packet 111"}, {9, "audio.packet 9"},
               {108, "audio.packet 108"}, {96, nullptr}, {0x80 | 98, "video.packet 98"}};
  for (const Case& c : cases) {
    log.clear();
    Packet(c.type, 5);
    if (c.expect == nullptr) {
      EXPECT_TRUE(log.empty()) << int(c.type);
    } else {
      EXPECT_EQ(log, std::vector<std::string>{c.expect}) << int(c.type);
    }
  }
  // A hand-written index record: u16 version, u32 size, session id 51,
  // file id 1000, flag, u32 length; items of 23-byte header + an empty
  // first block + the event data: payload types 100..103, then the
  // picture size of source 0x11223344 (640 x 360), then a plain item.
  const Bytes index = Hex(
      "0100 74000000 33000000 e8030000 00 63000000"
      "1f000000 48000000 0000 00000000 11000000 13 00000000 04000000 64656667"
      "29000000 48000000 0000 00000000 1b000000 14 00000000 0e000000 00000007 11223344 0001 0280 0168"
      "1b000000 48000000 0000 e8030000 0d000000 10 00000000 00000000");
  Record(1001, index);
  // The types are looked up on the next request.
  log.clear();
  Packet(100, 5);
  EXPECT_EQ(log, std::vector<std::string>{}) << "used before a request";
  ctl->NotifyRequestData(1, kMediaStreamChannel, 0, 100, 0);
  tagMSPayloadInfo info;
  ASSERT_EQ(ctl->GetPayloadInfo(info), 0);
  EXPECT_EQ(info.byVideoFecPayloadType, 103);
  log.clear();
  for (uint8_t t : {100, 101, 102, 103, 98, 9}) Packet(t, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"audio.packet 100", "audio.packet 101", "video.packet 102",
                                           "video.packet 103"}));

  std::vector<platform::Notification> seen;
  const auto id = platform::NotificationCenter::Default().AddObserver(
      "MSVideoRenderSizeChanged", [&seen](const platform::Notification& n) { seen.push_back(n); });
  tagMSRenderInfo render{0x1000, 0x11223344};
  ctl->HandleCtlInfo(20, 1, sizeof render, reinterpret_cast<const unsigned char*>(&render));
  tagMSRenderInfo unknown{0x1000, 77};
  ctl->HandleCtlInfo(20, 1, sizeof unknown, reinterpret_cast<const unsigned char*>(&unknown));
  platform::NotificationCenter::Default().RemoveObserver(id);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].values.size(), 3u);
  EXPECT_EQ(seen[0].Get<int64_t>("MSVideoRenderSourceID", -1), 0x11223344);
  EXPECT_EQ(seen[0].Get<int64_t>("MSVideoRenderWidth", -1), 640);
  EXPECT_EQ(seen[0].Get<int64_t>("MSVideoRenderHeight", -1), 360);
}

TEST_F(MsCtlTest, SubCodesDriveReadinessAndPlayReadyOnlyAfterAJump) {
  Record(1004, {}, 2003);
  Record(1004, {}, 2002);
  Record(1004, {}, 2001);
  EXPECT_EQ(log, (std::vector<std::string>{"video.ready 1", "audio.ready 1", "video.ready 0", "audio.ready 0"}));
  EXPECT_TRUE(host.ready.empty());
  ctl->HandlePlayCmd(5, 0);
  Record(1004, {}, 2002);
  EXPECT_EQ(host.ready, std::vector<uint32_t>{kMediaStreamChannel});
  // Another channel's records are not ours.
  log.clear();
  const Bytes raw = RawRecord(Rtp(98, 5), 0x40);
  EXPECT_EQ(ctl->OnDataIndication(21, 2003, 1004, static_cast<uint32_t>(raw.size()), raw.data()), 0);
  EXPECT_TRUE(log.empty());
}

// The video player learns that a jump's data comes from the jump command
// on, until the record with sub code 2002 has been taken in (its packet
// too), or the play goes on; a clear starts no such stretch.
TEST_F(MsCtlTest, TheVideoPlayerKnowsWhileAJumpsDataComes) {
  ctl->HandlePlayCmd(4, 0);
  EXPECT_EQ(video->jumpData, std::vector<std::string>{"off after 0"});
  ctl->HandlePlayCmd(5, 0);
  Packet(98, 5);
  Record(1004, RawRecord(Rtp(98, 5), 0x40), 2002);
  EXPECT_EQ(video->jumpData, (std::vector<std::string>{"off after 0", "on after 0", "off after 2"}));
  ctl->HandlePlayCmd(5, 0);
  Record(1004, {}, 2002);
  EXPECT_EQ(video->jumpData.back(), "off after 2") << "an empty end record ends it too";
  // Without its end (the host's wait ran out) the play or a resume ends it;
  // a pause does not.
  for (const uint32_t command : {1u, 3u}) {
    ctl->HandlePlayCmd(5, 0);
    ctl->HandlePlayCmd(2, 0);
    EXPECT_EQ(video->jumpData.back(), "on after 2") << command;
    ctl->HandlePlayCmd(command, 0);
    EXPECT_EQ(video->jumpData.back(), "off after 2") << command;
  }
  EXPECT_TRUE(audio->jumpData.empty());
}

// The pause command written by hand: type 85, session ids, source 0x2a,
// pause time, status 1, a 5-byte picture, 320 x 180.
TEST_F(MsCtlTest, APauseCommandGoesToBothPlayersWhileTheIndexIsVersion16) {
  const Bytes pdu = Hex(
      "55 00000007 00000000 00000007 0000002a 00000000 00000000 000004d2 00000000 00000001 00000005"
      "8062000a0b 0140 00b4");
  CMmMsPduPauseVideo decoded;
  ASSERT_TRUE(decoded.Decode(pdu.data(), static_cast<uint32_t>(pdu.size())));
  EXPECT_EQ(decoded.dwSourceId, 0x2au);
  EXPECT_EQ(decoded.dwPauseTime, 1234u);
  EXPECT_EQ(decoded.wWidth, 320);
  EXPECT_EQ(decoded.wHeight, 180);
  Record(1004, RawRecord(pdu, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"video.pausedata 42 1 5", "audio.pausedata 42 1 0"}));
  EXPECT_EQ(video->pauseData, Hex("8062000a0b"));
  EXPECT_TRUE(audio->pauseDataNull);

  // A length past the end leaves the picture empty; a short PDU is ignored.
  log.clear();
  Record(1004, RawRecord(mstest::PausePdu(42, 0, {1, 2}, 1, 1, 900), 0));
  EXPECT_EQ(log, (std::vector<std::string>{"video.pausedata 42 0 0", "audio.pausedata 42 0 0"}));
  EXPECT_TRUE(video->pauseDataNull);
  log.clear();
  Bytes cut = mstest::PausePdu(42, 1, {1, 2, 3}, 8, 8, 3);
  cut.resize(cut.size() - 1);
  Record(1004, RawRecord(cut, 0));
  EXPECT_TRUE(log.empty());

  // Version 32: pauses change nothing.
  Record(1001, IndexRecord(1000, {IndexItem(0x20, 1000, 72)}));
  EXPECT_EQ(ctl->DataType(), MS_VERSION_T27_FR23);
  log.clear();
  Record(1004, RawRecord(pdu, 0));
  EXPECT_TRUE(log.empty());
  // A later version-16 file keeps the newer type.
  Record(1001, IndexRecord(2000, {IndexItem(0x10, 5000, 72)}));
  EXPECT_EQ(ctl->DataType(), MS_VERSION_T27_FR23);
}

TEST_F(MsCtlTest, AHandWrittenUserRecordSetsTheRecordingTimes) {
  // Version 2, size 28, token 5, start 1000, end 30000, two window times, no entries.
  Record(1003, Hex("0200 1c000000 05000000 e8030000 30750000 00000000 00000000 00000000"));
  Record(1001, IndexRecord(1000, {IndexItem(0x10, 500, 72), IndexItem(0x10, 2000, 1072)}));
  EXPECT_EQ(ctl->NotifyRequestData(1, kMediaStreamChannel, 600, 700, 0), 0);
  // The start is the later of the recording's start and the item's time.
  EXPECT_EQ(host.requests.at(0).start, 1000u);
  EXPECT_EQ(ctl->NotifyRequestData(2, kMediaStreamChannel, 30001, 30100, 0), 1) << "after the end";
}

// The host refuses a request for ranges the recording does not hold (its
// data file dropped, cut short or named by no file): the channel fails
// with that reason and asks for and plays nothing more.
TEST_F(MsCtlTest, ARefusedDataRequestFailsTheChannel) {
  // Version 2, size 28, token 5, start 1000, end 30000, two window times, no entries.
  Record(1003, Hex("0200 1c000000 05000000 e8030000 30750000 00000000 00000000 00000000"));
  Record(1001, IndexRecord(51000, {IndexItem(0x10, 500, 72), IndexItem(0x10, 2000, 1072)}));
  host.answer = 1;
  const int missing = static_cast<int>(QVX_MEDIA_FAIL_DATA_MISSING);
  EXPECT_EQ(ctl->NotifyRequestData(1, kMediaStreamChannel, 600, 700, 0), missing);
  ASSERT_EQ(host.requests.size(), 1u);
  host.answer = 0;
  EXPECT_EQ(ctl->NotifyRequestData(2, kMediaStreamChannel, 600, 700, 0), missing);
  EXPECT_EQ(host.requests.size(), 1u);
  log.clear();
  const Bytes packet = RawRecord(Rtp(98, 5), 0x40);
  EXPECT_EQ(ctl->OnDataIndication(kMediaStreamChannel, 0, 1004, static_cast<uint32_t>(packet.size()), packet.data()),
            missing);
  EXPECT_TRUE(video->packets.empty());
}

TEST_F(MsCtlTest, PlayCommandsAndVolume) {
  ctl->HandleCtlInfo(1, 255, 0, nullptr);
  ctl->HandlePlayCmd(7, 1);
  ctl->HandleCtlInfo(1, 128, 0, nullptr);
  ctl->HandlePlayCmd(7, 0x100);
  ctl->HandlePlayCmd(2, 0);
  ctl->HandlePlayCmd(3, 0);
  ctl->HandlePlayCmd(4, 0);
  EXPECT_FALSE(ctl->Jumped());
  ctl->HandlePlayCmd(5, 0);
  EXPECT_TRUE(ctl->Jumped());
  ctl->HandlePlayCmd(7, 0);
  EXPECT_TRUE(ctl->Jumped()) << "mute keeps the jump";
  EXPECT_EQ(ctl->HandlePlayCmd(6, 0), 1);
  EXPECT_FALSE(ctl->Jumped());
  // The host's pause and resume reach the video player too: while paused
  // it shows no picture of a later time.
  EXPECT_EQ(log, (std::vector<std::string>{"audio.info 0 255", "audio.info 0 0", "audio.info 0 128",
                                           "audio.pause 1", "video.pause 1", "audio.pause 0", "video.pause 0",
                                           "audio.reset", "video.reset", "audio.reset", "video.reset",
                                           "audio.info 0 128"}));
  uint32_t volume = 0, mute = 9;
  ctl->HandleCtlInfo(2, reinterpret_cast<uintptr_t>(&volume), 4, nullptr);
  ctl->HandleCtlInfo(4, reinterpret_cast<uintptr_t>(&mute), 4, nullptr);
  EXPECT_EQ(volume, 128u);
  EXPECT_EQ(mute, 0u);
  EXPECT_EQ(ctl->HandleCtlInfo(3, 0, 0, nullptr), 1);
  log.clear();
  tagMSRenderInfo r{0x10, 7};
  const auto* p = reinterpret_cast<const unsigned char*>(&r);
  ctl->HandleCtlInfo(20, 1, sizeof r, p);
  ctl->HandleCtlInfo(20, 4, sizeof r, p);
  ctl->HandleCtlInfo(20, 5, sizeof r, p);
  ctl->HandleCtlInfo(20, 2, sizeof r, p);
  EXPECT_EQ(log, (std::vector<std::string>{"video.create 7", "audio.create 7", "video.info 1 7", "video.info 2 7",
                                           "video.destroy 7", "audio.destroy 7"}));
}

class MsRequestTest : public MsCtlTest {
 protected:
  void SetUp() override {
    Record(1003, mstest::UserRecord(100, 20000));
    Record(1001, IndexRecord(1000, {IndexItem(0x10, 1000, 72), IndexItem(0x10, 2000, 1072),
                                    IndexItem(0x10, 3000, 2072)}));
    Record(1001, IndexRecord(2000, {IndexItem(0x10, 4000, 72)}));
    Record(1001, IndexRecord(3000, {IndexItem(0x10, 6000, 72), IndexItem(0x10, 7000, 500)}));
  }
};

TEST_F(MsRequestTest, AWindowEndingOnAFilesLastItemAsksToTheEndOfTheFile) {
  EXPECT_EQ(ctl->NotifyRequestData(4, kMediaStreamChannel, 1500, 3500, 0), 0);
  const auto files = Files(0);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].fileId, 1000u);
  EXPECT_EQ(files[0].offset, 72u);
  EXPECT_EQ(files[0].length, 0u);
  EXPECT_EQ(host.requests[0].end, 4000u) << "the next file's first time";
  EXPECT_EQ(host.requests[0].kind, 1100u);
  EXPECT_EQ(host.requests[0].channel, kMediaStreamChannel);
}

TEST_F(MsRequestTest, AWindowOverThreeFilesAsksFrom72InTheLaterOnes) {
  uint32_t o = 0, l = 0, f = 0, s = 0, e = 0;
  ctl->Index()->GetOffset(6500, o, l, f, s, e, false, false);
  ASSERT_EQ(f, 3000u);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(ctl->NotifyRequestData(4, kMediaStreamChannel, 2500, 6500, 0), 0);
  const auto files = Files(0);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].fileId, 1000u);
  EXPECT_EQ(files[0].offset, 1072u);
  EXPECT_EQ(files[0].length, 0u);
  EXPECT_EQ(files[1].fileId, 2000u);
  EXPECT_EQ(files[1].offset, 72u);
  EXPECT_EQ(files[1].length, 0u);
  EXPECT_EQ(files[2].fileId, 3000u);
  EXPECT_EQ(files[2].offset, 72u);
  EXPECT_EQ(files[2].length, o + l - 72);
  EXPECT_EQ(host.requests[0].start, 2000u);
}

TEST_F(MsRequestTest, InvalidWindowsSendTheEmptyRequestAndPlayReadyAfterAJump) {
  ctl->HandlePlayCmd(5, 0);
  EXPECT_EQ(ctl->NotifyRequestData(4, kMediaStreamChannel, 30000, 31000, 0), 1);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_TRUE(host.requests[0].bytes.empty());
  EXPECT_EQ(host.ready, std::vector<uint32_t>{kMediaStreamChannel});
  EXPECT_EQ(ctl->NotifyRequestData(4, 21, 1000, 2000, 0), 1);
  EXPECT_EQ(host.requests.size(), 1u) << "another channel sends nothing";
  // The next index after a request starts a new index.
  Record(1001, IndexRecord(9000, {IndexItem(0x10, 12000, 72)}));
  uint32_t o = 0, l = 0, f = 0, s = 0, e = 0;
  ctl->Index()->GetOffset(1500, o, l, f, s, e, false, false);
  EXPECT_EQ(f, 9000u);
}

// A clear recording has no cipher hook; the hook of an encrypted one hands
// each caller its own copy of the clear bytes.
TEST(MsCtlDecryptTest, EachDecryptedPacketStaysTheCallersOwn) {
  std::vector<std::string> log;
  CMediaStreamCtl ctl(std::make_unique<mstest::LogPlayer>("v", &log), std::make_unique<mstest::LogPlayer>("a", &log));
  unsigned char in[4] = {1, 2, 3, 4};
  unsigned char* out = nullptr;
  int n = 0;
  EXPECT_EQ(ctl.Decrypt(in, 4, &out, n), 1);
  IVlxEncryptSink* sink = nullptr;
  EXPECT_EQ(ctl.GetEncryptSink(sink), 1);

  tagEncrypt_key key{};
  key.bEncryption = 1;
  key.dwConfID = 9;
  key.dwSiteID = 7;
  key.dwMeetingKey = 3;
  key.dwRandomNumLen = 4;
  std::memcpy(key.byRandomNum, "\xde\xad\xbe\xef", 4);
  tagEncrypt_key clear = key;
  clear.bEncryption = 0;
  EXPECT_FALSE(ctl.CreateEncryptEngine(&clear));
  ASSERT_TRUE(ctl.CreateEncryptEngine(&key));
  ASSERT_EQ(ctl.GetEncryptSink(sink), 0);

  CNewMultMediaEncrypt writer;
  ASSERT_EQ(writer.InitialEx(key.byRandomNum, 4, 9, 7, 3, 0, 0x40000, key.byIV, 0, 1), 0);
  auto seal = [&writer](Bytes plain) {
    unsigned char* c = nullptr;
    uint32_t cn = 0;
    EXPECT_EQ(writer.MultiMediaDataEncrypt(plain.data(), static_cast<uint32_t>(plain.size()), c, cn, 0), 0);
    return Bytes(c, c + cn);
  };
  Bytes a = seal(Bytes(40, 0xAA));
  Bytes b = seal(Bytes(40, 0xBB));
  unsigned char* outA = nullptr;
  unsigned char* outB = nullptr;
  int na = 0, nb = 0;
  ASSERT_EQ(sink->Decrypt(a.data(), static_cast<int>(a.size()), &outA, na), 0);
  ASSERT_EQ(sink->Decrypt(b.data(), static_cast<int>(b.size()), &outB, nb), 0);
  ASSERT_EQ(na, 40);
  EXPECT_EQ(Bytes(outA, outA + na), Bytes(40, 0xAA)) << "the second packet overwrote the first";
  EXPECT_EQ(Bytes(outB, outB + nb), Bytes(40, 0xBB));
  sink->FreeBlock(outA);
  sink->FreeBlock(outB);

  // Both channels' threads decrypt at once.
  std::atomic<int> wrong{0};
  auto pump = [&](const Bytes& sealed, uint8_t fill) {
    for (int k = 0; k < 200; ++k) {
      Bytes copy = sealed;
      unsigned char* o = nullptr;
      int on = 0;
      if (sink->Decrypt(copy.data(), static_cast<int>(copy.size()), &o, on) != 0 || on != 40) {
        ++wrong;
        continue;
      }
      for (int i = 0; i < on; ++i) wrong += o[i] != fill;
      sink->FreeBlock(o);
    }
  };
  std::thread t1(pump, a, 0xAA);
  std::thread t2(pump, b, 0xBB);
  t1.join();
  t2.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
