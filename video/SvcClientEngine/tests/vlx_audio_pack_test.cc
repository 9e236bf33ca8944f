/*
 * Checks CVlxAudioPack against exact bytes, by a round trip and with malformed input. DoPack puts
 * a 20-byte header before the payload and numbers the packets itself; DoUnPack validates a packet,
 * fills in the description and locates the payload. The sizes follow from the RTP layout: 12 fixed
 * bytes, 4 that open the extension and 4 for its single word.
 */
#include "video/SvcClientEngine/vlx_audio_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the packet, so the result no longer depends on the packer's buffer when the next one is
// made.
std::vector<uint8_t> Bytes(void* p, int n) {
  auto* b = static_cast<uint8_t*>(p);
  return {b, b + n};
}

TEST(AudioPack, TheFirstMediaPacketHasTheseBytes) {
  CVlxAudioPack pack;
  uint8_t frame[4] = {0xDE, 0xAD, 0xBE, 0xEF};
  tagVlxPacketParam p = {16000, 1, 0x00012345, 9, 0xA1B2C3D4, 0, 0};
  void* out = nullptr;
  int n = 0;
  ASSERT_EQ(pack.DoPack(frame, 4, &p, &out, n), 0);
  const std::vector<uint8_t> expected = {
      0x90, 0x09, 0x00, 0x01,  // version 2, extension, payload type 9, sequence 1
      0x00, 0x01, 0x23, 0x45,  // time stamp
      0xA1, 0xB2, 0xC3, 0xD4,  // SSRC
      0x00, 0x01, 0x00, 0x01,  // profile-defined field 1, one word
      0x00, 0x01, 0x3E, 0x80,  // 1 channel, 16000 Hz
      0xDE, 0xAD, 0xBE, 0xEF,
  };
  EXPECT_EQ(Bytes(out, n), expected);

  // The next media packet counts on; an FEC packet repeats the number.
  p.dwTimestamp += 30;
  ASSERT_EQ(pack.DoPack(frame, 4, &p, &out, n), 0);
  EXPECT_EQ(Bytes(out, n)[3], 2);
  tagVlxPacketParam fec = p;
  fec.nPayloadType = 108;
  fec.bFec = 1;
  // An FEC packet does not advance the counter. It shares the number of the media packet it
  // follows, which lets a receiver pair the two.
  ASSERT_EQ(pack.DoPack(frame, 4, &fec, &out, n), 0);
  EXPECT_EQ(Bytes(out, n)[1], 108);
  EXPECT_EQ(Bytes(out, n)[3], 2);
}

TEST(AudioPack, ALongerPayloadOrAnotherFormatRemakesThePacket) {
  CVlxAudioPack pack;
  std::vector<uint8_t> frame(480, 0x11);
  tagVlxPacketParam p = {16000, 1, 0, 9, 1, 0, 0};
  void* out = nullptr;
  int n = 0;
  ASSERT_EQ(pack.DoPack(frame.data(), 240, &p, &out, n), 0);
  // 20 header bytes and 240 of payload; the longer payload below gives 20 + 480.
  EXPECT_EQ(n, 260);
  ASSERT_EQ(pack.DoPack(frame.data(), 480, &p, &out, n), 0);
  EXPECT_EQ(n, 500);
  p.nChannels = 2;
  ASSERT_EQ(pack.DoPack(frame.data(), 480, &p, &out, n), 0);
  const std::vector<uint8_t> b = Bytes(out, n);
  // Byte 17 is the low byte of the channel count, the first half of the extension word at bytes 16
  // to 19.
  EXPECT_EQ(b[17], 2);
  EXPECT_EQ(b[3], 3);  // the numbering survives

  // Unpacked again, the same description comes back.
  CVlxAudioPack unpack;
  tagVlxPacketParam q{};
  void* payload = nullptr;
  int len = 0;
  std::vector<uint8_t> copy(b);
  ASSERT_EQ(unpack.DoUnPack(copy.data(), n, &q, &payload, len), 0);
  EXPECT_EQ(len, 480);
  EXPECT_EQ(q.nChannels, 2);
  EXPECT_EQ(q.nSampleRate, 16000);
  EXPECT_EQ(q.nSequence, 3);
  EXPECT_EQ(q.nPayloadType, 9);
  EXPECT_EQ(static_cast<uint8_t*>(payload)[0], 0x11);
}

