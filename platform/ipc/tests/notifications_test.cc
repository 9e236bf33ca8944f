/*
 * Checks DistributedNotificationCenter without a session bus, within one process and between this
 * process and a peer. The tests that need a bus share a fixture that skips them when there is none
 * and gives each its own notification name. To see what was delivered, a test either calls
 * Synchronize and then RunUntilIdle, or runs the loop until an observer stops it. The peer reports
 * what it saw as lines on its stdout, which are compared as text.
 */
#include "platform/ipc/notifications.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/base/run_loop.h"
#include "platform/ipc/apple_event.h"
#include "platform/ipc/tests/peer_process.h"

namespace platform::ipc {
namespace {

using testing::PeerPath;
using testing::PeerProcess;
using testing::SessionBusAvailable;
using testing::UniqueName;

// One observer call's arguments, copied so that they can be checked after the loop has returned.
struct Received {
  std::string name;
  NotificationValues values;
};

// Runs the loop until stop() is called from a callback, or 20 s of real
// time pass (a lost notification fails the test instead of hanging it).
void RunUntilStopped(RunLoop& loop) {
  // The guard stops the loop just as a callback would, so a timeout is not reported here: it shows
  // in the caller's next check of what it received.
  RunLoop::TimerId guard = loop.AddTimer(20s, 0s, [&loop] { loop.Stop(); });
  loop.Run();
  // After a stop from a callback the guard is still pending, and could cut short a later run of
  // the same loop.
  loop.CancelTimer(guard);
}

// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change, since setenv and unsetenv may invalidate what getenv returned.
    // old_ stays empty for a variable that was not set, which differs from one set to an empty
    // text.
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Not copied: the text must outlive the object, as the literals passed here do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(NoBusTest, PostsAreDroppedAndNothingElseFails) {
  char dir_template[] = "/tmp/qvx-ipc-nobus-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string empty_dir = dir_template;
  struct Case {
    const char* what;
    const char* address;  // null: unset
  };
  const Case cases[] = {
      {"address unset, no bus socket in the runtime folder", nullptr},
      {"address names nothing", "unix:path=/nonexistent/qvx-ipc-test-bus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
    // Needed for the unset address as well: the bus socket is then looked for in this folder, and
    // the real one might have it.
    ScopedEnv runtime("XDG_RUNTIME_DIR", empty_dir.c_str());
    // After the environment is changed, so that the case does not start from what the one before
    // it found.
    DistributedNotificationCenter::ResetForTesting();
    RunLoop& loop = RunLoop::Current();
    {
      DistributedNotificationCenter centre(loop);
      ::testing::internal::CaptureStderr();
      // Not asked for: nothing is said.
      DistributedNotificationCenter::SetMissingBusNotice(false);
      EXPECT_FALSE(centre.Post("CurrentWriteFileNotification"));
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
      ::testing::internal::CaptureStderr();
      // Asked for after the bus was found missing: said at once.
      DistributedNotificationCenter::SetMissingBusNotice(true);
      // Adding an observer still gives a nonzero id, though no bus can deliver to it.
      EXPECT_NE(centre.AddObserver("CurrentWriteFileNotification", [](auto&, auto&) {}), 0u);
      EXPECT_FALSE(centre.Post("CurrentWriteFileNotification", {{"kCurrentWriteFileNameKey", "/x"}}));
      EXPECT_FALSE(centre.Post("CurrentWriteFileNotification"));
      // Another centre fails here too, and must not add a second notice.
      EXPECT_FALSE(DistributedNotificationCenter::Default().Post("RequestCurrentWriteFileNotification"));
      EXPECT_FALSE(centre.Synchronize());
      std::string err = ::testing::internal::GetCapturedStderr();
      // Said once, however often it happens.
      EXPECT_NE(err.find("no session bus"), std::string::npos) << err;
      // The first newline is the last character, so there is exactly one line. The check above is
      // needed with this one: for an empty text, size() - 1 wraps round to npos and the two sides
      // would be equal.
      EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
      DistributedNotificationCenter::SetMissingBusNotice(false);
    }
    EventServer server;
    EXPECT_FALSE(server.Start("qvxplayer", loop));
    EXPECT_EQ(SendEvent("qvxplayer", AppleEvent{}), kErrNoSuchApplication);
    loop.RunUntilIdle();
  }
  // The ScopedEnv objects ended with the loop body, so the environment is the real one again and
  // later tests can find their bus.
  DistributedNotificationCenter::ResetForTesting();
  RunLoop::ResetForTesting();
  std::filesystem::remove_all(empty_dir);
}

// The test body's own centres and peers are gone before TearDown resets the shared state, because
// its locals end first.
class BusNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, but TearDown still runs.
    if (!SessionBusAvailable()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
    // In process 4711 the test RemovedObserverIsNotCalled gets
    // "QvxTest.RemovedObserverIsNotCalled_4711".
    name_ = UniqueName(std::string("QvxTest.") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    DistributedNotificationCenter::ResetForTesting();
    ResetForTesting();
    RunLoop::ResetForTesting();
  }

  // Taken anew for each test, as a fixture object is made per test; the loops were reset after the
  // one before.
  RunLoop& loop_ = RunLoop::Current();
  std::string name_;
};

TEST_F(BusNotificationTest, ProcessReceivesItsOwnPosts) {
  DistributedNotificationCenter centre(loop_);
  std::vector<Received> got;
  int other_calls = 0;
  centre.AddObserver(name_, [&](const std::string& n, const NotificationValues& v) {
    got.push_back({n, v});
  });
  // Its name begins with the posted one, so a match by prefix would be caught.
  centre.AddObserver(name_ + ".other", [&](auto&, auto&) { ++other_calls; });
  ASSERT_TRUE(centre.Post(name_, {{"kCurrentWriteFileNameKey", "/tmp/trace 1.log"}, {"b", ""}}));
  ASSERT_TRUE(centre.Post(name_));
  // Synchronize waits until the posts have been routed; RunUntilIdle then lets the observers
  // handle them.
  ASSERT_TRUE(centre.Synchronize());
  loop_.RunUntilIdle();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, name_);
  // The space in the path must survive, and b must arrive as a key with an empty value, not go
  // missing.
  EXPECT_EQ(got[0].values,
            (NotificationValues{{"kCurrentWriteFileNameKey", "/tmp/trace 1.log"}, {"b", ""}}));
  EXPECT_TRUE(got[1].values.empty());
  EXPECT_EQ(other_calls, 0);
}

TEST_F(BusNotificationTest, DefaultCentreRunsOnTheMainLoop) {
  auto& centre = DistributedNotificationCenter::Default();
  int calls = 0;
  centre.AddObserver(name_, [&](auto&, auto&) { ++calls; });
  ASSERT_TRUE(centre.Post(name_));
  ASSERT_TRUE(centre.Synchronize());
  RunLoop::Main().RunUntilIdle();
  EXPECT_EQ(calls, 1);
}

TEST_F(BusNotificationTest, ObserverMayAnswerAndRemoveObserversFromItsCallback) {
  DistributedNotificationCenter centre(loop_);
  const std::string request = name_ + ".Request", answer = name_ + ".Current";
  std::vector<Received> answers;
  int second_calls = 0;
  DistributedNotificationCenter::ObserverId second = 0;
  // Captures second by reference: its id is assigned only below, before the post.
  centre.AddObserver(request, [&](auto&, auto&) {
    centre.RemoveObserver(second);  // not called any more, even for this post
    centre.Post(answer, {{"kCurrentWriteFileNameKey", "/tmp/t.log"}});
  });
  second = centre.AddObserver(request, [&](auto&, auto&) { ++second_calls; });
  centre.AddObserver(answer, [&](const std::string& n, const NotificationValues& v) {
    answers.push_back({n, v});
    loop_.Stop();
  });
  ASSERT_TRUE(centre.Post(request));
  RunUntilStopped(loop_);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].values.at("kCurrentWriteFileNameKey"), "/tmp/t.log");
  // Holds only when observers are called in the order they were added, the first one removing the
  // second in time.
  EXPECT_EQ(second_calls, 0);
}

