// The frame of a tool-box panel: its title bar (disclosure button, logo,
// title, close box), the title control with its context menu, the flashing
// logo view, the close box, the one-point drag bar that resizes the panel
// and the grip that resizes a classic floating panel's window. Names
// without KYR are the classic design's. All views here are laid out y up,
// as the panel is. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "widgetkit/cu_button_base.h"
#include "widgetkit/cu_disclosure_button.h"

namespace widgetkit {

class ToolsBoxItemBase;
class TBFloatWindowBase;

// A context menu on a title: control-click or right-click, one click only.
class QVX_EXPORT TBTitleMenu {
 public:
  void set(platform::ui::Menu* menu) { menu_ = menu; }
  platform::ui::Menu* get() const { return menu_; }
  // Pops the menu up for e over view when the click calls for it.
  void OnMouseDown(const platform::ui::MouseEvent& e, platform::ui::View* view, bool right) const;
  // Ends the menu's tracking when the view has left every window.
  void OnWindowChanged(const platform::ui::View* view) const;

 private:
  platform::ui::Menu* menu_ = nullptr;
};

// What the panel asks of its title bar, in either design.
class QVX_EXPORT TBTitleBarBase : public platform::ui::View {
 public:
  using View::View;
  virtual void setViewTitle(const std::string& title) = 0;
  virtual std::string viewTitle() const = 0;
  virtual void setLogoImage(platform::ui::ViewImage::Ptr image) = 0;
  virtual void setAttachedMenu(platform::ui::Menu* menu) = 0;
  virtual void SetToolTip(const std::string& tip) = 0;
  virtual platform::ui::Button& disclosure() = 0;
  virtual void SetDisclosureAlert(bool alert) = 0;
  virtual platform::ui::Button& closeButton() = 0;
  virtual void resizeSubViews() = 0;
  // The disclosure button's tooltip.
  void SetDisclosureToolTip(std::string tip) { disclosure_tip_ = std::move(tip); }
  const std::string& disclosure_tool_tip() const { return disclosure_tip_; }
  const std::string& close_tool_tip() const { return close_tip_; }

  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseDragged(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  // The disclosure button's action: the panel collapses (0) or expands (1).
  void OnClickDiscloseButton();
  void OnClickCloseButton();

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;
  ToolsBoxItemBase* Item() const;
  std::string disclosure_tip_;
  std::string close_tip_;
};

// Draws its image centred, or stretched when it does not fit; pressed it
// adds a dark and a light edge.
class QVX_EXPORT TBCloseBoxBase : public CUButtonBase {
 public:
  explicit TBCloseBoxBase(const platform::gfx::Rect& frame) : CUButtonBase(frame) {}
  void SetAlternateImage(platform::ui::ViewImage::Ptr image) { alternate_ = std::move(image); }
  void SetCloseImage(platform::ui::ViewImage::Ptr image) { image_ = std::move(image); }
  void drawImageAtCenter(const platform::ui::ViewImage& image, const platform::gfx::Rect& rect,
                         platform::gfx::Context& ctx) const;
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool isOpaque() const { return false; }

