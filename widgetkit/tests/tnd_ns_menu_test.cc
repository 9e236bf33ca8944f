#include "widgetkit/tnd_ns_menu.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/window.h"

namespace {

using platform::ui::Menu;

class TNDNSMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {200, 100});
    view_ = window_->content_view().AddSubview(std::make_unique<platform::ui::View>(platform::gfx::Rect(0, 0, 50, 50)));
    event_.type = platform::ui::MouseEvent::Type::kDown;
    event_.location = {10, 10};
  }
  void TearDown() override {
    Menu::ResetForTesting();
    TNDNSMenu::ResetForTesting();
  }
  // Plays the user: runs `during` while the menu is up, then answers.
  void User(std::function<Menu::Choice(Menu&)> f) { Menu::SetContextHandlerForTesting(std::move(f)); }
  // Returns only after the user callback has answered and a chosen action, if there is one, has
  // run.
  void Pop(Menu* m) { TNDNSMenu::popUpContextMenu_withEvent_forView(m, event_, view_); }

  std::unique_ptr<platform::ui::Window> window_;
  // Borrowed: the window's content view owns it.
  platform::ui::View* view_ = nullptr;
  platform::ui::MouseEvent event_;
};

TEST_F(TNDNSMenuTest, TheMenuIsRecordedWhileItRunsAndForgottenAfter) {
  Menu menu;
  menu.AddItem("One");
  bool seen_during = false;
  User([&](Menu& m) {
    // Tested inside the callback because the record is gone by the time Pop returns.
    seen_during = g_popedMenu == &menu && g_bInMenuTracking && &m == &menu;
    return Menu::Choice{};  // dismissed
  });
  Pop(&menu);
  EXPECT_TRUE(seen_during);
  EXPECT_EQ(g_popedMenu, nullptr);
  EXPECT_FALSE(g_bInMenuTracking);
  // Unlike the record, this global stays set once a menu has popped up.
  EXPECT_NE(g_toolMenu, nullptr);
}

TEST_F(TNDNSMenuTest, ARecordIsClearedBeforeTheChosenItemsActionRuns) {
  Menu menu;
  menu.AddItem("Top");
  const int more = menu.AddItem("More");
  auto sub = std::make_shared<Menu>();
  const int deep = sub->AddItem("Deep");
  menu.SetSubmenu(more, sub);
  std::vector<std::string> log;
  // The item sits in a submenu while the record names the top menu, so clearing it depends on
  // recognising the submenu as part of the popped one.
  sub->SetItemAction(deep, [&] {
    log.push_back(g_popedMenu == nullptr && !g_bInMenuTracking ? "cleared" : "still recorded");
    CloseContextMenu(&menu);  // finds it closed: nothing to cancel
    log.push_back(menu.IsTracking() ? "tracking" : "idle");
  });
  User([&](Menu&) { return Menu::Choice{sub.get(), deep}; });
  Pop(&menu);
  EXPECT_EQ(log, (std::vector<std::string>{"cleared", "idle"}));
}

TEST_F(TNDNSMenuTest, CloseContextMenuClosesOnlyThePoppedMenu) {
  Menu menu, other;
  const int item = menu.AddItem("Item");
  int actions = 0;
  menu.SetItemAction(item, [&] { ++actions; });
  bool still_recorded = false;
  User([&](Menu& m) {
    // Neither a different menu nor null may touch the running one.
    CloseContextMenu(&other);
    CloseContextMenu(nullptr);
    still_recorded = g_popedMenu == &menu && g_bInMenuTracking && m.IsTracking();
    // Clears the record at once, while the callback is still running, and cancels the tracking, so
    // the choice returned below runs no action.
    CloseContextMenu(&menu);
    EXPECT_EQ(g_popedMenu, nullptr);
    EXPECT_FALSE(g_bInMenuTracking);
    return Menu::Choice{&m, item};  // the user's click comes too late
  });
  Pop(&menu);
  EXPECT_TRUE(still_recorded);
  EXPECT_EQ(actions, 0);

  // Idle: both close functions do nothing.
  CloseContextMenu(&menu);
  // With no menu recorded there is nothing to close and the globals stay as they are.
  CloseAnyContextMenu();
  EXPECT_EQ(g_popedMenu, nullptr);
}

