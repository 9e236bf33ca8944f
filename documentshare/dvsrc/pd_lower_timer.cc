/*
 * Turns an absolute first-fire date into a delay on the current run loop and keeps the loop and
 * the timer id, so that later calls reach the same timer.
 */
#include "documentshare/dvsrc/pd_lower_timer.h"

#include <chrono>

namespace {

// Seconds between 1970-01-01 and 2001-01-01.
constexpr double kReferenceDateOffset = 978307200.0;

double SecondsSinceReferenceDate() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count() - kReferenceDateOffset;
}

platform::Duration ToDuration(double seconds) {
  return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

CPDLowerTimer::TimerRef CPDLowerTimer::Install(double firstFire, double interval) {
  double delay = firstFire - SecondsSinceReferenceDate();
  if (delay < 0) delay = 0;
  // The loop is that of the calling thread; m_pLoop keeps it for Remove and FireAtNextPass.
  platform::RunLoop& loop = platform::RunLoop::Current();
  // The holder outlives its timers: its destructor removes the held one.
  TimerRef id = loop.AddTimer(ToDuration(delay), ToDuration(interval), [this]() { OnTick(m_timer); });
  m_pLoop = &loop;
  m_timer = id;
  return id;
}

void CPDLowerTimer::Remove(TimerRef timer) {
  if (m_pLoop == nullptr) return;
  // An id other than the held one is cancelled too, but m_timer then stays as it is.
  if (timer != 0) {
    m_pLoop->CancelTimer(timer);
    if (timer == m_timer) m_timer = 0;
    return;
  }
  if (m_timer != 0) m_pLoop->CancelTimer(m_timer);
  m_timer = 0;
}

bool CPDLowerTimer::FireAtNextPass() {
  if (m_pLoop == nullptr || m_timer == 0) return false;
  return m_pLoop->SetNextFire(m_timer, platform::Duration::zero());
}