 private:
  platform::ui::ViewImage::Ptr image_;
  platform::ui::ViewImage::Ptr alternate_;
};

// Resizes its panel by dragging; an up-down cursor over it.
class QVX_EXPORT TBDragBarBase : public platform::ui::View {
 public:
  using View::View;
  void SetDragView(ToolsBoxItemBase* item) { item_ = item; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void resetCursorRects();
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseDragged(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override { (void)e; return true; }
  platform::gfx::Point drag_start() const { return start_; }
  int cursor_area() const { return cursor_area_; }

 protected:
  void WindowWillChange(platform::ui::Window* new_window) override;
  void WindowChanged() override;
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  ToolsBoxItemBase* item_ = nullptr;
  platform::gfx::Point start_;
  int cursor_area_ = 0;
  platform::gfx::Rect cursor_rect_;
};

// Resizes its float window, top edge kept, within the window's limits.
class QVX_EXPORT TBResizeButtonBase : public platform::ui::Button {
 public:
  explicit TBResizeButtonBase(const platform::gfx::Rect& frame) : Button(frame) {}
  void SetFloatWindow(TBFloatWindowBase* w) { window_ = w; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseDragged(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  bool drag_started() const { return started_; }

 private:
  TBFloatWindowBase* window_ = nullptr;
  platform::gfx::Point start_;
  bool started_ = false;
};

// The screen location of a mouse event in a view's window, y up.
platform::gfx::Point EventScreenPoint(const platform::ui::View& view, const platform::ui::MouseEvent& e);

}  // namespace widgetkit

class QVX_EXPORT CUKYRTBCloseBox : public widgetkit::TBCloseBoxBase {
 public:
  using TBCloseBoxBase::TBCloseBoxBase;
};
class QVX_EXPORT CUTBCloseBox : public widgetkit::TBCloseBoxBase {
 public:
  using TBCloseBoxBase::TBCloseBoxBase;
};
class QVX_EXPORT CUKYRTBDragBar : public widgetkit::TBDragBarBase {
 public:
  using TBDragBarBase::TBDragBarBase;
};
class QVX_EXPORT CUTBDragBar : public widgetkit::TBDragBarBase {
 public:
  using TBDragBarBase::TBDragBarBase;
};
class QVX_EXPORT CUKYRResizeButton : public widgetkit::TBResizeButtonBase {
 public:
  using TBResizeButtonBase::TBResizeButtonBase;
};
class QVX_EXPORT CUResizeButton : public widgetkit::TBResizeButtonBase {
 public:
  using TBResizeButtonBase::TBResizeButtonBase;
};

// The title, drawn over a stretched background image.
class QVX_EXPORT CUKYRTBTextField : public platform::ui::View {
 public:
  using View::View;
  void setStringValue(const std::string& s) { title_ = s; SetNeedsDisplay(); }
  const std::string& stringValue() const { return title_; }
  void setBackgroundImage(platform::ui::ViewImage::Ptr image) { background_ = std::move(image); SetNeedsDisplay(); }
  void setAttachedMenu(platform::ui::Menu* menu) { menu_.set(menu); }
  platform::ui::Menu* attachedMenu() const { return menu_.get(); }
  void SetToolTip(std::string tip) { tool_tip_ = std::move(tip); }
  const std::string& toolTip() const { return tool_tip_; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;

 protected:
  void WindowChanged() override { menu_.OnWindowChanged(this); }

 private:
  widgetkit::TBTitleMenu menu_;
  std::string title_;
  platform::ui::ViewImage::Ptr background_;
  std::string tool_tip_;
};

// The classic title: a platform text field with the same menu.
class QVX_EXPORT CUTBTextField : public platform::ui::TextField {
 public:
  explicit CUTBTextField(const platform::gfx::Rect& frame) : TextField(frame) {}
  void setAttachedMenu(platform::ui::Menu* menu) { menu_.set(menu); }
  platform::ui::Menu* attachedMenu() const { return menu_.get(); }
  void SetToolTip(std::string tip) { tool_tip_ = std::move(tip); }
  const std::string& toolTip() const { return tool_tip_; }
  bool MouseDown(const platform::ui::MouseEvent& e) override;

 protected:
  void WindowChanged() override { menu_.OnWindowChanged(this); }

 private:
  widgetkit::TBTitleMenu menu_;
  std::string tool_tip_;
};

// A logo that flashes between its normal and alert images. The flashes of
// all logo views share one tick counter, whose parity picks the image.
class QVX_EXPORT CUKYRTBImageView : public platform::ui::View {
 public:
  using View::View;
  void SetImage_withAlertImage(platform::ui::ViewImage::Ptr normal, platform::ui::ViewImage::Ptr alert);
  void SetAlertState(bool alert);
  void StartFlash(int flashes);
  void OnTimer();
  void StopFlash();
  const platform::ui::ViewImage::Ptr& shown_image() const { return shown_; }
  bool IsFlashing() const { return timer_.id() != 0; }
  int flash_count() const { return flash_count_; }
  static void ResetForTesting() { ticks_ = 0; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 protected:
  void WindowChanged() override;

 private:
  void Show(platform::ui::ViewImage::Ptr image);
  static inline int ticks_ = 0;
  platform::ui::ViewImage::Ptr normal_;
  platform::ui::ViewImage::Ptr alert_image_;
  platform::ScopedTimer timer_;
  int flash_count_ = 0;
  bool alert_ = false;
  platform::ui::ViewImage::Ptr shown_;
};

class QVX_EXPORT CUKYRTBTitleBar : public widgetkit::TBTitleBarBase {
 public:
  explicit CUKYRTBTitleBar(const platform::gfx::Rect& frame);
  void setViewTitle(const std::string& title) override { title_->setStringValue(title); }
  std::string viewTitle() const override { return title_->stringValue(); }
  void setLogoImage(platform::ui::ViewImage::Ptr image) override { logo_->SetImage_withAlertImage(image, image); }
  void SetImage_withAlertImage(platform::ui::ViewImage::Ptr normal, platform::ui::ViewImage::Ptr alert) {
    logo_->SetImage_withAlertImage(std::move(normal), std::move(alert));
  }
  void setAttachedMenu(platform::ui::Menu* menu) override { title_->setAttachedMenu(menu); }
  void SetToolTip(const std::string& tip) override { title_->SetToolTip(tip); }
  platform::ui::Button& disclosure() override { return *disclosure_; }
  void SetDisclosureAlert(bool alert) override { disclosure_->SetAlertState(alert); }
  platform::ui::Button& closeButton() override { return *close_; }
  void resizeSubViews() override;
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

  CUKYRDisclosureButton* disCloseButton() const { return disclosure_; }
  CUKYRTBImageView* logoView() const { return logo_; }
  CUKYRTBCloseBox* closeBox() const { return close_; }
  CUKYRTBTextField* titleControl() const { return title_; }
  // Kept for the owner; nothing flashes from here.
  void SetAlertState(bool alert) { alert_ = alert; }
  bool alert() const { return alert_; }

 private:
  CUKYRTBCloseBox* close_ = nullptr;
  CUKYRDisclosureButton* disclosure_ = nullptr;
  CUKYRTBTextField* title_ = nullptr;
  CUKYRTBImageView* logo_ = nullptr;
  platform::ui::ViewImage::Ptr background_;
  platform::ui::ViewImage::Ptr minimize_;
  platform::ui::ViewImage::Ptr minimize_entered_;
  bool alert_ = false;
};

class QVX_EXPORT CUTBTitleBar : public widgetkit::TBTitleBarBase {
 public:
  explicit CUTBTitleBar(const platform::gfx::Rect& frame);
  void setViewTitle(const std::string& title) override { title_->SetStringValue(title); }
  std::string viewTitle() const override { return title_->StringValue(); }
  void setLogoImage(platform::ui::ViewImage::Ptr image) override;
  void setAttachedMenu(platform::ui::Menu* menu) override { title_->setAttachedMenu(menu); }
  void SetToolTip(const std::string& tip) override { title_->SetToolTip(tip); }
  platform::ui::Button& disclosure() override { return *disclosure_; }
  void SetDisclosureAlert(bool alert) override { disclosure_->SetAlertState(alert); }
  platform::ui::Button& closeButton() override { return *close_; }
  void resizeSubViews() override;

  CUDisclosureButton* disCloseButton() const { return disclosure_; }
  platform::ui::ImageView* logoView() const { return logo_; }
  CUTBCloseBox* closeBox() const { return close_; }
  CUTBTextField* titleControl() const { return title_; }

 private:
  CUTBCloseBox* close_ = nullptr;
  CUDisclosureButton* disclosure_ = nullptr;
  CUTBTextField* title_ = nullptr;
  platform::ui::ImageView* logo_ = nullptr;
  platform::ui::ViewImage::Ptr background_;
  platform::ui::ViewImage::Ptr minimize_;
  platform::ui::ViewImage::Ptr minimize_entered_;
};
