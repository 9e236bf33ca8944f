/*
 * Runs two independent kinds of tip. The manager keeps one tooltip at a view: showing makes it or
 * moves the present one, and a 100 ms timer then asks the delegate for the position and moves the
 * tooltip along until the tip is closed or the delegate or view goes. The note panel is a small
 * yellow window that setString fits to its text. It is then placed at the pointer by
 * showUnderMousePos_moveStop, and its own timer counts the seconds down and hides it.
 */
#include "widgetkit/popups/c_velloran_tip_mgr.h"

#include <algorithm>
#include <chrono>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/screen.h"

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;

// --- Tip manager ---

CVelloranTipMgr::CVelloranTipMgr(std::string tipDescription, CVelloranTipMgrDelegate* delegate,
                                 platform::ui::View* view)
    : tipDescription_(std::move(tipDescription)), delegate_(delegate) {
  // The raw delegate pointer cannot tell whether its object still exists; an expired token can.
  if (delegate_) delegate_alive_ = delegate_->tipDelegateToken();
  setView(view);
}

CVelloranTipMgr::~CVelloranTipMgr() = default;

// A null view is allowed and is not the same as a destroyed one: clearing view_gone_ lets
// stillBound pass, whereas a destroyed view blocks showing until the next setView.
void CVelloranTipMgr::setView(platform::ui::View* view) {
  parentView_ = view;
  view_gone_ = false;
  view_observer_ = platform::ScopedObserver();
  if (!view) return;
  // The view says when it goes.
  view->SetPostsFrameChangedNotifications(true);
  view_observer_ = platform::ScopedObserver(platform::NotificationCenter::Default(),
                                            platform::ui::kViewWillBeDestroyedNotification,
                                            [this](const platform::Notification& n) {
                                              // The registration names no object, so notices about
                                              // other views can arrive too and are dropped here.
                                              if (n.object != parentView_) return;
                                              // Cleared before closing, so that nothing on that
                                              // path uses the view while it is being destroyed.
                                              parentView_ = nullptr;
                                              view_gone_ = true;
                                              closeUITip();
                                            });
}

// Both show and the timer ask this first. When the delegate or view has gone it also closes the
// tip. A manager made without a delegate still counts as bound.
bool CVelloranTipMgr::stillBound() {
  if ((delegate_ && delegate_alive_.expired()) || view_gone_) {
    delegate_ = nullptr;
    closeUITip();
    return false;
  }
  return true;
}

// Gives 0, 0 in three cases: no delegate, an expired one, or one that has no position to offer.
Point CVelloranTipMgr::getUITipPos() {
  if (!delegate_ || delegate_alive_.expired()) return {0, 0};
  return delegate_->getUITipPos().value_or(Point{0, 0});
}

void CVelloranTipMgr::showUITip() { show(std::nullopt); }
void CVelloranTipMgr::showUITipWithWidth(int width) { show(width); }

void CVelloranTipMgr::show(std::optional<int> width) {
  if (!stillBound()) return;
  if (uiTip_) {
    uiTip_->updatePosition_inView(getUITipPos(), parentView_);
  } else {
    // The width counts only when the tooltip is made, 340 if none was given; asking for another
    // width while a tip exists just moves it.
    uiTip_ = std::make_unique<CVelloranTooltip>(tipDescription_.c_str(), width ? *width : 340);
    uiTip_->showAt_andBindInView_option(getUITipPos(), parentView_, 0);
  }
  validateUITipTimer();
}

void CVelloranTipMgr::closeUITip() {
  // Stopped even when there is no tip, since a later tick would call showUITip and make a new one.
  inValidateUITipTimer();
  if (!uiTip_) return;
  uiTip_->close();
  // Closing may come from a notification the tooltip also observes: it
  // goes once that delivery is over.
  auto doomed = std::make_shared<std::unique_ptr<CVelloranTooltip>>(std::move(uiTip_));
  // The task holds only the old tooltip and not the manager, so it can run after the manager is
  // gone. The shared_ptr around the unique_ptr keeps the lambda copyable.
  platform::RunLoop::Current().PostTask([doomed] { doomed->reset(); });
}

