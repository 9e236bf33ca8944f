// The wide-string parsers over arbitrary bytes: UTF-8 and the simple byte
// form into PDUTF16String and back, the C-string conversions into small
// buffers, number parsing and the searches over the decoded text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/include/hmf/kq/pd_string.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int room = data[0] % 16;  // buffer sizes around the edges
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  for (unsigned int utf8 : {0u, 1u}) {
    const PDUTF16String s(bytes, utf8);
    const std::string back = s.toUTF8();
    if (utf8 == 1 && !s.empty() && bytes.find('\0') == std::string::npos) Check(back == bytes);
    (void)s.toMutibyte(0);
    std::unique_ptr<unsigned short[]> units(s.toUTF16String());
    PDUTF16String again(units.get());
    int len = 0;
    if (PDUTF16String::wstr2char(s, nullptr, len) && len > 0) {
      std::unique_ptr<char[]> out(new char[len + 1]);
      Check(PDUTF16String::wstr2char(s, out.get(), len));
      Check(std::strlen(out.get()) <= static_cast<size_t>(len));
    }
    (void)PDUTF16String::wtoi(again);
    (void)PDUTF16String::wtof(again);

    // Searches over the decoded text, with the text's own pieces as patterns.
    std::wstring text(s.c_str());
    if (!text.empty()) {
      const std::wstring pattern = text.substr(text.size() / 2, 2);
      const wchar_t* hit = PDString::Find(text.c_str(), pattern.c_str(), room);
      if (hit != nullptr) Check(hit >= text.c_str() && hit < text.c_str() + text.size());
      (void)PDString::ReverseFind(text.c_str(), pattern.c_str(), room);
      (void)PDString::lstrrchr(text.c_str(), text[0]);
      wchar_t* copy = DuplicateStringW(text.c_str());
      PDString::Truncate(copy, room);
      Check(PDString::Length(copy) <= static_cast<int>(text.size()));
      PDFreeMem(copy);
    }
  }

  // The C-string conversions into buffers of room characters.
  const std::string c_text(bytes.c_str());
  std::unique_ptr<wchar_t[]> wide(new wchar_t[room + 1]);
  const int n = utf8towchar(wide.get(), c_text.c_str(), room);
  Check(n >= 0 && n < (room > 0 ? room : 1));
  // Arbitrary 32-bit elements, invalid characters included.
  std::wstring elements;
  for (size_t i = 1; i + 4 <= size && elements.size() < 64; i += 4) {
    uint32_t v = 0;
    std::memcpy(&v, data + i, 4);
    if (v != 0) elements.push_back(static_cast<wchar_t>(v));
  }
  std::unique_ptr<char[]> narrow(new char[room + 1]);
  const int m = wchar2utf8(narrow.get(), elements.c_str(), room);
  Check(m >= 0 && m < (room > 0 ? room : 1));
  (void)PDString::pdatoi(c_text.c_str());
  return 0;
}
