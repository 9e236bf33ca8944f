// Lets a video source channel force at most one key frame per 500 ms,
// however many peers report a lost picture: a request inside the window is
// answered by the key frame already on its way. Times are the engine's
// 32-bit milliseconds, compared modulo 2^32. Not locked.
#pragma once

#include <cstdint>

class CVlxKeyFrameGate {
 public:
  static constexpr uint32_t kWindowMs = 500;

  // True when a key frame may be forced now; the window then starts again.
  bool Allow(uint32_t nowMs) {
    if (m_bForced && nowMs - m_dwLastForced < kWindowMs) return false;
    m_bForced = true;
    m_dwLastForced = nowMs;
    return true;
  }

  void Reset() { m_bForced = false; }

 private:
  bool m_bForced = false;
  uint32_t m_dwLastForced = 0;
};
