/*
 * Splits styled text into paragraphs, wraps them into lines of fragments, and answers drawing,
 * hit-testing and selection queries from the result. TextChanged and the setters only mark
 * paragraphs invalid; the public queries call EnsureLayout first, which lays out what is invalid
 * and stacks the paragraphs from top to bottom. Line tops are relative to their paragraph, so a
 * paragraph can move without its lines being touched. After the text is cleared, the old
 * paragraphs are kept aside so that identical ones appended again can take over their lines. The
 * borrowed text must already hold the new content when TextChanged is called, because the split
 * reads it directly.
 */
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/text_measurer.h"

namespace platform::ui {

namespace {

// How far a highlight reaches past the line's text when the range takes in the terminator, so that
// a selected empty line still shows.
constexpr double kTerminatorWidth = 4;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsTerminator(char16_t c) { return c == u'\n' || c == u'\r'; }
// The second half of a UTF-16 surrogate pair. Cutting or placing a caret just before one would
// split a character.
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

TextLayout::TextLayout(const StyledText& text) : text_(text) { Resplit(0, 0); }

void TextLayout::SetWidth(double width) {
  // Written as a negation so that NaN becomes 0 too, not just negative widths.
  if (!(width >= 0)) width = 0;
  if (width == width_) return;
  width_ = width;
  InvalidateAll();
}

void TextLayout::SetTruncatesLines(bool truncates) {
  if (truncates == truncates_) return;
  truncates_ = truncates;
  InvalidateAll();
}

void TextLayout::SetTabWidth(double width) {
  if (!(width > 0)) width = 0;
  if (width == tab_width_) return;
  tab_width_ = width;
  InvalidateAll();
}

void TextLayout::SetDefaultAttributes(const TextAttributes& attributes) {
  defaults_ = attributes;
  InvalidateAll();
}

// Kept lines were measured under the old settings, so previous_ has to go as well; otherwise
// ReusePrevious could bring back lines wrapped to another width.
void TextLayout::InvalidateAll() {
  for (Paragraph& p : paragraphs_) p.valid = false;
  first_invalid_ = 0;
  previous_.clear();
}

// Drops the paragraphs from index first on and splits the text again from pos, which must be where
// paragraph first starts. For "ab\r\nc" this gives start 0, end 2, next 4 and then start 4, end 5,
// next 5. Text that ends in a terminator gets no empty paragraph after it.
void TextLayout::Resplit(size_t first, size_t pos) {
  first = std::min(first, paragraphs_.size());
  paragraphs_.resize(first);
  const std::u16string& t = text_.text();
  const size_t n = t.size();
  while (pos < n) {
    Paragraph p;
    p.start = pos;
    size_t i = pos;
    while (i < n && !IsTerminator(t[i])) ++i;
    p.end = i;
    if (i < n) i += (t[i] == u'\r' && i + 1 < n && t[i + 1] == u'\n') ? 2 : 1;
    p.next = i;
    paragraphs_.push_back(std::move(p));
    pos = i;
  }
  first_invalid_ = std::min(first_invalid_, first);
}

void TextLayout::TextChanged(const StyledText::Change& change) {
  using Kind = StyledText::Change::Kind;
  switch (change.kind) {
    case Kind::kAppend: {
      const std::u16string& t = text_.text();
      if (!paragraphs_.empty()) {
        Paragraph& last = paragraphs_.back();
        const size_t k = paragraphs_.size() - 1;
        // With end equal to next the last paragraph has no terminator yet, so appended text
        // continues it instead of starting a new one.
        if (last.end == last.next && last.next == change.start) {
          // Open last paragraph: it grows up to the first new terminator.
          size_t i = change.start;
          while (i < t.size() && !IsTerminator(t[i])) ++i;
          last.end = i;
          if (i < t.size()) i += (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ? 2 : 1;
          last.next = i;
          last.valid = false;
          first_invalid_ = std::min(first_invalid_, k);
          Resplit(paragraphs_.size(), i);
          return;
        }
        // Only a lone CR needs this. If the appended text starts with LF, treating it separately
        // would make an extra empty paragraph out of one CR LF.
        if (last.next - last.end == 1 && t[last.end] == u'\r') {
          // Its CR may pair with an LF that comes now.
          Resplit(k, last.start);
          return;
        }
      }
      Resplit(paragraphs_.size(), change.start);
      return;
    }
    case Kind::kReplace:
      // Only a change that leaves the text empty keeps the old paragraphs. Any other replacement
      // drops them, so lines are reused only when the text is rebuilt by appends after a clear.
      if (change.start == 0 && change.new_end == 0 && text_.length() == 0) {
        previous_ = std::move(paragraphs_);
        paragraphs_.clear();
      } else {
        previous_.clear();
      }
      Resplit(0, 0);
      return;
    case Kind::kAttributes: {
      for (size_t i = ParagraphAtStart(change.start); i < paragraphs_.size(); ++i) {
        Paragraph& p = paragraphs_[i];
        // Stops at the first paragraph past the range. An empty range is the exception: a change
        // at [5, 5) still invalidates a paragraph that starts at 5.
        if (p.start >= change.new_end && !(p.start == change.new_end && change.start == change.new_end)) break;
        p.valid = false;
        first_invalid_ = std::min(first_invalid_, i);
      }
      return;
    }
  }
}

// Index of the last paragraph starting at or before pos. It is also 0 when there are no
// paragraphs, so callers must check the size before indexing.
size_t TextLayout::ParagraphAtStart(size_t pos) const {
  auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), pos,
                             [](size_t v, const Paragraph& p) { return v < p.start; });
  return it == paragraphs_.begin() ? 0 : size_t(it - paragraphs_.begin()) - 1;
}

// Starts at the first invalid paragraph and goes on to the end, because a changed height moves
// everything below it. Valid paragraphs on the way keep their lines and only get a new top.
void TextLayout::EnsureLayout() {
  if (first_invalid_ >= paragraphs_.size()) return;
  double top = 0;
  if (first_invalid_ > 0) {
    const Paragraph& prev = paragraphs_[first_invalid_ - 1];
    top = prev.top + prev.height;
  }
  for (size_t i = first_invalid_; i < paragraphs_.size(); ++i) {
    Paragraph& p = paragraphs_[i];
    if (!p.valid) LayoutParagraph(i, p);
    p.top = top;
    top += p.height;
  }
  first_invalid_ = paragraphs_.size();
}

// Sums widths run by run, since each run has its own font. run_hint is updated to the last run
// visited, so measuring onward through the text need not search for the run from scratch.
double TextLayout::MeasureRange(size_t start, size_t end, size_t& run_hint) {
  gfx::TextMeasurer& m = gfx::TextMeasurer::Current();
  double w = 0;
  while (start < end) {
    const size_t r = run_hint = text_.RunIndexAt(start, run_hint);
    const StyledText::Run& run = text_.runs()[r];
    const size_t stop = std::min(end, run.start + run.length);
    w += m.Width(text_.Utf8(start, stop), run.attributes.font());
    start = stop;
  }
  return w;
}

namespace {

// The run holding index, looking at hint and the run after it first.
size_t RunAt(const std::vector<StyledText::Run>& runs, size_t index, size_t hint) {
  // A hint of SIZE_MAX, the starting value, fails the size test at once and leaves the work to the
  // binary search.
  for (size_t i = hint; i < runs.size() && i < hint + 2; ++i)
    if (runs[i].start <= index && index < runs[i].start + runs[i].length) return i;
  auto it = std::upper_bound(runs.begin(), runs.end(), index,
                             [](size_t v, const StyledText::Run& r) { return v < r.start; });
  return it == runs.begin() ? runs.size() : size_t(it - runs.begin()) - 1;
}

}  // namespace

// Tries to take the lines of the paragraph that had the same index before the clear. Length,
// terminator, characters and run attributes must all match; on any mismatch it returns false and p
// is left for a full layout.
bool TextLayout::ReusePrevious(size_t index, Paragraph& p) {
  if (index >= previous_.size()) return false;
  Paragraph& q = previous_[index];
  if (!q.valid || q.end - q.start != p.end - p.start || q.next - q.end != p.next - p.end)
    return false;
  const std::u16string& t = text_.text();
  const std::u16string& old = text_.previous_text();
  if (q.next > old.size() ||
      std::memcmp(t.data() + p.start, old.data() + q.start, (p.next - p.start) * sizeof(char16_t)) != 0)
    return false;
  // Same runs over the paragraph (and its terminator, for empty lines).
  const auto& runs = text_.runs();
  const auto& old_runs = text_.previous_runs();
  size_t a = p.start, b = q.start;
  // An empty paragraph has start equal to end, so the loop would compare nothing. One more
  // character is included because the terminator's attributes set the height of an empty line.
  const size_t stop = std::max(p.end, std::min(p.start + 1, p.next));
  while (a < stop) {
    const size_t ra = run_hint_ = text_.RunIndexAt(a, run_hint_);
    const size_t rb = previous_run_hint_ = RunAt(old_runs, b, previous_run_hint_);
    if (rb >= old_runs.size()) return false;
    const StyledText::Run& ro = old_runs[rb];
    const StyledText::Run& rn = runs[ra];
    if (!(ro.attributes == rn.attributes)) return false;
    // Both runs must end at the same offset within the paragraph, as fragments were cut at the run
    // borders.
    const size_t na = std::min(stop, rn.start + rn.length) - a;
    const size_t nb = std::min(q.start + (stop - p.start), ro.start + ro.length) - b;
    if (na != nb) return false;
    a += na, b += nb;
  }
  // Signed, because the paragraph may now start earlier: from 10 to 12 shifts by 2, from 12 to 10
  // by -2.
  const std::ptrdiff_t shift = std::ptrdiff_t(p.start) - std::ptrdiff_t(q.start);
  p.lines = std::move(q.lines);
  // Rebuilt text mostly starts where it did: then nothing moves (and the
  // old lines are not even touched).
  if (shift != 0) {
    for (Line& l : p.lines) {
      l.start = size_t(std::ptrdiff_t(l.start) + shift), l.end = size_t(std::ptrdiff_t(l.end) + shift);
      for (Fragment& f : l.fragments)
        f.start = size_t(std::ptrdiff_t(f.start) + shift), f.end = size_t(std::ptrdiff_t(f.end) + shift);
    }
  }
  p.height = q.height;
  p.valid = true;
  // Its lines have been moved out, so this entry must not be matched again if the paragraph is
  // invalidated later.
  q.valid = false;
  return true;
}

// Fills p.lines and p.height but not p.top, which EnsureLayout sets. The text is taken one word at
// a time together with the blanks after it; a word that doesn't fit closes the line first, and a
// word wider than a whole line is cut.
void TextLayout::LayoutParagraph(size_t index, Paragraph& p) {
  ++paragraph_layouts_;
  if (ReusePrevious(index, p)) {
    ++cached_layouts_;
    return;
  }
  gfx::TextMeasurer& m = gfx::TextMeasurer::Current();
  const std::u16string& t = text_.text();
  size_t hint = SIZE_MAX;
  p.lines.clear();
  Line line;
  line.start = p.start;
  double x = 0;

  // Closes the open line at end and starts the next one there. Ascent, descent and leading are
  // maximised separately, so that mixed fonts share a baseline: 10 + 3 beside 8 + 5, without
  // leading, needs a height of 10 + 5 = 15.
  auto finish_line = [&](size_t end) {
    line.end = end;
    double ascent = 0, descent = 0, leading = 0;
    // A line without text still needs a height, which comes from the attributes at the paragraph's
    // start, or from the defaults when the text has no runs.
    if (line.fragments.empty()) {
      const TextAttributes& a = p.start < t.size() ? text_.AttributesAt(p.start) : defaults_;
      const gfx::FontMetrics fm = m.Metrics(text_.runs().empty() ? defaults_.font() : a.font());
      ascent = fm.ascent, descent = fm.descent, leading = fm.leading;
    }
    for (Fragment& f : line.fragments) {
      const gfx::FontMetrics fm = m.Metrics(f.attributes.font());
      ascent = std::max(ascent, fm.ascent);
      descent = std::max(descent, fm.descent);
      leading = std::max(leading, fm.leading);
    }
    line.ascent = ascent;
    line.height = ascent + descent + leading;
    line.width = x;
    line.top = p.lines.empty() ? 0 : p.lines.back().top + p.lines.back().height;
    p.lines.push_back(std::move(line));
    // The line was moved from, so it is reset before its fields are used again.
    line = Line();
    line.start = end;
    x = 0;
  };
  // Adds [a, b) (inside one run or spanning several) at the end of the line.
  auto add = [&](size_t a, size_t b) {
    while (a < b) {
      const size_t r = hint = text_.RunIndexAt(a, hint);
      const StyledText::Run& run = text_.runs()[r];
      size_t stop = std::min(b, run.start + run.length);
      // A tab is a fragment of its own, reaching the next stop.
      const bool tab = tab_width_ > 0 && t[a] == u'\t';
      if (tab) {
        stop = a + 1;
      } else if (tab_width_ > 0) {
        for (size_t i = a; i < stop; ++i)
          if (t[i] == u'\t') { stop = i; break; }
      }
      // A tab always advances, even from exactly on a stop. With stops every 40, x = 50 gives (1 +
      // 1) * 40 - 50 = 30, and x = 40 gives a full 40.
      const double w = tab ? (std::floor(x / tab_width_) + 1) * tab_width_ - x
                           : m.Width(text_.Utf8(a, stop), run.attributes.font());
      // Adjacent pieces with equal attributes grow one fragment, so "ab cd" in one style is drawn
      // with a single call. Tab fragments stay separate, because their width is not that of
      // measured text.
      if (!tab && !line.fragments.empty() && line.fragments.back().end == a &&
          line.fragments.back().attributes == run.attributes &&
          !(tab_width_ > 0 && t[line.fragments.back().start] == u'\t')) {
        line.fragments.back().end = stop;
        line.fragments.back().width += w;
      } else {
        Fragment f;
        f.start = a;
        f.end = stop;
        f.x = x;
        f.width = w;
        f.attributes = run.attributes;
        line.fragments.push_back(std::move(f));
      }
      x += w;
      a = stop;
    }
  };

  size_t pos = p.start;
  while (pos < p.end) {
    size_t word_end = pos;
    while (word_end < p.end && !IsBlank(t[word_end])) ++word_end;
    size_t blanks_end = word_end;
    while (blanks_end < p.end && IsBlank(t[blanks_end])) ++blanks_end;
    const double word_w = MeasureRange(pos, word_end, hint);
    // Only the word is tested, not its blanks, so trailing blanks may run past the width without
    // causing a wrap. The x > 0 test keeps a wide first word from leaving an empty line before it.
    if (!truncates_ && x > 0 && x + word_w > width_) finish_line(pos);
    if (!truncates_ && x == 0 && word_w > width_ && word_end - pos > 1) {
      // Longest prefix that fits, at least one character.
      size_t lo = pos;
      size_t first = pos + 1, last = word_end - 1;
      while (first <= last) {
        // Binary search over the cut position; lo remains the longest prefix found to fit.
        const size_t mid = first + (last - first) / 2;
        if (MeasureRange(pos, mid, hint) <= width_) {
          lo = mid;
          first = mid + 1;
        } else {
          last = mid - 1;
        }
      }
      // Even when nothing fits, one character is taken, or the loop would never advance.
      if (lo == pos) lo = pos + 1;
      // Steps back from the middle of a surrogate pair, or forward if that would leave the line
      // empty: with pos 10, a cut at 12 becomes 11, but a cut at 11 becomes 12.
      if (lo < word_end && IsLowSurrogate(t[lo])) lo = lo - 1 > pos ? lo - 1 : lo + 1;
      if (lo < word_end) {
        add(pos, lo);
        finish_line(lo);
        pos = lo;
        continue;
      }
    }
    // Word and blanks apart: the word's width is cached already, and
    // blanks are mostly a single space.
    add(pos, word_end);
    add(word_end, blanks_end);
    pos = blanks_end;
  }
  // Runs for an empty paragraph too, so a laid-out paragraph has at least one line and
  // lines.back() below is valid.
  finish_line(p.end);
  p.height = p.lines.back().top + p.lines.back().height;
  p.valid = true;
}

double TextLayout::Height() {
  EnsureLayout();
  if (paragraphs_.empty()) return 0;
  return paragraphs_.back().top + paragraphs_.back().height;
}

const std::vector<TextLayout::Paragraph>& TextLayout::Paragraphs() {
  EnsureLayout();
  return paragraphs_;
}

// Index of the last paragraph whose top is at or above y, or 0 if there is none. It relies on tops
// already being placed, so callers run EnsureLayout first.
size_t TextLayout::ParagraphAtY(double y) {
  auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), y,
                             [](double v, const Paragraph& p) { return v < p.top; });
  return it == paragraphs_.begin() ? 0 : size_t(it - paragraphs_.begin()) - 1;
}

