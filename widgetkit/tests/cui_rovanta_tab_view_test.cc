/*
 * Drives the tab strip through layout, overflow menu, renaming, closing, dragging and drawing,
 * mostly on exact numbers. Tabs share the strip's width up to 120 each; those that don't fit are
 * hidden and listed in the menu, and the active tab is kept among the shown ones. Expected frames
 * rest on the fixture's generated images and fixed text widths, so a change to either shifts many
 * of them. An Owner records what the strip reports and can refuse a close. Changes of order, size
 * or active tab all end in the same layout, which is why most tests check frames as well as state.
 */
#include "widgetkit/cui_rovanta_tab_view.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/beep.h"
#include "platform/ui/key_event.h"
#include "widgetkit/tests/widgetkit_test_util.h"
#include "widgetkit/tnd_meeting_additions.h"

namespace {

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::KeyEvent;
using platform::ui::Menu;
using platform::ui::MouseEvent;

// Stands in for the strip's owner. veto names the one tag whose close is refused, and -100 matches
// no tag used here. silent makes responds() deny one operation, so the strip has to go on without
// that callback.
struct Owner : CUIRovantaTabView::Delegate {
  void OnUITabActiveTabChanged(int tag) override { active.push_back(tag); }
  bool tabWillClose(int tag) override { return tag != veto; }
  void ResetTabItemName(int tag, const std::string& name) override {
    renamed.push_back(std::to_string(tag) + ":" + name);
  }
  bool responds(Op op) const override { return op != silent; }
  std::vector<int> active;
  std::vector<std::string> renamed;
  int veto = -100;
  Op silent = Op(-1);
};

// Text 6 points a character at 12 points (6.5 at 13); the overflow arrow
// 20 x 12, the close button 8 x 8.
class RovantaTabViewTest : public widgetkit_testing::FixedTextWindowTest {
 protected:
  // The images are written and the resource folder is set before the strip exists, so they are
  // there whenever it loads them. The 510-wide strip fits the 600-wide window.
  void SetUp() override {
    FixedTextWindowTest::SetUp();
    // A writable array, since mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/qvx-rtabs-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder_ = dir;
    ASSERT_TRUE(Filled(20, 12).WritePngFile(folder_ + "/polling_arrow_normal.png"));
    for (const char* n : {"tab_close_default_rovanta", "tab_close_hover_rovanta", "tab_close_pressed_rovanta",
                          "tab_inactive_close_rovanta"})
      ASSERT_TRUE(Filled(8, 8).WritePngFile(folder_ + "/" + n + ".png"));
    widgetkit::SetHostResourceFolder(folder_);
    window_->SetSize({600, 100});
    window_->SetActive(true);
    tabs_ = Add<CUIRovantaTabView>(Rect(0, 0, 510, 30));
    tabs_->setDelegate(&owner_);
  }
  // The trace sink is static and captures a test's local vector, so it must not survive the test.
  // Queued work runs before the image folder is removed.
  void TearDown() override {
    Menu::ResetForTesting();
    CUIRovantaTabView::SetTraceSinkForTesting(nullptr);
    FixedTextWindowTest::TearDown();
    platform::RunLoop::Current().RunUntilIdle();
    std::filesystem::remove_all(folder_);
  }
  static platform::gfx::Image Filled(int w, int h) {
    platform::gfx::Image img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.SetPixel(x, y, {0, 0, 0, 255});
    return img;
  }
  void AddTabs(int n) {
    for (int t = 1; t <= n; ++t) tabs_->addTabItem_forTag_withCloseButton("Tab " + std::to_string(t), t, true);
  }
  CUIRovantaTabItem* Tab(int tag) { return tabs_->getItemWithTag(tag); }
  // Lists hidden tabs too, in strip order, so a swap with a tab in the menu shows up here.
  std::vector<int> Order() {
    std::vector<int> out;
    for (auto* t : tabs_->getTabsArray()) out.push_back(t->tag());
    return out;
  }
  // Takes strip coordinates and sends a press and a release at the same point, so no drag comes of
  // it. A double click needs two calls, with counts 1 and 2.
  void Press(Point in_view, int clicks) {
    MouseEvent e;
    e.type = MouseEvent::Type::kDown;
    e.location = tabs_->ConvertToWindow(in_view);
    e.click_count = clicks;
    window_->DispatchMouseEvent(e);
    e.type = MouseEvent::Type::kUp;
    window_->DispatchMouseEvent(e);
  }
  // Draws the view straight into a recorder, so no window paint is needed to see the operations.
  std::vector<RecordingContext::Op> Record(platform::ui::View& v) {
    RecordingContext rec;
    v.Draw(rec, v.bounds());
    return rec.ops();
  }
  std::string folder_;
  CUIRovantaTabView* tabs_ = nullptr;
  Owner owner_;
};

TEST_F(RovantaTabViewTest, TabsShareTheWidthAndTheRestGoToTheMenu) {
  AddTabs(5);
  for (int t = 1; t <= 5; ++t) {
    // 10 points stay free at the right end: (510 - 10) / 5 = 100 each.
    EXPECT_EQ(Tab(t)->frame(), Rect((t - 1) * 100, 0, 100, 30)) << t;
    EXPECT_FALSE(Tab(t)->IsHidden());
  }
  EXPECT_FALSE(tabs_->overflowing());
  EXPECT_EQ(tabs_->overflowButton()->superview(), nullptr);

  tabs_->addTabItem_forTag_withCloseButton("Tab 6", 6, true);
  tabs_->SetFrameSize({410, 30});
  ASSERT_TRUE(tabs_->overflowing());
  // The button, its margin and the gap before it take 42 points, leaving 368 = 4 x 92. Five tabs
  // would get 73.6 each, so the fifth goes to the menu as well.
  for (int t = 1; t <= 4; ++t) EXPECT_EQ(Tab(t)->frame(), Rect((t - 1) * 92, 0, 92, 30)) << t;
  EXPECT_TRUE(Tab(5)->IsHidden());
  EXPECT_TRUE(Tab(6)->IsHidden());
  const Menu& menu = *tabs_->overflowMenuObject();
  ASSERT_EQ(menu.count(), 2u);
  EXPECT_EQ(menu.item(0).title, "Tab 5");
  EXPECT_EQ(menu.item(1).title, "Tab 6");
  EXPECT_EQ(tabs_->overflowButton()->superview(), tabs_);
  // The button ends 10 points before the edge, 410 - 10 - 20 = 380, and is centred in height, (30
  // - 12) / 2 = 9.
  EXPECT_EQ(tabs_->overflowButton()->frame(), Rect(380, 9, 20, 12));

  // Everything fits again: the button leaves the strip.
  tabs_->SetFrameSize({800, 30});
  EXPECT_FALSE(tabs_->overflowing());
  EXPECT_EQ(tabs_->overflowButton()->superview(), nullptr);
  // An equal share would be above 120, so the upper limit holds and the sixth tab starts at 5 x
  // 120 = 600.
  EXPECT_EQ(Tab(6)->frame(), Rect(600, 0, 120, 30));
}

TEST_F(RovantaTabViewTest, ChoosingAHiddenTabTradesPlacesWithTheLastShownOne) {
  AddTabs(6);
  tabs_->SetFrameSize({410, 30});
  tabs_->setActiveItemWithTag(2);
  Point popped{};
  // Answers in place of the user with the index of the chosen item. The menu holds "Tab 5" and
  // "Tab 6", so 1 is the second.
  Menu::SetPopUpHandlerForTesting([&](const Menu&, Point at) {
    popped = at;
    return 1;  // "Tab 6"
  });
  tabs_->overflowButton()->PerformClick();
  // An 80-wide menu ends at the button's right edge.
  EXPECT_EQ(popped, tabs_->overflowButton()->ConvertToWindow({20 - 80, 0}));
  // The two tabs swap places and nothing else moves: tab 6 takes the fourth slot, and tab 4 takes
  // the sixth, behind tab 5. The menu order below follows from that.
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 6, 5, 4}));
  EXPECT_EQ(tabs_->activeTabItem(), Tab(6));
  EXPECT_EQ(Tab(6)->frame(), Rect(276, 0, 92, 30));
  EXPECT_TRUE(Tab(4)->IsHidden());
  const Menu& menu = *tabs_->overflowMenuObject();
  ASSERT_EQ(menu.count(), 2u);
  EXPECT_EQ(menu.item(0).title, "Tab 5");
  EXPECT_EQ(menu.item(1).title, "Tab 4");
  EXPECT_EQ(owner_.active.back(), 6);
}

