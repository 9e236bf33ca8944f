#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>
#include <memory>
#include <string>
#include <strings.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

constexpr uint32_t kName = 1, kTime = 2;

class TableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::TextMeasurer::SetCurrent(&measurer_);
    window_ = Window::Create({300, 200});
    table_ = new TableView(gfx::Rect(0, 0, 300, 200));
    window_->content_view().AddSubview(std::unique_ptr<View>(table_));
    table_->AddColumn({kName, "Name", 30, 200, 100, true});
    table_->AddColumn({kTime, "Time", 30, 400, 150, true});
    table_->SetCellText([this](TableView::ItemId id, uint32_t p) {
      return p == kName ? names_[id] : "t" + std::to_string(id);
    });
    table_->SetLess([this](TableView::ItemId a, TableView::ItemId b, uint32_t p) {
      if (p == kName) return strcasecmp(names_[a].c_str(), names_[b].c_str()) < 0;
      return a < b;
    });
    table_->SetSortProperty(kName);
  }
  void TearDown() override { gfx::TextMeasurer::SetCurrent(nullptr); }

  void Add(TableView::ItemId id, const std::string& name) {
    names_[id] = name;
    TableView::ItemId ids[] = {id};
    ASSERT_TRUE(table_->AddItems(ids));
  }
  std::vector<std::string> Order() {
    std::vector<std::string> out;
    for (size_t r = 0; r < table_->ItemCount(); ++r) out.push_back(names_[table_->ItemAtRow(r)]);
    return out;
  }
  void ClickAt(gfx::Point p) {
    MouseEvent e;
    e.type = MouseEvent::Type::kDown;
    e.location = p;
    window_->DispatchMouseEvent(e);
    e.type = MouseEvent::Type::kUp;
    window_->DispatchMouseEvent(e);
  }

  gfx::FixedTextMeasurer measurer_;
  std::unique_ptr<Window> window_;
  TableView* table_ = nullptr;
  std::map<TableView::ItemId, std::string> names_;
};

TEST_F(TableViewTest, RowsStaySortedWithoutCase) {
  Add(10, "bob");
  Add(11, "Carol");
  Add(12, "alice");
  Add(13, "Bob");
  EXPECT_EQ(Order(), (std::vector<std::string>{"alice", "bob", "Bob", "Carol"}));
  table_->SetSortOrder(TableView::SortOrder::kDecreasing);
  EXPECT_EQ(Order(), (std::vector<std::string>{"Carol", "bob", "Bob", "alice"}));
}

TEST_F(TableViewTest, ItemsAreFoundByIdAndRefusedTwice) {
  Add(5, "x");
  Add(6, "y");
  TableView::ItemId again[] = {7, 5};
  EXPECT_FALSE(table_->AddItems(again));
  TableView::ItemId twice[] = {8, 8};
  EXPECT_FALSE(table_->AddItems(twice));
  TableView::ItemId none[] = {TableView::kNoItem};
  EXPECT_FALSE(table_->AddItems(none));
  EXPECT_EQ(table_->ItemCount(), 2u);
  EXPECT_EQ(table_->RowOfItem(6), 1u);
  EXPECT_TRUE(table_->RemoveItem(5));
  EXPECT_FALSE(table_->RemoveItem(5));
  EXPECT_EQ(table_->ItemAtRow(0), 6u);
  EXPECT_EQ(table_->ItemAtRow(1), TableView::kNoItem);
  table_->RemoveAllItems();
  EXPECT_EQ(table_->ItemCount(), 0u);
}

TEST_F(TableViewTest, ColumnsAndWidths) {
  EXPECT_FALSE(table_->AddColumn({kName, "Again"}));
  EXPECT_TRUE(table_->SetColumnWidth(kName, 10));
  EXPECT_EQ(table_->ColumnWidth(kName), 30);
  EXPECT_TRUE(table_->SetColumnWidth(kName, 1000));
  EXPECT_EQ(table_->ColumnWidth(kName), 200);
  EXPECT_FALSE(table_->SetColumnWidth(99, 50));
  table_->AddColumn({3, "First"}, 0);
  EXPECT_EQ(table_->columns()[0].title, "First");
}

