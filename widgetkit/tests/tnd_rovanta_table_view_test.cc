/*
 * Drives a table view, its cells and its scroll view with direct calls and synthetic mouse moves,
 * then checks hover state, recorded drawing ops and frames. The fixture puts one table in an
 * offscreen window; Move feeds it a point in table coordinates, and RowFills draws it and reads
 * back one row's background. Hover carries over from one move to the next, so the order of steps
 * within a test matters. The scroll view tests own their tables and detach them before they go.
 */
#include "widgetkit/tnd_rovanta_table_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "widgetkit/tests/widgetkit_test_util.h"
#include "widgetkit/tnd_rovanta_scroller.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::TableView;

constexpr Color kHover{0, 1, 0, 1};
constexpr Color kSelect{0, 0, 1, 1};

// Two columns of 100, five rows of 20 under a 20-point header.
class RovantaTableTest : public widgetkit_testing::FixedTextWindowTest {
 protected:
  // The base SetUp creates window_, which Add needs, so it runs first. Row 0 ends up at y 20 to
  // 40, row 1 at y 40 to 60, and column 1 starts at x 100.
  void SetUp() override {
    FixedTextWindowTest::SetUp();
    window_->SetSize({300, 200});
    table_ = Add<TndRovantaTableView>(Rect(0, 0, 200, 150));
    table_->SetRowHeight(20);
    table_->AddColumn({.property = 1, .title = "Name", .width = 100});
    table_->AddColumn({.property = 2, .title = "Size", .width = 100});
    const TableView::ItemId items[] = {11, 12, 13, 14, 15};
    table_->AddItems(items);
    table_->setHoverRowColor(kHover);
    table_->setSelectRowColor(kSelect);
  }
  void Move(Point in_table) {
    platform::ui::MouseEvent e;
    e.type = platform::ui::MouseEvent::Type::kMoved;
    e.location = table_->ConvertToWindow(in_table);
    table_->MouseMoved(e);
  }
  // Keeps, in drawing order, the colours of fills whose rectangle equals the row's exactly. An
  // empty result means the row got no background of its own.
  std::vector<Color> RowFills(size_t row) {
    RecordingContext rec;
    table_->Draw(rec, table_->bounds());
    std::vector<Color> out;
    for (auto& op : rec.ops()) {
      if (op.kind == RecordingContext::OpKind::kFillRect && op.rect == table_->RowRect(row)) out.push_back(op.color);
    }
    return out;
  }
  TndRovantaTableView* table_ = nullptr;
};

TEST_F(RovantaTableTest, OnlyARowChangeRedisplaysTheHoveredTable) {
  struct Step {
    Point at;
    int row, column;
    bool redisplays;
  };
  // The steps build on each other: the third changes the column but stays on row 0 and asks for no
  // redraw, while the last keeps column 1 but loses the row and does.
  const Step steps[] = {
      {{10, 30}, 0, 0, true},     // onto row 0
      {{40, 35}, 0, 0, false},    // within the cell
      {{150, 35}, 0, 1, false},   // another column: stored only
      {{150, 55}, 1, 1, true},    // another row
      {{150, 5}, -1, 1, true},    // over the header: no row
  };
  for (const Step& s : steps) {
    // Flush pending drawing first, so that a dirty window after the move can come from that move
    // alone.
    window_->DisplayIfNeeded();
    ASSERT_FALSE(window_->NeedsDisplay());
    Move(s.at);
    EXPECT_EQ(table_->tableHoverRow(), s.row) << s.at.x << "," << s.at.y;
    EXPECT_EQ(table_->tableHoverColumn(), s.column) << s.at.x << "," << s.at.y;
    EXPECT_EQ(window_->NeedsDisplay(), s.redisplays) << s.at.x << "," << s.at.y;
  }
  window_->DisplayIfNeeded();
  // The last step left row -1 and column 1, so here the exit changes just the column and still has
  // to mark the window dirty.
  table_->MouseExited({});
  EXPECT_EQ(table_->tableHoverRow(), -1);
  EXPECT_EQ(table_->tableHoverColumn(), -1);
  EXPECT_TRUE(window_->NeedsDisplay());
}

