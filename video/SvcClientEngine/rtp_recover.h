// Puts a listen channel's received RTP packets back into sequence order and
// waits a short, jitter-dependent time for a missing one before giving up
// on it. Packets that follow each other share one deadline; a packet that
// fills a gap takes the deadline of the one after it. Times are engine-clock
// milliseconds compared modulo 2^32, sequence numbers modulo 2^16. No lock:
// only the channel's data pump calls it, and the sink is called on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "video/SvcClientEngine/vlx_engine.h"

class CRTPRecoverSink {
 public:
  virtual void OnOutput(unsigned long kind, unsigned long receiveTime, unsigned char* data,
                        unsigned long length) = 0;

 protected:
  ~CRTPRecoverSink() = default;
};

struct StRtpInfo {
  uint32_t m_dwTimestamp = 0;  // 90 kHz, as in the header
  uint32_t m_dwRecvTime = 0;
  uint32_t m_dwKind = 0;
  uint16_t m_wSeq = 0;
  std::vector<unsigned char> m_Payload;  // the whole packet, header included

  // New timestamp, receive time and payload; kind and sequence stay.
  void update_content(unsigned long timestamp, unsigned long receiveTime, unsigned char* data,
                      unsigned long length);
};

class CRTPRecover {
 public:
  // The sink is not owned.
  CRTPRecover(CRTPRecoverSink* sink, unsigned long minimumWait, unsigned long maximumWait);
  virtual ~CRTPRecover();
  CRTPRecover(const CRTPRecover&) = delete;
  CRTPRecover& operator=(const CRTPRecover&) = delete;

  // 1 when the packet was held (or merged into a held one); 0 when refused:
  // FEC packets, packets before the expected one, bad input.
  int SortRTPPacket(unsigned long timestamp, unsigned short sequence, unsigned char* data, unsigned long length,
                    unsigned long kind, unsigned long receiveTime, VlxVideoCodecType codec);
  // Releases what is due, and rolls the statistics once a second.
  virtual void OnTimer();

  int CheckForWaitPkt();
  int GetNextDeliverPacket(unsigned short& sequence);
  void UpdateJitter(unsigned long now, unsigned long mediaTime);
  // Payload types 110 and 111.
  int IsFecRtpPacket(unsigned char* data, unsigned long length);

  static unsigned long TickNowMS();

  // The previous whole second's.
  unsigned long GetLostPackets() const { return m_dwLost[1]; }
  unsigned long GetReceivedPackets() const { return m_dwReceived[1]; }
  unsigned long GetRecoveredPackets() const { return m_dwOutOfOrder[1]; }
  unsigned long GetStatisticsMaxWaitTick() const { return m_dwMaxWaitTick[1]; }
  unsigned long GetTooLatePackets() const { return m_dwTooLate[1]; }

  unsigned long GetJitter() const { return m_dwJitter; }
  unsigned short GetExpectSeqNo() const { return m_expectSeqNo; }
  bool IsFjardellVideo() const { return bFjardellVideo; }
  size_t GetWaitCount() const { return m_WaitList.size(); }
  // The deadline of the held packet with this sequence number; 0 for none.
  unsigned long DeadlineOf(unsigned short sequence) const;

 private:
  struct WaitPkt {
    uint32_t m_dwDeadline = 0;
    uint32_t m_dwArrival = 0;
    StRtpInfo m_Info;
  };

  CRTPRecoverSink* m_pSink;
  uint32_t m_dwMinWait;
  uint32_t m_dwMaxWait;
  bool bFjardellVideo = false;
  double m_dFactor = 0.0625;
  bool m_bInitialised = false;
  unsigned short m_expectSeqNo = 0;
  uint32_t m_dwLastTransit = 0;
  uint32_t m_dwJitter = 0;
  std::list<WaitPkt> m_WaitList;
  uint32_t m_dwTooLate[2] = {};
  uint32_t m_dwLost[2] = {};
  uint32_t m_dwReceived[2] = {};
  uint32_t m_dwOutOfOrder[2] = {};
  uint32_t m_dwLastStatTime;
  uint32_t m_dwMaxWaitTick[2] = {};
};
