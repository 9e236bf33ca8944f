/*
 * Runs processors in loops on pool threads. _task_set_t puts a sub-task into the first task with
 * room, or hands a new task to the pool, which picks an idle thread or starts one. That thread
 * stays in the task's loop until its cancel event is set. Threads, tasks and the pool talk through
 * manual-reset events, so the order of reset, check and signal matters. Shutdown stops the threads
 * first and only then deletes the tasks they were running.
 */
#include "rtp/rtplib/rtp_thread_pool.h"

#include <chrono>
#include <memory>

namespace {

constexpr int kPassMs = 8;
constexpr int kIdleMs = 20;
constexpr int kDelayMs = 20;

// Numbers the tasks of both sets.
std::atomic<int> g_task_counter{0};

}  // namespace

// CProcessor.

int CProcessor::is_done() {
  _auto_lock_t guard(m_lock);
  return m_done;
}

void CProcessor::SetDone() {
  _auto_lock_t guard(m_lock);
  m_done = 1;
}

// _rtp_task_t.

_rtp_task_t::_rtp_task_t(int id, int maxSubTasks) : m_max_sub_tasks(maxSubTasks), m_id(id) {}

// Destroys the sub-tasks still linked, done or not. No thread may be inside do_task any more;
// clean_thread sees to that by stopping the pool first.
_rtp_task_t::~_rtp_task_t() {
  m_stop = 1;
  _auto_lock_t guard(m_lock);
  for (_rtp_sub_task_i* sub : m_sub_tasks) sub->destroy();
  m_sub_tasks.clear();
}

int _rtp_task_t::add_sub_task(_rtp_sub_task_i* subTask, bool delay) {
  if (subTask == nullptr) return -1;
  _auto_lock_t guard(m_lock);
  if (static_cast<int>(m_sub_tasks.size()) >= m_max_sub_tasks) return -1;
  m_delay = delay;
  m_sub_tasks.push_back(subTask);
  return 0;
}

bool _rtp_task_t::is_full() {
  _auto_lock_t guard(m_lock);
  return static_cast<int>(m_sub_tasks.size()) >= m_max_sub_tasks;
}

int _rtp_task_t::get_sub_task_count() {
  _auto_lock_t guard(m_lock);
  return static_cast<int>(m_sub_tasks.size());
}

int _rtp_task_t::do_task(_event_t* cancel) {
  if (cancel == nullptr) return 0;
  using Clock = std::chrono::steady_clock;
  // The loop's pauses wait on the cancel event, so a stop ends them early.
  while (m_stop == 0 && cancel->wait(0) != 0) {
    if (m_delay && cancel->wait(kDelayMs) == 0) break;
    const Clock::time_point start = Clock::now();
    bool empty;
    {
      m_lock.lock();
      auto it = m_sub_tasks.begin();
      empty = it == m_sub_tasks.end();
      while (it != m_sub_tasks.end() && cancel->wait(0) != 0) {
        _rtp_sub_task_i* sub = *it;
        // Unlocked while the sub-task works, so add_sub_task can append meanwhile. The iterator
        // survives this: std::list keeps iterators valid on push_back, and during the loop only
        // this thread erases.
        m_lock.unlock();
        const bool done = sub->is_done() != 0;
        if (!done) sub->do_process();
        m_lock.lock();
        if (done) {
          it = m_sub_tasks.erase(it);
          // Already unlinked, so destroy can run without the list lock.
          m_lock.unlock();
          sub->destroy();
          m_lock.lock();
        } else {
          ++it;
        }
      }
      m_lock.unlock();
    }
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // Fills the pass up to kPassMs: 3 ms of work leaves a 5 ms rest, 8 ms or more leaves none. An
    // empty list adds kIdleMs, so an idle task wakes about every 28 ms.
    int rest = spent < kPassMs ? static_cast<int>(kPassMs - spent) : 0;
    if (empty) rest += kIdleMs;
    if (rest > 0 && cancel->wait(rest) == 0) break;
  }
  return 0;
}

// _thread_t.

_thread_t::_thread_t(_event_t* poolEvent) : m_pool_event(poolEvent) {}

_thread_t::~_thread_t() {
  if (m_status != 0) stop();
}

void* _thread_t::Entry(void* self) {
  static_cast<_thread_t*>(self)->proc();
  return nullptr;
}

int _thread_t::run() {
  if (m_status != 0) stop();
  // Events stay set, so a stop left from an earlier run would make the new thread leave proc at
  // once.
  m_stop.reset();
  m_cancel.reset();
  m_work.reset();
  const int r = pthread_create(&m_thread, nullptr, &_thread_t::Entry, this);
  if (r == 0) m_status = 1;
  return r;
}

int _thread_t::do_task(_task_i* task) {
  if (task == nullptr) return -2;
  if (m_status != 1) return -1;
  {
    _auto_lock_t guard(m_lock);
    m_status = 2;
    m_task = task;
    m_task_id = task->get_id();
  }
  // Cleared before the work signal, or a cancel meant for an earlier task would end this one at
  // its first check.
  m_cancel.reset();
  m_work.signal();
  return 0;
}

