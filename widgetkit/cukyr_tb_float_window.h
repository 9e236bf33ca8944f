// A floating tool-box panel's own window, and the canvas the owner's
// content sits on in every panel. The newer design's window is a titled
// utility panel that keeps the panel sized to its content area plus the
// panel's title bar and drag bar (both above the visible area, so only the
// canvas shows); the classic one is borderless with a 5-point frame and a
// resize grip. Frames are y up on the screen (cukyr_tools_box_view.h).
// The window's style, level and behaviour flags are kept as this class
// states them for the window layer to apply. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/gfx/rect.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace widgetkit {

class ToolsBoxItemBase;
class TBResizeButtonBase;

// Told when the float window moved or changed size.
class QVX_EXPORT TBWindowDelegate {
 public:
  virtual ~TBWindowDelegate() = default;
  virtual void windowDidMove() {}
  virtual void windowDidResize() {}
};

class QVX_EXPORT TBFloatWindowBase {
 public:
  // Style bits as the window is asked to have them.
  enum Style : uint32_t {
    kTitled = 1u << 0,
    kClosable = 1u << 1,
    kResizable = 1u << 3,
    kTextured = 1u << 8,
    kUtility = 1u << 4,
    kNonactivatingPanel = 1u << 7,
  };
  // Pop-up-menu level of the window layer; the panels sit just below it.
  static constexpr int kPopUpMenuWindowLevel = 101;

  virtual ~TBFloatWindowBase();
  platform::ui::Window& window() { return *window_; }
  ToolsBoxItemBase* item() const { return item_; }

  platform::gfx::Rect frame() const;
  virtual void setFrame_display(const platform::gfx::Rect& frame, bool display);
  void setFrameOrigin(platform::gfx::Point origin);
  void makeKeyAndOrderFront();
  virtual void orderOut();
  bool isVisible() const { return window_->IsVisible(); }
  // Hidden now; the owner releases the object (from a posted task when it
  // may be inside a callback of this window).
  void close();
  // Lets go of the panel (it leaves the window when still in it).
  void Detach();
  void setTitle(const std::string& title) { window_->SetTitle(title); }

  virtual void expand();
  virtual void collapse();
  virtual platform::gfx::Size minSize() const = 0;
  virtual platform::gfx::Size maxSize() const = 0;
  virtual bool bCanResize() const { return false; }
  bool IsMagicWindow() const { return true; }
  bool canBecomeKeyWindow() const { return true; }

  void setDelegate(TBWindowDelegate* d) { delegate_ = d; }
  TBWindowDelegate* delegate() const { return delegate_; }

  uint32_t style_mask() const { return style_; }
  int level() const { return level_; }
  bool has_shadow() const { return true; }
  bool hides_on_deactivate() const { return false; }
  bool collection_all_spaces() const { return all_spaces_; }
  bool is_key() const { return key_; }
  // The view the item is placed in.
  platform::ui::View& content() { return *content_; }

 protected:
  TBFloatWindowBase(ToolsBoxItemBase* item, platform::gfx::Size content_size, uint32_t style, int level,
                    const std::string& title);
  // Where expand and collapse put the window: the item's size plus this.
  virtual platform::gfx::Size FrameAroundItem() const = 0;
  void SetContent(std::unique_ptr<platform::ui::View> content);

  ToolsBoxItemBase* item_;
  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::View* content_ = nullptr;
  TBWindowDelegate* delegate_ = nullptr;
  uint32_t style_;
  int level_;
  bool all_spaces_ = false;
  bool key_ = false;
};

}  // namespace widgetkit

class CUKYRTBViewItemFloatWindow;

// Keeps the panel sized to the window.
class QVX_EXPORT CUKYRTBViewItemFloatWindowContentView : public platform::ui::View {
 public:
  explicit CUKYRTBViewItemFloatWindowContentView(CUKYRTBViewItemFloatWindow* window);
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  CUKYRTBViewItemFloatWindow* window_;
};

class QVX_EXPORT CUKYRTBViewItemFloatWindow : public widgetkit::TBFloatWindowBase,
                                              public widgetkit::TBWindowDelegate {
 public:
  explicit CUKYRTBViewItemFloatWindow(widgetkit::ToolsBoxItemBase* item);
  platform::gfx::Size minSize() const override;
  platform::gfx::Size maxSize() const override;
  void ReLayout();
  void orderOut() override;
  // The close button: the panel is freed (the window closes with it).
  bool windowShouldClose();
  // A right-click (or control-click) on the title bar, outside the
  // content, pops up the panel's menu; true when it took the event.
  bool sendEvent(const platform::ui::MouseEvent& e, bool on_title_bar);

 protected:
  platform::gfx::Size FrameAroundItem() const override;
};

class QVX_EXPORT CUTBViewItemFloatWindow : public widgetkit::TBFloatWindowBase {
 public:
  explicit CUTBViewItemFloatWindow(widgetkit::ToolsBoxItemBase* item);
  // The item follows at (5, 5), 10 smaller; a top above the visible frame
  // is moved down into it.
  void setFrame_display(const platform::gfx::Rect& frame, bool display) override;
  platform::gfx::Size minSize() const override;
  platform::gfx::Size maxSize() const override;
  bool bCanResize() const override;
  widgetkit::TBResizeButtonBase* resize_grip() const { return grip_; }
  void PlaceItem();

  static constexpr const char* kMarkerTitle = "tndmacdsmagic1234567890abcdefgh";

 protected:
  platform::gfx::Size FrameAroundItem() const override;

 private:
  widgetkit::TBResizeButtonBase* grip_ = nullptr;
};

namespace widgetkit {
// Where the owner's content goes; it passes size limits on to its panel.
class QVX_EXPORT TBCanvasBase : public platform::ui::View {
 public:
  using View::View;
  void SetMinSize(platform::gfx::Size size);
  void SetMaxSize(platform::gfx::Size size);
  bool mouseDownCanMoveWindow() const { return false; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 protected:
  void HiddenWillChange(bool hidden) override;
  void WindowWillChange(platform::ui::Window* new_window) override;
};
}  // namespace widgetkit

class QVX_EXPORT CUKYRTBContainerCanvasView : public widgetkit::TBCanvasBase {
 public:
  using TBCanvasBase::TBCanvasBase;
};
class QVX_EXPORT CUTBContainerCanvasView : public widgetkit::TBCanvasBase {
 public:
  using TBCanvasBase::TBCanvasBase;
};
