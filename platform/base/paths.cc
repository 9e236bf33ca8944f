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

namespace {

constexpr char kInUsePrefix[] = ".inuse-";

std::mutex g_tempMu;
// Folders this process marked, each with the locked file that says so.
std::vector<std::pair<std::string, int>>& MarkedFolders() {
  static auto* marked = new std::vector<std::pair<std::string, int>>;
  return *marked;
}
// The fresh folders made in place of a planted one, by the name refused.
std::vector<std::pair<std::string, std::string>>& FreshFolders() {
  static auto* fresh = new std::vector<std::pair<std::string, std::string>>;
  return *fresh;
}

// A file .inuse-PID in folder, locked for as long as this process runs:
// what is in the folder may be another running process's while one of
// them is locked. Made whole and locked before its name appears.
void MarkInUse(const std::string& folder) {
  const std::string name = folder + "/" + kInUsePrefix + std::to_string(getpid());
  auto& marked = MarkedFolders();
  for (auto it = marked.begin(); it != marked.end(); ++it) {
    if (it->first != folder) continue;
    struct stat held {}, there {};
    if (fstat(it->second, &held) == 0 && lstat(name.c_str(), &there) == 0 && held.st_ino == there.st_ino &&
        held.st_dev == there.st_dev) {
      return;
    }
    close(it->second);  // the folder was made anew
    marked.erase(it);
    break;
  }
  unlink(name.c_str());  // a marker of an earlier process with this pid
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (flock(fd, LOCK_EX) != 0 || linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
      close(fd);
      fd = -1;
    }
  }
  if (fd >= 0) MarkedFolders().emplace_back(folder, fd);
}

bool IsOurMarker(const std::string& folder, const std::string& name) {
  return name == kInUsePrefix + std::to_string(getpid()) &&
         std::any_of(MarkedFolders().begin(), MarkedFolders().end(),
                     [&](const auto& m) { return m.first == folder; });
}

// True when another process that runs still uses folder (holds its marker);
// the markers of those that no longer run go.
bool InUseByOthers(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kInUsePrefix, 0) != 0 || IsOurMarker(folder, name)) continue;
    const int fd = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held) unlink(entry.path().c_str());
    close(fd);
    if (held) return true;
  }
  return false;
}

// Removes everything in folder but this process's marker; links are
// removed, never followed.
size_t ClearFolder(const std::string& folder) {
  size_t removed = 0;
  std::error_code ec;
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!IsOurMarker(folder, entry.path().filename().string())) entries.push_back(entry.path());
  }
  for (const auto& path : entries) {
    std::error_code ignored;
    if (std::filesystem::remove_all(path, ignored) > 0) ++removed;
  }
  return removed;
}

// The usual folder, or "" when it is not ours to use.
std::string UsualTemporaryFolder(std::string& base, std::string& name) {
  base = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (base.empty() || !IsDirectory(base)) base = AbsoluteEnv("TMPDIR");
  if (base.empty() || !IsDirectory(base)) base = "/tmp";
  const std::string app = ApplicationName();
  if (app.empty()) return "";
  name = app + "-" + std::to_string(geteuid());
  const std::string folder = base + "/" + name;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  // An existing entry may be a link or somebody else's folder planted in a
  // shared /tmp; refuse it rather than write our files there.
  return IsPrivateFolder(folder) ? folder : "";
}

}  // namespace

std::string TemporaryItemsFolder() {
  std::lock_guard<std::mutex> lock(g_tempMu);
  std::string base, name;
  std::string folder = UsualTemporaryFolder(base, name);
  if (folder.empty() && !name.empty()) {
    // Refused: a fresh folder of this process's own beside it instead.
    const std::string refused = base + "/" + name;
    for (const auto& [r, fresh] : FreshFolders()) {
      if (r == refused && IsPrivateFolder(fresh)) folder = fresh;
    }
    if (folder.empty()) {
      std::string templ = refused + ".XXXXXX";
      if (mkdtemp(templ.data()) == nullptr) return "";
      folder = templ;
      FreshFolders().emplace_back(refused, folder);
    }
  }
  if (!folder.empty()) MarkInUse(folder);
  return folder;
}

size_t ClearStaleTemporaryItems() {
  const std::string folder = TemporaryItemsFolder();
  std::lock_guard<std::mutex> lock(g_tempMu);
  size_t removed = 0;
  std::string base, name;
  const std::string usual = UsualTemporaryFolder(base, name);
  if (!usual.empty() && !InUseByOthers(usual)) removed += ClearFolder(usual);
  if (name.empty()) return removed;
  // The fresh folders of processes that found the usual one planted.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    const std::string n = entry.path().filename().string();
    const std::string path = entry.path().string();
    if (n.size() != name.size() + 7 || n.compare(0, name.size() + 1, name + ".") != 0 || path == folder) continue;
    if (!IsPrivateFolder(path) || InUseByOthers(path)) continue;
    ClearFolder(path);
    if (rmdir(path.c_str()) == 0) ++removed;
  }
  return removed;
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
      if (!IsDirectory(prefix)) return false;
    }
  }
  return IsDirectory(path);
}

}  // namespace platform::paths
