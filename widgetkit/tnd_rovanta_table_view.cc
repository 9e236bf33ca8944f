#include "widgetkit/tnd_rovanta_table_view.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/ui/window.h"
#include "widgetkit/tnd_rovanta_menu.h"
#include "widgetkit/tnd_rovanta_scroller.h"

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;

namespace {

// A styled string drawn in its first run's look, on one line.
void DrawStyled(platform::gfx::Context& ctx, const platform::ui::View& view, const platform::ui::StyledText& t,
                const Rect& r) {
  if (t.length() == 0) return;
  const platform::ui::TextAttributes a = t.runs().empty() ? platform::ui::TextAttributes{} : t.runs()[0].attributes;
  widgetkit::DrawLineInRect(ctx, view, t.Utf8(), r, a.font(), a.color, false);
}

int AsIndex(size_t i) { return i == SIZE_MAX ? -1 : int(i); }

}  // namespace

// ---- cells ----

void TndTableColumCell::drawWithFrame(platform::gfx::Context& ctx, const Rect& R, const platform::ui::View& view,
                                      const TndCellValue& value) const {
  const Rect T(R.x() + 4, R.y(), R.width() - 10, R.height());
  if (const auto* s = std::get_if<std::string>(&value)) {
    widgetkit::DrawLineInRect(ctx, view, *s, T, font_.value_or(platform::gfx::Font{}),
                              font_color_.value_or(Color::Black()), false);
  } else if (const auto* img = std::get_if<platform::ui::ViewImage::Ptr>(&value)) {
    if (*img && (*img)->IsValid()) {
      const platform::gfx::Size sz = (*img)->size();
      (*img)->Draw(ctx, Rect(R.x() + 5, R.y(), sz.width, sz.height), {}, platform::ui::ViewImage::Operation::kSourceOver,
                   1);
    }
  } else if (const auto* styled = std::get_if<platform::ui::StyledText>(&value)) {
    DrawStyled(ctx, view, *styled, T);
  }
  // Numbers and nothing draw nothing; the cell has no background.
}

Rect TndTableHeaderCell::titleRectForFrame(const Rect& R) const {
  const double g = std::trunc(font_.size + 4);
  return Rect(R.x() + 2, R.y() + (R.height() - g) / 2, R.width() - 2, g);
}

TndTableHeaderCell::SortIndicator TndTableHeaderCell::sortIndicatorForFrame(const Rect& R,
                                                                           const TndRovantaTableView& table) const {
  SortIndicator out;
  const std::optional<Point>& mouse = table.mouseLocation();
  const size_t m = mouse ? table.ColumnAtPoint(*mouse) : SIZE_MAX;
  if (m == SIZE_MAX) {
    out.drawn = true;  // ascending, priority 1: no arrow shows
    return out;
  }
  if (string_ != std::to_string(table.columns()[m].property)) return out;
  out.drawn = true;
  const size_t c = table.ColumnAtPoint({R.x() + 1, R.y() + 1});
  if (c != SIZE_MAX && table.columns()[c].property == table.sort_property()) {
    out.priority = 0;
    out.ascending = table.sort_order() == platform::ui::TableView::SortOrder::kIncreasing;
  }
  return out;
}

void TndTableHeaderCell::drawInteriorWithFrame(platform::gfx::Context& ctx, const Rect& R,
                                               const TndRovantaTableView& table) const {
  if (line_color_) {
    ctx.SetFillColor(*line_color_);
    ctx.FillRect(R);
    ctx.SetFillColor(background_);
    ctx.FillRect(Rect(R.x(), R.y(), R.width() - 1, R.height()));
    // The separator stops 4 points before the header's bottom.
    ctx.SetFillColor(background_);
    ctx.FillRect(Rect(R.x(), R.height() - 4, R.width(), 4));
  } else {
    ctx.SetFillColor(background_);
    ctx.FillRect(R);
  }
  const Rect title = titleRectForFrame(R);
  if (attributed_) DrawStyled(ctx, table, *attributed_, title);
  else if (!string_.empty())
    widgetkit::DrawLineInRect(ctx, table, string_, title, font_, font_color_.value_or(Color::Black()), false);
  const SortIndicator s = sortIndicatorForFrame(R, table);
  if (s.drawn && s.priority == 0) {
    // A small triangle at the right, pointing up when ascending.
    const double cx = R.max_x() - 10, cy = R.y() + R.height() / 2;
    ctx.SetFillColor(font_color_.value_or(Color::Black()));
    ctx.BeginPath();
    if (s.ascending) {
      ctx.MoveTo({cx - 4, cy + 2});
      ctx.LineTo({cx + 4, cy + 2});
      ctx.LineTo({cx, cy - 3});
    } else {
      ctx.MoveTo({cx - 4, cy - 2});
      ctx.LineTo({cx + 4, cy - 2});
      ctx.LineTo({cx, cy + 3});
    }
    ctx.ClosePath();
    ctx.FillPath();
  }
}

