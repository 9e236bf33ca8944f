#include "video/SvcClientEngine/vlx_performance_auditor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/vlx_host_facts.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

using namespace std::chrono_literals;

// Each tick reading advances the counters by 100 ticks of which the next
// planned usage is busy (split between user and system; nice never counts).
class TickFacts : public IVlxHostFacts {
 public:
  int Architecture(int&) override { return 1; }
  int CpuCores(unsigned int&, unsigned int&) override { return 1; }
  int CpuFrequencyMhz(unsigned int&) override { return 1; }
  int MemoryKb(unsigned int& t, unsigned int& f) override {
    t = 8000000;
    f = 2000000;
    return 0;
  }
  int GpuDevice(uint32_t&, uint32_t&, std::string&) override { return 1; }
  int CpuTicks(uint32_t& u, uint32_t& s, uint32_t& i, uint32_t& n) override {
    if (fail) return 1;
    if (!plan.empty()) {
      const uint32_t busy = plan.front();
      plan.pop_front();
      user += busy / 2;
      system += busy - busy / 2;
      idle += 100 - busy;
      nice += 1000;
    }
    u = user;
    s = system;
    i = idle;
    n = nice;
    return 0;
  }
  void Plan(uint32_t usage, int times = 1) {
    for (int k = 0; k < times; ++k) plan.push_back(usage);
  }
  std::deque<uint32_t> plan;
  bool fail = false;
  uint32_t user = 0xFFFFFF00u, system = 50, idle = 7, nice = 0;  // user wraps soon
};

class RecordingSink : public IVlxPerformanceAuditorSink {
 public:
  void OnPerformanceAlert(int usage, int reserved, int light) override {
    alerts.emplace_back(usage, reserved, light);
  }
  void OnPerformanceStatistics(const VlxCpuUsageRecord* cpu, const VlxMemoryUsageRecord* memory) override {
    cpus.push_back(*cpu);
    memories.push_back(*memory);
  }
  std::vector<std::tuple<int, int, int>> alerts;
  std::vector<VlxCpuUsageRecord> cpus;
  std::vector<VlxMemoryUsageRecord> memories;
};

class PerformanceAuditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    VlxSetHostFactsForTesting(&facts_);
    VlxResetPerformanceAuditForTesting();
  }
  void TearDown() override {
    VlxResetPerformanceAuditForTesting();
    VlxSetHostFactsForTesting(nullptr);
    platform::RunLoop::ResetForTesting();
  }
  // A started auditor whose baseline has been taken.
  Dynamic_performance_audit_Mac* Started() {
    ASSERT_RESULT(CreatePerformanceAuditor(&auditor_));
    a_ = static_cast<Dynamic_performance_audit_Mac*>(auditor_);
    a_->SetPerformanceAuditorSink(&sink_);
    a_->start_audit();
    platform::RunLoop::Current().RunUntilIdle();
    return a_;
  }
  void ASSERT_RESULT(int32_t rv) { ASSERT_EQ(rv, VLX_S_OK); }
  void Samples(uint32_t usage, int times) {
    facts_.Plan(usage, times);
    for (int k = 0; k < times; ++k) platform::RunLoop::Current().RunFor(1s);
  }
  void End() {
    if (auditor_ != nullptr) auditor_->Release();
    auditor_ = nullptr;
  }

  platform::ManualClock clock_;
  TickFacts facts_;
  RecordingSink sink_;
  IVlxPerformanceAuditor* auditor_ = nullptr;
  Dynamic_performance_audit_Mac* a_ = nullptr;
};

