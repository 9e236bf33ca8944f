#include "platform/ui/webkit/private_display.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/base/run_failures.h"

namespace platform::ui {
namespace {

constexpr int kReportMs = 10000;
// How long a server asked to end may take before it is killed.
constexpr int kEndMs = 3000;

struct Display {
  // The process that started the server: a child forked from it runs the
  // same exit handler, and must leave its parent's display alone.
  pid_t starter = -1;
  pid_t pid = -1;
  std::string folder;
  // Holds an exclusive lock on the folder while the display is ours: a
  // folder nobody holds was left by a player that was killed.
  int lock = -1;
  std::string authority;
  // DISPLAY and XAUTHORITY as they were before it was started.
  bool had_display = false;
  std::string display_before;
  bool had_authority = false;
  std::string authority_before;
};

Display& Private() {
  static Display d;
  return d;
}

enum class State { kNotTried, kStarted, kFailed };
State g_state = State::kNotTried;
bool g_end_registered = false;

int64_t NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// Whether the child ends within the bound (it is not reaped here).
bool EndsWithin(pid_t pid, int ms) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  const int64_t deadline = NowMs() + ms;
  bool ended = false;
  for (;;) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r > 0) {
      ended = true;
      break;
    }
    if (r == 0 || errno != EINTR) break;
  }
  ::close(fd);
  return ended;
}

