// The control bar's image buttons. AVButtonBase keeps the hover state
// (a tracking rectangle over the bounds while in a window) and a cursor;
// AVFlatButton draws its normal, pressed, disabled and hover images over
// its bounds, a pressed button without a pressed image as its normal image
// darkened (plus-darker), and a composite image centred on top (stretched
// when it is larger than the button). Main thread only.
#pragma once

#include <string>
#include <utility>

#include "platform/base/export.h"
#include "platform/ui/view_image.h"
#include "widgetkit/cu_button_base.h"

class QVX_EXPORT AVButtonBase : public CUButtonBase {
 public:
  using CUButtonBase::CUButtonBase;
  bool myEntered() const { return entered(); }
  bool myNeedTracking() const { return need_tracking(); }
  int myTrackTag() const { return tracking_tag(); }
};

class QVX_EXPORT AVFlatButton : public AVButtonBase {
 public:
  using Image = platform::ui::ViewImage::Ptr;
  using AVButtonBase::AVButtonBase;

  void setButtonImage_MouseDownImage_DisabledImage(Image normal, Image pushed, Image disabled);
  void setMouseEnteredImage(Image image);
  void setCompositeImage(Image image);
  bool isOpaque() const { return false; }
  bool IsFlipped() const override { return false; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void drawImageAtCenter(platform::gfx::Context& ctx, const platform::ui::ViewImage* image,
                         const platform::gfx::Rect& rect) const;

  const Image& normalImage() const { return myNormalImage; }
  const Image& pushedImage() const { return myPushedImage; }
  const Image& disabledImage() const { return myDisabledImage; }
  // The help text the button offers.
  void setToolTip(std::string tip) { myToolTip = std::move(tip); }
  const std::string& toolTip() const { return myToolTip; }

 private:
  Image myNormalImage, myPushedImage, myDisabledImage, myMouseEnteredImage, myCompositeImage;
  std::string myToolTip;
};
