// The document engine's byte stream: typed little-endian fields over a
// memory buffer or a POSIX file, the back/fore colour pair over the default
// colour table, and the typed variant record.
//
// Every record reader reads through this class. Besides the plain stream it
// carries a read limit (the end of the record being read; reads never pass
// it) and a sticky read-error flag set by every read that could not be
// satisfied whole, so a record reader can tell a truncated body from a
// complete one without checking each field. Memory archives are read in
// place: fixed-size fields take no virtual call and no allocation.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "documentshare/include/hmf/kq/pd_mem.h"

struct tagPDColor {
  unsigned char red;
  unsigned char green;
  unsigned char blue;
};

extern const tagPDColor g_clrDefaultColorTable[16];

class CPDArchive {
 public:
  enum CPDSeekType { PDSeekBegin = 0, PDSeekCurrent = 1, PDSeekEnd = 2 };

  explicit CPDArchive(unsigned char type) : m_byArchiveType(type) {}
  CPDArchive(const CPDArchive&) = delete;
  CPDArchive& operator=(const CPDArchive&) = delete;

  // Virtual slots in this order.
  virtual ~CPDArchive() = default;
  // Reverses size bytes on a big-endian host; returns size.
  virtual int Swap(void* data, int size);
  // Bytes moved, 0 (or -1 for files) on failure.
  virtual long Write(const unsigned char* data, unsigned long length);
  virtual long Read(unsigned char* data, unsigned long length);
  // The new position.
  virtual long Seek(CPDSeekType origin, long offset);
  virtual long Tell();
  virtual long GetArchiveSize();
  // Returns flags with 0x20/0x40 set where a colour went out as a
  // default-table index.
  virtual unsigned char WriteBackandForeColor(tagPDColor& back, tagPDColor& fore,
                                              unsigned char flags);
  // Bytes consumed (1, 4 or 6).
  virtual int ReadBackandForeColor(tagPDColor& back, tagPDColor& fore, unsigned char flags);

  unsigned char GetArchiveType() const { return m_byArchiveType; }
  // 0..15, or 127 when the colour is not in the table.
  static int SearchDefaultClrTable(const tagPDColor& color);
  static bool IsLittleEndian();

  // Read limit: absolute position reads stop at; -1 for none.
  long GetReadLimit() const { return m_lReadLimit; }
  // Bytes readable from the position: up to the limit and the archive's end.
  long GetReadableSize() {
    return m_pMemData != nullptr ? static_cast<long>(MemReadable()) : GetReadableSizeSlow();
  }
  // Set by any read that could not be satisfied whole (end or limit).
  bool HasReadError() const { return m_bReadError; }
  void SetReadError(bool on) { m_bReadError = on; }

  // Typed fields. Extraction of a field that is not there whole reads
  // nothing, leaves the destination unchanged and sets the read error.
  CPDArchive& operator<<(unsigned char v) { return PutRaw(&v, 1); }
  CPDArchive& operator<<(char v) { return PutRaw(&v, 1); }
  CPDArchive& operator<<(unsigned short v) { return Put(v); }
  CPDArchive& operator<<(short v) { return Put(v); }
  CPDArchive& operator<<(unsigned int v) { return Put(v); }
  CPDArchive& operator<<(int v) { return Put(v); }
  CPDArchive& operator<<(unsigned long v) { return Put(static_cast<uint32_t>(v)); }
  CPDArchive& operator<<(long v) { return Put(static_cast<int32_t>(v)); }
  CPDArchive& operator<<(float v) { return Put(v); }
  CPDArchive& operator<<(double v) { return Put(v); }
  CPDArchive& operator<<(tagPDVariantEx& v);

  CPDArchive& operator>>(unsigned char& v) { return GetRaw(&v, 1); }
  CPDArchive& operator>>(char& v) { return GetRaw(&v, 1); }
  CPDArchive& operator>>(unsigned short& v) { return Get(v); }
  CPDArchive& operator>>(short& v) { return Get(v); }
  CPDArchive& operator>>(unsigned int& v) { return Get(v); }
  CPDArchive& operator>>(int& v) { return Get(v); }
  CPDArchive& operator>>(unsigned long& v);
  CPDArchive& operator>>(long& v);
  CPDArchive& operator>>(float& v) { return Get(v); }
  CPDArchive& operator>>(double& v) { return Get(v); }
  // The variant must be initialised (PDVariantInit): a block it holds is
  // freed before it takes the record read.
  CPDArchive& operator>>(tagPDVariantEx& v);

  // Position without a virtual call on memory archives (the same values
  // as Tell and Seek from the start).
  long GetPosition() { return m_pMemData != nullptr ? m_nMemPos : Tell(); }
  void SetPosition(long pos) {
    if (m_pMemData == nullptr) {
      Seek(PDSeekBegin, pos);
    } else {
      m_nMemPos = pos < 0 ? 0 : pos > m_nMemSize ? m_nMemSize : pos;
    }
  }
  // The next length bytes in place, when the archive is in memory and
  // they are all readable; null otherwise. SkipDirect moves past them.
  const unsigned char* PeekDirect(unsigned long length) const {
    return m_pMemData != nullptr && length <= MemReadable() ? m_pMemData + m_nMemPos : nullptr;
  }
  void SkipDirect(unsigned long length) { m_nMemPos += static_cast<int64_t>(length); }

