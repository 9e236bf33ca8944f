/*
 * Formats integers for display in two independent ways. FormatGroupedDecimal keeps ASCII digits
 * and inserts the separator of a named or environment locale, while FormatZeroPadded pads first
 * and then swaps each ASCII digit for the environment locale's own. Neither changes the
 * process-wide locale.
 */
#include "platform/base/number_format.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

namespace platform::text {

namespace {

// The environment's locale, made once; null when it names none that is
// installed (plain digits then).
locale_t UserLocale() {
  static const locale_t loc = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", nullptr);
  return loc;
}

// The locale's spelling of decimal digit d, as one wide character; the
// plain digit when the locale gives none or more than one.
wchar_t LocaleDigit(locale_t loc, int d) {
  const wchar_t plain = static_cast<wchar_t>(L'0' + d);
  if (loc == nullptr) return plain;
  const char* mb = nl_langinfo_l(static_cast<nl_item>(_NL_CTYPE_OUTDIGIT0_MB + d), loc);
  if (mb == nullptr || *mb == '\0') return plain;
  // The conversion below decodes by the calling thread's locale, so loc is installed for that one
  // call and the previous one put back.
  locale_t old = uselocale(loc);
  std::mbstate_t state{};
  wchar_t wide[2] = {};
  const char* from = mb;
  // With room for two, a single character and its terminator give 1; a longer spelling gives 2 and
  // a bad sequence -1, both falling back to the plain digit.
  const size_t n = std::mbsrtowcs(wide, &from, 2, &state);
  uselocale(old);
  return n == 1 ? wide[0] : plain;
}

std::string EnvironmentLocaleName() {
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

// The separator of a language whose locale is not installed.
std::string TableSeparator(std::string_view name) {
  // "de_DE.UTF-8" gives "de"; a name without these marks is kept whole.
  const std::string_view lang = name.substr(0, name.find_first_of("_.@"));
  static constexpr const char* kDot[] = {"de", "es", "it", "nl", "pt", "id", "da", "tr", "el", "ro", "hr", "sl"};
  static constexpr const char* kSpace[] = {"fr", "ru", "sv", "pl", "cs", "nb", "fi", "uk", "hu", "sk", "bg"};
  if (lang.empty() || lang == "C" || lang == "POSIX") return "";
  for (const char* l : kDot)
    if (lang == l) return ".";
  for (const char* l : kSpace)
    if (lang == l) return "\u00a0";
  return ",";
}

}  // namespace

std::string FormatGroupedDecimal(uint64_t value, const std::string& locale_name) {
  const std::string name = locale_name.empty() ? EnvironmentLocaleName() : locale_name;
  std::string sep;
  if (name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) {
    sep = "";
  } else if (locale_t loc = newlocale(LC_NUMERIC_MASK, name.c_str(), nullptr)) {
    const char* s = nl_langinfo_l(THOUSEP, loc);
    sep = s ? s : "";
    freelocale(loc);
  } else {
    sep = TableSeparator(name);
  }
  const std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 3500, i = 1 leaves three digits, so the separator goes before the 5; i > 0 keeps 350
    // from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

std::wstring FormatZeroPadded(long value, int digits) {
  digits = std::clamp(digits, 1, 64);
  char plain[96];
  // The precision counts digits without the sign, so -7 with digits 2 gives "-07".
  const int n = std::snprintf(plain, sizeof plain, "%.*ld", digits, value);
  std::wstring out;
  if (n <= 0 || static_cast<size_t>(n) >= sizeof plain) return out;
  locale_t loc = UserLocale();
  for (int i = 0; i < n; ++i) {
    const char c = plain[i];
    out.push_back(c >= '0' && c <= '9' ? LocaleDigit(loc, c - '0') : static_cast<wchar_t>(c));
  }
  return out;
}

}  // namespace platform::text
