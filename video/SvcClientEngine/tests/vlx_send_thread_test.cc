// The process-wide send thread on the system clock: two controllers share
// it, it paces their packets, and it ends with the last one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "video/SvcClientEngine/tests/vlx_send_control_test_support.h"

namespace {

using vlx_send_test::SendSink;

// Returns true as soon as n packets have arrived, also when they came before the call, and false
// after 20 seconds. The predicate reads sent under the sink's mutex, which the wait gives up while
// it sleeps.
bool WaitSent(SendSink& sink, size_t n) {
  std::unique_lock<std::mutex> lock(sink.mutex);
  return sink.changed.wait_for(lock, std::chrono::seconds(20), [&] { return sink.sent.size() >= n; });
}

TEST(SendThreadTest, TwoControllersShareOneThreadThatEndsWithTheLast) {
  // The sinks are declared before the controllers and so outlive them, because the send thread
  // calls into them.
  SendSink sinkA, sinkB;
  CMmVlxSendController a, b;
  a.SetSink(&sinkA);
  b.SetSink(&sinkB);
  ASSERT_EQ(a.Initalize(1638400, 5), 0);
  ASSERT_EQ(b.Initalize(1638400, 5), 0);
  EXPECT_TRUE(a.HasTimer());
  EXPECT_TRUE(CMmVlxSendController::SendThreadRunningForTesting());
  vlx_send_test::PacketSet set({{500, 0}});
  VlxFilterType t;
  a.QueueData(1000, set.data(), 1, t);
  b.QueueData(1000, set.data(), 1, t);
  EXPECT_TRUE(WaitSent(sinkA, 1));
  EXPECT_TRUE(WaitSent(sinkB, 1));
  // Stopping one controller removes its own timer but must leave the thread to the other.
  a.UnInitalize();
  EXPECT_FALSE(a.HasTimer());
  EXPECT_TRUE(CMmVlxSendController::SendThreadRunningForTesting());
  // b still paces.
  b.QueueData(1000, set.data(), 1, t);
  EXPECT_TRUE(WaitSent(sinkB, 2));
  b.UnInitalize();
  // Checked without any waiting, so the last UnInitalize has to have ended the thread by the time
  // it returns.
  EXPECT_FALSE(CMmVlxSendController::SendThreadRunningForTesting());
  // A new start makes a new thread.
  ASSERT_EQ(a.Initalize(1638400, 5), 0);
  EXPECT_TRUE(CMmVlxSendController::SendThreadRunningForTesting());
  a.UnInitalize();
  EXPECT_FALSE(CMmVlxSendController::SendThreadRunningForTesting());
}

TEST(SendThreadTest, ManyControllersStartingTogetherAllGetTicks) {
  constexpr int kN = 6;
  SendSink sinks[kN];
  CMmVlxSendController controllers[kN];
  std::vector<std::thread> starters;
  for (int i = 0; i < kN; ++i) {
    controllers[i].SetSink(&sinks[i]);
    // Six threads race to start the one shared send thread. i is captured by value because the
    // loop changes it while the threads run.
    starters.emplace_back([&controllers, i] { controllers[i].Initalize(1638400, 5); });
  }
  // Joining first makes sure each controller has been started before a packet is queued to it.
  for (auto& s : starters) s.join();
  vlx_send_test::PacketSet set({{200, 0}});
  VlxFilterType t;
  for (int i = 0; i < kN; ++i) controllers[i].QueueData(1000, set.data(), 1, t);
  for (int i = 0; i < kN; ++i) EXPECT_TRUE(WaitSent(sinks[i], 1)) << i;
  std::vector<std::thread> stoppers;
  // The stops race too, and whichever comes last must end the thread.
  for (int i = 0; i < kN; ++i) stoppers.emplace_back([&controllers, i] { controllers[i].UnInitalize(); });
  for (auto& s : stoppers) s.join();
  EXPECT_FALSE(CMmVlxSendController::SendThreadRunningForTesting());
}

}  // namespace
