// Numbers as the user's locale writes them (its digits, from the
// environment's LC_NUMERIC and LC_CTYPE), for text the UI shows. No
// grouping: the patterns here are plain runs of digits.
#pragma once

#include <string>

namespace platform::text {

// The value with at least `digits` digits, zero-padded on the left
// ("07", "007"); a negative value keeps its sign in front.
std::wstring FormatZeroPadded(long value, int digits);

}  // namespace platform::text
