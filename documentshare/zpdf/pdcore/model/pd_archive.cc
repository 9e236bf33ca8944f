#include "documentshare/include/hmf/kq/pd_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"

const tagPDColor g_clrDefaultColorTable[16] = {
    {0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},   {0, 255, 0},
    {0, 0, 255},   {255, 255, 0},   {255, 0, 255},   {0, 255, 255},   {128, 0, 0},   {0, 128, 0},
    {0, 0, 128},   {128, 128, 0},   {128, 0, 128},   {0, 128, 128},
};

// ---- CPDArchive -----------------------------------------------------------

bool CPDArchive::IsLittleEndian() {
  const uint16_t probe = 0x55AA;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 0xAA;
}

int CPDArchive::Swap(void* data, int size) {
  if (data == nullptr || size <= 1 || IsLittleEndian()) return size;
  auto* b = static_cast<unsigned char*>(data);
  std::reverse(b, b + size);
  return size;
}

long CPDArchive::Write(const unsigned char*, unsigned long) { return 0; }
long CPDArchive::Read(unsigned char*, unsigned long) { return 0; }
long CPDArchive::Seek(CPDSeekType, long) { return 0; }
long CPDArchive::Tell() { return 0; }
long CPDArchive::GetArchiveSize() { return 0; }

long CPDArchive::GetReadableSizeSlow() {
  const long pos = Tell();
  long end = GetArchiveSize();
  if (m_lReadLimit >= 0 && m_lReadLimit < end) end = m_lReadLimit;
  return pos < 0 || end <= pos ? 0 : end - pos;
}

bool CPDArchive::ReadExactSlow(void* data, unsigned long length) {
  if (length == 0) return true;
  const long got = Read(static_cast<unsigned char*>(data), length);
  if (got == static_cast<long>(length)) return true;
  // All or nothing: step back over a partial read.
  if (got > 0) Seek(PDSeekCurrent, -got);
  m_bReadError = true;
  return false;
}

CPDArchive& CPDArchive::operator>>(unsigned long& v) {
  uint32_t t;
  if (ReadExact(&t, 4)) {
    if constexpr (std::endian::native == std::endian::big) Swap(&t, 4);
    v = t;
  }
  return *this;
}

CPDArchive& CPDArchive::operator>>(long& v) {
  int32_t t;
  if (ReadExact(&t, 4)) {
    if constexpr (std::endian::native == std::endian::big) Swap(&t, 4);
    v = t;
  }
  return *this;
}

int CPDArchive::SearchDefaultClrTable(const tagPDColor& c) {
  for (int i = 0; i < 16; ++i) {
    const tagPDColor& e = g_clrDefaultColorTable[i];
    if (e.red == c.red && e.green == c.green && e.blue == c.blue) return i;
  }
  return 127;
}

unsigned char CPDArchive::WriteBackandForeColor(tagPDColor& back, tagPDColor& fore,
                                                unsigned char flags) {
  const int b = SearchDefaultClrTable(back);
  const int f = SearchDefaultClrTable(fore);
  flags &= static_cast<unsigned char>(~0x60);
  auto rgb = [this](const tagPDColor& c) { *this << c.red << c.green << c.blue; };
  if (b != 127 && f != 127) {
    *this << static_cast<unsigned char>(b | (f << 4));
    flags |= 0x60;
  } else if (b != 127) {
    *this << static_cast<unsigned char>(b);
    rgb(fore);
    flags |= 0x20;
  } else if (f != 127) {
    rgb(back);
    *this << static_cast<unsigned char>(f);
    flags |= 0x40;
  } else {
    rgb(back);
    rgb(fore);
  }
  return flags;
}

int CPDArchive::ReadBackandForeColor(tagPDColor& back, tagPDColor& fore, unsigned char flags) {
  auto rgb = [this](tagPDColor& c) { *this >> c.red >> c.green >> c.blue; };
  unsigned char index = 0;
  switch (flags & 0x60) {
    case 0x60:
      if (ReadExact(&index, 1)) {
        back = g_clrDefaultColorTable[index & 0x0F];
        fore = g_clrDefaultColorTable[index >> 4];
      }
      return 1;
    case 0x20:
      if (ReadExact(&index, 1)) back = g_clrDefaultColorTable[index & 0x0F];
      rgb(fore);
      return 4;
    case 0x40:
      rgb(back);
      if (ReadExact(&index, 1)) fore = g_clrDefaultColorTable[index & 0x0F];
      return 4;
    default:
      rgb(back);
      rgb(fore);
      return 6;
  }
}

