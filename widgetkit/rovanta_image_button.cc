/*
 * Draws buttons whose look follows their state, and keeps the hover flags that this needs.
 * RovantaImageButton forwards enter and exit events to its cell, and the cell turns hover, pressed
 * and enabled into a background picture and a title colour at draw time. A scheme change swaps the
 * pictures and colours together. The tracking buttons hold an area only while they are in a
 * window, and an area id of 0 means none. The avatar arranges its picture and name only when
 * reOrderViews is called.
 */
#include "widgetkit/rovanta_image_button.h"

#include "platform/gfx/text_measurer.h"
#include "widgetkit/country_source_data.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Rect;
using platform::ui::ViewImage;

void Rovanta6StateButton::set6StateImage(Image off_default, Image off_hover, Image off_pressed, Image on_default,
                                         Image on_hover, Image on_pressed) {
  off_default_ = std::move(off_default), off_hover_ = std::move(off_hover), off_pressed_ = std::move(off_pressed);
  on_default_ = std::move(on_default), on_hover_ = std::move(on_hover), on_pressed_ = std::move(on_pressed);
  SetNeedsDisplay();
}

void Rovanta6StateButton::setDisabledImage(Image image) {
  disabled_ = std::move(image);
  SetNeedsDisplay();
}

void Rovanta6StateButton::setButtonState(State s) {
  state_ = s;
  SetNeedsDisplay();
}

// The state turns before the base sends the action, so whatever the action runs already reads the
// new state. Mixed is not kOn, so a click on a mixed button turns it on.
void Rovanta6StateButton::SendAction() {
  state_ = state_ == kOn ? kOff : kOn;
  SetNeedsDisplay();
  CUFlatButton::SendAction();
}

const CUFlatButton::Image& Rovanta6StateButton::CurrentImage() const {
  // Without a disabled image, a disabled button shows the off default image even when its state is
  // on.
  if (!IsEnabled()) return disabled_ ? disabled_ : off_default_;
  if (state_ == kMixed) return off_default_;
  const bool pressed = IsHighlighted();
  // Pressed is tested before hover, since the mouse is normally inside the button during a press.
  if (state_ == kOff) return pressed ? off_pressed_ : entered() ? off_hover_ : off_default_;
  return pressed ? on_pressed_ : entered() ? on_hover_ : on_default_;
}

void Rovanta6StateButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  drawImageAtCenter(ctx, CurrentImage().get(), bounds());
}

RovantaImageButtonCell::RovantaImageButtonCell() {
  // A fresh cell: the white scheme with its own disabled colour.
  resetDefaultImageName("btn_white_default", 0x6A6B6C, "btn_white_disabled", 0xCCCCCC, "btn_white_hover", 0x6A6B6C,
                        "btn_white_pressed", 0x6A6B6C);
}

// Subclasses call this first and then setCellImageType. Resetting type_ to 0 matters there: on a
// second call for a cell already at type 2, setCellImageType(2) would otherwise return early and
// leave the white pictures loaded here.
void RovantaImageButtonCell::initDefaults() {
  type_ = 0;
  resetDefaultImageName("btn_white_default", 0x6A6B6C, "btn_white_disabled", 0xCCCCCC, "btn_white_hover", 0x6A6B6C,
                        "btn_white_pressed", 0x6A6B6C);
  hover_ = false;
  radius_ = 8;
}

void RovantaImageButtonCell::resetDefaultImageName(const std::string& normal, uint32_t normal_rgb,
                                                   const std::string& disabled, uint32_t disabled_rgb,
                                                   const std::string& hover, uint32_t hover_rgb,
                                                   const std::string& pressed, uint32_t pressed_rgb) {
  auto load = [](const std::string& name) {
    ViewImage::Ptr i = ViewImage::ByReferencingFile(CountrySourceData::ResourceFolder() + "/" + name + ".png");
    i->SetFlipped(true);
    return i;
  };
  disable_ = load(disabled);
  highlight_ = load(pressed);
  default_ = load(normal);
  hover_image_ = load(hover);
  // Colours set one by one through the setters last only until the next scheme change, which
  // overwrites all four here.
  normal_rgb_ = normal_rgb, disabled_rgb_ = disabled_rgb, hover_rgb_ = hover_rgb, pressed_rgb_ = pressed_rgb;
}

