// The progress window: a platform window whose content view uses
// bottom-left coordinates, and which notices when the user drags it by its
// title bar, so the window's expected frame can be published while the drag
// goes on. Screen coordinates here are y up from the main screen's bottom
// left. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "companion/plugwaitpane/fuzzy_window_events.h"
#include "platform/ui/window.h"

class GpcFuzzyWindow {
 public:
  enum class EventType { kLeftMouseDown, kLeftMouseDragged, kLeftMouseUp };
  enum class Place { kContent, kTitleBar, kCloseButton, kMiniaturizeButton, kZoomButton };
  struct Event {
    EventType type = EventType::kLeftMouseDown;
    Place place = Place::kContent;
    double screenX = 0, screenY = 0;  // y up
  };

  explicit GpcFuzzyWindow(platform::gfx::Size size);
  ~GpcFuzzyWindow();

  platform::ui::Window& window() { return *window_; }
  // The window's frame, y up.
  FuzzyWindowRect frame() const;
  void setFrame(const FuzzyWindowRect& frame);
  // The drag rules, after the platform has handled the event.
  void sendEvent(const Event& e);
  bool isWillMoveOrMoving() const { return isWillMoveOrMoving_; }
  // Where a drag puts the window (the controller's position report).
  std::function<void(const FuzzyWindowRect&)> postWindowPosRectNotification;

 private:
  std::unique_ptr<platform::ui::Window> window_;
  bool isWillMoveOrMoving_ = false;
  double deltaX = 0, deltaY = 0;
};
