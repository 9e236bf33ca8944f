/*
 * Turns mouse input on a tool-box panel's frame into calls on its owner and draws the parts of
 * that frame. A title bar finds its panel through its superview and forwards presses, drags and
 * button clicks to it. The drag bar and the resize grip instead hold a pointer set from outside.
 * They record a screen point on mouse down, turn later movement into a clamped size change, then
 * shift that point by what was applied. The logo view runs its own timer to alternate two images.
 * The two title bar classes build their child views in the constructor and re-place only the close
 * box and title on a resize.
 */
#include "widgetkit/cukyr_tb_title_bar.h"

#include <algorithm>
#include <chrono>

#include "platform/gfx/font.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/window.h"
#include "widgetkit/cui_tab_view.h"
#include "widgetkit/cukyr_tb_float_window.h"
#include "widgetkit/cukyr_tb_item_container.h"
#include "widgetkit/tnd_ns_menu.h"
#include "widgetkit/tnd_opengl_notification.h"

namespace widgetkit {

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::ViewImage;

namespace {

// Cuts toward zero, so 2.7 gives 2 and -2.7 gives -2. The value must fit in 32 bits, since the
// cast is undefined beyond that.
int32_t Trunc(double v) { return int32_t(v); }

const Color kPlatformGrey{0.5, 0.5, 0.5, 1.0};

ViewImage::Ptr Art(const char* file_name) {
  std::string name = file_name;
  // The image is looked up without its extension: "toolbox_minimize.png" becomes
  // "toolbox_minimize". The length test leaves a bare ".png" as it is.
  if (name.size() > 4 && name.ends_with(".png")) name.resize(name.size() - 4);
  return HostImage(name);
}

// A stretched image in a view whichever way up it is.
void DrawStretched(const ViewImage::Ptr& image, platform::gfx::Context& ctx, const Rect& r, bool flipped) {
  if (!image) return;
  ctx.Save();
  // Mirrors about the middle of r, so the image stays within r. With r.y 4 and height 10, y maps
  // to 18 - y: 4 goes to 14 and 14 to 4. The Save and Restore pair keeps this from affecting later
  // drawing.
  if (flipped) {
    ctx.Translate(0, r.y() * 2 + r.height());
    ctx.Scale(1, -1);
  }
  image->Draw(ctx, r, Rect(), ViewImage::Operation::kSourceOver, 1.0);
  ctx.Restore();
}

}  // namespace

Point EventScreenPoint(const platform::ui::View& view, const platform::ui::MouseEvent& e) {
  if (platform::ui::Window* w = view.window()) return ScreenPointFromWindow(*w, e.location);
  // Without a window there is nothing to convert the event's location against, so the pointer's
  // present position stands in for it.
  return CurrentMouseLocation();
}

// Title menu.

void TBTitleMenu::OnMouseDown(const platform::ui::MouseEvent& e, platform::ui::View* view, bool right) const {
  // The click count test keeps the second press of a double click from popping the menu up again.
  if (!menu_ || e.click_count > 1) return;
  if (!right && !(e.modifiers & platform::ui::kControl)) return;
  TNDNSMenu::popUpContextMenu_withEvent_forView(menu_, e, view);
}

// Needed because the menu could otherwise go on tracking for a view that is no longer on screen.
// Call it after the window pointer has changed, as the title controls do from WindowChanged.
void TBTitleMenu::OnWindowChanged(const platform::ui::View* view) const {
  if (!view->window() && menu_) CloseContextMenu(menu_);
}

// Title bar.

ToolsBoxItemBase* TBTitleBarBase::Item() const { return dynamic_cast<ToolsBoxItemBase*>(superview()); }

// The panel is looked up again on each event rather than cached, so moving the bar to another
// superview needs no update here. If the superview is not a panel the event is still consumed.
bool TBTitleBarBase::MouseDown(const platform::ui::MouseEvent& e) {
  if (ToolsBoxItemBase* item = Item()) item->MouseDownOnTitleBar(e);
  return true;
}

bool TBTitleBarBase::MouseDragged(const platform::ui::MouseEvent& e) {
  if (ToolsBoxItemBase* item = Item()) item->MouseDraggedOnTitleBar(e);
  return true;
}

bool TBTitleBarBase::MouseUp(const platform::ui::MouseEvent& e) {
  if (ToolsBoxItemBase* item = Item()) item->MouseUpOnTitleBar(e);
  return true;
}

// A pure move keeps the children's places, as they are relative to this view. Only a new size
// calls for a layout.
void TBTitleBarBase::FrameChanged(const Rect& old_frame) {
  if (old_frame.size != frame().size) resizeSubViews();
}

void TBTitleBarBase::OnClickDiscloseButton() {
  ToolsBoxItemBase* item = Item();
  // Done before the panel is told, while the content is still as it was before the collapse or
  // expansion. Classic panels and bars without a window skip it.
  if (item && !item->design().classic && window()) CheckNeedPostOpenGLRecoverBackground(&window()->content_view());
  // The state is read when the action runs, and the panel receives it as 1 or 0.
  if (item) item->OnClickDiscloseButton(disclosure().state() ? 1 : 0);
}

void TBTitleBarBase::OnClickCloseButton() {
  if (ToolsBoxItemBase* item = Item()) item->OnClickCloseButton();
}

// Close box.

void TBCloseBoxBase::drawImageAtCenter(const ViewImage& image, const Rect& rect, platform::gfx::Context& ctx) const {
  const Size s = image.size();
  if (rect.width() >= s.width && rect.height() >= s.height) {
    // The spare space is cut to a whole number before halving, so an odd remainder gives a
    // half-point offset: a 9-point image in a 16-point box starts at 3.5.
    const Rect at(Trunc(rect.width() - s.width) * 0.5, Trunc(rect.height() - s.height) * 0.5, s.width, s.height);
    image.Draw(ctx, at, Rect(), ViewImage::Operation::kSourceOver, 1.0);
  } else {
    image.Draw(ctx, rect, Rect(), ViewImage::Operation::kSourceOver, 1.0);
  }
}

void TBCloseBoxBase::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Rect b = bounds();
  const double w = b.width(), h = b.height();
  // The pressed look takes priority over hover: it uses the normal image even when the pointer is
  // inside.
  if (IsHighlighted()) {
    if (image_) drawImageAtCenter(*image_, b, ctx);
    ctx.SetLineWidth(2);
    ctx.SetStrokeColor(Color{0.390625, 0.390625, 0.390625, 0.8});
    ctx.BeginPath();
    ctx.MoveTo({w, 0});
    ctx.LineTo({0, 0});
    ctx.LineTo({0, h});
    ctx.StrokePath();
    ctx.SetStrokeColor(Color{0.9765625, 0.9765625, 0.9765625, 0.8});
    ctx.BeginPath();
    ctx.MoveTo({w, 0});
    ctx.LineTo({w, h});
    ctx.LineTo({0, h});
    ctx.StrokePath();
    return;
  }
  // Hover shows the alternate image only if one was set, otherwise the normal one stays. The
  // reference avoids copying the pointer.
  const ViewImage::Ptr& shown = entered() && alternate_ ? alternate_ : image_;
  if (shown) drawImageAtCenter(*shown, b, ctx);
}

