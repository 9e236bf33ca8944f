#include "video/common/vlx_smooth_play.h"

#include <algorithm>

#include "video/common/vlx_clock.h"
#include "video/common/vlx_trace.h"

namespace {
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kRebaseAfter = 120000;
constexpr uint32_t kOutlierDelay = 3001;
constexpr uint32_t kWindowLength = 2999;
}  // namespace

int CVlxSmoothPlayControl::Process(unsigned long timestamp, unsigned long& playTime) {
  unsigned long delay = 0;
  const auto now = static_cast<uint32_t>(vlx_tick_policy::now() / 1000);
  return CalcPlayTime(timestamp, now, playTime, delay);
}

int CVlxSmoothPlayControl::CalcPlayTime(unsigned long txTime, unsigned long rxTime, unsigned long& playTime,
                                        unsigned long& delayOut) {
  const auto tx = static_cast<uint32_t>(txTime);
  const auto rx = static_cast<uint32_t>(rxTime);
  if (m_dwTxBaseTime == kNone || rx - m_dwRxBaseTime > kRebaseAfter) {
    m_dwTxBaseTime = tx;
    m_dwRxBaseTime = rx;
    m_dwLastPlayTime = rx;
    m_dwLastTxTime = tx;
    m_dwLastRxTime = rx;
  } else if (tx - m_dwTxBaseTime > rx - m_dwRxBaseTime) {
    m_dwTxBaseTime = tx;
    m_dwRxBaseTime = rx;
  }
  uint32_t play = m_dwLastPlayTime + (tx - m_dwLastTxTime);
  const uint32_t earliest = tx - m_dwTxBaseTime + m_dwRxBaseTime;
  if (play > earliest + m_dwMaxDelay) {
    // Later than the worst recent delay: play the gap at 80 % of its length.
    // The gap is scaled alone: the times wrap at 2^32, a double sum does not.
    play = m_dwLastPlayTime + static_cast<uint32_t>(static_cast<double>(tx - m_dwLastTxTime) * 0.8);
  }
  if (play < rx) play = rx;
  const auto signedDelay = static_cast<int32_t>((rx - m_dwRxBaseTime) - (tx - m_dwTxBaseTime));
  const uint32_t delay = signedDelay < 0 ? 0u - static_cast<uint32_t>(signedDelay) : static_cast<uint32_t>(signedDelay);
  if (delay < kOutlierDelay) {
    if (m_dwWindowStart == kNone) {
      m_dwWindowStart = tx;
    } else if (tx - m_dwWindowStart > kWindowLength) {
      m_dwLastWindowMaxDelay = m_dwWindowMaxDelay;
      m_dwWindowMaxDelay = delay;
      m_dwWindowStart = tx;
    } else if (delay > m_dwWindowMaxDelay) {
      m_dwWindowMaxDelay = delay;
    }
    m_dwMaxDelay = std::max(m_dwLastWindowMaxDelay, m_dwWindowMaxDelay);
    m_dwMargin = static_cast<uint32_t>(m_dwMaxDelay * 0.1);
    m_dwLastPlayTime = play;
    m_dwLastRxTime = rx;
    m_dwLastTxTime = tx;
  } else {
    VLX_WARNING_TRACE("CSmoothPlayControl::CalcPlayTime,dwDelay=" << delay << ",dwRxTime=" << rx
                                                                  << ",m_dwRxBaseTime=" << m_dwRxBaseTime
                                                                  << ",dwTxTime=" << tx
                                                                  << ",m_dwTxBaseTime=" << m_dwTxBaseTime << ".");
  }
  playTime = play;
  delayOut = delay;
  return 0;
}
