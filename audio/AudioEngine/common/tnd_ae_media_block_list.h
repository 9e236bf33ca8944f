// Queues blocks of whatever size they come in and hands out runs of exactly
// the size asked for. Each listed block holds one reference; the total of
// unread bytes is kept by the list's own operations (reading a listed block
// directly makes it stale). No lock: the owner serialises all calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CTndAeMediaBlock;

class CTndAeMediaBlockList {
 public:
  CTndAeMediaBlockList() = default;
  CTndAeMediaBlockList(const CTndAeMediaBlockList&) = delete;
  CTndAeMediaBlockList& operator=(const CTndAeMediaBlockList&) = delete;
  ~CTndAeMediaBlockList();

  // Adds a reference to block (not null) and appends it.
  int PushBack(CTndAeMediaBlock* block);
  // Hands out length contiguous unread bytes and a block the caller holds
  // one reference to; both null, and nothing changed, while fewer bytes
  // are listed. A run that crosses blocks is copied, into the front block
  // itself when it was not read from and has room.
  int GetDataPtr(unsigned char*& data, unsigned length, CTndAeMediaBlock*& block);
  // Drops a partly read front block, so the list starts at a block boundary.
  int AlignFirst();
  void CleanList();

  uint32_t GetTotalLength() const { return m_dwTotalLength; }
  size_t GetBlockCount() const { return m_nCount; }

 private:
  CTndAeMediaBlock* Front() const { return m_CaptureDataList[m_nHead]; }
  void PopFront();

  // A ring of block pointers, front = oldest: it grows, never shrinks, so
  // steady queueing allocates nothing.
  std::vector<CTndAeMediaBlock*> m_CaptureDataList;
  size_t m_nHead = 0;
  size_t m_nCount = 0;
  uint32_t m_dwTotalLength = 0;
};
