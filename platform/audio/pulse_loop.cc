/*
 * Implements libpulse's pa_mainloop_api over poll(): the static functions record what the library
 * asks for in three lists of events, and Run() waits on them and calls back. A pass dispatches
 * descriptors, then timers, then deferred events, then sweeps out what was freed. mu_ guards the
 * lists and flags; Run() holds it during callbacks and lets go of it for the poll, which is when
 * other threads get their turn. Freeing just marks an event dead, so its memory stays valid while
 * Run() is still walking the lists.
 */
#include "platform/audio/pulse_loop.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <iterator>
#include <system_error>
#include <type_traits>

namespace platform::audio {

// The library holds this as an opaque pa_io_event*, so its address must stay fixed while the list
// grows; hence the unique_ptrs. IoNew fills the fields by position, so their order matters.
struct PulseLoop::Io {
  PulseLoop* loop;
  int fd;
  pa_io_event_flags_t events;
  pa_io_event_cb_t cb;
  void* userdata;
  pa_io_event_destroy_cb_t destroy = nullptr;
  bool dead = false;
};

struct PulseLoop::Timer {
  PulseLoop* loop;
  bool enabled = false;
  uint64_t due_us = 0;  // on the monotonic clock
  struct timeval tv {};  // as the library gave it, handed back when it fires
  pa_time_event_cb_t cb;
  void* userdata;
  pa_time_event_destroy_cb_t destroy = nullptr;
  bool dead = false;
};

// Unlike a timer it stays enabled after it ran: it runs on each pass, and keeps the poll from
// blocking, until it is disabled or freed.
struct PulseLoop::Defer {
  PulseLoop* loop;
  bool enabled = true;
  pa_defer_event_cb_t cb;
  void* userdata;
  pa_defer_event_destroy_cb_t destroy = nullptr;
  bool dead = false;
};

namespace {

// The library hands a loop not its own times on the wall clock; they are
// kept on the monotonic one.
uint64_t NowUs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// Carries the distance from now over to the other clock, so that a later step of the wall clock
// does not move the timer. With the wall clock at 1000.0 s, the monotonic one at 50.0 s and tv at
// 1000.5 s, the result is 50500000. A time too far back would turn negative and wrap to a huge
// value; the clamp to 0 makes it due at once.
uint64_t MonotonicUs(const struct timeval& tv) {
  const int64_t wall = static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
  const int64_t ahead = wall - static_cast<int64_t>(NowUs(CLOCK_REALTIME));
  const int64_t now = static_cast<int64_t>(NowUs(CLOCK_MONOTONIC));
  return static_cast<uint64_t>(std::max<int64_t>(0, now + ahead));
}

// Hangup and error need no bit here: poll() reports them unasked.
short PollEvents(pa_io_event_flags_t f) {
  return static_cast<short>(((f & PA_IO_EVENT_INPUT) ? POLLIN : 0) | ((f & PA_IO_EVENT_OUTPUT) ? POLLOUT : 0));
}

pa_io_event_flags_t IoFlags(short revents) {
  unsigned f = 0;
  if (revents & POLLIN) f |= PA_IO_EVENT_INPUT;
  if (revents & POLLOUT) f |= PA_IO_EVENT_OUTPUT;
  if (revents & POLLHUP) f |= PA_IO_EVENT_HANGUP;
  if (revents & (POLLERR | POLLNVAL)) f |= PA_IO_EVENT_ERROR;
  return static_cast<pa_io_event_flags_t>(f);
}

}  // namespace

PulseLoop::PulseLoop() {
  api_.userdata = this;
  api_.io_new = IoNew;
  api_.io_enable = IoEnable;
  api_.io_free = IoFree;
  api_.io_set_destroy = IoSetDestroy;
  api_.time_new = TimeNew;
  api_.time_restart = TimeRestart;
  api_.time_free = TimeFree;
  api_.time_set_destroy = TimeSetDestroy;
  api_.defer_new = DeferNew;
  api_.defer_enable = DeferEnable;
  api_.defer_free = DeferFree;
  api_.defer_set_destroy = DeferSetDestroy;
  api_.quit = Quit;
}

PulseLoop::~PulseLoop() {
  if (thread_.joinable()) {
    {
      // Without the wake a loop with nothing due would sleep on, and join() would not return.
      std::lock_guard lock(mu_);
      quit_ = true;
      Changed(false);
    }
    thread_.join();
  }
  // What the library did not free goes now, as its loop would let it go.
  auto ios = std::move(ios_);
  // All three lists are moved out before any destroy callback runs, so that a callback adding an
  // event does not grow the list being walked.
  auto timers = std::move(timers_);
  auto defers = std::move(defers_);
  for (auto& e : ios)
    if (e->destroy) e->destroy(&api_, reinterpret_cast<pa_io_event*>(e.get()), e->userdata);
  for (auto& e : timers)
    if (e->destroy) e->destroy(&api_, reinterpret_cast<pa_time_event*>(e.get()), e->userdata);
  for (auto& e : defers)
    if (e->destroy) e->destroy(&api_, reinterpret_cast<pa_defer_event*>(e.get()), e->userdata);
  if (wake_fd_ >= 0) close(wake_fd_);
}

bool PulseLoop::Start() {
  if (thread_.joinable()) return true;
  if (wake_fd_ < 0) wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) return false;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  pthread_setname_np(thread_.native_handle(), "sound-io");
  return true;
}

