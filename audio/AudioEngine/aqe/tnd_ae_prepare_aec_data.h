// Pairs far-end audio with microphone audio for an echo canceller: takes
// equal lengths from a far-end and a microphone buffer module and hands
// each pair to the successor's two-block input. Surplus far-end audio goes
// on alone when the playback engine reports a short delay; microphone
// audio without far-end audio is paired with silence.
//
// The status interfaces are set, removed and called under the module's
// lock, so one is never removed during a delay query.
#pragma once

#include "audio/AudioEngine/aqe/tnd_ae_base_module.h"

class CTndAeMediaBlock;
class ITndAeAudioCaptureStatus;
class ITndAeAudioPlayStatus;

class CPrepareAECData : public CBaseModule {
 public:
  explicit CPrepareAECData(PlaceType place);
  ~CPrepareAECData() override;

  int InitPara() override;
  int SetPara(ParaType type, void* lpValue) override;
  int SetPara(InfoType type, void* lpValue) override;
  int GetPara(ParaType type, void*& out) override;
  int GetPara(InfoType type, void*& out) override;
  void ParaTrace() override;

  // Builds and sends at most one pair of datalen_ms each.
  int PrepareData(int datalen_ms);
  // The microphone block may be null.
  int SendToNext(CTndAeMediaBlock* pNetDataBlock, CTndAeMediaBlock* pMicDataBlock, int len_ms);
  using CBaseModule::SendToNext;
  // len_ms of float silence at rate, or null; the caller takes the first reference.
  CTndAeMediaBlock* CreateZeroMediaBLock(TNDAE_SAMPLE_RATE rate, int len_ms, signed char bCaptureData);
  int GetPlaybackEngineDelay(long& delay);
  int SetCaptureStatus(ITndAeAudioCaptureStatus* pStatus);
  int SetPlaybackStatus(ITndAeAudioPlayStatus* pStatus);
  int RmvCaptureStatus(ITndAeAudioCaptureStatus* pStatus);
  int RmvPlaybackStatus(ITndAeAudioPlayStatus* pStatus);

  int GetNetSampleRate() const { return m_netSampRate; }

 private:
  CComPara m_prePara;
  CCmMutexThreadRecursive m_lock;
  int m_netSampRate = 16000;
  ITndAeAudioPlayStatus* m_pPlaybackStatus = nullptr;
  ITndAeAudioCaptureStatus* m_pCaptureStatus = nullptr;
};
