/*
 * Lays out, places and paints a tip bubble whose arrow marks a screen point. The constructor reads
 * colours, images and padding, then runs estimateTipOrigin, which measures width, then height,
 * then picks the side where the bubble fits and stores the rectangles that everything else reads.
 * Drawing rebuilds the outline from those rectangles, clips to it and paints body, images and
 * text. The same outline later decides whether the pointer is on the bubble, which stops or starts
 * the closing timer. Timer, close button and link click all end in closeTip, which hands the
 * closing to the host; closeDirect is what hides the window.
 */
#include "widgetkit/popups/bubble_tip_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/ui/current_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_layout.h"
#include "widgetkit/c_gradient.h"
#include "widgetkit/popups/text_block.h"
#include "widgetkit/tnd_host_strings.h"

extern "C" {
// A const at namespace scope has internal linkage by default; the extern declarations in the
// header, included above, are what make these visible to other files.
const char* const kUBubbleHasNotGradientKey = "UBubbleHasNotGradientKey";
const char* const kUBubbleBackgroundColorKey = "UBubbleBackgroundColorKey";
const char* const kUBubbleHasOutlineKey = "UBubbleHasOutlineKey";
const char* const kUBubbleOutlineColorKey = "UBubbleOutlineColorKey";
const char* const kUBubbleStartColorKey = "UBubbleStartColorKey";
const char* const kUBubbleEndColorKey = "UBubbleEndColorKey";
const char* const kUBubbleTextColorKey = "UBubbleTextColorKey";
const char* const kUBubbleTextFontSizeKey = "UBubbleTextFontSizeKey";
const char* const kUBubbleCloseNormalImgKey = "UBubbleCloseNormalImgKey";
const char* const kUBubbleCloseHoverImgKey = "UBubbleCloseHoverImgKey";
const char* const kUBubbleClosePressImgKey = "UBubbleClosePressImgKey";
const char* const kUBubbleInfoImgKey = "UBubbleInfoImgKey";
const char* const kUBubbleNeedInfoImgKey = "UBubbleNeedInfoImgKey";
}

using platform::gfx::Color;
using platform::gfx::Path;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;
using platform::ui::ViewImage;

namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double degrees) { return degrees * kPi / 180; }

ViewImage::Ptr LibraryImage(const char* name) {
  auto image = widgetkit::LibraryImageNamed(std::string(name) + ".png");
  return image ? ViewImage::FromImage(*image) : nullptr;
}

// A missing image counts as 0 by 0, so layout can go on without a null check.
platform::gfx::Size SizeOf(const ViewImage::Ptr& image) { return image ? image->size() : platform::gfx::Size{}; }

// Draws an image whole into r of a flipped view, source-over.
void DrawImageFlipped(platform::gfx::Context& ctx, const ViewImage& image, const Rect& r) {
  ctx.Save();
  // Moves the origin to the rectangle's lower edge and turns y upwards, so the image stands
  // upright in a view whose y runs down.
  ctx.Translate(r.x(), r.y() + r.height());
  ctx.Scale(1, -1);
  image.Draw(ctx, Rect(0, 0, r.width(), r.height()), Rect(), ViewImage::Operation::kSourceOver, 1.0);
  ctx.Restore();
}

// The view runs its hover logic from moves inside it.
constexpr uint32_t kTracking = platform::ui::TrackingArea::kEnteredAndExited | platform::ui::TrackingArea::kMouseMoved;

}  // namespace

// --- CTipCloseButton ---

CTipCloseButton::CTipCloseButton(const Rect& frame) : Button(frame) { setTrackingRect(); }

CTipCloseButton::~CTipCloseButton() {
  removeTrackingTags();
  clearImg();
}

void CTipCloseButton::setNormalImage_hoverImage_pressImage(Ptr normal, Ptr hover, Ptr press) {
  clearImg();
  normal_ = std::move(normal);
  hover_ = std::move(hover);
  press_ = std::move(press);
  SetNeedsDisplay();
}

void CTipCloseButton::clearImg() { normal_ = hover_ = press_ = nullptr; }

