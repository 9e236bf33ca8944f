// The wide-character conversions of the widget library's string category,
// as far as the engine's text conversions use them. A platform string is
// held as UTF-8.
#pragma once

#include <optional>
#include <string>

namespace wchar {

// At most the first 1,023 characters of text, as UTF-32; nothing for null or
// text that is not valid UTF-32.
std::optional<std::string> stringWithWCHAR(const wchar_t* text);
// The string's UTF-32 form, one element per character; nothing when it
// cannot be converted.
std::optional<std::wstring> toWCHAR(const std::string& string);

}  // namespace wchar
