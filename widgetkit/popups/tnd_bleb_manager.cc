/*
 * Builds, places and retires the panels that announce a meeting. The manager creates a controller,
 * which makes its window, view and fade; the manager then fills the view, reserves a free place on
 * the screen and shows the window. Clicks in the view go to the controller, which starts the fade
 * or passes the request to the manager's delegate. The end of the fade comes back through
 * animationDidEnd, which hides the window, cancels waiting timers and has the manager give up the
 * slot. Destruction waits for a later run-loop turn, because the call that ends a popup may still
 * be running inside it.
 */
#include "widgetkit/popups/tnd_bleb_manager.h"

#include <cstdio>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/current_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/styled_text.h"
#include "widgetkit/c_gradient.h"
#include "widgetkit/tnd_drawing.h"
#include "widgetkit/tnd_host_strings.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Color;
using platform::gfx::Rect;
using platform::ui::Screen;
using platform::ui::ViewImage;

namespace {

constexpr double kW = 300, kH = 90;

std::string Text(const std::string& key) { return widgetkit::HostLocalizedString(key, key, "Localizable"); }

// The key's text (a format from a string table) with its "%d" filled.
std::string WithNumber(const std::string& key, int n) {
  // Only the first "%d" is replaced and the text is not used as a printf format, so an entry
  // without it comes back unchanged. With n = 5, "In %d minutes" becomes "In 5 minutes".
  std::string format = Text(key);
  const size_t at = format.find("%d");
  if (at != std::string::npos) format.replace(at, 2, std::to_string(n));
  return format;
}

ViewImage::Ptr Picture(const std::string& name) { return widgetkit::LibraryViewImageNamed(name + ".png"); }

platform::gfx::Font TitleFont() {
  platform::gfx::Font f = platform::gfx::UserInterfaceFont(15);
  f.bold = true;
  return f;
}

// Frees on a later turn: the caller may be inside the freed one.
void FreeLater(std::unique_ptr<TndBlebWindowController> c) {
  if (!c) return;
  // Hidden and abandoned now, because the object itself lives on until the task goes and work
  // queued earlier could still reach it.
  c->window().Hide();
  if (c->contentView()) c->contentView()->Abandon();
  // The task has nothing to run: its capture keeps the controller alive, and the controller is
  // freed when the task is dropped. A shared_ptr lets the closure be copied, which a unique_ptr
  // would not.
  auto shared = std::shared_ptr<TndBlebWindowController>(std::move(c));
  platform::RunLoop::Current().PostTask([shared] {});
}

// A button that shows its picture.
class PictureButton : public platform::ui::Button {
 public:
  using Button::Button;
  ViewImage::Ptr picture;
  void Draw(platform::gfx::Context& ctx, const Rect&) override {
    if (!picture) return;
    picture->SetFlipped(IsFlipped());
    picture->Draw(ctx, bounds(), {}, ViewImage::Operation::kSourceOver, 1.0);
  }
};

}  // namespace

TndBlebMeetingStartView::TndBlebMeetingStartView(const Rect& frame) : View(frame) {
  auto close = std::make_unique<PictureButton>(Rect(6, 6, 16, 16));
  close->picture = Picture("btn_delete");
  close->action = [this](platform::ui::Control&) { onClose(); };
  close_ = static_cast<platform::ui::Button*>(AddSubview(std::move(close)));

  const std::string edit = Text("Edit Pop-up Reminder");
  auto link = std::make_unique<KYRNActionTextField>(Rect());
  link->SetFont(platform::gfx::UserInterfaceFont(11));
  link->SetStringValue(edit);
  const Color black = Color::Black();
  link->setActionRange_hasUnderLine_withColor({0, uint32_t(edit.size())}, true, &black);
  link->setDelegate(this);
  auto& m = platform::gfx::TextMeasurer::Current();
  const auto metrics = m.Metrics(link->font());
  const double tw = m.Width(edit, link->font()), th = metrics.ascent + metrics.descent;
  link->SetFrame(Rect(frame.width() - tw - 15, 6, tw + 10, th + 4));
  link->SetHidden(true);
  edit_ = static_cast<KYRNActionTextField*>(AddSubview(std::move(link)));

  auto title = std::make_unique<KYRNActionTextField>(Rect(20, 20, 400, 25));
  title->SetFont(TitleFont());
  title->setShowUnderlineWhenMouseEntered(true);
  title->setDelegate(this);
  title->SetHidden(true);
  title_ = static_cast<KYRNActionTextField*>(AddSubview(std::move(title)));
  Track();
}

