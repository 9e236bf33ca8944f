#include "video/SvcClientEngine/svc_rtp_packer.h"

#include <gtest/gtest.h>

#include <vector>

#include "video/SvcClientEngine/tests/vlx_send_test_support.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/SvcClientEngine/vlx_priority_generator.h"
#include "video/common/rtp_extend.h"
#include "video/common/vlx_result.h"

namespace {

using vlx_send_test::Bytes;
using vlx_send_test::Hex;

class RecordingSink : public IVlxRtpPackerSink {
 public:
  int OnRtpPacked(unsigned long timeStamp, CVlxRtpPacket* packets, int count) override {
    std::vector<Bytes> set;
    for (int i = 0; i < count; ++i) {
      const unsigned char* b = packets[i].get_buffer();
      set.emplace_back(b, b + packets[i].get_packet_size());
    }
    sets.push_back(std::move(set));
    stamps.push_back(timeStamp);
    return 0;
  }
  std::vector<std::vector<Bytes>> sets;
  std::vector<unsigned long> stamps;
};

// An Annex B unit: start code, header, then filler octets up to n octets
// of NAL unit.
Bytes Unit(const Bytes& header, int n) {
  Bytes out = {0, 0, 0, 1};
  out.insert(out.end(), header.begin(), header.end());
  out.resize(4 + static_cast<size_t>(n), 0x5A);
  return out;
}

// The element of id in a packet's one-byte extension block.
const unsigned char* Element(const Bytes& packet, int id) {
  CVlxRtpPacket p(const_cast<unsigned char*>(packet.data()), static_cast<int>(packet.size()));
  unsigned char* e = nullptr;
  int len = 0;
  if (!p.get_onebyte_extension_element(static_cast<unsigned char>(id), e, len)) return nullptr;
  // Point into our copy, not the temporary packet object.
  return packet.data() + (e - p.get_buffer());
}

class PackerTest : public ::testing::Test {
 protected:
  void Pack(const Bytes& unit, bool last = true, unsigned long ts = 1000) {
    Bytes copy = unit;
    packer_.pack(ts, copy.data(), static_cast<int>(copy.size()), last);
  }
  // One spatial layer of four temporal layers: temporal ids 0, 1, 2 and 3
  // get protection levels 0, 1, 2 and -1.
  void FourTemporalLevels() {
    SVCEncodingParam p = vlx_send_test::EncodingParam(4, {30.0f}, 30.0f);
    packer_.SetEncodeParam(&p);
  }
  RecordingSink sink_;
  CVlxRtpPacker packer_{0x11223344, &sink_};
};

TEST_F(PackerTest, CutsUnitsByTheirProtectionLevel) {
  FourTemporalLevels();
  packer_.SetFecLevel(-1);
  struct Case {
    int t, n, packets;
  };
  // Level 0 (T 0): pieces of about 500 octets up to five packets; level 1
  // (T 1) and level -1 (T 3): pieces of at most about 1000.
  const Case cases[] = {{0, 3000, 5}, {3, 3000, 3}, {1, 3000, 3}, {0, 1200, 3}, {0, 400, 1}};
  for (const Case& c : cases) {
    Pack(Unit(vlx_send_test::Slice20(0, 0, c.t), c.n));
    ASSERT_EQ(packer_.OnFramePacked(1000), 0);
    ASSERT_FALSE(sink_.sets.empty());
    EXPECT_EQ(static_cast<int>(sink_.sets.back().size()), c.packets) << c.t << " " << c.n;
    sink_.sets.clear();
  }
}

TEST_F(PackerTest, OnePacketsHeaderAndElementsAsOctets) {
  packer_.SetP2Pmode(true);
  packer_.SetAvailableSpatial(2);
  packer_.SetFecLevel(0);
  // An IDR slice of five octets, the last of its access unit, at 1000 ms.
  Pack(Unit(Hex("65 88 84 00 10"), 5), true, 1000);
  ASSERT_EQ(packer_.OnFramePacked(1000), 0);
  ASSERT_EQ(sink_.sets.size(), 1u);
  ASSERT_EQ(sink_.sets[0].size(), 1u);
  const Bytes want = Hex(
      // V 2, X, marker, PT 98, sequence (the session's, below), time
      // 90,000, SSRC
      "90 E2 00 00 00 01 5F 90 11 22 33 44 "
      // the one-byte block, four words
      "BE DE 00 04 "
      // Priority: no subscription, every slot 15
      "11 FF FF "
      // FEC: ended, started, level 0, NeedFec (k = 1 at state 0 has no FEC)
      "30 31 "
      // GCC: sequence 0, timestamp 1000 ms, RTT 0
      "27 00 00 00 00 03 E8 00 00 "
      // Priority_Ext: OneLayerFlag (P2P), CurMode 1 (mask 2)
      "50 90 "
      "65 88 84 00 10");
  Bytes got = sink_.sets[0][0];
  ASSERT_EQ(got.size(), want.size());
  got[2] = got[3] = 0;
  EXPECT_EQ(got, want);
}

TEST_F(PackerTest, TheMaximumModeRepeatsItsSlotInTheRest) {
  SubscribeParam list[4] = {{0, 0, 0, 0, 0, 2, 0}, {1, 0, 0, 0, 0, 5, 0}, {2, 0, 0, 0, 0, 14, 0},
                            {3, 0, 0, 0, 0, 14, 0}};
  packer_.SetEncodeParam(nullptr);  // creates the generator
  ASSERT_EQ(packer_.PriorityGenerator()->SetSubscribeParamList(4, list), 0);
  packer_.SetMaxMode(1);
  // Filler data takes each slot's max: 2, 5, 14, 14.
  Pack(Unit(Hex("0C FF"), 20));
  packer_.OnFramePacked(1000);
  const unsigned char* pr = Element(sink_.sets[0][0], 1);
  ASSERT_NE(pr, nullptr);
  EXPECT_EQ(pr[1], 0x25);
  EXPECT_EQ(pr[2], 0x55);
}

TEST_F(PackerTest, CurModeAndOneLayerFlag) {
  struct Case {
    int maxMode;
    unsigned char mask;
    bool p2p;
    int curMode, oneLayer;
  };
  const Case cases[] = {{0, 4, true, 2, 1}, {0, 6, true, 0, 1}, {0, 8, false, 3, 0}, {2, 4, true, 1, 0}};
  for (const Case& c : cases) {
    packer_.SetMaxMode(c.maxMode);
    packer_.SetAvailableSpatial(c.mask);
    packer_.SetP2Pmode(c.p2p);
    Pack(Unit(vlx_send_test::Slice20(1, 0, 0), 20));
    packer_.OnFramePacked(1000);
    const unsigned char* ext = Element(sink_.sets.back()[0], 5);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(CRtpOneByteHeaderExtend_Priority_Ext::GetCurMode(ext), c.curMode) << c.maxMode << int(c.mask);
    EXPECT_EQ(CRtpOneByteHeaderExtend_Priority_Ext::GetOneLayerFlag(ext), c.oneLayer);
    EXPECT_EQ(CRtpOneByteHeaderExtend_Priority_Ext::GetDiscardableFlag(ext), 0);
  }
}

TEST_F(PackerTest, FecPacketsFollowTheMediaWithTheirStates) {
  packer_.SetFecLevel(3);
  // Level 0, ten pieces of 1000 octets: 4 FEC packets of states 0, 1, 2, 3.
  Pack(Unit(Hex("65 88"), 10000));
  ASSERT_EQ(packer_.OnFramePacked(2000), 0);
  ASSERT_EQ(sink_.sets.size(), 2u);
  ASSERT_EQ(sink_.sets[0].size(), 10u);
  ASSERT_EQ(sink_.sets[1].size(), 4u);
  for (size_t i = 0; i < 10; ++i) {
    const unsigned char* fec = Element(sink_.sets[0][i], 3);
    ASSERT_NE(fec, nullptr);
    EXPECT_EQ(CRtpOneByteHeaderExtend_FEC::NeedFec(fec), 1);
    EXPECT_EQ(CRtpOneByteHeaderExtend_FEC::FecStarted(fec), i == 0 ? 1 : 0);
    EXPECT_EQ(CRtpOneByteHeaderExtend_FEC::FecEnded(fec), i == 9 ? 1 : 0);
    EXPECT_EQ(Element(sink_.sets[0][i], 4), nullptr);
  }
  for (int j = 0; j < 4; ++j) {
    const Bytes& f = sink_.sets[1][static_cast<size_t>(j)];
    EXPECT_EQ(f[1] & 0x7F, 111);
    const unsigned char* ff = Element(f, 4);
    ASSERT_NE(ff, nullptr);
    EXPECT_EQ(CRtpOneByteHeaderExtend_FECForFEC::GetFeclevel(ff), j);
    EXPECT_EQ(Element(f, 3), nullptr);
    EXPECT_NE(Element(f, 1), nullptr);
    const unsigned char* gcc = Element(f, 2);
    ASSERT_NE(gcc, nullptr);
    EXPECT_EQ(CRtpOneByteHeaderExtend_GCC::GetTimestamp(gcc), 1000u);
    EXPECT_NE(Element(f, 5), nullptr);
  }
  // The sets were handed over: the next layer starts empty.
  EXPECT_EQ(packer_.PackedMedia(), 0);
  EXPECT_EQ(packer_.PackedFec(), 0);
}

TEST_F(PackerTest, NoFecStateMeansNoFec) {
  packer_.SetFecLevel(-1);
  Pack(Unit(Hex("65 88"), 10000));
  packer_.OnFramePacked(1000);
  ASSERT_EQ(sink_.sets.size(), 1u);
  for (const Bytes& p : sink_.sets[0]) EXPECT_EQ(CRtpOneByteHeaderExtend_FEC::NeedFec(Element(p, 3)), 0);
}

TEST_F(PackerTest, ASubscriptionListOfZeroFailsButMakesTheGenerator) {
  vlx_test::TraceLines trace;
  EXPECT_EQ(packer_.SetSubscribeParamList(0, nullptr), VLX_E_FAIL);
  EXPECT_TRUE(trace.Has("TOO MUCH SUBSCRIPTION, SUBNUM=0"));
  EXPECT_NE(packer_.PriorityGenerator(), nullptr);
  video_subscription_struct_ subs[2] = {{320, 180, 15.0f, 0}, {640, 360, 30.0f, 0}};
  EXPECT_EQ(packer_.SetSubscribeParamList(2, subs), 0);
  EXPECT_TRUE(trace.Has("CVlxRtpPacker::SetSubscribeParamList, subnumber=2"));
}

TEST_F(PackerTest, TheArraysGrowToExactlyWhatALayerNeeds) {
  packer_.SetFecLevel(-1);
  vlx_test::TraceLines trace;
  for (int i = 0; i < 100; ++i) Pack(Unit(Hex("41 9A"), 100), false);
  EXPECT_EQ(packer_.MediaCapacity(), 128);
  // 30 more: 130 in all.
  Pack(Unit(Hex("41 9A"), 30000), true);
  EXPECT_EQ(packer_.MediaCapacity(), 130);
  EXPECT_TRUE(trace.Has("Re-allocate rtp buffer, as total_packet_num=130, rtp_buffer_len=128 , m_nPackedRtpCount = 100"));
  packer_.OnFramePacked(1000);
  ASSERT_EQ(sink_.sets[0].size(), 130u);
  // The units packed before the growth came across intact.
  EXPECT_EQ(sink_.sets[0][0].size(), 12u + 20u + 100u);
  const unsigned short first = CVlxRtpPacket::get_sequence_number(sink_.sets[0][0].data());
  EXPECT_EQ(static_cast<unsigned short>(CVlxRtpPacket::get_sequence_number(sink_.sets[0][99].data()) - first), 99);
  EXPECT_EQ(static_cast<unsigned short>(CVlxRtpPacket::get_sequence_number(sink_.sets[0][129].data()) - first), 129);
}

TEST_F(PackerTest, BadUnitsAreNotPacked) {
  vlx_test::TraceLines trace;
  packer_.pack(1000, nullptr, 10, true);
  EXPECT_TRUE(trace.Has("Assert failed: (data)"));
  unsigned char four[4] = {0, 0, 0, 1};
  packer_.pack(1000, four, 4, true);
  EXPECT_TRUE(trace.Has("Assert failed: (len>4)"));
  EXPECT_EQ(packer_.PackedMedia(), 0);
  CVlxRtpPacker orphan(1, nullptr);
  EXPECT_EQ(orphan.OnFramePacked(0), VLX_E_FAIL);
  EXPECT_TRUE(trace.Has("Assert failed: (m_pRtpPackerSink)"));
}

}  // namespace