CTipCloseButton::Ptr CTipCloseButton::currentImage() const {
  // A held button wins over hover. A null image for the current state is not replaced by another
  // one; Draw then paints nothing.
  if (IsHighlighted()) return press_;
  if (mouse_entered_) return hover_;
  return normal_;
}

void CTipCloseButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Ptr image = currentImage();
  if (!image) return;
  DrawImageFlipped(ctx, *image, Rect(0, 0, bounds().width(), bounds().height()));
}

void CTipCloseButton::setTrackingRect() {
  // An existing area is kept as it is, even if the bounds have changed. To renew it, call
  // removeTrackingTags first, as WindowChanged does.
  if (tracking_tag_) return;
  bool inside = false;
  if (platform::ui::Window* w = window()) {
    const Point screen = Screen::PointerLocation();
    // Screen to window coordinates: a pointer at (500, 300) with the window at (400, 250) becomes
    // (100, 50).
    const Point in_window{screen.x - w->screen_frame().x(), screen.y - w->screen_frame().y()};
    const Point local = ConvertFromWindow(in_window);
    // Asking the superview rather than testing the bounds means a view lying over the button also
    // counts as covering it. Without a superview the pointer counts as outside.
    View* hit = superview() ? superview()->HitTest(superview()->ConvertPointFromView(local, this)) : nullptr;
    if (hit == this) {
      inside = true;
      w->MakeFirstResponder(this);
    }
  }
  // Taken from where the pointer is now, so a button that appears under it starts with its hover
  // image.
  mouse_entered_ = inside;
  tracking_tag_ = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
}

void CTipCloseButton::removeTrackingTags() {
  if (tracking_tag_) RemoveTrackingArea(tracking_tag_);
  tracking_tag_ = 0;
}

void CTipCloseButton::MouseEntered(const platform::ui::MouseEvent&) {
  mouse_entered_ = true;
  SetNeedsDisplay();
}

void CTipCloseButton::MouseExited(const platform::ui::MouseEvent&) {
  mouse_entered_ = false;
  SetNeedsDisplay();
}

void CTipCloseButton::WindowWillChange(platform::ui::Window* new_window) {
  // Runs while window() still gives the old window, so the area is removed before the button
  // leaves it.
  if (!new_window && window()) removeTrackingTags();
}

void CTipCloseButton::WindowChanged() {
  if (window()) {
    removeTrackingTags();
    setTrackingRect();
  }
}

// --- bubbleTipView ---

