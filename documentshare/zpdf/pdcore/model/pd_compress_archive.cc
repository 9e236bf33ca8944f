// The compressed-blob record of document archives (PDCompress), kept with
// the archives: the compression engine below knows nothing of them.
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/include/hmf/kq/pd_compress.h"

#include <cstdint>
#include <memory>
#include <new>

namespace {

constexpr unsigned long kStoreRawUpTo = 2048;
// Deflate cannot shrink data by more than about 1032 to 1; a data length
// beyond that for the frame at hand is a lie, refused before allocating.
constexpr unsigned long long kMaxInflateRatio = 1040;

uint32_t GetLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool PDCompress::CompressToArchive(CPDArchive& archive, const unsigned char* data, unsigned long len) {
  if (!Initialize() || data == nullptr || len == 0 || len > UINT32_MAX) return false;
  std::unique_ptr<unsigned char[]> frame;
  unsigned long frameLen = len;
  if (len > kStoreRawUpTo) {
    frame.reset(new (std::nothrow) unsigned char[len]);
    if (frame == nullptr || Compress(data, frame.get(), len, &frameLen, nullptr) != 0) {
      frameLen = len;
    }
  }
  const bool compressed = frameLen < len;
  archive << len << (compressed ? frameLen : 0UL);
  const unsigned char* bytes = compressed ? frame.get() : data;
  const unsigned long n = compressed ? frameLen : len;
  return archive.Write(bytes, n) == static_cast<long>(n);
}

unsigned char* PDCompress::DecompressFromArchive(CPDArchive& archive, unsigned long* len) {
  if (len != nullptr) *len = 0;
  if (!Initialize()) return nullptr;
  if (archive.GetArchiveSize() <= 0) return nullptr;
  // A length field that is not there whole is not read and leaves its value
  // as it was: a header cut short is refused, not taken as stored length 0.
  // The archive's read-error flag is sticky, so it is looked at for these
  // two fields only and keeps what it had.
  const bool earlierError = archive.HasReadError();
  archive.SetReadError(false);
  unsigned long dataLen = 0;
  unsigned long storedLen = 0;
  archive >> dataLen >> storedLen;
  const bool shortHeader = archive.HasReadError();
  archive.SetReadError(earlierError || shortHeader);
  if (shortHeader || dataLen == 0) return nullptr;
  // What the record can hold: up to the archive's end or an enclosing
  // record's read limit.
  const unsigned long size = static_cast<unsigned long>(archive.GetReadableSize());

  if (storedLen < 2) {
    if (dataLen > size) return nullptr;
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[dataLen]);
    if (block == nullptr || !archive.ReadExact(block.get(), dataLen)) return nullptr;
    if (len != nullptr) *len = dataLen;
    return block.release();
  }

  if (storedLen > size || storedLen < kPDFrameOverhead) return nullptr;
  std::unique_ptr<unsigned char[]> frame(new (std::nothrow) unsigned char[storedLen]);
  if (frame == nullptr || !archive.ReadExact(frame.get(), storedLen)) return nullptr;
  // The frame's own length field must agree before the block is allocated.
  if (GetLE32(frame.get() + storedLen - 4) != dataLen || dataLen > (storedLen - kPDFrameOverhead) * kMaxInflateRatio) {
    return nullptr;
  }
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[dataLen]);
  if (block == nullptr) return nullptr;
  unsigned long decoded = dataLen;
  if (Decompress(frame.get(), block.get(), storedLen, &decoded, nullptr) != 0 || decoded != dataLen) {
    return nullptr;
  }
  if (len != nullptr) *len = dataLen;
  return block.release();
}

bool PDCompress::CompressFileToArchive(CPDArchive& archive, const wchar_t* path) {
  CPDFileArchive file;
  // Read-only: a missing source must not be created as an empty file.
  if (!file.OpenFile(path, 3, 1)) return false;
  const long fileSize = file.GetArchiveSize();
  if (fileSize <= 0) return false;
  const unsigned long size = static_cast<unsigned long>(fileSize);
  std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[size]);
  if (data == nullptr || !file.ReadExact(data.get(), size)) return false;
  return CompressToArchive(archive, data.get(), size);
}

bool PDCompress::DecompressFileFromArchive(CPDArchive& archive, const wchar_t* path) {
  if (path == nullptr) return false;
  unsigned long len = 0;
  std::unique_ptr<unsigned char[]> data(DecompressFromArchive(archive, &len));
  if (data == nullptr) return false;
  // Truncating, so that a shorter content keeps nothing of the old one; and
  // only once there is something to write. Mode 5 truncates but creates
  // nothing: a missing file is created with mode 2 (0600), and one that
  // appeared in between is opened again truncating.
  CPDFileArchive file;
  if (!file.OpenFile(path, 5, 3)) {
    if (!file.OpenFile(path, 2, 3)) return false;
    if (file.GetArchiveSize() != 0) {
      file.Close();
      if (!file.OpenFile(path, 5, 3)) return false;
    }
  }
  return file.Write(data.get(), len) == static_cast<long>(len);
}