TEST_F(PerformanceAuditorTest, TheFirstFiringOnlyTakesTheBaseline) {
  facts_.Plan(10);
  Dynamic_performance_audit_Mac* a = Started();
  EXPECT_TRUE(sink_.cpus.empty());
  EXPECT_TRUE(sink_.alerts.empty());
  Samples(37, 1);
  ASSERT_EQ(sink_.cpus.size(), 1u);
  EXPECT_EQ(sink_.cpus[0].v[0], 37u);
  EXPECT_EQ(a->LastUsage(), 37u);
  ASSERT_EQ(sink_.memories.size(), 1u);
  EXPECT_EQ(sink_.memories[0].v[0], 8000000u);
  EXPECT_EQ(sink_.memories[0].v[1], 6000000u);
  EXPECT_EQ(sink_.memories[0].v[2], 75u);
  // Another second without a due sample sends nothing more.
  platform::RunLoop::Current().RunFor(500ms);
  EXPECT_EQ(sink_.cpus.size(), 1u);
  End();
}

TEST_F(PerformanceAuditorTest, TwentyHighAveragesSendOneRedAlert) {
  facts_.Plan(0);
  Dynamic_performance_audit_Mac* a = Started();
  Samples(95, 19);
  EXPECT_TRUE(sink_.alerts.empty());
  EXPECT_EQ(a->AlertLight(), 2);
  Samples(95, 1);
  ASSERT_EQ(sink_.alerts.size(), 1u);
  EXPECT_EQ(sink_.alerts[0], std::make_tuple(95, 0, 3));
  Samples(95, 19);
  EXPECT_EQ(sink_.alerts.size(), 1u);
  Samples(95, 1);
  EXPECT_EQ(sink_.alerts.size(), 2u);
  End();
}

TEST_F(PerformanceAuditorTest, AMiddleAverageResetsTheCount) {
  facts_.Plan(0);
  Dynamic_performance_audit_Mac* a = Started();
  Samples(95, 20);
  ASSERT_EQ(sink_.alerts.size(), 1u);
  Samples(95, 10);
  Samples(44, 1);  // (95 + 44) / 2 + 0.5 = 70
  EXPECT_EQ(a->AverageUsage(), 70u);
  EXPECT_EQ(a->AlertLight(), 2);
  EXPECT_EQ(sink_.alerts.size(), 1u);
  Samples(100, 1);  // 85, still the middle band
  Samples(100, 19);  // 93, 97, 99, 100, ...: nineteen high averages
  EXPECT_EQ(sink_.alerts.size(), 1u);
  Samples(100, 1);
  ASSERT_EQ(sink_.alerts.size(), 2u);
  EXPECT_EQ(sink_.alerts[1], std::make_tuple(100, 0, 3));
  End();
}

TEST_F(PerformanceAuditorTest, LowAveragesSendAGreenAlert) {
  facts_.Plan(0);
  Started();
  Samples(20, 20);
  ASSERT_EQ(sink_.alerts.size(), 1u);
  EXPECT_EQ(sink_.alerts[0], std::make_tuple(20, 0, 1));
  End();
}

TEST_F(PerformanceAuditorTest, AveragesRoundHalvesUp) {
  struct Case {
    uint32_t first, second, average;
  } cases[] = {{40, 51, 46}, {40, 50, 45}, {0, 1, 1}, {99, 100, 100}};
  for (const Case& c : cases) {
    VlxResetPerformanceAuditForTesting();
    facts_.Plan(0);
    Dynamic_performance_audit_Mac* a = Started();
    Samples(c.first, 1);
    EXPECT_EQ(a->AverageUsage(), c.first);
    Samples(c.second, 1);
    EXPECT_EQ(a->AverageUsage(), c.average) << c.first << " then " << c.second;
    End();
  }
}

TEST_F(PerformanceAuditorTest, TopLevelIsOfferedOnlyBelowThirtyPercent) {
  struct Case {
    uint32_t usage;
    int mode;
    bool sent;
  } cases[] = {{30, 2, false}, {29, 2, true}, {30, 1, false}, {80, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.usage << " mode " << c.mode);
    VlxResetPerformanceAuditForTesting();
    sink_.alerts.clear();
    facts_.Plan(0);
    Dynamic_performance_audit_Mac* a = Started();
    Samples(c.usage, 1);
    a->SetAuditMode(c.mode);
    a->TryEncodingTopLevel(false);
    EXPECT_TRUE(sink_.alerts.empty());
    a->TryEncodingTopLevel(true);
    if (c.sent) {
      ASSERT_EQ(sink_.alerts.size(), 1u);
      EXPECT_EQ(sink_.alerts[0], std::make_tuple(c.mode == 0 ? 0 : static_cast<int>(c.usage), 0, 0));
      EXPECT_EQ(a->AlertLight(), 0);
    } else {
      EXPECT_TRUE(sink_.alerts.empty());
      EXPECT_EQ(a->AlertLight(), 2);
    }
    End();
  }
}

