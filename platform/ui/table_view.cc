/*
 * Keeps a table's rows as a vector of item ids in display order and works out what is where from
 * the row heights, the column widths and one scroll offset. Input handlers turn clicks, drags,
 * wheel moves and arrow keys into changes of sort, width, offset or selection, and Draw paints
 * from that same state. Row positions are computed on demand through RowTop, HeightOfRow and
 * RowAtOffset, with a quick path while no item has a height of its own. The owner's callbacks may
 * change the table in the middle of an operation, so state is settled before a callback runs and
 * rows are looked up again after it.
 */
#include "platform/ui/table_view.h"

#include <cmath>

#include <algorithm>
#include <unordered_set>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
// Left free on both sides of a text, so a cell 100 wide and wholly in view has 92 for its text.
constexpr double kCellInset = 4;

// The field of an in-place edit: Escape gives the edit up; it knows when
// it is giving up the keyboard, which then goes where it was sent.
class CellEditor : public TextField {
 public:
  CellEditor(const gfx::Rect& frame, TableView* table) : TextField(frame), table_(table) {}
  bool resigning() const { return resigning_; }
  bool KeyDown(const KeyEvent& e) override {
    if (e.key != KeyEvent::Key::kEscape) return TextField::KeyDown(e);
    // This takes the field out of the table while its own KeyDown is still running. The object
    // lives on in retired_editor_, so returning from here is still valid.
    table_->EndEditing(false);
    return true;
  }
  bool ResignFirstResponder() override {
    // Set before the base call, so that an edit ended from inside that call already finds the flag
    // up and EndEditing leaves the keyboard alone.
    resigning_ = true;
    return TextField::ResignFirstResponder();
  }

 private:
  TableView* table_;
  bool resigning_ = false;
};

}  // namespace

TableView::TableView() = default;
TableView::TableView(const gfx::Rect& frame) : View(frame) {}
TableView::~TableView() = default;

// The pointer goes into columns_, so it holds only until a column is inserted.
const TableView::Column* TableView::FindColumn(uint32_t property) const {
  for (const Column& c : columns_)
    if (c.property == property) return &c;
  return nullptr;
}

bool TableView::AddColumn(const Column& column, size_t position) {
  if (FindColumn(column.property)) return false;
  Column c = column;
  // The limits are put in order before the width is clamped, as std::clamp needs a low bound no
  // greater than the high one. A minimum of 50 with a maximum of 20 gives 50 for both, and a width
  // of 100 then becomes 50.
  c.min_width = std::max(0.0, c.min_width);
  c.max_width = std::max(c.min_width, c.max_width);
  c.width = std::clamp(c.width, c.min_width, c.max_width);
  position = std::min(position, columns_.size());
  columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(position), c);
  // A new column may be the one the rows are to be sorted by.
  SortRows();
  SetNeedsDisplay();
  return true;
}

bool TableView::SetColumnWidth(uint32_t property, double width) {
  for (Column& c : columns_) {
    if (c.property != property) continue;
    c.width = std::clamp(width, c.min_width, c.max_width);
    SetNeedsDisplay();
    // Columns to the right of this one shift with its width, so the field may have to move even
    // when it is over another column.
    PlaceEditor();
    return true;
  }
  return false;
}

double TableView::ColumnWidth(uint32_t property) const {
  const Column* c = FindColumn(property);
  return c ? c->width : 0;
}

void TableView::SetSortProperty(uint32_t property) {
  sort_property_ = property;
  Sort();
}

void TableView::SetSortOrder(SortOrder order) {
  sort_order_ = order;
  Sort();
}

void TableView::Sort() {
  SortRows();
  // Rows of their own heights move the row tops.
  if (!item_heights_.empty()) SetScrollOffset(scroll_);
  // Needed even after SetScrollOffset, which returns early when the offset stays the same: the
  // edited row may have moved all the same.
  PlaceEditor();
  SetNeedsDisplay();
}

// False both ways round means the two items are equal. Without a comparison, or with a sort
// property that names no sortable column, that holds for any pair, and sorting leaves rows_ as it
// stands. Decreasing order swaps the arguments instead of negating the result, because a negated
// result would put equal items before each other, which the standard sort algorithms do not allow.
bool TableView::ComesBefore(ItemId a, ItemId b) const {
  if (!less_) return false;
  const Column* c = FindColumn(sort_property_);
  if (!c || !c->sortable) return false;
  return sort_order_ == SortOrder::kIncreasing ? less_(a, b, sort_property_) : less_(b, a, sort_property_);
}

