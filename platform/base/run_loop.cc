#include "platform/base/run_loop.h"

#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {
std::atomic<ClockMoveHook> g_clock_move_hook{nullptr};
}  // namespace

void SetClockMoveHook(ClockMoveHook hook) { g_clock_move_hook.store(hook, std::memory_order_release); }

void ManualClock::Moved() const {
  if (ClockMoveHook hook = g_clock_move_hook.load(std::memory_order_acquire)) hook(*this);
}

namespace {

constexpr Duration kNever = Duration::max();
constexpr Duration kNoLimit{-1};
// The longest move of a manual clock before which a Run may leave its fds
// unlooked at (a few audio and document ticks).
constexpr Duration kLongestSparedLeap = std::chrono::milliseconds(20);

Duration SatAdd(Duration a, Duration b) {
  if (b > Duration::zero() && a > kNever - b) return kNever;
  if (b < Duration::zero() && a < Duration::min() - b) return Duration::min();
  return a + b;
}

bool Matches(RunLoopMode source, RunLoopMode run) {
  return source == RunLoopMode::kCommon || source == run;
}

class PollWaiter final : public RunLoopWaiter {
 public:
  int Wait(std::span<pollfd> fds, Duration timeout) override {
    timespec ts{};
    timespec* limit = nullptr;
    if (timeout >= Duration::zero()) {
      auto secs = std::chrono::duration_cast<std::chrono::seconds>(timeout);
      ts.tv_sec = static_cast<time_t>(secs.count());
      ts.tv_nsec = static_cast<long>((timeout - secs).count());
      limit = &ts;
    }
    int n = ppoll(fds.data(), fds.size(), limit, nullptr);
    return n < 0 ? 0 : n;  // EINTR and the like: the loop just goes round again
  }
};

// Stateless, so one serves every loop. Never destroyed: a thread's loop
// that runs on while the process exits still waits in it.
PollWaiter& g_poll_waiter = *new PollWaiter;

struct Timer {
  Duration fire{};      // meaningful while scheduled
  Duration interval{};  // > 0: repeating
  // Shared so a callback that cancels its own timer keeps running safely.
  std::shared_ptr<std::function<void()>> fn;
  RunLoopMode mode{};
  bool scheduled = false;
  Duration leeway{};  // how early it may fire on a wake that comes anyway
};

struct Source {
  int fd = -1;
  int events = 0;
  std::shared_ptr<std::function<void(int)>> fn;
  RunLoopMode mode{};
};

// One Run/RunFor/RunUntilIdle in progress; nested runs form a stack.
struct Frame {
  explicit Frame(RunLoopMode m) : mode(m) {}
  RunLoopMode mode;
  std::atomic<bool> stop{false};
  Duration end = kNever;  // a RunFor's
  Frame* outer = nullptr;
};

enum class Kind { kRun, kFor, kIdle };

pid_t ThisThread() {
  thread_local const pid_t tid = gettid();
  return tid;
}

}  // namespace

