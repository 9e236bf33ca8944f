// Tool boxes: a vertical stack of panels in one window, laid out from the
// top down at the box's width. The box shares its height among the panels
// (panel mode, 0) or grows its window instead (toolbar mode, 1), lets a
// panel collapse to its title bar, resize by its drag bar, float out into a
// window of its own and dock back, and tells one sink about each change.
//
// Two designs share one implementation: CUKYRToolsBoxView (24-point title
// bars, panels floating 390 wide) and the classic CUToolsBoxView (18-point
// title bars, 340 wide). The box and its items meet at two base classes,
// ToolsBoxViewBase here and ToolsBoxItemBase (cukyr_tb_item_container.h),
// which only forward-declare each other. Items of one design belong only
// in a box of the same design.
//
// Heights are 32-bit integer points, truncated toward zero as they are
// computed. Screen points and window frames are y up from the main
// screen's bottom-left corner. Items are held by shared pointers; an item
// leaving the list is released from a posted task, so it may remove
// itself from inside its own handlers. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/gfx/rect.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

class CUKYRToolsBoxViewItemContainer;
class CUToolsBoxViewItemContainer;

namespace widgetkit {

class ToolsBoxItemBase;

// The numbers that tell the designs apart.
struct ToolsBoxDesign {
  int32_t collapsed_height;  // the title bar
  int32_t frame_extra;       // title bar + drag bar around the content
  int32_t float_width;       // a panel's window when it floats out
  bool classic;
};
inline constexpr ToolsBoxDesign kKYRToolsBoxDesign{24, 25, 390, false};
inline constexpr ToolsBoxDesign kClassicToolsBoxDesign{18, 19, 340, true};

// What the window holding a tool box answers (the owner's class).
class QVX_EXPORT ToolboxWindowHost {
 public:
  virtual ~ToolboxWindowHost() = default;
  // Resize so the box becomes height high; whether it did.
  virtual bool NeedSizeChangeForToolboxView(int32_t height) = 0;
  // The tallest the box may become in this window (toolbar mode).
  virtual int32_t ToolboxViewMaxSize() = 0;
  // How much the window can still grow where it stands.
  virtual int32_t MaxSizeCanIncreaseAtCurrentPosition() = 0;
};

// Screen points and window frames, y up from the main screen's bottom left.
QVX_EXPORT platform::gfx::Point ScreenPointFromWindow(const platform::ui::Window& window,
                                                      platform::gfx::Point window_point);
QVX_EXPORT platform::gfx::Rect WindowScreenFrame(const platform::ui::Window& window);
QVX_EXPORT void SetWindowScreenFrame(platform::ui::Window& window, const platform::gfx::Rect& frame);
QVX_EXPORT platform::gfx::Rect MainScreenVisibleFrame();
// Where the pointer is, outside any event.
QVX_EXPORT platform::gfx::Point CurrentMouseLocation();

// A tooltip text of the box's table: the host's translation, else the key.
QVX_EXPORT std::string ToolsBoxTip(const char* key);

class QVX_EXPORT ToolsBoxViewBase : public platform::ui::View {
 public:
  using ItemPtr = std::shared_ptr<ToolsBoxItemBase>;
  ~ToolsBoxViewBase() override;

  const ToolsBoxDesign& design() const { return design_; }

  // Settings.
  void setWorkMode(int32_t mode) { work_mode_ = mode; }
  int32_t GetWorkMode() const { return work_mode_; }
  void SetSpaceSupport(bool on) { space_support_ = on; }
  bool GetSpaceSupport() const { return space_support_; }
  void setCanFloat(bool on) { can_float_ = on; }
  // Borrowed; asked only while the box is in a window.
  void SetWindowHost(ToolboxWindowHost* host) { host_ = host; }

  // Items. AddItem's mode: 0 free space only, else also other items' spare
  // height, 2 also collapsing others.
  void AddItem(const ItemPtr& item, int32_t allocation_mode);
  void RemoveItem(ToolsBoxItemBase* item);
  void ResortItems();
  ToolsBoxItemBase* FindItemWithTag(int32_t tag) const;
  int32_t GetItemCount() const { return int32_t(items_.size()); }
  // Docked items only.
  int32_t GetViewTotalHeight() const;
  const std::vector<ItemPtr>& items() const { return items_; }
  void ReLayout();
  void OnSubViewSizeChanged() { ReLayout(); }

