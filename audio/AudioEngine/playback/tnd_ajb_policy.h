// Playout-delay policy: smooths the arrival jitter against the RTP
// timestamps, follows delay spikes and keeps a base delay that rises by
// averaging and falls in slowly accelerating steps. A packet plays at the
// reference packet's receive time plus its media time plus the (compressed)
// delay. Times are 32-bit milliseconds that may wrap; differences are taken
// as signed 32-bit values.
#pragma once

#include <cstdint>

#include "audio/AudioEngine/playback/i_tnd_jitter_policy.h"

struct TndAJBPolicyPeer;

class CTndAJBPolicy : public ITndJitterPolicy {
 public:
  static constexpr double BUFFER_FACTOR = 0.55;

  CTndAJBPolicy() = default;
  ~CTndAJBPolicy() override = default;

  int JitterPolicy(unsigned long ssrc, unsigned long samplesPer10ms, unsigned long receiveTime,
                   unsigned long sequence, unsigned long timestamp, signed char first,
                   unsigned long& playTime) override;
  int GetJitterInformation(tagTndAEAJBStatistics& statistics) override;
  // 70004 when either is above 10000; else the minimum and the base delay
  // become minMs.
  int SetDelay(int minMs, int maxMs) override;
  int Reset() override;
  int GetAverageDelay() override { return m_nPlayTimeBase; }

  // Delays beyond 100 ms count at BUFFER_FACTOR.
  static int CalculateDelay(int delay);

 private:
  friend struct TndAJBPolicyPeer;

  // Statistics since the last reading.
  int m_nMaxJitter = 0;
  int m_nMinJitter = 0;
  int m_nAvgJitter = 0;
  int m_nPacketCount = 0;
  uint32_t m_ulLostCount = 0;
  // Sequence and timing of the stream.
  int m_nHighestSeq = 0;
  uint16_t m_usLastSeq = 0;
  uint32_t m_ulLastTimestamp = 0;
  uint32_t m_ulLastRecvTime = 0;
  bool m_bStarted = false;
  uint16_t m_usFirstSeq = 0;
  uint32_t m_ulRefTimestamp = 0;
  uint32_t m_ulRefRecvTime = 0;
  uint32_t m_ulFirstPlayTime = 0;
  // Jitter and offsets.
  int m_nCurrentAVGJitter = 0;
  int m_nPreviousJitter = 0;
  int m_nPreviousMAXJitter = 20;
  bool m_bFalling = false;
  int m_nCurrentOff = 0;
  int m_nPreviousOff = 0;
  bool m_bSpikeMode = false;
  // Delays.
  int m_nMinDelay = 60;
  int m_nMaxDelay = 5000;
  int m_nPlayTimeBase = 60;
  int m_nDecreaseCount = 0;
  int m_nDecreaseStep = 0;
  int m_nSpikeThreshold = 750;
  int m_nSpikeExit = 60;
  int m_nSpikeAverage = 0;
};
