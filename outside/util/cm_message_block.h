// The framework's message buffer: one block of bytes with a read and a
// write pointer (the readable bytes lie between them) and a flag word that
// can lock either side. Reads advance the read pointer, writes append at
// the write pointer up to the block's capacity.
#pragma once

#include <cstdint>
#include <cstring>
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

  // A copy of the readable bytes, in a block of the same capacity.
  CCmMessageBlock* DuplicateChained() const {
    auto* copy = new CCmMessageBlock(GetCapacity());
    copy->Write(m_pReadPtr, GetTopLevelLength());
    copy->m_Flag = m_Flag;
    return copy;
  }
  void DestroyChained() { delete this; }

  std::uint32_t m_Flag = 0;
  std::uint8_t* m_pReadPtr = nullptr;
  std::uint8_t* m_pWritePtr = nullptr;

 private:
  std::vector<std::uint8_t> m_buffer;
};
