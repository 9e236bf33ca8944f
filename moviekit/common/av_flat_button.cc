/*
 * Draws a button by choosing one image for its state, tested in the order disabled, pressed,
 * hovered, normal, and then lays the composite image over it.
 */
#include "moviekit/common/av_flat_button.h"

#include "widgetkit/cu_flat_button.h"

using Operation = platform::ui::ViewImage::Operation;

void AVFlatButton::setButtonImage_MouseDownImage_DisabledImage(Image normal, Image pushed, Image disabled) {
  myNormalImage = std::move(normal);
  myPushedImage = std::move(pushed);
  myDisabledImage = std::move(disabled);
  SetNeedsDisplay();
}

void AVFlatButton::setMouseEnteredImage(Image image) {
  myMouseEnteredImage = std::move(image);
  updateRect();
}

void AVFlatButton::setCompositeImage(Image image) {
  myCompositeImage = std::move(image);
  SetNeedsDisplay();
}

void AVFlatButton::drawImageAtCenter(platform::gfx::Context& ctx, const platform::ui::ViewImage* image,
                                     const platform::gfx::Rect& rect) const {
  widgetkit::DrawImageAtCenter(ctx, image, rect);
}

void AVFlatButton::Draw(platform::gfx::Context& ctx, const platform::gfx::Rect&) {
  // The normal image is the fallback for the other states, so without it nothing is drawn, not
  // even the composite.
  if (!myNormalImage) return;
  const platform::gfx::Rect b = bounds();
  if (!IsEnabled()) {
    // Disabling forgets the hover: once enabled again, the button shows its normal image until
    // entered_ is set anew, even if the pointer never left.
    entered_ = false;
    (myDisabledImage ? myDisabledImage : myNormalImage)->Draw(ctx, b, {}, Operation::kSourceOver, 1.0);
  } else if (IsHighlighted()) {
    if (myPushedImage) myPushedImage->Draw(ctx, b, {}, Operation::kSourceOver, 1.0);
    else myNormalImage->Draw(ctx, b, {}, Operation::kPlusDarker, 1.0);
  } else if (entered_ && myMouseEnteredImage) {
    myMouseEnteredImage->Draw(ctx, b, {}, Operation::kSourceOver, 1.0);
  } else {
    myNormalImage->Draw(ctx, b, {}, Operation::kSourceOver, 1.0);
  }
  if (myCompositeImage) drawImageAtCenter(ctx, myCompositeImage.get(), b);
}