bubbleTipView::bubbleTipView(Point anchor, const std::string* text, int arrowPosition, platform::ui::Window* window,
                             BubbleTipHost* host, const widgetkit::TipAttributes* dict, const Options& options)
    : View(Rect()), pParentWin_(window), host_(host), arrowPoint_(anchor), arrowside_(arrowPosition),
      arrowCurside_(arrowPosition) {
  if (dict) {
    attributes_ = *dict;
    // The flag and its colour count as a pair: with either key missing, both members keep their
    // defaults and the gradient is used. The outline below follows the same rule.
    if (dict->Has(kUBubbleHasNotGradientKey) && dict->Has(kUBubbleBackgroundColorKey)) {
      hasNotGradient_ = dict->Bool(kUBubbleHasNotGradientKey).value_or(false);
      backgroundColor_ = dict->Colour(kUBubbleBackgroundColorKey);
    }
    if (dict->Has(kUBubbleHasOutlineKey) && dict->Has(kUBubbleOutlineColorKey)) {
      hasOutline_ = dict->Bool(kUBubbleHasOutlineKey).value_or(false);
      outlineColor_ = dict->Colour(kUBubbleOutlineColorKey);
    }
  }
  const widgetkit::TipAttributes& a = attributes_;
  tipTopColor_ = a.Colour(kUBubbleStartColorKey).value_or(Color{1, 1, 1, tipAlpha_});
  tipBottomColor_ = a.Colour(kUBubbleEndColorKey).value_or(Color{1.0, 0.99607843, 0.6156863, tipAlpha_});
  if (options.form == Form::kFull && options.customText) textTopPad_ = textBottomPad_ = 8;
  textColor_ = a.Colour(kUBubbleTextColorKey).value_or(Color{0.2, 0.2, 0.2, 1.0});
  if (auto size = a.Number(kUBubbleTextFontSizeKey)) fontSize_ = *size;

  // Close button and info image by form.
  const bool close = !(options.form == Form::kFull && options.hideClose);
  ViewImage::Ptr normal, hover, press;
  if (close) {
    normal = a.Image(kUBubbleCloseNormalImgKey);
    hover = a.Image(kUBubbleCloseHoverImgKey);
    press = a.Image(kUBubbleClosePressImgKey);
    // The three images are replaced as a set, so one missing image drops the caller's other two as
    // well and the states keep a matching look.
    if (!normal || !hover || !press) {
      normal = LibraryImage("btn_close_normal");
      hover = LibraryImage("btn_close_hover");
      press = LibraryImage("btn_close_press");
    }
    closeImgRect_ = Rect({0, 0}, SizeOf(normal));
    closePadSide_ = closePadTop_ = 3;
    bHaveCloseimg_ = true;
  }
  switch (options.form) {
    case Form::kStandard:
      // Shown unless the key says no. An image passed along with a "no" is still stored, but
      // bHaveInfoimg_ keeps it out of layout and drawing.
      bHaveInfoimg_ = a.Bool(kUBubbleNeedInfoImgKey).value_or(true);
      infoImg_ = a.Image(kUBubbleInfoImgKey);
      if (!infoImg_ && bHaveInfoimg_) infoImg_ = LibraryImage("bulb");
      infoPadSide_ = 22;
      infoPadTop_ = 15;
      break;
    case Form::kFull:
      bHaveInfoimg_ = !options.hideInfo;
      if (close) {
        infoImg_ = a.Image(kUBubbleInfoImgKey);
        if (!infoImg_) infoImg_ = LibraryImage("bulb");
      }
      infoPadSide_ = bHaveInfoimg_ ? 22 : 0;
      infoPadTop_ = bHaveInfoimg_ ? 15 : 0;
      break;
    case Form::kLink:
      infoImg_ = a.Image(kUBubbleInfoImgKey);
      if (!infoImg_) infoImg_ = LibraryImage("bulb");
      bHaveInfoimg_ = true;
      infoPadSide_ = 22;
      infoPadTop_ = 15;
      break;
  }
  if (infoImg_) infoImgRect_ = Rect({0, 0}, infoImg_->size());

  setTipText(text);
  // Needs the text, images and padding set above, and fills tipRect_ and closeImgRect_, which the
  // window frame and the button below are made from.
  estimateTipOrigin();
  SetFrame(Rect(0, 0, tipRect_.width(), tipRect_.height()));
  if (pParentWin_) pParentWin_->SetScreenFrame(Screen::RectFromYUp(tipRect_));

  if (close) {
    auto button = std::make_unique<CTipCloseButton>(closeImgRect_);
    button->setNormalImage_hoverImage_pressImage(normal, hover, press);
    // Capturing this is sound because the view owns the button as a subview.
    button->action = [this](platform::ui::Control&) { closeTip(); };
    closeButton_ = static_cast<CTipCloseButton*>(AddSubview(std::move(button)));
  }
  trackingTipTag_ = AddTrackingArea(VisibleRect(), kTracking);
  redisplay();
}

bubbleTipView::~bubbleTipView() {
  if (trackingTipTag_) RemoveTrackingArea(trackingTipTag_);
}

// A null pointer means no text, which estimateTipWidth treats differently from an empty string: at
// a fixed width, an empty string still gets a text rectangle of the available width, with height
// 0.
void bubbleTipView::setTipText(const std::string* text) {
  if (text) strTip_ = *text;
  else strTip_.reset();
}

// While this is not empty it wins over strTip_ in both measuring and drawing.
void bubbleTipView::setAttributedTipText(const platform::ui::StyledText& text) { attributedStrTip_ = text; }

void bubbleTipView::setInfoImg(ViewImage::Ptr image) {
  infoImg_ = image ? image->Copy() : nullptr;
  infoImgRect_.size = SizeOf(infoImg_);
  estimateTipOrigin();
  // Replaces the place estimateTipOrigin just gave by infoPadTop_ and lines the image's top up
  // with the text's top. Text at y 18 with height 40 and an image 16 high give y 42. The next
  // layout puts the padded place back.
  infoImgRect_.origin.y = rectText_.y() + rectText_.height() - infoImgRect_.height();
  redisplay();
}