TndBlebMeetingStartView::~TndBlebMeetingStartView() {
  alive_.reset();
  if (tracking_) RemoveTrackingArea(tracking_);
}

// The area is added with the bounds of the moment, so FrameChanged calls this again. The old one
// goes first, which leaves one area at a time; 0 means none yet.
void TndBlebMeetingStartView::Track() {
  if (tracking_) RemoveTrackingArea(tracking_);
  tracking_ = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
}

void TndBlebMeetingStartView::FrameChanged(const Rect&) { Track(); }

void TndBlebMeetingStartView::setMeetingTitle(const std::string& title) {
  auto& m = platform::gfx::TextMeasurer::Current();
  const platform::gfx::Font font = TitleFont();
  std::string shown = title;
  // The limit applies to the text before the dots are added. The font is the one the field was
  // given, so the measured width matches what it shows. If nothing fits, the loop ends on an empty
  // text and only "..." is left.
  if (m.Width(title, font) > 200) {
    // Whole characters off the end until the rest fits in 200.
    std::u16string u = platform::ui::StyledText::FromUtf8(title);
    platform::ui::StyledText cut;
    while (!u.empty()) {
      u.pop_back();
      cut.Clear();
      cut.Append(u, {});
      if (m.Width(cut.Utf8(), font) <= 200) break;
    }
    shown = cut.Utf8() + "...";
  }
  title_->SetStringValue(shown);
  const Color black = Color::Black();
  title_->setActionRange_hasUnderLine_withColor({0, uint32_t(shown.size())}, false, &black);
  title_->SetFrameOrigin({70, 44});
  title_->SetHidden(false);
}

void TndBlebMeetingStartView::updateRemainTime() {
  --remain_;
  SetNeedsDisplay();
}

// Counts of 2 and up are still ahead, 1 and 0 both read as time to start, and below zero the sign
// is dropped: 5 gives the "In %d minutes" text with 5, -1 the singular overdue text, -3 the plural
// one with 3.
std::string TndBlebMeetingStartView::RemainText() const {
  if (remain_ >= 2) return WithNumber("In %d minutes", remain_);
  if (remain_ >= 0) return Text("Time to start");
  const int n = -remain_;
  return n >= 2 ? WithNumber("Overdue for %d minutes", n) : WithNumber("Overdue for %d minute", n);
}

void TndBlebMeetingStartView::disalbeCloseAction() {
  disable_close_ = true;
  // The parent test makes a second call harmless. The removed button moves into close_owned_, so
  // close_ and closeButton() still point at a live object.
  if (close_ && close_->superview() == this) {
    close_->action = nullptr;
    close_owned_ = close_->RemoveFromSuperview();
  }
  mouse_in_ = false;
  edit_->SetHidden(true);
  SetNeedsDisplay();
}

void TndBlebMeetingStartView::MouseEntered(const platform::ui::MouseEvent&) {
  if (disable_close_) return;
  edit_->SetHidden(false);
  mouse_in_ = true;
}

void TndBlebMeetingStartView::MouseExited(const platform::ui::MouseEvent&) {
  edit_->SetHidden(true);
  mouse_in_ = false;
}

void TndBlebMeetingStartView::didClickActionField(KYRNActionTextField* field) {
  if (field == edit_) onPopupReminder();
  else if (field == title_) onPopupMeetingInfo();
}

void TndBlebMeetingStartView::onClose() {
  if (controller_) controller_->clickedClose();
}

void TndBlebMeetingStartView::onPopupReminder() {
  if (auto* c = dynamic_cast<TndBlebMeetingStartController*>(controller_)) c->PopupReminder();
}

void TndBlebMeetingStartView::onPopupMeetingInfo() {
  // The click is handled on a later turn, outside the field's own callback. The task holds a weak
  // reference and tests it before it touches this, since Abandon or the destructor may have run by
  // then.
  std::weak_ptr<bool> alive = alive_;
  platform::RunLoop::Current().PostTask([this, alive] {
    if (alive.expired()) return;  // the popup went first
    if (auto* c = dynamic_cast<TndBlebMeetingStartController*>(controller_)) c->popMeetingInfo(user_data_);
  });
}

