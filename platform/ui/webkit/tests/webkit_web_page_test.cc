// Pages of the web engine side by side, drawn offscreen as in a headless
// run (skipped without a display): each keeps its own request rules, its
// own scripts' process and its own downloads, though the engine's session
// is the process's one.
#include "platform/ui/webkit/webkit_web_page.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/base/testing/loopback_listener.h"
#include "platform/ui/window_system.h"

extern char** environ;

namespace platform::ui {
namespace {

// Answers on 127.0.0.1: /one.html and /two.html each with a picture of
// its own, /file.bin as bytes no page shows; every path it was asked for
// is kept.
class Server {
 public:
  Server() {
    fd_ = qvx_testing::ListenOnLoopback(&port_);
    if (fd_ < 0) return;
    thread_ = std::thread([this] { Serve(); });
  }
  ~Server() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  bool Asked(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
  }

 private:
  void Serve() {
    for (;;) {
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buffer[4096];
      ssize_t n;
      while (request.find("\r\n\r\n") == std::string::npos && (n = read(c, buffer, sizeof buffer)) > 0)
        request.append(buffer, size_t(n));
      const size_t start = request.find(' ') + 1, end = request.find(' ', start);
      const std::string path = start > 0 && end != std::string::npos ? request.substr(start, end - start) : "";
      {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.push_back(path);
      }
      std::string type = "text/html", body;
      if (path == "/one.html" || path == "/two.html") {
        body = "<!doctype html><html><body><img src='" + path.substr(0, 4) + ".png'></body></html>";
      } else if (path == "/file.bin") {
        type = "application/octet-stream";
        body = std::string(64, 'x');
      } else {
        type = "image/gif";
        // A 1 x 1 GIF.
        body = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x00;", 26);
      }
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                                 "\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body;
      (void)!write(c, answer.data(), answer.size());
      close(c);
    }
  }
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> paths_;
  std::thread thread_;
};

bool RunUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    RunLoop::Main().RunFor(std::chrono::milliseconds(10));
  }
  return true;
}

// A page and what it told.
struct Page {
  std::unique_ptr<WebPage> page;
  bool finished = false;
  std::vector<std::string> downloads_asked;
  // Each end of its process it was told: over the memory bound or not.
  std::vector<bool> ended;

  Page() : page(CreateOffscreenWebKitWebPage()) {
    if (!page) return;
    WebPage::Callbacks c;
    c.process_ended = [this](bool over_memory) { ended.push_back(over_memory); };
    c.decide_navigation = [](const std::string&, bool, bool) { return true; };
    c.main_frame_finished = [this] { finished = true; };
    // Refused: nothing is written.
    c.decide_download = [this](const std::string& url) {
      downloads_asked.push_back(url);
      return false;
    };
    page->SetCallbacks(std::move(c));
    page->Resize({200, 100});
  }
  ~Page() {
    if (page) page->SetCallbacks({});
  }
  std::optional<double> Evaluate(const std::string& script) {
    bool answered = false;
    std::optional<double> value;
    page->EvaluateScript(script, [&](std::optional<double> v) {
      value = v;
      answered = true;
    });
    EXPECT_TRUE(RunUntil([&] { return answered; })) << script;
    return value;
  }
};

class WebKitWebPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(CanShowOffscreenWebPages());
    ASSERT_NE(CreateOffscreenWebKitWebPage(), nullptr);
  }
};

TEST_F(WebKitWebPageTest, EachPageKeepsItsOwnRequestRules) {
  Server server;
  Page one, two;
  // One may load only itself; two has no rules.
  one.page->RestrictRequests({server.Url("/one.html")});
  one.page->Load(server.Url("/one.html"));
  two.page->Load(server.Url("/two.html"));
  ASSERT_TRUE(RunUntil([&] { return one.finished && two.finished; }));
  EXPECT_TRUE(server.Asked("/one.html"));
  EXPECT_FALSE(server.Asked("/one.png")) << "the first page's rules did not hold";
  EXPECT_TRUE(server.Asked("/two.html"));
  EXPECT_TRUE(server.Asked("/two.png")) << "the first page's rules held for the second";
}

TEST_F(WebKitWebPageTest, StoppingOnePagesScriptsLeavesTheOthersRunning) {
  Page one, two;
  one.page->LoadHTML("<html><body>one</body></html>", "");
  two.page->LoadHTML("<html><body>two</body></html>", "");
  ASSERT_TRUE(RunUntil([&] { return one.finished && two.finished; }));
  ASSERT_EQ(one.Evaluate("6 * 7"), 42.0);
  ASSERT_EQ(two.Evaluate("6 * 7"), 42.0);
  one.page->StopScripts();
  EXPECT_EQ(one.Evaluate("6 * 7"), std::nullopt);
  EXPECT_EQ(two.Evaluate("6 * 7"), 42.0);
}

