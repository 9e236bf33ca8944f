// The echo cancellation stage of the capture chain. Every captured block is
// paired with as much far-end audio from the playback side's buffer module
// (or with generated silence when too little is buffered), both are brought
// to the stage's working rate, the echo canceller CAEC runs on the pair and
// its output, carrying the canceller's measures in its property record, goes
// to the next module. Every tenth block the capture and playback delays of
// the front ends are read into CAPTURE_DELAY and PLAYBACK_DELAY.
//
// Blocks arrive on the capture thread, which alone uses the canceller. The
// status interfaces are set, removed and asked under the module's lock; the
// debug switch is a pair of atomic bytes.
#pragma once

#include <atomic>
#include <memory>

#include "audio/AudioEngine/aqe/tnd_ae_para_module.h"

class CAEC;
class ITndAeAudioCaptureStatus;
class ITndAeAudioPlayStatus;

class CAEC_Module : public CParaModule<CAEC_Para> {
 public:
  explicit CAEC_Module(PlaceType place);
  ~CAEC_Module() override;

  // The capture entry: a captured float block; playback-side blocks are
  // ignored. 0 once the block was offered to the pairing form.
  int OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) override;
  // The pairing form: the far end may be null (and netLen_ms 0).
  int OnInputData(CTndAeMediaBlock* pNetDataBlock, int netLen_ms, CTndAeMediaBlock* pMicDataBlock,
                  int micLen_ms) override;
  int SetWriteDebugInfo(signed char enabled) override;

  int DoAECProcess(CTndAeMediaBlock* pNetDataBlock, int netLen_ms, CTndAeMediaBlock* pMicDataBlock, int micLen_ms,
                   CTndAeMediaBlock* pMicDataBlock_result);
  // The far end to the extra successor, the output to the main one.
  int SendToNext(CTndAeMediaBlock* pNetDataBlock, int netLen_ms, CTndAeMediaBlock* pOutBlock, int micLen_ms);
  using CBaseModule::SendToNext;
  // A new block of len_ms of float silence at rate, marked bZero; null for
  // a length other than 10, 20 or 30 ms.
  CTndAeMediaBlock* CreateZeroMediaBLock(TNDAE_SAMPLE_RATE rate, int len_ms, signed char bCapture);

  // One interface per slot: another one is 20001, the held one again 0.
  int SetCaptureStatus(ITndAeAudioCaptureStatus* pStatus);
  int RmvCaptureStatus(ITndAeAudioCaptureStatus* pStatus);
  int SetPlaybackStatus(ITndAeAudioPlayStatus* pStatus);
  int RmvPlaybackStatus(ITndAeAudioPlayStatus* pStatus);
  ITndAeAudioCaptureStatus* GetCaptureStatus();
  ITndAeAudioPlayStatus* GetPlaybackStatus();

  // Delays in ms; out is 0 and the result 20001 when the source is missing
  // or fails.
  int GetCaptureEngineDelay(long& out);
  int GetPlaybackEngineDelay(long& out);
  int GetMicBufferDelay(long& out);
  int GetNetBufferDelay(long& out);
  // Capture device delay plus the microphone buffer into CAPTURE_DELAY, the
  // playback device delay into PLAYBACK_DELAY; 20001 leaves it unchanged.
  int ComputeMicDelay();
  int ComputeSpkDelay();

  signed char GetStatus() const { return m_para.m_status; }
  signed char GetWriteDebugInfo() const { return m_bWriteDebugInfo.load(std::memory_order_acquire); }
  // The microphone volume handed to the canceller with the last block (-1
  // before the first).
  int GetLastMicVolume() const { return m_lastMicVolume.load(std::memory_order_acquire); }
  // The canceller, once the first block has created it.
  const CAEC* GetEngine() const { return m_pAEC.get(); }

 private:
  template <class Status, class Ask>
  int AskDelay(Status* const& status, Ask ask, long& out);

  CCmMutexThreadRecursive m_lock;
  std::unique_ptr<CAEC> m_pAEC;
  ITndAeAudioCaptureStatus* m_pCaptureStatus = nullptr;
  ITndAeAudioPlayStatus* m_pPlaybackStatus = nullptr;
  long m_micDelay = 0;
  long m_spkDelay = 0;
  int m_blockCount = 0;
  CAeComAutoPtr<CTndAeMediaBlock> m_netBlock;
  CAeComAutoPtr<CTndAeMediaBlock> m_micBlock;
  std::atomic<signed char> m_bWriteDebugInfo{0};
  std::atomic<signed char> m_bDebugApplied{1};
  std::atomic<int> m_lastMicVolume{-1};
  // The far end keeps a converter of its own, so the two streams' filter
  // histories never mix.
  CBaseModulePtr m_farConverter;
};