struct RunLoop::Impl {
  Impl(pid_t owner_tid, std::atomic<Duration::rep>& pass) : owner(owner_tid), pass_time(pass) {
    wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd < 0) {
      perror("run loop: eventfd");
      abort();
    }
  }
  ~Impl() { close(wake_fd); }

  Duration Now() const {
    if (clock) return clock->Now();
    return std::chrono::steady_clock::now().time_since_epoch();
  }

  void StampPass() { pass_time.store(Now().count(), std::memory_order_relaxed); }

  void Schedule(TimerId id, Timer& t, Duration at) {
    if (t.scheduled) queue.erase({t.fire, id});
    t.fire = at;
    t.scheduled = true;
    queue.insert({at, id});
    WakeIfWaiting();
  }

  // A waiter's own callbacks that change timers or sources end its wait, so
  // the loop recomputes its deadline and fd set.
  void WakeIfWaiting() {
    if (in_wait) Wake();
  }

  void Unschedule(TimerId id, Timer& t) {
    if (t.scheduled) queue.erase({t.fire, id});
    t.scheduled = false;
  }

  // Earliest fire time of a timer that may run in mode; kNever when none.
  Duration NextDue(RunLoopMode mode) const {
    for (const auto& [at, id] : queue) {
      if (Matches(timers.at(id).mode, mode)) return at;
    }
    return kNever;
  }

  // Without the lock: an idle loop's rounds do not contend with posters.
  bool HasTasks() const { return task_count.load(std::memory_order_seq_cst) != 0; }

  void Wake() {
    // One write per wake-up; the loop clears the flag after draining.
    if (!wake_pending.exchange(true)) {
      uint64_t one = 1;
      ssize_t n = write(wake_fd, &one, sizeof one);
      (void)n;  // EAGAIN means the counter is already non-zero
    }
  }

  void DrainWake() {
    uint64_t count;
    ssize_t n = read(wake_fd, &count, sizeof count);
    (void)n;
    wake_pending.store(false);
  }

  // Runs the tasks queued when called; later ones wait for the next round,
  // so a task that re-posts itself cannot starve timers and fds. Queued
  // tasks move to the loop's own list a whole queue at a time, so posting
  // threads and the loop meet on the lock once per batch; a nested run
  // inside a task goes on with the ones behind it there.
  bool RunTasks(Frame& f) {
    const size_t n = task_count.load(std::memory_order_acquire);
    if (n == 0) return false;
    size_t ran = 0;
    while (ran < n && !f.stop) {
      if (running.empty()) {
        std::lock_guard<std::mutex> lock(mu);
        running.swap(tasks);
      }
      if (running.empty()) break;
      std::function<void()> task = std::move(running.front());
      running.pop_front();
      task_count.fetch_sub(1, std::memory_order_relaxed);
      task();
      ++ran;
    }
    return ran > 0;
  }

  // Whether the timer fires in a pass at limit; early: its leeway counts.
  static bool DueBy(const Timer& t, Duration limit, bool early) {
    return t.fire <= limit || (early && t.leeway > Duration::zero() && t.fire - t.leeway <= limit);
  }

  // One pass: fires, in order, the timers due by limit that existed when it
  // began (early: with those whose leeway reaches back to limit). Timers
  // added or re-armed to "now" by callbacks wait for the next.
  bool FireTimers(Frame& f, Duration limit, bool early) {
    const Duration reach = early ? SatAdd(limit, max_leeway) : limit;
    if (queue.empty() || queue.begin()->first > reach) return false;
    std::vector<TimerId> due;
    for (const auto& [at, id] : queue) {
      if (at > reach) break;
      const Timer& t = timers.at(id);
      if (Matches(t.mode, f.mode) && DueBy(t, limit, early)) due.push_back(id);
    }
    bool fired = false;
    for (TimerId id : due) {
      if (f.stop) break;
      auto it = timers.find(id);
      if (it == timers.end() || !it->second.scheduled || !DueBy(it->second, limit, early)) continue;
      Timer& t = it->second;
      std::shared_ptr<std::function<void()>> fn = t.fn;
      const bool repeating = t.interval > Duration::zero();
      if (repeating) {
        // From the scheduled time, so periods do not drift; when the clock
        // is more than a period behind, skip to the first future period.
        Duration next = SatAdd(t.fire, t.interval);
        const Duration now = Now();
        if (next <= now) next = SatAdd(t.fire, t.interval * ((now - t.fire) / t.interval + 1));
        Schedule(id, t, next);
      } else {
        Unschedule(id, t);
      }
      (*fn)();
      fired = true;
      if (!repeating) {
        // Gone unless its callback re-armed it.
        auto again = timers.find(id);
        if (again != timers.end() && !again->second.scheduled) timers.erase(again);
      }
    }
    return fired;
  }

  // Waits for the fds of this mode and the wake fd, then calls the ready
  // sources in the order they were added.
  void PollAndDispatch(Frame& f, Duration timeout) {
    std::vector<pollfd> fds;
    std::vector<SourceId> ids;
    for (const auto& [id, s] : sources) {
      if (!Matches(s.mode, f.mode)) continue;
      short ev = 0;
      if (s.events & kReadable) ev |= POLLIN;
      if (s.events & kWritable) ev |= POLLOUT;
      fds.push_back({s.fd, ev, 0});
      ids.push_back(id);
    }
    if (timeout == Duration::zero() && fds.empty() && waiter == &g_poll_waiter) {
      // Nothing to poll: spare the system call. Tasks are looked at directly.
      if (wake_pending.load()) DrainWake();
      return;
    }
    fds.push_back({wake_fd, POLLIN, 0});
    const bool outer_wait = in_wait;  // a nested run inside a waiter's callback
    in_wait = true;
    // Other threads' posts wake the loop only while it may sleep: the flag
    // goes up before the last look at the task count, a poster looks at it
    // after counting its task, both in one total order, so one of the two
    // sees the other.
    const bool outer_sleep = may_sleep.load(std::memory_order_relaxed);
    if (timeout != Duration::zero()) {
      may_sleep.store(true, std::memory_order_seq_cst);
      if (HasTasks()) timeout = Duration::zero();
    }
    const int n = waiter->Wait(fds, timeout);
    may_sleep.store(outer_sleep, std::memory_order_seq_cst);
    in_wait = outer_wait;
    if (n <= 0) return;
    if (timeout != Duration::zero()) StampPass();
    if (fds.back().revents) DrainWake();
    for (size_t i = 0; i < ids.size() && !f.stop; ++i) {
      const short re = fds[i].revents;
      if (!re) continue;
      auto it = sources.find(ids[i]);
      if (it == sources.end()) continue;  // removed by an earlier callback
      int r = 0;
      if (re & POLLIN) r |= kReadable;
      if (re & POLLOUT) r |= kWritable;
      if (re & (POLLERR | POLLHUP | POLLNVAL)) r |= kError;
      if ((re & POLLHUP) && (it->second.events & kReadable)) r |= kReadable;
      std::shared_ptr<std::function<void(int)>> fn = it->second.fn;
      (*fn)(r);
      // A closed fd would report POLLNVAL forever.
      if (re & POLLNVAL) sources.erase(ids[i]);
    }
  }

  // A Run on a manual clock goes through rounds as fast as the machine
  // allows: while the clock's next move is a short one its fds are looked
  // at once per millisecond of real time at most (tasks are looked at
  // directly). Before a longer leap they are always looked at, so that the
  // clock never jumps past an fd that is ready.
  bool SparePoll(RunLoopMode mode) {
    if (!manual) return false;
    const Duration next = NextDue(mode);
    if (next == kNever || next - Now() > kLongestSparedLeap) return false;
    const auto real = std::chrono::steady_clock::now();
    if (real - last_manual_poll < std::chrono::milliseconds(1)) return true;
    last_manual_poll = real;
    return false;
  }

  // Keeps the frame stack right even when a callback throws.
  struct FrameScope {
    FrameScope(Impl& d, Frame& f) : d(d), f(f) {
      std::lock_guard<std::mutex> lock(d.frame_mu);
      f.outer = d.innermost;
      d.innermost = &f;
    }
    ~FrameScope() {
      std::lock_guard<std::mutex> lock(d.frame_mu);
      d.innermost = f.outer;
    }
    Impl& d;
    Frame& f;
  };

  void RunInternal(RunLoopMode mode, Kind kind, Duration span) {
    Frame f(mode);
    FrameScope scope(*this, f);
    const Duration start = Now();
    const Duration end =
        kind == Kind::kFor ? SatAdd(start, std::max(span, Duration::zero())) : kNever;
    f.end = end;
    // Also where the run ends, however it ends, for callers outside a run.
    struct Stamp {
      ~Stamp() { d.StampPass(); }
      Impl& d;
    } stamp_at_end{*this};
    while (!f.stop) {
      StampPass();
      // On the real clock, the round that starts at or after the end is the
      // last one: it handles what is due and ready, without waiting.
      const bool last = kind == Kind::kFor && !manual && Now() >= end;
      bool busy = RunTasks(f);
      if (f.stop) break;
      // On the system clock a wake also serves the timers that may fire a
      // little early; a manual clock and idle rounds keep exact dates.
      busy |= FireTimers(f, kind == Kind::kIdle ? start : Now(), kind != Kind::kIdle && !manual);
      if (f.stop) break;
      Duration timeout = Duration::zero();
      if (kind != Kind::kIdle && !manual && !last && !HasTasks()) {
        const Duration deadline = std::min(NextDue(mode), end);
        timeout = deadline == kNever ? kNoLimit : std::max(deadline - Now(), Duration::zero());
      }
      // Ready fds alone neither earn another idle round nor hold the manual
      // clock back: a hung-up fd stays ready for ever. On a manual clock a
      // busy round is followed by another before the clock moves: the fds
      // are looked at there, once.
      if (!(manual && busy && kind != Kind::kIdle) && !(kind == Kind::kRun && SparePoll(mode))) {
        PollAndDispatch(f, timeout);
      }
      if (f.stop) break;
      if (kind == Kind::kIdle) {
        if (!busy && !HasTasks()) break;
        continue;
      }
      if (last) break;
      if (!manual || busy || HasTasks()) continue;
      // Manual clock and nothing ready: move time on to the next due timer.
      const Duration next = NextDue(mode);
      const Duration now = Now();
      if (kind == Kind::kFor) {
        if (next > end) {
          if (now < end) manual->Set(end);
          break;
        }
      } else if (next == kNever) {
        // Only an fd or another thread can bring work now.
        PollAndDispatch(f, kNoLimit);
        continue;
      }
      if (next > now) manual->Set(next);
    }
  }

  // Moves everything out first: destroying a callback may call back into
  // the loop (a captured ScopedTimer cancelling itself, say).
  void DropAll() {
    std::unordered_map<TimerId, Timer> old_timers;
    std::set<std::pair<Duration, TimerId>> old_queue;
    std::map<SourceId, Source> old_sources;
    std::deque<std::function<void()>> old_tasks;
    std::deque<std::function<void()>> old_running;
    old_timers.swap(timers);
    old_queue.swap(queue);
    old_sources.swap(sources);
    old_running.swap(running);
    {
      std::lock_guard<std::mutex> lock(mu);
      old_tasks.swap(tasks);
      task_count.store(0, std::memory_order_relaxed);
    }
    if (wake_pending.load()) DrainWake();
  }

  Clock* clock = nullptr;
  ManualClock* manual = nullptr;  // clock, when it is one the loop may move
  RunLoopWaiter* waiter = &g_poll_waiter;
  Duration max_leeway{};  // the largest leeway ever given on this loop
  TimerId next_timer = 1;
  SourceId next_source = 1;
  std::unordered_map<TimerId, Timer> timers;
  std::set<std::pair<Duration, TimerId>> queue;  // (fire time, id): id is creation order
  std::map<SourceId, Source> sources;
  const pid_t owner;  // the loop's thread
  std::atomic<Duration::rep>& pass_time;  // the RunLoop's
  bool in_wait = false;  // the owner is inside the waiter (which may run callbacks)
  int wake_fd = -1;
  std::atomic<bool> wake_pending{false};
  std::atomic<bool> may_sleep{false};  // the owner is in, or about to enter, a wait
  std::chrono::steady_clock::time_point last_manual_poll{};

  std::mutex mu;  // guards tasks
  std::deque<std::function<void()>> tasks;
  std::deque<std::function<void()>> running;  // taken from tasks, the loop's thread's own
  std::atomic<size_t> task_count{0};  // of both lists
  // Apart from mu, so a loop's own rounds never wait on posters.
  std::mutex frame_mu;  // guards innermost for other threads
  Frame* innermost = nullptr;  // written by the loop's thread under frame_mu
};

