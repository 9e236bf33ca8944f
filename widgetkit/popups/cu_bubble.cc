/*
 * Builds the window of a tip bubble around a tip view and handles its fading, text changes and
 * closing. The public constructors lead to the Options one, which makes the view, styles the
 * window, hands the view over and then starts the fade. The view works out the geometry: its y-up
 * tip rectangle becomes the window's screen frame, and the view then fills the window from 0,0.
 * Closing reaches the view's closeDirect() at once without fade, or from the end of the fade-out.
 */
#include "widgetkit/popups/cu_bubble.h"

#include "platform/base/notification_center.h"
#include "platform/ui/screen.h"

const char* const BubbleClosedNotification = "BubbleClosed";

using platform::ui::Screen;
using platform::ui::WindowFadeAnimation;

CUBubble::CUBubble(Bare, bool fade) : bFade_(fade) {
  window_ = platform::ui::Window::Create({0, 0});
  window_->SetBorderless(true);
  window_->SetStyleMask(0);
}

// Delegating to the Bare form comes first because the view's constructor needs window_ and this as
// its host.
CUBubble::CUBubble(const Options& o) : CUBubble(Bare{}, o.fade) {
  bubbleTipView::Options vo;
  if (o.fullForm) {
    vo.form = bubbleTipView::Form::kFull;
    vo.hideInfo = o.hideInfo;
    vo.hideClose = o.hideCloseBtn;
    vo.customText = o.customText;
  }
  // Stays null when only styled text was given; that text is set once the view has been adopted.
  const std::string* text = o.text ? &*o.text : nullptr;
  std::unique_ptr<bubbleTipView> view =
      o.square ? std::make_unique<bubbleTipView2>(o.point, text, o.arrowPosition, window_.get(), this, o.attributes, vo)
               : std::make_unique<bubbleTipView>(o.point, text, o.arrowPosition, window_.get(), this, o.attributes, vo);
  if (o.tipImageForm) view->setInfoImg(o.tipImg);
  applySettings(!o.square);
  // Must come before adoptView(), which moves the view out of the local pointer.
  if (o.tipImageForm && view->closeButton()) view->closeButton()->SetHidden(o.hideCloseBtn);
  adoptView(std::move(view));
  // Has to follow adoptView(), since it returns without effect while view_ is null.
  if (o.attributedText) setAttributedTipText(*o.attributedText);
  showWindow(true);
}

namespace {
CUBubble::Options PlainForm(platform::gfx::Point point, int arrowPosition, bool fade,
                            const widgetkit::TipAttributes* attributes) {
  CUBubble::Options o;
  o.point = point;
  o.arrowPosition = arrowPosition;
  o.fade = fade;
  o.attributes = attributes;
  return o;
}
CUBubble::Options WithText(CUBubble::Options o, const std::string& text) {
  o.text = text;
  return o;
}
CUBubble::Options WithText(CUBubble::Options o, const platform::ui::StyledText& text) {
  o.attributedText = text;
  return o;
}
}  // namespace

CUBubble::CUBubble(Point point, const std::string& text, int arrowPosition, bool fade,
                   const widgetkit::TipAttributes* attributes)
    : CUBubble(WithText(PlainForm(point, arrowPosition, fade, attributes), text)) {}

CUBubble::CUBubble(Point point, const platform::ui::StyledText& text, int arrowPosition,
                   const widgetkit::TipAttributes* attributes)
    : CUBubble(WithText(PlainForm(point, arrowPosition, false, attributes), text)) {}

// The animation goes first because it works on the raw window pointer and its end callback
// captures this.
CUBubble::~CUBubble() {
  if (anim_) anim_->Stop();
  anim_.reset();
  if (platform::ui::Window* parent = window_->parent_window()) parent->RemoveChildWindow(window_.get());
}

void CUBubble::applySettings(bool shadow) {
  window_->SetBackgroundColor(platform::gfx::Color::Clear());
  window_->SetAlphaValue(1.0);
  window_->SetOpaque(false);
  window_->SetHasShadow(shadow);
}

void CUBubble::adoptView(std::unique_ptr<bubbleTipView> view) {
  if (!view) return;
  // The window owns the view from here on; view_ only borrows it. A 200 by 60 tip rectangle gives
  // a view frame of 0, 0, 200, 60.
  view_ = static_cast<bubbleTipView*>(window_->content_view().AddSubview(std::move(view)));
  window_->SetScreenFrame(Screen::RectFromYUp(view_->tipRect()));
  view_->SetFrame(platform::gfx::Rect(0, 0, view_->tipRect().width(), view_->tipRect().height()));
  view_->redisplay();
}

void CUBubble::showWindow(bool fadeIn) {
  if (!bFade_) return;
  // A close during the fade-in lands here, so the old animation is stopped before it is replaced.
  if (anim_) anim_->Stop();
  if (fadeIn) window_->SetAlphaValue(0);
  anim_ = std::make_unique<WindowFadeAnimation>(window_.get(), fadeIn ? WindowFadeAnimation::Effect::kFadeIn
                                                                      : WindowFadeAnimation::Effect::kFadeOut);
  anim_->SetDuration(0.5);
  // Only the fade-out needs an end step, as that is when the view gets closed.
  if (!fadeIn) anim_->on_end = [this](platform::ui::Animation&) { animationDidEnd(); };
  anim_->Start();
}

void CUBubble::postClosed() {
  platform::Notification n;
  n.name = BubbleClosedNotification;
  n.object = this;
  platform::NotificationCenter::Default().Post(n);
}

// With fade, the notification goes out as the fade-out starts, so observers hear of the closing
// about half a second before closeDirect() runs.
void CUBubble::closeTip() {
  if (bFade_) showWindow(false);
  else if (view_) view_->closeDirect();
  postClosed();
}

void CUBubble::animationDidEnd() {
  // The animation is still running its end: it goes after the step.
  if (view_) view_->closeDirect();
}

void CUBubble::setTipText(const std::string& text) {
  if (!view_) return;
  view_->setTipText(&text);
  view_->SetNeedsDisplay();
}

void CUBubble::setAttributedTipText(const platform::ui::StyledText& text) {
  if (!view_) return;
  view_->setAttributedTipText(text);
  // The origin is estimated again before tipRect() is read, so that the frames below follow the
  // new text.
  view_->estimateTipOrigin();
  window_->SetScreenFrame(Screen::RectFromYUp(view_->tipRect()));
  view_->SetFrame(platform::gfx::Rect(0, 0, view_->tipRect().width(), view_->tipRect().height()));
  view_->SetNeedsDisplay();
}

void CUBubble::setMaxWidth(int width) {
  if (!view_) return;
  // Noted before Stop(), so that an idle bubble is not set fading by a change of width.
  const bool running = bFade_ && isAnimating();
  if (running) anim_->Stop();
  view_->setMaxWidth(width);
  if (running) anim_->Start();
}

void CUBubble::setNewArrowPosition(Point point) {
  if (!view_) return;
  view_->setNewArrowPosition(point);
  view_->SetNeedsDisplay();
}

void CUBubble::hideCloseBtn() {
  if (view_ && view_->closeButton()) view_->closeButton()->SetHidden(true);
}
