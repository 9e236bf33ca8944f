/*
 * Swaps pictures on pointer events and shows tips on hover. The base view holds three pictures and
 * the one being shown; its handlers assign the shown one through setImage, which requests the
 * redraw. The two derived views run the base handler first and then show or close their tip. One
 * uses a tip manager, created when first needed, and answers getUITipPos as its delegate; the
 * other uses a controller handed to it and works out the position itself.
 */
#include "widgetkit/velloran_tracking_image_view.h"

#include <algorithm>

#include "platform/ui/screen.h"
#include "platform/ui/window.h"

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;

namespace {

// A point of the view on the screen, y up.
Point ToScreen(const platform::ui::View* view, Point p) {
  // The point goes to window coordinates, then has the window's origin added, and is then turned
  // to y up. Outside a window it comes back unconverted.
  const platform::ui::Window* w = view->window();
  if (!w) return p;
  const Point in_window = view->ConvertToWindow(p);
  const Point origin = w->screen_frame().origin;
  return Screen::PointToYUp({origin.x + in_window.x, origin.y + in_window.y});
}

}  // namespace

// --- Tracking image view ---

VelloranTrackingImageView::VelloranTrackingImageView(const Rect& frame) : View(frame) {}

VelloranTrackingImageView::~VelloranTrackingImageView() = default;

void VelloranTrackingImageView::initNormalImage_hoverImage_pressedImg(Image normal, Image hover, Image pressed) {
  mNormalImage = std::move(normal);
  mHoverImage = std::move(hover);
  mPressedImage = std::move(pressed);
  setImage(mNormalImage);
}

// Replacing one of the three stored pictures does not change the shown one; the new picture
// appears when an event next assigns it.
void VelloranTrackingImageView::setImage(Image image) {
  shown_ = std::move(image);
  SetNeedsDisplay();
}

VelloranTrackingImageView::Image VelloranTrackingImageView::getImage() const {
  return isMouseInsideView() ? mHoverImage : mNormalImage;
}

// Asks for the pointer's present place instead of relying on the entered and exited events.
// Subtracting the window's origin undoes the step ToScreen makes, and the visible rectangle is
// tested, not the full bounds.
bool VelloranTrackingImageView::isMouseInsideView() const {
  const platform::ui::Window* w = window();
  if (!w) return false;
  const Point screen = Screen::PointerLocation();
  const Point origin = w->screen_frame().origin;
  const Point p = ConvertFromWindow({screen.x - origin.x, screen.y - origin.y});
  return VisibleRect().Contains(p);
}

// Runs on every window and frame change. There is one tag, so the old area is removed before the
// tag is overwritten.
void VelloranTrackingImageView::updateTrackingAreas() {
  if (mTrackingArea) RemoveTrackingArea(mTrackingArea);
  mTrackingArea = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
}

bool VelloranTrackingImageView::MouseDown(const platform::ui::MouseEvent&) {
  setImage(mPressedImage);
  return true;
}

// The button may come up after the pointer has left the view, so the picture is chosen by where
// the pointer is now.
bool VelloranTrackingImageView::MouseUp(const platform::ui::MouseEvent&) {
  setImage(getImage());
  return true;
}

void VelloranTrackingImageView::MouseEntered(const platform::ui::MouseEvent&) { setImage(mHoverImage); }
void VelloranTrackingImageView::MouseExited(const platform::ui::MouseEvent&) { setImage(mNormalImage); }

void VelloranTrackingImageView::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (!shown_) return;
  // An image view: at its own size (smaller to fit), centred.
  const Rect b = bounds();
  const auto size = shown_->size();
  // Keeps the divisions below from a zero size.
  if (size.width <= 0 || size.height <= 0) return;
  // The 1.0 stops small pictures from being enlarged. In a 20 x 20 view a 40 x 20 picture gets
  // scale 0.5 and is drawn 20 x 10 at (0, 5); a 16 x 16 one stays as it is, at (2, 2).
  const double scale = std::min({1.0, b.width() / size.width, b.height() / size.height});
  const double w = size.width * scale, h = size.height * scale;
  shown_->Draw(ctx, Rect((b.width() - w) / 2, (b.height() - h) / 2, w, h), Rect(),
               platform::ui::ViewImage::Operation::kSourceOver, 1.0);
}

// --- Info tip ---

VelloranInfoImageView::~VelloranInfoImageView() { cleanUpUIMgr(); }

void VelloranInfoImageView::initVelloranInfoImageView_hoverImage_pressedImg_tipWidth(Image normal, Image hover,
                                                                                   Image pressed, int width) {
  initNormalImage_hoverImage_pressedImg(std::move(normal), std::move(hover), std::move(pressed));
  tipViewWidth_ = width;
}

void VelloranInfoImageView::MouseEntered(const platform::ui::MouseEvent& e) {
  VelloranTrackingImageView::MouseEntered(e);
  showUITip();
}

