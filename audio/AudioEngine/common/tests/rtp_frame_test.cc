/*
 * Checks reading, building, wrapping and copying of RTP packets against bytes written out by hand.
 * The member functions work on a frame object, while the static ones take a raw packet pointer and
 * find the payload behind contributing sources and extension. The static forms that also take a
 * length must refuse a packet whose header would run past its end.
 */
#include "audio/AudioEngine/common/rtp_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// V=2, X=1, CC=2 | M=1, PT=101 | seq 0x1234 | ts 0x89ABCDEF | SSRC 0x01020304
// | CSRC 0x0A0B0C0D, 0x11121314 | extension profile 0xBEDE, 3 words | 3 words
// | payload DE AD
std::vector<unsigned char> Packet() {
  // The first byte, 0x92, is binary 10 0 1 0010: version 2, no padding, extension, two sources.
  // The second, 0xE5, is the marker bit 0x80 plus 101.
  return {0x92, 0xE5, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x02, 0x03, 0x04,
          0x0A, 0x0B, 0x0C, 0x0D, 0x11, 0x12, 0x13, 0x14, 0xBE, 0xDE, 0x00, 0x03,
          0x10, 0x00, 0x00, 0x01, 0x20, 0x00, 0x00, 0x02, 0x30, 0x00, 0x00, 0x03,
          0xDE, 0xAD};
}

TEST(RtpFrameTest, ReadsAHandWrittenPacket) {
  std::vector<unsigned char> p = Packet();
  RTP_Frame f(p.data(), static_cast<int>(p.size()));
  EXPECT_EQ(f.get_version(), 2);
  EXPECT_EQ(f.get_pad(), 0);
  EXPECT_EQ(f.get_extension(), 1);
  EXPECT_EQ(f.get_contrib_src_count(), 2);
  EXPECT_EQ(f.get_contrib_source(0), 0x0A0B0C0Du);
  EXPECT_EQ(f.get_contrib_source(1), 0x11121314u);
  // Only two sources are present, so index 2 reads as 0 instead of taking the extension's bytes
  // for a source.
  EXPECT_EQ(f.get_contrib_source(2), 0u);
  EXPECT_EQ(f.get_marker(), 1);
  EXPECT_EQ(f.get_payload_type(), 101);
  EXPECT_EQ(f.get_sequence_number(), 0x1234);
  EXPECT_EQ(f.get_timestamp(), 0x89ABCDEFu);
  EXPECT_EQ(f.get_sync_source(), 0x01020304u);
  EXPECT_EQ(f.get_frame_size(), 38);
  EXPECT_EQ(f.get_payload_size(), 26);  // the member form assumes a 12-byte header

  EXPECT_EQ(RTP_Frame::get_payload_type(p.data()), 101);
  EXPECT_EQ(RTP_Frame::get_sequence_number(p.data()), 0x1234);
  EXPECT_EQ(RTP_Frame::get_timestamp(p.data()), 0x89ABCDEFu);
  EXPECT_EQ(RTP_Frame::get_ssrc(p.data()), 0x01020304u);
  EXPECT_EQ(RTP_Frame::get_header_size(p.data()), 36);  // 12 + 8 + 4 + 12
  EXPECT_EQ(RTP_Frame::get_payload_ptr(p.data()), p.data() + 36);
  // The extension data begins at 12 + 8 + 4 = 24, behind the word that holds profile and length.
  EXPECT_EQ(RTP_Frame::get_extension(0, p.data()), p.data() + 24);
  EXPECT_EQ(RTP_Frame::get_header_size(nullptr), 0);
  EXPECT_EQ(RTP_Frame::get_payload_ptr(nullptr), nullptr);
  p[0] = 0x82;  // no extension
  EXPECT_EQ(RTP_Frame::get_extension(0, p.data()), nullptr);
}

std::vector<unsigned char> Prefix(size_t n) {
  std::vector<unsigned char> p = Packet();
  p.resize(n);
  return p;
}