void bubbleTipView::setMaxWidth(int width) {
  maxTipWidth_ = width;
  estimateTipOrigin();
  SetFrame(Rect(0, 0, tipRect_.width(), tipRect_.height()));
  if (pParentWin_) pParentWin_->SetScreenFrame(Screen::RectFromYUp(tipRect_));
  if (closeButton_) closeButton_->SetFrame(closeImgRect_);
}

void bubbleTipView::setNewArrowPosition(Point anchor) {
  arrowPoint_ = anchor;
  estimateTipOrigin();
  // With text and width unchanged the outer size stays the same, since an arrow turns within 8 to
  // 11 or between 12 and 13. So the window moves and the view keeps its frame.
  if (pParentWin_) pParentWin_->SetScreenFrame(Screen::RectFromYUp(tipRect_));
}

platform::ui::TextAttributes bubbleTipView::textAttributes() const {
  platform::ui::TextAttributes t;
  t.family = strFontName_;
  t.size = fontSize_;
  t.color = textColor_;
  return t;
}

// --- Layout ---

double bubbleTipView::estimateTipWidth() {
  // A fixed-width bubble is maxTipWidth_ wide whatever the text needs; with autoFitWidth_ the
  // width is built up from the parts below.
  const double W0 = autoFitWidth_ ? 0 : maxTipWidth_;
  double iw = 0;
  if (infoImg_ && bHaveInfoimg_) {
    iw = infoImg_->size().width + infoPadSide_;
    infoImgRect_.origin.x = infoPadSide_;
  } else {
    infoImgRect_ = Rect();
  }
  double cw = 0;
  if (bHaveCloseimg_) {
    closeImgRect_.origin.x = closePadSide_;
    // The close button takes a column of its own when there is no info image; otherwise the
    // image's column already covers the left side.
    cw = bHaveInfoimg_ ? 0 : closeImgRect_.width() + closePadSide_;
  } else {
    closeImgRect_ = Rect();
  }
  rectText_ = Rect();
  const double lp = std::trunc(textLeftPad_);
  const bool side = arrowside_ == 12 || arrowside_ == 13;
  // An arrow on the left or right uses up width, one above or below does not. With a 16 wide info
  // image, padding 22, 8 and 8 and arrow 8, fixed is 54, which leaves 266 of 320 for the text.
  const double fixed = iw + cw + lp + textRightPad_ + (side ? arrowHeight_ : 0);
  double avail = maxTipWidth_ - fixed;
  const bool no_text = !strTip_ && attributedStrTip_.length() == 0;
  // rectText_ was emptied above and stays so here, which gives a body of just the top and bottom
  // padding.
  if (avail <= 0 || no_text) {
    if (autoFitWidth_) avail = 0;
  } else {
    platform::ui::StyledText text;
    bool have = false;
    if (attributedStrTip_.length() != 0) {
      text = attributedStrTip_;
      have = true;
    } else if (strTip_ && !strTip_->empty()) {
      text.AppendUtf8(*strTip_, textAttributes());
      have = true;
    }
    double tw = avail;
    if (have && autoFitWidth_) {
      platform::ui::TextLayout line(text);
      // Wide enough that no line wraps, so the furthest right edge is the text's natural width.
      // Text with its own line breaks yields its longest line. The result is then capped at the
      // available width.
      line.SetWidth(1e9);
      double single = 0;
      for (const Rect& r : line.RectsForRange(0, text.length())) single = std::max(single, r.x() + r.width());
      tw = std::min(single, avail);
    }
    rectText_.size.width = tw;
    if (have) {
      platform::ui::TextLayout layout(text);
      layout.SetDefaultAttributes(textAttributes());
      layout.SetWidth(tw);
      rectText_.size.height = std::min(layout.Height(), 9999.0);
    }
    if (autoFitWidth_) avail = tw;
    rectText_.origin.x = cw + iw + lp;
  }
  const double W = autoFitWidth_ ? iw + cw + avail + (side ? arrowHeight_ : 0) : W0;
  tipBoardWidth_ = W;
  tipControlFixX_ = 0;
  return W;
}

