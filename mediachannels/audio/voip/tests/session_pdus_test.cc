// Session PDUs of the recorded VoIP channel against payloads written out by
// hand: the speaker PDUs and what they do to the slots, counted lists held
// against the bytes, damaged and unknown PDUs.
#include "mediachannels/audio/voip/session_pdus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediachannels/audio/voip/speaker_slots.h"
#include "mediachannels/audio/voip/voip_writer.h"

#include "mediachannels/audio/testing/audio_test_support.h"

namespace {

using audiotest::Bytes;

using audiotest::Hex;

// Type 160, two entries {source, u8, speaking, u8}, then a u32.
const char* kSpeakers79 = "a0 02 00000007 00 01 00 00000009 00 01 00 00000000";

TEST(SessionPdus, ASpeakerListPutsItsSpeakersInSlotsInOrder) {
  const DecodedSessionPdu pdu = DecodeSessionPdu(Hex(kSpeakers79));
  ASSERT_FALSE(pdu.damaged);
  EXPECT_EQ(pdu.type, 160);
  ASSERT_EQ(pdu.speakers.size(), 2u);
  CSpeakerSlots slots;
  // The last argument rises through this test (5, 6, 7), as GetChannelId's does when slots are
  // ranked by how recently they were used.
  ApplySessionPdu(pdu, slots, 5);
  EXPECT_EQ(slots.Get(0).sourceId, 7u);
  EXPECT_EQ(slots.Get(1).sourceId, 9u);
  EXPECT_EQ(slots.GetChannelId(9, 6), 1);  // voice of 9 plays on channel 1
  // 7 silent frees slot 0.
  ApplySessionPdu(DecodeSessionPdu(Hex("a0 01 00000007 00 00 00 00000000")), slots, 7);
  EXPECT_FALSE(slots.Get(0).inUse);
  // Freeing slot 0 must not move 9 down from slot 1, because the slot index is the playback
  // channel and a sender has to keep its channel.
  EXPECT_EQ(slots.Get(1).sourceId, 9u);
}

TEST(SessionPdus, EightSpeakersFillTheSevenVoipSlots) {
  Bytes pdu = Hex("a0 08");
  for (uint8_t id = 1; id <= 8; ++id) {
    // One 7-byte entry: the id as a big-endian u32, a zero byte, speaking = 1, another zero byte.
    const Bytes e = {0, 0, 0, id, 0, 1, 0};
    pdu.insert(pdu.end(), e.begin(), e.end());
  }
  // The u32 that ends a speaker list. Without all four of its bytes the PDU decodes as damaged and
  // no slot would be filled.
  const Bytes tail = Hex("00000000");
  pdu.insert(pdu.end(), tail.begin(), tail.end());
  CSpeakerSlots slots;
  ApplySessionPdu(DecodeSessionPdu(pdu), slots, 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(slots.Get(i).sourceId, uint32_t(i + 1));
  // The eighth speaker is dropped and 1 stays in slot 0. A speaker list does not push anyone out,
  // whereas GetChannelId gives a new sender the least recently used slot.
  EXPECT_EQ(slots.Get(7).sourceId, 0u);
}

TEST(SessionPdus, NewSpeakerNoticesTakeAndFree) {
  CSpeakerSlots slots;
  // Action 1, the same source twice: two slots.
  ApplySessionPdu(DecodeSessionPdu(Hex("9c 01 02 00000005 00 00000005 00")), slots, 1);
  EXPECT_EQ(slots.Get(0).sourceId, 5u);
  EXPECT_EQ(slots.Get(1).sourceId, 5u);
  // Action 2 frees one slot for each entry: 5 holds slots 0 and 1, the notice names it once, so
  // slot 0 is freed and slot 1 stays in use.
  ApplySessionPdu(DecodeSessionPdu(Hex("9c 02 01 00000005 00")), slots, 2);
  EXPECT_FALSE(slots.Get(0).inUse);
  EXPECT_TRUE(slots.Get(1).inUse);
}

TEST(SessionPdus, CountsAreHeldAgainstTheBytes) {
  struct Case {
    const char* what;
    std::string hex;
    uint8_t type;
    bool damaged;
    size_t speakers;
  };
  // A count larger than the bytes behind it is not damage: the PDU keeps its type and loses its
  // entries. Damage is a fixed field cut short or a string length that does not fit, and the type
  // then reported varies: 150 for the speaker list, user status and string rows, 48 for the start
  // text, 0 for the stop, while media server info keeps 174.
  const Case cases[] = {
      // Three entries claimed, 14 bytes after the count: no entries, the u32 from those bytes.
      {"speaker list short of its entries", "a0 03 0000000700010000000009000100", 160, false, 0},
      {"speaker list cut inside its last u32", "a0 01 00000007 00 01 00 0000", 150, true, 0},
      {"user status: two entries of 76 bytes", "b2 00000002" + std::string(2 * 76 * 2, '0'), 178, false, 0},
      {"user status: two entries claimed, 100 bytes", "b2 00000002" + std::string(200, '0'), 178, false, 0},
      {"user status: a count above the bytes", "b2 7fffffff 00000000", 178, false, 0},
      {"user status without its count", "b2 0000", 150, true, 0},
      {"string of length 0xffff", "a2 0000 ffff", 150, true, 0},
      {"start text at its bound", "31 00000001 00000002 0400", 48, true, 0},
      {"stop by MCC cut short", "37 00000001", 0, true, 0},
      {"media server info absent", "ae 0000", 174, false, 0},
      {"media server info cut: keeps its type", "ae 0001 00000001", 174, true, 0},
      {"jitter statistics, list short of its bytes",
       "fc 01 02 00000000 00000000 00000000 00000000 0000" + std::string(88, '0') + "00000005", 252, false, 0},
      {"unknown type 165", "a5 01020304", 0, false, 0},
      {"unknown type 250", "fa", 0, false, 0},
      {"mute notice", "9e 01 000000070101 00000000", 158, false, 0},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same three expectations.
    SCOPED_TRACE(c.what);
    const DecodedSessionPdu pdu = DecodeSessionPdu(Hex(c.hex));
    EXPECT_EQ(pdu.type, c.type);
    EXPECT_EQ(pdu.damaged, c.damaged);
    // Zero in each row, including the undamaged speaker list whose count is too high: none of its
    // entries is kept, not even the whole ones.
    EXPECT_EQ(pdu.speakers.size(), c.speakers);
  }
}

TEST(SessionPdus, ADamagedSpeakerListLeavesTheSlotsAlone) {
  CSpeakerSlots slots;
  slots.Speak(3, 1);
  // The entry is complete and says that 3 is silent, but only one byte of the closing u32 follows.
  // Applying entries before the whole PDU has been read would free slot 0 here.
  ApplySessionPdu(DecodeSessionPdu(Hex("a0 01 00000003 00 00 00 00")), slots, 2);
  EXPECT_TRUE(slots.Get(0).inUse);
  EXPECT_TRUE(DecodeSessionPdu({}).speakers.empty());
}

}  // namespace

namespace {

TEST(SessionPdus, OurWriterMakesTheSpeakerPdusByHand) {
  const voipwriter::Speaker speakers[] = {{7, true}, {9, true}};
  // The writer is held against the same hand-written bytes that the decoding tests read, so a
  // layout mistake shared by writer and reader would still show.
  EXPECT_EQ(voipwriter::SpeakerList(speakers), Hex(kSpeakers79));
  const uint32_t twice[] = {5, 5};
  EXPECT_EQ(voipwriter::NewSpeaker(true, twice), Hex("9c 01 02 00000005 00 00000005 00"));
}

}  // namespace