void CVelloranTipMgr::cleanUp() {
  closeUITip();
  setView(nullptr);
  delegate_ = nullptr;
  delegate_alive_.reset();
}

void CVelloranTipMgr::validateUITipTimer() {
  // The tick calls showUITip, which comes back here. By then the timer is already assigned, so
  // this test ends the recursion.
  if (uiTipTimer.IsActive()) return;
  uiTipTimer = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(100),
                                     std::chrono::milliseconds(100), [this] { onUITipTimer(); },
                                     platform::RunLoopMode::kCommon);
  // The first tick runs at once instead of 100 ms later.
  onUITipTimer();
}

void CVelloranTipMgr::onUITipTimer() {
  if (!stillBound()) return;
  const Point p = getUITipPos();
  showUITip();
  if (p.x != uiTipOrigin_.x || p.y != uiTipOrigin_.y) {
    uiTipOrigin_ = p;
    if (uiTip_) uiTip_->updatePosition_inView(p, parentView_);
  }
}

// --- Note panel ---

namespace {

platform::ui::TextAttributes NoteAttributes() {
  platform::ui::TextAttributes a;
  a.size = 12;
  return a;
}

// The text cut in the middle with "…" until it fits the width.
std::string CutInTheMiddle(const std::string& text, double width, const platform::gfx::Font& font) {
  auto& m = platform::gfx::TextMeasurer::Current();
  if (m.Width(text, font) <= width) return text;
  const std::u16string all = platform::ui::StyledText::FromUtf8(text);
  platform::ui::StyledText helper;
  // Drops one UTF-16 unit per round, so the first candidate that fits is the longest. For "abcdef"
  // the rounds give "abc…ef", "ab…ef", "ab…f" and so on; the odd unit goes to the head. The last
  // round tries "…" alone, and if even that is too wide the result is empty.
  for (size_t keep = all.size(); keep-- > 0;) {
    const size_t head = (keep + 1) / 2, tail = keep / 2;
    helper = platform::ui::StyledText();
    helper.Append(all.substr(0, head) + u"\u2026" + all.substr(all.size() - tail), NoteAttributes());
    const std::string candidate = helper.Utf8(0, helper.length());
    if (m.Width(candidate, font) <= width) return candidate;
  }
  return "";
}

}  // namespace

// Keeps the full text and cuts it anew for the current width at each draw, so a wider frame brings
// back more of it.
class CUNoteTextTipWindow::Field : public platform::ui::View {
 public:
  using View::View;
  bool IsFlipped() const override { return false; }
  std::string text;
  std::string Shown() const { return CutInTheMiddle(text, bounds().width(), NoteAttributes().font()); }
  void Draw(platform::gfx::Context& ctx, const Rect&) override {
    const std::string shown = Shown();
    if (shown.empty()) return;
    const auto a = NoteAttributes();
    const auto m = platform::gfx::TextMeasurer::Current().Metrics(a.font());
    // With y running up, taking the ascent off the height puts the text against the top edge.
    ctx.DrawText(shown, {0, bounds().height() - m.ascent}, a.font(), a.color);
  }
};

CUNoteTextTipWindow::CUNoteTextTipWindow() {
  window_ = platform::ui::Window::Create({20, 20});
  window_->SetStyleMask(platform::ui::kNonactivatingPanelMask | platform::ui::kTexturedBackgroundWindowMask);
  window_->SetScreenFrame(Screen::RectFromYUp(Rect(0, 0, 20, 20)));
  window_->SetLevel(platform::ui::WindowLevelForKey(platform::ui::kFloatingWindowLevelKey));
  window_->SetHasShadow(true);
  window_->SetBackgroundColor(platform::gfx::Color{1, 1, 0, 1});
  window_->SetHidesOnDeactivate(false);
  window_->SetOpaque(false);
  // Together with the non-activating style this lets the note appear without taking the keyboard
  // focus.
  window_->SetCanBecomeKey(false);
  auto root = std::make_unique<platform::ui::View>(Rect(0, 0, 20, 20));
  root->SetFlipped(false);
  root->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  platform::ui::View* content = window_->content_view().AddSubview(std::move(root));
  // The view tree owns the field; mTextField only points to it.
  mTextField = static_cast<Field*>(content->AddSubview(std::make_unique<Field>(Rect(2, 2, 16, 20))));
}