void TableView::SortRows() {
  // Stable, so equal items keep their present order, and turning the sort order round does not
  // reverse them among themselves.
  std::stable_sort(rows_.begin(), rows_.end(), [this](ItemId a, ItemId b) { return ComesBefore(a, b); });
}

bool TableView::AddItems(std::span<const ItemId> items) {
  // The whole list is checked before the first insertion, so a refusal leaves the table as it was.
  // HasItem finds items already in a row, and this set finds repeats within the list.
  std::unordered_set<ItemId> seen;
  for (ItemId item : items)
    if (item == kNoItem || HasItem(item) || !seen.insert(item).second) return false;
  // The binary search relies on rows_ being sorted by the present comparison. SetLess does not
  // sort, so with rows in place a new comparison needs a call to Sort before more items are added.
  for (ItemId item : items) {
    // Rows stay sorted: each goes after the last row that does not come after it.
    auto at = std::upper_bound(rows_.begin(), rows_.end(), item,
                               [this](ItemId a, ItemId b) { return ComesBefore(a, b); });
    rows_.insert(at, item);
  }
  if (!item_heights_.empty()) SetScrollOffset(scroll_);
  PlaceEditor();
  SetNeedsDisplay();
  return true;
}

bool TableView::RemoveItem(ItemId item) {
  auto it = std::find(rows_.begin(), rows_.end(), item);
  if (it == rows_.end()) return false;
  if (item == editing_item_) EndEditing(false);
  // Ending the edit calls the owner, who may add or remove items; the iterator found above may no
  // longer be valid.
  it = std::find(rows_.begin(), rows_.end(), item);
  if (it == rows_.end()) return true;  // the edit's end took it already
  rows_.erase(it);
  item_heights_.erase(item);
  // The row and its height are gone and the selection is cleared before the owner hears of it, so
  // a call back into the table finds it consistent.
  if (selected_ == item) {
    selected_ = kNoItem;
    if (selection_changed_) selection_changed_(kNoItem);
  }
  // Fewer rows lower the largest offset. With ten rows of 18 and room for five it is 90; with nine
  // it is 72, and a table at its end is pulled back to that.
  SetScrollOffset(scroll_);
  PlaceEditor();
  SetNeedsDisplay();
  return true;
}

void TableView::RemoveAllItems() {
  EndEditing(false);
  rows_.clear();
  item_heights_.clear();
  // Read after EndEditing, whose callback may itself change the selection, and before the
  // clearing, so that the owner is told only when something was selected.
  bool had = selected_ != kNoItem;
  selected_ = kNoItem;
  scroll_ = 0;
  if (had && selection_changed_) selection_changed_(kNoItem);
  SetNeedsDisplay();
}

bool TableView::HasItem(ItemId item) const { return RowOfItem(item) != SIZE_MAX; }

TableView::ItemId TableView::ItemAtRow(size_t row) const { return row < rows_.size() ? rows_[row] : kNoItem; }

// A linear search, also behind HasItem and SelectedRow. kNoItem is never in rows_, since AddItems
// refuses it, so looking up an empty selection gives SIZE_MAX.
size_t TableView::RowOfItem(ItemId item) const {
  auto it = std::find(rows_.begin(), rows_.end(), item);
  return it == rows_.end() ? SIZE_MAX : static_cast<size_t>(it - rows_.begin());
}

// Repaints only: if the new data changes the item's place in the order, Sort has to be called.
void TableView::UpdateItem(ItemId item) {
  size_t row = RowOfItem(item);
  if (row != SIZE_MAX) SetNeedsDisplayInRect(RowRect(row));
}

bool TableView::Select(ItemId item) {
  if (item != kNoItem && !HasItem(item)) return false;
  // Selecting the selected item again succeeds without a callback. An owner that calls Select from
  // its own callback with the same item therefore does not loop.
  if (selected_ == item) return true;
  selected_ = item;
  SetNeedsDisplay();
  if (selection_changed_) selection_changed_(item);
  return true;
}

void TableView::ClearSelection() { Select(kNoItem); }

