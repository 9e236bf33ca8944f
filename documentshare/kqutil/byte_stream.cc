#include "documentshare/include/hmf/kq/byte_stream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "outside/playercontract/trace_front.h"

namespace {

constexpr int kErrorLevel = 8;
constexpr char kTraceModule[] = "Mac";
constexpr char kGrowError[] = "Allocate stream buffer error. System run out of memory.";
constexpr char kFullError[] = "Stream buffer runs out of memory.";
constexpr size_t kSafeCopyLimit = 0x10000000;

void TraceError(const char* message) {
  TndtraStream text(kErrorLevel);
  text.writestring(message);
  TNDTRACERAW(kErrorLevel, kTraceModule, nullptr, text.c_str());
}

// Checks that report nothing: the text goes to the debug output, which
// discards it, and only when a trace level asks for it.
void ReportCheck(int line) {
  if (GetTraceLevel() == 0) return;
  char buffer[512] = {};
  CTextStream text(buffer, sizeof(buffer));
  text << "Assert -- " << " at file " << __FILE__ << ", line " << line << "\n";
  OutputDebugString(kErrorLevel, text.c_str());
}

bool CopyBytes(void* dest, const void* src, size_t n) {
  if (n == 0) return true;
  if (n < kSafeCopyLimit) return memmove_s(dest, n, src, n) == 0;
  std::memmove(dest, src, n);
  return true;
}

}  // namespace

CByteStream::CByteStream(uint32_t growBy) : m_growBy(growBy), m_owns(true), m_bounded(true) {
  if (growBy == 0) ReportCheck(__LINE__);
}

CByteStream::CByteStream(unsigned char* data, uint32_t size)
    : m_data(data), m_capacity(size > 0x7FFFFFFFu ? 0x7FFFFFFFu : size), m_bounded(true) {
  if (data == nullptr) ReportCheck(__LINE__);
}

CByteStream::CByteStream(unsigned char* data) : m_data(data) {}

CByteStream::~CByteStream() { Close(); }

void CByteStream::Close() {
  if (m_owns && m_data != nullptr) Free(m_data);
  m_data = nullptr;
  m_position = 0;
  m_length = 0;
  m_capacity = 0;
  m_readFailed = false;
  // The growth step stays, so a growable stream can allocate again.
}

void CByteStream::Reset(unsigned char* data) {
  m_data = data;
  m_position = 0;
  m_readFailed = false;
}

void* CByteStream::Alloc(size_t size) { return std::malloc(size); }

void CByteStream::Free(void* p) { std::free(p); }

void* CByteStream::Realloc(void*, size_t) { return nullptr; }

void* CByteStream::Memcpy(void* dest, const void* src, size_t n) {
  if (dest == nullptr || src == nullptr) {
    ReportCheck(__LINE__);
    return dest;
  }
  CopyBytes(dest, src, n);
  return dest;
}

int32_t CByteStream::Seek(int32_t pos) {
  const int32_t previous = m_position;
  m_position = pos;
  return previous;
}

int32_t CByteStream::Skip(int32_t n) {
  m_position = static_cast<int32_t>(static_cast<uint32_t>(m_position) + static_cast<uint32_t>(n));
  return n;
}

bool CByteStream::Grow(uint32_t needed) {
  if (m_capacity >= needed) return true;
  if (m_growBy == 0 || m_data != nullptr) {
    ReportCheck(__LINE__);
    return false;
  }
  const uint64_t missing = uint64_t(needed) - m_capacity;
  const uint64_t steps = (missing + m_growBy - 1) / m_growBy;
  const uint64_t capacity = m_capacity + steps * m_growBy;
  if (capacity > 0x7FFFFFFFu) return false;
  // Zero-filled, so that skipped-over bytes never read as old heap contents.
  void* data = std::calloc(1, static_cast<size_t>(capacity));
  if (data == nullptr) {
    ReportCheck(__LINE__);
    return false;
  }
  m_data = static_cast<unsigned char*>(data);
  m_capacity = static_cast<uint32_t>(capacity);
  return true;
}

bool CByteStream::Room(uint64_t n) {
  const int64_t end = int64_t(m_position) + int64_t(n);
  if (m_position < 0 || end > 0x7FFFFFFF) {
    TraceError(kFullError);
    return false;
  }
  if (m_growBy != 0 && uint64_t(end) > m_capacity && !Grow(static_cast<uint32_t>(end))) {
    TraceError(kGrowError);
    return false;
  }
  if (m_bounded && uint64_t(end) > m_capacity) {
    TraceError(kFullError);
    return false;
  }
  return m_data != nullptr;
}

void CByteStream::Put(const void* src, uint32_t n) {
  if (!CopyBytes(m_data + m_position, src, n)) return;
  m_position += static_cast<int32_t>(n);
  if (m_position > m_length) m_length = m_position;
}

