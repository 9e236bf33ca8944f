/*
 * Moves bytes, numbers, texts and variants between memory or an archive and a little-endian stored
 * form. The two stream classes may transfer fewer bytes than asked; the exact helpers turn that
 * into failure, and the typed readers and writers are built on them. Texts and byte blocks carry a
 * 32-bit count in front, which the allocating readers check against the bytes left before
 * reserving memory. A failed read does not move the stream back, so callers must give up the
 * record or seek themselves.
 */
#include "documentshare/HMF-SDK/HMFBase/hmf_stream.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

// ---- memory stream ---------------------------------------------------------------------

CHMFMemStream::CHMFMemStream(void* data, unsigned long length)
    : m_pStart(static_cast<unsigned char*>(data)),
      m_pCurrent(m_pStart),
      m_pEnd(length == 0xFFFFFFFFul || m_pStart == nullptr ? m_pStart : m_pStart + length),
      m_bHasEnd(length != 0xFFFFFFFFul) {}

// Clips a request to the space before the end: at position 8 of a 10-byte buffer a request for 4
// gives 2. A stream without an end clips nothing, so its caller must guarantee the room.
unsigned long CHMFMemStream::Usable(unsigned long n) const {
  if (!m_bHasEnd) return n;
  if (m_pCurrent >= m_pEnd) return 0;
  const uint64_t left = static_cast<uint64_t>(m_pEnd - m_pCurrent);
  return left < n ? static_cast<unsigned long>(left) : n;
}

// Also 0 for a stream without an end, so ask HasEnd first, as HMFStreamBytesLeft does.
uint64_t CHMFMemStream::Remaining() const {
  if (!m_bHasEnd || m_pCurrent >= m_pEnd) return 0;
  return static_cast<uint64_t>(m_pEnd - m_pCurrent);
}

unsigned long CHMFMemStream::Read(void* buffer, unsigned long length) {
  const unsigned long n = Usable(length);
  if (n > 0) {
    std::memcpy(buffer, m_pCurrent, n);
    m_pCurrent += n;
  }
  return n;
}

// Writes stay within the caller's buffer, which never grows; the part that fits is written and its
// size returned.
unsigned long CHMFMemStream::Write(const void* data, unsigned long length) {
  const unsigned long n = Usable(length);
  if (n > 0) {
    std::memcpy(m_pCurrent, data, n);
    m_pCurrent += n;
  }
  return n;
}

// Positions are clamped, not refused: in a 10-byte stream, 5 past the end gives 10 and 3 before
// the beginning gives 0. The result is the new position, or -1 with the position unchanged for an
// unknown origin or a missing end.
long CHMFMemStream::Seek(HMFSeekType origin, long offset) {
  unsigned char* base;
  switch (origin) {
    case HMF_SEEK_BEGIN:
      base = m_pStart;
      break;
    case HMF_SEEK_CURRENT:
      base = m_pCurrent;
      break;
    case HMF_SEEK_END:
      if (!m_bHasEnd) return -1;
      base = m_pEnd;
      break;
    default:
      return -1;
  }
  // In integers, so a far offset cannot form a wild pointer.
  const intptr_t lo = reinterpret_cast<intptr_t>(m_pStart);
  intptr_t target = reinterpret_cast<intptr_t>(base) + offset;
  if (target < lo) target = lo;
  if (m_bHasEnd && target > reinterpret_cast<intptr_t>(m_pEnd)) {
    target = reinterpret_cast<intptr_t>(m_pEnd);
  }
  // Derived from m_pStart, so the pointer stays inside the buffer it came from.
  m_pCurrent = m_pStart + (target - lo);
  return static_cast<long>(m_pCurrent - m_pStart);
}

// ---- archive stream ----------------------------------------------------------------------

unsigned long CHMFPdStream::Read(void* buffer, unsigned long length) {
  const long n = m_archive.Read(static_cast<unsigned char*>(buffer), length);
  // An archive error can be negative; turning it into 0 keeps it from becoming a huge unsigned
  // length.
  return n > 0 ? static_cast<unsigned long>(n) : 0;
}

unsigned long CHMFPdStream::Write(const void* data, unsigned long length) {
  const long n = m_archive.Write(static_cast<const unsigned char*>(data), length);
  return n > 0 ? static_cast<unsigned long>(n) : 0;
}

long CHMFPdStream::Seek(HMFSeekType origin, long offset) {
  switch (origin) {
    case HMF_SEEK_BEGIN:
      return m_archive.Seek(CPDArchive::PDSeekBegin, offset);
    case HMF_SEEK_CURRENT:
      return m_archive.Seek(CPDArchive::PDSeekCurrent, offset);
    case HMF_SEEK_END:
      return m_archive.Seek(CPDArchive::PDSeekEnd, offset);
  }
  return -1;
}