  // Reads length bytes whole or not at all (read error set).
  bool ReadExact(void* data, unsigned long length) {
    if (length == 0) return true;
    if (m_pMemData != nullptr) {
      if (length <= MemReadable()) {
        std::memcpy(data, m_pMemData + m_nMemPos, length);
        m_nMemPos += static_cast<int64_t>(length);
        return true;
      }
      m_bReadError = true;
      return false;
    }
    return ReadExactSlow(data, length);
  }

 protected:
  // Memory archives keep their bytes, position and size here so that
  // fields are read inline; m_pMemData is null for other archives.
  unsigned char* m_pMemData = nullptr;
  // 64-bit so that stores into 32-bit fields being read cannot alias them
  // (values stay within 0..2^31-1).
  int64_t m_nMemPos = 0;
  int64_t m_nMemSize = 0;

  int64_t m_nMemReadEnd = 0;  // min(size, read limit), kept by UpdateReadEnd

  unsigned long MemReadable() const {
    return m_nMemReadEnd > m_nMemPos ? static_cast<unsigned long>(m_nMemReadEnd - m_nMemPos) : 0;
  }
  void UpdateReadEnd() {
    m_nMemReadEnd = m_lReadLimit >= 0 && m_lReadLimit < m_nMemSize ? m_lReadLimit : m_nMemSize;
  }

  // Clamps a read of length bytes at position pos to the read limit.
  unsigned long ClampToLimit(long pos, unsigned long length) const {
    if (m_lReadLimit < 0) return length;
    if (pos >= m_lReadLimit) return 0;
    const unsigned long room = static_cast<unsigned long>(m_lReadLimit - pos);
    return length < room ? length : room;
  }

 private:
  template <class T>
  CPDArchive& Put(T v) {
    if constexpr (std::endian::native == std::endian::big) Swap(&v, sizeof v);
    Write(reinterpret_cast<const unsigned char*>(&v), sizeof v);
    return *this;
  }
  template <class T>
  CPDArchive& Get(T& v) {
    T tmp;
    if (m_pMemData != nullptr) {
      const int64_t pos = m_nMemPos;
      if (static_cast<int64_t>(sizeof tmp) > m_nMemReadEnd - pos) {
        m_bReadError = true;
        return *this;
      }
      std::memcpy(&tmp, m_pMemData + pos, sizeof tmp);
      m_nMemPos = pos + static_cast<int64_t>(sizeof tmp);
      if constexpr (std::endian::native == std::endian::big) Swap(&tmp, sizeof tmp);
      v = tmp;
      return *this;
    }
    if (ReadExact(&tmp, sizeof tmp)) {
      if constexpr (std::endian::native == std::endian::big) Swap(&tmp, sizeof tmp);
      v = tmp;
    }
    return *this;
  }
  CPDArchive& PutRaw(const void* p, unsigned long n) {
    Write(static_cast<const unsigned char*>(p), n);
    return *this;
  }
  CPDArchive& GetRaw(void* p, unsigned long n) {
    ReadExact(p, n);
    return *this;
  }
  bool ReadExactSlow(void* data, unsigned long length);
  long GetReadableSizeSlow();
  // Payload of a variant block: count n read, then n * unit bytes.
  bool ReadVariantBlock(long count, unsigned long unit, unsigned long extra, void*& block);

  unsigned char m_byArchiveType;
  bool m_bReadError = false;
  long m_lReadLimit = -1;

  friend class CPDReadLimit;
};

// Scoped read limit: reads stop at end (never beyond an enclosing limit);
// the previous limit and read-error flag come back on destruction.
class CPDReadLimit {
 public:
  CPDReadLimit(CPDArchive& ar, long end)
      : m_ar(ar), m_lOldLimit(ar.m_lReadLimit), m_bOldError(ar.m_bReadError) {
    if (m_lOldLimit >= 0 && m_lOldLimit < end) end = m_lOldLimit;
    ar.m_lReadLimit = end;
    ar.m_bReadError = false;
    ar.UpdateReadEnd();
  }
  ~CPDReadLimit() {
    m_ar.m_lReadLimit = m_lOldLimit;
    m_ar.m_bReadError = m_bOldError;
    m_ar.UpdateReadEnd();
  }
  CPDReadLimit(const CPDReadLimit&) = delete;
  CPDReadLimit& operator=(const CPDReadLimit&) = delete;

 private:
  CPDArchive& m_ar;
  long m_lOldLimit;
  bool m_bOldError;
};

// A growable byte block; never shrinks, zero-fills what it adds.
template <class T>
class CPDDynamicBuffer {
 public:
  explicit CPDDynamicBuffer(unsigned long size = 0) { SetSize(size); }
  CPDDynamicBuffer(const CPDDynamicBuffer&) = delete;
  CPDDynamicBuffer& operator=(const CPDDynamicBuffer&) = delete;
  ~CPDDynamicBuffer() { Reset(); }

