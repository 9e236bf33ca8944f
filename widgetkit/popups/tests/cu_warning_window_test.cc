/*
 * Drives the warning window in its blocking, queued and modeless forms, and also lays out bare
 * CUWarningWindow objects to check frames, titles and keys. A blocking show spins the run loop
 * until it is answered, so a test must queue its press beforehand, as a posted task or as a timer
 * of the modal mode. A queued show returns at once and gets its modal run when the test next spins
 * the loop. Answers travel by a notification named after the sink's address to the sink or its
 * delegate. The current window, run loop, text measurer and host strings are shared by the
 * process, so the fixture resets them around each test.
 */
#include "widgetkit/popups/cu_warning_window.h"

#include <sys/mman.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/modal.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/tnd_host_strings.h"

namespace {

using namespace std::chrono_literals;
using platform::RunLoop;
using platform::RunLoopMode;
using platform::gfx::Rect;
using platform::ui::KeyEvent;

// The defaulted equality lets a test compare a whole vector at once, which checks the number and
// order of the answers along with their values.
struct Answer {
  int choice, action;
  unsigned long data;
  friend bool operator==(const Answer&, const Answer&) = default;
};

// Hears an answer through the virtual call, which is made while the sink's m_delegate is unset.
class RecordingSink : public CWarningEventSink {
 public:
  void OnWarningAction(int choice, int action, unsigned long data) override {
    answers.push_back({choice, action, data});
  }
  std::vector<Answer> answers;
};

// Once placed in a sink's m_delegate, it takes the answers and the sink's own vector stops
// growing.
class RecordingDelegate : public CWarningActionDelegate {
 public:
  void OnWarningAction__(int choice, int action, unsigned long data) override {
    answers.push_back({choice, action, data});
  }
  std::vector<Answer> answers;
};

// 6.5 points a character and lines as high as the font's size (13 for the
// main text, 11 for the second), whatever fonts are installed.
class WarningWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    // The clock goes in after the loop's reset, so that it belongs to the loop the test will use.
    RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    platform::ui::ResetAlertsForTesting();
    platform::ui::SetUnscriptedAlertWindowsWaitForTesting(true);
  }
  // The clock and the measurer are members of the fixture, so the shared pointers to them must be
  // dropped here, before the members are destroyed. The host strings are emptied because a title
  // left behind would change button texts and widths in later tests.
  void TearDown() override {
    ResetWarningWindowsForTesting();
    widgetkit::SetHostStringsForTesting("commonstring", {});
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::ui::ResetAlertsForTesting();
    RunLoop::ResetForTesting();
  }
  // fn runs once a modal run is going (timers in the modal mode only).
  static void InModalRun(std::function<void()> fn, platform::Duration after = 1ms) {
    // A period of zero makes the timer fire once. As it belongs to the modal mode alone, it also
    // serves as a probe: a flag set by fn that is still false after the loop has run shows that no
    // modal run took place.
    RunLoop::Current().AddTimer(after, platform::Duration(0), std::move(fn), RunLoopMode::kModalPanel);
  }
  // A fatal ASSERT cannot be used in a function that returns a value, so the caller has to be sure
  // that a modal run is going.
  static CUWarningPanelBase& Running() {
    CUWarningPanelBase* w = CUWarningPanelBase::RunningModal();
    EXPECT_NE(w, nullptr);
    return *w;
  }
  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
};