TEST_F(WebKitWebPageTest, ADownloadIsAskedOnlyOfItsOwnPage) {
  Server server;
  Page one, two;
  one.page->LoadHTML("<html><body>one</body></html>", "");
  two.page->LoadHTML("<html><body><a href='/file.bin' download>file</a></body></html>", server.Url("/"));
  ASSERT_TRUE(RunUntil([&] { return one.finished && two.finished; }));
  two.Evaluate("document.querySelector('a').click(); 1");
  ASSERT_TRUE(RunUntil([&] { return !two.downloads_asked.empty(); }));
  EXPECT_EQ(two.downloads_asked.back(), server.Url("/file.bin"));
  EXPECT_TRUE(one.downloads_asked.empty());
}

// The program's children that have ended and are not reaped.
int Zombies() {
  int zombies = 0;
  const std::string self = std::to_string(getpid());
  std::ifstream children("/proc/" + self + "/task/" + self + "/children");
  for (pid_t pid = 0; children >> pid;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') ++zombies;
  }
  return zombies;
}

// The largest resident size of the children reaped so far, in bytes.
uint64_t LargestReapedChild() {
  rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);
  return uint64_t(usage.ru_maxrss) * 1024;
}

// Scripts that take memory without end, while the page loads and after
// it: the page's process ends before it passes the bound, its page is
// told, the other page plays on, and the ended process is reaped.
TEST_F(WebKitWebPageTest, APageThatTakesMemoryWithoutEndIsEndedBelowTheBound) {
  constexpr uint64_t kBound = uint64_t{640} << 20;
  const uint64_t bound = WebProcessMemoryBound();
  SetWebProcessMemoryBoundForTesting(kBound);
  // Strings of 8 MB, each of its own and all kept.
  const std::string grow = "var kept = []; function grow() { kept.push(('x' + kept.length).repeat(1 << 23) + '.'); "
                           "kept[kept.length - 1].charCodeAt(1 << 22); }";
  const struct {
    const char* name;
    std::string html;
  } cases[] = {
      {"while it loads", "<html><body><script>" + grow + " for (;;) grow();</script></body></html>"},
      {"after its load", "<html><body><script>" + grow + " setInterval(grow, 5);</script></body></html>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page hungry, other;
    other.page->LoadHTML("<html><body>other</body></html>", "");
    hungry.page->LoadHTML(c.html, "");
    ASSERT_TRUE(RunUntil([&] { return !hungry.ended.empty(); }));
    EXPECT_EQ(hungry.ended, std::vector<bool>{true});
    ASSERT_TRUE(RunUntil([&] { return other.finished; }));
    EXPECT_EQ(other.Evaluate("6 * 7"), 42.0);
    EXPECT_TRUE(other.ended.empty());
    EXPECT_TRUE(RunUntil([] { return Zombies() == 0; }));
    EXPECT_GT(LargestReapedChild(), kBound / 2) << "the page did not take the memory it was to";
    EXPECT_LT(LargestReapedChild(), kBound);
  }
  SetWebProcessMemoryBoundForTesting(bound);
}

// A child of this process that the memory guard takes for a web process
// (by its name), given the number asked for (0: any), that takes bytes of
// memory and waits to be ended; -1 when it cannot be started (errno says
// why: EPERM where this process may not choose a number).
pid_t StartMemoryTaker(pid_t number, size_t bytes) {
  clone_args args{};
  args.exit_signal = SIGCHLD;
  pid_t wanted[1] = {number};
  if (number > 0) {
    args.set_tid = reinterpret_cast<uintptr_t>(wanted);
    args.set_tid_size = 1;
  }
  const long pid = syscall(SYS_clone3, &args, sizeof args);
  if (pid != 0) return static_cast<pid_t>(pid);
  // The child of a threaded process: system calls only.
  prctl(PR_SET_NAME, "WebKitWebProces", 0, 0, 0);
  void* taken = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (taken == MAP_FAILED) _exit(3);
  volatile char* page = static_cast<volatile char*>(taken);
  for (size_t at = 0; at < bytes; at += 4096) page[at] = 1;
  for (;;) pause();
}

// The status child ended with, reaped; -1 when it had not ended within a
// bound only a hang reaches (it is killed then).
int StatusOnceEnded(pid_t child) {
  int status = 0;
  if (RunUntil([&] { return waitpid(child, &status, WNOHANG) == child; })) return status;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return -1;
}

// A web process that the memory guard has read ends, and another is given
// its number: the guard reads the new one, not what it had open of the
// one before, and ends it at the bound. The processes are this test's
// children named as the engine's are; the number is asked of the system.
TEST_F(WebKitWebPageTest, ANewWebProcessUnderAnEndedOnesNumberIsReadAndBounded) {
  constexpr uint64_t kBound = uint64_t{256} << 20;
  constexpr size_t kTaken = size_t{320} << 20;
  Page page;  // the guard watches from the first page on
  page.page->LoadHTML("<html><body>page</body></html>", "");
  ASSERT_TRUE(RunUntil([&] { return page.finished; }));
  const uint64_t bound = WebProcessMemoryBound();
  SetWebProcessMemoryBoundForTesting(kBound);
  // The first, read until the guard ends it at the bound.
  const pid_t first = StartMemoryTaker(0, kTaken);
  ASSERT_GT(first, 0) << std::strerror(errno);
  const int first_end = StatusOnceEnded(first);
  EXPECT_NE(first_end, -1) << "the first process was not ended";
  EXPECT_TRUE(first_end != -1 && WIFSIGNALED(first_end) && WTERMSIG(first_end) == SIGKILL) << first_end;
  // Its number, free again, given to the second.
  const pid_t second = StartMemoryTaker(first, kTaken);
  if (second < 0 && errno == EPERM) {
    SetWebProcessMemoryBoundForTesting(bound);
    GTEST_SKIP() << "this process may not choose a child's number";
  }
  ASSERT_EQ(second, first) << std::strerror(errno);
  const int second_end = StatusOnceEnded(second);
  EXPECT_NE(second_end, -1) << "the process under the number read before was not bounded";
  EXPECT_TRUE(second_end != -1 && WIFSIGNALED(second_end) && WTERMSIG(second_end) == SIGKILL) << second_end;
  SetWebProcessMemoryBoundForTesting(bound);
}

// The CPU time a process has had, in clock ticks; -1 once it is gone (or
// ended, not yet reaped).
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z') return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// A program that ends while a page's script runs without end: the page's
// process ends with it, instead of outliving it and failing on its stderr
// some seconds later ("ERROR **: WebProcess didn't exit as expected").
// The program is this test again, in a process of its own, told so by the
// environment: it has a page spin, writes its process's id, and exits.
TEST_F(WebKitWebPageTest, APageStuckInAScriptEndsWithTheProgram) {
  if (const char* out = std::getenv("QVX_STUCK_PAGE_PID_FILE")) {
    Page page;
    page.page->LoadHTML("<html><body>stuck</body></html>", "");
    ASSERT_TRUE(RunUntil([&] { return page.finished; }));
    ASSERT_EQ(page.Evaluate("6 * 7"), 42.0);
    pid_t web = 0;
    const std::string self = std::to_string(getpid());
    std::ifstream children("/proc/" + self + "/task/" + self + "/children");
    for (pid_t pid = 0; children >> pid;) {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      if (std::getline(comm, name) && name.rfind("WebKitWebProces", 0) == 0) web = pid;
    }
    ASSERT_NE(web, 0);
    page.page->EvaluateScript("for (;;) {}", [](std::optional<double>) {});
    // Spinning: a fifth of a second of its CPU time since.
    const long before = CpuTicks(web);
    ASSERT_TRUE(RunUntil([&] { return CpuTicks(web) >= before + sysconf(_SC_CLK_TCK) / 5; }));
    std::ofstream(out) << web;
    std::exit(0);
  }
  const std::string folder = (std::filesystem::temp_directory_path() / ("qvx-stuck-" + std::to_string(getpid())));
  std::filesystem::create_directories(folder);
  const std::string pid_file = folder + "/pid", err_file = folder + "/stderr";
  std::vector<std::string> args = {"/proc/self/exe",
                                   "--gtest_filter=WebKitWebPageTest.APageStuckInAScriptEndsWithTheProgram"};
  std::vector<std::string> env = {"QVX_STUCK_PAGE_PID_FILE=" + pid_file};
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::ifstream in(pid_file);
  pid_t web = 0;
  in >> web;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && web > 0) << status;
  // Whenever it ends, then its words.
  EXPECT_TRUE(RunUntil([&] { return CpuTicks(web) < 0; }));
  std::ifstream err(err_file);
  const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(said.find("ERROR"), std::string::npos) << said;
  std::filesystem::remove_all(folder);
}

