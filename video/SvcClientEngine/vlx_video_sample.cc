/*
 * Recycles video sample buffers through a singly linked free list. The allocator hands out a
 * sample with a count of one, taking the free block that fits best before it makes a new one. The
 * sample's last Release puts it back at the head of the list instead of deleting it. A sample in
 * use holds a reference on its allocator, so the allocator outlives the samples its users still
 * hold. The allocator's mutex guards the list and its count, each sample's own mutex guards its
 * reference count, and idle samples are freed only in passing, when another one is returned.
 */
#include "video/SvcClientEngine/vlx_video_sample.h"

#include <new>

#include "video/common/vlx_clock.h"
#include "video/common/vlx_trace.h"

// Cut to 32 bits, so the value wraps: compare two readings only by their unsigned difference.
uint32_t VlxSampleClockMs() { return static_cast<uint32_t>(vlx_tick_policy::now() / 1000); }

CVlxVideoSample::CVlxVideoSample(size_t alignment, CVlxVideoSampleAllocator* allocator)
    : CVlxHeapMem(alignment), m_pAllocator(allocator) {}

int32_t CVlxVideoSample::AddRef() {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  return ++m_lRef;
}

int32_t CVlxVideoSample::Release() {
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
    const int32_t ref = --m_lRef;
    if (ref != 0) return ref;
    // Back to one while the sample is on its way to the free list, so an AddRef and Release pair
    // in that time goes 1, 2, 1 and does not return it again.
    m_lRef = 1;
  }
  // The sample may be freed (with its allocator) from here on.
  m_pAllocator->ReturnSample(this);
  return 0;
}

int32_t CVlxVideoSample::QueryInterface(const _YWUUID& iid, void** out) {
  if (out == nullptr) return VLX_E_POINTER;
  if (iid == YWIID_IYwUnknown || iid == VLXIID_IVlxVideoSample) {
    return GetInterface(static_cast<IVlxVideoSample*>(this), out);
  }
  *out = nullptr;
  return VLX_E_NOINTERFACE;
}

// The capacity of the block, which can exceed the length in use that GetDataLength gives.
int32_t CVlxVideoSample::GetSize(size_t* size) {
  if (size == nullptr) return VLX_E_INVALIDARG;
  *size = m_ulDataSize;
  return VLX_S_OK;
}

int32_t CVlxVideoSample::GetPointer(unsigned char** buffer) {
  if (buffer == nullptr) return VLX_E_INVALIDARG;
  *buffer = static_cast<unsigned char*>(m_pData);
  return VLX_S_OK;
}

// Where the payload starts; SetDataPointer can move it away from the start of the block that
// GetPointer gives.
int32_t CVlxVideoSample::GetDataPointer(unsigned char** data) {
  if (data == nullptr) return VLX_E_INVALIDARG;
  *data = m_pDataPointer;
  return VLX_S_OK;
}

int32_t CVlxVideoSample::GetDataLength(size_t* length) {
  if (length == nullptr) return VLX_E_INVALIDARG;
  *length = m_ulDataLength;
  return VLX_S_OK;
}

int32_t CVlxVideoSample::GetVideoFormat(video_frame_struct_* format) {
  if (format == nullptr) return VLX_E_INVALIDARG;
  *format = m_Format;
  return VLX_S_OK;
}

int32_t CVlxVideoSample::SetDataPointer(unsigned char* data) {
  if (data == nullptr || m_pData == nullptr) return VLX_E_INVALIDARG;
  // Compared as addresses: a pointer into another block is not ordered
  // against this one.
  const auto start = reinterpret_cast<uintptr_t>(m_pData);
  const auto at = reinterpret_cast<uintptr_t>(data);
  // The order matters: the subtraction would wrap for an address below the start. One past the end
  // is accepted: in a block of 100 bytes offset 100 passes and 101 fails.
  if (at < start || at - start > m_ulDataSize) return VLX_E_INVALIDARG;
  m_pDataPointer = data;
  return VLX_S_OK;
}

int32_t CVlxVideoSample::SetDataLength(size_t length) {
  if (length > m_ulDataSize) return VLX_E_FAIL;
  m_ulDataLength = length;
  return VLX_S_OK;
}

// The format stays with the sample through the free list; GetSample resets the data pointer and
// length but not this.
int32_t CVlxVideoSample::SetVideoFormat(const video_frame_struct_* format) {
  if (format == nullptr) return VLX_E_INVALIDARG;
  m_Format = *format;
  return VLX_S_OK;
}

