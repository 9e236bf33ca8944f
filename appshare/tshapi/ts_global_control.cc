/*
 * Holds the process-wide share state and the growable pointer array its lists are built on. The
 * array manages only its table of pointers, so whoever uses a list must free the entries before
 * releasing it. Initialize does this for the pending, key-frame and RAP block lists while
 * restoring the default settings, and it serves construction, destruction and the test reset
 * alike.
 */
#include "appshare/tshapi/ts_global_control.h"

#include <cstring>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/util/as_trace.h"
#include "documentshare/include/hmf/kq/kq_util.h"

CTShareGlobalControl g_GlobalCtrl;
uint32_t g_bKeyFrameUpdated = 0;
uint32_t s_dwUniqueGlobalID = 0;

// An index out of range quietly gives null, whereas an array without a table also asserts.
void* CTShareArray::operator[](int32_t index) const {
  if (items == nullptr) {
    AS_ASSERT(false);
    return nullptr;
  }
  return index >= 0 && index < count ? items[index] : nullptr;
}

// Ensures room for one more pointer, growing by 32 slots when full: 64 becomes 96. On failure the
// old table and its entries stay as they were.
int CTShareArray::Expand() {
  if (count < capacity) return 1;
  const uint64_t slots = uint64_t(capacity) + 32;
  if (slots > uint64_t(INT32_MAX)) return 0;
  auto* grown = static_cast<void**>(TShAllocMem(slots * sizeof(void*)));
  if (grown == nullptr) return 0;
  if (items != nullptr) std::memcpy(grown, items, size_t(capacity) * sizeof(void*));
  TShFreeMem(items);
  items = grown;
  capacity = int32_t(slots);
  return 1;
}

int CTShareArray::RemoveAt(int32_t index) {
  if (items == nullptr || index < 0 || index >= count) return 0;
  // Closes the gap and keeps the order: removing index 1 of 5 moves three pointers down. The
  // removed entry is not freed.
  std::memmove(items + index, items + index + 1, size_t(count - index - 1) * sizeof(void*));
  --count;
  return 1;
}

bool CTShareArray::Add(void* entry) {
  // When this returns false the entry was not taken, so it still belongs to the caller.
  if (!Expand() || count >= capacity) return false;
  items[count++] = entry;
  return true;
}

void CTShareArray::Release() {
  TShFreeMem(items);
  items = nullptr;
  capacity = count = 0;
}

CTSharePendingPduList::CTSharePendingPduList(const uint8_t* run, uint32_t size, uint32_t id, uint16_t type)
    : pduId(id), optionType(type) {
  if (run == nullptr || size == 0) return;
  data = static_cast<uint8_t*>(TShAllocMem(size));
  if (data == nullptr) return;
  // The run is copied, so the caller may reuse its buffer; dataSize is set only once the copy
  // exists.
  std::memcpy(data, run, size);
  dataSize = size;
}

CTSharePendingPduList::~CTSharePendingPduList() { TShFreeMem(data); }

CTShareGlobalControl::CTShareGlobalControl() { Initialize(); }

CTShareGlobalControl::~CTShareGlobalControl() {
  Initialize();
  m_PendingPduList.Release();
  keyFrameList.Release();
  rapBlockList.Release();
}

// The constructor runs this too, so the lists and screenMap must already have their empty defaults
// when it starts.
uint32_t CTShareGlobalControl::Initialize() {
  bRAPTransparent = 0;
  bRAPBlockCache = 1;
  m_dwFirePduID = receiveNextPduId = receiveOutOfOrder = 0;
  _bCachabled = 1;
  _bShowBlock = 0;
  dlccompress = 1;
  dlcquality = 35;
  showlossless = showlossy = 1;
  rapBlockWidth = 64;
  rapBlockHeight = 64;
  rapBlockCopy = 1;
  keyFrameInterval = 1000;
  checkCachePduId = 0;
  showingEntry = nullptr;
  for (int32_t i = 0; i < m_PendingPduList.count; ++i) {
    // Pending entries are objects that own a copied run, so they need delete; the other two lists
    // hold plain blocks for TShFreeMem.
    delete static_cast<CTSharePendingPduList*>(m_PendingPduList.items[i]);
  }
  m_PendingPduList.Release();
  for (int32_t i = 0; i < keyFrameList.count; ++i) TShFreeMem(keyFrameList.items[i]);
  keyFrameList.Release();
  ResetRAPBlockCacheList();
  TShFreeMem(screenMap);
  screenMap = nullptr;
  screenWidth = screenHeight = 0;
  screenBits = 0;
  lastKeyFrameCheck = GetTickCount();
  return lastKeyFrameCheck;
}

void CTShareGlobalControl::InitScreenSize(int16_t width, int16_t height) {
  TShFreeMem(screenMap);
  screenMap = nullptr;
  screenWidth = width;
  screenHeight = height;
  screenBits = 32;
  // The size is recorded even when no map is made, which is the case while bRAPTransparent is 0.
  if (bRAPTransparent == 0 || width == 0 || height == 0) return;
  // A negative side is no screen at all.
  if (width < 0 || height < 0) return;
  // At 32 bits a cell is one pixel: 1920 x 1080 gives 2073600 cells, or 8294400 bytes.
  const uint64_t cells = (uint64_t(width) * 32 + 31) / 32 * uint64_t(height);
  screenMap = static_cast<uint8_t*>(TShAllocMem(cells * 4));
  if (screenMap == nullptr) return;
  // Magenta marks the cells whose picture is not yet known.
  static const uint8_t kUnknown[4] = {0xFF, 0x00, 0xFF, 0x00};
  for (uint64_t i = 0; i < cells; ++i) std::memcpy(screenMap + i * 4, kUnknown, 4);
}

void CTShareGlobalControl::ResetRAPBlockCacheList() {
  for (int32_t i = 0; i < rapBlockList.count; ++i) TShFreeMem(rapBlockList.items[i]);
  rapBlockList.Release();
}

void TShResetGlobalControlForTesting() {
  g_GlobalCtrl.Initialize();
  // Initialize leaves these totals alone, so they are cleared separately.
  g_GlobalCtrl.rapBytesTotal = 0;
  g_GlobalCtrl.rapBlockCount = 0;
  g_bKeyFrameUpdated = 0;
  s_dwUniqueGlobalID = 0;
}
