/*
 * Update turns each loss report into an FEC state through a smoothed rate and a ring of recent
 * values.
 */
#include "video/SvcClientEngine/vlx_source_fec_thresold.h"

#include <algorithm>

#include "video/SvcClientEngine/vlx_fec_control.h"

void CVlxSourceFecThresold::Reset() { *this = CVlxSourceFecThresold(); }

int CVlxSourceFecThresold::Update(uint32_t lossRate, bool fecOff, int congestStatus) {
  if (fecOff) {
    m_nFecThresold = -1;
    return m_nFecThresold;
  }
  if (congestStatus == 2) return m_nFecThresold;
  if (lossRate != 0) {
    m_dwZeroLossCount = 0;
  } else if (++m_dwZeroLossCount > kZeroLossReports) {
    // Returns before the smoothing, so the loss history stands still during a long clean run.
    m_nFecThresold = std::max(-1, m_nFecThresold - 1);
    return m_nFecThresold;
  }
  m_dwSmoothedLoss = static_cast<uint32_t>(lossRate * 0.2 + m_dwSmoothedLoss * 0.8);
  m_dwLossHistory[m_nHistoryIndex] = m_dwSmoothedLoss;
  m_nHistoryIndex = (m_nHistoryIndex + 1) % kHistory;
  uint32_t peak = *std::max_element(m_dwLossHistory, m_dwLossHistory + kHistory);
  // From 5 with a peak worth state 2, successive reports give 4, 3, 2.
  m_nFecThresold = std::max(m_nFecThresold - 1, CVlxFecControl::GetFecState(peak));
  return m_nFecThresold;
}
