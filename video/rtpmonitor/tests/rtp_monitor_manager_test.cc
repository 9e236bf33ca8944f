/*
 * Drives the monitor manager through real monitors fed with handmade RTP packets, and compares
 * what reaches a recording sink octet by octet. A packet enters through its monitor, which digests
 * it and then calls the manager, so any pass runs inside the feeding call. Timing therefore
 * follows the arrival times passed in, in milliseconds, while a manual process clock stands still
 * at 100 s. Two further paths bypass the monitors' packet handling: a stub monitor handed straight
 * to the manager to force congestion, and application packets sent on request.
 */
#include "video/rtpmonitor/rtp_monitor_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/process_clock.h"
#include "platform/base/testing/hex_bytes.h"
#include "video/rtpmonitor/tests/rtp_monitor_packets.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace_testing.h"
#include "video/common/tests/vlx_trace_lines.h"

using qvx_testing::Hex;
using namespace vlx_monitor_testing;
using namespace std::chrono_literals;

namespace {

// Keeps a copy of each packet with its flag, in sending order. Count takes the lock; the tests
// that read sent directly do so with no other thread running.
class RecordingSink : public IVlxRtpMonitorManagerSink {
 public:
  struct Sent {
    std::vector<uint8_t> bytes;
    bool flag;
  };
  int SendRtcpPacket(unsigned char* data, int len, bool flag) override {
    std::lock_guard<std::mutex> lock(mu);
    // The octets have to be copied here, since the manager's buffer is valid only during the call.
    sent.push_back({std::vector<uint8_t>(data, data + len), flag});
    return 0;
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mu);
    return sent.size();
  }
  std::mutex mu;
  std::vector<Sent> sent;
};

// A monitor whose congestion status the test sets.
class CongestedMonitor : public IVlxRtpMonitor {
 public:
  int InputReceivedRtpData(unsigned char*, int, unsigned long) override { return 0; }
  int InputReceivedRtcpData(unsigned char*, int) override { return 0; }
  int GetReportInfo(_ReportBlock&) override { return 1; }
  int GetGCCFBInfo(unsigned long&, unsigned char*, int&, unsigned long) override { return VLX_E_FAIL; }
  // The one answer the tests vary: 2 makes the manager force a pass, 1 does not.
  int GetCongestStatus() override { return status; }
  int GetPacketNumSincLastReport() override { return 0; }
  int GetSmoothedJitter() override { return 0; }
  int SetNotifier(IVlxRtpMonitorNotifier*) override { return 0; }
  int status = 2;
};

// Reads four octets in network order, so 00 00 00 1E gives 30. There is no bounds check: at + 3
// must lie inside b. The casts keep a first octet of 0x80 or more from being shifted into the sign
// bit of an int.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

class RtpMonitorManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before a manager is made, because the receiver id is taken from this clock. As the
    // clock is not advanced afterwards, the time feedback was held comes out as 0.
    clock_.Set(100s);  // receiver id 100000 = 0x186A0
    platform::SetProcessClock(&clock_);
  }
  // The process clock points at a member of this fixture, so it has to be put back before the
  // fixture goes away.
  void TearDown() override { platform::ResetProcessClockForTesting(); }

  // The timestamp runs at 90 units per millisecond and the element's send time equals the arrival,
  // so such packets show no delay variation. The RTP header carries SSRC 1 for any monitor; the
  // SSRC in the feedback is the one given to AddRtpMonitor.
  static int FeedGcc(IVlxRtpMonitor* m, uint16_t seq, unsigned long now) {
    auto p = RtpPacket(96, seq, static_cast<uint32_t>(now * 90), 1, GccElement(seq, static_cast<uint32_t>(now), 0));
    return m->InputReceivedRtpData(p.data(), static_cast<int>(p.size()), now);
  }

  platform::ManualClock clock_;
  RecordingSink sink_;
};