// ---- byte order ------------------------------------------------------------------------

bool MacIsLittleEndian() {
  const uint16_t probe = 1;
  unsigned char first;
  // On a little-endian machine the low byte, which holds the 1, comes first in memory.
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// Returns the length handled, also when the host's byte order means nothing was reversed; a
// negative length gives 0.
int Swap(void* p, int n) {
  if (n < 0) return 0;
  MacSwap(p, n);
  return n;
}

// Converts between host order and little-endian. Reversal undoes itself, so the same call serves
// reading and writing.
void MacSwap(void* p, int n) {
  if (MacIsLittleEndian() || p == nullptr || n <= 1) return;
  auto* b = static_cast<unsigned char*>(p);
  // For 8 bytes the swapped pairs are 0-7, 1-6, 2-5 and 3-4; an odd middle byte stays put.
  for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(b[i], b[j]);
}

// Builds each unit arithmetically, so it works in either host order: bytes 41 00 give 0x0041.
// `from` must hold twice count bytes, and no terminator is added.
void MacSwapTwoByte(unsigned short* to, const unsigned char* from, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i) {
    to[i] = static_cast<unsigned short>(from[2 * i] | (from[2 * i + 1] << 8));
  }
}

// ---- helpers ---------------------------------------------------------------------------

uint64_t HMFStreamBytesLeft(IHMFStream* s) {
  // A stream that cannot tell its size reports the maximum, so the count checks built on this let
  // everything through for it.
  constexpr uint64_t kUnknown = std::numeric_limits<uint64_t>::max();
  if (s == nullptr) return 0;
  if (s->GetType() == 0) {
    // The type number alone justifies this cast: a stream reporting 0 must be a CHMFMemStream, and
    // below one reporting 2 must be a CHMFPdStream.
    auto* mem = static_cast<CHMFMemStream*>(s);
    return mem->HasEnd() ? mem->Remaining() : kUnknown;
  }
  if (s->GetType() == 2) {
    const long n = static_cast<CHMFPdStream*>(s)->GetArchive().GetReadableSize();
    return n > 0 ? static_cast<uint64_t>(n) : 0;
  }
  return kUnknown;
}

// On a short read the bytes that did arrive have been consumed and are in the buffer.
bool HMFReadExact(IHMFStream* s, void* buffer, unsigned long length) {
  return s != nullptr && s->Read(buffer, length) == length;
}

bool HMFWriteExact(IHMFStream* s, const void* data, unsigned long length) {
  return s != nullptr && s->Write(data, length) == length;
}

