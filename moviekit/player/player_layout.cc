/*
 * Computes frames and permissions from plain sizes and codes without touching a view. StatusRule
 * looks a code up in one table, and FitButtonEnabled combines that with sizes. MovieBoxFrame
 * starts from FourThreeBox and corrects the frame in a fixed order. The functions at the end edit
 * a ControlBarLayout in place and test its hidden flags first, so a repeated call doesn't shift
 * the controls twice.
 */
#include "moviekit/player/player_layout.h"

#include <algorithm>
#include <cmath>

using platform::gfx::Rect;
using platform::gfx::Size;

extern "C" {
const int AVMinEmbedControlbarWidth = 252;
const int AVMinEmbedControlbarHeight = 32;
}

namespace moviekit {

namespace {

constexpr PlayerStatusRule kStatusRules[] = {
    // code, control bar, import ok, pictures forwarded, fit button
    {0, false, true, false, false},    {1, true, true, true, true},       {2, true, true, false, false},
    {3, true, true, true, true},       {4, false, false, false, false},   {6, false, true, false, false},
    {7, false, true, false, false},    {8, false, true, false, false},    {9, false, true, false, false},
    {100, true, true, true, true},     {101, false, true, false, false},  {102, false, true, false, false},
    {103, false, false, false, false}, {200, true, true, false, false},   {201, true, true, false, true},
    {202, true, true, false, true},    {203, false, false, false, false}, {204, false, false, false, false},
    {205, false, true, false, false},  {206, false, true, false, false},
};

constexpr double kFourThree = 4.0 / 3.0;

}  // namespace

PlayerStatusRule StatusRule(int32_t code) {
  for (const PlayerStatusRule& r : kStatusRules)
    if (r.code == code) return r;
  // A code outside the table, such as 5, gets the control bar and importing, but neither picture
  // forwarding nor the fit button.
  return PlayerStatusRule{code, true, true, false, false};
}

Size FourThreeBox(Size picture) {
  double bw = picture.width, bh = picture.height;
  // Ratios within 0.001 of 4:3 pass unchanged. Otherwise the side that is too short grows: 1920 x
  // 1080 becomes 1920 x 1440, and 400 x 600 becomes 800 x 600.
  if (bh > 0 && std::fabs(bw / bh - 1.3333334) > 0.001) {
    if (bw / bh > kFourThree) bh = bw * 3 / 4;
    if (bw / bh < kFourThree) bw = 4 * bh / 3;
  }
  return {bw, bh};
}

std::optional<Rect> MovieBoxFrame(Size picture, Size space, double bar, int32_t fit_mode) {
  if (!(picture.width > 0) || !(picture.height > 0) || !(space.width > 0) || !(space.height > 0))
    return std::nullopt;
  const Size box = FourThreeBox(picture);
  const double SW = space.width, SH = space.height, BW = box.width, BH = box.height;
  double x, y, w, h;
  if (fit_mode == 0 || SW / BW < 1 || SH / BH < 1) {
    const double s = std::min(SW / BW, SH / BH);
    w = BW * s;
    h = BH * s + bar;
    x = std::max(0.0, (SW - w) / 2);
    y = std::max(0.0, (SH - h) / 2);
  } else {
    h = std::max(360.0, BH) + bar;
    w = std::max(480.0, BW);
    y = std::max(0.0, (SH - h) / 2);
    x = std::max(0.0, (SW - w) / 2);
  }
  // Each correction below carries its 4:3 share to the other axis, so the order matters. In fit
  // mode 0, a 640 x 480 picture in 640 x 510 with a bar of 30 starts at (0, 0, 640, 510); the x
  // margin makes it (10, 7.5, 620, 495), and the y margin then gives (13, 10, 613, 490) after
  // truncation.
  if (h > SH - y) {
    const double d = std::trunc(std::trunc(h) - (SH - y));
    h = SH - y;
    w = w - d * 4 / 3;
    x = x + d * 2 / 3;
  }
  if (w > SW - x) {
    const double d = std::trunc(std::trunc(w) - (SW - x));
    w = SW - x;
    h = h - d * 3 / 4;
  }
  if (x < kBoxMargin) {
    const double d = (kBoxMargin - x) * 2;
    w = w - d;
    h = h - std::trunc(d) * 3 / 4;
    y = y + std::trunc(d) * 3 / 8;
    x = kBoxMargin;
  }
  if (y < kBoxMargin) {
    const double d = (kBoxMargin - y) * 2;
    h = h - d;
    w = w - std::trunc(d) * 4 / 3;
    x = x + std::trunc(d) * 2 / 3;
    y = kBoxMargin;
  }
  return Rect(std::trunc(x), std::trunc(y), std::trunc(w), std::trunc(h));
}

bool FitButtonEnabled(int32_t status, Size box, Size natural, Size space, double bar, int32_t fit_mode) {
  if (!StatusRule(status).fit_button) return false;
  const bool box_fits = box.width < space.width - kFitSlack && box.height < space.height - kFitSlack - bar;
  const bool natural_fits =
      fit_mode == 0 && natural.width < space.width - kFitSlack && natural.height < space.height - kFitSlack - bar;
  return box_fits || natural_fits;
}

std::optional<Rect> SmallPictureFrame(Size picture, Size superview, bool full_screen, int32_t fit_mode) {
  const double W = picture.width, H = picture.height;
  if (!(W > 0 && W < 480 && H > 0 && H < 360)) return std::nullopt;
  if (full_screen || fit_mode != 1) return Rect(0, 0, std::trunc(superview.width), std::trunc(superview.height));
  return Rect(std::trunc((superview.width - W) / 2), std::trunc((superview.height - H) / 2), W, H);
}

std::optional<Rect> EmbedControlbarFrame(Rect v, Size host, Rect outer, bool clipped_below) {
  if (v.width() <= 0 || v.height() <= 0) return std::nullopt;
  const double min_w = AVMinEmbedControlbarWidth, bar_h = AVMinEmbedControlbarHeight;
  double x = v.x(), y = v.y(), w = v.width(), h = v.height();
  if (w != host.width || h != host.height || w < min_w || h < bar_h) {
    // With y up, this keeps the bar's top on the visible part's top: 20 points at y 100 give y 88,
    // and 88 + 32 is 120 again.
    if (h < bar_h && !clipped_below) y -= bar_h - h;
    if (w < min_w) {
      const double d = std::trunc((min_w - w) / 2);
      if (d > 0) {
        w = min_w;
        x -= d;
      }
      // The right edge is held first and the left last, so the left one wins when the outer area
      // is narrower than the bar.
      if (x + min_w > outer.max_x()) x -= x + min_w - outer.max_x();
      if (x < outer.x()) x = outer.x();
    }
  }
  return Rect(x, y, w, bar_h);
}

namespace {
void MoveRight(ControlBarLayout::Item& item, double d) {
  item.frame.origin.x += d;
}
}  // namespace

void HideFullscreenButton(ControlBarLayout& bar) {
  if (!bar.full.present || bar.full.hidden) return;
  bar.full.hidden = true;
  for (ControlBarLayout::Item* item : {&bar.fit, &bar.unmute, &bar.volume, &bar.mute, &bar.time})
    MoveRight(*item, kSlotWidth);
  bar.slider.frame.size.width += kSlotWidth;
  // A later SetFitButtonHidden(bar, true) now returns early, so a caller that wants the fit slot
  // given to the slider as well has to make that call first.
  bar.fit.hidden = true;
}

void SetFitButtonHidden(ControlBarLayout& bar, bool hidden) {
  if (hidden == bar.fit.hidden) return;
  const double d = hidden ? kSlotWidth : -kSlotWidth;
  for (ControlBarLayout::Item* item : {&bar.unmute, &bar.volume, &bar.mute, &bar.time}) MoveRight(*item, d);
  bar.slider.frame.size.width += d;
  bar.fit.hidden = hidden;
}

void SetVolumeUIHidden(ControlBarLayout& bar) {
  if (!bar.unmute.present || bar.unmute.hidden) return;
  // A 60-point volume slider gives 118, the distance from a mute button at 464 to a fit button at
  // 582.
  const double d = std::trunc(bar.volume.frame.width() + 58);
  bar.unmute.hidden = bar.volume.hidden = bar.mute.hidden = true;
  MoveRight(bar.time, d);
  bar.slider.frame.size.width += d;
}

void SetTimeDisplayUIHidden(ControlBarLayout& bar) {
  if (!bar.time.present || bar.time.hidden) return;
  bar.time.hidden = true;
  if (!bar.mute.hidden) bar.slider.frame.size.width = bar.mute.frame.x() - bar.slider.frame.x() - 4;
}

}  // namespace moviekit
