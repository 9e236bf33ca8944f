/*
 * Tests zero padding to a minimum width and the grouping of thousands, with the locale either
 * passed in or taken from the environment.
 */
#include "platform/base/number_format.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

// The count is a minimum for the digits alone. A minus sign comes on top, so -5 with 3 digits
// gives four characters.
TEST(NumberFormatTest, PadsToTheGivenDigits) {
  const struct {
    long value;
    int digits;
    const wchar_t* text;
  } cases[] = {
      {1, 2, L"01"}, {9, 2, L"09"}, {10, 2, L"10"}, {1, 3, L"001"}, {100, 3, L"100"},
      {1234, 2, L"1234"},  // never cut
      {0, 2, L"00"},       {-5, 3, L"-005"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::text::FormatZeroPadded(c.value, c.digits), c.text) << c.value;
}

// Locale names work with and without the encoding suffix. French groups with U+00A0, and C and
// POSIX do not group. The last value is the largest 64-bit one.
TEST(NumberFormatTest, GroupsThousandsByTheLocale) {
  const struct {
    unsigned long long value;
    const char* locale;
    const char* text;
  } cases[] = {
      {3500, "en_US.UTF-8", "3,500"},
      {1234567, "en_US", "1,234,567"},
      {999, "en_US", "999"},
      {0, "en_US", "0"},
      {3500, "de_DE.UTF-8", "3.500"},
      {3500, "fr_FR", "3\u00a0500"},
      {3500, "C", "3500"},
      {3500, "POSIX", "3500"},
      {18446744073709551615ull, "en_GB", "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::text::FormatGroupedDecimal(c.value, c.locale), c.text) << c.locale << " " << c.value;
}

TEST(NumberFormatTest, GroupingFollowsTheEnvironment) {
  const char* old = getenv("LC_ALL");
  // Copied, because the setenv calls below may invalidate the pointer from getenv.
  const std::string saved = old ? old : "";
  setenv("LC_ALL", "en_US.UTF-8", 1);
  EXPECT_EQ(platform::text::FormatGroupedDecimal(3500), "3,500");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(platform::text::FormatGroupedDecimal(3500), "3500");
  // A variable that was unset is removed again and not left empty, so later tests see the
  // environment as it was.
  if (old)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

}  // namespace
