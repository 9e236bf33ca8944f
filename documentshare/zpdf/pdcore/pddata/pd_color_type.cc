/*
 * Moves small inline values between memory and the archive's byte stream. Writers emit the fields
 * in stored order; readers take the exact number of bytes into locals and assign the member once
 * the read has succeeded, which is how a short record leaves the old value in place. Numbers of 16
 * and 32 bits are rebuilt by shifts, lowest byte first, so reading does not depend on the host's
 * byte order. CPDOsInfo and CPDTime route their member forms through static Write and Read, so a
 * bare struct can use the same layout. In CPDVariant the type byte decides how many payload bytes
 * follow.
 */
#include "documentshare/zpdf/pdcore/pddata/pd_color_type.h"

#include <cstring>

namespace {

bool ReadBytes(CPDArchive& ar, void* dest, unsigned long n) { return ar.ReadExact(dest, n); }

}  // namespace

// ---- plain colours, map, matrix ----------------------------------------------

bool CPDColor::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  ar << m_color.red << m_color.green << m_color.blue;
  return true;
}

bool CPDColor::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  unsigned char b[3];
  if (!ReadBytes(ar, b, 3)) return false;
  m_color = {b[0], b[1], b[2]};
  return true;
}

bool CPDColorA::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  ar << m_rColor.red << m_rColor.green << m_rColor.blue << m_rColor.alpha;
  return true;
}

// The result is assigned through the reference, so the caller's own colour changes, and it must
// outlive this object.
bool CPDColorA::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  unsigned char b[4];
  if (!ReadBytes(ar, b, 4)) return false;
  m_rColor = {b[0], b[1], b[2], b[3]};
  return true;
}

bool CPDColorMap::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  ar.Write(m_map.bytes, sizeof m_map.bytes);
  return true;
}

bool CPDColorMap::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  tagPDColorMap m;
  if (!ReadBytes(ar, m.bytes, sizeof m.bytes)) return false;
  m_map = m;
  return true;
}

bool CPDColorMatrix::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  // The 5 by 5 array is contiguous, so 25 bytes from its first element are the rows in order.
  ar.Write(&m_matrix.m[0][0], 25);
  return true;
}

bool CPDColorMatrix::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  tagPDColorMatrix m;
  if (!ReadBytes(ar, &m.m[0][0], 25)) return false;
  m_matrix = m;
  return true;
}

// ---- colour tables -----------------------------------------------------------

template <class Entry>
bool CPDColorTableT<Entry>::SetColors(unsigned char count, const Entry* colors) {
  // Either condition empties the table: a non-zero count passed with null entries is stored as 0.
  if (count == 0 || colors == nullptr) {
    m_entries.Clear();
    m_byCount = 0;
    return true;
  }
  m_byCount = count;
  return m_entries.Assign(count, colors);
}

template <class Entry>
bool CPDColorTableT<Entry>::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  ar << m_byCount;
  const Entry* e = m_entries.Get();
  if (m_byCount != 0 && e != nullptr) {
    // Entries are plain bytes in stored order.
    ar.Write(reinterpret_cast<const unsigned char*>(e), sizeof(Entry) * m_byCount);
  }
  return true;
}

template <class Entry>
bool CPDColorTableT<Entry>::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  unsigned char count = 0;
  if (!ReadBytes(ar, &count, 1)) return false;
  if (count == 0) {
    m_byCount = 0;
    m_entries.Clear();
    return true;
  }
  // A one-byte count keeps this small: 3 alpha entries take 12 bytes, 255 take 1020.
  const unsigned long bytes = sizeof(Entry) * count;
  auto* block = static_cast<Entry*>(PDAllocMem(bytes));
  if (block == nullptr) return false;
  CPDValueArray<Entry> entries;
  // The local array takes the block before the read, so the failure return below needs no free of
  // its own and the old table is still intact.
  entries.Adopt(count, block);
  if (!ReadBytes(ar, block, bytes)) return false;
  m_byCount = count;
  m_entries = std::move(entries);
  return true;
}

template <class Entry>
bool CPDColorTableT<Entry>::Compare(const CPDColorTableT* o) const {
  if (o == nullptr || o->m_byCount != m_byCount) return false;
  const Entry* a = m_entries.Get();
  const Entry* b = o->m_entries.Get();
  // Past this test both pointers are null or neither is; the equal counts let one byte length
  // serve both sides.
  if ((a == nullptr) != (b == nullptr)) return false;
  if (a == nullptr) return true;
  const unsigned long bytes = sizeof(Entry) * m_byCount;
  return pd_equal_mem(a, bytes, b, bytes);
}

// The member templates are defined in this file, so a table of another entry type needs its own
// instantiation here to link.
template class CPDColorTableT<tagPDColor>;
template class CPDColorTableT<tagPDColorAlpha>;

// ---- system information, time ------------------------------------------------

void CPDOsInfo::Write(CPDArchive& ar, const tagPDOsInfo& info) {
  ar << info.byte1 << info.byte2 << static_cast<unsigned short>(info.value);
}

