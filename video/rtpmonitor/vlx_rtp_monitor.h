// The RTP monitor of one received video source. Its listen channel hands
// it every received RTP packet (FEC packets included) with the packet's
// arrival time in milliseconds. From the GCC header-extension element it
// measures the receive rate, the send-time jitter, the queuing delay and
// the loss rate, publishes them to the notifier and offers them to the
// monitor manager as GCC feedback; from the RTP header it keeps the
// sequence and jitter statistics of receiver reports; it counts FEC bytes
// per FEC level for a trace line every five seconds.
//
// A monitor made by the manager shares the manager's lock: its packet path
// and the manager's passes never run at once. A monitor made alone takes
// no lock and must be used by one thread at a time.
#pragma once

#include <cstdint>

#include "video/common/vlx_mutex.h"
#include "video/common/vlx_rtp_stat.h"
#include "video/rtp/vlx_rtcp_stack.h"

class IVlxRtpMonitor;

// What the monitor publishes. Types: 0 receive rate (1024 bit/s), 1
// send-time jitter (ms), 2 queuing delay (ms), 3 loss (1/1000).
class IVlxRtpMonitorNotifier {
 public:
  virtual ~IVlxRtpMonitorNotifier() = default;
  virtual int OnParameterChanged(unsigned long type, unsigned long value) = 0;
};

// Given to every monitor by its manager; nothing calls it.
class IVlxRtpMonitorSink {
 public:
  virtual ~IVlxRtpMonitorSink() = default;
  virtual int onFeedbackRtpStreamInfo(unsigned int, unsigned int) = 0;
};

class IVlxRtpMonitorManager {
 public:
  virtual ~IVlxRtpMonitorManager() = default;
  // The monitor stays the manager's; out receives a plain pointer.
  virtual int AddRtpMonitor(unsigned int ssrc, IVlxRtpMonitor** out) = 0;
  virtual int RemoveRtpMonitor(unsigned int ssrc) = 0;
  // Called by a monitor after each packet: the manager decides here
  // whether to send feedback now.
  virtual int InputReceivedRtpData(IVlxRtpMonitor* monitor, unsigned char* data, int len, unsigned long now) = 0;
  virtual int GetRecvID() = 0;
  virtual int CreateAppPacket(unsigned int ssrc, unsigned char subtype, unsigned char* name, unsigned char* data,
                              int len) = 0;
};

class IVlxRtpMonitor {
 public:
  virtual ~IVlxRtpMonitor() = default;
  // 0 or the manager's result; -2 for an FEC packet; else an error code.
  virtual int InputReceivedRtpData(unsigned char* data, int len, unsigned long now) = 0;
  virtual int InputReceivedRtcpData(unsigned char* data, int len) = 0;
  // 1 (block untouched) when nothing was received since the last report.
  virtual int GetReportInfo(_ReportBlock& block) = 0;
  // Writes the 16-octet GCC feedback FCI; now is on the engine's tick clock
  // in milliseconds.
  virtual int GetGCCFBInfo(unsigned long& ssrc, unsigned char* fci, int& fciLen, unsigned long now) = 0;
  virtual int GetCongestStatus() = 0;
  virtual int GetPacketNumSincLastReport() = 0;
  virtual int GetSmoothedJitter() = 0;
  virtual int SetNotifier(IVlxRtpMonitorNotifier* notifier) = 0;
};

// 0 clear, 1 moderate, 2 congested; loss in 1/1000, delay in ms. The loss
// rule comes first.
int VlxCongestStatus(int loss, int delay);

class CVlxRtpMonitor : public IVlxRtpMonitor {
 public:
  CVlxRtpMonitor(unsigned int ssrc, IVlxRtpMonitorSink* sink, IVlxRtpMonitorManager* manager);
  ~CVlxRtpMonitor() override = default;

