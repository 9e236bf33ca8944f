/*
 * Checks modal runs, alerts and the font chooser, first with scripted answers on a manual clock,
 * then with real GTK dialogs. A modal call blocks its caller, so timers set up beforehand in
 * kModalPanel mode, or a scripted step, play the user's part from inside the run. Stop gives the
 * run its result, while Abort ends it with kModalAborted or, for the font chooser, no font. The
 * fixture resets the shared window system, loop and alert state around the scripted tests; the GTK
 * tests do this themselves and run in real time.
 */
#include "platform/ui/modal.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/font_chooser.h"
#include "platform/ui/window_system.h"

namespace platform::ui {
namespace {

using namespace std::chrono_literals;

// Each test starts offscreen with a new loop on a manual clock, so delays of seconds pass without
// real waiting and tick counts are exact.
class ModalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    // Must follow the loop's reset, so that the clock goes to the loop the test will use.
    RunLoop::Current().SetClock(&clock_);
    ResetAlertsForTesting();
  }
  void TearDown() override {
    ResetAlertsForTesting();
    // The loop holds the address of clock_, so it is reset before the fixture and its clock are
    // destroyed.
    RunLoop::ResetForTesting();
  }
  ManualClock clock_;
};

TEST_F(ModalTest, RunEndsWithTheStopCodeOrAbortedAndCommonTimersKeepFiring) {
  RunLoop& loop = RunLoop::Current();
  int ticks = 0;
  // A kCommon timer also fires during a modal run: 1000 ms / 100 ms gives 10 ticks, with the one
  // due at the moment of the stop included.
  ScopedTimer t(loop, 100ms, 100ms, [&] { ++ticks; }, RunLoopMode::kCommon);
  ScopedTimer stop(loop, 1s, 0ms, [] { ModalRun::Stop(7); }, RunLoopMode::kModalPanel);
  EXPECT_EQ(ModalRun::Run(), 7);
  EXPECT_EQ(ticks, 10);
  ScopedTimer abort(loop, 1s, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
  EXPECT_EQ(ModalRun::Run(), kModalAborted);
  EXPECT_EQ(ModalRun::Depth(), 0);
  ModalRun::Stop(3);  // nothing running: ignored
  t.Cancel();
}

TEST_F(ModalTest, NestedRunsEndInnermostFirst) {
  RunLoop& loop = RunLoop::Current();
  int inner = 0;
  // Fires inside the outer run and starts a second run from its callback. The inner timer stops
  // that one with 2; only then does Stop(1) reach the outer run, which has become the innermost.
  ScopedTimer outer(loop, 10ms, 0ms, [&] {
    ScopedTimer s(loop, 10ms, 0ms, [] {
      EXPECT_EQ(ModalRun::Depth(), 2);
      ModalRun::Stop(2);
    }, RunLoopMode::kModalPanel);
    inner = ModalRun::Run();
    ModalRun::Stop(1);
  }, RunLoopMode::kModalPanel);
  EXPECT_EQ(ModalRun::Run(), 1);
  EXPECT_EQ(inner, 2);
}

TEST_F(ModalTest, AlertsAnswerTheScriptAndRecordWhatTheyShowed) {
  struct Case {
    std::vector<std::string> buttons;
    // The step holds the answer as button and check state, then the delay before it is given, then
    // a function to call during the run.
    ScriptedAlertStep step;
    int button;
    bool checked;
  };
  const Case cases[] = {
      {{"OK"}, {{1, false}, 0ms, {}}, 1, false},
      {{"Yes", "No", "Cancel"}, {{3, false}, 2s, {}}, 3, false},
      {{"Yes", "No"}, {{1, true}, 0ms, {}}, 1, true},
      // Aborted from inside the run: the scripted answer is not given.
      {{"OK", "Cancel"}, {{2, true}, 1s, [] { ModalRun::Abort(); }}, kModalAborted, false},
  };
  for (const Case& c : cases) {
    // Reset for each case, so that exactly one shown alert is recorded when the size is checked.
    ResetAlertsForTesting();
    ScriptAlertForTesting(c.step);
    bool showing = false;
    // A kModalPanel timer waits for the modal run, so even at 0 ms it fires while the alert is up
    // and not before RunAlert.
    ScopedTimer probe(RunLoop::Current(), 0ms, 0ms, [&] { showing = IsAlertShowing(); },
                      RunLoopMode::kModalPanel);
    // The last value is the check box's starting state. In the aborted case the answer keeps this
    // false, although the script says true.
    AlertAnswer a = RunAlert({"Title", "Message", c.buttons, "Do not ask again", false});
    EXPECT_EQ(a.button, c.button);
    EXPECT_EQ(a.checked, c.checked);
    EXPECT_TRUE(showing);
    EXPECT_FALSE(IsAlertShowing());
    ASSERT_EQ(ShownAlertsForTesting().size(), 1u);
    EXPECT_EQ(ShownAlertsForTesting()[0].buttons, c.buttons);
    EXPECT_EQ(ShownAlertsForTesting()[0].title, "Title");
  }
}

TEST_F(ModalTest, AnAlertWithoutButtonsGetsOkAndNoScriptAnswersTheFirst) {
  // An empty button list is shown and recorded as one "OK". Buttons are numbered from 1, so the
  // unscripted answer is 1.
  EXPECT_EQ(RunAlert({"T", "M", {}, "", false}).button, 1);
  EXPECT_EQ(ShownAlertsForTesting().back().buttons, std::vector<std::string>{"OK"});
}


TEST_F(ModalTest, AnAbortEndsTheFontChooserWithoutAChoice) {
  gfx::Font chosen;
  chosen.family = "Liberation Serif";
  FontChooser::ScriptAnswerForTesting(chosen, 1s);
  // The abort at 100 ms comes before the scripted answer at 1 s, so the chosen font must not be
  // returned.
  ScopedTimer abort(RunLoop::Current(), 100ms, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
  EXPECT_EQ(FontChooser::Run(gfx::Font{}), std::nullopt);
  EXPECT_FALSE(FontChooser::IsRunning());
  EXPECT_EQ(ModalRun::Depth(), 0);
}

// Finds a message dialog that is visible, since GTK also lists hidden toplevels. With several, the
// last in the list wins. The pointer is borrowed, and null means none is up.
GtkDialog* ShownDialog() {
  GtkDialog* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_DIALOG(l->data);
  g_list_free(all);
  return found;
}

// The GTK message dialog: a pressed button ends the run with its number,
// an abort from outside takes the dialog down.
TEST(GtkBackendTest, AlertDialogAnswersItsButtonAndGoesAwayWhenAborted) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  ResetAlertsForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  RunLoop& loop = RunLoop::Current();
  bool seen = false;
  // RunAlert blocks, so the press comes from a timer that tries every 50 ms until the dialog is
  // visible. The response is the button's number: 2 is "No".
  ScopedTimer press(loop, 50ms, 50ms, [&] {
    if (GtkDialog* d = ShownDialog()) {
      seen = true;
      gtk_dialog_response(d, 2);
    }
  }, RunLoopMode::kModalPanel);
  // Ends the run if no press ever gets through, so that the test fails on the button instead of
  // hanging.
  ScopedTimer limit(loop, 60s, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
  AlertAnswer a = RunAlert({"Title", "Replace it?", {"Yes", "No", "Cancel"}, "Do not ask again", true});
  EXPECT_TRUE(seen);
  EXPECT_EQ(a.button, 2);
  // Nobody touches the check box, so the answer carries the true it started with.
  EXPECT_TRUE(a.checked);
  // Left running, this timer would answer the next alert at 50 ms, before the abort due at 100 ms.
  press.Cancel();
  limit.Cancel();

  ScopedTimer abort(loop, 100ms, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
  EXPECT_EQ(RunAlert({"Title", "Busy", {"OK"}, "", false}).button, kModalAborted);
  EXPECT_EQ(ShownDialog(), nullptr);
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

// GTK's and GLib's warnings and criticals while it lives, counted.
class ToolkitComplaints {
 public:
  ToolkitComplaints() {
    // GLib sets handlers per log domain. The ids are stored in the order of kDomains, and the
    // destructor pairs them up again by index.
    for (const char* domain : kDomains)
      ids_.push_back(
          g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), &Count, this));
  }
  ~ToolkitComplaints() {
    for (size_t i = 0; i < ids_.size(); ++i) g_log_remove_handler(kDomains[i], ids_[i]);
  }
  // GLib holds this object's address and the ids are removed once, so a copy would remove the same
  // handlers a second time.
  ToolkitComplaints(const ToolkitComplaints&) = delete;
  ToolkitComplaints& operator=(const ToolkitComplaints&) = delete;
  std::vector<std::string> said;

 private:
  static constexpr const char* kDomains[] = {"Gtk", "Gdk", "GLib", "GLib-GObject"};
  // Static because GLib calls a plain function; the object comes back through the user data
  // pointer.
  static void Count(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
    static_cast<ToolkitComplaints*>(self)->said.push_back(std::string(domain) + ": " + message);
  }
  std::vector<guint> ids_;
};

// Escape on a dialog, as its key binding does it (the window manager's
// close sends the same delete event): the alert ends aborted with its
// check box as it was, the font chooser without a choice, each dialog goes
// and the toolkit says nothing on the way.
TEST(GtkBackendTest, EscapeEndsTheAlertAndTheFontChooserWithoutAWordFromTheToolkit) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  ResetAlertsForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  RunLoop& loop = RunLoop::Current();
  const auto shown = [](bool (*is)(gpointer)) {
    GtkWindow* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
      if (is(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_WINDOW(l->data);
    g_list_free(all);
    return found;
  };
  // The plus turns the lambda into the plain function pointer that shown and escaping take.
  const auto isAlert = +[](gpointer w) -> bool { return GTK_IS_MESSAGE_DIALOG(w); };
  const auto isChooser = +[](gpointer w) -> bool { return GTK_IS_FONT_CHOOSER_DIALOG(w); };
  // Runs run() while the first dialog of its kind shown gets the Escape
  // binding's close; whether one did.
  const auto escaping = [&](bool (*is)(gpointer), const std::function<void()>& run) {
    bool escaped = false;
    // Both timers are local to this call and end with it, so neither can reach into the next
    // dialog's run.
    ScopedTimer escape(
        loop, 50ms, 50ms,
        [&] {
          // The flag keeps a later tick from sending a second close to a dialog that is still
          // visible.
          if (GtkWindow* d = shown(is); d && !escaped) {
            escaped = true;
            g_signal_emit_by_name(d, "close");
          }
        },
        RunLoopMode::kModalPanel);
    ScopedTimer limit(
        loop, 60s, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
    run();
    return escaped;
  };
  // Created after UseGtk, so complaints from starting the toolkit are not counted.
  ToolkitComplaints complaints;
  // Both starting states are tried, so a fixed value for the check box could not pass.
  for (const bool checked : {true, false}) {
    AlertAnswer a;
    EXPECT_TRUE(escaping(isAlert, [&] {
      a = RunAlert({"Title", "Replace it?", {"Yes", "No"}, "Do not ask again", checked});
    }));
    EXPECT_EQ(a.button, kModalAborted);
    EXPECT_EQ(a.checked, checked);
    EXPECT_EQ(shown(isAlert), nullptr);
  }
  // Starts with a font in it, so that the nullopt below can only come from Run.
  std::optional<gfx::Font> chosen = gfx::Font{};
  EXPECT_TRUE(escaping(isChooser, [&] { chosen = FontChooser::Run(gfx::Font{}); }));
  EXPECT_EQ(chosen, std::nullopt);
  EXPECT_EQ(shown(isChooser), nullptr);
  // What GTK does once the dialogs are gone, on the loop's next turns.
  ScopedTimer settle(loop, 300ms, 0ms, [&] { loop.Stop(); });
  loop.Run();
  // The streamed part is evaluated only on failure, when the list has at least one entry for
  // front().
  EXPECT_TRUE(complaints.said.empty()) << complaints.said.front();
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

}  // namespace
}  // namespace platform::ui

namespace platform::ui {
namespace {

TEST_F(ModalTest, AlertWindowsAreRecordedAndAnsweredThroughTheirButtons) {
  RunLoop& loop = RunLoop::Current();
  std::vector<int> pressed;
  // The window's own callback ends the run. It stops with ten times the button, so the result
  // shows that RunAlertWindow returns the Stop code and not the button number.
  auto press = [&](int button) {
    pressed.push_back(button);
    ModalRun::Stop(button * 10);
  };
  AlertSpec spec;
  spec.title = "Title";
  spec.message = "Message";
  spec.buttons = {"Yes", "No"};
  // Unscripted: the first button at once.
  EXPECT_EQ(RunAlertWindow(spec, press), 10);
  // Scripted: during first, then the step's button.
  bool up = false;
  ScriptAlertForTesting({{2, false}, 50ms, [&] { up = IsAlertShowing(); }});
  EXPECT_EQ(RunAlertWindow(spec, press), 20);
  EXPECT_TRUE(up);
  EXPECT_EQ(pressed, (std::vector<int>{1, 2}));
  ASSERT_EQ(ShownAlertsForTesting().size(), 2u);
  EXPECT_EQ(ShownAlertsForTesting()[1].buttons, (std::vector<std::string>{"Yes", "No"}));
  // Told to wait: only the window's own buttons end the run.
  SetUnscriptedAlertWindowsWaitForTesting(true);
  // With nobody pressing, only this abort ends the run, after 1 s on the manual clock. The press
  // callback is not called, so pressed keeps its two entries.
  ScopedTimer abort(loop, 1s, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
  EXPECT_EQ(RunAlertWindow(spec, press), kModalAborted);
  EXPECT_EQ(pressed.size(), 2u);
  EXPECT_FALSE(IsAlertShowing());
}

}  // namespace
}  // namespace platform::ui
