#include "platform/base/number_format.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