// ---- variant record -------------------------------------------------------

namespace {

// Inline layout of the fixed-size kinds: the stored fields in order, at
// their natural alignment inside the value area.
struct TimeValue {
  unsigned char b[5];
  int16_t v;
};

template <class T>
T Field(const tagPDVariantEx& v, size_t index) {
  T t;
  std::memcpy(&t, reinterpret_cast<const unsigned char*>(v.words) + index * sizeof(T), sizeof t);
  return t;
}

template <class T>
void SetField(tagPDVariantEx& v, size_t index, T t) {
  std::memcpy(reinterpret_cast<unsigned char*>(v.words) + index * sizeof(T), &t, sizeof t);
}

// Element type and count of the fixed-size multi-value kinds.
template <class F>
bool ForFixedKind(int32_t kind, F&& f) {
  switch (kind) {
    case 13: case 18: case 24: f(int32_t{}, 2); return true;
    case 14: f(uint32_t{}, 2); return true;
    case 15: f(uint8_t{}, 3); return true;
    case 16: f(uint8_t{}, 4); return true;
    case 17: case 23: f(int16_t{}, 2); return true;
    case 19: case 25: f(float{}, 2); return true;
    case 20: f(int16_t{}, 4); return true;
    case 21: f(int32_t{}, 4); return true;
    case 22: f(float{}, 4); return true;
    default: return false;
  }
}

}  // namespace

CPDArchive& CPDArchive::operator<<(tagPDVariantEx& v) {
  *this << static_cast<int>(v.type);
  switch (v.type) {
    case 1: case 3: return *this << v.u8;
    case 2: return *this << static_cast<char>(v.i8);
    case 4: return *this << v.i16;
    case 5: return *this << v.u16;
    case 6: return *this << v.i32;
    case 7: return *this << v.u32;
    case 8: return *this << v.f;
    case 9: return *this << v.d;
    case 10:
      if (v.strA.chars == nullptr) v.strA.length = 0;
      *this << static_cast<int>(v.strA.length);
      return PutRaw(v.strA.chars, v.strA.length);
    case 11:
      if (v.data.bytes == nullptr) v.data.size = 0;
      *this << static_cast<unsigned int>(v.data.size);
      return PutRaw(v.data.bytes, v.data.size);
    case 12:
      if (v.strW.units == nullptr) v.strW.length = 0;
      *this << static_cast<int>(v.strW.length);
      for (uint32_t i = 0; i < v.strW.length; ++i) *this << v.strW.units[i];
      return *this;
    case 26: {
      TimeValue t;
      std::memcpy(&t, v.words, sizeof t);
      PutRaw(t.b, 5);
      return *this << t.v;
    }
    case -1:
      if (v.block.bytes == nullptr) v.block.size = 0;
      *this << static_cast<short>(v.block.w1) << static_cast<int>(v.block.size);
      return PutRaw(v.block.bytes, v.block.size);
    default:
      ForFixedKind(v.type, [&](auto zero, size_t n) {
        for (size_t i = 0; i < n; ++i) *this << Field<decltype(zero)>(v, i);
      });
      return *this;
  }
}

bool CPDArchive::ReadVariantBlock(long count, unsigned long unit, unsigned long extra,
                                  void*& block) {
  block = nullptr;
  if (count == 0) return true;
  // A count the archive cannot hold is refused before anything is allocated.
  const long readable = GetReadableSize();
  if (count < 0 || static_cast<unsigned long>(count) > static_cast<unsigned long>(readable) / unit) {
    m_bReadError = true;
    return false;
  }
  const unsigned long bytes = static_cast<unsigned long>(count) * unit;
  auto* p = static_cast<unsigned char*>(PDAllocMem(bytes + extra));
  if (p == nullptr) {
    Seek(PDSeekCurrent, static_cast<long>(bytes));  // stay in step
    return true;
  }
  if (!ReadExact(p, bytes)) {
    PDFreeMem(p);
    return false;
  }
  if (unit == 2 && std::endian::native == std::endian::big) {
    for (unsigned long i = 0; i < bytes; i += 2) Swap(p + i, 2);
  }
  std::memset(p + bytes, 0, extra);
  block = p;
  return true;
}

