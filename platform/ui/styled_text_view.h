// A scrolling, wrapping view of styled text: the reader can select and
// copy; the text can be made read-only (the default) or editable by typing.
// It draws only the lines wholly inside its text area.
// It owns its StyledText; appending is incremental (only new paragraphs are
// laid out, and only when something asks for geometry or draws).
//
// Scrolling is vertical, in pixels: ScrollValue() from 0 to
// MaxScrollValue(), at which the view starts with a whole paragraph (the
// room under the last line left empty), or with a whole item where the
// text's items are marked (a message of several paragraphs: its sender
// and time first). The end a reader is kept at (EndScrollValue) is that,
// or where the last item alone is taller than the view, its first line
// (the rest of it a scroll away). Appending never moves the scroll
// value, so a reader scrolled up keeps their place; a caller that wants a
// reader at the end to stay there remembers whether ScrollValue() ==
// MaxScrollValue() before it appends and calls ScrollToEnd() after (or sets
// SetKeepsEndVisible).
//
// Geometry queries and hit tests take and give view coordinates (top-left
// origin of the visible view); positions are UTF-16 offsets.
//
// Links: a range of the text can carry a value (an address). It is drawn in
// the link colour without underline, shows the pointing hand, and a click
// on it (down and up on the same link) goes to on_link_click; when no
// callback takes it, the value is handed to OpenURL, which opens only web
// links. Links show no tooltips. A view that is not selectable reacts to
// the mouse only on its links; a pinned selection is never changed by the
// mouse.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/styled_text.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/view.h"

namespace platform::ui {

class StyledTextView : public View {
 public:
  struct Insets {
    double top = 0, left = 0, bottom = 0, right = 0;
  };

  StyledTextView();
  explicit StyledTextView(const gfx::Rect& frame);
  ~StyledTextView() override;

  // The text. Change it through storage(); the view follows.
  StyledText& storage() { return text_; }
  const StyledText& storage() const { return text_; }
  void AppendText(std::string_view utf8, const TextAttributes& attributes);
  void AppendText(std::u16string_view text, const TextAttributes& attributes);
  void SetText(std::string_view utf8, const TextAttributes& attributes);
  void Clear();
  std::string TextUtf8() const { return text_.Utf8(); }

  // Look.
  void SetInsets(const Insets& insets);
  const Insets& insets() const { return insets_; }
  // Empty lines and the typing attributes of empty text.
  void SetDefaultAttributes(const TextAttributes& attributes);
  const TextAttributes& default_attributes() const { return defaults_; }
  void SetBackgroundColor(const gfx::Color& c);
  void SetSelectionColor(const gfx::Color& c);
  // Text drawn with a different measurer or fonts must be laid out again.
  void RelayoutAll();

  // Editing state.
  bool IsReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only) { read_only_ = read_only; }

  // Selection, [start, end), kept inside the text as it changes.
  size_t selection_start() const { return sel_start_; }
  size_t selection_end() const { return sel_end_; }
  void SetSelection(size_t start, size_t end);
  void SelectAll() { SetSelection(0, text_.length()); }
  std::string SelectedTextUtf8() const { return text_.Utf8(sel_start_, sel_end_); }
  // Copies the selection to the clipboard; false when it is empty.
  bool CopySelection();
  // Removes the selected text / replaces it with text in the attributes
  // of the character before it (read-only or not: these are for code, such
  // as a paste command, not typing).
  void DeleteSelection();
  void InsertText(std::u16string_view text);
  // Replaces the selection with text in the given attributes and selects
  // the end of it.
  void ReplaceSelection(std::u16string_view text, const TextAttributes& attributes);

  // The edits above and typing can be undone and redone, in order; typing
  // at the end of the last typing joins it. Changing storage() directly
  // (appending, SetText, Clear) forgets them.
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  void Undo();
  void Redo();

  // Tab stops every width points; 0 draws a tab as the font's character.
  void SetTabWidth(double width);

  // Scrolling.
  double ScrollValue();
  double MaxScrollValue();
  void SetScrollValue(double value);  // cut to 0..MaxScrollValue()
  void ScrollBy(double delta) { SetScrollValue(ScrollValue() + delta); }
  double EndScrollValue();
  void ScrollToEnd() { SetScrollValue(EndScrollValue()); }
  // Shows the range, scrolling as little as possible.
  void ScrollRangeToVisible(size_t start, size_t end);
  // The next text appended starts an item (a message, its first line its
  // sender and time): at its end the view starts with an item's first line.
  // A change other than an append forgets the marks.
  void MarkItemStart();
  // The height the last item marked takes, insets included (0: none).
  double LastItemHeight();
  // When set, a reader at the end when text arrives stays at the end.
  void SetKeepsEndVisible(bool keep) { keeps_end_visible_ = keep; }
  // Height of the laid-out text plus the top and bottom insets.
  double ContentHeight();

