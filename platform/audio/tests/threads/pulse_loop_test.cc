// The client library's main loop of ours, with no server: descriptors,
// timers (as the library encodes them) and deferred events, and who wakes
// its poll.
#include "platform/audio/pulse_loop.h"

#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace platform::audio {
namespace {

using Clock = std::chrono::steady_clock;

// What the loop's callbacks saw, for the test thread to wait on.
struct Seen {
  std::mutex mu;
  std::condition_variable cv;
  int io = 0;
  int defers = 0;
  int timers = 0;
  int destroyed = 0;
  std::thread::id where;
  uint64_t polls_then = 0;
  Clock::time_point when{};
  void Note(int& what, PulseLoop* loop) {
    std::lock_guard lock(mu);
    ++what;
    where = std::this_thread::get_id();
    polls_then = loop->polls();
    when = Clock::now();
    cv.notify_all();
  }
  template <typename P>
  bool WaitFor(P p) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(10), p);
  }
};

struct Fixture {
  std::unique_ptr<PulseLoop> loop = std::make_unique<PulseLoop>();
  Seen seen;
  pa_defer_event* defer = nullptr;
};

class PulseLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(f_.loop->Start()); }
  Fixture f_;
};

// A timer the library sets (on the wall clock) fires once, not before
// its time and not long after, from one poll that waited for it.
TEST_F(PulseLoopTest, ALibraryTimerFiresOnceOnTimeFromOnePoll) {
  pa_context* c = nullptr;
  Clock::time_point set;
  constexpr auto kIn = std::chrono::milliseconds(40);
  uint64_t wakes = 0;
  {
    std::lock_guard lock(f_.loop->mutex());
    c = pa_context_new(f_.loop->api(), "loop-test");
    ASSERT_NE(c, nullptr);
    set = Clock::now();
    pa_context_rttime_new(
        c, pa_rtclock_now() + 40 * PA_USEC_PER_MSEC,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* p) {
          auto* f = static_cast<Fixture*>(p);
          f->seen.Note(f->seen.timers, f->loop.get());
        },
        &f_);
    wakes = f_.loop->foreign_wakes();
  }
  ASSERT_TRUE(f_.seen.WaitFor([&] { return f_.seen.timers == 1; }));
  {
    std::lock_guard lock(f_.seen.mu);
    EXPECT_GE(f_.seen.when - set, kIn);
    EXPECT_LT(f_.seen.when - set, kIn + std::chrono::milliseconds(2000));
    EXPECT_NE(f_.seen.where, std::this_thread::get_id());
    // A first poll with no timeout was woken by the new timer; then one
    // slept until it was due.
    EXPECT_LE(wakes, 1u);
    EXPECT_EQ(f_.seen.polls_then, wakes + 1);
  }
  std::lock_guard lock(f_.loop->mutex());
  EXPECT_EQ(f_.seen.timers, 1);
  pa_context_unref(c);  // frees its timer
}

// A descriptor wakes the loop by itself; what its callback enables runs
// before the next poll, and changes made on the loop's thread write no wake.
TEST_F(PulseLoopTest, ADescriptorsCallbackIsAnsweredInTheSameWake) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pa_io_event* io = nullptr;
  uint64_t wakes_before = 0, polls_before = 0;
  {
    std::lock_guard lock(f_.loop->mutex());
    pa_mainloop_api* api = f_.loop->api();
    f_.defer = api->defer_new(
        api,
        [](pa_mainloop_api* a, pa_defer_event* e, void* p) {
          auto* f = static_cast<Fixture*>(p);
          a->defer_enable(e, 0);
          f->seen.Note(f->seen.defers, f->loop.get());
        },
        &f_);
    api->defer_enable(f_.defer, 0);
    io = api->io_new(
        api, fds[0], PA_IO_EVENT_INPUT,
        [](pa_mainloop_api* a, pa_io_event* e, int fd, pa_io_event_flags_t flags, void* p) {
          auto* f = static_cast<Fixture*>(p);
          char c;
          if (flags & PA_IO_EVENT_INPUT) {
            ASSERT_EQ(read(fd, &c, 1), 1);
          }
          a->io_enable(e, PA_IO_EVENT_INPUT);
          a->defer_enable(f->defer, 1);
          f->seen.Note(f->seen.io, f->loop.get());
        },
        &f_);
  }
  // Past the wake the new events made.
  for (;;) {
    {
      std::lock_guard lock(f_.loop->mutex());
      wakes_before = f_.loop->foreign_wakes();
      polls_before = f_.loop->polls();
      if (polls_before >= wakes_before) break;
    }
    std::this_thread::yield();
  }
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  ASSERT_TRUE(f_.seen.WaitFor([&] { return f_.seen.io == 1 && f_.seen.defers == 1; }));
  {
    std::lock_guard lock(f_.seen.mu);
    EXPECT_EQ(f_.seen.polls_then, polls_before + 1);  // the defer ran in the descriptor's wake
  }
  {
    std::lock_guard lock(f_.loop->mutex());
    EXPECT_EQ(f_.loop->foreign_wakes(), wakes_before);
    f_.loop->api()->io_free(io);
    f_.loop->api()->defer_free(f_.defer);
  }
  close(fds[0]);
  close(fds[1]);
}

