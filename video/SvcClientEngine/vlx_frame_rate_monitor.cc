/*
 * Measures a frame rate and decides which frames to let through. In CFrameRateMonitor, measuring
 * and pacing share no fields, so either can be used without the other. CFrameRateFilter instead
 * compares the frames it has admitted with the frame periods elapsed since its window opened.
 */
#include "video/SvcClientEngine/vlx_frame_rate_monitor.h"

#include <cmath>

#include "video/common/vlx_trace.h"

namespace {
constexpr int32_t kWindowFrames = 50;
constexpr uint32_t kPause = 1000;
constexpr uint32_t kSmallChangeAfter = 30000;
constexpr int32_t kMaxAdmitted = 60;
}  // namespace

float CFrameRateMonitor::CalcFps(unsigned long nowArg, bool& changed) {
  const auto now = static_cast<uint32_t>(nowArg);
  const uint32_t gap = now - m_dwLastFrame;
  m_dwLastFrame = now;
  ++m_nFrames;
  // The frame after a pause becomes the window's origin and is not counted, so 50 later frames
  // span 50 intervals: 2000 ms gives 25 fps.
  if (gap >= kPause) {
    m_dwWindowStart = now;
    m_nFrames = 0;
    VLX_INFO_TRACE("CFrameRateMonitor::StatFrameRate,dwDiff=" << gap << ",this=" << this);
    return m_fFps;
  }
  if (m_nFrames % kWindowFrames != 0) return m_fFps;
  const uint32_t elapsed = now - m_dwWindowStart;
  float measured;
  if (elapsed == 0) {
    VLX_INFO_TRACE("CFrameRateMonitor::StatFrameRate,dwStatDiff=" << 0 << ",this=" << this);
    measured = 1.0f;
  } else {
    measured = static_cast<float>(m_nFrames / (elapsed / 1000.0));
    if (measured > 30.0f) measured = 30.0f;
    if (measured < 1.0f) measured = 1.0f;
  }
  const float diff = std::fabs(measured - m_fFps);
  const float ratio = diff / measured;
  if (m_dwLastSmallChange == 0) m_dwLastSmallChange = now;
  // From 24 fps, a measured 27 differs by 11% and is taken at once; 25 differs by 4% and must wait
  // until 30 s after the last small change. The lower clamp of 1 keeps the ratio's divisor above
  // zero.
  if (ratio >= 0.1) {
    m_fFps = measured;
    changed = true;
  } else if (diff > 0.1 && now - m_dwLastSmallChange >= kSmallChangeAfter) {
    m_fFps = measured;
    changed = true;
    m_dwLastSmallChange = now;
  }
  m_dwWindowStart = now;
  m_nFrames = 0;
  return m_fFps;
}

bool CFrameRateMonitor::TimeToDeliver(unsigned long nowArg, float fTargetFps) {
  if (!(fTargetFps > 0)) {
    VLX_ERROR_TRACE("client/SvcClientEngine/VlxFrameRateMonitor:67 Assert failed: (fTargetFps>0)");
    return false;
  }
  const auto now = static_cast<uint32_t>(nowArg);
  const auto interval = static_cast<uint32_t>(1000.0f / fTargetFps);
  if (m_dwNextDeliver == 0) {
    m_dwNextDeliver = now + interval;
    return true;
  }
  // At 25 fps with a deadline of 1040, a frame at 1010 is refused and one at 1025 passes, moving
  // the deadline to 1080 so that early frames cause no drift. At 1045 the difference wraps to a
  // huge value, and the schedule restarts from now.
  const uint32_t ahead = m_dwNextDeliver - now;
  if (ahead <= interval / 2) {
    m_dwNextDeliver += interval;
    return true;
  }
  if (ahead <= 2000) return false;
  m_dwNextDeliver = now + interval;  // already past, or far ahead
  return true;
}

void CFrameRateFilter::Reset(float fTargetFps) {
  m_nAdmitted = 0;
  m_dwWindowStart = 0;
  m_fTargetFps = fTargetFps > 0.1 ? fTargetFps : 1.0f;
  VLX_INFO_TRACE("CFrameRateFilter::Reset Target fps is " << m_fTargetFps);
}

bool CFrameRateFilter::IsTimeToDeliver(unsigned long nowArg) {
  const auto now = static_cast<uint32_t>(nowArg);
  if (m_dwWindowStart == 0 || now < m_dwWindowStart) {
    m_dwWindowStart = now;
    m_nAdmitted = 0;
    return true;
  }
  // Frame periods elapsed, to the nearest whole number.
  const double periods = static_cast<float>(now - m_dwWindowStart) * m_fTargetFps + 500.0;
  // At 10 fps, 40 ms gives 900 / 1000, so none, and 66 ms gives 1160 / 1000, so one. The frame
  // that opened the window is not counted.
  const auto allowed = static_cast<int32_t>(static_cast<int64_t>(periods) / 1000);
  bool admitted = false;
  if (allowed > m_nAdmitted) {
    ++m_nAdmitted;
    admitted = true;
  }
  // The 61st counted frame closes the window, which keeps the elapsed time from growing without
  // end; the next frame opens a new one and passes.
  if (m_nAdmitted > kMaxAdmitted) Reset(m_fTargetFps);
  return admitted;
}
