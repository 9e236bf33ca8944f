/*
 * Moves numbers and bytes in and out of archives. The stream operators turn a value into four
 * low-order-first bytes and back through the archive's Write and Read, which CPDFileArchive
 * carries out on a POSIX descriptor. OpenFile has to succeed first: while m_fd is negative,
 * transfers return -1 and the size is 0. mac_wtoi stands apart and parses decimal text.
 */
#include "documentshare/include/hmf/kq/pd_doc_standins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"

CPDArchive& CPDArchive::operator<<(unsigned long value) {
  // Only the low 32 bits are stored, so the layout is the same where long has 64 bits: 0x01020304
  // becomes 04 03 02 01.
  const uint32_t v = static_cast<uint32_t>(value);
  const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v >> 16),
                                  static_cast<unsigned char>(v >> 24)};
  Write(bytes, sizeof bytes);
  return *this;
}

CPDArchive& CPDArchive::operator>>(unsigned long& value) {
  unsigned char b[4] = {};
  // A short read gives 0, never a half-built number.
  if (Read(b, sizeof b) != static_cast<long>(sizeof b)) {
    value = 0;
    return *this;
  }
  value = static_cast<unsigned long>(b[0]) | static_cast<unsigned long>(b[1]) << 8 |
          static_cast<unsigned long>(b[2]) << 16 | static_cast<unsigned long>(b[3]) << 24;
  return *this;
}

bool CPDFileArchive::OpenFile(const wchar_t* path, int access, int sharing) {
  // An archive that is already open is refused, as a second open would lose the first descriptor.
  if (path == nullptr || m_fd >= 0) return false;
  const std::string name = PDUTF16String(path).toUTF8();
  if (name.empty()) return false;
  int flags = O_RDONLY;
  // Access 3 with sharing 1 only reads; otherwise 2 and 3 create a missing file and keep the
  // content of an existing one, while 5 empties it.
  if (access == 2 || access == 3) flags = (access == 3 && sharing == 1) ? O_RDONLY : O_RDWR | O_CREAT;
  if (access == 5) flags = O_RDWR | O_CREAT | O_TRUNC;
  const mode_t mode = sharing == 1 ? 0400 : sharing == 2 ? 0200 : 0600;
  do {
    m_fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
  } while (m_fd < 0 && errno == EINTR);
  return m_fd >= 0;
}

// Goes on after partial writes. If 60 of 100 bytes are out when an error comes, it returns 60, so
// callers must compare the result with length.
long CPDFileArchive::Write(const unsigned char* data, unsigned long length) {
  if (m_fd < 0 || (data == nullptr && length > 0)) return -1;
  const unsigned char* p = data;
  unsigned long done = 0;
  while (done < length) {
    const ssize_t n = ::write(m_fd, p + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? static_cast<long>(done) : -1;
    done += static_cast<unsigned long>(n);
  }
  return static_cast<long>(done);
}

long CPDFileArchive::Read(unsigned char* data, unsigned long length) {
  if (m_fd < 0 || (data == nullptr && length > 0)) return -1;
  unsigned char* p = data;
  unsigned long done = 0;
  while (done < length) {
    const ssize_t n = ::read(m_fd, p + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<long>(done) : -1;
    // End of file is no error: the bytes read so far are returned, possibly 0.
    if (n == 0) break;
    done += static_cast<unsigned long>(n);
  }
  return static_cast<long>(done);
}

long CPDFileArchive::GetArchiveSize() {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size < 0) return 0;
  return static_cast<long>(st.st_size);
}

void CPDFileArchive::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

int mac_wtoi(const wchar_t* text) {
  if (text == nullptr) return 0;
  // Only the low 16 bits of each element reach the platform string.
  auto unit = [](wchar_t c) { return static_cast<uint32_t>(c) & 0xFFFF; };
  const wchar_t* p = text;
  while (unit(*p) == ' ' || unit(*p) == '\t' || unit(*p) == '\n' || unit(*p) == '\r') ++p;
  bool negative = false;
  if (unit(*p) == '-' || unit(*p) == '+') negative = unit(*p++) == '-';
  long long value = 0;
  for (; unit(*p) >= '0' && unit(*p) <= '9'; ++p) {
    value = value * 10 + (unit(*p) - '0');
    // Holding the value at INT_MAX + 1 stops long digit strings from overflowing, yet leaves room
    // for "-2147483648"; the positive 2147483648 becomes INT_MAX below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