RunLoop::RunLoop(pid_t owner) : impl_(std::make_unique<Impl>(owner, pass_time_)) { impl_->StampPass(); }

RunLoop::~RunLoop() { impl_->DropAll(); }

RunLoop& RunLoop::Main() {
  // Never destroyed: other threads may still post to it while the process exits.
  static RunLoop* const main_loop = new RunLoop(getpid());
  return *main_loop;
}

namespace {
thread_local RunLoop* t_current = nullptr;  // a ScopedCurrent's
}  // namespace

// Owner 0: no thread waits on it, so a post need not wake it.
std::unique_ptr<RunLoop> RunLoop::CreateStepped() { return std::unique_ptr<RunLoop>(new RunLoop(0)); }

RunLoop::ScopedCurrent::ScopedCurrent(RunLoop& loop) : outer_(std::exchange(t_current, &loop)) {}

RunLoop::ScopedCurrent::~ScopedCurrent() { t_current = outer_; }

RunLoop& RunLoop::Current() {
  if (t_current) return *t_current;
  thread_local const bool is_main = ThisThread() == getpid();
  if (is_main) return Main();
  thread_local std::unique_ptr<RunLoop> loop;
  if (!loop) loop.reset(new RunLoop(ThisThread()));
  return *loop;
}

Clock* RunLoop::clock() const { return impl_->clock; }

