// Lays styled text out in lines of a given width: paragraphs end at CR, LF
// or CR LF, lines wrap after blanks, and a word wider than the line is cut
// between characters. Paragraphs are laid out lazily and remembered: an
// append lays out only the paragraphs it touched, an attribute change only
// those it covers. Measuring goes through gfx::TextMeasurer::Current().
//
// Coordinates are those of the text area: x from its left edge, y down from
// the top of the first line. Positions are UTF-16 offsets.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/context.h"
#include "platform/gfx/rect.h"
#include "platform/ui/styled_text.h"

namespace platform::ui {

class TextLayout {
 public:
  struct Fragment {  // part of one run on one line
    size_t start = 0, end = 0;
    double x = 0, width = 0;
    TextAttributes attributes;
  };
  struct Line {
    size_t start = 0, end = 0;  // the line's text, without the terminator
    double top = 0;             // from the paragraph's top
    double height = 0, ascent = 0, width = 0;
    std::vector<Fragment> fragments;
  };
  struct Paragraph {
    size_t start = 0, end = 0;  // the text, without the terminator
    size_t next = 0;            // where the next paragraph starts
    double top = 0, height = 0;
    bool valid = false;
    std::vector<Line> lines;
  };

  // The text is borrowed and must outlive the layout; the owner forwards
  // its changes to TextChanged.
  explicit TextLayout(const StyledText& text);

  void SetWidth(double width);
  double width() const { return width_; }
  // Tab stops every width points from the line's start; 0 measures a tab
  // as the font's own character.
  void SetTabWidth(double width);
  // Each paragraph on one line: one wider than the width ends in an
  // ellipsis where it passes it (a list of entries that must each show
  // whole or say they are cut, never only their last wrapped line).
  void SetTruncatesLines(bool truncates);
  bool truncates_lines() const { return truncates_; }
  double tab_width() const { return tab_width_; }
  // Used for the height of empty lines in empty text runs.
  void SetDefaultAttributes(const TextAttributes& attributes);
  void TextChanged(const StyledText::Change& change);
  // Forgets every line, and the lines kept from before a clear (fonts or
  // the measurer changed).
  void InvalidateAll();

  double Height();
  const std::vector<Paragraph>& Paragraphs();
  // The caret position nearest to p (0 above the text, the end below it).
  size_t IndexAt(gfx::Point p);
  // The character whose box holds p, if any.
  std::optional<size_t> CharacterAt(gfx::Point p);
  // One rectangle per line the range covers (a range that includes a line's
  // terminator reaches a little past the line's end).
  std::vector<gfx::Rect> RectsForRange(size_t start, size_t end);
  // Draws the lines that meet [y0, y1), with [sel_start, sel_end) behind a
  // highlight; of those, only the ones wholly inside [whole_from, whole_to)
  // (a view's visible part: a line its edge would cut is left out).
  void Draw(gfx::Context& context, double y0, double y1, size_t sel_start, size_t sel_end,
            const gfx::Color& selection_color, double whole_from = -HUGE_VAL, double whole_to = HUGE_VAL);

  // Paragraph layouts done so far (tests check appends stay incremental),
  // and how many of them took the lines of the same paragraph from before
  // a clear (text cleared and built again, as after a jump back).
  size_t paragraph_layouts() const { return paragraph_layouts_; }
  size_t cached_layouts() const { return cached_layouts_; }

 private:
  void Resplit(size_t first_paragraph, size_t from_pos);
  void EnsureLayout();
  void LayoutParagraph(size_t index, Paragraph& p);
  double MeasureRange(size_t start, size_t end, size_t& run_hint);
  double XAt(const Line& line, size_t index);
  void LineRects(const Paragraph& p, const Line& line, size_t start, size_t end,
                 std::vector<gfx::Rect>& out);
  size_t ParagraphAtY(double y);
  size_t ParagraphAtStart(size_t pos) const;

  const StyledText& text_;
  TextAttributes defaults_;
  double width_ = 0;
  double tab_width_ = 0;
  bool truncates_ = false;
  std::vector<Paragraph> paragraphs_;
  size_t first_invalid_ = 0;  // paragraphs before it are laid out and placed
  size_t paragraph_layouts_ = 0;
  size_t cached_layouts_ = 0;
  // The paragraphs from before the last clear: text built again in the same
  // order takes their lines without measuring or copying.
  std::vector<Paragraph> previous_;
  bool ReusePrevious(size_t index, Paragraph& p);
  size_t run_hint_ = SIZE_MAX, previous_run_hint_ = SIZE_MAX;
};

}  // namespace platform::ui