TEST(AudioPack, APacketWithoutTheExtensionIsMonoSixteenKilohertz) {
  std::vector<uint8_t> pkt = {0x80, 0x09, 0x12, 0x34, 0, 0, 0, 30, 0, 0, 0, 7, 0xAA, 0xBB};
  CVlxAudioPack unpack;
  tagVlxPacketParam q{};
  void* payload = nullptr;
  int len = 0;
  ASSERT_EQ(unpack.DoUnPack(pkt.data(), static_cast<int>(pkt.size()), &q, &payload, len), 0);
  EXPECT_EQ(q.nChannels, 1);
  EXPECT_EQ(q.nSampleRate, 16000);
  EXPECT_EQ(q.nSequence, 0x1234);
  EXPECT_EQ(q.dwTimestamp, 30u);
  EXPECT_EQ(q.dwSSRC, 7u);
  EXPECT_EQ(len, 2);
  // Another profile's extension is not read as ours.
  std::vector<uint8_t> other = {0x90, 0x09, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0xBE, 0xDE, 0, 1, 0x10, 0x02, 0, 0, 0xAA};
  // The extension takes 4 + 4 bytes, so payload starts at byte 20 of 21. Read as this packer's own
  // word, 0x10 0x02 would mean 4098 channels; the mono default must stand instead.
  ASSERT_EQ(unpack.DoUnPack(other.data(), static_cast<int>(other.size()), &q, &payload, len), 0);
  EXPECT_EQ(q.nChannels, 1);
  EXPECT_EQ(len, 1);
}

TEST(AudioPack, BadPacketsAreRefused) {
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Three contributing sources need 12 + 12 = 24 bytes, but that row has 17. Five extension words
  // need 12 + 4 + 20 = 36, and there are 21. A padding count of 2 covers itself and the one
  // payload byte.
  const Row rows[] = {
      {"shorter than the fixed header", {0x80, 0x09, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"header only", {0x80, 0x09, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"version 1", {0x40, 0x09, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0xAA}},
      {"contributing sources past the end", {0x83, 0x09, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0xAA}},
      {"extension past the end", {0x90, 0x09, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 5, 0, 1, 0x3E, 0x80, 0xAA}},
      {"extension without payload", {0x90, 0x09, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0x3E, 0x80}},
      {"padding eats the payload", {0xA0, 0x09, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0xAA, 0x02}},
      {"padding count of zero", {0xA0, 0x09, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0xAA, 0x00}},
  };
  CVlxAudioPack unpack;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<uint8_t> b(r.bytes);
    tagVlxPacketParam q{};
    void* payload = nullptr;
    // Starts at 99 so that the check below proves a refusal sets the length to 0.
    int len = 99;
    EXPECT_EQ(unpack.DoUnPack(b.data(), static_cast<int>(b.size()), &q, &payload, len), -1);
    EXPECT_EQ(len, 0);
  }
  tagVlxPacketParam q{};
  void* payload = nullptr;
  int len = 0;
  // A null packet has an error code of its own, apart from the -1 for malformed bytes.
  EXPECT_EQ(unpack.DoUnPack(nullptr, 20, &q, &payload, len), -2);
  // Padding that leaves payload is taken off it.
  std::vector<uint8_t> padded = {0xA0, 0x09, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0xAA, 0xBB, 0x00, 0x02};
  ASSERT_EQ(unpack.DoUnPack(padded.data(), static_cast<int>(padded.size()), &q, &payload, len), 0);
  // The padding count in the last byte includes that byte: 4 - 2 leaves 0xAA and 0xBB.
  EXPECT_EQ(len, 2);
}

}  // namespace