void RunLoop::SetClock(Clock* clock) {
  Impl& d = *impl_;
  const Duration before = d.Now();
  d.clock = clock;
  d.manual = dynamic_cast<ManualClock*>(clock);
  d.StampPass();
  const Duration shift = d.Now() - before;
  if (shift == Duration::zero()) return;
  std::set<std::pair<Duration, TimerId>> queue;
  for (const auto& [at, id] : d.queue) {
    Timer& t = d.timers.at(id);
    t.fire = at == kNever ? kNever : SatAdd(at, shift);
    queue.insert({t.fire, id});
  }
  d.queue.swap(queue);
}

Duration RunLoop::Now() const { return impl_->Now(); }

void RunLoop::SetWaiter(RunLoopWaiter* waiter) {
  impl_->waiter = waiter ? waiter : &g_poll_waiter;
}

RunLoop::TimerId RunLoop::AddTimer(Duration delay, Duration interval, std::function<void()> fn,
                                   RunLoopMode mode) {
  if (!fn) return 0;
  Impl& d = *impl_;
  const TimerId id = d.next_timer++;
  Timer& t = d.timers[id];
  t.interval = std::max(interval, Duration::zero());
  t.fn = std::make_shared<std::function<void()>>(std::move(fn));
  t.mode = mode;
  d.Schedule(id, t, SatAdd(d.Now(), std::max(delay, Duration::zero())));
  return id;
}

