// The test programs' main: GoogleTest's, with a watchdog over each test. A
// test still running after its limit is named, every thread's stack is
// printed and the program ends failed, so a hung test (a lost wake-up, a
// lock never let go) costs minutes rather than its ctest entry's whole
// time-out.
//
// QVX_TEST_TIME_LIMIT: the limit in seconds (fractions allowed; 0 turns the
// watchdog off); 270 when unset, so that a hung test ends well inside five
// minutes with its stacks printed. The stacks come from gdb when it is
// installed and may attach, else from each thread itself (a signal whose
// handler writes the thread's return addresses); QVX_TEST_STACKS=signal
// skips gdb.
#include <dirent.h>
#include <execinfo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kDefaultLimitSeconds = 270;
// gdb's own bound: it loads the program's line tables before it prints.
constexpr int kGdbSeconds = 20;
// How long a thread is given to write its stack from the signal.
constexpr int kSignalStackSeconds = 10;

void WriteAll(int fd, const char* text, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, text, n);
    if (w <= 0) return;
    text += w;
    n -= size_t(w);
  }
}
void Say(const std::string& text) { WriteAll(2, text.data(), text.size()); }

// The stack of each thread in turn, each written by the thread itself from
// this signal's handler, which posts when it is done (a semaphore's post is
// what a handler may call).
sem_t g_stack_written;

void WriteOwnStack(int) {
  void* frames[64];
  const int n = backtrace(frames, 64);
  char head[64];
  const int len = std::snprintf(head, sizeof head, "Thread %ld:\n", long(syscall(SYS_gettid)));
  if (len > 0) WriteAll(2, head, size_t(len));
  backtrace_symbols_fd(frames, n, 2);
  sem_post(&g_stack_written);
}

void SignalStacks() {
  const int sig = SIGRTMIN + 6;
  struct sigaction action {};
  action.sa_handler = WriteOwnStack;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  const pid_t pid = getpid();
  const long self = long(syscall(SYS_gettid));
  std::vector<long> tids;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* e = readdir(tasks)) {
      if (e->d_name[0] != '.') tids.push_back(std::atol(e->d_name));
    }
    closedir(tasks);
  }
  sem_init(&g_stack_written, 0, 0);
  for (const long tid : tids) {
    if (tid == self) continue;  // the watchdog's own stack says nothing
    if (syscall(SYS_tgkill, pid, tid, sig) != 0) continue;
    // A thread that cannot take the signal (it blocks it) is passed over
    // once a busy machine would long have run it.
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += kSignalStackSeconds;
    int r;
    while ((r = sem_timedwait(&g_stack_written, &until)) != 0 && errno == EINTR) {
    }
    if (r != 0) Say("Thread " + std::to_string(tid) + ": took no signal\n");
  }
  Say("(addresses: addr2line -f -C -e <program> <offset>)\n");
}

// True when gdb printed every thread's stack.
bool GdbStacks() {
  const char* how = std::getenv("QVX_TEST_STACKS");
  if (how != nullptr && std::strcmp(how, "signal") == 0) return false;
  // Where only an ancestor may trace a process, let the debugger in.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  const std::string pid = std::to_string(getpid());
  const std::string bound = std::to_string(kGdbSeconds);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    dup2(2, 1);
    // Through timeout: a gdb that never ends is killed, and its tracee let go.
    execlp("timeout", "timeout", "-s", "KILL", bound.c_str(), "gdb", "-nx", "-q", "-batch", "-p", pid.c_str(), "-ex",
           "set pagination off", "-ex", "thread apply all bt", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The watch over the running test, on a thread of its own. It lives as long
// as the process (a condition variable destroyed under a waiting thread
// may never let go), so it is made once and never freed.
class Watch {
 public:
  explicit Watch(std::chrono::duration<double> limit) : limit_(limit) {
    std::thread([this] { Run(); }).detach();
  }
  void Arm(std::string name) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = std::move(name);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit_);
    armed_ = true;
    wake_.notify_one();
  }
  void Disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!armed_) {
        wake_.wait(lock);
        continue;
      }
      if (std::chrono::steady_clock::now() < deadline_) {
        wake_.wait_until(lock, deadline_);
        continue;
      }
      const std::string name = name_;
      lock.unlock();
      Hung(name);
    }
  }

  [[noreturn]] void Hung(const std::string& name) {
    std::fflush(stdout);
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", limit_.count());
    const std::string line = "[  HUNG    ] " + name + " still running after its limit of " + limit +
                             " s (QVX_TEST_TIME_LIMIT); every thread's stack follows\n";
    WriteAll(1, line.data(), line.size());
    Say(line);
    if (!GdbStacks()) SignalStacks();
    Say("[  HUNG    ] " + name + "\n");
    _exit(1);
  }

  const std::chrono::duration<double> limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool armed_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::string name_;
};

class WatchListener : public testing::EmptyTestEventListener {
 public:
  explicit WatchListener(Watch* watch) : watch_(watch) {}
  void OnTestStart(const testing::TestInfo& info) override {
    watch_->Arm(std::string(info.test_suite_name()) + "." + info.name());
  }
  void OnTestEnd(const testing::TestInfo&) override { watch_->Disarm(); }

 private:
  Watch* watch_;
};

Watch* g_watch = nullptr;

double LimitSeconds() {
  const char* text = std::getenv("QVX_TEST_TIME_LIMIT");
  if (text == nullptr || *text == '\0') return kDefaultLimitSeconds;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= 0)) {
    std::fprintf(stderr, "QVX_TEST_TIME_LIMIT=%s is no number of seconds; %g taken\n", text, kDefaultLimitSeconds);
    return kDefaultLimitSeconds;
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  const double limit = LimitSeconds();
  // Listing the tests runs none.
  if (limit > 0 && !GTEST_FLAG_GET(list_tests)) {
    g_watch = new Watch(std::chrono::duration<double>(limit));
    testing::UnitTest::GetInstance()->listeners().Append(new WatchListener(g_watch));  // the list owns it
  }
  return RUN_ALL_TESTS();
}
