#include "mediachannels/audio/buffers/audio_util.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/base/process_clock.h"

extern char** environ;

int GetTickCount() {
  // The process clock, so a host or test stepping it steps this too. The
  // start moves to now on the first call and when the clock went back.
  static std::atomic<int64_t> start{INT64_MIN};
  const int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(platform::ProcessClock().Now()).count();
  int64_t s = start.load(std::memory_order_acquire);
  if (s == INT64_MIN || now < s) {
    start.store(now, std::memory_order_release);
    s = now;
  }
  return static_cast<int>(now - s);
}

void c2pstr255(unsigned char* out, const char* in) {
  if (out == nullptr) return;
  const size_t n = in == nullptr ? 0 : strnlen(in, 255);
  out[0] = static_cast<unsigned char>(n);
  if (n >= 1 && n <= 253) {
    std::memcpy(out + 1, in, n);
    out[1 + n] = 0;
  } else {
    out[1] = 0;
  }
}

namespace {

std::mutex g_launchMutex;
std::function<int(const std::vector<std::string>&)> g_launch;

int Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  // The opener hands the URL on and ends; it is not left as a zombie.
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? int(pid) : -1;
}

}  // namespace

int ShowURL(char* url, ProcessSerialNumber* front) {
  if (url == nullptr) return 0;
  unsigned char copy[256];
  c2pstr255(copy, url);
  const std::string text(reinterpret_cast<const char*>(copy + 1));
  // Only web addresses: anything else could name a local program or file.
  if (strncasecmp(text.c_str(), "http://", 7) != 0 && strncasecmp(text.c_str(), "https://", 8) != 0) return 0;
  std::function<int(const std::vector<std::string>&)> launch;
  {
    std::lock_guard<std::mutex> l(g_launchMutex);
    launch = g_launch;
  }
  const std::vector<std::string> args = {"xdg-open", text};
  const int pid = launch ? launch(args) : Spawn(args);
  if (pid < 0) return 0;
  if (front != nullptr) *front = ProcessSerialNumber{0, uint32_t(pid)};
  return 1;
}

void mcaudio_testing::SetUrlLauncher(std::function<int(const std::vector<std::string>&)> launch) {
  std::lock_guard<std::mutex> l(g_launchMutex);
  g_launch = std::move(launch);
}