double bubbleTipView::estimateTipHeight() {
  // Uses the text height found by estimateTipWidth, so that must run first. Text 30 high with
  // padding 18 and 18 gives a body of 66.
  const double H = rectText_.height() + textBottomPad_ + textTopPad_;
  tipBoardHeigth_ = H;
  switch (arrowside_) {
    case 8: case 9: tipControlFixY_ = 0; return H + arrowHeight_;
    // The arrow hangs below the body here, so the body starts arrowHeight_ above the view's
    // bottom. tipControlFixY_ carries that lift to the other rectangles.
    case 10: case 11: tipControlFixY_ = arrowHeight_; return H + arrowHeight_;
    default: tipControlFixY_ = 0; return H;
  }
}

Point bubbleTipView::estimateTipOrigin() {
  estimateTipWidth();
  estimateTipHeight();
  // Turned to y up to match the anchor, so sy is the lowest visible line and sy + sh the highest.
  const Rect vis = Screen::RectToYUp(Screen::MainVisibleFrame());
  const double sx = vis.x(), sy = vis.y(), sw = vis.width(), sh = vis.height();
  const double W = tipBoardWidth_, H = tipBoardHeigth_, L = arrowHeight_, A = arrowToCornerDis_;
  const double px = arrowPoint_.x, py = arrowPoint_.y;
  double& fy = tipControlFixY_;
  int pos = arrowside_;
  double x = 0, y = 0;
  switch (arrowside_) {
    case 8:
      // Bubble below the anchor, arrow near its left end. An anchor at (500, 400) with W 320 and H
      // 66 gives x 452 and y 324; the top is then 324 + 76 = 400, the anchor's own height.
      x = px - A, y = py - H - L;
      // No room below, so the bubble goes above the anchor. The commas keep all three assignments
      // under the if: side, lift and y must change together.
      if (y < sy) pos = 10, fy = L, y = py;
      // Too far right, so the arrow moves to the right end. For an anchor at 1400 and a visible
      // edge at 1440, 1352 + 320 is too much and x becomes 1400 - 272 = 1128. pos may already be
      // 10 from the line above, hence the choice between 9 and 11.
      if (x + W > sx + sw) x = px - (W - A), pos = pos == 8 ? 9 : 11;
      break;
    case 9:
      x = px - (W - A), y = py - H - L;
      if (y < sy) pos = 11, fy = L, y = py;
      // The arrow is at the right end here, so the body reaches left and it is the left edge that
      // is checked.
      if (x < sx) x = px - A, pos = pos == 9 ? 8 : 10;
      break;
    case 10:
      x = px - A, y = py;
      if (y + H + L > sy + sh) y = py - H - L, pos = 8, fy = 0;
      if (x + W > sx + sw) x = px - (W - A), pos = pos == 8 ? 9 : 11;
      break;
    case 11:
      x = px - (W - A), y = py;
      if (y + H + L > sy + sh) y = py - H - L, pos = 9, fy = 0;
      if (x < sx) x = px - A, pos = pos == 9 ? 8 : 10;
      break;
    case 12:
      // Side arrows centre the body on the anchor's height. A lack of width swaps 12 and 13; the
      // vertical place is not adjusted.
      y = py - H / 2;
      if (px + W <= sx + sw) x = px + L;
      else x = px - W + L, pos = 13;
      break;
    case 13:
      y = py - H / 2;
      if (px - W >= sx) x = px - W + L;
      else x = px + L, pos = 12;
      break;
    // Another arrow value leaves x and y at 0, and the outline gets no arrow.
    default: break;
  }
  // arrowside_ keeps the side that was asked for, so each new layout starts from it and the arrow
  // can turn back once there is room.
  arrowCurside_ = pos;
  tipPanelRect_ = Rect(0, fy, W, H);
  tipRect_ = (pos == 12 || pos == 13) ? Rect(x, y, L + W, H) : Rect(x, y, W, L + H);
  if (pos == 12) closeImgRect_.origin.x = W - closeImgRect_.width() - 2 * closePadSide_ + fy;
  // Padding is measured from the body's top, and y runs up, so it is subtracted. H 66, a button 14
  // high, padding 3 and a lift of 10 give y 59.
  closeImgRect_.origin.y = H - closeImgRect_.height() - closePadTop_ + fy;
  infoImgRect_.origin.y = H - infoImgRect_.height() - infoPadTop_ + fy;
  rectText_.origin.y = fy + textTopPad_;
  return {x, y};
}

