/*
 * Pops up context menus and records the running one, so that other code can close it. Both pop-up
 * calls go through Track, which sets the globals, waits in the menu's own tracking and clears them
 * afterwards. During that wait the action notification or CloseContextMenu may clear them sooner.
 */
#include "widgetkit/tnd_ns_menu.h"

platform::ui::Menu* g_popedMenu = nullptr;
bool g_bInMenuTracking = false;
TNDNSMenu* g_toolMenu = nullptr;

namespace {

platform::NotificationCenter::ObserverId g_observer = 0;

void EnsureObserver() {
  // g_toolMenu doubles as the sign that the observer is registered, so later pop-ups don't add a
  // second one.
  if (g_toolMenu) return;
  g_toolMenu = new TNDNSMenu();  // kept for the life of the process
  g_observer = platform::NotificationCenter::Default().AddObserver(
      platform::ui::kMenuWillSendActionNotification,
      [](const platform::Notification& n) {
        if (g_toolMenu) g_toolMenu->OnTNDMenuWillSendAction(n);
      });
}

void Track(platform::ui::Menu* menu, const platform::ui::MouseEvent& event, platform::ui::View* view) {
  EnsureObserver();
  // The record must be set before the pop-up call, which returns only once the menu has closed.
  g_bInMenuTracking = true;
  g_popedMenu = menu;
  if (menu) menu->PopUpContextMenu(view, event);
  g_bInMenuTracking = false;
  g_popedMenu = nullptr;
}

}  // namespace

void TNDNSMenu::popUpContextMenu_withEvent_forView(platform::ui::Menu* menu, const platform::ui::MouseEvent& event,
                                                   platform::ui::View* view) {
  Track(menu, event, view);
}

void TNDNSMenu::popUpContextMenu_withEvent_forView_withFont(platform::ui::Menu* menu,
                                                            const platform::ui::MouseEvent& event,
                                                            platform::ui::View* view, const platform::gfx::Font&) {
  Track(menu, event, view);
}

bool TNDNSMenu::IsMenuBelongToTheMenu(const platform::ui::Menu* a, const platform::ui::Menu* b) {
  if (!a || !b) return false;
  for (const platform::ui::Menu* m = a; m; m = m->supermenu())
    if (m == b) return true;
  return false;
}

void TNDNSMenu::OnTNDMenuWillSendAction(const platform::Notification& notification) {
  // Actions from unrelated menus leave the record alone, and with nothing popped the null
  // g_popedMenu makes the test false.
  if (IsMenuBelongToTheMenu(static_cast<const platform::ui::Menu*>(notification.object), g_popedMenu)) {
    g_bInMenuTracking = false;
    g_popedMenu = nullptr;
  }
}

void TNDNSMenu::ResetForTesting() {
  // An id of 0 means no observer. It is removed before the object its callback uses is deleted.
  if (g_observer) platform::NotificationCenter::Default().RemoveObserver(g_observer);
  g_observer = 0;
  delete g_toolMenu;
  g_toolMenu = nullptr;
  g_popedMenu = nullptr;
  g_bInMenuTracking = false;
}

void CloseContextMenu(platform::ui::Menu* menu) {
  if (!menu || menu != g_popedMenu || !g_bInMenuTracking) return;
  // Our menus end their own tracking; no key press goes to the system.
  menu->CancelTracking();
  g_bInMenuTracking = false;
  g_popedMenu = nullptr;
}

// With nothing popped this passes null, which CloseContextMenu ignores.
void CloseAnyContextMenu() { CloseContextMenu(g_popedMenu); }
