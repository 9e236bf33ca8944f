/*
 * Lays out a title and up to four buttons along a bar and moves the window when the bar is
 * dragged. The bar owns its buttons throughout, while the style mask decides which are in its
 * subview list: setRvStyleMask stores the mask, updateUI adds or removes buttons, and reLayout
 * places the result. A new title, frame or close button end also leads to reLayout, which goes by
 * the subview list and not by the mask.
 */
#include "widgetkit/popups/rovanta_shadow_window_title_bar.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "widgetkit/tnd_meeting_additions.h"
#include "widgetkit/tnd_rovanta_menu.h"

using platform::gfx::Rect;
using platform::ui::Screen;
using platform::ui::View;

namespace {

constexpr double kBarHeight = 30;

// A colour button sized to its picture, drawn from three pictures of the
// library with no rounding.
std::unique_ptr<RovantaColorButton> ImageButton(const std::string& normal, const std::string& hover,
                                                const std::string& pressed) {
  // The pictures go in before the size is read, because the button is sized from its default
  // picture. A missing or invalid picture gives a 0 x 0 button.
  auto b = std::make_unique<RovantaColorButton>(Rect(0, 0, 0, 0), "");
  b->rovantaCell().resetDefaultImageName(normal, 0, normal, 0, hover, 0, pressed, 0);
  b->rovantaCell().setRoundRadius(0);
  const auto& image = b->rovantaCell().defaultImage();
  b->SetFrameSize(image && image->IsValid() ? image->size() : platform::gfx::Size{});
  return b;
}

}  // namespace

void RovantaShadowTitleField::setText(const std::string& text) {
  text_ = text;
  SetNeedsDisplay();
}

void RovantaShadowTitleField::setAlignment(Alignment a) {
  alignment_ = a;
  SetNeedsDisplay();
}

platform::gfx::Size RovantaShadowTitleField::fittingSize() const {
  auto& m = platform::gfx::TextMeasurer::Current();
  const auto metrics = m.Metrics(font_);
  // Rounded up so that the field is never a fraction narrower than its text: 40.2 x 15.6 gives 41
  // x 16.
  return {std::ceil(m.Width(text_, font_)), std::ceil(metrics.ascent + metrics.descent)};
}

void RovantaShadowTitleField::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (text_.empty()) return;
  widgetkit::DrawLineInRect(ctx, *this, text_, bounds(), font_, TndMeetingAdditions::colorWithRGB_alpha(0x333333, 1),
                            alignment_ == Alignment::kCenter);
}

// All four buttons start in the bar although the mask is 0, and stay until updateUI first applies
// a mask. The title field must exist before reLayout, which uses it unchecked.
RovantaShadowWindowTitleBar::RovantaShadowWindowTitleBar(const Rect& frame) : View(frame) {
  SetFlipped(false);
  has_background_ = true;
  left_ = ImageButton("icon_arrow_default", "icon_arrow_hover", "icon_arrow_pressed");
  minimize_ = std::make_unique<CUDivsButton>(Rect(0, 0, 16, 16));
  maximize_ = std::make_unique<CUDivsButton>(Rect(0, 0, 16, 16));
  close_ = ImageButton("close_default", "close_hover", "close_pressed");
  close_->action = [this](platform::ui::Control&) { onClose(); };
  AddSubview(left_.get());
  AddSubview(minimize_.get());
  AddSubview(maximize_.get());
  AddSubview(close_.get());
  title_field_ = static_cast<RovantaShadowTitleField*>(AddSubview(std::make_unique<RovantaShadowTitleField>(Rect())));
  reLayout();
}

// Members are destroyed before the View base, whose subview list would still point to these
// buttons. One already taken out by the mask is skipped.
RovantaShadowWindowTitleBar::~RovantaShadowWindowTitleBar() {
  // The buttons leave the tree before they go.
  for (View* b : {static_cast<View*>(left_.get()), static_cast<View*>(minimize_.get()),
                  static_cast<View*>(maximize_.get()), static_cast<View*>(close_.get())})
    if (b->superview() == this) (void)b->RemoveFromSuperview();
}

void RovantaShadowWindowTitleBar::setTitle(const std::string& title) {
  title_ = title;
  title_field_->setText(title);
  reLayout();
}

void RovantaShadowWindowTitleBar::setRvStyleMask(int mask) {
  mask_ = mask;
  updateUI();
}

platform::ui::Control* RovantaShadowWindowTitleBar::standardButtonWithTag(int tag) const {
  switch (tag) {
    case 0: return left_.get();
    case 1: return minimize_.get();
    case 2: return maximize_.get();
    case 3: return close_.get();
    default: return nullptr;
  }
}

void RovantaShadowWindowTitleBar::setIcon(const std::string& name) {
  left_->rovantaCell().resetDefaultImageName(name, 0, name, 0, name, 0, name, 0);
  left_->rovantaCell().setRoundRadius(0);
}

