/*
 * Supplies folder paths in caller buffers and small C string helpers. The path getters take a
 * string from the platform layer and share CopyOut, so they all report failure as length 0; only
 * the module parent path is first run through PackageParentFolder. The string helpers convert in
 * place or compare, and allocate nothing.
 */
#include "player/qvx_play/path_util.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "platform/base/paths.h"
#include "platform/base/process_info.h"

namespace {

constexpr size_t kMaxMakeDirectoryPath = 511;
constexpr size_t kMaxPascalLength = 255;

size_t CopyOut(const std::string& path, char* buf, size_t size) {
  // The terminator needs room too: a path of 5 bytes requires a size of at least 6. On failure the
  // path is never cut short.
  if (buf == nullptr || size == 0 || path.empty() || path.size() >= size) return 0;
  if (strcpy_s(buf, size, path.c_str()) != SAFE_LIB_EOK) return 0;
  return path.size();
}

// Length of a string that is known to be terminated, through the checked call.
size_t TerminatedLength(const char* s) { return strnlen_s(s, SIZE_MAX - 1); }

}  // namespace

// For "/Apps/X.app/Contents/MacOS/" the trailing slash and the tail go, leaving "/Apps/X.app", and
// the result is "/Apps". A package directly under the root gives "/". A folder named just ".app",
// or a relative path without a slash before the package, comes back unchanged.
std::string PackageParentFolder(const std::string& folder) {
  static constexpr std::string_view kTail = "/Contents/MacOS";
  std::string_view f = folder;
  while (f.size() > 1 && f.back() == '/') f.remove_suffix(1);
  if (f.size() <= kTail.size() || f.substr(f.size() - kTail.size()) != kTail) return folder;
  const std::string_view package = f.substr(0, f.size() - kTail.size());
  const size_t slash = package.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? package : package.substr(slash + 1);
  if (name.size() <= 4 || name.substr(name.size() - 4) != ".app" || slash == std::string_view::npos) return folder;
  return slash == 0 ? std::string("/") : std::string(package.substr(0, slash));
}

size_t GetCurrentModuleParentPath(char* buf, size_t size) {
  return CopyOut(PackageParentFolder(platform::paths::ApplicationFolder()), buf, size);
}

size_t GetCurrentModulePathEx(char* buf, size_t size) {
  return CopyOut(platform::paths::ExecutablePath(), buf, size);
}

size_t GetApplicationSupportDirectoryEx(char* buf, size_t size) {
  return CopyOut(platform::paths::ApplicationSupportFolder(true), buf, size);
}

size_t GetCurrentModulePath(char* buf, size_t size) { return GetCurrentModulePathEx(buf, size); }

size_t GetApplicationSupportDirectory(char* buf, size_t size) {
  return GetApplicationSupportDirectoryEx(buf, size);
}

int MakeDirectory(const char* path) {
  if (path == nullptr) return 0;
  const size_t n = strnlen_s(path, kMaxMakeDirectoryPath + 1);
  if (n == 0 || n > kMaxMakeDirectoryPath) return 0;
  if (platform::paths::MakeDirectories(std::string(path, n), 0700)) return 0;
  // Falls back to EIO when errno is 0, since returning 0 would read as success.
  return errno != 0 ? errno : EIO;
}

bool IsProcessRunning(pid_t pid) { return platform::process::IsProcessRunning(pid); }

unsigned char* c2pstrex(char* s) {
  if (s == nullptr) return nullptr;
  auto* p = reinterpret_cast<unsigned char*>(s);
  // One byte holds the length, so a longer string is cut at 255 characters.
  const size_t n = strnlen_s(s, kMaxPascalLength);
  // The string and its terminator occupy n + 1 bytes, which the shifted
  // form needs exactly.
  if (n > 0 && memmove_s(p + 1, n, p, n) != SAFE_LIB_EOK) return p;
  // Written after the move, because this byte still held the first character: "abc" becomes 3,
  // 'a', 'b', 'c'.
  p[0] = static_cast<unsigned char>(n);
  return p;
}

char* p2cstrex(unsigned char* p) {
  if (p == nullptr) return nullptr;
  // Read before the move overwrites it. Moving n bytes down frees p[n] for the terminator.
  const size_t n = p[0];
  if (n > 0 && memmove_s(p, n, p + 1, n) != SAFE_LIB_EOK) return reinterpret_cast<char*>(p);
  p[n] = 0;
  return reinterpret_cast<char*>(p);
}

int stricmp(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return -1;
  // a's terminator lies within dmax, so the comparison always ends in it.
  int diff = 0;
  if (strcasecmp_s(a, TerminatedLength(a) + 1, b, &diff) != SAFE_LIB_EOK) return -1;
  return diff;
}
