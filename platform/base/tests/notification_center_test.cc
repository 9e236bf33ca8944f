/*
 * Checks that posted notifications reach observers by name, in the order they registered, and on
 * the thread that posts. Registration goes through ScopedObserver objects, whose destruction ends
 * it, so the tests control an observer by the lifetime of its handle. That includes handles
 * destroyed or created while a delivery is under way.
 */
#include "platform/base/notification_center.h"

#include <atomic>
#include <memory>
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
  // An empty name subscribes to all posts, so this one also sees \"Muted\", yet keeps its place
  // between a and b.
  ScopedObserver all(center, "", [&](const Notification& n) { log.push_back("all " + n.name); });
  ScopedObserver b(center, "Volume", [&](const Notification& n) {
    log.push_back("b " + std::to_string(n.Get<bool>("value", true)));  // wrong type: fallback
  });
  center.Post({"Volume", {{"value", 0.5}}});
  center.Post({"Muted", {{"value", true}}});
  EXPECT_EQ(log, (std::vector<std::string>{"a 0.500000", "all Volume", "b 1", "all Muted"}));
}

// An observer removed by an earlier one during a delivery is not called by
// it: its owner may be gone (freed here, which ASan would catch).
TEST(NotificationCenterTest, AnObserverRemovedDuringADeliveryIsNotCalledAgain) {
  NotificationCenter center;
  struct Owner {
    int calls = 0;
    ScopedObserver observer;
  };
  int first = 0, added = 0;
  bool adding = true;
  auto owner = std::make_unique<Owner>();
  ScopedObserver extra;
  // Registered before the owner's observer, so it runs first and destroys that observer before its
  // turn comes.
  ScopedObserver remover(center, "n", [&](const Notification&) {
    ++first;
    owner.reset();
    // The flag lets this happen in the first delivery only; otherwise the second post would
    // replace the extra observer before it was called.
    if (adding) extra = ScopedObserver(center, "n", [&](const Notification&) { ++added; });
    adding = false;
  });
  // The callback holds a plain pointer into the owner, so a call after the reset would touch freed
  // memory.
  Owner* raw = owner.get();
  owner->observer = ScopedObserver(center, "n", [raw](const Notification&) { ++raw->calls; });
  center.Post({"n", {}});
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(added, 0);  // an observer added during a delivery waits for the next post
  center.Post({"n", {}});
  EXPECT_EQ(first, 2);
  EXPECT_EQ(added, 1);
  // An empty callback is not registered, and 0 is the id that says so.
  EXPECT_EQ(center.AddObserver("n", nullptr), 0u);
}

TEST(NotificationCenterTest, PostsFromOtherThreadsDeliverOnThem) {
  NotificationCenter center;
  // Atomics, because the callback runs on four threads at once; 4 threads with 50 posts each make
  // 200.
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
