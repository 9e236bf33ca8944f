#include "rtp/rtplib/rtp_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

CRTPPacket Wrap(Bytes bytes) { return CRTPPacket(bytes.data(), static_cast<int>(bytes.size())); }

// V=2, PT 96, seq 0x0102, ts 0x03040506, SSRC 0x0708090A.
const Bytes kHeader = {0x80, 0x60, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

TEST(RTPPacketTest, BuiltWithSizeIsExactAndEmpty) {
  for (int n : {0, 1, 160, 1236}) {
    CRTPPacket p(12 + n);
    EXPECT_EQ(p.get_buffer_size(), 12 + n);
    EXPECT_EQ(p.get_buffer()[0], 0x80);
    for (int i = 1; i < 12; ++i) EXPECT_EQ(p.get_buffer()[i], 0) << i;
    EXPECT_EQ(p.get_version(), 2);
    EXPECT_EQ(p.get_packet_size(), 0);
    EXPECT_EQ(p.get_payload_size(), 0);
    EXPECT_EQ(p.get_packet_type(), 1);
    p.set_payload_size(n);
    EXPECT_EQ(p.get_packet_size(), 12 + n);
  }
}

// Received bytes: buffer size, packet size, payload size and header size.
TEST(RTPPacketTest, WrapsReceivedBytes) {
  struct Case {
    const char* name;
    Bytes bytes;
    int buffer, packet, payload, header;
  };
  Bytes twenty = kHeader;
  twenty.resize(20, 0xAA);
  // CC 2, X with one word: 12 + 8 + 4 + 4 = 28 header bytes, 4 payload.
  Bytes csrcExt = {0x92, 0x60, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4,
                   0,    0,    0, 5, 0xBE, 0xDE, 0, 1, 1, 2, 3, 4, 9, 9, 9, 9};
  Bytes big(1300, 0);
  std::memcpy(big.data(), kHeader.data(), 12);
  const Case cases[] = {
      {"twenty", twenty, 1248, 20, 8, 12},
      {"csrc and extension", csrcExt, 1248, 32, 4, 28},
      {"larger than 1248", big, 1300, 1300, 1288, 12},
  };
  for (const Case& c : cases) {
    CRTPPacket p = Wrap(c.bytes);
    EXPECT_EQ(p.get_buffer_size(), c.buffer) << c.name;
    EXPECT_EQ(p.get_packet_size(), c.packet) << c.name;
    EXPECT_EQ(p.get_payload_size(), c.payload) << c.name;
    EXPECT_EQ(p.get_header_size(), c.header) << c.name;
    EXPECT_EQ(p.get_payload_ptr() - p.get_buffer(), c.header) << c.name;
    EXPECT_EQ(p.validate(), 1) << c.name;
  }
}

TEST(RTPPacketTest, ReadsHeaderFieldsFromHandWrittenBytes) {
  Bytes bytes = {0xA2, 0xE0, 0xAB, 0xCD, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                 0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04, 0xFF, 0x00, 0x00, 0x02};
  CRTPPacket p = Wrap(bytes);
  EXPECT_EQ(p.get_version(), 2);
  EXPECT_TRUE(p.get_pad_flag());
  EXPECT_TRUE(p.get_extension_flag() == false);
  EXPECT_EQ(p.get_contrib_src_count(), 2);
  EXPECT_TRUE(p.get_marker_flag());
  EXPECT_EQ(p.get_payload_type(), 0x60);
  EXPECT_EQ(p.get_sequence_number(), 0xABCD);
  EXPECT_EQ(p.get_timestamp(), 0x11223344u);
  EXPECT_EQ(p.get_sync_source(), 0x55667788u);
  EXPECT_EQ(p.get_contrib_source(0), 0xDEADBEEFu);
  EXPECT_EQ(p.get_contrib_source(1), 0x01020304u);
  EXPECT_EQ(p.get_payload_size(), 4);
  EXPECT_EQ(p.validate(), 1);  // two bytes of padding
}

// Our setters give the bytes the layout says.
TEST(RTPPacketTest, SettersWriteNetworkOrder) {
  CRTPPacket p(1248);
  p.set_marker_flag(true);
  p.set_payload_type(0x60);
  p.set_sequence_number(0x1234);
  p.set_timestamp(0x03040506);
  p.set_sync_source(0x0708090A);
  const Bytes expected = {0x80, 0xE0, 0x12, 0x34, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  EXPECT_EQ(Bytes(p.get_buffer(), p.get_buffer() + 12), expected);
  p.set_payload_type(0x7F);
  EXPECT_TRUE(p.get_marker_flag());  // the marker stays
  p.set_payload_type(0x80);          // refused
  EXPECT_EQ(p.get_payload_type(), 0x7F);
  p.set_version(1);
  EXPECT_EQ(p.get_buffer()[0], 0x40);
  p.set_extension_flag(true);
  EXPECT_EQ(p.get_buffer()[0], 0x50);
}

TEST(RTPPacketTest, ContribSourceGrowsCountAndMovesPayload) {
  CRTPPacket p(1248);
  unsigned char* payload = p.get_payload_ptr();
  std::memcpy(payload, "abcd", 4);
  p.set_payload_size(4);
  p.set_contrib_source(1, 0x0A0B0C0D);
  EXPECT_EQ(p.get_contrib_src_count(), 2);
  const Bytes expected = {0x82, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0x0A, 0x0B, 0x0C, 0x0D, 'a', 'b', 'c', 'd'};
  EXPECT_EQ(Bytes(p.get_buffer(), p.get_buffer() + 24), expected);
  EXPECT_EQ(p.get_contrib_source(1), 0x0A0B0C0Du);
  EXPECT_EQ(p.get_contrib_source(2), 0u);  // beyond CC
  p.set_contrib_source(16, 1);            // refused
  EXPECT_EQ(p.get_contrib_src_count(), 2);
}

TEST(RTPPacketTest, ExtensionIsAddedOnceWithItsPadding) {
  CRTPPacket p(1248);
  std::memcpy(p.get_payload_ptr(), "xy", 2);
  p.set_payload_size(2);
  const unsigned char body[3] = {0x11, 0x22, 0x33};
  p.set_extension(0, body, 3);
  const unsigned char other[4] = {9, 9, 9, 9};
  p.set_extension(0x1000, other, 4);  // one extension only
  p.set_payload_size(2);
  const Bytes expected = {0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0x00, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33, 0x00, 'x', 'y'};
  EXPECT_EQ(Bytes(p.get_buffer(), p.get_buffer() + p.get_packet_size()), expected);
  EXPECT_EQ(p.get_header_size(), 20);

  unsigned char out[8] = {};
  int len = 8;
  EXPECT_EQ(p.get_extension(0, out, &len), 1);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x11, 0x22, 0x33, 0x00}));
  len = 2;
  EXPECT_EQ(p.get_extension(0, out, &len), 1);
  EXPECT_EQ(len, 2);
  len = 8;
  EXPECT_EQ(p.get_extension(0xBEDE, out, &len), 0);  // wrong profile
  EXPECT_EQ(len, 8);
  EXPECT_EQ(p.get_extension(0, nullptr, &len), 0);
  EXPECT_EQ(p.get_extension(0, out, nullptr), 0);
}

