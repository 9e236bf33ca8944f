// A button that shows the selected item of a menu and pops the menu up on
// a press. What it looks like is its cell's: the cell draws the face
// (bezel) over the bounds and the title in the drawing rectangle, and
// hears the mouse entering and leaving the button; the button draws the
// selected item's picture as the cell's image position says. The default
// cell draws a plain framed box with an arrow. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/view_image.h"

namespace platform::ui {

class PopUpButton;

class PopUpButtonCell {
 public:
  enum ImagePosition { kNoImage = 0, kImageOnly = 1, kImageLeft = 2 };
  virtual ~PopUpButtonCell() = default;

  ImagePosition imagePosition() const { return image_position_; }
  void SetImagePosition(ImagePosition position) { image_position_ = position; }
  bool IsBezeled() const { return bezeled_; }
  void SetBezeled(bool bezeled) { bezeled_ = bezeled; }

  // The face over frame (the button's bounds).
  virtual void DrawBezel(gfx::Context& ctx, const gfx::Rect& frame, PopUpButton& view);
  // The title into frame; answers the rectangle it took.
  virtual gfx::Rect DrawTitle(gfx::Context& ctx, const std::string& title, const gfx::Rect& frame,
                              PopUpButton& view);
  // Where the item's picture and title go inside the bounds.
  virtual gfx::Rect DrawingRectForBounds(const gfx::Rect& bounds, PopUpButton& view);
  virtual void MouseEntered(PopUpButton& view) { (void)view; }
  virtual void MouseExited(PopUpButton& view) { (void)view; }

 private:
  ImagePosition image_position_ = kImageLeft;
  bool bezeled_ = true;
};

class PopUpButton : public Control {
 public:
  explicit PopUpButton(const gfx::Rect& frame, std::unique_ptr<PopUpButtonCell> cell = nullptr);
  ~PopUpButton() override;

  PopUpButtonCell& cell() { return *cell_; }
  void SetCell(std::unique_ptr<PopUpButtonCell> cell);
  Menu& menu() { return *menu_; }
  const std::shared_ptr<Menu>& shared_menu() const { return menu_; }
  void SetMenu(std::shared_ptr<Menu> menu);

  // -1 for none; an index out of range selects none.
  int IndexOfSelectedItem() const { return selected_; }
  void SelectItemAtIndex(int index);
  std::string TitleOfSelectedItem() const;
  ViewImage::Ptr ImageOfSelectedItem() const;

  // Pressed: while its menu is up (or set so).
  bool IsHighlighted() const { return highlighted_; }
  void SetHighlighted(bool on);

  void Draw(gfx::Context& ctx, const gfx::Rect& dirty) override;
  bool MouseDown(const MouseEvent& e) override;
  void MouseEntered(const MouseEvent& e) override;
  void MouseExited(const MouseEvent& e) override;

 private:
  std::unique_ptr<PopUpButtonCell> cell_;
  std::shared_ptr<Menu> menu_ = std::make_shared<Menu>();
  int selected_ = -1;
  bool highlighted_ = false;
};

}  // namespace platform::ui
