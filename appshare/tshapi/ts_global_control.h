// The share engine's process-wide lists and settings, in the one object
// g_GlobalCtrl, and the growable pointer array they are kept in. Used only
// by the thread that feeds the engine; nothing is locked.
#pragma once

#include <cstdint>
#include <vector>

// A growable array of pointers that does not own what they point to.
class CTShareArray {
 public:
  CTShareArray() = default;
  CTShareArray(const CTShareArray&) = delete;
  CTShareArray& operator=(const CTShareArray&) = delete;
  ~CTShareArray() { Release(); }

  // Null when the array has no storage (with an assertion line) or index is
  // not in 0 to count - 1.
  void* operator[](int32_t index) const;
  // Room for one more entry; 1, or 0 when the storage cannot grow.
  int Expand();
  // 1 when an entry was removed (not deleted), 0 for an index out of range.
  int RemoveAt(int32_t index);
  // Expand, then store at the end; false when there was no room.
  bool Add(void* entry);
  // Frees the pointer storage only.
  void Release();

  void** items = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
};

// A PDU held back until the cache data it needs has arrived, or a group-end
// marker (option type 0xFFFF). Its data is a private copy of the packet run
// from the share allocator and goes with the entry.
struct CTSharePendingPduList {
  static constexpr uint16_t kGroupEnd = 0xFFFF;
  struct Dependency {
    uint32_t cachePduId;
    uint16_t cacheIndex;
    bool waiting;  // counted in `waiting` until its delivery
  };

  CTSharePendingPduList() : optionType(kGroupEnd) {}  // a group-end marker
  // Copies the run; without memory the entry keeps its place and plays nothing.
  CTSharePendingPduList(const uint8_t* run, uint32_t size, uint32_t pduId, uint16_t type);
  ~CTSharePendingPduList();
  CTSharePendingPduList(const CTSharePendingPduList&) = delete;
  CTSharePendingPduList& operator=(const CTSharePendingPduList&) = delete;

  bool IsGroupEnd() const { return optionType == kGroupEnd; }

  uint32_t pduId = 0;
  uint16_t optionType = 0;
  uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  int32_t waiting = 0;
  // The last pair read, for the traces; every pair is kept in dependencies.
  uint32_t dependencyPduId = 0;
  uint16_t dependencyIndex = 0;
  uint32_t showCounter = 0;
  std::vector<Dependency> dependencies;
};

class CTShareGlobalControl {
 public:
  CTShareGlobalControl();
  ~CTShareGlobalControl();
  CTShareGlobalControl(const CTShareGlobalControl&) = delete;
  CTShareGlobalControl& operator=(const CTShareGlobalControl&) = delete;

  // Back to the start settings, lists emptied; returns the tick count it
  // stored as the last key-frame check.
  uint32_t Initialize();
  void InitScreenSize(int16_t width, int16_t height);
  // Frees every RAP block record and empties the list.
  void ResetRAPBlockCacheList();

  uint32_t bRAPTransparent = 0;
  uint32_t bRAPBlockCache = 1;
  uint32_t m_dwFirePduID = 0;
  uint32_t receiveNextPduId = 0;
  uint32_t receiveOutOfOrder = 0;
  CTShareArray m_PendingPduList;  // of CTSharePendingPduList
  CTShareArray keyFrameList;      // of share-allocator blocks
  uint32_t _bCachabled = 1;
  uint32_t _bShowBlock = 0;
  uint32_t dlccompress = 1;
  uint32_t dlcquality = 35;
  uint32_t showlossless = 1;
  uint32_t showlossy = 1;
  CTShareArray rapBlockList;  // of share-allocator blocks
  uint32_t rapBlockCopy = 1;
  int16_t rapBlockWidth = 64;
  uint16_t rapBlockHeight = 64;
  uint8_t* screenMap = nullptr;  // 32-bit cells, screenWidth x screenHeight
  int16_t screenWidth = 0;
  int16_t screenHeight = 0;
  uint8_t screenBits = 0;
  uint32_t rapBytesTotal = 0;
  uint32_t rapBlockCount = 0;
  uint32_t keyFrameInterval = 1000;
  uint32_t checkCachePduId = 0;
  uint32_t lastKeyFrameCheck = 0;
  void* showingEntry = nullptr;
};

extern CTShareGlobalControl g_GlobalCtrl;
extern uint32_t g_bKeyFrameUpdated;
extern uint32_t s_dwUniqueGlobalID;

// Tests: g_GlobalCtrl as constructed (RAP totals 0), the two counters 0.
void TShResetGlobalControlForTesting();