// The press is posted before the blocking call and runs inside the loop which that call spins.
// Capturing c by reference works because the call returns before the iteration ends.
TEST_F(WarningWindowTest, ModalAlertAnswersTheButtonPressed) {
  enum class Press { kYes, kNo, kCancel, kReturn, kEscape, kClose2, kWindowClose };
  struct Case {
    int style;
    Press press;
    int answer;
  };
  // Answers 1, 2 and 3 are the first, second and third button. Escape takes the last one shown, so
  // it gives 3 in style 5 but 2 in style 1, and closing from the window manager follows the same
  // rule.
  const std::vector<Case> cases = {
      {0, Press::kYes, 1},     {5, Press::kYes, 1},    {5, Press::kNo, 2},
      {5, Press::kCancel, 3},  {5, Press::kEscape, 3}, {1, Press::kEscape, 2},
      {0, Press::kReturn, 1},  {5, Press::kReturn, 1}, {1, Press::kClose2, platform::ui::kModalAborted},
      // One button: Escape and the window manager's close answer it.
      {0, Press::kEscape, 1},  {0, Press::kWindowClose, 1}, {5, Press::kWindowClose, 3},
  };
  for (const Case& c : cases) {
    RunLoop::Current().PostTask([&] {
      CUWarningPanelBase& w = Running();
      EXPECT_TRUE(w.IsVisible());
      EXPECT_EQ(w.title(), "Meeting");
      switch (c.press) {
        case Press::kYes: w.yesButton().PerformClick(); break;
        case Press::kNo: w.noButton().PerformClick(); break;
        case Press::kCancel: w.cancelButton().PerformClick(); break;
        case Press::kReturn: w.window().DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kReturn)); break;
        case Press::kEscape: w.window().DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kEscape)); break;
        // Ends the run without any button, so the caller gets kModalAborted and not a number from
        // 1 to 3.
        case Press::kClose2: CloseWarningWindow2(); break;
        case Press::kWindowClose: w.window().BackendCloseRequested(); break;
      }
    });
    EXPECT_EQ(ShowWarningWindow2(c.style, "Save the file?", nullptr, "Meeting"), c.answer)
        << "style " << c.style << " press " << int(c.press);
    // A window still registered here would be picked up by Running() in the next case.
    EXPECT_EQ(CUWarningPanelBase::RunningModal(), nullptr);
  }
}

TEST_F(WarningWindowTest, NullMessageShowsNothing) {
  bool ran = false;
  RunLoop::Current().PostTask([&] { ran = true; });
  // Zero cannot be mistaken for an answer, since the buttons count from 1.
  EXPECT_EQ(ShowWarningWindow2(0, nullptr, "second", "title"), 0);
  EXPECT_FALSE(ran);  // no modal run spun the loop
  RecordingSink sink;
  // The queued form refuses a null message as well, before any window becomes the current one.
  EXPECT_EQ(ShowWarningWindow(0, nullptr, nullptr, nullptr, 7, 0, &sink), 0);
  EXPECT_EQ(CurrentWarningWindow(), nullptr);
}

TEST_F(WarningWindowTest, ButtonsRunRightToLeftInStyleFive) {
  CUWarningWindow w;
  w.SetDialogStyle(5);
  // The first button ends at 349 + 90 = 439. The second starts at 349 - 5 - 90 = 254. The third is
  // set further apart, by 55: 254 - 55 - 90 = 109.
  EXPECT_EQ(w.yesButton().frame(), Rect(349, 10, 90, 25));
  EXPECT_EQ(w.noButton().frame(), Rect(254, 10, 90, 25));
  EXPECT_EQ(w.cancelButton().frame(), Rect(109, 10, 90, 25));
  EXPECT_EQ(w.defaultButton(), &w.yesButton());
  // Buttons are numbered from 1 here, as in the answers, so 2 is the second one.
  w.SetDefaultButton(2);
  EXPECT_EQ(w.defaultButton(), &w.noButton());
  w.SetDefaultButton(4);  // ignored
  EXPECT_EQ(w.defaultButton(), &w.noButton());
}

TEST_F(WarningWindowTest, StyleTable) {
  struct Case {
    int style;
    const char* first;
    const char* second;  // null: hidden
    const char* third;
    int escape;          // 1 first (the only one), 2 second, 3 third
  };
  // In every row the escape column names the last button shown: the third if there is one, else
  // the second, else the first.
  const std::vector<Case> cases = {
      {0, "OK", nullptr, nullptr, 1},
      {1, "OK", "Cancel", nullptr, 2},
      {2, "YES", "NO", nullptr, 2},
      {3, "Restart", "Exit", nullptr, 2},
      {4, "Cancel", nullptr, nullptr, 1},
      {5, "Yes", "No", "Cancel", 3},
      {6, "YES", "Cancel", nullptr, 2},
      {7, "Save", "Cancel", "Don't Save", 3},
      {8, "Change", "Cancel", nullptr, 2},
      {9, "Don't Start", "Start", nullptr, 2},
      {10, "Pause Recording", "Continue Recording", nullptr, 2},
      {11, "Continue", "Cancel Sharing", nullptr, 2},
      {12, "Open", "Cancel", nullptr, 2},
      {13, "Connect Anyway", "Don't Connect", nullptr, 2},
      {14, "Don't Connect", nullptr, nullptr, 1},
      {-1, "Restart", nullptr, nullptr, 1},  // only the first, title kept
      {15, "Restart", nullptr, nullptr, 1},
  };
  for (const Case& c : cases) {
    CUWarningWindow w;
    // Style 3 also shows the second button, so the rows with a single button prove that a style
    // hides what an earlier one had shown.
    w.SetDialogStyle(3);  // leaves "Restart" on the first button
    w.SetDialogStyle(c.style);
    // Numbers outside the table are reported back as they were given, not clamped.
    EXPECT_EQ(w.GetDialogStyle(), c.style);
    EXPECT_FALSE(w.yesButton().IsHidden()) << c.style;
    EXPECT_EQ(w.yesButton().title(), c.first) << c.style;
    EXPECT_EQ(w.noButton().IsHidden(), c.second == nullptr) << c.style;
    if (c.second) {
      EXPECT_EQ(w.noButton().title(), c.second) << c.style;
    }
    EXPECT_EQ(w.cancelButton().IsHidden(), c.third == nullptr) << c.style;
    if (c.third) {
      EXPECT_EQ(w.cancelButton().title(), c.third) << c.style;
    }
    platform::ui::Button* escape = c.escape == 3 ? &w.cancelButton() : c.escape == 2 ? &w.noButton() : &w.yesButton();
    EXPECT_EQ(w.escapeButton(), escape) << c.style;
  }
}