// Drag bar.

void TBDragBarBase::Draw(platform::gfx::Context& ctx, const Rect&) {
  ctx.SetFillColor(Color{0.390625, 0.390625, 0.390625, 1.0});
  ctx.FillRect(bounds());
}

// Drops the old area before adding a new one, so the bar holds at most one. An id of 0 means none,
// which is also the state left when there is no window.
void TBDragBarBase::resetCursorRects() {
  if (cursor_area_) RemoveTrackingArea(cursor_area_);
  cursor_area_ = 0;
  if (!window()) return;
  cursor_rect_ = bounds();
  cursor_area_ = AddTrackingArea(cursor_rect_, 0,
                                 platform::ui::Cursor::kResizeUpDown);
}

// The area is released while the old window is still attached. WindowChanged then registers a
// fresh one if there is a new window.
void TBDragBarBase::WindowWillChange(platform::ui::Window*) {
  if (window() && cursor_area_) {
    RemoveTrackingArea(cursor_area_);
    cursor_area_ = 0;
  }
}

void TBDragBarBase::WindowChanged() { resetCursorRects(); }

void TBDragBarBase::FrameChanged(const Rect& old_frame) {
  if (old_frame.size != frame().size && window()) resetCursorRects();
}

bool TBDragBarBase::MouseDown(const platform::ui::MouseEvent& e) {
  // Kept in screen coordinates because the bar itself can move as the panel resizes, which would
  // distort a distance measured in the view.
  start_ = EventScreenPoint(*this, e);
  return true;
}

