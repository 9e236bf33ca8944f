// A list of rows in columns: a header with the column titles, one row per
// item, sorted by one column, with at most one selected row. Items are
// numbers the owner chooses (an address, say); the view asks the owner for
// each cell's text when it draws and for the order of two items when it
// sorts, so it never holds the owner's data. A drag on the edge between two
// column titles widens or narrows the column on its left (within its
// minimum and maximum). Rows are one height unless an item is given one of
// its own. One cell at a time can be edited in place. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/view.h"

namespace platform::ui {

class TextField;

class TableView : public View {
 public:
  using ItemId = uintptr_t;
  static constexpr ItemId kNoItem = 0;

  struct Column {
    uint32_t property = 0;  // names the column to the owner
    std::string title;
    double min_width = 30;
    double max_width = 400;
    double width = 100;
    bool sortable = true;
  };
  enum class SortOrder { kIncreasing, kDecreasing };

  // The text of one cell.
  using CellText = std::function<std::string(ItemId item, uint32_t property)>;
  // True when a comes before b in increasing order by property.
  using Less = std::function<bool(ItemId a, ItemId b, uint32_t property)>;
  // The selection changed (kNoItem: nothing selected).
  using SelectionChanged = std::function<void(ItemId item)>;
  // An edit of a cell started or stopped.
  using EditChanged = std::function<void(ItemId item, uint32_t property, bool started)>;
  // The text an edit ended with, for the owner to keep or not.
  using CellEdited = std::function<void(ItemId item, uint32_t property, const std::string& text)>;

  TableView();
  explicit TableView(const gfx::Rect& frame);
  ~TableView() override;

  // Columns. position past the end appends. False when a column with the
  // property exists already.
  bool AddColumn(const Column& column, size_t position = SIZE_MAX);
  const std::vector<Column>& columns() const { return columns_; }
  // Clamped to the column's minimum and maximum; false for no such column.
  bool SetColumnWidth(uint32_t property, double width);
  double ColumnWidth(uint32_t property) const;

  // Sorting. A sort property that names no sortable column keeps the
  // items in the order they were added.
  void SetSortProperty(uint32_t property);
  uint32_t sort_property() const { return sort_property_; }
  void SetSortOrder(SortOrder order);
  SortOrder sort_order() const { return sort_order_; }
  // Sorts again (after an item's data changed).
  void Sort();

  // The column that carries a container row's disclosure triangle, and
  // whether container rows may be expanded. Rows here are never
  // containers, so no triangle is drawn.
  void SetDisclosureColumn(uint32_t property, bool expandable_rows) {
    disclosure_property_ = property;
    expandable_rows_ = expandable_rows;
  }
  uint32_t disclosure_property() const { return disclosure_property_; }
  bool expandable_rows() const { return expandable_rows_; }

  void SetCellText(CellText provider) { cell_text_ = std::move(provider); }
  void SetLess(Less less) { less_ = std::move(less); }
  void SetSelectionChanged(SelectionChanged f) { selection_changed_ = std::move(f); }
  void SetEditChanged(EditChanged f) { edit_changed_ = std::move(f); }
  void SetCellEdited(CellEdited f) { cell_edited_ = std::move(f); }

  // Items. Adding refuses (false, nothing added) kNoItem or an item that is
  // already there, also twice in the list.
  bool AddItems(std::span<const ItemId> items);
  bool RemoveItem(ItemId item);
  void RemoveAllItems();
  bool HasItem(ItemId item) const;
  size_t ItemCount() const { return rows_.size(); }
  // Rows count from 0 in display order; kNoItem out of range.
  ItemId ItemAtRow(size_t row) const;
  // SIZE_MAX when absent.
  size_t RowOfItem(ItemId item) const;
  // Redraws the item's row (its texts may have changed).
  void UpdateItem(ItemId item);

  // Selection: one item or none.
  bool Select(ItemId item);
  void ClearSelection();
  ItemId selected() const { return selected_; }

  // In-place editing: a text field over the item's cell in the column of
  // property, holding the cell's text, all of it selected, with the
  // keyboard. Return, a click elsewhere in the table or the field losing
  // the keyboard ends the edit and hands the text to the owner; Escape, or
  // the item going, ends it without. An edit in progress ends (its text
  // handed on) before another starts; kNoItem only ends it. The row is
  // scrolled into view. False, nothing started, for an item or column that
  // is not there.
  bool EditItem(ItemId item, uint32_t property);
  void EndEditing(bool keep_text);
  ItemId editing_item() const { return editing_item_; }
  uint32_t editing_property() const { return editing_property_; }
  // The field of the edit in progress, or null.
  TextField* editor() const { return editor_; }

