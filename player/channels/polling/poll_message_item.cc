/*
 * Composes the display texts of poll items from their fields and loaded resource strings.
 * UpdateString picks the strings by kind and wraps the raw text already in m_text, so it has to
 * run once per item: a second run would number or label a question or answer again. Count lines
 * pass through Share and FormatNumbers.
 */
#include "player/channels/polling/poll_message_item.h"

#include <string>

#include "player/channels/common/qvx_res_module.h"

TNDString index_calculator::s_idxStr;

const TNDString& index_calculator::GetIdxString(long index) {
  if (index < 0) {
    s_idxStr = "<";
    return s_idxStr;
  }
  // Bijective base 26 with lower-case letters.
  std::string label;
  // The decrement before each digit makes the digits run from 1 to 26, with no zero. Index 27
  // starts as 28: 27 % 26 gives 'b', the remaining 1 gives 'a', so the label is "ab".
  uint64_t n = static_cast<uint64_t>(index) + 1;
  while (n > 0) {
    --n;
    label.insert(label.begin(), static_cast<char>('a' + n % 26));
    n /= 26;
  }
  s_idxStr = TNDString(std::string_view(label));
  return s_idxStr;
}

TNDString FormatNumbers(const TNDString& format, std::initializer_list<int64_t> numbers, size_t max) {
  std::string out;
  auto next = numbers.begin();
  const std::string_view f = format.View();
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 'd') {
      // A "%d" with no number left is dropped from the output.
      if (next != numbers.end()) out += std::to_string(*next++);
      ++i;
    } else {
      out += f[i];
    }
  }
  // The byte at the cut is the first one dropped. With max 63, a two-byte character at indexes 62
  // and 63 moves the cut to 62 and goes whole.
  if (out.size() > max) {
    // Cut at a character boundary.
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return TNDString(std::string_view(out));
}

// Adding total before dividing by twice the total rounds halves up: 1 of 8 gives (200 + 8) / 16 =
// 13.
uint32_t MessageItem::Share(uint32_t count, uint32_t total, uint32_t kind) {
  if (total == 0) return 0;
  if (kind == kAnswer && count == 0xFFFFFFFF) return 0;
  // 64-bit: count * 200 overflows 32 bits from about 21 million respondents.
  return static_cast<uint32_t>((uint64_t{count} * 200 + total) / (uint64_t{2} * total));
}

TNDString MessageItem::CountLine() const {
  TNDString format;
  CQVXResModule::QVXLoadString(3008, format, 60);
  return FormatNumbers(format, {m_nCount, m_nTotal, Share(m_nCount, m_nTotal, m_nKind)}, 63);
}

void MessageItem::UpdateString(uint32_t base) {
  auto load = [](uint32_t id, long max) {
    TNDString s;
    CQVXResModule::QVXLoadString(id, s, max);
    return s;
  };
  TNDString text = m_text.GetString();
  switch (m_nKind) {
    case kQuestionnaire: {
      TNDString when;
      if (m_dwTime != kQVXNoTime) GetTimeString(base, when, TNDTimeFormatLocal12);
      else when = load(2000, 120);
      m_text = load(3001, 120) + when + load(3002, 120);
      break;
    }
    case kQuestion: {
      // Question numbers are stored from 0 and shown from 1; the sum is made in 64 bits so it
      // cannot wrap.
      TNDString number = FormatNumbers(load(3006, 8), {int64_t{m_nNumber} + 1}, 9);
      m_text = number + text;
      TNDString when;
      GetTimeString(base, when, TNDTimeFormatLocal12);
      m_strSecondLine = load(3003, 120) + when + load(3004, 120);
      break;
    }
    case kAnswer:
      // Free-text answers carry no letter.
      if (!IsTextType(m_nQuestionType))
        m_text = index_calculator::GetIdxString(static_cast<int32_t>(m_nNumber)) + "." + text;
      m_strSecondLine = CountLine();
      break;
    case kNoAnswer:
      m_strSecondLine = CountLine();
      break;
    case kCorrect:
      m_text = load(3005, 120) + text;
      break;
    default:
      break;
  }
}