void TableView::SetRowHeight(double h) {
  // The same row stays at the top, where it can.
  const size_t row = TopRow();
  // At least 1, since other methods divide by this height. The top row was read before the change
  // because the old offset only makes sense with the old height: at offset 90, rows of 18 have row
  // 5 on top, and with rows of 24 the offset becomes 120.
  row_height_ = std::max(1.0, h);
  scroll_ = std::clamp(RowTop(row), 0.0, MaxScrollOffset());
  PlaceEditor();
  SetNeedsDisplay();
}

bool TableView::SetItemRowHeight(ItemId item, double h) {
  if (!HasItem(item)) return false;
  const size_t row = TopRow();
  // The first entry here switches the geometry of the whole table from multiplying to adding up
  // row by row. An entry stays until its item is removed, even if it equals the common height.
  item_heights_[item] = std::max(1.0, h);
  scroll_ = std::clamp(RowTop(row), 0.0, MaxScrollOffset());
  PlaceEditor();
  SetNeedsDisplay();
  return true;
}

double TableView::ItemRowHeight(ItemId item) const {
  const size_t row = RowOfItem(item);
  return row == SIZE_MAX ? 0.0 : HeightOfRow(row);
}

double TableView::HeightOfRow(size_t row) const {
  if (!item_heights_.empty() && row < rows_.size()) {
    auto it = item_heights_.find(rows_[row]);
    if (it != item_heights_.end()) return it->second;
  }
  return row_height_;
}

// The row count itself is a valid argument and gives the height of all rows together. With row 1
// at 40 and the others at 18, row 2 starts at 58.
double TableView::RowTop(size_t row) const {
  if (item_heights_.empty()) return double(row) * row_height_;
  double y = 0;
  for (size_t r = 0; r < row; ++r) y += HeightOfRow(r);
  return y;
}

// A row owns its top edge but not its bottom one: with heights 18, 40 and 18, an offset of 18 is
// in row 1 and 58 in row 2. Negative offsets count as row 0.
size_t TableView::RowAtOffset(double offset) const {
  if (item_heights_.empty()) return std::min(rows_.size(), static_cast<size_t>(std::max(0.0, offset) / row_height_));
  double bottom = 0;
  for (size_t r = 0; r < rows_.size(); ++r) {
    bottom += HeightOfRow(r);
    if (offset < bottom) return r;
  }
  return rows_.size();
}

size_t TableView::TopRow() const {
  // Rounded, not cut off, since the offset is a multiple of the height except for floating-point
  // error, and a quotient just under 5 still means row 5.
  if (item_heights_.empty()) return static_cast<size_t>(std::round(scroll_ / row_height_));
  // The offset is a row's top; a row count short of it only by rounding
  // still names that row.
  return RowAtOffset(scroll_ + 1e-9);
}

void TableView::SetFont(const gfx::Font& font) {
  font_ = font;
  SetNeedsDisplay();
}

gfx::Rect TableView::RowRect(size_t row) const {
  if (row >= rows_.size()) return {};
  return gfx::Rect(0, header_height_ + RowTop(row) - scroll_, bounds().width(), HeightOfRow(row));
}

size_t TableView::RowAtPoint(gfx::Point p) const {
  if (p.y < header_height_ || p.x < 0 || p.x >= bounds().width()) return SIZE_MAX;
  double y = p.y - header_height_ + scroll_;
  if (y < 0) return SIZE_MAX;
  const size_t row = RowAtOffset(y);
  return row < rows_.size() ? row : SIZE_MAX;
}

// Never 0, so even a view lower than one row counts as showing one. With 95 under the header and
// rows of 18 the answer is 5.
size_t TableView::WholeRowsShown() const {
  const double visible = std::max(0.0, bounds().height() - header_height_);
  if (item_heights_.empty()) return std::max<size_t>(1, static_cast<size_t>(std::floor(visible / row_height_)));
  // From the row at the top; past the last row, rows of the one height.
  size_t shown = 0;
  double used = 0;
  size_t r = TopRow();
  for (; r < rows_.size() && used + HeightOfRow(r) <= visible; ++r, ++shown) used += HeightOfRow(r);
  if (r >= rows_.size()) shown += static_cast<size_t>(std::floor((visible - used) / row_height_));
  return std::max<size_t>(1, shown);
}