// Fragment edges come from the stored positions; only an index inside a fragment is measured, from
// the fragment's start. An index outside the fragments gives 0 or the line's width.
double TextLayout::XAt(const Line& line, size_t index) {
  for (const Fragment& f : line.fragments) {
    if (index <= f.end && index >= f.start) {
      if (index == f.end) return f.x + f.width;
      if (index == f.start) return f.x;
      return f.x + gfx::TextMeasurer::Current().Width(text_.Utf8(f.start, index), f.attributes.font());
    }
  }
  return index <= line.start ? 0 : line.width;
}

size_t TextLayout::IndexAt(gfx::Point pt) {
  EnsureLayout();
  if (paragraphs_.empty() || pt.y < 0) return 0;
  const Paragraph& p = paragraphs_[ParagraphAtY(pt.y)];
  if (pt.y >= p.top + p.height) return text_.length();
  const double y = pt.y - p.top;
  // Starts as the last line, in case rounding leaves y just past the sum of the line heights.
  const Line* line = &p.lines.back();
  for (const Line& l : p.lines)
    if (y < l.top + l.height) {
      line = &l;
      break;
    }
  if (pt.x <= 0) return line->start;
  for (const Fragment& f : line->fragments) {
    if (pt.x >= f.x + f.width) continue;
    // The boundary nearest to x inside this fragment.
    const std::u16string& t = text_.text();
    double prev_x = f.x;
    size_t prev = f.start;
    for (size_t i = f.start + 1; i <= f.end; ++i) {
      if (i < f.end && IsLowSurrogate(t[i])) continue;
      const double xi = XAt(*line, i);
      // Picks the nearer edge: for a character from 10 to 18, x = 13 gives the position before it
      // and x = 14 the one after.
      if (pt.x < xi) return (pt.x - prev_x) < (xi - pt.x) ? prev : i;
      prev_x = xi;
      prev = i;
    }
    return f.end;
  }
  return line->end;
}