// --- Outline ---

void bubbleTipView::caculateTipPath() {
  const double W = tipBoardWidth_, H = tipBoardHeigth_, L = arrowHeight_, B = arrowBaseWidth_, A = arrowToCornerDis_;
  switch (arrowCurside_) {
    case 8:
      // With A 48, B 21, L 10 and H 66 the apex is at (48, 76) and the base runs from 37.5 to 58.5
      // along the body's top edge.
      arrowTopPoint_ = {A, H + L}, arrowRightPoint_ = {A + B / 2, H}, arrowLeftPoint_ = {A - B / 2, H};
      arrowPathRect_ = Rect(A - B / 2, H, B, L);
      break;
    case 9:
      arrowTopPoint_ = {W - A, H + L}, arrowRightPoint_ = {W - A + B / 2, H}, arrowLeftPoint_ = {W - A - B / 2, H};
      arrowPathRect_ = Rect(W - A - B / 2, H, B, L);
      break;
    case 10:
      arrowTopPoint_ = {A, 0}, arrowRightPoint_ = {A + B / 2, L}, arrowLeftPoint_ = {A - B / 2, L};
      arrowPathRect_ = Rect(A - B / 2, 0, B, L);
      break;
    case 11:
      arrowTopPoint_ = {W - A, 0}, arrowRightPoint_ = {W - A + B / 2, L}, arrowLeftPoint_ = {W - A - B / 2, L};
      arrowPathRect_ = Rect(W - A - B / 2, 0, B, L);
      break;
    case 12:
      // arrowPathRect_ stays empty for the side arrows: they lie within the width of
      // tipPanelRect_, so the body's gradient covers them.
      arrowTopPoint_ = {L, H / 2 + B / 2}, arrowLeftPoint_ = {0, H / 2}, arrowBottomPoint_ = {L, H / 2 - B / 2};
      break;
    case 13:
      arrowTopPoint_ = {W - L, H / 2 + B / 2}, arrowRightPoint_ = {W, H / 2}, arrowBottomPoint_ = {W - L, H / 2 - B / 2};
      break;
    default: break;
  }
  tipPath_ = caculateTipPathWithTipPanelRect(tipPanelRect_, cornerRadius_);
}

Path bubbleTipView::caculateTipPathWithTipPanelRect(const Rect& panel, double r) const {
  const int pos = arrowCurside_;
  const double L = arrowHeight_;
  // These are the centres of the corner arcs. A panel at (0, 10), 320 by 66, with radius 4 gives 4
  // and 316 across, 14 and 72 up. A side arrow moves its edge inwards by its own length.
  const double xl = panel.x() + r + (pos == 12 ? L : 0);
  const double xr = panel.x() + panel.width() - r - (pos == 13 ? L : 0);
  const double yb = panel.y() + r, yt = panel.y() + panel.height() - r;
  Path p;
  p.AddArc({xl, yb}, r, 1, Rad(180), Rad(270));
  // The outline runs anticlockwise from the bottom-left corner, so the bottom edge visits the
  // arrow left to right and the top edge right to left. Another order would make the outline cross
  // itself.
  if (pos == 10 || pos == 11) p.LineTo(arrowLeftPoint_), p.LineTo(arrowTopPoint_), p.LineTo(arrowRightPoint_);
  p.AddArc({xr, yb}, r, 1, Rad(270), Rad(360));
  if (pos == 13) p.LineTo(arrowBottomPoint_), p.LineTo(arrowRightPoint_), p.LineTo(arrowTopPoint_);
  p.AddArc({xr, yt}, r, 1, Rad(0), Rad(90));
  if (pos == 8 || pos == 9) p.LineTo(arrowRightPoint_), p.LineTo(arrowTopPoint_), p.LineTo(arrowLeftPoint_);
  p.AddArc({xl, yt}, r, 1, Rad(90), Rad(180));
  if (pos == 12) p.LineTo(arrowTopPoint_), p.LineTo(arrowLeftPoint_), p.LineTo(arrowBottomPoint_);
  p.Close();
  return p;
}

