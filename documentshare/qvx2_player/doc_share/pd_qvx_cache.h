// The shared-data store of recorded playback: every shared block the host
// sends is kept under its cache id in a private temporary cache file,
// written through a large in-memory window, and read back on demand.
//
// Cache file: records of a u32 length n (little-endian) and n bytes,
// appended; a record's offset is that of its length word.
//
// The file is created exclusively (mkstemp, 0600) in the private
// temporary-items folder; no existing file is ever removed or reused by
// name. A block whose bytes could not be written (allocation, a failed or
// short write) is reported and forgotten, so the adapter asks for it again;
// the store never answers "ready" for bytes it cannot read. Offsets are
// 64-bit inside the store; the map keeps 32-bit ones, and a block that
// would pass them is refused with a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CPDDataBlock;
class CPDArchive;

// The file under the store; the seam tests use to inject faults.
class IPDCacheFile {
 public:
  virtual ~IPDCacheFile() = default;
  // False (nothing promised about the bytes) on a failed or short write.
  virtual bool WriteAt(uint64_t offset, const unsigned char* bytes, size_t length) = 0;
  // The count read (short at the end of the file or on failure).
  virtual size_t ReadAt(uint64_t offset, unsigned char* bytes, size_t length) = 0;
};

// The name and life of one private temporary file.
class CPDTempFile {
 public:
  CPDTempFile() = default;
  CPDTempFile(const CPDTempFile&) = delete;
  CPDTempFile& operator=(const CPDTempFile&) = delete;
  virtual ~CPDTempFile();

  // Creates a new file "<temporary items>/<seed>XXXXXX" exclusively with
  // mode 0600 and answers its descriptor (-1 when none could be made: the
  // folder is unusable). A previous name is forgotten, not deleted.
  virtual int Create(unsigned long seed);
  // Removes the file if it still exists and forgets the name; true.
  virtual bool Delete();
  // No name, unreadable, or size 0.
  virtual bool IsEmpty();
  virtual bool IsExist();
  const std::wstring& GetFileName() const { return m_strName; }
  const std::string& GetPath() const { return m_strPath; }

 private:
  std::string m_strPath;
  std::wstring m_strName;
};

// The cache file: a POSIX descriptor over the temp file.
class CPDTempFileArchive : public IPDCacheFile {
 public:
  CPDTempFileArchive();
  ~CPDTempFileArchive() override { Clear(); }
  CPDTempFileArchive(const CPDTempFileArchive&) = delete;
  CPDTempFileArchive& operator=(const CPDTempFileArchive&) = delete;

  // Makes a fresh private file when none is open; false when none can be.
  bool Open();
  bool IsOpen() const { return m_fd >= 0; }
  // Closes and deletes the file.
  void Clear();
  bool WriteAt(uint64_t offset, const unsigned char* bytes, size_t length) override;
  size_t ReadAt(uint64_t offset, unsigned char* bytes, size_t length) override;
  CPDTempFile& GetTempFile() { return m_oFile; }

 private:
  CPDTempFile m_oFile;
  int m_fd = -1;
};

// The window over the cache file. A write failure reports the range of
// file offsets whose records were lost.
class CPDCacheStream {
 public:
  static constexpr size_t kWindowSize = 5140000;
  typedef std::function<void(uint64_t first, uint64_t end)> LostFn;

  explicit CPDCacheStream(IPDCacheFile* file) : m_pFile(file) {}
  CPDCacheStream(const CPDCacheStream&) = delete;
  CPDCacheStream& operator=(const CPDCacheStream&) = delete;
  ~CPDCacheStream() { UInitialize(); }

  virtual bool Initialize();
  virtual bool UInitialize();
  // Appends one record; its offset, or -1 when it cannot be kept.
  virtual int64_t Write(const unsigned char* bytes, size_t length);
  virtual int64_t Write(CPDDataBlock& block);
  virtual int64_t Write(CPDArchive& ar, unsigned long size);
  // The record's bytes inside the window and their count; null when it
  // cannot be read whole. Valid until the next stream operation.
  virtual const unsigned char* Read(int64_t offset, unsigned long& size);
  virtual bool Read(int64_t offset, CPDArchive& ar);
  virtual bool Read(int64_t offset, CPDDataBlock& block);

