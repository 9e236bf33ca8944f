// Text encodings: UTF-8, UTF-16, UTF-32 (wchar_t), Mac Roman.
// Every conversion validates its input; on failure it returns false and
// leaves the output untouched. Surrogates and code points above U+10FFFF
// are invalid in UTF-8 and UTF-32; lone surrogates are invalid in UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

bool IsValidUtf8(std::string_view s);

bool Utf8ToUtf16(std::string_view in, std::u16string& out);
bool Utf16ToUtf8(std::u16string_view in, std::string& out);
bool Utf8ToWide(std::string_view in, std::wstring& out);
bool WideToUtf8(std::wstring_view in, std::string& out);
bool Utf16ToWide(std::u16string_view in, std::wstring& out);
bool WideToUtf16(std::wstring_view in, std::u16string& out);

// Mac Roman maps every byte, so decoding cannot fail.
std::string MacRomanToUtf8(std::string_view in);
// Fails when a character has no Mac Roman form.
bool Utf8ToMacRoman(std::string_view in, std::string& out);

// How C strings reach the platform: UTF-8 when the bytes are valid UTF-8,
// otherwise read as Mac Roman. The result is UTF-8.
std::string CStringToUtf8(std::string_view bytes);

// Outside text (a web page's, a peer's, a file's) as one line that a
// terminal or a trace shows as it stands: control characters (ESC, CR, LF,
// the rest below U+0020, DEL, U+0080 to U+009F) become spaces, each byte
// that is not UTF-8 a '?', and text beyond max_bytes is cut at a
// character, "..." after it.
std::string TextForMessages(std::string_view text, size_t max_bytes = 400);

}  // namespace platform::text
