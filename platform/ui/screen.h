// The screen windows go on: its frame (top-left screen coordinates) and
// notices when the screens change. With GTK the frame is the primary
// monitor's and a change of the monitors is reported as a mode change;
// offscreen the frame is a fixed 1280 x 1024 that tests may set, and tests
// report changes themselves. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gfx/rect.h"

namespace platform::ui {

class Screen {
 public:
  // What changed, as bits.
  enum Change : uint32_t {
    kModeChanged = 1u << 3,
    kAdded = 1u << 4,
    kRemoved = 1u << 5,
  };
  using ObserverId = uint64_t;

  static gfx::Rect MainFrame();
  // The part of the main screen windows may use (without panels and docks):
  // GTK's work area; offscreen the frame unless tests set one.
  static gfx::Rect MainVisibleFrame();

  // Screen coordinates y up from the main screen's bottom-left corner, the
  // way the system's window code places windows; the layer's own are y
  // down from the top left. The same flip both ways.
  static gfx::Point PointToYUp(gfx::Point p);
  static gfx::Point PointFromYUp(gfx::Point p) { return PointToYUp(p); }
  static gfx::Rect RectToYUp(const gfx::Rect& r);
  static gfx::Rect RectFromYUp(const gfx::Rect& r) { return RectToYUp(r); }

  // Where the pointer is (top-left screen coordinates), outside any event:
  // GTK's pointer device; offscreen where the last dispatched mouse event
  // put it, or where a test placed it.
  static gfx::Point PointerLocation();
  static void SetPointerLocation(gfx::Point p);
  // Called with the change bits; 0 for an empty callback.
  static ObserverId AddChangeObserver(std::function<void(uint32_t changes)> fn);
  static void RemoveChangeObserver(ObserverId id);

  // Offscreen: the frame MainFrame answers (an empty one restores the
  // default), and a change told to every observer.
  static void SetFrameForTesting(const gfx::Rect& frame);
  static void SetVisibleFrameForTesting(const gfx::Rect& frame);
  static void NotifyChangeForTesting(uint32_t changes);
};

}  // namespace platform::ui