  // Writes a dirty window out; false (and the lost range reported) when the
  // file took less than all of it.
  bool SaveStreamMem();
  void SetLostHandler(LostFn fn) { m_fnLost = std::move(fn); }
  // Back to a new, empty file: offsets start at 0 again.
  void ResetFile();
  uint64_t GetFileLength() const { return m_nFileLen; }

 private:
  enum : uint8_t { kEmpty = 0x21, kClean = 0x11, kDirty = 0x12 };
  bool InitWriteStreamMem();
  // Puts a record of length bytes that fill writes in place; nothing is
  // kept when fill fails.
  int64_t Append(size_t length, const std::function<bool(unsigned char*)>& fill);
  bool Reserve(size_t capacity);
  // Loads length bytes at offset into the window.
  bool GetStreamMem(uint64_t offset, size_t length);
  void MakeEmpty(uint64_t offset);

  uint8_t m_nState = 0;
  uint64_t m_nWinOffset = UINT64_MAX;
  size_t m_nWinLen = 0;
  std::unique_ptr<unsigned char[]> m_pWindow;
  size_t m_nWinCapacity = 0;
  uint64_t m_nFileLen = 0;
  IPDCacheFile* m_pFile;
  LostFn m_fnLost;
};

class CPDCacheMgr {
 public:
  // Without a file: a private temporary file of its own, opened on demand.
  explicit CPDCacheMgr(IPDCacheFile* file = nullptr);
  // An own file goes with the manager: its window is not written out.
  ~CPDCacheMgr();
  CPDCacheMgr(const CPDCacheMgr&) = delete;
  CPDCacheMgr& operator=(const CPDCacheMgr&) = delete;

  virtual bool Initialize() { return true; }
  // Drops the window and closes and deletes the file; the next record
  // opens a fresh one.
  virtual bool UInitialize();
  virtual int64_t CacheObject(CPDArchive& ar);
  virtual int64_t CacheObject(const unsigned char* bytes, unsigned long length);
  virtual int64_t CacheObject(unsigned long handle);
  virtual int64_t CacheObject(CPDDataBlock& block);
  virtual int64_t CacheObject(CPDArchive& ar, unsigned long size);
  virtual const unsigned char* ReadObject(int64_t offset, unsigned long& size);
  virtual bool ReadObject(int64_t offset, CPDArchive& ar);
  virtual bool ReadObject(int64_t offset, CPDDataBlock& block);

  CPDCacheStream& GetStream() { return m_oStream; }
  CPDTempFileArchive* GetOwnFile() { return m_pOwnFile.get(); }

 private:
  bool EnsureFile();
  std::unique_ptr<CPDTempFileArchive> m_pOwnFile;
  CPDCacheStream m_oStream;
};

class CPDShareDataMgr {
 public:
  explicit CPDShareDataMgr(IPDCacheFile* file = nullptr);
  virtual ~CPDShareDataMgr() = default;

  // False when the id is unknown or its record cannot be read; the
  // block's id becomes the cache id.
  virtual bool Read(unsigned long id, CPDDataBlock& block);
  // A known id keeps its first block (true). False, with a report, when
  // the block could not be kept; the id stays unknown then.
  virtual bool Write(unsigned long id, CPDDataBlock& block);
  virtual bool Write(unsigned long id, const unsigned char* bytes, unsigned long length);
  virtual bool IsReady(unsigned long id);
  virtual bool Clear();

  CPDCacheMgr& GetCacheMgr() { return m_oCache; }
  // The largest offset the 32-bit map holds (a test lowers it).
  void SetOffsetLimitForTesting(uint64_t limit) { m_nOffsetLimit = limit; }

 private:
  bool Keep(unsigned long id, int64_t offset);
  void Forget(uint64_t first, uint64_t end);

  std::map<uint32_t, uint32_t> m_mapOffsets;
  CPDCacheMgr m_oCache;
  uint64_t m_nOffsetLimit = 0xFFFFFFFEull;
};
