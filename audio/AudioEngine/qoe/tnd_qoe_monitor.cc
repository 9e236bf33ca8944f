/*
 * Passes media hooks on to m_measure while m_state is 1 and turns its figures into averaged
 * reports, driven by two timers. The internal timer fires every five seconds: it takes a reading
 * from m_measure, adds it to running sums and, after m_updateCount ticks, averages those sums into
 * m_report. The report timer hands m_report to the engine, and GetOoEParam copies it out for
 * callers. m_reportLock covers the averaging and that copy. A second set of sums, maxima and
 * minima feeds the engine's periodic printouts.
 */
#include "audio/AudioEngine/qoe/tnd_qoe_monitor.h"

#include <algorithm>

#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "outside/util/cm_error.h"

namespace {

// Holds the mutex for a scope, so early returns such as the one in UpdateReportQoEData release it
// too. Copying is barred because a copy would unlock a second time.
class Locked {
 public:
  explicit Locked(CCmMutexThread& m) : m_(m) { m_.Lock(); }
  ~Locked() { m_.UnLock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CCmMutexThread& m_;
};

// The summed fields of a local-user record: nAuxNetR to fAuxAvgEnergy and
// nNetR to fFastplayFactor; f(sum, value) for each.
template <typename Fn>
void ForSummedFields(TNDAE_QoEParams::SpkParams& a, const TNDAE_QoEParams::SpkParams& b, Fn f) {
  // Both the adding and the averaging go through this one list, so a field added here is handled
  // in both. Fields left out, such as the state and the ids, have to be set by the caller.
  f(a.nAuxNetR, b.nAuxNetR), f(a.fAuxNetMos, b.fAuxNetMos), f(a.nAuxR, b.nAuxR), f(a.fAuxMos, b.fAuxMos);
  f(a.nAuxBitrate, b.nAuxBitrate), f(a.nAuxPacketRate, b.nAuxPacketRate), f(a.fAuxAvgEnergy, b.fAuxAvgEnergy);
  f(a.nNetR, b.nNetR), f(a.fNetMos, b.fNetMos), f(a.nR, b.nR), f(a.fMos, b.fMos), f(a.nBitrate, b.nBitrate);
  f(a.nPacketRate, b.nPacketRate), f(a.fAvgEnergy, b.fAvgEnergy), f(a.nDropRate, b.nDropRate);
  f(a.nPlcDropRate, b.nPlcDropRate), f(a.nForcedSilenceRate, b.nForcedSilenceRate), f(a.nJitter, b.nJitter);
  f(a.nLoopDelay, b.nLoopDelay), f(a.fFastplayFactor, b.fFastplayFactor);
}

// The state and both ids become -1, which tells an empty record from a measured one with state 1.
void Idle(TNDAE_QoEParams::SpkParams& p) {
  p = TNDAE_QoEParams::SpkParams{};
  p.nState = p.nId = p.nAuxId = -1;
}

}  // namespace

// The report starts idle with no speakers, and the array is allocated once for kMaxSpeakers
// entries; later updates only overwrite it.
TndQoEMonitorProcess::TndQoEMonitorProcess(ITndAudioEngine* engine) : m_engine(engine) {
  m_report.pSpkParams = new TNDAE_QoEParams::SpkParams[kMaxSpeakers];
  Idle(m_report.stLocalUser);
  m_report.nSpkCount = 0;
  ClearFigures();
  TNDAE_INFO_TRACE("TndQoEMonitorProcess::TndQoEMonitorProcess created");
}

// Reset cancels the timers, which hold a pointer to this object.
TndQoEMonitorProcess::~TndQoEMonitorProcess() {
  TNDAE_INFO_TRACE("TndQoEMonitorProcess::~TndQoEMonitorProcess");
  Reset();
}

// Periods under 5000 ms are raised to 5000. The rest is split into seconds and milliseconds: 12345
// becomes 12 and 345. In state 1 the timers are rearmed at once; otherwise the pending flag leaves
// that to Start.
int TndQoEMonitorProcess::SetReportPeriod(unsigned long ms) {
  if (ms < 5000) ms = 5000;
  m_periodSec = ms / 1000;
  m_periodMs = ms % 1000;
  m_periodPending = true;
  return m_state == 1 ? StartTimer() : 0;
}

int TndQoEMonitorProcess::StartTimer() {
  StopTimer();
  if (m_periodSec * 1000 + m_periodMs <= 4999) m_periodSec = 5, m_periodMs = 0;
  // Number of five-second ticks per report, rounded to the nearest: 12 s gives 14 / 5 = 2, 13 s
  // gives 15 / 5 = 3. The milliseconds do not count.
  m_updateCount = int((m_periodSec + 2) / 5);
  const bool ok =
      m_reportTimer.Schedule(this, CCmTimeValue(long(m_periodSec), long(m_periodMs * 1000)), 0) == CM_OK &&
      m_internalTimer.Schedule(this, CCmTimeValue(5, 0), 0) == CM_OK;
  // Either timer may have failed, so both are cancelled and neither is left running alone.
  if (!ok) {
    m_reportTimer.Cancel();
    m_internalTimer.Cancel();
    TNDAE_ERROR_TRACE("TndQoEMonitorProcess::Start(), Schedule failed");
    return kQoETimerFailed;
  }
  // Counting begins again with the new period, as ticks gathered under the old m_updateCount would
  // bring the next averaging forward.
  m_tickCounter = 0;
  TNDAE_INFO_TRACE("TndQoEMonitorProcess::Start(),Timer = " << (unsigned long)(m_periodSec * 1000 + m_periodMs)
                                                            << " ms. Internal Timer = " << 5000
                                                            << " ms. Update count = " << m_updateCount);
  m_armed = true;
  m_periodPending = false;
  return 0;
}

// Does nothing when the timers are not armed, so repeated calls are harmless. After a failed
// cancel m_armed stays set and a later call tries again.
int TndQoEMonitorProcess::StopTimer() {
  if (!m_armed) return 0;
  const bool ok = m_reportTimer.Cancel() == CM_OK && m_internalTimer.Cancel() == CM_OK;
  if (!ok) {
    TNDAE_ERROR_TRACE("TndQoEMonitorProcess::CancelTimer1(), cancel timer failed");
    return kQoETimerFailed;
  }
  m_armed = false;
  return 0;
}

// Zero keeps the period already set. In state 1 SetReportPeriod has rearmed the timers itself, and
// Start() then returns at once.
int TndQoEMonitorProcess::Start(unsigned long ms) {
  if (ms != 0) {
    const int r = SetReportPeriod(ms);
    if (r != 0) return r;
  }
  return Start();
}

int TndQoEMonitorProcess::Start() {
  TNDAE_INFO_TRACE("TndQoEMonitorProcess::Start");
  if (m_state == 1) return 0;
  if (m_periodPending) {
    const int r = StartTimer();
    // A timer failure leaves m_state as it was, so the hooks stay shut, and the period stays
    // pending for another attempt.
    if (r != 0) return r;
    m_periodPending = false;
  }
  m_state = 1;
  return 0;
}

// Keeps the configured period, unlike Reset, which goes back to five seconds.
int TndQoEMonitorProcess::Stop() {
  TNDAE_INFO_TRACE("TndQoEMonitorProcess::Stop");
  StopTimer();
  m_state = 2;
  return 0;
}

int TndQoEMonitorProcess::Reset() {
  TNDAE_INFO_TRACE("TndQoEMonitorProcess::Reset");
  StopTimer();
  m_state = 0;
  m_periodSec = 5;
  m_periodMs = 0;
  m_periodPending = false;
  return 0;
}

int TndQoEMonitorProcess::GetState(TNDAE_QoE_state& state, unsigned long& periodMs) {
  state = TNDAE_QoE_state(m_state);
  periodMs = m_periodSec * 1000 + m_periodMs;
  return 0;
}

int TndQoEMonitorProcess::GetOoEParam(TNDAE_QoEParams& out) {
  // Time is counted from the creation of m_measure, not from Start, and only the whole seconds of
  // the period are compared.
  if (m_state != 1 || GetCurrentTick_ms() - m_measure.creation_tick() < m_periodSec * 1000) return 10004;
  Locked l(m_reportLock);
  out = m_report;
  return 0;
}

int TndQoEMonitorProcess::OnFlowMediaSnoop(char** data, int count, CTndAeMediaBlock** blocks, int blockCount,
                                           unsigned long kind) {
  // Outside state 1 the data is dropped and 0 returned, so m_measure sees nothing. The other hooks
  // below follow the same rule.
  return m_state == 1 ? m_measure.OnFlowMediaSnoop(data, count, blocks, blockCount, kind) : 0;
}
int TndQoEMonitorProcess::OnFlowMediaSnoop(int channel, char* data, int len, CTndAeMediaBlock* block,
                                           unsigned long kind) {
  return m_state == 1 ? m_measure.OnFlowMediaSnoop(channel, data, len, block, kind) : 0;
}
int TndQoEMonitorProcess::OnFlowMediaSnoop(int channel, char* rtp, int len, tagTndAECodecInst* codec,
                                           unsigned long kind) {
  return m_state == 1 ? m_measure.OnFlowMediaSnoop(channel, rtp, len, codec, kind) : 0;
}
int TndQoEMonitorProcess::OnFlowMediaChannelCtl(TNDAE_QoE_FLOW_CHANNEL_CTL ctl, int channel, void* data,
                                                unsigned long kind) {
  return m_state == 1 ? m_measure.OnFlowMediaChannelCtl(ctl, channel, data, kind) : 0;
}
int TndQoEMonitorProcess::OnPlayFeedBack(int channel, int avgBufferMs, int jitterBufferMs, float playSpeed) {
  return m_state == 1 ? m_measure.OnPlayFeedBack(channel, avgBufferMs, jitterBufferMs, playSpeed) : 0;
}

void TndQoEMonitorProcess::OnTimer(CCmTimerWrapperID* timer) {
  // Both timers call this one sink and are told apart by address.
  if (timer == &m_reportTimer) {
    if (m_engine != nullptr) m_engine->OnQoEReport(&m_report);
  } else if (timer == &m_internalTimer) {
    InternalTick();
  }
}

// Slots fill from the front and value 0 marks the first free one, so callers must not pass 0.
// Values 7, 9, 7 give 7 counted twice and 9 once. Once ten different values are held, a further
// one is ignored.
void TndQoEMonitorProcess::CountIn(Frequency (&table)[10], uint32_t value) {
  for (Frequency& f : table) {
    if (f.value == value) {
      ++f.count;
      return;
    }
    if (f.value == 0) {
      f.value = value;
      f.count = 1;
      return;
    }
  }
}

// Finds the most frequent value and empties the table in the same pass. On a tie the earlier slot
// wins; with an empty table the result is false and out is untouched.
bool TndQoEMonitorProcess::TakeLargest(Frequency (&table)[10], Frequency& out) {
  bool any = false;
  for (Frequency& f : table) {
    if (f.value == 0) break;
    if (!any || f.count > out.count) out = f, any = true;
    // Clearing comes after the copy to out. The old count may stay, since CountIn sets it to 1
    // when the slot is reused.
    f.value = 0;
  }
  return any;
}

void TndQoEMonitorProcess::ClearLocalSums() {
  m_localSum = TNDAE_QoEParams::SpkParams{};
  m_localCount = 0;
}

void TndQoEMonitorProcess::ClearFigures() {
  m_value2Sum = m_value2Max = m_value3Sum = m_value3Max = 0;
  m_dropSum = m_dropMax = m_jitterSum = m_jitterMax = m_bufSum = m_bufMax = 0;
  m_speedSum = m_speedMax = m_netMosSum = m_jitMosSum = 0;
  // Minima start far above the MOS scale, which ends at 5, so the first sample replaces them.
  m_netMosMin = m_jitMosMin = 100.0f;
  m_samples = 0;
}

void TndQoEMonitorProcess::UpdateQoEData(const TNDAE_QoEParams::SpkParams& local, const TndQoESpkDataStat* stats,
                                         int n) {
  ForSummedFields(m_localSum, local, [](auto& sum, auto value) { sum += value; });
  ++m_localCount;
  // Only sources known before this call are searched, so entries appended in the loop are not
  // matched again within the same batch.
  const size_t existing = m_speakers.size();
  for (int i = 0; i < n; ++i) {
    const TndQoESpkDataStat& s = stats[i];
    auto it = std::find_if(m_speakers.begin(), m_speakers.begin() + ptrdiff_t(existing),
                           [&](const TndQoESpkDataStatSum& sum) { return sum.ssrc == s.ssrc; });
    TndQoESpkDataStatSum* sum = nullptr;
    if (it != m_speakers.begin() + ptrdiff_t(existing)) {
      // This limit also protects pSpkParams, which has kMaxSpeakers entries and is filled from
      // m_speakers without a further check. Sources beyond it are left out of this report.
      sum = &*it;
    } else if (m_speakers.size() < kMaxSpeakers) {
      m_speakers.emplace_back();
      sum = &m_speakers.back();
      sum->ssrc = s.ssrc;
    } else {
      continue;
    }
    // The channel is not summed; the latest one stands.
    sum->channel = s.channel;
    sum->bitrate += s.bitrate;
    sum->packetRate += s.packetRate;
    sum->dropRate += s.dropRate;
    sum->singleLossRate += s.singleLossRate;
    sum->multiLossRate += s.multiLossRate;
    sum->energy += s.energy;
    sum->jitter += s.jitter;
    sum->loopDelay += s.loopDelay;
    sum->fastplayFactor += s.fastplayFactor;
    sum->networkMos += s.networkMos;
    sum->mos += s.mos;
    sum->networkR += s.networkR;
    sum->r += s.r;
    // Each source has its own divisor, because it may appear in fewer ticks than the local user.
    // One heard in 1 of 3 ticks is divided by 1.
    ++sum->count;
  }
}

void TndQoEMonitorProcess::UpdateReportQoEData() {
  Locked l(m_reportLock);
  // UpdateQoEData raises m_localCount whenever it touches m_speakers, so zero means there are no
  // speakers to report either.
  if (m_localCount == 0) {
    Idle(m_report.stLocalUser);
    m_report.nSpkCount = 0;
    return;
  }
  TNDAE_QoEParams::SpkParams& u = m_report.stLocalUser;
  const int count = m_localCount;
  // The count is cast to the type of each sum, so integer fields truncate and float fields keep
  // the fraction: 7 over 2 gives 3 or 3.5.
  ForSummedFields(u, m_localSum, [count](auto& field, auto sum) { field = sum / decltype(sum)(count); });
  u.nId = u.nAuxId = -1;
  u.nState = 1;
  ClearLocalSums();
  int i = 0;
  for (TndQoESpkDataStatSum& s : m_speakers) {
    TNDAE_QoEParams::SpkParams& e = m_report.pSpkParams[i++];
    e = TNDAE_QoEParams::SpkParams{};
    const int c = std::max(1, s.count);
    e.nState = 1;
    e.nAuxId = e.nId = s.channel;
    e.dwAuxSsrc = e.dwSsrc = s.ssrc;
    e.nNetR = s.networkR / c;
    e.fNetMos = s.networkMos / float(c);
    e.nR = s.r / c;
    e.fMos = s.mos / float(c);
    e.nBitrate = s.bitrate / c;
    e.nPacketRate = s.packetRate / c;
    e.fAvgEnergy = s.energy / float(c);
    e.nDropRate = s.dropRate / c;
    e.nPlcDropRate = s.singleLossRate / c;
    e.nForcedSilenceRate = s.multiLossRate / c;
    e.nJitter = s.jitter / c;
    e.nLoopDelay = s.loopDelay / c;
    e.fFastplayFactor = s.fastplayFactor / float(c);
    s.count = 0;
  }
  // Entries from this index on may still hold an earlier report, so readers must stop at
  // nSpkCount.
  m_report.nSpkCount = i;
  m_speakers.clear();
}

void TndQoEMonitorProcess::InternalTick() {
  if (m_engine == nullptr) return;
  // Waits for half a period, in whole seconds, after m_measure was created: 5 s gives 2000 ms, 12
  // s gives 6000 ms. Ticks turned away here do not count towards a report.
  if (GetCurrentTick_ms() - m_measure.creation_tick() < (m_periodSec / 2) * 1000) return;
  TndQoESpkDataStat stats[10];
  TNDAE_QoEParams::SpkParams local;
  // Runs from 0 to 5, so printouts come due every sixth tick, about 30 seconds. Silent ticks
  // advance it too; if the due tick is silent, the figures go on gathering until the next round.
  if (++m_evalCounter > 5) m_evalCounter = 0;
  // On entry n is the capacity of stats, on return the number of sources filled.
  int n = 10, maxLossIndex = -1;
  unsigned maxLossSSRC = 0;
  m_measure.GetOoEParam(local, stats, n, maxLossIndex, maxLossSSRC);
  if (n == 0) {
    if (g_AETraceLevel >= 30) TNDAE_INFO_TRACE("QoE: no report for silence or too short audio");
  } else {
    UpdateQoEData(local, stats, n);
    if (g_AETraceLevel >= 30) {
      TNDAE_INFO_TRACE("QoE:(Local User for " << n << " spks):MOS_net=" << local.fNetMos << " R_net=" << local.nNetR
                                              << " MOS=" << local.fMos << " R=" << local.nR);
      TNDAE_INFO_TRACE("QoE:(Local User): bitrate=" << local.nBitrate << " kbps" << " Packet Rate="
                                                    << local.nPacketRate << " pps" << " packet drop Rate="
                                                    << local.nDropRate << "%" << " plc Packet drop rate="
                                                    << local.nPlcDropRate << "%" << " forced Silence Packet Rate="
                                                    << local.nForcedSilenceRate << "%" << " jitter="
                                                    << local.nJitter << " loopDelay=" << local.nLoopDelay
                                                    << " (not yet)" << " fastplay factor=" << local.fFastplayFactor
                                                    << " average Energy =" << local.fAvgEnergy);
      TNDAE_INFO_TRACE("CC_QoE: qoe report dropRate=" << local.nDropRate << ", jitter=" << local.nJitter
                                                      << ", maxLossChannel=" << maxLossIndex
                                                      << ", maxLossSSRC=" << maxLossSSRC);
    }
    int jitBufAvgMax = 0;
    // Speed 1 and the network MOS are the starting values, which stand wherever CalJitMos writes
    // nothing.
    float maxPlaySpeed = 1.0f, jitMos = local.fNetMos;
    const int source = m_measure.CalJitMos(local.fNetMos, jitBufAvgMax, maxPlaySpeed, jitMos);
    unsigned value1 = 0;
    unsigned long value2 = 0, value3 = 0;
    m_engine->PrintProberInfo(source, maxLossIndex, maxLossSSRC, jitBufAvgMax, maxPlaySpeed, jitMos,
                              local.nDropRate, local.fNetMos, value1, value2, value3);
    ++m_samples;
    // The all-ones value is counted as 0; otherwise it would become the maximum and upset the sum.
    if (value2 == static_cast<unsigned long>(-1)) value2 = 0;
    if (value3 == static_cast<unsigned long>(-1)) value3 = 0;
    m_value2Sum += value2, m_value3Sum += value3;
    m_dropSum += local.nDropRate, m_jitterSum += local.nJitter, m_bufSum += jitBufAvgMax;
    m_speedSum += maxPlaySpeed, m_netMosSum += local.fNetMos, m_jitMosSum += jitMos;
    m_value2Max = std::max(m_value2Max, value2);
    m_value3Max = std::max(m_value3Max, value3);
    m_dropMax = std::max(m_dropMax, local.nDropRate);
    m_jitterMax = std::max(m_jitterMax, local.nJitter);
    m_bufMax = std::max(m_bufMax, jitBufAvgMax);
    m_speedMax = std::max(m_speedMax, maxPlaySpeed);
    m_netMosMin = std::min(m_netMosMin, local.fNetMos);
    m_jitMosMin = std::min(m_jitMosMin, jitMos);
    // Zero means no source here, and it is also the free-slot mark in the tables.
    if (value1 != 0) CountIn(m_proberSources, value1);
    if (maxLossSSRC != 0) CountIn(m_lossSources, maxLossSSRC);
    if (m_evalCounter == 0) {
      Frequency top;
      if (TakeLargest(m_proberSources, top)) m_engine->PrintMaxJitterSource(top.value, top.count, m_samples);
      if (TakeLargest(m_lossSources, top)) m_engine->PrintMaxLossSource(top.value, top.count, m_samples);
      m_engine->PrintAvgMaxQoeStat(m_value2Sum, m_value2Max, m_value3Sum, m_value3Max, m_dropSum,
                                   static_cast<unsigned long>(m_dropMax), m_jitterSum, m_jitterMax, m_bufSum, m_bufMax,
                                   m_speedSum, m_speedMax, m_netMosSum, m_netMosMin, m_jitMosSum, m_jitMosMin,
                                   m_samples);
      ClearFigures();
    }
  }
  // Silent ticks count as well, so a report averages only the ticks that had data, and a wholly
  // silent stretch yields an idle one. With a 12 s period the averages are renewed every 2 ticks,
  // or 10 s, while the report timer runs at 12 s.
  if (++m_tickCounter >= m_updateCount) {
    UpdateReportQoEData();
    m_tickCounter = 0;
  }
}
