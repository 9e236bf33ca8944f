#include "video/rtpmonitor/vlx_rtp_monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/process_clock.h"
#include "platform/base/testing/hex_bytes.h"
#include "video/rtpmonitor/tests/rtp_monitor_packets.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace_testing.h"

using qvx_testing::Hex;
using namespace vlx_monitor_testing;
using namespace std::chrono_literals;

namespace {

class TraceLines {
 public:
  TraceLines() {
    vlx_set_trace_capture_for_testing([this](unsigned long, std::string_view l) { lines.emplace_back(l); });
  }
  ~TraceLines() { vlx_set_trace_capture_for_testing(nullptr); }
  bool Has(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

class FakeManager : public IVlxRtpMonitorManager {
 public:
  int AddRtpMonitor(unsigned int, IVlxRtpMonitor**) override { return 0; }
  int RemoveRtpMonitor(unsigned int) override { return 0; }
  int InputReceivedRtpData(IVlxRtpMonitor* monitor, unsigned char*, int len, unsigned long now) override {
    calls.push_back({monitor, len, now});
    return result;
  }
  int GetRecvID() override { return 0; }
  int CreateAppPacket(unsigned int, unsigned char, unsigned char*, unsigned char*, int) override { return 0; }

  struct Call {
    IVlxRtpMonitor* monitor;
    int len;
    unsigned long now;
  };
  std::vector<Call> calls;
  int result = 0;
};

class FakeSink : public IVlxRtpMonitorSink {
 public:
  int onFeedbackRtpStreamInfo(unsigned int, unsigned int) override { return 0; }
};

class Notes : public IVlxRtpMonitorNotifier {
 public:
  int OnParameterChanged(unsigned long type, unsigned long value) override {
    seen.emplace_back(type, value);
    return 0;
  }
  std::vector<std::pair<unsigned long, unsigned long>> seen;
};

class VlxRtpMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Set(100s);
    platform::SetProcessClock(&clock_);
  }
  void TearDown() override { platform::ResetProcessClockForTesting(); }

  int Feed(std::vector<uint8_t> packet, unsigned long now) {
    return monitor_.InputReceivedRtpData(packet.data(), static_cast<int>(packet.size()), now);
  }
  // A plain video packet (payload type 96) with a GCC element.
  // The GCC element sends at the arrival time, with the RTP sequence
  // number unless gccSeq is given.
  int FeedVideo(uint16_t seq, uint32_t timestamp, unsigned long now, size_t payload = 0, int gccSeq = -1) {
    const auto g = static_cast<uint16_t>(gccSeq < 0 ? seq : gccSeq);
    return Feed(RtpPacket(96, seq, timestamp, 7, GccElement(g, static_cast<uint32_t>(now), 300), payload), now);
  }

