/*
 * Pairs each captured block with far-end audio, removes the echo and passes both on. The capture
 * form of OnInputData takes the far end from the buffer module, or makes silence, and calls the
 * pairing form. That one converts both streams to the working rate, runs DoAECProcess and hands
 * the results to SendToNext; when the stage's status is not 1 the blocks go on unprocessed. Delay
 * readings and the debug switch come from outside the block path, so they go through the lock or
 * through atomics.
 */
#include "audio/AudioEngine/aqe/tnd_ae_aec_module.h"

#include <atomic>
#include <cstring>

#include "audio/AudioEngine/aqe/aec/tnd_aec_engine.h"
#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"
#include "audio/AudioEngine/aqe/tnd_ae_buffer_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_held_slot.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_capture_status.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_play_status.h"
#include "outside/util/cm_mutex_guard_t.h"

namespace {
constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAeAEC_Module";
using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;
// Room for 30 ms of two-channel float audio at kMaxRate: 48000 * 0.03 * 2 * 4 = 11520 bytes.
// Raising kMaxRate means checking this size again.
constexpr unsigned kBlockBytes = 12000;
constexpr int kZeroRate = 16000;
constexpr int kMaxRate = 48000;
// A buffer holding this much far end is asked even for a longer block.
constexpr int kEnoughBufferedMs = 41;

// Zero is valid here because a block may come without far end. The lower bound is needed since a
// negative multiple of the interval also leaves remainder 0.
bool ValidFarLength(int ms) { return ms % AQE_LOW_INTERVAL_TIMER == 0 && ms >= 0 && ms <= AQE_MAX_INTERVAL_TIMER; }

// A missing buffer and a module of another type end the same way, because dynamic_cast gives null
// for both: out is 0 and the call fails.
int BufferedMs(CBaseModule* buffer, long& out) {
  out = 0;
  auto* b = dynamic_cast<CBuffer_Module*>(buffer);
  if (b == nullptr) return TNDAE_AQE_ERR_FAILED;
  out = b->GetBufferLen();
  return TNDAE_SUCCESS;
}
}  // namespace

CAEC_Module::CAEC_Module(PlaceType place) : CParaModule(kAqeSource, place) {
  m_para.init();
  m_farConverter = new CBaseModule;
  AQE_INFO_TRACE("[AE AQE AEC] CAEC_Module::CAEC_Module, place = " << place);
}

CAEC_Module::~CAEC_Module() {
  // The canceller belongs to the module and is destroyed here. The status interfaces are plain
  // pointers that are only cleared, not deleted.
  m_pAEC.reset();
  {
    Guard g(m_lock);
    m_pCaptureStatus = nullptr;
    m_pPlaybackStatus = nullptr;
  }
  m_netBlock = nullptr;
  m_micBlock = nullptr;
}

