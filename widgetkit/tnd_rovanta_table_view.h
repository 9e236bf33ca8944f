// A flat table that tracks the row and column under the mouse and paints
// the hovered and the selected row in the caller's colours; its data cells
// (a string, a picture or a styled string, inset from the column edges)
// and flat header cells (a background, an optional separator on the right
// and the sort arrow for the column under the mouse); and the scroll view
// that hosts it, with fading scrollers laid over the content. Main thread
// only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/export.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_image.h"
#include "widgetkit/popups/tnd_paragraph_style.h"

class TndRovantaScroller;

// What a data cell shows; a number (or nothing) draws nothing.
using TndCellValue = std::variant<std::monostate, std::string, platform::ui::ViewImage::Ptr,
                                  platform::ui::StyledText, double>;

class QVX_EXPORT TndTableColumCell {
 public:
  const std::optional<platform::gfx::Color>& fontColor() const { return font_color_; }
  void setFontColor(std::optional<platform::gfx::Color> c) { font_color_ = c; }
  const std::optional<platform::gfx::Font>& font() const { return font_; }
  void setFont(std::optional<platform::gfx::Font> f) { font_ = f; }
  widgetkit::TndParagraphStyle::LineBreak lineBreakMode() const { return line_break_; }
  void setLineBreakMode(widgetkit::TndParagraphStyle::LineBreak m) { line_break_ = m; }
  void setSelectable(bool on) { selectable_ = on; }
  bool isSelectable() const { return selectable_; }
  // Text inside (R.x + 4, R.y, R.w - 10, R.h); a picture at (R.x + 5, R.y).
  void drawWithFrame(platform::gfx::Context& ctx, const platform::gfx::Rect& frame, const platform::ui::View& view,
                     const TndCellValue& value) const;

 private:
  std::optional<platform::gfx::Color> font_color_;
  std::optional<platform::gfx::Font> font_;
  widgetkit::TndParagraphStyle::LineBreak line_break_ = widgetkit::TndParagraphStyle::LineBreak::kTruncatingTail;
  bool selectable_ = false;
};

class TndRovantaTableView;

class QVX_EXPORT TndTableHeaderCell {
 public:
  const std::optional<platform::gfx::Color>& fontColor() const { return font_color_; }
  void setFontColor(std::optional<platform::gfx::Color> c) { font_color_ = c; }
  const std::optional<platform::gfx::Color>& lineColor() const { return line_color_; }
  void setLineColor(std::optional<platform::gfx::Color> c) { line_color_ = c; }
  const platform::gfx::Color& backgroundColor() const { return background_; }
  void setBackgroundColor(const platform::gfx::Color& c) { background_ = c; }
  const platform::gfx::Font& font() const { return font_; }
  void setFont(const platform::gfx::Font& f) { font_ = f; }
  const std::string& stringValue() const { return string_; }
  void setStringValue(std::string s) { string_ = std::move(s); }
  void setAttributedStringValue(std::optional<platform::ui::StyledText> t) { attributed_ = std::move(t); }
  // x + 2, width - 2, the font's size + 4 high (whole points), centred.
  platform::gfx::Rect titleRectForFrame(const platform::gfx::Rect& frame) const;
  // The sort arrow's look for this frame of the table's header: shown (and
  // ascending) or none.
  struct SortIndicator {
    bool drawn = false;
    bool ascending = true;
    int priority = 1;  // 0 draws the arrow
  };
  SortIndicator sortIndicatorForFrame(const platform::gfx::Rect& frame, const TndRovantaTableView& table) const;
  void drawInteriorWithFrame(platform::gfx::Context& ctx, const platform::gfx::Rect& frame,
                             const TndRovantaTableView& table) const;

 private:
  std::optional<platform::gfx::Color> font_color_, line_color_;
  platform::gfx::Color background_ = platform::gfx::Color::White();
  platform::gfx::Font font_;
  std::string string_;
  std::optional<platform::ui::StyledText> attributed_;
};

