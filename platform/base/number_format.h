// Numbers as the user's locale writes them (its digits, from the
// environment's LC_NUMERIC and LC_CTYPE), for text the UI shows. No
// grouping: the patterns here are plain runs of digits.
#pragma once

#include <cstdint>
#include <string>

namespace platform::text {

// The value with at least `digits` digits, zero-padded on the left
// ("07", "007"); a negative value keeps its sign in front.
std::wstring FormatZeroPadded(long value, int digits);

// The value in decimal with the locale's grouping separator every three
// digits ("3,500" in English, "3.500" in German); locale_name empty: the
// environment's (LC_ALL, LC_NUMERIC, LANG). Languages whose locale is not
// installed take their separator from a small table; C and POSIX group
// nothing. UTF-8.
std::string FormatGroupedDecimal(uint64_t value, const std::string& locale_name = "");

}  // namespace platform::text