void RovantaImageButtonCell::setCellImageType(uint32_t type) {
  // Returning early keeps the client's own text colours and the current hover flag when the type
  // does not change.
  if (type == type_) return;
  type_ = type;
  switch (type) {
    case 1:
      resetDefaultImageName("btn_blue_default", 0xFFFFFF, "btn_blue_disabled", 0xB2B2B2, "btn_blue_hover", 0xFFFFFF,
                            "btn_blue_pressed", 0xFFFFFF);
      break;
    case 2:
      resetDefaultImageName("btn_green_default", 0xFFFFFF, "btn_green_disabled", 0xB2B2B2, "btn_green_hover",
                            0xFFFFFF, "btn_green_pressed", 0xFFFFFF);
      break;
    case 3:
      resetDefaultImageName("btn_red_default", 0x666666, "btn_red_disabled", 0xB2B2B2, "btn_red_hover", 0xFFFFFF,
                            "btn_red_pressed", 0xFFFFFF);
      break;
    case 4:
      resetDefaultImageName("btn_red_default2", 0xFFFFFF, "btn_red_disabled", 0xB2B2B2, "btn_red_hover", 0xFFFFFF,
                            "btn_red_pressed", 0xFFFFFF);
      break;
    case 5:
      resetDefaultImageName("btn_gray_default", 0xFFFFFF, "btn_gray_disabled", 0xB2B2B2, "btn_gray_hover", 0xFFFFFF,
                            "btn_gray_pressed", 0xFFFFFF);
      break;
    // Any number without a case lands here, 0 included. Going from 2 back to 0 gives the disabled
    // colour 0xB2B2B2, whereas a fresh cell, already at type 0, keeps 0xCCCCCC.
    default:
      resetDefaultImageName("btn_white_default", 0x6A6B6C, "btn_white_disabled", 0xB2B2B2, "btn_white_hover",
                            0x6A6B6C, "btn_white_pressed", 0x6A6B6C);
      break;
  }
  hover_ = false;
}

// Pressed wins over disabled, and either one drops the hover flag, so after a release the default
// picture shows until the mouse enters again. The result refers to a member that the next scheme
// change replaces.
const ViewImage::Ptr& RovantaImageButtonCell::BezelImage(bool pressed, bool enabled) {
  if (pressed) {
    hover_ = false;
    return highlight_;
  }
  if (enabled) return hover_ ? hover_image_ : default_;
  hover_ = false;
  return disable_;
}

// Tests the states in the same order as BezelImage, so title and background match, but leaves the
// hover flag alone.
platform::gfx::Color RovantaImageButtonCell::TitleColor(bool pressed, bool enabled) const {
  const uint32_t rgb = pressed ? pressed_rgb_ : !enabled ? disabled_rgb_ : hover_ ? hover_rgb_ : normal_rgb_;
  return TndMeetingAdditions::colorWithRGB_alpha(rgb, 1.0f);
}

void RovantaImageButtonCell::drawBezelWithFrame_inView(platform::gfx::Context& ctx, const Rect& frame,
                                                       const platform::ui::Button& view) {
  // The default picture decides for every state: if it is missing or invalid, a flat grey fill
  // replaces the background even when pressed or disabled.
  if (!default_ || !default_->IsValid()) {
    // The toolkit's plain bezel.
    ctx.SetFillColor(platform::gfx::Color{0.93, 0.93, 0.93, 1});
    ctx.FillRect(frame);
    return;
  }
  const ViewImage::Ptr& image = BezelImage(view.IsHighlighted(), view.IsEnabled());
  // The nine-part helper is passed no context, so ctx is made the current one until the end of
  // this method.
  platform::ui::ScopedCurrentContext current(&ctx);
  TndMeetingAdditions::drawSplitNinePartToFrame_withRadius(*image, frame, radius_);
}

void RovantaImageButtonCell::drawImage_withFrame_inView(platform::gfx::Context& ctx, const ViewImage::Ptr& image,
                                                        const Rect& frame, const platform::ui::Button& view) const {
  if (!image) return;
  const platform::gfx::Size s = image->size();
  const bool was = image->IsFlipped();
  // The flip flag belongs to the image, which other holders may also draw, so it is set to suit
  // this view and put back after drawing.
  image->SetFlipped(view.IsFlipped());
  // Drawn at its own size, centred: a 16 by 16 icon in a 100 by 30 frame goes to (42, 7).
  image->Draw(ctx, Rect(frame.x() + (frame.width() - s.width) / 2, frame.y() + (frame.height() - s.height) / 2,
                        s.width, s.height),
              {}, ViewImage::Operation::kSourceOver, view.IsEnabled() ? 1.0 : 0.5);
  image->SetFlipped(was);
}

