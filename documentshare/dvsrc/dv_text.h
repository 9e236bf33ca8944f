// Small UTF-8 helpers the viewer shares where it cuts texts to a byte limit.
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
