/*
 * Turns the text of record fields into numbers and bytes; the hex reader feeds each pair of digits
 * through the number parser, so both accept the same digits.
 */
#include "appshare/tshapi/ts_record.h"

#include <string>

bool TSParseFieldNumber(std::string_view text, int64_t* out) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    unsigned d;
    if (c >= '0' && c <= '9')
      d = unsigned(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = unsigned(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = unsigned(c - 'A' + 10);
    else
      return false;
    v = v * base + d;
    // Testing after each digit keeps v within 32 bits, so the next multiplication cannot overflow
    // 64 bits.
    if (v > 0xFFFFFFFFull) return false;
  }
  *out = negative ? -int64_t(v) : int64_t(v);
  return true;
}

bool TSParseFieldHex(std::string_view text, uint8_t* out, size_t size) {
  if (text.size() != 2 * size) return false;
  for (size_t i = 0; i < size; ++i) {
    int64_t v = 0;
    // The prefix selects base 16: "1f" becomes "0x1f" and gives 31.
    const std::string digits = "0x" + std::string(text.substr(2 * i, 2));
    if (!TSParseFieldNumber(digits, &v)) return false;
    out[i] = uint8_t(v);
  }
  return true;
}
