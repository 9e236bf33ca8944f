// Process-wide state of the video RTP library under two threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "video/rtp/rs_fec.h"
#include "video/rtp/vlx_rtp_util.h"

namespace {

// The flag holds both threads until they exist, so their first calls overlap as closely as
// possible. Resetting before each round makes every round a first call again, since one run could
// miss a race.
TEST(VlxRtpThreads, TwoFirstCallsSeedOnce) {
  for (int round = 0; round < 50; ++round) {
    vlx_rtp_reset_random_for_testing();
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&] {
        while (!go.load()) {
        }
        EXPECT_NE(random32(), 0);
      });
    go = true;
    for (auto& th : threads) th.join();
    ASSERT_EQ(vlx_rtp_random_seeds_for_testing(), 1) << round;
  }
}

TEST(VlxRtpThreads, SessionsShareOneModelCache) {
  rs_reset_for_testing();
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  std::vector<rs_param_*> got(4, nullptr);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) {
      }
      // Each thread retains the cache before it asks for a model, and the four releases below
      // balance that; the last one empties the cache. Each writes its own slot of the result, so
      // no lock is needed.
      RsMapRetain();
      got[t] = GetRsModel(10, 12);
    });
  go = true;
  for (auto& th : threads) th.join();
  for (rs_param_* m : got) EXPECT_EQ(m, got[0]);
  EXPECT_EQ(rs_cached_models_for_testing(), 1);
  for (int t = 0; t < 4; ++t) RsMapRelease();
  EXPECT_EQ(rs_cached_models_for_testing(), 0);
}

}  // namespace
