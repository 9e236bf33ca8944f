// The video source channel's FEC threshold: the FEC state (0..7, -1 for
// none) its packer is given, driven by the loss rates of uplink reports.
// It jumps up at once to the state of the worst smoothed loss of the last
// 16 reports and comes down by at most one state per report; a long run of
// loss-free reports (more than 60) lowers it step by step to none. Not
// locked: the channel calls it under its own mutex.
#pragma once

#include <cstdint>

class CVlxSourceFecThresold {
 public:
  static constexpr int kHistory = 16;
  static constexpr uint32_t kZeroLossReports = 60;

  // A fresh channel's state: threshold 0, nothing smoothed, and the
  // zero-loss count already at its limit, so a first loss-free report
  // switches FEC off.
  void Reset();

  // One uplink report. fecOff (FEC mode 0 or a TCP link) gives -1; a
  // congestion status of 2 keeps the threshold. Returns the threshold.
  int Update(uint32_t lossRate, bool fecOff, int congestStatus);

  void SetZeroLossCount(uint32_t count) { m_dwZeroLossCount = count; }

  // Sets the threshold directly (a fixed FEC level).
  void Set(int thresold) { m_nFecThresold = thresold; }

  int Thresold() const { return m_nFecThresold; }
  uint32_t Smoothed() const { return m_dwSmoothedLoss; }

 private:
  int m_nFecThresold = 0;
  uint32_t m_dwLossHistory[kHistory] = {};
  uint32_t m_dwSmoothedLoss = 0;
  int m_nHistoryIndex = 0;
  uint32_t m_dwZeroLossCount = kZeroLossReports;
};
