/*
 * Keeps shared blocks in an append-only cache file and finds them again by id. CPDShareDataMgr
 * maps each id to an offset and goes through CPDCacheMgr to CPDCacheStream, which stores a record
 * as a four-byte length followed by its bytes. One memory window serves both directions: appended
 * records gather in it until it is full or a read needs the buffer, and a read reloads it with the
 * wanted record. The file underneath is the caller's or a private temporary one that is opened
 * again on demand. When a window cannot be written, the stream reports the lost range and the ids
 * mapped into it are dropped.
 */
#include "documentshare/qvx2_player/doc_share/pd_qvx_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <random>
#include <vector>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "platform/base/paths.h"

namespace {

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Least significant byte first, whatever the machine's own order: 300 (0x12C) becomes 2C 01 00 00.
void PutLength(unsigned char* p, uint32_t n) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(n >> (8 * i));
}

uint32_t GetLength(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// ---- CPDTempFile

CPDTempFile::~CPDTempFile() = default;

// Returns an open descriptor that the caller must close, or -1 with path and name left empty. The
// seed only varies the visible prefix; mkostemp makes the name unique.
int CPDTempFile::Create(unsigned long seed) {
  m_strPath.clear();
  m_strName.clear();
  const std::string folder = platform::paths::TemporaryItemsFolder();
  if (folder.empty()) return -1;
  std::string pattern = folder + "/" + std::to_string(seed) + "XXXXXX";
  // mkostemp overwrites the X characters in place, so it needs a writable, terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);  // 0600, exclusive
  if (fd < 0) return -1;
  m_strPath = name.data();
  m_strName = Widen(m_strPath);
  return fd;
}

bool CPDTempFile::Delete() {
  if (!m_strPath.empty()) unlink(m_strPath.c_str());
  m_strPath.clear();
  m_strName.clear();
  return true;
}

// lstat does not follow links, so a symbolic link put at the path does not count as the file.
bool CPDTempFile::IsExist() {
  struct stat st;
  return !m_strPath.empty() && lstat(m_strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file that is missing or cannot be examined counts as empty.
bool CPDTempFile::IsEmpty() {
  struct stat st;
  if (m_strPath.empty() || lstat(m_strPath.c_str(), &st) != 0) return true;
  return st.st_size == 0;
}

// ---- CPDTempFileArchive

namespace {

// The window goes to the file in pieces of this size, each ending on a
// multiple of it, as plain 64 KB writes would: handed the whole window at
// once, the page cache takes it in folios of a megabyte and more, and on a
// virtual machine whose host takes freed memory back, setting up such fresh
// blocks made storing and reading back 640 MB cost up to three times its
// usual CPU time.
constexpr size_t kWritePiece = 64 * 1024;

}  // namespace

CPDTempFileArchive::CPDTempFileArchive() { Open(); }

// Does nothing while a descriptor is open, so it can be called before every write. A failed
// attempt leaves m_fd at -1 and the next call tries again.
bool CPDTempFileArchive::Open() {
  if (m_fd >= 0) return true;
  static std::mt19937 random(static_cast<unsigned>(std::time(nullptr)));
  m_fd = m_oFile.Create(random() % 100000);
  if (m_fd < 0) {
    PDLog::DebugError(L"(Qvx2) CPDTempFileArchive::Open, no private cache file could be made\n");
    return false;
  }
  return true;
}

// With m_fd at -1, WriteAt and ReadAt fail until Open makes a new, empty file.
void CPDTempFileArchive::Clear() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_oFile.Delete();
}

bool CPDTempFileArchive::WriteAt(uint64_t offset, const unsigned char* bytes, size_t length) {
  if (m_fd < 0) return false;
  while (length > 0) {
    // At offset 100000 the first piece is 65536 - 34464 = 31072 bytes and ends at 131072; whole
    // pieces follow. After a short write the next piece is again cut at the boundary.
    const size_t piece = std::min<uint64_t>(length, kWritePiece - offset % kWritePiece);
    const ssize_t n = pwrite(m_fd, bytes, piece, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// Returns the bytes actually read, fewer than asked at the end of the file or on an error; the
// caller has to compare the count.
size_t CPDTempFileArchive::ReadAt(uint64_t offset, unsigned char* bytes, size_t length) {
  if (m_fd < 0) return 0;
  size_t done = 0;
  while (done < length) {
    const ssize_t n = pread(m_fd, bytes + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// ---- CPDCacheStream

bool CPDCacheStream::Reserve(size_t capacity) {
  if (m_pWindow != nullptr && m_nWinCapacity >= capacity) return true;
  const size_t grown = std::max(capacity, m_pWindow != nullptr ? m_nWinCapacity : kWindowSize);
  std::unique_ptr<unsigned char[]> bigger(new (std::nothrow) unsigned char[grown]);
  if (bigger == nullptr) return false;
  if (m_pWindow != nullptr && m_nWinLen != 0) std::memcpy(bigger.get(), m_pWindow.get(), m_nWinLen);
  m_pWindow = std::move(bigger);
  m_nWinCapacity = grown;
  return true;
}

// Discards whatever the window holds, so unsaved records must be written first. An offset of
// UINT64_MAX means the window stands for no place in the file.
void CPDCacheStream::MakeEmpty(uint64_t offset) {
  m_nWinOffset = offset;
  m_nWinLen = 0;
  m_nState = kEmpty;
}

bool CPDCacheStream::Initialize() {
  if (m_pWindow == nullptr) {
    if (!Reserve(kWindowSize)) return false;
  } else {
    SaveStreamMem();
  }
  MakeEmpty(m_nFileLen);
  return true;
}

// Gives the memory back but keeps m_nFileLen, so a later append continues after the records
// already in the file.
bool CPDCacheStream::UInitialize() {
  if (m_pWindow == nullptr) return true;
  SaveStreamMem();
  MakeEmpty(UINT64_MAX);
  m_pWindow.reset();
  m_nWinCapacity = 0;
  return true;
}

// Forgets window and file length without writing. Offsets start at 0 again, so all offsets handed
// out earlier become meaningless.
void CPDCacheStream::ResetFile() {
  m_pWindow.reset();
  m_nWinCapacity = 0;
  m_nState = 0;
  m_nWinOffset = UINT64_MAX;
  m_nWinLen = 0;
  m_nFileLen = 0;
}

bool CPDCacheStream::SaveStreamMem() {
  if (m_nState != kDirty || m_nWinLen == 0 || m_nWinOffset == UINT64_MAX) return true;
  const bool ok = m_pFile != nullptr && m_pFile->WriteAt(m_nWinOffset, m_pWindow.get(), m_nWinLen);
  if (!ok) {
    // The records of the window are lost: the file keeps its old end, and
    // whoever mapped them is told.
    const uint64_t first = m_nWinOffset, end = m_nWinOffset + m_nWinLen;
    PDLog::DebugError(L"(Qvx2) CPDCacheStream::SaveStreamMem, write failed, offset=%llu, length=%llu\n",
                      static_cast<unsigned long long>(first), static_cast<unsigned long long>(m_nWinLen));
    // The window is emptied before the handler runs, so the handler meets a consistent stream. The
    // next append starts at the old file end and overwrites anything partly written.
    MakeEmpty(m_nFileLen);
    if (m_fnLost) m_fnLost(first, end);
    return false;
  }
  m_nFileLen = std::max(m_nFileLen, m_nWinOffset + m_nWinLen);
  m_nState = kClean;
  return true;
}

// Makes the window ready for an append. A dirty window with room is kept and extended; a full one
// is saved first. A clean one may hold a record from the middle of the file, so it is dropped and
// the window moves to the file's end.
bool CPDCacheStream::InitWriteStreamMem() {
  if (m_pWindow == nullptr) {
    if (!Reserve(kWindowSize)) return false;
    MakeEmpty(m_nFileLen);
    return true;
  }
  if (m_nWinOffset == UINT64_MAX || m_nWinLen == 0) {
    MakeEmpty(m_nFileLen);
    return true;
  }
  if (m_nWinLen >= kWindowSize) {
    if (m_nState == kDirty && !SaveStreamMem()) return true;  // lost; the window is empty again
    MakeEmpty(m_nFileLen);
    return true;
  }
  if (m_nState != kDirty) MakeEmpty(m_nFileLen);
  return true;
}

// Returns the record's offset or -1. In an empty stream a 10-byte record gets offset 0 and takes
// 14 bytes, so the next one gets 14. A record larger than the window enlarges it and is saved by a
// later call.
int64_t CPDCacheStream::Append(size_t length, const std::function<bool(unsigned char*)>& fill) {
  if (length > 0xFFFFFFFFu) return -1;
  if (!InitWriteStreamMem()) return -1;
  if (m_nWinLen + length + 4 > m_nWinCapacity && !Reserve(m_nWinLen + length + 4)) return -1;
  // Taken only after Reserve, which may have moved the buffer.
  unsigned char* at = m_pWindow.get() + m_nWinLen;
  PutLength(at, static_cast<uint32_t>(length));
  // m_nWinLen has not advanced yet, so a failed fill leaves no trace and the next record
  // overwrites its bytes.
  if (length != 0 && !fill(at + 4)) return -1;
  const int64_t offset = static_cast<int64_t>(m_nWinOffset + m_nWinLen);
  m_nWinLen += length + 4;
  m_nState = kDirty;
  return offset;
}

int64_t CPDCacheStream::Write(const unsigned char* bytes, size_t length) {
  if (length != 0 && bytes == nullptr) return -1;
  return Append(length, [&](unsigned char* to) {
    std::memcpy(to, bytes, length);
    return true;
  });
}

int64_t CPDCacheStream::Write(CPDDataBlock& block) {
  const unsigned long size = block.GetSize();
  return Append(size, [&](unsigned char* to) { return block.Read(0, to, size) == size; });
}

int64_t CPDCacheStream::Write(CPDArchive& ar, unsigned long size) {
  return Append(size, [&](unsigned char* to) { return ar.ReadExact(to, size); });
}

bool CPDCacheStream::GetStreamMem(uint64_t offset, size_t length) {
  if (!SaveStreamMem()) return false;
  if (offset >= m_nFileLen) return false;
  length = static_cast<size_t>(std::min<uint64_t>(length, m_nFileLen - offset));
  if (!Reserve(length)) return false;
  // Marks the window as standing nowhere before its bytes are overwritten; after a short read no
  // stale offset can match them.
  MakeEmpty(UINT64_MAX);
  const size_t got = m_pFile != nullptr ? m_pFile->ReadAt(offset, m_pWindow.get(), length) : 0;
  if (got != length) return false;
  m_nWinOffset = offset;
  m_nWinLen = got;
  m_nState = kClean;
  return true;
}

// The returned pointer lies inside the window and holds only until the next call that refills,
// grows or frees it. Null means failure; an empty record gives a non-null pointer with size 0.
// Records not yet saved are served straight from the window.
const unsigned char* CPDCacheStream::Read(int64_t offset, unsigned long& size) {
  const auto inWindow = [&]() -> const unsigned char* {
    if (m_nWinOffset == UINT64_MAX || m_nWinLen == 0) return nullptr;
    const uint64_t off = static_cast<uint64_t>(offset);
    if (off < m_nWinOffset || off - m_nWinOffset + 4 > m_nWinLen) return nullptr;
    const unsigned char* at = m_pWindow.get() + (off - m_nWinOffset);
    const uint32_t n = GetLength(at);
    // The length word may be in the window while the record's end is not; such a record is loaded
    // from the file.
    if (off - m_nWinOffset + 4 + n > m_nWinLen) return nullptr;
    size = n;
    return at + 4;
  };
  size = 0;
  if (offset < 0) return nullptr;
  if (const unsigned char* p = inWindow()) return p;
  // Load just that record: its length word from the file, checked against
  // the file's end before anything is allocated.
  if (!SaveStreamMem()) return nullptr;
  const uint64_t off = static_cast<uint64_t>(offset);
  unsigned char word[4];
  if (off + 4 > m_nFileLen || m_pFile == nullptr || m_pFile->ReadAt(off, word, 4) != 4) return nullptr;
  const uint64_t length = 4ull + GetLength(word);
  if (off + length > m_nFileLen || !GetStreamMem(off, static_cast<size_t>(length))) return nullptr;
  return inWindow();
}

bool CPDCacheStream::Read(int64_t offset, CPDArchive& ar) {
  unsigned long size = 0;
  const unsigned char* p = Read(offset, size);
  if (p == nullptr) return false;
  if (size != 0) ar.Write(p, size);
  return true;
}

bool CPDCacheStream::Read(int64_t offset, CPDDataBlock& block) {
  unsigned long size = 0;
  const unsigned char* p = Read(offset, size);
  if (p == nullptr) return false;
  // Released only after the record was found, so a failed lookup leaves the caller's block as it
  // was.
  block.Release();
  if (size == 0) return true;  // an empty record is an empty block
  return block.Alloc(size) == 0 && block.Write(0, p, size) == size;
}

// ---- CPDCacheMgr

CPDCacheMgr::CPDCacheMgr(IPDCacheFile* file)
    : m_pOwnFile(file == nullptr ? std::make_unique<CPDTempFileArchive>() : nullptr),
      m_oStream(file != nullptr ? file : m_pOwnFile.get()) {}

// UInitialize closes the private file, so each store opens it again if needed. A caller's file is
// taken as ready.
bool CPDCacheMgr::EnsureFile() { return m_pOwnFile == nullptr || m_pOwnFile->Open(); }

CPDCacheMgr::~CPDCacheMgr() {
  if (m_pOwnFile != nullptr) m_oStream.ResetFile();
}

bool CPDCacheMgr::UInitialize() {
  if (m_pOwnFile == nullptr) return m_oStream.UInitialize();
  // The file is deleted: nothing of the window needs to reach it.
  m_oStream.ResetFile();
  m_pOwnFile->Clear();
  return true;
}

int64_t CPDCacheMgr::CacheObject(CPDArchive& ar) {
  ar.Seek(CPDArchive::PDSeekBegin, 0);
  const long size = ar.GetArchiveSize();
  return size < 0 ? -1 : CacheObject(ar, static_cast<unsigned long>(size));
}

// Null bytes are refused even with length 0, unlike in the stream's own Write.
int64_t CPDCacheMgr::CacheObject(const unsigned char* bytes, unsigned long length) {
  if (bytes == nullptr || !EnsureFile()) return -1;
  return m_oStream.Write(bytes, length);
}

int64_t CPDCacheMgr::CacheObject(unsigned long handle) {
  CPDDataBlock block;
  if (block.FromHandle(handle) != 0) return -1;
  block.AddRef();
  return CacheObject(block);
}

int64_t CPDCacheMgr::CacheObject(CPDDataBlock& block) {
  if (!EnsureFile()) return -1;
  return m_oStream.Write(block);
}

int64_t CPDCacheMgr::CacheObject(CPDArchive& ar, unsigned long size) {
  if (!EnsureFile()) return -1;
  return m_oStream.Write(ar, size);
}

const unsigned char* CPDCacheMgr::ReadObject(int64_t offset, unsigned long& size) {
  return m_oStream.Read(offset, size);
}

bool CPDCacheMgr::ReadObject(int64_t offset, CPDArchive& ar) { return m_oStream.Read(offset, ar); }

bool CPDCacheMgr::ReadObject(int64_t offset, CPDDataBlock& block) { return m_oStream.Read(offset, block); }

// ---- CPDShareDataMgr

CPDShareDataMgr::CPDShareDataMgr(IPDCacheFile* file) : m_oCache(file) {
  // The handler captures this, so the object must stay at its address while the stream can call
  // it.
  m_oCache.GetStream().SetLostHandler([this](uint64_t first, uint64_t end) { Forget(first, end); });
}

// The range excludes its end: losing 0 to 28 drops offsets 0 and 14 but keeps 28. Entries must go
// because later records reuse these offsets, and a stale id would then read another block's bytes.
void CPDShareDataMgr::Forget(uint64_t first, uint64_t end) {
  for (auto it = m_mapOffsets.begin(); it != m_mapOffsets.end();) {
    if (it->second >= first && it->second < end) {
      PDLog::DebugError(L"(Qvx2) CPDShareDataMgr, cache id %u was not written and is asked again\n",
                        static_cast<unsigned>(it->first));
      it = m_mapOffsets.erase(it);
    } else {
      ++it;
    }
  }
}

// The map holds 32-bit offsets, so the limit is checked before the narrowing. A refused record's
// bytes stay in the stream without an id.
bool CPDShareDataMgr::Keep(unsigned long id, int64_t offset) {
  if (offset < 0) {
    PDLog::DebugError(L"(Qvx2) CPDShareDataMgr::Write, cache id %u could not be kept\n", static_cast<unsigned>(id));
    return false;
  }
  if (static_cast<uint64_t>(offset) > m_nOffsetLimit) {
    PDLog::DebugError(L"(Qvx2) CPDShareDataMgr::Write, cache id %u lies past the cache's offsets\n",
                      static_cast<unsigned>(id));
    return false;
  }
  m_mapOffsets[static_cast<uint32_t>(id)] = static_cast<uint32_t>(offset);
  return true;
}

// The first copy of an id wins; later data for it is ignored and reported as success.
bool CPDShareDataMgr::Write(unsigned long id, CPDDataBlock& block) {
  if (IsReady(id)) return true;
  // CacheObject runs before Keep. If it loses an older window, Forget has finished by the time the
  // new offset, possibly in the same range, is entered.
  return Keep(id, m_oCache.CacheObject(block));
}

bool CPDShareDataMgr::Write(unsigned long id, const unsigned char* bytes, unsigned long length) {
  if (IsReady(id)) return true;
  return Keep(id, m_oCache.CacheObject(bytes, length));
}

bool CPDShareDataMgr::IsReady(unsigned long id) { return m_mapOffsets.count(static_cast<uint32_t>(id)) != 0; }

bool CPDShareDataMgr::Read(unsigned long id, CPDDataBlock& block) {
  const auto it = m_mapOffsets.find(static_cast<uint32_t>(id));
  if (it == m_mapOffsets.end()) return false;
  const int64_t offset = it->second;
  // This may save the window and, on failure, erase map entries through Forget, so the iterator
  // must not be used afterwards.
  if (!m_oCache.ReadObject(offset, block)) return false;
  // The record stores only the bytes, so the id is set again here.
  block.SetID(id);
  return true;
}

bool CPDShareDataMgr::Clear() {
  m_oCache.UInitialize();
  m_mapOffsets.clear();
  return true;
}