TEST_F(RovantaTabViewTest, ANarrowStripHidesItsOnlyTab) {
  // Even one tab is hidden when its share gets too small: 85 - 10 leaves 75 points. The strip does
  // not keep a last tab visible.
  tabs_->SetFrameSize({85, 30});
  AddTabs(1);
  EXPECT_TRUE(tabs_->overflowing());
  EXPECT_TRUE(Tab(1)->IsHidden());
  ASSERT_EQ(tabs_->overflowMenuObject()->count(), 1u);
  EXPECT_EQ(tabs_->overflowMenuObject()->item(0).title, "Tab 1");
  // Narrower than the button's room: nothing gets a negative width.
  tabs_->addTabItem_forTag_withCloseButton("Tab 2", 2, true);
  tabs_->SetFrameSize({30, 30});
  for (int t = 1; t <= 2; ++t) {
    EXPECT_TRUE(Tab(t)->IsHidden()) << t;
    // 30 points are fewer than the 42 that the button and its margins take, so an unchecked
    // subtraction would give a width below zero.
    EXPECT_GE(Tab(t)->frame().width(), 0) << t;
  }
  EXPECT_EQ(tabs_->overflowMenuObject()->count(), 2u);
}

TEST_F(RovantaTabViewTest, AnActiveTabPushedIntoTheMenuHandsOverToTheFirst) {
  AddTabs(5);  // the last one added is active
  ASSERT_EQ(tabs_->activeTabItem(), Tab(5));
  // Drops the reports from adding the tabs, so the list holds just what the resize causes.
  owner_.active.clear();
  tabs_->SetFrameSize({300, 30});  // room for three 86-wide tabs
  // 300 - 42 = 258 = 3 x 86, so the third tab starts at 172.
  EXPECT_EQ(Tab(3)->frame(), Rect(172, 0, 86, 30));
  EXPECT_TRUE(Tab(5)->IsHidden());
  EXPECT_EQ(tabs_->activeTabItem(), Tab(1));
  // One report for the hand-over, although the active tab changed through a resize and not a
  // click.
  EXPECT_EQ(owner_.active, std::vector<int>{1});
  // The hidden tab also has to give up its active look, or two tabs would count as active.
  EXPECT_EQ(Tab(5)->tabState(), 1u);
}

