/*
 * Provides the byte-level input and output for the resource code: a growing output buffer that
 * stores numbers big-endian, and bounded readers that take them back in the same order. Appends go
 * through Expand, which makes room before the count moves, while the Set methods overwrite bytes
 * already written. The Ex readers advance the caller's pointer and turn it null on the first
 * failure, so a run of reads can be checked once at its end. Buffer methods return 1 for success
 * and 0 for failure.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_enhance_buf.h"

#include <cstring>
#include <new>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"

// The old content is cleared first, so the block is empty after a zero length or a failed
// allocation.
bool CDataBlock::Read(const uint8_t* bytes, uint32_t length) {
  m_bytes.clear();
  if (length == 0) return true;
  try {
    m_bytes.assign(bytes, bytes + length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// An empty block counts as written and leaves the buffer alone.
int CDataBlock::Write(CEnhanceBuf& buffer) const {
  if (m_bytes.empty()) return 1;
  return buffer.AppendDataFromBuffer(m_bytes.data(), GetLength());
}

bool CDataBlock::operator==(const CDataBlock& other) const {
  if (m_bytes.size() != other.m_bytes.size()) return false;
  // Two empty blocks never compare equal, as with memcmp_s.
  if (m_bytes.empty()) return false;
  // Starts as unequal, so only a comparison that really stores 0 here makes the blocks equal.
  int diff = -1;
  if (memcmp_s(m_bytes.data(), m_bytes.size(), other.m_bytes.data(), other.m_bytes.size(), &diff) !=
      0)
    return false;
  return diff == 0;
}

CEnhanceBuf::CEnhanceBuf(uint32_t initialSize, uint32_t growthStep)
    : m_nGrowStep(growthStep), m_nInitSize(initialSize), m_nInitGrowStep(growthStep) {
  Allocate(initialSize);
}

CEnhanceBuf::~CEnhanceBuf() = default;

// Drops the old bytes and zeroes the new ones. If memory runs out, capacity is 0 and a later
// append tries again through Expand.
void CEnhanceBuf::Allocate(uint32_t size) {
  m_pData.reset(size > 0 ? new (std::nothrow) uint8_t[size]() : nullptr);
  m_nCapacity = m_pData ? size : 0;
  m_nCount = 0;
}

// Makes room for n more bytes without changing the count. The block also grows when the new total
// would exactly fill it, so after this call capacity exceeds the total, except at the 32-bit
// limit. On failure the old block and its content stay intact.
int CEnhanceBuf::Expand(uint32_t n) {
  const uint64_t total = static_cast<uint64_t>(m_nCount) + n;
  if (n == 0 || total < m_nCapacity) return 1;
  if (total > UINT32_MAX) return 0;
  const uint64_t step = m_nGrowStep > 0 ? m_nGrowStep : 1;
  // Rounds up to the next multiple of the step, strictly above the total: with step 16, a total of
  // 20 gives 32 and a total of 32 gives 48.
  uint64_t newSize = (total / step + 1) * step;
  if (newSize > UINT32_MAX) newSize = UINT32_MAX;
  uint8_t* block = new (std::nothrow) uint8_t[newSize]();
  if (block == nullptr) {
    PDLog::DebugWarn(L"CEnhanceBuf::Expand, allocate memory failed, n=%d, nNewSize=%d.",
                     static_cast<int>(n), static_cast<int>(newSize));
    return 0;
  }
  if (m_nCount > 0) std::memcpy(block, m_pData.get(), m_nCount);
  m_pData.reset(block);
  m_nCapacity = static_cast<uint32_t>(newSize);
  return 1;
}

int CEnhanceBuf::AppendByte(uint8_t value) {
  if (!Expand(1)) return 0;
  m_pData[m_nCount++] = value;
  return 1;
}

// Room for both bytes is secured first, so a failed append never leaves half a value behind. The
// wider appends work the same way.
int CEnhanceBuf::AppendWord(uint16_t value) {
  if (!Expand(2)) return 0;
  m_pData[m_nCount++] = static_cast<uint8_t>(value >> 8);
  m_pData[m_nCount++] = static_cast<uint8_t>(value);
  return 1;
}

// The top 8 bits of the value are dropped: 0x12345678 is stored as 34 56 78.
int CEnhanceBuf::Append3Bytes(uint32_t value) {
  if (!Expand(3)) return 0;
  m_pData[m_nCount++] = static_cast<uint8_t>(value >> 16);
  m_pData[m_nCount++] = static_cast<uint8_t>(value >> 8);
  m_pData[m_nCount++] = static_cast<uint8_t>(value);
  return 1;
}

int CEnhanceBuf::AppendDWord(uint32_t value) {
  if (!Expand(4)) return 0;
  for (int shift = 24; shift >= 0; shift -= 8) m_pData[m_nCount++] = static_cast<uint8_t>(value >> shift);
  return 1;
}

int CEnhanceBuf::AppendDataBlock(const CDataBlock& block) {
  return AppendDataFromBuffer(block.GetData(), block.GetLength());
}

// The source must not lie inside this buffer, because growing frees the old block before the copy.
// A null source adds nothing and still returns 1.
int CEnhanceBuf::AppendDataFromBuffer(const uint8_t* bytes, uint32_t length) {
  if (!Expand(length)) return 0;
  if (length > 0 && bytes != nullptr) {
    std::memcpy(m_pData.get() + m_nCount, bytes, length);
    m_nCount += length;
  }
  return 1;
}

int CEnhanceBuf::SetByte(uint32_t pos, uint8_t value) {
  if (static_cast<uint64_t>(pos) + 1 > m_nCount) return 0;
  m_pData[pos] = value;
  return 1;
}

// Bounded by the bytes written, not by capacity: with 10 bytes written, position 8 is accepted and
// 9 refused. The 64-bit sum keeps a position near the 32-bit maximum from wrapping past the check.
int CEnhanceBuf::SetWord(uint32_t pos, uint16_t value) {
  if (static_cast<uint64_t>(pos) + 2 > m_nCount) return 0;
  m_pData[pos] = static_cast<uint8_t>(value >> 8);
  m_pData[pos + 1] = static_cast<uint8_t>(value);
  return 1;
}

int CEnhanceBuf::Set3Bytes(uint32_t pos, uint32_t value) {
  if (static_cast<uint64_t>(pos) + 3 > m_nCount) return 0;
  m_pData[pos] = static_cast<uint8_t>(value >> 16);
  m_pData[pos + 1] = static_cast<uint8_t>(value >> 8);
  m_pData[pos + 2] = static_cast<uint8_t>(value);
  return 1;
}

// The destination must have room for the full count; no size is passed to check it.
uint32_t CEnhanceBuf::DumpData(uint8_t* dest) const {
  if (m_nCount > 0) std::memcpy(dest, m_pData.get(), m_nCount);
  return m_nCount;
}

// Discards the content and goes back to the initial size and growth step, so pointers into the old
// block become invalid.
void CEnhanceBuf::Reset() {
  m_nGrowStep = m_nInitGrowStep;
  Allocate(m_nInitSize);
}

long CEnhanceBuf::Search(uint16_t value) const {
  for (uint32_t i = 0; i < m_nCount; i += 2) {
    if (m_pData[i] == value) return static_cast<long>(i);
  }
  return -1;
}

// Compares n with the distance left instead of forming p + n, which could overflow for a large n.
// Rejecting null is what makes a failed Ex read carry over to the reads after it.
bool HasBytes(const uint8_t* p, const uint8_t* end, uint64_t n) {
  return p != nullptr && end != nullptr && p <= end && static_cast<uint64_t>(end - p) >= n;
}

namespace {

// Most significant byte first: 01 02 03 with width 3 gives 0x010203. The caller has already
// checked the bounds.
uint32_t Peek(const uint8_t* p, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v = (v << 8) | p[i];
  return v;
}

// Leaves value untouched when too few bytes remain.
bool ReadFixed(const uint8_t* p, const uint8_t* end, int width, uint32_t& value) {
  if (!HasBytes(p, end, static_cast<uint64_t>(width))) return false;
  value = Peek(p, width);
  return true;
}

// A failure returns 0, which is also a valid value, so callers must test p for null to tell the
// two apart.
uint32_t ReadFixedEx(const uint8_t*& p, const uint8_t* end, int width) {
  uint32_t v = 0;
  if (!ReadFixed(p, end, width, v)) {
    p = nullptr;
    return 0;
  }
  p += width;
  return v;
}

}  // namespace

bool ReadByte(const uint8_t* p, const uint8_t* end, uint32_t& value) { return ReadFixed(p, end, 1, value); }
bool ReadWord(const uint8_t* p, const uint8_t* end, uint32_t& value) { return ReadFixed(p, end, 2, value); }
bool Read3Bytes(const uint8_t* p, const uint8_t* end, uint32_t& value) { return ReadFixed(p, end, 3, value); }
bool ReadUInt32(const uint8_t* p, const uint8_t* end, uint32_t& value) { return ReadFixed(p, end, 4, value); }

uint32_t ReadByteEx(const uint8_t*& p, const uint8_t* end) { return ReadFixedEx(p, end, 1); }
uint32_t ReadWordEx(const uint8_t*& p, const uint8_t* end) { return ReadFixedEx(p, end, 2); }
uint32_t Read3BytesEx(const uint8_t*& p, const uint8_t* end) { return ReadFixedEx(p, end, 3); }
uint32_t ReadUInt32Ex(const uint8_t*& p, const uint8_t* end) { return ReadFixedEx(p, end, 4); }

void SkipBytesEx(const uint8_t*& p, const uint8_t* end, uint64_t n) {
  if (!HasBytes(p, end, n)) {
    p = nullptr;
    return;
  }
  p += n;
}

// The cast keeps only the low 8 bits, so 0x1FF is written as FF; range checks belong to the
// caller.
int WriteByteEx(CEnhanceBuf& buffer, uint32_t value) { return buffer.AppendByte(static_cast<uint8_t>(value)); }
int WriteWordEx(CEnhanceBuf& buffer, uint32_t value) { return buffer.AppendWord(static_cast<uint16_t>(value)); }
int Write3BytesEx(CEnhanceBuf& buffer, uint32_t value) { return buffer.Append3Bytes(value); }
int WriteUInt32Ex(CEnhanceBuf& buffer, uint32_t value) { return buffer.AppendDWord(value); }

void ReportError(int code) {
  switch (code) {
    case kPfrNoMemory:
      PDDebugInfo(L"Insufficient memory.");
      break;
    case kPfrOpenFailed:
      PDDebugInfo(L"Open File Faild.");
      break;
    case kPfrInvalid:
      PDDebugInfo(L"Invalid PFR File.");
      break;
    default:
      break;
  }
}

void ReportErrorMsg(const char* text) { PDDebugInfo(L"%s", text); }

// Width 0 stands for an absent field: it yields 0 and leaves p where it is, even at the end of the
// data.
uint32_t ReadFieldEx(const uint8_t*& p, const uint8_t* end, int width) {
  return width <= 0 ? 0 : ReadFixedEx(p, end, width);
}

// Counterpart of ReadFieldEx for output: width 0 writes nothing, so an absent field takes no bytes
// in either direction.
CPfrOut& CPfrOut::Field(uint32_t v, int width) {
  switch (width) {
    case 1:
      return Byte(v);
    case 2:
      return Word(v);
    case 3:
      return Three(v);
    case 4:
      return DWord(v);
    default:
      return *this;
  }
}
