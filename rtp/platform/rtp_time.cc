/*
 * Keeps a time as seconds plus microseconds and measures run time from differences between such
 * values. Arithmetic and comparison go through one signed 64-bit microsecond count, which Shift()
 * splits back into the two fields. The stopwatch reads the clock when it changes state and works
 * out the elapsed time only when asked.
 */
#include "rtp/platform/rtp_time.h"

#include "outside/util/wall_clock_policy.h"

namespace {
constexpr long long kMicros = 1000000;
constexpr double kFracPerUsec = 4294.967296;
}  // namespace

_time_t _time_t::now() {
  const long long us = wall_clock_policy::now();
  return _time_t(static_cast<unsigned int>(us / kMicros), static_cast<unsigned int>(us % kMicros));
}

_time_t& _time_t::set_by_sec_usec(unsigned int s, unsigned int us) {
  m_sec = s;
  m_usec = us;
  return *this;
}

void _time_t::set_by_sec_frac(unsigned int s, unsigned int f) {
  m_sec = s;
  m_usec = frac2usec(f);
}

// Truncates, as usec2frac does, so a round trip can lose a microsecond: 1 becomes 4294, which
// comes back as 0.
unsigned int _time_t::frac2usec(unsigned int f) { return static_cast<unsigned int>(f / kFracPerUsec); }

unsigned int _time_t::usec2frac(unsigned int us) {
  const double f = us * kFracPerUsec;
  // 1000000 microseconds would give 4294967296, one more than 32 bits hold, hence the cap before
  // the cast.
  return f >= 4294967295.0 ? 4294967295u : static_cast<unsigned int>(f);
}

long long _time_t::Micros() const { return static_cast<long long>(m_sec) * kMicros + m_usec; }

void _time_t::Shift(long long us) {
  long long total = Micros() + us;
  if (total < 0) total = 0;
  m_sec = static_cast<unsigned int>(total / kMicros);
  m_usec = static_cast<unsigned int>(total % kMicros);
}

_time_t& _time_t::operator+(double us) {
  Shift(static_cast<long long>(us));
  return *this;
}

_time_t& _time_t::operator-(double us) {
  Shift(-static_cast<long long>(us));
  return *this;
}

double _time_t::operator-(const _time_t& other) const {
  return static_cast<double>(Micros() - other.Micros());
}

bool _time_t::operator==(const _time_t& o) const { return Micros() == o.Micros(); }

bool _time_t::operator<(const _time_t& o) const { return Micros() < o.Micros(); }

_timer_t::_timer_t() : m_start(_time_t::now()) {}

void _timer_t::start() {
  if (m_state == 1) return;
  if (m_state == 2) {
    m_paused_us += _time_t::now() - m_pause;
  } else {
    m_start = _time_t::now();
  }
  m_state = 1;
}

void _timer_t::pause() {
  if (m_state == 2) return;
  m_pause = _time_t::now();
  m_state = 2;
}

void _timer_t::stop() {
  if (m_state == 0) return;
  m_paused_us = 0;
  m_state = 0;
}

double _timer_t::get_elapsed_time() {
  if (m_state == 0) return 0;
  const _time_t now = _time_t::now();
  // Started at 100 s, paused at 103 s and resumed at 105 s, the timer has 2 s in m_paused_us, so
  // at 106 s it answers 6 - 2 = 4 s.
  double elapsed = (now - m_start) - m_paused_us;
  // The open pause is added to m_paused_us only on resuming; taking it off here keeps the answer
  // still meanwhile.
  if (m_state == 2) elapsed -= now - m_pause;
  return elapsed;
}

_timer_t& _timer_t::seek(double t) {
  // Moves the pause total, not m_start: going from 4 s to 10 s lowers it by 6 s, and it may turn
  // negative.
  m_paused_us -= t - get_elapsed_time();
  return *this;
}