TEST_F(BusNotificationTest, RemovedObserverIsNotCalled) {
  DistributedNotificationCenter centre(loop_);
  int calls = 0;
  auto id = centre.AddObserver(name_, [&](auto&, auto&) { ++calls; });
  centre.RemoveObserver(id);
  ASSERT_TRUE(centre.Post(name_));
  // Without this, a count of zero might only mean that the post had not come back yet.
  ASSERT_TRUE(centre.Synchronize());
  loop_.RunUntilIdle();
  EXPECT_EQ(calls, 0);
}

TEST_F(BusNotificationTest, TextsTheBusCannotCarryAreRefused) {
  DistributedNotificationCenter centre(loop_);
  // The length is given because the literal alone would end at its NUL and leave just "a".
  const std::string nul("a\0b", 3);
  EXPECT_FALSE(centre.Post(nul));
  EXPECT_FALSE(centre.Post(name_, {{nul, "v"}}));
  EXPECT_FALSE(centre.Post(name_, {{"k", nul}}));
  // The bytes 0xff and 0xfe occur in no valid UTF-8, which D-Bus requires of its strings.
  EXPECT_FALSE(centre.Post(name_, {{"k", "\xff\xfe not UTF-8"}}));
  // The centre still works afterwards.
  EXPECT_TRUE(centre.Post(name_, {{"k", "v"}}));
}

