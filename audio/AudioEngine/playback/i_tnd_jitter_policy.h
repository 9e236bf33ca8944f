// The playout-delay policy a jitter buffer asks for the play time of each
// primary packet; the buffer makes its own with CreateITndJitterPolicy and
// may be given an outside one. Called only under the buffer's serialisation.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

constexpr int TNDAE_AJB_ERR_NULL_POINTER = 70000;
constexpr int TNDAE_AJB_ERR_NO_TABLE = 70001;
constexpr int TNDAE_AJB_ERR_NO_RECORDS = 70002;
constexpr int TNDAE_AJB_ERR_DELAY_RANGE = 70004;
constexpr int TNDAE_AJB_ERR_INVALID_PARAM = 70005;
constexpr int TNDAE_AJB_ERR_UNKNOWN_PAYLOAD = 70006;
constexpr int TNDAE_AJB_ERR_NO_POLICY = 70007;
constexpr int TNDAE_AJB_ERR_RED_REFUSED = 70008;

struct tagTndAEAJBStatistics {
  uint32_t ulLostCount;
  uint32_t ulLostCount2;  // the same value again
  int32_t nMaxJitter;
  int32_t nMinJitter;
  int32_t nAvgJitter;
  double dLossRatio;  // lost / (lost + packets); 0 when either is 0
};

class ITndJitterPolicy {
 public:
  virtual ~ITndJitterPolicy() = default;
  // One primary packet: samplesPer10ms RTP units per 10 ms, receiveTime in
  // ms of the buffer's clock, first the RTP marker bit. Writes playTime.
  virtual int JitterPolicy(unsigned long ssrc, unsigned long samplesPer10ms, unsigned long receiveTime,
                           unsigned long sequence, unsigned long timestamp, signed char first,
                           unsigned long& playTime) = 0;
  // Fills the record, then starts the next reading period.
  virtual int GetJitterInformation(tagTndAEAJBStatistics& statistics) = 0;
  virtual int SetDelay(int minMs, int maxMs) = 0;
  virtual int Reset() = 0;
  virtual int GetAverageDelay() = 0;
};

QVX_EXPORT int CreateITndJitterPolicy(ITndJitterPolicy** out);
QVX_EXPORT int DestoryITndJitterPolicy(ITndJitterPolicy* policy);
