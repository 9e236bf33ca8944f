/*
 * Drives the notification link from both ends inside one process: a second centre plays the
 * meeting application, posting reports and collecting what comes back, while a recorder notes the
 * events that the link passes on. A settings helper stands behind the link, and its running flag
 * together with start() opens the gate. Time comes from a manual clock, so ticks fall where a test
 * puts them. Delivery needs both centres synchronized and the loop run, so tests post, deliver and
 * then compare. Without a session bus the tests are skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "companion/plugwaitpane/fuzzy_window_trace.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_helper.h"
#include "companion/plugwaitpane/gpc_notification_communicator.h"
#include "platform/base/run_loop.h"
#include "platform/ipc/notifications.h"

namespace fs = std::filesystem;
using platform::ipc::DistributedNotificationCenter;
using platform::ipc::NotificationValues;

namespace {

// The manager's two faces, writing down what reaches them.
class RecordingEvents : public GpcNotificationCommunicatorEvent, public ConfirmCloseFuzzyWindowEvent {
 public:
  // The callbacks append short words to one vector, so a single comparison covers which events
  // came, how often and in which order.
  void onLaunchMeetingTimer() override { calls.push_back("tick"); }
  void onLaunchMeetingSuccess() override { calls.push_back("success"); }
  void onLaunchMeetingFailed(int code) override { calls.push_back("failed " + std::to_string(code)); }
  void onLaunchMeetingPause() override { calls.push_back("pause"); }
  void onLaunchMeetingResume() override { calls.push_back("resume"); }
  void pauseLoadMeeting() override { calls.push_back("pauseLoad"); }
  void resumeLoadMeeting() override { calls.push_back("resumeLoad"); }
  void confirmCloseFuzzyWindow() override { calls.push_back("confirm"); }
  void cancelCloseFuzzyWindow() override { calls.push_back("cancel"); }
  std::vector<std::string> calls;
};

struct Heard {
  std::string name;
  NotificationValues values;
};

// The keys are spelled out here and not taken from the header's constants, so a changed constant
// fails the comparison. The numbers are texts, as they travel, so "100" and "100.0" would differ.
NotificationValues Rect(const char* x, const char* y, const char* w, const char* h) {
  return {{"TANDOR_DNC_GPC_WINDOW_MOVE_TYPE", "6"},
          {"TANDOR_DNC_GPC_WINDOW_RECT_X", x},
          {"TANDOR_DNC_GPC_WINDOW_RECT_Y", y},
          {"TANDOR_DNC_GPC_WINDOW_RECT_Width", w},
          {"TANDOR_DNC_GPC_WINDOW_RECT_Height", h}};
}

class CommunicatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("pwp_comm_" + std::to_string(::getpid()));
    fs::create_directories(root_);
    loop_.SetClock(&clock_);
    app_ = std::make_unique<DistributedNotificationCenter>(loop_);
    // Skipping leaves SetUp here with helper_ and link_ still null. TearDown runs all the same,
    // and resetting a null pointer does nothing.
    if (!app_->Synchronize()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
    // The fake meeting application hears what the framework posts for it.
    for (const char* name : {"TANDOR_GPC_RESPONSE_SHOW_WINDOW", "TANDOR_GPC_RUNNING_RESPONSE",
                             "TANDOR_GPC_WINDOW_MOVE_INDICATOR", "TANDOR_APP_LEAVING_REQUEST"}) {
      app_->AddObserver(name, [this](const std::string& n, const NotificationValues& v) { heard_.push_back({n, v}); });
    }
    // The counter outlives the link, so without this the tick that publishes the rectangle would
    // depend on the tests that ran before.
    GpcNotificationCommunicator::ResetTimerCountForTesting();
    helper_ = std::make_unique<GpcFuzzyWindowHelper>(nullptr, (root_ / "c.plist").string());
    // Made without a centre, the link uses the process's default one, so its traffic with app_
    // passes between two separate centres.
    link_ = std::make_unique<GpcNotificationCommunicator>();
    link_->setDelegate(helper_.get());
    link_->setEvent(&events_);
    link_->setConfirmCloseFuzzyWindowEvent(&events_);
    link_->setLeaveToken("token-1");
  }
  void TearDown() override {
    // The link goes first because it holds plain pointers to the helper and to the recorder and
    // works on the default centre, which is reset further down. The loop is reset before the
    // fixture's clock is destroyed, since it was given that clock's address.
    link_.reset();
    helper_.reset();
    app_.reset();
    DistributedNotificationCenter::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    fs::remove_all(root_);
  }
  // Posts as the meeting application and lets every delivery run.
  void AppPosts(const char* name, const NotificationValues& values = {}) {
    ASSERT_TRUE(app_->Post(name, values));
    Deliver();
  }
  void Deliver() {
    // Two rounds, because an answer is a notification too: the first hands the application's post
    // to the link, the second can carry the link's reply back to app_.
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(app_->Synchronize());
      ASSERT_TRUE(DistributedNotificationCenter::Default().Synchronize());
      loop_.RunUntilIdle();
    }
  }
  // The gate needs both steps; a started link whose helper is not running leaves the application's
  // requests unanswered.
  void StartRunning() {
    link_->start();
    helper_->setRunning(true);
  }

  platform::RunLoop& loop_ = platform::RunLoop::Main();
  platform::ManualClock clock_;
  fs::path root_;
  std::unique_ptr<DistributedNotificationCenter> app_;
  std::vector<Heard> heard_;
  RecordingEvents events_;
  std::unique_ptr<GpcFuzzyWindowHelper> helper_;
  std::unique_ptr<GpcNotificationCommunicator> link_;
};

TEST_F(CommunicatorTest, StatusSixTicksAnswersWithTheInsetRectangleThenSucceeds) {
  StartRunning();
  link_->onWindowMove({100, 200, 400, 300});
  AppPosts("TANDOR_APP_LAUNCH_STATUS", {{"TANDOR_DNC_PROGRESS_STATUS_PARAM_KEY", "6"}});
  // The tick comes before the success. The answer is inset by one point on all sides: 100 + 1, 200
  // + 1, 400 - 2 and 300 - 2.
  EXPECT_EQ(events_.calls, (std::vector<std::string>{"tick", "success"}));
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].name, "TANDOR_GPC_RESPONSE_SHOW_WINDOW");
  EXPECT_EQ(heard_[0].values, Rect("101", "201", "398", "298"));
}

TEST_F(CommunicatorTest, OtherStatusOnlyTicksAndAStatusThatIsNoNumberIsDropped) {
  StartRunning();
  AppPosts("TANDOR_APP_LAUNCH_STATUS", {{"TANDOR_DNC_PROGRESS_STATUS_PARAM_KEY", "4"}});
  EXPECT_EQ(events_.calls, (std::vector<std::string>{"tick"}));
  events_.calls.clear();
  // "6x" and "-6" contain the digit that would mean success, so a reader that stops at the first
  // odd character or ignores the sign is caught. The post after the loop lacks the key altogether.
  for (const char* bad : {"", "six", "6x", "-6"}) {
    AppPosts("TANDOR_APP_LAUNCH_STATUS", {{"TANDOR_DNC_PROGRESS_STATUS_PARAM_KEY", bad}});
  }
  AppPosts("TANDOR_APP_LAUNCH_STATUS");
  EXPECT_TRUE(events_.calls.empty());
  EXPECT_TRUE(heard_.empty());
}

TEST_F(CommunicatorTest, EveryFifthTickPublishesTheRawRectangle) {
  StartRunning();
  link_->onWindowMove({100.9, -200.9, 400, 300});
  // 1000 ms hold ten ticks of 0.1 s; the fifth and the tenth publish, hence two notifications.
  // Here the rectangle is not inset, and -200.9 becomes -200 where rounding down would give -201.
  loop_.RunFor(std::chrono::milliseconds(1000));
  Deliver();
  EXPECT_EQ(events_.calls, std::vector<std::string>(10, "tick"));
  ASSERT_EQ(heard_.size(), 2u);
  for (const auto& h : heard_) {
    EXPECT_EQ(h.name, "TANDOR_GPC_WINDOW_MOVE_INDICATOR");
    EXPECT_EQ(h.values, Rect("100", "-200", "400", "300"));
  }
}

TEST_F(CommunicatorTest, RunningRequestIsAnsweredOnlyWhileALaunchRuns) {
  link_->onWindowMove({100, 200, 400, 300});
  AppPosts("TANDOR_APP_REQUEST_GPC_RUNNING");  // not started
  link_->start();
  AppPosts("TANDOR_APP_REQUEST_GPC_RUNNING");  // started, not running
  EXPECT_TRUE(heard_.empty());
  EXPECT_TRUE(events_.calls.empty());
  helper_->setRunning(true);
  AppPosts("TANDOR_APP_REQUEST_GPC_RUNNING");
  // An answered request also counts as a tick, and its rectangle is inset as in the answer to
  // status 6.
  EXPECT_EQ(events_.calls, (std::vector<std::string>{"tick"}));
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].name, "TANDOR_GPC_RUNNING_RESPONSE");
  EXPECT_EQ(heard_[0].values, Rect("101", "201", "398", "298"));
}

TEST_F(CommunicatorTest, MeetingApplicationReportsReachTheManager) {
  StartRunning();
  AppPosts("TANDOR_APP_KEEP_ALIVE");
  AppPosts("TANDOR_APP_LAUNCH_PAUSE");
  AppPosts("TANDOR_APP_LAUNCH_RESUME");
  AppPosts("TANDOR_APP_LAUNCH_ERROR");
  // The error was posted without values, and the manager then gets code 0.
  EXPECT_EQ(events_.calls, (std::vector<std::string>{"tick", "pause", "resume", "failed 0"}));
  link_->onWindowLeavingRequest();
  Deliver();
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].name, "TANDOR_APP_LEAVING_REQUEST");
  EXPECT_TRUE(heard_[0].values.empty());
}

TEST_F(CommunicatorTest, AfterStopNothingArrives) {
  StartRunning();
  link_->stop();
  AppPosts("TANDOR_APP_LAUNCH_STATUS", {{"TANDOR_DNC_PROGRESS_STATUS_PARAM_KEY", "6"}});
  AppPosts("TANDOR_APP_KEEP_ALIVE");
  AppPosts("TANDOR_APP_LAUNCH_ERROR");
  // The token is right and the helper still counts as running, so it is stop() alone that keeps
  // this one out.
  AppPosts("TANDOR_GPC_CONFIRM_CLOSE_FUZZY_WINDOW", {{"TANDOR_GPC_LEAVE_TOKEN", "token-1"}});
  // Living timers would tick 20 times in these two seconds and publish the rectangle.
  loop_.RunFor(std::chrono::seconds(2));
  Deliver();
  EXPECT_TRUE(events_.calls.empty());
  EXPECT_TRUE(heard_.empty());
}

TEST_F(CommunicatorTest, LeaveNotificationsCountOnlyWithTheTokenWhileALaunchRuns) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {{"TANDOR_GPC_PAUSE_LOAD_MEETING", "pauseLoad"},
               {"TANDOR_GPC_RESUME_LOAD_MEETING", "resumeLoad"},
               {"TANDOR_GPC_CONFIRM_CLOSE_FUZZY_WINDOW", "confirm"},
               {"TANDOR_GPC_CANCEL_CLOSE_FUZZY_WINDOW", "cancel"}};
  link_->start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events_.calls.clear();
    // The previous case ended with the flag off, so it is raised again for this one.
    helper_->setRunning(true);
    AppPosts(c.name);                                          // no token
    AppPosts(c.name, {{"TANDOR_GPC_LEAVE_TOKEN", "token-2"}});  // another one
    EXPECT_TRUE(events_.calls.empty());
    AppPosts(c.name, {{"TANDOR_GPC_LEAVE_TOKEN", "token-1"}});
    EXPECT_EQ(events_.calls, std::vector<std::string>{c.want});
    // A stray one after the launch has ended reaches nobody.
    helper_->setRunning(false);
    AppPosts(c.name, {{"TANDOR_GPC_LEAVE_TOKEN", "token-1"}});
    EXPECT_EQ(events_.calls.size(), 1u);
  }
}

TEST_F(CommunicatorTest, TicksGoOnInAModalRunAndDoNotDoubleAfterIt) {
  StartRunning();
  // Ticks fall at 100 and 200 ms, making 2; the modal run up to 550 ms adds those at 300, 400 and
  // 500, making 5; the default run up to 1000 ms adds five more, making 10. A timer of the other
  // mode catching up after the switch would push a count higher.
  loop_.RunFor(std::chrono::milliseconds(250));
  EXPECT_EQ(events_.calls.size(), 2u);
  loop_.RunFor(std::chrono::milliseconds(300), platform::RunLoopMode::kModalPanel);
  EXPECT_EQ(events_.calls.size(), 5u);
  loop_.RunFor(std::chrono::milliseconds(450));
  EXPECT_EQ(events_.calls.size(), 10u);
  // The event-tracking mode is no mode of the tick.
  loop_.RunFor(std::chrono::milliseconds(500), platform::RunLoopMode::kEventTracking);
  EXPECT_EQ(events_.calls.size(), 10u);
}

TEST(LeaveToken, IsRandomAndLong) {
  const std::string a = fuzzy_notification::NewLeaveToken(), b = fuzzy_notification::NewLeaveToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_EQ(fuzzy_notification::LeaveValues(a), (NotificationValues{{"TANDOR_GPC_LEAVE_TOKEN", a}}));
}

}  // namespace