TEST_F(BusNotificationTest, PostFromAnotherProcessReachesObserverHere) {
  DistributedNotificationCenter centre(loop_);
  std::vector<Received> got;
  centre.AddObserver(name_, [&](const std::string& n, const NotificationValues& v) {
    got.push_back({n, v});
    loop_.Stop();
  });
  // Started once the observer is in place, since the peer posts only once.
  PeerProcess peer;
  ASSERT_TRUE(peer.Start({PeerPath(), "post", name_, "kCurrentWriteFileNameKey=/tmp/q.log"}));
  ASSERT_EQ(peer.ReadLine(), "posted");
  RunUntilStopped(loop_);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].values, (NotificationValues{{"kCurrentWriteFileNameKey", "/tmp/q.log"}}));
}

TEST_F(BusNotificationTest, PostHereReachesObserverInAnotherProcess) {
  PeerProcess peer;
  ASSERT_TRUE(peer.Start({PeerPath(), "observe", name_}));
  // The peer says this after its own Synchronize, so its observer is in place before the post.
  ASSERT_EQ(peer.ReadLine(), "ready");
  DistributedNotificationCenter centre(loop_);
  ASSERT_TRUE(centre.Post(name_, {{"kCurrentWriteFileNameKey", "/tmp/r.log"}}));
  EXPECT_EQ(peer.ReadLine(), "got\t" + name_ + "\tkCurrentWriteFileNameKey=/tmp/r.log");
}

TEST_F(BusNotificationTest, NotificationOfAnotherUserIsDropped) {
  struct Case {
    const char* what;
    bool foreign;
    // What the peer prints after "ready", up to and including "synced".
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // The observer takes its own user to be another one: we look foreign.
      {"other user", true, {"synced"}},
      {"same user", false, {"got\t" + name_ + "\tk=v", "synced"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PeerProcess peer;
    std::vector<std::string> argv = {PeerPath(), "observe", name_};
    // With an effective uid of 1000 the peer is told 1001 and takes our post for another user's.
    if (c.foreign) argv.push_back(std::to_string(geteuid() + 1));
    ASSERT_TRUE(peer.Start(argv));
    ASSERT_EQ(peer.ReadLine(), "ready");
    DistributedNotificationCenter centre(loop_);
    ASSERT_TRUE(centre.Post(name_, {{"k", "v"}}));
    // Once the daemon has routed the post and the peer has handled all it
    // was sent before, a delivered notification has been reported.
    ASSERT_TRUE(centre.Synchronize());
    ASSERT_TRUE(peer.WriteLine("sync"));
    std::vector<std::string> lines;
    // A delivered post is printed before "synced", so its absence is proved without waiting for a
    // timeout.
    while (lines.empty() || lines.back() != "synced") {
      auto line = peer.ReadLine();
      ASSERT_TRUE(line.has_value());
      lines.push_back(*line);
    }
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace platform::ipc