void _thread_t::proc() {
  // The stop check also paces the loop: a task may wait up to 100 ms here before it starts. Its
  // work signal is not lost, as the event stays set.
  while (m_stop.wait(100) != 0) {
    if (m_work.wait(-1) != 0) break;
    m_work.reset();
    // stop also signals the work event, so a wakeup alone does not mean there is a task.
    if (m_stop.wait(0) == 0) break;
    m_status = 2;
    {
      _auto_lock_t guard(m_lock);
      if (m_task != nullptr) m_task->do_task(&m_cancel);
      m_task = nullptr;
      m_task_id = -1;
    }
    m_status = 1;
    // Signalled after the status turns idle, so a caller woken in the pool's do_task finds this
    // thread free.
    if (m_pool_event != nullptr) m_pool_event->signal();
  }
}

void _thread_t::stop() {
  if (m_status == 0) return;
  // Stop is set before the work event, so a thread woken by the latter sees it and leaves. Cancel
  // ends a task that is still looping; without it the join would wait for that task.
  m_stop.signal();
  m_cancel.signal();
  m_work.signal();
  pthread_join(m_thread, nullptr);
  m_status = 0;
}

// _thread_pool_t.

_thread_pool_t::_thread_pool_t(int waitMs) : m_wait_ms(waitMs) {}

_thread_pool_t::~_thread_pool_t() { stop_all(); }

void _thread_pool_t::stop_all() {
  _auto_lock_t guard(m_lock);
  for (_thread_t* t : m_threads) {
    t->stop();
    delete t;
  }
  m_threads.clear();
}

int _thread_pool_t::get_thread_count() {
  _auto_lock_t guard(m_lock);
  return static_cast<int>(m_threads.size());
}

int _thread_pool_t::create(int count, int maxThreads) {
  _auto_lock_t guard(m_lock);
  if (!m_threads.empty()) return 0;
  m_max_threads = maxThreads;
  for (int i = 0; i < count; ++i) {
    auto* t = new _thread_t(&m_idle);
    // A thread that fails to start stays listed with status 0, and do_task tries to start it
    // again.
    t->run();
    m_threads.push_back(t);
  }
  return 0;
}

int _thread_pool_t::do_task(_task_i* task) {
  for (;;) {
    // Reset before the scan, not after: a thread that turns idle once the scan has passed it
    // leaves the event set, and the wait below returns at once.
    m_idle.reset();
    {
      _auto_lock_t guard(m_lock);
      for (_thread_t* t : m_threads) {
        if (t->get_status() == 0) t->run();
        if (t->get_status() == 1 && t->do_task(task) == 0) return 0;
      }
      if (static_cast<int>(m_threads.size()) < m_max_threads) {
        auto t = std::make_unique<_thread_t>(&m_idle);
        if (t->run() == 0 && t->do_task(task) == 0) {
          m_threads.push_back(t.release());
          return 0;
        }
        t->stop();
        continue;  // starts again
      }
    }
    if (m_wait_ms == 0) return -1;
    const int r = m_idle.wait(m_wait_ms);
    if (r == -1) return -1;
    if (r != 0) return -3;
  }
}

void _thread_pool_t::cancel_task(int id) {
  if (id == -1) return;
  _auto_lock_t guard(m_lock);
  for (_thread_t* t : m_threads) {
    if (t->get_current_task_id() == id) {
      t->cancel_task();
      return;
    }
  }
}

// _task_set_t.

_task_set_t* _task_set_t::get_instance(int maxTasks, int maxSubTasks) {
  // The limits count only in the call that builds the set; later arguments are ignored.
  static _task_set_t set(maxTasks, maxSubTasks);
  return &set;
}

_task_set_t* _task_set_t::get_recv_instance(int maxTasks, int maxSubTasks) {
  static _task_set_t set(maxTasks, maxSubTasks);
  return &set;
}

_task_set_t::_task_set_t(int maxTasks, int maxSubTasks)
    : m_pool(-1), m_max_tasks(maxTasks), m_max_sub_tasks(maxSubTasks) {
  m_pool.create(1, maxTasks);
}

_task_set_t::~_task_set_t() { clean_thread(); }

void _task_set_t::clean_thread() {
  // The threads must be joined before the deletes, since they run inside these tasks.
  m_pool.stop_all();
  _auto_lock_t guard(m_lock);
  for (_rtp_task_t* task : m_tasks) delete task;
  m_tasks.clear();
}

int _task_set_t::get_task_count() {
  _auto_lock_t guard(m_lock);
  return static_cast<int>(m_tasks.size());
}

int _task_set_t::add_sub_task(_rtp_sub_task_i* subTask, bool delay) {
  if (subTask == nullptr) return -1;
  _auto_lock_t guard(m_lock);
  for (_rtp_task_t* task : m_tasks) {
    if (!task->is_full() && task->add_sub_task(subTask, delay) == 0) return 0;
  }
  // Every task full: refuse at once rather than wait for room that a task
  // never gives back.
  if (static_cast<int>(m_tasks.size()) >= m_max_tasks) return -1;
  auto task = std::make_unique<_rtp_task_t>(g_task_counter.fetch_add(1), m_max_sub_tasks);
  // The sub-task joins only a task that runs: a refused task is deleted,
  // and its destruction must not take the caller's sub-task with it.
  if (m_pool.do_task(task.get()) != 0) {
    task.reset();
    g_task_counter.fetch_sub(1);
    return -1;
  }
  task->add_sub_task(subTask, delay);
  m_tasks.push_back(task.release());
  return 0;
}