TEST_F(RovantaTabViewTest, ADoubleClickActivatesAnEditableTabAndOpensTheEditorOverIt) {
  std::vector<std::string> traces;
  CUIRovantaTabView::SetTraceSinkForTesting([&](const std::string& t) { traces.push_back(t); });
  AddTabs(3);  // 120 wide each
  tabs_->SetAllowEditTabItem(true);
  // x = 130 falls in tab 2, which spans 120 to 240. Tab 3 is active at this point, so the clicks
  // have to activate tab 2 too.
  Press({130, 15}, 1);
  Press({130, 15}, 2);
  EXPECT_EQ(tabs_->activeTabItem(), Tab(2));
  TndRovantaTabEditText* editor = tabs_->textEditor();
  ASSERT_NE(editor, nullptr);
  // The editor sits inside the tab, 15 points in at each side and 2 above and below: 120 + 15 =
  // 135, 120 - 30 = 90 and 30 - 4 = 26.
  EXPECT_EQ(editor->frame(), Rect(135, 2, 90, 26));
  EXPECT_EQ(editor->StringValue(), "Tab 2");
  EXPECT_EQ(editor->tag(), EDITFIELD_TAG);
  EXPECT_EQ(window_->first_responder(), editor);
  EXPECT_TRUE(Tab(2)->isEditing());
  // A single entry shows that the first click did not start an edit.
  EXPECT_EQ(traces, std::vector<std::string>{"StartEditingInView Tab 2"});

  // A tab that is not editable does not start.
  tabs_->controlTextDidEndEditing();
  // Tab 9 is added after SetAllowEditTabItem and stays uneditable. The lack of a close button is
  // not the reason: tab 4 in the next test has none either, but was there before the call and can
  // be edited.
  tabs_->addTabItem_forTag_withCloseButton("Plain", 9, false);
  tabs_->StartEditingInView(Tab(9));
  EXPECT_EQ(tabs_->textEditor(), nullptr);
}