CPDArchive& CPDArchive::operator>>(tagPDVariantEx& v) {
  int32_t kind;
  if (!ReadExact(&kind, 4)) return *this;  // the variant stays as it was
  if constexpr (std::endian::native == std::endian::big) Swap(&kind, 4);
  // Reading replaces the variant: a block it held is freed first.
  PDVariantClear(&v);
  v.type = kind;
  switch (kind) {
    case 1: case 3: return *this >> v.u8;
    case 2: {
      char c = 0;
      *this >> c;
      v.i8 = static_cast<int8_t>(c);
      return *this;
    }
    case 4: return *this >> v.i16;
    case 5: return *this >> v.u16;
    case 6: return *this >> v.i32;
    case 7: return *this >> v.u32;
    case 8: return *this >> v.f;
    case 9: return *this >> v.d;
    case 10: case 11: case 12: case -1: {
      int16_t w1 = 0;
      if (kind == -1 && !ReadExact(&w1, 2)) return *this;
      int32_t count = 0;
      if (!ReadExact(&count, 4)) return *this;
      if constexpr (std::endian::native == std::endian::big) {
        Swap(&w1, 2);
        Swap(&count, 4);
      }
      const unsigned long unit = kind == 12 ? 2 : 1;
      const unsigned long extra = kind == 10 ? 1 : kind == 12 ? 2 : 0;
      // Kind 11's count is unsigned; one of 2^31 or more cannot be there anyway.
      void* block = nullptr;
      if (!ReadVariantBlock(count, unit, extra, block)) return *this;
      const uint32_t n = block != nullptr ? static_cast<uint32_t>(count) : 0;
      if (kind == 10) {
        v.strA.length = n;
        v.strA.chars = static_cast<char*>(block);
      } else if (kind == 11) {
        v.data.size = n;
        v.data.bytes = static_cast<unsigned char*>(block);
      } else if (kind == 12) {
        v.strW.length = n;
        v.strW.units = static_cast<uint16_t*>(block);
      } else {
        v.block.w1 = static_cast<uint32_t>(static_cast<int32_t>(w1));
        v.block.size = n;
        v.block.bytes = block;
      }
      return *this;
    }
    case 26: {
      TimeValue t{};
      ReadExact(t.b, 5);
      *this >> t.v;
      std::memcpy(v.words, &t, sizeof t);
      return *this;
    }
    default:
      ForFixedKind(kind, [&](auto zero, size_t n) {
        using T = decltype(zero);
        for (size_t i = 0; i < n; ++i) {
          T t{};
          *this >> t;
          SetField<T>(v, i, t);
        }
      });
      return *this;
  }
}

// ---- CPDMemArchive --------------------------------------------------------

CPDMemArchive::CPDMemArchive() : CPDArchive(1), m_oBuffer(256) { SyncData(); }

CPDMemArchive::CPDMemArchive(unsigned char* buffer, unsigned long length, unsigned char owns)
    : CPDMemArchive() {
  Attach(buffer, length, owns);
}

CPDMemArchive::~CPDMemArchive() { ReleaseAttached(); }

void CPDMemArchive::ReleaseAttached() {
  if (m_bOwnsAttached) delete[] m_pAttached;
  m_pAttached = nullptr;
  m_nAttachedLen = 0;
  m_bOwnsAttached = 0;
  m_bAttached = 0;
  SyncData();
}

bool CPDMemArchive::Attach(unsigned char* buffer, unsigned long length, unsigned char owns) {
  if (length > static_cast<unsigned long>(INT32_MAX)) return false;
  if (buffer == nullptr) length = 0;
  if (buffer != m_pAttached) ReleaseAttached();
  m_pAttached = buffer;
  m_nAttachedLen = static_cast<uint32_t>(length);
  m_bOwnsAttached = owns ? 1 : 0;
  m_bAttached = 1;
  m_nMemPos = 0;
  m_nMemSize = static_cast<int32_t>(length);
  SyncData();
  return true;
}

