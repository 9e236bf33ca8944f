// The packet measurement on synthetic Opus packets (payload bytes chosen to
// set the voice-activity and FEC bits) on a manual clock.
#include "audio/AudioEngine/qoe/tnd_qoe_measure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "audio/codec/tnd_ae_codec_factory.h"
#include "outside/util/cm_time_value.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kVoice = 0x80, kFec = 0x40;

// An Opus RTP packet: TOC byte (0x78: wideband CELT), the flags byte, then filler.
Bytes Packet(uint16_t seq, uint32_t ts, uint32_t ssrc, int payload, uint8_t flags = kVoice, uint8_t toc = 0x78) {
  Bytes p = {0x80, 101, uint8_t(seq >> 8), uint8_t(seq), uint8_t(ts >> 24), uint8_t(ts >> 16), uint8_t(ts >> 8),
             uint8_t(ts), uint8_t(ssrc >> 24), uint8_t(ssrc >> 16), uint8_t(ssrc >> 8), uint8_t(ssrc)};
  for (int i = 0; i < payload; ++i) p.push_back(i == 0 ? toc : i == 1 ? flags : 0x55);
  return p;
}

class QoEMeasureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Set(std::chrono::seconds(1700000000));
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock_);
    ResetCurrentTickOriginForTesting();
    measure_ = std::make_unique<TndQoEMeasure>();
    opus_.pltype = 101;
    opus_.plname = "TNDAE_OPUS";
    opus_.plfreq = 48000;
  }
  void TearDown() override {
    measure_.reset();
    CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
    ResetCurrentTickOriginForTesting();
  }
  int Feed(const Bytes& p, int channel = 1) {
    Bytes copy = p;
    return measure_->OnFlowMediaSnoop(channel, reinterpret_cast<char*>(copy.data()), int(copy.size()), &opus_, 2);
  }
  // Counts of the sources as a period closes now.
  std::vector<TndQoESpkDataCount> Close() {
    TndQoESpkDataCount records[10];
    int n = 10;
    measure_->CopyQoEDataOut(records, n, GetCurrentTick_ms());
    return std::vector<TndQoESpkDataCount>(records, records + n);
  }
  platform::ManualClock clock_;
  std::unique_ptr<TndQoEMeasure> measure_;
  tagTndAECodecInst opus_;
};

// One source, 400 packets of 20 ms (ts step 960), with the case's changes.
struct StreamCase {
  const char* name;
  uint16_t first;
  std::set<int> dropped;                     // packet indexes never sent
  std::function<Bytes(int, Bytes)> shape;     // per packet (index, bytes) -> bytes
  int lateIndex = -1, lateAfter = -1;         // packet held back until after another
  int duplicateIndex = -1;
  // Expected counts when the stream ends.
  uint32_t packets, lost, singlePlc, fec, lowSingle, doubleLoss, lowDouble, longer, lowLonger;
};

