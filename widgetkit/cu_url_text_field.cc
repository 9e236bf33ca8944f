/*
 * Makes a text field act as a link, and draws a panel behind an inset label. Mouse events record
 * where the pointer was last seen, and a timer keeps testing that point, so the underline also
 * follows changes that bring no mouse event, such as the window becoming inactive. Both write the
 * same flag in link_, which drawing reads. A link opens on release, after a press noted by
 * MouseDown.
 */
#include "widgetkit/cu_url_text_field.h"

#include "platform/gfx/text_measurer.h"
#include "platform/ui/window.h"
#include "platform/ui/workspace.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Rect;

CUURLTextField::CUURLTextField(const Rect& frame) : TextField(frame) {
  SetEditable(false);
  SetBordered(false);
}

// May be called again to change the URL; the timer proxy is made once and kept.
void CUURLTextField::setHyperlinkWithTextField(const std::string& url) {
  linked_ = true;
  SetSelectable(true);
  link_ = hyperlinkFromString_withURL(link_, url);
  SetTextColor(link_.color);
  if (!proxy_)
    proxy_ = std::make_unique<TimerProxy>(0.1, this, [](void* t) { static_cast<CUURLTextField*>(t)->_onCheckMouseLocation(); });
}

// Besides returning the blue copy, this stores the URL that MouseUp opens. The underline is
// carried over unchanged.
platform::ui::TextAttributes CUURLTextField::hyperlinkFromString_withURL(const platform::ui::TextAttributes& attributes,
                                                                        const std::string& url) {
  platform::ui::TextAttributes copy = attributes;
  copy.color = platform::gfx::Color{0, 0, 1, 1};
  url_ = url;
  return copy;
}

void CUURLTextField::changeAttribute_value(bool platform::ui::TextAttributes::*attribute, bool value) {
  link_.*attribute = value;
  SetNeedsDisplay();
}

// The hit test starts at the window's content view, so another view lying over the field makes
// this false.
bool CUURLTextField::PointerOverMe() const {
  platform::ui::Window* w = window();
  if (!w || !pointer_) return false;
  return w->content_view().HitTest(*pointer_) == this;
}

void CUURLTextField::_onCheckMouseLocation() {
  platform::ui::Window* w = window();
  const bool wish = IsEnabled() && w && w->IsActive() && PointerOverMe();
  // Acts only on a change, so a timer tick with nothing new causes no redraw.
  if (wish != link_.underline) changeAttribute_value(&platform::ui::TextAttributes::underline, wish);
}

// The old tracking area goes before a new one is added; 0 stands for none. The stored point is
// dropped because it was in the former window's coordinates.
void CUURLTextField::WindowChanged() {
  if (area_) RemoveTrackingArea(area_);
  area_ = window() ? AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited |
                                                   platform::ui::TrackingArea::kMouseMoved)
                   : 0;
  pointer_.reset();
}

void CUURLTextField::MouseEntered(const platform::ui::MouseEvent& e) {
  // Stored even in an inactive window, so the timer can underline the text once the window becomes
  // active.
  pointer_ = e.location;
  if (window() && window()->IsActive() && !link_.underline)
    changeAttribute_value(&platform::ui::TextAttributes::underline, true);
}

void CUURLTextField::MouseMoved(const platform::ui::MouseEvent& e) { pointer_ = e.location; }

void CUURLTextField::MouseExited(const platform::ui::MouseEvent&) {
  // Without this reset the next timer tick could underline the text again from the old point.
  pointer_.reset();
  if (link_.underline) changeAttribute_value(&platform::ui::TextAttributes::underline, false);
}

std::optional<platform::ui::Cursor> CUURLTextField::CursorAt(platform::gfx::Point p) {
  return bounds().Contains(p) ? std::optional<platform::ui::Cursor>(platform::ui::Cursor::kPointingHand) : std::nullopt;
}

bool CUURLTextField::MouseDown(const platform::ui::MouseEvent&) {
  if (IsEnabled()) mouse_down_ = true;
  return true;  // no editing or selection by click
}

bool CUURLTextField::MouseUp(const platform::ui::MouseEvent&) {
  if (IsEnabled() && mouse_down_ && url_) {
    // Only web links leave the player (see platform::ui::OpenURL).
    (void)platform::ui::OpenURL(*url_);
    // Opening a link may bring another application forward, so the underline is tested again at
    // once.
    _onCheckMouseLocation();
  }
  // Cleared on every release, so one press opens the link at most once.
  mouse_down_ = false;
  return true;
}

// Until a URL is set, the base class draws the text. DrawText takes the baseline, hence the ascent
// added to the top: with y = 0 and an ascent of 11, the text sits on 11.
void CUURLTextField::DrawInterior(platform::gfx::Context& ctx, const Rect& frame) {
  if (!linked_) return TextField::DrawInterior(ctx, frame);
  const platform::gfx::FontMetrics m = platform::gfx::TextMeasurer::Current().Metrics(font());
  ctx.DrawText(StringValue(), {frame.x(), frame.y() + m.ascent}, font(),
               IsEnabled() ? link_.color : platform::gfx::Color{0.5, 0.5, 0.5, 1}, link_.underline);
}

CVelloranTextField::CVelloranTextField(const Rect& frame) : View(frame) {
  inner_ = static_cast<platform::ui::Label*>(AddSubview(std::make_unique<platform::ui::Label>(Rect())));
  // While the View constructor runs, this class's override cannot be reached, so the first layout
  // is done by hand.
  FrameChanged(frame);
}

// Insets the label by 8 at the sides and 10 above and below: a 200 by 60 frame gives it 184 by 40.
void CVelloranTextField::FrameChanged(const Rect&) {
  const double w = frame().width(), h = frame().height();
  if (inner_) inner_->SetFrame(Rect(8, 10, w - 16, h - 20));
}

// The fill comes first, as it would otherwise cover part of the border.
void CVelloranTextField::Draw(platform::gfx::Context& ctx, const Rect&) {
  ctx.SetFillColor(TndMeetingAdditions::colorWithRGB_alpha(0xFFFFFF, 0.9f));
  ctx.FillRect(bounds());
  ctx.SetStrokeColor(TndMeetingAdditions::colorWithRGB_alpha(0xD4D4D4, 0.9f));
  ctx.StrokeRect(bounds());
}
