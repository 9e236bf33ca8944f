// The player's control bar: paints the picture "control_bg" stretched
// over itself, keeps the arrow cursor over its bounds and tells the
// players when the mouse leaves it. Main thread only.
#pragma once

#include "platform/base/export.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"

class QVX_EXPORT AVMovUIControl : public platform::ui::View {
 public:
  using View::View;
  ~AVMovUIControl() override;

  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  void resetCursorRects();
  void addTrackingAreasForView();
  void updateTrackingAreas();
  void MouseExited(const platform::ui::MouseEvent& e) override;
  int trackingArea() const { return myTrackingArea; }

 protected:
  void WindowChanged() override;
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  platform::ui::ViewImage::Ptr myBGImage;
  bool myBGLoaded = false;
  int myTrackingArea = 0;
  int myCursorArea = 0;
};