// The library frees its socket's event each time it turns readable and
// makes a new one after the read. Each new event is served, with only its
// own callback and state, and each freed one's destroy callback runs once.
TEST_F(PulseLoopTest, AnEventRemadeFromItsOwnCallbackKeepsBeingServed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  struct Remade {
    Fixture* f;
    int fd;
    pa_io_event* io = nullptr;
    int wrong = 0;  // callbacks that came with another event or flags
  } r{&f_, fds[0]};
  static const pa_io_event_destroy_cb_t destroyed = [](pa_mainloop_api*, pa_io_event*, void* p) {
    auto* r = static_cast<Remade*>(p);
    std::lock_guard lock(r->f->seen.mu);
    ++r->f->seen.destroyed;
    r->f->seen.cv.notify_all();
  };
  static const pa_io_event_cb_t served = [](pa_mainloop_api* a, pa_io_event* e, int fd, pa_io_event_flags_t flags,
                                            void* p) {
    auto* r = static_cast<Remade*>(p);
    if (e != r->io || fd != r->fd || flags != PA_IO_EVENT_INPUT) ++r->wrong;
    char c;
    if (read(fd, &c, 1) != 1) ++r->wrong;
    a->io_free(e);
    r->io = a->io_new(a, fd, PA_IO_EVENT_INPUT, served, r);
    a->io_set_destroy(r->io, destroyed);
    r->f->seen.Note(r->f->seen.io, r->f->loop.get());
  };
  {
    std::lock_guard lock(f_.loop->mutex());
    pa_mainloop_api* api = f_.loop->api();
    r.io = api->io_new(api, fds[0], PA_IO_EVENT_INPUT, served, &r);
    api->io_set_destroy(r.io, destroyed);
  }
  constexpr int kReads = 6;
  for (int k = 1; k <= kReads; ++k) {
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    ASSERT_TRUE(f_.seen.WaitFor([&] { return f_.seen.io == k; })) << k;
  }
  ASSERT_TRUE(f_.seen.WaitFor([&] { return f_.seen.destroyed == kReads; }));
  {
    std::lock_guard lock(f_.loop->mutex());
    EXPECT_EQ(r.wrong, 0);
    f_.loop->api()->io_free(r.io);
  }
  ASSERT_TRUE(f_.seen.WaitFor([&] { return f_.seen.destroyed == kReads + 1; }));
  std::lock_guard lock(f_.seen.mu);
  EXPECT_EQ(f_.seen.io, kReads);
  close(fds[0]);
  close(fds[1]);
}

// Another thread's changes while the loop polls wake it once, however many
// it makes under one hold of the lock; freed events' destroy callbacks run,
// and the loop's end runs those of the events left.
TEST(PulseLoopEndTest, AnotherThreadWakesThePollOnceAndDestroyCallbacksRun) {
  Fixture f;
  ASSERT_TRUE(f.loop->Start());
  auto destroyed = [](pa_mainloop_api*, pa_defer_event*, void* p) {
    auto* f = static_cast<Fixture*>(p);
    std::lock_guard lock(f->seen.mu);
    ++f->seen.destroyed;
  };
  auto ran = [](pa_mainloop_api* a, pa_defer_event* e, void* p) {
    auto* f = static_cast<Fixture*>(p);
    a->defer_enable(e, 0);
    f->seen.Note(f->seen.defers, f->loop.get());
  };
  pa_defer_event* kept = nullptr;
  {
    std::lock_guard lock(f.loop->mutex());
    pa_mainloop_api* api = f.loop->api();
    for (int i = 0; i < 3; ++i) {
      pa_defer_event* d = api->defer_new(api, ran, &f);
      api->defer_set_destroy(d, destroyed);
      if (i == 0) kept = d;
    }
  }
  ASSERT_TRUE(f.seen.WaitFor([&] { return f.seen.defers == 3; }));
  {
    std::lock_guard lock(f.loop->mutex());
    EXPECT_LE(f.loop->foreign_wakes(), 1u);
    pa_mainloop_api* api = f.loop->api();
    api->defer_free(kept);
  }
  // Freed: destroyed after the loop's next pass, which this wake makes.
  {
    std::lock_guard lock(f.loop->mutex());
    pa_defer_event* d = f.loop->api()->defer_new(f.loop->api(), ran, &f);
    f.loop->api()->defer_set_destroy(d, destroyed);
  }
  ASSERT_TRUE(f.seen.WaitFor([&] { return f.seen.destroyed == 1 && f.seen.defers == 4; }));
  f.loop.reset();
  EXPECT_EQ(f.seen.destroyed, 4);
}

}  // namespace
}  // namespace platform::audio
