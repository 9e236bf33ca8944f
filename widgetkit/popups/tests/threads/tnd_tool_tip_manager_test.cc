/*
 * Eight threads wait on one flag, then ask for the shared tip manager together; in each of twenty
 * rounds, begun by a reset, they must all get the same address, which a later call on the test's
 * own thread returns too.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "widgetkit/popups/tnd_toolbar_tip_view.h"

namespace {

TEST(SharedToolTipManagerTest, ThreadsAskingAtOnceGetOneManager) {
  for (int round = 0; round < 20; ++round) {
    TndToolTipManager::ResetSharedManagerForTesting();
    std::atomic<bool> go{false};
    std::vector<TndToolTipManager*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
      threads.emplace_back([&, i] {
        while (!go.load()) {
        }
        seen[i] = &TndToolTipManager::sharedManager();
      });
    go = true;
    for (auto& t : threads) t.join();
    for (TndToolTipManager* m : seen) EXPECT_EQ(m, seen[0]);
    EXPECT_EQ(&TndToolTipManager::sharedManager(), seen[0]);
  }
  TndToolTipManager::ResetSharedManagerForTesting();
}

}  // namespace