// ---- table ----

TndRovantaTableView::TndRovantaTableView(const Rect& frame) : TableView(frame) { initTrackingErea(); }

void TndRovantaTableView::initTrackingErea() {
  if (area_) RemoveTrackingArea(area_);
  area_ = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited |
                                        platform::ui::TrackingArea::kMouseMoved);
}

void TndRovantaTableView::FrameChanged(const Rect& old) {
  TableView::FrameChanged(old);
  initTrackingErea();
}

void TndRovantaTableView::setHoverRow_column(int row, int column) {
  hover_row_ = row;
  hover_column_ = column;
}

void TndRovantaTableView::setHeaderCell(size_t column, std::unique_ptr<TndTableHeaderCell> cell) {
  if (header_cells_.size() <= column) header_cells_.resize(column + 1);
  header_cells_[column] = std::move(cell);
}

void TndRovantaTableView::setDataCell(size_t column, std::unique_ptr<TndTableColumCell> cell) {
  if (data_cells_.size() <= column) data_cells_.resize(column + 1);
  data_cells_[column] = std::move(cell);
}

TndTableHeaderCell* TndRovantaTableView::headerCell(size_t column) const {
  return column < header_cells_.size() ? header_cells_[column].get() : nullptr;
}

TndTableColumCell* TndRovantaTableView::dataCell(size_t column) const {
  return column < data_cells_.size() ? data_cells_[column].get() : nullptr;
}

void TndRovantaTableView::MouseMoved(const platform::ui::MouseEvent& e) {
  const Point p = ConvertFromWindow(e.location);
  mouse_ = p;
  const int row = p.y < header_height() ? -1 : AsIndex(RowAtPoint(p));
  const int column = AsIndex(ColumnAtPoint(p));
  if (row == hover_row_ && column == hover_column_) return;
  const bool row_changed = row != hover_row_;
  hover_row_ = row;
  hover_column_ = column;
  if (row_changed) SetNeedsDisplay();
}

void TndRovantaTableView::MouseExited(const platform::ui::MouseEvent&) {
  hover_row_ = hover_column_ = -1;
  mouse_.reset();
  SetNeedsDisplay();
}

void TndRovantaTableView::HighlightSelectionInClipRect(platform::gfx::Context& ctx, const Rect& clip) {
  if (!select_color_) {
    TableView::HighlightSelectionInClipRect(ctx, clip);
    return;
  }
  const size_t row = SelectedRow();
  if (row == SIZE_MAX) return;
  ctx.SetFillColor(*select_color_);
  ctx.FillRect(RowRect(row));
}

void TndRovantaTableView::DrawRow(platform::gfx::Context& ctx, size_t row, const Rect& clip) {
  if (hover_row_ >= 0 && size_t(hover_row_) == row && AsIndex(SelectedRow()) != hover_row_ && hover_color_) {
    ctx.SetFillColor(*hover_color_);
    ctx.FillRect(RowRect(row));
  }
  TableView::DrawRow(ctx, row, clip);
}

void TndRovantaTableView::DrawCell(platform::gfx::Context& ctx, size_t row, size_t column, const Rect& r) {
  TndTableColumCell* cell = dataCell(column);
  if (!cell) {
    TableView::DrawCell(ctx, row, column, r);
    return;
  }
  const ItemId item = ItemAtRow(row);
  const uint32_t property = columns()[column].property;
  TndCellValue value;
  if (cell_value) value = cell_value(item, property);
  cell->drawWithFrame(ctx, r, *this, value);
}

