// The run's failures: noted from several threads at once while another
// takes them, each is taken once, and each thread's in the order noted.
#include "platform/base/run_failures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(RunFailuresTest, TakenInOrderAndForgotten) {
  platform::TakeRunFailures();  // what another test left
  platform::NoteRunFailure("the page did not load");
  platform::NoteRunFailure("the page did not answer");
  EXPECT_EQ(platform::TakeRunFailures(),
            (std::vector<std::string>{"the page did not load", "the page did not answer"}));
  EXPECT_TRUE(platform::TakeRunFailures().empty());
}

TEST(RunFailuresThreadTest, NotedFromSeveralThreadsWhileAnotherTakesThemEachIsTakenOnce) {
  platform::TakeRunFailures();
  constexpr int kNoters = 4, kEach = 2000;
  std::atomic<int> ready{0};
  std::atomic<int> noting{kNoters};
  std::vector<std::string> taken;
  // Takes while the others note, and once more after the last has noted.
  std::thread taker([&] {
    ++ready;
    for (;;) {
      const bool last = noting.load() == 0;
      for (std::string& f : platform::TakeRunFailures()) taken.push_back(std::move(f));
      if (last) return;
    }
  });
  std::vector<std::thread> noters;
  for (int t = 0; t < kNoters; ++t) {
    noters.emplace_back([&, t] {
      // All start together, once the taker runs.
      ++ready;
      while (ready.load() < kNoters + 1) {
      }
      for (int i = 0; i < kEach; ++i) platform::NoteRunFailure(std::to_string(t) + " " + std::to_string(i));
      --noting;
    });
  }
  for (std::thread& n : noters) n.join();
  taker.join();
  ASSERT_EQ(taken.size(), size_t{kNoters} * kEach);
  // Each thread's failures, once each, in the order it noted them.
  std::map<int, int> next;
  for (const std::string& f : taken) {
    const size_t space = f.find(' ');
    ASSERT_NE(space, std::string::npos) << f;
    const int t = std::stoi(f.substr(0, space)), i = std::stoi(f.substr(space + 1));
    EXPECT_EQ(i, next[t]) << "thread " << t;
    next[t] = i + 1;
  }
  for (int t = 0; t < kNoters; ++t) EXPECT_EQ(next[t], kEach) << "thread " << t;
  EXPECT_TRUE(platform::TakeRunFailures().empty());
}

}  // namespace
