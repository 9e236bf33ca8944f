/*
 * Common ground of the processing modules: the links to successors and buffers, the started flag,
 * the attached hooks, and the conversions of rate and sample type. SendToNext walks the chain: the
 * main successor gets the block itself, the extra one a copy made beforehand. Links are made first
 * and then Start opens the module; the successor links and the buffer pair come undone only after
 * Stop. The conversion scratch buffers and the cached resampler are shared by the calls of one
 * object without a lock, so its conversions must run on one thread at a time. The collector and
 * the process hooks are changed under their own mutexes.
 */
#include "audio/AudioEngine/aqe/tnd_ae_base_module.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"
#include "audio/AudioEngine/aqe/tnd_ae_com_auto_ptr.h"
#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/codec/tnd_resample.h"
#include "outside/util/cm_mutex_guard_t.h"

namespace {

constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAeBaseModule";
// In bytes. ChangeDataType asks for 100 bytes more than it converts to or from, so without growing
// this serves 5950 bytes of 16-bit input or 11900 bytes of float input.
constexpr size_t kInitialConvertBuf = 12000;
// Least capacity of the extra branch's copy. The slack lets that branch widen the samples in
// place: 1920 copied bytes leave 10080 free, and ChangeDataType needs 1920 of them.
constexpr unsigned kCopyBlockSize = 12000;

using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;

// Moves a block's read and write positions to the given offsets from its
// start, keeping read <= write at every step.
void SetPositions(CTndAeMediaBlock* block, size_t readOffset, size_t writeOffset) {
  const size_t read = static_cast<size_t>(block->GetReadPtr() - block->GetBeginPtr());
  const size_t write = static_cast<size_t>(block->GetWritePtr() - block->GetBeginPtr());
  // When the data grows, the write position must move first, otherwise the read position could
  // pass it.
  if (writeOffset >= write) {
    block->AdvanceWritePtr(writeOffset - write);
    if (readOffset >= read) block->AdvanceReadPtr(readOffset - read);
    else block->BackwardReadPtr(read - readOffset);
  } else {
    // When the data shrinks, the read position goes first. From read 800, write 1280 to read 400,
    // write 640, moving the write position first would put it 160 bytes below the read position.
    // The caller must pass readOffset <= writeOffset.
    if (readOffset >= read) block->AdvanceReadPtr(readOffset - read);
    else block->BackwardReadPtr(read - readOffset);
    block->BackwardWritePtr(write - writeOffset);
  }
}

// Clips, a NaN is 0, truncates toward zero; in selects, so that the loops
// below vectorise.
short FloatToShort(float x) {
  float c = x > 32767.0f ? 32767.0f : x;
  c = c < -32768.0f ? -32768.0f : c;
  // Both comparisons above are false for a NaN, which therefore arrives here unchanged; it has to
  // become 0 before the cast, because converting a NaN to int is undefined. Otherwise 40000.0
  // gives 32767 and -1.9 gives -1.
  c = x == x ? c : 0.0f;
  return static_cast<short>(static_cast<int>(c));
}

// n samples from in to out, which do not overlap; either may be unaligned.
void ShortsToFloats(const unsigned char* __restrict in, unsigned char* __restrict out, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    short s;
    std::memcpy(&s, in + 2 * i, sizeof s);
    // No scaling: the sample 1000 becomes 1000.0f. Float blocks thus stay on the 16-bit scale,
    // which the clipping bounds of the way back rely on.
    const float f = static_cast<float>(s);
    std::memcpy(out + 4 * i, &f, sizeof f);
  }
}

void FloatsToShorts(const unsigned char* __restrict in, unsigned char* __restrict out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Eight at a time, the same values: min and max clip (a NaN leaves them
  // as a bound, and the ordered mask makes it 0), then truncation, and a
  // pack that has nothing left to saturate.
  const __m128 hi = _mm_set1_ps(32767.0f);
  const __m128 lo = _mm_set1_ps(-32768.0f);
  for (; i + 8 <= n; i += 8) {
    __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(in + 4 * i));
    __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(in + 4 * i + 16));
    a = _mm_and_ps(_mm_cmpord_ps(a, a), _mm_max_ps(_mm_min_ps(a, hi), lo));
    b = _mm_and_ps(_mm_cmpord_ps(b, b), _mm_max_ps(_mm_min_ps(b, hi), lo));
    const __m128i packed = _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), packed);
  }
#endif
  // Takes what the blocks of eight leave, or everything without SSE2. For 441 samples the loop
  // above does 440 and this one the last.
  for (; i < n; ++i) {
    float x;
    std::memcpy(&x, in + 4 * i, sizeof x);
    const short s = FloatToShort(x);
    std::memcpy(out + 2 * i, &s, sizeof s);
  }
}

}  // namespace

CBaseModule::CBaseModule() {
  // A failed allocation is not fatal here, since ChangeDataType asks for its space again before
  // each conversion.
  EnsureConvertBuf(kInitialConvertBuf);
  AQE_INFO_TRACE("[AE AQE Base] CBaseModule::CBaseModule!");
}

