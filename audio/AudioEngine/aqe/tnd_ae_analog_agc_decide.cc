/*
 * Decides the microphone volume from the captured audio and has a thread of its own set it.
 * OnInputData runs DoAnalogAGC on each block while the stage is switched on and, when the decision
 * differs from what was last set or read, posts an event whose handler calls AdjustVolume on that
 * thread. UpdateSystemVolume reads the volume back and also publishes it for the echo canceller.
 * The volumes are atomics because both threads use them, and the thread must be gone before the
 * object is.
 */
#include "audio/AudioEngine/aqe/tnd_ae_analog_agc_decide.h"

#include <atomic>

#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"
#include "audio/AudioEngine/aqe/tnd_analog_agc.h"
#include "audio/AudioEngine/common/i_info_collector.h"
#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_thread.h"

namespace {
constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAeAnalogAGCDecide";
constexpr uint32_t kMaxVolume = 65535;
// The lowest volume a decision can reach, about 5 % of the maximum, so the control cannot turn the
// microphone off entirely.
constexpr uint32_t kMinVolume = 3276;
// With 10 ms blocks this is a read every 300 ms.
constexpr int kReadBackBlocks = 30;
constexpr int kTraceEvery = 100;

unsigned BlockCapacityFor(int rate) {
  // The division is in whole numbers: 96000 gives 2 * 6000 + 6000 = 18000 bytes, while 64000 gives
  // 1 * 6000 + 6000 = 12000.
  return rate <= 48000 ? 12000u : static_cast<unsigned>(rate / 48000 * 6000 + 6000);
}
}  // namespace

int CDoAnalogAGCEvent::OnEventFire() {
  // Events carry a plain pointer to the module, which is why the destructor ends the thread before
  // anything else.
  if (m_pModule != nullptr) m_pModule->AdjustVolume();
  return 0;
}

CAnalogAGCDecide::CAnalogAGCDecide(PlaceType place) : CParaModule(kAqeSource, place) {
  m_para.init();
  // A failure here is only traced. DoAnalogAGC reads the volume again before its first decision.
  const int got = UpdateSystemVolume();
  if (got != TNDAE_SUCCESS)
    TNDAE_ERROR_TRACE("[AE AQE AAGC], CAnalogAGCDecide::CAnalogAGCDecide, call UpdateSystemVolume return "
                      "getvolumeresult:"
                      << got << " this=" << static_cast<const void*>(this));
  // Without the thread the stage still passes audio on; OnInputData checks m_pThread and posts
  // nothing.
  CreateAAGCthread();
  AQE_INFO_TRACE("[AE AQE AAGC] CAnalogAGCDecide::CAnalogAGCDecide, CreateAAGCthread for update AGC status");
}

CAnalogAGCDecide::~CAnalogAGCDecide() {
  AQE_INFO_TRACE("[AE AQE AAGC] CAnalogAGCDecide::~CAnalogAGCDecide, begin");
  // Comes first because an event still in the queue would call AdjustVolume on this object.
  DestroyAAGCThread();
  AQE_INFO_TRACE("[AE AQE AAGC] CAnalogAGCDecide::~CAnalogAGCDecide, before delete m_pAnalogAGC");
  m_pAnalogAGC.reset();
  AQE_INFO_TRACE("[AE AQE AAGC] CAnalogAGCDecide::~CAnalogAGCDecide, end");
}

