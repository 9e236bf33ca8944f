#include "platform/base/paths.h"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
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

std::string XdgFolder(const char* variable, const char* home_relative, bool create) {
  std::string base = AbsoluteEnv(variable);
  if (base.empty()) {
    const std::string home = HomeFolder();
    if (home.empty()) return "";
    base = home + "/" + home_relative;
  }
  const std::string app = ApplicationName();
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
  return XdgFolder("XDG_DATA_HOME", ".local/share", create);
}

std::string PreferencesFolder(bool create) {
  return XdgFolder("XDG_CONFIG_HOME", ".config", create);
}

std::string TemporaryItemsFolder() {
  std::string base = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (base.empty() || !IsDirectory(base)) base = AbsoluteEnv("TMPDIR");
  if (base.empty() || !IsDirectory(base)) base = "/tmp";
  const std::string app = ApplicationName();
  if (app.empty()) return "";
  const std::string folder = base + "/" + app + "-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  // An existing entry may be a link or somebody else's folder planted in a
  // shared /tmp; refuse it rather than write our files there.
  if (!IsPrivateFolder(folder)) return "";
  return folder;
}

bool MakeDirectories(const std::string& path, unsigned mode) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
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
