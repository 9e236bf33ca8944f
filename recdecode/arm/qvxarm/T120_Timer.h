// A timer wheel driven by a heartbeat. Ticks are milliseconds from a
// monotonic microsecond clock, which tests replace.
#pragma once

#include <cstdint>

#include "recdecode/arm/qvxarm/T120_Object.h"

using T120MicrosecondClock = uint64_t (*)();

// Null restores the system's monotonic clock.
void set_t120_microsecond_clock(T120MicrosecondClock clock);
// Milliseconds, wrapping at 32 bits.
uint32_t get_tick_count();
// The clock itself, for stamps that need finer parts of it.
uint64_t t120_microseconds();

class T120_Timer_Manager;

class T120_Timer_Object : public T120_Object {
 public:
  T120_Timer_Object();
  ~T120_Timer_Object() override = default;

  virtual void on_timer() {}
  virtual void schedule(uint32_t interval);
  virtual void schedule_cancel();

  uint32_t interval() const { return interval_; }
  int32_t slot() const { return slot_; }

 private:
  friend class T120_Timer_Manager;
  T120_Timer_Manager* manager_;
  uint32_t interval_ = 0;
  uint32_t start_ = 0;
  int32_t slot_ = -1;
};

class T120_Timer_Manager {
 public:
  static T120_Timer_Manager& instance();
  // The ring size of a manager not made yet, and the step it grows by.
  static void set_max_size(uint32_t size) { max_size_ = size; }
  static uint32_t max_size() { return max_size_; }

  virtual ~T120_Timer_Manager() { cleanup(); }
  T120_Timer_Manager(const T120_Timer_Manager&) = delete;
  T120_Timer_Manager& operator=(const T120_Timer_Manager&) = delete;

  void schedule(T120_Timer_Object* timer, uint32_t interval);
  void schedule_cancel(T120_Timer_Object* timer);
  void heart_beat();
  void cleanup();

 private:
  T120_Timer_Manager();
  void grow();

  static uint32_t max_size_;
  T120_Timer_Object** ring_;
  uint32_t created_;
  uint32_t tail_ = 0;
  uint32_t head_ = 0;
  uint32_t end_mark_ = 0;
};

// Runs one heartbeat of the process-wide manager.
void gcc_heart_beat();
