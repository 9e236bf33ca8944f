/*
 * Runs the qvxsend program as a child process against an event server inside this test process,
 * then compares its exit code, its printed result and the events that arrived. The fixture's
 * thread installs the handlers, starts the server and publishes its run loop under the mutex; the
 * test thread waits for that before it launches anything. Handlers then append to a shared list
 * and return the answer the test has chosen. Teardown stops the loop and joins the thread, so no
 * handler outlives the fixture it captured.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/base/run_loop.h"
#include "platform/ipc/apple_event.h"

extern char** environ;

namespace {

using namespace platform::ipc;
using platform::RunLoop;

struct ToolRun {
  // Stays -1 when the pipe or the launch fails or a signal ends the child, so it can't be mistaken
  // for one of the tool's own codes 0, 1 and 2.
  int exit_code = -1;
  std::string out;
};

// Runs qvxsend with the arguments and collects its stdout.
ToolRun RunTool(const std::vector<std::string>& args) {
  ToolRun run;
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child. The copy that dup2 puts on descriptor 1
  // doesn't carry the flag, so it survives as stdout.
  if (pipe2(out, O_CLOEXEC) < 0) return run;
  std::vector<std::string> argv = {QVXSEND_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> c_argv;
  // These pointers reach into the strings of argv, so argv must be complete by now and stay
  // unchanged until the spawn.
  for (auto& a : argv) c_argv.push_back(a.data());
  c_argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // usage noise
  pid_t pid = -1;
  int r = posix_spawn(&pid, c_argv[0], &actions, nullptr, c_argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process holds a write end, the read below would never see end of file.
  close(out[1]);
  if (r == 0) {
    char chunk[256];
    ssize_t n;
    // Reading to the end comes before waitpid: a child blocked on a full pipe would never exit.
    while ((n = read(out[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0) run.out.append(chunk, size_t(n));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  }
  close(out[0]);
  return run;
}

// Serves the three player events on a thread of its own, recording them.
class QvxsendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs at the same time from claiming one name.
    app_ = "qvxsend_test_" + std::to_string(getpid());
    thread_ = std::thread([this] { Serve(); });
    std::unique_lock<std::mutex> lock(mutex_);
    // Serve sets ready_ even when the server did not start, so this wait ends either way, and a
    // null loop_ then means skip.
    ready_cv_.wait(lock, [this] { return ready_; });
    if (!loop_) GTEST_SKIP() << "no session bus; run under dbus-run-session";
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A task, so the stop cannot be lost before the loop runs.
      if (loop_) loop_->PostTask([loop = loop_] { loop->Stop(); });
    }
    thread_.join();
  }

  void Serve() {
    RunLoop& loop = RunLoop::Current();
    EventServer server;
    const std::pair<FourCC, FourCC> kinds[] = {{MakeFourCC("aevt"), MakeFourCC("odoc")},
                                               {MakeFourCC("tnvt"), MakeFourCC("tnou")},
                                               {MakeFourCC("tnvt"), MakeFourCC("reol")}};
    for (const auto& [event_class, event_id] : kinds) {
      server.InstallHandler(event_class, event_id, [this](const AppleEvent& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(e);
        // Atomic, because the test thread changes the answer without taking the mutex.
        return answer_.load();
      });
    }
    bool started = server.Start(app_, loop);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set together with ready_ under one lock, so the waiting thread sees both or neither.
      if (started) loop_ = &loop;
      ready_ = true;
    }
    ready_cv_.notify_all();
    if (started) loop.Run();
    server.Stop();
    RunLoop::ResetForTesting();
  }

  // Returns a copy made under the lock, since the server thread may append at any time.
  std::vector<AppleEvent> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

  std::string app_;
  std::atomic<int32_t> answer_{0};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_cv_;
  bool ready_ = false;
  RunLoop* loop_ = nullptr;
  std::vector<AppleEvent> events_;
};

TEST_F(QvxsendTest, SendsEachEventWithItsItems) {
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::vector<std::string> args;
    FourCC event_id;
    std::vector<Descriptor> items;
  };
  // The child inherits this working directory, so "rel/b.rec" must arrive as cwd + "/rel/b.rec".
  const Case cases[] = {
      {{"odoc", "/tmp/a.rec", "rel/b.rec"},
       MakeFourCC("odoc"),
       {Descriptor::FilePath("/tmp/a.rec"), Descriptor::FilePath(cwd + "/rel/b.rec")}},
      {{"tnou", "https://example.org/1", "x y"},
       MakeFourCC("tnou"),
       {Descriptor::Text("https://example.org/1"), Descriptor::Text("x y")}},
      {{"reol", "true"}, MakeFourCC("reol"), {Descriptor::Boolean(true)}},
      {{"reol", "false"}, MakeFourCC("reol"), {Descriptor::Boolean(false)}},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> args = {"--app", app_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "0\n");
    auto events = Events();
    // Events pile up over the cases, so the count must grow by exactly one per run: 1 after the
    // first, 4 after the last.
    ASSERT_EQ(events.size(), ++seen);
    const AppleEvent& e = events.back();
    EXPECT_EQ(e.event_id, c.event_id);
    EXPECT_TRUE(e.has_direct_object);
    ASSERT_EQ(e.direct_object.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(e.direct_object[i].type, c.items[i].type);
      EXPECT_EQ(e.direct_object[i].data, c.items[i].data);
    }
  }
}

TEST_F(QvxsendTest, NonZeroAnswerOrNoApplicationFails) {
  answer_ = 7;
  ToolRun run = RunTool({"--app", app_, "reol", "true"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "7\n");
  run = RunTool({"--app", app_ + "_absent", "--timeout", "2000", "reol", "true"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, std::to_string(kErrNoSuchApplication) + "\n");
}

TEST_F(QvxsendTest, BadCommandLineSendsNothing) {
  const std::vector<std::string> cases[] = {
      {},
      {"--app", app_},
      {"--app", app_, "reol"},
      {"--app", app_, "reol", "maybe"},
      {"--app", app_, "reol", "true", "false"},
      {"--app", app_, "odoc"},
      {"--app", app_, "odoc", ""},
      {"--app", app_, "quit", "x"},
      {"--app", app_, "--timeout", "soon", "reol", "true"},
      {"--app"},
  };
  // Each of these must fail before SendEvent; "soon", for example, leaves strtol's end pointer on
  // the 's' and not on the terminator.
  for (const auto& args : cases) {
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(args);
  }
  EXPECT_TRUE(Events().empty());
}

}  // namespace
