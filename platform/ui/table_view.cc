#include "platform/ui/table_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/gfx/text_measurer.h"

namespace platform::ui {

using gfx::Point;
using gfx::Rect;

namespace {

int CompareText(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

TableView::TableView() : TableView(Rect()) {}

TableView::TableView(const Rect& frame) : View(frame) {}

bool TableView::AddColumn(Column column, int position) {
  for (const Column& c : columns_)
    if (c.id == column.id) return false;
  column.width = std::clamp(column.width, column.min_width, std::max(column.min_width, column.max_width));
  if (position < 0 || size_t(position) > columns_.size()) position = int(columns_.size());
  columns_.insert(columns_.begin() + position, std::move(column));
  if (columns_.size() == 1 && sort_column_ == 0) sort_column_ = columns_[0].id;
  SetNeedsDisplay();
  return true;
}

bool TableView::SetColumnWidth(uint32_t column, double width) {
  for (Column& c : columns_) {
    if (c.id != column) continue;
    c.width = std::clamp(width, c.min_width, std::max(c.min_width, c.max_width));
    SetNeedsDisplay();
    return true;
  }
  return false;
}

void TableView::Changed() {
  order_valid_ = false;
  SetNeedsDisplay();
}

bool TableView::AddItem(ItemId id) {
  if (rows_.count(id)) return false;
  Row row;
  row.sequence = next_sequence_++;
  rows_.emplace(id, std::move(row));
  order_.push_back(id);
  Changed();
  return true;
}

bool TableView::RemoveItem(ItemId id) {
  if (!rows_.erase(id)) return false;
  order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
  if (selected_ == id) selected_.reset();
  SetNeedsDisplay();
  return true;
}

void TableView::RemoveAllItems() {
  rows_.clear();
  order_.clear();
  selected_.reset();
  scroll_ = 0;
  SetNeedsDisplay();
}

bool TableView::SetCellText(ItemId id, uint32_t column, std::string text) {
  auto it = rows_.find(id);
  if (it == rows_.end()) return false;
  it->second.cells[column] = std::move(text);
  Changed();
  return true;
}

std::string TableView::CellText(ItemId id, uint32_t column) const {
  auto it = rows_.find(id);
  if (it == rows_.end()) return {};
  auto c = it->second.cells.find(column);
  return c == it->second.cells.end() ? std::string() : c->second;
}

void TableView::SetSortColumn(uint32_t column) {
  if (column == sort_column_) return;
  sort_column_ = column;
  Changed();
}

void TableView::SetSortOrder(SortOrder order) {
  if (order == sort_order_) return;
  sort_order_ = order;
  Changed();
}

void TableView::SetCompare(Compare compare) {
  compare_ = std::move(compare);
  Changed();
}

void TableView::Sort() {
  if (order_valid_) return;
  const uint32_t col = sort_column_;
  const bool descending = sort_order_ == SortOrder::kDescending;
  auto before = [&](ItemId a, ItemId b) {
    const Row& ra = rows_.at(a);
    const Row& rb = rows_.at(b);
    bool lt, gt;
    if (compare_) {
      lt = compare_(a, b, col);
      gt = compare_(b, a, col);
    } else {
      const int c = CompareText(CellText(a, col), CellText(b, col));
      lt = c < 0, gt = c > 0;
    }
    if (lt != gt) return descending ? gt : lt;
    return ra.sequence < rb.sequence;  // ties: order of addition
  };
  std::sort(order_.begin(), order_.end(), before);
  order_valid_ = true;
}

const std::vector<TableView::ItemId>& TableView::Rows() {
  Sort();
  return order_;
}

std::optional<size_t> TableView::RowOf(ItemId id) {
  Sort();
  auto it = std::find(order_.begin(), order_.end(), id);
  if (it == order_.end()) return std::nullopt;
  return size_t(it - order_.begin());
}

void TableView::SetAttributes(const TextAttributes& attributes) {
  attributes_ = attributes;
  SetNeedsDisplay();
}

void TableView::SetRowHeight(double height) {
  if (!(height >= 1)) height = 1;
  row_height_ = height;
  SetNeedsDisplay();
}

std::optional<uint32_t> TableView::ColumnAt(double x) const {
  double left = bounds().x();
  for (const Column& c : columns_) {
    if (x >= left && x < left + c.width) return c.id;
    left += c.width;
  }
  return std::nullopt;
}

std::optional<TableView::ItemId> TableView::ItemAt(Point p) {
  const double y = p.y - bounds().y() - header_height_;
  if (y < 0 || !bounds().Contains(p)) return std::nullopt;
  const double row = std::floor((y + ScrollValue()) / row_height_);
  Sort();
  if (row < 0 || row >= double(order_.size())) return std::nullopt;
  return order_[size_t(row)];
}

void TableView::SelectItem(std::optional<ItemId> id) {
  if (id && !rows_.count(*id)) id.reset();
  if (id == selected_) return;
  selected_ = id;
  SetNeedsDisplay();
}

double TableView::MaxScrollValue() {
  const double content = double(rows_.size()) * row_height_;
  return std::max(0.0, content - std::max(0.0, bounds().height() - header_height_));
}

double TableView::ScrollValue() {
  scroll_ = std::clamp(scroll_, 0.0, MaxScrollValue());
  return scroll_;
}

void TableView::SetScrollValue(double value) {
  if (!std::isfinite(value)) value = 0;
  value = std::clamp(value, 0.0, MaxScrollValue());
  if (value == scroll_) return;
  scroll_ = value;
  SetNeedsDisplay();
}

void TableView::Draw(gfx::Context& ctx, const Rect& dirty) {
  Sort();
  const Rect b = bounds();
  ctx.SetFillColor(gfx::Color::White());
  ctx.FillRect(dirty.Intersection(b));
  gfx::TextMeasurer& m = gfx::TextMeasurer::Current();
  const gfx::FontMetrics fm = m.Metrics(attributes_.font());
  const double text_dy = (row_height_ - fm.ascent - fm.descent) / 2 + fm.ascent;

  // Rows.
  ctx.Save();
  ctx.ClipToRect(Rect(b.x(), b.y() + header_height_, b.width(), std::max(0.0, b.height() - header_height_)));
  const double scroll = ScrollValue();
  const size_t first = size_t(std::max(0.0, std::floor(scroll / row_height_)));
  for (size_t r = first; r < order_.size(); ++r) {
    const double top = b.y() + header_height_ + double(r) * row_height_ - scroll;
    if (top >= b.max_y()) break;
    if (selected_ == order_[r]) {
      ctx.SetFillColor({0.7, 0.82, 1.0, 1});
      ctx.FillRect(Rect(b.x(), top, b.width(), row_height_));
    }
    double left = b.x();
    for (const Column& c : columns_) {
      ctx.Save();
      ctx.ClipToRect(Rect(left, top, c.width, row_height_));
      ctx.DrawText(CellText(order_[r], c.id), {left + 4, top + text_dy}, attributes_.font(),
                   attributes_.color);
      ctx.Restore();
      left += c.width;
    }
  }
  ctx.Restore();

  // Header.
  ctx.SetFillColor({0.92, 0.92, 0.92, 1});
  ctx.FillRect(Rect(b.x(), b.y(), b.width(), header_height_));
  ctx.SetStrokeColor({0.6, 0.6, 0.6, 1});
  double left = b.x();
  gfx::Font header = attributes_.font();
  header.bold = true;
  const double header_dy = (header_height_ - fm.ascent - fm.descent) / 2 + fm.ascent;
  for (const Column& c : columns_) {
    ctx.Save();
    ctx.ClipToRect(Rect(left, b.y(), c.width, header_height_));
    ctx.DrawText(c.title, {left + 4, b.y() + header_dy}, header, attributes_.color);
    ctx.Restore();
    left += c.width;
    ctx.BeginPath();
    ctx.MoveTo({left - 0.5, b.y()});
    ctx.LineTo({left - 0.5, b.y() + header_height_});
    ctx.StrokePath();
  }
}

bool TableView::MouseDown(const MouseEvent& e) {
  if (e.button != MouseEvent::Button::kPrimary) return false;
  const Point p = ConvertFromWindow(e.location);
  if (p.y < bounds().y() + header_height_) {
    if (std::optional<uint32_t> col = ColumnAt(p.x)) {
      if (*col == sort_column_)
        SetSortOrder(sort_order_ == SortOrder::kAscending ? SortOrder::kDescending
                                                          : SortOrder::kAscending);
      else
        SetSortColumn(*col);
    }
    return true;
  }
  SelectItem(ItemAt(p));
  return true;
}

bool TableView::ScrollWheel(const ScrollEvent& e) {
  if (MaxScrollValue() <= 0 || e.delta_y == 0) return false;
  SetScrollValue(ScrollValue() - e.delta_y);
  return true;
}

}  // namespace platform::ui