CBaseModule::~CBaseModule() {
  AQE_INFO_TRACE("[AE AQE Base] CBaseModule::~CBaseModule, Begin!");
  {
    // Taking the lock waits for a thread that is still inside a section guarded by it. The hooks
    // are plain pointers that this class does not own, so they are only forgotten.
    Guard g(m_infoCol_mutex);
    m_pCollector.store(nullptr);
  }
  {
    Guard g(m_process_mutex);
    m_pProcessIn.store(nullptr);
    m_pProcessOut.store(nullptr);
  }
  if (m_resampler) {
    AQE_INFO_TRACE("[AE AQE Base] CBaseModule::~CBaseModule, Before delete m_resampler!");
    m_resampler.reset();
    AQE_INFO_TRACE("[AE AQE Base] CBaseModule::~CBaseModule, After delete m_resampler!");
  }
  m_bStarted.store(0);
  // The counts are loaded only when they will be traced, and before the pointers are cleared,
  // after which each would show -1.
  if (g_AETraceLevel >= 30) {
    const auto count = [](const CBaseModulePtr& p) { return p ? static_cast<int>(p->referNum.load()) : -1; };
    AQE_INFO_TRACE_AT(30, "[AE AQE Base] CBaseModule::~CBaseModule, m_pNextModule Before NULL.  referNum = "
                              << count(m_pNextModule) << ", m_pExtraNextModule Before NULL.  referNum = "
                              << count(m_pExtraNextModule) << ", m_pNetBuffer Before NULL.  referNum = "
                              << count(m_pNetBuffer) << ", m_pMicBuffer Before NULL.  referNum = "
                              << count(m_pMicBuffer));
  }
  m_pNextModule = nullptr;
  m_pExtraNextModule = nullptr;
  m_pNetBuffer = nullptr;
  m_pMicBuffer = nullptr;
  m_bConnected = m_bBufferConnected = 0;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<unsigned char>().swap(m_pConvertBuf);
  m_nConvertBufSize = 0;
  AQE_INFO_TRACE("[AE AQE Base] CBaseModule::~CBaseModule, end!");
}

