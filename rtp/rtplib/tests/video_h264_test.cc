/*
 * Feeds hand-made RTP packets without the FEC extension to a CRtpSessionFec and checks the H.264
 * frames it rebuilds. Input() builds one packet and passes it in; each finished frame reaches the
 * sink with a 4-byte start code before every unit. Frames leave in sequence order, and one that
 * stays incomplete holds back those behind it until too many are pending. The later tests cover
 * the choice of depacketiser by source, the application report and the factory.
 */
#include "rtp/rtplib/video_h264.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rtp/rtplib/rtp_exports.h"
#include "rtp/rtplib/rtp_session_fec.h"
#include "rtp/rtplib/tests/rtp_test_support.h"

namespace {

using rtp_test::Bytes;
using rtp_test::Hex;
using rtp_test::RtpPacket;

constexpr unsigned kLocal = 0x1000;
constexpr unsigned kSender = 0x00050001;

class VideoH264Test : public rtp_test::RtpTest {
 protected:
  void SetUp() override {
    RtpTest::SetUp();
    session = std::make_unique<CRtpSessionFec>(&sink, 1, kLocal, false, 0, false);
    session->SetReady();
  }
  void TearDown() override {
    session.reset();
    RtpTest::TearDown();
  }
  void Input(uint16_t seq, uint32_t ts, const Bytes& payload, bool marker,
             unsigned ssrc = kSender, uint8_t pt = 96, const Bytes& ext = {}) {
    Bytes p = RtpPacket(pt, seq, ts, ssrc, payload, ext, marker);
    session->InputReceivedRtpData(p.data(), static_cast<unsigned>(p.size()), 0);
  }
  Bytes Payload(size_t i) const {
    const Bytes& b = sink.received.at(i).bytes;
    return Bytes(b.begin() + 20, b.end());
  }
  // In these tests 0x80 in the first byte marks an SPS, 0x40 in the second an IDR unit and 0x80 in
  // the third a PPS; the last byte is the number of packets used.
  Bytes Flags(size_t i) const {
    const Bytes& b = sink.received.at(i).bytes;
    return Bytes(b.begin() + 16, b.begin() + 20);
  }