TEST_F(RtpMonitorManagerTest, FeedbackEveryMoreThan200MsOfArrivals) {
  IVlxRtpMonitorManager* manager = nullptr;
  ASSERT_EQ(VlxCreateRtpMonitorManager(&sink_, &manager), 0);
  EXPECT_EQ(manager->GetRecvID(), 100000);
  IVlxRtpMonitor* monitor = nullptr;
  ASSERT_EQ(manager->AddRtpMonitor(0x11, &monitor), 0);
  std::vector<int> sentAt;
  // The packet at 1000 starts the interval. At i = 4 exactly 200 ms have passed, which is not
  // enough; at i = 5 it is 250, and the count starts again from there.
  for (int i = 0; i <= 15; ++i) {
    const size_t before = sink_.Count();
    EXPECT_EQ(FeedGcc(monitor, static_cast<uint16_t>(i), 1000 + 50 * i), 0);
    if (sink_.Count() != before) sentAt.push_back(i);
  }
  // 250 ms after the first packet, then every 250 ms.
  EXPECT_EQ(sentAt, (std::vector<int>{5, 10, 15}));
  ASSERT_EQ(sink_.sent.size(), 3u);
  EXPECT_FALSE(sink_.sent[0].flag);
  // RTPFB, FMT 2, 7 words; sender the receiver id, media SSRC 0x11; the FCI
  // echoes the send time 1250, held 0 ms (same tick), nothing measured yet.
  EXPECT_EQ(sink_.sent[0].bytes, Hex("82 CD 00 07 | 00 01 86 A0 | 00 00 00 11 |"
                                     "00 00 04 E2 | 00 00 00 00 | 00 00 00 00 | 00 00 00 | 00"));
  EXPECT_EQ(VlxDestroyRtpMonitorManager(manager), 0);
  EXPECT_EQ(VlxDestroyRtpMonitorManager(nullptr), 0);
}

TEST_F(RtpMonitorManagerTest, OnlyMonitorsWithNewPacketsAreReported) {
  CVlxRtpMonitorManager manager(&sink_);
  manager.Initialize();
  IVlxRtpMonitor* a = nullptr;
  IVlxRtpMonitor* b = nullptr;
  IVlxRtpMonitor* c = nullptr;
  // Added out of order on purpose of the check below: the pass walks a map keyed by SSRC, so 10
  // precedes 30 whatever the order of adding.
  ASSERT_EQ(manager.AddRtpMonitor(30, &c), 0);
  ASSERT_EQ(manager.AddRtpMonitor(10, &a), 0);
  ASSERT_EQ(manager.AddRtpMonitor(20, &b), 0);
  FeedGcc(a, 1, 1000);
  FeedGcc(c, 1, 1100);
  // 201 ms after the first packet, so this call runs the pass. The monitor has already counted
  // this packet by then, which is why its counter is back at 0 below.
  FeedGcc(a, 2, 1201);
  ASSERT_EQ(sink_.sent.size(), 1u);
  const auto& sent = sink_.sent[0];
  EXPECT_FALSE(sent.flag);
  // Two feedback packets of 28 octets: 12 up to and including the media SSRC, then 16 of feedback
  // data. Monitor b received nothing and has no share.
  ASSERT_EQ(sent.bytes.size(), 56u);
  EXPECT_EQ(Word(sent.bytes, 8), 10u);  // ascending SSRC order
  EXPECT_EQ(Word(sent.bytes, 28 + 8), 30u);
  EXPECT_EQ(a->GetPacketNumSincLastReport(), 0);
  EXPECT_EQ(b->GetPacketNumSincLastReport(), 0);
  EXPECT_EQ(c->GetPacketNumSincLastReport(), 0);
}

TEST_F(RtpMonitorManagerTest, SixteenFeedbackPacketsToACompound) {
  CVlxRtpMonitorManager manager(&sink_);
  manager.Initialize();
  std::vector<IVlxRtpMonitor*> monitors(20);
  for (unsigned i = 0; i < 20; ++i) ASSERT_EQ(manager.AddRtpMonitor(i + 1, &monitors[i]), 0);
  // The arrivals span 1000 to 1019, well inside one interval, so all twenty monitors are still
  // waiting to be reported.
  for (unsigned i = 0; i < 20; ++i) FeedGcc(monitors[i], 1, 1000 + i);
  EXPECT_TRUE(sink_.sent.empty());
  // One pass now covers SSRCs 1 to 20: sixteen packets fill the first compound (16 x 28 = 448) and
  // the other four go into a second (4 x 28 = 112).
  FeedGcc(monitors[0], 2, 1300);
  ASSERT_EQ(sink_.sent.size(), 2u);
  ASSERT_EQ(sink_.sent[0].bytes.size(), 448u);
  ASSERT_EQ(sink_.sent[1].bytes.size(), 112u);
  EXPECT_EQ(Word(sink_.sent[0].bytes, 15 * 28 + 8), 16u);
  EXPECT_EQ(Word(sink_.sent[1].bytes, 8), 17u);
  EXPECT_EQ(Word(sink_.sent[1].bytes, 3 * 28 + 8), 20u);
}

