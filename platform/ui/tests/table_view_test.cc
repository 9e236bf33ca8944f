#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

using gfx::Rect;
using Ids = std::vector<TableView::ItemId>;

constexpr uint32_t kName = 1, kTime = 2;

class TableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::TextMeasurer::SetCurrent(&fixed_);
    window_ = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {300, 100});
    table_ = static_cast<TableView*>(
        window_->content_view().AddSubview(std::make_unique<TableView>(Rect(0, 0, 300, 100))));
    ASSERT_TRUE(table_->AddColumn({kName, "Name", 70, 30, 200}));
    ASSERT_TRUE(table_->AddColumn({kTime, "Joining Time / Leaving Time", 150, 30, 400}));
    EXPECT_FALSE(table_->AddColumn({kName, "again"}));
    table_->SetSortColumn(kName);
    for (auto [id, name] : {std::pair<TableView::ItemId, const char*>{10, "carol"}, {20, "Alice"},
                            {30, "bob"}, {40, "alice"}}) {
      ASSERT_TRUE(table_->AddItem(id));
      table_->SetCellText(id, kName, name);
    }
  }
  void TearDown() override { gfx::TextMeasurer::ResetForTesting(); }

  gfx::FixedTextMeasurer fixed_;
  std::unique_ptr<Window> window_;
  TableView* table_;
};

TEST_F(TableViewTest, RowsByItemIdSortedByColumn) {
  EXPECT_FALSE(table_->AddItem(10));
  EXPECT_EQ(table_->Rows(), (Ids{20, 40, 30, 10}));  // case-blind, ties by addition
  table_->SetSortOrder(TableView::SortOrder::kDescending);
  EXPECT_EQ(table_->Rows(), (Ids{10, 30, 20, 40}));
  table_->SetSortOrder(TableView::SortOrder::kAscending);
  table_->SetCellText(10, kName, "Aaron");  // a changed row moves
  EXPECT_EQ(table_->RowOf(10), 0u);
  EXPECT_TRUE(table_->RemoveItem(30));
  EXPECT_FALSE(table_->RemoveItem(30));
  EXPECT_FALSE(table_->SetCellText(30, kName, "x"));
  EXPECT_EQ(table_->Rows(), (Ids{10, 20, 40}));
  table_->SetCompare([](TableView::ItemId a, TableView::ItemId b, uint32_t) { return a > b; });
  EXPECT_EQ(table_->Rows(), (Ids{40, 20, 10}));
  table_->RemoveAllItems();
  EXPECT_EQ(table_->item_count(), 0u);
}

TEST_F(TableViewTest, ColumnsHeaderClicksAndRowHits) {
  EXPECT_TRUE(table_->SetColumnWidth(kName, 500));
  EXPECT_EQ(table_->columns()[0].width, 200);
  EXPECT_FALSE(table_->SetColumnWidth(99, 10));
  table_->SetColumnWidth(kName, 70);
  EXPECT_EQ(table_->ColumnAt(75), kTime);

  // Rows start under the 20 px header, 18 px each.
  EXPECT_EQ(table_->ItemAt({5, 25}), 20u);
  EXPECT_EQ(table_->ItemAt({5, 40}), 40u);
  EXPECT_FALSE(table_->ItemAt({5, 10}));

  MouseEvent click;
  click.type = MouseEvent::Type::kDown;
  click.location = {5, 40};
  window_->DispatchMouseEvent(click);
  EXPECT_EQ(table_->selected_item(), 40u);
  click.location = {5, 5};  // the name header: already sorted by it, so it turns
  window_->DispatchMouseEvent(click);
  EXPECT_EQ(table_->sort_order(), TableView::SortOrder::kDescending);
  click.location = {100, 5};
  window_->DispatchMouseEvent(click);
  EXPECT_EQ(table_->sort_column(), kTime);

  gfx::RecordingContext rec;
  table_->Draw(rec, table_->bounds());
  const std::vector<std::string> texts = rec.Texts();
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()),
            (std::vector<std::string>{"Name", "Joining Time / Leaving Time"}));
}

}  // namespace
}  // namespace platform::ui
