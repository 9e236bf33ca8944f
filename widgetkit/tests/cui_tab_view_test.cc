/*
 * Tests a CUITabView 300 wide in a 400 by 100 window, with text of fixed width so that tab
 * positions can be worked out by hand. Mouse and key events go through the window, so hit testing
 * and focus take part, while other steps call the view directly and read back frames, hidden flags
 * and the overflow menu. Tabs lie side by side from x 5, and those that do not fit are hidden and
 * listed in the menu. A tab closed from its own button outlives the click, so the run loop has to
 * be drained afterwards.
 */
#include "widgetkit/cui_tab_view.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/beep.h"
#include "platform/ui/key_event.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;
using platform::ui::MouseEvent;

// 6 points a character: titles of seven or more characters give tabs 100
// wide when inserted.
class TabViewTest : public widgetkit_testing::FixedTextWindowTest {
 protected:
  void SetUp() override {
    FixedTextWindowTest::SetUp();
    window_->SetSize({400, 100});
    tabs_ = Add<CUITabView>(Rect(0, 0, 300, 24));
  }
  void TearDown() override {
    FixedTextWindowTest::TearDown();
    platform::RunLoop::Current().RunUntilIdle();  // tabs closed from their own buttons
  }
  // Index 99 is past the end, so the tabs are appended in tag order. Each is 100 wide, which puts
  // them at 5, 105 and 205, the last ending at 305: too far for the default width of 300, but fine
  // at 400.
  void Three() {
    for (int t = 1; t <= 3; ++t) tabs_->insertTabItemAfter_forTag_withCloseButton_atIndex("Meeting " + std::to_string(t), t, true, 99);
  }
  // Sends one press and one release at the same window point. Both carry the click count, so
  // passing 2 delivers the second click of a double click without the first.
  void Click(platform::gfx::Point at, int clicks = 1) {
    MouseEvent e;
    e.type = MouseEvent::Type::kDown;
    e.location = at;
    e.click_count = clicks;
    window_->DispatchMouseEvent(e);
    e.type = MouseEvent::Type::kUp;
    window_->DispatchMouseEvent(e);
  }
  CUITabView* tabs_ = nullptr;
};

// Records what the view reports. veto names the one tag that may not be closed; -100 matches no
// tag used here, so closing is allowed until a test changes it.
struct Owner : CUITabView::Delegate {
  void OnUITabActiveTabChanged(int tag) override { active.push_back(tag); }
  bool tabWillClose(int tag) override { return tag != veto; }
  void ResetTabItemName(int tag, const std::string& title) override { renamed.push_back(std::to_string(tag) + ":" + title); }
  std::vector<int> active;
  std::vector<std::string> renamed;
  int veto = -100;
};

TEST_F(TabViewTest, TabsThatDoNotFitGoToTheOverflowMenu) {
  Three();
  ASSERT_EQ(tabs_->getTagCount(), 3);
  EXPECT_EQ(tabs_->getTabsArray()[0]->frame(), Rect(5, 0, 100, 24));
  // The third tab would end at 305, past 300. The button then starts where the last visible tab
  // ends: 5 + 2 x 100 = 205.
  EXPECT_TRUE(tabs_->overflowing());
  EXPECT_TRUE(tabs_->getTabsArray()[2]->IsHidden());
  EXPECT_FALSE(tabs_->getTabsArray()[1]->IsHidden());
  ASSERT_NE(tabs_->overflowButton(), nullptr);
  EXPECT_EQ(tabs_->overflowButton()->frame().origin, (platform::gfx::Point{205, 0}));
  ASSERT_EQ(tabs_->overflow_menu()->count(), 1u);
  EXPECT_EQ(tabs_->overflow_menu()->item(0).title, "Meeting 3");

  tabs_->SetFrameSize({90, 24});  // nothing fits
  for (CUITabItem* t : tabs_->getTabsArray()) EXPECT_TRUE(t->IsHidden());
  // With no visible tab to follow, the button stands 30 in from the right edge: 90 - 30 = 60.
  EXPECT_EQ(tabs_->overflowButton()->frame().origin, (platform::gfx::Point{60, 0}));
  EXPECT_EQ(tabs_->overflow_menu()->count(), 3u);

  tabs_->SetFrameSize({400, 24});  // all fit again: no button
  EXPECT_FALSE(tabs_->overflowing());
  EXPECT_EQ(tabs_->overflowButton(), nullptr);
  for (CUITabItem* t : tabs_->getTabsArray()) EXPECT_FALSE(t->IsHidden());
}