bool CPDOsInfo::Read(CPDArchive& ar, tagPDOsInfo& info) {
  unsigned char b[4];
  if (!ReadBytes(ar, b, 4)) return false;
  // The value is stored low byte first: 0x34, 0x12 give 0x1234.
  info = {b[0], b[1], static_cast<uint16_t>(b[2] | b[3] << 8)};
  return true;
}

bool CPDOsInfo::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  Write(ar, m_info);
  return true;
}

bool CPDOsInfo::SerializeFromArchive(CPDArchive& ar, CPDDoc&) { return Read(ar, m_info); }

void CPDTime::Write(CPDArchive& ar, const tagPDTime& time) {
  ar.Write(time.bytes, 5);
  ar << static_cast<short>(time.value);
}

bool CPDTime::Read(CPDArchive& ar, tagPDTime& time) {
  unsigned char b[7];
  if (!ReadBytes(ar, b, 7)) return false;
  // The struct has a padding byte before its aligned int16_t that the 7 stored bytes lack, so the
  // two parts are filled separately.
  std::memcpy(time.bytes, b, 5);
  // Joined as unsigned, then converted to keep the sign: 0xFE, 0xFF give 0xFFFE, which is -2.
  time.value = static_cast<int16_t>(static_cast<uint16_t>(b[5] | b[6] << 8));
  return true;
}

bool CPDTime::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  Write(ar, m_time);
  return true;
}

bool CPDTime::SerializeFromArchive(CPDArchive& ar, CPDDoc&) { return Read(ar, m_time); }

// ---- CPDVariant --------------------------------------------------------------

unsigned long CPDVariant::PayloadSize(unsigned char type) {
  switch (type) {
    case kBool:
    case kByte4:
    case kByte: return 1;
    case kWord5:
    case kWord: return 2;
    case kColor: return 3;
    case kLong:
    case kFloat:
    case kColorA: return 4;
    // kNone and unlisted types have no payload, so writer and reader both stop after the type
    // byte.
    default: return 0;
  }
}

void CPDVariant::SetBoolValue(bool v) {
  m_byType = kBool;
  // The other three bytes keep what an earlier setter left there.
  m_value[0] = v ? 1 : 0;
}

int32_t CPDVariant::GetLongValue() const {
  int32_t v;
  std::memcpy(&v, m_value, 4);
  return v;
}

void CPDVariant::SetLongValue(int32_t v) {
  m_byType = kLong;
  std::memcpy(m_value, &v, 4);
}

float CPDVariant::GetFloatValue() const {
  float v;
  std::memcpy(&v, m_value, 4);
  return v;
}

void CPDVariant::SetFloatValue(float v) {
  m_byType = kFloat;
  std::memcpy(m_value, &v, 4);
}

void CPDVariant::SetColorValue(const tagPDColor& v) {
  m_byType = kColor;
  std::memcpy(m_value, &v, 3);
}

void CPDVariant::SetByteValue(unsigned char v) {
  m_byType = kByte;
  m_value[0] = v;
}

uint16_t CPDVariant::GetWordValue() const {
  uint16_t v;
  std::memcpy(&v, m_value, 2);
  return v;
}

void CPDVariant::SetWordValue(uint16_t v) {
  m_byType = kWord;
  std::memcpy(m_value, &v, 2);
}

void CPDVariant::SetColorAValue(const tagPDColorAlpha& v) {
  m_byType = kColorA;
  std::memcpy(m_value, &v, 4);
}

bool CPDVariant::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  ar << m_byType;
  switch (m_byType) {
    case kLong: ar << static_cast<int>(GetLongValue()); break;
    case kFloat: ar << GetFloatValue(); break;
    case kWord5:
    case kWord: ar << static_cast<unsigned short>(GetWordValue()); break;
    default: ar.Write(m_value, PayloadSize(m_byType)); break;  // bytes and colours
  }
  return true;
}

bool CPDVariant::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  unsigned char type = 0;
  if (!ReadBytes(ar, &type, 1)) return false;
  const unsigned long n = PayloadSize(type);
  // Four bytes are enough, as PayloadSize returns at most 4.
  unsigned char b[4] = {};
  if (!ReadBytes(ar, b, n)) return false;
  m_byType = type;
  switch (type) {
    case kLong:
    case kFloat: {
      // The cast keeps a top byte of 0x80 or more out of int's sign bit. Floats share the path as
      // bit patterns: 00 00 80 3F gives 0x3F800000, or 1.0f.
      const uint32_t v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
      std::memcpy(m_value, &v, 4);
      break;
    }
    case kWord5:
    case kWord: {
      const uint16_t v = static_cast<uint16_t>(b[0] | b[1] << 8);
      std::memcpy(m_value, &v, 2);
      break;
    }
    // Replaces n bytes and leaves the rest of m_value; with n of 0 just the type changes.
    default: std::memcpy(m_value, b, n); break;
  }
  return true;
}
