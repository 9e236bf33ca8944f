// The text-unit fuzz target's input: byte 0 picks the split (bit 0: by
// character, else by word), byte 1 the length of a colour list, then runs,
// each an options byte (0x20: walked backwards), a length byte and that
// many character bytes (a multiple of 4 is a space, else a letter).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pdtextunitfuzz {

struct Run {
  uint8_t options = 0;
  std::wstring text;
};

struct Input {
  bool byCharacter = false;
  uint8_t colours = 0;
  std::vector<Run> runs;
};

inline wchar_t CharOf(uint8_t b) { return b % 4 == 0 ? L' ' : static_cast<wchar_t>(L'a' + b % 26); }

inline Input Parse(const uint8_t* data, size_t size) {
  Input in;
  if (size < 2) return in;
  in.byCharacter = (data[0] & 1) != 0;
  in.colours = data[1];
  size_t i = 2;
  while (i + 2 <= size && in.runs.size() < 64) {
    Run r;
    r.options = data[i];
    const size_t n = data[i + 1];
    i += 2;
    for (size_t k = 0; k < n && i < size; ++k, ++i) r.text += CharOf(data[i]);
    in.runs.push_back(r);
  }
  return in;
}

// The bytes of an input: spaces stay spaces, letters become some letter.
inline std::vector<uint8_t> Write(bool byCharacter, uint8_t colours, const std::vector<Run>& runs) {
  std::vector<uint8_t> out{static_cast<uint8_t>(byCharacter ? 1 : 0), colours};
  for (const Run& r : runs) {
    out.push_back(r.options);
    out.push_back(static_cast<uint8_t>(r.text.size()));
    for (wchar_t c : r.text) out.push_back(c == L' ' ? 4 : static_cast<uint8_t>(1 + 4 * ((c - L'a') % 6)));
  }
  return out;
}

}  // namespace pdtextunitfuzz