TEST_F(RovantaTableTest, TheSelectedRowShowsTheSelectColourEvenWhenHovered) {
  ASSERT_TRUE(table_->Select(12));  // row 1
  table_->setHoverRow_column(1, 0);
  EXPECT_EQ(RowFills(1), std::vector<Color>{kSelect});
  table_->setHoverRow_column(2, 0);
  EXPECT_EQ(RowFills(2), std::vector<Color>{kHover});
  EXPECT_EQ(RowFills(1), std::vector<Color>{kSelect});
  // Without a select colour: the plain selection look.
  table_->setSelectRowColor(std::nullopt);
  EXPECT_EQ(RowFills(1), std::vector<Color>{TableView::kSelectionFill});
  // Without a hover colour the hovered row is not filled.
  table_->setHoverRowColor(std::nullopt);
  EXPECT_TRUE(RowFills(2).empty());
}

TEST_F(RovantaTableTest, DataCellsDrawStringsInsetAndNumbersNotAtAll) {
  const TndTableColumCell cell;
  struct Case {
    TndCellValue value;
    const char* text;  // null: nothing drawn
  };
  const Case cases[] = {{std::string("Alpha"), "Alpha"}, {2.5, nullptr}, {std::monostate{}, nullptr}};
  const Rect R(100, 40, 100, 20);
  for (const Case& c : cases) {
    RecordingContext rec;
    cell.drawWithFrame(rec, R, *table_, c.value);
    std::vector<std::string> texts;
    Rect clip;
    for (auto& op : rec.ops()) {
      if (op.kind == RecordingContext::OpKind::kDrawText) texts.push_back(op.text);
      if (op.kind == RecordingContext::OpKind::kClipToRect) clip = op.rect;
    }
    if (!c.text) {
      // Not even a clip may be recorded. The continue also keeps the null text from reaching
      // std::string below, which can't be built from a null pointer.
      EXPECT_TRUE(rec.ops().empty());
      continue;
    }
    EXPECT_EQ(texts, std::vector<std::string>{c.text});
    // A frame from x 100 to 200 gives a clip from 104 to 194: 4 points in on the left, 6 on the
    // right.
    EXPECT_EQ(clip, Rect(104, 40, 90, 20));
  }
}

TEST_F(RovantaTableTest, HeaderCellsCentreTheTitleAndStopTheSeparatorShortOfTheBottom) {
  TndTableHeaderCell cell;
  cell.setFont(platform::gfx::Font{.size = 12});
  const Rect R(0, 0, 100, 20);
  // Two points come off the left, top and bottom, none off the right: 100 - 2 = 98 wide, 20 - 4 =
  // 16 high.
  EXPECT_EQ(cell.titleRectForFrame(R), Rect(2, 2, 98, 16));
  EXPECT_EQ(cell.titleRectForFrame(Rect(100, 0, 100, 20)), Rect(102, 2, 98, 16));
  const Color line{1, 0, 0, 1}, ground{0.5, 0.5, 0.5, 1};
  cell.setLineColor(line);
  cell.setBackgroundColor(ground);
  cell.setStringValue("Name");
  RecordingContext rec;
  cell.drawInteriorWithFrame(rec, R, *table_);
  std::vector<std::pair<Rect, Color>> fills;
  for (auto& op : rec.ops())
    if (op.kind == RecordingContext::OpKind::kFillRect) fills.emplace_back(op.rect, op.color);
  // Order matters, since later fills cover earlier ones. The line colour floods the frame, the
  // ground covers x 0 to 99 and leaves a one-point strip, and the last fill hides that strip from
  // y 16 down. The separator thus runs from y 0 to 16.
  const std::vector<std::pair<Rect, Color>> want = {
      {R, line}, {Rect(0, 0, 99, 20), ground}, {Rect(0, 16, 100, 4), ground}};
  EXPECT_EQ(fills, want);

  // The arrow only for the column under the mouse whose title names it,
  // pointing the sort's way.
  cell.setStringValue("1");
  table_->SetSortProperty(1);
  table_->SetSortOrder(TableView::SortOrder::kDecreasing);
  EXPECT_EQ(cell.sortIndicatorForFrame(R, *table_).priority, 1);  // mouse nowhere: no arrow
  // y 10 lies in the header, where the table has no hover row but still tracks the column.
  Move({50, 10});
  auto s = cell.sortIndicatorForFrame(R, *table_);
  EXPECT_TRUE(s.drawn);
  EXPECT_EQ(s.priority, 0);
  EXPECT_FALSE(s.ascending);
  Move({150, 10});  // over column 2, whose identifier is not "1"
  EXPECT_FALSE(cell.sortIndicatorForFrame(R, *table_).drawn);
}

