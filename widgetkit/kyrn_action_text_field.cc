/*
 * Draws the text in three runs, before, inside and after the link, and tests the pointer against
 * one rectangle round the link. The range setters store a byte range and call resetActionRange,
 * which measures the text and sets action_rect_ with a tracking area over it. Clicks and the
 * cursor use that rectangle; entering and leaving the area drives the hover underline.
 * DrawInterior places the text through TextX instead, so both must follow the same alignment rule.
 */
#include "widgetkit/kyrn_action_text_field.h"

#include "platform/gfx/text_measurer.h"

using platform::gfx::Rect;

KYRNActionTextField::KYRNActionTextField(const Rect& frame) : TextField(frame) {
  SetEditable(false);
  SetBordered(false);
}

KYRNActionTextField::~KYRNActionTextField() {
  if (tracking_tag_) RemoveTrackingArea(tracking_tag_);
}

double KYRNActionTextField::TextWidth(const std::string& s) const {
  return platform::gfx::TextMeasurer::Current().Width(s, font());
}

void KYRNActionTextField::setActionRange_hasUnderLine_withColor(Range range, bool underline,
                                                               const platform::gfx::Color* color) {
  // Widened to 64 bits so the sum cannot wrap: location 4294967295 with length 2 would wrap to 1
  // and pass. A range ending exactly at the text's end is accepted.
  if (uint64_t(range.location) + range.length > StringValue().size()) return;
  range_ = range;
  if (color && !(*color == colour_)) colour_ = *color;
  shown_colour_ = colour_;
  underline_ = underline;
  SetNeedsDisplay();
  resetActionRange();
}

void KYRNActionTextField::setActionString(const std::string& s) {
  // find reports an empty string at 0, so that case is turned into "not found" first.
  const size_t at = s.empty() ? std::string::npos : StringValue().find(s);
  if (at == std::string::npos) {
    range_ = {};
    return;
  }
  range_ = {uint32_t(at), uint32_t(s.size())};
  shown_colour_ = colour_;
  underline_ = true;
  SetNeedsDisplay();
  resetActionRange();
}

void KYRNActionTextField::resetActionRange() {
  // Removed before the tag is overwritten; otherwise the old area would stay with no tag left to
  // remove it by.
  if (tracking_tag_) RemoveTrackingArea(tracking_tag_);
  tracking_tag_ = 0;
  if (range_.length == 0) {
    action_rect_ = {};
    return;
  }
  const std::string& text = StringValue();
  const double W = TextWidth(text);
  const double aw = TextWidth(text.substr(range_.location, range_.length));
  const platform::gfx::FontMetrics m = platform::gfx::TextMeasurer::Current().Metrics(font());
  const double ah = m.ascent + m.descent;
  const double pw = TextWidth(text.substr(0, range_.location));
  const double B = bounds().width();
  // The link begins beyond the right edge, so it gets no rectangle and no tracking.
  if (pw > B) {
    action_rect_ = {};
    return;
  }
  if (W > B || alignment_ == kLeft || alignment_ == kJustified || alignment_ == kNatural) {
    // The link is cut at the field's edge: B 100, pw 70 and aw 50 give a width of 30.
    action_rect_ = Rect(pw, 0, B >= aw + pw ? aw : B - pw, ah);
  } else {
    const double offset = alignment_ == kCentered ? (B - W) / 2 : B - W;
    // With centred text, B 200, W 120 and pw 30 give an offset of 40 and an x of 70.
    action_rect_ = Rect(pw + offset, 0, aw, ah);
  }
  tracking_tag_ = AddTrackingArea(action_rect_, platform::ui::TrackingArea::kEnteredAndExited);
}

void KYRNActionTextField::clearActionRect() {
  action_rect_ = {};
  range_ = {};
  if (tracking_tag_) RemoveTrackingArea(tracking_tag_);
  tracking_tag_ = 0;
  SetNeedsDisplay();
}

void KYRNActionTextField::setEnabled(bool enabled) {
  // colour_ is left alone, so enabling again brings the link's own colour back.
  shown_colour_ = enabled ? colour_ : platform::gfx::Color{0.5, 0.5, 0.5, 1};
  SetEnabled(enabled);
}

double KYRNActionTextField::TextX() const {
  const double B = bounds().width(), W = TextWidth(StringValue());
  if (W > B || alignment_ == kLeft || alignment_ == kJustified || alignment_ == kNatural) return 0;
  return alignment_ == kCentered ? (B - W) / 2 : B - W;
}

void KYRNActionTextField::DrawInterior(platform::gfx::Context& ctx, const Rect& frame) {
  const std::string& text = StringValue();
  const platform::gfx::FontMetrics m = platform::gfx::TextMeasurer::Current().Metrics(font());
  const double baseline = frame.y() + m.ascent;  // the field is flipped
  const platform::gfx::Color plain = IsEnabled() ? platform::gfx::Color::Black() : platform::gfx::Color{0.5, 0.5, 0.5, 1};
  double x = frame.x() + TextX();
  // The text may have become shorter since the range was set, and substr throws on a start past
  // the end. Range {3, 4} on 5 bytes gives a 3 and b 5.
  const size_t a = std::min<size_t>(range_.location, text.size());
  const size_t b = std::min<size_t>(a + range_.length, text.size());
  const std::string parts[3] = {text.substr(0, a), text.substr(a, b - a), text.substr(b)};
  for (int i = 0; i < 3; ++i) {
    if (parts[i].empty()) continue;
    const bool action = i == 1;
    const bool underline = action && (underline_ || (underline_on_hover_ && hovering_));
    ctx.DrawText(parts[i], {x, baseline}, font(), action ? shown_colour_ : plain, underline);
    x += TextWidth(parts[i]);
  }
}

bool KYRNActionTextField::MouseDown(const platform::ui::MouseEvent& e) {
  if (!IsEnabled()) return false;
  press_ = ConvertFromWindow(e.location);
  return true;  // the press does not reach the editing
}

bool KYRNActionTextField::MouseUp(const platform::ui::MouseEvent& e) {
  if (!IsEnabled()) return false;
  const platform::gfx::Point release = ConvertFromWindow(e.location);
  // Both ends of the click must lie on the link, so a drag onto or off it does nothing. press_ is
  // written after the callback, so the field must still exist when the delegate returns.
  if (action_rect_.Contains(release) && action_rect_.Contains(press_) && delegate_) delegate_->didClickActionField(this);
  press_ = {};
  return true;
}

void KYRNActionTextField::MouseEntered(const platform::ui::MouseEvent&) {
  if (!IsEnabled()) return;
  hovering_ = true;
  if (underline_on_hover_) SetNeedsDisplay();
}

void KYRNActionTextField::MouseExited(const platform::ui::MouseEvent&) {
  if (!IsEnabled()) return;
  hovering_ = false;
  if (underline_on_hover_) SetNeedsDisplay();
}

std::optional<platform::ui::Cursor> KYRNActionTextField::CursorAt(platform::gfx::Point p) {
  if (IsEnabled() && action_rect_.Contains(p)) return platform::ui::Cursor::kPointingHand;
  return std::nullopt;
}
