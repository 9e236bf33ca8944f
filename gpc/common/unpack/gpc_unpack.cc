#include "gpc/common/unpack/gpc_unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned char kSignature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};

// A relative name whose parts are neither empty, ".", nor "..".
bool SafeName(const char* name, fs::path& out) {
  if (name == nullptr || *name == '\0' || *name == '/') return false;
  fs::path rel;
  const std::string s = name;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    const std::string part = s.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") rel /= part;
    start = end + 1;
  }
  if (rel.empty()) return false;
  out = rel;
  return true;
}

// Creates the folders of rel below root, refusing to go through anything
// that is not a real folder.
bool MakeFolders(const fs::path& root, const fs::path& rel) {
  fs::path at = root;
  for (const auto& part : rel) {
    at /= part;
    struct stat st;
    if (::lstat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    if (::mkdir(at.c_str(), 0755) != 0) return false;
  }
  return true;
}

int WriteFile(archive* a, const fs::path& path, mode_t mode, unsigned long long& total) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return kGpcUnpackWriteFailed;
  int rc = kGpcUnpackOk;
  // The reader's own blocks, written where they belong: no copy between.
  for (;;) {
    const void* block = nullptr;
    size_t n = 0;
    la_int64_t offset = 0;
    const int r = archive_read_data_block(a, &block, &n, &offset);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      rc = kGpcUnpackBadArchive;
      break;
    }
    total += static_cast<unsigned long long>(n);
    if (offset < 0 || total > kGpcUnpackMaxBytes || static_cast<unsigned long long>(offset) + n > kGpcUnpackMaxBytes) {
      rc = kGpcUnpackBadArchive;
      break;
    }
    const char* p = static_cast<const char*>(block);
    off_t at = static_cast<off_t>(offset);
    size_t left = n;
    while (left > 0) {
      const ssize_t w = ::pwrite(fd, p, left, at);
      if (w <= 0) {
        ::close(fd);
        return kGpcUnpackWriteFailed;
      }
      p += w;
      at += w;
      left -= static_cast<size_t>(w);
    }
  }
  if (::close(fd) != 0 && rc == kGpcUnpackOk) rc = kGpcUnpackWriteFailed;
  return rc;
}

int Extract(const char* archivePath, const fs::path& staging) {
  archive* a = archive_read_new();
  archive_read_support_format_7zip(a);
  archive_read_support_filter_all(a);
  int rc = kGpcUnpackOk;
  if (archive_read_open_filename(a, archivePath, 1 << 16) != ARCHIVE_OK) {
    archive_read_free(a);
    return kGpcUnpackBadArchive;
  }
  unsigned long long total = 0;
  for (;;) {
    archive_entry* e = nullptr;
    const int r = archive_read_next_header(a, &e);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      rc = kGpcUnpackBadArchive;
      break;
    }
    fs::path rel;
    if (!SafeName(archive_entry_pathname(e), rel) || archive_entry_hardlink(e) != nullptr) {
      rc = kGpcUnpackBadArchive;
      break;
    }
    const mode_t type = archive_entry_filetype(e);
    const mode_t perm = archive_entry_perm(e);
    if (type == AE_IFDIR) {
      if (!MakeFolders(staging, rel)) {
        rc = kGpcUnpackWriteFailed;
        break;
      }
      continue;
    }
    if (type != AE_IFREG) {  // links, devices, pipes: no component needs them
      rc = kGpcUnpackBadArchive;
      break;
    }
    if (rel.has_parent_path() && !MakeFolders(staging, rel.parent_path())) {
      rc = kGpcUnpackWriteFailed;
      break;
    }
    // The user's own bits only, executable when the archive says so.
    const mode_t mode = (perm & 0100) ? 0755 : 0644;
    rc = WriteFile(a, staging / rel, mode, total);
    if (rc != kGpcUnpackOk) break;
  }
  archive_read_free(a);
  return rc;
}

}  // namespace

bool GpcIs7zFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[6] = {};
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  return n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
}

int GpcDecompressFile7z(const char* archive, const char* destinationFolder) {
  if (archive == nullptr || destinationFolder == nullptr || *archive == '\0' || *destinationFolder == '\0')
    return kGpcUnpackNoSource;
  if (!GpcIs7zFile(archive)) return kGpcUnpackNot7z;
  const fs::path dest = fs::path(destinationFolder).lexically_normal();
  std::error_code ec;
  fs::create_directories(dest, ec);
  struct stat st;
  if (::lstat(dest.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kGpcUnpackWriteFailed;
  std::string tmpl = (dest / ".unpack-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return kGpcUnpackWriteFailed;
  const fs::path staging = tmpl;
  int rc = Extract(archive, staging);
  if (rc == kGpcUnpackOk) {
    // Move the top-level entries in, replacing what was there.
    for (const auto& entry : fs::directory_iterator(staging, ec)) {
      const fs::path target = dest / entry.path().filename();
      fs::remove_all(target, ec);
      fs::rename(entry.path(), target, ec);
      if (ec) {
        rc = kGpcUnpackWriteFailed;
        break;
      }
    }
    if (ec) rc = kGpcUnpackWriteFailed;
  }
  fs::remove_all(staging, ec);
  return rc;
}
