/*
 * Keeps scheduled timers in a ring that a heartbeat walks once from head to tail, firing those
 * that are due and putting the others back at the tail. The ring holds one reference to each timer
 * in it, and the timer's slot records where it sits, or -1 when it is out. Nothing fires between
 * heartbeats, so a timer can run late.
 */
#include "recdecode/arm/qvxarm/T120_Timer.h"

#include <algorithm>
#include <chrono>

namespace {

uint64_t system_microseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

T120MicrosecondClock g_clock = system_microseconds;

}  // namespace

void set_t120_microsecond_clock(T120MicrosecondClock clock) { g_clock = clock ? clock : system_microseconds; }

uint32_t get_tick_count() { return static_cast<uint32_t>(g_clock() / 1000); }

uint64_t t120_microseconds() { return g_clock(); }

uint32_t T120_Timer_Manager::max_size_ = 1024;

T120_Timer_Manager& T120_Timer_Manager::instance() {
  static T120_Timer_Manager* manager = new T120_Timer_Manager();
  return *manager;
}

T120_Timer_Manager::T120_Timer_Manager() : ring_(new T120_Timer_Object*[max_size_]()), created_(get_tick_count()) {}

void T120_Timer_Manager::schedule(T120_Timer_Object* timer, uint32_t interval) {
  if (timer->slot_ >= 0) {
    // Already queued: the start stays, so the interval can only shorten. 500 and then 200 falls
    // due 200 after the first call.
    timer->interval_ = std::min(timer->interval_, interval);
    return;
  }
  timer->add_reference();
  timer->interval_ = interval;
  timer->start_ = get_tick_count();
  timer->slot_ = static_cast<int32_t>(tail_);
  ring_[tail_] = timer;
  tail_ = (tail_ + 1) % max_size_;
  // Equal ends mean an empty ring, so a full one must grow at once.
  if (tail_ == head_) grow();
}

void T120_Timer_Manager::schedule_cancel(T120_Timer_Object* timer) {
  if (timer->slot_ < 0) return;
  ring_[timer->slot_] = nullptr;
  timer->slot_ = -1;
  timer->release_reference();
}

void T120_Timer_Manager::heart_beat() {
  // Timers put in during this walk land past the mark and wait for the next heartbeat, so one that
  // reschedules itself cannot keep the loop running.
  end_mark_ = tail_;
  if (head_ == tail_) return;
  const uint32_t now = get_tick_count();
  while (head_ != end_mark_) {
    T120_Timer_Object* timer = ring_[head_];
    ring_[head_] = nullptr;
    head_ = (head_ + 1) % max_size_;
    if (timer == nullptr) continue;
    // Unsigned subtraction survives the tick wrap: start 0xFFFFFFF0 and now 0x10 give 32.
    if (timer->interval_ > now - timer->start_) {
      // Not due: back in at the tail.
      timer->slot_ = static_cast<int32_t>(tail_);
      ring_[tail_] = timer;
      tail_ = (tail_ + 1) % max_size_;
      if (tail_ == head_) grow();
      continue;
    }
    // Marked as out before the call, so on_timer() can schedule the timer again; the new reference
    // then outlives the release below.
    timer->slot_ = -1;
    timer->on_timer();
    timer->release_reference();
  }
}

void T120_Timer_Manager::grow() {
  if (head_ != tail_) return;
  const uint32_t old_size = max_size_;
  T120_Timer_Object** grown = new T120_Timer_Object*[old_size + 1024]();
  // The part of a heartbeat's walk not done yet keeps its place before the end mark.
  const uint32_t end_offset = (end_mark_ + old_size - head_) % old_size;
  // Unrolls the ring from its head: with size 1024, head 10 and mark 5, slot 10 moves to 0 and the
  // mark to 1019.
  for (uint32_t i = 0; i < old_size; ++i) {
    T120_Timer_Object* timer = ring_[(head_ + i) % old_size];
    grown[i] = timer;
    if (timer != nullptr) timer->slot_ = static_cast<int32_t>(i);
  }
  delete[] ring_;
  ring_ = grown;
  end_mark_ = end_offset;
  head_ = 0;
  tail_ = old_size;
  max_size_ = old_size + 1024;
}

void T120_Timer_Manager::cleanup() {
  if (ring_ != nullptr) {
    for (uint32_t i = 0; i < max_size_; ++i) {
      if (ring_[i] != nullptr) {
        T120_Timer_Object* timer = ring_[i];
        ring_[i] = nullptr;
        timer->slot_ = -1;
        timer->release_reference();
      }
    }
  }
  delete[] ring_;
  ring_ = nullptr;
  head_ = tail_ = end_mark_ = 0;
}

T120_Timer_Object::T120_Timer_Object() : manager_(&T120_Timer_Manager::instance()) {}

void T120_Timer_Object::schedule(uint32_t interval) { manager_->schedule(this, interval); }

void T120_Timer_Object::schedule_cancel() { manager_->schedule_cancel(this); }

void gcc_heart_beat() { T120_Timer_Manager::instance().heart_beat(); }
