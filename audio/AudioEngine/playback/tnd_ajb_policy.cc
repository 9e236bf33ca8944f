#include "audio/AudioEngine/playback/tnd_ajb_policy.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"

namespace {

int32_t Diff32(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

}  // namespace

int CTndAJBPolicy::CalculateDelay(int delay) {
  if (delay < 100) return delay;
  return static_cast<int>((delay - 100) * BUFFER_FACTOR + 100);
}

int CTndAJBPolicy::JitterPolicy(unsigned long ssrc, unsigned long samplesPer10ms,
                                unsigned long receiveTime, unsigned long sequence,
                                unsigned long timestamp, signed char first,
                                unsigned long& playTime) {
  if (samplesPer10ms == 0 || samplesPer10ms > 480) return TNDAE_AJB_ERR_INVALID_PARAM;
  const int spt = static_cast<int>(samplesPer10ms);
  const uint32_t rcv = static_cast<uint32_t>(receiveTime);
  const uint32_t ts = static_cast<uint32_t>(timestamp);
  const uint16_t seq = static_cast<uint16_t>(sequence);

  if (!m_bStarted) {
    m_bStarted = true;
    m_ulRefTimestamp = m_ulLastTimestamp = ts;
    m_usFirstSeq = m_usLastSeq = seq;
    m_nHighestSeq = seq;
    m_ulRefRecvTime = m_ulLastRecvTime = rcv;
    m_ulFirstPlayTime = rcv + static_cast<uint32_t>(m_nPlayTimeBase);
    playTime = m_ulFirstPlayTime;
    m_nCurrentOff = m_nPreviousOff = m_nCurrentAVGJitter = m_nPreviousJitter = 0;
    m_nMaxJitter = m_nMinJitter = m_nAvgJitter = m_nPacketCount = 0;
    m_ulLostCount = 0;
    m_nPreviousMAXJitter = 20;
    if (g_AETraceLevel > 0)
      TNDAE_INFO_TRACE("[AJB policy]:CTndAJBPolicy::JitterPolicy, Rec ssrc:"
                       << ssrc << " first packet!, rtpSequce:" << seq);
    return 0;
  }

  ++m_nPacketCount;
  const int units = Diff32(ts, m_ulLastTimestamp) / spt;
  const int dr = Diff32(rcv, m_ulLastRecvTime);
  if (dr < 0) TNDAE_ERROR_TRACE("[AJB policy]:CTndAJBPolicy::JitterPolicy, timer reserved! time diff:" << dr);
  const int tf = dr - 10 * units;

  const int d = static_cast<int16_t>(static_cast<uint16_t>(seq - static_cast<uint16_t>(m_nHighestSeq)));
  if (d > 0) {
    m_nHighestSeq = seq;
    if (d >= 2) m_ulLostCount += static_cast<uint32_t>(d - 1);
  } else if (d < 0 && m_ulLostCount != 0) {
    --m_ulLostCount;  // a late packet that was counted as lost
  }

  if (tf > m_nPreviousJitter) {
    m_bFalling = false;
  } else if (tf < m_nPreviousJitter) {
    if (!m_bFalling && m_nPreviousJitter >= 21 && m_nPreviousJitter <= 3499)
      m_nPreviousMAXJitter = m_nPreviousJitter;  // the peak just passed
    m_bFalling = true;
  }
  m_nCurrentAVGJitter = static_cast<int>(
      std::trunc(std::trunc(std::abs(static_cast<double>(m_nPreviousMAXJitter)) + 15.0 * m_nCurrentAVGJitter) / 16.0));
  if (m_nPreviousJitter > 3500)
    TNDAE_WARNING_TRACE("[AJB policy]:CTndAJBPolicy::JitterPolicy, cannot be handle m_nPreviousJitter="
                        << m_nPreviousJitter);
  m_nPreviousJitter = tf;

  if (first) {
    m_ulRefRecvTime = rcv;
    m_ulRefTimestamp = ts;
  } else {
    const int o = Diff32(rcv, m_ulRefRecvTime) - 10 * (Diff32(ts, m_ulRefTimestamp) / spt);
    if (o <= 3499)
      m_nCurrentOff = o;
    else
      TNDAE_WARNING_TRACE("[AJB policy]:CTndAJBPolicy::JitterPolicy, cannot be handle CurrentOff=" << o);
  }
  const int inst = m_nCurrentOff;

  const int j = m_nCurrentAVGJitter;
  if (j < m_nMinJitter) m_nMinJitter = j;
  if (j > m_nMaxJitter) m_nMaxJitter = j;
  m_nAvgJitter = static_cast<int>(m_nAvgJitter * 0.95f + j * (1.0f - 0.95f));

  bool follow;
  if (m_bSpikeMode) {
    m_nSpikeAverage = m_nSpikeAverage / 2 + j / 2;
    follow = std::abs(m_nSpikeAverage) >= m_nSpikeExit;
    if (!follow) m_bSpikeMode = false;
  } else {
    follow = std::abs(j) > m_nPlayTimeBase + m_nSpikeThreshold;
    if (follow) {
      m_nSpikeAverage = 0;
      m_bSpikeMode = true;
    }
  }
  if (follow) {
    m_nCurrentOff = j + m_nPreviousOff;
    TNDAE_WARNING_TRACE("[AJB policy]:CTndAJBPolicy::JitterPolicy, change to spike mode!, m_nPreviousOff:"
                        << m_nPreviousOff << ", m_nCurrentAVGJitter:" << j << ", m_nCurrentOff:" << m_nCurrentOff);
  } else {
    m_nCurrentOff = static_cast<int>(inst * 0.25f + m_nPreviousOff * 0.75f);
  }

  int adj = 3 * j + m_nCurrentOff;
  if (adj > m_nMaxDelay) adj = m_nMaxDelay;

  // Multiplied before dividing; 64-bit so a long run cannot overflow.
  const int tsoff = static_cast<int>(static_cast<int64_t>(Diff32(ts, m_ulRefTimestamp)) * 10 / spt);

  int delayToPlay;
  double target;
  if (inst < 0 && adj < 0) {
    delayToPlay = CalculateDelay(m_nPlayTimeBase);
    target = m_nPlayTimeBase * 0.975 + adj * 0.025;
  } else if (1.25 * m_nPlayTimeBase > adj) {
    delayToPlay = CalculateDelay(m_nPlayTimeBase);
    target = m_nPlayTimeBase * 0.998 + adj * 0.002;
  } else {
    delayToPlay = CalculateDelay(adj);
    target = m_nPlayTimeBase * 0.9875 + adj * 0.0125;
  }
  const uint32_t play = m_ulRefRecvTime + static_cast<uint32_t>(tsoff) + static_cast<uint32_t>(delayToPlay);
  playTime = play;
  const int t = static_cast<int>(std::trunc(target));

  if (t < m_nPlayTimeBase) {
    if (m_nDecreaseCount++ >= 12) {
      ++m_nDecreaseStep;
      m_nPlayTimeBase -= m_nDecreaseStep <= 5 ? m_nDecreaseStep : (m_nDecreaseStep <= 10 ? 5 : 20);
      m_nDecreaseCount = 0;
    }
  } else {
    m_nDecreaseCount = 0;
    m_nDecreaseStep = 0;
    m_nPlayTimeBase = t;
  }
  if (m_nPlayTimeBase < m_nMinDelay) m_nPlayTimeBase = m_nMinDelay;
  if (m_nPlayTimeBase > m_nMaxDelay) m_nPlayTimeBase = m_nMaxDelay;

  if (g_AETraceLevel > 0)
    TNDAE_INFO_TRACE("[AJB policy]:CTndAJBPolicy::JitterPolicy, Rec ssrc:"
                     << ssrc << ", tsdiff:" << units * 10 << ", first:"
                     << static_cast<int>(first) << ", rcvdiff:" << dr << ", refrcvdiff:"
                     << Diff32(rcv, m_ulRefRecvTime) << ", tsoff:" << tsoff << ", rcv:" << rcv
                     << ", play:" << play << ", delay:" << delayToPlay << ", base:" << m_nPlayTimeBase
                     << ", BUFFER_FACTOR:" << static_cast<float>(BUFFER_FACTOR) << ", tf:" << tf << ", peak:"
                     << m_nPreviousMAXJitter << ", adj:" << adj << ", inst:" << inst << ", curoff:"
                     << m_nCurrentOff << ", preoff:" << m_nPreviousOff << ", jitter:" << j
                     << ", spt:" << spt);

  m_ulLastTimestamp = ts;
  m_usLastSeq = seq;
  m_ulLastRecvTime = rcv;
  m_nPreviousOff = m_nCurrentOff;
  return 0;
}

int CTndAJBPolicy::GetJitterInformation(tagTndAEAJBStatistics& statistics) {
  statistics.ulLostCount = m_ulLostCount;
  statistics.ulLostCount2 = m_ulLostCount;
  statistics.nMaxJitter = m_nMaxJitter;
  statistics.nMinJitter = m_nMinJitter;
  statistics.nAvgJitter = m_nAvgJitter;
  statistics.dLossRatio = 0.0;
  if (m_ulLostCount != 0 && m_nPacketCount != 0)
    statistics.dLossRatio = static_cast<double>(m_ulLostCount) /
                            (static_cast<double>(m_ulLostCount) + static_cast<double>(m_nPacketCount));
  m_nMaxJitter = m_nMinJitter = m_nAvgJitter = m_nPacketCount = 0;
  m_ulLostCount = 0;
  return 0;
}

int CTndAJBPolicy::SetDelay(int minMs, int maxMs) {
  if (minMs > 10000 || maxMs > 10000) return TNDAE_AJB_ERR_DELAY_RANGE;
  m_nMinDelay = m_nPlayTimeBase = minMs;
  m_nMaxDelay = maxMs;
  if (g_AETraceLevel > 0)
    TNDAE_INFO_TRACE("[AJB policy]:CTndAJBPolicy::SetDelay, m_nMinDelay:" << m_nMinDelay
                                                                         << ", m_nMaxDelay:" << m_nMaxDelay);
  return 0;
}

int CTndAJBPolicy::Reset() {
  m_bStarted = false;
  m_ulLastTimestamp = 0;
  m_nCurrentOff = m_nPreviousOff = 0;
  m_bSpikeMode = false;
  m_nMaxJitter = m_nMinJitter = m_nAvgJitter = m_nPacketCount = 0;
  m_nHighestSeq = 0;
  m_ulLostCount = 0;
  m_usLastSeq = m_usFirstSeq = 0;
  m_ulRefTimestamp = m_ulRefRecvTime = m_ulFirstPlayTime = 0;
  m_nCurrentAVGJitter = 0;
  const int reduced = static_cast<int>(m_nPlayTimeBase * 0.85);
  m_nPlayTimeBase = reduced > m_nMinDelay ? reduced : m_nMinDelay;
  m_nSpikeAverage = 0;
  m_nDecreaseCount = 0;
  TNDAE_WARNING_TRACE("[AJB policy]:CTndAJBPolicy::Reset, after reset m_nPlayTimeBase:" << m_nPlayTimeBase);
  return 0;
}

int CreateITndJitterPolicy(ITndJitterPolicy** out) {
  if (out == nullptr) return TNDAE_AJB_ERR_NULL_POINTER;
  *out = new (std::nothrow) CTndAJBPolicy();
  return *out != nullptr ? 0 : TNDAE_AJB_ERR_NULL_POINTER;
}

int DestoryITndJitterPolicy(ITndJitterPolicy* policy) {
  if (policy == nullptr) return TNDAE_AJB_ERR_NULL_POINTER;
  delete policy;
  return 0;
}
