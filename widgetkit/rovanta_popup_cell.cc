/*
 * Paints a pop-up button's face and state-dependent arrow, then a title or a flag depending on the
 * cell. DrawingRectForBounds keeps a tracking area on the view, whose enter and exit calls set
 * hover_ and ask for a redraw. DrawBezel in both cells goes through DrawFaceAndArrow, which picks
 * the pictures from the highlighted, enabled and hover states and returns the arrow's rectangle,
 * from which the country cell places its flag.
 */
#include "widgetkit/rovanta_popup_cell.h"

#include "platform/ui/current_context.h"
#include "widgetkit/tnd_host_strings.h"
#include "widgetkit/tnd_drawing.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Rect;
using platform::ui::PopUpButton;
using platform::ui::ViewImage;

namespace {

// Upright in the flipped button.
ViewImage::Ptr Flipped(const std::string& name) {
  // A picture that is not found stays null, and the drawing code tests for that.
  ViewImage::Ptr image = widgetkit::LibraryViewImageNamed(name + ".png");
  if (image) image->SetFlipped(true);
  return image;
}

void DrawWhole(platform::gfx::Context& ctx, const ViewImage::Ptr& image, const Rect& r) {
  if (image) image->Draw(ctx, r, {}, ViewImage::Operation::kSourceOver, 1.0);
}

}  // namespace

RovantaPopupCellBase::~RovantaPopupCellBase() { RemoveTracking(); }

void RovantaPopupCellBase::resetDefaultImageName_withDisableImageName_withHoverName_withPressedImageName(
    const std::string&, const std::string&, const std::string&, const std::string&) {
  whiteBgImage = Flipped("btn_white_default");
  pressedBgImage = Flipped("btn_white_hover");
  defaultImage = Flipped("country_code_default");
  disableImage = Flipped("country_code_disabled");
  highlightImage = Flipped("country_code_pressed");
  hoverImage = Flipped("country_code_hover");
}

void RovantaPopupCellBase::RemoveTracking() {
  // Needs both the id and the view that issued it. Both are cleared afterwards, so a second call
  // does nothing.
  if (tracking_area_ && tracked_) tracked_->RemoveTrackingArea(tracking_area_);
  tracking_area_ = 0;
  tracked_ = nullptr;
}

void RovantaPopupCellBase::initTuchTraceErea(PopUpButton& view) {
  // Overwrites the stored id, so an earlier area must go through RemoveTracking first, as
  // DrawingRectForBounds does.
  tracked_ = &view;
  tracking_rect_ = view.bounds();
  tracking_area_ = view.AddTrackingArea(tracking_rect_, platform::ui::TrackingArea::kEnteredAndExited);
}

Rect RovantaPopupCellBase::DrawingRectForBounds(const Rect& bounds, PopUpButton& view) {
  // Renews the area when there is none yet, when the cell is used with another view, or when the
  // bounds differ from those recorded.
  if (!tracking_area_ || tracked_ != &view || tracking_rect_ != bounds) {
    RemoveTracking();
    initTuchTraceErea(view);
  }
  return PopUpButtonCell::DrawingRectForBounds(bounds, view);
}

void RovantaPopupCellBase::MouseEntered(PopUpButton& view) {
  hover_ = true;
  view.SetNeedsDisplay();
}

void RovantaPopupCellBase::MouseExited(PopUpButton& view) {
  hover_ = false;
  view.SetNeedsDisplay();
}