TEST_F(QoEMeasureTest, StreamsTable) {
  const auto same = [](int, Bytes b) { return b; };
  const StreamCase cases[] = {
      // 151 packets stay in the 3 s window: 400 - 151 = 249 evaluated.
      {"clean", 1000, {}, same, -1, -1, -1, 249, 0, 0, 0, 0, 0, 0, 0, 0},
      {"single concealed loss", 1000, {50}, same, -1, -1, -1, 248, 1, 1, 0, 0, 0, 0, 0, 0},
      {"single loss repaired by FEC", 1000, {50},
       [](int i, Bytes b) {
         if (i == 51) b[13] = kVoice | kFec;
         return b;
       },
       -1, -1, -1, 248, 1, 0, 1, 0, 0, 0, 0, 0},
      {"double loss", 1000, {50, 51}, same, -1, -1, -1, 247, 2, 0, 0, 0, 2, 0, 0, 0},
      {"run of four", 1000, {50, 51, 52, 53}, same, -1, -1, -1, 245, 4, 0, 0, 0, 0, 0, 4, 0},
      {"low-energy single loss", 1000, {50},
       [](int i, Bytes b) {
         if (i == 51) b.resize(12 + 10);  // 10 bytes with voice activity: under 12
         return b;
       },
       -1, -1, -1, 248, 1, 1, 0, 1, 0, 0, 0, 0},
      {"low-energy run of four", 1000, {50, 51, 52, 53},
       [](int i, Bytes b) {
         if (i == 54) b[13] = 0x00, b.resize(12 + 15);  // no voice bit: under 18
         return b;
       },
       -1, -1, -1, 245, 4, 0, 0, 0, 0, 0, 4, 4},
      // The second arrival counts when the packet leaves the window.
      {"duplicate", 1000, {}, same, -1, -1, 50, 250, 0, 0, 0, 0, 0, 0, 0, 0},
      {"late inside 3 s", 1000, {}, same, 50, 60, -1, 249, 0, 0, 0, 0, 0, 0, 0, 0},
      // Held back past 3 s: dropped, and its gap counted as a loss.
      {"late outside 3 s", 1000, {}, same, 50, 250, -1, 248, 1, 1, 0, 0, 0, 0, 0, 0},
      {"wrap 65535 to 0", 65400, {}, same, -1, -1, -1, 249, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Bytes held;
    for (int i = 0; i < 400; ++i) {
      clock_.Advance(20ms);
      if (c.dropped.count(i)) continue;
      const uint16_t seq = uint16_t(c.first + i);
      Bytes p = c.shape(i, Packet(seq, 960u * uint32_t(i), 0xABCD, 60));
      if (i == c.lateIndex) {
        held = p;
        continue;
      }
      ASSERT_EQ(Feed(p), 0);
      if (i == c.duplicateIndex) {
        ASSERT_EQ(Feed(p), 0);
      }
      if (i == c.lateAfter) {
        ASSERT_EQ(Feed(held), 0);
      }
    }
    const auto counts = Close();
    ASSERT_EQ(counts.size(), 1u);
    const TndQoESpkDataCount& k = counts[0];
    EXPECT_EQ(k.ssrc, 0xABCDu);
    EXPECT_EQ(k.packets, c.packets);
    EXPECT_EQ(k.lost, c.lost);
    EXPECT_EQ(k.singlePlc, c.singlePlc);
    EXPECT_EQ(k.fec, c.fec);
    EXPECT_EQ(k.lowEnergySingle, c.lowSingle);
    EXPECT_EQ(k.doubleLoss, c.doubleLoss);
    EXPECT_EQ(k.lowEnergyDouble, c.lowDouble);
    EXPECT_EQ(k.longer, c.longer);
    EXPECT_EQ(k.lowEnergyLonger, c.lowLonger);
    EXPECT_EQ(k.narrowband, 0);
  }
}

TEST_F(QoEMeasureTest, RatesOfASingleLoss) {
  for (int i = 0; i < 400; ++i) {
    clock_.Advance(20ms);
    if (i != 50) Feed(Packet(uint16_t(i), 960u * uint32_t(i), 7, 60));
  }
  TNDAE_QoEParams::SpkParams local;
  TndQoESpkDataStat stats[10];
  int n = 10, maxLoss = 0;
  unsigned maxSsrc = 0;
  ASSERT_EQ(measure_->GetOoEParam(local, stats, n, maxLoss, maxSsrc), 0);
  ASSERT_EQ(n, 1);
  // 248 evaluated, 1 lost: D = 249.
  EXPECT_EQ(stats[0].dropRate, 0);  // 100 / 249
  EXPECT_EQ(stats[0].effectiveDropRate, int(100.0f * (1 - 0.7f)) / 249);
  // 8 s since the block started: 80 tenths; 248 x 58 payload... packets/s.
  EXPECT_EQ(stats[0].packetRate, int(248 * 10.0 / 80));
  EXPECT_EQ(local.nState, 1);
  EXPECT_EQ(local.nId, -1);
  EXPECT_EQ(maxLoss, 0);
  EXPECT_EQ(maxSsrc, 7u);
  EXPECT_GT(local.fNetMos, 4.0f);
}

TEST_F(QoEMeasureTest, NarrowbandTocAndNonOpusPackets) {
  for (int i = 0; i < 30; ++i) {
    clock_.Advance(20ms);
    Feed(Packet(uint16_t(i), 960u * uint32_t(i), 9, 40, kVoice, i == 5 ? 0x08 : 0x78));
  }
  tagTndAECodecInst pcmu;
  pcmu.pltype = 0;
  Bytes p = Packet(1, 1, 1, 20);
  EXPECT_EQ(measure_->OnFlowMediaSnoop(1, reinterpret_cast<char*>(p.data()), int(p.size()), &pcmu, 2), 10004);
  EXPECT_EQ(measure_->OnFlowMediaSnoop(1, reinterpret_cast<char*>(p.data()), 11, &opus_, 2), 10004);
  EXPECT_EQ(measure_->OnFlowMediaSnoop(1, nullptr, 30, &opus_, 2), 10004);
  // The narrowband flag sticks to the block.
  TndQoEData* block = measure_->FindList(9u, 2ul);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->narrowband, 1);
}

TEST_F(QoEMeasureTest, TwentyOnePacketsAndTheIdleSecond) {
  // 171 packets: 20 evaluated, 151 in the window: too few to report.
  for (int i = 0; i < 171; ++i) {
    clock_.Advance(20ms);
    Feed(Packet(uint16_t(i), 960u * uint32_t(i), 3, 60));
  }
  EXPECT_TRUE(Close().empty());
  clock_.Advance(20ms);
  Feed(Packet(171, 960u * 171, 3, 60));
  auto counts = Close();
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0].packets, 21u);
  // Reported: the next packet restarts the counters.
  clock_.Advance(20ms);
  Feed(Packet(172, 960u * 172, 3, 60));
  EXPECT_TRUE(Close().empty());
  // More than 1000 ms without packets: the window's packets count too, and the block closes.
  clock_.Advance(1001ms);
  counts = Close();
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0].packets, 1u + 151u);
  TndQoEData* block = measure_->FindList(3u, 2ul);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->state, 3);
}