CVlxVideoSampleAllocator::CVlxVideoSampleAllocator(size_t alignment, uint32_t trimPeriod, uint32_t maxIdle)
    : m_ulAlignment(alignment), m_dwTrimPeriod(trimPeriod), m_dwMaxIdle(maxIdle) {
  // Zero for either value turns trimming off. Starting from the present time puts the first trim
  // one full period after construction.
  if (m_dwTrimPeriod != 0 && m_dwMaxIdle != 0) m_dwLastTrim = VlxSampleClockMs();
}

CVlxVideoSampleAllocator::~CVlxVideoSampleAllocator() {
  CVlxVideoSample* sample = m_pHead;
  // Bounded by the count as well as by the null link, so a damaged list cannot keep the loop
  // running.
  for (size_t i = 0; sample != nullptr && i < m_ulFreeCount; ++i) {
    CVlxVideoSample* next = sample->m_pNext;
    delete sample;
    sample = next;
  }
  m_pHead = nullptr;
  m_ulFreeCount = 0;
}

int32_t CVlxVideoSampleAllocator::QueryInterface(const _YWUUID& iid, void** out) {
  if (out == nullptr) return VLX_E_POINTER;
  if (iid == VLXIID_IVlxVideoSampleAllocator) {
    return GetInterface(static_cast<IVlxVideoSampleAllocator*>(this), out);
  }
  return CYwUnknown::QueryInterface(iid, out);
}

size_t CVlxVideoSampleAllocator::GetFreeCount() {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  return m_ulFreeCount;
}

// Only the search runs under the lock. Once off the list the sample belongs to this call alone, so
// its fields are set without it. On failure the output is left untouched.
int32_t CVlxVideoSampleAllocator::GetSample(size_t size, IVlxVideoSample** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  CVlxVideoSample* sample = nullptr;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
    sample = GetFreeSample_MostSharing(size);
  }
  if (sample == nullptr) {
    sample = new (std::nothrow) CVlxVideoSample(m_ulAlignment, this);
    if (sample == nullptr) return VLX_E_CREATE;
  }
  // Taken before Reallocate can fail: the Release on that path goes through ReturnSample, which
  // then drops this reference and keeps the sample for reuse.
  AddRef();
  sample->m_bHoldsAllocator = true;
  sample->m_lRef = 1;
  sample->m_pDataPointer = nullptr;
  sample->m_ulDataLength = 0;
  if (!sample->Reallocate(size)) {
    sample->Release();
    return VLX_E_CREATE;
  }
  sample->m_pDataPointer = static_cast<unsigned char*>(sample->GetData());
  sample->m_ulDataLength = size;
  *out = sample;
  return VLX_S_OK;
}

// The caller holds the mutex. A spare of zero ends the search, otherwise the smallest positive
// spare wins: of 500, 200 and -100 it takes 200. If all are negative the lowest is taken, -300
// before -100, and GetSample reallocates it. Null means the list gave no candidate.
CVlxVideoSample* CVlxVideoSampleAllocator::GetFreeSample_MostSharing(size_t size) {
  CVlxVideoSample* prev = nullptr;
  CVlxVideoSample* sample = m_pHead;
  CVlxVideoSample* found = nullptr;
  CVlxVideoSample* foundPrev = nullptr;
  CVlxVideoSample* fit = nullptr;  // smallest positive spare
  CVlxVideoSample* fitPrev = nullptr;
  long fitSpare = 0;
  CVlxVideoSample* least = nullptr;  // smallest spare of all
  CVlxVideoSample* leastPrev = nullptr;
  long leastSpare = 0;
  size_t visited = 0;
  for (; sample != nullptr; prev = sample, sample = sample->m_pNext, ++visited) {
    // A sound list ends exactly at the count. Going past it means that links and count disagree,
    // so the walk stops and the best candidate so far is used.
    if (visited >= m_ulFreeCount) {
      VLX_WARNING_TRACE("CVlxVideoSampleAllocator::GetFreeSample_MostSharing Loop count is over list count, ulSize = "
                        << size << ", listCount = " << m_ulFreeCount << ", pSample = "
                        << static_cast<const void*>(sample) << ", listHead = " << static_cast<const void*>(m_pHead));
      CVlxTrace* trace = CVlxTrace::instance();
      // Checked first so that the list dump is formatted only when warnings are traced.
      if (trace->Passes(VLX_TRACE_WARNING)) {
        char line[1024];
        CTextFormator fmt(line, sizeof line);
        fmt << CVlxTrace::Prefix(VLX_TRACE_WARNING) << "CVlxVideoSampleAllocator::GetFreeSample_MostSharing List info: ";
        const CVlxVideoSample* walk = m_pHead;
        for (size_t i = 0; i < visited && walk != nullptr; ++i, walk = walk->m_pNext) {
          fmt << "Sample" << static_cast<unsigned long>(i) << "[" << static_cast<const void*>(walk) << "] -> ";
        }
        fmt << "OverSample[" << static_cast<const void*>(sample) << "]";
        trace->trace_string(VLX_TRACE_WARNING, fmt);
      }
      break;
    }
    const long spare = sample->Estimate(size);
    if (spare == 0) {
      found = sample;
      foundPrev = prev;
      break;
    }
    // Strictly less, so of equal spares the one nearest the head, the latest returned, is kept.
    if (spare > 0 && (fit == nullptr || spare < fitSpare)) {
      fit = sample;
      fitPrev = prev;
      fitSpare = spare;
    }
    if (least == nullptr || spare < leastSpare) {
      least = sample;
      leastPrev = prev;
      leastSpare = spare;
    }
  }
  if (found == nullptr) {
    found = fit != nullptr ? fit : least;
    foundPrev = fit != nullptr ? fitPrev : leastPrev;
  }
  if (found == nullptr) return nullptr;
  (foundPrev != nullptr ? foundPrev->m_pNext : m_pHead) = found->m_pNext;
  found->m_pNext = nullptr;
  --m_ulFreeCount;
  return found;
}

