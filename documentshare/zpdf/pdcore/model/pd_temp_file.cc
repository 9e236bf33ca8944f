/*
 * Makes empty temporary files and hands back only their paths, with the descriptor already closed,
 * so the caller reopens by name and later removes the file. Both makers refuse a '/' in stem or
 * suffix and report any failure as an empty string.
 */
#include "documentshare/zpdf/pdcore/model/pd_temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <random>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "platform/base/paths.h"

namespace {

constexpr int kSequencedAttempts = 1000;

}  // namespace

std::string PDMakeTempFile(const std::string& stem, const std::string& suffix) {
  if (stem.find('/') != std::string::npos || suffix.find('/') != std::string::npos) return {};
  const std::string folder = platform::paths::TemporaryItemsFolder();
  if (folder.empty()) return {};
  std::string name = folder + "/" + stem + "XXXXXX" + suffix;
  // Overwrites the six X's inside name itself; the suffix length tells it where they end.
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

std::string PDMakeSequencedTempFile(const std::string& stem, const std::string& suffix) {
  if (stem.find('/') != std::string::npos || suffix.find('/') != std::string::npos) return {};
  const std::string folder = platform::paths::TemporaryItemsFolder();
  if (folder.empty()) return {};
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mutex mu;
  // Default-seeded, hence the same sequence in each process. The lock guards this shared state.
  static std::minstd_rand sequence;
  std::lock_guard<std::mutex> lock(mu);
  for (int attempt = 0; attempt < kSequencedAttempts; ++attempt) {
    std::string name = folder + "/" + stem;
    uint32_t v = static_cast<uint32_t>(sequence());
    // Base-62 digits, lowest first: a draw of 63 gives "BBAAAA".
    for (int i = 0; i < 6; ++i, v /= 62) name += kLetters[v % 62];
    name += suffix;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // Only a name already taken is worth another draw; other errors would repeat.
    if (errno != EEXIST) return {};
  }
  return {};
}

bool PDRemoveTempFile(const std::wstring& path) {
  if (path.empty()) return false;
  const std::string utf8 = PDUTF16String(path).toUTF8();
  return !utf8.empty() && ::unlink(utf8.c_str()) == 0;
}
