/*
 * Builds a borderless window whose frame, title bar and client area are laid out by its content
 * view, and lets it follow another view. The style mask drives the layout: setting it on the
 * content view picks the bottom shift and calls reLayout(). The shadow frame is assembled from
 * nine pieces of one picture and cached by size and arrow. Following runs from attaching a view,
 * through popWithFollowView(), which makes the window a child of the view's window and observes
 * both, to removeFollowView(). close() first tells observers, then detaches and hides, and the
 * window can be shown again afterwards.
 */
#include "widgetkit/popups/rovanta_shadow_window.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/key_event.h"
#include "platform/ui/screen.h"
#include "widgetkit/tnd_host_strings.h"
#include "widgetkit/tnd_meeting_additions.h"
#include "widgetkit/tnd_meeting_geometry.h"

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::Screen;
using platform::ui::View;
using platform::ui::ViewImage;
using TitleBar = RovantaShadowWindowTitleBar;

const char* const kRovantaShadowWindowNonActiveHideNotification = "RovantaShadowWindowNonActiveHideNotification";
const char* const kRovantaShadowWindowShadowMaskChangedNotification =
    "rovendaShadowWindowShadowMaskChangedNotification";

namespace {

ViewImage::Ptr LibraryPicture(const std::string& name) { return widgetkit::LibraryViewImageNamed(name + ".png"); }

// A missing picture counts as width 0, so the title width below still comes out.
double PictureWidth(const std::string& name) {
  ViewImage::Ptr image = LibraryPicture(name);
  return image ? image->size().width : 0;
}

}  // namespace

namespace widgetkit {

// Coordinates are y up, so the top pieces start at H - 22. Corners are 20 by 22 and the edge
// strips 5 points thick, taken right beside a corner; the picture must be at least 25 by 27 for
// the strips to lie inside it. The centre is not cut but made as a plain white tile.
ShadowFramePieces ShadowFramePieces::Cut(const ViewImage& p) {
  const double W = p.size().width, H = p.size().height;
  using TndMeetingAdditions::subImageInRect;
  ShadowFramePieces out;
  out.parts[kTopLeft] = subImageInRect(p, Rect(0, H - 22, 20, 22));
  out.parts[kTop] = subImageInRect(p, Rect(20, H - 22, 5, 22));
  out.parts[kTopRight] = subImageInRect(p, Rect(W - 20, H - 22, 20, 22));
  out.parts[kLeft] = subImageInRect(p, Rect(0, 22, 20, 5));
  out.parts[kRight] = subImageInRect(p, Rect(W - 20, 22, 20, 5));
  out.parts[kBottomLeft] = subImageInRect(p, Rect(0, 0, 20, 22));
  out.parts[kBottom] = subImageInRect(p, Rect(20, 0, 5, 22));
  out.parts[kBottomRight] = subImageInRect(p, Rect(W - 20, 0, 20, 22));
  platform::gfx::Image white(5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) white.SetPixel(x, y, {255, 255, 255, 255});
  out.parts[kCentre] = ViewImage::FromImage(white);
  return out;
}

// All nine pieces must be set, since their sizes are read without a test. The origin of r is used
// inside an image of r's size, so r should start at 0,0 or the frame is shifted in its picture. In
// a frame of 334 by 257 the corners keep their 20 by 22 and the centre is stretched to 294 by 213.
ViewImage::Ptr DrawShadowFrame(const ShadowFramePieces& pieces, const Rect& r, const ViewImage::Ptr& over,
                               const Rect& over_rect) {
  ViewImage::Ptr out = ViewImage::WithSize(r.size);
  // Written as a negated test so that a NaN size counts as empty too.
  if (!(r.width() > 0) || !(r.height() > 0)) return out;
  auto focus = out->LockFocus();
  if (!focus) return out;
  platform::gfx::Context& ctx = focus->context();
  const auto& p = pieces.parts;
  auto size = [&](int k) { return p[size_t(k)]->size(); };
  const double x0 = r.x(), y0 = r.y(), x1 = r.max_x(), y1 = r.max_y();
  const Size tl = size(ShadowFramePieces::kTopLeft), tr = size(ShadowFramePieces::kTopRight),
             bl = size(ShadowFramePieces::kBottomLeft), br = size(ShadowFramePieces::kBottomRight);
  auto draw = [&](int k, const Rect& to) {
    // A frame narrower than two corners gives a negative strip, for instance 30 - 40 = -10; it is
    // skipped and the corners overlap.
    if (to.width() > 0 && to.height() > 0)
      p[size_t(k)]->Draw(ctx, to, {}, ViewImage::Operation::kSourceOver, 1.0);
  };
  draw(ShadowFramePieces::kBottomLeft, Rect(x0, y0, bl.width, bl.height));
  draw(ShadowFramePieces::kBottomRight, Rect(x1 - br.width, y0, br.width, br.height));
  draw(ShadowFramePieces::kTopLeft, Rect(x0, y1 - tl.height, tl.width, tl.height));
  draw(ShadowFramePieces::kTopRight, Rect(x1 - tr.width, y1 - tr.height, tr.width, tr.height));
  draw(ShadowFramePieces::kBottom, Rect(x0 + bl.width, y0, r.width() - bl.width - br.width, bl.height));
  draw(ShadowFramePieces::kTop, Rect(x0 + tl.width, y1 - tl.height, r.width() - tl.width - tr.width, tl.height));
  draw(ShadowFramePieces::kLeft, Rect(x0, y0 + bl.height, bl.width, r.height() - bl.height - tl.height));
  draw(ShadowFramePieces::kRight, Rect(x1 - br.width, y0 + br.height, br.width, r.height() - br.height - tr.height));
  draw(ShadowFramePieces::kCentre, Rect(x0 + bl.width, y0 + bl.height, r.width() - bl.width - br.width,
                                        r.height() - bl.height - tl.height));
  if (over) {
    // Clearing first removes the edge strip under the overlay, which would otherwise show through
    // its translucent pixels.
    over->Draw(ctx, over_rect, {}, ViewImage::Operation::kClear, 1.0);
    over->Draw(ctx, over_rect, {}, ViewImage::Operation::kSourceOver, 1.0);
  }
  return out;
}

}  // namespace widgetkit

