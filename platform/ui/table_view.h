// A list of rows in columns, each row known by an item id the caller picks
// (an address, a number). Cells hold text. Rows are kept sorted by one
// column (by default its text, case-blind; ties keep the order of
// addition), ascending or descending; a click on a header sorts by that
// column, a second click turns the order round. Rows scroll vertically;
// a click selects one row. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/text_attributes.h"
#include "platform/ui/view.h"

namespace platform::ui {

class TableView : public View {
 public:
  using ItemId = uintptr_t;
  struct Column {
    uint32_t id = 0;
    std::string title;
    double width = 100;
    double min_width = 0;
    double max_width = 1e9;
  };
  enum class SortOrder { kAscending, kDescending };
  // Replaces the text order: true when a goes before b in ascending order.
  using Compare = std::function<bool(ItemId a, ItemId b, uint32_t column)>;

  TableView();
  explicit TableView(const gfx::Rect& frame);

  // Columns. position -1 (or past the end) appends. False for a column id
  // already there.
  bool AddColumn(Column column, int position = -1);
  const std::vector<Column>& columns() const { return columns_; }
  // Cut to the column's minimum and maximum; false for an unknown column.
  bool SetColumnWidth(uint32_t column, double width);

  // Rows.
  bool AddItem(ItemId id);  // false when it is there already
  bool RemoveItem(ItemId id);
  void RemoveAllItems();
  bool HasItem(ItemId id) const { return rows_.count(id) != 0; }
  size_t item_count() const { return rows_.size(); }
  // False for an unknown item; the row moves to its sorted place.
  bool SetCellText(ItemId id, uint32_t column, std::string text);
  std::string CellText(ItemId id, uint32_t column) const;

  // Order.
  void SetSortColumn(uint32_t column);
  uint32_t sort_column() const { return sort_column_; }
  void SetSortOrder(SortOrder order);
  SortOrder sort_order() const { return sort_order_; }
  void SetCompare(Compare compare);
  // Item ids in the order shown.
  const std::vector<ItemId>& Rows();
  std::optional<size_t> RowOf(ItemId id);

  // Look and geometry (view coordinates).
  void SetAttributes(const TextAttributes& attributes);
  void SetRowHeight(double height);
  double row_height() const { return row_height_; }
  double header_height() const { return header_height_; }
  std::optional<ItemId> ItemAt(gfx::Point p);
  // The column under x, if any.
  std::optional<uint32_t> ColumnAt(double x) const;

  // Selection.
  std::optional<ItemId> selected_item() const { return selected_; }
  void SelectItem(std::optional<ItemId> id);

  // Scrolling, as in StyledTextView.
  double ScrollValue();
  double MaxScrollValue();
  void SetScrollValue(double value);

  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;
  bool MouseDown(const MouseEvent& e) override;
  bool ScrollWheel(const ScrollEvent& e) override;
  bool AcceptsFirstResponder() const override { return true; }

 private:
  struct Row {
    uint64_t sequence = 0;
    std::unordered_map<uint32_t, std::string> cells;
  };
  void Sort();
  void Changed();

  std::vector<Column> columns_;
  std::unordered_map<ItemId, Row> rows_;
  std::vector<ItemId> order_;
  bool order_valid_ = true;
  uint64_t next_sequence_ = 0;
  uint32_t sort_column_ = 0;
  SortOrder sort_order_ = SortOrder::kAscending;
  Compare compare_;
  TextAttributes attributes_;
  double row_height_ = 18;
  double header_height_ = 20;
  std::optional<ItemId> selected_;
  double scroll_ = 0;
};

}  // namespace platform::ui
