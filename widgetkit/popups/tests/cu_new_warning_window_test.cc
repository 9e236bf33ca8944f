/*
 * Checks the extended warning window: its button layout, its icon, and how it shares the run loop
 * with the older warning window. Showing a warning only queues it; the modal run starts when the
 * loop next turns, and a close before then withdraws it unseen. Tests therefore plant their clicks
 * with InModalRun first and then call RunUntilIdle. Answers arrive at a Sink as pairs of the
 * button chosen and the action number given to the show call.
 */
#include "widgetkit/popups/cu_new_warning_window.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/modal.h"
#include "platform/ui/window_system.h"
#include "widgetkit/tnd_host_strings.h"

namespace {

using namespace std::chrono_literals;
using platform::RunLoop;
using platform::RunLoopMode;
using platform::gfx::Rect;

// Records the answers in order of arrival and drops the third argument. A warning closed before it
// was shown leaves the list untouched.
class Sink : public CWarningEventSink {
 public:
  void OnWarningAction(int choice, int action, unsigned long) override { answers.push_back({choice, action}); }
  std::vector<std::pair<int, int>> answers;
};

// 6.5 points a character of a 13-point title.
class NewWarningWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    // The loop is reset before it is given this test's clock, and reset again in TearDown so that
    // it doesn't keep a pointer to clock_ after the fixture is gone.
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    platform::ui::ResetAlertsForTesting();
    platform::ui::SetUnscriptedAlertWindowsWaitForTesting(true);
  }
  void TearDown() override {
    // Both windows are static state and are dropped while the text measurer and the loop set up
    // above are still in place.
    ResetNewWarningWindowForTesting();
    ResetWarningWindowsForTesting();
    widgetkit::SetHostStringsForTesting("newcommonstring", {});
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::ui::ResetAlertsForTesting();
    RunLoop::ResetForTesting();
  }
  static void InModalRun(std::function<void()> fn) {
    // The timer belongs to the modal mode only, so fn waits until a warning is actually running
    // and RunningModal() can be used. The zero interval makes it fire once.
    RunLoop::Current().AddTimer(1ms, platform::Duration(0), std::move(fn), RunLoopMode::kModalPanel);
  }
  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
};

TEST_F(NewWarningWindowTest, ButtonsFollowTheirTitlesFromTheRightEdge) {
  struct Case {
    WarningButtons buttons;
    Rect yes, no, cancel;
    bool no_hidden, cancel_hidden;
  };
  const std::vector<Case> cases = {
      // "Share now" 58.5 + 55 = 113: right edge 9 inside 448.
      {{{NEWYESBUTTONKEY, "Share now"}}, {326, 10, 113, 25}, {231, 10, 90, 25}, {109, 10, 90, 25}, true, true},
      // "OK" 13 + 55 = 68, "Not yet" 45.5 + 55 = 100 five to its left;
      // "Never" 32.5 + 55 = 87 stays at 109.
      {{{NEWYESBUTTONKEY, "OK"}, {NEWNOBUTTONKEY, "Not yet"}, {NEWCANCELBUTTONKEY, "Never"}},
       {371, 10, 68, 25},
       {266, 10, 100, 25},
       {109, 10, 87, 25},
       false,
       false},
  };
  for (const Case& c : cases) {
    CUNewWarningWindow w;
    w.SetButtonStyle(c.buttons);
    EXPECT_EQ(w.yesButton().frame(), c.yes);
    EXPECT_EQ(w.yesButton().frame().max_x(), CUWarningPanelBase::kWidth - 9);
    EXPECT_EQ(w.noButton().frame(), c.no);
    EXPECT_EQ(w.cancelButton().frame(), c.cancel);
    EXPECT_EQ(w.noButton().IsHidden(), c.no_hidden);
    EXPECT_EQ(w.cancelButton().IsHidden(), c.cancel_hidden);
  }
}

TEST_F(NewWarningWindowTest, MissingFirstTitleComesFromTheNewTable) {
  widgetkit::SetHostStringsForTesting("newcommonstring", {{"YES", "Oui"}});
  CUNewWarningWindow w;
  // No title is given for the first button, yet it must not vanish: the text under "YES" in the
  // host table takes its place.
  w.SetButtonStyle({{NEWNOBUTTONKEY, "Non"}});
  EXPECT_FALSE(w.yesButton().IsHidden());
  EXPECT_EQ(w.yesButton().title(), "Oui");
  EXPECT_EQ(w.yesButton().frame().width(), 74);  // 19.5 + 55, truncated
}