CUNoteTextTipWindow::~CUNoteTextTipWindow() = default;

Rect CUNoteTextTipWindow::frame() const { return Screen::RectToYUp(window_->screen_frame()); }
const std::string& CUNoteTextTipWindow::text() const { return mTextField->text; }
std::string CUNoteTextTipWindow::shownText() const { return mTextField->Shown(); }
Rect CUNoteTextTipWindow::textFieldFrame() const { return mTextField->frame(); }

void CUNoteTextTipWindow::setString(const std::string* text) {
  const double w0 = Screen::MainFrame().width();
  mTextField->text = text ? *text : "";
  mTextField->SetNeedsDisplay();
  // An empty text leaves window and field at their former size.
  if (mTextField->text.empty()) return;
  const double r = platform::gfx::TextMeasurer::Current().Width(mTextField->text, NoteAttributes().font());
  // The field gets 5 more than the text but stays 200 below the screen width. On a screen 1440
  // wide, a text of 100 gives a field of 105 and a window of 109; a text of 1500 gives 1240 and is
  // cut in the middle.
  const double w = std::min(w0 - 200, r + 5);
  const Rect f = frame();
  window_->SetScreenFrame(Screen::RectFromYUp(Rect(f.x(), f.y(), w + 4, f.height())));
  mTextField->SetFrame(Rect(2, 2, w, 16));
}

// Call setString first, as the placement uses the window's present size. Zero or negative seconds
// do nothing, and a note already up stays. Calling again while the timer runs restarts the count
// without a second timer.
void CUNoteTextTipWindow::showUnderMousePos_moveStop(int seconds, bool moveStop) {
  if (seconds <= 0) return;
  mbMoveStop = moveStop;
  mShowSecond = float(seconds);
  if (!mTimer.IsActive())
    mTimer = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(500),
                                   std::chrono::milliseconds(500), [this] { OnTimer(); },
                                   platform::RunLoopMode::kCommon);
  const auto screen = Screen::MainFrame().size;
  const Rect f = frame();
  Point p = Screen::PointToYUp(Screen::PointerLocation());
  // Stored before the clamping below, because OnTimer compares it with the raw pointer position.
  mShowMousePosition = p;
  if (f.width() + p.x > screen.width) p.x = screen.width - f.width();
  if (f.height() + p.y > screen.height) p.y = screen.height - f.height();
  // Applied after the right and top limits, so a window larger than the screen keeps its left and
  // bottom edges visible.
  p.x = std::max(0.0, p.x);
  p.y = std::max(0.0, p.y);
  window_->SetScreenFrame(Screen::RectFromYUp(Rect(p.x, p.y, f.width(), f.height())));
  window_->Show();
}

// Each tick takes off half a second: 2 seconds go 1.5, 1.0, 0.5, and the fourth tick hides the
// note. With mbMoveStop set, a pointer that has left its starting point falls through and hides
// the note at that tick.
void CUNoteTextTipWindow::OnTimer() {
  if (mShowSecond > 0.5f) {
    if (!mbMoveStop) {
      mShowSecond -= 0.5f;
      return;
    }
    const Point now = Screen::PointToYUp(Screen::PointerLocation());
    if (now.x == mShowMousePosition.x && now.y == mShowMousePosition.y) {
      mShowSecond -= 0.5f;
      return;
    }
  }
  mShowSecond = 0;
  mTimer.Cancel();
  window_->Hide();
}

// The seconds left are not reset here; the next showUnderMousePos_moveStop sets them.
void CUNoteTextTipWindow::Cleanup() {
  mTimer.Cancel();
  window_->Hide();
}
