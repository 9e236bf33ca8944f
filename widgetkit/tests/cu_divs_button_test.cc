/*
 * Checks a button built from tagged sub cells, each with its own images, titles and layout. Mouse,
 * key and setter calls change status bits on the button; UpdateDisplayIndex turns those bits and
 * the style into one image index, which a sub cell uses to choose what it draws. The tests set the
 * state, then read the bits and indexes back or look at the drawing operations recorded from the
 * window.
 */
#include "widgetkit/cu_divs_button.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/ui/window.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using widgetkit_testing::MakeImage;

class DivsButtonTest : public widgetkit_testing::FixedTextWindowTest {
 protected:
  CUDivsButton* AddButton() { return Add<CUDivsButton>(Rect(10, 10, 40, 20)); }
  // Titles are shared styled strings, so plain text is wrapped with default attributes.
  static CUDivsButtonSubCell::Title Text(const std::string& s) {
    auto t = std::make_shared<platform::ui::StyledText>();
    t->AppendUtf8(s, platform::ui::TextAttributes());
    return t;
  }
  void Key(platform::ui::KeyEvent::Key key, std::string text = {}) {
    platform::ui::KeyEvent e;
    e.key = key;
    e.text = std::move(text);
    window_->DispatchKeyEvent(e);
  }
  // A click needs both events at the same point: the press arms the button and the release over it
  // fires the action.
  void Click(platform::gfx::Point p) {
    Mouse(platform::ui::MouseEvent::Type::kDown, p);
    Mouse(platform::ui::MouseEvent::Type::kUp, p);
  }
};

TEST_F(DivsButtonTest, DisplayIndexTable) {
  // The index is a group plus an offset. Style 1 picks group 5 for alert, else 10 for on, else 0;
  // styles 0 and 2 stay in group 0 whatever those bits say. The offset is 4 disabled, 1 pressed, 3
  // hovered, 2 focused, 0 otherwise, and hover beats focus. Style 1 with alert, on and hovered
  // gives 5 + 3 = 8.
  struct Case {
    int style;
    bool alert, on, disabled, pressed, hovered, focused;
    int index;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0},  {0, 1, 1, 0, 0, 0, 0, 0},  {0, 0, 0, 0, 1, 1, 1, 1},  {0, 0, 0, 0, 0, 1, 1, 3},
      {0, 0, 0, 0, 0, 0, 1, 2},  {0, 0, 0, 1, 0, 1, 1, 4},  {1, 1, 0, 0, 0, 0, 0, 5},  {1, 1, 1, 0, 0, 1, 0, 8},
      {1, 0, 1, 0, 0, 0, 0, 10}, {1, 0, 1, 0, 0, 0, 1, 12}, {1, 0, 1, 1, 0, 0, 0, 14}, {1, 1, 1, 0, 1, 0, 1, 6},
      {2, 1, 1, 0, 0, 0, 0, 0},  {1, 0, 0, 1, 0, 1, 0, 4},
  };
  for (const Case& c : cases) {
    window_->MakeFirstResponder(nullptr);
    auto owned = std::make_unique<CUDivsButton>(Rect(10, 10, 40, 20));
    CUDivsButton* b = static_cast<CUDivsButton*>(window_->content_view().AddSubview(std::move(owned)));
    // The sub cell has no attributes; it is there so that the computed index can be read from it.
    b->addSubCellWithTag_attr(0, nullptr);
    b->setStyle(c.style);
    if (c.pressed) Mouse(platform::ui::MouseEvent::Type::kDown, {20, 20});
    if (c.alert) b->setStatusWithMask(CUDivsButton::kAlert);
    if (c.on) b->setStatusWithMask(CUDivsButton::kOn);
    // Hover is set or cleared outright, so the table decides it and not the mouse press above.
    if (c.hovered) b->setStatusWithMask(CUDivsButton::kHovered);
    else b->clearStatusWithMask(CUDivsButton::kHovered);
    if (c.focused) b->setStatusWithMask(CUDivsButton::kFocused);
    if (c.disabled) b->setEnabled(false);
    b->UpdateDisplayIndex();
    EXPECT_EQ(b->subCellWithTag(0)->curImageIndex(), c.index)
        << c.style << c.alert << c.on << c.disabled << c.pressed << c.hovered << c.focused;
    // The release lands off the button, which ends the press before the button leaves the window.
    if (c.pressed) Mouse(platform::ui::MouseEvent::Type::kUp, {180, 90});
    auto gone = b->RemoveFromSuperview();
  }
}