TEST_F(WarningWindowTest, HostTitlesAndWidening) {
  // Style 5 looks "YES" up and falls back to "Yes"; a host text wins.
  widgetkit::SetHostStringsForTesting("commonstring", {{"YES", "Ja"}, {"Continue", "Continue!!"}});
  CUWarningWindow w;
  w.SetDialogStyle(5);
  EXPECT_EQ(w.yesButton().title(), "Ja");
  // The host table has no entry for this title, so the built-in text stays.
  EXPECT_EQ(w.noButton().title(), "No");
  // "Continue!!" is 65 wide, "Cancel Sharing" 91: both become 131, the
  // first button's right edge stays at 439 and the gap at 5.
  w.SetDialogStyle(11);
  // The 131 is the wider title plus 40 (91 + 40). From the right: 439 - 131 = 308, then 308 - 5 -
  // 131 = 172.
  EXPECT_EQ(w.yesButton().frame(), Rect(308, 10, 131, 25));
  EXPECT_EQ(w.noButton().frame(), Rect(172, 10, 131, 25));
  // Style 14: the first title alone, "Don't Connect" 84.5 + 40.
  w.SetDialogStyle(14);
  // The right edge is kept here too: 439 - 124.5 = 314.5.
  EXPECT_EQ(w.yesButton().frame(), Rect(314.5, 10, 124.5, 25));
  // Short titles do not widen.
  widgetkit::SetHostStringsForTesting("commonstring", {{"Connect Anyway", "Go"}, {"Don't Connect", "No"}});
  // Two characters need 13 + 40 = 53, which is under 90, so 90 acts as the least width. The new
  // host strings count from this call on, because a style looks its titles up when it is set.
  w.SetDialogStyle(13);
  EXPECT_EQ(w.yesButton().frame(), Rect(349, 10, 90, 25));
}

TEST_F(WarningWindowTest, FittedTitleDictionary) {
  CUWarningWindow w;
  // Size to fit: title + 28. "Keep the recording" 117 + 28 = 145 (extra 55).
  w.SetButtonStyle2({{YESBUTTONKEY, "Keep the recording"}, {NOBUTTONKEY, "Drop"}, {CANCELBUTTONKEY, "Later"}});
  // The extra width pushes the left edge out: 439 - 145 = 294. The other buttons are then placed
  // from that new edge.
  EXPECT_EQ(w.yesButton().frame(), Rect(294, 10, 145, 25));
  EXPECT_EQ(w.noButton().frame(), Rect(199, 10, 90, 25));     // 294 - 95, not wider than 90
  EXPECT_EQ(w.cancelButton().frame(), Rect(54, 10, 90, 25));  // 199 - 145
  EXPECT_EQ(w.escapeButton(), &w.cancelButton());
  EXPECT_EQ(w.GetDialogStyle(), 0);
  // A wide second title; no third: hidden, Escape on the second.
  w.SetButtonStyle2({{YESBUTTONKEY, "OK"}, {NOBUTTONKEY, "Throw the recording away"}});
  // "OK" would fit in 13 + 28 = 41, so the least width of 90 applies.
  EXPECT_EQ(w.yesButton().frame(), Rect(349, 10, 90, 25));
  // 24 characters make 156, plus 28 is 184.
  EXPECT_EQ(w.noButton().frame(), Rect(160, 10, 184, 25));  // 349 - 184 - 5
  EXPECT_TRUE(w.cancelButton().IsHidden());
  EXPECT_EQ(w.escapeButton(), &w.noButton());
  // A wide third title keeps its fitted width at x = (first x - 90) - 145.
  w.SetButtonStyle2({{CANCELBUTTONKEY, "Ask me again tomorrow"}});
  // A dictionary without a first title does not hide that button; it falls back to "Yes". The
  // other two are hidden when their keys are absent.
  EXPECT_EQ(w.yesButton().title(), "Yes");
  EXPECT_TRUE(w.noButton().IsHidden());
  // With the first button at 349 the position is 349 - 90 - 145 = 114, and the width is 21 x 6.5 +
  // 28 = 164.5.
  EXPECT_EQ(w.cancelButton().frame(), Rect(114, 10, 164.5, 25));
}

