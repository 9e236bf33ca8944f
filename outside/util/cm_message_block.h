// The framework's message buffer: one block of bytes with a read and a
// write pointer (the readable bytes lie between them) and a flag word that
// can lock either side. Reads advance the read pointer, writes append at
// the write pointer up to the block's capacity.
//
// Blocks can be chained (Append): a chain owns the blocks after its first,
// and the *Chained operations work on the readable bytes of every block in
// it; Read, Write and the top-level steps work on the first block only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "outside/util/cm_assertion_report.h"

// A read or write asked for more bytes than the block holds or has room for.
constexpr int CM_ERROR_PARTIAL_DATA = 30000006;
// A pointer step asked of a locked side.
constexpr int CM_ERROR_MB_LOCKED = 30000001;
// A pointer step beyond the readable bytes.
constexpr int CM_ERROR_MB_OUT_OF_RANGE = 30000009;

class CCmMessageBlock {
 public:
  enum { READ_LOCKED = 1 << 0, WRITE_LOCKED = 1 << 1 };

  // An empty block with room for `capacity` bytes.
  explicit CCmMessageBlock(std::uint32_t capacity) : m_buffer(capacity ? capacity : 1) {
    m_pReadPtr = m_pWritePtr = m_buffer.data();
  }
  // A block holding a copy of `len` bytes, ready for reading.
  CCmMessageBlock(const void* data, std::uint32_t len) : CCmMessageBlock(len) {
    if (len) std::memcpy(m_buffer.data(), data, len);
    m_pWritePtr = m_buffer.data() + len;
  }
  CCmMessageBlock(const CCmMessageBlock&) = delete;
  CCmMessageBlock& operator=(const CCmMessageBlock&) = delete;
  ~CCmMessageBlock() {
    // Iteratively: a long chain must not recurse once per block.
    CCmMessageBlock* next = m_pNext;
    m_pNext = nullptr;
    while (next != nullptr) {
      CCmMessageBlock* after = next->m_pNext;
      next->m_pNext = nullptr;
      delete next;
      next = after;
    }
  }

  int Read(void* dst, std::uint32_t n, std::uint32_t* count = nullptr, bool advance = true) {
    if (count) *count = 0;
    if ((m_Flag & READ_LOCKED) || GetTopLevelLength() < n || (n && !dst)) return CM_ERROR_PARTIAL_DATA;
    if (n) std::memcpy(dst, m_pReadPtr, n);
    if (advance) m_pReadPtr += n;
    if (count) *count = n;
    return 0;
  }

  int Write(const void* src, std::uint32_t n, std::uint32_t* count = nullptr) {
    if (count) *count = 0;
    const std::size_t room = static_cast<std::size_t>(m_buffer.data() + m_buffer.size() - m_pWritePtr);
    if ((m_Flag & WRITE_LOCKED) || room < n || (n && !src)) return CM_ERROR_PARTIAL_DATA;
    if (n) std::memcpy(m_pWritePtr, src, n);
    m_pWritePtr += n;
    if (count) *count = n;
    return 0;
  }

  // Null when reading is locked.
  std::uint8_t* GetTopLevelReadPtr() const {
    if (m_Flag & READ_LOCKED) {
      cm_assertion_failed(__FILE__, __LINE__, "CM_BIT_DISABLED(m_Flag, READ_LOCKED)");
      return nullptr;
    }
    return m_pReadPtr;
  }

  // Skips aStep readable bytes.
  int AdvanceTopLevelReadPtr(std::uint32_t aStep) {
    if (m_Flag & READ_LOCKED) {
      cm_assertion_failed(__FILE__, __LINE__, "CM_BIT_DISABLED(m_Flag, READ_LOCKED)");
      return CM_ERROR_MB_LOCKED;
    }
    if (GetTopLevelLength() < aStep) {
      cm_assertion_failed(__FILE__, __LINE__, "m_pWritePtr >= m_pReadPtr + aStep");
      return CM_ERROR_MB_OUT_OF_RANGE;
    }
    m_pReadPtr += aStep;
    return 0;
  }

  // Takes back the last aStep bytes written.
  int RetreatTopLevelWritePtr(std::uint32_t aStep) {
    if (m_Flag & WRITE_LOCKED) {
      cm_assertion_failed(__FILE__, __LINE__, "CM_BIT_DISABLED(m_Flag, WRITE_LOCKED)");
      return CM_ERROR_MB_LOCKED;
    }
    if (GetTopLevelLength() < aStep) {
      cm_assertion_failed(__FILE__, __LINE__, "(DWORD)(m_pWritePtr - m_pReadPtr) >= aStep");
      return CM_ERROR_MB_OUT_OF_RANGE;
    }
    m_pWritePtr -= aStep;
    return 0;
  }

  std::uint32_t GetTopLevelLength() const { return static_cast<std::uint32_t>(m_pWritePtr - m_pReadPtr); }
  std::uint32_t GetCapacity() const { return static_cast<std::uint32_t>(m_buffer.size()); }