// Content view.

RovantaShadowWindowContentView::RovantaShadowWindowContentView(const Rect& frame) : View(frame) {
  SetFlipped(false);
  origin_image_ = LibraryPicture("bg_audio_dialog_witharrow");
  // This place is provisional: the bar gets its real one from reLayout(), which runs once the
  // style mask is set.
  auto bar = std::make_unique<TitleBar>(Rect(0, frame.height() - 30, frame.width(), 30));
  bar->SetAutoresizingMask(View::kMaxYMargin);
  title_bar_ = static_cast<TitleBar*>(AddSubview(std::move(bar)));
}

RovantaShadowWindowContentView::~RovantaShadowWindowContentView() = default;

void RovantaShadowWindowContentView::setRvStyleMask(int mask) {
  title_bar_->setRvStyleMask(mask);
  // kArrowUp wins when both bits are set. The shift moves the bottom edge of the dialog and leaves
  // its top alone: in a view 200 high the dialog spans 17 to 191 with no shift, 6 to 191 with 11,
  // and 20 to 191 with -3. The mask and the shift must both be in place before reLayout().
  arrow_offset_ = (mask & TitleBar::kArrowUp) ? -3 : (mask & TitleBar::kFollow) ? 11 : 0;
  reLayout();
}

// Takes ownership of the view and gives it the client area at once. Passing null leaves the area
// empty.
void RovantaShadowWindowContentView::setClientView(std::unique_ptr<View> view) {
  if (client_) {
    (void)client_->RemoveFromSuperview();
    client_ = nullptr;
  }
  if (!view) return;
  view->SetFrame(clientRect());
  client_ = AddSubview(std::move(view));
}

Rect RovantaShadowWindowContentView::dialogRect() const {
  const Rect b = bounds();
  const double a = arrow_offset_;
  return Rect(11, 17 - a, b.width() - 22, b.height() - 26 + a);
}

Rect RovantaShadowWindowContentView::clientRect() const {
  if (rvStyleMask() & TitleBar::kNoTitleBar) return dialogRect();
  const Rect b = bounds();
  const double a = arrow_offset_;
  // 56 is the dialog's 26 plus the title bar's 30, so the client ends at height - 39, where
  // titleRect() begins.
  return Rect(11, 17 - a, b.width() - 22, b.height() - 56 + a);
}

