// Scrollers that end their own mouse tracking when they are taken out of
// their window: moving one to another window while its knob or arrows are
// tracked posts a left-button release to the old window, which ends the
// running loop. TNDChangeScrollerClass swaps a scroll view's scrollers for
// such ones, keeping their look and position. Main thread only.
#pragma once

#include "platform/base/export.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/scroller.h"

class QVX_EXPORT CTNDScroller : public platform::ui::Scroller {
 public:
  using Scroller::Scroller;
  void SetIsHorizon(bool horizontal) { SetHorizontal(horizontal); }
  void TrackKnob(const platform::ui::MouseEvent& down) override;
  void TrackScrollButtons(const platform::ui::MouseEvent& down) override;
  // 1 while a knob or arrow tracking loop runs.
  int tracking() const { return tracking_; }

 protected:
  void WindowWillChange(platform::ui::Window* new_window) override;

 private:
  int tracking_ = 0;
};

QVX_EXPORT void TNDChangeScrollerClass(platform::ui::ScrollView* scroll_view);
