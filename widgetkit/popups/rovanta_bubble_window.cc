/*
 * Hangs a caller's view in a shadow-framed bubble from a point on the screen. The view's
 * constructor does the arithmetic, turning the content's size and the anchor into a y-up screen
 * frame; the window's constructor takes that frame over and leaves the view filling the window
 * from 0,0. A click on the close button goes through onCloseBubble() to the caller's callback,
 * then to the window's close(). The pictures are loaded once, but the frame is put together again
 * at each draw.
 */
#include "widgetkit/popups/rovanta_bubble_window.h"

#include <algorithm>

#include "platform/ui/screen.h"
#include "widgetkit/tnd_host_strings.h"
#include "widgetkit/popups/rovanta_shadow_window.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::Screen;
using platform::ui::View;
using platform::ui::ViewImage;

namespace {

ViewImage::Ptr File(const std::string& file) { return widgetkit::LibraryViewImageNamed(file); }

}  // namespace

void RovantaBubbleView::CloseButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (!images) return;
  // Pressed wins over hover: while highlighted, slot 2 is used whatever setShown() last stored.
  const ViewImage::Ptr& image = (*images)[size_t(IsHighlighted() ? 2 : shown_)];
  if (!image || !image->IsValid()) return;
  image->Draw(ctx, bounds(), {}, ViewImage::Operation::kSourceOver, 1.0);
}

RovantaBubbleView::RovantaBubbleView(std::unique_ptr<View> content, Point a, std::function<void()> close_callback)
    : close_callback_(std::move(close_callback)) {
  SetFlipped(false);
  origin_image_ = File("bg_shadow_dialog_witharrow.png");
  // The margins are 22 left and right, 15 below and 48 above. Content of 300 by 250 with the
  // anchor at 1000,800 gives 344 by 313 at 701,487: the top edge lies at 800 and the right end at
  // 1045, 45 beyond the anchor.
  const Size c = content ? content->frame().size : Size{};
  const double tw = c.width + 44, th = c.height + 63;
  // The place uses the asked size even when the minimum wins.
  SetFrame(Rect(a.x - (tw - 45), a.y - th, std::max(260.0, tw), std::max(270.0, th)));
  if (content) {
    content->SetFrameOrigin({22, 15});
    content_ = AddSubview(std::move(content));
  }
  // An unreadable picture keeps its slot, empty.
  const char* const files[] = {"close_default.png", "bubble_close_hover.png", "bubble_close_pressed.png"};
  for (size_t i = 0; i < 3; ++i) {
    ViewImage::Ptr image = File(files[i]);
    close_images_[i] = image ? image : ViewImage::WithSize({0, 0});
  }
  const Rect b = bounds();
  const Rect button(b.width() - 26, b.height() - 26 - anchor_height_, 12, 12);
  auto close = std::make_unique<CloseButton>(button);
  close->images = &close_images_;
  close->action = [this](platform::ui::Control&) { onCloseBubble(); };
  tracking_tag_ = AddTrackingArea(button, platform::ui::TrackingArea::kEnteredAndExited);
  close_ = static_cast<CloseButton*>(AddSubview(std::move(close)));
}

RovantaBubbleView::~RovantaBubbleView() {
  if (tracking_tag_) RemoveTrackingArea(tracking_tag_);
}

// Detaching comes before close_window, so close() finds no parent and has only the hiding left to
// do. A window without a parent gets the callback alone and stays open. The callback must leave
// this view alive, since window() is read after it.
void RovantaBubbleView::onCloseBubble() {
  if (close_callback_) close_callback_();
  platform::ui::Window* w = window();
  if (w && w->parent_window()) {
    w->parent_window()->RemoveChildWindow(w);
    if (close_window) close_window();
  }
}

void RovantaBubbleView::MouseEntered(const platform::ui::MouseEvent&) { close_->setShown(1); }

void RovantaBubbleView::MouseExited(const platform::ui::MouseEvent&) { close_->setShown(0); }

ViewImage::Ptr RovantaBubbleView::shadowImageInRect(const Rect& r) {
  if (!origin_image_) return nullptr;
  const Size p = origin_image_->size();
  const double aw = anchor_width_, ah = anchor_height_;
  // In a bubble 344 wide the notch covers x 282 to 311, around the anchor at 299.
  const ViewImage::Ptr notch =
      TndMeetingAdditions::subImageInRect(*origin_image_, Rect(p.width - 42 - aw, p.height - ah - 8, aw + 8, ah + 8));
  return widgetkit::DrawShadowFrame(widgetkit::ShadowFramePieces::Cut(*origin_image_), r, notch,
                                    Rect(r.width() - 41 - aw, r.height() - ah - 8, aw + 8, ah + 10));
}

void RovantaBubbleView::Draw(platform::gfx::Context& ctx, const Rect&) {
  ViewImage::Ptr frame = shadowImageInRect(bounds());
  if (!frame) return;
  frame->Draw(ctx, Rect({0, 0}, frame->size()), {}, ViewImage::Operation::kSourceOver, 1.0);
}

RovantaBubbleWindow::RovantaBubbleWindow(platform::ui::Window* parent, std::unique_ptr<View> content, Point anchor,
                                         std::function<void()> close_callback) {
  window_ = platform::ui::Window::Create({0, 0});
  window_->SetBorderless(true);
  window_->SetOpaque(false);
  window_->SetBackgroundColor(platform::gfx::Color{0, 0, 0, 0});
  window_->SetAlphaValue(1);
  auto bubble = std::make_unique<RovantaBubbleView>(std::move(content), anchor, std::move(close_callback));
  const Rect f = bubble->frame();
  // Until here the view's frame held screen coordinates; as a subview it must start at 0,0, so f
  // keeps the place for the window.
  bubble->SetFrameOrigin({0, 0});
  bubble->SetAutoresizingMask(View::kFillSuperview);
  bubble->close_window = [this] { close(); };
  window_->SetScreenFrame(Screen::RectFromYUp(f));
  bubble_ = static_cast<RovantaBubbleView*>(window_->content_view().AddSubview(std::move(bubble)));
  window_->SetLevel(platform::ui::WindowLevelForKey(platform::ui::kMainMenuWindowLevelKey));
  if (parent) parent->AddChildWindow(window_.get());
  window_->Show();
}

// The parent holds a raw pointer to window_, so it must be detached before the member is freed.
RovantaBubbleWindow::~RovantaBubbleWindow() { close(); }

Rect RovantaBubbleWindow::frame() const { return Screen::RectToYUp(window_->screen_frame()); }

void RovantaBubbleWindow::resetAnchorPoint(Point a) {
  const Size s = window_->size();
  window_->SetScreenFrame(Screen::RectFromYUp(Rect(a.x - (s.width - 45), a.y - s.height, s.width, s.height)));
}

void RovantaBubbleWindow::close() {
  if (platform::ui::Window* parent = window_->parent_window()) parent->RemoveChildWindow(window_.get());
  window_->Hide();
}
