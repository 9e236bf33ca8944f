/*
 * Follows pass-rate measurement through its three stages. CVlxFilterStat turns single packets into
 * window and loss reports for a controller; CVlxFilterStatistcs keeps reports in a ring and
 * derives a weighted pass rate; CVlxPassRateCalc holds an uplink and a downlink ring and combines
 * their rates into a percentage. Each stage is tested alone, with a recording controller or
 * hand-made reports in place of the stage before or after it. Times are plain arguments, so the
 * results are exact and need no waiting.
 */
#include "video/SvcClientEngine/vlx_filter_stat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

// Only UpdateFilterInfo records anything; the rest answer 0 to complete the interface. Reports are
// copied because they arrive by pointer, and ids and reports stay in step, one entry each per
// call.
class RecordingController : public IVlxEncodeControllerForEngine {
 public:
  int32_t UpdateFilterInfo(long filterId, tagVlxFilterInfo* info) override {
    ids.push_back(filterId);
    reports.push_back(*info);
    return 0;
  }
  int32_t SetFecRedunancy(float, bool, bool) override { return 0; }
  int32_t SetPaddingStat(tagPaddingStat*) override { return 0; }
  int32_t SetSourceBitrate(long) override { return 0; }
  int32_t SetEncodeUpdateParamSink(IVlxEncodeUpdateParamSink*) override { return 0; }
  int32_t SetSourceInfo(tagVideoSourceInfo*) override { return 0; }
  int32_t IsReachMaxMode(bool&) override { return 0; }
  int32_t IsReachMinMode(bool&) override { return 0; }
  int32_t GetEncodeConfiguration(tagVlxEncodeParam*) override { return 0; }
  int32_t GetMinMaxLevelBitrate(unsigned long&, unsigned long&) override { return 0; }
  int32_t UpdateStat(unsigned long, VlxFilterType, int, unsigned char, bool) override { return 0; }
  int32_t SetActualCaptureSize(video_frame_struct_&) override { return 0; }
  int32_t GetEncodedSptatial(unsigned char&, void*) override { return 0; }

  std::vector<long> ids;
  std::vector<tagVlxFilterInfo> reports;
};

