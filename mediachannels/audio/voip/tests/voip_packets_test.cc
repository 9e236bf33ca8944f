// The recorded VoIP forms against records written out by hand, and the
// speaker slots that route senders to playback channels.
#include "mediachannels/audio/voip/voip_packets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediachannels/audio/voip/speaker_slots.h"
#include "mediachannels/audio/voip/voip_writer.h"
#include "mediachannels/common/index/index_manager.h"

#include "mediachannels/audio/testing/audio_test_support.h"

namespace {

using audiotest::Bytes;

using audiotest::Hex;
Bytes Fill(size_t n, uint8_t v) { return Bytes(n, v); }
using audiotest::Cat;
Bytes First(const VoipRtpPair& p) { return Bytes(p.first, p.first + p.firstLength); }
Bytes Second(const VoipRtpPair& p) { return Bytes(p.second, p.second + p.secondLength); }

// Header: version 2, payload type 13, sequence 0x8001, time stamp 1000, SSRC 7.
const char* kHeader = "800d8001 000003e8 00000007";

TEST(VoipPackets, FormZeroWithFlagsThreeGivesTwoPacketsOf36Bytes) {
  const Bytes record = Cat({Hex("03"), Hex(kHeader), Fill(24, 0x11), Fill(24, 0x22)});
  ASSERT_EQ(record.size(), 61u);
  VoipRtpPair p;
  ASSERT_TRUE(UnPack2VoipData(record, p));
  // First: time stamp less 240, sequence doubled; second: the header as
  // recorded with sequence 2s + 1.
  EXPECT_EQ(First(p), Cat({Hex("800d0002 000002f8 00000007"), Fill(24, 0x11)}));
  EXPECT_EQ(Second(p), Cat({Hex("800d0003 000003e8 00000007"), Fill(24, 0x22)}));
  EXPECT_EQ(p.sequence, 0x8001);
  EXPECT_EQ(p.sourceId, 7u);
}

// A pair used again holds nothing of the packets before past its lengths.
TEST(VoipPackets, FormZeroClearsWhatTheLastPairLeft) {
  VoipRtpPair p;
  ASSERT_TRUE(UnPack2VoipData(Cat({Hex("03"), Hex(kHeader), Fill(24, 0x11), Fill(24, 0x22)}), p));
  ASSERT_TRUE(UnPack2VoipData(Cat({Hex("00"), Hex(kHeader), Fill(4, 0x44), Fill(4, 0x55)}), p));
  EXPECT_EQ(First(p), Cat({Hex("800d0002 000002f8 00000007"), Fill(4, 0x44)}));
  EXPECT_EQ(Second(p), Cat({Hex("800d0003 000003e8 00000007"), Fill(4, 0x55)}));
  EXPECT_EQ(Bytes(p.first + 16, p.first + kVoipRtpBufferSize), Fill(kVoipRtpBufferSize - 16, 0));
  EXPECT_EQ(Bytes(p.second + 16, p.second + kVoipRtpBufferSize), Fill(kVoipRtpBufferSize - 16, 0));
  EXPECT_FALSE(UnPack2VoipData(Cat({Hex("03"), Hex(kHeader)}), p));
  EXPECT_EQ(First(p), Bytes{});
  EXPECT_EQ(Bytes(p.first, p.first + kVoipRtpBufferSize), Fill(kVoipRtpBufferSize, 0));
}

TEST(VoipPackets, FormZeroLengthsAreCheckedAgainstTheRecord) {
  struct Case {
    uint8_t flags;
    size_t size;
    bool ok;
    int l1, l2;
  };
  const Case cases[] = {
      {0x00, 21, true, 16, 16}, {0x00, 20, false, 0, 0}, {0x02, 41, true, 36, 16},
      {0x01, 40, false, 0, 0},  {0x03, 60, false, 0, 0}, {0x03, 61, true, 36, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " size " << c.size);
    Bytes record = Cat({Bytes{c.flags}, Hex(kHeader)});
    record.resize(c.size, 0x33);
    VoipRtpPair p;
    EXPECT_EQ(UnPack2VoipData(record, p), c.ok);
    EXPECT_EQ(p.firstLength, c.l1);
    EXPECT_EQ(p.secondLength, c.l2);
  }
}

Bytes FormA(uint8_t first, int l1, int l2, uint8_t pt) {
  Bytes header = Hex(kHeader);
  header[1] = pt;
  return Cat({Bytes{first, uint8_t(l1), uint8_t(l1 >> 8), uint8_t(l2), uint8_t(l2 >> 8)}, header,
              Fill(size_t(l1 - 12), 0x44), Fill(size_t(l2 - 12), 0x55)});
}

TEST(VoipPackets, FormATurnsShortILbcIntoComfortNoiseAndSetsTheSecondTimeStamp) {
  struct Case {
    uint8_t first;
    int l1, l2;
    uint8_t pt, pt1, pt2;
    uint32_t secondTs;
    uint32_t source;
  };
  const Case cases[] = {
      {0xA2, 40, 60, 102, 13, 102, 1000 + 240, 7},
      {0xA2, 40, 40, 102, 13, 13, 1000 + 800, 7},
      {0xA2, 60, 60, 230, 230, 102, 1000 + 240, 7},
      {0xA2, 40, 40, 103, 103, 103, 1000 + 480, 7},
      {0xA2, 40, 40, 0, 0, 0, 1000 + 240, 7},
      {0xB2, 40, 40, 102, 102, 102, 1000 + 240, kVoipSharedSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "form " << std::hex << int(c.first) << std::dec << " pt " << int(c.pt)
                                    << " L1 " << c.l1 << " L2 " << c.l2);
    VoipRtpPair p;
    ASSERT_TRUE(UnPack2VoipData_Ex(FormA(c.first, c.l1, c.l2, c.pt), p));
    ASSERT_EQ(p.firstLength, c.l1);
    ASSERT_EQ(p.secondLength, c.l2);
    EXPECT_EQ(p.first[1], c.pt1);
    EXPECT_EQ(p.second[1], c.pt2);
    EXPECT_EQ(Bytes(p.first + 2, p.first + 8), Hex("0002 000003e8"));  // 2s, the recorded time stamp
    const uint32_t ts = (uint32_t(p.second[4]) << 24) | (p.second[5] << 16) | (p.second[6] << 8) | p.second[7];
    EXPECT_EQ(ts, c.secondTs);
    EXPECT_EQ(p.second[3], 0x03);
    EXPECT_EQ(p.sourceId, c.source);
  }
}

TEST(VoipPackets, FormASubVersionOneAndOthers) {
  const Bytes rtp = Cat({Hex(kHeader), Fill(8, 0x66)});
  VoipRtpPair p;
  ASSERT_TRUE(UnPack2VoipData_Ex(Cat({Hex("a1 1400"), rtp}), p));
  EXPECT_EQ(First(p), rtp);
  EXPECT_EQ(p.secondLength, 0);
  EXPECT_EQ(p.sequence, 0x8002);
  // Another sub-version plays nothing, and a form 0xB counts as the shared source.
  ASSERT_TRUE(UnPack2VoipData_Ex(Cat({Hex("b5 1400"), rtp}), p));
  EXPECT_EQ(p.firstLength, 0);
  EXPECT_EQ(p.sourceId, kVoipSharedSource);
}

TEST(VoipPackets, FormALengthsMustFitTheRecordAndTheBuffers) {
  VoipRtpPair p;
  EXPECT_FALSE(UnPack2VoipData_Ex(Hex("a2 0a00 0a00 0000000000000000000000"), p));  // L1 below a header
  Bytes big = FormA(0xA2, 100, 20, 0);
  big[1] = 200;  // L1 = 200: more than a packet buffer holds
  big.resize(300, 0);
  EXPECT_FALSE(UnPack2VoipData_Ex(big, p));
  Bytes cut = FormA(0xA2, 40, 40, 0);
  cut.pop_back();  // one byte short of L1 + L2 - 7
  EXPECT_FALSE(UnPack2VoipData_Ex(cut, p));
  EXPECT_FALSE(UnPack2VoipData_Ex(Cat({Hex("a1 7800"), Fill(60, 0)}), p));  // 120 announced, 60 there
  EXPECT_FALSE(UnPack2VoipData_Ex(Cat({Hex("c2"), Fill(20, 0)}), p));       // not this form
  EXPECT_FALSE(UnPack2VoipData_Ex(Hex("a2 1000 1000 00"), p));              // under 15 bytes
}

TEST(VoipPackets, FrameFormBuildsOneRtpPacketPerFrame) {
  // Sender 0x01020304, time stamp 99; two frames of size code 9 (2 payload bytes).
  const Bytes record = Hex("c2 01020304 00000063"
                           " 09 0d 0000a000 0011 aabb"
                           " 09 8d 0000a0f0 0012 ccdd");
  tagVoIPPacket_V1 v;
  ASSERT_TRUE(UnPackVoipData_V1(record, v));
  EXPECT_EQ(v.frameCount, 2);
  EXPECT_EQ(v.senderId, 0x01020304u);
  EXPECT_EQ(v.timeStamp, 99u);
  ASSERT_EQ(v.lengths[0], 14);
  EXPECT_EQ(Bytes(v.frames[0], v.frames[0] + 14), Hex("800d0011 0000a000 01020304 aabb"));
  EXPECT_EQ(Bytes(v.frames[1], v.frames[1] + 14), Hex("808d0012 0000a0f0 01020304 ccdd"));
}

TEST(VoipPackets, FrameFormStopsAtBadSizesTheRecordsEndAndFourFrames) {
  tagVoIPPacket_V1 v;
  // A first size code of 5: both frames fail at the same offset.
  ASSERT_TRUE(UnPackVoipData_V1(Hex("c2 00000001 00000000 05 0d 00000000 0000"), v));
  EXPECT_EQ(v.lengths[0], 0);
  EXPECT_EQ(v.lengths[1], 0);
  // The second frame runs past the record: only the first is kept.
  ASSERT_TRUE(UnPackVoipData_V1(Hex("c2 00000001 00000000 07 0d 00000000 0001 08 0d 0000"), v));
  EXPECT_EQ(v.lengths[0], 12);
  EXPECT_EQ(v.lengths[1], 0);
  // Six frames announced: four buffers.
  Bytes six = Hex("c6 00000001 00000000");
  for (int i = 0; i < 6; ++i) {
    const Bytes frame = Hex("08 0d 00000000 0001 ee");
    six.insert(six.end(), frame.begin(), frame.end());
  }
  ASSERT_TRUE(UnPackVoipData_V1(six, v));
  EXPECT_EQ(v.frameCount, 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(v.lengths[k], 13);
  EXPECT_FALSE(UnPackVoipData_V1(Hex("a2 00000001 00000000"), v));
  EXPECT_FALSE(UnPackVoipData_V1(Hex("c1 0000"), v));  // no room for the head
}

// Each form's smallest damaged record beside a whole one, by hand from the
// forms' layouts: form 0 is 1 + both packets less one shared header; form
// 0xA/0xB sub-version 2 is 5 + l1 + l2 - 12, sub-version 1 is 3 + l1 (each
// packet 12..120 bytes); form 0xC is a 9-byte head and its frames, each a
// size code g of 7..243 and g bytes after it.
TEST(VoipPackets, ADamagedPacketIsToldByWhatIsWrong) {
  const std::string h = kHeader;
  struct Case {
    const char* name;
    Bytes packet;
    VoipDamage damage;
  } const cases[] = {
      {"empty", {}, VoipDamage::kLength},
      {"no form (0x5)", Cat({Hex("50"), Hex(h), Fill(20, 1)}), VoipDamage::kForm},
      {"no form (0xF)", Hex("f0 00"), VoipDamage::kForm},
      {"form 0x8 plays nothing", Hex("80"), VoipDamage::kNone},
      {"form 0, whole", Cat({Hex("00"), Hex(h), Fill(8, 1)}), VoipDamage::kNone},
      {"form 0, one byte short", Cat({Hex("00"), Hex(h), Fill(7, 1)}), VoipDamage::kLength},
      {"form 0 flags 3, whole", Cat({Hex("03"), Hex(h), Fill(48, 1)}), VoipDamage::kNone},
      {"form 0 flags 3, one byte short", Cat({Hex("03"), Hex(h), Fill(47, 1)}), VoipDamage::kLength},
      {"form 0xA.2, whole", Cat({Hex("a2 1000 1000"), Hex(h), Fill(8, 1)}), VoipDamage::kNone},
      {"form 0xA.2, one byte short", Cat({Hex("a2 1000 1000"), Hex(h), Fill(7, 1)}), VoipDamage::kLength},
      {"form 0xB.2, a packet under its header", Cat({Hex("b2 0b00 1000"), Hex(h), Fill(8, 1)}), VoipDamage::kLength},
      {"form 0xA.2, a packet past 120", Cat({Hex("a2 7900 1000"), Hex(h), Fill(120, 1)}), VoipDamage::kLength},
      {"form 0xA.1, whole", Cat({Hex("a1 0e00"), Hex(h), Fill(2, 1)}), VoipDamage::kNone},
      {"form 0xA.1, one byte short", Cat({Hex("a1 0f00"), Hex(h), Fill(2, 1)}), VoipDamage::kLength},
      {"form 0xA, under 15 bytes", Hex("a1 0e00 800d8001 000003e8 0000"), VoipDamage::kLength},
      {"form 0xA.3 plays nothing", Cat({Hex("a3 0000"), Hex(h)}), VoipDamage::kNone},
      {"form 0xC, two whole frames", Hex("c2 01020304 00000063 09 0d 0000a000 0011 aabb 09 8d 0000a0f0 0012 ccdd"),
       VoipDamage::kNone},
      {"form 0xC, head cut short", Hex("c1 01020304 0000"), VoipDamage::kLength},
      {"form 0xC, size code 6", Hex("c1 01020304 00000063 06 0d 0000a000 00"), VoipDamage::kFrame},
      {"form 0xC, size code 244", Cat({Hex("c1 01020304 00000063 f4"), Fill(244, 1)}), VoipDamage::kFrame},
      {"form 0xC, a frame past the end", Hex("c1 01020304 00000063 09 0d 0000a000 0011 aa"), VoipDamage::kLength},
      {"form 0xC, fewer frames than counted", Hex("c2 01020304 00000063 09 0d 0000a000 0011 aabb"),
       VoipDamage::kLength},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckVoipPacket(c.packet), c.damage) << c.name;
}

TEST(VoipPackets, FormsByFirstByte) {
  EXPECT_EQ(VoipFormOf(0x03), VoipForm::kPair);
  EXPECT_EQ(VoipFormOf(0xA2), VoipForm::kPairEx);
  EXPECT_EQ(VoipFormOf(0xB1), VoipForm::kPairShared);
  EXPECT_EQ(VoipFormOf(0xC4), VoipForm::kFrames);
  EXPECT_EQ(VoipFormOf(0x85), VoipForm::kNothing);
  for (uint8_t b : {0x10, 0x70, 0x90, 0xD0, 0xF0}) EXPECT_EQ(VoipFormOf(b), VoipForm::kError);
}

TEST(SpeakerSlots, SendersKeepTheirChannelAndTheEighthTakesTheLeastRecentlyUsed) {
  CSpeakerSlots slots;
  for (uint32_t id = 1; id <= 7; ++id) EXPECT_EQ(slots.GetChannelId(100 + id, id * 10), int(id - 1));
  EXPECT_EQ(slots.GetChannelId(103, 100), 2);  // kept, and now the most recent
  EXPECT_EQ(slots.GetChannelId(200, 110), 0);  // 101 was used longest ago
  EXPECT_EQ(slots.GetChannelId(300, 120), 1);
  EXPECT_EQ(slots.Get(0).sourceId, 200u);
}

TEST(SpeakerSlots, SpeakingAndSilentSendersTakeAndFreeSlots) {
  CSpeakerSlots slots;
  slots.Speak(7, 1);
  slots.Speak(9, 1);
  EXPECT_EQ(slots.GetChannelId(9, 2), 1);
  slots.Silent(7);
  EXPECT_FALSE(slots.Get(0).inUse);
  EXPECT_EQ(slots.Get(0).sourceId, 0u);
  for (uint32_t id = 20; id < 28; ++id) slots.Speak(id, 3);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(slots.Get(i).inUse);
  EXPECT_EQ(slots.Get(7).sourceId, 0u);  // channel 7 is telephony's
}

TEST(SpeakerSlots, ASequenceJumpOfMoreThanTenRestarts) {
  CSpeakerSlots slots;
  EXPECT_FALSE(slots.NoteSequence(0, 100, 16));
  EXPECT_FALSE(slots.NoteSequence(0, 110, 16));  // exactly 10
  EXPECT_TRUE(slots.NoteSequence(0, 121, 16));   // 11
  EXPECT_TRUE(slots.NoteSequence(0, 200, 36));   // the last second packet was 16
  EXPECT_FALSE(slots.NoteSequence(0, 300, 16));  // after a 36-byte second packet: no restart
}

}  // namespace

namespace {

// Our writer against the same hand-written record, then through the reader.
TEST(VoipWriter, WritesTheFormsTheReaderTakesApart) {
  const Bytes a(24, 0x11), b(24, 0x22);
  EXPECT_EQ(voipwriter::Form0(0x8001, 1000, 7, 13, a, b),
            Cat({Hex("03"), Hex(kHeader), Fill(24, 0x11), Fill(24, 0x22)}));
  VoipRtpPair p;
  ASSERT_TRUE(UnPack2VoipData_Ex(voipwriter::FormA2(false, 5, 800, 9, 102, Bytes(48, 1), Bytes(48, 2)), p));
  EXPECT_EQ(p.firstLength, 60);
  EXPECT_EQ(p.second[1], 102);
  const voipwriter::Frame frames[] = {{0x0d, 0xa000, 0x11, {0xaa, 0xbb}}, {0x8d, 0xa0f0, 0x12, {0xcc, 0xdd}}};
  EXPECT_EQ(voipwriter::FormC(0x01020304, 99, frames),
            Hex("c2 01020304 00000063 09 0d 0000a000 0011 aabb 09 8d 0000a0f0 0012 ccdd"));
}

// The index items and the key entry, against their layouts written out by
// hand, then read back by the index.
TEST(VoipWriter, WritesIndexItemsAndTheKeyEntryTheIndexReads) {
  voipwriter::SessionKey key;
  key.meetingKey = 0x11223344;
  key.siteId = 7;
  key.confId = 9;
  key.random = Hex("deadbeef");
  const Bytes entry = voipwriter::KeyEntry(key);
  EXPECT_EQ(entry, Hex("01 11223344 00000007 00000009 0004 deadbeef"));
  const Bytes keyItem = voipwriter::IndexItem(0, 72, voipwriter::kKeyEvent, entry);
  // Length 42, offset 72, flag 0, time 0, payload 28, event 0x13, data 19.
  EXPECT_EQ(keyItem, Cat({Hex("2a000000 48000000 0000 00000000 1c000000 13 13000000"), entry}));
  const Bytes voice = voipwriter::IndexItem(2000, 500);
  EXPECT_EQ(voice, Hex("17000000 f4010000 0000 d0070000 09000000 00 00000000"));

  CIndexTable table(1000);
  const Bytes both = Cat({keyItem, voice});
  table.Append(uint32_t(both.size()), both.data());
  tagEncrypt_key* read = nullptr;
  ASSERT_TRUE(table.GetEncryptKey(read));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->bEncryption, 1);
  EXPECT_EQ(read->dwMeetingKey, 0x11223344u);
  EXPECT_EQ(read->dwSiteID, 7u);
  EXPECT_EQ(read->dwConfID, 9u);
  EXPECT_EQ(Bytes(read->byRandomNum, read->byRandomNum + read->dwRandomNumLen), Hex("deadbeef"));
}

}  // namespace