TEST_F(WarningWindowTest, TitleDictionaryKeepsTheStyle) {
  CUWarningWindow w;
  w.SetDialogStyle(7);
  w.SetButtonStyle({{NOBUTTONKEY, "Later"}});
  // The number set earlier survives although the titles are no longer those of style 7, so it does
  // not tell which texts are on the buttons.
  EXPECT_EQ(w.GetDialogStyle(), 7);
  // The missing first key gives the default "Yes", not the "Save" that style 7 had put there.
  EXPECT_EQ(w.yesButton().title(), "Yes");
  EXPECT_EQ(w.noButton().title(), "Later");
  EXPECT_FALSE(w.noButton().IsHidden());
  EXPECT_TRUE(w.cancelButton().IsHidden());
  // Hiding the third button hands Escape on to the second; otherwise the key would belong to a
  // button that cannot be seen.
  EXPECT_EQ(w.escapeButton(), &w.noButton());
}

TEST_F(WarningWindowTest, RelayoutFitsTheTexts) {
  CUWarningWindow w;
  const std::string one = "One line";
  w.SetWarningMessage(&one);
  w.SetWarningMessage2(nullptr);
  w.Relayout();
  // 13 + 17 = 30 for the main block; no second text: + 90.
  EXPECT_TRUE(w.warningText2().IsHidden());
  EXPECT_EQ(w.warningText1().frame(), Rect(114, 50, 314, 30));
  // 30 for the text block plus the constant 90 gives 120.
  EXPECT_EQ(w.frame().height(), 120);
  const std::string empty;
  // An empty second text counts as none, just like null, so no blank block is reserved for it.
  w.SetWarningMessage2(&empty);
  w.Relayout();
  EXPECT_TRUE(w.warningText2().IsHidden());
  EXPECT_EQ(w.frame().height(), 120);
  // A second text: 11 + 17 = 28, the main text right above it.
  const std::string two = "More";
  w.SetWarningMessage2(&two);
  w.Relayout();
  EXPECT_FALSE(w.warningText2().IsHidden());
  EXPECT_EQ(w.warningText2().frame(), Rect(114, 50, 314, 28));
  // The second block takes the lower place, from 50 to 50 + 28 = 78, and the main text moves up to
  // start there.
  EXPECT_EQ(w.warningText1().frame(), Rect(114, 78, 314, 30));
  // Both blocks count: 30 + 28 + 90 = 148.
  EXPECT_EQ(w.frame().height(), 148);
  // The buttons stay at the bottom, the icon 16 points below the top.
  EXPECT_EQ(w.yesButton().frame().y(), 10);
  // frame() includes the title bar while the views are placed in the content below it, so the bar
  // comes off first: 148 - 22 = 126, which puts the icon's top edge at 110.
  const double content = w.frame().height() - CUWarningPanelBase::kTitleBarHeight;
  EXPECT_EQ(w.imageView().frame().max_y(), content - 16);
  EXPECT_EQ(w.iconName(), "warninglogo.png");
}

