// The RTCP stack: packets written against hand-written bytes, the compound
// split, validity and the accessors, which read only inside the size given.
#include "video/rtp/vlx_rtcp_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/base/testing/hex_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvx_testing::Hex;

Bytes Out(const unsigned char* buf, int len) { return Bytes(buf, buf + len); }

// Each test gets a fresh stack and a zeroed buffer. Within one test the buffer is reused, so bytes
// of an earlier packet stay behind the later one.
class RtcpStackTest : public ::testing::Test {
 protected:
  CVlxRTCPStack s;
  unsigned char buf[2048] = {};
};

TEST_F(RtcpStackTest, ReceiverReportWithoutBlocks) {
  // The array is there because a null block pointer is refused even with a count of 0, as
  // RefusedRequests shows.
  _ReportBlock none[1] = {};
  int len = 16;
  ASSERT_EQ(s.CreateReceiverReportPacket(7, none, 0, buf, len), 0);
  // The length field counts 32-bit words with the header word included: 8 octets give 2.
  EXPECT_EQ(Out(buf, len), Hex("80 C9 00 02 00 00 00 07"));
}

TEST_F(RtcpStackTest, SenderReportBytesAndCapacity) {
  _SenderInfo info = {2, 3, 4, 5, 6};
  // The second field packs two values. Its low octet, 0x20, goes out first and the upper 24 bits,
  // 0x000102, follow, so the wire shows 20 00 01 02.
  _ReportBlock block = {9, 0x00010220, 10, 11, 12, 13};
  // The length argument carries the capacity in and the size out. With 40 the call fails and
  // leaves the size needed: 4 header + 4 SSRC + 20 sender info + 24 for one block = 52. The next
  // call passes that 52 back as its capacity, which fits exactly.
  int len = 40;
  EXPECT_EQ(s.CreateSenderReportPacket(1, &info, &block, 1, buf, len), -1);
  EXPECT_EQ(len, 52);
  ASSERT_EQ(s.CreateSenderReportPacket(1, &info, &block, 1, buf, len), 0);
  EXPECT_EQ(Out(buf, len), Hex("81 C8 00 0D | 00 00 00 01 |"
                               "00 00 00 02 | 00 00 00 03 | 00 00 00 04 | 00 00 00 05 | 00 00 00 06 |"
                               "00 00 00 09 | 20 | 00 01 02 | 00 00 00 0A | 00 00 00 0B | 00 00 00 0C | 00 00 00 0D"));

  _SenderInfo got = {};
  EXPECT_EQ(s.GetReportSenderInfo(buf, len, &got), 0);
  EXPECT_EQ(got.rtpTimestamp, 4u);
  EXPECT_EQ(got.octetCount, 6u);
  _ReportBlock back[5] = {};
  // The count works like the length: room in the array going in, blocks read coming out.
  int n = 5;
  ASSERT_EQ(s.GetReportBlock(buf, len, back, n), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(back[0].lost, 0x00010220u);
  EXPECT_EQ(back[0].delaySinceLastSr, 13u);

  // No sender info: a receiver report of the same source.
  len = 64;
  // Without the 20 octets of sender info, 52 shrinks to 32 and the type becomes 201 instead of
  // 200.
  ASSERT_EQ(s.CreateSenderReportPacket(1, nullptr, &block, 1, buf, len), 0);
  EXPECT_EQ(len, 32);
  EXPECT_EQ(buf[1], 201);
}

TEST_F(RtcpStackTest, SdesChunk) {
  _SdesItem item = {};
  item.ssrc = 0x01020304;
  item.type = 1;
  item.length = 9;
  std::memcpy(item.text, "abcdefghi", 9);
  // The room asked for is larger than the packet. This item takes 4 + 4 + 2 + 9 = 19 octets, 20
  // with the closing zero, yet one octet short of 268 is refused. Callers must size the buffer by
  // the value handed back, not by the text.
  int len = 267;
  EXPECT_EQ(s.CreateSdesPacket(&item, 1, buf, len), -1);
  EXPECT_EQ(len, 268);
  // Filling with 0xEE proves that the zero after the text is written by the call and isn't left
  // over from the zeroed buffer.
  std::memset(buf, 0xEE, sizeof buf);
  ASSERT_EQ(s.CreateSdesPacket(&item, 1, buf, len), 0);
  EXPECT_EQ(Out(buf, len), Hex("81 CA 00 05 | 01 02 03 04 | 01 09 \"abcdefghi\" 00"));

  _SdesItem back[2] = {};
  int n = 2;
  ASSERT_EQ(s.GetSdesItem(buf, len, back, n), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(back[0].ssrc, 0x01020304u);
  EXPECT_EQ(std::memcmp(back[0].text, "abcdefghi", 9), 0);
  EXPECT_EQ(s.GetRtcpPacketSsrc(buf, len), 0u);    // not read from the chunk
  // The length field says 5 words, 20 octets, so a size of 18 fails as a whole.
  EXPECT_EQ(s.GetSdesItem(buf, 18, back, n), -1);  // shorter than its length field
  // Now the field claims 16 octets and agrees with the size, but the text starts at octet 10 and
  // needs 9, up to 19. The packet is accepted and the item is left out, so the result is 0 with a
  // count of 0. The count is set again first because it also carries the room.
  buf[3] = 4;
  n = 2;
  ASSERT_EQ(s.GetSdesItem(buf, 16, back, n), 0);  // the text runs past 16
  EXPECT_EQ(n, 0);
}

TEST_F(RtcpStackTest, AppByeAndFeedbackBytes) {
  unsigned char name[4] = {'n', 'a', 'm', 'e'}, data[5] = {1, 2, 3, 4, 5};
  int len = 64;
  // 12 octets of header, SSRC and name plus 5 of data make 17, filled with zeros to 20. The
  // subtype 2 sits in the low five bits of the first octet.
  ASSERT_EQ(s.CreateAppPacket(0x0A0B0C0D, 2, name, data, 5, buf, len), 0);
  EXPECT_EQ(Out(buf, len), Hex("82 CC 00 05 | 0A 0B 0C 0D | \"name\" | 01 02 03 04 05 00 00 00"));
  unsigned char* got = nullptr;
  int gotLen = 0;
  ASSERT_EQ(s.GetAppData(buf, len, got, gotLen), 0);
  // The accessor hands out a pointer into the caller's buffer, valid as long as that buffer. The
  // length is 8, not 5: the fill isn't marked in the packet, so a reader can't tell it from data.
  EXPECT_EQ(got, buf + 12);
  EXPECT_EQ(gotLen, 8);
  EXPECT_EQ(s.GetAppSubType(buf, len), 2);

  unsigned int ssrcs[2] = {0x11, 0x22};
  len = 64;
  ASSERT_EQ(s.CreateByePacket(ssrcs, 2, buf, len), 0);
  // 4 header octets and two SSRCs give 12 octets, 3 words. The count of sources is in the first
  // octet.
  EXPECT_EQ(Out(buf, len), Hex("82 CB 00 03 | 00 00 00 11 | 00 00 00 22"));
  unsigned int back[4] = {};
  int n = 4;
  ASSERT_EQ(s.GetByeSsrc(buf, len, back, n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(back[1], 0x22u);

  len = 64;
  // Feedback may come without control data, so null with length 0 is accepted here, whereas an APP
  // packet with null data is refused.
  ASSERT_EQ(s.CreatePSFBPacket(5, 6, 1, nullptr, 0, buf, len), 0);
  EXPECT_EQ(Out(buf, len), Hex("81 CE 00 03 | 00 00 00 05 | 00 00 00 06"));
  unsigned char fci[3] = {0xA, 0xB, 0xC};
  len = 15;  // the content fits, the fill would not
  EXPECT_EQ(s.CreateRTPFBPacket(5, 6, 15, fci, 3, buf, len), -1);
  EXPECT_EQ(len, 16);
  ASSERT_EQ(s.CreateRTPFBPacket(5, 6, 15, fci, 3, buf, len), 0);
  // The feedback subtype takes the place of the count: 0x80 with 15 gives 8F.
  EXPECT_EQ(Out(buf, len), Hex("8F CD 00 04 | 00 00 00 05 | 00 00 00 06 | 0A 0B 0C 00"));
}

// 70012 octets don't fit a 16-bit number, but the field holds words: 70012 / 4 = 17503. A byte
// count cut to 16 bits anywhere on the way would show up here.
TEST_F(RtcpStackTest, AppDataPastTheOctetCountOfSixteenBits) {
  std::vector<unsigned char> data(70000, 0x5A), big(70012 + 4);
  unsigned char name[4] = {'b', 'i', 'g', '!'};
  int len = static_cast<int>(big.size());
  ASSERT_EQ(s.CreateAppPacket(1, 0, name, data.data(), 70000, big.data(), len), 0);
  EXPECT_EQ(len, 70012);
  EXPECT_EQ(s.GetPacketLength(big.data()), 70012 / 4);
  EXPECT_TRUE(s.IsValidRtcpPacket(big.data(), len));
}

TEST_F(RtcpStackTest, RefusedRequests) {
  _ReportBlock block = {};
  _SdesItem item = {};
  unsigned int ssrc = 1;
  unsigned char name[4] = {};
  struct Case {
    const char* what;
    int rv;
  };
  // Each request has its own length variable, because a refused call may write the needed size
  // back and so change the input of the next one.
  int zero = 0, room = 64, room2 = 64, room3 = 64, room4 = 64, room5 = 64;
  const Case cases[] = {
      {"null buffer", s.CreateByePacket(&ssrc, 1, nullptr, room)},
      {"null blocks", s.CreateReceiverReportPacket(1, nullptr, 0, buf, room2)},
      {"zero capacity", s.CreateByePacket(&ssrc, 1, buf, zero)},
      {"null app data", s.CreateAppPacket(1, 0, name, nullptr, 0, buf, room3)},
      {"count past five bits", s.CreateReceiverReportPacket(1, &block, 32, buf, room4)},
      {"null items", s.CreateSdesPacket(nullptr, 1, buf, room5)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rv, -1) << c.what;
  (void)item;
}

TEST_F(RtcpStackTest, CompoundPacketAndSplit) {
  _ReportBlock none[1] = {};
  unsigned char rr[16], fb[16];
  int rrLen = 16, fbLen = 16;
  ASSERT_EQ(s.CreateReceiverReportPacket(7, none, 0, rr, rrLen), 0);
  ASSERT_EQ(s.CreatePSFBPacket(7, 8, 1, nullptr, 0, fb, fbLen), 0);
  unsigned char* parts[] = {rr, fb};
  int sizes[] = {rrLen, fbLen};
  // The parts take 8 + 12 = 20 octets. One octet less fails and reports 20, which the second call
  // then uses as its capacity.
  int len = 19;
  EXPECT_EQ(s.CreateCompoundPacket(parts, sizes, 2, buf, len), -1);
  EXPECT_EQ(len, 20);
  ASSERT_EQ(s.CreateCompoundPacket(parts, sizes, 2, buf, len), 0);

  // The sink copies what it is handed, so the parts can be compared after the split has returned.
  struct Sink : IVlxRTCPStackSink {
    int OnReceivedSingleRtcpData(unsigned char* p, int size) override {
      got.push_back(Bytes(p, p + size));
      return 0;
    }
    std::vector<Bytes> got;
  };
  Sink sink;
  // The split steps by each packet's own length field: 2 words to octet 8, then 3 words to octet
  // 20, where the data ends.
  EXPECT_EQ(s.InputReceivedRtcpData(&sink, buf, 20), 0);
  ASSERT_EQ(sink.got.size(), 2u);
  EXPECT_EQ(sink.got[0].size(), 8u);
  EXPECT_EQ(sink.got[1], Out(fb, 12));

  // Parts are handed over as the walk reaches them, so the good first packet arrives even when the
  // call then fails. A sink must therefore not take delivery as proof that the whole compound was
  // sound. A zero length, which would keep the walk in place, has its own result, -2; data that
  // ends too early gives -1.
  struct Split {
    const char* what;
    Bytes data;
    int want;
    size_t handed;
  } cases[] = {
      {"zero length after one", Hex("80 C9 00 02 00 00 00 07 | 80 C9 00 00"), -2, 1},
      {"last runs past", Hex("80 C9 00 02 00 00 00 07 | 80 C9 00 03 00 00 00 07"), -1, 1},
      {"length field cut", Hex("80 C9 00 02 00 00 00 07 | 80 C9"), -1, 1},
  };
  for (Split& c : cases) {
    // A new sink for each case keeps the count of handed parts from adding up.
    Sink one;
    EXPECT_EQ(s.InputReceivedRtcpData(&one, c.data.data(), static_cast<int>(c.data.size())), c.want) << c.what;
    EXPECT_EQ(one.got.size(), c.handed) << c.what;
  }
  EXPECT_EQ(s.InputReceivedRtcpData(nullptr, buf, 20), -1);
}

TEST_F(RtcpStackTest, Validity) {
  struct Case {
    const char* what;
    Bytes p;
    bool valid;
  } cases[] = {
      {"rr", Hex("80 C9 00 02 00 00 00 07"), true},
      {"type 207", Hex("80 CF 00 02 00 00 00 07"), false},
      {"version 1", Hex("40 C9 00 02 00 00 00 07"), false},
      {"length past size", Hex("80 C9 00 03 00 00 00 07"), false},
      {"header cut", Hex("80 C9 00"), false},
  };
  for (Case& c : cases) {
    EXPECT_EQ(s.IsValidRtcpPacket(c.p.data(), static_cast<int>(c.p.size())), c.valid) << c.what;
    // The type getter checks validity first and answers 0 for a packet that fails, even where the
    // type octet itself reads 201.
    EXPECT_EQ(s.GetRtcpPacketType(c.p.data(), static_cast<int>(c.p.size())), c.valid ? 201 : 0) << c.what;
  }
  EXPECT_FALSE(s.IsValidRtcpPacket(nullptr, 8));
}

TEST_F(RtcpStackTest, AccessorsStayInsideTheSize) {
  // Headers whose length fields claim only the header word.
  Bytes rr = Hex("80 C9 00 01 | 00 00 00 07");
  // These 20 octets hold three of the five sender info words. A full report needs 4 + 4 + 20 = 28,
  // so the read must fail on size although the type is right.
  Bytes sr = Hex("80 C8 00 01 | 00 00 00 07 | 00 00 00 02 | 00 00 00 03 | 00 00 00 04");
  Bytes fb = Hex("81 CD 00 01 | 00 00 00 05 | 00 00 00 06");
  Bytes app = Hex("80 CC 00 01 | 00 00 00 05 | \"name\"");
  unsigned int a = 0, b = 0;
  unsigned char* p = nullptr;
  int n = 0;
  _SenderInfo info = {};
  unsigned char name[4];
  EXPECT_EQ(s.GetRtcpPacketSsrc(rr.data(), 4), 0u);
  EXPECT_EQ(s.GetRtcpPacketSsrc(rr.data(), 8), 7u);
  EXPECT_EQ(s.GetReportSenderInfo(sr.data(), 20, &info), -1);
  // The second SSRC lies in octets 8 to 11, so 8 octets are too few and 12 are just enough.
  EXPECT_EQ(s.GetFBSsrc(fb.data(), 8, a, b), -1);
  EXPECT_EQ(s.GetFBFCIData(fb.data(), 8, p, n), -1);
  EXPECT_EQ(s.GetFBSsrc(fb.data(), 12, a, b), 0);
  EXPECT_EQ(b, 6u);
  EXPECT_EQ(s.GetAppName(app.data(), 8, name), -1);
  EXPECT_EQ(s.GetAppData(app.data(), 8, p, n), -1);
  EXPECT_EQ(s.GetAppName(app.data(), 12, name), 0);
  EXPECT_EQ(std::memcmp(name, "name", 4), 0);
  // Wrong type for the accessor.
  EXPECT_EQ(s.GetReportSenderInfo(rr.data(), 8, &info), -1);
  // Count and subtype getters answer 0 for a foreign type, while the getters that fill arguments
  // answer -1. Type 205 here is transport feedback, so the payload-specific getter gives 0 and the
  // other gives 1.
  EXPECT_EQ(s.GetByeSsrcCount(rr.data(), 8), 0);
  EXPECT_EQ(s.GetPSFBSubType(fb.data(), 12), 0);
  EXPECT_EQ(s.GetRTPFBSubType(fb.data(), 12), 1);
}

TEST_F(RtcpStackTest, FeedbackFciAndReportReading) {
  unsigned char fci[16];
  for (int i = 0; i < 16; ++i) fci[i] = static_cast<unsigned char>(i);
  int len = 64;
  ASSERT_EQ(s.CreateRTPFBPacket(1, 2, 1, fci, 16, buf, len), 0);
  ASSERT_EQ(len, 28);
  unsigned char* got = nullptr;
  int gotLen = 0;
  ASSERT_EQ(s.GetFBFCIData(buf, len, got, gotLen), 0);
  EXPECT_EQ(got, buf + 12);
  // 16 octets are already whole words, so nothing is filled and the length comes back exact.
  EXPECT_EQ(gotLen, 16);

  _ReportBlock blocks[2] = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  len = 64;
  ASSERT_EQ(s.CreateReceiverReportPacket(3, blocks, 1, buf, len), 0);
  ASSERT_EQ(len, 32);
  _ReportBlock back[5] = {};
  int n = 5;
  ASSERT_EQ(s.GetReportBlock(buf, 32, back, n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(s.GetReportBlockCount(buf, 32), 1);
  unsigned char* ext = nullptr;
  int extLen = 0;
  EXPECT_EQ(s.GetReportExtension(buf, 32, ext, extLen), -1);  // nothing after the block
  std::memset(buf + 32, 0xAB, 8);
  // The length field still says 8 words, 32 octets. The extension is found through the size passed
  // in: 40 - 32 = 8 octets after the last block.
  EXPECT_EQ(s.GetReportExtension(buf, 40, ext, extLen), 0);
  EXPECT_EQ(ext, buf + 32);
  EXPECT_EQ(extLen, 8);
}

TEST_F(RtcpStackTest, FieldAccessors) {
  unsigned char p[8] = {};
  s.SetVersion(2, p);
  s.SetPaddingFlag(true, p);
  // 0x25 is 37 and keeps its low five bits, 5, so the version and padding bits set before survive:
  // 0x80 + 0x20 + 5 = A5.
  s.SetPayloadCount(0x25, p);
  s.SetPayloadType(204, p);
  // The setter takes octets and rounds up to words: 27 becomes 7. The getter returns words, so the
  // pair isn't symmetrical.
  s.SetPacketLength(27, p);
  EXPECT_EQ(Out(p, 4), Hex("A5 CC 00 07"));
  EXPECT_EQ(s.GetPacketLength(p), 7);
  EXPECT_EQ(s.GetSubType(p), 5);
  EXPECT_TRUE(s.GetPaddingFlag(p));
  EXPECT_EQ(s.GetVersion(nullptr), 0);
  EXPECT_EQ(s.SetReportBlock(nullptr, p), 0);
}

TEST(RtcpStackFactory, CreatesAndDestroys) {
  IVlxRTCPStack* stack = nullptr;
  CreateVlxRTCPStack(&stack);
  ASSERT_NE(stack, nullptr);
  unsigned char rr[8] = {0x80, 0xC9, 0, 2, 0, 0, 0, 7};
  EXPECT_TRUE(stack->IsValidRtcpPacket(rr, 8));
  DestroyVlxRTCPStack(stack);
  // Both factory functions accept null and do nothing visible; reaching the end of the test is the
  // check.
  DestroyVlxRTCPStack(nullptr);
  CreateVlxRTCPStack(nullptr);
}

}  // namespace
