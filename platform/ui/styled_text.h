// Styled text: UTF-16 text (positions are code-unit offsets, as the
// system's text code counts them) covered by runs of TextAttributes.
// Appending adds one run at the end and tells the observer it was an
// append, so views lay out only what is new. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/text_attributes.h"

namespace platform::ui {

class StyledText {
 public:
  struct Run {
    size_t start = 0;
    size_t length = 0;
    TextAttributes attributes;
  };
  struct Change {
    enum class Kind { kAppend, kReplace, kAttributes };
    Kind kind;
    size_t start;    // first unit touched
    size_t old_end;  // end of the touched range before the change
    size_t new_end;  // and after it
  };

  const std::u16string& text() const { return text_; }
  size_t length() const { return text_.size(); }
  const std::vector<Run>& runs() const { return runs_; }

  // Nothing happens for empty text.
  void Append(std::u16string_view text, const TextAttributes& attributes);
  void AppendUtf8(std::string_view utf8, const TextAttributes& attributes);
  // Replaces [start, end) (cut to the text) with text in one run of the
  // given attributes.
  void Replace(size_t start, size_t end, std::u16string_view text,
               const TextAttributes& attributes);
  void Clear();
  // Changes the attributes of [start, end) (cut to the text); runs are split
  // at the ends so nothing outside changes.
  void ModifyAttributes(size_t start, size_t end,
                        const std::function<void(TextAttributes&)>& modify);
  // The attributes at a position (the last run's at the end); defaults for
  // empty text.
  const TextAttributes& AttributesAt(size_t index) const;
  // Index of the run holding the position (0 when there is none); hint is
  // a run to look at first.
  size_t RunIndexAt(size_t index, size_t hint = SIZE_MAX) const;

  // [start, end) as UTF-8; lone surrogates become U+FFFD.
  std::string Utf8(size_t start, size_t end) const;
  std::string Utf8() const { return Utf8(0, text_.size()); }
  static std::u16string FromUtf8(std::string_view utf8);

  std::function<void(const Change&)> on_change;

  // The text and runs before the last Clear() (or Replace of everything
  // with nothing), for layouts that reuse lines when the same text comes
  // back.
  const std::u16string& previous_text() const { return previous_text_; }
  const std::vector<Run>& previous_runs() const { return previous_runs_; }

 private:
  void SplitAt(size_t index);
  void Notify(Change::Kind kind, size_t start, size_t old_end, size_t new_end);

  std::u16string text_;
  std::vector<Run> runs_;
  std::u16string previous_text_;
  std::vector<Run> previous_runs_;
};

}  // namespace platform::ui
