// The RTP library's worker pool. A task set owns a thread pool and a list
// of tasks; each task is a loop on one pool thread that calls its sub-tasks
// (the processors) in turn about every 8 ms, and deletes a processor, on the
// pass after it was marked done, through its destroy(). Two process-wide
// sets exist: the send set (RTCP processors) and the receive set (RTP
// processors).
//
// Locks: the set's lock guards its task list, a task's lock its sub-task
// list (held only to link, unlink or step, never around do_process), the
// pool lock its threads, a thread's lock its current task. A task keeps its
// thread until the set is destroyed.
#pragma once

#include <pthread.h>

#include <atomic>
#include <list>
#include <vector>

#include "platform/base/export.h"
#include "rtp/rtplib/rtp_sync.h"

class QVX_EXPORT _rtp_sub_task_i {
 public:
  virtual int do_process() = 0;
  virtual int is_done() = 0;
  // Deletes the sub-task.
  virtual void destroy() = 0;
  virtual ~_rtp_sub_task_i() = default;
};

class QVX_EXPORT CProcessor : public _rtp_sub_task_i {
 public:
  int is_done() override;
  ~CProcessor() override = default;
  virtual int GetType() = 0;
  virtual int OnRecvData(unsigned char* data, int length) = 0;

  void SetDone();

 protected:
  int m_done = 0;
  _lock_t m_lock;
};

class QVX_EXPORT _task_i {
 public:
  virtual int do_task(_event_t* cancel) = 0;
  virtual void complete_task() = 0;
  virtual int get_progress() = 0;
  virtual int get_id() = 0;
  virtual ~_task_i() = default;
};

class QVX_EXPORT _rtp_task_t : public _task_i {
 public:
  _rtp_task_t(int id, int maxSubTasks);
  ~_rtp_task_t() override;

  int do_task(_event_t* cancel) override;
  void complete_task() override {}
  int get_progress() override { return 100; }
  int get_id() override { return m_id; }

  // 0 when appended; -1 for null or a full task.
  int add_sub_task(_rtp_sub_task_i* subTask, bool delay);
  bool is_full();
  int get_sub_task_count();
  void delay20ms() { _event_t::msleep(20); }

 private:
  std::list<_rtp_sub_task_i*> m_sub_tasks;
  _lock_t m_lock;
  std::atomic<int> m_stop{0};
  int m_max_sub_tasks;
  int m_id;
  std::atomic<bool> m_delay{false};
};

class _thread_pool_t;

class QVX_EXPORT _thread_t {
 public:
  explicit _thread_t(_event_t* poolEvent);
  _thread_t(const _thread_t&) = delete;
  _thread_t& operator=(const _thread_t&) = delete;
  virtual ~_thread_t();

  int run();
  // -2 for null, -1 unless idle, else 0 and the thread runs the task.
  int do_task(_task_i* task);
  void stop();
  void cancel_task() { m_cancel.signal(); }
  int get_status() const { return m_status.load(); }
  int get_current_task_id() const { return m_task_id.load(); }

 private:
  static void* Entry(void* self);
  void proc();

  pthread_t m_thread{};
  std::atomic<int> m_status{0};  // 0 stopped, 1 idle, 2 busy
  _event_t m_work;
  _event_t m_cancel;
  _event_t m_stop;
  _event_t* m_pool_event;
  _task_i* m_task = nullptr;
  std::atomic<int> m_task_id{-1};
  _lock_t m_lock;
};

class QVX_EXPORT _thread_pool_t {
 public:
  // waitMs: how long do_task waits for an idle thread (-1: no limit).
  explicit _thread_pool_t(int waitMs);
  _thread_pool_t(const _thread_pool_t&) = delete;
  _thread_pool_t& operator=(const _thread_pool_t&) = delete;
  virtual ~_thread_pool_t();

  int create(int count, int maxThreads);
  // 0 when a thread took the task; -1 when the wait is 0 or ran out; -3
  // when waiting failed.
  int do_task(_task_i* task);
  void cancel_task(int id);
  // Stops and deletes every thread.
  void stop_all();
  int get_thread_count();

 private:
  std::vector<_thread_t*> m_threads;
  _lock_t m_lock;
  _event_t m_idle;
  int m_max_threads = 0;
  int m_wait_ms;
};

class QVX_EXPORT _task_set_t {
 public:
  // The process-wide send and receive sets, built by the first call.
  static _task_set_t* get_instance(int maxTasks, int maxSubTasks);
  static _task_set_t* get_recv_instance(int maxTasks, int maxSubTasks);

  _task_set_t(int maxTasks, int maxSubTasks);
  _task_set_t(const _task_set_t&) = delete;
  _task_set_t& operator=(const _task_set_t&) = delete;
  virtual ~_task_set_t();

  // 0 once the sub-task runs in a task; -1 for null, when the pool refused
  // a new task, or at once when every task is full (the caller keeps the
  // sub-task and deletes it itself).
  int add_sub_task(_rtp_sub_task_i* subTask, bool delay);
  void clean_thread();
  int get_task_count();

 private:
  _thread_pool_t m_pool;
  std::vector<_rtp_task_t*> m_tasks;
  _lock_t m_lock;
  int m_max_tasks;
  int m_max_sub_tasks;
};
