/*
 * Checks how the progress window turns ticks, download sizes, pauses and elapsed time into a
 * percentage, and also where it opens, which positions it reports and how it closes. Tests call
 * the shared controller directly: start(36) gives the expected joining time in seconds, then the
 * manual clock is moved, an update is called, and labels, frames or recorded events are read back.
 * Moving the clock alone changes nothing shown; the next update call does the sum. The controller,
 * the loop and the text measurer are shared by the process, so the fixture resets them after a
 * test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "companion/plugwaitpane/fuzzy_window_trace.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_controller.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_helper.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/screen.h"

namespace fs = std::filesystem;
using platform::gfx::Rect;

namespace {

// Answers with fixed texts and with a position file that a test can set; the remaining answers are
// blank or false.
class PathDelegate : public IGpcFuzzyWindowDelegate {
 public:
  void stopGpc() override {}
  std::string getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_KEY k) override {
    // The key's number is the index, so the order must follow the enumeration: the topic at 0, the
    // host's name at 2, the connecting text at 4.
    const char* texts[] = {"Weekly", "Host: ", "Ann", "Preparing your meeting...", "Connecting..."};
    return texts[k];
  }
  std::string getFakeClientAppVersion() override { return ""; }
  std::string getAppPListPath() override { return ""; }
  std::string getAppLastPositionFile() override { return position; }
  std::string getDefInstallPath() override { return ""; }
  std::string getGpcWindowTitle() override { return ""; }
  bool isGpcSupportSSL() override { return false; }
  void traceInfo(const std::string&) override {}
  void traceWarning(const std::string&) override {}
  void traceError(const std::string&) override {}
  std::string sha256(const char*) override { return ""; }
  std::string position;
};

class RecordingEvent : public FuzzyWindowEvent {
 public:
  void onWindowDisappear() override { ++disappeared; }
  // The whole numbers are stored as doubles so that a report can be compared directly with a
  // FuzzyWindowRect.
  void onWindowPositionChange(int x, int y, int w, int h) override { reports.push_back({double(x), double(y), double(w), double(h)}); }
  void onWindowLeavingRequest() override { ++leaving; }
  int disappeared = 0, leaving = 0;
  std::vector<FuzzyWindowRect> reports;
};

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("pwp_ctl_" + std::to_string(::getpid()));
    fs::create_directories(root_);
    platform::RunLoop::Main().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
    helper_ = std::make_unique<GpcFuzzyWindowHelper>(&delegate_, (root_ / "c.plist").string());
    ctl_ = GpcFuzzyWindowController::sharedInstance();
    ctl_->setInstalllationDelegate(helper_.get());
    ctl_->setWindowEvent(&event_);
  }
  void TearDown() override {
    // The controller goes before the helper it was given. The measurer and the clock are members
    // that die after this method, so their pointers are withdrawn from the shared objects here.
    GpcFuzzyWindowController::ResetForTesting();
    helper_.reset();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::RunLoop::ResetForTesting();
    fs::remove_all(root_);
  }
  // Moves the clock by ticks of 1/60 s.
  void Ticks(int n) { clock_.Advance(std::chrono::nanoseconds(int64_t(n) * 1000000000 / 60 + 1)); }
  void WritePosition(const std::string& dict_body) {
    // The delegate hands out this path, so the file is found at the next read of the position; a
    // test that opens the window must write it before start().
    delegate_.position = (root_ / "tandorpos.plist").string();
    std::ofstream(delegate_.position) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                      << dict_body << "</dict></plist>\n";
  }

  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer measurer_;
  fs::path root_;
  PathDelegate delegate_;
  RecordingEvent event_;
  std::unique_ptr<GpcFuzzyWindowHelper> helper_;
  GpcFuzzyWindowController* ctl_ = nullptr;
};

TEST_F(ControllerTest, CreepsToTenThenFollowsTheDownloadShare) {
  ctl_->start(36);
  EXPECT_EQ(ctl_->percentageView->progressValue->stringValue(), "1%");
  // The window starts at 1, and one point per tick makes nine ticks end at 10. The five ticks
  // after that change nothing, because the creep stops there until download reports arrive.
  for (int i = 0; i < 9; ++i) ctl_->onUpdateProgress();
  EXPECT_EQ(ctl_->shownProgress(), 10);
  for (int i = 0; i < 5; ++i) ctl_->onUpdateProgress();
  EXPECT_EQ(ctl_->currentProgress(), 10);
  EXPECT_EQ(ctl_->percentageView->progressValue->stringValue(), "10%");
  ctl_->setTotalDownloadSize(1000);
  // The download owns the 40 points from 10 to 50, so 500 of 1000 bytes give 10 + 20 = 30.
  ctl_->onUpdateDownloadProgress(500);
  EXPECT_EQ(ctl_->currentProgress(), 30);
  // Paused reports are dropped, not counted later.
  ctl_->onUpdateProgressPause();
  ctl_->onUpdateDownloadProgress(250);
  ctl_->onUpdateProgressResume();
  EXPECT_EQ(ctl_->currentProgress(), 30);
  // Reports are increments: 500 + 500 fill the total and give 50. Had the paused 250 been kept, it
  // would have shown 40 after the resume.
  ctl_->onUpdateDownloadProgress(500);
  EXPECT_EQ(ctl_->currentProgress(), 50);
  ctl_->onUpdateDownloadProgress(5000);  // beyond the total: capped
  EXPECT_EQ(ctl_->currentProgress(), 50);
}

TEST_F(ControllerTest, LargeDownloadAdvancesInProportion) {
  ctl_->start(36);
  for (int i = 0; i < 9; ++i) ctl_->onUpdateProgress();
  // The count fits 32 bits, but its product with the 40 points does not: at the second report
  // 150,000,000 * 40 is 6,000,000,000, above the limit of 4,294,967,295. A sum done in 32 bits
  // would break the even steps of 5.
  const uint32_t total = 600u * 1000 * 1000;
  ctl_->setTotalDownloadSize(total);
  std::vector<int> seen;
  for (int i = 0; i < 8; ++i) {
    ctl_->onUpdateDownloadProgress(total / 8);
    seen.push_back(ctl_->currentProgress());
  }
  EXPECT_EQ(seen, (std::vector<int>{15, 20, 25, 30, 35, 40, 45, 50}));
}

TEST_F(ControllerTest, JoinShareFollowsTheExpectedTimeAndNeverReaches99) {
  ctl_->start(36);
  ctl_->setTotalDownloadSize(100);
  ctl_->onUpdateDownloadProgress(100);
  ASSERT_EQ(ctl_->currentProgress(), 50);
  ctl_->onClientFileDownloaded();  // 49 points to add over 36 s
  // Half of the 36 s gives 49 * 18 / 36 = 24.5, cut to 24. The join share shows up in
  // shownProgress() alone; currentProgress() stays at its base of 50.
  Ticks(18 * 60);
  ctl_->onUpdateProgress();
  EXPECT_EQ(ctl_->shownProgress(), 50 + 24);
  EXPECT_EQ(ctl_->currentProgress(), 50);
  EXPECT_NEAR(ctl_->getCurrectTimeCost(), 18.0, 0.01);
  int highest = 0;
  // 600 rounds of 6 ticks add 60 s, 78 s in all and far beyond the expected 36. The value holds at
  // 98, so 99 is left for the closing animation.
  for (int i = 0; i < 600; ++i) {
    Ticks(6);
    ctl_->onUpdateProgress();
    highest = std::max(highest, ctl_->shownProgress());
  }
  EXPECT_EQ(highest, 98);
  EXPECT_EQ(ctl_->shownProgress(), 98);
}

TEST_F(ControllerTest, LastPauseIsTakenOffTheJoinTimeUnlessLongerThanIt) {
  struct Case {
    // The first two numbers are seconds spent paused, before and after the download is reported as
    // finished. If both are 0 the case has no pause at all.
    int before_join_s, in_join_s, after_resume_s, want;
  } cases[] = {
      // 5 s paused within 23 s of joining: 18 s count, 49 * 18 / 36 = 24.
      {0, 5, 18, 74},
      // Paused 40 s, 18 s into the join: the pause is longer, so all 18 s count.
      {30, 10, 8, 74},
      // Without the pause it would be 23 s.
      {0, 0, 23, 50 + 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in_join_s);
    // Progress and joining time live in the shared instance, so a case needs a new one. The old
    // pointer is dead after the reset and has to be fetched again.
    GpcFuzzyWindowController::ResetForTesting();
    ctl_ = GpcFuzzyWindowController::sharedInstance();
    ctl_->setInstalllationDelegate(helper_.get());
    ctl_->start(36);
    ctl_->setTotalDownloadSize(100);
    ctl_->onUpdateDownloadProgress(100);
    if (c.before_join_s + c.in_join_s > 0) ctl_->onUpdateProgressPause();
    Ticks(c.before_join_s * 60);
    ctl_->onClientFileDownloaded();
    Ticks(c.in_join_s * 60);
    if (c.before_join_s + c.in_join_s > 0) ctl_->onUpdateProgressResume();
    Ticks(c.after_resume_s * 60);
    ctl_->onUpdateProgress();
    EXPECT_EQ(ctl_->shownProgress(), c.want);
  }
}

TEST_F(ControllerTest, StallOfMoreThan600TicksShowsTheTroublePromptOnce) {
  ctl_->start(36);
  for (int i = 0; i < 9; ++i) ctl_->onUpdateProgress();  // last change now
  auto* link = ctl_->percentageView->issueReporterButton;
  // Ticks() adds one nanosecond because the division drops the fraction: one tick would be
  // 16,666,666 ns, slightly short of 1/60 s. So 600 ticks are just over 10 s and still within the
  // limit; one more exceeds it.
  Ticks(600);
  ctl_->onUpdateProgress();
  EXPECT_TRUE(link->IsHidden());
  Ticks(1);
  ctl_->onUpdateProgress();
  EXPECT_FALSE(link->IsHidden());
  const Rect placed = ctl_->percentageView->textField->frame();
  // Not laid out again later.
  ctl_->percentageView->textField->SetFrame(Rect(1, 2, 3, 4));
  Ticks(100);
  ctl_->onUpdateProgress();
  EXPECT_EQ(ctl_->percentageView->textField->frame(), Rect(1, 2, 3, 4));
  // Makes sure that the marker rectangle differs from the prompt's real layout; otherwise the
  // check above would pass even if the text had been placed again.
  EXPECT_NE(placed, Rect(1, 2, 3, 4));
}

TEST_F(ControllerTest, OpensWhereTheMeetingWindowLastStood) {
  // The four values come as real, string and integer, and all of these are accepted.
  WritePosition(
      "<key>TANDOR_APP_EXIT_WINDOW_RECT_X</key><real>100</real>"
      "<key>TANDOR_APP_EXIT_WINDOW_RECT_Y</key><string>200</string>"
      "<key>TANDOR_APP_EXIT_WINDOW_RECT_Width</key><integer>800</integer>"
      "<key>TANDOR_APP_EXIT_WINDOW_RECT_Height</key><real>600.0</real>");
  ctl_->start(36);
  // The window opens one point larger on all sides: 100 - 1, 200 - 1, 800 + 2, 600 + 2. This
  // undoes the inset with which its rectangle is sent to the meeting application, so the meeting
  // window fits inside it.
  EXPECT_EQ(ctl_->window()->frame(), (FuzzyWindowRect{99, 199, 802, 602}));
  // Placed there, the window reports where it stands.
  EXPECT_EQ(event_.reports.back(), (FuzzyWindowRect{99, 199, 802, 602}));
  EXPECT_EQ(ctl_->lastPosition(), (FuzzyWindowRect{99, 199, 802, 602}));
}

TEST_F(ControllerTest, RestoreRectangleRules) {
  // Stored positions count y upwards, so the visible frame is turned the same way before it is
  // written as a case.
  const Rect v = platform::ui::Screen::RectToYUp(platform::ui::Screen::MainVisibleFrame());
  auto key = [](const char* k, double value) {
    return std::string("<key>TANDOR_APP_EXIT_WINDOW_RECT_") + k + "</key><real>" + std::to_string(value) + "</real>";
  };
  // The first case grows by one point on all sides. The second already fills the visible frame and
  // comes back unchanged, so it does not reach past the screen's usable area. Zero width, a
  // missing height and a negative height give no position.
  struct Case {
    std::string body;
    bool found;
    FuzzyWindowRect want;
  } cases[] = {
      {key("X", 100) + key("Y", 200) + key("Width", 800) + key("Height", 600), true, {99, 199, 802, 602}},
      {key("X", v.x()) + key("Y", v.y()) + key("Width", v.width()) + key("Height", v.height()), true,
       {v.x(), v.y(), v.width(), v.height()}},
      {key("X", 100) + key("Y", 200) + key("Width", 0) + key("Height", 600), false, {}},
      {key("X", 100) + key("Y", 200) + key("Width", 800), false, {}},
      {key("X", 100) + key("Y", 200) + key("Width", 800) + key("Height", -5), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    WritePosition(c.body);
    FuzzyWindowRect got;
    EXPECT_EQ(ctl_->GetRestorePosition(&got), c.found);
    if (c.found) {
      EXPECT_EQ(got, c.want);
    }
  }
  delegate_.position = (root_ / "missing.plist").string();
  FuzzyWindowRect got;
  EXPECT_FALSE(ctl_->GetRestorePosition(&got));
  // No position: the window is centred on the visible frame.
  ctl_->start(36);
  const FuzzyWindowRect f = ctl_->window()->frame();
  // Comparing the centres keeps the check independent of the window's default size.
  EXPECT_DOUBLE_EQ(f.x + f.width / 2, v.x() + v.width() / 2);
  EXPECT_DOUBLE_EQ(f.y + f.height / 2, v.y() + v.height() / 2);
}

TEST_F(ControllerTest, ReportsTruncateTowardZeroAndResizeReportsBeforeThenAfter) {
  // This works before start(), without a window. The report is cut to whole numbers, -10.9 to -10
  // and not -11, while lastPosition() keeps the fractions.
  ctl_->postWindowPosRectNotification({10.9, -10.9, 800.5, 600.99});
  EXPECT_EQ(event_.reports.back(), (FuzzyWindowRect{10, -10, 800, 600}));
  EXPECT_EQ(ctl_->lastPosition(), (FuzzyWindowRect{10.9, -10.9, 800.5, 600.99}));
  ctl_->start(36);
  ctl_->window()->setFrame({100, 100, 1100, 700});
  // Placing the window sends reports of its own, so they are dropped to make front() the first
  // report of the resize.
  event_.reports.clear();
  ctl_->window()->window().BackendResized({1200, 800});  // the user drags the edge
  ASSERT_GE(event_.reports.size(), 2u);
  EXPECT_EQ(event_.reports.front().width, 1100);
  EXPECT_EQ(event_.reports.front().height, 700);
  EXPECT_EQ(event_.reports.back().width, 1200);
  EXPECT_EQ(event_.reports.back().height, 800);
  // The views follow: background and percentage above the status strip.
  EXPECT_EQ(ctl_->frFuzzyBGView->frame(), Rect(0, 24, 1200, 776));
  EXPECT_EQ(ctl_->percentageView->frame(), Rect(0, 24, 1200, 776));
  // Smaller than 1032 x 626 it cannot be made.
  ctl_->window()->window().BackendResized({500, 300});
  EXPECT_EQ(ctl_->window()->window().size(), (platform::gfx::Size{1032, 626}));
}

TEST_F(ControllerTest, TextsComeFromTheClient) {
  ctl_->start(36);
  // The title ends with the client's topic, and the host line joins two of its texts, "Host: " and
  // "Ann". The lock is hidden because the delegate answers false for SSL.
  EXPECT_EQ(ctl_->window()->window().title(), "Brantel Tandor Forum Room - Weekly");
  EXPECT_EQ(ctl_->percentageView->meetingTopic->stringValue(), "Weekly");
  EXPECT_EQ(ctl_->percentageView->hostName->stringValue(), "Host: Ann");
  EXPECT_EQ(ctl_->connecting->stringValue(), "Connecting...");
  EXPECT_TRUE(ctl_->ssllock->IsHidden());
}

TEST_F(ControllerTest, StopClosesAndTheNextInstanceIsFresh) {
  ctl_->start(36);
  // Moves the progress away from 1, so that the 1 read from the next instance proves that nothing
  // was carried over.
  for (int i = 0; i < 5; ++i) ctl_->onUpdateProgress();
  // Stopping ends the shared instance, so ctl_ must not be used from here on; the checks go
  // through the static method and event_.
  ctl_->stop();
  EXPECT_FALSE(GpcFuzzyWindowController::isFuzzyWindowExist());
  EXPECT_EQ(event_.disappeared, 1);
  auto* fresh = GpcFuzzyWindowController::sharedInstance();
  EXPECT_EQ(fresh->currentProgress(), 1);
  EXPECT_EQ(fresh->window(), nullptr);
}

TEST_F(ControllerTest, StopWithAnimationWaitsTheDelayThenFades) {
  // Delay and duration come from the settings and must be stored before the closing starts.
  helper_->setConfigByKey(FuzzyConfigObject::Real(1.5), "TANDOR_ANIMATION_DELAY_TIME");
  helper_->setConfigByKey(FuzzyConfigObject::Real(0.6), "TANDOR_ANIMATION_DURATION");
  ctl_->start(36);
  ctl_->stopWithAnimation();
  EXPECT_EQ(ctl_->shownProgress(), 99);
  EXPECT_FALSE(ctl_->window()->window().IsMovable());
  // 1.4 s is just short of the 1.5 s delay, so the window still exists.
  platform::RunLoop::Main().RunFor(std::chrono::milliseconds(1400));
  EXPECT_TRUE(GpcFuzzyWindowController::isFuzzyWindowExist());
  const auto before = clock_.Now();
  // The delay ends 100 ms into this run. The fade then takes its own time from the clock, which is
  // why the clock moves by more than the 200 ms asked for.
  platform::RunLoop::Main().RunFor(std::chrono::milliseconds(200));
  EXPECT_FALSE(GpcFuzzyWindowController::isFuzzyWindowExist());
  EXPECT_EQ(event_.disappeared, 1);
  // The fade took its 0.6 s on the clock before the window went.
  EXPECT_GE(clock_.Now() - before, std::chrono::milliseconds(600));
}

}  // namespace
