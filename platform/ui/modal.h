// Application-modal runs and alerts. A modal run spins the calling
// thread's run loop in the modal-panel mode (timers in the common mode keep
// firing) until Stop gives it a code or Abort ends it from outside; runs
// nest, and Stop/Abort end the innermost one. An alert shows a title, a
// message, one to three buttons and an optional check box, and answers the
// 1-based number of the pressed button (kModalAborted when aborted). With
// GTK it is a GTK message dialog; offscreen it answers from a script of
// steps run on loop time, each of which may call back into the program
// while the alert is up. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"

namespace platform::ui {

inline constexpr int kModalAborted = -1001;
inline constexpr int kModalStopped = -1000;

class ModalRun {
 public:
  // Runs until Stop or Abort; answers the code given to Stop, or
  // kModalAborted.
  static int Run();
  static void Stop(int code = kModalStopped);
  static void Abort();
  // How many runs are nested now.
  static int Depth();
};

struct AlertSpec {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;  // 1 to 3; the first is the default
  std::string checkBox;              // empty: none
  bool checked = false;              // initial state of the check box
};

struct AlertAnswer {
  int button = kModalAborted;
  bool checked = false;
};

// Shows the alert and runs modally until a button is pressed or the run
// is aborted. An alert without buttons gets "OK".
AlertAnswer RunAlert(const AlertSpec& spec);
// True while an alert is shown.
bool IsAlertShowing();
// The program's own alert window (built on the view tree) run modally:
// recorded and counted as an alert. Offscreen, a scripted step waiting for
// an alert runs its `during` after `after` and then presses its answer
// through press (the window's own button, which ends the run); with no
// step waiting it answers 1 at once, as an unscripted alert does, unless
// tests asked unscripted alert windows to wait for their own buttons.
// Answers the run's code.
int RunAlertWindow(const AlertSpec& spec, const std::function<void(int button)>& press);
// Shows the alert without waiting: the caller goes on at once and the
// alert goes away when any of its buttons is pressed. With GTK it is a
// dialog over the window the user works in, and modal to the program's
// windows (they take no input while it is up; the run loop runs on).
// Offscreen it is only recorded.
void ShowModelessAlert(const AlertSpec& spec);
// The same, and closed is told the button pressed (kModalAborted when the
// window manager closed it) once it has gone, from the run loop. Offscreen
// the next scripted step runs after its `after` and answers its button;
// with none it stays up.
void ShowModelessAlert(const AlertSpec& spec, std::function<void(int button)> closed);

// Offscreen scripting. The next alert runs `during` (if any) after `after`
// of loop time, then, if it is still up, answers `answer`.
struct ScriptedAlertStep {
  AlertAnswer answer{1, false};
  Duration after{0};
  std::function<void()> during;
};
void ScriptAlertForTesting(ScriptedAlertStep step);
// Alerts shown so far (offscreen and GTK), oldest first; cleared by
// ResetAlertsForTesting together with the script.
const std::vector<AlertSpec>& ShownAlertsForTesting();
void ResetAlertsForTesting();
// Offscreen: alert windows with no step waiting run until their buttons or
// Abort end them. Cleared by ResetAlertsForTesting.
void SetUnscriptedAlertWindowsWaitForTesting(bool wait);

}  // namespace platform::ui