void TndRovantaTableView::DrawHeaderCell(platform::gfx::Context& ctx, size_t column, const Rect& r) {
  if (TndTableHeaderCell* cell = headerCell(column)) cell->drawInteriorWithFrame(ctx, r, *this);
  else TableView::DrawHeaderCell(ctx, column, r);
}

// ---- scroll view ----

int scrollerAboveSiblingViewsComparator(const platform::ui::View* a, const platform::ui::View* b, void*) {
  if (dynamic_cast<const TndRovantaScroller*>(a)) return 1;
  if (dynamic_cast<const TndRovantaScroller*>(b)) return -1;
  return 0;
}

TndRovantaTableScrollView::TndRovantaTableScrollView(const Rect& frame) : ScrollView(frame) {
  auto v = std::make_unique<TndRovantaScroller>(Rect(0, 0, TndRovantaScroller::scrollerWidth(), frame.height()));
  auto h = std::make_unique<TndRovantaScroller>(Rect(0, 0, frame.width(), TndRovantaScroller::scrollerWidth()));
  h->SetHorizontal(true);
  vertical_ = v.get();
  horizontal_ = h.get();
  SetVerticalScroller(std::move(v));
  SetHorizontalScroller(std::move(h));
  setupSelf();
}

void TndRovantaTableScrollView::setupSelf() {
  platform::ui::View* doc = document_view();
  if (!table_ && doc && typeid(*doc) == typeid(TndRovantaTableView)) table_ = static_cast<TndRovantaTableView*>(doc);
  header_height_ = 20;
  if (!table_) return;
  table_->SetIntercellSpacing({6, 6});
  table_->SetHeaderHeight(20);
  table_->SetRowHeight(20);
}

double TndRovantaTableScrollView::ScrollerWidth() const {
  // While tiling the content takes the whole view: the scrollers lie over it.
  return tiling_ ? TndRovantaScroller::zeroWidth() : TndRovantaScroller::scrollerWidth();
}

void TndRovantaTableScrollView::Tile() {
  tiling_ = true;
  ScrollView::Tile();
  tiling_ = false;
  const Rect B = bounds();
  const double w = TndRovantaScroller::scrollerWidth();
  const double H = header_height_;
  if (vertical_) vertical_->SetFrame(Rect(B.width() - w, H, w, B.height() - H));
  if (horizontal_) horizontal_->SetFrame(Rect(0, B.height() - w, B.width(), w));
  SortSubviews([](const View* a, const View* b) { return scrollerAboveSiblingViewsComparator(a, b, nullptr) < 0; });
}

void TndRovantaTableScrollView::drawHeader() {
  if (!table_) return;
  table_->SetHeaderHeight(header_height_);
  for (size_t c = 0; c < table_->columns().size(); ++c) {
    auto header = std::make_unique<TndTableHeaderCell>();
    header->setStringValue("");
    header->setLineColor(tableHeaderLineColor);
    header->setFontColor(fontColor);
    if (tableHeaderColor) header->setBackgroundColor(*tableHeaderColor);
    table_->setHeaderCell(c, std::move(header));
    auto data = std::make_unique<TndTableColumCell>();
    data->setLineBreakMode(widgetkit::TndParagraphStyle::LineBreak::kTruncatingTail);
    data->setFontColor(fontColor);
    data->setFont(font);
    data->setSelectable(true);
    table_->setDataCell(c, std::move(data));
  }
  table_->SetNeedsDisplay();
}

void TndRovantaTableScrollView::becomeTableDelegate() {
  if (table_) table_->SetSelectionChanged([this](platform::ui::TableView::ItemId) { tableViewSelectionDidChange(); });
}

void TndRovantaTableScrollView::tableViewSelectionDidChange() {
  if (!table_) return;
  table_->setHoverRow_column(-1, -1);
  table_->SetNeedsDisplay();
}

void TndRovantaTableScrollView::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  ScrollView::Draw(ctx, dirty);
  ctx.SetFillColor(Color::White());
  ctx.FillRect(bounds());
}
