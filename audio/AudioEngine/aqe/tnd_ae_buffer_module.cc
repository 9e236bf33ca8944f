/*
 * Queues audio blocks that come in through OnInputData and hands them out oldest first through
 * GetData, in pieces of the length asked for. The fill level in ms, m_para.m_bufferLen, decides
 * whether a new block is stored and when old audio is thrown away, so it has to change together
 * with m_BufferList. OnInputData calls GetData, GetBufferLen and UpdateBufferLen while it already
 * holds m_lock, which is why that lock must be recursive. EnableSaveData switches storing on and
 * off and empties the queue when switching off.
 */
#include "audio/AudioEngine/aqe/tnd_ae_buffer_module.h"

#include <cstring>

#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"
#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "outside/util/cm_mutex_guard_t.h"

namespace {
constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAeBuffer_Module";
// Fill levels in ms. The first two are compared before a block is stored and the third afterwards,
// so the store may pass 80 by the block just added until the trim has run.
constexpr int kKeepAllBelow = 50;
constexpr int kKeepLoudBelow = 60;
constexpr int kTrimAbove = 80;
// One round takes from at most one block, so a request that would need more than six blocks fails.
constexpr int kGatherPasses = 6;
using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;
}  // namespace

CBuffer_Module::CBuffer_Module(PlaceType place) : CParaModule(kAqeSource, place) {
  m_para.m_bufferLen = 0;
  AQE_INFO_TRACE("[AE AQE Buffer] CBuffer_Module:: CBuffer_Module  Create!");
}

CBuffer_Module::~CBuffer_Module() {
  AQE_INFO_TRACE("[AE AQE Buffer] CBuffer_Module:: ~CBuffer_Module begin!");
  {
    // The inner scope gives the lock back before the closing trace, and before m_lock itself is
    // destroyed after this body.
    Guard g(m_lock);
    m_BufferList.clear();
  }
  AQE_INFO_TRACE("[AE AQE Buffer] CBuffer_Module:: ~CBuffer_Module end!");
}

unsigned CBuffer_Module::BlockCapacity(int rate) {
  if (rate <= 48000) return 12000;
  // Integer division counts whole multiples of 48000: 96000 Hz gives 2 * 6000 + 6000 = 18000
  // bytes.
  return static_cast<unsigned>(rate / 48000 * 6000 + 6000);
}