void RunLoop::CancelTimer(TimerId id) {
  Impl& d = *impl_;
  auto it = d.timers.find(id);
  if (it == d.timers.end()) return;
  d.Unschedule(id, it->second);
  // Destroy the callback outside the table: its captures may call back in.
  std::shared_ptr<std::function<void()>> fn = std::move(it->second.fn);
  d.timers.erase(it);
}

bool RunLoop::IsTimerActive(TimerId id) const {
  auto it = impl_->timers.find(id);
  return it != impl_->timers.end() && it->second.scheduled;
}

bool RunLoop::SetNextFire(TimerId id, Duration delay) {
  Impl& d = *impl_;
  auto it = d.timers.find(id);
  if (it == d.timers.end()) return false;
  d.Schedule(id, it->second, SatAdd(d.Now(), std::max(delay, Duration::zero())));
  return true;
}

bool RunLoop::SetLeeway(TimerId id, Duration leeway) {
  Impl& d = *impl_;
  auto it = d.timers.find(id);
  if (it == d.timers.end()) return false;
  it->second.leeway = std::max(leeway, Duration::zero());
  d.max_leeway = std::max(d.max_leeway, it->second.leeway);
  return true;
}

bool RunLoop::HasTimerDueWithin(Duration span, TimerId except) const {
  const Impl& d = *impl_;
  const Duration limit = SatAdd(d.Now(), std::max(span, Duration::zero()));
  for (const auto& [at, id] : d.queue) {
    if (at > limit) return false;
    if (id != except) return true;
  }
  return false;
}

void RunLoop::PostTask(std::function<void()> fn) {
  if (!fn) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->tasks.push_back(std::move(fn));
    impl_->task_count.fetch_add(1, std::memory_order_seq_cst);
  }
  // The owner looks at the queue before it next waits, so only a loop that
  // may be sleeping needs waking.
  if (ThisThread() != impl_->owner) {
    if (impl_->may_sleep.load(std::memory_order_seq_cst)) impl_->Wake();
  } else if (impl_->in_wait) {
    impl_->Wake();
  }
}

