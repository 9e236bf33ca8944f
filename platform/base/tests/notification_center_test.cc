#include "platform/base/notification_center.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(NotificationCenterTest, DeliversByNameInOrderWithValues) {
  NotificationCenter center;
  std::vector<std::string> log;
  ScopedObserver a(center, "Volume", [&](const Notification& n) {
    log.push_back("a " + std::to_string(n.Get<double>("value", -1)));
  });
  ScopedObserver all(center, "", [&](const Notification& n) { log.push_back("all " + n.name); });
  ScopedObserver b(center, "Volume", [&](const Notification& n) {
    log.push_back("b " + std::to_string(n.Get<bool>("value", true)));  // wrong type: fallback
  });
  center.Post({"Volume", {{"value", 0.5}}});
  center.Post({"Muted", {{"value", true}}});
  EXPECT_EQ(log, (std::vector<std::string>{"a 0.500000", "all Volume", "b 1", "all Muted"}));
}

TEST(NotificationCenterTest, RemovalDuringDeliveryTakesEffectNextPost) {
  NotificationCenter center;
  int first = 0, second = 0;
  ScopedObserver later;
  ScopedObserver remover(center, "n", [&](const Notification&) {
    ++first;
    later.Reset();
  });
  later = ScopedObserver(center, "n", [&](const Notification&) { ++second; });
  center.Post({"n", {}});
  center.Post({"n", {}});
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(center.AddObserver("n", nullptr), 0u);
}

TEST(NotificationCenterTest, PostsFromOtherThreadsDeliverOnThem) {
  NotificationCenter center;
  std::atomic<int> seen{0};
  std::atomic<bool> off_main{false};
  const auto main_id = std::this_thread::get_id();
  ScopedObserver o(center, "tick", [&](const Notification&) {
    ++seen;
    if (std::this_thread::get_id() != main_id) off_main = true;
  });
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 50; ++k) center.Post({"tick", {}});
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(seen.load(), 200);
  EXPECT_TRUE(off_main.load());
}

}  // namespace
}  // namespace platform
