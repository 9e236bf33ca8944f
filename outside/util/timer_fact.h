// A stopwatch over a clock policy P (timer_policy, tick_policy,
// low_tick_policy): a start tag in P's microseconds and the time since.
// A clock that started again from 0 (now below the tag) counts the time up
// to P::max_time_value() and on from 0. Milliseconds and seconds are taken
// of each value before the difference.
#pragma once

template <class P>
class timer_fact {
 public:
  explicit timer_fact(long long tag = -1) { reset(tag); }

  void reset(long long tag = -1) { m_tag = tag == -1 ? P::now() : tag; }

  unsigned long long elapsed() const { return Since(1); }
  unsigned long long elapsed_mills() const { return Since(1000); }
  unsigned long long elapsed_sec() const { return Since(1000000); }

  bool overtime(long long limit) const { return static_cast<long long>(elapsed()) >= limit; }
  bool overtime_mills(long long limit) const {
    return static_cast<long long>(elapsed_mills()) >= limit;
  }
  bool overtime_sec(long long limit) const {
    return static_cast<long long>(elapsed_sec()) >= limit;
  }

  static long long now() { return P::now(); }
  long long latest_tag() const { return m_tag; }

 private:
  unsigned long long Since(long long unit) const {
    const long long n = P::now();
    if (n / unit >= m_tag / unit) return static_cast<unsigned long long>(n / unit - m_tag / unit);
    const long long w = (P::max_time_value() - m_tag) / unit;  // the part before the restart
    if (w != 0) return static_cast<unsigned long long>(n / unit + w);
    return static_cast<unsigned long long>(n / unit - m_tag / unit);
  }

  long long m_tag;
};