// Each part must fit before the next is read. A cut at 22 bytes ends inside the extension word at
// 20 to 23, and a count of 15 sources needs 12 + 60 = 72 bytes where 14 are given.
TEST(RtpFrameTest, CheckedHeaderSize) {
  struct Case {
    const char* name;
    std::vector<unsigned char> packet;
    int size;
  } cases[] = {
      {"CC 2, X, 3 words", Packet(), 36},
      {"exactly the header", Prefix(36), 36},
      {"extension words cut", Prefix(35), -1},
      {"extension header cut", Prefix(22), -1},
      {"14 bytes announcing CC 15", {0x8F, 0x60, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0}, -1},
      {"plain 12-byte header", {0x80, 0x60, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}, 12},
      {"shorter than 12", {0x80, 0x60, 0, 1}, -1},
  };
  for (Case& c : cases) {
    EXPECT_EQ(RTP_Frame::get_header_size(c.packet.data(), static_cast<int>(c.packet.size())), c.size)
        << c.name;
    // Where the size is -1 the pointer must be null, not one byte before the packet.
    unsigned char* payload = RTP_Frame::get_payload_ptr(c.packet.data(), static_cast<int>(c.packet.size()));
    EXPECT_EQ(payload, c.size < 0 ? nullptr : c.packet.data() + c.size) << c.name;
  }
  EXPECT_EQ(RTP_Frame::get_header_size(nullptr, 100), -1);
}

TEST(RtpFrameTest, BuildsTheSameBytes) {
  RTP_Frame f;
  EXPECT_EQ(f.get_buffer()[0], 0x80);
  EXPECT_EQ(f.get_frame_size(), 0);
  f.set_marker(true);
  f.set_payload_type(101);
  f.set_sequence_number(0x1234);
  f.set_timestamp(0x89ABCDEF);
  f.set_sync_source(0x01020304);
  // Sets the frame size to 12 + 2 = 14; until then it was 0, although the header fields were
  // already written.
  f.set_payload_size(2);
  f.get_payload_ptr()[0] = 0xDE;
  f.get_payload_ptr()[1] = 0xAD;
  const std::vector<unsigned char> expected = {0x80, 0xE5, 0x12, 0x34, 0x89, 0xAB, 0xCD,
                                               0xEF, 0x01, 0x02, 0x03, 0x04, 0xDE, 0xAD};
  EXPECT_EQ(std::vector<unsigned char>(f.get_buffer(), f.get_buffer() + f.get_frame_size()), expected);

  f.set_payload_type(0);  // keeps the marker
  EXPECT_EQ(f.get_buffer()[1], 0x80);
  f.set_marker(false);
  f.set_extension(true);
  // The byte goes from 0x90 to 0x50: the version bits change from 2 to 1 and the extension bit
  // 0x10 stays.
  f.set_version(1);  // writes only the two version bits
  EXPECT_EQ(f.get_buffer()[0], 0x50);
  EXPECT_EQ(f.get_buffer()[1], 0x00);
  f.set_extension(false);
  EXPECT_EQ(f.get_buffer()[0], 0x40);
}

TEST(RtpFrameTest, WrapsAndCopies) {
  unsigned char buffer[40] = {0x80, 0x08};
  {
    // With separate header and payload sizes the frame works on the caller's buffer, so the
    // sequence number set below shows up in buffer[3].
    RTP_Frame wrapped(buffer, 12, 28);
    EXPECT_EQ(wrapped.get_buffer(), buffer);
    EXPECT_EQ(wrapped.get_frame_size(), 40);
    EXPECT_EQ(wrapped.get_payload_size(), 28);
    wrapped.set_sequence_number(7);
  }  // not freed: the buffer is ours
  EXPECT_EQ(buffer[3], 7);

  // With a single size the frame takes its own copy, and later changes to buffer do not reach it.
  RTP_Frame copy(buffer, 40);
  EXPECT_NE(copy.get_buffer(), buffer);
  EXPECT_EQ(copy.get_payload_type(), 8);
  buffer[1] = 0;
  EXPECT_EQ(copy.get_payload_type(), 8);

  // A copy shorter than a header still has room for one.
  unsigned char tiny[3] = {0x80, 0x60, 0x01};
  // The payload size stays at 0 instead of going to 3 - 12, and header fields beyond the 3 bytes
  // given read as zero.
  RTP_Frame short_frame(tiny, 3);
  EXPECT_EQ(short_frame.get_frame_size(), 3);
  EXPECT_EQ(short_frame.get_payload_size(), 0);
  EXPECT_EQ(short_frame.get_payload_type(), 0x60);
  EXPECT_EQ(short_frame.get_sync_source(), 0u);
  // A null source gives an empty frame, whatever size is passed.
  RTP_Frame none(nullptr, 20);
  EXPECT_EQ(none.get_frame_size(), 0);
}

}  // namespace