Rect RovantaShadowWindowContentView::titleRect() const {
  if (rvStyleMask() & TitleBar::kNoTitleBar) return Rect();
  const Rect b = bounds();
  return Rect(11, b.height() - 39, b.width() - 22, 30);
}

void RovantaShadowWindowContentView::reLayout() {
  if (rvStyleMask() & TitleBar::kNoTitleBar) {
    title_bar_->SetHidden(true);
    if (client_) client_->SetFrame(dialogRect());
  } else {
    const Rect b = bounds();
    title_bar_->SetHidden(false);
    title_bar_->SetFrame(Rect(11, IsFlipped() ? 15 : b.y() + b.height() - 39, b.width() - 22, 30));
    if (client_) client_->SetFrame(clientRect());
  }
  SetNeedsDisplay();
}

// Layout follows the frame here, so a resize needs no separate call; reLayout() is virtual and a
// subclass's own version runs.
void RovantaShadowWindowContentView::FrameChanged(const Rect&) { reLayout(); }

ViewImage::Ptr RovantaShadowWindowContentView::shadowImageInRect(const Rect& rect) {
  if (!origin_image_) return nullptr;
  // The arrow belongs to the cache key because kFollow can change while the size stays the same.
  // Other style bits do not affect the picture.
  const bool arrow = rvStyleMask() & TitleBar::kFollow;
  // Redrawn at an unchanged size and style, the frame is the one made last.
  if (cached_ && cached_size_ == rect.size && cached_arrow_ == arrow) return cached_;
  // The pieces and the arrow depend on the source picture alone, so they are cut once and serve
  // all later sizes.
  if (!pieces_) {
    pieces_ = widgetkit::ShadowFramePieces::Cut(*origin_image_);
    const Size s = origin_image_->size();
    arrow_ = TndMeetingAdditions::subImageInRect(*origin_image_, Rect((s.width - 50) / 2, 0, 50, 22));
  }
  // The arrow sits in the middle of the bottom edge: in a frame 334 wide it starts at x 142.
  cached_ = widgetkit::DrawShadowFrame(*pieces_, rect, arrow ? arrow_ : nullptr,
                                       Rect((rect.width() - 50) / 2, 0, 50, 22));
  cached_size_ = rect.size;
  cached_arrow_ = arrow;
  ++frames_made_;
  return cached_;
}

void RovantaShadowWindowContentView::Draw(platform::gfx::Context& ctx, const Rect&) {
  ViewImage::Ptr frame = shadowImageInRect(bounds());
  if (!frame) return;
  frame->SetFlipped(IsFlipped());
  frame->Draw(ctx, Rect({0, 0}, frame->size()), {}, ViewImage::Operation::kSourceOver, 1.0);
}

// Window.

RovantaShadowWindow::RovantaShadowWindow(const Rect& rect, int mask) {
  // Only the size of rect is used; its origin does not place the window.
  auto content = std::make_unique<RovantaShadowWindowContentView>(Rect({0, 0}, rect.size));
  RovantaShadowWindowContentView* view = content.get();
  Setup(std::move(content), mask, 0.95);
  // Read after Setup(), because the mask decides the margins. A plain style with a title bar gives
  // an offset of 22 by 56.
  const Rect client = view->clientRect();
  client_offset_ = {rect.width() - client.width(), rect.height() - client.height()};
}

RovantaShadowWindow::RovantaShadowWindow(std::unique_ptr<View> content_view, int mask) {
  Setup(std::move(content_view), mask, 1.0);
}