TEST_F(TNDNSMenuTest, CloseAnyContextMenuClosesWhateverRuns) {
  Menu menu;
  const int item = menu.AddItem("Item");
  int actions = 0;
  menu.SetItemAction(item, [&] { ++actions; });
  User([&](Menu& m) {
    CloseAnyContextMenu();
    return Menu::Choice{&m, item};
  });
  Pop(&menu);
  // The callback still returned a valid choice; the close made before it is what keeps the action
  // from running.
  EXPECT_EQ(actions, 0);
  // Without a close the item's action runs.
  User([&](Menu& m) { return Menu::Choice{&m, item}; });
  Pop(&menu);
  EXPECT_EQ(actions, 1);
}

TEST_F(TNDNSMenuTest, AnotherMenusActionLeavesTheRecord) {
  Menu menu, elsewhere;
  bool recorded_after = false;
  User([&](Menu&) {
    // Posted by hand, as if a menu outside the popped one were sending its action. The record has
    // to look at the sender and not just at the notification's name.
    platform::Notification n;
    n.name = platform::ui::kMenuWillSendActionNotification;
    n.object = &elsewhere;
    platform::NotificationCenter::Default().Post(n);
    recorded_after = g_popedMenu == &menu && g_bInMenuTracking;
    return Menu::Choice{};
  });
  Pop(&menu);
  EXPECT_TRUE(recorded_after);
}

TEST_F(TNDNSMenuTest, ANestedPopUpReplacesTheRecordAndItsEndClearsIt) {
  Menu outer, inner;
  bool inner_recorded = false, cleared_for_outer = false;
  // Runs twice, one call inside the other: popping up the inner menu from the outer one's turn
  // calls this same function again, and the menu passed in tells the two apart.
  User([&](Menu& m) {
    if (&m == &inner) {
      inner_recorded = g_popedMenu == &inner;
    } else {
      Pop(&inner);
      // The record is a single slot, not a stack: when the inner menu ends the outer one is not
      // put back, though it is still up.
      cleared_for_outer = g_popedMenu == nullptr && !g_bInMenuTracking;
    }
    return Menu::Choice{};
  });
  Pop(&outer);
  EXPECT_TRUE(inner_recorded);
  EXPECT_TRUE(cleared_for_outer);
}

TEST(TNDNSMenuBelongTest, SubmenusBelongToTheMenusAboveThem) {
  Menu top, unrelated;
  const int i = top.AddItem("Sub");
  auto sub = std::make_shared<Menu>();
  const int j = sub->AddItem("Subsub");
  auto subsub = std::make_shared<Menu>();
  sub->SetSubmenu(j, subsub);
  top.SetSubmenu(i, sub);
  // Asks whether a is b itself or lies somewhere below it. The relation runs one way, so the top
  // menu does not belong to its submenu, and a null on either side gives false.
  struct Case {
    const Menu *a, *b;
    bool want;
  } cases[] = {
      {&top, &top, true},           {sub.get(), &top, true},     {subsub.get(), &top, true},
      {subsub.get(), sub.get(), true}, {&top, sub.get(), false},   {&unrelated, &top, false},
      {nullptr, &top, false},       {&top, nullptr, false},      {nullptr, nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(TNDNSMenu::IsMenuBelongToTheMenu(c.a, c.b), c.want);
  top.SetSubmenu(i, nullptr);  // taken off: no longer below
  // The answer follows the present links: the submenu object is still alive here but no longer
  // attached.
  EXPECT_FALSE(TNDNSMenu::IsMenuBelongToTheMenu(sub.get(), &top));
}

}  // namespace
