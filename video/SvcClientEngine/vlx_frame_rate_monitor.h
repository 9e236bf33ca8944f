// Frame-rate measurement in windows of 50 frames, a pacing test that spaces
// deliveries one frame interval apart, and a filter that thins frames down
// to a target rate. Times are unsigned 32-bit milliseconds from the caller,
// differences modulo 2^32. No locks.
#pragma once

#include <cstdint>

class CFrameRateMonitor {
 public:
  CFrameRateMonitor() = default;
  virtual ~CFrameRateMonitor() = default;

  // Counts one frame and returns the current rate; sets changed (never
  // clears it) when the rate was replaced.
  float CalcFps(unsigned long now, bool& changed);
  bool TimeToDeliver(unsigned long now, float fTargetFps);

  float CurrentFps() const { return m_fFps; }
  // The encoder sets the rate it expects before the first measurement.
  void SetCurrentFps(float fps) { m_fFps = fps; }
  uint32_t NextDeliverTime() const { return m_dwNextDeliver; }

 private:
  uint32_t m_dwWindowStart = 0;
  int32_t m_nFrames = 0;
  uint32_t m_dwLastFrame = 0;
  float m_fFps = 24.0f;
  uint32_t m_dwNextDeliver = 0;
  uint32_t m_dwLastSmallChange = 0;
};

class CFrameRateFilter {
 public:
  CFrameRateFilter() { Reset(24.0f); }
  virtual ~CFrameRateFilter() = default;

  // Targets of 0.1 or less become 1.0; the window closes.
  void Reset(float fTargetFps);
  bool IsTimeToDeliver(unsigned long now);

  float TargetFps() const { return m_fTargetFps; }

 private:
  int32_t m_nAdmitted = 0;
  uint32_t m_dwWindowStart = 0;
  float m_fTargetFps = 24.0f;
};
