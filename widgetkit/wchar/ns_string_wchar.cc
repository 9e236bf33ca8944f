#include "widgetkit/wchar/ns_string_wchar.h"

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "platform/base/encoding.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the widget library is built for little-endian hosts");

bool MacIsLittleEndian() { return true; }

namespace wchar {

std::optional<std::string> stringWithWCHAR(const wchar_t* text) {
  if (text == nullptr) return std::nullopt;
  const size_t n = wcsnlen_s(text, 1023);
  std::string out;
  if (!platform::text::WideToUtf8(std::wstring_view(text, n), out)) return std::nullopt;
  return out;
}

std::optional<std::wstring> toWCHAR(const std::string& string) {
  std::wstring out;
  if (!platform::text::Utf8ToWide(string, out)) return std::nullopt;
  return out;
}

}  // namespace wchar
