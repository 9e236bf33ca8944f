// The echo cancellation stage of the capture chain, as a stand-in until the
// echo canceller itself lands: it holds the stage's parameters (CAEC_Para),
// the capture and playback status interfaces, the debug switch and the
// shared record, and passes every captured block on unchanged, as the real
// stage does when it is switched off. Its capture and playback delays stay
// at what they are set to (0 by default).
//
// The status interfaces are set and removed under the module's lock.
#pragma once

#include <atomic>

#include "audio/AudioEngine/aqe/tnd_ae_para_module.h"

class ITndAeAudioCaptureStatus;
class ITndAeAudioPlayStatus;

class CAEC_Module : public CParaModule<CAEC_Para> {
 public:
  explicit CAEC_Module(PlaceType place);
  ~CAEC_Module() override;

  int OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) override;
  using CBaseModule::OnInputData;
  int SetWriteDebugInfo(signed char enabled) override;

  // One interface per slot: another one is 20001, the held one again 0.
  int SetCaptureStatus(ITndAeAudioCaptureStatus* pStatus);
  int RmvCaptureStatus(ITndAeAudioCaptureStatus* pStatus);
  int SetPlaybackStatus(ITndAeAudioPlayStatus* pStatus);
  int RmvPlaybackStatus(ITndAeAudioPlayStatus* pStatus);

  ITndAeAudioCaptureStatus* GetCaptureStatus();
  ITndAeAudioPlayStatus* GetPlaybackStatus();
  signed char GetWriteDebugInfo() const { return m_bWriteDebugInfo.load(std::memory_order_acquire); }
  // The microphone volume read from the shared record with the last block.
  int GetLastMicVolume() const { return m_lastMicVolume.load(std::memory_order_acquire); }

 private:
  CCmMutexThreadRecursive m_lock;
  ITndAeAudioCaptureStatus* m_pCaptureStatus = nullptr;
  ITndAeAudioPlayStatus* m_pPlaybackStatus = nullptr;
  std::atomic<signed char> m_bWriteDebugInfo{0};
  std::atomic<int> m_lastMicVolume{-1};
};