bool HMFReadU32(IHMFStream* s, uint32_t& v) {
  unsigned char b[4];
  if (!HMFReadExact(s, b, 4)) return false;
  // Shifts make the result independent of the host: bytes 01 02 00 00 give 513. On failure v keeps
  // its old value.
  v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
      (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool HMFWriteU32(IHMFStream* s, uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
  return HMFWriteExact(s, b, 4);
}

namespace {

// A count of n elements of unit bytes fits in what the stream holds.
bool Fits(IHMFStream* s, uint64_t n, uint64_t unit) {
  const uint64_t left = HMFStreamBytesLeft(s);
  // Division cannot overflow, and it rounds down: 7 bytes left hold 3 two-byte units.
  return n <= left / unit;
}

template <class C>
size_t Length(const C* s) {
  // Null counts as length 0, so null and empty texts are stored alike.
  size_t n = 0;
  if (s != nullptr) {
    while (s[n] != 0) ++n;
  }
  return n;
}

bool WriteUnits(IHMFStream* s, const uint16_t* units, size_t n) {
  // Keeps the doubled byte count within 32 bits. The stored count is in units: "ab" becomes 02 00
  // 00 00 61 00 62 00.
  if (n > 0xFFFFFFFFu / 2) return false;
  if (!HMFWriteU32(s, static_cast<uint32_t>(n))) return false;
  if (n == 0) return true;
  std::vector<unsigned char> bytes(2 * n);
  for (size_t i = 0; i < n; ++i) {
    bytes[2 * i] = static_cast<unsigned char>(units[i]);
    bytes[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
  }
  return HMFWriteExact(s, bytes.data(), static_cast<unsigned long>(bytes.size()));
}

// Reads n 16-bit units into out (n + 1 elements, terminated).
bool ReadUnits(IHMFStream* s, uint16_t* out, uint32_t n) {
  if (n > 0) {
    std::vector<unsigned char> bytes(2 * static_cast<size_t>(n));
    if (!HMFReadExact(s, bytes.data(), static_cast<unsigned long>(bytes.size()))) return false;
    MacSwapTwoByte(out, bytes.data(), n);
  }
  out[n] = 0;
  return true;
}

}  // namespace

bool WriteStrToStream(IHMFStream* s, const char* text) {
  const size_t n = Length(text);
  if (n > 0xFFFFFFFFu) return false;
  if (!HMFWriteU32(s, static_cast<uint32_t>(n))) return false;
  return n == 0 || HMFWriteExact(s, text, static_cast<unsigned long>(n));
}

bool WriteStrToStream(IHMFStream* s, const uint16_t* text) {
  return WriteUnits(s, text, Length(text));
}

bool WriteStrToStream(IHMFStream* s, const std::wstring& text) {
  std::vector<uint16_t> units(text.size());
  for (size_t i = 0; i < text.size(); ++i) units[i] = static_cast<uint16_t>(text[i]);
  return WriteUnits(s, units.data(), units.size());
}

// A count of 0 succeeds with a null pointer, so callers must accept null as empty text. The old
// pointer is overwritten, not freed; the new one belongs to the caller and is released with
// delete[].
bool ReadAllocStrFromStream(IHMFStream* s, char** out) {
  *out = nullptr;
  uint32_t n;
  if (!HMFReadU32(s, n)) return false;
  if (n == 0) return true;
  // Without this a damaged count could request gigabytes before the read had a chance to fail.
  if (!Fits(s, n, 1)) return false;
  std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(n) + 1]);
  // The holder frees the buffer on a short read, and *out stays null.
  if (!text || !HMFReadExact(s, text.get(), n)) return false;
  text[n] = 0;
  *out = text.release();
  return true;
}

bool ReadAllocStrFromStream(IHMFStream* s, uint16_t** out) {
  *out = nullptr;
  uint32_t n;
  if (!HMFReadU32(s, n)) return false;
  if (n == 0) return true;
  if (!Fits(s, n, 2)) return false;
  std::unique_ptr<uint16_t[]> text(new (std::nothrow) uint16_t[static_cast<size_t>(n) + 1]);
  if (!text || !ReadUnits(s, text.get(), n)) return false;
  *out = text.release();
  return true;
}

// The capacity includes the terminator: 256 admits 255 bytes and refuses 256. An empty text zeroes
// the whole buffer; otherwise bytes past the terminator keep their old contents.
bool ReadStaticStrFromStream(IHMFStream* s, char* buffer, unsigned long capacity) {
  uint32_t n;
  if (!HMFReadU32(s, n)) return false;
  if (n == 0) {
    std::memset(buffer, 0, capacity);
    return true;
  }
  if (n >= capacity) return false;
  if (!HMFReadExact(s, buffer, n)) return false;
  buffer[n] = 0;
  return true;
}

// Capacity is in units here, not bytes.
bool ReadStaticStrFromStream(IHMFStream* s, uint16_t* buffer, unsigned long capacity) {
  uint32_t n;
  if (!HMFReadU32(s, n)) return false;
  if (n == 0) {
    std::memset(buffer, 0, capacity * sizeof(uint16_t));
    return true;
  }
  if (n >= capacity) return false;
  return ReadUnits(s, buffer, n);
}

// Unlike the capacity of the static readers, maxUnits leaves out the terminator. `out` is empty
// after a refused count.
bool ReadWStrFromStream(IHMFStream* s, std::wstring& out, unsigned long maxUnits) {
  uint32_t n;
  if (!HMFReadU32(s, n)) return false;
  out.clear();
  if (n == 0) return true;
  if (n > maxUnits || !Fits(s, n, 2)) return false;
  // The extra element takes the terminator that ReadUnits writes; the assign below leaves it out.
  std::vector<uint16_t> units(static_cast<size_t>(n) + 1);
  if (!ReadUnits(s, units.data(), n)) return false;
  out.assign(units.begin(), units.begin() + n);
  return true;
}

bool WriteVdDataToStream(IHMFStream* s, const tagHMFVdData* d) {
  // The reader refuses a count of 0, so an empty block is refused here as well, and a variant
  // holding one makes its whole record fail.
  if (d == nullptr || d->size == 0) return false;
  return HMFWriteU32(s, d->size) && HMFWriteExact(s, d->data, d->size);
}

// `d` changes only on success, and any bytes it owned before are not freed.
bool ReadVdDataFromStream(IHMFStream* s, tagHMFVdData* d) {
  uint32_t n;
  if (!HMFReadU32(s, n) || n == 0 || !Fits(s, n, 1)) return false;
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[n]);
  if (!bytes || !HMFReadExact(s, bytes.get(), n)) return false;
  d->data = bytes.release();
  d->size = n;
  return true;
}

