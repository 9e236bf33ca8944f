// A busy indicator: a spinner picture turned in fixed steps on a timer,
// about two seconds a turn whatever the number of steps (speed steps a
// turn, one every 2 / speed seconds). The timer keeps running under modal
// panels and mouse tracking. Pictures are the library's ("blue_spinner"
// while spinning; small ones while idle when asked for). Main thread only.
#pragma once

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"

namespace Transform {

// A copy of the same size, turned by degrees about its centre
// (anticlockwise for positive degrees); what turns outside is cut off.
QVX_EXPORT platform::ui::ViewImage::Ptr imageRotatedByDegrees(const platform::ui::ViewImage& image, float degrees);

}  // namespace Transform

class QVX_EXPORT RovantaSpinImageView : public platform::ui::View {
 public:
  explicit RovantaSpinImageView(const platform::gfx::Rect& frame);
  ~RovantaSpinImageView() override;

  void initDefaults();
  void startSpin();
  void stopSpin();
  bool isSpinning() const { return spinning_; }
  void onSpinTimer();
  // Kinds 4, 5, 6: the white, blue and grey small spinners; any other
  // leaves the view without a picture.
  void setSpinSmallImage(int kind);
  void setSpinImage();
  int spinImageType() const { return type_; }
  void setSpinImageType(int kind) { type_ = kind; }
  // 0 turns clockwise, anything else anticlockwise.
  int spinDirection() const { return direction_; }
  void setSpinDirection(int direction) { direction_ = direction; }
  float spinSpeed() const { return speed_; }
  void setSpinSpeed(float speed) { speed_ = speed; }
  platform::gfx::Size sizeThatFits() const;
  int spinStep() const { return step_; }
  const platform::ui::ViewImage::Ptr& image() const { return image_; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  platform::ui::ViewImage::Ptr image_;
  int type_ = 0;
  int direction_ = 0;
  float speed_ = 36;
  platform::ScopedTimer timer_;
  int step_ = 0;
  bool spinning_ = false;
};
