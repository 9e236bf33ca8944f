/*
 * Places a shadow window beside a view and keeps it there. popUpByNSView() attaches the view, and
 * from then on frame changes of the view, and frame changes or moves of the parent window, lead to
 * followPositionChanged(), which works out the place again from the current geometry. The content
 * view supplies the layout for its direction and the height of the arrow's point, which the
 * placement subtracts to bring that point level with the view. Closing arrives as the base's hide
 * notification and ends the following.
 */
#include "widgetkit/popups/rovanta_shadow_arrow_window.h"

#include "platform/ui/current_context.h"
#include "platform/ui/screen.h"
#include "widgetkit/tnd_host_strings.h"
#include "widgetkit/tnd_meeting_additions.h"
#include "widgetkit/tnd_meeting_geometry.h"

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;
using platform::ui::View;
using platform::ui::ViewImage;
using TitleBar = RovantaShadowWindowTitleBar;

namespace {

ViewImage::Ptr Picture(const std::string& name) { return widgetkit::LibraryViewImageNamed(name + ".png"); }

std::unique_ptr<View> ArrowContent(const Rect& client, int direction) {
  // The extra 34 and 57 are the margins of dialogRect() plus the 30-point title bar: a client of
  // 300 by 200 gives a view of 334 by 257, whose clientRect() is 300 by 200 again. The direction
  // is set before the base lays the view out.
  auto view = std::make_unique<RovantaShadowArrowContentView>(
      Rect(client.x(), client.y(), client.width() + 34, client.height() + 57));
  view->setArrowDirection(direction);
  return view;
}

}  // namespace

RovantaShadowArrowContentView::RovantaShadowArrowContentView(const Rect& frame)
    : RovantaShadowWindowContentView(frame),
      background_(Picture("rvshadow_dialog_bg")),
      right_arrow_(Picture("rvshadow_dialog_bg_left_arrow")),
      left_arrow_(Picture("rvshadow_dialog_bg_right_arrow")) {}

// The wider side margin is on the arrow's side: 20 on the right for direction 1, 19 on the left
// for direction 0. Below are 15 points and above 12.
Rect RovantaShadowArrowContentView::dialogRect() const {
  const Rect b = bounds();
  if (direction_ == 1) return Rect(14, 15, b.width() - 34, b.height() - 27);
  if (direction_ == 0) return Rect(19, 15, b.width() - 34, b.height() - 27);
  return b;
}

Rect RovantaShadowArrowContentView::clientRect() const {
  const Rect d = dialogRect();
  if (rvStyleMask() & TitleBar::kNoTitleBar) return d;
  return Rect(d.x(), d.y(), d.width(), d.height() - 30);
}

void RovantaShadowArrowContentView::reLayout() {
  if (rvStyleMask() & TitleBar::kNoTitleBar) {
    title_bar_->SetHidden(true);
    if (client_) client_->SetFrame(dialogRect());
  } else {
    const Rect c = clientRect(), b = bounds();
    title_bar_->SetHidden(false);
    // The bar stands on the client's top edge and ends at the dialog's: in a view 257 high it
    // spans 215 to 245 above a client from 15 to 215.
    title_bar_->SetFrame(Rect(c.x() - 2, b.y() + b.height() - 42, c.width() + 4, 30));
    if (client_) client_->SetFrame(c);
  }
  SetNeedsDisplay();
}

const ViewImage::Ptr& RovantaShadowArrowContentView::arrowImage() const {
  return direction_ == 1 ? right_arrow_ : left_arrow_;
}

// Rate 0 hangs the arrow from the title bar's top: with the top at 245, the offset at 50 and a
// picture 30 high, y is 171. Another rate centres the picture at that share of the height. If it
// would stick out it is centred instead: in a view 200 high, a picture of 40 at 0.95 would span
// 170 to 210, so y becomes 80. A picture shorter than the view fits at 0.5, so the recursion goes
// one level deep.
double RovantaShadowArrowContentView::getArrowOffsetY_arrowImage(float rate, const ViewImage::Ptr& image) const {
  const double ih = image ? image->size().height : 0, bh = bounds().height();
  if (rate == 0) {
    const Rect t = title_bar_->frame();
    return t.y() + t.height() - offset_y_ - ih + 6;
  }
  const double y = bh * rate - ih / 2;
  if (y >= 0 && y + ih <= bh) return y;
  if (ih >= bh) return 0;
  return getArrowOffsetY_arrowImage(0.5f, image);
}

double RovantaShadowArrowContentView::getArrowPointY() const {
  if (direction_ != 0 && direction_ != 1) return 0;
  const ViewImage::Ptr& image = arrowImage();
  return getArrowOffsetY_arrowImage(rate_, image) + (image ? image->size().height / 2 : 0);
}

void RovantaShadowArrowContentView::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (direction_ != 0 && direction_ != 1) return;
  const Rect b = bounds();
  // The nine-part helper below takes no context argument, so ctx has to be the current one.
  platform::ui::ScopedCurrentContext current(&ctx);
  if (background_) {
    const Rect r = direction_ == 1 ? Rect(b.x(), b.y(), b.width() - 5, b.height()) : Rect(5, b.y(), b.width() - 5, b.height());
    TndMeetingAdditions::drawSplitNinePartToFrameEx_withRadius(*background_, r, 20);
  }
  const ViewImage::Ptr& arrow = arrowImage();
  if (!arrow) return;
  const platform::gfx::Size s = arrow->size();
  const double x = direction_ == 1 ? b.width() - s.width - 1 : 0;
  arrow->Draw(ctx, Rect(x, getArrowOffsetY_arrowImage(rate_, arrow), s.width, s.height), {},
              ViewImage::Operation::kCopy, 1.0);
}

