// Adds the current frame of every playing voice into one stream with a soft
// limiter and hands it to the playback receiver. No thread and no lock of
// its own: passes run on whoever calls OnUnifiedTimer (the render pull).
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/AudioEngine/common/c_set_ic.h"
#include "audio/AudioEngine/common/i_unified_timer.h"
#include "audio/AudioEngine/common/tnd_wave_format.h"
#include "outside/util/cm_timer_wrapper_id.h"
#include "outside/util/cm_timer_wrapper_id_sink.h"

class CTndAeMediaBlock;
class IMixerSource;
class IPlaybackReceiver;
class ITndMediaProcess;
class TndAeMediaSnoop;

class CTndAeVoiceMixer : public CCmTimerWrapperIDSink, public CSetIC, public IUnifiedTimer {
 public:
  static constexpr unsigned kMaxSources = 10;

  CTndAeVoiceMixer(IMixerSource* source, const TNDWAVEFORMAT& format);
  CTndAeVoiceMixer(const CTndAeVoiceMixer&) = delete;
  CTndAeVoiceMixer& operator=(const CTndAeVoiceMixer&) = delete;

  void OnTimer(CCmTimerWrapperID* timer) override;
  ~CTndAeVoiceMixer() override;
  int OnUnifiedTimer() override;
  int SetTimerInterval(unsigned long ms) override;

  void SetWaveFormat(const TNDWAVEFORMAT& format);
  void SetMediaProcess(signed char enable, ITndMediaProcess* process);
  void AddReceiver(IPlaybackReceiver* receiver);
  void RemoveReceiver(IPlaybackReceiver* receiver);
  void CleanReceiver() { m_pReceiver = nullptr; }
  // Takes over one counted reference; released by the destructor.
  void SetMediaSnoop(TndAeMediaSnoop* snoop) { m_pMediaSnoop = snoop; }
  int Start();
  int Stop() { return 0; }
  int Destroy() { return 0; }
  int EndMixerThread() { return 0; }

  uint32_t GetFrameLength() const { return m_nFrameLength; }
  IPlaybackReceiver* GetReceiver() const { return m_pReceiver; }

  // Sums streams (1..10) of samples each into out through the limiter.
  static void MixStream(short* out, short** in, int samples, int streams);
  // Samples still to be limited after the last loud one; one for the process.
  static std::atomic<int32_t> process_count;

 private:
  void DoMix(unsigned count);

  signed char m_bMediaProcessEnabled = 0;
  ITndMediaProcess* m_pMediaProcess = nullptr;
  IPlaybackReceiver* m_pReceiver = nullptr;
  CCmTimerWrapperID m_Timer;
  IMixerSource* m_pMixerSrc = nullptr;
  unsigned char* m_pSrcData[kMaxSources] = {};
  CTndAeMediaBlock* m_pSrcBlock[kMaxSources] = {};
  uint32_t m_nFrameLength = 0;
  CTndAeMediaBlock* m_pOutBlock = nullptr;  // kept for Reuse
  TNDWAVEFORMAT m_WaveFormat{};
  TndAeMediaSnoop* m_pMediaSnoop = nullptr;
};