  // Geometry and look.
  void SetRowHeight(double h);
  double row_height() const { return row_height_; }
  // A height of the item's own row instead of row_height(); false for an
  // item not in the table. The same row stays at the top.
  bool SetItemRowHeight(ItemId item, double h);
  // The height the item's row is drawn at (row_height() without one of
  // its own); 0 for an item not in the table.
  double ItemRowHeight(ItemId item) const;
  double header_height() const { return header_height_; }
  void SetHeaderHeight(double h);
  // Kept for the cell layout of subclasses; the drawing here has none.
  gfx::Size intercell_spacing() const { return spacing_; }
  void SetIntercellSpacing(gfx::Size s) { spacing_ = s; }
  // The selected row, or SIZE_MAX.
  size_t SelectedRow() const { return RowOfItem(selected_); }
  // The column under a point (by x, over the header or the rows), or
  // SIZE_MAX.
  size_t ColumnAtPoint(gfx::Point p) const;
  // A column's rectangle over the rows (the header's: header_rect).
  gfx::Rect ColumnHeaderRect(size_t column) const;
  gfx::Rect CellRect(size_t row, size_t column) const;
  void SetFont(const gfx::Font& font);
  const gfx::Font& font() const { return font_; }
  // The rectangle of a row in the view's coordinates (empty when absent).
  gfx::Rect RowRect(size_t row) const;
  // The row under a point, or SIZE_MAX.
  size_t RowAtPoint(gfx::Point p) const;
  // Scrolling, in pixels from the top of the rows, by whole rows: the row
  // at the top is never cut, also at the end, where the last row is the
  // last of the whole rows that fit (an offset is rounded to the nearest
  // row). The wheel moves by whole rows, keeping what it has not moved yet.
  void SetScrollOffset(double offset);
  double scroll_offset() const { return scroll_; }
  double MaxScrollOffset() const;
  // How many rows fit whole under the header (at least one).
  size_t WholeRowsShown() const;
  // A scroll bar along the right edge of the rows while they hold more
  // than they show (the thumb shows where the view is); the cells keep
  // clear of it.
  void SetShowsScrollBar(bool shows);
  bool shows_scroll_bar() const { return shows_scroll_bar_; }
  static constexpr double kScrollBarWidth = 6;
  // Where the bar's thumb is, in view coordinates; empty while the rows fit.
  gfx::Rect ScrollThumbRect() const;

  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;
  bool MouseDown(const MouseEvent& e) override;
  bool MouseDragged(const MouseEvent& e) override;
  bool MouseUp(const MouseEvent& e) override;
  bool ScrollWheel(const ScrollEvent& e) override;
  // How near a column's right edge a press in the header takes the edge.
  static constexpr double kEdgeGrip = 3;
  bool AcceptsFirstResponder() const override { return true; }
  bool KeyDown(const KeyEvent& e) override;

  // Colours.
  static constexpr gfx::Color kScrollTrack{0.9, 0.9, 0.91, 1};
  // Lighter than any text, so it never reads as a line of it.
  static constexpr gfx::Color kScrollThumb{0.68, 0.69, 0.72, 1};
  static constexpr gfx::Color kHeaderFill{0.92, 0.92, 0.92, 1};
  static constexpr gfx::Color kGridLine{0.8, 0.8, 0.8, 1};
  static constexpr gfx::Color kSelectionFill{0.24, 0.46, 0.84, 1};

 protected:
  void FrameChanged(const gfx::Rect& old_frame) override;
  // Drawing steps a subclass may replace: the selection's fill under the
  // rows, one row (its cells), one cell, one column title.
  virtual void HighlightSelectionInClipRect(gfx::Context& context, const gfx::Rect& clip);
  virtual void DrawRow(gfx::Context& context, size_t row, const gfx::Rect& clip);
  virtual void DrawCell(gfx::Context& context, size_t row, size_t column, const gfx::Rect& cell);
  virtual void DrawHeaderCell(gfx::Context& context, size_t column, const gfx::Rect& cell);

 private:
  void SortRows();
  bool ComesBefore(ItemId a, ItemId b) const;
  // Row geometry: a row's height; its top from the first row's, unscrolled;
  // the row a distance from the first row's top lies in (the row count
  // past the end); the row at the top.
  double HeightOfRow(size_t row) const;
  double RowTop(size_t row) const;
  size_t RowAtOffset(double offset) const;
  size_t TopRow() const;
  // Keeps the edit's field over its cell.
  void PlaceEditor();
  const Column* FindColumn(uint32_t property) const;

  std::vector<Column> columns_;
  std::vector<ItemId> rows_;
  uint32_t sort_property_ = 0;
  SortOrder sort_order_ = SortOrder::kIncreasing;
  uint32_t disclosure_property_ = 0;
  bool expandable_rows_ = false;
  CellText cell_text_;
  Less less_;
  SelectionChanged selection_changed_;
  EditChanged edit_changed_;
  CellEdited cell_edited_;
  ItemId selected_ = kNoItem;
  double row_height_ = 18;
  std::map<ItemId, double> item_heights_;
  ItemId editing_item_ = kNoItem;
  uint32_t editing_property_ = 0;
  TextField* editor_ = nullptr;  // a subview while an edit is in progress
  // The field of the last edit, kept until the next ends: an edit may end
  // inside one of its own calls.
  std::unique_ptr<View> retired_editor_;
  double header_height_ = 20;
  gfx::Size spacing_{3, 2};
  double scroll_ = 0;
  double wheel_rest_ = 0;  // the wheel's pixels not yet a whole row
  bool shows_scroll_bar_ = false;
  gfx::Font font_;
  // The column whose edge is dragged, and where the drag started.
  uint32_t resizing_ = 0;
  bool resizing_any_ = false;
  double resize_from_x_ = 0;
  double resize_from_width_ = 0;
};

}  // namespace platform::ui