  bool SetSize(unsigned long size) {
    if (m_nSize >= size) return true;
    if (size > 0x7FFFFFFFul) return false;
    T* block = new (std::nothrow) T[size]();
    if (block == nullptr) return false;
    for (unsigned long i = 0; i < m_nSize; ++i) block[i] = m_pHead[i];
    delete[] m_pHead;
    m_pHead = block;
    m_nSize = static_cast<uint32_t>(size);
    return true;
  }
  T* GetHead() const { return m_pHead; }
  operator T*() const { return m_pHead; }
  unsigned long GetSize() const { return m_nSize; }
  // Hands the storage (new[]) to the caller and empties the buffer.
  T* Detach() {
    T* p = m_pHead;
    m_pHead = nullptr;
    m_nSize = 0;
    return p;
  }
  void Reset() {
    delete[] m_pHead;
    m_pHead = nullptr;
    m_nSize = 0;
  }

 private:
  T* m_pHead = nullptr;
  uint32_t m_nSize = 0;
};

// A growable in-memory archive, on its own storage or in place on a
// caller's buffer until a write outgrows it.
class CPDMemArchive : public CPDArchive {
 public:
  CPDMemArchive();
  // owns: the buffer came from new[] and is released with delete[].
  CPDMemArchive(unsigned char* buffer, unsigned long length, unsigned char owns);
  ~CPDMemArchive() override;

  long Write(const unsigned char* data, unsigned long length) override;
  long Read(unsigned char* data, unsigned long length) override;
  long Seek(CPDSeekType origin, long offset) override;
  long Tell() override { return m_nMemPos; }
  long GetArchiveSize() override { return m_nMemSize; }

  // False (nothing changed) for a length of 2 GiB or more.
  bool Attach(unsigned char* buffer, unsigned long length, unsigned char owns);
  // The bytes (new[] or PDAllocMem, see the source) and their count.
  unsigned char* Detach(unsigned long& size);
  unsigned char* GetBuffer() const { return m_bAttached ? m_pAttached : m_oBuffer.GetHead(); }
  unsigned long GetBufferSize() const { return m_bAttached ? m_nAttachedLen : m_oBuffer.GetSize(); }
  bool Reserve(unsigned long size);
  void AdjustArchiveSize() {
    if (m_nMemPos > m_nMemSize) m_nMemSize = m_nMemPos;
    UpdateReadEnd();
  }

 private:
  void ReleaseAttached();
  // Keeps the inline read path on the current storage.
  void SyncData() {
    m_pMemData = GetBuffer();
    UpdateReadEnd();
  }

  CPDDynamicBuffer<unsigned char> m_oBuffer;
  unsigned char* m_pAttached = nullptr;
  uint32_t m_nAttachedLen = 0;
  unsigned char m_bOwnsAttached = 0;
  unsigned char m_bAttached = 0;
  static constexpr uint32_t kGrowStep = 4096;
};

// A memory archive in host byte order.
class CPDCMemArchive : public CPDMemArchive {
 public:
  using CPDMemArchive::CPDMemArchive;
  int Swap(void*, int size) override { return size; }
};

// An archive over a POSIX file descriptor. Reads go through a buffer of
// the file's bytes, because record readers take a file a few bytes at a
// time; writes go to the file at once (and drop the buffer). The archive
// keeps its own position and the file's length. It assumes no other
// descriptor writes the file while it is open: such bytes are seen only
// once the buffer is refilled, and such growth not at all.
class CPDFileArchive : public CPDArchive {
 public:
  CPDFileArchive() : CPDArchive(2) {}
  ~CPDFileArchive() override { Close(); }

  long Write(const unsigned char* data, unsigned long length) override;
  long Read(unsigned char* data, unsigned long length) override;
  long Seek(CPDSeekType origin, long offset) override;
  long Tell() override;
  long GetArchiveSize() override;
  // No effect: callers that rewrite a whole file remove it first.
  virtual bool Truncate() { return false; }

  // Open modes: 1, 2, 4 read-write creating a missing file; 3 read-only
  // with share mode 1, else like 2; 5 read-write truncating an existing
  // file. New files get 0400 (share 1), 0200 (share 2), else 0600.
  bool OpenFile(const wchar_t* path, unsigned long openMode, unsigned char shareMode);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }

 private:
  static constexpr unsigned long kBufferSize = 32 * 1024;

  int m_fd = -1;
  int64_t m_pos = 0;  // where the next read or write goes
  int64_t m_size = -1;  // the file's length once asked; writes keep it
  std::unique_ptr<unsigned char[]> m_buffer;  // made on the first read
  int64_t m_bufferStart = 0;  // file offset of m_buffer[0]
  unsigned long m_bufferLength = 0;  // bytes of the file it holds
};

// A file archive in host byte order.
class CPDCFileArchive : public CPDFileArchive {
 public:
  int Swap(void*, int size) override { return size; }
};