TEST_F(RovantaTabViewTest, AnEmptyTitleBecomesTitleAndAnEmptyRenameKeepsIt) {
  tabs_->insertTabItemAfter_forTag_withCloseButton_atIndex("", 4, false, 0);
  tabs_->SetAllowEditTabItem(true);
  tabs_->StartEditingInView(Tab(4));
  ASSERT_NE(tabs_->textEditor(), nullptr);
  EXPECT_EQ(tabs_->textEditor()->StringValue(), "");
  EXPECT_EQ(Tab(4)->title(), "title");
  window_->DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kReturn));
  EXPECT_EQ(tabs_->textEditor(), nullptr);
  EXPECT_EQ(owner_.renamed, std::vector<std::string>{"4:title"});
}

TEST_F(RovantaTabViewTest, RenamesAreCleanedOfBlanksAndLineBreaks) {
  AddTabs(1);
  tabs_->SetAllowEditTabItem(true);
  struct Case {
    const char* text;
    bool by_change;  // pasted into the editor, else ended by Return
    const char* title;
  };
  // The two ways of ending clean differently at the right end. After Return "b \t" loses its tab
  // but keeps the blank; with a line break in the inserted text "z \t" loses both. A tab inside
  // the text stays. The order of the cases matters, since the last one expects the "z" left by the
  // one before.
  const Case cases[] = {
      {"  a\tb \t", false, "a\tb "},
      {"x\ny", true, "xy"},
      {"\r\n  z \t", true, "z"},
      {" \t \t", false, "z"},  // cleaned to nothing: the old title stays
  };
  for (const Case& c : cases) {
    owner_.renamed.clear();
    tabs_->StartEditingInView(Tab(1));
    ASSERT_NE(tabs_->textEditor(), nullptr) << c.text;
    // The editor opens with the current title. Emptying it makes the inserted text the whole new
    // name.
    tabs_->textEditor()->SetStringValue("");
    if (c.by_change) {
      // The line break in the inserted text ends the edit by itself, so no Return is sent; one
      // sent now would find no editor.
      tabs_->textEditor()->InsertText(c.text);
    } else {
      tabs_->textEditor()->InsertText(c.text);
      ASSERT_NE(tabs_->textEditor(), nullptr) << "no line break, still editing: " << c.text;
      window_->DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kReturn));
    }
    EXPECT_EQ(tabs_->textEditor(), nullptr) << c.text;
    EXPECT_EQ(Tab(1)->title(), c.title) << c.text;
    EXPECT_FALSE(Tab(1)->isEditing());
    // One report per edit, also where the old title stays.
    EXPECT_EQ(owner_.renamed, std::vector<std::string>{std::string("1:") + c.title}) << c.text;
  }
}

TEST_F(RovantaTabViewTest, TitlesStopAt79CharactersWithABeep) {
  AddTabs(1);
  tabs_->SetAllowEditTabItem(true);
  tabs_->StartEditingInView(Tab(1));
  tabs_->textEditor()->SetStringValue("");
  // The counter is shared by the process, so the test compares against its value at the start.
  const uint64_t beeps = platform::ui::BeepCount();
  for (int i = 0; i < 79; ++i) window_->DispatchKeyEvent(KeyEvent::Character("m"));
  EXPECT_EQ(platform::ui::BeepCount(), beeps);
  window_->DispatchKeyEvent(KeyEvent::Character("m"));
  // The 80th character is dropped with one beep, and the 79 before it stay as they are.
  EXPECT_EQ(platform::ui::BeepCount(), beeps + 1);
  EXPECT_EQ(tabs_->textEditor()->StringValue(), std::string(79, 'm'));
  // A click on the strip ends the rename from outside.
  Press({500, 15}, 1);
  // x = 500 lies past the single tab, which is at most 120 wide, so this was a click on the empty
  // part. It keeps the typed text as a finished rename does.
  EXPECT_EQ(tabs_->textEditor(), nullptr);
  EXPECT_EQ(Tab(1)->title(), std::string(79, 'm'));
}