RovantaShadowArrowWindow::RovantaShadowArrowWindow(const Rect& client, int direction)
    : RovantaShadowWindow(ArrowContent(client, direction), 0x23) {
  closed_ = platform::ScopedObserver(platform::NotificationCenter::Default(),
                                     kRovantaShadowWindowNonActiveHideNotification,
                                     [this](const platform::Notification& n) { shadowWindowClosed(n); });
}

// The members, closed_ among them, are gone before the base destructor calls close(), so
// shadowWindowClosed() does not run then and the base does the detaching.
RovantaShadowArrowWindow::~RovantaShadowArrowWindow() {
  parent_frame_.Reset();
  parent_move_.Reset();
}

RovantaShadowArrowContentView* RovantaShadowArrowWindow::arrowContentView() const {
  return dynamic_cast<RovantaShadowArrowContentView*>(contentView());
}

void RovantaShadowArrowWindow::popUpByNSView(View* view) {
  if (!view) return;
  // Must come before follow_frame_ is set, because attaching a new view resets the follow
  // observers.
  AttachFollowView(view);
  follow_frame_ = platform::ScopedObserver(platform::NotificationCenter::Default(),
                                           platform::ui::kViewFrameDidChangeNotification,
                                           [this](const platform::Notification& n) {
                                             if (n.object == follow_view_) onFollowViewPositionChanged();
                                           });
  followPositionChanged();
  if (platform::ui::Window* host = view->window()) {
    if (window().parent_window() != host) {
      if (platform::ui::Window* old = window().parent_window()) old->RemoveChildWindow(&window());
      host->AddChildWindow(&window());
    }
    ObserveParent();
  }
}

// The pointers captured here are compared, not followed; the centre also reports other views and
// windows, hence the tests.
void RovantaShadowArrowWindow::ObserveParent() {
  platform::ui::Window* parent = window().parent_window();
  parent_frame_.Reset();
  parent_move_.Reset();
  if (!parent) return;
  View* parent_content = &parent->content_view();
  parent_content->SetPostsFrameChangedNotifications(true);
  auto& center = platform::NotificationCenter::Default();
  parent_frame_ = platform::ScopedObserver(center, platform::ui::kViewFrameDidChangeNotification,
                                           [this, parent_content](const platform::Notification& n) {
                                             if (n.object == parent_content) followPositionChanged();
                                           });
  parent_move_ = platform::ScopedObserver(center, platform::ui::kWindowDidMoveNotification,
                                          [this, parent](const platform::Notification& n) {
                                            if (n.object == parent) followPositionChanged();
                                          });
}

void RovantaShadowArrowWindow::onFollowViewPositionChanged() { followPositionChanged(); }

// The new size changes both the x and the arrow's height, so the place is worked out again, which
// also shows and activates the window.
void RovantaShadowArrowWindow::setContentSize(platform::gfx::Size size) {
  RovantaShadowWindow::setContentSize(size);
  followPositionChanged();
}

void RovantaShadowArrowWindow::shadowWindowClosed(const platform::Notification& n) {
  // The cast gives the same pointer type that close() posts as the object.
  if (n.object != static_cast<RovantaShadowWindow*>(this)) return;
  parent_frame_.Reset();
  parent_move_.Reset();
  EndFollowObservations();
  if (platform::ui::Window* parent = window().parent_window()) parent->RemoveChildWindow(&window());
  // The base's detaching then finds no follow view.
  follow_view_ = nullptr;
}

void RovantaShadowArrowWindow::followPositionChanged() {
  RovantaShadowArrowContentView* content = arrowContentView();
  if (!content) return;
  Rect f = frame();
  bool flipped = false;
  // Runs at most twice. A window 334 wide at direction 1, beside a view 80 wide at x 100, would
  // start at -234; it flips to direction 0 and starts at 180.
  for (;;) {
    double sx = 0, sy = 0, vh = 0, vw = 0;
    if (follow_view_) {
      const Rect in_base = TndMeetingAdditions::convertRectToBase_Tnd(follow_view_, follow_view_->bounds());
      const Point s = TndMeetingAdditions::convertBaseToScreen_Tnd(follow_view_->window(), in_base.origin);
      sx = s.x;
      sy = s.y;
      vh = follow_view_->bounds().height();
      vw = follow_view_->frame().width();
    }
    const double anchor_y = sy + vh / 2;
    const int direction = content->arrowDirection();
    double x = f.x(), y = f.y();
    if (direction == 1) {
      x = sx - f.width();
      y = anchor_y;
    } else if (direction == 0) {
      x = sx + vw;
      y = anchor_y;
    }
    y -= content->getArrowPointY();
    // One flip a placement: a window that fits on neither side keeps the
    // side tried last.
    const bool off_left = direction == 1 && x < 0;
    const bool off_right = direction == 0 && x + f.width() > Screen::MainFrame().width();
    if (!flipped && (off_left || off_right)) {
      content->setArrowDirection(off_left ? 0 : 1);
      // The second pass needs the new layout and arrow picture, since getArrowPointY() reads them.
      content->reLayout();
      flipped = true;
      ++flips_;
      continue;
    }
    f = Rect(x, y, f.width(), f.height());
    break;
  }
  window().SetScreenFrame(Screen::RectFromYUp(f));
  window().Show();
  window().SetActive(true);
}