TEST(RTPPacketTest, ExtensionThatWouldNotFitChangesNothing) {
  CRTPPacket p(12 + 4 + 4);  // room for a one-word extension and no payload
  const unsigned char body[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  p.set_extension(0, body, 8);
  EXPECT_FALSE(p.get_extension_flag());
  p.set_extension(0, body, 4);
  EXPECT_TRUE(p.get_extension_flag());
  p.set_extension(0, nullptr, 4);
  p.set_extension(0, body, 0);
}

// Validity of received packets.
TEST(RTPPacketTest, Validate) {
  struct Case {
    const char* name;
    Bytes bytes;
    int valid;
  };
  auto with = [](std::initializer_list<std::pair<size_t, unsigned char>> changes, size_t size) {
    Bytes b = kHeader;
    b.resize(size, 0x01);
    for (auto [at, v] : changes) b[at] = v;
    return b;
  };
  const Case cases[] = {
      {"plain", with({}, 20), 1},
      {"version 0", with({{0, 0x00}}, 20), 0},
      {"version 1", with({{0, 0x40}}, 20), 0},
      {"version 3", with({{0, 0xC0}}, 20), 0},
      {"payload type 72", with({{1, 72}}, 20), 0},
      {"payload type 76 with marker", with({{1, 0x80 | 76}}, 20), 0},
      {"payload type 77", with({{1, 77}}, 20), 1},
      {"padding, last byte 0", with({{0, 0xA0}, {19, 0}}, 20), 0},
      {"padding, last byte 8", with({{0, 0xA0}, {19, 8}}, 20), 1},
      {"padding longer than the packet", with({{0, 0xA0}, {19, 9}}, 20), 0},
      {"CSRC list beyond the bytes", with({{0, 0x83}}, 20), 0},
      {"extension beyond the bytes", with({{0, 0x90}, {14, 0}, {15, 3}}, 20), 0},
      {"header only", with({}, 12), 1},
      {"eleven bytes", with({}, 11), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wrap(c.bytes).validate(), c.valid) << c.name;
  }
}

// Fewer than 12 bytes: only those are read, and the packet never validates.
TEST(RTPPacketTest, ShortBytesReadNothingMore) {
  for (int n : {0, 1, 4, 11}) {
    std::vector<unsigned char> bytes(static_cast<size_t>(n), 0x80);
    // A heap block of exactly n bytes: reading past it is caught by ASan.
    auto* exact = new unsigned char[static_cast<size_t>(n) + (n == 0)];
    if (n > 0) std::memcpy(exact, bytes.data(), static_cast<size_t>(n));
    CRTPPacket wrapped(exact, n);
    EXPECT_EQ(wrapped.get_packet_size(), n);
    EXPECT_EQ(wrapped.get_payload_size(), 0);
    EXPECT_EQ(wrapped.validate(), 0) << n;
    CRTPPacket small(4);
    EXPECT_EQ(small.from_buffer(exact, n), 0);
    EXPECT_EQ(small.validate(), 0);
    EXPECT_EQ(small.get_buffer_size(), 4 > n ? 4 : n);
    delete[] exact;
  }
  CRTPPacket nothing(nullptr, 5);
  EXPECT_EQ(nothing.get_packet_size(), 0);
  EXPECT_EQ(nothing.validate(), 0);
}

TEST(RTPPacketTest, FromBufferGrowsToExactlyTheLength) {
  CRTPPacket p(16);
  Bytes bytes = kHeader;
  bytes.resize(40, 7);
  EXPECT_EQ(p.from_buffer(bytes.data(), 40), 12);
  EXPECT_EQ(p.get_buffer_size(), 40);
  EXPECT_EQ(p.get_payload_size(), 28);
  EXPECT_EQ(Bytes(p.get_buffer(), p.get_buffer() + 40), bytes);
}

TEST(RTPPacketTest, CopyAndAssignKeepBytesSizesAndKind) {
  Bytes bytes = kHeader;
  bytes.resize(30, 5);
  CRTPPacket a = Wrap(bytes);
  a.set_packet_type(0);
  CRTPPacket copy(a);
  EXPECT_EQ(copy.get_buffer_size(), 1248);
  EXPECT_EQ(copy.get_packet_size(), 30);
  EXPECT_EQ(copy.get_packet_type(), 0);
  EXPECT_EQ(Bytes(copy.get_buffer(), copy.get_buffer() + 30), bytes);
  CRTPPacket small(12);
  small = a;
  EXPECT_EQ(small.get_buffer_size(), 1248);
  EXPECT_EQ(small.get_payload_size(), 18);
  EXPECT_EQ(small.get_packet_type(), 0);
  EXPECT_EQ(Bytes(small.get_buffer(), small.get_buffer() + 30), bytes);
  small.reset();
  EXPECT_EQ(small.get_packet_size(), 0);
  EXPECT_EQ(small.get_packet_type(), 1);
  EXPECT_EQ(small.get_buffer()[0], 0x80);
  EXPECT_EQ(small.get_buffer()[1], 0);
}

// Compound RTCP packets.
TEST(RTCPPacketTest, Validate) {
  // RR with no blocks (1 word) followed by SDES with one chunk (2 words).
  const Bytes compound = {0x80, 201, 0x00, 0x01, 0, 0, 0, 1,
                          0x81, 202, 0x00, 0x02, 0, 0, 0, 1, 1, 0, 0, 0};
  struct Case {
    const char* name;
    Bytes bytes;
    int valid;
  };
  Bytes type205 = compound;
  type205[1] = 205;
  Bytes paddedFirst = compound;
  paddedFirst[0] = 0xA0;
  Bytes paddedLast = compound;
  paddedLast[8] = 0xA1;
  Bytes paddedLastThenMore = paddedLast;
  paddedLastThenMore.insert(paddedLastThenMore.end(), {0x80, 203, 0, 0});
  Bytes badSecondVersion = compound;
  badSecondVersion[8] = 0x41;
  const Case cases[] = {
      {"compound", compound, 1},
      {"first of type 205", type205, 0},
      {"one byte short", Bytes(compound.begin(), compound.end() - 1), 0},
      {"one byte long", [&] { Bytes b = compound; b.push_back(0); return b; }(), 0},
      {"padding on the first", paddedFirst, 0},
      {"padding on the last", paddedLast, 1},
      {"packet after the padded one", paddedLastThenMore, 0},
      {"second packet of version 1", badSecondVersion, 0},
      {"sender report alone", Bytes{0x80, 200, 0, 0}, 1},
      {"three bytes", Bytes{0x80, 200, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CRTCPPacket::validate(c.bytes.data(), static_cast<int>(c.bytes.size())), c.valid)
        << c.name;
  }
  EXPECT_EQ(CRTCPPacket::validate(nullptr, 8), 0);
}

TEST(RTPByteOrderTest, ConvertsAndSwaps) {
  EXPECT_EQ(host_to_net_long(0x01020304u), 0x04030201u);
  EXPECT_EQ(net_to_host_long(0x04030201u), 0x01020304u);
  EXPECT_EQ(host_to_net_short(0x0102), 0x0201);
  EXPECT_EQ(net_to_host_short(0x0201), 0x0102);
  unsigned char b[5] = {1, 2, 3, 4, 5};
  swap(b, 5);
  EXPECT_EQ(Bytes(b, b + 5), (Bytes{5, 4, 3, 2, 1}));
  swap(b, 0);  // refused
  EXPECT_EQ(b[0], 5);
}

}  // namespace