TEST_F(NewWarningWindowTest, StyleChoosesTheIconOnly) {
  CUNewWarningWindow w;
  w.SetButtonStyle({{NEWYESBUTTONKEY, "OK"}});
  const Rect yes = w.yesButton().frame();
  struct Case {
    int style;
    const char* icon;
  };
  // Style 0 comes round again after 2 to show that the icon changes back, and 7 shows that an
  // unknown style gets the same icon as 0 while its number is kept.
  for (const Case& c : {Case{0, "dialog_logo_TandorBall.png"}, Case{1, "warninglogo.png"},
                        Case{2, "warninglogo.png"}, Case{0, "dialog_logo_TandorBall.png"},
                        Case{7, "dialog_logo_TandorBall.png"}}) {
    w.SetDialogStyle(c.style);
    EXPECT_EQ(w.GetDialogStyle(), c.style);
    EXPECT_EQ(w.iconName(), c.icon) << c.style;
    EXPECT_EQ(w.yesButton().frame(), yes);
  }
}

TEST_F(NewWarningWindowTest, EachCloseSparesTheOtherWindow) {
  Sink first, second;
  const WarningButtons buttons = {{NEWYESBUTTONKEY, "OK"}};
  // Both warnings carry action number 6, so a close that looked at the number alone would take
  // down the wrong one as well.
  ShowWarningWindow(0, "First", nullptr, nullptr, 6, 0, &first);
  ShowWarningWindowExtend(&buttons, "Second", nullptr, nullptr, 6, 0, 1, &second);
  ASSERT_NE(CurrentWarningWindow(), nullptr);
  ASSERT_NE(CurrentNewWarningWindow(), nullptr);
  // Only the flag is cleared here; the window object stays until its queued run comes up, which is
  // why it can still be asked for NeedShow().
  CloseNewWarningWindow(6);
  EXPECT_TRUE(CurrentWarningWindow()->NeedShow());
  EXPECT_FALSE(CurrentNewWarningWindow()->NeedShow());
  // The first window's queued run shows; the extended one's closes unseen.
  int runs = 0;
  InModalRun([&] {
    ++runs;
    EXPECT_EQ(CUWarningPanelBase::RunningModal(), CurrentWarningWindow());
    EXPECT_EQ(GetNewWarningDialogBeShowing(6), 0);
    CUWarningPanelBase::RunningModal()->yesButton().PerformClick();
  });
  RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(runs, 1);
  // Choice 1 is the "yes" button and 6 the action number passed to the show call.
  EXPECT_EQ(first.answers, (std::vector<std::pair<int, int>>{{1, 6}}));
  EXPECT_TRUE(second.answers.empty());
  EXPECT_EQ(CurrentNewWarningWindow(), nullptr);
  // -1 means that no extended warning exists; the user data passed in was 0, so the two can be
  // told apart.
  EXPECT_EQ(GetNewCurrentWarningUsersData(), -1);

  // And the other way round.
  ShowWarningWindow(0, "First", nullptr, nullptr, 6, 0, &first);
  ShowWarningWindowExtend(&buttons, "Second", nullptr, nullptr, 6, 33, 1, &second);
  CloseWarningWindow(6);
  EXPECT_TRUE(CurrentNewWarningWindow()->NeedShow());
  EXPECT_EQ(GetNewCurrentWarningUsersData(), 33);
  InModalRun([&] {
    EXPECT_EQ(CUWarningPanelBase::RunningModal(), CurrentNewWarningWindow());
    EXPECT_EQ(GetNewWarningDialogBeShowing(6), 1);
    // Return must act as the "yes" button, so the answer below is again choice 1.
    CUWarningPanelBase::RunningModal()->window().DispatchKeyEvent(
        platform::ui::KeyEvent::Special(platform::ui::KeyEvent::Key::kReturn));
  });
  RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(second.answers, (std::vector<std::pair<int, int>>{{1, 6}}));
  // Still the one answer from the first half: the second "First" was closed before its run.
  EXPECT_EQ(first.answers.size(), 1u);
}

TEST_F(NewWarningWindowTest, AnExtendedShowDoesNotEndARunningAlert) {
  Sink sink;
  const WarningButtons buttons = {{NEWYESBUTTONKEY, "OK"}, {NEWNOBUTTONKEY, "No"}};
  // ShowWarningWindow2 below blocks in its own modal loop, and this task runs inside it. The
  // extended warning is thus requested while another alert is up, and the click planted here lands
  // on that alert.
  RunLoop::Current().PostTask([&] {
    ShowWarningWindowExtend(&buttons, "Later", nullptr, nullptr, 2, 0, 0, &sink);
    InModalRun([] { CUWarningPanelBase::RunningModal()->noButton().PerformClick(); });
  });
  // 2 is the "no" button of the running alert, so it ended through its own click and not through
  // the extended show.
  EXPECT_EQ(ShowWarningWindow2(1, "Now", nullptr, nullptr), 2);
  // The extended warning is still queued and now gets its own run, with a click of its own.
  InModalRun([] { CUWarningPanelBase::RunningModal()->noButton().PerformClick(); });
  RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.answers, (std::vector<std::pair<int, int>>{{2, 2}}));
}

}  // namespace