TEST_F(DivsButtonTest, SimpleButtonImagesAndFallbacks) {
  auto normal = MakeImage(4, 4, [](int, int) { return widgetkit_testing::kRed; });
  auto hover = MakeImage(4, 4, [](int, int) { return widgetkit_testing::kGreen; });
  auto pressed = MakeImage(4, 4, [](int, int) { return widgetkit_testing::kBlue; });
  auto owned = CUDivsButton::simpleButtonWithFrame_defaultImage_hoverImage_pressedImage(Rect(10, 10, 16, 16), normal,
                                                                                        hover, pressed);
  CUDivsButton* b = static_cast<CUDivsButton*>(window_->content_view().AddSubview(std::move(owned)));
  CUDivsButtonSubCell* cell = b->subCellWithTag(0);
  ASSERT_NE(cell, nullptr);
  // The stored order follows the index offsets, not the argument order: normal 0, pressed 1,
  // focused 2, hover 3. No focus image was given, so entry 2 is a null gap.
  EXPECT_EQ(*cell->images(), (std::vector<CUDivsButtonSubCell::Image>{normal, pressed, nullptr, hover}));
  EXPECT_EQ(cell->imageRect(), Rect(0, 0, 16, 16));
  // An empty entry (2) and an index past the end (4, 9) both fall back to entry 0.
  for (int index : {0, 2, 4, 9}) {
    cell->setCurImageIndex(index);
    EXPECT_EQ(cell->getCurrentDisplayImage(), normal) << index;
  }
  cell->setCurImageIndex(3);
  EXPECT_EQ(cell->getCurrentDisplayImage(), hover);
  // Disabled while hovered: still the default image.
  b->setStatusWithMask(CUDivsButton::kHovered);
  b->setEnabled(false);
  b->UpdateDisplayIndex();
  EXPECT_EQ(cell->curImageIndex(), 4);
  EXPECT_EQ(cell->getCurrentDisplayImage(), normal);
  // The bit records that setEnabled was called, and it is set here even though the call disabled
  // the button.
  EXPECT_TRUE(b->statusWithMask(CUDivsButton::kEnabledWasSet));
  EXPECT_EQ(Ops(RecordingContext::OpKind::kDrawImage).size(), 1u);
}

