/*
 * Holds UTF-16 text beside a sorted list of attribute runs that cover it without gaps or overlaps.
 * Each edit updates both and then reports one Change with the old and new ends of its range.
 * SplitAt puts run borders at an edit's ends, which lets Replace and ModifyAttributes work on
 * whole runs. Offsets count UTF-16 units, not characters, and edits clamp them to the text.
 */
#include "platform/ui/styled_text.h"

#include <algorithm>
#include <cstddef>

namespace platform::ui {


std::string StyledText::Utf8(size_t start, size_t end) const {
  end = std::min(end, text_.size());
  std::string out;
  if (start >= end) return out;
  // Written through a pointer: at most three bytes per unit.
  out.resize((end - start) * 3);
  char* o = out.data();
  for (size_t i = start; i < end; ++i) {
    char32_t c = text_[i];
    if (c < 0x80) {
      *o++ = char(c);
      continue;
    }
    // A pair is joined only if its second half also lies before end; a range that cuts a pair
    // gives U+FFFD for the half inside.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < end && text_[i + 1] >= 0xDC00 &&
        text_[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text_[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *o++ = char(0xC0 | (c >> 6));
      *o++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = char(0xE0 | (c >> 12));
      *o++ = char(0x80 | ((c >> 6) & 0x3F));
      *o++ = char(0x80 | (c & 0x3F));
    } else {  // two units in, four bytes out
      *o++ = char(0xF0 | (c >> 18));
      *o++ = char(0x80 | ((c >> 12) & 0x3F));
      *o++ = char(0x80 | ((c >> 6) & 0x3F));
      *o++ = char(0x80 | (c & 0x3F));
    }
  }
  out.resize(size_t(o - out.data()));
  return out;
}

std::u16string StyledText::FromUtf8(std::string_view s) {
  std::u16string out;
  // Enough for any input: a byte yields at most one unit, and a four-byte sequence yields two.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // What a malformed byte leaves: one U+FFFD and a step of one byte. A sequence cut short at the
    // end, such as E2 82, gives two of them.
    char32_t c = 0xFFFD;
    size_t n = 1;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b < 0xF5) {
      // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so neither
      // gets here.
      const size_t want = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (i + want <= s.size()) {
        char32_t v = b & (want == 2 ? 0x1F : want == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (size_t k = 1; k < want; ++k) {
          const unsigned char cb = static_cast<unsigned char>(s[i + k]);
          if ((cb & 0xC0) != 0x80) ok = false;
          v = (v << 6) | (cb & 0x3F);
        }
        // The smallest value that needs this length. It turns down overlong forms such as E0 80
        // AF, which would otherwise decode to a slash.
        const char32_t min = want == 2 ? 0x80 : want == 3 ? 0x800 : 0x10000;
        if (ok && v >= min && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
          c = v;
          n = want;
        }
      }
    }
    if (c >= 0x10000) {
      out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
    i += n;
  }
  return out;
}

// Called last in each edit, so a handler sees text and runs already agreeing.
void StyledText::Notify(Change::Kind kind, size_t start, size_t old_end, size_t new_end) {
  if (on_change) on_change(Change{kind, start, old_end, new_end});
}

void StyledText::Append(std::u16string_view text, const TextAttributes& attributes) {
  if (text.empty()) return;
  const size_t start = text_.size();
  text_.append(text);
  // A run of its own even when the attributes equal the last run's; runs are not merged.
  runs_.push_back(Run{start, text.size(), attributes});
  Notify(Change::Kind::kAppend, start, start, text_.size());
}

void StyledText::AppendUtf8(std::string_view utf8, const TextAttributes& attributes) {
  Append(FromUtf8(utf8), attributes);
}

// An index past the text gives the last run. With no runs the answer is 0, which is no valid
// index, so callers rule that case out. A wrong hint only costs the binary search.
size_t StyledText::RunIndexAt(size_t index, size_t hint) const {
  if (runs_.empty()) return 0;
  // Layout walks forward: the hint or the run after it mostly holds it.
  for (size_t i = hint; i < runs_.size() && i < hint + 2; ++i)
    if (runs_[i].start <= index && (index < runs_[i].start + runs_[i].length || i + 1 == runs_.size()))
      return i;
  // Finds the first run starting after index, then steps back one: with starts 0, 5 and 9, index 7
  // finds the run at 9 and answers 1.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                             [](size_t i, const Run& r) { return i < r.start; });
  return it == runs_.begin() ? 0 : size_t(it - runs_.begin()) - 1;
}

const TextAttributes& StyledText::AttributesAt(size_t index) const {
  // Static because the result is a reference and there is no run to refer to.
  static const TextAttributes defaults{};
  if (runs_.empty()) return defaults;
  return runs_[RunIndexAt(index)].attributes;
}

// Makes index a run border; one already there, or at either end of the text, needs nothing. Split
// at 7, a run from 4 to 10 becomes 4 to 7 and 7 to 10.
void StyledText::SplitAt(size_t index) {
  if (index == 0 || index >= text_.size()) return;
  const size_t i = RunIndexAt(index);
  Run& r = runs_[i];
  if (r.start == index) return;
  Run tail{index, r.start + r.length - index, r.attributes};
  r.length = index - r.start;
  // The insert may move the runs, so r must not be used after it.
  runs_.insert(runs_.begin() + std::ptrdiff_t(i) + 1, std::move(tail));
}

void StyledText::Replace(size_t start, size_t end, std::u16string_view text,
                         const TextAttributes& attributes) {
  start = std::min(start, text_.size());
  // Clamped against the corrected start, so an end before start becomes a plain insertion.
  end = std::clamp(end, start, text_.size());
  if (start == end && text.empty()) return;
  if (start == 0 && end == text_.size() && text.empty()) {
    Clear();
    return;
  }
  if (start == text_.size()) {
    Append(text, attributes);
    return;
  }
  // Splitting leaves the text alone, so both offsets still hold, and afterwards no run crosses
  // either of them.
  SplitAt(start);
  SplitAt(end);
  // Runs wholly inside [start, end) go; the new run takes their place.
  std::vector<Run> next;
  next.reserve(runs_.size() + 1);
  // Signed, as the text may shrink: two units in place of 3 to 8 give -3, and a run at 8 moves to
  // 5.
  const std::ptrdiff_t delta = std::ptrdiff_t(text.size()) - std::ptrdiff_t(end - start);
  bool placed = false;
  for (Run& r : runs_) {
    if (r.start + r.length <= start) {
      next.push_back(std::move(r));
      continue;
    }
    if (r.start < end) continue;  // replaced
    if (!placed && !text.empty()) next.push_back(Run{start, text.size(), attributes});
    placed = true;
    r.start = size_t(std::ptrdiff_t(r.start) + delta);
    next.push_back(std::move(r));
  }
  // Reached when the range ran to the end of the text, with no later run to put the new one
  // before.
  if (!placed && !text.empty()) next.push_back(Run{start, text.size(), attributes});
  runs_ = std::move(next);
  text_.replace(start, end - start, text);
  Notify(Change::Kind::kReplace, start, end, start + text.size());
}

void StyledText::Clear() {
  // Returning before the swaps means a second clear in a row does not lose the text kept by the
  // first.
  if (text_.empty()) return;
  const size_t old = text_.size();
  // Kept until the next clear, so a layout can reuse what is built again.
  previous_text_.swap(text_);
  previous_runs_.swap(runs_);
  // After the swaps these hold what the clear before had kept, so they still have to be emptied.
  text_.clear();
  runs_.clear();
  Notify(Change::Kind::kReplace, 0, old, 0);
}

void StyledText::ModifyAttributes(size_t start, size_t end,
                                  const std::function<void(TextAttributes&)>& modify) {
  start = std::min(start, text_.size());
  end = std::clamp(end, start, text_.size());
  if (start == end) return;
  SplitAt(start);
  SplitAt(end);
  // After the splits the first run begins at start and the last ends at end, so modify reaches no
  // text outside the range. It is called once for each run.
  for (size_t i = RunIndexAt(start); i < runs_.size() && runs_[i].start < end; ++i)
    modify(runs_[i].attributes);
  Notify(Change::Kind::kAttributes, start, end, end);
}

}  // namespace platform::ui
