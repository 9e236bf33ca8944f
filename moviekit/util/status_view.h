// The view over the movie that says what the player is doing: the play
// button (type 100), a message in a translucent box, the "audio only"
// picture, or a busy animation that steps every 0.05 s at most (by the
// 60-a-second tick count of the platform clock). A listener whose user
// holds the presenter role sees the owner-only text instead of the pause
// texts and the busy pictures. The view is not flipped. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "moviekit/util/av_color_view.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/view_image.h"

class AVFlatButton;

namespace moviekit {
// Ticks of 1/60 s on the platform clock.
QVX_EXPORT uint32_t TickCount();
}  // namespace moviekit

class QVX_EXPORT StatusView : public AVColorView {
 public:
  static constexpr int kPictureColumn = 58 + 10 + 15;

  explicit StatusView(const platform::gfx::Rect& frame);
  ~StatusView() override;

  void setViewType(int32_t type);
  int32_t viewType() const { return myType; }
  // For type 100 only: the play button's action.
  void setAction_action_statusType(std::function<void(platform::ui::Control&)> action, int32_t type);
  void onStart() {}
  // Platform behaviour, then the busy timer stops (hiding) or starts again
  // (showing, types 103 and 202).
  void setHidden(bool hidden);
  // Platform behaviour (ownership back when the superview owned it), then
  // the busy timer stops.
  std::unique_ptr<platform::ui::View> removeFromSuperview();

  void setEmbedMode(bool embed) { mybEmbed = embed; }
  bool embedMode() const { return mybEmbed; }
  void setPlayerType(int32_t type) { myPlayerType = type; }
  int32_t playerType() const { return myPlayerType; }
  void setDelegate(void* delegate) { myDeleaget = delegate; }
  bool presenterRole() const { return myPresenterRole; }
  void setPresenterRole(bool role);
  bool shouldShow() const { return mybShowPresenterRoleMsg; }
  void setShouldShow(bool show) { mybShowPresenterRoleMsg = show; }
  void checkPlayerButtonStatus4Embed(bool show);
  bool shouldShowTooltip();

  void Redraw();
  void animateIcon();
  void loadAnimationImages();
  void scheduleTimer();
  void invalidateTimer();

  // What it shows.
  const std::string& hint() const { return myHint; }
  const std::string& toolTip() const { return myToolTip; }
  AVFlatButton* playButton() const { return myPlayButton; }
  bool playButtonNeedHidden() const { return myPlayButtonNeedHidden; }
  const platform::ui::ViewImage::Ptr& activeImage() const { return myActiveImage; }
  int32_t activeIndex() const { return myActiveIndex; }
  size_t animationFrameCount() const { return myAnimationImages.size(); }
  bool animating() const { return myTimer.IsActive(); }
  platform::gfx::Size offsetSize() const { return myOffsetSize; }

  bool IsFlipped() const override { return false; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseMoved(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  bool OwnerOnly() const { return myPresenterRole && myPlayerType != 1; }
  void CentrePlayButton();
  void ShowPlayButtonUnlessEmbedded();
  void DrawTextBox(platform::gfx::Context& ctx, double W, double H);

  std::vector<platform::ui::ViewImage::Ptr> myAnimationImages;
  int32_t myType = 1;
  AVFlatButton* myPlayButton = nullptr;
  bool myPlayButtonNeedHidden = true;
  platform::ScopedTimer myTimer;
  void* myDeleaget = nullptr;
  platform::ui::ViewImage::Ptr myActiveImage;
  platform::ui::ViewImage::Ptr myShadowImage;
  bool myShadowLoaded = false;
  int32_t myActiveIndex = 0;
  std::string myHint;
  int32_t myPlayerType = 0;
  bool myPresenterRole = false;
  bool mybShowPresenterRoleMsg = false;
  uint32_t myPreviousTickCount = 0;
  bool mybEmbed = false;
  platform::gfx::Size myOffsetSize;
  std::string myToolTip;
};
