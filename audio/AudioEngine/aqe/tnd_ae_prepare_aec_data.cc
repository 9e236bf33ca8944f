/*
 * Decides once per PrepareData call what to take from the far-end and microphone buffers, going by
 * how many milliseconds wait in each. It may first send one far-end block alone to shorten a
 * backlog, then tries for one pair; both leave through the two-block SendToNext. When only the
 * microphone has enough, CreateZeroMediaBLock makes a silent partner at the rate of the last
 * far-end block seen. The module must be started, with both buffers and a successor attached,
 * before a call can send anything. The playback status, guarded by m_lock, supplies the delay that
 * rules on lone blocks.
 */
#include "audio/AudioEngine/aqe/tnd_ae_prepare_aec_data.h"

#include <cstring>

#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"
#include "audio/AudioEngine/aqe/tnd_ae_buffer_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_com_auto_ptr.h"
#include "audio/AudioEngine/aqe/tnd_ae_held_slot.h"
#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_capture_status.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_play_status.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "outside/util/cm_mutex_guard_t.h"

namespace {
constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAePrepareAECData";
// Compared with a strict less-than: a delay of 30 ms counts as short, 31 ms does not.
constexpr long kShortDelayMs = 31;
using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;
using BlockPtr = CAeComAutoPtr<CTndAeMediaBlock>;
}  // namespace

CPrepareAECData::CPrepareAECData(PlaceType place) {
  // PLACE is read through the pointer as 32 bits, so the enum is first copied into an integer of
  // exactly that width.
  int32_t p = place;
  m_prePara.SetOpt_com(PLACE, &p);
  AQE_INFO_TRACE("[AE AQE Prepare] CPrepareAECData:: CPrepareAECData ");
}

CPrepareAECData::~CPrepareAECData() {
  AQE_INFO_TRACE("[AE AQE Prepare] CPrepareAECData:: ~CPrepareAECData begin!");
  {
    // Taking the lock waits for a delay query still running on another thread. The pointers are
    // only cleared; the interfaces are not released or deleted here.
    Guard g(m_lock);
    m_pPlaybackStatus = nullptr;
    m_pCaptureStatus = nullptr;
  }
  AQE_INFO_TRACE("[AE AQE Prepare] CPrepareAECData:: ~CPrepareAECData end!");
}

