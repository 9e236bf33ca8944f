// Small text helpers the viewer shares: texts cut to a byte limit, and the
// 16-bit units its text annotations hold.
#pragma once

#include <cstddef>
#include <string>

// The longest length of at most max bytes that keeps text to whole UTF-8
// characters: text.size() when it fits, else max moved back off any
// continuation bytes.
inline size_t DvUtf8CutLength(const std::string& text, size_t max) {
  if (text.size() <= max) return text.size();
  size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// text as 16-bit units in a PDAllocMem buffer, line feeds and line
// separators made carriage returns (as the text tool hands them over); with
// terminator a final 0 unit that is counted. Null when memory runs out.
unsigned short* DvTextUnits(const std::u16string& text, bool terminator, unsigned long& count);
