// The engine's QoE monitor: while started, the channels' packets and
// play-speed feedback go to the measurement; every 5 s it rates all
// sources and sums the results, and every report period it hands the
// averages to the engine, which passes them to the application's sink.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/AudioEngine/common/i_tnd_audio_engine.h"
#include "audio/AudioEngine/qoe/tnd_qoe_measure.h"
#include "outside/util/cm_mutex_thread.h"
#include "outside/util/cm_timer_wrapper_id.h"

class TndQoEMonitorProcess : public CCmTimerWrapperIDSink, public TndAeMediaSnoop {
 public:
  static constexpr int kMaxSpeakers = 20;
  explicit TndQoEMonitorProcess(ITndAudioEngine* engine);
  ~TndQoEMonitorProcess() override;

  // Periods under 5000 ms give 5000; 0 or 10025 (a timer failed).
  int SetReportPeriod(unsigned long ms);
  int Start(unsigned long ms);
  int Start();
  int Stop();
  int Reset();
  int GetState(TNDAE_QoE_state& state, unsigned long& periodMs);
  // 10004 while not started or during the first report period.
  int GetOoEParam(TNDAE_QoEParams& out);

  int OnFlowMediaSnoop(char** data, int count, CTndAeMediaBlock** blocks, int blockCount,
                       unsigned long kind) override;
  int OnFlowMediaSnoop(int channel, char* data, int len, CTndAeMediaBlock* block, unsigned long kind) override;
  int OnFlowMediaSnoop(int channel, char* rtp, int len, tagTndAECodecInst* codec, unsigned long kind) override;
  int OnFlowMediaChannelCtl(TNDAE_QoE_FLOW_CHANNEL_CTL ctl, int channel, void* data, unsigned long kind) override;
  int OnPlayFeedBack(int channel, int avgBufferMs, int jitterBufferMs, float playSpeed) override;

  void OnTimer(CCmTimerWrapperID* timer) override;

  // One evaluation's results into the sums, and the sums into the report.
  void UpdateQoEData(const TNDAE_QoEParams::SpkParams& local, const TndQoESpkDataStat* stats, int n);
  void UpdateReportQoEData();

  int update_count() const { return m_updateCount; }
  bool armed() const { return m_armed; }
  TndQoEMeasure& measure() { return m_measure; }

 private:
  struct Frequency {
    uint32_t value = 0;
    int count = 0;
  };
  int StartTimer();
  int StopTimer();
  void InternalTick();
  static void CountIn(Frequency (&table)[10], uint32_t value);
  // The entry with the largest count (the first on a tie), every visited value cleared.
  static bool TakeLargest(Frequency (&table)[10], Frequency& out);
  void ClearLocalSums();
  void ClearFigures();

  TndQoEMeasure m_measure;
  ITndAudioEngine* m_engine;
  int m_state = 0;  // 0 reset, 1 started, 2 stopped
  unsigned long m_periodSec = 5;
  unsigned long m_periodMs = 0;
  CCmTimerWrapperID m_reportTimer;
  CCmTimerWrapperID m_internalTimer;
  bool m_armed = false;
  bool m_periodPending = false;
  int m_tickCounter = 0;
  int m_updateCount = 1;

  TNDAE_QoEParams m_report;
  CCmMutexThread m_reportLock;

  // Sums of the local-user fields over the evaluations since the last update.
  TNDAE_QoEParams::SpkParams m_localSum;
  int m_localCount = 0;
  std::vector<TndQoESpkDataStatSum> m_speakers;

  // Prober statistics.
  int m_evalCounter = 0;
  int m_samples = 0;
  Frequency m_proberSources[10];
  Frequency m_lossSources[10];
  unsigned long m_value2Sum = 0, m_value2Max = 0, m_value3Sum = 0, m_value3Max = 0;
  int m_dropSum = 0, m_dropMax = 0, m_jitterSum = 0, m_jitterMax = 0, m_bufSum = 0, m_bufMax = 0;
  float m_speedSum = 0, m_speedMax = 0, m_netMosSum = 0, m_netMosMin = 100, m_jitMosSum = 0, m_jitMosMin = 100;
};