// Grows and never shrinks. The larger buffer is complete before the swap, so a failed allocation
// leaves the old one usable. The old contents are not carried over, so call this before filling
// the buffer.
bool CBaseModule::EnsureConvertBuf(size_t bytes) {
  if (m_pConvertBuf.size() >= bytes) return true;
  try {
    std::vector<unsigned char> bigger(bytes);
    m_pConvertBuf.swap(bigger);
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_nConvertBufSize = static_cast<int>(m_pConvertBuf.size());
  return true;
}

// Virtual operations.

int CBaseModule::OnInputData(CTndAeMediaBlock* pDataBlock, int intervalTime) {
  AQE_ASSERT_RETURN(NULL != pDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_INTERVAL_RETURN(intervalTime, TNDAE_AQE_ERR_INTERVAL);
  // The base form only checks its arguments: it neither reads the block nor passes it on.
  return TNDAE_SUCCESS;
}

// Form for a stage that takes both directions at once, playback block first and capture block
// second. Each duration is checked by itself, so the two may differ.
int CBaseModule::OnInputData(CTndAeMediaBlock* pPostDataBlock, int netLen_ms, CTndAeMediaBlock* pPreDataBlock,
                             int micLen_ms) {
  AQE_ASSERT_RETURN(NULL != pPostDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pPreDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_INTERVAL_RETURN(netLen_ms, TNDAE_AQE_ERR_INTERVAL);
  AQE_ASSERT_INTERVAL_RETURN(micLen_ms, TNDAE_AQE_ERR_INTERVAL);
  return TNDAE_SUCCESS;
}

int CBaseModule::InitPara() {
  m_comPara.m_status = 1;
  // The working rate until a parameter changes it. GetSupportSampRate reports it, which makes it
  // the target of ResampleEx.
  m_comPara.m_sampRate = 16000;
  return TNDAE_SUCCESS;
}

int CBaseModule::SetPara(ParaType type, void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  return m_comPara.SetOpt(type, lpValue);
}

// Accepts and ignores the value, whatever the information type.
int CBaseModule::SetPara(InfoType, void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  return TNDAE_SUCCESS;
}

int CBaseModule::GetPara(ParaType type, void*& out) {
  // The success below does not tell whether a value was found. Set out to null before the call and
  // test it afterwards.
  m_comPara.GetOpt(type, out);
  return TNDAE_SUCCESS;
}

// Leaves out untouched, so ReadInfo on a module that does not override this ends with
// TNDAE_AQE_ERR_FAILED.
int CBaseModule::GetPara(InfoType, void*&) { return TNDAE_SUCCESS; }

// Copies a measurement out instead of handing on the address that GetPara gives. The caller's
// width must not exceed the size of the stored value, because nothing here knows that size.
int CBaseModule::ReadInfo(InfoType type, void* out, size_t width) {
  AQE_ASSERT_RETURN(NULL != out, TNDAE_AQE_ERR_NULL_POINTER);
  void* value = nullptr;
  const int rv = GetPara(type, value);
  if (rv != TNDAE_SUCCESS) return rv;
  if (value == nullptr) return TNDAE_AQE_ERR_FAILED;
  std::memcpy(out, value, width);
  return TNDAE_SUCCESS;
}

void CBaseModule::ParaTrace() { m_comPara.paraTrace(); }

int CBaseModule::GetSupportSampRate() { return m_comPara.m_sampRate; }

int CBaseModule::SetWriteDebugInfo(signed char) { return TNDAE_SUCCESS; }

// Links.

int CBaseModule::Connect(CBaseModule* pNextModule) {
  AQE_ASSERT_RETURN(NULL != pNextModule, TNDAE_AQE_ERR_NULL_POINTER);
  // Both forms of Connect share this flag, so an extra successor cannot be added to an existing
  // link: undo the link first, then connect both together.
  if (m_bConnected) return TNDAE_AQE_ERR_FAILED;
  m_pNextModule = pNextModule;
  m_bConnected = 1;
  return TNDAE_SUCCESS;
}

// Mind the argument order: the extra successor, which receives copies, comes before the main one.
int CBaseModule::Connect(CBaseModule* pExtraNextModule, CBaseModule* pNextModule) {
  AQE_ASSERT_RETURN(NULL != pExtraNextModule, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pNextModule, TNDAE_AQE_ERR_NULL_POINTER);
  if (m_bConnected) return TNDAE_AQE_ERR_FAILED;
  m_pNextModule = pNextModule;
  m_pExtraNextModule = pExtraNextModule;
  m_bConnected = 1;
  return TNDAE_SUCCESS;
}

int CBaseModule::UnConnect(CBaseModule* pNextModule) {
  AQE_ASSERT_RETURN(NULL != pNextModule, TNDAE_AQE_ERR_NULL_POINTER);
  // SendToNext reads the link without a lock, so a started module refuses to give it up. Naming
  // the wrong successor is refused as well, and the link stays.
  if (m_bConnected != 1 || IsStarted() || m_pNextModule.Get() != pNextModule) return TNDAE_AQE_ERR_FAILED;
  m_pNextModule = nullptr;
  m_bConnected = 0;
  return TNDAE_SUCCESS;
}

int CBaseModule::UnConnect(CBaseModule* pExtraNextModule, CBaseModule* pNextModule) {
  AQE_ASSERT_RETURN(NULL != pExtraNextModule, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pNextModule, TNDAE_AQE_ERR_NULL_POINTER);
  // Both successors must match before either is dropped, so a refusal never leaves half a link.
  if (m_bConnected != 1 || IsStarted() || m_pNextModule.Get() != pNextModule ||
      m_pExtraNextModule.Get() != pExtraNextModule)
    return TNDAE_AQE_ERR_FAILED;
  m_pNextModule = nullptr;
  m_pExtraNextModule = nullptr;
  m_bConnected = 0;
  return TNDAE_SUCCESS;
}

// The buffer pair has its own flag and is independent of the successor links; either can be made
// or undone without the other.
int CBaseModule::ConnectBuffer(CBaseModule* pNetBuffer, CBaseModule* pMicBuffer) {
  AQE_ASSERT_RETURN(NULL != pNetBuffer, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pMicBuffer, TNDAE_AQE_ERR_NULL_POINTER);
  if (m_bBufferConnected || m_pNetBuffer || m_pMicBuffer) return TNDAE_AQE_ERR_FAILED;
  m_pNetBuffer = pNetBuffer;
  m_pMicBuffer = pMicBuffer;
  m_bBufferConnected = 1;
  return TNDAE_SUCCESS;
}

int CBaseModule::UnConnectBuffer(CBaseModule* pNetBuffer, CBaseModule* pMicBuffer) {
  AQE_ASSERT_RETURN(NULL != pNetBuffer, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pMicBuffer, TNDAE_AQE_ERR_NULL_POINTER);
  if (m_bBufferConnected != 1 || IsStarted() || m_pNetBuffer.Get() != pNetBuffer ||
      m_pMicBuffer.Get() != pMicBuffer)
    return TNDAE_AQE_ERR_FAILED;
  m_pNetBuffer = nullptr;
  m_pMicBuffer = nullptr;
  m_bBufferConnected = 0;
  return TNDAE_SUCCESS;
}

int CBaseModule::ConnectSingleBuffer(CBaseModule* pBuffer) {
  AQE_ASSERT_RETURN(NULL != pBuffer, TNDAE_AQE_ERR_NULL_POINTER);
  // Unlike the other links, a second call replaces the buffer instead of being refused, and
  // neither this nor the undoing looks at the started flag.
  m_pSingleBuffer = pBuffer;
  return TNDAE_SUCCESS;
}

int CBaseModule::UnConnectSingleBuffer(CBaseModule* pBuffer) {
  AQE_ASSERT_RETURN(NULL != pBuffer, TNDAE_AQE_ERR_NULL_POINTER);
  // A link already undone stays undone; only another buffer refuses.
  if (!m_pSingleBuffer) return TNDAE_SUCCESS;
  if (m_pSingleBuffer.Get() != pBuffer) return TNDAE_AQE_ERR_FAILED;
  m_pSingleBuffer = nullptr;
  return TNDAE_SUCCESS;
}

void CBaseModule::Start() {
  signed char stopped = 0;
  // Only 0 becomes 1, so a repeated Start changes nothing. The release half of the ordering
  // publishes the links and settings written before it to a thread that reads the flag with
  // acquire.
  m_bStarted.compare_exchange_strong(stopped, 1, std::memory_order_acq_rel);
}

void CBaseModule::Stop() {
  signed char started = 1;
  m_bStarted.compare_exchange_strong(started, 0, std::memory_order_acq_rel);
}

void CBaseModule::SetChannelID(int nChannelID) {
  m_nChannelID = nChannelID;
  AQE_INFO_TRACE("[AE AQE Base] CBaseModule::SetChannelID, nChannelID:" << nChannelID);
}

// Data path.

int CBaseModule::SendToNext(CTndAeMediaBlock* pDataBlock, int len_ms) {
  AQE_INFO_TRACE_AT(40, "[AE AQE Base] SendToNext *** begin");
  AQE_ASSERT_RETURN(NULL != pDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  // Stays the answer when the module is stopped or has no successor: the block was then delivered
  // to nobody.
  int result = TNDAE_AQE_ERR_FAILED;
  // The extra branch's copy is taken before the main successor sees the
  // block: a buffer there may hand the block itself to another thread's
  // chain, which works on it in place.
  CBaseModule* extra = IsStarted() ? m_pExtraNextModule.Get() : nullptr;
  CAeComAutoPtr<CTndAeMediaBlock> copy;
  int copied = TNDAE_AQE_ERR_FAILED;
  if (extra != nullptr) {
    // The larger of the two sizes, so the copy below finds room for an unusually long block too.
    const unsigned unread = static_cast<unsigned>(pDataBlock->GetLeftLength());
    copy = new CTndAeMediaBlock(std::max(kCopyBlockSize, unread));
    copied = CopyMediaBlock(copy.Get(), pDataBlock);
  }
  // The started flag is read again here. A Stop arriving since the first reading skips the main
  // successor, while an extra one already chosen is still served.
  if (CBaseModule* next = m_pNextModule.Get(); next != nullptr && IsStarted()) {
    // Keeps the block alive during the call, even if the successor gives up a reference to it.
    TndAeBlockRef block(pDataBlock);
    CBaseModulePtr hold(next);  // the call's own count
    result = next->OnInputData(pDataBlock, len_ms);
  }
  if (extra != nullptr) {
    // With an extra successor the caller gets that branch's result, which replaces the main one's.
    // A failed copy is reported the same way, and the extra successor is then not called.
    result = copied;
    if (result == TNDAE_SUCCESS) {
      CBaseModulePtr hold(extra);
      result = extra->OnInputData(copy.Get(), len_ms);
    }
  }
  AQE_INFO_TRACE_AT(40, "[AE AQE Base] SendToNext *** end");
  return result;
}

// Appends the unread bytes of the source at the destination's write position and takes over format
// and properties. The source's positions do not move, so the same data can still be sent
// elsewhere. Without enough room the destination is left as it was.
int CBaseModule::CopyMediaBlock(CTndAeMediaBlock* pDstDataBlock, CTndAeMediaBlock* pSrcDataBlock) {
  AQE_ASSERT_RETURN(NULL != pSrcDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pDstDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  const unsigned unread = static_cast<unsigned>(pSrcDataBlock->GetLeftLength());
  if (pDstDataBlock->GetWriteSpace() < unread) {
    AQE_WARNING_TRACE("[AE AQE Base] CBaseModule::CopyMediaBlock, no room! unread = "
                      << unread << ", write space = " << pDstDataBlock->GetWriteSpace());
    return TNDAE_AQE_ERR_FAILED;
  }
  if (unread > 0) std::memcpy(pDstDataBlock->GetWritePtr(), pSrcDataBlock->GetReadPtr(), unread);
  pDstDataBlock->AdvanceWritePtr(unread);
  pDstDataBlock->m_WaveFormat = pSrcDataBlock->m_WaveFormat;
  *pDstDataBlock->GetProperty() = *pSrcDataBlock->GetProperty();
  return TNDAE_SUCCESS;
}

// Takes over the description only, neither samples nor positions. ResampleEx uses it to prepare a
// destination whose samples are yet to be written.
int CBaseModule::CopyMediaBlockInfo(CTndAeMediaBlock* pDstBlock, CTndAeMediaBlock* pSrcBlock) {
  AQE_ASSERT_RETURN(NULL != pDstBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pSrcBlock, TNDAE_AQE_ERR_NULL_POINTER);
  pDstBlock->m_WaveFormat = pSrcBlock->m_WaveFormat;
  *pDstBlock->GetProperty() = *pSrcBlock->GetProperty();
  return TNDAE_SUCCESS;
}

int CBaseModule::OutputProcessData(ITndMediaProcess* pProcess, CTndAeMediaBlock* pDataBlock, int len_ms) {
  AQE_ASSERT_RETURN(NULL != pProcess, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  // Held across the callback, so removing a hook from another thread waits until a running
  // callback has returned. As the mutex is recursive, the hook may also remove itself from within
  // the callback.
  Guard g(m_process_mutex);
  // The checks above matter here: on bad arguments this would answer a result code that reads like
  // a byte count. 10 ms of mono float at 48000 Hz give 480 * 4 = 1920 bytes.
  const unsigned bytes = ChangeMsLenToBytes(pDataBlock, len_ms);
  if (static_cast<unsigned>(pDataBlock->GetLeftLength()) < bytes) return TNDAE_AQE_ERR_PROCESS_DATA;
  // The hook gets the block's own memory, not a copy, and the read position stays where it is.
  pProcess->OnMediaData(m_nChannelID, pDataBlock->GetReadPtr(), static_cast<int>(bytes), pDataBlock->m_WaveFormat);
  return TNDAE_SUCCESS;
}

// Units.

int CBaseModule::GetSampRate(CTndAeMediaBlock* pBlock) {
  // A null block answers a usable rate, since a result code would be taken for one.
  AQE_ASSERT_RETURN(NULL != pBlock, 48000);
  return static_cast<int>(pBlock->m_WaveFormat.nSamplesPerSec);
}

int CBaseModule::GetBytesPerSamp(CTndAeMediaBlock* pBlock) {
  AQE_ASSERT_RETURN(NULL != pBlock, TNDAE_AQE_ERR_NULL_POINTER);
  // This is the size of one frame, which equals the size of a sample for a single channel.
  return pBlock->m_WaveFormat.nBlockAlign;
}

unsigned CBaseModule::ChangeMsLenToSamples(CTndAeMediaBlock* pBlock, int len_ms) {
  AQE_ASSERT_RETURN(NULL != pBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  // The product is formed in 64 bits and the division truncates: 10 ms give 441 samples at 44100
  // Hz, but 110 at 11025 Hz. Callers must check the block and duration first, because the error
  // codes come back through the same unsigned result.
  return static_cast<unsigned>(static_cast<uint64_t>(len_ms) * pBlock->m_WaveFormat.nSamplesPerSec / 1000);
}

unsigned CBaseModule::ChangeMsLenToBytes(CTndAeMediaBlock* pBlock, int len_ms) {
  AQE_ASSERT_RETURN(NULL != pBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  // Rounding down to samples before multiplying keeps the result a whole number of frames. At
  // 11025 Hz with 4-byte frames, 10 ms give 110 * 4 = 440 bytes; multiplying first would give 441.
  const uint64_t samples = static_cast<uint64_t>(len_ms) * pBlock->m_WaveFormat.nSamplesPerSec / 1000;
  return static_cast<unsigned>(samples * pBlock->m_WaveFormat.nBlockAlign);
}

int CBaseModule::GetMeidiaBlockTime(CTndAeMediaBlock* pBlock) {
  AQE_ASSERT_RETURN(NULL != pBlock, TNDAE_AQE_ERR_NULL_POINTER);
  const uint64_t align = pBlock->m_WaveFormat.nBlockAlign;
  const uint64_t rate = pBlock->m_WaveFormat.nSamplesPerSec;
  if (align == 0 || rate == 0) return 0;
  // Counts whole frames of unread data and rounds down to milliseconds: 1920 bytes in 4-byte
  // frames at 48000 Hz are 480 frames, or 10 ms.
  return static_cast<int>(static_cast<uint64_t>(pBlock->GetLeftLength()) / align * 1000 / rate);
}

// Conversions.

signed char CBaseModule::DecideResample(CTndAeMediaBlock* pSrcBlock) {
  AQE_ASSERT_RETURN(NULL != pSrcBlock, 1);
  return GetSampRate(pSrcBlock) != GetSupportSampRate() ? 1 : 0;
}

int CBaseModule::ResampleEx(CTndAeMediaBlock* pSrcBlock, CTndAeMediaBlock* pDstBlock, int len_ms) {
  AQE_ASSERT_RETURN(NULL != pSrcBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  AQE_ASSERT_RETURN(NULL != pDstBlock, TNDAE_AQE_ERR_RESAMPLE_EX);
  const int inRate = GetSampRate(pSrcBlock);
  const int outRate = GetSupportSampRate();
  // Gives the destination the source's frame size and data type, which resampling does not change.
  // The rate copied along is still the source's and is corrected only after a successful
  // conversion.
  CopyMediaBlockInfo(pDstBlock, pSrcBlock);
  if (Resample(pSrcBlock, static_cast<TNDAE_SAMPLE_RATE>(inRate), pDstBlock, static_cast<TNDAE_SAMPLE_RATE>(outRate),
               len_ms) != TNDAE_SUCCESS)
    return TNDAE_AQE_ERR_RESAMPLE_EX;
  pDstBlock->m_WaveFormat.nSamplesPerSec = static_cast<uint32_t>(outRate);
  // Follows from the new rate: 16000 Hz with 4-byte frames gives 64000.
  pDstBlock->m_WaveFormat.nAvgBytesPerSec = static_cast<uint32_t>(outRate) * pDstBlock->m_WaveFormat.nBlockAlign;
  return TNDAE_SUCCESS;
}

int CBaseModule::Resample(CTndAeMediaBlock* pSrcBlock, TNDAE_SAMPLE_RATE inRate, CTndAeMediaBlock* pDstBlock,
                          TNDAE_SAMPLE_RATE outRate, int len_ms) {
  AQE_INFO_TRACE_AT(40, "[AE AQE Base] CBaseModule::Resample, Begin!");
  AQE_ASSERT_RETURN(NULL != pSrcBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pDstBlock, TNDAE_AQE_ERR_NULL_POINTER);
  if (!AqeIsValidInterval(len_ms) || inRate <= 0 || outRate <= 0) return TNDAE_AQE_ERR_RESAMPLE;
  // Only 16-bit and float samples convert; anything else would be lost.
  const int width = GetBytesPerSamp(pSrcBlock);
  if (width != 2 && width != 4) {
    AQE_WARNING_TRACE("[AE AQE Base] CBaseModule::Resample, unsupported sample width = " << width);
    return TNDAE_AQE_ERR_RESAMPLE;
  }
  // Counted at the rate in the block's format, not at inRate, so inRate has to be that same rate
  // for the two counts to fit together.
  const uint64_t inSamp = ChangeMsLenToSamples(pSrcBlock, len_ms);
  // From 48000 to 16000 Hz, 10 ms turn 480 samples into 160. The division truncates, and an output
  // of 0 samples is refused below.
  const uint64_t outSamp = static_cast<uint64_t>(outRate) * inSamp / static_cast<uint64_t>(inRate);
  if (static_cast<uint64_t>(pSrcBlock->GetLeftLength()) < inSamp * width) return TNDAE_AQE_ERR_RESAMPLE;
  if (static_cast<uint64_t>(pDstBlock->GetWriteSpace()) < outSamp * width) return TNDAE_AQE_ERR_RESAMPLE;
  if (outSamp == 0) return TNDAE_AQE_ERR_RESAMPLE;
  // Floats are converted directly in the blocks' memory, so both positions must be aligned. The
  // refusals up to here leave both blocks unchanged.
  if (width == 4 && (!TndAeFloatAligned(pSrcBlock->GetReadPtr()) || !TndAeFloatAligned(pDstBlock->GetWritePtr())))
    return TNDAE_AQE_ERR_RESAMPLE;

  // The converter is kept from block to block and rebuilt only when a rate changes, which spares
  // an allocation per block. If building fails, the pointer stays null and the next call tries
  // again.
  if (!m_resampler || m_resampler->getInputSampRate() != inRate || m_resampler->getOutputSampRate() != outRate) {
    m_resampler.reset();
    try {
      m_resampler = std::make_unique<CtndResample>(inRate, outRate);
    } catch (const std::bad_alloc&) {
      return TNDAE_AQE_ERR_RESAMPLE;
    }
  }

  int converted;
  if (width == 4) {
    converted = m_resampler->resample(reinterpret_cast<float*>(pSrcBlock->GetReadPtr()), static_cast<int>(inSamp),
                                      reinterpret_cast<float*>(pDstBlock->GetWritePtr()), static_cast<int>(outSamp));
    AQE_INFO_TRACE_AT(40, "[AE AQE Base] CBaseModule::float Resample:  inSamp = "
                              << static_cast<unsigned>(inSamp) << ",outSampe = " << static_cast<unsigned>(outSamp));
  } else {
    // The 16-bit form wants aligned shorts; block positions need not be.
    const size_t inBytes = static_cast<size_t>(inSamp) * 2;
    const size_t outBytes = static_cast<size_t>(outSamp) * 2;
    try {
      // The scratch vectors only grow, so blocks of a steady size stop allocating after the first
      // one.
      if (m_shortIn.size() < inSamp) m_shortIn.resize(static_cast<size_t>(inSamp));
      if (m_shortOut.size() < outSamp) m_shortOut.resize(static_cast<size_t>(outSamp));
    } catch (const std::bad_alloc&) {
      return TNDAE_AQE_ERR_RESAMPLE;
    }
    std::memcpy(m_shortIn.data(), pSrcBlock->GetReadPtr(), inBytes);
    converted = m_resampler->resample(m_shortIn.data(), static_cast<int>(inSamp), m_shortOut.data(),
                                      static_cast<int>(outSamp));
    std::memcpy(pDstBlock->GetWritePtr(), m_shortOut.data(), outBytes);
    AQE_INFO_TRACE_AT(40, "[AE AQE Base] CBaseModule:: short Resample:  inSamp = "
                              << static_cast<unsigned>(inSamp) << ",outSampe = " << static_cast<unsigned>(outSamp));
  }
  // The positions move before the converted count is judged. A short conversion therefore has used
  // up its input although the answer is TNDAE_AQE_ERR_RESAMPLE, so the caller cannot retry with
  // the same block.
  pSrcBlock->AdvanceReadPtr(static_cast<unsigned long>(inSamp * width));
  pDstBlock->AdvanceWritePtr(static_cast<unsigned long>(outSamp * width));
  AQE_INFO_TRACE_AT(40, "[AE AQE Base] CBaseModule::Resample, End!");
  return converted != 0 && static_cast<uint64_t>(converted) == outSamp ? TNDAE_SUCCESS : TNDAE_AQE_ERR_RESAMPLE;
}

int CBaseModule::ChangeDataType(CTndAeMediaBlock* block, TNDAE_DATA_TYPE type) {
  if (block == nullptr) return TNDAE_AQE_ERR_FAILED;
  TNDAEAudioProperty* prop = block->GetProperty();
  TNDWAVEFORMAT& wf = block->m_WaveFormat;
  if (prop->dataType == type) return TNDAE_SUCCESS;
  unsigned char* begin = block->GetBeginPtr();
  // Measured from the block's start, including bytes already read, because the whole content is
  // converted and both positions are then restated in the new sample size.
  const size_t len = static_cast<size_t>(block->GetWritePtr() - begin);
  const size_t r = static_cast<size_t>(block->GetReadPtr() - begin);

  if (prop->dataType == AE_SHORT_16_TYPE && type == AE_FLOAT_32_TYPE) {
    // Each 2-byte sample becomes 4 bytes, so the block needs as much free space as it already
    // holds.
    if (block->GetWriteSpace() < len) return TNDAE_AQE_ERR_FAILED;
    if (!EnsureConvertBuf(2 * len + 100)) return TNDAE_AQE_ERR_FAILED;
    // Widening in place would destroy the input: the float for sample 1 lands on bytes 4 to 7,
    // where samples 2 and 3 still wait.
    std::memcpy(m_pConvertBuf.data(), begin, len);
    const size_t samples = len / 2;
    ShortsToFloats(m_pConvertBuf.data(), begin, samples);
    // For 480 samples of which 80 are read, the read position goes from 160 to 320 and the write
    // position from 960 to 1920. The integer division drops an odd trailing byte.
    SetPositions(block, 4 * (r / 2), 4 * samples);
    wf.nAvgBytesPerSec *= 2;
    wf.nBlockAlign = 4;
    wf.wBitsPerSample = 32;
    prop->dataType = AE_FLOAT_32_TYPE;
    return TNDAE_SUCCESS;
  }
  if (prop->dataType == AE_FLOAT_32_TYPE && type == AE_SHORT_16_TYPE) {
    // No check of write space is needed, as the result is half as long. The detour through the
    // scratch buffer remains, because FloatsToShorts must not be given overlapping ranges.
    if (!EnsureConvertBuf(len + 100)) return TNDAE_AQE_ERR_FAILED;
    std::memcpy(m_pConvertBuf.data(), begin, len);
    const size_t samples = len / 4;
    FloatsToShorts(m_pConvertBuf.data(), begin, samples);
    // The reverse of the widening: read 320 and write 1920 become 160 and 960.
    SetPositions(block, 2 * (r / 4), 2 * samples);
    wf.nAvgBytesPerSec /= 2;
    wf.nBlockAlign = 2;
    wf.wBitsPerSample = 16;
    prop->dataType = AE_SHORT_16_TYPE;
    return TNDAE_SUCCESS;
  }
  // Any other pair of types is refused with the block untouched.
  return TNDAE_AQE_ERR_FAILED;
}

// Stores the values as given. The frame size, byte rate and sample rate must agree with each
// other, since the unit conversions above compute with them unchecked.
int CBaseModule::SetWaveFormat(TNDWAVEFORMAT* pWaveFormat_set, uint32_t dwSize, uint16_t wFormatTag,
                               uint16_t nChannels, uint32_t nSamplesPerSec, uint32_t nAvgBytesPerSec,
                               uint16_t nBlockAlign, uint16_t wBitsPerSample) {
  AQE_ASSERT_RETURN(NULL != pWaveFormat_set, TNDAE_AQE_ERR_NULL_POINTER);
  *pWaveFormat_set = TNDWAVEFORMAT{dwSize, wFormatTag, nChannels, nSamplesPerSec, nAvgBytesPerSec, nBlockAlign,
                                   wBitsPerSample};
  return TNDAE_SUCCESS;
}

int CBaseModule::SetProperty(TNDAEAudioProperty* pProperty_set, uint32_t dwSize, float dwEnerge, signed char bZero,
                             float fSnr, signed char bAnalysisFlag, float fNoiseLevel, float fAnalysisLevel,
                             signed char bVAD, signed char bCapture, TNDAE_DATA_TYPE dataType, int32_t nEchoPresent,
                             int32_t nEchoIndicator, float fSpeechLevel, float fGainFloorDb) {
  AQE_ASSERT_RETURN(NULL != pProperty_set, TNDAE_AQE_ERR_NULL_POINTER);
  TNDAEAudioProperty& p = *pProperty_set;
  p.dwSize = dwSize;
  p.dwEnerge = dwEnerge;
  p.bZero = bZero;
  p.fSnr = fSnr;
  p.bAnalysisFlag = bAnalysisFlag;
  p.fNoiseLevel = fNoiseLevel;
  p.fAnalysisLevel = fAnalysisLevel;
  p.bVAD = bVAD;
  p.bCapture = bCapture;
  // Must agree with the frame size in the block's wave format: ChangeDataType goes by this type,
  // while Resample tells float from 16-bit by the frame size.
  p.dataType = dataType;
  p.nEchoPresent = nEchoPresent;
  p.nEchoIndicator = nEchoIndicator;
  p.fSpeechLevel = fSpeechLevel;
  p.fGainFloorDb = fGainFloorDb;
  return TNDAE_SUCCESS;
}

// Attachments.

int CBaseModule::SetInfoCollect(IInfoCollector* pCollector) {
  AQE_ASSERT_RETURN(NULL != pCollector, TNDAE_AQE_ERR_NULL_POINTER);
  Guard g(m_infoCol_mutex);
  // One collector at a time: a second is refused, even the same one again, until the first is
  // removed.
  if (m_pCollector.load() != nullptr) return TNDAE_AQE_ERR_FAILED;
  m_pCollector.store(pCollector);
  return TNDAE_SUCCESS;
}

int CBaseModule::RmvInfoCollect(IInfoCollector* pCollector) {
  Guard g(m_infoCol_mutex);
  IInfoCollector* held = m_pCollector.load();
  // Nothing attached counts as success, so removal may be repeated. Only a different collector
  // being held makes it fail.
  if (held == nullptr) return TNDAE_SUCCESS;
  if (held != pCollector) return TNDAE_AQE_ERR_FAILED;
  m_pCollector.store(nullptr);
  return TNDAE_SUCCESS;
}

int CBaseModule::SetTndMediaProc(ITndMediaProcess* pProcess, signed char bIsInput) {
  AQE_ASSERT_RETURN(NULL != pProcess, TNDAE_AQE_ERR_NULL_POINTER);
  // Setting accepts just 1 for the input side and 0 for the output side. Unlike the collector, a
  // hook already in the slot is replaced without complaint.
  if (bIsInput != 0 && bIsInput != 1) return TNDAE_AQE_ERR_FAILED;
  Guard g(m_process_mutex);
  (bIsInput == 1 ? m_pProcessIn : m_pProcessOut).store(pProcess);
  return TNDAE_SUCCESS;
}

int CBaseModule::RmvTndMediaProc(ITndMediaProcess* pProcess, signed char bIsInput) {
  Guard g(m_process_mutex);
  // Here every value other than 1 selects the output slot.
  std::atomic<ITndMediaProcess*>& slot = bIsInput == 1 ? m_pProcessIn : m_pProcessOut;
  ITndMediaProcess* held = slot.load();
  if (held == nullptr) return TNDAE_SUCCESS;
  if (held != pProcess) return TNDAE_AQE_ERR_FAILED;
  slot.store(nullptr);
  return TNDAE_SUCCESS;
}

void CBaseModule::RmvTndMediaProcAll() {
  Guard g(m_process_mutex);
  m_pProcessIn.store(nullptr);
  m_pProcessOut.store(nullptr);
}

void CBaseModule::SetModuleInfoShared(ModuleInfoShared* pShared) {
  // Null is ignored rather than stored; detaching goes through RmvModuleInfoShared, which must
  // name the pointer it detaches.
  if (pShared != nullptr) m_pModuleInfoShared.store(pShared);
}

void CBaseModule::RmvModuleInfoShared(ModuleInfoShared* pShared) {
  ModuleInfoShared* expected = pShared;
  // Clears the pointer only if it is still the given one, in a single atomic step, so a late
  // removal cannot detach a block of values set in the meantime.
  m_pModuleInfoShared.compare_exchange_strong(expected, nullptr);
}