TEST_F(TableViewTest, DrawsHeaderAndCells) {
  Add(1, "Zed");
  Add(2, "amy");
  gfx::RecordingContext rc;
  table_->Draw(rc, table_->bounds());
  // Rows first (under the header), then the titles.
  EXPECT_EQ(rc.Texts(), (std::vector<std::string>{"amy", "t2", "Zed", "t1", "Name", "Time"}));
  auto texts = rc.OpsOfKind(gfx::RecordingContext::OpKind::kDrawText);
  // The time cell starts after the name column, in the second row.
  EXPECT_DOUBLE_EQ(texts[3].points[0].x, 100 + 4);
  EXPECT_GT(texts[2].points[0].y, texts[0].points[0].y);
  EXPECT_TRUE(texts[4].font.bold);   // the sort column's title
  EXPECT_FALSE(texts[5].font.bold);
}

// A cell wider than its column ends in an ellipsis inside it, and the rows
// drawn are those that fit whole.
TEST_F(TableViewTest, CellsFitTheirColumnAndOnlyWholeRowsAreDrawn) {
  Add(1, "a name far too long for its column");
  Add(2, "bo");
  Add(3, "cy");
  const gfx::Rect first = table_->RowRect(0);
  table_->SetFrame(gfx::Rect(0, 0, 300, first.y() + 2.5 * first.height()));
  gfx::RecordingContext rc;
  table_->Draw(rc, table_->bounds());
  const auto texts = rc.OpsOfKind(gfx::RecordingContext::OpKind::kDrawText);
  std::vector<std::string> cells;
  for (const auto& op : texts) cells.push_back(op.text);
  ASSERT_EQ(cells.size(), 6u);  // two rows of two cells, the two titles
  EXPECT_EQ(cells[0].substr(cells[0].size() - 3), "\u2026");
  EXPECT_EQ(cells[0].rfind("a name", 0), 0u);
  EXPECT_LE(4 + measurer_.Width(cells[0], texts[0].font), 100 - 4);
  EXPECT_EQ(cells[2], "bo");
  EXPECT_EQ(cells[4], "Name");
}

TEST_F(TableViewTest, ClicksSelectRowsAndSortByTheHeader) {
  Add(1, "b");
  Add(2, "a");
  std::vector<TableView::ItemId> changes;
  table_->SetSelectionChanged([&](TableView::ItemId id) { changes.push_back(id); });
  ClickAt({20, table_->header_height() + table_->row_height() * 1.5});
  EXPECT_EQ(table_->selected(), 1u);
  ClickAt({20, 190});  // below the rows
  EXPECT_EQ(table_->selected(), TableView::kNoItem);
  EXPECT_EQ(changes, (std::vector<TableView::ItemId>{1, TableView::kNoItem}));

  ClickAt({120, 5});  // the time column's title
  EXPECT_EQ(table_->sort_property(), kTime);
  EXPECT_EQ(Order(), (std::vector<std::string>{"b", "a"}));
  ClickAt({120, 5});
  EXPECT_EQ(table_->sort_order(), TableView::SortOrder::kDecreasing);
  EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b"}));
}

// A drag on the edge after a column's title widens or narrows it, within
// its limits, and sorts nothing.
TEST_F(TableViewTest, AColumnsTitleEdgeDragsItsWidth) {
  auto drag = [&](double from, double to) {
    MouseEvent e;
    e.type = MouseEvent::Type::kDown;
    e.location = {from, 5};
    window_->DispatchMouseEvent(e);
    e.type = MouseEvent::Type::kDragged;
    e.location = {to, 5};
    window_->DispatchMouseEvent(e);
    e.type = MouseEvent::Type::kUp;
    window_->DispatchMouseEvent(e);
  };
  struct Case {
    double from, to;
    double name, time;
  } cases[] = {
      {100, 160, 160, 150},   // the name column's edge, widened
      {161, 101, 100, 150},   // within the grip, narrowed back
      {100, 0, 30, 150},      // not below its minimum
      {30, 400, 200, 150},    // nor above its maximum
      {200, 100, 100, 150},
      {250, 280, 100, 180},   // the time column's edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    drag(c.from, c.to);
    EXPECT_EQ(table_->ColumnWidth(kName), c.name);
    EXPECT_EQ(table_->ColumnWidth(kTime), c.time);
  }
  EXPECT_EQ(table_->sort_property(), kName) << "an edge is no title";
}

TEST_F(TableViewTest, SelectedRowIsFilledAndRemovingItClearsTheSelection) {
  Add(1, "only");
  ASSERT_TRUE(table_->Select(1));
  EXPECT_FALSE(table_->Select(42));
  gfx::RecordingContext rc;
  table_->Draw(rc, table_->bounds());
  bool filled = false;
  for (const auto& op : rc.OpsOfKind(gfx::RecordingContext::OpKind::kFillRect))
    if (op.color == TableView::kSelectionFill) filled = true;
  EXPECT_TRUE(filled);
  table_->RemoveItem(1);
  EXPECT_EQ(table_->selected(), TableView::kNoItem);
}