int CAnalogAGCDecide::OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) {
  AQE_ASSERT_RETURN(NULL != pDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(pDataBlock->GetProperty()->dataType == AE_FLOAT_32_TYPE, TNDAE_AQE_ERR_NOT_FLOAT);
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  if (!IsStarted()) return TNDAE_AQE_ERR_FAILED;

  TndAeBlockRef input(pDataBlock);
  if (ITndMediaProcess* hook = GetProcessIn()) OutputProcessData(hook, pDataBlock, len_ms);
  // The status is copied once, so a change in the middle of a block cannot leave that block half
  // processed.
  m_enableCopy = m_para.m_status;
  // The counter is shared with AdjustVolume on the other thread, so one trace in 100 is over both
  // callers together.
  if (m_traceCounter.fetch_add(1, std::memory_order_relaxed) % kTraceEvery == 0)
    AQE_INFO_TRACE_AT(30, "[AE AQE AAGC] CAnalogAGCDecide::OnInputData, status:" << static_cast<int>(m_enableCopy)
                                                                                 << ", len_ms:" << len_ms);

  CAeComAutoPtr<CTndAeMediaBlock> processed(pDataBlock);
  int converted = 0;
  if (m_enableCopy == 1) {
    const int rate = GetSampRate(pDataBlock);
    if (rate != GetSupportSampRate()) {
      processed = new CTndAeMediaBlock(BlockCapacityFor(rate));
      // A failed conversion does not stop the block. It is still sent on, and the error is added
      // to the result at the end.
      converted = ResampleEx(pDataBlock, processed.Get(), len_ms);
      if (converted != TNDAE_SUCCESS) AQE_WARNING_TRACE("[AE AQE AAGC] ResampleEx Error! ret = " << converted);
    }
    DoAnalogAGC(processed.Get(), len_ms);
    const uint32_t adjusted = GetAdjustedMicroVolume();
    // The second comparison catches a volume changed from outside: with 20000 decided and last set
    // but 18000 read back, an event is still posted.
    if ((adjusted != GetPreviousAdjustedMicroVolume() || adjusted != GetMicroVolume()) && m_pThread != nullptr) {
      ICmEventQueue* queue = m_pThread->GetEventQueue();
      if (queue == nullptr) {
        TNDAE_ERROR_TRACE("CAnalogAGCDecide::OnInputData, GetEventQueue() failed"
                          << " this=" << static_cast<const void*>(this));
        return TNDAE_AQE_ERR_NO_COLLECTOR;
      }
      if (queue->PostEvent(new CDoAnalogAGCEvent(this), 1) != 0)
        AQE_WARNING_TRACE("AnalogAGCDecide::OnInputData, PostEvent() failed");
    }
    if (ITndMediaProcess* hook = GetProcessOut()) OutputProcessData(hook, processed.Get(), len_ms);
  }

  const int ret = SendToNext(processed.Get(), len_ms) + converted;
  if (ret != 0) {
    AQE_WARNING_TRACE("[AE AQE AAGC] SendToNext Error! ret = " << ret);
    return TNDAE_AQE_ERR_FAILED;
  }
  return TNDAE_SUCCESS;
}

int CAnalogAGCDecide::DoAnalogAGC(CTndAeMediaBlock* pDataBlock, int len_ms) {
  AQE_ASSERT_RETURN(NULL != pDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(pDataBlock->GetProperty()->dataType == AE_FLOAT_32_TYPE, TNDAE_AQE_ERR_NOT_FLOAT);
  // Taken from the block as it is now, after any conversion.
  const unsigned samples = ChangeMsLenToSamples(pDataBlock, len_ms);
  if (!m_pAnalogAGC) {
    // The volume is read before the first decision: the stage is built
    // before it has a collector, and deciding from the unread 65535 would
    // turn the microphone up to full on the first block.
    const int got = UpdateSystemVolume();
    if (got != TNDAE_SUCCESS)
      AQE_WARNING_TRACE("[AE AQE AAGC], CAnalogAGCDecide::DoAnalogAGC, call UpdateSystemVolume return getvolumeresult:"
                        << got);
    m_pAnalogAGC = std::make_unique<CTNDAnalogAGC>(GetMicroVolume(), GetSupportSampRate());
  }
  if (!m_pAnalogAGC) return TNDAE_AQE_ERR_FAILED;
  // The algorithm reads that many samples: they must be there.
  if (!AqeIsValidInterval(len_ms) || static_cast<unsigned>(pDataBlock->GetLeftLength()) < samples * 4u ||
      !TndAeFloatAligned(pDataBlock->GetReadPtr()))
    return TNDAE_AQE_ERR_FAILED;

  // The level is taken after the periodic read, so a volume the user set
  // becomes the decision in this block, before an adjustment could set the
  // old decision back over it.
  if (++m_blockCount % kReadBackBlocks == 0) UpdateSystemVolume();
  const uint32_t current = GetMicroVolume();
  // The algorithm hears of a volume only when it has changed. The pending decision is replaced
  // too, so after a move from 30000 to 40000 adjustments start from 40000.
  if (current != m_levelGiven) {
    m_pAnalogAGC->SetCurtMicLev(current);
    m_levelGiven = current;
    m_dwAdjustedMicroVolume.store(current, std::memory_order_release);
  }

  const TNDAEAudioProperty* p = pDataBlock->GetProperty();
  // The noise level, echo and speech fields are the ones CAEC_Module::DoAECProcess fills in its
  // output block.
  m_record.audioLevel = p->dwEnerge;
  m_record.noiseLevel = p->fNoiseLevel;
  m_record.zeroFig = p->bZero;
  m_record.saturateFig = p->bAnalysisFlag;
  m_record.echoActivity = p->nEchoPresent;
  m_record.aecFactor = p->fSpeechLevel;

  // Starts at 0, so the volume stays where it is if the algorithm writes no adjustment.
  int adjustment = 0;
  m_pAnalogAGC->AnalogAGC(&m_record, &adjustment, static_cast<unsigned short>(samples),
                          reinterpret_cast<float*>(pDataBlock->GetReadPtr()));
  // Signed 64-bit, because in unsigned arithmetic 4000 - 5000 would wrap to a huge volume and be
  // cut to the maximum. Here it is -1000 and becomes 3276, while 70000 becomes 65535.
  const int64_t wanted = static_cast<int64_t>(GetAdjustedMicroVolume()) + adjustment;
  const uint32_t decided = wanted < kMinVolume + 1   ? kMinVolume
                           : wanted > kMaxVolume ? kMaxVolume
                                                 : static_cast<uint32_t>(wanted);
  m_dwAdjustedMicroVolume.store(decided, std::memory_order_release);
  return TNDAE_SUCCESS;
}

int CAnalogAGCDecide::UpdateSystemVolume() {
  IInfoCollector* collector = GetInfoCollect();
  if (collector == nullptr) return TNDAE_AQE_ERR_NO_COLLECTOR;
  // Used as the volume if the collector writes nothing.
  unsigned int value = 32767;
  // The collector's own result goes only into the trace. Success from this method means that a
  // collector was there to ask.
  const int got = collector->GetMicVolume(value);
  m_dwGetMicroVolume.store(value, std::memory_order_release);
  // The canceller reads the shared volume on the capture thread.
  if (ModuleInfoShared* shared = GetModuleInfoShared())
    std::atomic_ref<int32_t>(shared->micVolume).store(static_cast<int32_t>(value), std::memory_order_relaxed);
  AQE_INFO_TRACE_AT(30, "[AE AQE AAGC] CAnalogAGCDecide::UpdateSystemVolume, m_pCollector:"
                            << static_cast<const void*>(collector) << ", m_dwGetMicroVolume:" << value
                            << " getResult:" << got);
  return TNDAE_SUCCESS;
}

void CAnalogAGCDecide::AdjustVolume() {
  IInfoCollector* collector = GetInfoCollect();
  // Reads the newest decision, not the one at the time of posting. When several events are queued,
  // the first sets it and later ones may find nothing left to do.
  const uint32_t adjusted = GetAdjustedMicroVolume();
  if (m_traceCounter.fetch_add(1, std::memory_order_relaxed) % kTraceEvery == 0)
    AQE_INFO_TRACE("[AE AQE AAGC] CAnalogAGCDecide::AdjustVolume, m_dwAdjustedMicroVolume "
                   << adjusted << ", m_dwPreviousAdjustedMicroVolume:" << GetPreviousAdjustedMicroVolume()
                   << ", m_dwGetMicroVolume:" << GetMicroVolume()
                   << ", m_pCollector:" << static_cast<const void*>(collector));
  if ((adjusted != GetPreviousAdjustedMicroVolume() || adjusted != GetMicroVolume()) && collector != nullptr) {
    // Only this thread sets the volume, so the capture thread does not wait for the call.
    collector->AdjustMicVolume(adjusted);
    m_dwPreviousAdjustedMicroVolume.store(adjusted, std::memory_order_release);
  }
  // Reads back what the system really applied, which may differ from the request and is what
  // OnInputData compares with next time.
  UpdateSystemVolume();
}

int CAnalogAGCDecide::CreateAAGCthread() {
  // A second call keeps the running thread.
  if (m_pThread != nullptr) return TNDAE_SUCCESS;
  ACmThread* pMain = CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_MAIN);
  if (pMain == nullptr) {
    TNDAE_ERROR_TRACE("CAnalogAGCDecide::CreateAAGCthread, cant get main thread, pMain:"
                      << static_cast<const void*>(pMain) << " this=" << static_cast<const void*>(this));
    return TNDAE_AQE_ERR_NO_MAIN_THREAD;
  }
  CreateUserTaskThread("quellin_agcdecide", &m_pThread, 1, 1, -1);
  // Creation is judged by the pointer it fills in, not by a returned value.
  if (m_pThread == nullptr) {
    TNDAE_ERROR_TRACE("CAnalogAGCDecide::CreateAAGCthread(), Create thread failed"
                      << " this=" << static_cast<const void*>(this));
    return TNDAE_AQE_ERR_CREATE_THREAD;
  }
  return TNDAE_SUCCESS;
}

int CAnalogAGCDecide::DestroyAAGCThread() {
  // Also the way out for a repeated call, since m_pThread is cleared at the end.
  if (m_pThread == nullptr) return TNDAE_SUCCESS;
  if (ICmEventQueue* queue = m_pThread->GetEventQueue()) {
    const int rv = queue->SendEvent(new CDoAnalogAGCEndEvent(this));
    AQE_INFO_TRACE("CAnalogAGCDecide::DestroyAAGCThread, call SendEvent, before rv:" << rv);
  }
  m_pThread->Stop(nullptr);
  // Decides how the thread is disposed of: Destory after a successful join, Terminate when the
  // join fails.
  const int joined = m_pThread->Join();
  AQE_INFO_TRACE("CAnalogAGCDecide::DestroyAAGCThread, Join rv:" << joined);
  if (joined != 0)
    m_pThread->Terminate();
  else
    m_pThread->Destory(0);
  m_pThread = nullptr;
  return joined;
}