void CVlxVideoSampleAllocator::ReturnSample(CVlxVideoSample* sample) {
  bool dropOwner = false;
  const bool trims = m_dwTrimPeriod != 0 && m_dwMaxIdle != 0;
  // Read before the lock: the clock costs more than the rest of a return.
  const uint32_t now = trims ? VlxSampleClockMs() : 0;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
    if (trims) {
      // Trims before the sample is linked and stamped. Its return time is still the old one, so it
      // is passed along to be spared should it already be on the list.
      ReduceFreeList(now, sample);
      sample->m_dwReturnTime = now;
    }
    // Linking the head in front of itself would make the list endless.
    if (sample == m_pHead) {
      VLX_WARNING_TRACE("CVlxVideoSampleAllocator::CVlxVideoSampleList::Add Sample is added repeatedly, pSample = "
                        << static_cast<const void*>(sample) << ", listHead = " << static_cast<const void*>(m_pHead));
    } else {
      sample->m_pNext = m_pHead;
      m_pHead = sample;
      ++m_ulFreeCount;
    }
    // Only a sample that was handed out holds a reference: a second return
    // of a free one must not drop another.
    dropOwner = sample->m_bHoldsAllocator;
    sample->m_bHoldsAllocator = false;
  }
  // Last: this may destroy the allocator and every free sample with it.
  if (dropOwner) Release();
}

// The caller holds the mutex. With period and idle limit both 10000 and the last trim at 50000, a
// return at 59999 does nothing. One at 60000 frees samples returned before 50000; one returned at
// exactly 50000 stays, being idle for no more than the limit. The unsigned differences stay right
// when the clock wraps.
void CVlxVideoSampleAllocator::ReduceFreeList(uint32_t now, const CVlxVideoSample* keep) {
  if (static_cast<uint32_t>(now - m_dwLastTrim) < m_dwTrimPeriod) return;
  m_dwLastTrim = now;
  CVlxVideoSample* prev = nullptr;
  CVlxVideoSample* sample = m_pHead;
  // A copy, because the member count shrinks with each deletion during the walk.
  size_t rest = m_ulFreeCount;
  while (sample != nullptr) {
    if (rest == 0) {
      VLX_WARNING_TRACE("CVlxVideoSampleAllocator::ReduceFreeList Loop count is over list count, dwTimestamp = "
                        << now << ", listCount = " << m_ulFreeCount << ", pSample = "
                        << static_cast<const void*>(sample) << ", listHead = " << static_cast<const void*>(m_pHead)
                        << ", restCount = " << rest);
      break;
    }
    --rest;
    CVlxVideoSample* next = sample->m_pNext;
    if (sample != keep && static_cast<uint32_t>(now - sample->m_dwReturnTime) > m_dwMaxIdle) {
      (prev != nullptr ? prev->m_pNext : m_pHead) = next;
      --m_ulFreeCount;
      delete sample;
    } else {
      // Moves on only past a kept sample, so that it stays the node to relink after a deletion.
      prev = sample;
    }
    sample = next;
  }
}

// Trims at most every 10000 clock units and frees what was idle for longer than that. The caller
// receives one reference and must release it; samples still out then keep the allocator alive
// until they return.
int CreateVideoSampleAllocator(unsigned long alignment, IVlxVideoSampleAllocator** out) {
  if (out == nullptr) return VLX_E_INVALIDARG;
  auto* allocator = new (std::nothrow) CVlxVideoSampleAllocator(alignment, 10000, 10000);
  if (allocator == nullptr) return VLX_E_CREATE;
  allocator->AddRef();
  *out = allocator;
  return VLX_S_OK;
}