  rtp_test::PlcRecordingSink sink;
  std::unique_ptr<CRtpSessionFec> session;
};

TEST_F(VideoH264Test, SinglePacketFramesLeaveAtOnce) {
  Input(100, 3000, {0x65, 0xAA, 0xBB}, true);  // IDR
  ASSERT_EQ(sink.received.size(), 1u);
  // V=2 X | PT 96 | seq 100 | ts 3000 | SSRC | profile 0, one word | flags | frame
  EXPECT_EQ(sink.received[0].bytes,
            Hex("90 60 0064 00000BB8 00050001 0000 0001 00C00001 00000001 65AABB"));
  EXPECT_EQ(sink.received[0].kind, 0);
  EXPECT_EQ(sink.received[0].media_type, 1);
  Input(101, 3033, {0x41, 0x01}, true);
  ASSERT_EQ(sink.received.size(), 2u);
  EXPECT_EQ(Flags(1), Hex("00800001"));
  EXPECT_EQ(Payload(1), Hex("00000001 4101"));
  // A late packet of a delivered frame is dropped even with a new number.
  Input(102, 3000, {0x41, 0x02}, true);
  EXPECT_EQ(sink.received.size(), 2u);
  unsigned char nri = 0;
  int index = -5;
  bool integrated = false;
  EXPECT_EQ(session->GetFrameInfo(3000, nri, index, integrated), 1);
  EXPECT_EQ(nri, 3);
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(integrated);
  EXPECT_EQ(session->GetFrameInfo(9999, nri, index, integrated), 0);
}

// The unit header is rebuilt from two bytes: the top three bits of 0x7C (0x60) and the type 5 from
// the fragment header give 0x65. 0x80 marks the start and 0x40 the end.
TEST_F(VideoH264Test, FragmentsInAnyOrderMakeOneFrame) {
  Input(11, 90, {0x7C, 0x05, 0x02}, false);  // FU-A middle
  Input(10, 90, {0x7C, 0x85, 0x01}, false);  // start, IDR
  EXPECT_TRUE(sink.received.empty());
  Input(12, 90, {0x7C, 0x45, 0x03}, true);   // end
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(Payload(0), Hex("00000001 65 01 02 03"));
  EXPECT_EQ(Flags(0), Hex("00C00003"));
}

TEST_F(VideoH264Test, NextFrameMustFollowThePrevious) {
  // A frame that ended without a marker is forced out; then the next frame
  // counts as following only two numbers later.
  struct Case {
    uint16_t next_start;
    size_t delivered;
  } cases[] = {{3, 21}, {2, 1}};
  // Frame 1 plus 20 more make 21 pending, which forces out the first. Starting at 3, the rest then
  // follow one by one, 21 in all; starting at 2, they go on waiting and only the forced one is
  // out.
  for (const Case& c : cases) {
    sink.received.clear();
    session = std::make_unique<CRtpSessionFec>(&sink, 1, kLocal, false, 0, false);
    session->SetReady();
    Input(1, 0, {0x41, 0x00}, false);
    for (uint16_t i = 0; i < 20; ++i) {
      Input(static_cast<uint16_t>(c.next_start + i), 100 + i, {0x41, static_cast<uint8_t>(i)}, true);
    }
    EXPECT_EQ(sink.received.size(), c.delivered) << c.next_start;
    ASSERT_FALSE(sink.received.empty());
    EXPECT_EQ(sink.received[0].kind, 1) << c.next_start;
    EXPECT_EQ(Payload(0), Hex("00000001 4100"));
  }
}

// Unlike the whole unit before it, the fragmented unit yields nothing without its end, so its two
// packets are not counted in the flags either.
TEST_F(VideoH264Test, BrokenFragmentUnitIsForcedOutWithTheUnitsBeforeIt) {
  Input(1, 0, {0x61, 0x11}, false);         // a whole unit
  Input(2, 0, {0x7C, 0x81, 0x22}, false);   // FU-A start
  Input(3, 0, {0x7C, 0x01, 0x33}, false);   // middle; the end is lost
  for (uint16_t i = 0; i < 19; ++i) Input(static_cast<uint16_t>(10 + i), 100 + i, {0x41, 0x01}, true);
  EXPECT_TRUE(sink.received.empty());  // all wait behind the broken frame
  EXPECT_EQ(session->GetExtension()->depacketiser(kSender)->pending_count(), 20u);
  Input(40, 500, {0x41, 0x01}, true);
  ASSERT_GE(sink.received.size(), 1u);
  EXPECT_EQ(sink.received[0].kind, 1);
  EXPECT_EQ(Payload(0), Hex("00000001 6111"));
  EXPECT_EQ(Flags(0), Hex("00800001"));
}

// Type 24 (0x18) packs several units, each after a 2-byte length. A packet too short to hold a
// usable unit still ends its frame, which is delivered empty.
TEST_F(VideoH264Test, AggregatedParameterSets) {
  struct Case {
    const char* name;
    Bytes payload;
    Bytes frame;
    Bytes flags;
  } cases[] = {
      {"sps and pps", Hex("18 0003 674200 0002 68CE"), Hex("00000001 674200 00000001 68CE"),
       Hex("80808001")},
      // The second unit claims more than the packet holds: the packet's
      // units end there.
      {"overlong unit", Hex("18 0003 674200 0009 68CE"), Hex("00000001 674200"),
       Hex("80800001")},
      {"too short", Hex("18 0001 67"), Bytes{}, Hex("00800001")},
  };
  uint16_t seq = 1;
  uint32_t ts = 0;
  for (const Case& c : cases) {
    sink.received.clear();
    Input(seq++, ts += 10, c.payload, true);
    ASSERT_EQ(sink.received.size(), 1u) << c.name;
    EXPECT_EQ(Payload(0), c.frame) << c.name;
    EXPECT_EQ(Flags(0), c.flags) << c.name;
  }
}

// The middle packet adds no bytes but still fills number 2, so the frame is not held up by a gap.
TEST_F(VideoH264Test, ShortFragmentCopiesNothing) {
  Input(1, 0, {0x7C, 0x85, 0xAA}, false);
  Input(2, 0, {0x7C}, false);  // no FU header
  Input(3, 0, {0x7C, 0x45, 0xBB}, true);
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(Payload(0), Hex("00000001 65 AA BB"));
}

// The first copy wins: AA stays and CC is discarded.
TEST_F(VideoH264Test, DuplicatesAreDropped) {
  Input(1, 0, {0x7C, 0x85, 0xAA}, false);
  Input(1, 0, {0x7C, 0x85, 0xCC}, false);  // the RTP layer lets a duplicate through
  Input(2, 0, {0x7C, 0x45, 0xBB}, true);
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(Payload(0), Hex("00000001 65 AA BB"));
}

TEST_F(VideoH264Test, RoutingByExtensionPayloadTypeAndSsrc) {
  CVideoH264Buffer* router = session->GetExtension();
  Input(1, 0, {0x41}, true, kSender, 96, {1, 2, 3, 4});  // FEC extension
  Input(2, 0, {0, 0, 0, 0, 0, 0, 0, 0}, false, kSender, 110);  // FEC packet
  EXPECT_EQ(router->depacketiser_count(), 0u);
  EXPECT_TRUE(sink.received.empty());
  // Two SSRCs with the same low 16 bits share one depacketiser.
  Input(3, 10, {0x41, 0x01}, false, 0x00070001);
  Input(4, 10, {0x41, 0x02}, true, 0x00080001);
  EXPECT_EQ(router->depacketiser_count(), 1u);
  // Looked up by the low 16 bits: 0x00070001 and 0x00080001 both give 1.
  EXPECT_NE(router->depacketiser(0x1), nullptr);
}

TEST_F(VideoH264Test, OldSourceGoesAtTheNewSourcesEleventhPacket) {
  CVideoH264Buffer* router = session->GetExtension();
  Input(1, 0, {0x41, 0x01}, false, 0xA);  // left pending
  Input(100, 0, {0x41, 0x01}, false, 0xB);
  // This restarts the count for B: its earlier packet does not add to the eleven, so the old
  // source still exists after the tenth packet of the loop.
  Input(2, 1, {0x41, 0x01}, false, 0xA);  // A is current again: nothing goes
  EXPECT_EQ(router->depacketiser_count(), 2u);
  // B is current again from its next packet on.
  for (uint16_t i = 1; i <= 11; ++i) {
    Input(static_cast<uint16_t>(100 + i), 10 + i, {0x41, 0x01}, false, 0xB);
    EXPECT_EQ(router->depacketiser_count(), i < 11 ? 2u : 1u) << "packet " << i;
  }
  EXPECT_EQ(router->depacketiser(0xA), nullptr);
  EXPECT_TRUE(sink.received.empty());  // its pending frames went with it
}

// The last four bytes are both values cut to 16 bits and written low byte first: 0x1234 gives 34
// 12, and 0xABCD5678 keeps only 0x5678, giving 78 56. A frame description left at its defaults
// sends nothing.
TEST_F(VideoH264Test, ApplicationReportAndRefusedFrame) {
  EXPECT_EQ(session->GenerateAppRtcpAndSend(0x1234, 0xABCD5678), 0);
  ASSERT_EQ(sink.rtcp.size(), 1u);
  EXPECT_EQ(sink.rtcp[0].bytes, Hex("80 CC 0003 00001000 54444F52 3412 7856"));
  SliceInformation info;
  unsigned char ext[4] = {};
  EXPECT_EQ(session->PackData(info, 5, 96, ext, 4, 0), 0);
  EXPECT_TRUE(sink.sent.empty());
  EXPECT_EQ(session->GetExtension()->onDataForSending(nullptr, 0, RTPEXT_PROFILE_FEC, nullptr, 0, 0),
            10008);
}

TEST_F(VideoH264Test, FactoryMakesTheFecSession) {
  IMMRTPSession* made = nullptr;
  CreateMMRTPSession(&sink, 1, &made, 0, false, 0, false, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<CRtpSessionFec*>(made), nullptr);
  // A session made by the factory goes back through its counterpart rather than a plain delete.
  DestroyMMRTPSession(made);
}

}  // namespace
