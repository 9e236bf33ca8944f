// The program's own virtual display, started as a conversion without
// DISPLAY starts it: a real Xvfb, reached through the cookie of ours.
#include "platform/ui/webkit/private_display.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/base/run_failures.h"

// Last: its macros (None, Bool) would break GoogleTest's headers.
#include <X11/Xlib.h>

namespace platform::ui {
namespace {

std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

void SetEnv(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// Whether an X client gets in with the DISPLAY and XAUTHORITY of now.
bool Answers() {
  ::Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) return false;
  XCloseDisplay(x);
  return true;
}

bool Gone(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// Reaped: neither running nor left a zombie for anyone to wait on.
bool Reaped(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD; }

class PrivateDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = Env("DISPLAY");
    authority_ = Env("XAUTHORITY");
    unsetenv("DISPLAY");
    unsetenv("XAUTHORITY");
    ASSERT_TRUE(StartPrivateDisplay()) << "Xvfb (scripts/setup installs it) did not start a display";
    server_ = PrivateDisplayServerForTesting();
    ASSERT_GT(server_, 0);
  }
  void TearDown() override {
    ResetPrivateDisplayForTesting();
    SetEnv("DISPLAY", display_);
    SetEnv("XAUTHORITY", authority_);
  }

  std::optional<std::string> display_, authority_;
  pid_t server_ = -1;
};

TEST_F(PrivateDisplayTest, IsReachedOnlyWithItsPrivateCookieAndLeavesNothingBehind) {
  const std::string display = Env("DISPLAY").value_or("");
  const std::string authority = Env("XAUTHORITY").value_or("");
  ASSERT_GT(display.size(), 1u);
  ASSERT_EQ(display[0], ':');
  ASSERT_EQ(display.find_first_not_of("0123456789", 1), std::string::npos) << display;
  // The number is the one the server took: its socket is there.
  EXPECT_FALSE(Gone("/tmp/.X11-unix/X" + display.substr(1))) << display;

  struct stat file {}, folder {};
  ASSERT_EQ(lstat(authority.c_str(), &file), 0) << authority;
  const std::string folder_path = authority.substr(0, authority.rfind('/'));
  ASSERT_EQ(lstat(folder_path.c_str(), &folder), 0);
  EXPECT_TRUE(S_ISREG(file.st_mode));
  EXPECT_EQ(file.st_mode & 07777, 0600u);
  EXPECT_EQ(file.st_uid, getuid());
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
  EXPECT_EQ(folder.st_uid, getuid());

  EXPECT_TRUE(Answers());
  setenv("XAUTHORITY", "/dev/null", 1);
  EXPECT_FALSE(Answers()) << "a client without the cookie got in";
  setenv("XAUTHORITY", authority.c_str(), 1);

  ResetPrivateDisplayForTesting();
  EXPECT_TRUE(Reaped(server_));
  EXPECT_TRUE(Gone(authority));
  EXPECT_TRUE(Gone(folder_path));
  EXPECT_EQ(Env("DISPLAY"), std::nullopt);
  EXPECT_EQ(Env("XAUTHORITY"), std::nullopt);
}

TEST_F(PrivateDisplayTest, AForkedChildThatExitsLeavesItRunning) {
  const std::string authority = Env("XAUTHORITY").value_or("");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::exit(0);  // the exit handlers run, as in any child that returns
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(kill(server_, 0), 0);
  EXPECT_FALSE(Gone(authority));
  EXPECT_TRUE(Answers());
  EXPECT_EQ(PrivateDisplayServerForTesting(), server_);
}

TEST_F(PrivateDisplayTest, AServerThatDoesNotEndWhenAskedIsKilledAndReaped) {
  const std::string authority = Env("XAUTHORITY").value_or("");
  // A stopped server takes no SIGTERM.
  ASSERT_EQ(kill(server_, SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(server_, &status, WUNTRACED), server_);
  ASSERT_TRUE(WIFSTOPPED(status));

  const auto start = std::chrono::steady_clock::now();
  ResetPrivateDisplayForTesting();
  // Its bound is a few seconds; only a wait without one gets near this.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_TRUE(Reaped(server_));
  EXPECT_TRUE(Gone(authority));
}

TEST_F(PrivateDisplayTest, StartsAgainOnceEnded) {
  ResetPrivateDisplayForTesting();
  ASSERT_TRUE(StartPrivateDisplay());
  EXPECT_NE(PrivateDisplayServerForTesting(), server_);
  EXPECT_TRUE(Answers());
}

// Plays whose TMPDIR is a folder of the test's own.
class PrivateDisplayFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = Env("DISPLAY");
    authority_ = Env("XAUTHORITY");
    tmpdir_ = Env("TMPDIR");
    unsetenv("DISPLAY");
    unsetenv("XAUTHORITY");
    std::string root = "/tmp/qvx-display-test-XXXXXX";
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    root_ = root;
    setenv("TMPDIR", root_.c_str(), 1);
  }
  void TearDown() override {
    ResetPrivateDisplayForTesting();
    SetEnv("DISPLAY", display_);
    SetEnv("XAUTHORITY", authority_);
    SetEnv("TMPDIR", tmpdir_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // A folder as a player leaves it: with its cookie or without one yet.
  std::string Folder(const std::string& suffix, bool cookie) {
    const std::string folder = root_ + "/qvx-display-" + suffix;
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
    if (cookie) std::ofstream(folder + "/authority") << "cookie";
    return folder;
  }

  std::optional<std::string> display_, authority_, tmpdir_;
  std::string root_;
};

TEST_F(PrivateDisplayFolderTest, AMissingTemporaryFolderIsSaid) {
  const std::string missing = root_ + "/gone";
  setenv("TMPDIR", missing.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(StartPrivateDisplay());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(missing), std::string::npos) << said;
  EXPECT_NE(said.find("No such file or directory"), std::string::npos) << said;
  EXPECT_EQ(PrivateDisplayServerForTesting(), -1);
  EXPECT_EQ(Env("DISPLAY"), std::nullopt);
}

TEST_F(PrivateDisplayFolderTest, TheFoldersOfAKilledPlayerGoAtTheNextStart) {
  const std::string killed = Folder("Ab12Cd", true);
  const std::string setting_up = Folder("Ef34Gh", false);
  // One a running player holds.
  const std::string running = Folder("Ij56Kl", true);
  const int held = open(running.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const std::string other = root_ + "/qvx-display-notours";
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);

  ASSERT_TRUE(StartPrivateDisplay());
  EXPECT_TRUE(Gone(killed));
  EXPECT_FALSE(Gone(setting_up));
  EXPECT_FALSE(Gone(running + "/authority"));
  EXPECT_FALSE(Gone(other));
  const std::string own = Env("XAUTHORITY").value_or("");
  EXPECT_FALSE(Gone(own));

  // The display's own folder is held while it runs: another start leaves it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ResetPrivateDisplayForTesting();  // a forked child does not end its parent's display
    _exit(StartPrivateDisplay() && !Gone(own) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(Gone(own));
  close(held);
}

// The server starts with the signals the starter blocked (and no more) and
// leaves the starter's own as they were; it ends when the player is killed.
TEST_F(PrivateDisplayFolderTest, TheServerTakesTheStartersSignalMaskAndEndsWithItsDeath) {
  sigset_t usr2, before;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr2, &before), 0);
  const bool started = StartPrivateDisplay();
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, &before, &after);
  ASSERT_TRUE(started);
  sigset_t expected = before;
  sigaddset(&expected, SIGUSR2);
  unsigned long long expected_bits = 0;
  for (int s = 1; s < NSIG; ++s) {
    EXPECT_EQ(sigismember(&after, s), sigismember(&expected, s)) << "the starter's mask, signal " << s;
    if (sigismember(&expected, s) == 1) expected_bits |= 1ull << (s - 1);
  }
  std::ifstream status("/proc/" + std::to_string(PrivateDisplayServerForTesting()) + "/status");
  std::string line, blocked;
  while (std::getline(status, line))
    if (line.rfind("SigBlk:", 0) == 0) blocked = line.substr(7);
  ASSERT_FALSE(blocked.empty());
  EXPECT_EQ(std::stoull(blocked, nullptr, 16), expected_bits) << blocked;
  ResetPrivateDisplayForTesting();