TEST_F(TableViewTest, ScrollsWithinItsRows) {
  for (TableView::ItemId i = 1; i <= 30; ++i) Add(i, "n" + std::to_string(100 + i));
  double max = 30 * table_->row_height() - (200 - table_->header_height());
  EXPECT_DOUBLE_EQ(table_->MaxScrollOffset(), max);
  table_->SetScrollOffset(1e6);
  EXPECT_DOUBLE_EQ(table_->scroll_offset(), max);
  EXPECT_EQ(table_->RowAtPoint({5, table_->header_height() + 1}), static_cast<size_t>(max / table_->row_height()));
  table_->RemoveAllItems();
  EXPECT_EQ(table_->scroll_offset(), 0);
}

// Scrolled anywhere, to its end too, the row at the top starts right under
// the header: offsets are whole rows, and the end is where the last row is
// the last whole one shown.
TEST_F(TableViewTest, ScrollingShowsWholeRowsAtTheTop) {
  for (TableView::ItemId i = 1; i <= 30; ++i) Add(i, "n" + std::to_string(100 + i));
  struct Case {
    double height;  // of the view: 20 of header, rows of 18
    double max;     // 30 rows less those that fit whole, in pixels
  } cases[] = {
      {200, 20 * 18},  // ten rows exactly
      {190, 21 * 18},  // nine, and 8 pixels of no row
      {57, 28 * 18},   // two, and one pixel
      {30, 29 * 18},   // not even one whole: one at a time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    table_->SetFrame(gfx::Rect(0, 0, 300, c.height));
    EXPECT_DOUBLE_EQ(table_->MaxScrollOffset(), c.max);
    table_->SetScrollOffset(1e6);
    EXPECT_DOUBLE_EQ(table_->scroll_offset(), c.max);
    const size_t top = table_->RowAtPoint({5, table_->header_height()});
    ASSERT_NE(top, SIZE_MAX);
    EXPECT_DOUBLE_EQ(table_->RowRect(top).y(), table_->header_height());
    if (c.height >= 38) {
      const size_t last = table_->RowAtPoint({5, c.height - 1 - std::fmod(c.height - 20, 18)});
      EXPECT_EQ(last, 29u) << "the last row is the last whole one";
    }
  }
  // Offsets between rows go to the nearest row.
  table_->SetFrame(gfx::Rect(0, 0, 300, 190));
  for (const auto& [asked, got] : {std::pair{25.0, 18.0}, {28.0, 36.0}, {-7.0, 0.0}, {100.0, 108.0}}) {
    table_->SetScrollOffset(asked);
    EXPECT_DOUBLE_EQ(table_->scroll_offset(), got) << asked;
  }
  // A taller view at the end shows more rows, still ending on the last.
  table_->SetScrollOffset(1e6);
  table_->SetFrame(gfx::Rect(0, 0, 300, 200));
  EXPECT_DOUBLE_EQ(table_->scroll_offset(), 20 * 18);
  // Taller rows keep the row at the top where they can.
  table_->SetScrollOffset(5 * 18);
  table_->SetRowHeight(20);
  EXPECT_DOUBLE_EQ(table_->scroll_offset(), 5 * 20);
  table_->SetScrollOffset(1e6);  // nine of 20 shown: row 21 at the top
  table_->SetRowHeight(30);
  EXPECT_DOUBLE_EQ(table_->scroll_offset(), 21 * 30);
  table_->SetRowHeight(10);  // eighteen shown: row 12 the last to reach the top
  EXPECT_DOUBLE_EQ(table_->scroll_offset(), 12 * 10);
}

// The wheel's pixels move the rows a whole row at a time; what is short of
// a row waits for the next turn.
TEST_F(TableViewTest, TheWheelMovesWholeRows) {
  for (TableView::ItemId i = 1; i <= 30; ++i) Add(i, "n" + std::to_string(100 + i));
  table_->SetFrame(gfx::Rect(0, 0, 300, 190));
  auto wheel = [&](double dy) {
    ScrollEvent e;
    e.location = {50, 100};
    e.delta_y = dy;
    window_->DispatchScrollEvent(e);
    return table_->scroll_offset();
  };
  EXPECT_EQ(wheel(-5), 0);
  EXPECT_EQ(wheel(-5), 0);
  EXPECT_EQ(wheel(-5), 0);
  EXPECT_EQ(wheel(-5), 18);   // 20 pixels: a row, 2 kept
  EXPECT_EQ(wheel(-40), 54);  // 42: two rows, 6 kept
  EXPECT_EQ(wheel(13), 54);   // back 7: 1 short of a row
  EXPECT_EQ(wheel(11), 36);   // back 18 in all
  EXPECT_EQ(wheel(1000), 0);
  EXPECT_EQ(wheel(-5), 0) << "nothing kept from a wheel past the top";
  EXPECT_EQ(wheel(-1000), 21 * 18);
}