// Accepts a content view of another class, or none: shadowContentView() is then null, and the
// methods that go through it do nothing or return an empty value. The mask goes straight to the
// view, so building a window posts no mask notification.
void RovantaShadowWindow::Setup(std::unique_ptr<View> content, int mask, double alpha) {
  const Size size = content ? content->frame().size : Size{};
  window_ = platform::ui::Window::Create(size);
  window_->SetBorderless(true);
  window_->SetHasShadow(false);
  window_->SetOpaque(false);
  window_->SetBackgroundColor(platform::gfx::Color{0, 0, 0, 0});
  window_->SetMovable(true);
  window_->SetHidesOnDeactivate(false);
  window_->SetCanBecomeKey(true);
  window_->SetAlphaValue(alpha);
  if (content) {
    // The window has just been made in the content's size, so the content's own origin is dropped.
    content->SetFrame(Rect({0, 0}, size));
    content->SetAutoresizingMask(View::kFillSuperview);
    content_ = window_->content_view().AddSubview(std::move(content));
    window_->MakeFirstResponder(content_);
  }
  // Return presses the default button, and the key still goes on.
  window_->key_monitor = [this](const platform::ui::KeyEvent& e) {
    if (default_button_ && e.type == platform::ui::KeyEvent::Type::kDown &&
        e.key == platform::ui::KeyEvent::Key::kReturn)
      default_button_->PerformClick();
    return false;
  };
  if (auto* v = shadowContentView()) {
    v->getTitleBar()->close_window = [this] { close(); };
    v->setRvStyleMask(mask);
  }
  Level();
}

RovantaShadowWindow::~RovantaShadowWindow() {
  // The button goes first so that neither Return nor its destruction can reach it through this
  // object. close() then posts its notification, so observers may get a pointer to a window whose
  // derived part is already destroyed; they should compare it and not call into it.
  default_button_ = nullptr;
  default_button_gone_.Reset();
  close();
  // close() leaves the observers alone when there is no follow view, so they are ended here in any
  // case.
  EndFollowObservations();
}

void RovantaShadowWindow::Level() {
  window_->SetLevel(platform::ui::WindowLevelForKey(platform::ui::kNormalWindowLevelKey) + 1);
}

RovantaShadowWindowContentView* RovantaShadowWindow::shadowContentView() const {
  return dynamic_cast<RovantaShadowWindowContentView*>(content_);
}

View* RovantaShadowWindow::clientView() const {
  auto* v = shadowContentView();
  return v ? v->clientView() : nullptr;
}

void RovantaShadowWindow::setClientView(std::unique_ptr<View> view) {
  if (auto* v = shadowContentView()) v->setClientView(std::move(view));
}

std::string RovantaShadowWindow::title() const {
  auto* v = shadowContentView();
  return v ? v->title() : std::string();
}

void RovantaShadowWindow::setTitle(const std::string& title) {
  if (auto* v = shadowContentView()) v->setTitle(title);
}

int RovantaShadowWindow::rvStyleMask() const {
  auto* v = shadowContentView();
  return v ? v->rvStyleMask() : 0;
}

// The route that notifies. Calls made directly on the content view, as in Setup() and
// removeFollowView(), change the style silently.
void RovantaShadowWindow::setRvStyleMask(int mask) {
  if (auto* v = shadowContentView()) v->setRvStyleMask(mask);
  platform::Notification n;
  n.name = kRovantaShadowWindowShadowMaskChangedNotification;
  n.object = this;
  platform::NotificationCenter::Default().Post(n);
}

platform::ui::Control* RovantaShadowWindow::standardButtonWithTag(int tag) const {
  auto* v = shadowContentView();
  return v ? v->standardButtonWithTag(tag) : nullptr;
}

void RovantaShadowWindow::setTitleHasBackGround(bool on) {
  if (auto* v = shadowContentView()) v->setTitleHasBackGround(on);
}

// With a title bar, a frame of 322 by 256 at 0,0 gives a client of 300 by 200 at 11,17, and
// frameRectForClientRect() leads back. The bottom shift for kFollow or kArrowUp is not counted.
// Sizes too small for the margins end at 0.
Rect RovantaShadowWindow::clientRectForFrameRect(const Rect& r) const {
  const double t = rvStyleMask() & TitleBar::kNoTitleBar ? 0 : 30;
  return Rect(r.x() + 11, r.y() + 17, std::max(0.0, r.width() - 22), std::max(0.0, r.height() - 26 - t));
}

Rect RovantaShadowWindow::frameRectForClientRect(const Rect& r) const {
  const double t = rvStyleMask() & TitleBar::kNoTitleBar ? 0 : 30;
  return Rect(r.x() - 11, r.y() - 17, std::max(0.0, r.width() + 22), std::max(0.0, r.height() + 26 + t));
}