  // Hit testing and geometry (view coordinates).
  size_t CharacterIndexAt(gfx::Point p);
  std::optional<size_t> CharacterAt(gfx::Point p);
  std::vector<gfx::Rect> RectsForRange(size_t start, size_t end);
  // The bounding box of the range's rectangles (empty rect for none).
  gfx::Rect RectForRange(size_t start, size_t end);
  // The area text is laid out in (bounds less insets).
  gfx::Rect TextRect() const;

  TextLayout& layout() { return layout_; }

  struct Link {
    size_t start = 0, end = 0;  // [start, end)
    std::string value;
  };
  // Cut to the text; an empty range makes no link. Ranges may not overlap
  // (a later one replaces the parts it covers).
  void AddLink(size_t start, size_t end, std::string value);
  void ClearLinks();
  const std::vector<Link>& links() const { return links_; }
  // The link at a character index, if any.
  const Link* LinkAt(size_t index) const;
  void SetLinkColor(const gfx::Color& c) { link_color_ = c; }
  const gfx::Color& link_color() const { return link_color_; }
  // True when the click was taken (nothing is opened).
  std::function<bool(const std::string& value, size_t index)> on_link_click;
  bool IsSelectable() const { return selectable_; }
  void SetSelectable(bool selectable) { selectable_ = selectable; }
  bool pinned_selection() const { return pinned_selection_; }
  void SetPinnedSelection(bool pinned) { pinned_selection_ = pinned; }
  // A scroll bar along the right edge while the text is taller than the
  // view (the thumb shows where the view is); the text keeps clear of it.
  void SetShowsScrollBar(bool shows);
  bool shows_scroll_bar() const { return shows_scroll_bar_; }
  static constexpr double kScrollBarWidth = 6;
  // Where the bar's thumb is, in view coordinates; empty while the text fits.
  gfx::Rect ScrollThumbRect();

  // View.
  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;
  bool MouseDown(const MouseEvent& e) override;
  bool MouseDragged(const MouseEvent& e) override;
  bool MouseUp(const MouseEvent& e) override;
  bool ScrollWheel(const ScrollEvent& e) override;
  // Shortcut+C copies, Shortcut+A selects all, page keys scroll;
  // when not read-only, typed text replaces the selection and Backspace and
  // Delete remove text. Everything else is left to the superview.
  bool KeyDown(const KeyEvent& e) override;
  bool AcceptsFirstResponder() const override { return true; }
  std::optional<Cursor> CursorAt(gfx::Point p) override;

 protected:
  void FrameChanged(const gfx::Rect& old_frame) override;

 private:
  struct Edit {
    size_t at = 0;
    std::u16string removed;
    std::vector<StyledText::Run> removed_runs;  // starts from at
    std::u16string inserted;
    TextAttributes inserted_attributes;
    size_t sel_start = 0, sel_end = 0;  // before the edit
    bool typing = false;
  };
  // What typed or inserted text takes: the character before the selection's.
  TextAttributes InsertAttributes() const;
  void Replace(size_t start, size_t end, std::u16string_view text, const TextAttributes& attributes,
               bool typing);
  // Puts text with its runs (or one run of attributes) in place of [start, end).
  void Put(size_t start, size_t end, const std::u16string& text, const std::vector<StyledText::Run>& runs,
           const TextAttributes& attributes);
  void OnTextChanged(const StyledText::Change& change);
  void UpdateLayoutWidth();
  // The top of the paragraph holding the position, in the layout.
  double TopOf(size_t at);
  gfx::Point ToLayout(gfx::Point view_point);

  StyledText text_;
  TextLayout layout_;
  TextAttributes defaults_;
  Insets insets_;
  gfx::Color background_ = gfx::Color::White();
  gfx::Color selection_color_{0.7, 0.82, 1.0, 1};
  bool read_only_ = true;
  size_t sel_start_ = 0, sel_end_ = 0;
  size_t anchor_ = 0;
  bool selecting_ = false;
  double scroll_ = 0;
  std::vector<size_t> item_starts_;  // ascending
  bool keeps_end_visible_ = false;
  bool at_end_ = true;  // for keeps_end_visible_: where the reader was
  std::vector<Edit> undo_, redo_;
  bool editing_ = false;  // our own edit is changing the text
  std::vector<Link> links_;
  gfx::Color link_color_{0.0156863, 0.6235294, 0.8509804, 1};
  bool selectable_ = true;
  bool pinned_selection_ = false;
  bool shows_scroll_bar_ = false;
  std::optional<size_t> pressed_link_;  // index into links_ of a link pressed
};

}  // namespace platform::ui