Path bubbleTipView2::caculateTipPathWithTipPanelRect(const Rect& panel, double) const {
  const int pos = arrowCurside_;
  const double L = arrowHeight_;
  const double xl = panel.x() + (pos == 12 ? L : 0);
  const double xr = panel.x() + panel.width() - (pos == 13 ? L : 0);
  const double yb = panel.y(), yt = panel.y() + panel.height();
  Path p;
  // Corners are the edge points themselves, so there is no arc to start from and the path needs
  // its own first point.
  p.MoveTo({xl, yb});
  if (pos == 10 || pos == 11) p.LineTo(arrowLeftPoint_), p.LineTo(arrowTopPoint_), p.LineTo(arrowRightPoint_);
  p.LineTo({xr, yb});
  if (pos == 13) p.LineTo(arrowBottomPoint_), p.LineTo(arrowRightPoint_), p.LineTo(arrowTopPoint_);
  p.LineTo({xr, yt});
  if (pos == 8 || pos == 9) p.LineTo(arrowRightPoint_), p.LineTo(arrowTopPoint_), p.LineTo(arrowLeftPoint_);
  p.LineTo({xl, yt});
  if (pos == 12) p.LineTo(arrowTopPoint_), p.LineTo(arrowLeftPoint_), p.LineTo(arrowBottomPoint_);
  p.Close();
  return p;
}

// --- Drawing ---

void bubbleTipView::Draw(platform::gfx::Context& ctx, const Rect&) {
  // Drawing moves the close button's frame, so a Draw that arrives while one is running is dropped
  // instead of recursing.
  if (resizing_) return;
  resizing_ = true;
  ++drawings_;
  // The gradient in fillBody is given no context argument, so the current one has to be set before
  // drawTip.
  platform::ui::ScopedCurrentContext current(&ctx);
  drawTip(ctx);
  resizing_ = false;
}

void bubbleTipView::fillBody(platform::gfx::Context& ctx) {
  caculateTipPath();
  ctx.BeginPath();
  tipPath_.AddTo(ctx);
  // The clip lasts until drawTip restores the context, so the info image and text are also cut at
  // the outline.
  ctx.ClipToPath();
  if (hasNotGradient_ && backgroundColor_) {
    ctx.SetFillColor(*backgroundColor_);
    ctx.FillRect(bounds());
    if (hasOutline_ && outlineColor_) {
      // The line is centred on the outline and the clip hides its outer half, so half its width
      // shows.
      ctx.BeginPath();
      tipPath_.AddTo(ctx);
      ctx.SetStrokeColor(*outlineColor_);
      ctx.StrokePath();
    }
  } else {
    CGradient(tipBottomColor_, tipTopColor_).fillRect_angle(tipPanelRect_, 90);
    // An arrow above or below lies outside tipPanelRect_ and is missed by the gradient. It gets
    // the colour of the end it touches, so the two join without a step.
    if (!arrowPathRect_.IsEmpty()) {
      ctx.SetFillColor(arrowCurside_ == 8 || arrowCurside_ == 9 ? tipTopColor_ : tipBottomColor_);
      ctx.FillRect(arrowPathRect_);
    }
  }
}

void bubbleTipView::drawInfoImage(platform::gfx::Context& ctx) {
  if (infoImg_) infoImg_->Draw(ctx, infoImgRect_, Rect(), ViewImage::Operation::kSourceOver, 1.0);
}