bool TBDragBarBase::MouseDragged(const platform::ui::MouseEvent& e) {
  if (!item_) return true;
  const int32_t b = Trunc(item_->bounds().height());
  const int32_t min = item_->minSizeNeeded(), max = item_->maxSizeNeeded();
  // Equal limits mean a fixed height, so there is nothing to drag. This includes both being 0.
  if (min == max) return true;
  const Point l = EventScreenPoint(*this, e);
  // Screen y grows upward, so d is positive when the pointer has moved down.
  const int32_t d = Trunc(start_.y - l.y);
  int32_t change = 0;
  // With the bar on top, moving up makes the panel taller. At height 100 with max 105, a pull up
  // of 10 gives d = -10; 110 exceeds the limit, so change is 5. A limit of 0 is not applied.
  if (item_->IsDragBarOnTop()) {
    if (max != 0 && b - d > max)
      change = Trunc(max - b);
    else if (min != 0 && b - d < min)
      change = Trunc(min - b);
    else
      change = -d;
    if (change == 0) return true;
    const int32_t r = item_->AdjustHeight(change);
    // Moves the anchor by the amount AdjustHeight returned, not by the pointer's travel. In the
    // example above 5 points remain outstanding, so the pointer must come back that far before the
    // panel shrinks.
    start_.y += r;
  } else {
    // With the bar at the bottom the signs turn round: moving down by 10 gives d = 10 and a panel
    // 10 taller, and the anchor goes down by the returned amount.
    if (min != 0 && b + d < min)
      change = Trunc(min - b);
    else if (max != 0 && b + d > max)
      change = Trunc(max - b);
    else
      change = d;
    if (change == 0) return true;
    const int32_t r = item_->AdjustHeight(change);
    start_.y -= r;
  }
  return true;
}

// Resize grip.

void TBResizeButtonBase::Draw(platform::gfx::Context& ctx, const Rect&) {
  ctx.SetStrokeColor(Color{0.4921875, 0.4921875, 0.4921875, 1.0});
  ctx.SetLineWidth(1);
  const Point lines[3][2] = {{{0, 5}, {5, 0}}, {{0, 2}, {2, 0}}, {{3, 5}, {5, 3}}};
  for (const auto& l : lines) {
    ctx.BeginPath();
    ctx.MoveTo(l[0]);
    ctx.LineTo(l[1]);
    ctx.StrokePath();
  }
}

bool TBResizeButtonBase::MouseDown(const platform::ui::MouseEvent& e) {
  // A window that cannot be resized never sets started_, so the drags that follow are ignored.
  if (window_ && window_->bCanResize()) {
    started_ = true;
    start_ = EventScreenPoint(*this, e);
  }
  return true;
}