TEST_F(RtpMonitorManagerTest, AddingReplacesAndRemovingAnUnknownSsrcFails) {
  TraceLines trace;
  CVlxRtpMonitorManager manager(&sink_);
  manager.Initialize();
  EXPECT_EQ(manager.AddRtpMonitor(5, nullptr), VLX_E_INVALIDARG);
  EXPECT_TRUE(trace.Has("Assert failed: (ppMonitor)"));
  IVlxRtpMonitor* first = nullptr;
  ASSERT_EQ(manager.AddRtpMonitor(5, &first), 0);
  EXPECT_TRUE(trace.Has("AddRtpMonitor for ssrc=5this="));
  FeedGcc(first, 1, 1000);
  IVlxRtpMonitor* second = nullptr;
  // The manager owns its monitors and drops the old one here, so first must not be used from now
  // on.
  ASSERT_EQ(manager.AddRtpMonitor(5, &second), 0);
  EXPECT_TRUE(trace.Has("the rtp monitor for ssrc =5 is already exit!, and remove it first"));
  ASSERT_NE(second, nullptr);
  // The first monitor had counted one packet. A 0 shows that the replacement starts afresh, which
  // comparing pointers could not, as an address may be reused.
  EXPECT_EQ(second->GetPacketNumSincLastReport(), 0);
  EXPECT_EQ(manager.MonitorCount(), 1u);

  EXPECT_EQ(manager.RemoveRtpMonitor(6), -1);
  EXPECT_TRUE(trace.Has("can not find the monitor to be removed 6"));
  EXPECT_EQ(manager.RemoveRtpMonitor(5), 0);
  EXPECT_TRUE(trace.Has("RemoveRtpMonitor for ssrc=5"));
  EXPECT_EQ(manager.MonitorCount(), 0u);
  EXPECT_EQ(manager.RemoveRtpMonitor(5), -1);
}

TEST_F(RtpMonitorManagerTest, RefusedCallsAndMissingParts) {
  TraceLines trace;
  CVlxRtpMonitorManager manager(&sink_);
  manager.Initialize();
  unsigned char octet = 0;
  EXPECT_EQ(manager.InputReceivedRtpData(nullptr, &octet, 1, 1000), VLX_E_INVALIDARG);
  EXPECT_TRUE(trace.Has("Assert failed: (pMonitor)"));
  CongestedMonitor fake;
  EXPECT_EQ(manager.InputReceivedRtpData(&fake, nullptr, 1, 1000), VLX_E_INVALIDARG);
  EXPECT_EQ(manager.InputReceivedRtpData(&fake, &octet, 0, 1000), VLX_E_INVALIDARG);
  EXPECT_EQ(manager.InputReceivedRtcpData(&octet, 1), 0);
  // A delay of 600 with a loss of 100 would give 2; at a loss of 150 the loss rule decides first
  // and gives 1.
  EXPECT_EQ(manager.GetCongestStatus(150, 600), 1);
  EXPECT_EQ(manager.onFeedbackRtpStreamInfo(1, 2), 0);

  // Without a sink a pass sends nothing and says so.
  CVlxRtpMonitorManager alone(nullptr);
  alone.Initialize();
  IVlxRtpMonitor* m = nullptr;
  ASSERT_EQ(alone.AddRtpMonitor(1, &m), 0);
  FeedGcc(m, 1, 1000);
  FeedGcc(m, 2, 1201);
  EXPECT_TRUE(trace.Has("Assert failed: (m_pTransportSink)"));
  unsigned char name[4] = {'A', 'B', 'C', 'D'};
  EXPECT_EQ(alone.CreateAppPacket(9, 1, name, &octet, 1), VLX_E_POINTER);
  // Without a stack.
  alone.UnInitialize();
  EXPECT_EQ(alone.MonitorCount(), 0u);
  // A missing sink and a missing stack return the same code, so the trace line below tells which
  // check refused the call.
  EXPECT_EQ(alone.CreateAppPacket(9, 1, name, &octet, 1), VLX_E_POINTER);
  EXPECT_TRUE(trace.Has("Assert failed: (m_pRtcpStack)"));
  IVlxRtpMonitorManager** none = nullptr;
  EXPECT_EQ(VlxCreateRtpMonitorManager(&sink_, none), VLX_E_INVALIDARG);
}

