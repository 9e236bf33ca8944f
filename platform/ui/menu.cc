#include "platform/ui/menu.h"

#include <algorithm>

#include "platform/base/notification_center.h"
#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
Menu::PopUpHandler& Handler() {
  static Menu::PopUpHandler* handler = new Menu::PopUpHandler();
  return *handler;
}
Menu::ContextHandler& Context() {
  static Menu::ContextHandler* handler = new Menu::ContextHandler();
  return *handler;
}
}  // namespace

Menu::~Menu() {
  for (Item& i : items_)
    if (i.submenu && i.submenu->supermenu_ == this) i.submenu->supermenu_ = nullptr;
}

void Menu::SetItemAction(int index, std::function<void()> action) {
  if (index < 0 || size_t(index) >= items_.size()) return;
  items_[size_t(index)].action = std::move(action);
}

void Menu::SetItemView(int index, View* view) {
  if (index < 0 || size_t(index) >= items_.size()) return;
  items_[size_t(index)].view = view;
}

void Menu::SetSubmenu(int index, std::shared_ptr<Menu> submenu) {
  if (index < 0 || size_t(index) >= items_.size() || submenu.get() == this) return;
  Item& i = items_[size_t(index)];
  if (i.submenu && i.submenu->supermenu_ == this) i.submenu->supermenu_ = nullptr;
  i.submenu = std::move(submenu);
  if (i.submenu) i.submenu->supermenu_ = this;
}

bool Menu::IsWithin(const Menu* top) const {
  for (const Menu* m = this; m; m = m->supermenu_)
    if (m == top) return true;
  return false;
}

Menu::Choice Menu::PopUpContextMenu(View* view, const MouseEvent& event) {
  Window* window = view ? view->window() : nullptr;
  tracking_ = true;
  cancelled_ = false;
  Choice choice;
  if (window && window->backend_kind() == WindowBackendKind::kGtk) {
    // The toolkit's own menu shows this menu's items; submenus stay closed.
    choice = {this, GtkPopUpMenu(*this, *window, event.location, 0)};
  } else if (Context()) {
    choice = Context()(*this);
  }
  tracking_ = false;
  if (cancelled_ || !choice.menu || !choice.menu->IsWithin(this) ||
      !choice.menu->IsItemEnabled(choice.index))
    return {};
  // The action may take the menu away with it.
  std::function<void()> action = choice.menu->item(choice.index).action;
  Notification will;
  will.name = kMenuWillSendActionNotification;
  will.object = choice.menu;
  NotificationCenter::Default().Post(will);
  if (action) action();
  return choice;
}

void Menu::CancelTracking() {
  if (!tracking_) return;
  cancelled_ = true;
  GtkCancelPopUpMenu();
}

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

int Menu::InsertItem(int index, Item item) {
  const size_t at = std::min(items_.size(), size_t(std::max(0, index)));
  if (item.submenu) item.submenu->supermenu_ = this;
  items_.insert(items_.begin() + ptrdiff_t(at), std::move(item));
  return int(at);
}

void Menu::RemoveItem(int index) {
  if (index < 0 || size_t(index) >= items_.size()) return;
  Item& i = items_[size_t(index)];
  if (i.submenu && i.submenu->supermenu_ == this) i.submenu->supermenu_ = nullptr;
  items_.erase(items_.begin() + index);
}

void Menu::RemoveAllItems() {
  while (!items_.empty()) RemoveItem(int(items_.size()) - 1);
}

void Menu::SetItemImage(int index, ViewImage::Ptr image) {
  if (index < 0 || size_t(index) >= items_.size()) return;
  items_[size_t(index)].image = std::move(image);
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
void Menu::SetContextHandlerForTesting(ContextHandler handler) { Context() = std::move(handler); }
void Menu::ResetForTesting() {
  Handler() = nullptr;
  Context() = nullptr;
}

}  // namespace platform::ui
