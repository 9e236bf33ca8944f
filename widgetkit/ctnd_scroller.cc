/*
 * Flags the time spent inside the base class's tracking calls, so that a window change arriving
 * during one of them can be told from an ordinary one and answered with a posted mouse release.
 * Knob and arrow tracking share the one flag. Separately, a scroll view's scrollers are swapped
 * for new ones built from the settings of the old.
 */
#include "widgetkit/ctnd_scroller.h"

#include <memory>

#include "platform/ui/window.h"

void CTNDScroller::TrackKnob(const platform::ui::MouseEvent& down) {
  tracking_ = 1;
  Scroller::TrackKnob(down);
  tracking_ = 0;
}

void CTNDScroller::TrackScrollButtons(const platform::ui::MouseEvent& down) {
  tracking_ = 1;
  Scroller::TrackScrollButtons(down);
  tracking_ = 0;
}

void CTNDScroller::WindowWillChange(platform::ui::Window* new_window) {
  Scroller::WindowWillChange(new_window);
  platform::ui::Window* current = window();
  if (new_window == current || !current || !tracking_) return;
  // Cleared before posting, so a second move during the same loop posts no second release.
  tracking_ = 0;
  // A plain left-button release at the window's origin ends the loop.
  platform::ui::MouseEvent up;
  up.type = platform::ui::MouseEvent::Type::kUp;
  up.location = {0, 0};
  up.button = platform::ui::MouseEvent::Button::kPrimary;
  up.click_count = 1;
  up.modifiers = 0;
  current->PostMouseEvent(up);
}

namespace {

std::unique_ptr<CTNDScroller> Replacement(const platform::ui::Scroller& old, bool horizontal) {
  auto s = std::make_unique<CTNDScroller>(old.frame());
  s->SetArrowsPosition(old.arrows_position());
  s->SetControlTint(old.control_tint());
  s->SetControlSize(old.control_size());
  s->SetValue(old.value());
  s->SetKnobProportion(old.knob_proportion());
  s->SetIsHorizon(horizontal);
  return s;
}

}  // namespace

void TNDChangeScrollerClass(platform::ui::ScrollView* scroll_view) {
  if (!scroll_view) return;
  // A missing scroller is not created. The old one's settings are all read before the setter puts
  // the new one in its place.
  if (platform::ui::Scroller* h = scroll_view->horizontal_scroller())
    scroll_view->SetHorizontalScroller(Replacement(*h, true));
  if (platform::ui::Scroller* v = scroll_view->vertical_scroller())
    scroll_view->SetVerticalScroller(Replacement(*v, false));
}
