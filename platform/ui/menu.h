// A simple pop-up menu: titled items (enabled or not) and separators.
// PopUp shows it at a window point and returns when the user has chosen an
// item or dismissed the menu. Items are numbered from 0.
//
// On the offscreen backend nothing is shown: a test installs a handler that
// plays the user and answers with an item (or -1); without one, the menu is
// dismissed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/point.h"

namespace platform::ui {

class Window;

class Menu {
 public:
  struct Item {
    std::string title;
    bool enabled = true;
    bool separator = false;
    uint32_t command = 0;
  };
  using PopUpHandler = std::function<int(const Menu& menu, gfx::Point window_location)>;

  int AddItem(std::string title, uint32_t command = 0);
  int AddSeparator();
  size_t count() const { return items_.size(); }
  // Out-of-range indexes: an empty item / ignored.
  const Item& item(int index) const;
  void SetItemEnabled(int index, bool enabled);
  bool IsItemEnabled(int index) const { return item(index).enabled && !item(index).separator; }

  // The chosen item, or -1 when the menu was dismissed or the choice was a
  // disabled item or a separator. placed_item is shown under the point.
  int PopUp(Window* window, gfx::Point window_location, int placed_item = 0);

  // Offscreen menus ask this handler instead of a user.
  static void SetPopUpHandlerForTesting(PopUpHandler handler);
  static void ResetForTesting();

 private:
  std::vector<Item> items_;
};

}  // namespace platform::ui