void RovantaShadowWindowTitleBar::setTitleHasBackGround(bool on) {
  has_background_ = on;
  SetNeedsDisplay();
}

void RovantaShadowWindowTitleBar::setHasTitleLine(bool on) {
  has_title_line_ = on;
  SetNeedsDisplay();
}

void RovantaShadowWindowTitleBar::moveCloseButtonPosition(int where) {
  close_on_left_ = where == 0;
  // A hidden button stays in the subview list, so reLayout still counts its width.
  if (close_on_left_) left_->SetHidden(true);
  reLayout();
}

void RovantaShadowWindowTitleBar::hiddenLeftButton(bool hidden) { left_->SetHidden(hidden); }

void RovantaShadowWindowTitleBar::onClose() {
  if (close_window) close_window();
}

bool RovantaShadowWindowTitleBar::Shown(const View* button) const { return button->superview() == this; }

void RovantaShadowWindowTitleBar::Show(View* button, bool shown) {
  // Adds only a button without a parent and removes only this bar's own, so applying the same mask
  // twice changes nothing.
  if (shown && !button->superview()) AddSubview(button);
  else if (!shown && Shown(button)) (void)button->RemoveFromSuperview();
}

void RovantaShadowWindowTitleBar::updateUI() {
  Show(close_.get(), mask_ & kCloseButton);
  Show(left_.get(), mask_ & kLeftButton);
  Show(minimize_.get(), mask_ & kMinimizeButton);
  Show(maximize_.get(), mask_ & kMaximizeButton);
  reLayout();
}

void RovantaShadowWindowTitleBar::reLayout() {
  const Rect b = bounds();
  double right_space = 6, left_space = 6;
  if (Shown(close_.get())) {
    const platform::gfx::Size c = close_->frame().size;
    // In a 300 x 30 bar a 12 x 12 close button gets x = 300 - 6 - 12 + 1 = 283 and y = 9 + 1 = 10,
    // and reserves 18 points. The x is cut to a whole point.
    const double x = close_on_left_ ? 10 : std::trunc(b.width() - 6 - c.width + 1);
    close_->SetFrameOrigin({x, (b.height() - c.height) / 2 + 1});
    right_space = c.width + 6;
  }
  if (Shown(left_.get())) {
    const platform::gfx::Size l = left_->frame().size;
    left_->SetFrameOrigin({3, (b.height() - l.height) / 2 + 1});
    left_space = l.width + 6;
  }
  const platform::gfx::Size t = title_field_->fittingSize();
  // The wider reserve is taken off both ends to keep the title centred in the whole bar: 300 - 2 *
  // 18 leaves at most 264. A bar narrower than its reserves gives 0, not a negative width.
  const double w = std::max(0.0, std::min(b.width() - 2 * std::max(left_space, right_space), t.width));
  title_field_->SetFrame(Rect((b.width() - w) / 2, (b.height() - t.height) / 2, w, t.height));
}

void RovantaShadowWindowTitleBar::FrameChanged(const Rect&) { reLayout(); }

void RovantaShadowWindowTitleBar::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Rect b = bounds();
  if (has_background_) {
    ctx.SetFillColor(TndMeetingAdditions::colorWithRGB_alpha(0xF8F8F8, 1));
    ctx.FillRect(Rect(b.x(), b.y(), b.width(), b.height() - 2));
  }
  if (has_title_line_) {
    ctx.SetFillColor(TndMeetingAdditions::colorWithRGB_alpha(0xF2F2F2, 1));
    ctx.FillRect(Rect(b.x(), b.y(), b.width(), 1));
  }
}

bool RovantaShadowWindowTitleBar::MouseDown(const platform::ui::MouseEvent& e) {
  if (mask_ & kFollow) return false;
  drag_start_ = e.location;
  return true;
}

bool RovantaShadowWindowTitleBar::MouseDragged(const platform::ui::MouseEvent& e) {
  if (mask_ & kFollow) return false;
  platform::ui::Window* w = window();
  if (!w) return true;
  // y up on the screen, as the window is placed.
  const Rect f = Screen::RectToYUp(w->screen_frame());
  const Rect v = Screen::RectToYUp(Screen::MainVisibleFrame());
  // Locations are relative to the window, which moves along with the pointer, so drag_start_ stays
  // as it was at the press. From (50, 10) to (53, 14) the window goes 3 right and 4 down.
  double x = f.x() + (e.location.x - drag_start_.x);
  double y = f.y() - (e.location.y - drag_start_.y);  // window points run down
  // With the visible top at 1000 and a height of 300, y stops at 710. The other three edges are
  // not limited.
  if (y + f.height() - 10 > v.y() + v.height()) y = v.y() + v.height() - f.height() + 10;
  w->SetScreenFrame(Screen::RectFromYUp(Rect(x, y, f.width(), f.height())));
  return true;
}