// A message longer than a line wraps inside the text's width: every word
// is drawn, none past the panel's edge, as the widget shows it.
TEST_F(WarningWindowTest, ALongMessageIsDrawnWholeInsideThePanel) {
  const std::string message = "Nothing was saved: no document has been shared yet at this point of the recording.";
  RunLoop::Current().PostTask([&] {
    CUWarningPanelBase& w = Running();
    // Frames are read inside the modal run, when the show has already laid the window out.
    const Rect text = w.warningText1().frame();
    // 83 characters of 6.5 points: two lines of 13 in 314 points.
    EXPECT_EQ(text, Rect(114, 50, 314, 43));
    platform::gfx::RecordingContext recorder;
    w.window().Draw(recorder, Rect(platform::gfx::Point{}, w.window().size()));
    std::string drawn;
    int lines = 0;
    for (const auto& op : recorder.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText)) {
      // What remains after dropping empty runs and the button's title is the message itself.
      if (op.text.empty() || op.text == w.yesButton().title()) continue;
      const platform::gfx::Point at = op.DeviceOrigin();
      EXPECT_GE(at.x, text.x()) << op.text;
      EXPECT_LE(at.x + 6.5 * op.text.size(), text.max_x() + 6.5) << op.text;  // a trailing blank may hang
      EXPECT_LE(at.y, w.window().size().height) << op.text;
      drawn += op.text;
      ++lines;
    }
    EXPECT_GE(lines, 2);
    // Blanks are left out of the comparison because a line break may swallow or keep one. The
    // letters must still match in order, so a word lost, repeated or cut would show up.
    std::string squeezed;
    for (char ch : drawn) if (ch != ' ') squeezed += ch;
    std::string want;
    for (char ch : message) if (ch != ' ') want += ch;
    EXPECT_EQ(squeezed, want);
    // The blocking call below cannot return until the run is ended. There is one button, so Escape
    // answers 1.
    w.window().DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kEscape));
  });
  EXPECT_EQ(ShowWarningWindow2(0, message.c_str(), nullptr, "QVX2 Player"), 1);
}

// Shown over a window: kept above it (its child) and across its middle.
TEST_F(WarningWindowTest, AnAlertOverAWindowSitsOverIt) {
  auto owner = platform::ui::Window::Create({800, 600}, "meeting.qvxrec");
  owner->SetScreenFrame(Rect(200, 100, 800, 600));
  owner->Show();
  RunLoop::Current().PostTask([&] {
    CUWarningPanelBase& w = Running();
    EXPECT_EQ(w.window().parent_window(), owner.get());
    const Rect at = w.window().screen_frame();
    // The panel is 448 wide: 200 + (800 - 448) / 2 = 376.
    EXPECT_EQ(at.x(), 200 + (800 - 448) / 2);
    // Vertically the panel need only lie strictly within the owner, which spans 100 to 700 on the
    // screen.
    EXPECT_GT(at.y(), 100);
    EXPECT_LT(at.max_y(), 700);
    w.window().BackendCloseRequested();
  });
  EXPECT_EQ(ShowWarningWindowOver(owner.get(), 0, "Short", nullptr, "QVX2 Player"), 1);
}

TEST_F(WarningWindowTest, TheFrameIsPlacedOnTheScreenYUp) {
  CUWarningWindow w;
  const std::string one = "One line";
  w.SetWarningMessage(&one);
  w.Relayout();  // frame 120 high: content 98
  w.SetFrameOrigin({100, 200});
  const Rect screen = platform::ui::Screen::MainFrame();
  // SetFrameOrigin counts up from the bottom of the screen while screen_frame counts down from the
  // top, hence the flip. The height is the content's 98 without the title bar.
  EXPECT_EQ(w.window().screen_frame(), Rect(100, screen.height() - 200 - 98, 448, 98));
  w.Center();
  EXPECT_EQ(w.frame().x(), std::trunc((screen.width() - 448) / 2));
  // With y going up, two thirds of the spare height lie below the panel, so it sits above the
  // middle. Both coordinates are cut to whole points.
  EXPECT_EQ(w.frame().y(), std::trunc((screen.height() - 120) * 2 / 3));
}

TEST_F(WarningWindowTest, LevelIsAlwaysBelowPopUpMenus) {
  CUWarningWindow w;
  // Whatever is asked for, lower, higher or negative, the wrapper and the real window both end up
  // at 99.
  for (int level : {0, 3, 1000, -5}) {
    w.setLevel(level);
    EXPECT_EQ(w.level(), 99);
    EXPECT_EQ(w.window().level(), 99);
  }
}

