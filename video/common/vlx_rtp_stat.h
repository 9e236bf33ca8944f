// Receive statistics of one monitored source, fed with every packet that
// carries a GCC element: the receive rate, the send-time jitter, the
// queuing delay and the loss rate. Times are unsigned 32-bit milliseconds.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

// The receive rate in bit/s over windows of at least the window length.
class CVlxRtpThruputStat {
 public:
  // 1 when a window ended and the rate was updated, else 0.
  int OnTraffIn(unsigned long bytes, unsigned long now, signed char smooth, double weight);

  uint32_t m_dwBytes = 0;
  uint32_t m_dwWindowStart = 0;
  uint32_t m_dwWindow = 1000;
  uint32_t m_dwRate = 0;
  bool m_bStarted = false;
};

// How much the spacing of arrivals differs from the spacing of sending.
class CVlxRtpStat {
 public:
  CVlxRtpStat() = default;
  int InputData(unsigned short seq, unsigned long sendTime, unsigned long now);

  uint32_t m_dwLastArrival = 0;
  uint32_t m_dwLastSend = 0;
  int32_t m_iJitter = 0;
  bool m_bStarted = false;
};

// The one-way delay above a slowly re-based reference.
class CVlxDelayCal {
 public:
  void OnTickIn(unsigned long sendTime, unsigned long now);
  void UpdateReference(unsigned long now, int unused);
  // The noisy-run step alone.
  void ReSet();

  bool m_bStarted = false;
  int32_t m_iReference = 0;
  int32_t m_iQuietAverage = 0;
  uint32_t m_dwLatestUpdateTick = 0;
  uint32_t m_dwLastArrival = 0;
  uint32_t m_dwLastSend = 0;
  int32_t m_iQueuingDelay = 0;
  uint32_t m_dwQuietRun = 0;
  uint32_t m_dwNoisyRun = 0;
  uint32_t m_dwBurstRun = 0;
  uint32_t m_dwHighRun = 0;
  int m_iDelayClass = 0;  // 0 none, 1 moderate, 2 high
  int32_t m_iHighAverage = 0;
};

// The loss rate in units of 1/1000 over the most recent intervals.
class CMmLossRateCal {
 public:
  // An interval of 0 means 1000 ms; the history holds 6000 ms of intervals.
  explicit CMmLossRateCal(unsigned long interval);
  void OnSeqIn(unsigned short seq, unsigned long now);
  void DoCal();
  void UpdateLastSeqInfo(unsigned short expected);
  void CalImpl();
  void PrintInfo(const std::string& label, unsigned short seq);
  void DumpHistory();
  bool InInterval(unsigned long now);

  struct Record {
    uint16_t expected;
    uint16_t received;
    uint16_t first;
  };

  uint16_t m_wFirst = 0;
  uint16_t m_wHighest = 0;
  uint16_t m_wLoss = 0;
  bool m_bStarted = false;
  uint16_t m_wReceived = 0;
  uint16_t m_wEarly = 0;
  uint16_t m_wHighestEarly = 0;
  uint16_t m_wLastSeq = 0;
  std::deque<Record> m_History;
  uint32_t m_dwIntervalStart = 0;
  uint32_t m_dwInterval;
  uint32_t m_dwMaxCycleNums;
};

// One step of a smoothed jitter: jitter + (|d| - jitter) / 16, truncated
// toward zero. A d of INT32_MIN counts as INT32_MAX, whose size it has.
int32_t VlxJitterStep(int32_t jitter, int32_t d);

// a is newer than b, allowing for wrap and up to 3000 reordered packets.
bool VlxSeqNewer(uint16_t a, uint16_t b);