bool TBResizeButtonBase::MouseDragged(const platform::ui::MouseEvent& e) {
  if (!started_ || !window_) return true;
  const Rect f = window_->frame();
  // The origin is the bottom left corner, so the top edge has to be worked out first and the new y
  // derived from it.
  const double top = f.y() + f.height();
  const Size mn = window_->minSize(), mx = window_->maxSize();
  // Equal height limits stop the whole drag, width included.
  if (mn.height == mx.height) return true;
  // The grip moves with the window; the event is measured where it was.
  const Point l = EventScreenPoint(*this, e);
  int32_t dy = Trunc(start_.y - l.y);
  int32_t dx = Trunc(start_.x - l.x);
  // dy adds to the height, while dx is subtracted from the width, as leftward movement is
  // positive. At width 200 with minimum 180, a pull 30 to the left would give 170, so dx becomes
  // 20. A maximum of 0 is not applied.
  if (f.height() + dy < mn.height)
    dy = Trunc(mn.height - f.height());
  else if (mx.height != 0 && f.height() + dy > mx.height)
    dy = Trunc(mx.height - f.height());
  if (f.width() - dx < mn.width)
    dx = Trunc(f.width() - mn.width);
  else if (mx.width != 0 && f.width() - dx > mx.width)
    dx = Trunc(f.width() - mx.width);
  // With y 100, height 200 and dy 30, the top stays at 300: the new y is 70 and the height 230.
  window_->setFrame_display(Rect(f.x(), top - (f.height() + dy), f.width() - dx, f.height() + dy), true);
  // The anchor follows the clamped change only, so after overshooting a limit the window waits
  // until the pointer is back at the same spot on the grip.
  start_.x -= dx;
  start_.y -= dy;
  return true;
}

bool TBResizeButtonBase::MouseUp(const platform::ui::MouseEvent&) {
  started_ = false;
  return true;
}

}  // namespace widgetkit

// Title controls.

void CUKYRTBTextField::Draw(platform::gfx::Context& ctx, const platform::gfx::Rect&) {
  const platform::gfx::Rect b = bounds();
  widgetkit::DrawStretched(background_, ctx, b, IsFlipped());
  // Tested after the background is drawn, so an untitled bar still shows it.
  if (title_.empty()) return;
  const platform::gfx::Font font = platform::gfx::UserInterfaceFont(10);
  auto& m = platform::gfx::TextMeasurer::Current();
  const platform::gfx::FontMetrics fm = m.Metrics(font);
  // DrawText is given a baseline, hence the ascent on top of the centring offset. In a height of
  // 20 with line height 12 and ascent 10, the baseline is at 4 + 10 = 14.
  const double th = fm.line_height();
  // The view is flipped, so the line's top is at (H - th) / 2.
  ctx.DrawText(title_, {0, (b.height() - th) * 0.5 + fm.ascent}, font, widgetkit::kPlatformGrey);
}

bool CUKYRTBTextField::MouseDown(const platform::ui::MouseEvent& e) {
  menu_.OnMouseDown(e, this, e.button == platform::ui::MouseEvent::Button::kSecondary);
  return e.button == platform::ui::MouseEvent::Button::kSecondary ? true : false;
}

bool CUTBTextField::MouseDown(const platform::ui::MouseEvent& e) {
  // The field's own handling runs first and its result is dropped; the return value depends on the
  // button alone.
  TextField::MouseDown(e);
  menu_.OnMouseDown(e, this, e.button == platform::ui::MouseEvent::Button::kSecondary);
  return e.button == platform::ui::MouseEvent::Button::kSecondary ? true : false;
}

// Logo view.

void CUKYRTBImageView::SetImage_withAlertImage(platform::ui::ViewImage::Ptr normal,
                                               platform::ui::ViewImage::Ptr alert) {
  // A null argument keeps the image already held, so either one can be replaced alone. The normal
  // image is then shown at once, even during an alert.
  if (normal) normal_ = std::move(normal);
  if (alert) alert_image_ = std::move(alert);
  if (normal_) Show(normal_);
}

void CUKYRTBImageView::Show(platform::ui::ViewImage::Ptr image) {
  shown_ = std::move(image);
  SetNeedsDisplay();
}