TEST_F(WarningWindowTest, AsynchronousAnswerReachesTheSinkOnce) {
  RecordingSink sink;
  // The 0 only says that the call did not wait; the real answer arrives later at the sink.
  EXPECT_EQ(ShowWarningWindow(5, "Stop sharing?", "second", "Title", 42, 0xABCDu, &sink), 0);
  CUWarningWindow* w = CurrentWarningWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->IsVisible());  // queued, not yet shown
  // The three getters already describe the request while it is still waiting for its run.
  EXPECT_EQ(GetCurrentWarningDialogAction(), 42);
  EXPECT_EQ(GetCurrentWarningDialogStyle(), 5);
  EXPECT_EQ(GetCurrentWarningUsersData(), 0xABCD);
  int closed = 0;
  platform::ScopedObserver watch(platform::NotificationCenter::Default(), kCUWariningWindowClosedNotification,
                                 [&](const platform::Notification&) { ++closed; });
  // This timer waits for the queued window's own modal run, which begins when the loop is spun
  // below.
  InModalRun([&] {
    // The question is about one action: 42 is on screen, and asking for 41 gives 0 although a
    // window is showing.
    EXPECT_EQ(GetWarningDialogBeShowing(42), 1);
    EXPECT_EQ(GetWarningDialogBeShowing(41), 0);
    Running().noButton().PerformClick();
  });
  RunLoop::Current().RunUntilIdle();
  // Comparing with a vector of one entry also rules out a second delivery.
  EXPECT_EQ(sink.answers, (std::vector<Answer>{{2, 42, 0xABCDu}}));
  EXPECT_EQ(closed, 0);  // only the first button posts that
  EXPECT_EQ(CurrentWarningWindow(), nullptr);
  // With nothing pending the style and the user data read -1, since 0 is a valid style, while the
  // action reads 0.
  EXPECT_EQ(GetCurrentWarningDialogStyle(), -1);
  EXPECT_EQ(GetCurrentWarningUsersData(), -1);
  EXPECT_EQ(GetCurrentWarningDialogAction(), 0);

  // A delegate takes the answer instead of the virtual call.
  RecordingDelegate delegate;
  sink.m_delegate = &delegate;
  ShowWarningWindow4(0, "Left the meeting", nullptr, nullptr, 9, 3, &sink);
  InModalRun([&] { Running().yesButton().PerformClick(); });
  RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(delegate.answers, (std::vector<Answer>{{1, 9, 3}}));
  // Still the single answer from before: the delegate replaced the virtual call and was not merely
  // added to it.
  EXPECT_EQ(sink.answers.size(), 1u);
  // This time the first button was pressed, so the closed notification was posted once.
  EXPECT_EQ(closed, 1);
}

TEST_F(WarningWindowTest, CloseBeforeTheQueuedRunCancelsTheShow) {
  RecordingSink sink;
  ShowWarningWindow(0, "Gone", nullptr, nullptr, 5, 0, &sink);
  CloseWarningWindow(4);  // another action: only the level
  // NeedShow is what the queued run depends on. A close for a different action leaves it set, so
  // the window would still come up.
  EXPECT_TRUE(CurrentWarningWindow()->NeedShow());
  EXPECT_EQ(CurrentWarningWindow()->level(), 99);
  // The matching action withdraws the request before the loop has had a chance to run it.
  CloseWarningWindow(5);
  bool modal = false;
  InModalRun([&] { modal = true; });
  RunLoop::Current().RunUntilIdle();
  EXPECT_FALSE(modal);
  EXPECT_TRUE(sink.answers.empty());
  EXPECT_EQ(CurrentWarningWindow(), nullptr);
}

TEST_F(WarningWindowTest, CloseOfTheRunningWindowPostsNothing) {
  RecordingSink sink;
  ShowWarningWindow(0, "Gone", nullptr, nullptr, 5, 0, &sink);
  // Closing from within the run ends it without a choice, so the sink hears nothing and the window
  // stops being the current one.
  InModalRun([] { CloseWarningWindow(5); });
  RunLoop::Current().RunUntilIdle();
  EXPECT_TRUE(sink.answers.empty());
  EXPECT_EQ(CurrentWarningWindow(), nullptr);
}