// The scroll bar lies along the rows' right edge, under the header, while
// they hold more than they show; its thumb follows the offset, and the
// cells keep clear of it.
TEST_F(TableViewTest, AScrollBarShowsWhileTheRowsHoldMoreThanTheyShow) {
  table_->SetShowsScrollBar(true);
  Add(1, "one");
  EXPECT_TRUE(table_->ScrollThumbRect().IsEmpty()) << "one row fits";
  for (TableView::ItemId i = 2; i <= 30; ++i) Add(i, "n" + std::to_string(100 + i));
  const gfx::Rect top = table_->ScrollThumbRect();
  ASSERT_FALSE(top.IsEmpty());
  EXPECT_GE(top.x(), 300 - TableView::kScrollBarWidth);
  EXPECT_DOUBLE_EQ(top.y(), table_->header_height());
  // Ten of thirty rows shown: a third of the track.
  EXPECT_NEAR(top.height(), 180.0 / 3, 1);
  table_->SetScrollOffset(1e6);
  EXPECT_DOUBLE_EQ(table_->ScrollThumbRect().max_y(), 200);
  // The selected row's fill stops short of the bar: the bar's colours there.
  table_->SetScrollOffset(0);
  table_->Select(table_->ItemAtRow(0));
  const gfx::Image img = window_->Snapshot();
  const int row = int(table_->header_height() + table_->row_height() / 2);
  EXPECT_NEAR(img.PixelAt(297, row).r, 0.68 * 255, 2) << "the thumb";
  EXPECT_NEAR(img.PixelAt(297, 150).r, 0.9 * 255, 2) << "the track";
  EXPECT_LT(img.PixelAt(290, row).r, 100) << "the selection beside it";
  EXPECT_NEAR(img.PixelAt(297, 5).r, 235, 3) << "the header above it";
  // Off, no bar.
  table_->SetShowsScrollBar(false);
  EXPECT_TRUE(table_->ScrollThumbRect().IsEmpty());
  EXPECT_LT(window_->Snapshot().PixelAt(297, row).r, 100);
}

// A view wider than its columns: the last column's title reaches its right
// edge, with no empty title cell after it; only its edge has a line.
// A title longer than the part of its column the view shows is cut there
// with an ellipsis; one that fits is drawn whole, however far its column
// runs. (The last column's title cell reaches the view's right edge.)
TEST_F(TableViewTest, ATitlePastTheViewsEdgeEndsInAnEllipsisInsideIt) {
  const std::string title = "Joining Time / Leaving Time";
  struct Case {
    double column;  // the second column's width, after the first's 100
    double view;
    bool whole;
  } cases[] = {{400, 220, false}, {600, 250, false}, {100, 400, true}, {400, 500, true}, {170, 250, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " of a view " + std::to_string(c.view) + " wide");
    TableView table(gfx::Rect(0, 0, c.view, 100));
    table.AddColumn({kName, "Name", 30, 200, 100, true});
    table.AddColumn({kTime, title, 30, 1000, c.column, true});
    gfx::RecordingContext rc;
    table.Draw(rc, table.bounds());
    const auto texts = rc.OpsOfKind(gfx::RecordingContext::OpKind::kDrawText);
    ASSERT_EQ(texts.size(), 2u);
    const auto& drawn = texts[1];
    const double right = c.view - 4;  // the cell's inset at its right too
    EXPECT_LE(drawn.points[0].x + measurer_.Width(drawn.text, drawn.font), right) << drawn.text;
    if (c.whole) {
      EXPECT_EQ(drawn.text, title);
      continue;
    }
    ASSERT_GT(drawn.text.size(), 3u);
    EXPECT_EQ(drawn.text.substr(drawn.text.size() - 3), "\u2026");
    EXPECT_EQ(title.rfind(drawn.text.substr(0, drawn.text.size() - 3), 0), 0u) << drawn.text;
    // As much of it as fits: two more characters (one may be a space left
    // out before the ellipsis) would not.
    EXPECT_GT(drawn.points[0].x + measurer_.Width(drawn.text + "xx", drawn.font), right) << drawn.text;
  }
}