class QVX_EXPORT TndRovantaTableView : public platform::ui::TableView {
 public:
  explicit TndRovantaTableView(const platform::gfx::Rect& frame = {});
  int tableHoverRow() const { return hover_row_; }
  int tableHoverColumn() const { return hover_column_; }
  void setHoverRow_column(int row, int column);  // no redraw
  const std::optional<platform::gfx::Color>& hoverRowColor() const { return hover_color_; }
  void setHoverRowColor(std::optional<platform::gfx::Color> c) { hover_color_ = c; }
  const std::optional<platform::gfx::Color>& selectRowColor() const { return select_color_; }
  void setSelectRowColor(std::optional<platform::gfx::Color> c) { select_color_ = c; }

  // The cells of a column (owned); none: the plain table's drawing.
  void setHeaderCell(size_t column, std::unique_ptr<TndTableHeaderCell> cell);
  void setDataCell(size_t column, std::unique_ptr<TndTableColumCell> cell);
  TndTableHeaderCell* headerCell(size_t column) const;
  TndTableColumCell* dataCell(size_t column) const;
  // What the data cells show (the plain cell text when unset).
  std::function<TndCellValue(ItemId item, uint32_t property)> cell_value;
  // Where the mouse was last seen over the table; none after it left.
  const std::optional<platform::gfx::Point>& mouseLocation() const { return mouse_; }

  void MouseMoved(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;
  void HighlightSelectionInClipRect(platform::gfx::Context& ctx, const platform::gfx::Rect& clip) override;
  void DrawRow(platform::gfx::Context& ctx, size_t row, const platform::gfx::Rect& clip) override;
  void DrawCell(platform::gfx::Context& ctx, size_t row, size_t column, const platform::gfx::Rect& cell) override;
  void DrawHeaderCell(platform::gfx::Context& ctx, size_t column, const platform::gfx::Rect& cell) override;

 private:
  void initTrackingErea();
  int hover_row_ = -1, hover_column_ = -1;
  int area_ = 0;
  std::optional<platform::gfx::Color> hover_color_, select_color_;
  std::vector<std::unique_ptr<TndTableHeaderCell>> header_cells_;
  std::vector<std::unique_ptr<TndTableColumCell>> data_cells_;
  std::optional<platform::gfx::Point> mouse_;
};

class QVX_EXPORT TndRovantaTableScrollView : public platform::ui::ScrollView {
 public:
  explicit TndRovantaTableScrollView(const platform::gfx::Rect& frame = {});
  // Takes the document view as the table when it is exactly a hover table
  // and none is set; sets the table's spacing, header and row heights.
  void setupSelf();
  float tableHeaderHeight() const { return header_height_; }
  void setTableHeaderHeight(float h) { header_height_ = h; }  // no new layout
  TndRovantaTableView* tableView() const { return table_; }
  void setTableView(TndRovantaTableView* t) { table_ = t; }  // borrowed
  std::optional<platform::gfx::Color> tableHeaderColor, fontColor, tableHeaderLineColor;
  std::optional<platform::gfx::Font> font;
  // Gives every column the flat header and data cells, then reloads.
  void drawHeader();
  // Hover is cleared when the selection changes; SetSelectionChanged on
  // the table makes the scroll view its listener.
  void becomeTableDelegate();
  void tableViewSelectionDidChange();
  TndRovantaScroller* rovantaVerticalScroller() const { return vertical_; }
  TndRovantaScroller* rovantaHorizontalScroller() const { return horizontal_; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 protected:
  void Tile() override;
  double ScrollerWidth() const override;

 private:
  float header_height_ = 20;
  TndRovantaTableView* table_ = nullptr;
  TndRovantaScroller* vertical_ = nullptr;  // owned by the scroll view
  TndRovantaScroller* horizontal_ = nullptr;
  bool tiling_ = false;
};

// Scrollers after every other view: a positive answer puts a after b.
QVX_EXPORT int scrollerAboveSiblingViewsComparator(const platform::ui::View* a, const platform::ui::View* b,
                                                   void* context);
