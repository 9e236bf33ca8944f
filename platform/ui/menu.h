// A simple pop-up menu: titled items (enabled or not) and separators.
// PopUp shows it at a window point and returns when the user has chosen an
// item or dismissed the menu. Items are numbered from 0.
//
// On the offscreen backend nothing is shown: a test installs a handler that
// plays the user and answers with an item (or -1); without one, the menu is
// dismissed.
//
// A context menu (PopUpContextMenu) also carries actions and submenus: the
// chosen item's menu is posted as kMenuWillSendActionNotification's object,
// then the item's action runs. While it is up, CancelTracking closes it
// with nothing chosen. A submenu is shared with its item and names the
// menu above it (supermenu) while the item holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/point.h"
#include "platform/ui/view_image.h"

namespace platform::ui {

class Window;
class View;
struct MouseEvent;

inline constexpr const char* kMenuWillSendActionNotification = "platform.ui.MenuWillSendAction";

class Menu {
 public:
  struct Item {
    std::string title;
    bool enabled = true;
    bool separator = false;
    uint32_t command = 0;
    std::function<void()> action;
    std::shared_ptr<Menu> submenu;
    ViewImage::Ptr image;  // shown before the title
    std::string tool_tip;
    // Drawn instead of the title and given the item's clicks and keys
    // (borrowed: whoever set it keeps it alive while the item holds it).
    View* view = nullptr;
  };
  using PopUpHandler = std::function<int(const Menu& menu, gfx::Point window_location)>;
  // An item of a context menu or of one of its submenus; none: menu null.
  struct Choice {
    Menu* menu = nullptr;
    int index = -1;
  };
  using ContextHandler = std::function<Choice(Menu& menu)>;

  Menu() = default;
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  int AddItem(std::string title, uint32_t command = 0);
  int AddSeparator();
  // At index (cut to 0..count); the index it got.
  int InsertItem(int index, Item item);
  void RemoveItem(int index);  // out of range: nothing
  void SetItemImage(int index, ViewImage::Ptr image);
  void SetItemEnabled(int index, bool enabled);
  void RemoveAllItems();
  size_t count() const { return items_.size(); }
  // Out-of-range indexes: an empty item / ignored.
  const Item& item(int index) const;
  bool IsItemEnabled(int index) const { return item(index).enabled && !item(index).separator; }
  void SetItemAction(int index, std::function<void()> action);
  void SetItemView(int index, View* view);
  // The submenu opens from the item; null removes it.
  void SetSubmenu(int index, std::shared_ptr<Menu> submenu);
  Menu* supermenu() const { return supermenu_; }

  // The chosen item, or -1 when the menu was dismissed or the choice was a
  // disabled item or a separator. placed_item is shown under the point.
  int PopUp(Window* window, gfx::Point window_location, int placed_item = 0);

  // Pops the menu up at the event's place in the view's window and returns
  // when it has closed: the chosen enabled item (of it or a submenu), after
  // the will-send notification and its action, or none.
  Choice PopUpContextMenu(View* view, const MouseEvent& event);
  bool IsTracking() const { return tracking_; }
  // Ends a running PopUpContextMenu with nothing chosen; nothing otherwise.
  void CancelTracking();

  // Offscreen menus ask this handler instead of a user.
  static void SetPopUpHandlerForTesting(PopUpHandler handler);
  static void SetContextHandlerForTesting(ContextHandler handler);
  static void ResetForTesting();

 private:
  bool IsWithin(const Menu* top) const;
  std::vector<Item> items_;
  Menu* supermenu_ = nullptr;
  bool tracking_ = false;
  bool cancelled_ = false;
};

}  // namespace platform::ui
