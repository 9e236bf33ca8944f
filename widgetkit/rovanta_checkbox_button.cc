/*
 * Draws a checkbox and its title through a cell that serves either a button or a table view. The
 * button owns its cell, registers itself as the control view and forwards drawing and mouse
 * crossings to it. With a button behind it the cell reads on/off, enabled and highlighted from
 * there; otherwise it uses its own fields. Drawing also installs the tracking area that hover
 * depends on, and the box picture is chosen afresh from the current state each time.
 */
#include "widgetkit/rovanta_checkbox_button.h"

#include <algorithm>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_layout.h"
#include "widgetkit/tnd_host_strings.h"
#include "widgetkit/tnd_meeting_additions.h"
#include "widgetkit/tnd_rovanta_menu.h"

using platform::gfx::Rect;
using platform::ui::ViewImage;

// The names ending in Image are the keys that getImage looks up, so a map given to setImages has
// to use them.
const char* const RovantaCheckboxButtonCellUncheckedImage = "RovantaCheckboxButtonCellUncheckedImage";
const char* const RovantaCheckboxButtonCellUncheckedDisabledImage = "RovantaCheckboxButtonCellUncheckedDisabledImage";
const char* const RovantaCheckboxButtonCellUncheckedHoverImage = "RovantaCheckboxButtonCellUncheckedHoverImage";
const char* const RovantaCheckboxButtonCellUncheckedPressedImage = "RovantaCheckboxButtonCellUncheckedPressedImage";
const char* const RovantaCheckboxButtonCellCheckedImage = "RovantaCheckboxButtonCellCheckedImage";
const char* const RovantaCheckboxButtonCellCheckedDisabledImage = "RovantaCheckboxButtonCellCheckedDisabledImage";
const char* const RovantaCheckboxButtonCellCheckedHoverImage = "RovantaCheckboxButtonCellCheckedHoverImage";
const char* const RovantaCheckboxButtonCellCheckedPressedImage = "RovantaCheckboxButtonCellCheckedPressedImage";
const char* const RovantaCheckboxButtonCellTitleColor = "RovantaCheckboxButtonCellTitleColor";
const char* const RovantaCheckboxButtonCellTitleSize = "RovantaCheckboxButtonCellTitleSize";

namespace {

// An 18 box and a title offset of 24 leave a gap of 6 between them. Measured title heights are cut
// off at 900.
constexpr double kBox = 18, kTitleOffset = 24, kMeasureHeight = 900;

// The height text takes laid out in a width (0 for none).
double LaidOutHeight(const std::string& text, const platform::ui::TextAttributes& attributes, double width) {
  if (text.empty()) return 0;
  platform::ui::StyledText styled;
  styled.AppendUtf8(text, attributes);
  platform::ui::TextLayout layout(styled);
  layout.SetDefaultAttributes(attributes);
  layout.SetWidth(width);
  return std::min(layout.Height(), kMeasureHeight);
}

}  // namespace

RovantaCheckboxButtonCell::RovantaCheckboxButtonCell(const std::string& title) : text_(title) {}

// Reaches into the control view, which must therefore still be alive or have been replaced through
// setControlView.
RovantaCheckboxButtonCell::~RovantaCheckboxButtonCell() { RemoveTrackingArea(); }

void RovantaCheckboxButtonCell::setControlView(platform::ui::View* view) {
  if (view == control_view_) return;
  // The area is registered with the old view, so it has to be removed before the pointer changes.
  RemoveTrackingArea();
  control_view_ = view;
}

// Null both without a control view and for a view of another kind; callers then fall back on the
// cell's own fields.
platform::ui::Button* RovantaCheckboxButtonCell::button() const {
  return dynamic_cast<platform::ui::Button*>(control_view_);
}

bool RovantaCheckboxButtonCell::InTable() const {
  return dynamic_cast<platform::ui::TableView*>(control_view_) != nullptr;
}

int RovantaCheckboxButtonCell::state() const {
  // Mixed exists only in the cell, as the button is told just on or off. It therefore takes
  // precedence over the button until setState stores another value.
  if (state_ == kMixed) return kMixed;
  if (const platform::ui::Button* b = button()) return b->state() ? kOn : kOff;
  return state_;
}

