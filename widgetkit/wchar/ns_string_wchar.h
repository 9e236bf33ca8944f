// The widget library's wide-character string conversions and byte-order
// query, for code that trades text with the engines' wide-character
// interfaces. A platform string is held as UTF-8; a wide string is UTF-32,
// one 32-bit wchar_t a character. One small static library: the widget
// library exports it, the document engine's common code links it.
#pragma once

#include <optional>
#include <string>

#include "platform/base/export.h"

// Always true: the library is built for little-endian hosts only.
extern "C" QVX_EXPORT bool MacIsLittleEndian();

namespace wchar {

// At most the first 1,023 characters of text, as UTF-32; nothing for null or
// text that is not valid UTF-32 (a surrogate, a value past U+10FFFF).
QVX_EXPORT std::optional<std::string> stringWithWCHAR(const wchar_t* text);
// The string's UTF-32 form, one element per character; nothing when it
// cannot be converted.
QVX_EXPORT std::optional<std::wstring> toWCHAR(const std::string& string);

}  // namespace wchar