// Copies each line, so the text can be searched after the sink has been detached.
class CapturingTrace : public IVlxTraceSink {
 public:
  int OnTrace(unsigned long, char* text, int) override {
    lines.emplace_back(text);
    return 0;
  }
  bool Has(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

struct Packet {
  unsigned long time;
  VlxFilterType type;
  int length;
  unsigned char priority;
  bool fec;
};

struct Report {
  uint32_t time;
  int32_t loss;
  uint32_t total;
  uint32_t passed;
};

// The size check comes first because a failed ASSERT returns from this helper, which keeps the
// indexing below in range. Reports are expected under filter 1, the number CVlxPassRateCalc files
// as uplink.
void ExpectReports(const RecordingController& c, const std::vector<Report>& want) {
  ASSERT_EQ(c.reports.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c.ids[i], 1);
    EXPECT_EQ(c.reports[i].dwTime, want[i].time);
    EXPECT_EQ(c.reports[i].nLossFlag, want[i].loss);
    EXPECT_EQ(c.reports[i].dwTotal, want[i].total);
    EXPECT_EQ(c.reports[i].dwPassed, want[i].passed);
  }
}

struct StatCase {
  const char* name;
  std::vector<Packet> packets;
  std::vector<Report> reports;
};

// In the first case the window opens at 1000 and closes with the packet at 1500, which is
// included: 100 + 200 + 50 + 5 + 10 = 365 in total, 315 without the dropped 50. The next window
// then gathers 7 + 1 = 8. Loss reports carry zero totals, yet their packets stay in the window:
// five drops of 100 give 500 at 1500. In the third case the loss at 1600 delays the overdue window
// report to 1601, with 10 + 20 + 30 = 60.
TEST(FilterStat, PacketsMakeWindowAndLossReports) {
  const StatCase cases[] = {
      {"window report at 500 ms; FEC and priority 15 never count",
       {{1000, VLX_PACKET_SEND, 100, 1, false},
        {1200, VLX_PACKET_SEND, 200, 3, false},
        {1400, VLX_PACKET_DROP, 50, 1, false},
        {1450, VLX_PACKET_SEND, 999, 1, true},
        {1460, VLX_PACKET_SEND, 999, 15, false},
        {1470, VLX_PACKET_DROP, 999, 15, false},
        {1499, VLX_PACKET_SEND, 5, 1, false},
        {1500, VLX_PACKET_SEND, 10, 1, false},
        {1999, VLX_PACKET_SEND, 7, 1, false},
        {2000, VLX_PACKET_SEND, 1, 1, false}},
       {{1500, 0, 365, 315}, {2000, 0, 8, 8}}},
      {"a dropped top-priority packet reports a loss at most every 400 ms and still counts",
       {{1000, VLX_PACKET_DROP, 100, 0, false},
        {1200, VLX_PACKET_DROP, 100, 0, false},
        {1399, VLX_PACKET_DROP, 100, 0, false},
        {1400, VLX_PACKET_DROP, 100, 0, false},
        {1500, VLX_PACKET_DROP, 100, 0, false}},
       {{1000, 1, 0, 0}, {1400, 1, 0, 0}, {1500, 0, 500, 0}}},
      {"a loss report ends the call before the window is checked",
       {{1000, VLX_PACKET_SEND, 10, 1, false}, {1600, VLX_PACKET_DROP, 20, 0, false},
        {1601, VLX_PACKET_SEND, 30, 1, false}},
       {{1600, 1, 0, 0}, {1601, 0, 60, 40}}},
      {"an idle sender reports nothing", {{1000, VLX_PACKET_SEND, 10, 1, false}}, {}},
  };
  for (const StatCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingController controller;
    CVlxFilterStat* stat = CVlxFilterStat::xCreate(&controller);
    for (const Packet& p : c.packets)
      EXPECT_EQ(stat->xUpdateStat(p.time, p.type, p.length, p.priority, p.fec), VLX_S_OK);
    ExpectReports(controller, c.reports);
    EXPECT_EQ(CVlxFilterStat::xDestroy(stat), VLX_S_OK);
    // xDestroy takes the pointer by reference and clears it.
    EXPECT_EQ(stat, nullptr);
  }
}

TEST(FilterStat, RefusesUncountedPacketsAndAMissingController) {
  RecordingController controller;
  CVlxFilterStat* stat = CVlxFilterStat::xCreate(&controller);
  EXPECT_EQ(stat->xUpdateStat(1000, VLX_PACKET_NOUSE, 10, 1, false), VLX_E_INVALIDARG);
  EXPECT_EQ(stat->xUpdateStat(1000, VLX_PACKET_SEND, 0, 1, false), VLX_E_INVALIDARG);
  EXPECT_EQ(stat->xUpdateStat(1000, VLX_PACKET_SEND, -5, 1, false), VLX_E_INVALIDARG);
  // None of them opened a window: the next packet starts it.
  EXPECT_EQ(stat->xUpdateStat(1600, VLX_PACKET_SEND, 10, 1, false), VLX_S_OK);
  // A window opened at 1000 would have been 600 ms old by 1600 and sent a report.
  EXPECT_TRUE(controller.reports.empty());
  CVlxFilterStat::xDestroy(stat);

  // Creation accepts a null controller; the error comes only with the first packet.
  CVlxFilterStat* orphan = CVlxFilterStat::xCreate(nullptr);
  EXPECT_EQ(orphan->xUpdateStat(1000, VLX_PACKET_SEND, 10, 1, false), VLX_E_POINTER);
  CVlxFilterStat::xDestroy(orphan);
  CVlxFilterStat* none = nullptr;
  EXPECT_EQ(CVlxFilterStat::xDestroy(none), VLX_S_OK);
}

// Fills the fields in declaration order, leaving the loss flag, downlink bandwidth and loss rate
// at 0.
tagVlxFilterInfo Info(uint32_t time, uint32_t total, uint32_t passed) { return {time, 0, total, passed, 0, 0}; }
void Put(CVlxFilterStatistcs& s, const tagVlxFilterInfo& info) { ASSERT_EQ(s.UpdateFilterInfo(&info), VLX_S_OK); }

TEST(FilterStatistics, ReportLayoutIsSixLittleEndianWords) {
  // Pins size, order and byte order of the fields: E8 03 00 00 reads as 1000 and 10 27 00 00 as
  // 10000. The plain memcpy holds on a little-endian host.
  const unsigned char bytes[] = {0xE8, 0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x27, 0x00, 0x00,
                                 0x88, 0x13, 0x00, 0x00, 0x00, 0x7D, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
  tagVlxFilterInfo info;
  ASSERT_EQ(sizeof(bytes), sizeof(info));
  std::memcpy(&info, bytes, sizeof(info));
  EXPECT_EQ(info.dwTime, 1000u);
  EXPECT_EQ(info.nLossFlag, 1);
  EXPECT_EQ(info.dwTotal, 10000u);
  EXPECT_EQ(info.dwPassed, 5000u);
  EXPECT_EQ(info.dwDownlinkBandwidth, 32000u);
  EXPECT_EQ(info.dwLossRate, 5u);
}

TEST(FilterStatistics, WeightsDecayFromTheNewestReport) {
  // The arguments are ring capacity, the milliseconds one report stands for, and the decay per
  // step back in time.
  CVlxFilterStatistcs s(100, 500, 0.8f);
  Put(s, Info(0, 1000, 1000));
  Put(s, Info(500, 1000, 500));
  float rate = 0;
  ASSERT_EQ(s.CalcFilterPassRate(&rate, 1000), VLX_S_OK);
  // The newest report weighs 1 and the one before it 0.8, and both sums start at 1: passed is 1 +
  // 500 + 800, total is 1 + 1000 + 800. The starting 1 keeps the division defined when the totals
  // are zero.
  EXPECT_FLOAT_EQ(rate, 1301.0f / 1801.0f);
}

TEST(FilterStatistics, TooShortAHistoryIsRefused) {
  struct Case {
    unsigned int window;
    int entries;
    int32_t answer;
  } cases[] = {{2000, 3, VLX_E_FAIL}, {2000, 4, VLX_S_OK}, {15000, 29, VLX_E_FAIL},
               {15000, 30, VLX_S_OK}, {499, 0, VLX_E_POINTER}, {0, 1, VLX_S_OK}};
  // The window needs window / 500 entries, rounded down: 2000 needs 4 and 15000 needs 30. A window
  // of 499 needs none, but an empty ring is refused with its own code.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window << " ms, " << c.entries << " entries");
    CVlxFilterStatistcs s(100, 500, 0.8f);
    for (int i = 0; i < c.entries; ++i) Put(s, Info(500u * i, 100, 50));
    // Starts at a value no case expects, to show that a refusal still writes 1.0.
    float rate = 0.25f;
    EXPECT_EQ(s.CalcFilterPassRate(&rate, c.window), c.answer);
    if (c.answer != VLX_S_OK) {
      EXPECT_EQ(rate, 1.0f);
    }
  }
}

TEST(FilterStatistics, AnEntryOutsideTheWindowEndsTheWalk) {
  // The walk goes from the newest entry backwards and stops at time 0, so the entry at 3400 is
  // never reached. Had it counted, its 1000 with nothing passed would have pulled the rate below
  // 1.
  CVlxFilterStatistcs s(10, 500, 0.8f);
  Put(s, Info(3400, 1000, 0));  // inside the window, but behind the next one
  Put(s, Info(0, 1000, 0));
  Put(s, Info(3500, 1000, 1000));
  float rate = 0;
  ASSERT_EQ(s.CalcFilterPassRate(&rate, 1000), VLX_S_OK);
  EXPECT_FLOAT_EQ(rate, 1.0f);
}

TEST(FilterStatistics, TheRingKeepsItsNewestEntries) {
  CVlxFilterStatistcs s(2, 500, 0.5f);
  Put(s, Info(0, 100, 100));
  Put(s, Info(500, 100, 0));
  // The third entry pushes out the one at time 0. What remains is 50 of 100 at weight 1 and 0 of
  // 100 at weight 0.5.
  Put(s, Info(1000, 100, 50));
  EXPECT_EQ(s.Count(), 2u);
  float rate = 0;
  ASSERT_EQ(s.CalcFilterPassRate(&rate, 5000), VLX_E_FAIL);  // 10 needed, 2 kept
  ASSERT_EQ(s.CalcFilterPassRate(&rate, 1000), VLX_S_OK);
  EXPECT_FLOAT_EQ(rate, (1.0f + 50.0f) / (1.0f + 100.0f + 50.0f));

  EXPECT_EQ(s.ResetFilterStatistcs(), VLX_S_OK);
  // A window of 0 asks for no history, so this refusal comes from the ring being empty after the
  // reset.
  EXPECT_EQ(s.CalcFilterPassRate(&rate, 0), VLX_E_POINTER);
  EXPECT_EQ(s.UpdateFilterInfo(nullptr), VLX_E_POINTER);
  EXPECT_EQ(s.CalcFilterPassRate(nullptr, 0), VLX_E_POINTER);

  // A capacity of 0 is raised to 1.
  EXPECT_EQ(CVlxFilterStatistcs(0, 500, 0.8f).Capacity(), 1u);
  EXPECT_EQ(CVlxFilterStatistcs(1, 500, 0.8f).Capacity(), 1u);
  EXPECT_EQ(CVlxFilterStatistcs(2, 500, 0.8f).Capacity(), 2u);
}

// The uplink ring takes the given size and the downlink ring half of it, rounded down, each with a
// minimum of 1: size 3 gives 3 and 1, size 0 gives 1 and 1.
TEST(PassRateCalc, SizesItsTwoRings) {
  struct Case {
    uint32_t size, up, down;
  } cases[] = {{100, 100, 50}, {3, 3, 1}, {4, 4, 2}, {1, 1, 1}, {0, 1, 1}};
  for (const Case& c : cases) {
    CVlxPassRateCalc calc(c.size);
    EXPECT_EQ(calc.Uplink().Capacity(), c.up) << c.size;
    EXPECT_EQ(calc.Downlink().Capacity(), c.down) << c.size;
  }
}

TEST(PassRateCalc, RoutesReportsByFilter) {
  CapturingTrace trace;
  CVlxTrace::instance()->SetExternalSink(&trace);
  CVlxPassRateCalc calc(100);
  tagVlxFilterInfo info = Info(0, 10, 10);
  EXPECT_EQ(calc.UpdateFilterInfo(1, &info), VLX_S_OK);
  EXPECT_EQ(calc.UpdateFilterInfo(0, &info), VLX_S_OK);
  EXPECT_EQ(calc.UpdateFilterInfo(0, &info), VLX_S_OK);
  // An unknown filter is answered with 1 and traced, and neither ring grows, as the counts below
  // show.
  EXPECT_EQ(calc.UpdateFilterInfo(2, &info), 1);
  EXPECT_EQ(calc.UpdateFilterInfo(1, nullptr), VLX_E_INVALIDARG);
  // The trace object is shared by the process while the sink lives on this stack, so it is
  // detached before the test ends.
  CVlxTrace::instance()->SetExternalSink(nullptr);
  EXPECT_EQ(calc.Uplink().Count(), 1u);
  EXPECT_EQ(calc.Downlink().Count(), 2u);
  EXPECT_TRUE(trace.Has("[Encode Control] CVlxPassRateCalc::UpdateFilterInfo(), SourceType = 1, error filter ID"));
  EXPECT_EQ(calc.ResetRassRateCalc(), VLX_S_OK);
  EXPECT_EQ(calc.Uplink().Count(), 0u);
  EXPECT_EQ(calc.Downlink().Count(), 0u);
}

// The 1 added to both sums explains the odd totals: 199000 of 199999 becomes 199001 / 200000 =
// 0.995005, shown as 100 percent. Only source type 0 multiplies in the downlink, here 1.0 times
// 100 / 200 = 50 percent. The two empty rings differ: without downlink reports the factor is 1.0,
// without uplink reports the call fails.
TEST(PassRateCalc, CombinesUplinkAndPeerDownlink) {
  struct Case {
    const char* name;
    int sourceType;
    std::vector<tagVlxFilterInfo> up, down;
    unsigned int window;
    int32_t answer;
    int percent;
  } cases[] = {
      {"0.995005 rounds up", 1, {Info(0, 199999, 199000)}, {}, 0, VLX_S_OK, 100},
      {"0.994 rounds down", 1, {Info(0, 199999, 198799)}, {}, 0, VLX_S_OK, 99},
      {"more passed than sent is capped", 1, {Info(0, 100, 400)}, {}, 0, VLX_S_OK, 100},
      {"nothing passed", 1, {Info(0, 1000000, 0)}, {}, 0, VLX_S_OK, 0},
      {"peer-to-peer multiplies the downlink", 0, {Info(0, 99, 99)}, {Info(0, 199, 99)}, 0, VLX_S_OK, 50},
      {"an empty downlink counts as 1.0", 0, {Info(0, 199, 99)}, {}, 0, VLX_S_OK, 50},
      {"too short a downlink history fails", 0, {Info(0, 9, 9), Info(500, 9, 9), Info(1000, 9, 9), Info(1500, 9, 9)},
       {Info(0, 99, 99)}, 2000, VLX_E_FAIL, -1},
      {"a meeting ignores the downlink", 1, {Info(0, 99, 99)}, {Info(0, 199, 99)}, 0, VLX_S_OK, 100},
      {"a shared source ignores the downlink", 2, {Info(0, 99, 99)}, {Info(0, 199, 99)}, 0, VLX_S_OK, 100},
      {"an empty uplink fails", 0, {}, {Info(0, 99, 99)}, 0, VLX_E_POINTER, -1},
      {"too short an uplink history fails", 1, {Info(0, 99, 99)}, {}, 2000, VLX_E_FAIL, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVlxPassRateCalc calc(100);
    calc.SetSourceType(c.sourceType);
    for (const tagVlxFilterInfo& i : c.up) calc.UpdateFilterInfo(1, &i);
    for (const tagVlxFilterInfo& i : c.down) calc.UpdateFilterInfo(0, &i);
    // Stays at -1 in the failing cases, since a failure leaves the output unwritten.
    int percent = -1;
    EXPECT_EQ(calc.CalcDataPassRate(&percent, c.window), c.answer);
    EXPECT_EQ(percent, c.percent);
  }
  CVlxPassRateCalc calc(100);
  EXPECT_EQ(calc.CalcDataPassRate(nullptr, 0), 1);
}

}  // namespace
