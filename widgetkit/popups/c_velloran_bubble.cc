#include "widgetkit/popups/c_velloran_bubble.h"

#include <chrono>

#include "platform/ui/screen.h"
#include "widgetkit/popups/c_velloran_bubble_client_view.h"

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::Screen;
using platform::ui::View;
using platform::ui::WindowFadeAnimation;

const char* const VelloranBubbleClosedNotification = "BubbleClosed";

namespace {
platform::Duration Seconds(double s) {
  return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(s));
}
}  // namespace

CVelloranBubble::CVelloranBubble(CVelloranBubbleDescription::Ptr description) {
  Init(std::move(description), platform::ui::kBorderlessWindowMask);
}

CVelloranBubble::CVelloranBubble(CVelloranBubbleDescription::Ptr description, uint32_t style) {
  Init(std::move(description), style);
}

CVelloranBubble2::CVelloranBubble2(CVelloranBubbleDescription::Ptr description)
    : CVelloranBubble(std::move(description), platform::ui::kNonactivatingPanelMask) {}

void CVelloranBubble::Init(CVelloranBubbleDescription::Ptr description, uint32_t style) {
  window_ = platform::ui::Window::Create({300, 200});
  window_->SetStyleMask(style);
  description_ = description ? std::move(description) : CVelloranBubbleDescription::defaultDescription();
  description_->reCaculateLayoutInfo();
  description_->setDescribedBubble(this);
  auto content = std::make_unique<CVelloranBubbleContentView>(description_);
  window_->SetBackgroundColor(platform::gfx::Color::Clear());
  window_->SetAlphaValue(1.0);
  window_->SetOpaque(false);
  window_->SetHasShadow(false);
  content->SetAutoresizingMask(View::kFillSuperview);
  content_ = static_cast<CVelloranBubbleContentView*>(window_->content_view().AddSubview(std::move(content)));
  if (!description_->bExternalClientView()) {
    auto client = std::make_unique<CVelloranBubbleClientView>(description_);
    client->closeButton().action = [this] { onClose(); };
    content_->setInternalClientView(std::move(client));
  }
  window_->on_resign_key = [this] { resignKeyWindow(); };
  syncSizeWithDescription(*description_);
  content_->setNeedsDisplay(true);
}

CVelloranBubble::~CVelloranBubble() {
  cleanUp();
  window_->on_resign_key = nullptr;
  if (description_) description_->setDescribedBubble(nullptr);
}

Rect CVelloranBubble::frame() const { return Screen::RectToYUp(window_->screen_frame()); }

void CVelloranBubble::syncSizeWithDescription(CVelloranBubbleDescription& description) {
  const Size size = description.contentSize();
  window_->SetScreenFrame(Screen::RectFromYUp(Rect({0, 0}, size)));
  if (content_) content_->SetFrame(Rect({0, 0}, size));
  window_->content_view().SetNeedsDisplay();
}

void CVelloranBubble::contentNeedsDisplay() {
  if (content_) content_->setNeedsDisplay(true);
}

void CVelloranBubble::setText(const std::string& utf8) {
  setAttributedText(description_->textWithDefaultAttributes(utf8));
}

void CVelloranBubble::setAttributedText(CVelloranBubbleDescription::Text text) {
  description_->setAttributedText(std::move(text));
  content_->reLayout();
}

void CVelloranBubble::updateUI() {
  syncSizeWithDescription(*description_);
  content_->reLayout();
}

void CVelloranBubble::setExternalClientView(std::unique_ptr<View> view) {
  if (!view) return;
  description_->setBExternalClientView(true);
  const Size s = view->frame().size;
  description_->setClientSize({s.width + 1, s.height + 1});
  description_->reCaculateLayoutInfo();
  content_->setExternalClientView(std::move(view));
}

void CVelloranBubble::updateExternalClientView() {
  if (!description_->bExternalClientView()) return;
  const View* client = content_->clientView();
  const Size s = client ? client->frame().size : Size{0, 0};
  description_->setClientSize({s.width + 1, s.height + 1});
  description_->reCaculateLayoutInfo();
  content_->reLayout();
}

void CVelloranBubble::updatePosition_inView(Point p, View* view) {
  Point anchor = p;
  if (view != nullptr && view->window() != nullptr) {
    const Point in_window = view->ConvertToWindow(p);
    const Point origin = view->window()->screen_frame().origin;
    anchor = Screen::PointToYUp({origin.x + in_window.x, origin.y + in_window.y});
  }
  const Point tip = description_->popPosition();
  const Size size = window_->size();
  window_->SetScreenFrame(Screen::RectFromYUp(Rect({anchor.x - tip.x, anchor.y - tip.y}, size)));
}

void CVelloranBubble::Show() {
  if (description_->bFade() && description_->fadeDescription()) {
    startFadeProcess();
    return;
  }
  window_->SetCanBecomeKey(canBecomeKeyWindow());
  window_->Show();
  if (canBecomeKeyWindow()) window_->SetActive(true);
}

void CVelloranBubble::showAt_inView(Point p, View* view) {
  updatePosition_inView(p, view);
  Show();
}

void CVelloranBubble::showAt_andBindInView_option(Point p, View* view, int option) {
  updatePosition_inView(p, view);
  bindToView_atPoint_option(view, p, option);
  Show();
}

