// One panel of a tool box: a title bar on top, the owner's content on a
// canvas below it and a one-point drag bar at the bottom, y up (the item is
// not flipped). Its sizes are total heights: content plus title bar plus
// drag bar. It collapses to its title bar, expands, resizes by its drag
// bar, floats out into a window of its own and docks back, and negotiates
// every change of its height with its tool box. ToolsBoxItemBase holds the
// behaviour of both designs; CUKYRToolsBoxViewItemContainer and the classic
// CUToolsBoxViewItemContainer choose the design and their parts. Made with
// std::make_shared (the box keeps shared pointers). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/gfx/rect.h"
#include "platform/ui/menu.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "widgetkit/cukyr_tb_float_window.h"
#include "widgetkit/cukyr_tools_box_view.h"

namespace widgetkit {

class TBTitleBarBase;
class TBDragBarBase;

class QVX_EXPORT ToolsBoxItemBase : public platform::ui::View,
                                    public TBWindowDelegate,
                                    public std::enable_shared_from_this<ToolsBoxItemBase> {
 public:
  ~ToolsBoxItemBase() override;
  const ToolsBoxDesign& design() const { return design_; }

  // Sizes: content sizes in, total heights out (truncated).
  void SetMinSize(platform::gfx::Size size);
  void SetMaxSize(platform::gfx::Size size);
  void SetPreferedSize(platform::gfx::Size size);
  int32_t minSizeNeeded() const { return int32_t(min_size_.height); }
  int32_t maxSizeNeeded() const { return int32_t(max_size_.height); }
  int32_t preferedSize() const { return int32_t(prefered_size_.height); }

  // Collapse and expand.
  bool expand();
  bool collapse();
  void expandSelf();
  void collapseSelf();
  bool IsExpanded() const { return expanded_; }
  void OnClickDiscloseButton(int32_t state);

  // Floating.
  TBFloatWindowBase* MakeFloat(bool floating, float dx, float dy);
  TBFloatWindowBase* MakeFloat2(float x, float y);
  void attemptDockbackWindow();
  void windowDidMove() override;
  void windowDidResize() override;
  bool MakeFree();
  bool Close();
  bool IsFloat() const { return floating_; }
  void SetFloat(bool f) { floating_ = f; }
  bool IsInUse() const { return superview() != nullptr; }
  TBFloatWindowBase* float_window() const { return float_window_.get(); }

  // Resizing by the drag bar: the change made.
  int32_t AdjustHeight(int32_t change);

  // Title bar.
  void SetViewTitle(const std::string* title);
  void SetLogoImage(platform::ui::ViewImage::Ptr image);
  void SetToolTip(const std::string& tip);
  void SetAttachedMenu(platform::ui::Menu* menu);
  platform::ui::Menu* attachedMenu() const { return menu_; }
  void SetAlertState(bool alert);
  bool GetAlertState() const { return alert_; }
  void ShowCloseButton();
  void HideCloseButton();
  void SetDragEnabled(bool enabled);

  // From the title bar.
  void MouseDownOnTitleBar(const platform::ui::MouseEvent& e);
  void MouseDraggedOnTitleBar(const platform::ui::MouseEvent& e);
  void MouseUpOnTitleBar(const platform::ui::MouseEvent& e);
  void OnClickCloseButton() { MakeFree(); }

  // Parts and links.
  TBCanvasBase* GetCanvasView() const { return canvas_; }
  TBTitleBarBase* title_bar() const { return title_bar_; }
  TBDragBarBase* drag_bar() const { return drag_bar_; }
  void SetToolsBoxView(ToolsBoxViewBase* box) { box_ = box; }
  virtual ToolsBoxViewBase* GetToolsBoxView();

  // Plain values.
  void setTag(int32_t t) { tag_ = t; }
  int32_t tag() const { return tag_; }
  void SetPrivilege(int32_t p) { privilege_ = p; }
  int32_t privilege() const { return privilege_; }
  void SetTempPrivilege(int32_t p) { temp_privilege_ = p; }
  int32_t tempPrivilege() const { return temp_privilege_; }
  void SetExtraData(int32_t v) { extra_data_ = v; }
  int32_t GetExtraData() const { return extra_data_; }
  void SetExtraData2(int32_t v) { extra_data2_ = v; }
  int32_t GetExtraData2() const { return extra_data2_; }
  void SetIsStandalone(bool v) { stand_alone_ = v; }
  bool IsStandAlone() const { return stand_alone_; }
  void SetCanBeRemoved(bool v) { can_be_removed_ = v; }
  bool IsCanRemoved() const { return can_be_removed_; }
  void SetFloatable(bool v) { floatable_ = v; }
  bool IsFloatable() const { return floatable_; }
  void SetDragbarOnTop(bool v) { drag_bar_on_top_ = v; }
  bool IsDragBarOnTop() const { return drag_bar_on_top_; }
  bool ready_for_dock_back() const { return ready_for_dock_back_; }

  // Frame rules: lower than the title bar is ignored, a collapsed item
  // stays title-bar high; the parts follow.
  void setFrame(const platform::gfx::Rect& r);
  void setBounds(const platform::gfx::Rect& r) { setFrame(r); }
  void RepositionSubview(const platform::gfx::Rect& r);

 protected:
  ToolsBoxItemBase(const platform::gfx::Rect& frame, const ToolsBoxDesign& design);
  // The parts, made by the design's constructor.
  void InstallParts(std::unique_ptr<TBTitleBarBase> title_bar, std::unique_ptr<TBCanvasBase> canvas,
                    std::unique_ptr<TBDragBarBase> drag_bar);
  virtual std::unique_ptr<TBFloatWindowBase> CreateFloatWindow() = 0;
  // The float window is done with: closed now, released from a task.
  void DropFloatWindow();
  void HiddenWillChange(bool hidden) override;
  void WindowWillChange(platform::ui::Window* new_window) override;
  void FrameChanged(const platform::gfx::Rect& old_frame) override;
  void RemoveFromHierarchy();
  bool ToolbarLayout() const;
  // The part of the newer design the classic one lacks.
  platform::gfx::Rect last_close_frame_;
  platform::gfx::Rect last_float_frame_;

 private:
  void SetHeightKeepingOrigin(double height);
  void GrowForNewMinimum(int32_t change, double h);

  ToolsBoxDesign design_;
  TBDragBarBase* drag_bar_ = nullptr;
  TBCanvasBase* canvas_ = nullptr;
  TBTitleBarBase* title_bar_ = nullptr;
  ToolsBoxViewBase* box_ = nullptr;
  std::unique_ptr<TBFloatWindowBase> float_window_;
  bool floating_ = false;
  bool expanded_ = true;
  platform::gfx::Size prefered_size_;
  platform::gfx::Size min_size_;
  platform::gfx::Size max_size_;
  int32_t privilege_ = 0;
  int32_t temp_privilege_ = 0;
  int32_t extra_data_ = 0;
  int32_t extra_data2_ = 0;
  bool alert_ = false;
  bool floatable_ = false;
  bool ready_for_dock_back_ = false;
  bool can_be_removed_ = true;
  int32_t tag_ = 0;
  platform::ui::Menu* menu_ = nullptr;
  bool drag_bar_on_top_ = false;
  bool stand_alone_ = false;
  bool in_set_frame_ = false;
};

}  // namespace widgetkit

