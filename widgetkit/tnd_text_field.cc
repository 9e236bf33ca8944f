/*
 * Draws an input field's box, placeholder and text, and keeps the state that picks the border
 * colour. Pointer events set a hover flag, while focus is asked for at drawing time; both kinds of
 * change only request a redraw. Draw then paints the box and passes the inner frame, which the
 * cell works out from its insets, to DrawInterior. The constructor runs setDefaultAttributes,
 * which creates the cell that the inset setters and TextFrame dereference.
 */
#include "widgetkit/tnd_text_field.h"

#include "platform/ui/window.h"
#include "widgetkit/tnd_drawing.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Rect;
using TndMeetingAdditions::colorWithRGB_alpha;

namespace {

constexpr uint32_t kPlaceholderRGB = 0xAEAEAF, kTextRGB = 0x6A6B6C;

// The cell's inset for a field inset: three less, never below 0.
unsigned CellInset(unsigned field_inset) { return field_inset >= 3 ? field_inset - 3 : 0; }

}  // namespace

// With the default field insets of 12 and 13 the cell holds 9 and 10, so bounds of 200 x 40 leave
// a text rectangle of 182 x 20.
Rect TndTextFieldCell::textRectForFrame(const Rect& frame) const {
  return frame.Inset(double(x_textinset_), double(y_textinset_));
}

TndTextField::TndTextField(const Rect& frame) : TextField(frame) { setDefaultAttributes(); }

// Tag 0 stands for no registered area.
TndTextField::~TndTextField() {
  if (tracking_tag_) RemoveTrackingArea(tracking_tag_);
}

void TndTextField::setDefaultAttributes() {
  SetBordered(false);
  normal_color_ = colorWithRGB_alpha(0xD7D7D8, 1.0f);
  focus_color_ = colorWithRGB_alpha(0x858688, 1.0f);
  hover_color_ = colorWithRGB_alpha(0xAEAEAF, 1.0f);
  placeholder_color_ = colorWithRGB_alpha(kPlaceholderRGB, 1.0f);
  text_color_ = colorWithRGB_alpha(kTextRGB, 1.0f);
  updateTrackingAreas();
  x_radius_ = y_radius_ = 1;
  x_textinset_ = 12;
  y_textinset_ = 13;
  border_width_ = 2.0f;
  hovered_ = false;
  // Set aside so that a repeated call keeps the placeholder: it is cleared below and then put back
  // through the setter.
  const std::optional<std::string> placeholder = placeholder_;
  cell_ = std::make_unique<TndTextFieldCell>();
  SetEditable(true);
  SetEnabled(true);
  SetFont(platform::gfx::UserInterfaceFont(14));
  SetTextColor(colorWithRGB_alpha(kTextRGB, 1.0f));
  // A new cell starts with insets of 0, so the field's values, already set above, have to be
  // handed over here.
  cell_->setX_textinset(CellInset(x_textinset_));
  cell_->setY_textinset(CellInset(y_textinset_));
  placeholder_.reset();
  if (placeholder) setPlaceholderString(&*placeholder);
}

void TndTextField::setX_textinset(unsigned inset) {
  x_textinset_ = inset;
  cell_->setX_textinset(CellInset(inset));
  SetNeedsDisplay();
}

void TndTextField::setY_textinset(unsigned inset) {
  y_textinset_ = inset;
  cell_->setY_textinset(CellInset(inset));
  SetNeedsDisplay();
}

// Null keeps the current placeholder. An empty string replaces it, and DrawInterior then treats
// the field as having none.
void TndTextField::setPlaceholderString(const std::string* placeholder) {
  if (!placeholder) return;
  placeholder_ = *placeholder;
}

bool TndTextField::isFocused() const {
  const platform::ui::Window* w = window();
  return w && w->IsActive() && w->first_responder() == this;
}

// The area is registered with the bounds of the moment, so each frame change needs a new one. The
// old one goes first, while its tag is still known.
void TndTextField::updateTrackingAreas() {
  if (tracking_tag_) RemoveTrackingArea(tracking_tag_);
  tracking_tag_ = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
}

void TndTextField::FrameChanged(const Rect&) { updateTrackingAreas(); }

void TndTextField::MouseEntered(const platform::ui::MouseEvent&) {
  hovered_ = true;
  SetNeedsDisplay();
}

void TndTextField::MouseExited(const platform::ui::MouseEvent&) {
  hovered_ = false;
  SetNeedsDisplay();
}

void TndTextField::textDidChange() { SetNeedsDisplay(); }

// The border follows the focus, so every change of it redraws.
bool TndTextField::BecomeFirstResponder() {
  SetNeedsDisplay();
  return TextField::BecomeFirstResponder();
}

bool TndTextField::ResignFirstResponder() {
  SetNeedsDisplay();
  return TextField::ResignFirstResponder();
}

void TndTextField::WindowActiveChanged(bool) { SetNeedsDisplay(); }

void TndTextField::drawBorder(platform::gfx::Context& ctx) {
  // Focus wins over hover: a focused field keeps the focus colour with the pointer on it.
  const platform::gfx::Color& stroke = isFocused() ? focus_color_ : hovered_ ? hover_color_ : normal_color_;
  // A stroke runs along the middle of its path. At width 2 the path lies 1 point inside the
  // bounds, so the outer edge of the border just meets them.
  const double half = double(border_width_) / 2;
  const platform::gfx::Path path = widgetkit::RoundedRectPath(bounds().Inset(half, half), x_radius_, y_radius_);
  ctx.Save();
  ctx.SetLineWidth(border_width_);
  ctx.SetStrokeColor(stroke);
  path.AddTo(ctx);
  ctx.StrokePath();
  // The fill covers the stroke's inner half: the outer half shows.
  ctx.SetFillColor(platform::gfx::Color::White());
  path.AddTo(ctx);
  ctx.FillPath();
  ctx.Restore();
}

// The border comes first because its white fill would cover the text.
void TndTextField::Draw(platform::gfx::Context& ctx, const Rect&) {
  drawBorder(ctx);
  DrawInterior(ctx, TextFrame());
}

void TndTextField::DrawInterior(platform::gfx::Context& ctx, const Rect& frame) {
  if (StringValue().empty() && placeholder_ && !placeholder_->empty()) {
    ctx.Save();
    ctx.ClipToRect(frame);
    const platform::gfx::Font f = platform::gfx::UserInterfaceFont(14);
    // In a frame with y 10 and height 20, a size of 14 gives a y of 10 + 10 + 4.67 = 24.67.
    ctx.DrawText(*placeholder_, {frame.x(), frame.y() + frame.height() / 2 + f.size / 3}, f,
                 colorWithRGB_alpha(kPlaceholderRGB, 1.0f));
    ctx.Restore();
    return;
  }
  TextField::DrawInterior(ctx, frame);
}