// The size is that of the client area. The margins are measured from the present layout and added:
// with a view of 322 by 256 around a client of 300 by 200, asking for 400 by 300 makes the window
// 422 by 356.
void RovantaShadowWindow::setContentSize(Size size) {
  auto* v = shadowContentView();
  if (!v) return;
  const Rect client = v->clientRect();
  client_offset_ = {v->bounds().width() - client.width(), v->bounds().height() - client.height()};
  // The top-left corner stays where it is on the screen.
  const Rect f = window_->screen_frame();
  window_->SetScreenFrame(
      Rect(f.origin, Size{size.width + client_offset_.width, size.height + client_offset_.height}));
  v->reLayout();
}

Rect RovantaShadowWindow::frame() const { return Screen::RectToYUp(window_->screen_frame()); }

void RovantaShadowWindow::setFrame(const Rect& frame_y_up) {
  window_->SetScreenFrame(Screen::RectFromYUp(frame_y_up));
  if (auto* v = shadowContentView()) v->reLayout();
}

int RovantaShadowWindow::getFitTitleWindowWidth(const std::string& title) {
  const platform::gfx::Font font = platform::gfx::UserInterfaceFont(13);
  const double w = platform::gfx::TextMeasurer::Current().Width(title, font);
  // The sum is cut to a whole number: a title of 100.7 with pictures 16 and 12 wide gives 140.
  return int(w + 12 + PictureWidth("icon_arrow_default") + PictureWidth("close_default"));
}

void RovantaShadowWindow::EndFollowObservations() {
  follow_gone_.Reset();
  follow_frame_.Reset();
  follow_move_.Reset();
}

void RovantaShadowWindow::AttachFollowView(View* view) {
  // Attaching the same view again keeps the running observers.
  if (view == follow_view_) return;
  EndFollowObservations();
  follow_view_ = view;
  if (!view) return;
  // Its going away detaches the window.
  view->SetPostsFrameChangedNotifications(true);
  follow_gone_ = platform::ScopedObserver(platform::NotificationCenter::Default(),
                                          platform::ui::kViewWillBeDestroyedNotification,
                                          [this](const platform::Notification& n) {
                                            if (n.object == follow_view_) removeFollowView();
                                          });
}

// Attaches without setting kFollow or the offset, so the frame gets no arrow;
// setFollowView_idOffset() does both. Nothing is shown until popWithFollowView().
void RovantaShadowWindow::setFollowView(View* view) {
  if (!view) return removeFollowView();
  AttachFollowView(view);
}

void RovantaShadowWindow::setFollowView_idOffset(View* view, std::optional<int> offset) {
  if (!view) return removeFollowView();
  setRvStyleMask(rvStyleMask() | TitleBar::kFollow);
  AttachFollowView(view);
  follow_offset_ = offset.value_or(0);
}

// Undoes the attachment, and is harmless when there is none. follow_view_ is cleared before the
// follower is told, so a follower that closes or detaches this window from its callback finds
// nothing left to undo; the local copy keeps the view reachable for that call.
void RovantaShadowWindow::removeFollowView() {
  if (!follow_view_) return;
  View* view = follow_view_;
  if (auto* v = shadowContentView()) v->setRvStyleMask(v->rvStyleMask() & ~TitleBar::kFollow);
  if (platform::ui::Window* parent = window_->parent_window()) parent->RemoveChildWindow(window_.get());
  view->SetPostsFrameChangedNotifications(false);
  EndFollowObservations();
  follow_view_ = nullptr;
  if (auto* follower = dynamic_cast<RovantaShadowWindowFollower*>(view)) follower->onActionWindowClosed(this);
  Level();
}