void RovantaCheckboxButtonCell::setState(int state) {
  // Any value other than on or mixed is stored as off. Mixed also switches the button off.
  state_ = state == kOn ? kOn : state == kMixed ? kMixed : kOff;
  if (platform::ui::Button* b = button()) b->SetState(state_ == kOn);
}

bool RovantaCheckboxButtonCell::isEnabled() const {
  if (const platform::ui::Button* b = button()) return b->IsEnabled();
  return enabled_;
}

bool RovantaCheckboxButtonCell::isHighlighted() const {
  if (const platform::ui::Button* b = button()) return b->IsHighlighted();
  return highlighted_;
}

ViewImage::Ptr RovantaCheckboxButtonCell::pngImageWithFileName(const std::string& name) {
  if (name.empty()) return nullptr;
  return widgetkit::LibraryViewImageNamed(name + ".png");
}

void RovantaCheckboxButtonCell::setDefaultImages() {
  static const std::pair<const char* const*, const char*> kDefaults[] = {
      {&RovantaCheckboxButtonCellUncheckedImage, "checkbox_unchecked_default"},
      {&RovantaCheckboxButtonCellUncheckedDisabledImage, "checkbox_unchecked_disabled"},
      {&RovantaCheckboxButtonCellUncheckedHoverImage, "checkbox_unchecked_hover"},
      {&RovantaCheckboxButtonCellUncheckedPressedImage, "checkbox_unchecked_pressed"},
      {&RovantaCheckboxButtonCellCheckedImage, "checkbox_checked_default"},
      {&RovantaCheckboxButtonCellCheckedDisabledImage, "checkbox_checked_disabled"},
      {&RovantaCheckboxButtonCellCheckedHoverImage, "checkbox_checked_hover"},
      {&RovantaCheckboxButtonCellCheckedPressedImage, "checkbox_checked_pressed"},
  };
  // Filled aside and then moved in, so the previous map stays whole until the new one is complete.
  Images images;
  // A missing file leaves its entry out: that box is not drawn.
  for (const auto& [key, file] : kDefaults)
    if (ViewImage::Ptr image = pngImageWithFileName(file)) images[*key] = std::move(image);
  images_ = std::move(images);
}

// Null keeps the current pictures, unlike setTitleAttributes, where null returns to the defaults.
// An empty map makes getImage load the library's pictures.
void RovantaCheckboxButtonCell::setImages(const Images* images) {
  if (images) images_ = *images;
}

void RovantaCheckboxButtonCell::setTitleAttributes(const platform::ui::TextAttributes* attributes) {
  if (attributes) title_attributes_ = *attributes;
  else title_attributes_.reset();
}

void RovantaCheckboxButtonCell::setTitle(const std::string* title) { text_ = title ? *title : std::string(); }

// Disabled outranks pressed, and pressed outranks hover. Mixed is not on, so it gets an unchecked
// picture.
ViewImage::Ptr RovantaCheckboxButtonCell::getImage() {
  // Loaded on first need. If no file is found the map stays empty and the next call tries again.
  if (!images_ || images_->empty()) setDefaultImages();
  const bool on = state() == kOn;
  const char* key;
  if (!isEnabled()) {
    key = on ? RovantaCheckboxButtonCellCheckedDisabledImage : RovantaCheckboxButtonCellUncheckedDisabledImage;
  } else if (on) {
    key = isPressed() ? RovantaCheckboxButtonCellCheckedPressedImage
          : hover_    ? RovantaCheckboxButtonCellCheckedHoverImage
                      : RovantaCheckboxButtonCellCheckedImage;
  } else {
    key = isPressed() ? RovantaCheckboxButtonCellUncheckedPressedImage
          : hover_    ? RovantaCheckboxButtonCellUncheckedHoverImage
                      : RovantaCheckboxButtonCellUncheckedImage;
  }
  auto it = images_->find(key);
  // Null when the map lacks this state; there is no fallback to another state's picture, and the
  // drawing code skips the box.
  return it == images_->end() ? nullptr : it->second;
}

