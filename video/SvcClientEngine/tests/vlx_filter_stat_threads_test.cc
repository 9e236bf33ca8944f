/*
 * Runs one CVlxFilterStat from four threads at once and checks that no packet is lost or counted
 * twice. xUpdateStat takes the packets in, and the statistic hands its figures for a closed window
 * to SummingController::UpdateFilterInfo, which adds them up over the run. The sums are complete
 * only once the senders are joined and a late packet has closed the last window.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "video/SvcClientEngine/vlx_filter_stat.h"
#include "video/common/vlx_result.h"

namespace {

// Reports arrive under the statistic's lock, so this needs none of its own.
class SummingController : public IVlxEncodeControllerForEngine {
 public:
  int32_t UpdateFilterInfo(long, tagVlxFilterInfo* info) override {
    total += info->dwTotal;
    passed += info->dwPassed;
    ++reports;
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
  uint64_t total = 0, passed = 0;
  int reports = 0;
};

TEST(FilterStatThreads, PacketsFromSeveralThreadsAreEachCountedOnce) {
  SummingController controller;
  CVlxFilterStat* stat = CVlxFilterStat::xCreate(&controller);
  ASSERT_EQ(stat->xUpdateStat(1000, VLX_PACKET_SEND, 1, 1, false), VLX_S_OK);
  std::vector<std::thread> senders;
  // Threads 0 and 2 send while 1 and 3 drop, so half of the bytes count as passed. All four walk
  // through the same times, 1000 to 2999, so the statistic may see time step back between calls.
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([stat, t] {
      for (int i = 0; i < 2000; ++i)
        stat->xUpdateStat(1000 + static_cast<unsigned long>(i), t % 2 ? VLX_PACKET_DROP : VLX_PACKET_SEND, 10, 1,
                          false);
    });
  }
  for (std::thread& s : senders) s.join();
  // A late packet closes the last window.
  ASSERT_EQ(stat->xUpdateStat(100000, VLX_PACKET_SEND, 1, 1, false), VLX_S_OK);
  // The opening and closing packets add 1 byte each: 80,002 in total and 40,002 passed.
  EXPECT_EQ(controller.total, 1u + 4u * 2000u * 10u + 1u);
  EXPECT_EQ(controller.passed, 1u + 2u * 2000u * 10u + 1u);
  // Where the windows close depends on how the threads interleave, so only a lower bound is fixed.
  EXPECT_GE(controller.reports, 2);
  CVlxFilterStat::xDestroy(stat);
}

}  // namespace