double TableView::MaxScrollOffset() const {
  if (item_heights_.empty()) {
    const size_t shown = WholeRowsShown();
    return rows_.size() > shown ? double(rows_.size() - shown) * row_height_ : 0.0;
  }
  // The top of the first of the last rows that fit whole; the last row
  // alone when it does not.
  const double visible = std::max(0.0, bounds().height() - header_height_);
  // Walks up from the end while rows still fit. With heights 18, 40, 18 and 30 and room for 60,
  // the last two take 48 and the next would make 88, so row 2 comes first and the result is its
  // top, 58. If all rows fit, the walk reaches row 0 and nothing scrolls.
  size_t first = rows_.size();
  double used = 0;
  while (first > 0) {
    const double h = HeightOfRow(first - 1);
    if (first < rows_.size() && used + h > visible) break;
    used += h;
    --first;
  }
  return RowTop(first);
}

// Keeps the rule that scroll_ is a row's top. With rows of 18, 40 becomes 36; with heights 18, 40
// and 18, 45 lies in row 1 but is nearer to the top of row 2, so it becomes 58. The upper limit is
// a row top too, so clamping does not break the rule.
void TableView::SetScrollOffset(double offset) {
  double row;
  if (item_heights_.empty()) {
    row = std::round(offset / row_height_) * row_height_;
  } else {
    // The nearest row top.
    const size_t r = RowAtOffset(std::max(0.0, offset));
    row = RowTop(r);
    if (r < rows_.size() && RowTop(r + 1) - offset < offset - row) row = RowTop(r + 1);
  }
  const double clamped = std::clamp(row, 0.0, MaxScrollOffset());
  if (clamped == scroll_) return;
  scroll_ = clamped;
  PlaceEditor();
  SetNeedsDisplay();
}

void TableView::FrameChanged(const gfx::Rect&) {
  // Another height shows another number of whole rows.
  SetScrollOffset(scroll_);
  // The call above places the field only when the offset changes, yet a new width alone can change
  // how much of the cell is in view.
  PlaceEditor();
}

void TableView::SetShowsScrollBar(bool shows) {
  if (shows == shows_scroll_bar_) return;
  shows_scroll_bar_ = shows;
  SetNeedsDisplay();
}

gfx::Rect TableView::ScrollThumbRect() const {
  const double max = MaxScrollOffset();
  if (!shows_scroll_bar_ || max <= 0) return {};
  const double h = std::max(0.0, bounds().height() - header_height_);
  // The thumb takes the share of the track that the view has of the rows: with a track of 90 and a
  // largest offset of 90 it is 45 long, and at offset 36 it sits 18 down the track. It is at least
  // 16 long, or the whole track where that is shorter, which keeps the clamp's bounds in order.
  const double thumb = std::clamp(h * h / (h + max), std::min(16.0, h), h);
  const double y = header_height_ + (h - thumb) * scroll_ / max;
  return gfx::Rect(bounds().width() - kScrollBarWidth + 1, y, kScrollBarWidth - 2, thumb);
}

void TableView::SetHeaderHeight(double h) {
  header_height_ = std::max(0.0, h);
  PlaceEditor();
  SetNeedsDisplay();
}

bool TableView::EditItem(ItemId item, uint32_t property) {
  if (item == kNoItem) {
    EndEditing(true);
    return true;
  }
  const auto column =
      std::find_if(columns_.begin(), columns_.end(), [property](const Column& c) { return c.property == property; });
  // Refused before the running edit is touched, so a bad item or column does not end it.
  if (!HasItem(item) || column == columns_.end()) return false;
  EndEditing(true);
  // The edit's end may have taken the item away.
  const size_t row = RowOfItem(item);
  if (row == SIZE_MAX) return false;
  // Into view: a row not shown whole comes to the top (or as near as the
  // end lets it, where it is shown whole too).
  const double visible = std::max(0.0, bounds().height() - header_height_);
  const double top = RowTop(row);
  if (top < scroll_ || top + HeightOfRow(row) > scroll_ + visible) SetScrollOffset(top);
  auto field = std::make_unique<CellEditor>(gfx::Rect(), this);
  field->SetFont(font_);
  field->SetStringValue(cell_text_ ? cell_text_(item, property) : std::string());
  field->SelectAll();
  // Ends the edit with its text kept when the field reports its own end. EndEditing clears this
  // handler first thing on the field's way out, so one edit is not ended twice.
  field->on_end_editing = [this](TextField&) { EndEditing(true); };
  editing_item_ = item;
  editing_property_ = property;
  // The view tree owns the field; editor_ only points at it. The item and property are set first
  // because PlaceEditor finds the cell by them.
  editor_ = static_cast<TextField*>(AddSubview(std::move(field)));
  PlaceEditor();
  if (Window* w = window()) w->MakeFirstResponder(editor_);
  if (edit_changed_) edit_changed_(item, property, true);
  SetNeedsDisplay();
  return true;
}

