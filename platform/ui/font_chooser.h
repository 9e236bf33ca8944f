// A modal font chooser. Run() spins the calling thread's run loop in the
// modal-panel mode (so timers in the common mode keep firing) until the
// user picks a font or closes the chooser, or ModalRun::Abort ends it.
// With GTK it is GTK's font chooser dialog; offscreen it answers what a test scripted, after the
// scripted delay of loop time (closed at once when nothing is scripted).
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/gfx/font.h"

namespace platform::ui {

class FontChooser {
 public:
  // The chosen font, or none when closed without a choice.
  static std::optional<gfx::Font> Run(const gfx::Font& initial, const std::string& title = "");
  // Offscreen: the answer of the next run (none: closed), given after
  // `after` of loop time.
  static void ScriptAnswerForTesting(std::optional<gfx::Font> answer, Duration after = Duration(0));
  // True while a run is in progress.
  static bool IsRunning();
};

}  // namespace platform::ui