TEST_F(RtpMonitorManagerTest, AnApplicationPacketGoesOutWithFlagTrue) {
  CVlxRtpMonitorManager manager(&sink_);
  manager.Initialize();
  unsigned char name[4] = {'A', 'B', 'C', 'D'};
  unsigned char data[4] = {1, 2, 3, 4};
  // Needs neither a monitor nor an arrival: the packet goes out during the call. It carries the
  // SSRC passed in, 9, and not the receiver id.
  ASSERT_EQ(manager.CreateAppPacket(9, 1, name, data, 4), 0);
  ASSERT_EQ(sink_.sent.size(), 1u);
  EXPECT_TRUE(sink_.sent[0].flag);
  EXPECT_EQ(sink_.sent[0].bytes, Hex("81 CC 00 04 | 00 00 00 09 | \"ABCD\" | 01 02 03 04"));
}

TEST_F(RtpMonitorManagerTest, WithoutRegularFeedbackACongestedMonitorForcesAPass) {
  TraceLines trace;
  CVlxRtpMonitorManager manager(&sink_, false, false);
  manager.Initialize();
  IVlxRtpMonitor* m = nullptr;
  ASSERT_EQ(manager.AddRtpMonitor(1, &m), 0);
  FeedGcc(m, 1, 1000);
  // Arrivals from 1200 to 1900 go well past both the 200 and the 300 ms interval, so silence here
  // comes from the switches and the monitor's status, not from timing.
  for (int i = 2; i < 10; ++i) FeedGcc(m, static_cast<uint16_t>(i), 1000 + 100 * i);
  EXPECT_TRUE(sink_.sent.empty());  // no feedback, and this monitor is not congested

  CongestedMonitor fake;
  unsigned char octet = 0;
  fake.status = 1;
  // A status of 1 also leaves the check time alone, or the next call, at the same 2200, could not
  // force a pass.
  manager.InputReceivedRtpData(&fake, &octet, 1, 2200);
  EXPECT_TRUE(sink_.sent.empty());
  fake.status = 2;
  // The stub only triggers the pass. It was not added to the manager, so the 28 octets sent are
  // the feedback of m.
  manager.InputReceivedRtpData(&fake, &octet, 1, 2200);
  ASSERT_EQ(sink_.sent.size(), 1u);
  EXPECT_FALSE(sink_.sent[0].flag);
  EXPECT_EQ(sink_.sent[0].bytes.size(), 28u);
  EXPECT_TRUE(trace.Has("possible congested, create a RTCP RR at once"));
  // The check time moved to 2200: nothing until more than 300 ms later.
  FeedGcc(m, 10, 2400);
  // Exactly 300 ms after the last check, so still too early; 2501 is the first arrival that
  // qualifies. The packet fed to m at 2400 gives that pass something to report.
  manager.InputReceivedRtpData(&fake, &octet, 1, 2500);
  EXPECT_EQ(sink_.sent.size(), 1u);
  manager.InputReceivedRtpData(&fake, &octet, 1, 2501);
  EXPECT_EQ(sink_.sent.size(), 2u);
}

