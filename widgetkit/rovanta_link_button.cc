/*
 * Draws a link-like button and keeps its hand cursor showing while the pointer is over it. A
 * tracking area delivers enter, move and exit events. Entering sets the cursor and starts a
 * repeating timer, moving only refreshes pointer_, and exiting restores the arrow and stops the
 * timer. Drawing takes the title colour from the cell and, when an image is set, the two
 * rectangles from LayOutImageAndTitle.
 */
#include "widgetkit/rovanta_link_button.h"

#include <algorithm>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/window.h"
#include "widgetkit/tnd_meeting_additions.h"
#include "widgetkit/tnd_text_measuring.h"

using platform::gfx::Rect;

namespace widgetkit {

LinkButtonLayout LayOutImageAndTitle(const Rect& b, platform::gfx::Size image, double tw, double font_size) {
  const double iw = image.width, ih = image.height;
  const double th = font_size + 4;
  LinkButtonLayout out;
  out.image = Rect(0, (b.height() - ih) * 0.5, iw, ih);
  out.title = Rect(0, (b.height() - th) * 0.5, 0, th);
  // Margins of 15, a gap of 10 and the measured title less 8. For an image 16 wide and tw 88 that
  // is 15 + 16 + 10 + 80 + 15 = 136.
  const double need = 15 + iw + 10 + (tw - 8) + 15;
  if (b.width() >= need) {
    // In a 200 wide button the spare 64 is halved, so the image starts at 47 and the title runs
    // from 73 to 153, leaving 47 on both sides.
    out.image.origin.x = (b.width() - need) * 0.5 + 15;
    out.title.origin.x = out.image.x() + iw + 10;
    out.title.size.width = tw - 8;
  } else {
    // Without enough room the margins stay and the title gives way: at width 100 it starts at 41
    // and gets 44, ending 15 short of the edge.
    out.image.origin.x = 15;
    out.title.origin.x = 15 + iw + 10;
    out.title.size.width = b.width() - 30 - iw - 10;
  }
  return out;
}

}  // namespace widgetkit

void RovantaLinkButtonCell::initTextColor(uint32_t normal, uint32_t disabled, uint32_t pressed) {
  normal_ = normal, disabled_ = disabled, pressed_ = pressed;
}

platform::gfx::Color RovantaLinkButtonCell::TitleColor(bool highlighted, bool enabled) const {
  // Pressed wins over disabled, so the enabled flag counts only while the button is not
  // highlighted.
  const uint32_t rgb = highlighted ? pressed_ : enabled ? normal_ : disabled_;
  return TndMeetingAdditions::colorWithRGB_alpha(rgb, 1.0f);
}

RovantaLinkButton::RovantaLinkButton(const Rect& frame, std::string title) : Button(frame, std::move(title)) {}

RovantaLinkButton::~RovantaLinkButton() {
  if (tracking_) RemoveTrackingArea(tracking_);
}

void RovantaLinkButton::setLinkImage(platform::ui::ViewImage::Ptr image) {
  image_ = std::move(image);
  SetNeedsDisplay();
}

void RovantaLinkButton::updateTrackingAreas() {
  // Takes the old area away first, or each window change would leave another one registered. Zero
  // in tracking_ means there is none.
  if (tracking_) RemoveTrackingArea(tracking_);
  tracking_ = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited |
                                            platform::ui::TrackingArea::kMouseMoved);
}

void RovantaLinkButton::startCheckCursorTimer(double seconds) {
  const auto interval = std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds));
  timer_ = platform::ScopedTimer(platform::RunLoop::Current(), interval, interval, [this] { onCheckCursorTimer(); });
}

void RovantaLinkButton::stopCheckCursorTimer() {
  timer_.Cancel();
  // IsCheckingCursor reads the timer's id, so an empty timer takes the cancelled one's place.
  timer_ = {};
}

void RovantaLinkButton::onCheckCursorTimer() {
  // pointer_ is in window coordinates and is converted at each tick, so the test follows the
  // button if it moves under a still pointer.
  if (window() && bounds().Contains(ConvertFromWindow(pointer_))) window()->SetCursor(hover_);
}

void RovantaLinkButton::MouseEntered(const platform::ui::MouseEvent& e) {
  pointer_ = e.location;
  if (window()) window()->SetCursor(hover_);
  if (!IsCheckingCursor()) startCheckCursorTimer(0.01);
}

void RovantaLinkButton::MouseMoved(const platform::ui::MouseEvent& e) { pointer_ = e.location; }

void RovantaLinkButton::MouseExited(const platform::ui::MouseEvent& e) {
  pointer_ = e.location;
  if (window()) window()->SetCursor(platform::ui::Cursor::kArrow);
  if (IsCheckingCursor()) stopCheckCursorTimer();
}

void RovantaLinkButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Rect b = bounds();
  const platform::gfx::Color colour = cell_.TitleColor(IsHighlighted(), IsEnabled());
  const double ascent = platform::gfx::TextMeasurer::Current().Metrics(font_).ascent;
  if (!image_) {
    // Baseline for a title alone: with height 24, font size 12 and ascent 10 it lies 6 + 8 = 14
    // below the top.
    ctx.DrawText(title(), {b.x(), b.y() + (b.height() - font_.size) / 2 + ascent * 0.8}, font_, colour);
    return;
  }
  platform::ui::StyledText text;
  platform::ui::TextAttributes a;
  a.family = font_.family;
  a.size = font_.size;
  text.AppendUtf8(title(), a);
  const widgetkit::LinkButtonLayout l =
      widgetkit::LayOutImageAndTitle(b, image_->size(), TndMeetingAdditions::widthForHeight(text, float(font_.size + 4)), font_.size);
  ctx.Save();
  // A title wider than its rectangle is cut off here. The clip is undone before the image is
  // drawn, which lies outside that rectangle.
  ctx.ClipToRect(l.title);
  ctx.DrawText(title(), {l.title.x(), l.title.y() + ascent}, font_, colour);
  ctx.Restore();
  image_->SetFlipped(true);
  image_->Draw(ctx, l.image, {}, platform::ui::ViewImage::Operation::kSourceOver, IsEnabled() ? 1.0 : 0.5);
}