void bubbleTipView::drawTip(platform::gfx::Context& ctx) {
  ctx.Save();
  fillBody(ctx);
  if (bHaveInfoimg_) drawInfoImage(ctx);
  // setInfoImg and setNewArrowPosition lay out again without moving the button, so its frame is
  // brought up to date here.
  if (closeButton_) closeButton_->SetFrame(closeImgRect_);
  platform::ui::StyledText text;
  platform::ui::TextAttributes attrs = textAttributes();
  attrs.underline = bLink_ && bHoverOnLink_;
  if (attributedStrTip_.length() != 0) {
    text = attributedStrTip_;
  } else if (strTip_ && !strTip_->empty()) {
    text.AppendUtf8(*strTip_, attrs);
  }
  if (text.length() != 0) {
    platform::ui::TextLayout layout(text);
    layout.SetDefaultAttributes(attrs);
    layout.SetWidth(rectText_.width());
    // The layout runs y down from its top line.
    ctx.Save();
    // Puts the origin on the text rectangle's top edge and turns y downwards, the way the layout
    // runs.
    ctx.Translate(rectText_.x(), rectText_.y() + rectText_.height());
    ctx.Scale(1, -1);
    layout.Draw(ctx, 0, rectText_.height(), 0, 0, Color::Clear());
    ctx.Restore();
  }
  ctx.Restore();
}

// --- Hover and close ---

void bubbleTipView::MouseMoved(const platform::ui::MouseEvent&) { checkMousePos(); }

void bubbleTipView::checkMousePos() {
  platform::ui::Window* w = window() ? window() : pParentWin_;
  if (!w) return;
  const Point screen = Screen::PointerLocation();
  const Point p = ConvertFromWindow({screen.x - w->screen_frame().x(), screen.y - w->screen_frame().y()});
  // tipPath_ is the outline from the last drawing. Points inside the view but beside the arrow or
  // beyond a rounded corner count as outside and start the timer below.
  if (tipPath_.Contains(p)) {
    if (bCloseUseTimer_ && hasTimer()) stopTimer();
    if (rectText_.Contains(p)) {
      // Moves that do not cross the text's edge return here, which saves a redraw for each one.
      if (bHoverOnLink_) return;
      bHoverOnLink_ = true;
    } else {
      if (!bHoverOnLink_) return;
      bHoverOnLink_ = false;
    }
    redisplay();
  } else if (bCloseUseTimer_ && !hasTimer()) {
    startTimer(timeLapse_);
  }
}

void bubbleTipView::MouseEntered(const platform::ui::MouseEvent&) {
  if (bCloseUseTimer_ && hasTimer()) stopTimer();
}

void bubbleTipView::MouseExited(const platform::ui::MouseEvent&) {
  // A countdown already running is not restarted, so further events outside cannot put off the
  // closing.
  if (bCloseUseTimer_ && !hasTimer()) startTimer(timeLapse_);
  if (bLink_ && bHoverOnLink_) {
    bHoverOnLink_ = false;
    redisplay();
  }
}

std::optional<platform::ui::Cursor> bubbleTipView::CursorAt(Point p) {
  if (bLink_ && rectText_.Contains(p)) return platform::ui::Cursor::kPointingHand;
  return std::nullopt;
}

bool bubbleTipView::MouseDown(const platform::ui::MouseEvent& e) {
  if (!bLink_) return false;
  if (rectText_.Contains(ConvertFromWindow(e.location))) closeTip();
  // In link mode a press beside the text is taken as well, though it closes nothing.
  return true;
}

void bubbleTipView::WindowChanged() {
  // Tracking made before the view was in its window is made again here.
  if (!window()) return;
  if (trackingTipTag_) RemoveTrackingArea(trackingTipTag_);
  trackingTipTag_ = AddTrackingArea(VisibleRect(), kTracking);
}

void bubbleTipView::closeTip() {
  // Without a window or a host this does nothing and the bubble stays.
  if (pParentWin_ && host_) host_->closeTip();
}

void bubbleTipView::closeDirect() {
  if (!pParentWin_) return;
  // Stopped first so a pending countdown does not call closeTip on a window that is already
  // hidden.
  stopTimer();
  if (platform::ui::Window* parent = pParentWin_->parent_window()) {
    parent->RemoveChildWindow(pParentWin_);
    pParentWin_->Hide();
  }
  pParentWin_->Hide();
}

void bubbleTipView::startTimer(double seconds) {
  if (hasTimer()) return;
  // Fractions of a millisecond are cut off: 5 becomes 5000 ms and 0.0015 becomes 1 ms.
  timer_ = platform::ScopedTimer(platform::RunLoop::Current(),
                                 std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)), {},
                                 [this] { closeTip(); });
}

void bubbleTipView::stopTimer() { timer_.Cancel(); }
