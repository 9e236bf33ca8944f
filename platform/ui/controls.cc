/*
 * Draws the basic controls and turns mouse and key events into changes of their values. A handler
 * updates the control's state and asks for a redraw first, then reports through action, or for
 * text through on_change and on_end_editing. Values set by the program are not reported; the
 * user's paths, such as PerformClick, TrackTo, Step and TryEdit, do report. Button and Slider
 * remember an accepted press in a flag, which the later mouse events check. Text offsets count
 * bytes of UTF-8, and caret keys move by whole characters.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/gfx/context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/key_event.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {

const gfx::Color kFrame = gfx::Color::FromRgba8(120, 120, 120);
const gfx::Color kFace = gfx::Color::FromRgba8(236, 236, 236);
const gfx::Color kPressed = gfx::Color::FromRgba8(200, 200, 200);
const gfx::Color kDisabledText = gfx::Color::FromRgba8(150, 150, 150);
const gfx::Color kBar = gfx::Color::FromRgba8(60, 120, 220);
const gfx::Color kSelection = gfx::Color::FromRgba8(179, 215, 255);

void Frame(gfx::Context& c, const gfx::Rect& r, const gfx::Color& fill) {
  c.SetFillColor(fill);
  c.FillRect(r);
  c.SetStrokeColor(kFrame);
  c.SetLineWidth(1);
  // The half-unit inset keeps the 1-wide line wholly inside r; centred on the edge, half of it
  // would fall outside.
  c.StrokeRect(r.Inset(0.5, 0.5));
}

// The image scaled to fit r, centred, keeping its proportions.
gfx::Rect Fitted(const gfx::Image& image, const gfx::Rect& r) {
  if (image.empty()) return {};
  // The smaller ratio wins, so neither side overflows: a 200 x 100 image in a 100 x 100 rectangle
  // is scaled by 0.5 to 100 x 50 and starts 25 from the edge in y. The empty check above keeps
  // zero sizes out of the division.
  const double scale = std::min(r.width() / image.width(), r.height() / image.height());
  const double w = image.width() * scale, h = image.height() * scale;
  return gfx::Rect(r.x() + (r.width() - w) / 2, r.y() + (r.height() - h) / 2, w, h);
}

// Byte offset of the UTF-8 character boundary before/after at.
size_t PrevBoundary(const std::string& s, size_t at) {
  if (at == 0) return 0;
  // Steps back over continuation bytes (10xxxxxx) to the character's first byte. In "aé", which is
  // three bytes long, offset 3 goes to 1 and not to 2.
  --at;
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  return at;
}
size_t NextBoundary(const std::string& s, size_t at) {
  if (at >= s.size()) return s.size();
  ++at;
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  SetNeedsDisplay();
}

// A disabled control stays silent even when a drag that began earlier ends in here.
void Control::SendAction() {
  if (action && enabled_) action(*this);
}

Button::Button(const gfx::Rect& frame, std::string title, Kind kind)
    : Control(frame), title_(std::move(title)), kind_(kind) {}

void Button::SetTitle(std::string title) {
  title_ = std::move(title);
  SetNeedsDisplay();
}

void Button::SetImage(std::optional<gfx::Image> image) {
  image_ = std::move(image);
  SetNeedsDisplay();
}

void Button::SetKind(Kind kind) {
  kind_ = kind;
  // Only a check box can be on, so changing to another kind drops the mark; changing back starts
  // unchecked.
  if (kind_ != Kind::kCheckBox) state_ = false;
  SetNeedsDisplay();
}

// Shares its flag with a real press, so the next MouseUp clears the highlight too.
void Button::SetHighlighted(bool on) {
  pressed_ = on;
  SetNeedsDisplay();
}

void Button::SetState(bool on) {
  if (kind_ != Kind::kCheckBox) return;
  state_ = on;
  SetNeedsDisplay();
}

void Button::PerformClick() {
  if (!enabled_) return;
  // The state flips before the action runs, so the action reads the new state.
  if (kind_ == Kind::kCheckBox) SetState(!state_);
  SendAction();
}

bool Button::MouseDown(const MouseEvent&) {
  if (!enabled_) return false;
  pressed_ = true;
  SetNeedsDisplay();
  return true;
}

bool Button::MouseUp(const MouseEvent& e) {
  if (!pressed_) return false;
  // Cleared before the click, so the action finds the button already released. A release outside
  // the bounds cancels the click, yet the event still counts as handled.
  pressed_ = false;
  SetNeedsDisplay();
  if (bounds().Contains(ConvertFromWindow(e.location))) PerformClick();
  return true;
}

void Button::Draw(gfx::Context& c, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  const gfx::Font font;
  const gfx::Color text = enabled_ ? gfx::Color::Black() : kDisabledText;
  if (kind_ == Kind::kCheckBox) {
    const double side = std::min(14.0, b.height());
    const gfx::Rect box(b.x() + 1, b.y() + (b.height() - side) / 2, side, side);
    Frame(c, box, gfx::Color::White());
    if (state_) {
      c.SetStrokeColor(gfx::Color::Black());
      c.SetLineWidth(2);
      c.BeginPath();
      c.MoveTo({box.x() + 3, box.y() + side / 2});
      c.LineTo({box.x() + side / 2 - 1, box.max_y() - 3});
      c.LineTo({box.max_x() - 3, box.y() + 3});
      c.StrokePath();
    }
    c.DrawText(title_, {box.max_x() + 5, b.y() + b.height() / 2 + 4}, font, text);
    return;
  }
  // An image replaces both title and frame; the pressed colour shows only where the image leaves
  // the bounds uncovered or is transparent.
  if (image_) {
    if (pressed_) {
      c.SetFillColor(kPressed);
      c.FillRect(b);
    }
    c.DrawImage(Fitted(*image_, b), *image_);
    return;
  }
  Frame(c, b, pressed_ ? kPressed : kFace);
  // Estimates 0.55 of the font size per byte: ten ASCII letters at size 12 give 66, so in a button
  // 100 wide the title starts 17 from the left. The 4 below is the smallest margin for long
  // titles.
  const double width = title_.size() * font.size * 0.55;  // close enough to centre
  c.DrawText(title_, {b.x() + std::max(4.0, (b.width() - width) / 2), b.y() + b.height() / 2 + 4}, font, text);
}

Slider::Slider(const gfx::Rect& frame) : Control(frame) {}

// A value or range set again as it stands draws nothing: strips set theirs
// on every tick, paused too.
void Slider::SetValue(double v) {
  const double was = value_;
  // An empty range pins the value to the minimum, which also keeps KnobRect from dividing by zero.
  value_ = max_ > min_ ? std::clamp(v, min_, max_) : min_;
  if (value_ != was) SetNeedsDisplay();
}

void Slider::SetRange(double min, double max) {
  // Compared before the fields are overwritten. The ends may come in either order: SetRange(10, 0)
  // gives 0 to 10.
  const bool same = min_ == std::min(min, max) && max_ == std::max(min, max);
  min_ = std::min(min, max);
  max_ = std::max(min, max);
  if (!same) SetNeedsDisplay();
  // Clamps the old value into the new range; it asks for a redraw itself if that moves the value.
  SetValue(value_);
}

// The knob travels the length of the control less one knob side, so it stays inside the bounds at
// both ends. Halfway through the range it sits at half of that run.
gfx::Rect Slider::KnobRect() const {
  const gfx::Rect b = bounds();
  const double share = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
  if (IsVertical()) {
    const double run = std::max(0.0, b.height() - kKnobSide);
    // The minimum is at the bottom, whichever way the view counts y.
    const double from_bottom = run * share;
    const double y = IsFlipped() ? b.y() + run - from_bottom : b.y() + from_bottom;
    return gfx::Rect(b.x() + (b.width() - kKnobSide) / 2, y, kKnobSide, kKnobSide);
  }
  const double run = std::max(0.0, b.width() - kKnobSide);
  return gfx::Rect(b.x() + run * share, b.y() + (b.height() - kKnobSide) / 2, kKnobSide, kKnobSide);
}

// Inverse of KnobRect, and the two must change together. Half a knob is taken off so that the
// knob's centre follows the pointer. A pointer beyond either end gives that end's value, and a
// control too short for any travel gives the minimum.
double Slider::ValueAt(gfx::Point p) const {
  const gfx::Rect b = bounds();
  double share = 0;
  if (IsVertical()) {
    const double run = b.height() - kKnobSide;
    const double y = p.y - b.y() - kKnobSide / 2;
    if (run > 0) share = IsFlipped() ? 1 - y / run : y / run;
  } else {
    const double run = b.width() - kKnobSide;
    if (run > 0) share = (p.x - b.x() - kKnobSide / 2) / run;
  }
  return min_ + std::clamp(share, 0.0, 1.0) * (max_ - min_);
}

void Slider::TrackTo(const MouseEvent& e) {
  const double v = ValueAt(ConvertFromWindow(e.location));
  // A move that leaves the value as it was, for example beyond the end of the groove, sends no
  // action.
  if (v == value_) return;
  SetValue(v);
  if (continuous_) SendAction();
}

bool Slider::MouseDown(const MouseEvent& e) {
  if (!enabled_) return false;
  tracking_ = true;
  TrackTo(e);
  return true;
}

bool Slider::MouseDragged(const MouseEvent& e) {
  // Dragging needs a press that this slider accepted, so moves after a refused press on a disabled
  // slider pass by.
  if (!tracking_) return false;
  TrackTo(e);
  return true;
}

bool Slider::MouseUp(const MouseEvent& e) {
  if (!tracking_) return false;
  tracking_ = false;
  TrackTo(e);
  // A slider that is not continuous reports once, here, even if the value ended where it began. A
  // continuous one has already reported its changes in TrackTo.
  if (!continuous_) SendAction();
  return true;
}

void Slider::Draw(gfx::Context& c, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  const gfx::Rect knob = KnobRect();
  // The groove, filled with the bar colour on the minimum's side.
  gfx::Rect groove, done;
  if (IsVertical()) {
    groove = gfx::Rect(b.x() + b.width() / 2 - 2, b.y() + kKnobSide / 2, 4, std::max(0.0, b.height() - kKnobSide));
    const double knob_mid = knob.y() + kKnobSide / 2;
    // The minimum is at the bottom of the screen, which is the large y in a flipped view. There
    // the filled part runs from the knob's centre to the groove's end, otherwise from the groove's
    // start to the knob's centre.
    done = IsFlipped() ? gfx::Rect(groove.x(), knob_mid, 4, groove.max_y() - knob_mid)
                       : gfx::Rect(groove.x(), groove.y(), 4, knob_mid - groove.y());
  } else {
    groove = gfx::Rect(b.x() + kKnobSide / 2, b.y() + b.height() / 2 - 2, std::max(0.0, b.width() - kKnobSide), 4);
    done = gfx::Rect(groove.x(), groove.y(), knob.x() + kKnobSide / 2 - groove.x(), 4);
  }
  Frame(c, groove, kFace);
  if (enabled_ && done.width() > 0 && done.height() > 0) {
    c.SetFillColor(kBar);
    c.FillRect(done);
  }
  Frame(c, knob, enabled_ ? gfx::Color::White() : kFace);
}

Stepper::Stepper(const gfx::Rect& frame) : Control(frame) {}

void Stepper::SetValue(double v) {
  value_ = std::clamp(v, min_, max_);
  SetNeedsDisplay();
}

void Stepper::SetRange(double min, double max) {
  min_ = std::min(min, max);
  max_ = std::max(min, max);
  // No redraw is asked for, since Draw shows arrows and not the value.
  value_ = std::clamp(value_, min_, max_);
}

void Stepper::Step(double delta) {
  if (!enabled_) return;
  double next = value_ + delta;
  // Wrapping lands exactly on the other end and drops the excess: in 0 to 10, a step of 3 from 9
  // gives 0, not 1. Without wrapping it stops at 10, and the action is still sent.
  if (next > max_) next = wraps_ ? min_ : max_;
  if (next < min_) next = wraps_ ? max_ : min_;
  value_ = next;
  SetNeedsDisplay();
  SendAction();
}

void Stepper::StepUp() { Step(increment_); }
void Stepper::StepDown() { Step(-increment_); }

bool Stepper::MouseDown(const MouseEvent& e) {
  if (!enabled_) return false;
  const gfx::Point p = ConvertFromWindow(e.location);
  // Flipped views count y downwards, so the upper half is the small y there and the large y
  // otherwise. The step happens on the press, not on the release.
  const bool upper = IsFlipped() ? p.y < bounds().height() / 2 : p.y >= bounds().height() / 2;
  if (upper) StepUp();
  else StepDown();
  return true;
}

void Stepper::Draw(gfx::Context& c, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  const double half = b.height() / 2;
  // Here top means the half with the smaller y; in a view that is not flipped it is the lower one
  // on screen, which is why the arrow positions below swap halves.
  const gfx::Rect top(b.x(), b.y(), b.width(), half), bottom(b.x(), b.y() + half, b.width(), half);
  Frame(c, top, kFace);
  Frame(c, bottom, kFace);
  c.SetFillColor(enabled_ ? gfx::Color::Black() : kDisabledText);
  const double cx = b.x() + b.width() / 2;
  const double up_tip = IsFlipped() ? top.y() + 3 : bottom.max_y() - 3;
  const double down_tip = IsFlipped() ? bottom.max_y() - 3 : top.y() + 3;
  const double up_base = IsFlipped() ? top.max_y() - 3 : bottom.y() + 3;
  const double down_base = IsFlipped() ? bottom.y() + 3 : top.max_y() - 3;
  for (auto [tip, base] : {std::pair{up_tip, up_base}, std::pair{down_tip, down_base}}) {
    c.BeginPath();
    c.MoveTo({cx, tip});
    c.LineTo({cx - 4, base});
    c.LineTo({cx + 4, base});
    c.ClosePath();
    c.FillPath();
  }
}

TextField::TextField(const gfx::Rect& frame) : Control(frame) {}

void TextField::SetStringValue(std::string text) {
  // The same text with the caret already at its end draws nothing.
  if (text == text_ && caret_ == text_.size() && anchor_ == caret_) return;
  text_ = std::move(text);
  caret_ = anchor_ = text_.size();
  SetNeedsDisplay();
}

std::optional<double> TextField::ObjectValue() const {
  if (formatter_) return formatter_->ValueForString(text_);
  double v = 0;
  const auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), v);
  // The whole text must be a number: "12" gives 12, while "12a", " 12" and an empty field give
  // none.
  if (ec != std::errc() || end != text_.data() + text_.size()) return std::nullopt;
  return v;
}

void TextField::SetObjectValue(std::optional<double> value) {
  if (formatter_) {
    SetStringValue(formatter_->StringForValue(value));
    return;
  }
  if (!value) {
    SetStringValue({});
    return;
  }
  char buf[64];
  // Keeps six significant digits: 1234.5678 is shown as 1234.57, and reading the field back gives
  // the shortened number.
  std::snprintf(buf, sizeof buf, "%g", *value);
  SetStringValue(buf);
}

void TextField::SetFont(gfx::Font font) {
  font_ = std::move(font);
  SetNeedsDisplay();
}

void TextField::SetTextColor(const gfx::Color& color) {
  color_ = color;
  SetNeedsDisplay();
}

// The one way user edits enter the text. The formatter sees the old text with the replaced range
// and may rewrite candidate and caret. A refused edit leaves the field untouched, unless the
// formatter supplied a replacement, which is then taken. Returns whether text was stored.
bool TextField::TryEdit(std::string candidate, size_t caret, size_t start, size_t length) {
  bool replaced = false;
  if (formatter_ && !formatter_->JudgeEdit(&candidate, &caret, text_, start, length, &replaced) && !replaced)
    return false;
  text_ = std::move(candidate);
  // A caret from the formatter may lie past the end, so it is limited; the selection collapses
  // onto it.
  caret_ = anchor_ = std::min(caret, text_.size());
  SetNeedsDisplay();
  if (on_change) {
    auto changed = on_change;  // the callback may replace or clear itself
    // Runs last, when text and caret are settled, so the callback can read or set the field.
    changed(*this);
  }
  return true;
}

void TextField::InsertText(const std::string& text) {
  if (!editable_ || !enabled_ || text.empty()) return;
  ReplaceSelection(text);
}

bool TextField::ReplaceSelection(const std::string& text) {
  // string::replace throws when the start is past the end, so both offsets are limited first.
  caret_ = std::min(caret_, text_.size());
  anchor_ = std::min(anchor_, text_.size());
  const size_t start = selection_start(), length = selection_length();
  std::string next = text_;
  next.replace(start, length, text);
  // The caret goes behind the inserted text: replacing "ell" in "hello" with "a" gives "hao" with
  // the caret at 2. Without a selection this is a plain insertion.
  return TryEdit(std::move(next), start + text.size(), start, length);
}

void TextField::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
  SetNeedsDisplay();
}

bool TextField::Copy() {
  // Nothing selected leaves the clipboard as it was; cutting relies on the false to delete
  // nothing.
  if (selection_length() == 0) return false;
  Clipboard::Get().SetText(SelectedText());
  return true;
}

// Measures the prefix up to each character boundary and keeps the nearest; on a tie the earlier
// one stays. The inset of 3 must match DrawInterior, or clicks would miss the drawn letters.
size_t TextField::OffsetAt(double x) const {
  auto& measurer = gfx::TextMeasurer::Current();
  const double left = TextFrame().x() + 3;
  size_t best = 0;
  double best_distance = std::abs(x - left);
  for (size_t at = NextBoundary(text_, 0); at <= text_.size() && at > 0; at = NextBoundary(text_, at)) {
    const double d = std::abs(x - (left + measurer.Width(std::string_view(text_).substr(0, at), font_)));
    if (d < best_distance) {
      best = at;
      best_distance = d;
    }
    // NextBoundary stays at the size once there, so without this break the loop would not end.
    if (at == text_.size()) break;
  }
  return best;
}

void TextField::MoveCaret(size_t to, bool extend) {
  caret_ = std::min(to, text_.size());
  // With extend the anchor stays put, and the text between it and the caret becomes the selection.
  if (!extend) anchor_ = caret_;
  SetNeedsDisplay();
}

bool TextField::ResignFirstResponder() {
  if (on_end_editing) {
    // The callback may remove the field; keep it alive for the call.
    auto end = on_end_editing;
    end(*this);
  }
  return true;
}

bool TextField::MouseDown(const MouseEvent& e) {
  if (!IsSelectable() || !enabled_) return false;
  if (Window* w = window()) w->MakeFirstResponder(this);
  const size_t at = OffsetAt(ConvertFromWindow(e.location).x);
  if (e.click_count >= 2) {
    SelectAll();
  } else if (e.modifiers & kShift) {
    MoveCaret(at, true);
  } else {
    // Kept for a drag; a click alone leaves the caret at the end.
    press_offset_ = at;
    MoveCaret(text_.size(), false);
  }
  return true;
}

bool TextField::MouseDragged(const MouseEvent& e) {
  if (!IsSelectable() || !enabled_) return false;
  // A plain press left anchor and caret at the end of the text, so the selection is anchored again
  // where the press fell.
  anchor_ = std::min(press_offset_, text_.size());
  MoveCaret(OffsetAt(ConvertFromWindow(e.location).x), true);
  return true;
}

bool TextField::KeyDown(const KeyEvent& e) {
  if (!IsSelectable() || !enabled_) return false;
  caret_ = std::min(caret_, text_.size());
  anchor_ = std::min(anchor_, text_.size());
  const bool extend = (e.modifiers & kShift) != 0;
  if (e.key == KeyEvent::Key::kCharacter && (e.modifiers & kShortcut) && e.text.size() == 1) {
    // Setting bit 0x20 folds capitals to small letters, 'C' (0x43) to 'c' (0x63), so Caps Lock and
    // Shift make no difference.
    switch (e.text[0] | 0x20) {
      case 'a': SelectAll(); return true;
      case 'c': Copy(); return true;
      case 'x':
        if (editable_ && Copy()) ReplaceSelection({});
        return true;
      case 'v':
        if (editable_) {
          if (auto pasted = Clipboard::Get().Text(); pasted && !pasted->empty()) ReplaceSelection(*pasted);
        }
        return true;
      // Other shortcuts are reported as not handled and are never typed into the text.
      default: return false;
    }
  }
  switch (e.key) {
    case KeyEvent::Key::kLeft: MoveCaret(PrevBoundary(text_, caret_), extend); return true;
    case KeyEvent::Key::kRight: MoveCaret(NextBoundary(text_, caret_), extend); return true;
    case KeyEvent::Key::kHome: MoveCaret(0, extend); return true;
    case KeyEvent::Key::kEnd: MoveCaret(text_.size(), extend); return true;
    default: break;
  }
  // Caret keys and copying above work in a field that is only selectable; what follows changes
  // text or ends editing.
  if (!editable_) return false;
  switch (e.key) {
    case KeyEvent::Key::kCharacter: {
      // Control characters are not inserted.
      if (e.text.empty() || static_cast<unsigned char>(e.text[0]) < 0x20) return false;
      ReplaceSelection(e.text);
      return true;
    }
    case KeyEvent::Key::kBackspace:
    case KeyEvent::Key::kDelete:
      // With a selection both keys delete just that; the single-character cases below are reached
      // without one.
      if (selection_length() > 0) {
        ReplaceSelection({});
        return true;
      }
      break;
    default: break;
  }
  switch (e.key) {
    case KeyEvent::Key::kBackspace:
      if (caret_ > 0) {
        // Removes a whole character, however many bytes it has: in "aé" with the caret at 3, bytes
        // 1 and 2 go and the caret lands at 1.
        const size_t from = PrevBoundary(text_, caret_);
        std::string next = text_;
        next.erase(from, caret_ - from);
        TryEdit(std::move(next), from, from, caret_ - from);
      }
      return true;
    case KeyEvent::Key::kDelete:
      if (caret_ < text_.size()) {
        std::string next = text_;
        next.erase(caret_, NextBoundary(text_, caret_) - caret_);
        TryEdit(std::move(next), caret_, caret_, NextBoundary(text_, caret_) - caret_);
      }
      return true;
    case KeyEvent::Key::kReturn:
      // Without a callback Return is left for others to handle. With one the focus is not moved
      // here, so ResignFirstResponder may report the end of editing again later.
      if (!on_end_editing) return false;
      {
        auto end = on_end_editing;
        end(*this);
      }
      return true;
    default: return false;
  }
}

void TextField::Draw(gfx::Context& c, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  if (bordered_) Frame(c, b, gfx::Color::White());
  DrawInterior(c, b);
}

void TextField::DrawInterior(gfx::Context& c, const gfx::Rect& b) {
  // Paired with Restore below, so the clip does not outlast this call.
  c.Save();
  c.ClipToRect(b);
  const double baseline = b.y() + b.height() / 2 + font_.size / 3;
  // A selection reaching past the text is not drawn; substr would throw for a start beyond the
  // end.
  if (selection_length() > 0 && selection_start() + selection_length() <= text_.size()) {
    auto& measurer = gfx::TextMeasurer::Current();
    const std::string_view all(text_);
    const double x0 = b.x() + 3 + measurer.Width(all.substr(0, selection_start()), font_);
    const double x1 = b.x() + 3 + measurer.Width(all.substr(0, selection_start() + selection_length()), font_);
    c.SetFillColor(kSelection);
    c.FillRect(gfx::Rect(x0, b.y() + 1, x1 - x0, b.height() - 2));
  }
  c.DrawText(text_, {b.x() + 3, baseline}, font_, enabled_ ? color_ : kDisabledText);
  c.Restore();
}

// A text field with editing and border off, so it draws just its interior and InsertText does
// nothing.
Label::Label(const gfx::Rect& frame, std::string text) : TextField(frame) {
  SetEditable(false);
  SetBordered(false);
  SetStringValue(std::move(text));
}

void ImageView::SetImage(std::optional<gfx::Image> image) {
  image_ = std::move(image);
  SetNeedsDisplay();
}

void ImageView::Draw(gfx::Context& c, const gfx::Rect&) {
  if (image_) c.DrawImage(Fitted(*image_, bounds()), *image_);
}

void ProgressBar::SetValue(double v) {
  value_ = std::clamp(v, min_, max_);
  SetNeedsDisplay();
}

void ProgressBar::SetMaxValue(double max) {
  // The maximum cannot fall below the minimum, which keeps the clamp in SetValue valid; a value
  // above the new maximum comes down with it.
  max_ = std::max(max, min_);
  value_ = std::min(value_, max_);
  SetNeedsDisplay();
}

void ProgressBar::SetIndeterminate(bool on) {
  indeterminate_ = on;
  if (!on) StopAnimation();
  SetNeedsDisplay();
}

void ProgressBar::StartAnimation() {
  // A second start would restart the timer, and a bar with a definite value has no stripe to move.
  if (animating_ || !indeterminate_) return;
  animating_ = true;
  timer_ = ScopedTimer(RunLoop::Current(), std::chrono::milliseconds(80), std::chrono::milliseconds(80), [this] {
    // Sixteen phases of 80 ms make one pass of 1.28 s, after which the stripe jumps back to the
    // left.
    phase_ = (phase_ + 1) % 16;
    SetNeedsDisplay();
  });
}

void ProgressBar::StopAnimation() {
  animating_ = false;
  timer_.Cancel();
}

void ProgressBar::Draw(gfx::Context& c, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  Frame(c, b, gfx::Color::White());
  c.SetFillColor(kBar);
  if (indeterminate_) {
    const double stripe = b.width() / 4;
    // Phase 15 puts the stripe flush with the right edge: in a bar 160 wide it is 40 wide and
    // moves 8 a tick, from 0 to 120.
    const double x = b.x() + (b.width() - stripe) * phase_ / 15.0;
    c.FillRect(gfx::Rect(x, b.y() + 1, stripe, b.height() - 2));
    return;
  }
  const double span = max_ - min_;
  // A range of no width counts as empty progress instead of dividing by zero.
  const double fraction = span > 0 ? (value_ - min_) / span : 0;
  c.FillRect(gfx::Rect(b.x() + 1, b.y() + 1, (b.width() - 2) * fraction, b.height() - 2));
}

}  // namespace platform::ui