TEST_F(TabViewTest, ATabEndingInTheButtonsRoomIsHiddenToo) {
  tabs_->insertTabItemAfter_forTag_withCloseButton_atIndex("Meeting 1", 1, true, 99);
  tabs_->insertTabItemAfter_forTag_withCloseButton_atIndex("Meeting 2", 2, true, 99);
  tabs_->addTabItem_forTag_withCloseButton("abc", 3, true);  // 18 + 60 wide: ends at 283
  // This tab would end at 383 and so brings the overflow button in. Without it, the third tab's
  // end at 283 would still be inside 300.
  tabs_->insertTabItemAfter_forTag_withCloseButton_atIndex("Meeting 4", 4, true, 99);
  EXPECT_EQ(tabs_->getItemWithTag(3)->frame().max_x(), 283);
  EXPECT_TRUE(tabs_->getItemWithTag(3)->IsHidden());  // past 300 - 20
  EXPECT_TRUE(tabs_->getItemWithTag(4)->IsHidden());
  // The button follows the second tab, the last one shown, and not the hidden one that ends at
  // 283.
  EXPECT_EQ(tabs_->overflowButton()->frame().x(), 205);
  ASSERT_EQ(tabs_->overflow_menu()->count(), 2u);
  EXPECT_EQ(tabs_->overflow_menu()->item(0).title, "Meeting 4");  // from the last tab back
  EXPECT_EQ(tabs_->overflow_menu()->item(1).title, "abc");
}

TEST_F(TabViewTest, AClickRightOfTheOverflowButtonSelectsNothing) {
  Three();
  Click({60, 10});  // on tab 1, away from its close button
  EXPECT_EQ(tabs_->GetActiveItem()->tag(), 1);
  // x 280 lies in the slot of the hidden third tab, 205 to 305, so a hidden tab must not take the
  // click. The tag of -1 says that no tab was hit, and the active tab stays as it was.
  Click({280, 10});
  EXPECT_EQ(tabs_->getSelectTag(), -1);
  EXPECT_EQ(tabs_->GetActiveItem()->tag(), 1);
  // Choosing the hidden tab from the menu swaps it in beside the button.
  tabs_->selectTab(3);
  EXPECT_EQ(tabs_->GetActiveItem()->tag(), 3);
  EXPECT_EQ(tabs_->getIndexOfItem(tabs_->getItemWithTag(3)), 1);
  EXPECT_FALSE(tabs_->getItemWithTag(3)->IsHidden());
}

TEST_F(TabViewTest, ClosingPicksTheNeighbourAndTheDelegateMayRefuse) {
  Owner owner;
  tabs_->setDelegate(&owner);
  tabs_->SetFrameSize({400, 24});
  Three();  // tag 3 active, last
  tabs_->closeTabWithTag(3);  // the last active tab: the one before it
  EXPECT_EQ(tabs_->GetActiveItem()->tag(), 2);
  tabs_->insertTabItemAfter_forTag_withCloseButton_atIndex("Meeting 4", 4, true, 99);
  // The order is now 1, 2, 4, so the tab after tag 1 is tag 2.
  tabs_->setActiveItemWithTag(1);
  tabs_->closeTabWithTag(1);  // another active tab: the one after it
  EXPECT_EQ(tabs_->GetActiveItem()->tag(), 2);
  owner.veto = 2;
  // Unlike the closes above, this one is refused: tabWillClose returns false for tag 2 and the tab
  // stays in the view.
  tabs_->closeTabRequest(tabs_->getItemWithTag(2));
  EXPECT_TRUE(tabs_->tabInTabview(2));
  owner.veto = -100;
  // Through its own close button: the tab outlives the click.
  CUITabItem* four = tabs_->getItemWithTag(4);
  // The button belongs to the tab it closes, so the tab leaves the view at once but has to stay
  // alive until PerformClick returns. Do not use the pointer after the run loop has been drained
  // below.
  four->CloseButton()->PerformClick();
  EXPECT_FALSE(tabs_->tabInTabview(4));
  platform::RunLoop::Current().RunUntilIdle();
  tabs_->closeTabWithTag(2);
  EXPECT_EQ(tabs_->GetActiveItem(), nullptr);
  EXPECT_EQ(tabs_->getTagCount(), 0);
  // The delegate was set before Three() ran, yet the first entry is the 2 from closing tag 3:
  // inserting a tab makes it active without reporting it.
  EXPECT_EQ(owner.active.front(), 2);  // the first change the delegate saw
}