void TableView::EndEditing(bool keep_text) {
  if (!editor_) return;
  // Holds because EditItem alone sets editor_ to a field, and that field is a CellEditor.
  auto* field = static_cast<CellEditor*>(editor_);
  const ItemId item = editing_item_;
  const uint32_t property = editing_property_;
  const std::string text = field->StringValue();
  Window* w = window();
  // The keyboard comes back to the table unless it is on its way elsewhere.
  const bool had_keys = w && w->first_responder() == field && !field->resigning();
  // Cleared before the field is removed and the owner called: a nested EndEditing then returns at
  // once, and a callback may start a new edit. The callbacks below use the copies taken above.
  editor_ = nullptr;
  editing_item_ = kNoItem;
  editing_property_ = 0;
  field->on_end_editing = nullptr;
  // Takes over the field from the view tree and frees the one retired before it. Destroying this
  // one here could pull it from under its own running method.
  retired_editor_ = field->RemoveFromSuperview();
  if (had_keys) w->MakeFirstResponder(this);
  if (keep_text && cell_edited_) cell_edited_(item, property, text);
  if (edit_changed_) edit_changed_(item, property, false);
  // Looks the item up again, so nothing happens if a callback has removed it.
  UpdateItem(item);
}

// A field whose row is scrolled out is hidden, not ended, so its text is still there when the row
// returns. A missing row or column gives an empty cell, which hides it as well.
void TableView::PlaceEditor() {
  if (!editor_) return;
  const size_t row = RowOfItem(editing_item_);
  size_t column = SIZE_MAX;
  for (size_t c = 0; c < columns_.size(); ++c)
    if (columns_[c].property == editing_property_) column = c;
  const gfx::Rect cell = CellRect(row, column);
  // Only over a row that is drawn: whole, under the header, clear of the
  // scroll bar.
  const double bar = ScrollThumbRect().IsEmpty() ? 0.0 : kScrollBarWidth;
  const gfx::Rect rows(0, header_height_, std::max(0.0, bounds().width() - bar),
                       std::max(0.0, bounds().height() - header_height_));
  // The half pixel allows for rounding in the sums behind the row tops.
  const bool shown = !cell.IsEmpty() && cell.y() >= rows.y() - 0.5 && cell.max_y() <= rows.max_y() + 0.5;
  if (shown) editor_->SetFrame(cell.Intersection(rows));
  editor_->SetHidden(!shown);
}

// Each column owns its left edge but not its right: with two columns of 100, x = 100 is in the
// second. The y is not looked at.
size_t TableView::ColumnAtPoint(gfx::Point p) const {
  double x = 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (p.x >= x && p.x < x + columns_[i].width) return i;
    x += columns_[i].width;
  }
  return SIZE_MAX;
}

gfx::Rect TableView::ColumnHeaderRect(size_t column) const {
  double x = 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i == column) return gfx::Rect(x, 0, columns_[i].width, header_height_);
    x += columns_[i].width;
  }
  return {};
}

gfx::Rect TableView::CellRect(size_t row, size_t column) const {
  const gfx::Rect r = RowRect(row), h = ColumnHeaderRect(column);
  if (r.IsEmpty() || h.IsEmpty()) return {};
  return gfx::Rect(h.x(), r.y(), h.width(), r.height());
}

void TableView::HighlightSelectionInClipRect(gfx::Context& context, const gfx::Rect&) {
  const size_t row = SelectedRow();
  if (row == SIZE_MAX) return;
  context.SetFillColor(kSelectionFill);
  // The row may be scrolled out of view; the clip that Draw has set keeps the fill off the header
  // and the scroll bar.
  context.FillRect(RowRect(row));
}

