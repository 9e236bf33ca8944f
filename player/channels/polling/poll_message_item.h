// The polling channel's display item and the texts it composes from its
// fields, and the letter labels of answers (a ... z, aa ... zz, aaa ...).
#pragma once

#include <cstdint>

#include "outside/tndbase/tnd_string.h"
#include "player/channels/common/qvx_items.h"

class MessageItem : public WindowsItem {
 public:
  // Item kinds.
  enum : uint32_t { kEvent = 0, kQuestionnaire = 1, kQuestion = 2, kAnswer = 3, kNoAnswer = 4, kCorrect = 6 };

  // Sets the text and second line from the fields; base is the clock time
  // (seconds since 1970) at play time 0.
  void UpdateString(uint32_t base);
  // count * 100 / total rounded half up; 0 without respondents, and for an
  // answer whose count is 0xFFFFFFFF.
  static uint32_t Share(uint32_t count, uint32_t total, uint32_t kind);
  // True for the free-text question types.
  static bool IsTextType(uint32_t type) { return type == 3 || type == 13; }

  // m_nHeader is the highlight flag (bold, header colour).
  uint32_t m_nKind = kEvent;
  uint32_t m_nQuestionType = 1;
  uint32_t m_nNumber = 0xFFFFFFFF;  // question number or answer index
  uint32_t m_nCount = 0;
  uint32_t m_nTotal = 0;
  TNDString m_strSecondLine;

 private:
  TNDString CountLine() const;
};

class index_calculator {
 public:
  // The label of an index in s_idxStr (refilled by every call); "<" for a
  // negative index.
  static const TNDString& GetIdxString(long index);
  static TNDString s_idxStr;
};

// printf-like filling of a loaded text: each "%d" takes the next number,
// "%%" is a percent sign, anything else stays as it is. The texts come from
// a file, so they are never used as a real format. At most max bytes.
TNDString FormatNumbers(const TNDString& format, std::initializer_list<int64_t> numbers, size_t max);