  // A copy of the chain's readable bytes, block by block, each block of
  // its original's capacity.
  CCmMessageBlock* DuplicateChained() const {
    CCmMessageBlock* first = nullptr;
    CCmMessageBlock* last = nullptr;
    for (const CCmMessageBlock* b = this; b != nullptr; b = b->m_pNext) {
      auto* copy = new CCmMessageBlock(b->GetCapacity());
      copy->Write(b->m_pReadPtr, b->GetTopLevelLength());
      copy->m_Flag = b->m_Flag;
      if (last) last->m_pNext = copy;
      else first = copy;
      last = copy;
    }
    return first;
  }
  // Frees this block and every block chained after it.
  void DestroyChained() { delete this; }

  // Links aBlock (and its chain) after the last block of this chain, which
  // owns it from now on.
  void Append(CCmMessageBlock* aBlock) {
    if (aBlock == nullptr || aBlock == this) return;
    CCmMessageBlock* last = this;
    while (last->m_pNext != nullptr) last = last->m_pNext;
    last->m_pNext = aBlock;
  }
  CCmMessageBlock* GetNext() const { return m_pNext; }

  // Readable bytes of the whole chain.
  std::uint32_t GetChainedLength() const {
    std::uint64_t n = 0;
    for (const CCmMessageBlock* b = this; b != nullptr; b = b->m_pNext) n += b->GetTopLevelLength();
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
  }
  // Room left for writing, over the whole chain.
  std::uint32_t GetChainedSpace() const {
    std::uint64_t n = 0;
    for (const CCmMessageBlock* b = this; b != nullptr; b = b->m_pNext)
      n += static_cast<std::uint64_t>(b->m_buffer.data() + b->m_buffer.size() - b->m_pWritePtr);
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
  }
  // The chain's readable bytes in one string.
  std::string FlattenChained() const {
    std::string out;
    out.reserve(GetChainedLength());
    for (const CCmMessageBlock* b = this; b != nullptr; b = b->m_pNext)
      out.append(reinterpret_cast<const char*>(b->m_pReadPtr), b->GetTopLevelLength());
    return out;
  }
  // Copies n bytes that start offset bytes into the chain's readable bytes,
  // without moving anything. CM_ERROR_PARTIAL_DATA when they are not all
  // there.
  int Peek(void* aDst, std::uint32_t n, std::uint32_t aOffset = 0) const {
    if (static_cast<std::uint64_t>(aOffset) + n > GetChainedLength() || (n && !aDst)) return CM_ERROR_PARTIAL_DATA;
    auto* out = static_cast<std::uint8_t*>(aDst);
    for (const CCmMessageBlock* b = this; b != nullptr && n > 0; b = b->m_pNext) {
      std::uint32_t len = b->GetTopLevelLength();
      if (aOffset >= len) {
        aOffset -= len;
        continue;
      }
      const std::uint32_t k = len - aOffset < n ? len - aOffset : n;
      std::memcpy(out, b->m_pReadPtr + aOffset, k);
      out += k;
      n -= k;
      aOffset = 0;
    }
    return 0;
  }
  // Gathers the chain's readable bytes into this one block (the others are
  // freed); the first block's flags stay. CM_OK.
  int CombineSingleBuffer() {
    if (m_pNext == nullptr) return 0;
    const std::string all = FlattenChained();
    std::vector<std::uint8_t> bytes(all.begin(), all.end());
    if (bytes.empty()) bytes.resize(1);
    m_buffer.swap(bytes);
    m_pReadPtr = m_buffer.data();
    m_pWritePtr = m_buffer.data() + all.size();
    delete m_pNext;
    m_pNext = nullptr;
    return 0;
  }
  // Splits the chain after its first n readable bytes and returns the rest
  // as a new chain (null when nothing is left); this chain keeps the n
  // bytes. A split inside a block copies that block's tail.
  CCmMessageBlock* Disjoint(std::uint32_t n) {
    CCmMessageBlock* b = this;
    while (b != nullptr) {
      const std::uint32_t len = b->GetTopLevelLength();
      if (n < len || (n == len && b->m_pNext == nullptr)) break;
      n -= len;
      if (b->m_pNext == nullptr) return nullptr;
      if (n == 0) {
        CCmMessageBlock* rest = b->m_pNext;
        b->m_pNext = nullptr;
        return rest;
      }
      b = b->m_pNext;
    }
    if (b == nullptr) return nullptr;
    const std::uint32_t tail = b->GetTopLevelLength() - n;
    if (tail == 0) return nullptr;
    auto* rest = new CCmMessageBlock(b->m_pReadPtr + n, tail);
    rest->m_pNext = b->m_pNext;
    b->m_pNext = nullptr;
    b->m_pWritePtr = b->m_pReadPtr + n;
    return rest;
  }

  std::uint32_t m_Flag = 0;
  std::uint8_t* m_pReadPtr = nullptr;
  std::uint8_t* m_pWritePtr = nullptr;

 private:
  std::vector<std::uint8_t> m_buffer;
  CCmMessageBlock* m_pNext = nullptr;
};
