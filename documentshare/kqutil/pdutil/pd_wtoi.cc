/*
 * Converts the decimal number at the front of a wide string to an int, skipping leading white
 * space, taking one sign and saturating at the int limits.
 */
#include "documentshare/include/hmf/kq/pd_doc_refs.h"

#include <climits>
#include <cstdint>

int mac_wtoi(const wchar_t* text) {
  if (text == nullptr) return 0;
  // Only the low 16 bits of each element reach the platform string.
  auto unit = [](wchar_t c) { return static_cast<uint32_t>(c) & 0xFFFF; };
  const wchar_t* p = text;
  while (unit(*p) == ' ' || unit(*p) == '\t' || unit(*p) == '\n' || unit(*p) == '\r') ++p;
  bool negative = false;
  if (unit(*p) == '-' || unit(*p) == '+') negative = unit(*p++) == '-';
  long long value = 0;
  for (; unit(*p) >= '0' && unit(*p) <= '9'; ++p) {
    value = value * 10 + (unit(*p) - '0');
    // Capped at INT_MAX + 1, so long digit runs cannot overflow and -2147483648 still comes out
    // exact.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