int CAEC_Module::OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) {
  AQE_ASSERT_RETURN(NULL != pDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(pDataBlock->GetProperty()->dataType == AE_FLOAT_32_TYPE, TNDAE_AQE_ERR_NOT_FLOAT);
  // A playback block is not an error, so the caller sees success although nothing was done with
  // it.
  if (pDataBlock->GetProperty()->bCapture != 1) return TNDAE_SUCCESS;

  m_micBlock = pDataBlock;
  // Drops the previous far-end block, so an old one cannot be paired with this capture block.
  m_netBlock = nullptr;
  if (auto* buffer = dynamic_cast<CBuffer_Module*>(GetSingleBuffer())) {
    const int buffered = buffer->GetBufferLen();
    // With 20 ms buffered, a 10 ms block is served from the buffer, while a 30 ms block gets
    // silence.
    if (buffered >= len_ms || buffered >= kEnoughBufferedMs) {
      CAeComAutoPtr<CTndAeMediaBlock> far;
      buffer->GetData(far, len_ms);
      // The buffer may still hand out nothing. Control then falls through to the silence below.
      if (far) {
        m_netBlock = far.Get();
        OnInputData(m_netBlock.Get(), len_ms, m_micBlock.Get(), len_ms);
        return TNDAE_SUCCESS;
      }
    }
  }
  // Mute changes only the trace text; silence is used in both cases.
  if (GetPlaybackMuteStatus() != 0)
    AQE_INFO_TRACE_AT(30, "[AE AQE AEC]\t Playback is mute!! ");
  else
    AQE_INFO_TRACE_AT(30, "[AE AQE AEC]\tNet buffer is empty,  Send NULL !! ");
  m_netBlock = CreateZeroMediaBLock(static_cast<TNDAE_SAMPLE_RATE>(kZeroRate), len_ms, 1);
  OnInputData(m_netBlock.Get(), len_ms, m_micBlock.Get(), len_ms);
  return TNDAE_SUCCESS;
}

int CAEC_Module::OnInputData(CTndAeMediaBlock* pNetDataBlock, int netLen_ms, CTndAeMediaBlock* pMicDataBlock,
                             int micLen_ms) {
  AQE_ASSERT_RETURN(netLen_ms % AQE_LOW_INTERVAL_TIMER == 0 && netLen_ms <= AQE_MAX_INTERVAL_TIMER,
                    TNDAE_AQE_ERR_INTERVAL);
  AQE_ASSERT_RETURN(micLen_ms % AQE_LOW_INTERVAL_TIMER == 0 && micLen_ms <= AQE_MAX_INTERVAL_TIMER &&
                        micLen_ms >= AQE_LOW_INTERVAL_TIMER,
                    TNDAE_AQE_ERR_INTERVAL);
  if (pNetDataBlock != nullptr)
    AQE_ASSERT_RETURN(pNetDataBlock->GetProperty()->dataType == AE_FLOAT_32_TYPE, TNDAE_AQE_ERR_NOT_FLOAT);
  // Without a microphone block there is nothing to cancel. A started stage still forwards the far
  // end, so playback does not depend on capture here.
  if (pMicDataBlock == nullptr) {
    if (IsStarted() && pNetDataBlock != nullptr)
      return SendToNext(pNetDataBlock, netLen_ms, nullptr, 0) == TNDAE_SUCCESS ? TNDAE_SUCCESS
                                                                                 : TNDAE_AQE_ERR_FAILED;
    return TNDAE_AQE_ERR_FAILED;
  }
  AQE_ASSERT_RETURN(pMicDataBlock->GetProperty()->dataType == AE_FLOAT_32_TYPE, TNDAE_AQE_ERR_NOT_FLOAT);
  if (!IsStarted()) return TNDAE_AQE_ERR_FAILED;

  // These keep the caller's blocks alive for the whole call. net is pointed at a new block before
  // ResampleEx reads the original, and from then on it no longer holds that original.
  TndAeBlockRef holdNet(pNetDataBlock), holdMic(pMicDataBlock);
  if (ITndMediaProcess* hook = GetProcessIn()) OutputProcessData(hook, pMicDataBlock, micLen_ms);
  // Counted before the status check, so the delays are refreshed even while cancelling is switched
  // off.
  if (++m_blockCount % 10 == 0) {
    ComputeMicDelay();
    ComputeSpkDelay();
  }

  // The defaults for a stage that is switched off: both blocks go on as they came.
  CAeComAutoPtr<CTndAeMediaBlock> net(pNetDataBlock), out(pMicDataBlock);
  if (m_para.m_status == 1) {
    const int rate = GetSupportSampRate();
    if (rate > kMaxRate) {
      AQE_WARNING_TRACE("[AE AQE AEC]  SupportRate Error! Not support " << rate);
      return TNDAE_AQE_ERR_FAILED;
    }
    int ret = 0;
    if (pNetDataBlock != nullptr && netLen_ms >= 1 && GetSampRate(pNetDataBlock) != rate) {
      net = new CTndAeMediaBlock(kBlockBytes);
      // The target rate is set only when it differs, which avoids setting the converter up again
      // for each block.
      if (m_farConverter->GetSupportSampRate() != rate) {
        int32_t r = rate;
        m_farConverter->SetPara(SAMPLERATE, &r);
      }
      ret += m_farConverter->ResampleEx(pNetDataBlock, net.Get(), netLen_ms);
    }
    CAeComAutoPtr<CTndAeMediaBlock> mic(pMicDataBlock);
    if (GetSampRate(pMicDataBlock) != rate) {
      mic = new CTndAeMediaBlock(kBlockBytes);
      ret += ResampleEx(pMicDataBlock, mic.Get(), micLen_ms);
    }
    // The output needs a block of its own, because the canceller reads from mic while writing
    // here. CopyMediaBlockInfo gives it the rate that DoAECProcess compares with that of mic.
    out = new CTndAeMediaBlock(kBlockBytes);
    CopyMediaBlockInfo(out.Get(), mic.Get());
    ret += DoAECProcess(net.Get(), netLen_ms, mic.Get(), micLen_ms, out.Get());
    // ret has gathered the results of both conversions and the canceller. On an error neither
    // successor receives this block.
    if (ret != 0) {
      AQE_WARNING_TRACE("[AE AQE AEC]  OnInputData() Failed!");
      return TNDAE_AQE_ERR_FAILED;
    }
    if (ITndMediaProcess* hook = GetProcessOut()) OutputProcessData(hook, out.Get(), micLen_ms);
  }

  int sent;
  // Silence that is marked bZero has served as reference for the canceller and is not passed on to
  // the extra successor.
  if (net && net->GetProperty()->bZero == 1) {
    AQE_INFO_TRACE_AT(40, "[AE AQE AEC]  OnInputData()   Not play zero data!");
    sent = SendToNext(nullptr, 0, out.Get(), micLen_ms);
  } else if (net) {
    sent = SendToNext(net.Get(), netLen_ms, out.Get(), micLen_ms);
  } else {
    sent = SendToNext(nullptr, 0, out.Get(), micLen_ms);
  }
  return sent == TNDAE_SUCCESS ? TNDAE_SUCCESS : TNDAE_AQE_ERR_FAILED;
}

int CAEC_Module::DoAECProcess(CTndAeMediaBlock* pNetDataBlock, int netLen_ms, CTndAeMediaBlock* pMicDataBlock,
                              int micLen_ms, CTndAeMediaBlock* pMicDataBlock_result) {
  AQE_ASSERT_RETURN(NULL != pMicDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pMicDataBlock_result, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(ValidFarLength(netLen_ms), TNDAE_AQE_ERR_INTERVAL);
  AQE_ASSERT_INTERVAL_RETURN(micLen_ms, TNDAE_AQE_ERR_INTERVAL);
  if (pNetDataBlock != nullptr)
    AQE_ASSERT_RETURN(pNetDataBlock->GetProperty()->dataType == AE_FLOAT_32_TYPE, TNDAE_AQE_ERR_NOT_FLOAT);
  AQE_ASSERT_RETURN(pMicDataBlock->GetProperty()->dataType == AE_FLOAT_32_TYPE, TNDAE_AQE_ERR_NOT_FLOAT);

  CTndAeMediaBlock* mic = pMicDataBlock;
  CTndAeMediaBlock* out = pMicDataBlock_result;
  const int rate = GetSampRate(mic);
  // One sample count is used for both input and output, so their rates must agree.
  if (rate != GetSampRate(out)) return TNDAE_AQE_ERR_AEC_PROCESS;
  // For 10 ms of mono float at 16000 this is 640 bytes, or 160 samples. The checks below make sure
  // that mic holds that much and out has room for it.
  const unsigned bytes = ChangeMsLenToBytes(mic, micLen_ms);
  if (static_cast<unsigned>(mic->GetLeftLength()) < bytes || out->GetWriteSpace() < bytes)
    return TNDAE_AQE_ERR_AEC_PROCESS;
  if (!TndAeFloatAligned(mic->GetReadPtr()) || !TndAeFloatAligned(out->GetWritePtr()))
    return TNDAE_AQE_ERR_AEC_PROCESS;
  // The canceller reads as many far-end samples as it is told: they must
  // be there, at the microphone's rate.
  unsigned farBytes = 0;
  // Stays null with farBytes 0 when there is no far end, and the canceller is then told of 0
  // samples.
  float* far = nullptr;
  if (pNetDataBlock != nullptr && netLen_ms > 0) {
    if (GetSampRate(pNetDataBlock) != rate) return TNDAE_AQE_ERR_AEC_PROCESS;
    farBytes = ChangeMsLenToBytes(pNetDataBlock, netLen_ms);
    if (static_cast<unsigned>(pNetDataBlock->GetLeftLength()) < farBytes ||
        !TndAeFloatAligned(pNetDataBlock->GetReadPtr()))
      return TNDAE_AQE_ERR_AEC_PROCESS;
    far = reinterpret_cast<float*>(pNetDataBlock->GetReadPtr());
  }

  // Created on the first block that passes the checks, since the rate is taken from that block.
  if (!m_pAEC) m_pAEC = std::make_unique<CAEC>(rate, 16.0f, 10.0f, 32768.0f);
  // The exchange claims a pending change, so each one is applied once. A switch set before the
  // canceller exists waits until this point.
  if (m_bDebugApplied.exchange(1, std::memory_order_acq_rel) == 0)
    m_pAEC->SetWriteDebugInfo(m_bWriteDebugInfo.load(std::memory_order_acquire) == 1);
  // The gain decision's thread writes the shared volume.
  ModuleInfoShared* shared = GetModuleInfoShared();
  // Relaxed order is enough because only the number itself matters. Without shared information the
  // volume is taken as 1.
  const int volume = shared != nullptr ? std::atomic_ref<int32_t>(shared->micVolume).load(std::memory_order_relaxed) : 1;
  m_lastMicVolume.store(volume, std::memory_order_release);

  const int result = m_pAEC->process(reinterpret_cast<float*>(mic->GetReadPtr()), far,
                                     reinterpret_cast<float*>(out->GetWritePtr()), static_cast<int>(bytes / 4),
                                     static_cast<int>(farBytes / 4), static_cast<unsigned>(volume));
  // The measures are written before the result is checked, so the record is filled even when
  // processing fails.
  TNDAEAudioProperty* p = out->GetProperty();
  p->nEchoPresent = m_pAEC->echoPresent();
  p->nEchoIndicator = m_pAEC->echoIndicator();
  p->fNoiseLevel = m_pAEC->noiseDb();
  p->fSpeechLevel = m_pAEC->speechLevel();
  p->fSnr = m_pAEC->meanSnr();
  p->fGainFloorDb = m_pAEC->gainFloorDb();
  if (p->nEchoIndicator != 0) AQE_WARNING_TRACE("[AE AQE AEC] CAEC_Module::EchoIndicator=" << p->nEchoIndicator);
  // Here 1 means success, unlike the 0 of the module's own calls. The pointers below advance only
  // then, so a failure leaves both blocks at their old positions.
  if (result != 1) return TNDAE_AQE_ERR_AEC_PROCESS;
  mic->AdvanceReadPtr(bytes);
  out->AdvanceWritePtr(bytes);
  return TNDAE_SUCCESS;
}

int CAEC_Module::SendToNext(CTndAeMediaBlock* pNetDataBlock, int netLen_ms, CTndAeMediaBlock* pOutBlock,
                            int micLen_ms) {
  AQE_ASSERT_RETURN(micLen_ms % AQE_LOW_INTERVAL_TIMER == 0 && micLen_ms >= 0 && micLen_ms <= AQE_MAX_INTERVAL_TIMER,
                    TNDAE_AQE_ERR_INTERVAL);
  // Each successor is held for the length of its call.
  CBaseModulePtr extra(GetExtraNextModule()), next(GetNextModule());
  int ret = TNDAE_SUCCESS;
  if (extra && pNetDataBlock != nullptr && extra->OnInputData(pNetDataBlock, netLen_ms) != TNDAE_SUCCESS)
    ret = TNDAE_AQE_ERR_FAILED;
  if (next && pOutBlock != nullptr && next->OnInputData(pOutBlock, micLen_ms) != TNDAE_SUCCESS)
    ret = TNDAE_AQE_ERR_FAILED;
  return ret;
}

CTndAeMediaBlock* CAEC_Module::CreateZeroMediaBLock(TNDAE_SAMPLE_RATE rate, int len_ms, signed char bCapture) {
  AQE_ASSERT_INTERVAL_RETURN(len_ms, nullptr);
  // Rate times ms times 4 bytes over 1000, shortened to a division by 250: 16000 * 10 / 250 = 640.
  // The remainder changes nothing at these sizes, as 48000 * 30 is only 1440000.
  const uint32_t bytes = ((static_cast<uint32_t>(rate) * static_cast<uint32_t>(len_ms)) % (1u << 30)) / 250;
  auto* block = new CTndAeMediaBlock(kBlockBytes);  // count 0, as every new block
  if (block->GetWriteSpace() < bytes) {
    // A new block has count 0, so it is raised to one and released to free it. On success the
    // block is returned with count 0, and the caller must take a reference.
    block->AddRef();
    block->Release();
    return nullptr;
  }
  std::memset(block->GetWritePtr(), 0, bytes);
  block->AdvanceWritePtr(bytes);
  const auto r = static_cast<uint32_t>(rate);
  SetWaveFormat(&block->m_WaveFormat, 20, 1, 1, r, r * 4, 4, 32);
  SetProperty(block->GetProperty(), 148, -10000.0f, 1, 0.0f, 0, -10000.0f, -10000.0f, 0, bCapture, AE_FLOAT_32_TYPE, 0,
              0, 0.0f, 0.0f);
  return block;
}

int CAEC_Module::SetWriteDebugInfo(signed char enabled) {
  // The value is stored before the flag is cleared. In the other order the capture thread could
  // see the request and apply the old value.
  m_bWriteDebugInfo.store(enabled, std::memory_order_release);
  m_bDebugApplied.store(0, std::memory_order_release);
  return TNDAE_SUCCESS;
}

// Delays.

// Asks a status interface under the lock: 20001 and 0 without one or when it fails.
template <class Status, class Ask>
int CAEC_Module::AskDelay(Status* const& status, Ask ask, long& out) {
  out = 0;
  // The lock stays held during the question, so a removal on another thread cannot finish while
  // the interface is in use.
  Guard g(m_lock);
  if (status == nullptr) return TNDAE_AQE_ERR_FAILED;
  if ((status->*ask)(out) != 0) {
    // A failing call may have written something already, so out is set back to 0.
    out = 0;
    return TNDAE_AQE_ERR_FAILED;
  }
  return TNDAE_SUCCESS;
}

int CAEC_Module::GetCaptureEngineDelay(long& out) {
  // The slot is passed by reference, so AskDelay reads the pointer under the lock and not before
  // taking it.
  return AskDelay(m_pCaptureStatus, &ITndAeAudioCaptureStatus::GetCaptureDelay, out);
}

int CAEC_Module::GetPlaybackEngineDelay(long& out) {
  return AskDelay(m_pPlaybackStatus, &ITndAeAudioPlayStatus::GetPlaybackDelay, out);
}

int CAEC_Module::GetMicBufferDelay(long& out) { return BufferedMs(m_pMicBuffer.Get(), out); }

int CAEC_Module::GetNetBufferDelay(long& out) { return BufferedMs(m_pNetBuffer.Get(), out); }

int CAEC_Module::ComputeMicDelay() {
  long device = 0, buffered = 0;
  // Both parts are needed: 20 ms from the device and 10 ms in the buffer give 30. If either is
  // missing, the last value stays.
  if (GetCaptureEngineDelay(device) != TNDAE_SUCCESS || GetMicBufferDelay(buffered) != TNDAE_SUCCESS)
    return TNDAE_AQE_ERR_FAILED;
  m_micDelay = device + buffered;
  int32_t v = static_cast<int32_t>(m_micDelay);
  return SetPara(CAPTURE_DELAY, &v);
}

int CAEC_Module::ComputeSpkDelay() {
  long device = 0;
  if (GetPlaybackEngineDelay(device) != TNDAE_SUCCESS) return TNDAE_AQE_ERR_FAILED;
  m_spkDelay = device;
  int32_t v = static_cast<int32_t>(m_spkDelay);
  return SetPara(PLAYBACK_DELAY, &v);
}

// Status interfaces.

int CAEC_Module::SetCaptureStatus(ITndAeAudioCaptureStatus* pStatus) {
  // The flag tells setting (false) from removing (true); both go through the module's lock.
  return AqeReplaceHeld(m_pCaptureStatus, pStatus, false, m_lock);
}
int CAEC_Module::RmvCaptureStatus(ITndAeAudioCaptureStatus* pStatus) {
  return AqeReplaceHeld(m_pCaptureStatus, pStatus, true, m_lock);
}
int CAEC_Module::SetPlaybackStatus(ITndAeAudioPlayStatus* pStatus) {
  return AqeReplaceHeld(m_pPlaybackStatus, pStatus, false, m_lock);
}
int CAEC_Module::RmvPlaybackStatus(ITndAeAudioPlayStatus* pStatus) {
  return AqeReplaceHeld(m_pPlaybackStatus, pStatus, true, m_lock);
}

ITndAeAudioCaptureStatus* CAEC_Module::GetCaptureStatus() {
  // The lock covers only the reading of the pointer. It does not keep the interface alive once the
  // caller has it.
  Guard g(m_lock);
  return m_pCaptureStatus;
}

ITndAeAudioPlayStatus* CAEC_Module::GetPlaybackStatus() {
  Guard g(m_lock);
  return m_pPlaybackStatus;
}