void CByteStream::Write(const void* src, uint32_t n) {
  if (n == 0) return;
  if (src == nullptr) {
    ReportCheck(__LINE__);
    return;
  }
  if (Room(n)) Put(src, n);
}

int64_t CByteStream::ReadEnd() const {
  if (!m_bounded) return -1;
  return m_growBy != 0 ? int64_t(m_length) : int64_t(m_capacity);
}

bool CByteStream::CanRead(uint32_t n) {
  const int64_t end = ReadEnd();
  if (m_data == nullptr || m_position < 0 ||
      (end >= 0 && int64_t(m_position) + int64_t(n) > end)) {
    m_readFailed = true;
    return false;
  }
  return true;
}

void* CByteStream::Read(void* dest, uint32_t n) {
  if (n == 0) return nullptr;
  if (dest == nullptr) {
    ReportCheck(__LINE__);
    return nullptr;
  }
  if (!CanRead(n) || !CopyBytes(dest, m_data + m_position, n)) return nullptr;
  m_position = static_cast<int32_t>(static_cast<uint32_t>(m_position) + n);
  return dest;
}

namespace {

template <class T, class U>
T FromBits(U bits) {
  T v;
  std::memcpy(&v, &bits, sizeof(v));
  return v;
}

template <class U, class T>
U ToBits(T v) {
  U bits;
  std::memcpy(&bits, &v, sizeof(bits));
  return bits;
}

}  // namespace

CByteStream& CByteStream::operator<<(unsigned char v) {
  Write(&v, 1);
  return *this;
}

CByteStream& CByteStream::operator<<(char v) {
  Write(&v, 1);
  return *this;
}

CByteStream& CByteStream::operator<<(int16_t v) { return *this << static_cast<uint16_t>(v); }

CByteStream& CByteStream::operator<<(uint16_t v) {
  unsigned char b[2];
  WriteUShort(b, 0, v);
  Write(b, 2);
  return *this;
}

CByteStream& CByteStream::operator<<(int32_t v) { return *this << static_cast<uint32_t>(v); }

CByteStream& CByteStream::operator<<(uint32_t v) {
  unsigned char b[4];
  WriteUInt(b, 0, v);
  Write(b, 4);
  return *this;
}

CByteStream& CByteStream::operator<<(float v) { return *this << ToBits<uint32_t>(v); }

CByteStream& CByteStream::operator<<(double v) {
  unsigned char b[8];
  WriteDouble(b, 0, v);
  Write(b, 8);
  return *this;
}

CByteStream& CByteStream::operator>>(unsigned char& v) {
  if (CanRead(1)) {
    v = m_data[m_position];
    ++m_position;
  }
  return *this;
}

CByteStream& CByteStream::operator>>(char& v) {
  unsigned char c = 0;
  const int32_t before = m_position;
  *this >> c;
  if (m_position != before) v = static_cast<char>(c);
  return *this;
}

CByteStream& CByteStream::operator>>(int16_t& v) {
  unsigned char b[2];
  if (Read(b, 2) != nullptr) v = ReadShort(b, 0);
  return *this;
}

CByteStream& CByteStream::operator>>(uint16_t& v) {
  unsigned char b[2];
  if (Read(b, 2) != nullptr) v = ReadUShort(b, 0);
  return *this;
}

CByteStream& CByteStream::operator>>(int32_t& v) {
  unsigned char b[4];
  if (Read(b, 4) != nullptr) v = ReadInt(b, 0);
  return *this;
}

CByteStream& CByteStream::operator>>(uint32_t& v) {
  unsigned char b[4];
  if (Read(b, 4) != nullptr) v = ReadUInt(b, 0);
  return *this;
}

CByteStream& CByteStream::operator>>(float& v) {
  unsigned char b[4];
  if (Read(b, 4) != nullptr) v = ReadFloat(b, 0);
  return *this;
}

CByteStream& CByteStream::operator>>(double& v) {
  unsigned char b[8];
  if (Read(b, 8) != nullptr) v = ReadDouble(b, 0);
  return *this;
}

void CByteStream::WriteString(const char* s) {
  if (s == nullptr) {
    *this << uint32_t(0);
    return;
  }
  const size_t n = std::strlen(s) + 1;
  if (n > 0x7FFFFFFFu) {
    TraceError(kFullError);
    return;
  }
  // Length and bytes go in together or not at all.
  if (!Room(4 + uint64_t(n))) return;
  unsigned char b[4];
  WriteUInt(b, 0, static_cast<uint32_t>(n));
  Put(b, 4);
  Put(s, static_cast<uint32_t>(n));
}

