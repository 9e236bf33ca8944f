#include "companion/qlkplugin/qlk_fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "companion/qlkbase/qlk_constants.h"

namespace {

bool Fail(TNDRError* error, const std::string& what, const std::string& path, int err) {
  if (error) {
    error->domain = QLKCommonErrorDomain;
    error->code = 0;
    error->localizedDescription = what + " " + path + ": " + strerror(err);
    error->underlying.reset();
  }
  return false;
}

}  // namespace

bool QLKItemExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool QLKRemoveItem(const std::string& path, TNDRError* error) {
  if (!QLKItemExists(path)) return true;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec) return Fail(error, "Can not remove", path, ec.value());
  return true;
}

bool QLKCreateFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    if (why) *why = "Can not create " + path + ": " + strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      close(fd);
      unlink(path.c_str());
      if (why) *why = "Can not write " + path + ": " + strerror(err);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) {
    const int err = errno;
    unlink(path.c_str());
    if (why) *why = "Can not write " + path + ": " + strerror(err);
    return false;
  }
  return true;
}

std::string QLKReadLink(const std::string& path) {
  char buf[4096];
  const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return "";
  return std::string(buf, static_cast<size_t>(n));
}

bool QLKMoveItem(const std::string& from, const std::string& to, TNDRError* error) {
  if (QLKItemExists(to)) return Fail(error, "Can not move to", to, EEXIST);
  if (rename(from.c_str(), to.c_str()) != 0) return Fail(error, "Can not move", from, errno);
  return true;
}

bool QLKCreateSymbolicLink(const std::string& path, const std::string& content, TNDRError* error) {
  if (symlink(content.c_str(), path.c_str()) != 0) return Fail(error, "Can not create link", path, errno);
  return true;
}