TEST_F(RovantaTabViewTest, ClosingHandsTheActiveStateToANeighbour) {
  AddTabs(3);
  ASSERT_EQ(tabs_->activeTabItem(), Tab(3));
  // The active state goes to the tab before when there is one, and to the tab after only when the
  // first tab closes.
  tabs_->closeTabWithTag(3);  // the active last: the one before
  EXPECT_EQ(tabs_->activeTabItem(), Tab(2));
  tabs_->setActiveItemWithTag(1);
  tabs_->closeTab(Tab(1));  // the active first: the one after
  EXPECT_EQ(tabs_->activeTabItem(), Tab(2));
  // The remaining tab moves into the first slot without a separate layout call.
  EXPECT_EQ(Tab(2)->frame().x(), 0);

  tabs_->addTabItem_forTag_withCloseButton("Tab 5", 5, true);
  owner_.veto = 5;
  // A click on the close button asks the delegate first, whereas closeTab() below closes without
  // asking.
  Tab(5)->closeButton()->PerformClick();
  EXPECT_NE(Tab(5), nullptr);  // the delegate said no
  // With responds() denying the question, the close goes ahead even though veto still names tag 5.
  owner_.silent = CUIRovantaTabView::Delegate::Op::kTabWillClose;
  Tab(5)->closeButton()->PerformClick();  // not asked: closes
  EXPECT_EQ(Tab(5), nullptr);
  owner_.silent = CUIRovantaTabView::Delegate::Op(-1);

  owner_.veto = 2;
  tabs_->closeTab(Tab(2));  // cannot be vetoed
  EXPECT_EQ(tabs_->getTagCount(), 0);
  // Closing the last tab leaves no active tab, and getItemWithTag() can then find nothing to hand
  // over to.
  EXPECT_EQ(tabs_->activeTabItem(), nullptr);
  // Runs whatever the closes have queued before the strip is filled again.
  platform::RunLoop::Current().RunUntilIdle();
  tabs_->addTabItem_forTag_withCloseButton("Again", 7, false);
  // A tab added to an empty strip becomes active without a setActiveItemWithTag() call.
  EXPECT_EQ(tabs_->activeTabItem(), Tab(7));
}

TEST_F(RovantaTabViewTest, DragStepsStayInsideTheStripAndSwapOverAnotherTab) {
  AddTabs(3);  // 120 wide at 0, 120, 240
  tabs_->setActiveItemWithTag(1);
  tabs_->OffsetLocationByX_AndY(-5, 0);
  EXPECT_EQ(Tab(1)->frame().x(), 0);
  tabs_->setActiveItemWithTag(3);
  tabs_->OffsetLocationByX_AndY(141, 0);  // right edge 501 > 500
  // A step that goes too far is refused as a whole and not shortened: 240 + 141 + 120 = 501, and
  // the tab stays at 240 instead of stopping at 380.
  EXPECT_EQ(Tab(3)->frame().x(), 240);
  tabs_->OffsetLocationByX_AndY(140, 0);  // right edge 500: allowed
  EXPECT_EQ(Tab(3)->frame().x(), 380);

  tabs_->setActiveItemWithTag(1);
  tabs_->OffsetLocationByX_AndY(70, 7);  // centre at 130, over tab 2
  // The dragged tab's centre decides: 70 + 60 = 130 lies within tab 2, which starts at 120, so the
  // two trade places in the order.
  EXPECT_EQ(Order(), (std::vector<int>{2, 1, 3}));
  // The vertical part of the step, 7, is ignored. The tab keeps its dragged x after the swap, and
  // layoutButtons() then puts it into the second slot at 120.
  EXPECT_EQ(Tab(1)->frame().origin, (Point{70, 0}));
  tabs_->layoutButtons();
  EXPECT_EQ(Tab(1)->frame().x(), 120);
}

