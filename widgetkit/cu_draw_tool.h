// The annotation tool palette's parts: square tool buttons with a
// bevelled frame, a tool button with a pop part that opens related tools,
// colour swatches over the 16-colour pen palette (two looks), a radio
// group that keeps at most one tool on, and a floating panel that shows a
// row of alternative tools and reports the one picked. Tools are known
// only by their tags and images. Coordinates are unflipped (origin at the
// bottom left). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/gfx/color.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "platform/ui/window.h"
#include "widgetkit/cu_button_base.h"

struct AnnopenColor {
  uint16_t red, green, blue;
};
QVX_EXPORT extern const AnnopenColor g_AnnopenColors[16];
QVX_EXPORT extern float kColorItemWidth;
QVX_EXPORT extern float kColorItemHeight;

class QVX_EXPORT CUDrawToolItem {
 public:
  CUDrawToolItem(int type, platform::ui::ViewImage* image) : tool_type(type), tool_image(image) {}
  int tool_type;
  platform::ui::ViewImage* tool_image;  // not owned
};

// What the palette's buttons share: an on/off state and the bevelled frames.
class QVX_EXPORT CUDrawToolButtonBase : public CUButtonBase {
 public:
  using CUButtonBase::CUButtonBase;
  bool IsFlipped() const override { return false; }
  int tag() const { return tag_; }  // the tool
  void SetTag(int tag) { tag_ = tag; }
  bool toolState() const { return on_; }
  void setToolState(bool on);
  void setToolImage(platform::ui::ViewImage::Ptr image);
  const platform::ui::ViewImage::Ptr& toolImage() const { return image_; }
  void drawNormalFrame(platform::gfx::Context& ctx) const;
  void drawHighlightFrame(platform::gfx::Context& ctx) const;
  // At its size centred in rect (differences cut to whole points), or
  // scaled into it; half opacity while disabled.
  void drawImageAtCenter(platform::gfx::Context& ctx, const platform::ui::ViewImage* image,
                         const platform::gfx::Rect& rect) const;

 protected:
  // The ground and frame of a tool button.
  void DrawToolGround(platform::gfx::Context& ctx) const;
  platform::ui::ViewImage::Ptr image_;
  bool on_ = false;
  int tag_ = 0;
};

class QVX_EXPORT CUDrawToolButton : public CUDrawToolButtonBase {
 public:
  using CUDrawToolButtonBase::CUDrawToolButtonBase;
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
};

class QVX_EXPORT CUDrawToolPopButton : public CUDrawToolButtonBase {
 public:
  explicit CUDrawToolPopButton(const platform::gfx::Rect& frame);
  ~CUDrawToolPopButton() override;
  // Back to the state of a new button: no press, no tips, no tip
  // rectangles.
  void awakeFromNib();
  static constexpr platform::gfx::Rect kPopPart{18, 0, 18, 27};
  bool popPressed() const { return pop_pressed_; }
  // Told when a press on the pop part is released over it.
  std::function<void(CUDrawToolPopButton&)> OnPopupButtonAction;
  void drawImage(platform::gfx::Context& ctx, int part);

  // Tool tips: one for the main part, one for the pop part, each over a
  // rectangle of its own, shown while the pointer is over it; elsewhere the
  // button's ordinary tip. The rectangles are made when the button enters
  // a window and again on each change of the tips or reset of the cursor
  // rectangles.
  static constexpr platform::gfx::Rect kMainPart{0, 0, 18, 27};
  void SetToolTip(std::string left, std::string right);
  void SetOrdinaryToolTip(std::string tip) { tool_tip_ = std::move(tip); }
  // Takes the tips' rectangles away (and a tip shown) and adds the two
  // parts' again, keeping their tags.
  void UpdateToolTipRect();
  void resetCursorRects();
  struct ToolTipRect {
    platform::gfx::Rect rect;
    int tag;
  };
  const std::vector<ToolTipRect>& toolTipRects() const { return tool_tip_rects_; }
  // The tags of the two rectangles; 0 before they are made.
  int leftToolTipTag() const { return left_tip_tag_; }
  int popToolTipTag() const { return pop_tip_tag_; }
  // The tip of a rectangle's tag.
  const std::string& stringForToolTip(int tag) const;
  // The tip at a point of the button (view coordinates).
  const std::string& ToolTipAt(platform::gfx::Point point) const;

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void WindowWillChange(platform::ui::Window* new_window) override;
  void WindowChanged() override;

 private:
  void HideToolTip();
  bool mouse_down_ = false, pop_pressed_ = false;
  std::string left_tip_, right_tip_, tool_tip_;
  int left_tip_tag_ = 0, pop_tip_tag_ = 0;
  int shown_tip_tag_ = 0;  // the rectangle whose tip is up, 0 for none
  std::vector<ToolTipRect> tool_tip_rects_;
};

class QVX_EXPORT CUDrawToolColorButton : public CUDrawToolButtonBase {
 public:
  using CUDrawToolButtonBase::CUDrawToolButtonBase;
  void setColorIndex(int index);  // outside 0..15: 0
  int colorIndex() const { return index_; }
  static platform::gfx::Color PaletteColor(int index);
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  int index_ = 0;
};

class QVX_EXPORT RovantaCUDrawToolColorButton : public CUDrawToolColorButton {
 public:
  using CUDrawToolColorButton::CUDrawToolColorButton;
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
};

class QVX_EXPORT CUButtonStateGroup {
 public:
  void AddButton(CUDrawToolButtonBase* button) { buttons_.push_back(button); }  // borrowed
  // With an on button: every other one of the group goes off.
  void UpdateState(CUDrawToolButtonBase* button);
  void ClearAllState();
  const std::vector<CUDrawToolButtonBase*>& GetButtonArray() const { return buttons_; }

 private:
  std::vector<CUDrawToolButtonBase*> buttons_;
};

// A borderless floating window with a row of tools; picking one tells the
// delegate, empties the panel and hides it.
class QVX_EXPORT CUDrawToolChoosePanel {
 public:
  static constexpr int kMaxTools = 10;
  CUDrawToolChoosePanel();
  ~CUDrawToolChoosePanel();
  void AddTool(int tag, platform::ui::ViewImage::Ptr image);
  void RemoveAllTool();
  platform::ui::View* FindButtonUnderMouse(platform::gfx::Point p);
  bool canBecomeKeyWindow() const { return true; }
  void resignKeyWindow();
  void setEventDelegate(std::function<void(CUDrawToolButton&)> delegate) { delegate_ = std::move(delegate); }
  void OnToolAction(CUDrawToolButton& button);

  platform::ui::Window& window() { return *window_; }
  const platform::gfx::Rect& frame() const { return frame_; }
  int toolCount() const { return count_; }
  CUDrawToolButton* tool(int i) const { return i >= 0 && i < count_ ? tools_[size_t(i)] : nullptr; }

 private:
  std::unique_ptr<platform::ui::Window> window_;
  platform::gfx::Rect frame_{0, 0, 4, 31};
  int count_ = 0;
  std::array<CUDrawToolButton*, kMaxTools> tools_{};
  std::function<void(CUDrawToolButton&)> delegate_;
};