  // A player killed outright: the server, handed to this process, ends.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t player = fork();
  ASSERT_GE(player, 0);
  if (player == 0) {
    const pid_t server = StartPrivateDisplay() ? PrivateDisplayServerForTesting() : -1;
    if (write(report[1], &server, sizeof server) != sizeof server) _exit(1);
    raise(SIGKILL);
  }
  close(report[1]);
  pid_t server = -1;
  EXPECT_EQ(read(report[0], &server, sizeof server), ssize_t(sizeof server));
  close(report[0]);
  int status_code = 0;
  EXPECT_EQ(waitpid(player, &status_code, 0), player);
  EXPECT_TRUE(WIFSIGNALED(status_code));
  // Its end, waited for on its process descriptor (60 s: only a server
  // that outlives the player gets near that), then reaped.
  bool ended = false;
  if (server > 0) {
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, server, 0));
    EXPECT_GE(handle, 0) << std::strerror(errno);
    pollfd end{handle, POLLIN, 0};
    ended = handle >= 0 && poll(&end, 1, 60000) == 1;
    if (!ended) kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    if (handle >= 0) close(handle);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_GT(server, 0) << "the killed player started no display";
  EXPECT_TRUE(ended) << "the server outlived the player that started it";
}

// An Xvfb that ends without a display, or that never reports one: said,
// and the second (which a slower machine meets sooner) noted for the run.
TEST_F(PrivateDisplayFolderTest, AnXvfbThatGivesNoDisplayIsSaid) {
  const std::optional<std::string> path = Env("PATH");
  const struct {
    const char* what;
    const char* script;
    bool noted;
  } cases[] = {{"ends", "#!/bin/sh\nexit 1\n", false}, {"never reports", "#!/bin/sh\nexec sleep 600\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bin = root_ + "/bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/Xvfb") << c.script;
    ASSERT_EQ(chmod((bin + "/Xvfb").c_str(), 0700), 0);
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    TakeRunFailures();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(StartPrivateDisplay());
    const std::string said = testing::internal::GetCapturedStderr();
    SetEnv("PATH", path);
    ResetPrivateDisplayForTesting();
    EXPECT_NE(said.find("no display, and Xvfb did not start one"), std::string::npos) << said;
    EXPECT_EQ(TakeRunFailures().size(), c.noted ? 1u : 0u);
    EXPECT_EQ(Env("DISPLAY"), std::nullopt);
  }
}

}  // namespace
}  // namespace platform::ui