// Unlike IndexAt, this doesn't snap to the nearest position: a point beside or below the text
// yields nothing.
std::optional<size_t> TextLayout::CharacterAt(gfx::Point pt) {
  EnsureLayout();
  if (paragraphs_.empty() || pt.y < 0 || pt.x < 0) return std::nullopt;
  const Paragraph& p = paragraphs_[ParagraphAtY(pt.y)];
  if (pt.y >= p.top + p.height) return std::nullopt;
  const double y = pt.y - p.top;
  for (const Line& l : p.lines) {
    if (y >= l.top + l.height) continue;
    for (const Fragment& f : l.fragments) {
      if (pt.x >= f.x + f.width) continue;
      const std::u16string& t = text_.text();
      for (size_t i = f.start; i < f.end; ++i) {
        size_t next = i + 1;
        if (next < f.end && IsLowSurrogate(t[next])) ++next;
        if (pt.x < XAt(l, next)) return i;
        // Together with the loop's increment this lands on next, skipping the second half of a
        // pair.
        i = next - 1;
      }
      return f.end - 1;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// Adds the highlight for the part of [start, end) on this line, if any. For text [0, 2) with a
// terminator at 2, the range [1, 3) runs from the second character to 4 past the line's width.
void TextLayout::LineRects(const Paragraph& p, const Line& line, size_t start, size_t end,
                           std::vector<gfx::Rect>& out) {
  // Compares addresses, so line must be an element of p.lines and not a copy. Only the last line
  // owns the terminator.
  const bool last = &line == &p.lines.back();
  const size_t line_stop = last ? p.next : line.end;
  const size_t a = std::max(start, line.start);
  const size_t b = std::min(end, line_stop);
  if (a >= b) return;
  const double x0 = a >= line.end ? line.width : XAt(line, a);
  double x1 = b > line.end ? line.width + kTerminatorWidth : XAt(line, b);
  out.push_back(gfx::Rect(x0, p.top + line.top, std::max(0.0, x1 - x0), line.height));
}

std::vector<gfx::Rect> TextLayout::RectsForRange(size_t start, size_t end) {
  EnsureLayout();
  std::vector<gfx::Rect> out;
  if (start >= end) return out;
  for (size_t i = ParagraphAtStart(start); i < paragraphs_.size(); ++i) {
    const Paragraph& p = paragraphs_[i];
    if (p.start >= end) break;
    for (const Line& line : p.lines) LineRects(p, line, start, end, out);
  }
  return out;
}

void TextLayout::Draw(gfx::Context& ctx, double y0, double y1, size_t sel_start, size_t sel_end,
                      const gfx::Color& selection_color, double whole_from, double whole_to) {
  EnsureLayout();
  if (paragraphs_.empty()) return;
  std::vector<gfx::Rect> sel;
  for (size_t i = ParagraphAtY(y0); i < paragraphs_.size(); ++i) {
    const Paragraph& p = paragraphs_[i];
    if (p.top >= y1) break;
    for (const Line& line : p.lines) {
      const double top = p.top + line.top;
      if (top + line.height <= y0 || top >= y1) continue;
      // Tolerates rounding: with whole_to at 100, a line ending at 100.4 is drawn and one ending
      // at 100.6 is left out.
      constexpr double kSlack = 0.5;
      if (top < whole_from - kSlack || top + line.height > whole_to + kSlack) continue;
      // The highlight is filled before the text so that the glyphs lie on top of it.
      if (sel_start < sel_end) {
        sel.clear();
        LineRects(p, line, sel_start, sel_end, sel);
        if (!sel.empty()) {
          ctx.SetFillColor(selection_color);
          for (const gfx::Rect& r : sel) ctx.FillRect(r);
        }
      }
      for (const Fragment& f : line.fragments) {
        const std::string utf8 = text_.Utf8(f.start, f.end);
        const bool blank = std::all_of(utf8.begin(), utf8.end(),
                                       [](char c) { return c == ' ' || c == '\t'; });
        // Blanks leave no mark unless they are underlined.
        if (blank && !f.attributes.underline) continue;
        if (truncates_ && line.width > width_ && f.x + f.width > width_) {
          // The fragment the width passes through ends the line, cut with
          // an ellipsis (one alone when none of it fits).
          std::string fitted = gfx::FitTextToWidth(utf8, f.attributes.font(), width_ - f.x);
          if (fitted.empty()) fitted = "\u2026";
          ctx.DrawText(fitted, {f.x, top + line.ascent}, f.attributes.font(), f.attributes.color,
                       f.attributes.underline);
          break;
        }
        ctx.DrawText(utf8, {f.x, top + line.ascent}, f.attributes.font(), f.attributes.color,
                     f.attributes.underline);
      }
    }
  }
}

}  // namespace platform::ui