void CUKYRTBImageView::SetAlertState(bool alert) {
  const bool was = alert_;
  // Must be set before StopFlash, which reads it to choose the image to settle on. Only the change
  // from off to on starts a flash; repeating the alert just shows the alert image.
  alert_ = alert;
  if (alert && !was)
    StartFlash(3);
  else if (alert)
    Show(alert_image_);
  else
    StopFlash();
}

void CUKYRTBImageView::StartFlash(int n) {
  if (!IsFlashing())
    timer_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(500),
                                   std::chrono::milliseconds(500), [this] { OnTimer(); });
  // Each flash takes two ticks of 500 ms, so three flashes set 6 ticks and last about 3 seconds. A
  // call during a flash keeps the running timer and only resets the count.
  flash_count_ = 2 * n;
}

void CUKYRTBImageView::OnTimer() {
  if (flash_count_ == 0) return;
  --flash_count_;
  ++ticks_;
  // Odd ticks show the normal image. Since the counter is shared and never reset between flashes,
  // a flash may begin with either image.
  Show(ticks_ % 2 ? normal_ : alert_image_);
  // The last tick hands over to StopFlash, so the image that remains follows the alert state and
  // not the tick's parity.
  if (flash_count_ == 0) StopFlash();
}

void CUKYRTBImageView::StopFlash() {
  timer_.Cancel();
  timer_ = {};
  Show(alert_ ? alert_image_ : normal_);
  flash_count_ = 0;
}

void CUKYRTBImageView::WindowChanged() {
  // Ends the ticking once the view is out of a window. Nothing restarts it on return; that takes a
  // new StartFlash.
  if (!window()) {
    timer_.Cancel();
    timer_ = {};
  }
}

void CUKYRTBImageView::Draw(platform::gfx::Context& ctx, const platform::gfx::Rect&) {
  if (shown_) shown_->Draw(ctx, bounds(), platform::gfx::Rect(), platform::ui::ViewImage::Operation::kSourceOver, 1.0);
}

// Title bars.

CUKYRTBTitleBar::CUKYRTBTitleBar(const platform::gfx::Rect& frame) : TBTitleBarBase(frame) {
  SetFlipped(false);
  const double w = frame.width(), h = frame.height();
  background_ = widgetkit::Art("toolbox_paneltitle_bg.png");
  minimize_ = widgetkit::Art("toolbox_minimize.png");
  minimize_entered_ = widgetkit::Art("toolbox_minimize_enter.png");
  // AddSubview takes ownership and the raw pointer is only a shortcut. These children must stay in
  // place for the bar's life, as the layout and accessors use the pointers unchecked. At height 20
  // the button sits at y 5.5.
  disclosure_ = static_cast<CUKYRDisclosureButton*>(
      AddSubview(std::make_unique<CUKYRDisclosureButton>(platform::gfx::Rect(5, (h - 9) * 0.5, 9, 9))));
  disclosure_->SetColor(widgetkit::kPlatformGrey);
  disclosure_->SetEnabled(true);
  disclosure_->SetState(true);
  disclosure_->action = [this](platform::ui::Control&) { OnClickDiscloseButton(); };
  disclosure_tip_ = widgetkit::ToolsBoxTip(KYRTOOLBOX_TIP_COLLAPSE_KEY);
  logo_ = static_cast<CUKYRTBImageView*>(
      AddSubview(std::make_unique<CUKYRTBImageView>(platform::gfx::Rect(20, std::max(0.0, (h - 16) * 0.5), 21, 16))));
  title_ = static_cast<CUKYRTBTextField*>(
      AddSubview(std::make_unique<CUKYRTBTextField>(platform::gfx::Rect(42, 0, w - 44, h))));
  title_->setBackgroundImage(background_);
  close_ = static_cast<CUKYRTBCloseBox*>(
      AddSubview(std::make_unique<CUKYRTBCloseBox>(platform::gfx::Rect(w - 20, 1, 16, 16))));
  close_->SetEnabled(true);
  close_->SetCloseImage(minimize_);
  close_->SetAlternateImage(minimize_entered_);
  close_->action = [this](platform::ui::Control&) { OnClickCloseButton(); };
  close_tip_ = widgetkit::ToolsBoxTip(KYRTOOLBOX_TIP_MINIMIZE_KEY);
}

