/*
 * Checks the packet file format against bytes laid out by hand, so that a mistake shared by reader
 * and writer shows, and then the RTP headers that EncodeStream makes. The damaged files are all
 * derived from the same good one, each with one cut or one changed byte.
 */
#include "tools/aeplay/packet_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two records written out by hand from the layout.
const std::vector<uint8_t> kTwoPackets = {
    'Q',  'V',  'X',  'A',  'E',  'P',  'K',  '1',                                 // magic
    0x00, 0x00, 0x00, 0x14, 0x00, 0x03, 0xAA, 0xBB, 0xCC,                          // 20 ms, 3 bytes
    0x00, 0x01, 0x02, 0x03, 0x00, 0x0D, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // 66051 ms, 13 bytes
    0xA0, 0x12, 0x34, 0x56, 0x78, 0xFF,
};

TEST(PacketFileTest, HandWrittenFileReadsAndWritesBack) {
  std::vector<aeplay::RecordedPacket> packets;
  ASSERT_TRUE(aeplay::ReadPacketFile(kTwoPackets, packets));
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].arrivalMs, 20u);
  EXPECT_EQ(packets[0].bytes, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));
  // 0x00010203 is 65536 + 512 + 3; its four different bytes would reveal a wrong byte order.
  EXPECT_EQ(packets[1].arrivalMs, 66051u);
  ASSERT_EQ(packets[1].bytes.size(), 13u);
  EXPECT_EQ(packets[1].bytes[0], 0x80);
  EXPECT_EQ(packets[1].bytes[12], 0xFF);
  EXPECT_EQ(aeplay::WritePacketFile(packets), kTwoPackets);
}

TEST(PacketFileTest, DamagedFilesAreRefused) {
  // Keeps the first keep bytes and then sets the byte at offset at; an offset of 0 means no
  // change.
  auto with = [](size_t keep, size_t at = 0, uint8_t value = 0) {
    std::vector<uint8_t> f(kTwoPackets.begin(), kTwoPackets.begin() + static_cast<std::ptrdiff_t>(keep));
    if (at) f[at] = value;
    return f;
  };
  // Offsets: magic 0 to 7, first header 8 to 13, its packet 14 to 16, second header from 17.
  // Keeping 12 bytes leaves four of the six header bytes, and 16 leaves two of the three packet
  // bytes. Byte 13 is the low length byte. Setting byte 9 to 2 makes the first time 0x00020014, or
  // 131092 ms, so the second record's 66051 goes back.
  struct Case {
    std::vector<uint8_t> file;
    const char* why;
  } cases[] = {
      {with(7), "not a packet file"},
      {with(kTwoPackets.size(), 7, '2'), "not a packet file"},
      {with(12), "record header cut short"},
      {with(16), "packet cut short"},
      {with(kTwoPackets.size() - 1), "packet cut short"},
      {with(kTwoPackets.size(), 13, 0x00), "empty packet"},
      {with(kTwoPackets.size(), 9, 0x02), "arrival time goes back"},
  };
  for (const Case& c : cases) {
    std::vector<aeplay::RecordedPacket> packets;
    std::string why;
    EXPECT_FALSE(aeplay::ReadPacketFile(c.file, packets, &why)) << c.why;
    EXPECT_EQ(why, c.why);
  }
  std::vector<aeplay::RecordedPacket> none;
  EXPECT_TRUE(aeplay::ReadPacketFile(with(8), none));  // no packets
  EXPECT_TRUE(none.empty());
}

TEST(PacketFileTest, EncodedStreamsAreRtpPackets20MsApart) {
  const audiofixture::Wav vowels = audiofixture::SynthesizeVowels(8000);
  const auto packets = aeplay::EncodeStream(vowels, 0, 0x01020304);
  // 160 samples are 20 ms at 8000 Hz; the division rounds down, as an incomplete last frame gives
  // no packet.
  ASSERT_EQ(packets.size(), vowels.samples.size() / 160);
  for (size_t i = 0; i < 3; ++i) {
    const auto& b = packets[i].bytes;
    EXPECT_EQ(packets[i].arrivalMs, 20 * i);
    // Mu-law makes one byte of each sample, after the 12 header bytes.
    ASSERT_EQ(b.size(), 12u + 160u);
    const std::vector<uint8_t> head(b.begin(), b.begin() + 12);
    const uint16_t seq = static_cast<uint16_t>(100 + i);
    const uint32_t ts = static_cast<uint32_t>(5000 + 160 * i);
    EXPECT_EQ(head, (std::vector<uint8_t>{0x80, 0x00, uint8_t(seq >> 8), uint8_t(seq), uint8_t(ts >> 24),
                                          uint8_t(ts >> 16), uint8_t(ts >> 8), uint8_t(ts), 0x01, 0x02, 0x03, 0x04}));
  }
  // The mu-law entry does not take 11025 Hz, so no packets come back.
  EXPECT_TRUE(aeplay::EncodeStream(audiofixture::SynthesizeVowels(11025), 0, 1).empty());
}

}  // namespace