TEST_F(DivsButtonTest, ReusedTagReplacesAndDrawsLast) {
  CUDivsButton* b = AddButton();
  const CUDivsLayoutInfo layout{{kLayoutInfoTitleFrame, Rect(0, 0, 40, 20)}};
  // Tag 1 is added twice. The second cell replaces "A" and goes to the end of the list, so "C" is
  // drawn after "B" and would cover it where they overlap.
  for (auto [tag, title] : std::vector<std::pair<int, std::string>>{{1, "A"}, {2, "B"}, {1, "C"}}) {
    auto titles = std::make_shared<std::vector<CUDivsButtonSubCell::Title>>();
    titles->push_back(Text(title));
    CUDivsSubCellAttributes attr{{kSubCellAttr_LayoutInfo, layout}, {kSubCellAttr_Titles, titles}};
    b->addSubCellWithTag_attr(tag, &attr);
  }
  ASSERT_EQ(b->cell().subCells().size(), 2u);
  std::vector<std::string> drawn;
  for (const auto& op : Ops(RecordingContext::OpKind::kDrawText)) drawn.push_back(op.text);
  EXPECT_EQ(drawn, (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(b->subCellWithTag(1)->titleRect(), Rect(0, 0, 40, 20));
  EXPECT_EQ(b->subCellWithTag(1)->superCell(), &b->cell());
}

TEST_F(DivsButtonTest, RemoveTakesTheFirstMatch) {
  CUDivsButton* b = AddButton();
  EXPECT_FALSE(b->removeSubCellWithTag(0));
  CUDivsButtonSubCell* first = b->addSubCellWithTag_attr(1, nullptr);
  b->addSubCellWithTag_attr(2, nullptr);
  // setTag does not look for duplicates. Removal searches from the front and takes one cell, so
  // the retagged first cell goes and the later one stays.
  first->setTag(2);  // two cells with tag 2 now
  EXPECT_TRUE(b->removeSubCellWithTag(2));
  ASSERT_EQ(b->cell().subCells().size(), 1u);
  EXPECT_EQ(b->cell().subCells()[0]->tag(), 2);
  // The removed cell may be gone by now, so its address is compared and nothing is read through
  // it.
  EXPECT_NE(b->cell().subCells()[0].get(), first);
  EXPECT_FALSE(b->removeSubCellWithTag(7));
}

TEST_F(DivsButtonTest, ToggleClickEndsAlertAndFlipsOn) {
  CUDivsButton* b = AddButton();
  int actions = 0;
  b->action = [&](platform::ui::Control&) { ++actions; };
  b->setStyle(1);
  b->setAlert(true);
  // With style 1 the first click clears the alert and turns on from off to on; the second turns it
  // off again.
  Click({20, 20});
  EXPECT_FALSE(b->statusWithMask(CUDivsButton::kAlert));
  EXPECT_TRUE(b->statusWithMask(CUDivsButton::kOn));
  Click({20, 20});
  EXPECT_FALSE(b->statusWithMask(CUDivsButton::kOn));
  EXPECT_EQ(actions, 2);

  // This button keeps its default style, where a click leaves both bits as they were.
  CUDivsButton* m = Add<CUDivsButton>(Rect(100, 10, 40, 20));
  m->setAlert(true);
  m->setStatusWithMask(CUDivsButton::kOn);
  Click({110, 20});
  EXPECT_TRUE(m->statusWithMask(CUDivsButton::kAlert));
  EXPECT_TRUE(m->statusWithMask(CUDivsButton::kOn));
}

TEST_F(DivsButtonTest, ReturnPressesSpaceDoesNot) {
  CUDivsButton* b = AddButton();
  int actions = 0;
  b->action = [&](platform::ui::Control&) { ++actions; };
  ASSERT_TRUE(window_->MakeFirstResponder(b));
  EXPECT_TRUE(b->statusWithMask(CUDivsButton::kFocused));
  // The key goes to the window, which passes it to the first responder; without focus neither key
  // would reach the button.
  Key(platform::ui::KeyEvent::Key::kCharacter, " ");
  EXPECT_EQ(actions, 0);
  Key(platform::ui::KeyEvent::Key::kReturn);
  EXPECT_EQ(actions, 1);
  window_->MakeFirstResponder(nullptr);
  EXPECT_FALSE(b->statusWithMask(CUDivsButton::kFocused));
}

TEST_F(DivsButtonTest, MajorStatus) {
  CUDivsButton* b = AddButton();
  b->setMajorStatus(1);
  b->setMajorStatus(2);
  EXPECT_EQ(b->status() & 3, 3);
  // Zero is no full reset: kAlert is still set after it and kOn is off. The out-of-range 7 below
  // also leaves one of the two low bits set.
  b->setMajorStatus(0);
  EXPECT_TRUE(b->statusWithMask(CUDivsButton::kAlert));
  EXPECT_FALSE(b->statusWithMask(CUDivsButton::kOn));
  b->setMajorStatus(7);
  EXPECT_EQ(b->status() & 3, 1);
}

TEST_F(DivsButtonTest, HoverFromTheMouse) {
  CUDivsButton* b = AddButton();
  Mouse(platform::ui::MouseEvent::Type::kMoved, {20, 20});
  EXPECT_TRUE(b->isHovered());
  Mouse(platform::ui::MouseEvent::Type::kMoved, {150, 80});
  EXPECT_FALSE(b->isHovered());
}

TEST_F(DivsButtonTest, GapAtEntryZeroDrawsNothing) {
  CUDivsButton* b = AddButton();
  CUDivsButtonSubCell* cell = b->addSubCellWithTag_attr(0, nullptr);
  cell->setImageRect(Rect(0, 0, 40, 20));
  // Setting entry 2 of an empty list grows it to three. The current index is 0 and that entry is
  // null, so nothing is drawn: the fallback does not search on to entry 2.
  cell->setImage_atIndex(MakeImage(4, 4, [](int, int) { return widgetkit_testing::kRed; }), 2);
  ASSERT_EQ(cell->images()->size(), 3u);
  EXPECT_EQ((*cell->images())[0], nullptr);
  EXPECT_TRUE(Ops(RecordingContext::OpKind::kDrawImage).empty());
  cell->setImage(nullptr);  // ignored
  EXPECT_EQ(cell->images()->size(), 3u);
}

}  // namespace