int CPrepareAECData::PrepareData(int datalen_ms) {
  AQE_INFO_TRACE("[AE AQE PreAEC] PrepareData  Begin!   referNum = " << static_cast<int>(referNum.load()));
  AQE_ASSERT_INTERVAL_RETURN(datalen_ms, TNDAE_AQE_ERR_INTERVAL);
  const int b = datalen_ms;
  // An absent buffer and a module that is not a CBuffer_Module both become null here and lead to
  // ERR_NO_PAIR before any audio is taken.
  auto* net = dynamic_cast<CBuffer_Module*>(m_pNetBuffer.Get());
  auto* mic = dynamic_cast<CBuffer_Module*>(m_pMicBuffer.Get());
  if (!IsStarted() || net == nullptr || mic == nullptr) return TNDAE_AQE_ERR_NO_PAIR;

  const int iNetLen = net->GetBufferLen();
  const int iMicLen = mic->GetBufferLen();
  AQE_INFO_TRACE("[AE AQE Prepare]   *** Capture Buffer Delay: " << iMicLen << ", Playback Buffer Delay:" << iNetLen);
  if (iNetLen == 0) AQE_WARNING_TRACE("[AE AQE Prepare] Playback Buffer Delay:" << iNetLen);
  if (iMicLen == 0) AQE_WARNING_TRACE("[AE AQE Prepare] Capture Buffer Delay: " << iMicLen);

  long delay = 0;
  // With b = 10 and a short delay, net 20 and mic 10 send a lone block (20 - 10 >= 10), net 10 and
  // mic 10 do not. With a longer delay it takes an empty microphone buffer and at least 20 ms of
  // far-end audio. A failed delay query rules the lone block out altogether.
  if (GetPlaybackEngineDelay(delay) == TNDAE_SUCCESS &&
      ((delay < kShortDelayMs && (iNetLen - iMicLen >= b || iNetLen >= 2 * b)) || (iNetLen >= 2 * b && iMicLen == 0))) {
    BlockPtr alone;
    if (net->GetData(alone, b) == TNDAE_SUCCESS && alone) {
      m_netSampRate = GetSampRate(alone.Get());
      AQE_INFO_TRACE("[AE AQE Prepare] Play the playback data, not Send the capture data,!!!!!!  Len = " << b);
      // The answer is not kept. The result below speaks of the pair only, so a call that sent just
      // this block returns ERR_NO_PAIR.
      SendToNext(alone.Get(), nullptr, b);
    }
  }

  BlockPtr pAutoNetDataBlock;
  BlockPtr pAutoMicDataBlock;
  // iNetLen still includes a lone block taken above, but the pair is covered: when iMicLen >= b,
  // each condition for the lone block implies iNetLen >= 2 * b. With b = 10, net 30 and mic 10,
  // one block goes alone, one is paired and 10 ms stay.
  if (iNetLen >= b && iMicLen >= b) {
    net->GetData(pAutoNetDataBlock, b);
    mic->GetData(pAutoMicDataBlock, b);
    if (pAutoNetDataBlock && pAutoMicDataBlock) m_netSampRate = GetSampRate(pAutoNetDataBlock.Get());
    AQE_INFO_TRACE("[AE AQE Prepare] Play the playback data, Send the capture data, Len = " << b);
  } else if (iNetLen >= b && iMicLen == 0) {
    // far-end audio waits for microphone audio
  } else if (iMicLen >= b) {
    // A far-end remainder shorter than b stays in its buffer and silence takes its turn.
    // Microphone audio shorter than b, but not empty, enters no branch, so both sides wait.
    pAutoNetDataBlock = CreateZeroMediaBLock(static_cast<TNDAE_SAMPLE_RATE>(m_netSampRate), b, 0);
    mic->GetData(pAutoMicDataBlock, b);
    AQE_INFO_TRACE("[AE AQE Prepare]Create Zero for playback data, Send the capture data, Len = " << b);
  }

  int result = TNDAE_AQE_ERR_NO_PAIR;
  if (pAutoNetDataBlock && pAutoMicDataBlock) {
    result = SendToNext(pAutoNetDataBlock.Get(), pAutoMicDataBlock.Get(), b);
  } else if (g_AETraceLevel >= 30) {
    AQE_WARNING_TRACE("[AE AQE Prepare] CPrepareAECData Get Data failed! iNetLen = "
                      << iNetLen << " iMicLen = " << iMicLen << " pAutoNetDataBlock.Get() = "
                      << static_cast<const void*>(pAutoNetDataBlock.Get()) << " pAutoMicDataBlock.Get() = "
                      << static_cast<const void*>(pAutoMicDataBlock.Get()));
  }
  AQE_INFO_TRACE("[AE AQE PreAEC] PrepareData  End!   referNum = " << static_cast<int>(referNum.load()));
  return result;
}