void CUKYRTBTitleBar::resizeSubViews() {
  const double w = frame().width(), h = frame().height();
  // The close box never goes left of x 120: a width of 300 puts it at 280, a width of 100 at 120,
  // beyond the bar's right edge. The disclosure button and logo keep their places from
  // construction, so a new height does not centre them again.
  close_->SetFrame(platform::gfx::Rect(std::max(120, int32_t(w - 20)), 1, 16, 16));
  title_->SetFrame(platform::gfx::Rect(42, 0, w - 44, h));
}

void CUKYRTBTitleBar::Draw(platform::gfx::Context& ctx, const platform::gfx::Rect&) {
  widgetkit::DrawStretched(background_, ctx, bounds(), IsFlipped());
}

CUTBTitleBar::CUTBTitleBar(const platform::gfx::Rect& frame) : TBTitleBarBase(frame) {
  SetFlipped(false);
  const double w = frame.width();
  background_ = widgetkit::Art("toolbox_paneltitle_bg.png");
  minimize_ = widgetkit::Art("toolbox_minimize.png");
  minimize_entered_ = widgetkit::Art("toolbox_minimize_enter.png");
  // Unlike the other design, the vertical places here are fixed numbers that do not depend on the
  // bar's height.
  disclosure_ = static_cast<CUDisclosureButton*>(
      AddSubview(std::make_unique<CUDisclosureButton>(platform::gfx::Rect(5, 5, 9, 9))));
  disclosure_->SetColor(platform::gfx::Color::White());
  disclosure_->SetEnabled(true);
  disclosure_->SetState(true);
  disclosure_->action = [this](platform::ui::Control&) { OnClickDiscloseButton(); };
  disclosure_tip_ = widgetkit::ToolsBoxTip(TOOLBOX_TIP_COLLAPSE_KEY);
  logo_ = static_cast<platform::ui::ImageView*>(
      AddSubview(std::make_unique<platform::ui::ImageView>(platform::gfx::Rect(20, 2, 15, 15))));
  title_ = static_cast<CUTBTextField*>(
      AddSubview(std::make_unique<CUTBTextField>(platform::gfx::Rect(38, 4, w - 40, 12))));
  title_->SetBordered(false);
  title_->SetEditable(false);
  title_->SetEnabled(true);
  title_->SetTextColor(platform::gfx::Color::White());
  title_->SetFont(platform::gfx::UserInterfaceFont(10));
  close_ = static_cast<CUTBCloseBox*>(
      AddSubview(std::make_unique<CUTBCloseBox>(platform::gfx::Rect(w - 20, 1, 16, 16))));
  close_->SetEnabled(true);
  close_->SetCloseImage(minimize_);
  close_->SetAlternateImage(minimize_entered_);
  close_->action = [this](platform::ui::Control&) { OnClickCloseButton(); };
  close_tip_ = widgetkit::ToolsBoxTip(TOOLBOX_TIP_MINIMIZE_KEY);
}

void CUTBTitleBar::setLogoImage(platform::ui::ViewImage::Ptr image) {
  // Null clears the logo here, whereas CUKYRTBTitleBar keeps its previous one.
  if (image)
    logo_->SetImage(image->pixels());
  else
    logo_->SetImage(std::nullopt);
}

void CUTBTitleBar::resizeSubViews() {
  const double w = frame().width();
  // Same floor of 120 for the close box; the title keeps its height of 12 and only follows the
  // width.
  close_->SetFrame(platform::gfx::Rect(std::max(120, int32_t(w - 20)), 1, 16, 16));
  title_->SetFrame(platform::gfx::Rect(38, 4, w - 40, 12));
}