TEST_F(QoEMeasureTest, AnExhaustedPoolRestartsTheSource) {
  // Timestamps that do not advance: the window never moves on.
  for (int i = 0; i < 300; ++i) Feed(Packet(uint16_t(i), 0, 4, 60));
  TndQoEData* block = measure_->FindList(4u, 2ul);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->WindowPackets(), 300u);
  EXPECT_TRUE(block->pool.empty());
  Feed(Packet(300, 0, 4, 60));
  EXPECT_EQ(block->WindowPackets(), 1u);
  EXPECT_EQ(block->pool.size(), 299u);
  EXPECT_EQ(block->state, 4);
}

TEST_F(QoEMeasureTest, JitterOfAConstantOffsetAndOfAnAlternation) {
  for (int i = 0; i < 200; ++i) {
    clock_.Advance(20ms);
    Feed(Packet(uint16_t(i), 960u * uint32_t(i), 5, 60));
  }
  EXPECT_EQ(measure_->FindList(5u, 2ul)->jitterEstimate >> 8, 0);
  // Arrivals alternately 5 ms early and late: |D| = 10 ms each time.
  for (int i = 200; i < 600; ++i) {
    clock_.Advance(i % 2 == 0 ? 30ms : 10ms);
    Feed(Packet(uint16_t(i), 960u * uint32_t(i), 5, 60));
  }
  const int jitter = measure_->FindList(5u, 2ul)->jitterEstimate >> 8;
  EXPECT_GE(jitter, 9);
  EXPECT_LE(jitter, 10);
}

TEST(QoEPacket, HeadersWithContributorsAndAnExtension) {
  Bytes p = {0x9F, 101, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2};
  p.resize(12 + 60, 0xCC);                   // 15 contributors
  for (uint8_t b : {0xBE, 0xDE, 0x00, 0x02}) p.push_back(b);  // extension: profile, 2 words
  p.resize(p.size() + 8, 0xEE);
  for (uint8_t b : {0x78, 0x80, 0x11, 0x22, 0x33}) p.push_back(b);
  QoE_RTPPacket packet;
  ASSERT_EQ(packet.init(p.data(), int(p.size())), 0);
  EXPECT_EQ(packet.payloadLength, 5u);
  EXPECT_EQ(packet.payloadHead[0], 0x78);
  EXPECT_EQ(packet.payloadHead[3], 0x22);
  const uint8_t* payload = nullptr;
  int len = 0;
  ASSERT_EQ(packet.GetPayload(payload, len), 0);
  EXPECT_EQ(payload - p.data(), 12 + 60 + 4 + 8);
  // Invalid: version 1, a zero profile, padding longer than the packet, too short.
  Bytes v1 = p;
  v1[0] = 0x5F;
  EXPECT_EQ(packet.init(v1.data(), int(v1.size())), 1);
  Bytes zero = p;
  zero[72] = zero[73] = 0;
  EXPECT_EQ(packet.init(zero.data(), int(zero.size())), 1);
  Bytes pad = {0xA0, 101, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0xFF};
  EXPECT_EQ(packet.init(pad.data(), int(pad.size())), 1);
  EXPECT_EQ(packet.init(p.data(), 11), 1);
  // More contributors than bytes.
  Bytes cc = {0x8F, 101, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 1, 2, 3};
  EXPECT_EQ(packet.init(cc.data(), int(cc.size())), 1);
}

TEST_F(QoEMeasureTest, PlayFeedbackGivesTheJitterBufferMos) {
  int buf = -7;
  float speed = -7, jit = -7;
  EXPECT_EQ(measure_->CalJitMos(4.0f, buf, speed, jit), 0);
  EXPECT_EQ(buf, -7);  // untouched without feedback
  measure_->OnPlayFeedBack(2, 120, 499, 1.0f);  // under 500 ms: no count
  measure_->OnPlayFeedBack(3, 80, 500, 1.1f);   // counter 0
  measure_->OnPlayFeedBack(4, 60, 3100, 1.0f);  // the last counter
  EXPECT_EQ(measure_->CalJitMos(4.0f, buf, speed, jit), 3);
  EXPECT_EQ(buf, 120);
  EXPECT_FLOAT_EQ(speed, 1.1f);
  // S = 1 x 0.1 + 1 x 2.6 over 3 feedbacks; 3 x 0.1 for the speed.
  EXPECT_NEAR(jit, 4.0 - 2.7 / 3 - 0.3, 1e-5);
  EXPECT_EQ(measure_->CalJitMos(4.0f, buf, speed, jit), 0);
}

}  // namespace
