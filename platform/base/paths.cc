#include "platform/base/paths.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::paths {
namespace {

struct State {
  std::mutex mutex;
  std::string app_folder_override;
  std::string app_name = kDefaultApplicationName;
};

State& GetState() {
  static State* state = new State;  // never destroyed: used from static destructors
  return *state;
}

std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// An XDG base variable counts only when it holds an absolute path.
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || v[0] != '/') return "";
  return v;
}

std::string HomeFolder() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr && result->pw_dir[0] == '/') {
    return result->pw_dir;
  }
  return "";
}

std::string XdgFolder(const char* variable, const char* home_relative, bool create,
                      const std::string& app) {
  std::string base = AbsoluteEnv(variable);
  if (base.empty()) {
    const std::string home = HomeFolder();
    if (home.empty()) return "";
    base = home + "/" + home_relative;
  }
  if (app.empty()) return "";
  const std::string folder = base + "/" + app;
  if (create && !MakeDirectories(folder, 0700)) return "";
  return folder;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A private folder: a real directory (not a link), ours, reachable by us only.
bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == 0700;
}

}  // namespace

std::string ExecutablePath() {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    if (buf.size() >= 65536) return "";
    buf.resize(buf.size() * 2);
  }
}

std::string ApplicationFolder() {
  {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (!s.app_folder_override.empty()) return s.app_folder_override;
  }
  const std::string exe = ExecutablePath();
  if (exe.empty()) return "";
  return Parent(exe);
}

void SetApplicationFolderForTesting(std::string folder) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  s.app_folder_override = std::move(folder);
}

std::string ApplicationName() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  return s.app_name;
}

bool SetApplicationName(std::string name) {
  // The name becomes one path component.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return false;
  }
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.app_name = std::move(name);
  return true;
}

void ResetForTesting() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.app_folder_override.clear();
  s.app_name = kDefaultApplicationName;
}

std::string ApplicationSupportFolder(bool create) {
  return XdgFolder("XDG_DATA_HOME", ".local/share", create, ApplicationName());
}

std::string SharedApplicationSupportFolder(bool create) {
  return XdgFolder("XDG_DATA_HOME", ".local/share", create, kDefaultApplicationName);
}

std::string PreferencesFolder(bool create) {
  return XdgFolder("XDG_CONFIG_HOME", ".config", create, ApplicationName());
}

namespace {

std::mutex g_tempMu;
// The folders this process uses, each with a descriptor that holds a
// shared lock on it for as long as the process runs.
std::vector<std::pair<std::string, int>>& HeldFolders() {
  static auto* held = new std::vector<std::pair<std::string, int>>;
  return *held;
}

int HeldLock(const std::string& folder) {
  for (auto it = HeldFolders().begin(); it != HeldFolders().end(); ++it) {
    if (it->first != folder) continue;
    struct stat held {}, there {};
    if (fstat(it->second, &held) == 0 && lstat(folder.c_str(), &there) == 0 && held.st_ino == there.st_ino &&
        held.st_dev == there.st_dev) {
      return it->second;
    }
    close(it->second);  // the folder was made anew
    HeldFolders().erase(it);
    break;
  }
  return -1;
}

// What is in the folder may be another running process's while it holds
// its lock; one that clears the folder waits for none and blocks them.
void HoldInUse(const std::string& folder) {
  if (HeldLock(folder) >= 0) return;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (flock(fd, LOCK_SH) != 0) {
    close(fd);
    return;
  }
  HeldFolders().emplace_back(folder, fd);
}

// TMPDIR as other programs read it: a relative one from the working folder.
std::string TemporaryDirEnv() {
  const char* v = std::getenv("TMPDIR");
  if (v == nullptr || v[0] == 0) return "";
  if (v[0] == '/') return v;
  std::error_code ec;
  std::string folder = std::filesystem::absolute(v, ec).lexically_normal().string();
  if (ec) return "";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string UsualTemporaryFolder() {
  std::string base = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (base.empty() || !IsDirectory(base)) base = TemporaryDirEnv();
  if (base.empty() || !IsDirectory(base)) base = "/tmp";
  const std::string app = ApplicationName();
  if (app.empty()) return "";
  return base + "/" + app + "-" + std::to_string(geteuid());
}

}  // namespace

std::string TemporaryItemsFolderPath() { return UsualTemporaryFolder(); }

std::string TemporaryItemsFolder() {
  const std::string folder = UsualTemporaryFolder();
  if (folder.empty()) return "";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  // An existing entry may be a link or somebody else's folder planted in a
  // shared /tmp; refuse it rather than write our files there.
  if (!IsPrivateFolder(folder)) return "";
  std::lock_guard<std::mutex> lock(g_tempMu);
  HoldInUse(folder);
  return folder;
}

size_t ClearStaleTemporaryItems() {
  const std::string folder = TemporaryItemsFolder();
  if (folder.empty()) return 0;
  std::lock_guard<std::mutex> lock(g_tempMu);
  const int held = HeldLock(folder);
  if (held < 0) return 0;
  // Only while no other process holds the folder: this one's own shared
  // lock goes for the moment, and an exclusive one is tried beside it.
  flock(held, LOCK_UN);
  size_t removed = 0;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    std::error_code ec;
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) entries.push_back(entry.path());
    for (const auto& path : entries) {
      std::error_code ignored;  // links are removed, never followed
      if (std::filesystem::remove_all(path, ignored) > 0) ++removed;
    }
  }
  if (fd >= 0) close(fd);
  flock(held, LOCK_SH);
  return removed;
}

bool MakeDirectories(const std::string& path, unsigned mode) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    const std::string prefix = path.substr(0, pos);
    if (prefix.empty() || prefix == "/") continue;
    if (mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0) {
      if (errno != EEXIST) return false;
      if (!IsDirectory(prefix)) {
        errno = ENOTDIR;
        return false;
      }
    }
  }
  if (IsDirectory(path)) return true;
  errno = ENOTDIR;
  return false;
}

}  // namespace platform::paths
