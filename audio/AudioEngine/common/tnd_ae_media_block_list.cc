/*
 * Turns a queue of unevenly sized blocks into runs of a requested length. PushBack takes a
 * reference and adds the block's unread bytes to the total; GetDataPtr tests that total, then
 * serves the run from the front block alone or gathers it from several, passing one reference to
 * the caller. PopFront moves only the ring, so each caller of it settles the reference and the
 * total itself.
 */
#include "audio/AudioEngine/common/tnd_ae_media_block_list.h"

#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {
constexpr char kSource[] = "AudioEngine/src/common/TndAeMediaBlockList";
}  // namespace

CTndAeMediaBlockList::~CTndAeMediaBlockList() { CleanList(); }

int CTndAeMediaBlockList::PushBack(CTndAeMediaBlock* block) {
  if (block == nullptr) {
    TndAeAssertFailed(kSource, __LINE__, "pBlock");
    return TNDAE_ERR_NULL_POINTER;
  }
  // Growth happens before the reference is taken, and also covers the first push, when the ring
  // has no slots and the modulo below would divide by zero.
  if (m_nCount == m_CaptureDataList.size()) {
    // Unroll the ring into a larger one.
    std::vector<CTndAeMediaBlock*> grown(m_CaptureDataList.empty() ? 8 : m_CaptureDataList.size() * 2);
    // Restores queue order from slot 0: with 8 full slots and the head at 3, entry 6 comes from
    // slot (3 + 6) % 8 = 1.
    for (size_t i = 0; i < m_nCount; ++i)
      grown[i] = m_CaptureDataList[(m_nHead + i) % m_CaptureDataList.size()];
    m_CaptureDataList.swap(grown);
    m_nHead = 0;
  }
  block->AddRef();
  // Counts the bytes unread at this moment; bytes written to the block later are not in the total.
  m_dwTotalLength += static_cast<uint32_t>(block->GetLeftLength());
  m_CaptureDataList[(m_nHead + m_nCount) % m_CaptureDataList.size()] = block;
  ++m_nCount;
  return TNDAE_SUCCESS;
}

// Needs a non-empty list, and the caller must have fetched Front() first, as the slot is cleared
// here.
void CTndAeMediaBlockList::PopFront() {
  m_CaptureDataList[m_nHead] = nullptr;
  m_nHead = (m_nHead + 1) % m_CaptureDataList.size();
  --m_nCount;
}

int CTndAeMediaBlockList::GetDataPtr(unsigned char*& data, unsigned length,
                                     CTndAeMediaBlock*& block) {
  data = nullptr;
  block = nullptr;
  if (m_dwTotalLength < length) return TNDAE_SUCCESS;
  // A request for 0 bytes passes the total check even on an empty list, so this guard keeps
  // Front() from indexing an empty ring.
  if (m_nCount == 0) {
    TndAeAssertFailed(kSource, __LINE__, "(it != m_CaptureDataList.end())");
    return TNDAE_SUCCESS;
  }
  CTndAeMediaBlock* front = Front();
  if (front == nullptr) {
    TndAeAssertFailed(kSource, __LINE__, "pTmp");
    return TNDAE_ERR_NULL_POINTER;
  }
  const unsigned left = static_cast<unsigned>(front->GetLeftLength());
  if (left >= length) {
    data = front->GetReadPtr();
    block = front;
    if (left == length) {
      PopFront();  // its list reference passes to the caller
    } else {
      front->AdvanceReadPtr(length);
      // The block stays listed with its own reference, so the caller needs a second one.
      front->AddRef();
    }
    m_dwTotalLength -= length;
    return TNDAE_SUCCESS;
  }

  PopFront();
  CTndAeMediaBlock* out;
  // Appending in place needs the run to start at the buffer's start and length free bytes behind
  // the data: 3000 unread bytes in a 12000-byte block leave 9000, enough for a run of 5000. The
  // list's reference then becomes the caller's.
  if (front->GetReadPtr() == front->GetBeginPtr() && front->GetWriteSpace() >= length) {
    out = front;  // gathered bytes go behind its own
  } else {
    out = new CTndAeMediaBlock(length);
    out->AddRef();
    if (out->GetWriteSpace() < left) {
      // The pool could not serve: the run cannot be built.
      out->Release();
      front->Release();
      m_dwTotalLength -= left;
      return TNDAE_ERR_NULL_POINTER;
    }
    memcpy_s(out->GetWritePtr(), out->GetWriteSpace(), front->GetReadPtr(), left);
    out->AdvanceWritePtr(left);
    out->m_QoEInfo = front->m_QoEInfo;
    front->Release();
  }
  unsigned in_place = left;
  int result = TNDAE_SUCCESS;
  while (in_place < length) {
    if (m_nCount == 0) {
      TndAeAssertFailed(kSource, __LINE__, "(it != m_CaptureDataList.end())");
      result = TNDAE_ERR_NULL_POINTER;
      break;
    }
    CTndAeMediaBlock* next = Front();
    if (next == nullptr) {
      TndAeAssertFailed(kSource, __LINE__, "pTmp");
      result = TNDAE_ERR_NULL_POINTER;
      break;
    }
    // For a run of 5000 with 3000 in place, a next block of 4000 gives 2000 and stays in front
    // with 2000 unread; one of 1500 is used up and released, and the loop goes on for 500.
    const unsigned need = length - in_place;
    const unsigned have = static_cast<unsigned>(next->GetLeftLength());
    const unsigned take = have > need ? need : have;
    memcpy_s(out->GetWritePtr(), out->GetWriteSpace(), next->GetReadPtr(), take);
    out->AdvanceWritePtr(take);
    in_place += take;
    if (have > need) {
      next->AdvanceReadPtr(take);
    } else {
      PopFront();
      next->Release();
    }
  }
  m_dwTotalLength = m_dwTotalLength >= length ? m_dwTotalLength - length : 0;
  if (result != TNDAE_SUCCESS) {
    // Drops the bytes gathered so far; data and block are still null from the start.
    out->Release();
    return result;
  }
  data = out->GetReadPtr();
  block = out;
  return TNDAE_SUCCESS;
}

int CTndAeMediaBlockList::AlignFirst() {
  if (m_nCount == 0) return TNDAE_SUCCESS;
  CTndAeMediaBlock* front = Front();
  if (front == nullptr || front->GetReadPtr() == front->GetBeginPtr()) return TNDAE_SUCCESS;
  PopFront();
  const uint32_t left = static_cast<uint32_t>(front->GetLeftLength());
  // A front block with 960 bytes written and 200 read takes its remaining 760 out of the total.
  m_dwTotalLength = m_dwTotalLength > left ? m_dwTotalLength - left : 0;
  front->Release();
  return TNDAE_SUCCESS;
}

// Releases every listed reference but keeps the ring's storage for later pushes.
void CTndAeMediaBlockList::CleanList() {
  while (m_nCount > 0) {
    CTndAeMediaBlock* b = Front();
    PopFront();
    if (b != nullptr) b->Release();
  }
  m_nHead = 0;
  m_dwTotalLength = 0;
}
