// Context menus that can be closed from outside. A menu popped up through
// TNDNSMenu is recorded while it runs (g_popedMenu, g_bInMenuTracking), so
// that a control that popped one and then leaves its window can close it
// with CloseContextMenu. The record is cleared when the menu closes, and
// already when one of its items (or of its submenus) is about to send its
// action, so an action that tries to close the menu finds it closed. Only
// one menu is recorded: one popped while another runs replaces the record,
// and its end clears it for both. Main thread only.
#pragma once

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/font.h"
#include "platform/ui/menu.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view.h"

class QVX_EXPORT TNDNSMenu : public platform::ui::Menu {
 public:
  // Pops menu up at the event's place in the view's window and returns
  // when it has closed (its chosen item's action has run by then).
  static void popUpContextMenu_withEvent_forView(platform::ui::Menu* menu, const platform::ui::MouseEvent& event,
                                                 platform::ui::View* view);
  // The same; the menu's items keep the toolkit's font.
  static void popUpContextMenu_withEvent_forView_withFont(platform::ui::Menu* menu,
                                                          const platform::ui::MouseEvent& event,
                                                          platform::ui::View* view, const platform::gfx::Font& font);
  // a is b or lies below it (b is found up a's chain of supermenus).
  static bool IsMenuBelongToTheMenu(const platform::ui::Menu* a, const platform::ui::Menu* b);
  // An item of some menu is about to send its action.
  void OnTNDMenuWillSendAction(const platform::Notification& notification);

  // Forgets the record and the observer (tests).
  static void ResetForTesting();
};

// The menu popped now through TNDNSMenu, whether it runs, and the one
// TNDNSMenu that observes the menus' actions (made on first use).
QVX_EXPORT extern platform::ui::Menu* g_popedMenu;
QVX_EXPORT extern bool g_bInMenuTracking;
QVX_EXPORT extern TNDNSMenu* g_toolMenu;

// Closes menu when it is the one popped and running; nothing otherwise.
extern "C" QVX_EXPORT void CloseContextMenu(platform::ui::Menu* menu);
// Closes whatever menu is popped and running.
extern "C" QVX_EXPORT void CloseAnyContextMenu();