TEST_F(PerformanceAuditorTest, IntervalClampsAndModesAboveTwoAreRefused) {
  Dynamic_performance_audit_Mac a;
  EXPECT_EQ(a.SetAuditInterval(0), 1);
  EXPECT_EQ(a.SetAuditInterval(100), 0);
  EXPECT_EQ(a.Interval(), 300.0);
  EXPECT_EQ(a.SetAuditInterval(9000), 0);
  EXPECT_EQ(a.Interval(), 5000.0);
  EXPECT_EQ(a.SetAuditInterval(0), 5000);
  EXPECT_EQ(a.SetAuditInterval(5000), 5000);
  a.start_audit();
  EXPECT_EQ(a.SetAuditInterval(400), 400);
  a.stop_audit();

  EXPECT_EQ(a.SetAuditMode(3), 2);
  EXPECT_EQ(a.SetAuditMode(-1), 2);
  EXPECT_EQ(a.SetAuditMode(1), 1);
  EXPECT_EQ(a.SetAuditMode(3), 1);
  EXPECT_EQ(a.SetAuditMode(0), 0);
  EXPECT_EQ(a.Init(), 1);
  EXPECT_EQ(a.SetMonitorThreadID(7), 0);
}

TEST_F(PerformanceAuditorTest, ModeOneAlertsWithTheLastUsage) {
  facts_.Plan(0);
  Dynamic_performance_audit_Mac* a = Started();
  a->SetAuditMode(1);
  Samples(100, 19);
  Samples(96, 1);  // average (100 + 96) / 2 + 0.5 = 98
  ASSERT_EQ(sink_.alerts.size(), 1u);
  EXPECT_EQ(sink_.alerts[0], std::make_tuple(96, 0, 3));
  End();
}

TEST_F(PerformanceAuditorTest, StoppingEndsTheSamplesAndAFailedReadingKeepsTheLastUsage) {
  facts_.Plan(0);
  Dynamic_performance_audit_Mac* a = Started();
  Samples(50, 1);
  a->stop_audit();
  platform::RunLoop::Current().RunFor(5s);
  EXPECT_EQ(sink_.cpus.size(), 1u);
  // Restarting takes no new baseline: the first sample covers the pause.
  facts_.Plan(70);
  a->start_audit();
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink_.cpus.size(), 2u);
  EXPECT_EQ(a->LastUsage(), 70u);
  facts_.fail = true;
  platform::RunLoop::Current().RunFor(1s);
  EXPECT_EQ(a->LastUsage(), 70u);
  EXPECT_EQ(sink_.cpus.size(), 3u);
  End();
}

TEST_F(PerformanceAuditorTest, OnlyTheFirstAuditorIsServed) {
  facts_.Plan(0);
  Started();
  Dynamic_performance_audit_Mac* second = new Dynamic_performance_audit_Mac();
  RecordingSink other;
  second->SetPerformanceAuditorSink(&other);
  second->start_audit();
  // Either timer samples the first auditor.
  Samples(40, 4);
  EXPECT_TRUE(other.cpus.empty());
  EXPECT_GE(sink_.cpus.size(), 2u);
  second->AddRef();
  second->Release();  // destroying any auditor clears the served one
  const size_t before = sink_.cpus.size();
  Samples(40, 2);
  EXPECT_EQ(sink_.cpus.size(), before);
  End();
}

TEST(PerformanceAuditorFactory, RefusesANullOut) {
  EXPECT_EQ(CreatePerformanceAuditor(nullptr), VLX_E_INVALIDARG);
}

}  // namespace