unsigned char* CPDMemArchive::Detach(unsigned long& size) {
  size = 0;
  unsigned char* out = nullptr;
  if (m_bAttached) {
    if (m_pAttached == nullptr) return nullptr;
    if (!m_bOwnsAttached) {
      // A borrowed buffer is copied out; the archive keeps it.
      out = static_cast<unsigned char*>(PDAllocMem(m_nAttachedLen));
      if (out == nullptr) return nullptr;
      std::memcpy(out, m_pAttached, m_nAttachedLen);
      size = static_cast<unsigned long>(m_nMemSize);
      return out;
    }
    out = m_pAttached;
    m_pAttached = nullptr;
    m_nAttachedLen = 0;
    m_bOwnsAttached = 0;
    m_bAttached = 0;
  } else {
    out = m_oBuffer.Detach();
  }
  size = static_cast<unsigned long>(m_nMemSize);
  m_nMemPos = 0;
  m_nMemSize = 0;
  SyncData();
  return out;
}

bool CPDMemArchive::Reserve(unsigned long size) {
  if (size > static_cast<unsigned long>(INT32_MAX)) return false;
  if (m_bAttached) {
    if (m_nAttachedLen >= size) return true;
    // Outgrown: move to own storage of exactly the size needed.
    if (!m_oBuffer.SetSize(size)) return false;
    if (m_nAttachedLen > 0) std::memcpy(m_oBuffer.GetHead(), m_pAttached, m_nAttachedLen);
    ReleaseAttached();
    return true;
  }
  if (m_oBuffer.GetSize() >= size) return true;
  // Whole growth steps, and at least twice the storage there is: an archive
  // written a field at a time is copied a few times, not once per step.
  const uint64_t step = kGrowStep;
  const uint64_t wanted = std::max<uint64_t>(size, uint64_t{m_oBuffer.GetSize()} * 2);
  uint64_t rounded = (wanted + step - 1) / step * step;
  if (rounded > static_cast<uint64_t>(INT32_MAX)) rounded = (uint64_t{size} + step - 1) / step * step;
  if (rounded > static_cast<uint64_t>(INT32_MAX)) return false;
  const bool ok = m_oBuffer.SetSize(static_cast<unsigned long>(rounded));
  SyncData();
  return ok;
}

long CPDMemArchive::Write(const unsigned char* data, unsigned long length) {
  if (data == nullptr || length == 0 || length > static_cast<unsigned long>(INT32_MAX)) return 0;
  const unsigned long end = static_cast<unsigned long>(m_nMemPos) + length;
  if (end > static_cast<unsigned long>(INT32_MAX)) return 0;
  if (!Reserve(end)) return 0;
  std::memmove(GetBuffer() + m_nMemPos, data, length);
  m_nMemPos = static_cast<int32_t>(end);
  if (m_nMemPos > m_nMemSize) {
    m_nMemSize = m_nMemPos;
    UpdateReadEnd();
  }
  return static_cast<long>(length);
}

long CPDMemArchive::Read(unsigned char* data, unsigned long length) {
  if (data == nullptr || length == 0) return 0;
  const unsigned long avail = static_cast<unsigned long>(m_nMemSize - m_nMemPos);
  unsigned long n = length < avail ? length : avail;
  n = ClampToLimit(m_nMemPos, n);
  if (n == 0) return 0;
  std::memcpy(data, GetBuffer() + m_nMemPos, n);
  m_nMemPos += static_cast<int32_t>(n);
  return static_cast<long>(n);
}

long CPDMemArchive::Seek(CPDSeekType origin, long offset) {
  int64_t pos;
  switch (origin) {
    case PDSeekBegin: pos = offset; break;
    case PDSeekCurrent: pos = static_cast<int64_t>(m_nMemPos) + offset; break;
    case PDSeekEnd: pos = static_cast<int64_t>(m_nMemSize) + offset; break;
    default: pos = m_nMemPos; break;
  }
  pos = std::clamp<int64_t>(pos, 0, m_nMemSize);
  m_nMemPos = static_cast<int32_t>(pos);
  return m_nMemPos;
}

// ---- CPDFileArchive -------------------------------------------------------