void TndBlebMeetingStartView::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Rect b = bounds();
  ctx.Save();
  widgetkit::RoundedRectPath(b.Inset(1, 1), 9, 9).AddTo(ctx);
  ctx.ClipToPath();
  {
    // CGradient is given no context, so ctx is made the current one for the fill. The clip to the
    // rounded outline ends with Restore below and does not affect the picture or the text.
    platform::ui::ScopedCurrentContext current(&ctx);
    CGradient(Color{219 / 255.0, 219 / 255.0, 219 / 255.0, 1}, Color{238 / 255.0, 238 / 255.0, 238 / 255.0, 1})
        .radialFillRect(b);
  }
  ctx.Restore();
  if (ViewImage::Ptr ball = Picture("meetingball")) {
    const platform::gfx::Size s = ball->size();
    ball->SetFlipped(true);
    ball->Draw(ctx, Rect(20, 25, s.width, s.height), {}, ViewImage::Operation::kSourceOver, 1.0);
  }
  const platform::gfx::Font label = platform::gfx::UserInterfaceFont(12);
  ctx.DrawText(RemainText(), {70, 25 + platform::gfx::TextMeasurer::Current().Metrics(label).ascent}, label,
               Color::Black());
}

TndBlebWindowController::TndBlebWindowController(std::unique_ptr<platform::ui::Window> window)
    : window_(std::move(window)) {}

TndBlebWindowController::~TndBlebWindowController() {
  cancelDisplayDelayperform();
  if (animation_) animation_->stopAnimation();
}

void TndBlebWindowController::performStopDisplayAfterDelay(double seconds) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  // The callback needs the id of its own timer, which AddTimer returns only after the callback has
  // been built; the shared value lets it read the id later. It takes the id off the list before
  // stopDisplay, so the list holds only timers still to fire.
  auto id = std::make_shared<platform::RunLoop::TimerId>(0);
  *id = loop.AddTimer(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)),
                      platform::Duration(0), [this, id] {
                        std::erase(delayed_stops_, *id);
                        stopDisplay();
                      });
  if (*id != 0) delayed_stops_.push_back(*id);
}

void TndBlebWindowController::cancelDisplayDelayperform() {
  platform::RunLoop& loop = platform::RunLoop::Current();
  for (platform::RunLoop::TimerId id : delayed_stops_) loop.CancelTimer(id);
  delayed_stops_.clear();
}

bool TndBlebWindowController::startDisplay() {
  TndBlebManager::sharedManager().setPositionForDisplay(this);
  window_->Show();
  return true;
}

void TndBlebWindowController::stopDisplay() {
  if (view_ && view_->mouseIn()) {
    close_after_mouse_exit_ = true;
    return;
  }
  if (view_) view_->disalbeCloseAction();
  if (animation_) animation_->startAnimation();
  animation_starting_ = true;
}

void TndBlebWindowController::clickedClose() {
  close_after_mouse_exit_ = false;
  // Unlike stopDisplay, a click on the close button does not wait for the pointer to leave. If
  // stopDisplay has already begun the fade, it is not started again.
  if (!animation_starting_ && animation_) animation_->startAnimation();
}

void TndBlebWindowController::StopFade() {
  if (animation_) animation_->stopAnimation();
}

void TndBlebWindowController::animationDidEnd(TndBlebFadingAnimation*) {
  window_->Hide();
  // The controller outlives this call until a later turn, so a timer left in place could still
  // fire on it.
  cancelDisplayDelayperform();
  // The slot goes now; the controller and its fade on a later turn.
  TndBlebManager::sharedManager().deleteReservedRectForDisplayController(this);
}

TndBlebMeetingStartController::TndBlebMeetingStartController()
    : TndBlebWindowController([] {
        auto w = platform::ui::Window::Create({kW, kH});
        w->SetBorderless(true);
        w->SetCanBecomeKey(false);
        w->SetHidesOnDeactivate(false);
        w->SetBackgroundColor(Color{0, 0, 0, 0});
        w->SetLevel(platform::ui::Window::kStatusLevel);
        w->SetAlphaValue(1);
        w->SetOpaque(false);
        w->SetHasShadow(true);
        w->SetScreenFrame(Screen::RectFromYUp(Rect(110, 110, kW, kH)));
        return w;
      }()) {
  auto view = std::make_unique<TndBlebMeetingStartView>(Rect(0, 0, kW, kH));
  view->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  view->setController(this);
  view_ = static_cast<TndBlebMeetingStartView*>(window_->content_view().AddSubview(std::move(view)));
  animation_ = std::make_unique<TndBlebFadingAnimation>(window_.get());
  animation_->setDelegate(this);
  animation_->setDuration(2.0);
}