// The kind is written first as 32 bits, then a payload whose size depends on it. By the time an
// unsupported kind fails, its number is already in the stream.
bool HMFVariantToStream(IHMFStream* s, const tagHMFVariant* v) {
  if (v == nullptr || !HMFWriteU32(s, v->vt)) return false;
  switch (v->vt) {
    case HMF_VT_EMPTY:
      return true;
    case HMF_VT_I1:
    case HMF_VT_UI1:
    case HMF_VT_BOOL:
      return HMFWriteExact(s, &v->bVal, 1);
    case HMF_VT_I2:
    case HMF_VT_UI2: {
      const unsigned char b[2] = {static_cast<unsigned char>(v->wVal),
                                  static_cast<unsigned char>(v->wVal >> 8)};
      return HMFWriteExact(s, b, 2);
    }
    case HMF_VT_I4:
    case HMF_VT_UI4:
    case HMF_VT_R4:
      return HMFWriteU32(s, v->ulVal);
    case HMF_VT_R8: {
      unsigned char b[8];
      std::memcpy(b, &v->dblVal, 8);
      // Reverses the local copy, so the variant itself keeps host order.
      MacSwap(b, 8);
      return HMFWriteExact(s, b, 8);
    }
    case HMF_VT_STR:
      return WriteStrToStream(s, v->pszVal);
    case HMF_VT_VDDATA:
      return WriteVdDataToStream(s, &v->vdVal);
    case HMF_VT_WSTR:
      return WriteStrToStream(s, v->pwszVal);
    default:
      return false;
  }
}

// The old value is cleared at once and the new one is built in a local, so `v` ends up either
// complete or empty.
bool HMFVariantFromStream(IHMFStream* s, tagHMFVariant* v) {
  if (v == nullptr) return false;
  HMFVariantClear(v);
  uint32_t kind;
  // Relies on HMF_VT_WSTR being the highest kind number that can be stored.
  if (!HMFReadU32(s, kind) || kind > HMF_VT_WSTR) return false;
  tagHMFVariant value;
  HMFVariantInit(&value);
  value.vt = kind;
  bool ok = true;
  switch (kind) {
    case HMF_VT_EMPTY:
      break;
    case HMF_VT_I1:
    case HMF_VT_UI1:
    case HMF_VT_BOOL:
      ok = HMFReadExact(s, &value.bVal, 1);
      break;
    case HMF_VT_I2:
    case HMF_VT_UI2: {
      unsigned char b[2];
      ok = HMFReadExact(s, b, 2);
      value.wVal = static_cast<uint16_t>(b[0] | (b[1] << 8));
      break;
    }
    case HMF_VT_I4:
    case HMF_VT_UI4:
    case HMF_VT_R4:
      ok = HMFReadU32(s, value.ulVal);
      break;
    case HMF_VT_R8: {
      unsigned char b[8];
      ok = HMFReadExact(s, b, 8);
      MacSwap(b, 8);
      std::memcpy(&value.dblVal, b, 8);
      break;
    }
    case HMF_VT_STR: {
      char* narrow = nullptr;
      ok = ReadAllocStrFromStream(s, &narrow);
      // Frees the narrow text on each way out of this case, including the break after a failed
      // allocation.
      std::unique_ptr<char[]> hold(narrow);
      // Narrow text always comes back as 16-bit text. The kind is set before the pointer so that a
      // clear after a failure frees the right member; an empty text leaves it null.
      value.vt = HMF_VT_WSTR;
      if (ok && narrow != nullptr) {
        std::wstring wide;
        PDUTF16String::str2wstr(narrow, wide, 0);
        value.pwszVal = new (std::nothrow) uint16_t[wide.size() + 1];
        if (value.pwszVal == nullptr) {
          ok = false;
          break;
        }
        for (size_t i = 0; i < wide.size(); ++i) value.pwszVal[i] = static_cast<uint16_t>(wide[i]);
        value.pwszVal[wide.size()] = 0;
      }
      break;
    }
    case HMF_VT_VDDATA:
      ok = ReadVdDataFromStream(s, &value.vdVal);
      break;
    case HMF_VT_WSTR:
      ok = ReadAllocStrFromStream(s, &value.pwszVal);
      break;
  }
  if (!ok) {
    // Safe to call after a partial read, because the readers hand over memory only on success.
    HMFVariantClear(&value);
    return false;
  }
  *v = value;
  // The plain assignment moved any text or bytes to `v`, so the local must not be cleared on this
  // path.
  return true;
}