class QVX_EXPORT CUKYRToolsBoxViewItemContainer : public widgetkit::ToolsBoxItemBase {
 public:
  // The item is (0, 0, w, h + 25) whatever the origin asked.
  explicit CUKYRToolsBoxViewItemContainer(const platform::gfx::Rect& frame);
  ~CUKYRToolsBoxViewItemContainer() override;
  // The title bar's, "" without one.
  std::string viewTitle() const;
  void SetImage_withAlertImage(platform::ui::ViewImage::Ptr normal, platform::ui::ViewImage::Ptr alert);
  // Whether the item is in a window that is not visible.
  bool IsHideInClearMode() const;
  void RememberLastFloatFrame(const platform::gfx::Rect& r) { last_float_frame_ = r; }
  platform::gfx::Rect GetLastFloatFrame() const { return last_float_frame_; }
  void RememberLastCloseFrame(const platform::gfx::Rect& r) { last_close_frame_ = r; }
  platform::gfx::Rect GetLastCloseFrame() const { return last_close_frame_; }
  // Expanded: (0, 0); collapsed: the middle of the title bar's lower edge
  // on the screen.
  platform::gfx::Point GetPanelAlertPointInLockedRoom() const;

 protected:
  std::unique_ptr<widgetkit::TBFloatWindowBase> CreateFloatWindow() override;
};

class QVX_EXPORT CUToolsBoxViewItemContainer : public widgetkit::ToolsBoxItemBase {
 public:
  // The item is (0, 0, w, h + 19) whatever the origin asked.
  explicit CUToolsBoxViewItemContainer(const platform::gfx::Rect& frame);
  ~CUToolsBoxViewItemContainer() override;
  // A classic box that has taken the item in replaces the link.
  widgetkit::ToolsBoxViewBase* GetToolsBoxView() override;

 protected:
  std::unique_ptr<widgetkit::TBFloatWindowBase> CreateFloatWindow() override;
};
