/*
 * Checks a pop-up button from two sides: what a mouse press does to its menu, selection and
 * action, and what it asks its cell to draw. The first test puts a handler in place of the menu's
 * pop-up step, so one dispatched press runs through to the choice with no user. The second gives
 * the button a cell that records calls instead of painting. In both, the window's content view
 * owns the button and the test keeps a raw pointer to it.
 */
#include "platform/ui/popup_button.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// Tells what the button asked of it.
class LoggingCell : public PopUpButtonCell {
 public:
  void DrawBezel(gfx::Context&, const gfx::Rect& frame, PopUpButton& view) override {
    log.push_back(std::string("bezel") + (view.IsHighlighted() ? " pressed" : ""));
    bezel_frame = frame;
  }
  gfx::Rect DrawTitle(gfx::Context&, const std::string& title, const gfx::Rect& frame, PopUpButton&) override {
    log.push_back("title " + title);
    title_frame = frame;
    return frame;
  }
  void MouseEntered(PopUpButton&) override { log.push_back("entered"); }
  std::vector<std::string> log;
  gfx::Rect bezel_frame, title_frame;
};

class PopUpButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { window_ = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {300, 200}); }
  // The pop-up handler is set on Menu itself, not on one menu, so it has to be cleared before
  // another test runs.
  void TearDown() override { Menu::ResetForTesting(); }
  std::unique_ptr<Window> window_;
};

TEST_F(PopUpButtonTest, APressPopsTheMenuUpPressedAndSelectsTheChoice) {
  auto* b = static_cast<PopUpButton*>(
      window_->content_view().AddSubview(std::make_unique<PopUpButton>(gfx::Rect(10, 10, 120, 24))));
  b->menu().AddItem("One");
  b->menu().AddSeparator();
  b->menu().AddItem("Three");
  b->SelectItemAtIndex(1);  // a separator: none
  EXPECT_EQ(b->IndexOfSelectedItem(), -1);
  b->SelectItemAtIndex(0);
  int placed = -1, actions = 0;
  bool pressed_while_up = false;
  b->action = [&](Control&) { ++actions; };
  // Runs inside the dispatch below, while the button is still highlighted. The returned index is
  // the choice: 2 is "Three", because the separator at 1 takes an index and is counted among the
  // 3.
  Menu::SetPopUpHandlerForTesting([&](const Menu& m, gfx::Point) {
    pressed_while_up = b->IsHighlighted();
    placed = int(m.count());
    return 2;
  });
  MouseEvent down;
  down.type = MouseEvent::Type::kDown;
  down.location = {20, 20};
  window_->DispatchMouseEvent(down);
  EXPECT_TRUE(pressed_while_up);
  EXPECT_FALSE(b->IsHighlighted());
  EXPECT_EQ(placed, 3);
  EXPECT_EQ(b->TitleOfSelectedItem(), "Three");
  EXPECT_EQ(actions, 1);
  Menu::SetPopUpHandlerForTesting([](const Menu&, gfx::Point) { return -1; });
  window_->DispatchMouseEvent(down);  // dismissed: nothing changes
  EXPECT_EQ(b->TitleOfSelectedItem(), "Three");
  EXPECT_EQ(actions, 1);
}

TEST_F(PopUpButtonTest, ItsCellDrawsTheFaceOverTheBoundsAndTheTitleInTheDrawingRectangle) {
  auto owned = std::make_unique<LoggingCell>();
  LoggingCell* cell = owned.get();
  auto* b = static_cast<PopUpButton*>(window_->content_view().AddSubview(
      std::make_unique<PopUpButton>(gfx::Rect(10, 10, 120, 24), std::move(owned))));
  b->menu().AddItem("One");
  b->SelectItemAtIndex(0);
  // With a picture 16 wide, the title starts at 25, which is 9 past the picture's width, and ends
  // at 100, 20 short of the button's right edge.
  b->menu().SetItemImage(0, ViewImage::WithSize({16, 10}));
  gfx::RecordingContext rec;
  b->Draw(rec, b->bounds());
  EXPECT_EQ(cell->log, (std::vector<std::string>{"bezel", "title One"}));
  EXPECT_EQ(cell->bezel_frame, gfx::Rect(0, 0, 120, 24));
  // The picture at the left of the drawing rectangle, the title after it.
  EXPECT_EQ(cell->title_frame, gfx::Rect(25, 0, 75, 24));
  cell->SetImagePosition(PopUpButtonCell::kImageOnly);
  cell->log.clear();
  b->Draw(rec, b->bounds());
  EXPECT_EQ(cell->log, (std::vector<std::string>{"bezel"}));
  b->MouseEntered({});
  EXPECT_EQ(cell->log.back(), "entered");
}

}  // namespace
}  // namespace platform::ui