TEST_F(WarningWindowTest, AShowWhileRunningReconfiguresTheWindow) {
  RecordingSink sink;
  ShowWarningWindow(0, "First", nullptr, "One", 1, 10, &sink);
  InModalRun([&] {
    CUWarningPanelBase* running = &Running();
    // A show made while the queued window is running takes that window over. No second run is
    // nested, which is why the depth stays at 1.
    ShowWarningWindow(5, "Second", "more", "Two", 2, 20, &sink);
    EXPECT_EQ(CurrentWarningWindow(), running);
    EXPECT_EQ(platform::ui::ModalRun::Depth(), 1);
    EXPECT_EQ(running->title(), "Two");
    EXPECT_EQ(running->warningText1().StringValue(), "Second");
    EXPECT_EQ(GetCurrentWarningDialogStyle(), 5);
    // The press comes from a further timer, after this callback has returned to the same modal
    // run.
    InModalRun([] { Running().cancelButton().PerformClick(); });
  });
  RunLoop::Current().RunUntilIdle();
  // The answer carries the second request's action and data (2, 20). The first request, with 1 and
  // 10, gets no answer of its own.
  EXPECT_EQ(sink.answers, (std::vector<Answer>{{3, 2, 20}}));
  // Checks that the second show did not leave a queued run behind, which would open the window
  // again after its answer.
  bool second_run = false;
  InModalRun([&] { second_run = true; });
  RunLoop::Current().RunUntilIdle();
  EXPECT_FALSE(second_run);
}

TEST_F(WarningWindowTest, AShowDuringAPendingModalAlertLeavesItsAnswer) {
  RecordingSink sink;
  // Starting at -1 tells "the inner timer did not run" apart from 0, "the queued window was not
  // visible".
  int async_shown_during = -1;
  RunLoop::Current().PostTask([&] {
    // This show is made inside the alert's modal run. Its own run is queued for the default mode,
    // so it cannot start on top of the alert and take the press meant for it.
    ShowWarningWindow(0, "Later", nullptr, nullptr, 8, 0, &sink);
    // The queued run waits: pressing the alert's button answers it.
    InModalRun([&] {
      async_shown_during = CurrentWarningWindow()->IsVisible();
      Running().noButton().PerformClick();
    });
  });
  // The answer is the alert's own second button, untouched by the show made meanwhile.
  EXPECT_EQ(ShowWarningWindow2(1, "Now", nullptr, nullptr), 2);
  EXPECT_EQ(async_shown_during, 0);
  // Back in the default mode the queued window runs.
  InModalRun([] { Running().yesButton().PerformClick(); });
  RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.answers, (std::vector<Answer>{{1, 8, 0}}));
}