void RovantaShadowWindow::popWithFollowView() {
  if (!follow_view_) {
    if (auto* v = shadowContentView()) v->setRvStyleMask(v->rvStyleMask() & ~TitleBar::kFollow);
    // A window already on screen keeps its place; a hidden one is centred in the main screen's
    // visible area.
    if (!window_->IsVisible()) {
      const Rect s = Screen::MainVisibleFrame();
      const Size z = window_->size();
      window_->SetScreenFrame(Rect(s.x() + (s.width() - z.width) / 2, s.y() + (s.height() - z.height) / 2,
                                   z.width, z.height));
    }
    Level();
    window_->Show();
    window_->SetActive(true);
    return;
  }
  platform::ui::Window* host = follow_view_->window();
  // A view outside a window has no host; the parent then stays as it was, and the move handler's
  // own test of host keeps a null object from matching.
  if (host && window_->parent_window() != host) {
    if (platform::ui::Window* parent = window_->parent_window()) parent->RemoveChildWindow(window_.get());
    host->AddChildWindow(window_.get());
  }
  follow_view_->SetPostsFrameChangedNotifications(true);
  auto& center = platform::NotificationCenter::Default();
  // Two observers are needed because a move of the host window does not change the view's frame.
  // Popping again replaces them.
  follow_frame_ = platform::ScopedObserver(center, platform::ui::kViewFrameDidChangeNotification,
                                           [this](const platform::Notification& n) {
                                             if (n.object == follow_view_) onFollowViewPositionChanged();
                                           });
  follow_move_ = platform::ScopedObserver(center, platform::ui::kWindowDidMoveNotification,
                                          [this, host](const platform::Notification& n) {
                                            if (host && n.object == host) onFollowViewPositionChanged();
                                          });
  onFollowViewPositionChanged();
}

// The second step uses the follow view's window, not the sender's, so the sender must be in that
// same window for the result to be right.
Point RovantaShadowWindow::ConvertPointToBase_sender(Point p, const View* sender) const {
  const Point base = TndMeetingAdditions::convertPointToBase_Tnd(sender, p);
  return TndMeetingAdditions::convertBaseToScreen_Tnd(follow_view_ ? follow_view_->window() : nullptr, base);
}

void RovantaShadowWindow::onFollowViewPositionChanged() {
  if (!follow_view_) return;
  const Point anchor{follow_view_->frame().width() / 2, double(follow_offset_)};
  popUp(ConvertPointToBase_sender(anchor, follow_view_));
}

// The point is in y-up screen coordinates and becomes the middle of the window, whose bottom edge
// lies 5 below it. The x is cut to a whole point: 500 with a width of 321 gives 339.5, so 339.
void RovantaShadowWindow::popUp(Point p) {
  const Size s = window_->size();
  window_->SetScreenFrame(Screen::RectFromYUp(Rect(std::trunc(p.x - s.width / 2), p.y - 5, s.width, s.height)));
  window_->Show();
  window_->SetActive(true);
}

// Unlike close(), this posts no notification, so observers of the hide do not hear of it.
void RovantaShadowWindow::activeHide() {
  removeFollowView();
  window_->Hide();
}

void RovantaShadowWindow::close() {
  // Observers may close us again; post once.
  if (closing_) return;
  closing_ = true;
  platform::Notification n;
  n.name = kRovantaShadowWindowNonActiveHideNotification;
  n.object = this;
  // Posted before the detaching, so observers still find the follow view and the parent in place.
  // A subclass may clear follow_view_ here, which makes removeFollowView() below return at once.
  platform::NotificationCenter::Default().Post(n);
  removeFollowView();
  window_->Hide();
  closing_ = false;
}

void RovantaShadowWindow::closeAndSendAction(bool) {
  // Acts only on a window with the kFollow style; the argument has no effect.
  if (rvStyleMask() & TitleBar::kFollow) close();
}

void RovantaShadowWindow::clearEventMonitor() {}

void RovantaShadowWindow::orderFrontRegardless() {
  // A follower is not shown while its parent window is hidden. Otherwise the window is shown
  // without being made active.
  if (follow_view_ && window_->parent_window() && !window_->parent_window()->IsVisible()) return;
  window_->Show();
}

// The button is borrowed. Its destruction clears the pointer, after which Return presses nothing;
// passing null does the same at once.
void RovantaShadowWindow::setDefaultButtonForHybrid(platform::ui::Button* button) {
  default_button_ = button;
  default_button_gone_.Reset();
  if (!button) return;
  button->SetPostsFrameChangedNotifications(true);
  default_button_gone_ = platform::ScopedObserver(platform::NotificationCenter::Default(),
                                                  platform::ui::kViewWillBeDestroyedNotification,
                                                  [this](const platform::Notification& n) {
                                                    if (n.object == default_button_) {
                                                      default_button_ = nullptr;
                                                      // Comes last because it drops the observer whose
                                                      // handler is running.
                                                      default_button_gone_.Reset();
                                                    }
                                                  });
}