// Asks the server to end, kills it when it does not (stopped or hung), and
// reaps it, so the program's exit never waits on it for ever.
void StopServer(pid_t pid) {
  ::kill(pid, SIGTERM);
  if (!EndsWithin(pid, kEndMs)) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void End() {
  Display& d = Private();
  if (d.starter != ::getpid()) return;
  if (d.pid > 0) StopServer(d.pid);
  d.pid = -1;
  if (!d.authority.empty()) ::unlink(d.authority.c_str());
  if (!d.folder.empty()) ::rmdir(d.folder.c_str());
  if (d.lock >= 0) ::close(d.lock);
  d.lock = -1;
  d.authority.clear();
  d.folder.clear();
  d.starter = -1;
}

void Put16(std::string& out, size_t v) {
  out += static_cast<char>((v >> 8) & 0xff);
  out += static_cast<char>(v & 0xff);
}

// One authority entry for any display of any host (FamilyWild), with a
// fresh MIT-MAGIC-COOKIE-1; the server and its clients read the same file.
bool WriteAuthority(const std::string& path) {
  unsigned char cookie[16];
  if (::getrandom(cookie, sizeof cookie, 0) != static_cast<ssize_t>(sizeof cookie)) return false;
  std::string entry;
  Put16(entry, 0xffff);
  Put16(entry, 0);  // address
  Put16(entry, 0);  // display number
  const std::string name = "MIT-MAGIC-COOKIE-1";
  Put16(entry, name.size());
  entry += name;
  Put16(entry, sizeof cookie);
  entry.append(reinterpret_cast<const char*>(cookie), sizeof cookie);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
  ::close(fd);
  return ok;
}

std::string FindXvfb() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

constexpr char kFolderPrefix[] = "qvx-display-";

std::string TemporaryBase() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// The display folders of this user's under base that no running player
// holds: each goes with its cookie. One whose cookie is not written yet
// is still being set up (its lock is taken before the cookie is written).
void ClearLeftFolders(const std::string& base) {
  DIR* dir = ::opendir(base.c_str());
  if (dir == nullptr) return;
  const int base_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, kFolderPrefix, sizeof kFolderPrefix - 1) != 0 ||
        std::strlen(name) != sizeof kFolderPrefix - 1 + 6)
      continue;
    const int fd = ::openat(base_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat folder {}, cookie {};
    if (::fstat(fd, &folder) == 0 && folder.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(fd, "authority", &cookie, AT_SYMLINK_NOFOLLOW) == 0) {
      ::unlinkat(fd, "authority", 0);
      ::unlinkat(base_fd, name, AT_REMOVEDIR);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

bool Start() {
  const std::string xvfb = FindXvfb();
  if (xvfb.empty()) {
    std::fprintf(stderr, "no display and no Xvfb: web pages and Flash movies are not drawn (scripts/setup installs xvfb)\n");
    return false;
  }
  const std::string base = TemporaryBase();
  ClearLeftFolders(base);
  std::string folder = base + "/" + kFolderPrefix + "XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    std::fprintf(stderr, "no display, and no private folder for one in %s (%s): web pages and Flash movies are not drawn\n",
                 text::TextForMessages(base).c_str(), std::strerror(errno));
    return false;
  }
  Display& d = Private();
  d.starter = ::getpid();
  d.folder = folder;
  d.lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (d.lock >= 0) ::flock(d.lock, LOCK_EX);
  d.authority = folder + "/authority";
  if (!WriteAuthority(d.authority)) {
    std::fprintf(stderr, "no display, as its cookie cannot be written in %s (%s): web pages and Flash movies are not drawn\n",
                 text::TextForMessages(folder).c_str(), std::strerror(errno));
    End();
    return false;
  }
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "no display, and Xvfb cannot be started (%s): web pages and Flash movies are not drawn\n",
                 std::strerror(errno));
    End();
    return false;
  }
  const std::string fd_text = std::to_string(report[1]);
  std::vector<std::string> args = {xvfb,     "-displayfd", fd_text, "-auth", d.authority, "-nolisten",
                                   "tcp",    "-screen",    "0",     "1280x1024x24"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child borrows the player's memory until its exec (vfork): a fork
  // would copy the page tables of a player that by now holds its documents
  // and pictures, and leave every page the player writes next to be copied.
  // Signals stay blocked until the child has its handlers back at their
  // defaults, so that none of the player's runs in the borrowed memory.
  sigset_t all, before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t parent = ::getpid();
  const pid_t pid = ::vfork();
  if (pid == 0) {
    // System calls only until the exec.
    for (int s = 1; s < NSIG; ++s) {
      struct sigaction was;
      if (::sigaction(s, nullptr, &was) != 0 || was.sa_handler == SIG_IGN || was.sa_handler == SIG_DFL) continue;
      struct sigaction plain {};
      plain.sa_handler = SIG_DFL;
      ::sigaction(s, &plain, nullptr);
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    // The report's end stays open across the exec.
    ::fcntl(report[1], F_SETFD, 0);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(report[1]);
  if (pid < 0) {
    std::fprintf(stderr, "no display, and Xvfb cannot be started (%s): web pages and Flash movies are not drawn\n",
                 std::strerror(errno));
    ::close(report[0]);
    End();
    return false;
  }
  d.pid = pid;
  if (!g_end_registered) {
    g_end_registered = true;
    std::atexit(End);
  }
  // Xvfb writes the display number and a newline once it accepts clients.
  std::string number;
  pollfd p{report[0], POLLIN, 0};
  bool timed_out = false;
  while (number.find('\n') == std::string::npos) {
    const int r = ::poll(&p, 1, kReportMs);
    if (r < 0 && errno == EINTR) continue;
    timed_out = r == 0;
    char buf[16];
    const ssize_t n = r > 0 ? ::read(report[0], buf, sizeof buf) : -1;
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  ::close(report[0]);
  const size_t nl = number.find('\n');
  if (nl == std::string::npos || nl == 0 || number.find_first_not_of("0123456789") < nl) {
    std::fprintf(stderr, "no display, and Xvfb did not start one: web pages and Flash movies are not drawn\n");
    // A slower machine passes the bound sooner: the run's output is not
    // the recording's alone.
    if (timed_out) {
      NoteRunFailure("Xvfb did not start a display for web pages and Flash movies within its bound; the output may "
                     "differ on another run");
    }
    End();
    return false;
  }
  number.resize(nl);
  const std::string display = ":" + number;
  for (auto [name, had, value] : {std::tuple{"DISPLAY", &d.had_display, &d.display_before},
                                  std::tuple{"XAUTHORITY", &d.had_authority, &d.authority_before}}) {
    const char* v = std::getenv(name);
    *had = v != nullptr;
    *value = v ? v : "";
  }
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("XAUTHORITY", d.authority.c_str(), 1);
  return true;
}

}  // namespace

bool StartPrivateDisplay() {
  if (g_state == State::kNotTried) g_state = Start() ? State::kStarted : State::kFailed;
  return g_state == State::kStarted;
}

void ResetPrivateDisplayForTesting() {
  Display& d = Private();
  const bool mine = d.starter == ::getpid();
  End();
  if (mine && g_state == State::kStarted) {
    for (auto [name, had, value] : {std::tuple{"DISPLAY", d.had_display, &d.display_before},
                                    std::tuple{"XAUTHORITY", d.had_authority, &d.authority_before}}) {
      if (had) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  g_state = State::kNotTried;
}

pid_t PrivateDisplayServerForTesting() { return Private().pid; }

}  // namespace platform::ui