void TableView::DrawCell(gfx::Context& context, size_t row, size_t column, const gfx::Rect& r) {
  // Neither index is checked, so a caller must pass a row and a column that exist.
  const ItemId item = rows_[row];
  const std::string text = cell_text_ ? cell_text_(item, columns_[column].property) : std::string();
  if (text.empty()) return;
  const gfx::FontMetrics m = gfx::TextMeasurer::Current().Metrics(font_);
  context.Save();
  context.ClipToRect(r);
  // As a title: a text wider than the part of its cell shown ends in an
  // ellipsis, clear of the scroll bar.
  const double bar = ScrollThumbRect().IsEmpty() ? 0.0 : kScrollBarWidth;
  const double shown = std::min(r.max_x(), bounds().width() - bar) - r.x() - 2 * kCellInset;
  // Centres the text by its ascent and descent. In a row of 18 with an ascent of 10 and a descent
  // of 4 the baseline is 12 down, leaving 2 above and 2 below. The selected item's white text
  // counts on the selection fill being painted already.
  context.DrawText(gfx::FitTextToWidth(text, font_, shown),
                   {r.x() + kCellInset, r.y() + (r.height() + m.ascent - m.descent) / 2}, font_,
                   item == selected_ ? gfx::Color::White() : gfx::Color::Black());
  context.Restore();
}

void TableView::DrawRow(gfx::Context& context, size_t row, const gfx::Rect&) {
  for (size_t c = 0; c < columns_.size(); ++c) DrawCell(context, row, c, CellRect(row, c));
}

void TableView::DrawHeaderCell(gfx::Context& context, size_t column, const gfx::Rect& r) {
  const Column& c = columns_[column];
  const gfx::FontMetrics m = gfx::TextMeasurer::Current().Metrics(font_);
  context.Save();
  context.ClipToRect(r);
  gfx::Font title = font_;
  // Chosen before the title is fitted, so that the width is measured in the font it is drawn with.
  title.bold = c.property == sort_property_ && c.sortable;
  // A column running past the view's edge has its title cut to the part
  // shown, with an ellipsis, rather than clipped in the middle of a word.
  const double shown = std::min(r.max_x(), bounds().width()) - r.x() - 2 * kCellInset;
  context.DrawText(gfx::FitTextToWidth(c.title, title, shown),
                   {r.x() + kCellInset, r.y() + (r.height() + m.ascent - m.descent) / 2}, title, gfx::Color::Black());
  context.Restore();
  context.SetFillColor(kGridLine);
  context.FillRect(gfx::Rect(r.max_x() - 1, 0, 1, header_height_));
}

void TableView::Draw(gfx::Context& context, const gfx::Rect& dirty) {
  (void)dirty;
  const double width = bounds().width(), height = bounds().height();

  // The whole view is painted, whatever part was asked for.
  context.SetFillColor(gfx::Color::White());
  context.FillRect(gfx::Rect(0, 0, width, height));

  // Rows, under the header, clear of the scroll bar.
  const gfx::Rect thumb = ScrollThumbRect();
  const double bar = thumb.IsEmpty() ? 0.0 : kScrollBarWidth;
  context.Save();
  const gfx::Rect rows_clip(0, header_height_, std::max(0.0, width - bar), std::max(0.0, height - header_height_));
  context.ClipToRect(rows_clip);
  HighlightSelectionInClipRect(context, rows_clip);
  size_t first = item_heights_.empty() ? static_cast<size_t>(scroll_ / row_height_) : TopRow();
  // Only whole rows: one the bottom edge would cut is left for a scroll.
  for (size_t row = first; row < rows_.size(); ++row) {
    const gfx::Rect r = RowRect(row);
    // The second test lets the top row through even when it is taller than the view; without it
    // such a table would show no rows. With a height of 115, a header of 20 and rows of 18, the
    // fifth row ends at 110 and is drawn, and the sixth would end at 128 and stops the loop.
    if (r.max_y() > height + 0.5 && r.y() > header_height_ + 0.5) break;
    DrawRow(context, row, rows_clip);
  }
  context.Restore();
  if (!thumb.IsEmpty()) {
    context.SetFillColor(kScrollTrack);
    context.FillRect(gfx::Rect(width - kScrollBarWidth, header_height_, kScrollBarWidth, rows_clip.height()));
    context.SetFillColor(kScrollThumb);
    context.FillRect(thumb);
  }

  // Header, with a line under it and between the columns. The last
  // column's title reaches the right edge: a view wider than its columns
  // shows no empty title cell after them.
  context.SetFillColor(kHeaderFill);
  context.FillRect(gfx::Rect(0, 0, width, header_height_));
  for (size_t c = 0; c < columns_.size(); ++c) {
    gfx::Rect cell = ColumnHeaderRect(c);
    if (c + 1 == columns_.size() && cell.max_x() < width)
      cell = gfx::Rect(cell.x(), 0, width - cell.x(), header_height_);
    DrawHeaderCell(context, c, cell);
  }
  context.SetFillColor(kGridLine);
  context.FillRect(gfx::Rect(0, header_height_ - 1, width, 1));
}

