/*
 * Draws the balloon and drives the single panel that shows it. showToolTip_timeout_centerPoint
 * hands the message to the view control, which fits the panel to the text, then places and shows
 * the panel and sets the close timer. The timer or a caller runs closeToolTip, which starts the
 * fade; when that ends, animationDidEnd hides the panel and readies it for the next message.
 */
#include "moviekit/common/av_tool_tip.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/current_context.h"
#include "widgetkit/c_gradient.h"

using platform::gfx::Point;
using platform::gfx::Rect;

namespace {

platform::gfx::Font SystemFont(double size) {
  platform::gfx::Font f;
  f.size = size;
  return f;
}

AVToolTipMgr*& Shared() {
  static AVToolTipMgr* shared = nullptr;
  return shared;
}

}  // namespace

void AVToolTipView::setMessage(const std::string& message) {
  myMessage = message;
  SetNeedsDisplay();
}

platform::gfx::Path AVToolTipView::createBezierPath(const Rect* rect) const {
  platform::gfx::Path p;
  if (rect == nullptr) return p;
  const double w = rect->width();
  const double h = std::min(rect->height(), 24.0);
  const double r = 3;
  // For 100 by 24 the pointer runs from (54, 4) to its tip at (50, 0) and back up to (46, 4), and
  // the box fills y 4 to 24.
  const double mid = w / 2;
  p.MoveTo({mid + 4, 4});
  p.LineTo({mid, 0});
  p.LineTo({mid - 4, 4});
  p.ArcToPoint({0, 4}, {0, h}, r);
  p.ArcToPoint({0, h}, {w, h}, r);
  p.ArcToPoint({w, h}, {w, 4}, r);
  p.ArcToPoint({w, 4}, {mid + 4, 4}, r);
  p.Close();
  return p;
}

void AVToolTipView::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  const Rect b = bounds();
  // The clip ends at Restore, before the outline is stroked: it would cut off the outer half of
  // the 1.5 wide line.
  ctx.Save();
  createBezierPath(&dirty).AddTo(ctx);
  ctx.ClipToPath();
  {
    // fillRect_angle takes no context, so ctx is made the current one for this block.
    platform::ui::ScopedCurrentContext current(&ctx);
    CGradient(platform::gfx::Color::Black(), platform::gfx::Color::Black()).fillRect_angle(b, 170);
  }
  ctx.Restore();
  ctx.SetStrokeColor(platform::gfx::Color::White());
  ctx.SetLineWidth(1.5);
  createBezierPath(&dirty).AddTo(ctx);
  ctx.StrokePath();
  if (!myMessage.empty()) {
    // The text's box is (5, 10, width, 13), y up: its baseline a descent
    // above the box's bottom.
    const platform::gfx::Font font = SystemFont(12);
    const double descent = platform::gfx::TextMeasurer::Current().Metrics(font).descent;
    ctx.DrawText(myMessage, {5, 10 + descent}, font, platform::gfx::Color::White());
  }
}

AVToolTipViewControl::AVToolTipViewControl() : owned_(std::make_unique<AVToolTipView>(Rect(0, 0, 100, 24))) {
  myView = owned_.get();
}

void AVToolTipViewControl::setMessage(const std::string& message) {
  myView->setMessage(message);
  const double width = platform::gfx::TextMeasurer::Current().Width(message, SystemFont(12));
  // Until the view is in a window, just the text changes. A measured width of 83.6 gives 93; the
  // text starts at x 5, which leaves about 5 at its right.
  if (platform::ui::Window* w = myView->window())
    w->SetSize({std::trunc(width) + 10, w->size().height});
}

AVToolTipMgr* AVToolTipMgr::sharedInstance() {
  if (Shared() == nullptr) Shared() = new AVToolTipMgr;
  return Shared();
}

void AVToolTipMgr::ResetForTesting() {
  delete Shared();
  Shared() = nullptr;
}

AVToolTipMgr::AVToolTipMgr() {
  myTipPanel = platform::ui::Window::Create({100, 24});
  myTipPanel->SetScreenFrame(Rect(110, 110, 100, 24));
  myTipPanel->SetBorderless(true);
  myTipPanel->SetCanBecomeKey(false);
  myTipPanel->SetHidesOnDeactivate(true);
  myTipPanel->SetBackgroundColor(platform::gfx::Color::Clear());
  myTipPanel->SetLevel(platform::ui::Window::kStatusLevel);
  myTipPanel->SetAlphaValue(1.0);
  myTipPanel->SetOpaque(false);
  myTipPanel->SetHasShadow(false);
  // The animation holds a plain pointer to the panel. Members are destroyed in reverse order, so
  // it goes before the panel, and the timer, whose callback uses this, goes first.
  myAnimation = std::make_unique<TndBlebFadingAnimation>(myTipPanel.get());
  myAnimation->setDelegate(this);
  myAnimation->setDuration(0.5);
  myContentView = std::make_unique<AVToolTipViewControl>();
  // The panel's content view becomes the owner; the control keeps its plain pointer, so later
  // messages still reach the view.
  std::unique_ptr<AVToolTipView> view = myContentView->takeView();
  view->SetFrame(Rect(0, 0, 100, 24));
  view->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  myTipPanel->content_view().AddSubview(std::move(view));
}

void AVToolTipMgr::showToolTip_timeout_centerPoint(const std::string& message, float timeout, Point point) {
  myTimeoutSecs = timeout;
  myContentView->setMessage(message);
  // Read after setMessage, which may change the width. For the point (300, 200) a 93 by 24 panel
  // gets the origin (253.5, 176), its bottom centre on the point.
  const platform::gfx::Size size = myTipPanel->size();
  myTipPanel->SetScreenFrame(Rect(point.x - size.width / 2, point.y - size.height, size.width, size.height));
  myTipPanel->Show();
  // A timer left from an earlier tip would close this one too soon.
  myCloseTimer.Cancel();
  if (timeout != 0) {
    const auto delay =
        std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(double(timeout)));
    myCloseTimer = platform::ScopedTimer(platform::RunLoop::Current(), delay, platform::Duration::zero(),
                                         [this] { closeToolTip(); });
  }
}

void AVToolTipMgr::closeToolTip() {
  myCloseTimer.Cancel();
  if (myAnimation->isAnimating()) myAnimation->stopAnimation();
  myAnimation->startAnimation();
}

void AVToolTipMgr::animationDidEnd(TndBlebFadingAnimation*) {
  myCloseTimer.Cancel();
  if (platform::ui::Window* parent = myTipPanel->parent_window()) parent->RemoveChildWindow(myTipPanel.get());
  // Showing a tip doesn't set the alpha, so the faded panel must be made opaque again here.
  myTipPanel->SetAlphaValue(1.0);
  myTipPanel->Hide();
}