platform::ui::TextAttributes RovantaCheckboxButtonCell::rovantaAttributes() const {
  // Attributes that were set replace the font and the default colour as a whole; nothing is
  // merged.
  if (title_attributes_) return *title_attributes_;
  platform::ui::TextAttributes a;
  a.family = font_.family;
  a.size = font_.size;
  a.bold = font_.bold;
  a.italic = font_.italic;
  a.color = TndMeetingAdditions::colorWithRGB_alpha(0x333333, 1.0f);
  return a;
}

Rect RovantaCheckboxButtonCell::imageRectForBounds(const Rect&) const { return Rect(0, getCellGap(), kBox, kBox); }

// For bounds 200 wide starting at x = 0, the title starts at 24 and has 176 left.
Rect RovantaCheckboxButtonCell::titleRectForBounds(const Rect& b) const {
  const double x = b.x() + kTitleOffset;
  return Rect(x, getCellGap(), b.width() - x, b.height());
}

void RovantaCheckboxButtonCell::RemoveTrackingArea() {
  if (tracking_area_ && control_view_) control_view_->RemoveTrackingArea(tracking_area_);
  // Zero stands for no area, which makes repeated removal harmless and causes the next draw to
  // install a new one.
  tracking_area_ = 0;
}

// Removing the old area first keeps the cell to one registration. The rectangle is remembered so
// that drawing can notice a changed frame.
void RovantaCheckboxButtonCell::setupTrackingArea(const Rect& rect) {
  if (!button()) return;
  RemoveTrackingArea();
  tracking_area_ = control_view_->AddTrackingArea(rect, platform::ui::TrackingArea::kEnteredAndExited);
  tracking_rect_ = rect;
}

// Without a button this is ignored; in a table, hover comes from setHover instead.
void RovantaCheckboxButtonCell::mouseEntered() {
  if (!button()) return;
  hover_ = true;
  control_view_->SetNeedsDisplay();
}

void RovantaCheckboxButtonCell::mouseExited() {
  if (!button()) return;
  hover_ = false;
  control_view_->SetNeedsDisplay();
}

// Takes effect only in a table and asks for no redraw, so the caller has to see to that. setHover2
// writes the same flag for any control view and does request one.
void RovantaCheckboxButtonCell::setHover(bool on) {
  if (InTable()) hover_ = on;
}

void RovantaCheckboxButtonCell::setPressed(bool on) {
  if (InTable()) pressed_ = on;
}

void RovantaCheckboxButtonCell::setHover2(bool on) {
  hover_ = on;
  if (control_view_) control_view_->SetNeedsDisplay();
}

// Held apart from the flag of setPressed: while on, it makes isPressed true whatever the table or
// button says.
void RovantaCheckboxButtonCell::setPressed2(bool on) {
  pressed2_ = on;
  if (control_view_) control_view_->SetNeedsDisplay();
}

bool RovantaCheckboxButtonCell::isPressed() const {
  if (pressed2_) return true;
  // In a table the flag from setPressed decides; for a button its own highlight does, so
  // setPressed has no effect there.
  if (InTable()) return pressed_;
  if (const platform::ui::Button* b = button()) return b->IsHighlighted();
  return false;
}