  // From the items' title bars.
  void MouseDownOnViewItemTitleBar(const platform::ui::MouseEvent& e, ToolsBoxItemBase* item);
  void MouseDraggedOnViewItemTitleBar(const platform::ui::MouseEvent& e, ToolsBoxItemBase* item);
  void MouseUpOnViewItemTitleBar(const platform::ui::MouseEvent& e, ToolsBoxItemBase* item);
  void OnClickItemCloseButton(ToolsBoxItemBase* item);
  void sendToolBoxEvent(int32_t code, int32_t a, int32_t b, ToolsBoxItemBase* item);

  // Space negotiation: dispatchers by work mode.
  int32_t viewRequestSpaceIncrease(ToolsBoxItemBase* item, int32_t n, int32_t mode);
  bool viewNeedIncreaseSizeForExpand(ToolsBoxItemBase* item, int32_t n);
  bool viewNeedDecreaseSizeForCollapse(ToolsBoxItemBase* item, int32_t n);
  bool viewNeedAllocateSpaceForAddItem(int32_t n, int32_t mode, ToolsBoxItemBase* item);
  int32_t viewNeedIncreaseSizeForDrag(ToolsBoxItemBase* item, int32_t n);
  int32_t viewNeedDecreaseSizeForDrag(ToolsBoxItemBase* item, int32_t n);
  // The variants.
  int32_t viewRequestSpaceIncreaseImpl(ToolsBoxItemBase* item, int32_t n, int32_t mode);
  bool viewRequestSpaceIncreaseImpl_ToolbarMode(ToolsBoxItemBase* item, int32_t n);
  bool viewNeedIncreaseSizeForExpandImpl(ToolsBoxItemBase* item, int32_t n);
  bool viewNeedIncreaseSizeForExpandImpl_ToolbarMode(ToolsBoxItemBase* item, int32_t n);
  bool viewNeedDecreaseSizeForCollapseImpl(ToolsBoxItemBase* item, int32_t n);
  bool viewNeedDecreaseSizeForCollapseImpl_ToolbarMode(ToolsBoxItemBase* item, int32_t n);
  bool viewNeedAllocateSpaceForAddItemImpl(int32_t n, int32_t mode, ToolsBoxItemBase* item);
  bool viewNeedAllocateSpaceForAddItemImpl_ToolbarMode(int32_t n, int32_t mode, ToolsBoxItemBase* item);
  int32_t viewNeedIncreaseSizeForDrag_TOOLBARMODE(ToolsBoxItemBase* item, int32_t n);
  int32_t viewNeedDecreaseSizeForDrag_TOOLBARMODE(ToolsBoxItemBase* item, int32_t n);

  // Whether the focus of the item's window lies in the item's tree.
  bool IsKeyFocused(const ToolsBoxItemBase* item) const;
  // Moves the first docked, expanded, focused item to the front.
  void SortSearchArray(std::vector<ToolsBoxItemBase*>* list) const;