TEST_F(RovantaTableTest, TheScrollViewLaysItsScrollersOverTheContent) {
  auto* scroll = Add<TndRovantaTableScrollView>(Rect(0, 0, 300, 200));
  auto table = std::make_unique<TndRovantaTableView>(Rect(0, 0, 300, 400));
  scroll->SetDocumentView(table.get());
  scroll->setupSelf();
  ASSERT_EQ(scroll->tableView(), table.get());
  EXPECT_EQ(table->row_height(), 20);
  EXPECT_EQ(table->header_height(), 20);
  EXPECT_EQ(table->intercell_spacing(), (platform::gfx::Size{6, 6}));
  scroll->SetFrameSize({300, 200});
  // The vertical scroller sits at 300 - 15 = 285 and starts under the 20-point header, which
  // leaves 200 - 20 = 180. The horizontal one takes the full width at 200 - 15 = 185. The clip
  // view gives up no room to them.
  EXPECT_EQ(scroll->rovantaVerticalScroller()->frame(), Rect(285, 20, 15, 180));
  EXPECT_EQ(scroll->rovantaHorizontalScroller()->frame(), Rect(0, 185, 300, 15));
  EXPECT_EQ(scroll->clip_view().frame(), Rect(0, 0, 300, 200));
  const auto& subs = scroll->subviews();
  ASSERT_GE(subs.size(), 3u);
  EXPECT_NE(dynamic_cast<TndRovantaScroller*>(subs[subs.size() - 1]), nullptr);
  EXPECT_NE(dynamic_cast<TndRovantaScroller*>(subs[subs.size() - 2]), nullptr);

  // A selection change clears the hover at once.
  table->AddColumn({.property = 1, .title = "Name", .width = 100});
  const TableView::ItemId items[] = {1, 2, 3};
  table->AddItems(items);
  scroll->becomeTableDelegate();
  table->setHoverRow_column(2, 0);
  // Item 1 is row 0, not the hovered row 2, so the hover goes even when another row is selected.
  table->Select(1);
  EXPECT_EQ(table->tableHoverRow(), -1);
  EXPECT_EQ(table->tableHoverColumn(), -1);

  // After drawHeader the titles are empty: colours and separators only.
  scroll->tableHeaderLineColor = Color{1, 0, 0, 1};
  scroll->drawHeader();
  ASSERT_NE(table->headerCell(0), nullptr);
  EXPECT_EQ(table->headerCell(0)->stringValue(), "");
  EXPECT_EQ(table->headerCell(0)->lineColor(), scroll->tableHeaderLineColor);
  ASSERT_NE(table->dataCell(0), nullptr);
  EXPECT_TRUE(table->dataCell(0)->isSelectable());
  // The table dies at the end of this body, while the window keeps the scroll view until TearDown,
  // so the pointer is taken out first.
  scroll->SetDocumentView(nullptr);
}

TEST_F(RovantaTableTest, ASubclassDocumentViewIsNotTaken) {
  struct Sub : TndRovantaTableView {
    using TndRovantaTableView::TndRovantaTableView;
  };
  auto* scroll = Add<TndRovantaTableScrollView>(Rect(0, 0, 300, 200));
  Sub sub(Rect(0, 0, 300, 400));
  scroll->SetDocumentView(&sub);
  scroll->setupSelf();
  // setupSelf passes over a subclass; setTableView below takes the same object.
  EXPECT_EQ(scroll->tableView(), nullptr);
  scroll->setTableView(&sub);
  EXPECT_EQ(scroll->tableView(), &sub);
  scroll->SetDocumentView(nullptr);
}

TEST(ScrollerOrderTest, ScrollersComeAfterEveryOtherView) {
  TndRovantaScroller s;
  // Here a subclass does count as a scroller, unlike the exact match made for the table view.
  struct Sub : TndRovantaScroller {};
  Sub sub;
  platform::ui::View v;
  EXPECT_EQ(scrollerAboveSiblingViewsComparator(&s, &v, nullptr), 1);
  EXPECT_EQ(scrollerAboveSiblingViewsComparator(&sub, &v, nullptr), 1);
  EXPECT_EQ(scrollerAboveSiblingViewsComparator(&v, &s, nullptr), -1);
  EXPECT_EQ(scrollerAboveSiblingViewsComparator(&v, &v, nullptr), 0);
}

}  // namespace