bool TableView::MouseDown(const MouseEvent& e) {
  // A click beside the field ends the edit, keeping its text.
  EndEditing(true);
  gfx::Point p = ConvertFromWindow(e.location);
  if (p.y < header_height_) {
    double edge = 0;
    // Edges are tried before titles, so a press within the grip of an edge starts a resize and
    // does not sort. Where two edges are both in reach, the left one wins.
    for (const Column& c : columns_) {
      edge += c.width;
      if (std::fabs(p.x - edge) <= kEdgeGrip) {
        resizing_any_ = true;
        resizing_ = c.property;
        resize_from_x_ = p.x;
        resize_from_width_ = c.width;
        return true;
      }
    }
    double x = 0;
    for (const Column& c : columns_) {
      if (p.x >= x && p.x < x + c.width) {
        if (!c.sortable) return true;
        // A click on the column already sorted by turns the order round; a click on another one
        // keeps the present order.
        if (c.property == sort_property_) {
          SetSortOrder(sort_order_ == SortOrder::kIncreasing ? SortOrder::kDecreasing : SortOrder::kIncreasing);
        } else {
          SetSortProperty(c.property);
        }
        return true;
      }
      x += c.width;
    }
    return true;
  }
  size_t row = RowAtPoint(p);
  // The row is looked up after the edit has ended, as its callbacks may have moved the rows. A
  // click below the last row clears the selection.
  Select(row == SIZE_MAX ? kNoItem : rows_[row]);
  return true;
}

bool TableView::MouseDragged(const MouseEvent& e) {
  if (!resizing_any_) return false;
  // Measured from where the drag began, not from the last move, so clamping loses nothing: from
  // 100 with a minimum of 30, dragging 90 left gives 30, and coming back to 50 left gives 50.
  SetColumnWidth(resizing_, resize_from_width_ + ConvertFromWindow(e.location).x - resize_from_x_);
  return true;
}

bool TableView::MouseUp(const MouseEvent&) {
  if (!resizing_any_) return false;
  resizing_any_ = false;
  return true;
}

bool TableView::ScrollWheel(const ScrollEvent& e) {
  // A positive delta moves towards the top. With rows of 18, two moves of -10 leave 10 and then 20
  // in store: the first scrolls nothing, the second scrolls one row and keeps 2.
  wheel_rest_ -= e.delta_y;
  const double rows = std::trunc(wheel_rest_ / row_height_);
  wheel_rest_ -= rows * row_height_;
  if (item_heights_.empty()) {
    SetScrollOffset(scroll_ + rows * row_height_);
  } else {
    // With rows of their own heights the wheel still counts in steps of the common height, then
    // moves that many rows. A result of the row count is allowed, since SetScrollOffset cuts it
    // back to the end.
    const double top = std::clamp(double(TopRow()) + rows, 0.0, double(rows_.size()));
    SetScrollOffset(RowTop(static_cast<size_t>(top)));
  }
  // What is left over towards an end already reached is no move.
  if ((scroll_ <= 0 && wheel_rest_ < 0) || (scroll_ >= MaxScrollOffset() && wheel_rest_ > 0)) wheel_rest_ = 0;
  return true;
}

bool TableView::KeyDown(const KeyEvent& e) {
  if (rows_.empty() || (e.key != KeyEvent::Key::kUp && e.key != KeyEvent::Key::kDown)) return false;
  size_t row = RowOfItem(selected_);
  // With nothing selected, Down starts at the first row and Up at the last. At either end the
  // selection stays, and the key still counts as handled.
  if (row == SIZE_MAX) row = e.key == KeyEvent::Key::kDown ? 0 : rows_.size() - 1;
  else if (e.key == KeyEvent::Key::kDown && row + 1 < rows_.size()) ++row;
  else if (e.key == KeyEvent::Key::kUp && row > 0) --row;
  Select(rows_[row]);
  return true;
}

}  // namespace platform::ui