  // The window host while the box is in a window, else null.
  ToolboxWindowHost* WindowHost() const { return window() ? host_ : nullptr; }
  bool drag_started() const { return drag_started_; }
  platform::gfx::Point drag_start_point() const { return drag_start_; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 protected:
  ToolsBoxViewBase(const platform::gfx::Rect& frame, const ToolsBoxDesign& design);
  // Dock, detach and unlink every item; empty the list.
  void DropAllItems();
  virtual void ForwardEvent(int32_t code, int32_t a, int32_t b, ToolsBoxItemBase* item) = 0;
  void FrameChanged(const platform::gfx::Rect& old_frame) override;
  void HiddenWillChange(bool hidden) override;
  void WindowWillChange(platform::ui::Window* new_window) override;

 private:
  enum class Order { kBottomUp, kSorted };
  std::vector<ToolsBoxItemBase*> Candidates(const ToolsBoxItemBase* asking, Order order) const;
  // Shrink, then (when allowed) collapse candidates for k points.
  bool TwoPassSearch(const std::vector<ToolsBoxItemBase*>& candidates, int32_t k, bool allow_collapse);
  int32_t Free() const;
  int32_t Height() const;
  platform::gfx::Point EventScreenLocation(const platform::ui::MouseEvent& e, ToolsBoxItemBase* item) const;
  // Keeps a drag that floated a panel out reaching it from the box's window.
  void FollowDrag(ToolsBoxItemBase* item);
  void StopFollowingDrag();
  void SetItemHeight(ToolsBoxItemBase* item, int32_t height);

  ToolsBoxDesign design_;
  std::vector<ItemPtr> items_;
  bool drag_started_ = false;
  platform::gfx::Point drag_start_;
  bool space_support_ = false;
  bool can_float_ = false;
  int32_t work_mode_ = 0;
  ToolboxWindowHost* host_ = nullptr;
  platform::ui::Window* followed_window_ = nullptr;
  std::function<bool(const platform::ui::MouseEvent&)> saved_monitor_;
};

// Orders by privilege (smaller first); never answers 0.
QVX_EXPORT int32_t SortByPrivilegeFunction(const ToolsBoxItemBase* a, const ToolsBoxItemBase* b, void* context);
QVX_EXPORT int32_t SortByTempPrivilegeFunction(const ToolsBoxItemBase* a, const ToolsBoxItemBase* b,
                                               void* context);

}  // namespace widgetkit

// Event codes: 0 added (also docked back), 1 removed, 3 collapsed,
// 5 expanded, 6 floated out, 7 docked back.
class QVX_EXPORT CUKYRToolBoxEventSink {
 public:
  virtual ~CUKYRToolBoxEventSink() = default;
  virtual void OnToolBoxEvent(int32_t code, int32_t a, int32_t b, CUKYRToolsBoxViewItemContainer* item) = 0;
};

class QVX_EXPORT CUToolBoxEventSink {
 public:
  virtual ~CUToolBoxEventSink() = default;
  virtual void OnToolBoxEvent(int32_t code, int32_t a, int32_t b, CUToolsBoxViewItemContainer* item) = 0;
};

class QVX_EXPORT CUKYRToolsBoxView : public widgetkit::ToolsBoxViewBase {
 public:
  explicit CUKYRToolsBoxView(const platform::gfx::Rect& frame);
  ~CUKYRToolsBoxView() override;
  // The process-wide box, (0, 0, 390, 0) at first use.
  static CUKYRToolsBoxView* sharedInstance();
  static void ResetSharedForTesting();
  void cleanUp();
  void setEventSink(CUKYRToolBoxEventSink* sink) { sink_ = sink; }

 protected:
  void ForwardEvent(int32_t code, int32_t a, int32_t b, widgetkit::ToolsBoxItemBase* item) override;

 private:
  CUKYRToolBoxEventSink* sink_ = nullptr;
};

class QVX_EXPORT CUToolsBoxView : public widgetkit::ToolsBoxViewBase {
 public:
  explicit CUToolsBoxView(const platform::gfx::Rect& frame);
  ~CUToolsBoxView() override;
  void setEventSink(CUToolBoxEventSink* sink) { sink_ = sink; }

 protected:
  void ForwardEvent(int32_t code, int32_t a, int32_t b, widgetkit::ToolsBoxItemBase* item) override;

 private:
  CUToolBoxEventSink* sink_ = nullptr;
};

QVX_EXPORT extern const char* const KYRTOOLBOX_TIPTABLE_NAME;
QVX_EXPORT extern const char* const KYRTOOLBOX_TIP_EXPAND_KEY;
QVX_EXPORT extern const char* const KYRTOOLBOX_TIP_COLLAPSE_KEY;
QVX_EXPORT extern const char* const KYRTOOLBOX_TIP_MINIMIZE_KEY;
QVX_EXPORT extern const char* const TOOLBOX_TIPTABLE_NAME;
QVX_EXPORT extern const char* const TOOLBOX_TIP_EXPAND_KEY;
QVX_EXPORT extern const char* const TOOLBOX_TIP_COLLAPSE_KEY;
QVX_EXPORT extern const char* const TOOLBOX_TIP_MINIMIZE_KEY;