  platform::ManualClock clock_;
  FakeManager manager_;
  FakeSink sink_;
  CVlxRtpMonitor monitor_{7, &sink_, &manager_};
};

TEST_F(VlxRtpMonitorTest, AHandLaidPacketReachesTheEstimatorsAndTheManager) {
  // Sequence 0x1234, timestamp 3000, SSRC 7; GCC element: sequence 0x1234,
  // send time 0x102, RTT 300; three zero octets pad it to three words.
  auto packet = Hex("90 60 12 34 | 00 00 0B B8 | 00 00 00 07 | BE DE 00 03 | 27 12 34 00 00 01 02 01 2C 00 00 00 | AA BB");
  Notes notes;
  monitor_.SetNotifier(&notes);
  EXPECT_EQ(monitor_.InputReceivedRtpData(packet.data(), static_cast<int>(packet.size()), 5000), 0);
  ASSERT_EQ(manager_.calls.size(), 1u);
  EXPECT_EQ(manager_.calls[0].monitor, &monitor_);
  EXPECT_EQ(manager_.calls[0].len, 30);
  EXPECT_EQ(manager_.calls[0].now, 5000u);
  EXPECT_EQ(monitor_.GetPacketNumSincLastReport(), 1);
  EXPECT_EQ(monitor_.HighestSequence(), 0x1234);
  EXPECT_EQ(monitor_.ExpectedPackets(), 1u);

  // The notifier hears send-time jitter, delay, rate, then loss.
  ASSERT_EQ(notes.seen.size(), 4u);
  EXPECT_EQ(notes.seen[0].first, 1u);
  EXPECT_EQ(notes.seen[1].first, 2u);
  EXPECT_EQ(notes.seen[2].first, 0u);
  EXPECT_EQ(notes.seen[3].first, 3u);

  // Feedback 40 ms after the element arrived on the tick clock (100 s).
  unsigned char fci[16] = {};
  int fciLen = 0;
  unsigned long ssrc = 0;
  EXPECT_EQ(monitor_.GetGCCFBInfo(ssrc, fci, fciLen, 100040), 0);
  EXPECT_EQ(fciLen, 16);
  EXPECT_EQ(ssrc, 7u);
  EXPECT_EQ(std::vector<uint8_t>(fci, fci + 16), Hex("00 00 01 02 | 00 00 00 28 | 00 00 00 00 | 00 00 00 | 00"));
  EXPECT_EQ(monitor_.GetPacketNumSincLastReport(), 0);
}

TEST_F(VlxRtpMonitorTest, FeedbackCarriesTheMeasuredRate) {
  // Eleven packets of 128 octets over one second: 11 x 128 x 8 bit/s, 11 in
  // units of 1024 bit/s. The loss interval ends with the last one: the
  // first packet counts as expected, not received, and the last third is
  // held for the next interval, so 1 of 7 is lost (142), fraction 36.
  Notes notes;
  monitor_.SetNotifier(&notes);
  for (int i = 0; i <= 10; ++i) FeedVideo(static_cast<uint16_t>(i), 0, 1000 + 100 * i, 100);
  EXPECT_EQ(notes.seen[notes.seen.size() - 2], std::make_pair(0ul, 11ul));
  unsigned char fci[16] = {};
  int fciLen = 0;
  unsigned long ssrc = 0;
  ASSERT_EQ(monitor_.GetGCCFBInfo(ssrc, fci, fciLen, 100000), 0);
  EXPECT_EQ(std::vector<uint8_t>(fci, fci + 16), Hex("00 00 07 D0 | 00 00 00 00 | 00 00 00 00 | 00 00 0B | 24"));
}

TEST_F(VlxRtpMonitorTest, SequenceStatistics) {
  struct Case {
    const char* name;
    std::vector<uint16_t> seqs;
    uint32_t expected, cycles;
    uint16_t highest;
    uint32_t fraction;
  };
  std::vector<uint16_t> twentyLessTwo;
  for (uint16_t s = 100; s < 120; ++s)
    if (s != 105 && s != 111) twentyLessTwo.push_back(s);
  const Case cases[] = {
      {"a wrap counts one cycle", {65534, 65535, 0, 1}, 4, 65536, 1, 0},
      {"2000 below the highest is old", {5000, 5001, 3001}, 2, 0, 5001, 0},
      // ... and so counts nearly a whole cycle as lost.
      {"3001 below the highest starts a cycle", {5000, 5001, 2000}, 65536 + 2000 + 1 - 5000, 65536, 2000, 255},
      {"two of twenty lost", twentyLessTwo, 20, 0, 119, 25},
  };
  for (const auto& c : cases) {
    FakeManager manager;
    CVlxRtpMonitor m(7, &sink_, &manager);
    for (auto s : c.seqs) {
      auto p = RtpPacket(96, s, 0, 7, {});
      m.InputReceivedRtpData(p.data(), static_cast<int>(p.size()), 1000);
    }
    EXPECT_EQ(m.ExpectedPackets(), c.expected) << c.name;
    EXPECT_EQ(m.Cycles(), c.cycles) << c.name;
    EXPECT_EQ(m.HighestSequence(), c.highest) << c.name;
    EXPECT_EQ(m.FractionLost(), c.fraction) << c.name;
  }
}

TEST_F(VlxRtpMonitorTest, AReportBlockCoversThePacketsSinceTheLastReport) {
  _ReportBlock block{};
  EXPECT_EQ(monitor_.GetReportInfo(block), 1);
  for (uint16_t s = 65530; s != 14; ++s)
    if (s != 65535 && s != 3) FeedVideo(s, 0, 1000);
  ASSERT_EQ(monitor_.GetReportInfo(block), 0);
  EXPECT_EQ(block.ssrc, 7u);
  EXPECT_EQ(block.lost, (2u << 8) | 25u);  // 2 of 20
  EXPECT_EQ(block.highestSeq, 65536u + 13);
  EXPECT_EQ(block.lastSr, 0u);
  EXPECT_EQ(block.delaySinceLastSr, 0u);
  EXPECT_EQ(monitor_.GetReportInfo(block), 1);

  // The next interval: 14..23 all present, so nothing lost in it.
  for (uint16_t s = 14; s < 24; ++s) FeedVideo(s, 0, 1000);
  ASSERT_EQ(monitor_.GetReportInfo(block), 0);
  EXPECT_EQ(block.lost, 2u << 8);
  EXPECT_EQ(block.highestSeq, 65536u + 23);
}

TEST_F(VlxRtpMonitorTest, RtpJitterFromArrivalsAndTimestamps) {
  struct Step {
    uint32_t arrivalStep, timestampStep;
    int jitter;
  };
  // 2700 at 90 kHz is 30 ms. 46 ms for 30: |D| 16 gives 1 from 0; |D| 320
  // gives 20, which then falls by a sixteenth (truncated) per packet; an
  // arrival 600 ms early counts as much as one 600 ms late.
  const Step steps[] = {{0, 0, 0},       {30, 2700, 0}, {30, 2700, 0}, {46, 2700, 1},
                        {350, 2700, 20}, {30, 2700, 19}, {30, 2700, 18}, {30, 2700, 17},
                        {0, 54000, 53}};
  uint32_t now = 1000, ts = 90000;
  uint16_t seq = 1;
  for (const auto& s : steps) {
    now += s.arrivalStep;
    ts += s.timestampStep;
    FeedVideo(seq++, ts, now);
    EXPECT_EQ(monitor_.GetSmoothedJitter(), s.jitter) << now;
  }
  _ReportBlock block{};
  ASSERT_EQ(monitor_.GetReportInfo(block), 0);
  EXPECT_EQ(block.jitter, 53u);  // in milliseconds, not timestamp units
}

TEST_F(VlxRtpMonitorTest, FecPacketsCountPerLevelAndTakeNoFurtherPart) {
  TraceLines trace;
  FeedVideo(1, 0, 1000, 100, 1);  // 128 octets
  // Payload type 111, level 9; 110 with the marker bit, level 3; 111 without
  // the element. Each is 64 octets.
  EXPECT_EQ(Feed(RtpPacket(111, 50, 0, 7, Join(GccElement(2, 1010, 0), FecLevelElement(9)), 36), 1010), -2);
  EXPECT_TRUE(trace.Has("uncorrect fec level 9"));
  EXPECT_EQ(Feed(RtpPacket(0x80 | 110, 51, 0, 7, Join(GccElement(3, 1020, 0), FecLevelElement(3)), 36), 1020), -2);
  EXPECT_EQ(Feed(RtpPacket(111, 52, 0, 7, GccElement(4, 1030, 0), 36), 1030), -2);
  // Payload type 112 is no FEC.
  EXPECT_EQ(Feed(RtpPacket(112, 2, 0, 7, GccElement(5, 1040, 0), 36), 1040), 0);

  EXPECT_EQ(manager_.calls.size(), 2u);
  EXPECT_EQ(monitor_.ExpectedPackets(), 2u);  // FEC sequence numbers are not counted
  EXPECT_EQ(monitor_.GetPacketNumSincLastReport(), 5);

  // The next packet past five seconds ends the window: 128 + 4 x 64 octets
  // plus its own 128, of which 192 FEC, 64 at level 3. Its GCC element ends
  // a loss interval too: 5 expected (the first counts as lost), 4 received.
  FeedVideo(3, 0, 6001, 100, 6);
  EXPECT_TRUE(trace.Has("Recv Stat: Channel 7, packet_rate=1packets/second, bit_rate=0kbps, rtt=300, loss_rate=200, "
                        "total_fec=37%, fec0=0%, fec1=0%, fec2=0%, fec3=12%, fec4=0%, fec5=0%, fec6=0%."))
      << (trace.lines.empty() ? "" : trace.lines.back());

  // The report's FEC line covers the new window.
  EXPECT_EQ(Feed(RtpPacket(110, 53, 0, 7, Join(GccElement(7, 6010, 0), FecLevelElement(1)), 36), 6010), -2);
  FeedVideo(4, 0, 6020, 100, 8);
  _ReportBlock block{};
  ASSERT_EQ(monitor_.GetReportInfo(block), 0);
  EXPECT_TRUE(trace.Has("FEC: ssrc=7, total_received=192, total_fec=64, fec_redun=33"));
}

TEST_F(VlxRtpMonitorTest, RefusedAndForeignPackets) {
  TraceLines trace;
  auto packet = RtpPacket(96, 1, 0, 7, GccElement(1, 1000, 0));
  EXPECT_EQ(monitor_.InputReceivedRtpData(nullptr, 10, 1000), VLX_E_INVALIDARG);
  EXPECT_EQ(monitor_.InputReceivedRtpData(packet.data(), 0, 1000), VLX_E_INVALIDARG);
  EXPECT_TRUE(trace.Has("common/VlxRtpMonitor:"));
  EXPECT_TRUE(trace.Has("Assert failed: (len > 0)"));
  // Eleven octets are no RTP header: refused before anything is read.
  std::vector<uint8_t> eleven(packet.begin(), packet.begin() + 11);
  EXPECT_EQ(monitor_.InputReceivedRtpData(eleven.data(), 11, 1000), VLX_E_INVALIDARG);
  EXPECT_EQ(monitor_.ExpectedPackets(), 0u);
  EXPECT_TRUE(manager_.calls.empty());

  // Without an extension or a GCC element the packet still counts for the
  // RTP statistics.
  EXPECT_EQ(Feed(RtpPacket(96, 10, 0, 7, {}), 1000), 0);
  EXPECT_TRUE(trace.Has("Assert failed: (extdata)"));
  EXPECT_EQ(Feed(RtpPacket(96, 11, 0, 7, FecLevelElement(1)), 1000), 0);
  EXPECT_TRUE(trace.Has("Assert failed: (true == ret)"));
  EXPECT_TRUE(trace.Has("Assert failed: lret >= 0"));
  // A foreign ID 2 element with one data octet, at the very end of the
  // packet, is no GCC element: nothing is read past it.
  auto foreign = Hex("90 60 00 0C | 00 00 00 00 | 00 00 00 07 | BE DE 00 01 | 00 00 20 55");
  EXPECT_EQ(monitor_.InputReceivedRtpData(foreign.data(), static_cast<int>(foreign.size()), 1000), 0);
  EXPECT_EQ(monitor_.GetPacketNumSincLastReport(), 0);
  EXPECT_EQ(monitor_.ExpectedPackets(), 3u);
  EXPECT_EQ(manager_.calls.size(), 3u);

  // The manager's result comes back.
  manager_.result = 5;
  EXPECT_EQ(FeedVideo(13, 0, 1000), 5);
  EXPECT_EQ(monitor_.GetPacketNumSincLastReport(), 1);

  CVlxRtpMonitor alone(8, &sink_, nullptr);
  EXPECT_EQ(alone.InputReceivedRtpData(packet.data(), static_cast<int>(packet.size()), 1000), VLX_E_POINTER);
  EXPECT_TRUE(trace.Has("Assert failed: (m_pManager)"));
  EXPECT_EQ(alone.InputReceivedRtcpData(nullptr, 4), -1);
  EXPECT_EQ(alone.InputReceivedRtcpData(packet.data(), 0), -1);
  EXPECT_EQ(alone.InputReceivedRtcpData(packet.data(), 4), 0);
}

TEST(VlxRtpMonitorCreate, ArgumentsAreCheckedInOrder) {
  TraceLines trace;
  FakeManager manager;
  FakeSink sink;
  IVlxRtpMonitor* out = nullptr;
  EXPECT_EQ(VlxCreateRtpMonitor(1, nullptr, nullptr, nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(VlxCreateRtpMonitor(1, &sink, nullptr, nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(VlxCreateRtpMonitor(1, &sink, &out, nullptr), VLX_E_INVALIDARG);
  ASSERT_EQ(trace.lines.size(), 3u);
  EXPECT_NE(trace.lines[0].find("(pSink)"), std::string::npos);
  EXPECT_NE(trace.lines[1].find("(ppMonitor)"), std::string::npos);
  EXPECT_NE(trace.lines[2].find("(pManager)"), std::string::npos);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(VlxCreateRtpMonitor(1, &sink, &out, &manager), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(VlxDestroyRtpMonitor(out), 0);
  EXPECT_EQ(VlxDestroyRtpMonitor(nullptr), 0);
}

TEST(VlxRtpMonitorCongestion, TheLossRuleComesFirst) {
  struct Case {
    int loss, delay, status;
  };
  const Case cases[] = {{150, 600, 1}, {201, 0, 2}, {200, 600, 1}, {100, 501, 2},
                        {100, 500, 1}, {0, 151, 1}, {100, 150, 0}, {0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(VlxCongestStatus(c.loss, c.delay), c.status) << c.loss << " " << c.delay;
}

}  // namespace