bool CPDFileArchive::OpenFile(const wchar_t* path, unsigned long openMode, unsigned char shareMode) {
  if (path == nullptr) return false;
  const mode_t perm = shareMode == 1 ? 0400 : shareMode == 2 ? 0200 : 0600;
  int flags = O_RDWR | O_CREAT;
  switch (openMode) {
    case 3:
      if (shareMode == 1) flags = O_RDONLY;
      break;
    case 5:
      flags = O_RDWR | O_TRUNC;
      break;
    default:
      break;
  }
  if (m_fd >= 0) return false;
  const std::string utf8 = PDUTF16String(path).toUTF8();
  if (utf8.empty()) return false;
  m_fd = ::open(utf8.c_str(), flags | O_CLOEXEC, perm);
  return m_fd >= 0;
}

void CPDFileArchive::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_pos = 0;
  m_size = -1;
  m_bufferLength = 0;
}

long CPDFileArchive::Write(const unsigned char* data, unsigned long length) {
  if (m_fd < 0 || data == nullptr || length > static_cast<unsigned long>(INT32_MAX)) return -1;
  if (length == 0) return 0;
  // The buffer may hold the bytes being replaced.
  m_bufferLength = 0;
  // pwrite() may take less than asked; finish the job or report the failure.
  unsigned long done = 0;
  while (done < length) {
    const ssize_t n = ::pwrite(m_fd, data + done, length - done, static_cast<off_t>(m_pos));
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<long>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<unsigned long>(n);
    m_pos += n;
    if (m_size >= 0 && m_pos > m_size) m_size = m_pos;
  }
  return static_cast<long>(done);
}

long CPDFileArchive::Read(unsigned char* data, unsigned long length) {
  if (m_fd < 0 || data == nullptr || length > static_cast<unsigned long>(INT32_MAX)) return -1;
  if (GetReadLimit() >= 0) length = ClampToLimit(static_cast<long>(m_pos), length);
  unsigned long done = 0;
  while (done < length) {
    if (m_bufferLength > 0 && m_pos >= m_bufferStart &&
        m_pos < m_bufferStart + static_cast<int64_t>(m_bufferLength)) {
      const auto at = static_cast<unsigned long>(m_pos - m_bufferStart);
      const unsigned long n = std::min(length - done, m_bufferLength - at);
      std::memcpy(data + done, m_buffer.get() + at, n);
      done += n;
      m_pos += static_cast<int64_t>(n);
      continue;
    }
    // A read the buffer could not hold anyway goes straight to the caller.
    if (length - done < kBufferSize && m_buffer == nullptr) {
      m_buffer.reset(new (std::nothrow) unsigned char[kBufferSize]);
    }
    const bool direct = length - done >= kBufferSize || m_buffer == nullptr;
    const ssize_t n = direct ? ::pread(m_fd, data + done, length - done, static_cast<off_t>(m_pos))
                             : ::pread(m_fd, m_buffer.get(), kBufferSize, static_cast<off_t>(m_pos));
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<long>(done) : -1;
    }
    if (n == 0) break;
    if (direct) {
      done += static_cast<unsigned long>(n);
      m_pos += n;
    } else {
      m_bufferStart = m_pos;
      m_bufferLength = static_cast<unsigned long>(n);
    }
  }
  return static_cast<long>(done);
}

long CPDFileArchive::Seek(CPDSeekType origin, long offset) {
  if (m_fd < 0) return -1;
  int64_t base;
  switch (origin) {
    case PDSeekBegin: base = 0; break;
    case PDSeekCurrent: base = m_pos; break;
    case PDSeekEnd: {
      const long size = GetArchiveSize();
      if (size < 0) return -1;
      base = size;
      break;
    }
    default: return 0;
  }
  const int64_t pos = base + offset;
  // Positions are 32-bit in every format that stores them; a position
  // before the start is refused and the archive stays where it was.
  if (pos < 0 || pos > INT32_MAX) return -1;
  m_pos = pos;
  return static_cast<long>(pos);
}

long CPDFileArchive::Tell() { return m_fd >= 0 ? static_cast<long>(m_pos) : -1; }

long CPDFileArchive::GetArchiveSize() {
  if (m_fd < 0) return -1;
  if (m_size < 0) {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return -1;
    m_size = st.st_size;
  }
  return m_size > INT32_MAX ? -1 : static_cast<long>(m_size);
}