// The engine's processes among the program's children, whichever of its
// threads started them: each one's name and number.
std::vector<std::pair<std::string, pid_t>> EngineChildren() {
  std::vector<std::pair<std::string, pid_t>> out;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream children(task.path() / "children");
    for (pid_t pid = 0; children >> pid;) {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      if (std::getline(comm, name) && name.rfind("WebKit", 0) == 0) out.emplace_back(name, pid);
    }
  }
  return out;
}

// The value a process's environment gives name; none without it.
std::optional<std::string> EnvironmentOf(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ");
  for (std::string entry; std::getline(in, entry, '\0');)
    if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
  return std::nullopt;
}

// The web processes started since before (the program's children at some
// earlier moment).
std::vector<pid_t> WebProcessesSince(const std::vector<std::pair<std::string, pid_t>>& before) {
  std::vector<pid_t> out;
  for (const auto& [name, pid] : EngineChildren()) {
    if (name.rfind("WebKitWebProc", 0) != 0) continue;  // the system keeps 15 bytes of a name
    if (std::none_of(before.begin(), before.end(), [&](const auto& b) { return b.second == pid; }))
      out.push_back(pid);
  }
  return out;
}

// A page told not to compile its scripts has its process started so, by a
// load as by a load of text; a page told nothing, or told again to
// compile, has its own as the engine starts it. The program's own
// environment is as it was throughout.
TEST_F(WebKitWebPageTest, APageToldNotToCompileItsScriptsHasItsProcessStartedSo) {
  ASSERT_EQ(std::getenv("JSC_useJIT"), nullptr) << "the test's environment sets the variable itself";
  Server server;
  struct Case {
    const char* name;
    std::optional<bool> compiles;
    bool text;
    std::optional<std::string> expected;
  } cases[] = {
      {"told not to, a load of text", false, true, "false"},
      {"told not to, a load of an address", false, false, "false"},
      {"told nothing", std::nullopt, true, std::nullopt},
      {"told to", true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = EngineChildren();
    Page page;
    if (c.compiles) page.page->SetCompilesScripts(*c.compiles);
    if (c.text) {
      page.page->LoadHTML("<html><body>text</body></html>", "");
    } else {
      page.page->Load(server.Url("/one.html"));
    }
    ASSERT_TRUE(RunUntil([&] { return page.finished; }));
    ASSERT_EQ(page.Evaluate("6 * 7"), 42.0);
    const std::vector<pid_t> started = WebProcessesSince(before);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(EnvironmentOf(started[0], "JSC_useJIT"), c.expected);
    EXPECT_EQ(std::getenv("JSC_useJIT"), nullptr);
  }
}

volatile sig_atomic_t g_terminated = 0;

// A program that made a page ends, by itself or asked by SIGTERM (which it
// takes as an ordinary end, as the player does): neither its web process
// nor its network process outlives it. The program is this test again,
// told so by the environment: it has a page load, writes the numbers of
// both processes and ends. This process is made the subreaper of its
// descendants, so that a process the program left behind would be handed
// to it, alive or ended and not reaped.
TEST_F(WebKitWebPageTest, NeitherTheWebNorTheNetworkProcessOutlivesTheProgram) {
  if (const char* how = std::getenv("QVX_ENGINE_PROCESSES_END")) {
    const bool on_signal = std::string(how) == "SIGTERM";
    if (on_signal) {
      struct sigaction sa {};
      sa.sa_handler = [](int) { g_terminated = 1; };
      sigaction(SIGTERM, &sa, nullptr);
    }
    Page page;
    page.page->LoadHTML("<html><body>page</body></html>", "");
    ASSERT_TRUE(RunUntil([&] { return page.finished; }));
    ASSERT_EQ(page.Evaluate("6 * 7"), 42.0);
    pid_t web = 0, network = 0;
    ASSERT_TRUE(RunUntil([&] {
      for (const auto& [name, pid] : EngineChildren()) {
        if (name.rfind("WebKitWebProces", 0) == 0) web = pid;
        if (name.rfind("WebKitNetworkPr", 0) == 0) network = pid;
      }
      return web != 0 && network != 0;
    }));
    std::printf("%d %d\n", int(web), int(network));
    std::fflush(stdout);
    if (on_signal) {
      ASSERT_TRUE(RunUntil([] { return g_terminated != 0; }));
    }
    std::exit(0);
  }
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
  for (const char* how : {"its end", "SIGTERM"}) {
    SCOPED_TRACE(how);
    std::vector<std::string> args = {
        "/proc/self/exe", "--gtest_filter=WebKitWebPageTest.NeitherTheWebNorTheNetworkProcessOutlivesTheProgram"};
    std::vector<std::string> env = {std::string("QVX_ENGINE_PROCESSES_END=") + how};
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // The numbers come on a line of their own (after gtest's lines).
    std::string said;
    pid_t web = 0, network = 0;
    char buffer[4096];
    for (ssize_t n; web == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) {
      said.append(buffer, size_t(n));
      std::istringstream lines(said);
      for (std::string line; web == 0 && std::getline(lines, line) && !lines.eof();) {
        int a = 0, b = 0;
        char rest = 0;
        if (std::sscanf(line.c_str(), "%d %d%c", &a, &b, &rest) == 2 && a > 0 && b > 0) web = a, network = b;
      }
    }
    EXPECT_GT(web, 0) << said;
    if (std::string(how) == "SIGTERM") kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(out[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Reaped by the program: no child of this process by that number, not
    // even one that has ended since.
    for (const pid_t pid : {web, network}) {
      if (pid <= 0) continue;
      const pid_t left = waitpid(pid, nullptr, WNOHANG);
      EXPECT_TRUE(left < 0 && errno == ECHILD) << pid << " outlived the program";
      if (left == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
}

// The address a page may reach is matched whole: the same address with
// more after it (".x", "?x") is refused as another server's is; the
// refused requests are made first, the allowed one once they have ended.
TEST_F(WebKitWebPageTest, AnAllowedAddressIsMatchedWhole) {
  Server server, other;
  Page page;
  const std::string movie = server.Url("/movie.swf");
  page.page->RestrictRequests({movie});
  page.page->LoadHTML("<html><body>rules</body></html>", movie);
  ASSERT_TRUE(RunUntil([&] { return page.finished; }));
  const std::string script = "(function () { var o = {mode: 'no-cors', cache: 'no-store'}; "
                             "Promise.allSettled([fetch('" + movie + ".x', o), fetch('" + movie + "?x', o), "
                             "fetch('" + other.Url("/movie.swf") + "', o)]).then(function () { "
                             "fetch('" + movie + "', o); }); return 1; })()";
  ASSERT_EQ(page.Evaluate(script), 1.0);
  ASSERT_TRUE(RunUntil([&] { return server.Asked("/movie.swf"); }));
  EXPECT_FALSE(server.Asked("/movie.swf.x"));
  EXPECT_FALSE(server.Asked("/movie.swf?x"));
  EXPECT_FALSE(other.Asked("/movie.swf"));
}

// The same for a page of a local file, as a Flash movie's page is: the
// file allowed is read; the file with ".x" after its name, the same file
// asked for with "?x" after it and the file beside it are not.
TEST_F(WebKitWebPageTest, AnAllowedFileIsMatchedWhole) {
  std::string folder = (std::filesystem::temp_directory_path() / "qvx-rules-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  for (const char* name : {"movie.swf", "movie.swf.x", "other.swf"}) {
    std::ofstream(folder + "/" + name) << "bytes of " << name;
  }
  const std::string movie = "file://" + folder + "/movie.swf";
  Page page;
  page.page->RestrictRequests({movie});
  page.page->LoadHTML("<html><body>rules</body></html>", movie);
  ASSERT_TRUE(RunUntil([&] { return page.finished; }));
  // One bit for each address read, in turn; 16 once all have been tried.
  const std::string script = "(function () { var urls = ['" + movie + "', '" + movie + ".x', '" + movie +
                             "?x', 'file://" + folder + "/other.swf']; window.qvxRead = 0; "
                             "function next(i) { if (i === urls.length) { window.qvxRead += 16; return; } "
                             "var x = new XMLHttpRequest(); "
                             "x.onload = function () { if (x.responseText.length > 0) window.qvxRead += 1 << i; next(i + 1); }; "
                             "x.onerror = function () { next(i + 1); }; "
                             "try { x.open('GET', urls[i]); x.send(); } catch (e) { next(i + 1); } } "
                             "next(0); return 1; })()";
  ASSERT_EQ(page.Evaluate(script), 1.0);
  std::optional<double> read;
  ASSERT_TRUE(RunUntil([&] { return (read = page.Evaluate("window.qvxRead")) && *read >= 16; }));
  EXPECT_EQ(*read, 16 + 1);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform::ui
