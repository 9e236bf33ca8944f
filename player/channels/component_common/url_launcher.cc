#include "player/channels/component_common/url_launcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace component_common {
namespace {

UrlLauncher& TestLauncher() {
  static auto* launcher = new UrlLauncher;
  return *launcher;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

constexpr std::chrono::milliseconds kOpenerWait{2000};

}  // namespace

std::string CompleteUrl(std::string_view word) {
  if (StartsWithNoCase(word, "www.")) return "http://" + std::string(word);
  if (StartsWithNoCase(word, "ftp.")) return "ftp://" + std::string(word);
  return std::string(word);
}

bool IsOpenableUrl(std::string_view url) {
  size_t scheme_end = 0;
  for (std::string_view s : {"https://", "http://", "ftp://"}) {
    if (StartsWithNoCase(url, s)) {
      scheme_end = s.size();
      break;
    }
  }
  if (scheme_end == 0 || url.size() <= scheme_end) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

bool LaunchUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) return false;
  if (TestLauncher()) return TestLauncher()(url);
  const char* program = std::getenv("QVX_URL_OPENER");
  return StartOpener(program && *program ? program : "xdg-open", url, kOpenerWait);
}

void SetUrlLauncherForTesting(UrlLauncher launcher) { TestLauncher() = std::move(launcher); }

bool StartOpener(const std::string& program, const std::string& url,
                 std::chrono::milliseconds wait) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                             nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return false;

  // A reaper thread waits for the child; the caller waits for the reaper
  // only as long as allowed.
  struct Shared {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    int status = 0;
  };
  auto shared = std::make_shared<Shared>();
  std::thread([pid, shared] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> lock(shared->mu);
    shared->done = true;
    shared->status = status;
    shared->cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(shared->mu);
  if (!shared->cv.wait_for(lock, wait, [&] { return shared->done; })) return true;  // still running
  return WIFEXITED(shared->status) && WEXITSTATUS(shared->status) == 0;
}

}  // namespace component_common