bool RunLoop::HasPendingTasks() const {
  return impl_->HasTasks();
}

Duration RunLoop::NextTimerDue() const {
  return impl_->queue.empty() ? kNever : impl_->queue.begin()->first;
}

Duration RunLoop::NextTimerOrRunEnd() const {
  Duration next = NextTimerDue();
  for (const Frame* f = impl_->innermost; f; f = f->outer) next = std::min(next, f->end);
  return next;
}

RunLoop::SourceId RunLoop::AddFdSource(int fd, int events, std::function<void(int revents)> fn,
                                       RunLoopMode mode) {
  if (fd < 0 || !fn) return 0;
  Impl& d = *impl_;
  const SourceId id = d.next_source++;
  Source& s = d.sources[id];
  s.fd = fd;
  s.events = events & (kReadable | kWritable);
  s.fn = std::make_shared<std::function<void(int)>>(std::move(fn));
  s.mode = mode;
  d.WakeIfWaiting();
  return id;
}

bool RunLoop::SetFdSourceEvents(SourceId id, int events) {
  auto it = impl_->sources.find(id);
  if (it == impl_->sources.end()) return false;
  it->second.events = events & (kReadable | kWritable);
  impl_->WakeIfWaiting();
  return true;
}

void RunLoop::RemoveFdSource(SourceId id) {
  auto it = impl_->sources.find(id);
  if (it == impl_->sources.end()) return;
  std::shared_ptr<std::function<void(int)>> fn = std::move(it->second.fn);
  impl_->sources.erase(it);
}

void RunLoop::Run(RunLoopMode mode) { impl_->RunInternal(mode, Kind::kRun, Duration::zero()); }

void RunLoop::Stop() {
  {
    std::lock_guard<std::mutex> lock(impl_->frame_mu);
    if (impl_->innermost) impl_->innermost->stop = true;
  }
  if (ThisThread() != impl_->owner || impl_->in_wait) impl_->Wake();
}

void RunLoop::RunFor(Duration span, RunLoopMode mode) {
  impl_->RunInternal(mode, Kind::kFor, span);
}

void RunLoop::RunUntilIdle(RunLoopMode mode) {
  impl_->RunInternal(mode, Kind::kIdle, Duration::zero());
}

void RunLoop::RunPostedTasks() {
  Frame f(CurrentMode());
  Impl::FrameScope scope(*impl_, f);
  while (!f.stop && impl_->RunTasks(f)) {
  }
}

bool RunLoop::IsRunning() const { return impl_->innermost != nullptr; }

RunLoopMode RunLoop::CurrentMode() const {
  return impl_->innermost ? impl_->innermost->mode : RunLoopMode::kDefault;
}

void RunLoop::ResetForTesting() {
  RunLoop& loop = Current();
  loop.impl_->DropAll();
  loop.impl_->clock = nullptr;
  loop.impl_->manual = nullptr;
  loop.impl_->waiter = &g_poll_waiter;
  loop.impl_->StampPass();
}

ScopedTimer::ScopedTimer(RunLoop& loop, Duration delay, Duration interval,
                         std::function<void()> fn, RunLoopMode mode)
    : loop_(&loop), id_(loop.AddTimer(delay, interval, std::move(fn), mode)) {}

ScopedTimer::ScopedTimer(ScopedTimer&& other) noexcept
    : loop_(std::exchange(other.loop_, nullptr)), id_(std::exchange(other.id_, 0)) {}

ScopedTimer& ScopedTimer::operator=(ScopedTimer&& other) noexcept {
  if (this != &other) {
    Cancel();
    loop_ = std::exchange(other.loop_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

ScopedTimer::~ScopedTimer() { Cancel(); }

void ScopedTimer::Cancel() {
  if (loop_ && id_) loop_->CancelTimer(id_);
  loop_ = nullptr;
  id_ = 0;
}

bool ScopedTimer::IsActive() const { return loop_ && id_ && loop_->IsTimerActive(id_); }

}  // namespace platform
