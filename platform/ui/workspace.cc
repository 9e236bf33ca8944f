/*
 * Opens web links: the URL is checked first, then xdg-open is run on it, through the test launcher
 * if one is set, else as a child process.
 */
#include "platform/ui/workspace.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

extern char** environ;

namespace platform::ui {

namespace {

Launcher& TestLauncher() {
  static Launcher* l = new Launcher();
  return *l;
}

// Only s is folded, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow from args, which must stay unchanged until the spawn returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // xdg-open hands the link on and ends; reap it so no zombie stays.
  int status = 0;
  // A signal can interrupt the wait, which is then resumed; the caller blocks until xdg-open ends.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool IsOpenableURL(const std::string& url) {
  const size_t host = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
  if (host == 0 || url.size() == host) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

bool OpenURL(const std::string& url) {
  if (!IsOpenableURL(url)) return false;
  const std::vector<std::string> argv{"xdg-open", url};
  if (TestLauncher()) return TestLauncher()(argv);
  return Spawn(argv);
}

void SetLauncherForTesting(Launcher launcher) { TestLauncher() = std::move(launcher); }

}  // namespace platform::ui