char* CByteStream::ReadString() {
  const int32_t start = m_position;
  uint32_t n = 0;
  unsigned char b[4];
  if (Read(b, 4) == nullptr) return nullptr;
  n = ReadUInt(b, 0);
  if (n == 0) return nullptr;
  if (!CanRead(n)) {
    m_position = start;
    return nullptr;
  }
  // One byte more than the record says, so the copy is always terminated.
  char* s = static_cast<char*>(Alloc(size_t(n) + 1));
  if (s == nullptr) {
    ReportCheck(__LINE__);
    m_position = static_cast<int32_t>(static_cast<uint32_t>(m_position) + n);
    return nullptr;
  }
  CopyBytes(s, m_data + m_position, n);
  s[n] = 0;
  m_position = static_cast<int32_t>(static_cast<uint32_t>(m_position) + n);
  return s;
}

unsigned char CByteStream::ReadUChar(const unsigned char* buf, size_t pos) { return buf[pos]; }

char CByteStream::ReadChar(const unsigned char* buf, size_t pos) {
  return static_cast<char>(buf[pos]);
}

uint16_t CByteStream::ReadUShort(const unsigned char* buf, size_t pos) {
  return ZU::PRIVATE::CHiNetByte<2>::read(buf + pos);
}

int16_t CByteStream::ReadShort(const unsigned char* buf, size_t pos) {
  return static_cast<int16_t>(ReadUShort(buf, pos));
}

uint32_t CByteStream::ReadUInt(const unsigned char* buf, size_t pos) {
  return ZU::PRIVATE::CHiNetByte<4>::read(buf + pos);
}

int32_t CByteStream::ReadInt(const unsigned char* buf, size_t pos) {
  return static_cast<int32_t>(ReadUInt(buf, pos));
}

uint32_t CByteStream::ReadULong(const unsigned char* buf, size_t pos) { return ReadUInt(buf, pos); }

int32_t CByteStream::ReadLong(const unsigned char* buf, size_t pos) { return ReadInt(buf, pos); }

float CByteStream::ReadFloat(const unsigned char* buf, size_t pos) {
  return FromBits<float>(ReadUInt(buf, pos));
}

double CByteStream::ReadDouble(const unsigned char* buf, size_t pos) {
  return FromBits<double>(ZU::PRIVATE::CHiNetByte<8>::read(buf + pos));
}

int CByteStream::WriteUChar(unsigned char* buf, size_t pos, unsigned char v) {
  buf[pos] = v;
  return 1;
}

int CByteStream::WriteChar(unsigned char* buf, size_t pos, char v) {
  buf[pos] = static_cast<unsigned char>(v);
  return 1;
}

int CByteStream::WriteUShort(unsigned char* buf, size_t pos, uint16_t v) {
  ZU::PRIVATE::CHiNetByte<2>::write(buf + pos, v);
  return 2;
}

int CByteStream::WriteShort(unsigned char* buf, size_t pos, int16_t v) {
  return WriteUShort(buf, pos, static_cast<uint16_t>(v));
}

int CByteStream::WriteUInt(unsigned char* buf, size_t pos, uint32_t v) {
  ZU::PRIVATE::CHiNetByte<4>::write(buf + pos, v);
  return 4;
}

int CByteStream::WriteInt(unsigned char* buf, size_t pos, int32_t v) {
  return WriteUInt(buf, pos, static_cast<uint32_t>(v));
}

int CByteStream::WriteULong(unsigned char* buf, size_t pos, uint32_t v) {
  return WriteUInt(buf, pos, v);
}

int CByteStream::WriteLong(unsigned char* buf, size_t pos, int32_t v) {
  return WriteInt(buf, pos, v);
}

int CByteStream::WriteFloat(unsigned char* buf, size_t pos, float v) {
  return WriteUInt(buf, pos, ToBits<uint32_t>(v));
}

int CByteStream::WriteDouble(unsigned char* buf, size_t pos, double v) {
  ZU::PRIVATE::CHiNetByte<8>::write(buf + pos, ToBits<uint64_t>(v));
  return 8;
}

void CByteStream::Swap(unsigned char* p, size_t n) {
  if (p == nullptr) return;
  for (size_t i = 0, j = n; i + 1 < j; ++i, --j) {
    const unsigned char t = p[i];
    p[i] = p[j - 1];
    p[j - 1] = t;
  }
}

CTextStream::CTextStream(char* buffer, uint32_t capacity) : m_buffer(buffer), m_capacity(capacity) {
  if (m_buffer != nullptr && m_capacity > 0) std::memset(m_buffer, 0, m_capacity);
}

CTextStream& CTextStream::Advance(const char* text) {
  if (text == nullptr || m_buffer == nullptr) return *this;
  while (*text != 0 && m_length + 1 < m_capacity) m_buffer[m_length++] = *text++;
  return *this;
}

CTextStream& CTextStream::operator<<(int v) {
  char number[16];
  std::snprintf(number, sizeof(number), m_hex ? "%x" : "%d", v);
  m_hex = false;
  return Advance(number);
}

TndtraStream& TndtraStream::writestring(const char* text) {
  if (text == nullptr || m_count > 2047) return *this;
  while (*text != 0 && m_count < 2047) m_text[m_count++] = *text++;
  m_text[m_count] = 0;
  return *this;
}