TEST_F(TabViewTest, TitlesAreEditedUpTo79Characters) {
  Owner owner;
  tabs_->setDelegate(&owner);
  tabs_->SetFrameSize({400, 24});
  tabs_->SetAllowEditTabItem(true);
  tabs_->insertTabItemAfter_forTag_withCloseButton_atIndex("Notes", 7, false, 0);
  Click({20, 10}, 2);
  ASSERT_NE(tabs_->textEditor(), nullptr);
  EXPECT_EQ(tabs_->textEditor()->StringValue(), "Notes");
  const std::string long_title(79, 'x');
  // The text is set one short of the limit, so the typed key has to supply the 79th character
  // through the normal input path.
  tabs_->textEditor()->SetStringValue(std::string(78, 'x'));
  platform::ui::KeyEvent key;
  key.text = "x";
  window_->DispatchKeyEvent(key);
  EXPECT_EQ(tabs_->textEditor()->StringValue(), long_title);
  const uint64_t beeps = platform::ui::BeepCount();
  // A refused key leaves the text alone and beeps. The count is compared with an earlier reading
  // because nothing resets it here.
  window_->DispatchKeyEvent(key);  // the 80th
  EXPECT_EQ(tabs_->textEditor()->StringValue(), long_title);
  EXPECT_GT(platform::ui::BeepCount(), beeps);
  tabs_->controlTextDidEndEditing();
  EXPECT_EQ(tabs_->textEditor(), nullptr);
  EXPECT_EQ(tabs_->GetActiveItem()->title(), long_title);
  EXPECT_EQ(owner.renamed.back(), "7:" + long_title);

  // A cleaned-away title keeps the old one; the delegate still hears of it.
  Click({20, 10}, 2);
  tabs_->textEditor()->SetStringValue(" \t\r\n");
  tabs_->controlTextDidEndEditing();
  EXPECT_EQ(tabs_->GetActiveItem()->title(), long_title);
  EXPECT_EQ(owner.renamed.size(), 2u);
  // Blanks before the text and tabs after it go.
  Click({20, 10}, 2);
  // The tab between the two words survives; just the ends are trimmed.
  tabs_->textEditor()->SetStringValue("  New\tname\t\t");
  tabs_->controlTextDidEndEditing();
  EXPECT_EQ(tabs_->GetActiveItem()->title(), "New\tname");
}

TEST_F(TabViewTest, EditingNeedsTheFlagAndAnEmptyTitleBecomesDefault) {
  tabs_->SetFrameSize({400, 24});
  tabs_->addTabItem_forTag_withCloseButton("Chat", 1, false);
  Click({20, 10}, 2);
  EXPECT_EQ(tabs_->textEditor(), nullptr);  // not editable
  EXPECT_EQ(tabs_->GetActiveItem()->frame().width(), 24 + 60);
  tabs_->addTabItem_forTag_withCloseButton("", 2, false);
  tabs_->SetAllowEditTabItem(true);  // added tabs are editable from here on
  tabs_->setActiveItemWithTag(2);
  // Tag 2 was added while the flag was still off, so editing is started by a direct call here and
  // not by a double click.
  tabs_->StartEditingInView(tabs_->GetActiveItem());
  ASSERT_NE(tabs_->textEditor(), nullptr);
  // The tab shows the default title, but the editor opens empty, so the default text does not have
  // to be deleted first.
  EXPECT_EQ(tabs_->textEditor()->StringValue(), "");
  EXPECT_EQ(tabs_->GetActiveItem()->title(), DEFAULT_TITLE);
}

TEST_F(TabViewTest, DraggingTheActiveTabTradesPlaces) {
  tabs_->SetFrameSize({400, 24});
  tabs_->SetAllowEditTabItem(true);
  Three();
  Click({60, 10});  // tab 1 active
  MouseEvent e;
  e.type = MouseEvent::Type::kDown;
  e.location = {60, 10};
  window_->DispatchMouseEvent(e);
  EXPECT_TRUE(tabs_->dragging());
  e.type = MouseEvent::Type::kDragged;
  // The pointer moves 65, taking the tab's left edge from 5 to 70 and its middle to 120, beyond
  // tab 2's left edge at 105. The two trade indexes during the drag, before the button is
  // released.
  e.location = {125, 10};  // its middle passes over tab 2
  window_->DispatchMouseEvent(e);
  EXPECT_EQ(tabs_->getIndexOfItem(tabs_->getItemWithTag(1)), 1);
  EXPECT_EQ(tabs_->getItemWithTag(1)->frame().x(), 70);  // under the pointer
  e.type = MouseEvent::Type::kUp;
  window_->DispatchMouseEvent(e);
  EXPECT_FALSE(tabs_->dragging());
  EXPECT_EQ(tabs_->getItemWithTag(1)->frame().x(), 105);  // snapped into its slot
  EXPECT_EQ(tabs_->getItemWithTag(2)->frame().x(), 5);
}

TEST_F(TabViewTest, WideTitlesAreShortenedWithTheirToolTip) {
  tabs_->SetFrameSize({400, 24});
  tabs_->insertTabItemAfter_forTag_withCloseButton_atIndex("A rather long meeting title", 1, true, 0);
  CUITabItem* t = tabs_->getItemWithTag(1);  // 100 wide: 80 points of title show
  // A twelfth character would need 72 points, more than the 68 left beside the dots.
  EXPECT_EQ(t->ShownTitle(), "A rather lo...");  // 11 characters are 66 < 68
  EXPECT_EQ(t->ToolTip(), "A rather long meeting title");
  tabs_->insertTabItemAfter_forTag_withCloseButton_atIndex("Short", 2, true, 0);
  EXPECT_EQ(tabs_->getItemWithTag(2)->ShownTitle(), "Short");
  EXPECT_EQ(tabs_->getItemWithTag(2)->ToolTip(), "");
  EXPECT_EQ(CUITabView::GetRectOfTitle(t), Rect(t->frame().x() + 20, 4, 70, 18));
}

}  // namespace