TEST_F(TableViewTest, TheLastTitleReachesTheRightEdge) {
  // The columns end at 250 of 300.
  const gfx::Image img = window_->Snapshot();
  auto line = [&](int x) {
    bool all = true;
    for (int y = 2; y < int(table_->header_height()) - 2; ++y) all = all && img.PixelAt(x, y).r == 204;
    return all;
  };
  std::vector<int> lines;
  for (int x = 0; x < 300; ++x)
    if (line(x)) lines.push_back(x);
  EXPECT_EQ(lines, (std::vector<int>{99, 299}));
}

TEST_F(TableViewTest, PixelsShowTheHeaderBandAndASelectedRow) {
  Add(1, "row");
  table_->Select(1);
  gfx::Image img = window_->Snapshot();
  ASSERT_EQ(img.width(), 300);
  // Header band grey, the selected row blue at its right end (no text
  // there), the rows below white.
  auto px = [&](int x, int y) { return img.PixelAt(x, y); };
  EXPECT_NEAR(px(290, 5).r, 235, 3);
  EXPECT_NEAR(px(290, 5).b, 235, 3);
  int rowY = int(table_->header_height() + table_->row_height() / 2);
  EXPECT_LT(px(290, rowY).r, 100);
  EXPECT_GT(px(290, rowY).b, 180);
  EXPECT_EQ(px(290, 150), (gfx::Image::Pixel{255, 255, 255, 255}));
}

// A row given a height of its own is drawn at it, and the rows under it
// move down by the difference; clicks and the selection follow.
TEST_F(TableViewTest, ARowOfItsOwnHeightIsDrawnAtIt) {
  Add(1, "a");
  Add(2, "b");
  Add(3, "c");
  ASSERT_TRUE(table_->SetItemRowHeight(2, 40));
  EXPECT_FALSE(table_->SetItemRowHeight(99, 40));
  EXPECT_EQ(table_->ItemRowHeight(1), 18);
  EXPECT_EQ(table_->ItemRowHeight(2), 40);
  EXPECT_EQ(table_->ItemRowHeight(99), 0);
  EXPECT_EQ(table_->RowRect(0), gfx::Rect(0, 20, 300, 18));
  EXPECT_EQ(table_->RowRect(1), gfx::Rect(0, 38, 300, 40));
  EXPECT_EQ(table_->RowRect(2), gfx::Rect(0, 78, 300, 18));
  table_->Select(2);
  gfx::RecordingContext rc;
  table_->Draw(rc, table_->bounds());
  // Each name centred on its own row: 12-point text, ascent 9, descent 3.
  std::map<std::string, double> baseline;
  for (const auto& op : rc.OpsOfKind(gfx::RecordingContext::OpKind::kDrawText)) baseline[op.text] = op.points[0].y;
  EXPECT_DOUBLE_EQ(baseline["a"], 20 + (18 + 6) / 2.0);
  EXPECT_DOUBLE_EQ(baseline["b"], 38 + (40 + 6) / 2.0);
  EXPECT_DOUBLE_EQ(baseline["t2"], 38 + (40 + 6) / 2.0);
  EXPECT_DOUBLE_EQ(baseline["c"], 78 + (18 + 6) / 2.0);
  bool filled = false;
  for (const auto& op : rc.OpsOfKind(gfx::RecordingContext::OpKind::kFillRect))
    if (op.color == TableView::kSelectionFill) filled = op.rect == gfx::Rect(0, 38, 300, 40);
  EXPECT_TRUE(filled) << "the selection fills the whole tall row";
  ClickAt({20, 77});
  EXPECT_EQ(table_->selected(), 2u);
  ClickAt({20, 79});
  EXPECT_EQ(table_->selected(), 3u);
  // The height goes with the item.
  ASSERT_TRUE(table_->RemoveItem(2));
  EXPECT_EQ(table_->RowRect(1), gfx::Rect(0, 38, 300, 18));
  Add(2, "b");
  EXPECT_EQ(table_->ItemRowHeight(2), 18);
}

