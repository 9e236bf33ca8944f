#include "widgetkit/rovanta_wrap_text_view.h"

#include "platform/gfx/text_measurer.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Rect;

void RovantaWrapTextView::extractLastLineString() {
  platform::ui::TextLayout& layout = this->layout();
  if (storage().length() == 0) {
    setNumberOfLines(0);
    return;
  }
  int n = 0;
  const platform::ui::TextLayout::Line* last = nullptr;
  double last_top = 0;
  for (const auto& p : layout.Paragraphs())
    for (const auto& line : p.lines) {
      ++n;
      last = &line;
      last_top = p.top + line.top;
    }
  setNumberOfLines(n);
  if (!last) return;
  platform::ui::StyledText s;
  s.Append(std::u16string_view(storage().text()).substr(last->start, last->end - last->start), storage().AttributesAt(0));
  setLastLineString(s);
  const Rect text = TextRect();
  setLastRect(Rect(text.x(), text.y() + last_top - ScrollValue(), text.width(), last->height));
}

VelloranWrapTextView::VelloranWrapTextView(const Rect& frame) : RovantaWrapTextView(frame) {
  SetReadOnly(true);
  SetBackgroundColor(platform::gfx::Color::Clear());
  evaluateTextAttributes();
}

platform::gfx::Color VelloranWrapTextView::ColorOf(Look look) {
  const uint32_t rgb = look == Look::kNormal ? 0x049FD9 : look == Look::kHover ? 0x0393C9 : 0x0387B8;
  return TndMeetingAdditions::colorWithRGB_alpha(rgb, 1.0f);
}

void VelloranWrapTextView::evaluateTextAttributes() {
  auto set = [](Look look) {
    platform::ui::TextAttributes a;
    a.size = 12;
    a.color = ColorOf(look);
    return a;
  };
  normal_ = set(Look::kNormal);
  hover_ = set(Look::kHover);
  pressed_ = set(Look::kPressed);
}

void VelloranWrapTextView::modifyTextAttribute(const platform::ui::TextAttributes* attributes) {
  if (attributes == nullptr) return;
  storage().ModifyAttributes(0, storage().length(), [&](platform::ui::TextAttributes& a) { a = *attributes; });
  SetNeedsDisplay();
}

void VelloranWrapTextView::Apply(Look look) {
  look_ = look;
  modifyTextAttribute(look == Look::kNormal ? &normal_ : look == Look::kHover ? &hover_ : &pressed_);
}

bool VelloranWrapTextView::isMouseInsideView(platform::gfx::Point p) {
  extractLastLineString();
  const Rect v = VisibleRect();
  const double lw = platform::gfx::TextMeasurer::Current().Width(lastLineString().Utf8(),
                                                                   storage().AttributesAt(0).font()) + 5;
  const int lines = numberOfLines();
  if (lines < 2) return Rect(0, 0, lw, v.height()).Contains(p);
  const double h = v.height() / lines;
  return Rect(0, h, lw, h).Contains(p) || Rect(0, 0, v.width(), h).Contains(p);
}

void VelloranWrapTextView::WindowChanged() {
  if (area_) RemoveTrackingArea(area_);
  area_ = window() ? AddTrackingArea(VisibleRect(), platform::ui::TrackingArea::kEnteredAndExited |
                                                        platform::ui::TrackingArea::kMouseMoved)
                   : 0;
}

bool VelloranWrapTextView::MouseDown(const platform::ui::MouseEvent&) {
  if (delegate_) delegate_->onAlwaysStartVideo();
  Apply(Look::kPressed);
  return true;
}

bool VelloranWrapTextView::MouseUp(const platform::ui::MouseEvent& e) {
  Apply(isMouseInsideView(ConvertFromWindow(e.location)) ? Look::kHover : Look::kNormal);
  return true;
}

void VelloranWrapTextView::MouseMoved(const platform::ui::MouseEvent& e) {
  Apply(isMouseInsideView(ConvertFromWindow(e.location)) ? Look::kHover : Look::kNormal);
}

void VelloranWrapTextView::MouseEntered(const platform::ui::MouseEvent&) { Apply(Look::kHover); }
void VelloranWrapTextView::MouseExited(const platform::ui::MouseEvent&) { Apply(Look::kNormal); }
