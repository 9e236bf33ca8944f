/*
 * Checks the custom menu rows: their state, width, drawing and highlighting. An item makes its row
 * view; the row is placed in a test window so that it can take the focus, and its look is read by
 * recording what it draws. Keys, direct calls and the menu item's action all lead to the item's
 * one callback. Highlighting works together with the custom menu, which keeps a list of lit rows,
 * whereas a platform menu has no such list.
 */
#include "widgetkit/tnd_rovanta_menu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/ui/key_event.h"
#include "widgetkit/tests/widgetkit_test_util.h"
#include "widgetkit/tnd_meeting_additions.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::KeyEvent;
using TndMeetingAdditions::colorWithRGB_alpha;

// Text 6.5 points a character at 13 points.
class RovantaMenuTest : public widgetkit_testing::FixedTextWindowTest {
 protected:
  // The row's view shown in the test window, where it can take the focus.
  TndMenuRrovantaItemView* Show(TndRovantaMenuItem& item, double y) {
    TndMenuRrovantaItemView* v = item.itemView();
    window_->content_view().AddSubview(v);
    v->SetFrameOrigin({0, y});
    return v;
  }
  // Calls Draw directly, so a row's current look is read without waiting for the window to
  // repaint.
  static std::vector<RecordingContext::Op> Record(platform::ui::View& v) {
    RecordingContext rec;
    v.Draw(rec, v.bounds());
    return rec.ops();
  }
};

// Adds nothing: its type alone changes how the row decides whether it is enabled.
struct Sub : TndRovantaMenuItem {
  using TndRovantaMenuItem::TndRovantaMenuItem;
};

TEST_F(RovantaMenuTest, ARowIsGreyAndDeafUntilItsItemIsEnabled) {
  TndRovantaMenu menu;
  TndRovantaMenuItem item("Join");
  item.addToMenu(menu);
  int chosen = 0;
  item.action = [&](TndRovantaMenuItem&) { ++chosen; };
  TndMenuRrovantaItemView* row = Show(item, 0);
  EXPECT_EQ(row->frame(), Rect(0, 0, 124, 30));
  // Reads the colour of the first text drawn; clear means that no text was drawn.
  auto text_colour = [&] {
    for (auto& op : Record(*row))
      if (op.kind == RecordingContext::OpKind::kDrawText) return op.color;
    return platform::gfx::Color::Clear();
  };
  EXPECT_EQ(text_colour(), colorWithRGB_alpha(0x666666, 1));
  row->highlight(true);
  EXPECT_EQ(row->backgroundColor(), platform::gfx::Color::White());
  row->sendAction();
  // A disabled row still reports the key as handled, but the callback does not run.
  EXPECT_TRUE(row->KeyDown(KeyEvent::Special(KeyEvent::Key::kReturn)));
  EXPECT_TRUE(row->KeyDown(KeyEvent::Character(" ")));
  EXPECT_EQ(chosen, 0);

  item.setItemEnabled(true);
  row->highlight(true);
  EXPECT_EQ(text_colour(), platform::gfx::Color::White());
  EXPECT_EQ(row->backgroundColor(), colorWithRGB_alpha(0x00AFF5, 1));
  const KeyEvent keys[] = {KeyEvent::Special(KeyEvent::Key::kReturn), KeyEvent::Character(" ")};
  for (const KeyEvent& k : keys) EXPECT_TRUE(row->KeyDown(k));
  // Other keys are left for someone else to handle, and do not count as a choice.
  EXPECT_FALSE(row->KeyDown(KeyEvent::Character("a")));
  EXPECT_EQ(chosen, 2);
  EXPECT_FALSE(row->isHighlighted());  // choosing turns it off
  EXPECT_EQ(text_colour(), colorWithRGB_alpha(0x3F3F3F, 1));
  // Through the menu, as a click chooses it.
  menu.item(0).action();
  // The third choice, after one for each of the two keys above.
  EXPECT_EQ(chosen, 3);
  EXPECT_EQ(menu.item(0).view, row);
  EXPECT_EQ(menu.item(0).tool_tip, "Join");

  // A subclass goes by the menu item's own state instead.
  Sub other("Other");
  // Enabled from the start, with no call to setItemEnabled, unlike the row above.
  EXPECT_TRUE(other.itemView()->rowEnabled());
  other.setEnabled(false);
  EXPECT_FALSE(other.itemView()->rowEnabled());
}

TEST_F(RovantaMenuTest, RowsAreBetween124And350WideAndCutLongTitles) {
  struct Case {
    std::string title;
    double width;
  };
  const Case cases[] = {{"ab", 124}, {std::string(20, 'x'), 130}, {std::string(21, 'x'), 137},
                        {std::string(60, 'x'), 350}};
  for (const Case& c : cases) {
    TndRovantaMenuItem item(c.title);
    // The width is the text's, rounded up and held within 124 to 350: 20 characters give 130, 21
    // give 136.5 and so 137, 60 would need 390 and stop at 350.
    EXPECT_EQ(item.itemView()->frame().width(), c.width) << c.title;
  }
  TndRovantaMenuItem item("ab");
  item.setTitle(std::string(60, 'y'));
  // The row already existed when the title changed, so it has to be resized in place.
  EXPECT_EQ(item.itemView()->frame().size, (platform::gfx::Size{350, 30}));
  for (auto& op : Record(*item.itemView()))
    if (op.kind == RecordingContext::OpKind::kDrawText) {
      // 310 points of text: 46 characters and the ellipsis.
      EXPECT_EQ(op.text, std::string(46, 'y') + "\xE2\x80\xA6");
      EXPECT_EQ(op.points.at(0).x, 20);
    }
}

TEST_F(RovantaMenuTest, OneRowAtATimeIsHighlightedInTheFlatMenuButNotElsewhere) {
  TndRovantaMenu flat;
  TndRovantaMenuItem a("A"), b("B");
  a.addToMenu(flat);
  b.addToMenu(flat);
  TndMenuRrovantaItemView* ra = Show(a, 0);
  TndMenuRrovantaItemView* rb = Show(b, 30);
  platform::ui::MouseEvent e;
  ra->MouseEntered(e);  // takes the focus, which highlights it
  EXPECT_EQ(window_->first_responder(), ra);
  EXPECT_TRUE(ra->isHighlighted());
  // Lighting one row puts out the other through the menu's list, even though the first still had
  // the focus.
  rb->highlight(true);
  EXPECT_FALSE(ra->isHighlighted());
  EXPECT_TRUE(rb->isHighlighted());
  EXPECT_EQ(flat.highligtItems(), std::vector<TndMenuRrovantaItemView*>{rb});
  flat.removeAllItems();
  EXPECT_TRUE(flat.highligtItems().empty());
  // The row no longer appears in the menu's list, and leaving it must still turn its highlight
  // off.
  rb->MouseExited(e);
  EXPECT_FALSE(rb->isHighlighted());

  platform::ui::Menu plain;
  TndRovantaMenuItem c("C"), d("D");
  c.addToMenu(plain);
  d.addToMenu(plain);
  // These rows have no shared list, so neither puts the other out.
  c.itemView()->highlight(true);
  d.itemView()->highlight(true);
  EXPECT_TRUE(c.itemView()->isHighlighted());
  EXPECT_TRUE(d.itemView()->isHighlighted());
}

}  // namespace
