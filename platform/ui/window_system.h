// Which window backend new windows get. Offscreen unless a caller asked for
// GTK with UseGtk() and a display exists; then GTK is initialised, the main
// run loop waits inside GLib's main context (so GTK's events and the loop's
// timers and sources all run), and the clipboard follows the desktop's.
#pragma once

#include <optional>
#include <string>

namespace platform::ui {

enum class WindowBackendKind { kOffscreen, kGtk };

class WindowSystem {
 public:
  static WindowBackendKind Current();
  // The display the environment names: the first of $DISPLAY and
  // $WAYLAND_DISPLAY that is set and not empty.
  struct NamedDisplay {
    const char* variable;  // "DISPLAY" or "WAYLAND_DISPLAY"
    std::string value;
  };
  static std::optional<NamedDisplay> EnvironmentDisplay();
  // True when $DISPLAY or $WAYLAND_DISPLAY names a display.
  static bool HasDisplay();
  // Main thread. True when GTK runs (now or already).
  static bool UseGtk();
  // Back to offscreen for new windows; the run loop's waiter and the
  // clipboard are restored. GTK itself stays initialised.
  static void ResetForTesting();
  // Whether what draws offscreen and needs a display (web pages) may start
  // a virtual display of the program's own when there is none: a headless
  // play of the player sets it; tests and tools that do not draw such
  // pages leave it off.
  static void SetPrivateDisplayAllowed(bool allowed);
  static bool PrivateDisplayAllowed();
};

}  // namespace platform::ui