void RovantaCheckboxButtonCell::drawInteriorWithFrame_inView(platform::gfx::Context& ctx, const Rect& frame,
                                                            platform::ui::View& view) {
  // Installs the area on the first draw and renews it when the frame changes. Without a button,
  // setupTrackingArea returns at once.
  if (!tracking_area_ || tracking_rect_ != frame) setupTrackingArea(frame);
  const Rect image_rect = imageRectForBounds(frame);
  const Rect title_rect = titleRectForBounds(frame);
  if (ViewImage::Ptr box = getImage()) {
    // Upright whichever way the view runs.
    const bool was = box->IsFlipped();
    box->SetFlipped(view.IsFlipped());
    box->Draw(ctx, image_rect, {}, ViewImage::Operation::kSourceOver, 1.0);
    box->SetFlipped(was);
  }
  if (text_.empty()) return;
  const platform::ui::TextAttributes a = rovantaAttributes();
  auto& measurer = platform::gfx::TextMeasurer::Current();
  // An ellipsis is used only if truncation is on and the title is too wide for one line. Otherwise
  // the text goes through the wrapping layout below.
  if (truncate_ && measurer.Width(text_, a.font()) > title_rect.width()) {
    // One left-aligned line ending in an ellipsis.
    const auto m = measurer.Metrics(a.font());
    // One line's full height: an ascent of 11, descent of 3 and leading of 1 would give 15.
    const double line = m.ascent + m.descent + m.leading;
    widgetkit::DrawLineInRect(ctx, view, text_, Rect(title_rect.x(), title_rect.y(), title_rect.width(), line),
                              a.font(), a.color, false);
    return;
  }
  platform::ui::StyledText styled;
  styled.AppendUtf8(text_, a);
  platform::ui::TextLayout layout(styled);
  layout.SetDefaultAttributes(a);
  layout.SetWidth(title_rect.width());
  ctx.Save();
  // Wrapped text can be taller than the title rectangle; the clip stops it from running past the
  // edge.
  ctx.ClipToRect(title_rect);
  ctx.Translate(title_rect.x(), title_rect.y());
  layout.Draw(ctx, 0, title_rect.height(), 0, 0, platform::gfx::Color::Black());
  ctx.Restore();
}

RovantaCheckboxButton::RovantaCheckboxButton(const Rect& frame) : Button(frame, {}, Kind::kCheckBox) { initSelf(); }

// The cell's destructor takes its tracking area off this button, so it has to run while the Button
// base is still intact.
RovantaCheckboxButton::~RovantaCheckboxButton() { cell_.reset(); }

void RovantaCheckboxButton::initSelf() {
  cell_ = std::make_unique<RovantaCheckboxButtonCell>(title());
  // Until this is set the cell has no button to read state from and cannot track the mouse.
  cell_->setControlView(this);
  max_width_ = float(frame().width());
}

// The title is held by both the button and the cell, and null clears both. Resizing comes last
// because it measures the cell's copy.
void RovantaCheckboxButton::setTitle(const std::string* title) {
  SetTitle(title ? *title : std::string());
  cell_->setTitle(title);
  sizeToFit();
}

// Keeps the width and fits the height to the wrapped title. With a gap of 2 and a minimum of 20,
// text 30 high gives 34, while text 14 high gives 18 and is raised to 20.
void RovantaCheckboxButton::sizeToFit() {
  const double width = cell_->getTitleWidth(bounds());
  double height = LaidOutHeight(cell_->text(), cell_->rovantaAttributes(), width) + 2 * cell_->getCellGap();
  if (!(height > cell_->getMinHeight())) height = cell_->getMinHeight();
  SetFrameSize({frame().width(), height});
}

// Not a pure query: the button is resized to the height returned.
float RovantaCheckboxButton::getPreferedHeight() {
  sizeToFit();
  return float(frame().height());
}

// Measures without touching the button. The width comes back as given, not as the widest line, and
// the height is not held to the 900 limit. Empty text gives height 0.
platform::gfx::Size RovantaCheckboxButton::getTextLayoutByWidthAndFont_Width_Font(const std::string& text,
                                                                                 float width,
                                                                                 const platform::gfx::Font& font) {
  platform::ui::TextAttributes a;
  a.family = font.family;
  a.size = font.size;
  a.bold = font.bold;
  a.italic = font.italic;
  platform::ui::StyledText styled;
  styled.AppendUtf8(text, a);
  platform::ui::TextLayout layout(styled);
  layout.SetWidth(width);
  return {width, text.empty() ? 0.0 : layout.Height()};
}

// Passes the full bounds rather than the dirty part, because the cell derives both its layout and
// its tracking area from this rectangle.
void RovantaCheckboxButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  cell_->drawInteriorWithFrame_inView(ctx, bounds(), *this);
}

// Relies on the area that the cell installs while drawing.
void RovantaCheckboxButton::MouseEntered(const platform::ui::MouseEvent&) { cell_->mouseEntered(); }

void RovantaCheckboxButton::MouseExited(const platform::ui::MouseEvent&) { cell_->mouseExited(); }
