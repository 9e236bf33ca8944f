// Time values of the RTP library: seconds and microseconds of the wall
// clock (util's wall-clock source, so a test's ManualClock moves it), with
// NTP fraction conversions; and a pausable stopwatch on them.
#pragma once

#include "platform/base/export.h"

// The RTP library exports these classes. A library that compiles this
// source in for its own use defines RTP_TIME_API empty, so the two never
// export the same names.
#ifndef RTP_TIME_API
#define RTP_TIME_API QVX_EXPORT
#endif

class RTP_TIME_API _time_t {
 public:
  _time_t() = default;
  _time_t(const _time_t&) = default;
  _time_t(unsigned int seconds, unsigned int microseconds) : m_sec(seconds), m_usec(microseconds) {}
  virtual ~_time_t() = default;
  _time_t& operator=(const _time_t&) = default;

  static _time_t now();

  unsigned int getsecond() const { return m_sec; }
  unsigned int getusecond() const { return m_usec; }
  // NTP fraction of the microseconds.
  unsigned int getfraction() const { return usec2frac(m_usec); }
  _time_t& set_by_sec_usec(unsigned int s, unsigned int us);
  void set_by_sec_frac(unsigned int s, unsigned int f);
  static unsigned int frac2usec(unsigned int f);
  static unsigned int usec2frac(unsigned int us);

  // Add or subtract microseconds in place (microseconds stay below
  // 1000000; the value stops at 0) and return the value.
  _time_t& operator+(double us);
  _time_t& operator-(double us);
  // The difference in microseconds (negative when other is later).
  double operator-(const _time_t& other) const;

  bool operator==(const _time_t& o) const;
  bool operator!=(const _time_t& o) const { return !(*this == o); }
  bool operator<(const _time_t& o) const;
  bool operator>(const _time_t& o) const { return o < *this; }
  bool operator<=(const _time_t& o) const { return !(o < *this); }
  bool operator>=(const _time_t& o) const { return !(*this < o); }

 private:
  void Shift(long long us);
  long long Micros() const;

  unsigned int m_sec = 0;
  unsigned int m_usec = 0;
};

class RTP_TIME_API _timer_t {
 public:
  _timer_t();
  virtual ~_timer_t() = default;

  void start();
  void pause();
  void stop();
  // Microseconds run, pauses left out; 0 while stopped.
  double get_elapsed_time();
  // Sets the elapsed time to t; returns the timer.
  _timer_t& seek(double t);

 private:
  _time_t m_start;
  _time_t m_pause;
  double m_paused_us = 0;
  int m_state = 0;  // 0 stopped, 1 running, 2 paused
};
