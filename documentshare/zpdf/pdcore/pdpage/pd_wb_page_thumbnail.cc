// The page's thumbnail files in the private temporary-items folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/paths.h"
#include "platform/gfx/bitmap_context.h"

namespace {

// Names, checks, writes and deletes a page's thumbnail file. The page's own name is built on first
// use and kept in m_strThumbnailName, so checks and deletion work on one path, while writing takes
// its path from the document. A file is the BitmapInfo followed by the rows at four bytes per
// pixel, and is removed again if a write or the close fails. WriteAll loops because write may
// accept only part of the data or be interrupted by a signal.
bool WriteAll(int fd, const unsigned char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Size of a regular file, -1 when there is none.
long long FileSize(const std::wstring& name) {
  struct stat st {};
  if (name.empty() || ::stat(PDUTF16String(name).toUTF8().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return -1;
  }
  return st.st_size;
}

}  // namespace

const wchar_t* CPDWbPage::GetThumbnailImageFileName() {
  if (m_strThumbnailName.empty()) {
    const std::string folder = platform::paths::TemporaryItemsFolder();
    // The name stays unset here, so a later call tries again.
    if (folder.empty()) return nullptr;
    const unsigned long doc = m_pDocument != nullptr ? m_pDocument->GetDocID() : 0;
    // Document 12, page 3 gives "/~tndpdtbn12-3.tmp". Even the widest 64-bit ID and 32-bit page
    // number need only 46 bytes with the terminator.
    char name[64];
    std::snprintf(name, sizeof name, "/~tndpdtbn%lu-%u.tmp", doc, static_cast<unsigned>(GetPageNo()));
    m_strThumbnailName = PDUTF16String(folder + name, 1);
  }
  return m_strThumbnailName.c_str();
}

bool CPDWbPage::IsThumbnailImageFileExist() {
  const wchar_t* name = GetThumbnailImageFileName();
  return name != nullptr && ::access(PDUTF16String(name).toUTF8().c_str(), R_OK) == 0 && FileSize(name) >= 0;
}

bool CPDWbPage::IsThumbnailImageFileEmpty() {
  const wchar_t* name = GetThumbnailImageFileName();
  // A missing file, reported as -1, counts as empty just like one of zero length.
  return name == nullptr || FileSize(name) <= 0;
}

void CPDWbPage::DeleteFile() {
  if (m_strThumbnailName.empty()) return;
  ::unlink(PDUTF16String(m_strThumbnailName).toUTF8().c_str());
}

void CPDWbPage::DeleteThumbnailImageFile() {
  if (IsThumbnailImageFileExist()) DeleteFile();
}

bool CPDWbPage::WriteThumbnailImageFile(const BitmapInfo& info, const unsigned char* rows, int pageIndex) {
  if (m_pDocument == nullptr || rows == nullptr || info.width <= 0 || info.height <= 0) return false;
  const size_t row = static_cast<size_t>(info.width) * 4;
  const size_t height = static_cast<size_t>(info.height);
  // The division detects a wrapped product; the second test limits the pixels to 2 GiB. At width
  // 1024 a row is 4096 bytes, so up to 524288 rows pass.
  if (row / 4 != static_cast<size_t>(info.width) || height > (size_t{1} << 31) / row) return false;
  const wchar_t* given = m_pDocument->DeleteThumbnailImageFile(pageIndex);
  if (given == nullptr) return false;
  const std::string path = PDUTF16String(given).toUTF8();
  if (path.empty()) return false;
  // O_EXCL makes the open fail if something still stands at the path, so the old file must be gone
  // by now.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, reinterpret_cast<const unsigned char*>(&info), sizeof info) &&
                  WriteAll(fd, rows, row * height);
  // Checked because a delayed write error may surface only at the close.
  const bool closed = ::close(fd) == 0;
  if (ok && closed) return true;
  ::unlink(path.c_str());
  return false;
}

bool CPDWbPage::WriteThumbnailImageFile(const platform::gfx::BitmapContext& bitmap, int pageIndex) {
  BitmapInfo info{};
  info.width = bitmap.width();
  info.height = bitmap.height();
  // The fifth word holds the bytes per row; the thumbnail view checks it.
  const uint32_t bytesPerRow = static_cast<uint32_t>(info.width) * 4;
  // Stored lowest byte first: width 300 gives 1200 bytes per row, written as 176, 4, 0, 0.
  for (int i = 0; i < 4; ++i) info.rest[8 + i] = static_cast<unsigned char>(bytesPerRow >> (8 * i));
  const std::vector<uint8_t> pixels = bitmap.PremultipliedRgba();
  if (pixels.size() != static_cast<size_t>(info.width) * 4 * static_cast<size_t>(info.height)) return false;
  return WriteThumbnailImageFile(info, pixels.data(), pageIndex);
}
