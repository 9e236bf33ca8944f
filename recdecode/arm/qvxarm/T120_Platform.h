// Portability classes of the T.120 support code. The decoder runs on the
// thread of its caller and never starts one, so the synchronisation classes
// keep their interfaces and do nothing.
#pragma once

#include <cstdint>

class T120_Critical_Section {
 public:
  virtual ~T120_Critical_Section() = default;
  virtual void lock() {}
  virtual void unlock() {}
  virtual int trylock() { return 0; }
};

class T120_Lock {
 public:
  explicit T120_Lock(T120_Critical_Section& section) : section_(section) { section_.lock(); }
  virtual ~T120_Lock() { section_.unlock(); }
  T120_Lock(const T120_Lock&) = delete;
  T120_Lock& operator=(const T120_Lock&) = delete;

 private:
  T120_Critical_Section& section_;
};

class T120_Event {
 public:
  virtual ~T120_Event() = default;
  int create() { return 0; }
  void set_event() {}
  void reset_event() {}
  int wait(unsigned int /*ms*/) { return 0; }
};

class T120_Thread {
 public:
  T120_Thread() = default;
  virtual ~T120_Thread() {
    if (handle_ != 0) {
      stop_ = 1;
      handle_ = 0;
    }
  }
  T120_Thread(const T120_Thread&) = delete;
  T120_Thread& operator=(const T120_Thread&) = delete;

  virtual void run() = 0;

  int create() {
    stop_ = 0;
    return 0;
  }
  int stop(unsigned int /*ms*/) {
    if (handle_ == 0) return 1;
    stop_ = 1;
    handle_ = 0;
    return 0;
  }
  int is_self_thread() const { return 0; }
  uintptr_t get_thread_handle() const { return handle_; }
  void get_thread_id() const {}
  int stop_flag() const { return stop_; }

 private:
  T120_Event event_;
  uintptr_t handle_ = 0;
  int stop_ = 0;
};

inline unsigned int GetCurrentThreadId() { return 1; }
inline int InitTimer() { return 1; }