  int InputReceivedRtpData(unsigned char* data, int len, unsigned long now) override;
  int InputReceivedRtcpData(unsigned char* data, int len) override;
  int GetReportInfo(_ReportBlock& block) override;
  int GetGCCFBInfo(unsigned long& ssrc, unsigned char* fci, int& fciLen, unsigned long now) override;
  int GetCongestStatus() override;
  int GetPacketNumSincLastReport() override;
  int GetSmoothedJitter() override;
  int SetNotifier(IVlxRtpMonitorNotifier* notifier) override;

  // The lock shared with the manager (recursive); null takes none.
  void SetLock(CVlxMutex* lock) { m_pLock = lock; }
  IVlxRtpMonitorSink* GetSink() const { return m_pSink; }

  // Sequence statistics, for the manager's tests and traces.
  uint32_t ExpectedPackets() const { return m_dwExpected; }
  uint32_t Cycles() const { return m_dwCycles; }
  uint16_t HighestSequence() const { return m_wHighestSeq; }
  uint32_t FractionLost() const { return m_dwFractionLost; }

 private:
  // The GCC element's part: 0 when the estimators took the packet, 1 without
  // an extension, an error code without a GCC element of its own size.
  int ProcessGCC(unsigned char* data, int len, unsigned long now);
  void Publish(unsigned long type, unsigned long value);
  void TraceWindow(uint32_t now);
  void CountSequence(unsigned short seq);
  void CountJitter(uint32_t timestamp, uint32_t now);

  // The source and its sink.
  uint32_t m_dwSsrc;
  IVlxRtpMonitorSink* m_pSink;

  // RTP sequence and jitter statistics, for receiver reports.
  uint32_t m_dwBaseSeq = 0;
  uint16_t m_wHighestSeq = 0;
  uint32_t m_dwCycles = 0;  // a multiple of 65536
  uint32_t m_dwReceived = 0;
  uint32_t m_dwExpected = 0;
  uint32_t m_dwReceivedSinceReport = 0;
  uint32_t m_dwExpectedAtLastReport = 0;
  uint32_t m_dwFractionLost = 0;  // 1/256
  int32_t m_iJitter = 0;          // ms
  uint32_t m_dwPrevTimestampMs = 0;
  uint32_t m_dwPrevArrival = 0;

  // Packets carrying a GCC element since the last GCC feedback.
  uint32_t m_dwGccPackets = 0;

  // FEC bytes per FEC level, and the five-second statistics window.
  uint32_t m_dwFecBytes[8] = {};
  uint32_t m_dwWindowFecBytes = 0;
  uint32_t m_dwWindowBytes = 0;
  uint32_t m_dwWindowPackets = 0;
  uint32_t m_dwWindowStart = 0;

  IVlxRtpMonitorManager* m_pManager;

  // The estimators.
  CVlxRtpThruputStat m_Thruput;
  CVlxRtpStat m_SendJitter;
  CVlxDelayCal m_Delay;
  CMmLossRateCal m_Loss{1000};

  // The latest published values.
  int32_t m_iPubJitter = 0;
  int32_t m_iPubDelay = 0;
  uint32_t m_dwPubRate = 0;  // 1024 bit/s
  uint8_t m_ucPubFraction = 0;
  uint16_t m_wPubLoss = 0;  // 1/1000

  // The latest GCC element.
  uint32_t m_dwGccArrival = 0;  // tick clock, ms
  uint32_t m_dwGccTimestamp = 0;
  uint32_t m_dwGccRtt = 0;

  IVlxRtpMonitorNotifier* m_pNotifier = nullptr;
  CVlxMutex* m_pLock = nullptr;
};

// 0x80000003 for a null sink, out or manager (checked in that order).
int VlxCreateRtpMonitor(unsigned int ssrc, IVlxRtpMonitorSink* sink, IVlxRtpMonitor** out,
                        IVlxRtpMonitorManager* manager);
int VlxDestroyRtpMonitor(IVlxRtpMonitor* monitor);