void CVelloranBubble::bindToView_atPoint_option(View* view, Point p, int option) {
  if (view == nullptr || view->window() == nullptr) return;
  unbind();
  platform::ui::Window* host = view->window();
  platform::ui::Window* parent = window_->parent_window();
  if (parent != nullptr && parent != host) parent->RemoveChildWindow(window_.get());
  if (window_->parent_window() != host) host->AddChildWindow(window_.get());
  view->SetPostsFrameChangedNotifications(true);
  auto& center = platform::NotificationCenter::Default();
  auto about = [this](const void* object) {
    return [this, object](const platform::Notification& n) {
      if (n.object == object) onFollowViewPositionChanged();
    };
  };
  follow_frame_ = platform::ScopedObserver(center, platform::ui::kViewFrameDidChangeNotification, about(view));
  follow_move_ = platform::ScopedObserver(center, platform::ui::kWindowDidMoveNotification, about(host));
  follow_resize_ = platform::ScopedObserver(center, platform::ui::kWindowDidResizeNotification, about(host));
  // The view (and with it its window's tree) going away ends the binding.
  follow_gone_ = platform::ScopedObserver(center, platform::ui::kViewWillBeDestroyedNotification,
                                          [this, view](const platform::Notification& n) {
                                            if (n.object == view) unbind();
                                          });
  follow_view_ = view;
  follow_point_ = p;
  const Size s = view->frame().size;
  follow_point_unitization_ = {s.width != 0 ? p.x / s.width : 0, s.height != 0 ? p.y / s.height : 0};
  follow_option_ = option;
}

void CVelloranBubble::unbind() {
  if (follow_view_ != nullptr) {
    follow_frame_.Reset();
    follow_move_.Reset();
    follow_resize_.Reset();
    follow_gone_.Reset();
    follow_view_ = nullptr;
  }
  follow_point_ = {0, 0};
  follow_option_ = 0;
}

void CVelloranBubble::onFollowViewPositionChanged() {
  if (follow_view_ == nullptr) return;
  if (follow_option_ == 0) {
    updatePosition_inView(follow_point_, follow_view_);
  } else if (follow_option_ == 1) {
    const Size s = follow_view_->frame().size;
    updatePosition_inView({s.width * follow_point_unitization_.x, s.height * follow_point_unitization_.y},
                          follow_view_);
  }
}

void CVelloranBubble::prepareFadeAnimation() {
  clearDelayTimer();
  stopFadeIn();
  stopFadeOut();
  const VelloranBubbleFadeDescription_ f = description_->fadeDescription()
                                               ? description_->unpackFadeDescription()
                                               : VelloranBubbleFadeDescription_{0, 0, 0};
  if (f.fadeInDuration != 0) {
    fade_in_ = std::make_unique<WindowFadeAnimation>(window_.get(), WindowFadeAnimation::Effect::kFadeIn);
    fade_in_->SetDuration(f.fadeInDuration);
    fade_in_->on_end = [this](platform::ui::Animation&) {
      installDelayTimer();
      fade_in_.reset();
    };
  }
  if (f.fadeOutDuration != 0) {
    fade_out_ = std::make_unique<WindowFadeAnimation>(window_.get(), WindowFadeAnimation::Effect::kFadeOut);
    fade_out_->SetDuration(f.fadeOutDuration);
    fade_out_->on_end = [this](platform::ui::Animation&) { fade_out_.reset(); };
  }
}

void CVelloranBubble::startFadeProcess() {
  prepareFadeAnimation();
  if (!startFadeIn()) {
    window_->SetCanBecomeKey(canBecomeKeyWindow());
    window_->Show();
    if (canBecomeKeyWindow()) window_->SetActive(true);
    installDelayTimer();
  }
}

bool CVelloranBubble::startFadeIn() {
  if (!fade_in_) return false;
  window_->SetAlphaValue(0);
  window_->SetCanBecomeKey(canBecomeKeyWindow());
  window_->Show();
  fade_in_->Start();
  return true;
}

bool CVelloranBubble::startFadeOut() {
  if (!fade_out_) return false;
  fade_out_->Start();
  return true;
}

void CVelloranBubble::stopFadeIn() { fade_in_.reset(); }
void CVelloranBubble::stopFadeOut() { fade_out_.reset(); }

void CVelloranBubble::installDelayTimer() {
  clearDelayTimer();
  const double show = description_->fadeDescription() ? description_->unpackFadeDescription().showDuration : 0;
  // Common modes: it fires while a modal panel runs and while tracking.
  delay_timer_ = platform::ScopedTimer(platform::RunLoop::Current(), Seconds(show), platform::Duration::zero(),
                                       [this] { onDelayTimer(); }, platform::RunLoopMode::kCommon);
}

void CVelloranBubble::clearDelayTimer() { delay_timer_ = platform::ScopedTimer(); }

void CVelloranBubble::onDelayTimer() {
  clearDelayTimer();
  if (!startFadeOut()) close();
}

void CVelloranBubble::onClose() {
  platform::Notification n;
  n.name = VelloranBubbleClosedNotification;
  n.object = this;
  platform::NotificationCenter::Default().Post(n);
  close();
}

void CVelloranBubble::close() {
  cleanUp();
  window_->Hide();
}

void CVelloranBubble::cleanUp() {
  clearDelayTimer();
  stopFadeIn();
  stopFadeOut();
  unbind();
  if (platform::ui::Window* parent = window_->parent_window()) parent->RemoveChildWindow(window_.get());
}

bool CVelloranBubble::canBecomeKeyWindow() const { return description_->bCloseOnLostFocus(); }

void CVelloranBubble::resignKeyWindow() {
  if (description_->bCloseOnLostFocus()) close();
}