// Makes an edit count before the next wait. Between polls the flag is enough, as Run() works out
// its set and timeout before it polls again. During a poll the eventfd ends the wait, and
// wake_pending_ folds later edits into that one write: three restarted timers cost one wake.
void PulseLoop::Changed(bool descriptors) {
  if (descriptors) rebuild_ = true;
  // Only another thread can hold the lock while the loop polls.
  if (!polling_ || wake_pending_) return;
  wake_pending_ = true;
  foreign_wakes_.fetch_add(1, std::memory_order_relaxed);
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wake_fd_, &one, sizeof one);
}

// 0 when a deferred event is enabled or a timer is due, -1 (no limit) when nothing is armed. A
// timer 1500 us away gives 2.
int PulseLoop::TimeoutMs() const {
  for (const auto& d : defers_)
    if (d->enabled && !d->dead) return 0;
  uint64_t due = UINT64_MAX;
  for (const auto& t : timers_)
    if (t->enabled && !t->dead) due = std::min(due, t->due_us);
  if (due == UINT64_MAX) return -1;
  const uint64_t now = NowUs(CLOCK_MONOTONIC);
  if (due <= now) return 0;
  // Rounded up: a timer is never dispatched before it is due.
  const uint64_t ms = (due - now + 999) / 1000;
  // The cap keeps the value within an int; a timer further off costs an early wake, after which
  // the rest is worked out anew.
  return static_cast<int>(std::min<uint64_t>(ms, 1u << 30));
}

void PulseLoop::Run() {
  std::vector<pollfd> fds;
  std::vector<Io*> owners;  // fds[i + 1]'s event
  std::unique_lock lock(mu_);
  while (!quit_) {
    if (rebuild_) {
      fds.assign(1, pollfd{wake_fd_, POLLIN, 0});
      owners.clear();
      for (const auto& e : ios_) {
        if (e->dead) continue;
        fds.push_back({e->fd, PollEvents(e->events), 0});
        owners.push_back(e.get());
      }
      rebuild_ = false;
    }
    const int timeout = TimeoutMs();
    polling_ = true;
    lock.unlock();
    const int n = poll(fds.data(), fds.size(), timeout);
    lock.lock();
    polling_ = false;
    polls_.fetch_add(1, std::memory_order_relaxed);
    if (quit_) break;
    if (n > 0) {
      if (fds[0].revents & POLLIN) {
        uint64_t count;
        [[maybe_unused]] ssize_t r = read(wake_fd_, &count, sizeof count);
        // From here an edit during a poll must write again. If the write came just after poll()
        // timed out, the flag stays set, and the next poll returns at once to read it.
        wake_pending_ = false;
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        Io* e = owners[i - 1];
        // Another thread may have freed the event during the poll, or an earlier callback in this
        // pass; its callback must not run then.
        if (!fds[i].revents || e->dead) continue;
        e->cb(&api_, reinterpret_cast<pa_io_event*>(e), e->fd, IoFlags(fds[i].revents), e->userdata);
      }
    }
    // By index: a callback may add events.
    const uint64_t now = NowUs(CLOCK_MONOTONIC);
    for (size_t i = 0; i < timers_.size(); ++i) {
      Timer* t = timers_[i].get();
      if (!t->enabled || t->dead || t->due_us > now) continue;
      // Disarmed first, so that a TimeRestart from the callback lasts.
      t->enabled = false;
      t->cb(&api_, reinterpret_cast<pa_time_event*>(t), &t->tv, t->userdata);
    }
    // After the descriptors, so that what their callbacks queued (an answer
    // to the server) goes out before the next poll.
    for (size_t i = 0; i < defers_.size(); ++i) {
      Defer* d = defers_[i].get();
      if (d->enabled && !d->dead) d->cb(&api_, reinterpret_cast<pa_defer_event*>(d), d->userdata);
    }
    // Swept last, when this pass is done with the events. owners may still name a swept one, but
    // IoFree also asked for a rebuild, which refills it before its next use.
    if (dead_) {
      dead_ = false;
      Sweep(ios_, [](Io* e) { return reinterpret_cast<pa_io_event*>(e); });
      Sweep(timers_, [](Timer* e) { return reinterpret_cast<pa_time_event*>(e); });
      Sweep(defers_, [](Defer* e) { return reinterpret_cast<pa_defer_event*>(e); });
    }
  }
}