void TndBlebMeetingStartController::PopupReminder() {
  if (TndBlebNotifyDelegate* d = TndBlebManager::sharedManager().deletegate()) d->popUpReminder();
}

void TndBlebMeetingStartController::popMeetingInfo(const void* user_data) {
  if (TndBlebNotifyDelegate* d = TndBlebManager::sharedManager().deletegate()) d->popMeetingInfo(user_data);
  clickedClose();
}

TndBlebManager& TndBlebManager::sharedManager() {
  static auto* manager = new TndBlebManager();
  return *manager;
}

void TndBlebManager::ResetForTesting() {
  TndBlebManager& m = sharedManager();
  for (auto& [key, slot] : m.reserved_) {
    slot.controller->StopFade();
    slot.controller->window().Hide();
  }
  // Frees the controllers at once, without FreeLater, so it must not run from inside a popup's
  // callback.
  m.reserved_.clear();
  m.delegate_ = nullptr;
}

TndBlebMeetingStartController* TndBlebManager::popupMeetingStartBleb_withRemainTime_userData(
    const std::string& title, int minutes, const void* user_data) {
  auto owned = std::make_unique<TndBlebMeetingStartController>();
  TndBlebMeetingStartController* c = owned.get();
  c->contentView()->setMeetingTitle(title);
  c->contentView()->setUserData(user_data);
  c->contentView()->setTimeRemain(minutes);
  // The slot has to own the controller before startDisplay, which fills in the rectangle of the
  // same slot. The caller gets a borrowed pointer that dies with the popup.
  reserved_[c].controller = std::move(owned);
  c->startDisplay();
  return c;
}

void TndBlebManager::setPositionForDisplay(TndBlebWindowController* controller) {
  if (!controller) return;
  const Rect v = Screen::RectToYUp(Screen::MainVisibleFrame());
  const platform::gfx::Size s = controller->window().size();
  const double w = s.width, h = s.height;
  // y counts upward. On a visible area of 1440 x 900 at the origin the first popup gets (1130,
  // 800), the next (1130, 700), and so on to y = 0; the tenth would start at -100, so it opens a
  // new column at (820, 800).
  double x = v.x() + v.width() - w - 10, y = v.y() + v.height() - 10 - h;
  auto taken = [&](const Rect& r) {
    for (const auto& [key, slot] : reserved_)
      if (slot.rect && *slot.rect == r) return true;
    return false;
  };
  auto inside = [&](const Rect& r) {
    return r.x() >= v.x() && r.y() >= v.y() && r.max_x() <= v.max_x() && r.max_y() <= v.max_y();
  };
  while (taken(Rect(x, y, w, h))) {
    y -= h + 10;
    if (!inside(Rect(x, y, w, h))) {
      y = v.y() + v.height() - 10 - h;
      x -= w + 10;
      if (!inside(Rect(x, y, w, h))) break;
    }
  }
  const Rect r(x, y, w, h);
  controller->window().SetScreenFrame(Screen::RectFromYUp(r));
  Slot& slot = reserved_[controller];
  slot.rect = r;
}

void TndBlebManager::updateRemainTime() {
  for (auto& [key, slot] : reserved_)
    if (slot.rect) slot.controller->contentView()->updateRemainTime();
}

void TndBlebManager::deleteReservedRectForDisplayController(TndBlebWindowController* controller) {
  auto it = reserved_.find(controller);
  if (it == reserved_.end() || !it->second.rect || !it->second.controller) return;
  // Ownership moves out before the erase, which would otherwise destroy the controller at once,
  // perhaps while its own animationDidEnd is still running.
  std::unique_ptr<TndBlebWindowController> owned = std::move(it->second.controller);
  reserved_.erase(it);
  FreeLater(std::move(owned));
}

void TndBlebManager::closeAllPopWindow() {
  // Gathered first because each deletion erases an entry from reserved_, which would break a loop
  // over the map.
  std::vector<TndBlebWindowController*> all;
  for (auto& [key, slot] : reserved_)
    if (slot.controller) all.push_back(slot.controller.get());
  // No fade may end on a popup that is going.
  for (TndBlebWindowController* c : all) c->StopFade();
  for (TndBlebWindowController* c : all) deleteReservedRectForDisplayController(c);
}

std::optional<Rect> TndBlebManager::reservedRect(const TndBlebWindowController* c) const {
  auto it = reserved_.find(c);
  return it == reserved_.end() ? std::nullopt : it->second.rect;
}