// With rows of several heights scrolling still stops at row tops, and the
// end shows the last rows that fit whole.
TEST_F(TableViewTest, ScrollingOverRowsOfSeveralHeights) {
  for (TableView::ItemId i = 1; i <= 12; ++i) Add(i, std::to_string(100 + i));
  ASSERT_TRUE(table_->SetItemRowHeight(1, 60));
  // 180 under the header: the last ten rows of 18 fit, from row 2 (top 78).
  EXPECT_DOUBLE_EQ(table_->MaxScrollOffset(), 78);
  table_->SetScrollOffset(1000);
  EXPECT_DOUBLE_EQ(table_->scroll_offset(), 78);
  EXPECT_EQ(table_->WholeRowsShown(), 10u);
  EXPECT_EQ(table_->RowAtPoint({5, 20}), 2u);
  table_->SetScrollOffset(29);  // nearer the first row's top than the second's
  EXPECT_DOUBLE_EQ(table_->scroll_offset(), 0);
  table_->SetScrollOffset(31);
  EXPECT_DOUBLE_EQ(table_->scroll_offset(), 60);
  EXPECT_EQ(table_->RowRect(1), gfx::Rect(0, 20, 300, 18));
  table_->SetScrollOffset(0);
  ScrollEvent e;
  e.location = {50, 100};
  e.delta_y = -18;  // a row down: past the tall one
  window_->DispatchScrollEvent(e);
  EXPECT_DOUBLE_EQ(table_->scroll_offset(), 60);
}

// An edit puts a field with the cell's text over the cell; Return hands
// the text on, Escape does not; starting another ends the first.
TEST_F(TableViewTest, EditsACellInPlace) {
  Add(1, "amy");
  Add(2, "bob");
  ASSERT_TRUE(table_->SetItemRowHeight(2, 30));
  std::vector<std::string> events;
  table_->SetEditChanged([&](TableView::ItemId id, uint32_t p, bool started) {
    events.push_back((started ? "start " : "stop ") + std::to_string(id) + "/" + std::to_string(p));
  });
  table_->SetCellEdited([&](TableView::ItemId id, uint32_t, const std::string& text) {
    events.push_back("text " + std::to_string(id) + " " + text);
    names_[id] = text;
  });
  EXPECT_FALSE(table_->EditItem(99, kName));
  EXPECT_FALSE(table_->EditItem(2, 77));
  EXPECT_EQ(table_->editor(), nullptr);
  ASSERT_TRUE(table_->EditItem(2, kName));
  ASSERT_NE(table_->editor(), nullptr);
  EXPECT_EQ(table_->editing_item(), 2u);
  EXPECT_EQ(table_->editor()->StringValue(), "bob");
  EXPECT_EQ(table_->editor()->SelectedText(), "bob");
  EXPECT_EQ(table_->editor()->frame(), gfx::Rect(0, 38, 100, 30));  // the name cell of the tall row
  EXPECT_EQ(window_->first_responder(), static_cast<View*>(table_->editor()));
  KeyEvent k;
  k.type = KeyEvent::Type::kDown;
  k.key = KeyEvent::Key::kCharacter;
  k.text = "B";
  window_->DispatchKeyEvent(k);
  k.text = "o";
  window_->DispatchKeyEvent(k);
  k.key = KeyEvent::Key::kReturn;
  k.text.clear();
  window_->DispatchKeyEvent(k);
  EXPECT_EQ(table_->editor(), nullptr);
  EXPECT_EQ(window_->first_responder(), static_cast<View*>(table_));
  EXPECT_EQ(events, (std::vector<std::string>{"start 2/1", "text 2 Bo", "stop 2/1"}));
  events.clear();
  // Escape gives an edit up.
  ASSERT_TRUE(table_->EditItem(1, kTime));
  EXPECT_EQ(table_->editor()->StringValue(), "t1");
  k.key = KeyEvent::Key::kEscape;
  window_->DispatchKeyEvent(k);
  EXPECT_EQ(table_->editor(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"start 1/2", "stop 1/2"}));
  events.clear();
  // Another edit ends the one in progress; kNoItem ends it; so does the
  // item going, without its text.
  ASSERT_TRUE(table_->EditItem(1, kName));
  ASSERT_TRUE(table_->EditItem(2, kName));
  EXPECT_TRUE(table_->EditItem(TableView::kNoItem, 0));
  ASSERT_TRUE(table_->EditItem(1, kName));
  ASSERT_TRUE(table_->RemoveItem(1));
  EXPECT_EQ(table_->editor(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"start 1/1", "text 1 amy", "stop 1/1", "start 2/1", "text 2 Bo",
                                              "stop 2/1", "start 1/1", "stop 1/1"}));
}

}  // namespace
}  // namespace platform::ui
