/*
 * Displays, scrolls, selects and edits styled text. Changes to the text come back through
 * on_change to OnTextChanged, which tells the layout and mends what is stored as text offsets:
 * selection, links, item marks and undo steps. Edits made through the view go to Replace, which
 * records an Edit and calls Put; Undo and Redo call Put as well, and its editing_ flag keeps the
 * handler from dropping the history. Scroll values are y positions in the layout, checked against
 * the current text when asked for. Points go into the layout through ToLayout, and RectsForRange
 * brings rectangles back.
 */
#include "platform/ui/styled_text_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/clipboard.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/window.h"
#include "platform/ui/workspace.h"

namespace platform::ui {

using gfx::Point;
using gfx::Rect;

namespace {
// Punctuation is not a break, so a double click on "end." takes the full stop too.
bool IsWordBreak(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
}  // namespace

StyledTextView::StyledTextView() : StyledTextView(Rect()) {}

// layout_ is built on text_, so text_ must stay declared before it. The view follows the text only
// through on_change; code that puts its own callback there through storage() cuts the layout,
// selection and links off from changes.
StyledTextView::StyledTextView(const Rect& frame) : View(frame), layout_(text_) {
  text_.on_change = [this](const StyledText::Change& c) { OnTextChanged(c); };
  UpdateLayoutWidth();
}

// The callback holds this, so it is removed before the members are destroyed.
StyledTextView::~StyledTextView() { text_.on_change = nullptr; }

void StyledTextView::AppendText(std::string_view utf8, const TextAttributes& attributes) {
  text_.AppendUtf8(utf8, attributes);
}

void StyledTextView::AppendText(std::u16string_view text, const TextAttributes& attributes) {
  text_.Append(text, attributes);
}

// One replacement of the whole text, so links, item marks and undo steps are dropped with it. A
// selection end at 0 stays there; one further on lands at the end of the new text.
void StyledTextView::SetText(std::string_view utf8, const TextAttributes& attributes) {
  text_.Replace(0, text_.length(), StyledText::FromUtf8(utf8), attributes);
}

// at_end_ keeps its value, so with keeps_end_visible_ set, a reader who was at the end follows the
// text appended next.
void StyledTextView::Clear() {
  text_.Clear();
  scroll_ = 0;
}

void StyledTextView::OnTextChanged(const StyledText::Change& c) {
  layout_.TextChanged(c);
  // Undo steps hold offsets into the text as they left it, so a change from outside Put makes them
  // useless. That includes appends and attribute changes.
  if (!editing_) undo_.clear(), redo_.clear();
  if (c.kind == StyledText::Change::Kind::kReplace) {
    // Links and items belong to the text they were given for.
    ClearLinks();
    item_starts_.clear();
    // The selection keeps its place relative to the text around it.
    const std::ptrdiff_t delta = std::ptrdiff_t(c.new_end) - std::ptrdiff_t(c.old_end);
    // With [10, 15) replaced by 2 units, new_end is 12 and delta is -3: offset 8 stays, 12 lay
    // inside and goes to 12, 20 becomes 17. A caret exactly where text is inserted stays before
    // it; Replace moves it past the text afterwards.
    auto adjust = [&](size_t v) -> size_t {
      if (v <= c.start) return v;
      if (v >= c.old_end) return size_t(std::ptrdiff_t(v) + delta);
      return c.new_end;
    };
    sel_start_ = adjust(sel_start_);
    sel_end_ = adjust(sel_end_);
    anchor_ = std::min(adjust(anchor_), text_.length());
  }
  SetNeedsDisplay();
}

void StyledTextView::SetInsets(const Insets& insets) {
  insets_ = insets;
  UpdateLayoutWidth();
  SetNeedsDisplay();
}

void StyledTextView::SetDefaultAttributes(const TextAttributes& attributes) {
  defaults_ = attributes;
  layout_.SetDefaultAttributes(attributes);
  SetNeedsDisplay();
}

void StyledTextView::SetBackgroundColor(const gfx::Color& c) {
  background_ = c;
  SetNeedsDisplay();
}

void StyledTextView::SetSelectionColor(const gfx::Color& c) {
  selection_color_ = c;
  SetNeedsDisplay();
}

void StyledTextView::RelayoutAll() {
  layout_.InvalidateAll();
  SetNeedsDisplay();
}

// Sizes stop at 0 when insets and bar exceed the bounds. A view 300 wide with side insets of 10
// and the bar shown leaves 300 - 20 - 6 = 274 for text.
Rect StyledTextView::TextRect() const {
  const Rect b = bounds();
  const double bar = shows_scroll_bar_ ? kScrollBarWidth : 0;
  return Rect(b.x() + insets_.left, b.y() + insets_.top,
              std::max(0.0, b.width() - insets_.left - insets_.right - bar),
              std::max(0.0, b.height() - insets_.top - insets_.bottom));
}

void StyledTextView::UpdateLayoutWidth() { layout_.SetWidth(TextRect().width()); }

void StyledTextView::SetShowsScrollBar(bool shows) {
  if (shows == shows_scroll_bar_) return;
  shows_scroll_bar_ = shows;
  UpdateLayoutWidth();
  SetNeedsDisplay();
}

Rect StyledTextView::ScrollThumbRect() {
  const double max = MaxScrollValue();
  if (!shows_scroll_bar_ || max <= 0) return Rect();
  const Rect b = bounds();
  const double h = b.height();
  // The thumb is to the bar as the view is to the whole scrolled length: with h 200 and max 600 it
  // is 200 * 200 / 800 = 50 high, and at scroll 300 it starts 150 * 300 / 600 = 75 down. It is at
  // least 16 high, and the inner min keeps the clamp's bounds in order for a view lower than that.
  const double thumb = std::clamp(h * h / (h + max), std::min(16.0, h), h);
  const double y = b.y() + (h - thumb) * ScrollValue() / max;
  return Rect(b.max_x() - kScrollBarWidth + 1, y, kScrollBarWidth - 2, thumb);
}

// Only the width decides where lines wrap. Height is read anew by each scroll query, so a change
// of height alone needs no new layout.
void StyledTextView::FrameChanged(const Rect& old_frame) {
  if (old_frame.size.width != frame().size.width) UpdateLayoutWidth();
}

double StyledTextView::ContentHeight() {
  return layout_.Height() + insets_.top + insets_.bottom;
}

double StyledTextView::MaxScrollValue() {
  // The plain end, with the last line at the bottom: content of 1000 in a view of 300 gives 700.
  // With paragraph tops at 650 and 720 the result is then 720. The 0.5 below lets a top that
  // misses the end by rounding still count.
  const double end = std::max(0.0, ContentHeight() - bounds().height());
  if (end <= 0) return 0;
  // At its end the view starts with a whole paragraph: the first that
  // starts at or below where the last line would just show is at the text
  // area's top (the room under the last line left empty), so the top line
  // is never the tail of a paragraph wrapped over lines above it. Where the
  // last paragraph alone is taller than the view, its last line is at the
  // bottom as before.
  const std::vector<TextLayout::Paragraph>& paragraphs = layout_.Paragraphs();
  // Where items are marked, the first item that starts there, likewise: the
  // top line is never one of an item's later paragraphs.
  if (!item_starts_.empty() && !paragraphs.empty()) {
    // From the last item back (only those in view are looked at).
    std::optional<double> found;
    for (auto it = item_starts_.rbegin(); it != item_starts_.rend(); ++it) {
      // A mark at the end of the text has no text of its own yet, so it is passed over; TopOf
      // would give it the paragraph before.
      if (*it >= text_.length()) continue;
      const double top = TopOf(*it);
      if (top < end - 0.5) break;
      found = top;
    }
    if (found) return *found;
  }
  const auto first = std::lower_bound(paragraphs.begin(), paragraphs.end(), end - 0.5,
                                      [](const TextLayout::Paragraph& p, double y) { return p.top < y; });
  return first == paragraphs.end() ? end : std::max(end, first->top);
}

// upper_bound finds the first paragraph starting after the position, and the one before that holds
// it. With starts 0, 10 and 25, position 10 finds 25 and steps back to 10. Gives 0 when there are
// no paragraphs.
double StyledTextView::TopOf(size_t at) {
  const std::vector<TextLayout::Paragraph>& paragraphs = layout_.Paragraphs();
  const auto p = std::upper_bound(paragraphs.begin(), paragraphs.end(), at,
                                  [](size_t a, const TextLayout::Paragraph& q) { return a < q.start; });
  return p == paragraphs.begin() ? 0.0 : std::prev(p)->top;
}

double StyledTextView::LastItemHeight() {
  for (auto it = item_starts_.rbegin(); it != item_starts_.rend(); ++it) {
    if (*it < text_.length()) return std::max(0.0, layout_.Height() - TopOf(*it)) + insets_.top + insets_.bottom;
  }
  return 0;
}

void StyledTextView::MarkItemStart() {
  const size_t at = text_.length();
  // Keeps the marks strictly ascending: marking twice with no text appended between adds one mark.
  // The loops that walk back from the last item and stop early rely on this order.
  if (item_starts_.empty() || item_starts_.back() < at) item_starts_.push_back(at);
}

// With the last item's top at 500 and a maximum of 700 the reader is kept at 500, so a long item
// shows from its first line. When the item fits, the maximum is the smaller or equal value.
double StyledTextView::EndScrollValue() {
  const double max = MaxScrollValue();
  for (auto it = item_starts_.rbegin(); it != item_starts_.rend(); ++it) {
    if (*it < text_.length()) return std::min(max, TopOf(*it));
  }
  return max;
}

// Stored scroll_ may be out of date after the text or size changes, so it is brought up to date
// here, on reading. Use this and not scroll_ wherever the position matters.
double StyledTextView::ScrollValue() {
  const double max = MaxScrollValue();
  if (keeps_end_visible_ && at_end_) scroll_ = EndScrollValue();
  scroll_ = std::clamp(scroll_, 0.0, max);
  return scroll_;
}

void StyledTextView::SetScrollValue(double value) {
  const double max = MaxScrollValue();
  // Positive infinity goes to the end; negative infinity and NaN go to 0, since NaN > 0 is false.
  // NaN would otherwise pass through the clamp.
  if (!std::isfinite(value)) value = value > 0 ? max : 0;
  value = std::clamp(value, 0.0, max);
  // A reader further down a last item taller than the view stays there.
  const double end = EndScrollValue();
  // Set before the early return below, so a call that doesn't move the view still records whether
  // the reader is at the end. When the last item is taller than the view, scrolling on past its
  // first line counts as having left the end.
  at_end_ = end < max ? std::fabs(value - end) < 0.5 : value >= max;
  if (value == scroll_) return;
  scroll_ = value;
  SetNeedsDisplay();
}

void StyledTextView::ScrollRangeToVisible(size_t start, size_t end) {
  // An empty range is widened to one unit so that a caret has something to be shown by.
  std::vector<Rect> rects = layout_.RectsForRange(start, std::max(end, start + 1));
  if (rects.empty()) return;
  Rect box;
  for (const Rect& r : rects) box = box.Union(r.IsEmpty() ? Rect(r.x(), r.y(), 1, r.height()) : r);
  const double visible = TextRect().height();
  const double top = ScrollValue();
  // The box is in layout coordinates, the same scale as scroll values. With 200 visible from 100,
  // a box ending at 330 scrolls to 130; one starting at 80 scrolls to 80.
  if (box.y() < top)
    SetScrollValue(box.y());
  else if (box.max_y() > top + visible)
    SetScrollValue(box.max_y() - visible);
}

// With a top inset of 4, bounds at 0 and scroll 100, a point at y 10 is at 106 in the layout.
// RectsForRange applies the same offsets with opposite signs, so the two must change together.
Point StyledTextView::ToLayout(Point p) {
  return {p.x - insets_.left - bounds().x(), p.y - insets_.top - bounds().y() + ScrollValue()};
}

size_t StyledTextView::CharacterIndexAt(Point p) { return layout_.IndexAt(ToLayout(p)); }

std::optional<size_t> StyledTextView::CharacterAt(Point p) {
  return layout_.CharacterAt(ToLayout(p));
}

std::vector<Rect> StyledTextView::RectsForRange(size_t start, size_t end) {
  std::vector<Rect> rects = layout_.RectsForRange(start, end);
  const double dx = insets_.left + bounds().x();
  const double dy = insets_.top + bounds().y() - ScrollValue();
  for (Rect& r : rects) r = r.Offset(dx, dy);
  return rects;
}

Rect StyledTextView::RectForRange(size_t start, size_t end) {
  Rect box;
  for (const Rect& r : RectsForRange(start, end)) box = box.Union(r);
  return box;
}

void StyledTextView::SetSelection(size_t start, size_t end) {
  // start is cut first, so that the clamp of end has bounds in order; an end before start gives an
  // empty selection at start.
  start = std::min(start, text_.length());
  end = std::clamp(end, start, text_.length());
  if (start == sel_start_ && end == sel_end_) return;
  sel_start_ = start;
  sel_end_ = end;
  // The anchor always goes to the start here, so callers extending a selection backwards must save
  // it and put it back.
  anchor_ = start;
  SetNeedsDisplay();
}

// With nothing selected the clipboard keeps what it had.
bool StyledTextView::CopySelection() {
  if (sel_start_ >= sel_end_) return false;
  Clipboard::Get().SetText(SelectedTextUtf8());
  return true;
}

void StyledTextView::DeleteSelection() {
  if (sel_start_ >= sel_end_) return;
  Replace(sel_start_, sel_end_, u"", text_.AttributesAt(sel_start_), false);
}

TextAttributes StyledTextView::InsertAttributes() const {
  return text_.length() == 0 ? defaults_
         : sel_start_ > 0    ? text_.AttributesAt(sel_start_ - 1)
                             : text_.AttributesAt(0);
}

void StyledTextView::InsertText(std::u16string_view text) {
  Replace(sel_start_, sel_end_, text, InsertAttributes(), false);
}

void StyledTextView::ReplaceSelection(std::u16string_view text, const TextAttributes& attributes) {
  Replace(sel_start_, sel_end_, text, attributes, false);
}

void StyledTextView::Replace(size_t start, size_t end, std::u16string_view text,
                             const TextAttributes& attributes, bool typing) {
  start = std::min(start, text_.length());
  end = std::clamp(end, start, text_.length());
  // The step is filled in before Put, because Put changes the text and its change handler moves
  // the selection.
  Edit edit;
  edit.at = start;
  edit.removed = text_.text().substr(start, end - start);
  for (const StyledText::Run& r : text_.runs()) {
    // Keeps the part of each run inside the range, counted from start: run [5, 15) cut by [8, 20)
    // is stored as start 0, length 7.
    const size_t a = std::max(start, r.start), b = std::min(end, r.start + r.length);
    if (a < b) edit.removed_runs.push_back({a - start, b - a, r.attributes});
  }
  edit.inserted.assign(text);
  edit.inserted_attributes = attributes;
  edit.sel_start = sel_start_, edit.sel_end = sel_end_;
  edit.typing = typing;
  Put(start, end, edit.inserted, {}, attributes);
  // Set after Put, whose change handler has already shifted the old selection.
  sel_start_ = sel_end_ = anchor_ = start + text.size();
  redo_.clear();
  if (!undo_.empty()) {
    Edit& last = undo_.back();
    // Typing joins the last step only if it removes nothing, starts where that step's text ends
    // and has equal attributes: a step at 3 holding "ab" takes a character typed at 5. The joined
    // step keeps its first selection, so one Undo goes back to before all of it.
    if (typing && last.typing && edit.removed.empty() && last.at + last.inserted.size() == start &&
        last.inserted_attributes == attributes) {
      last.inserted += edit.inserted;
      return;
    }
  }
  undo_.push_back(std::move(edit));
}

void StyledTextView::Put(size_t start, size_t end, const std::u16string& text,
                         const std::vector<StyledText::Run>& runs, const TextAttributes& attributes) {
  // Stays set through the attribute changes too, since each of them also reports to OnTextChanged.
  editing_ = true;
  // All the text goes in with the first run's attributes, then only runs that differ are changed.
  // Runs count from start, hence the added offset.
  text_.Replace(start, end, text, runs.empty() ? attributes : runs.front().attributes);
  for (const StyledText::Run& r : runs) {
    if (r.attributes == runs.front().attributes) continue;
    text_.ModifyAttributes(start + r.start, start + r.start + r.length,
                           [&](TextAttributes& a) { a = r.attributes; });
  }
  editing_ = false;
}

void StyledTextView::Undo() {
  if (undo_.empty()) return;
  Edit edit = std::move(undo_.back());
  undo_.pop_back();
  // The inserted text's range is swapped for what was removed. The selection is restored
  // afterwards, as the change itself moves it.
  Put(edit.at, edit.at + edit.inserted.size(), edit.removed, edit.removed_runs, edit.inserted_attributes);
  SetSelection(edit.sel_start, edit.sel_end);
  redo_.push_back(std::move(edit));
}

void StyledTextView::Redo() {
  if (redo_.empty()) return;
  Edit edit = std::move(redo_.back());
  redo_.pop_back();
  Put(edit.at, edit.at + edit.removed.size(), edit.inserted, {}, edit.inserted_attributes);
  const size_t end = edit.at + edit.inserted.size();
  SetSelection(end, end);
  edit.typing = false;  // typing after a redo starts a step of its own
  undo_.push_back(std::move(edit));
}

void StyledTextView::SetTabWidth(double width) {
  layout_.SetTabWidth(width);
  SetNeedsDisplay();
}

void StyledTextView::Draw(gfx::Context& ctx, const Rect& dirty) {
  ctx.SetFillColor(background_);
  ctx.FillRect(dirty.Intersection(bounds()));
  const Rect text_rect = TextRect();
  const double scroll = ScrollValue();
  ctx.Save();
  // Cut to the text area in height but to the full bounds in width, so drawing may reach into the
  // side insets.
  ctx.ClipToRect(Rect(bounds().x(), text_rect.y(), bounds().width(), text_rect.height()));
  ctx.Translate(text_rect.x(), text_rect.y() - scroll);
  // The dirty range in layout coordinates: with the text area at 10 and scroll 100, dirty 30 to 50
  // becomes 120 to 140.
  const double y0 = dirty.y() - text_rect.y() + scroll;
  const double y1 = dirty.max_y() - text_rect.y() + scroll;
  // Only whole lines: one that the edge of the part shown (the text area,
  // within what the views above it show) would cut shows after a scroll.
  const Rect shown = text_rect.Intersection(VisibleRect());
  layout_.Draw(ctx, y0, y1, sel_start_, sel_end_, selection_color_, shown.y() - text_rect.y() + scroll,
               shown.max_y() - text_rect.y() + scroll);
  ctx.Restore();
  // Drawn after Restore because the thumb is in view coordinates, outside the clip and shift used
  // for text.
  const Rect thumb = ScrollThumbRect();
  if (!thumb.IsEmpty()) {
    const Rect b = bounds();
    ctx.SetFillColor(gfx::Color{0.9, 0.9, 0.91, 1});
    ctx.FillRect(Rect(b.max_x() - kScrollBarWidth, b.y(), kScrollBarWidth, b.height()));
    // Lighter than any text, so it never reads as a line of it.
    ctx.SetFillColor(gfx::Color{0.68, 0.69, 0.72, 1});
    ctx.FillRect(thumb);
  }
}

// Keeps links_ sorted by start and free of overlaps. Adding [4, 6) over a link [0, 10) leaves [0,
// 4), [4, 6) and [6, 10), the outer two with the old value; links that only touch are kept whole.
void StyledTextView::AddLink(size_t start, size_t end, std::string value) {
  end = std::min(end, text_.length());
  if (start >= end) return;
  std::vector<Link> kept;
  for (Link& l : links_) {
    if (l.end <= start || l.start >= end) {
      kept.push_back(std::move(l));
      continue;
    }
    if (l.start < start) kept.push_back(Link{l.start, start, l.value});
    if (l.end > end) kept.push_back(Link{end, l.end, l.value});
  }
  kept.push_back(Link{start, end, std::move(value)});
  std::sort(kept.begin(), kept.end(), [](const Link& a, const Link& b) { return a.start < b.start; });
  links_ = std::move(kept);
  const gfx::Color color = link_color_;
  // This reports an attribute change, which leaves links_ alone but clears the undo steps.
  text_.ModifyAttributes(start, end, [color](TextAttributes& a) {
    a.color = color;
    a.underline = false;
  });
  SetNeedsDisplay();
}

// The link colour stays on the text. pressed_link_ is an index into links_, so it must go with
// them.
void StyledTextView::ClearLinks() {
  links_.clear();
  pressed_link_.reset();
}

// The pointer is into links_ and holds only until the links change.
const StyledTextView::Link* StyledTextView::LinkAt(size_t index) const {
  for (const Link& l : links_)
    if (index >= l.start && index < l.end) return &l;
  return nullptr;
}

bool StyledTextView::MouseDown(const MouseEvent& e) {
  if (e.button != MouseEvent::Button::kPrimary) return false;
  pressed_link_.reset();
  // Links come before the selectable_ test, so they work in a view whose text can't be selected.
  if (!links_.empty()) {
    if (std::optional<size_t> c = CharacterAt(ConvertFromWindow(e.location))) {
      if (const Link* l = LinkAt(*c)) {
        pressed_link_ = size_t(l - links_.data());
        return true;
      }
    }
  }
  if (!selectable_) return false;
  // The press is taken so that the drag and release are handled here too, with the selection
  // untouched.
  if (pinned_selection_) {
    selecting_ = true;
    return true;
  }
  const size_t at = CharacterIndexAt(ConvertFromWindow(e.location));
  if (e.click_count >= 2) {
    const std::u16string& t = text_.text();
    size_t s = at, en = at;
    // In "one two", a double click at 3, the space, steps back to 2 and selects [0, 3); at 7, the
    // end, it selects [4, 7). If the step back lands on another break, the selection stays as it
    // was.
    if (s > 0 && (s >= t.size() || IsWordBreak(t[s]))) --s;  // the word ending here
    if (s < t.size() && !IsWordBreak(t[s])) {
      while (s > 0 && !IsWordBreak(t[s - 1])) --s;
      en = s;
      while (en < t.size() && !IsWordBreak(t[en])) ++en;
      SetSelection(s, en);
    }
    anchor_ = sel_start_;
  } else if (e.modifiers & kShift) {
    const size_t anchor = anchor_;
    SetSelection(std::min(anchor, at), std::max(anchor, at));
    // With the anchor at 10, a click at 4 selects [4, 10) and SetSelection moves the anchor to 4.
    // Putting 10 back lets a later one at 15 select [10, 15).
    anchor_ = anchor;
  } else {
    SetSelection(at, at);
  }
  selecting_ = true;
  return true;
}

bool StyledTextView::MouseDragged(const MouseEvent& e) {
  if (pressed_link_) return true;
  if (!selecting_) return false;
  if (pinned_selection_) return true;
  const Point p = ConvertFromWindow(e.location);
  const Rect tr = TextRect();
  // Dragging past the top or bottom scrolls.
  if (p.y < tr.y()) ScrollBy(p.y - tr.y());
  if (p.y > tr.max_y()) ScrollBy(p.y - tr.max_y());
  // Looked up after scrolling, so the index belongs to the text now under the pointer.
  const size_t at = CharacterIndexAt(p);
  const size_t anchor = anchor_;
  SetSelection(std::min(anchor, at), std::max(anchor, at));
  anchor_ = anchor;
  return true;
}

bool StyledTextView::MouseUp(const MouseEvent& e) {
  if (pressed_link_) {
    const size_t pressed = *pressed_link_;
    // Cleared before the callback runs, so that the callback finds no press pending.
    pressed_link_.reset();
    std::optional<size_t> c = CharacterAt(ConvertFromWindow(e.location));
    const Link* l = c ? LinkAt(*c) : nullptr;
    if (l && size_t(l - links_.data()) == pressed) {
      const Link link = *l;  // the callback may change the links
      const bool taken = on_link_click && on_link_click(link.value, *c);
      if (!taken && !link.value.empty()) (void)OpenURL(link.value);
    }
    return true;
  }
  const bool was = selecting_;
  selecting_ = false;
  return was;
}

bool StyledTextView::ScrollWheel(const ScrollEvent& e) {
  // Once the text can scroll, wheel events are taken even at either end, where nothing moves.
  if (MaxScrollValue() <= 0 || e.delta_y == 0) return false;
  ScrollBy(-e.delta_y);
  return true;
}

bool StyledTextView::KeyDown(const KeyEvent& e) {
  using K = KeyEvent::Key;
  const bool shortcut = (e.modifiers & kShortcut) && !(e.modifiers & (kAlt | kSuper));
  if (shortcut && e.key == K::kCharacter) {
    if (e.text == "c" || e.text == "C") {
      CopySelection();
      return true;
    }
    if (e.text == "a" || e.text == "A") {
      SelectAll();
      return true;
    }
    // Other shortcuts are returned untaken before the typing code, so their characters are never
    // inserted.
    return false;
  }
  // A page leaves 16 of the old view in sight: a text area 300 high moves by 284. Very low views
  // still move by 1.
  const double page = std::max(1.0, TextRect().height() - 16);
  switch (e.key) {
    case K::kPageUp: ScrollBy(-page); return true;
    case K::kPageDown: ScrollBy(page); return true;
    case K::kHome: if (read_only_) { SetScrollValue(0); return true; } break;
    case K::kEnd: if (read_only_) { ScrollToEnd(); return true; } break;
    default: break;
  }
  // Shift is not in this list, since capitals are typed with it.
  if (read_only_ || (e.modifiers & (kControl | kAlt | kSuper))) return false;
  switch (e.key) {
    case K::kCharacter:
      if (e.text.empty()) return false;
      Replace(sel_start_, sel_end_, StyledText::FromUtf8(e.text), InsertAttributes(), true);
      return true;
    case K::kReturn:
      // InsertText makes a step that isn't typing, so each Return is undone by itself and typing
      // after it starts a new step.
      InsertText(u"\r");
      return true;
    case K::kBackspace:
      if (sel_start_ == sel_end_ && sel_start_ > 0) {
        size_t from = sel_start_ - 1;
        // A low surrogate before the caret is removed together with the unit ahead of it, so a
        // character stored as two units goes in one press. Delete does the same forwards.
        if (from > 0 && text_.text()[from] >= 0xDC00 && text_.text()[from] <= 0xDFFF) --from;
        sel_start_ = from;
      }
      DeleteSelection();
      return true;
    case K::kDelete:
      if (sel_start_ == sel_end_ && sel_end_ < text_.length()) {
        size_t to = sel_end_ + 1;
        if (to < text_.length() && text_.text()[to] >= 0xDC00 && text_.text()[to] <= 0xDFFF) ++to;
        sel_end_ = to;
      }
      DeleteSelection();
      return true;
    default:
      return false;
  }
}

std::optional<Cursor> StyledTextView::CursorAt(Point p) {
  if (!links_.empty()) {
    if (std::optional<size_t> c = CharacterAt(p); c && LinkAt(*c)) return Cursor::kPointingHand;
  }
  if (!selectable_) return std::nullopt;
  if (TextRect().Contains(p)) return Cursor::kIBeam;
  return std::nullopt;
}

}  // namespace platform::ui