TEST_F(WarningWindowTest, SinkNamesCarryTheWholeAddress) {
  EXPECT_EQ(CWarningEventSink::NameFor("warningnotification", 0x12345678u), "warningnotification12345678");
  // Addresses above 32 bits cannot be formed where pointers are narrower.
  if (sizeof(uintptr_t) < 8) GTEST_SKIP();
  // The two values share the low half 0x00001000 and differ above it. A name built from the low
  // half alone would be the same for both, and each sink would hear the other's answers.
  const uintptr_t a = uintptr_t(0x5a0000001000), b = uintptr_t(0x5b0000001000);
  EXPECT_NE(CWarningEventSink::NameFor("warningnotification", a),
            CWarningEventSink::NameFor("warningnotification", b));
  // Two sinks whose addresses agree in the low 32 bits.
  void* pa = mmap(reinterpret_cast<void*>(a), 4096, PROT_READ | PROT_WRITE,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  void* pb = mmap(reinterpret_cast<void*>(b), 4096, PROT_READ | PROT_WRITE,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  // MAP_FIXED_NOREPLACE fails if the range is taken, and kernels that do not know the flag treat
  // the address as a hint and may map elsewhere. Hence the comparison with the exact address, not
  // just with MAP_FAILED.
  if (pa != reinterpret_cast<void*>(a) || pb != reinterpret_cast<void*>(b)) {
    if (pa != MAP_FAILED) munmap(pa, 4096);
    if (pb != MAP_FAILED) munmap(pb, 4096);
    GTEST_SKIP() << "addresses not free";
  }
  auto* sa = new (pa) RecordingSink();
  auto* sb = new (pb) RecordingSink();
  EXPECT_EQ(uint32_t(uintptr_t(sa)), uint32_t(uintptr_t(sb)));
  ShowWarningWindow(0, "For a", nullptr, nullptr, 1, 0, sa);
  InModalRun([] { Running().yesButton().PerformClick(); });
  RunLoop::Current().RunUntilIdle();
  ShowWarningWindow(1, "For b", nullptr, nullptr, 2, 0, sb);
  InModalRun([] { Running().noButton().PerformClick(); });
  RunLoop::Current().RunUntilIdle();
  // One entry each shows that neither sink heard the answer meant for the other.
  EXPECT_EQ(sa->answers, (std::vector<Answer>{{1, 1, 0}}));
  EXPECT_EQ(sb->answers, (std::vector<Answer>{{2, 2, 0}}));
  // Objects made by placement new need explicit destructor calls, and these have to run while the
  // pages are still mapped.
  sa->~RecordingSink();
  sb->~RecordingSink();
  munmap(pa, 4096);
  munmap(pb, 4096);
}

TEST_F(WarningWindowTest, CallbackIgnoresIncompleteAnswers) {
  RecordingSink sink;
  platform::Notification n;
  n.name = sink.m_warningNotificationName;
  // The user data is missing here and has the wrong type in the next post; both must be dropped,
  // not delivered with a made-up value.
  n.values = {{"WARNINGCHOICEKEY", int64_t(1)}, {"WARNINGACTIONKEY", int64_t(2)}};
  widgetkit::LocalNotificationCenter().Post(n);
  n.values["WARNINGUSERDATAKEY"] = std::string("x");
  widgetkit::LocalNotificationCenter().Post(n);
  EXPECT_TRUE(sink.answers.empty());
  // With all three values present as integers the same notification gets through, so the two
  // before it were turned away for their contents.
  n.values["WARNINGUSERDATAKEY"] = int64_t(77);
  widgetkit::LocalNotificationCenter().Post(n);
  EXPECT_EQ(sink.answers, (std::vector<Answer>{{1, 2, 77}}));
  CWarningEventSink::MyCFNotificationCallback(nullptr, nullptr, n.name, nullptr, n.values);  // no observer
  CUWarningWindow w;
  w.PostNotification___(1, 2, 3, nullptr);  // no name: nothing
  EXPECT_EQ(sink.answers.size(), 1u);
}

TEST_F(WarningWindowTest, DictionaryShowsAndQueries) {
  const WarningButtons buttons = {{YESBUTTONKEY, "Go"}, {CANCELBUTTONKEY, "Stay"}};
  ShowWarningWindow5(&buttons, "Leave?", "The meeting goes on", nullptr, 3, 0, nullptr);
  CUWarningWindow* w = CurrentWarningWindow();
  EXPECT_EQ(GetCurrentWarningDialogStyle(), 0);
  // Both texts go into the first view as one styled string, so the second view stays hidden.
  EXPECT_EQ(w->styledText1().Utf8(), "Leave?\n\nThe meeting goes on");
  EXPECT_TRUE(w->styledText1().AttributesAt(0).bold);
  // "Leave?" and the two line breaks fill positions 0 to 7, so 8 is the first character of the
  // second text.
  EXPECT_EQ(w->styledText1().AttributesAt(8).size, 11);
  EXPECT_TRUE(w->warningText2().IsHidden());
  SetButtonWidthInWarningWindow(4, 120);  // other action: nothing
  EXPECT_EQ(w->yesButton().frame().width(), 90);
  SetButtonWidthInWarningWindow(3, 120);
  // The right edge holds at 439: 439 - 120 = 319.
  EXPECT_EQ(w->yesButton().frame(), Rect(319, 10, 120, 25));
  EXPECT_EQ(w->cancelButton().frame(), Rect(49, 10, 120, 25));  // hidden second is skipped
  // The action comes first, then the button's number.
  SetDefaultButtonInWarningWindow(3, 3);
  EXPECT_EQ(w->defaultButton(), &w->cancelButton());
  CleanWarningWindow();
  EXPECT_FALSE(w->IsVisible());
  EXPECT_EQ(CurrentWarningWindow(), w);  // hiding ends nothing
}

TEST_F(WarningWindowTest, ModelessWindowClosesItself) {
  CUWarningWindow* w = ShowWarningWindow3("Saved", nullptr, "Notes");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsVisible());
  EXPECT_EQ(w->yesButton().title(), "OK");
  // No modal run is involved, so the test presses the button directly without queuing anything on
  // the loop.
  EXPECT_EQ(w->ModalMode(), 0);
  int closed = 0;
  platform::ScopedObserver watch(platform::NotificationCenter::Default(), kCUWariningWindowClosedNotification,
                                 [&](const platform::Notification& n) {
                                   // The notification names the window it is about, so an observer
                                   // can tell several modeless windows apart.
                                   EXPECT_EQ(n.object, w);
                                   ++closed;
                                 });
  w->yesButton().PerformClick();
  EXPECT_FALSE(w->IsVisible());
  EXPECT_EQ(closed, 1);
  CloseWarningWindow3(w);  // closed already: harmless
  CloseWarningWindow3(nullptr);
}

}  // namespace
