// Flat menus: a menu that keeps at most one of its rows highlighted, menu
// items shown by a view of their own (white row, dark text; white on the
// accent blue while highlighted), and that view, which runs the item's
// action on a click, a right click, Return, Enter or Space. Main thread
// only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/gfx/font.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"

class TndMenuRrovantaItemView;
class TndRovantaMenuItem;

class QVX_EXPORT TndRovantaMenu : public platform::ui::Menu {
 public:
  TndRovantaMenu() { highligtItems_.reserve(20); }
  // Forgets the highlighted rows, then empties the menu.
  void removeAllItems();
  // Turns every registered row off, last first, and forgets them.
  void resetHighlightItems();
  const std::vector<TndMenuRrovantaItemView*>& highligtItems() const { return highligtItems_; }
  void addHighlighted(TndMenuRrovantaItemView* view) { highligtItems_.push_back(view); }
  void forget(const TndMenuRrovantaItemView* view);
  float minimumWidth() const { return minimum_width_; }
  void setMinimumWidth(float w) { minimum_width_ = w; }

 private:
  std::vector<TndMenuRrovantaItemView*> highligtItems_;
  float minimum_width_ = 0;
};

class QVX_EXPORT TndMenuRrovantaItemView : public platform::ui::Control {
 public:
  // The title is not kept: the view always shows its item's current title.
  TndMenuRrovantaItemView(const std::string& title, float width, TndRovantaMenuItem* item);
  ~TndMenuRrovantaItemView() override;
  static platform::gfx::Font GetViewFont() { return platform::gfx::Font{.size = 13}; }

  TndRovantaMenuItem* item() const { return item_; }
  bool isHighlighted() const { return highlighted_; }
  void highlight(bool on);
  // Whether the row reacts and draws as enabled.
  bool rowEnabled() const;
  void sendAction();
  // Its colours as last drawn: text and background.
  platform::gfx::Color textColor() const;
  platform::gfx::Color backgroundColor() const;

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  bool KeyDown(const platform::ui::KeyEvent& e) override;
  bool AcceptsFirstResponder() const override { return true; }
  bool BecomeFirstResponder() override;
  bool ResignFirstResponder() override;
  void SendAction() override { sendAction(); }

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  TndRovantaMenuItem* item_;
  bool highlighted_ = false;
};

class QVX_EXPORT TndRovantaMenuItem {
 public:
  explicit TndRovantaMenuItem(const std::string& title);
  virtual ~TndRovantaMenuItem();
  TndRovantaMenuItem(const TndRovantaMenuItem&) = delete;
  TndRovantaMenuItem& operator=(const TndRovantaMenuItem&) = delete;

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  const std::string& toolTip() const { return title_; }
  float getItemViewWidth() const;
  float minWidth() const { return min_width_; }
  void setMinWidth(float w) { min_width_ = w; }
  float maxWidth() const { return max_width_; }
  void setMaxWidth(float w) { max_width_ = w; }
  bool itemEnabled() const { return item_enabled_; }
  void setItemEnabled(bool on);
  // The menu item's own enabled state (what other item classes go by).
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  TndMenuRrovantaItemView* itemView() const { return view_.get(); }

  // The item joins the menu (at the end), shown by its view. Both hold
  // each other borrowed: items go before their menu.
  void addToMenu(platform::ui::Menu& menu);
  // In one of these menus the rows highlight one at a time.
  void addToMenu(TndRovantaMenu& menu);
  platform::ui::Menu* menu() const { return menu_; }
  TndRovantaMenu* rovantaMenu() const { return rovanta_menu_; }
  std::function<void(TndRovantaMenuItem&)> action;

 private:
  std::string title_;
  float min_width_ = 124, max_width_ = 350;
  bool item_enabled_ = false;
  bool enabled_ = true;
  platform::ui::Menu* menu_ = nullptr;
  TndRovantaMenu* rovanta_menu_ = nullptr;
  std::unique_ptr<TndMenuRrovantaItemView> view_;
};

namespace widgetkit {
// One line of text in r, cut at its end with an ellipsis when too wide,
// left-aligned or centred, vertically centred on r's middle.
void DrawLineInRect(platform::gfx::Context& ctx, const platform::ui::View& view, const std::string& text,
                    const platform::gfx::Rect& r, const platform::gfx::Font& font, const platform::gfx::Color& color,
                    bool centred);
// The text as DrawLineInRect shows it in a width.
std::string LineFittingWidth(const std::string& text, double width, const platform::gfx::Font& font);
}  // namespace widgetkit