Rect RovantaImageButtonCell::drawTitle_withFrame_inView(platform::gfx::Context& ctx, const std::string& title,
                                                        const Rect& frame, const platform::ui::Button& view) const {
  const platform::gfx::Font& font = font_;
  auto& m = platform::gfx::TextMeasurer::Current();
  const double w = m.Width(title, font);
  ctx.Save();
  ctx.ClipToRect(frame);
  // The second coordinate is the baseline, taken from the font size instead of measured metrics:
  // height 30 and size 14 give 22 - 2 = 20. A title wider than the frame starts left of it, so the
  // clip cuts both ends equally.
  ctx.DrawText(title, {frame.x() + (frame.width() - w) / 2, frame.y() + (frame.height() + font.size) / 2 - 2}, font,
               TitleColor(view.IsHighlighted(), view.IsEnabled()));
  ctx.Restore();
  return frame;
}

// A null cell becomes a plain one here and in setCell, so cell_ is never null and Draw and the
// mouse handlers use it unchecked.
RovantaImageButton::RovantaImageButton(const Rect& frame, std::string title, std::unique_ptr<RovantaImageButtonCell> cell)
    : Button(frame, std::move(title)), cell_(cell ? std::move(cell) : std::make_unique<RovantaImageButtonCell>()) {}

// Destroys the previous cell, so a reference kept from cell() must be fetched again.
void RovantaImageButton::setCell(std::unique_ptr<RovantaImageButtonCell> cell) {
  cell_ = cell ? std::move(cell) : std::make_unique<RovantaImageButtonCell>();
  SetNeedsDisplay();
}

// Repaints the whole bounds whatever part is dirty. The order is relied on: the background would
// cover anything drawn before it, and a cell may draw its title in the image step and skip the
// last one.
void RovantaImageButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  cell_->drawBezelWithFrame_inView(ctx, bounds(), *this);
  if (cell_->image()) cell_->drawImage_withFrame_inView(ctx, cell_->image(), bounds(), *this);
  cell_->drawTitle_withFrame_inView(ctx, title(), bounds(), *this);
}

// The old area goes first in every case, so moving from one window to another does not leave two
// areas reporting.
void RovantaImageButton::WindowChanged() {
  if (area_) RemoveTrackingArea(area_);
  area_ = window() ? AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited) : 0;
}

void RovantaImageButton::MouseEntered(const platform::ui::MouseEvent&) {
  cell_->setHover(true);
  SetNeedsDisplay();
}

void RovantaImageButton::MouseExited(const platform::ui::MouseEvent&) {
  cell_->setHover(false);
  SetNeedsDisplay();
}

// The old tag is removed before it is overwritten; otherwise its area could no longer be removed.
void TNDTrackingButton::UpdateTrackingRect() {
  if (tag_) RemoveTrackingArea(tag_);
  tag_ = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
  SetNeedsDisplay();
}

void TNDTrackingButton::WindowChanged() {
  if (window()) {
    UpdateTrackingRect();
  } else {
    if (tag_) RemoveTrackingArea(tag_);
    tag_ = 0;
  }
  // The flag starts again from false, as no exit event need come for a window the button has left.
  entered_ = false;
}

void TNDTrackingButton::resetCursorRects() {
  entered_ = false;
  UpdateTrackingRect();
}

void TNDTrackingButton::MouseEntered(const platform::ui::MouseEvent&) {
  entered_ = true;
  SetNeedsDisplay();
}

void TNDTrackingButton::MouseExited(const platform::ui::MouseEvent&) {
  entered_ = false;
  SetNeedsDisplay();
}

// The subview list owns both children, and the members only borrow them. Both start at the origin,
// so call reOrderViews to separate them, and again after resizing.
RovantaAvatar::RovantaAvatar(const Rect& frame) : View(frame) {
  text_ = static_cast<platform::ui::Label*>(AddSubview(std::make_unique<platform::ui::Label>(Rect(0, 0, frame.width(), 16))));
  image_ = static_cast<RovantaBorderImageView*>(AddSubview(std::make_unique<RovantaBorderImageView>(Rect(0, 0, 40, 40))));
  initDefaults();
}

void RovantaAvatar::initDefaults() {
  if (!text_) return;
  text_->SetFont(platform::gfx::Font{"Lucida Grande", 12});
  text_->SetTextColor(platform::gfx::Color{0.4, 0.4, 0.4, 1});
  text_->SetBordered(false);
  text_->SetEditable(false);
}

// Only the picture moves; the label stays put. In a frame 60 wide, a 40-wide picture over a
// 16-high label at y 0 goes to (10, 23).
void RovantaAvatar::reOrderViews() {
  const Rect label = text_->frame();
  const platform::gfx::Size s = image_->frame().size;
  image_->SetFrameOrigin({(frame().width() - s.width) * 0.5, label.y() + 7 + label.height()});
}
