#include "platform/ui/menu.h"

#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
Menu::PopUpHandler& Handler() {
  static Menu::PopUpHandler* handler = new Menu::PopUpHandler();
  return *handler;
}
}  // namespace

int Menu::AddItem(std::string title, uint32_t command) {
  Item i;
  i.title = std::move(title);
  i.command = command;
  items_.push_back(std::move(i));
  return int(items_.size()) - 1;
}

int Menu::AddSeparator() {
  Item i;
  i.separator = true;
  i.enabled = false;
  items_.push_back(std::move(i));
  return int(items_.size()) - 1;
}

const Menu::Item& Menu::item(int index) const {
  static const Item empty{};
  if (index < 0 || size_t(index) >= items_.size()) return empty;
  return items_[size_t(index)];
}

void Menu::SetItemEnabled(int index, bool enabled) {
  if (index < 0 || size_t(index) >= items_.size() || items_[size_t(index)].separator) return;
  items_[size_t(index)].enabled = enabled;
}

int Menu::PopUp(Window* window, gfx::Point location, int placed_item) {
  int chosen = -1;
  if (window && window->backend_kind() == WindowBackendKind::kGtk)
    chosen = GtkPopUpMenu(*this, *window, location, placed_item);
  else if (Handler())
    chosen = Handler()(*this, location);
  return IsItemEnabled(chosen) ? chosen : -1;
}

void Menu::SetPopUpHandlerForTesting(PopUpHandler handler) { Handler() = std::move(handler); }
void Menu::ResetForTesting() { Handler() = nullptr; }

}  // namespace platform::ui