void VelloranInfoImageView::MouseExited(const platform::ui::MouseEvent& e) {
  VelloranTrackingImageView::MouseExited(e);
  // The manager is kept after closing, so the next hover reuses it along with any customized tip.
  if (uiTipMgr_) uiTipMgr_->closeUITip();
}

// The text is handed over at each show, so a changed info tip appears at the next hover. A width
// of 0 means that none was asked for, and the tip is shown without one.
void VelloranInfoImageView::showUITip() {
  if (!uiTipMgr_) uiTipMgr_ = std::make_unique<CVelloranTipMgr>(mInfoTip, this, this);
  else uiTipMgr_->setTipDescription(mInfoTip);
  if (tipViewWidth_ != 0) uiTipMgr_->showUITipWithWidth(tipViewWidth_);
  else uiTipMgr_->showUITip();
}

// The old manager is cleaned up before it is replaced, and the new one takes ownership of the
// given tip.
void VelloranInfoImageView::customizeUITip(std::unique_ptr<CVelloranTooltip> tip) {
  cleanUpUIMgr();
  uiTipMgr_ = std::make_unique<CVelloranTipMgr>(mInfoTip, this, this);
  uiTipMgr_->setUiTip(std::move(tip));
  uiTipMgr_->setTipDescription(mInfoTip);
}

// A repeated call finds no manager and does nothing, so the destructor may follow an earlier
// cleanup.
void VelloranInfoImageView::cleanUpUIMgr() {
  if (!uiTipMgr_) return;
  uiTipMgr_->cleanUp();
  uiTipMgr_.reset();
}

std::optional<Point> VelloranInfoImageView::getUITipPos() {
  if (!uiTipMgr_) return Point{0, 0};
  const double w = frame().width();
  double tw = 0, th = 0;
  if (CVelloranTooltip* tip = uiTipMgr_->uiTip()) {
    tw = tip->window().size().width;
    th = tip->window().size().height;
  }
  // Centred below the view: for a view 20 wide and a tip of 100 x 30 this is (-40, -30). The
  // sideways shift comes first, so the height check sees the moved point.
  double x = w / 2 - tw / 2, y = -th;
  x -= getTipWidthBeyondOfScreen_tipWidth_parentView({x, y}, float(tw), this);
  y = reGetTipHeightIfBeyondScreen_tipHeight_parentView({x, y}, float(th), this);
  return Point{x, y};
}

float VelloranInfoImageView::getTipWidthBeyondOfScreen_tipWidth_parentView(Point p, float width,
                                                                          const platform::ui::View* view) {
  const Point s = ToScreen(view, p);
  const Rect visible = Screen::RectToYUp(Screen::MainVisibleFrame());
  const double right = visible.x() + visible.width();
  // How far the tip's right edge passes that of the visible area: a tip 100 wide at 1400, with the
  // area ending at 1440, gives 60. The caller moves it left by that much.
  return s.x + width > right ? float(s.x + width - right) : 0.0f;
}

float VelloranInfoImageView::reGetTipHeightIfBeyondScreen_tipHeight_parentView(Point p, float,
                                                                              const platform::ui::View* view) {
  const Point s = ToScreen(view, p);
  const Rect visible = Screen::RectToYUp(Screen::MainVisibleFrame());
  // The result is a y in the view's coordinates, not a height. When the tip's lower edge would
  // fall below the visible area, the tip goes 5 points above the view's top instead: 25 for a view
  // 20 high.
  if (visible.y() > s.y) return float(view->frame().height() + 5);
  return float(p.y);
}

// --- Rich tip ---

void VelloranRichTipImageView::initNormalImage_hoverImage_pressedImg_tipController(
    Image normal, Image hover, Image pressed, std::unique_ptr<CVelloranRichTextTooltipController> c) {
  initNormalImage_hoverImage_pressedImg(std::move(normal), std::move(hover), std::move(pressed));
  mTipController = std::move(c);
  // A null controller is accepted; the view then only swaps pictures.
  if (mTipController) mTipController->setTarget(this);
}

Point VelloranRichTipImageView::tipPos() const {
  // The position routine, when set, wins over the computed place.
  if (mTipPosBlock) return mTipPosBlock();
  if (mTipController && mTipController->tip()) {
    const Rect b = bounds();
    const double th = mTipController->tip()->frame().height();
    // Centres the tip on the view's height. For a 20 x 20 view at (0, 0) and a tip 60 high this is
    // (45, -20): the tip spans -20 to 40, and both middles are at 10.
    return {b.x() + b.width() + 25, b.y() - (th - b.height()) / 2};
  }
  return {0, 0};
}

void VelloranRichTipImageView::MouseEntered(const platform::ui::MouseEvent& e) {
  VelloranTrackingImageView::MouseEntered(e);
  // Worked out at each entry, so it follows the tip's current height and the view's current
  // bounds.
  if (mTipController) mTipController->showTipAtPosition(tipPos());
}

void VelloranRichTipImageView::MouseExited(const platform::ui::MouseEvent& e) {
  VelloranTrackingImageView::MouseExited(e);
  if (mTipController) mTipController->hideTip();
}