int CPrepareAECData::SendToNext(CTndAeMediaBlock* pNetDataBlock, CTndAeMediaBlock* pMicDataBlock, int len_ms) {
  AQE_ASSERT_RETURN(NULL != pNetDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  CBaseModule* next = m_pNextModule.Get();
  if (next == nullptr) return TNDAE_AQE_ERR_FAILED;
  // These locals last until OnInputData has returned, so what they hold is not let go while the
  // successor works.
  TndAeBlockRef netRef(pNetDataBlock);
  TndAeBlockRef micRef(pMicDataBlock);
  CBaseModulePtr hold(next);
  AQE_INFO_TRACE("[AE AQE PreAEC] SendToNext  Before  pNextModule->OnInputData!   referNum = "
                 << static_cast<int>(next->referNum.load()));
  const int result = next->OnInputData(pNetDataBlock, len_ms, pMicDataBlock, len_ms);
  AQE_INFO_TRACE("[AE AQE PreAEC] SendToNext  After  pNextModule->OnInputData! ");
  return result;
}

CTndAeMediaBlock* CPrepareAECData::CreateZeroMediaBLock(TNDAE_SAMPLE_RATE rate, int len_ms,
                                                        signed char bCaptureData) {
  AQE_ASSERT_INTERVAL_RETURN(len_ms, nullptr);
  if (rate <= 0) return nullptr;
  auto* block = new CTndAeMediaBlock(CBuffer_Module::BlockCapacity(rate));
  // One channel of 4-byte floats: 16000 Hz and 10 ms give 16000 * 10 * 4 / 1000 = 640 bytes.
  // Widening comes first so that a large product does not overflow an int before the division.
  const uint64_t bytes = static_cast<uint64_t>(rate) * static_cast<uint64_t>(len_ms) * 4 / 1000;
  if (block->GetWriteSpace() < bytes) {
    delete block;  // no reference was taken yet
    return nullptr;
  }
  // All-zero bytes are 0.0f, so clearing memory is enough for silence. Moving the write pointer is
  // what makes the bytes count as content.
  std::memset(block->GetWritePtr(), 0, static_cast<size_t>(bytes));
  block->AdvanceWritePtr(static_cast<unsigned long>(bytes));
  const auto hz = static_cast<uint32_t>(rate);
  // Has to agree with the byte count above: 4 bytes a sample and hz * 4 bytes a second, 64000 at
  // 16000 Hz.
  SetWaveFormat(&block->m_WaveFormat, 20, 1, 1, hz, hz * 4, 4, 32);
  SetProperty(block->GetProperty(), 148, -10000.0f, 1, 0.0f, 0, -10000.0f, -10000.0f, 0, bCaptureData,
              AE_FLOAT_32_TYPE, 0, 0, 0.0f, 0.0f);
  return block;
}

int CPrepareAECData::GetPlaybackEngineDelay(long& delay) {
  // Without a status the caller sees 0, which by itself would pass for a short delay. The return
  // value has to be tested first, as PrepareData does.
  delay = 0;
  Guard g(m_lock);
  if (m_pPlaybackStatus == nullptr) return TNDAE_AQE_ERR_FAILED;
  return m_pPlaybackStatus->GetPlaybackDelay(delay) != 0 ? TNDAE_AQE_ERR_FAILED : TNDAE_SUCCESS;
}

int CPrepareAECData::SetCaptureStatus(ITndAeAudioCaptureStatus* pStatus) {
  // The third argument is what separates setting from removing. The lock passed is the one
  // GetPlaybackEngineDelay holds during its query.
  return AqeReplaceHeld(m_pCaptureStatus, pStatus, false, m_lock);
}

int CPrepareAECData::SetPlaybackStatus(ITndAeAudioPlayStatus* pStatus) {
  return AqeReplaceHeld(m_pPlaybackStatus, pStatus, false, m_lock);
}

int CPrepareAECData::RmvCaptureStatus(ITndAeAudioCaptureStatus* pStatus) {
  return AqeReplaceHeld(m_pCaptureStatus, pStatus, true, m_lock);
}

int CPrepareAECData::RmvPlaybackStatus(ITndAeAudioPlayStatus* pStatus) {
  return AqeReplaceHeld(m_pPlaybackStatus, pStatus, true, m_lock);
}

int CPrepareAECData::InitPara() { return m_prePara.init(); }

int CPrepareAECData::SetPara(ParaType type, void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  return m_prePara.SetOpt(type, lpValue);
}

int CPrepareAECData::SetPara(InfoType type, void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  return m_prePara.SetOpt(type, lpValue);
}

int CPrepareAECData::GetPara(ParaType type, void*& out) {
  // The result of GetOpt is dropped, and the plain CComPara answers 0 to an unknown type anyway,
  // so success does not prove that out was set.
  m_prePara.GetOpt(type, out);
  return TNDAE_SUCCESS;
}

// The plain parameter object has no measured values: the call succeeds and leaves out as it was.
int CPrepareAECData::GetPara(InfoType, void*&) { return TNDAE_SUCCESS; }

void CPrepareAECData::ParaTrace() { m_prePara.paraTrace(); }