int CBuffer_Module::OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) {
  AQE_ASSERT_RETURN(NULL != pDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  int result = TNDAE_SUCCESS;
  if (!IsStarted()) {
    result = TNDAE_AQE_ERR_FAILED;
    AQE_WARNING_TRACE("[AE AQE Buffer] OnInputData Error! result = " << result);
    return result;
  }
  // Holds the block until the call returns, whichever way it ends; the list takes its own
  // reference when the block is stored.
  TndAeBlockRef block(pDataBlock);
  // The fill level grows by len_ms, not by a measured length, so a block of another duration would
  // make it disagree with the queued audio.
  if (GetMeidiaBlockTime(pDataBlock) != len_ms) {
    AQE_WARNING_TRACE("[AE AQE Buffer]  Buffer_Module::OnInputData: Error, Wrong lens!");
    result = TNDAE_AQE_ERR_FAILED;
    AQE_WARNING_TRACE("[AE AQE Buffer] OnInputData Error! result = " << result);
    return result;
  }

  // Held to the end, so that the fill level read here still applies when the block is appended and
  // the store trimmed.
  Guard g(m_lock);
  const TNDAEAudioProperty* prop = pDataBlock->GetProperty();
  const int stored = GetBufferLen();
  const float level = prop->dwEnerge / 100.0f;
  bool keep;
  // The fuller the store, the stricter the test. A dwEnerge of -6000 is a level of -60: it is kept
  // at 40 ms, kept at 50 ms because it is above -65, and dropped at 60 ms, where it would need
  // more than -45 as well as bVAD set and bZero clear.
  if (stored < kKeepAllBelow) keep = true;
  else if (stored < kKeepLoudBelow) keep = level > -65.0f;
  else keep = prop->bVAD != 0 && prop->bZero == 0 && level > -45.0f;
  if (!keep) {
    AQE_WARNING_TRACE("[AE AQE Buffer]  Buffer_Module::OnInputData: There are too many data in buffer: "
                      << stored << " ms!  Delete some data!  bufferSize = " << m_BufferList.size()
                      << ", so drop this frame" << ", dwEnerge:" << level << ",bVAD:" << int{prop->bVAD}
                      << ",bZero:" << int{prop->bZero});
    // Dropping a block is normal operation, so the caller sees success.
    return TNDAE_SUCCESS;
  }
  // Read under the lock that EnableSaveData takes to change it, so storing cannot be switched off
  // between this test and the append.
  if (!m_bNeedSaveData.load()) return TNDAE_SUCCESS;

  m_BufferList.emplace_back(pDataBlock);
  result = UpdateBufferLen(len_ms);

  const int after = GetBufferLen();
  if (after > kTrimAbove) {
    // The number of rounds follows from the level measured before trimming, and a failed GetData
    // still counts as a round, so the loop ends even when nothing can be removed.
    for (int trimmed = 0; trimmed < after - kTrimAbove; trimmed += AQE_LOW_INTERVAL_TIMER) {
      const int before = GetBufferLen();
      CAeComAutoPtr<CTndAeMediaBlock> tmp;
      // GetData has already lowered the fill level and taken the audio from the queue; the rest of
      // the round only serves the trace.
      if (GetData(tmp, AQE_LOW_INTERVAL_TIMER) != TNDAE_SUCCESS || !tmp) continue;
      const unsigned bytes = ChangeMsLenToBytes(tmp.Get(), AQE_LOW_INTERVAL_TIMER);
      tmp->AdvanceReadPtr(bytes);
      const TNDAEAudioProperty* tp = tmp->GetProperty();
      AQE_WARNING_TRACE("[AE AQE Buffer]  Buffer_Module::OnInputData: There are too many data in buffer: "
                        << before << ", m_BufferList.size() = " << m_BufferList.size() << "Throw data: " << bytes
                        << " bytes!" << ", dwEnerge:" << tp->dwEnerge / 100.0f << ",bVAD:" << int{tp->bVAD}
                        << ",bZero:" << int{tp->bZero});
    }
  }
  if (result != TNDAE_SUCCESS) AQE_WARNING_TRACE("[AE AQE Buffer] OnInputData Error! result = " << result);
  return result;
}

int CBuffer_Module::GetData(CAeComAutoPtr<CTndAeMediaBlock>& out, int len_ms) {
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  Guard g(m_lock);
  // Drops whatever the caller's pointer held, so the failures below leave it null.
  out = nullptr;
  if (m_BufferList.empty() || m_para.m_bufferLen < len_ms || !m_BufferList.front())
    return TNDAE_AQE_ERR_FAILED;

  CTndAeMediaBlock* front = m_BufferList.front().Get();
  const int held = GetMeidiaBlockTime(front);
  if (held > len_ms) {
    // A copy of exactly len_ms; the stored block moves on under the lock.
    const unsigned bytes = ChangeMsLenToBytes(front, len_ms);
    CAeComAutoPtr<CTndAeMediaBlock> copy(new CTndAeMediaBlock(BlockCapacity(GetSampRate(front))));
    // Both sizes are checked before anything moves, so a failure here leaves the stored block and
    // the fill level as they were.
    if (copy->GetWriteSpace() < bytes || static_cast<unsigned>(front->GetLeftLength()) < bytes)
      return TNDAE_AQE_ERR_FAILED;
    CopyMediaBlockInfo(copy.Get(), front);
    std::memcpy(copy->GetWritePtr(), front->GetReadPtr(), bytes);
    copy->AdvanceWritePtr(bytes);
    front->AdvanceReadPtr(bytes);
    m_para.m_bufferLen -= len_ms;
    out = copy.Get();
    return TNDAE_SUCCESS;
  }
  if (held == len_ms) {
    // The caller's reference is taken before pop_front gives up the list's; in the other order the
    // block could be gone before out holds it.
    out = front;
    m_BufferList.pop_front();
    AQE_INFO_TRACE_AT(40, "[AE AQE Buffer] m_BufferList.pop_front()  11111111");
    m_para.m_bufferLen -= len_ms;
    return TNDAE_SUCCESS;
  }
  // A fully read block at the head is discarded and the call fails; the next call starts with the
  // block behind it. The fill level stays, as no unread time has left.
  if (held == 0) {
    m_BufferList.pop_front();
    AQE_INFO_TRACE_AT(40, "[AE AQE Buffer] m_BufferList.pop_front()  333333");
    return TNDAE_AQE_ERR_FAILED;
  }

  // Gather from the oldest blocks into a new one.
  CAeComAutoPtr<CTndAeMediaBlock> gathered(new CTndAeMediaBlock(BlockCapacity(GetSampRate(front))));
  CopyMediaBlockInfo(gathered.Get(), front);
  int got = 0;
  for (int pass = 0; pass < kGatherPasses && !m_BufferList.empty(); ++pass) {
    CTndAeMediaBlock* oldest = m_BufferList.front().Get();
    if (oldest == nullptr) break;
    int take = GetMeidiaBlockTime(oldest);
    // Takes no more than is still missing: with 20 of 30 ms gathered, a block holding 20 ms gives
    // 10 and stays at the head with the rest.
    if (len_ms - got < take) take = len_ms - got;
    if (!AqeIsValidInterval(take)) break;
    const unsigned bytes = ChangeMsLenToBytes(oldest, take);
    if (gathered->GetWriteSpace() >= bytes && static_cast<unsigned>(oldest->GetLeftLength()) >= bytes) {
      std::memcpy(gathered->GetWritePtr(), oldest->GetReadPtr(), bytes);
      oldest->AdvanceReadPtr(bytes);
      gathered->AdvanceWritePtr(bytes);
      // Only a block read to its end leaves the queue. The pop comes after the last use of oldest,
      // which may not outlive it.
      if (oldest->GetLeftLength() == 0) {
        m_BufferList.pop_front();
        AQE_INFO_TRACE_AT(40, "[AE AQE Buffer] m_BufferList.pop_front()  222222");
      }
      m_para.m_bufferLen -= take;
      got += take;
    }
    if (got >= len_ms) break;
  }
  // A partial result is not handed out; out is still null from the start of the call.
  if (got != len_ms) return TNDAE_AQE_ERR_FAILED;
  out = gathered.Get();
  return TNDAE_SUCCESS;
}

int CBuffer_Module::GetBufferLen() {
  Guard g(m_lock);
  return m_para.m_bufferLen;
}

int CBuffer_Module::UpdateBufferLen(int delta_ms) {
  // Spans both the read and the write of the level, so a change by another thread cannot fall
  // between them and be lost.
  Guard g(m_lock);
  return SetBufferLen(m_para.m_bufferLen + delta_ms);
}

int CBuffer_Module::SetBufferLen(int len_ms) {
  // A refused value leaves the old level in place. The check needs no lock because it looks only
  // at the argument.
  if (len_ms % AQE_LOW_INTERVAL_TIMER != 0 || len_ms < 0) {
    TndAeAssertFailed(kAqeSource, __LINE__, "len_ms%AQE_LOW_INTERVAL_TIMER==0 && len_ms>=0");
    return TNDAE_AQE_ERR_INTERVAL;
  }
  Guard g(m_lock);
  m_para.m_bufferLen = len_ms;
  return TNDAE_SUCCESS;
}

int CBuffer_Module::Clear() {
  Guard g(m_lock);
  if (!m_BufferList.empty()) {
    m_BufferList.clear();
    m_para.m_bufferLen = 0;
  }
  AQE_INFO_TRACE("[AE AQE Buffer] CBuffer_Module::Clear() Successfully!");
  return TNDAE_SUCCESS;
}

int CBuffer_Module::EnableSaveData(signed char bEnabled) {
  AQE_INFO_TRACE("[AE AQE Buffer] CBuffer_Module::EnableSaveData, before bEnabled:"
                 << int{bEnabled} << ", m_bNeedSaveData:" << int{m_bNeedSaveData.load()});
  {
    // Waits for an OnInputData in progress, so the block it stores is already queued when Clear
    // runs.
    Guard g(m_lock);
    m_bNeedSaveData.store(bEnabled != 0);
  }
  // Comes after the flag is off: clearing first would let another block in between the two steps.
  if (bEnabled == 0) Clear();
  AQE_INFO_TRACE("[AE AQE Buffer] CBuffer_Module::EnableSaveData, end bEnabled:"
                 << int{bEnabled} << ", m_bNeedSaveData:" << int{m_bNeedSaveData.load()});
  return 1;
}

size_t CBuffer_Module::GetBlockCount() {
  Guard g(m_lock);
  return m_BufferList.size();
}

int CBuffer_Module::SetPara(InfoType type, void* lpValue) {
  Guard g(m_lock);
  return CParaModule::SetPara(type, lpValue);
}