Rect RovantaPopupCellBase::DrawFaceAndArrow(platform::gfx::Context& ctx, PopUpButton& view, bool face,
                                            bool pressed_face) {
  // Everything from the view's bounds, whatever frame the caller gave.
  const Rect b(0, 0, view.bounds().width(), view.bounds().height());
  // The default picture fixes the rectangle for the other states too, so their pictures are drawn
  // at its size. A 10 by 6 arrow in a 100 by 24 button lands at x 84, y 9.
  const platform::gfx::Size a = defaultImage ? defaultImage->size() : platform::gfx::Size{};
  const Rect arrow(b.width() - a.width - 6, (b.height() - a.height) / 2, a.width, a.height);
  // The face helpers take no context argument, so ctx is made the current one for them.
  platform::ui::ScopedCurrentContext current(&ctx);
  if (face) {
    if (whiteBgImage) {
      TndMeetingAdditions::drawSplitNinePartToFrame_withRadius(*whiteBgImage, b, 6);
    } else {
      TndStrokeRoundRectWithBezierFill(b, 1, 0, TndMeetingAdditions::colorWithRGB_alpha(0xDDDDDD, 1.0f),
                                       platform::gfx::Color::White());
    }
  }
  Image shown;
  if (view.IsHighlighted()) {
    // Pressing forgets the hover, so after release the default arrow shows until the pointer
    // enters again.
    hover_ = false;
    // Painted over the white face, before the arrow so that the arrow stays on top.
    if (pressed_face && pressedBgImage) TndMeetingAdditions::drawSplitNinePartToFrame_withRadius(*pressedBgImage, b, 6);
    shown = highlightImage;
  } else if (view.IsEnabled()) {
    shown = hover_ ? hoverImage : defaultImage;
  } else {
    hover_ = false;
    shown = disableImage;
  }
  DrawWhole(ctx, shown, arrow);
  return arrow;
}

void RovantaNSPopupCell::setupSelf() {
  setShowStyle(0);
  SetBezeled(true);
  SetImagePosition(kImageOnly);
  resetDefaultImageName_withDisableImageName_withHoverName_withPressedImageName(
      "btn_white_default", "btn_white_disabled", "btn_white_hover", "btn_white_pressed");
}

void RovantaNSPopupCell::setShowStyle(int style) {
  show_style_ = style;
  // Styles 0 and 2 place the picture alike; what separates them is the test for nonzero in
  // DrawBezel and DrawTitle.
  switch (style) {
    case 0: SetImagePosition(kImageOnly); break;
    case 1: SetImagePosition(kNoImage); break;
    case 2: SetImagePosition(kImageOnly); break;
    default: SetImagePosition(kImageLeft); break;
  }
}

void RovantaNSPopupCell::DrawBezel(platform::gfx::Context& ctx, const Rect&, PopUpButton& view) {
  DrawFaceAndArrow(ctx, view, show_style_ != 0, show_style_ != 0);
}

Rect RovantaNSPopupCell::DrawTitle(platform::gfx::Context& ctx, const std::string& title, const Rect& frame,
                                   PopUpButton& view) {
  if (show_style_ != 0) PopUpButtonCell::DrawTitle(ctx, title, frame, view);
  // Returns the frame it was given, whether or not the base class drew a title.
  return frame;
}

RovaantaCountryPopupCell::RovaantaCountryPopupCell() {
  // The flag is drawn with the face, so the button draws no item picture.
  SetImagePosition(kNoImage);
  resetDefaultImageName_withDisableImageName_withHoverName_withPressedImageName(
      "btn_white_default", "btn_white_disabled", "btn_white_hover", "btn_white_pressed");
}

void RovaantaCountryPopupCell::DrawBezel(platform::gfx::Context& ctx, const Rect&, PopUpButton& view) {
  // The face comes first because the flag lies on top of it, and the flag needs the arrow's left
  // edge.
  const Rect arrow = DrawFaceAndArrow(ctx, view, true, true);
  const ViewImage::Ptr flag = view.ImageOfSelectedItem();
  if (!flag || !flag->IsValid()) return;
  const platform::gfx::Size f = flag->size();
  // The flip setting is changed for this one drawing and put back, so other users of the same
  // picture object see it as before.
  const bool was = flag->IsFlipped();
  flag->SetFlipped(view.IsFlipped());
  // With the arrow at x 84 and a height of 24, a 20 by 14 flag goes to x 32, y 5.
  DrawWhole(ctx, flag, Rect((arrow.x() - f.width) / 2, (view.bounds().height() - f.height) / 2, f.width, f.height));
  flag->SetFlipped(was);
}

Rect RovaantaCountryPopupCell::DrawTitle(platform::gfx::Context&, const std::string&, const Rect& frame,
                                         PopUpButton&) {
  return frame;
}
