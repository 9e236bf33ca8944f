// Image views that behave like small icon buttons: a normal picture, a
// hover picture while the mouse is over them and a pressed picture while
// the button is down. VelloranInfoImageView shows a plain text tip below
// itself (kept on the screen) while hovered; VelloranRichTipImageView
// shows a rich tip 25 points to its right, or where its position routine
// says. Coordinates are the views' own, y up. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "widgetkit/popups/c_velloran_rich_text_tooltip.h"
#include "widgetkit/popups/c_velloran_tip_mgr.h"

class QVX_EXPORT VelloranTrackingImageView : public platform::ui::View {
 public:
  using Image = platform::ui::ViewImage::Ptr;
  explicit VelloranTrackingImageView(const platform::gfx::Rect& frame);
  ~VelloranTrackingImageView() override;
  bool IsFlipped() const override { return false; }

  void initNormalImage_hoverImage_pressedImg(Image normal, Image hover, Image pressed);
  const Image& normalImage() const { return mNormalImage; }
  void setNormalImage(Image image) { mNormalImage = std::move(image); }
  const Image& hoverImage() const { return mHoverImage; }
  void setHoverImage(Image image) { mHoverImage = std::move(image); }
  const Image& pressedImage() const { return mPressedImage; }
  void setPressedImage(Image image) { mPressedImage = std::move(image); }
  // The picture shown now.
  const Image& image() const { return shown_; }
  void setImage(Image image);

  // Hover when the mouse is inside, else normal.
  Image getImage() const;
  // False outside a window.
  bool isMouseInsideView() const;
  void updateTrackingAreas();

  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 protected:
  void WindowChanged() override { updateTrackingAreas(); }
  void FrameChanged(const platform::gfx::Rect&) override { updateTrackingAreas(); }

 private:
  int mTrackingArea = 0;
  Image mNormalImage, mHoverImage, mPressedImage, shown_;
};

class QVX_EXPORT VelloranInfoImageView : public VelloranTrackingImageView, public CVelloranTipMgrDelegate {
 public:
  using Point = platform::gfx::Point;
  using VelloranTrackingImageView::VelloranTrackingImageView;
  ~VelloranInfoImageView() override;

  void initVelloranInfoImageView_hoverImage_pressedImg_tipWidth(Image normal, Image hover, Image pressed, int width);
  const std::string& infoTip() const { return mInfoTip; }
  void setInfoTip(std::string tip) { mInfoTip = std::move(tip); }
  int tipViewWidth() const { return tipViewWidth_; }

  void showUITip();
  // A new manager for this view that shows the given tip.
  void customizeUITip(std::unique_ptr<CVelloranTooltip> tip);
  void cleanUpUIMgr();
  CVelloranTipMgr* uiTipMgr() const { return uiTipMgr_.get(); }
  std::optional<Point> getUITipPos() override;
  static float getTipWidthBeyondOfScreen_tipWidth_parentView(Point p, float width, const platform::ui::View* view);
  static float reGetTipHeightIfBeyondScreen_tipHeight_parentView(Point p, float height, const platform::ui::View* view);

  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 private:
  std::string mInfoTip;
  std::unique_ptr<CVelloranTipMgr> uiTipMgr_;
  int tipViewWidth_ = 0;
};

class QVX_EXPORT VelloranRichTipImageView : public VelloranTrackingImageView {
 public:
  using Point = platform::gfx::Point;
  using VelloranTrackingImageView::VelloranTrackingImageView;

  void initNormalImage_hoverImage_pressedImg_tipController(Image normal, Image hover, Image pressed,
                                                           std::unique_ptr<CVelloranRichTextTooltipController> c);
  CVelloranRichTextTooltipController* tipController() const { return mTipController.get(); }
  void setTipController(std::unique_ptr<CVelloranRichTextTooltipController> c) { mTipController = std::move(c); }
  const std::function<Point()>& tipPosBlock() const { return mTipPosBlock; }
  void setTipPosBlock(std::function<Point()> block) { mTipPosBlock = std::move(block); }
  Point tipPos() const;

  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 private:
  std::unique_ptr<CVelloranRichTextTooltipController> mTipController;
  std::function<Point()> mTipPosBlock;
};