template <typename List, typename Cast>
void PulseLoop::Sweep(List& list, Cast cast) {
  // Taken out first, in order: a destroy callback may add or free events.
  List gone;
  auto kept = list.begin();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->dead) {
      gone.push_back(std::move(*it));
    } else {
      if (kept != it) *kept = std::move(*it);
      ++kept;
    }
  }
  list.erase(kept, list.end());
  for (auto& e : gone) {
    if (e->destroy) e->destroy(&api_, cast(e.get()), e->userdata);
    if constexpr (std::is_same_v<typename List::value_type, std::unique_ptr<Io>>) {
      // Set aside after its destroy callback, so that an IoNew from within that callback cannot be
      // given the same object.
      if (spare_ios_.size() < kSpareIos) spare_ios_.push_back(std::move(e));
    }
  }
}

pa_io_event* PulseLoop::IoNew(pa_mainloop_api* a, int fd, pa_io_event_flags_t events, pa_io_event_cb_t cb,
                              void* userdata) {
  auto* loop = static_cast<PulseLoop*>(a->userdata);
  // A reused Io is overwritten as a whole, which also clears dead and the old destroy callback.
  if (loop->spare_ios_.empty()) {
    loop->ios_.push_back(std::make_unique<Io>(Io{loop, fd, events, cb, userdata}));
  } else {
    *loop->spare_ios_.back() = Io{loop, fd, events, cb, userdata};
    loop->ios_.push_back(std::move(loop->spare_ios_.back()));
    loop->spare_ios_.pop_back();
  }
  loop->Changed(true);
  return reinterpret_cast<pa_io_event*>(loop->ios_.back().get());
}

void PulseLoop::IoEnable(pa_io_event* ev, pa_io_event_flags_t events) {
  auto* e = reinterpret_cast<Io*>(ev);
  if (e->events == events) return;
  e->events = events;
  e->loop->Changed(true);
}

void PulseLoop::IoFree(pa_io_event* ev) {
  auto* e = reinterpret_cast<Io*>(ev);
  e->dead = true;
  e->loop->dead_ = true;
  // A poll under way still watches the descriptor and must be woken to let go of it.
  e->loop->Changed(true);
}

void PulseLoop::IoSetDestroy(pa_io_event* ev, pa_io_event_destroy_cb_t cb) { reinterpret_cast<Io*>(ev)->destroy = cb; }

pa_time_event* PulseLoop::TimeNew(pa_mainloop_api* a, const struct timeval* tv, pa_time_event_cb_t cb,
                                  void* userdata) {
  auto* loop = static_cast<PulseLoop*>(a->userdata);
  loop->timers_.push_back(std::make_unique<Timer>());
  Timer* t = loop->timers_.back().get();
  t->loop = loop;
  t->cb = cb;
  t->userdata = userdata;
  TimeRestart(reinterpret_cast<pa_time_event*>(t), tv);
  return reinterpret_cast<pa_time_event*>(t);
}

// A null tv disarms the timer. A poll under way has its timeout fixed, so without the wake an
// earlier due time would be noticed late.
void PulseLoop::TimeRestart(pa_time_event* ev, const struct timeval* tv) {
  auto* t = reinterpret_cast<Timer*>(ev);
  t->enabled = tv != nullptr;
  if (tv) {
    t->tv = *tv;
    t->due_us = MonotonicUs(*tv);
  }
  t->loop->Changed(false);
}

// Needs no wake: at worst the poll returns when the timer would have fired, and the sweep takes it
// then.
void PulseLoop::TimeFree(pa_time_event* ev) {
  auto* t = reinterpret_cast<Timer*>(ev);
  t->dead = true;
  t->loop->dead_ = true;
}

void PulseLoop::TimeSetDestroy(pa_time_event* ev, pa_time_event_destroy_cb_t cb) {
  reinterpret_cast<Timer*>(ev)->destroy = cb;
}

pa_defer_event* PulseLoop::DeferNew(pa_mainloop_api* a, pa_defer_event_cb_t cb, void* userdata) {
  auto* loop = static_cast<PulseLoop*>(a->userdata);
  loop->defers_.push_back(std::make_unique<Defer>());
  Defer* d = loop->defers_.back().get();
  d->loop = loop;
  d->cb = cb;
  d->userdata = userdata;
  loop->Changed(false);
  return reinterpret_cast<pa_defer_event*>(d);
}

void PulseLoop::DeferEnable(pa_defer_event* ev, int b) {
  auto* d = reinterpret_cast<Defer*>(ev);
  d->enabled = b != 0;
  if (d->enabled) d->loop->Changed(false);
}

void PulseLoop::DeferFree(pa_defer_event* ev) {
  auto* d = reinterpret_cast<Defer*>(ev);
  d->dead = true;
  d->loop->dead_ = true;
}

void PulseLoop::DeferSetDestroy(pa_defer_event* ev, pa_defer_event_destroy_cb_t cb) {
  reinterpret_cast<Defer*>(ev)->destroy = cb;
}

void PulseLoop::Quit(pa_mainloop_api* a, int) {
  auto* loop = static_cast<PulseLoop*>(a->userdata);
  loop->quit_ = true;
  loop->Changed(false);
}

}  // namespace platform::audio