TEST_F(RovantaTabViewTest, ADragMustNotReachTheOverflowButton) {
  AddTabs(6);
  tabs_->SetFrameSize({410, 30});  // button at 380
  tabs_->SetAllowEditTabItem(true);
  tabs_->setActiveItemWithTag(4);  // at 276, 92 wide
  tabs_->OffsetLocationByX_AndY(13, 0);
  // With overflow the limit is the button's left edge, not the strip's end: 276 + 13 + 92 = 381 is
  // past 380, while a step of 12 ends exactly on it.
  EXPECT_EQ(Tab(4)->frame().x(), 276);
  tabs_->OffsetLocationByX_AndY(12, 0);
  EXPECT_EQ(Tab(4)->frame().x(), 288);

  // By the mouse: a press on the active tab starts the drag, a release
  // puts it back into its slot.
  MouseEvent e;
  // The press leaves the tab at 288, where the last step put it; the drag below counts from there.
  e.type = MouseEvent::Type::kDown;
  e.location = tabs_->ConvertToWindow({300, 15});
  window_->DispatchMouseEvent(e);
  EXPECT_TRUE(tabs_->dragging());
  e.type = MouseEvent::Type::kDragged;
  e.location = tabs_->ConvertToWindow({200, 15});
  window_->DispatchMouseEvent(e);
  // The pointer went from 300 to 200, so 288 - 100 = 188. The centre is at 188 + 46 = 234, inside
  // tab 3's slot from 184 to 276.
  EXPECT_EQ(Tab(4)->frame().x(), 188);  // its centre passed over tab 3
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 4, 3, 5, 6}));
  e.type = MouseEvent::Type::kUp;
  window_->DispatchMouseEvent(e);
  EXPECT_FALSE(tabs_->dragging());
  // The release snaps tab 4 to the third slot, 2 x 92 = 184, and tab 3 takes the fourth at 276.
  EXPECT_EQ(Tab(4)->frame().x(), 184);
  EXPECT_EQ(Tab(3)->frame().x(), 276);
}

TEST_F(RovantaTabViewTest, TabsShowTheirCloseButtonOnHoverUnlessDisabled) {
  AddTabs(2);  // tab 2 active
  MouseEvent e;
  CUIRovantaTabItem* inactive = Tab(1);
  ASSERT_NE(inactive->closeButton(), nullptr);
  // 6 points from the right edge and 6 from the far edge in height, for an 8 x 8 image: x = 106, y
  // = 16.
  EXPECT_EQ(inactive->closeButton()->frame(), Rect(120 - 6 - 8, 30 - 6 - 8, 8, 8));
  EXPECT_TRUE(inactive->closeButton()->IsHidden());
  // Called directly with an empty event, so the result does not depend on where the window thinks
  // the pointer is.
  inactive->MouseEntered(e);
  EXPECT_FALSE(inactive->closeButton()->IsHidden());
  // Keeps just the text operations, whose colour tells which of the three title states was drawn.
  auto texts = [&](CUIRovantaTabItem* t) {
    std::vector<RecordingContext::Op> out;
    for (auto& op : Record(*t))
      if (op.kind == RecordingContext::OpKind::kDrawText) out.push_back(op);
    return out;
  };
  auto hovered = texts(inactive);
  ASSERT_EQ(hovered.size(), 1u);
  EXPECT_EQ(hovered[0].color, CUIRovantaTabItem::hoverTitleColorForTabItem());
  EXPECT_TRUE(inactive->closeButton()->isInactive());
  EXPECT_EQ(inactive->closeButton()->normal_image()->size().width, 8);
  inactive->MouseExited(e);
  EXPECT_TRUE(inactive->closeButton()->IsHidden());
  EXPECT_EQ(texts(inactive)[0].color, CUIRovantaTabItem::inactivTtitleColorForTabItem());

  CUIRovantaTabItem* active = Tab(2);
  active->MouseEntered(e);
  // Being active outranks hovering: the title keeps the active colour under the pointer.
  EXPECT_EQ(texts(active)[0].color, CUIRovantaTabItem::activeTitleColorForTabItem());
  EXPECT_FALSE(active->closeButton()->isInactive());

  tabs_->DisableClose(1);
  inactive->MouseEntered(e);
  // The pointer is over the tab again, so the button stays hidden because of DisableClose() and
  // not for want of a hover.
  EXPECT_TRUE(inactive->closeButton()->IsHidden());
  tabs_->EnableClose(1);
  // The test enters the tab again after EnableClose() and expects the button to show from then on.
  inactive->MouseEntered(e);
  EXPECT_FALSE(inactive->closeButton()->IsHidden());
  tabs_->setTabCloseButtonToolTip_forTag("Close", 1);
  EXPECT_EQ(inactive->closeButton()->toolTip(), "Close");
  EXPECT_EQ(active->closeButton()->toolTip(), "");
}

