// ZU::CAnsiFileT: a file opened by name and held as a POSIX descriptor
// (-1 when none), with 64-bit positions and sizes. Results are those of
// the POSIX calls: -1 for a failed open, read, write or seek.
// ZU::CMemory: a cursor over one block of the memory handle table; it holds
// one reference of the block while it has the handle.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include "documentshare/include/hmf/kq/kq_memory_table.h"
#include "documentshare/include/hmf/kq/zu_archive.h"
#include "documentshare/include/hmf/kq/zu_mem.h"
#include "documentshare/include/hmf/kq/zu_string.h"

namespace ZU {

enum EFileAccess { eFileRead = O_RDONLY, eFileReadWrite = O_RDWR };

// Opening an existing file must not create one; creating one must not open
// an existing file (or follow a link in its place).
enum EFileDisposition {
  eOpenExisting = 0,
  eCreateNew = O_CREAT | O_EXCL | O_NOFOLLOW,
};

template <class Base>
class CAnsiFileT : public Base {
 public:
  explicit CAnsiFileT(int fd = -1) : m_fd(fd) {}
  CAnsiFileT(const CAnsiFileT&) = delete;
  CAnsiFileT& operator=(const CAnsiFileT&) = delete;
  ~CAnsiFileT() { Close(); }

  template <class Name>
  int OpenExisting(const Name& name, EFileAccess access) {
    return _CreateFile(name, access, eOpenExisting);
  }
  // Fails when the file exists. Created files get mode 0600.
  template <class Name>
  int CreateNew(const Name& name, EFileAccess access) {
    return _CreateFile(name, access, eCreateNew);
  }

  int _CreateFile(const wchar_t* name, EFileAccess access, EFileDisposition disposition) {
    Close();
    if (name == nullptr) return m_fd;
    CStringT<char> utf8(name);
    return _CreateFile(utf8.c_str(), access, disposition);
  }
  int _CreateFile(const char* name, EFileAccess access, EFileDisposition disposition) {
    Close();
    if (name == nullptr) return m_fd;
    m_fd = ::open(name, static_cast<int>(access) | static_cast<int>(disposition) | O_CLOEXEC,
                  0600);
    return m_fd;
  }
  int _CreateFile(const CFileNameT<wchar_t>& name, EFileAccess access,
                  EFileDisposition disposition) {
    return _CreateFile(static_cast<const wchar_t*>(name), access, disposition);
  }
  int _CreateFile(const CTempFileNameT<wchar_t>& name, EFileAccess access,
                  EFileDisposition disposition) {
    return _CreateFile(static_cast<const wchar_t*>(name), access, disposition);
  }
  int _CreateFile(wchar_t* name, EFileAccess access, EFileDisposition disposition) {
    return _CreateFile(static_cast<const wchar_t*>(name), access, disposition);
  }
  int _CreateFile(char* name, EFileAccess access, EFileDisposition disposition) {
    return _CreateFile(static_cast<const char*>(name), access, disposition);
  }

  void Close() {
    if (m_fd != -1) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  operator int() const { return m_fd != -1; }
  bool operator!() const { return m_fd == -1; }

  // Takes fd; a different descriptor held before is closed.
  void Attach(int fd) {
    if (fd != m_fd) Close();
    m_fd = fd;
  }
  // The file stays open under its new owner.
  int Detach() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

  long Read(void* buffer, unsigned long n) { return static_cast<long>(::read(m_fd, buffer, n)); }
  long Write(const void* buffer, unsigned long n) {
    return static_cast<long>(::write(m_fd, buffer, n));
  }

  int64_t Seek(CSeekType::ESeekType origin, int64_t offset) {
    return static_cast<int64_t>(::lseek(m_fd, static_cast<off_t>(offset), static_cast<int>(origin)));
  }
  int64_t SeekSet(int64_t offset) { return Seek(CSeekType::eSeekSet, offset); }
  int64_t SeekCur(int64_t offset) { return Seek(CSeekType::eSeekCur, offset); }
  int64_t SeekEnd(int64_t offset) { return Seek(CSeekType::eSeekEnd, offset); }
  int64_t Tell() { return SeekCur(0); }

  // 0 when closed; the position is left where it was.
  int64_t GetSize() {
    if (m_fd == -1) return 0;
    const int64_t here = Tell();
    const int64_t size = SeekEnd(0);
    if (here >= 0) SeekSet(here);
    return size;
  }

  int GetFD() const { return m_fd; }

 private:
  int m_fd;
};

class CMemory {
 public:
  // Takes a reference of the block; a handle the table does not know is
  // dropped.
  explicit CMemory(unsigned long handle = 0) : m_handle(0), m_size(0), m_pos(0) {
    if (handle != 0 && KQMemoryAddRef(static_cast<uint32_t>(handle)) == KQMEM_OK)
      m_handle = CHandle<unsigned long, 0>(handle);
    Refresh();
  }
  CMemory(const void* data, uint32_t n) : m_handle(0), m_size(0), m_pos(0) {
    Create(n);
    if (m_handle) KQMemoryWrite(static_cast<uint32_t>(*m_handle), 0, data, &n);
  }
  CMemory(const CMemory&) = delete;
  CMemory& operator=(const CMemory&) = delete;
  ~CMemory() { Clear(); }

  CMemory& Create(uint32_t n) {
    Clear();
    uint32_t h = 0;
    if (n != 0 && KQMemoryAlloc(n, &h) == KQMEM_OK) {
      m_handle = CHandle<unsigned long, 0>(h);
      m_size = n;
    }
    return *this;
  }
  CMemory& Clear() {
    if (m_handle) KQMemoryRelease(static_cast<uint32_t>(m_handle.Detach()));
    m_handle = CHandle<unsigned long, 0>(0);
    m_size = 0;
    m_pos = 0;
    return *this;
  }
  CMemory& Refresh() {
    m_size = 0;
    if (m_handle) {
      uint32_t size = 0;
      if (KQMemoryGetSize(static_cast<uint32_t>(*m_handle), &size) == KQMEM_OK) m_size = size;
    }
    m_pos = 0;
    return *this;
  }

  uint32_t GetSize() const { return m_size; }
  uint32_t GetPosition() const { return m_pos; }
  const CHandle<unsigned long, 0>& GetHandle() const { return m_handle; }

  void Seek(uint64_t p) { m_pos = p > m_size ? m_size : static_cast<uint32_t>(p); }

  // The table's result; the position advances by n (never past the size)
  // whatever it is.
  uint32_t Write(const void* data, uint32_t n) {
    const uint32_t rc = KQMemoryWrite(static_cast<uint32_t>(*m_handle), m_pos, data, &n);
    Seek(uint64_t(m_pos) + n);
    return rc;
  }
  uint32_t Read(void* buffer, uint32_t n) {
    const uint32_t rc = KQMemoryRead(static_cast<uint32_t>(*m_handle), m_pos, buffer, &n);
    Seek(uint64_t(m_pos) + n);
    return rc;
  }

 private:
  CHandle<unsigned long, 0> m_handle;
  uint32_t m_size;
  uint32_t m_pos;
};

}  // namespace ZU