TEST_F(RtpMonitorManagerTest, ReceiverReportsWhenSwitchedOn) {
  TraceLines trace;
  CVlxRtpMonitorManager manager(&sink_, true, false);
  manager.Initialize();
  IVlxRtpMonitor* one = nullptr;
  IVlxRtpMonitor* two = nullptr;
  ASSERT_EQ(manager.AddRtpMonitor(1, &one), 0);
  ASSERT_EQ(manager.AddRtpMonitor(2, &two), 0);
  // Sequence 3 is lost; timestamps keep pace with arrivals (jitter 0).
  const struct {
    uint16_t seq;
    unsigned long now;
  } packets[] = {{1, 1000}, {2, 1030}, {4, 6000}, {5, 6001}};
  // These packets have no GCC element, yet still count for sequence numbers and jitter. The one at
  // 6000 comes exactly 5000 ms after the first and sends nothing; the one at 6001 triggers the
  // report.
  for (const auto& p : packets) {
    auto bytes = RtpPacket(96, p.seq, static_cast<uint32_t>(p.now * 90), 1, {});
    one->InputReceivedRtpData(bytes.data(), static_cast<int>(bytes.size()), p.now);
  }
  ASSERT_EQ(sink_.sent.size(), 1u);
  EXPECT_TRUE(sink_.sent[0].flag);
  // RR, one block, 8 words: fraction 51 (1 of 5) then 1 lost in 24 bits,
  // highest 5.
  EXPECT_EQ(sink_.sent[0].bytes, Hex("81 C9 00 08 | 00 01 86 A0 | 00 00 00 01 | 33 00 00 01 | 00 00 00 05 |"
                                     "00 00 00 00 | 00 00 00 00 | 00 00 00 00"));
  // The list size counts both monitors, although the second received nothing and gets no block.
  EXPECT_TRUE(trace.Has("Create a RTCP RR report receiver_id=100000, monitor_list_size=2"));
  EXPECT_TRUE(trace.Has("blk 0: ssrc_id=1,jitter=0"));
  EXPECT_TRUE(trace.Has("CreateReceiverReportPacket, pos=1, len=2048"));
}

// Packet threads feed their monitors, passes walk every monitor, and
// another thread adds and removes monitors all the while.
TEST_F(RtpMonitorManagerTest, PacketThreadsAndMonitorChurn) {
  CVlxRtpMonitorManager manager(&sink_);
  manager.Initialize();
  constexpr int kSources = 4;
  IVlxRtpMonitor* monitors[kSources] = {};
  for (int i = 0; i < kSources; ++i) ASSERT_EQ(manager.AddRtpMonitor(i + 1, &monitors[i]), 0);
  std::atomic<bool> feeding{true};
  // Only this thread touches SSRCs 100 to 107, and it feeds m before its removal, so m stays
  // valid. The feeders' monitors, 1 to 4, are not removed while they run.
  std::thread churn([&] {
    unsigned n = 0;
    while (feeding.load()) {
      IVlxRtpMonitor* m = nullptr;
      manager.AddRtpMonitor(100 + n % 8, &m);
      FeedGcc(m, static_cast<uint16_t>(n), 1000 + n);
      // Removes the monitor added five rounds earlier: round 5 removes 100, added in round 0. The
      // first five removals find nothing and their result is ignored. An SSRC is thus free again
      // when its turn to be added returns after eight rounds.
      manager.RemoveRtpMonitor(100 + (n + 3) % 8);
      ++n;
    }
  });
  std::vector<std::thread> feeders;
  for (int i = 0; i < kSources; ++i) {
    // i is copied because the loop changes it while the thread runs; the rest is shared by
    // reference, so the threads must be joined before these locals go.
    feeders.emplace_back([&, i] {
      for (int k = 0; k < 400; ++k) FeedGcc(monitors[i], static_cast<uint16_t>(k), 1000 + 10 * k);
    });
  }
  // The feeders are joined before the flag is cleared, which keeps monitors coming and going for
  // as long as packets are fed.
  for (auto& t : feeders) t.join();
  feeding = false;
  churn.join();
  // How many packets go out depends on how the threads interleave, so no exact number can be
  // expected.
  EXPECT_GT(sink_.Count(), 0u);
  for (int i = 0; i < kSources; ++i) EXPECT_GE(monitors[i]->GetSmoothedJitter(), 0);
}

}  // namespace