TEST_F(RovantaTabViewTest, TabsDrawABackgroundALineUnderTheActiveOneAndCutLongTitles) {
  tabs_->addTabItem_forTag_withCloseButton(std::string(30, 'w'), 1, false);
  tabs_->addTabItem_forTag_withCloseButton("Hi", 2, false);
  // Tab 2 was added last and would be the active one, but the line is expected under tab 1.
  tabs_->setActiveItemWithTag(1);
  // 120 wide: 90 points for 13-point text, 6.5 a character.
  auto ops = Record(*Tab(1));
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, RecordingContext::OpKind::kSetFillColor);
  EXPECT_EQ(ops[0].color, TndMeetingAdditions::colorWithRGB_alpha(0xFAFAFA, 1));
  EXPECT_EQ(ops[1].kind, RecordingContext::OpKind::kFillRect);
  // One point of the height is left out of the background, on the side where the line runs at y =
  // 0.
  EXPECT_EQ(ops[1].rect, Rect(0, 1, 120, 29));
  // The checks in the loop run only for operations that occur. These flags make the test fail if
  // the line or the title is not drawn at all.
  bool line = false, text = false;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].kind == RecordingContext::OpKind::kSetLineWidth) {
      EXPECT_EQ(ops[i].line_width, 3.0);
    }
    if (ops[i].kind == RecordingContext::OpKind::kStrokePath) {
      line = true;
      EXPECT_EQ(ops[i].color, TndMeetingAdditions::colorWithRGB_alpha(0x049FD9, 1));
    }
    if (ops[i].kind == RecordingContext::OpKind::kMoveTo) {
      EXPECT_EQ(ops[i].points.at(0), (Point{0, 0}));
    }
    if (ops[i].kind == RecordingContext::OpKind::kLineTo) {
      EXPECT_EQ(ops[i].points.at(0), (Point{120, 0}));
    }
    if (ops[i].kind == RecordingContext::OpKind::kDrawText) {
      text = true;
      // One more character would make 14 x 6.5 = 91 and pass the 90 points; the cut mark counts
      // towards the width.
      EXPECT_EQ(ops[i].text, std::string(12, 'w') + "\xE2\x80\xA6");  // 13 x 6.5 = 84.5 <= 90
    }
  }
  EXPECT_TRUE(line);
  EXPECT_TRUE(text);
  for (auto& op : Record(*Tab(2))) EXPECT_NE(op.kind, RecordingContext::OpKind::kStrokePath);
  // While edited, the title is not drawn.
  Tab(1)->setIsEditing(true);
  for (auto& op : Record(*Tab(1))) EXPECT_NE(op.kind, RecordingContext::OpKind::kDrawText);
}

TEST_F(RovantaTabViewTest, TheEditorDrawsItsBoxOnlyWhileEditedInTheKeyWindow) {
  // A field of its own, outside the strip, so focus and window state can be set without a rename
  // running.
  auto* field = Add<TndRovantaTabEditText>(Rect(10, 50, 100, 24));
  auto count_strokes = [&] {
    int n = 0;
    for (auto& op : Record(*field)) n += op.kind == RecordingContext::OpKind::kStrokeRect;
    return n;
  };
  EXPECT_EQ(count_strokes(), 0);
  ASSERT_TRUE(window_->MakeFirstResponder(field));
  EXPECT_EQ(count_strokes(), 1);
  // The field is not taken out of focus here; the window going inactive is enough to remove the
  // box.
  window_->SetActive(false);
  EXPECT_EQ(count_strokes(), 0);
  EXPECT_EQ(field->borderColor(), TndMeetingAdditions::colorWithRGB_alpha(0x00AFF5, 1));
  EXPECT_EQ(field->cell().selectAreaColor(), TndMeetingAdditions::colorWithRGB_alpha(0x00AFF5, 1));

  const TQTextFieldCell cell;
  struct Case {
    Rect bounds;
    double line;
    Rect text;
  };
  // Above 24 points of width the text is inset by 6 at each side: 25 - 12 = 13 and 80 - 12 = 68. A
  // line lower than the bounds is centred, (20 - 14) / 2 = 3. A taller line, or a line height of
  // 0, gets the full height from y = 0.
  const Case cases[] = {
      {Rect(0, 0, 24, 20), 14, Rect(0, 3, 24, 14)},    // no insets at 24 wide
      {Rect(0, 0, 25, 20), 14, Rect(6, 3, 13, 14)},
      {Rect(0, 0, 80, 10), 14, Rect(6, 0, 68, 10)},    // taller text: not centred
      {Rect(0, 0, 80, 20), 0, Rect(6, 0, 68, 20)},
  };
  for (const Case& c : cases) EXPECT_EQ(cell.drawingRectForBounds(c.bounds, c.line), c.text) << c.bounds.width();
}

}  // namespace
