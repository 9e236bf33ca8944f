#include "gpc/common/gpc_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gpc/common/gpc_url_encode.h"

namespace {

TEST(UrlEncodeTest, EncodesAllButLettersAndDigits) {
  char out[64];
  EXPECT_STREQ(URLEncode("a b/c", out, 60), "a%20b%2Fc");
  EXPECT_STREQ(URLEncode("\xff-Z9", out, 60), "%FF%2DZ9");
  // Never more than capacity characters, and an escape is never cut.
  EXPECT_STREQ(URLEncode("abcdef", out, 4), "ab");
  EXPECT_STREQ(URLEncode("a b", out, 4), "a%20");
  EXPECT_STREQ(URLEncode("a b", out, 3), "a");
  EXPECT_EQ(URLEncode(nullptr, out, 10), nullptr);
}

TEST(LanguageTableTest, MapsSettingsToDescriptions) {
  struct Case {
    const char* value;
    const char* name;
  };
  for (const Case& c : {Case{"1", "English"}, Case{"3", "zh_CN"}, Case{"4", "zh_TW"}, Case{"5", "Japanese"},
                        Case{"8", "French"}, Case{"12", "es_419"}, Case{"14", "Dutch"}, Case{"20", "pl"},
                        Case{"21", "English"}, Case{"0", "English"}, Case{"x", "English"}, Case{"3x", "English"},
                        Case{nullptr, "English"}}) {
    EXPECT_STREQ(localizedExtNameFromLanguageID(c.value), c.name) << (c.value ? c.value : "(null)");
  }
}

TEST(DivideStrTest, Table) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text, delimiters;
    V parts;
  };
  for (const Case& c : {Case{"1, 2", " ,", V{"1", "", "2"}}, Case{",a,", ",", V{"", "a"}},
                        Case{"1.2.3", " ,", V{"1.2.3"}}, Case{"", ",", V{}}, Case{"abc", "", V{}}}) {
    EXPECT_EQ(divideStr(c.text, c.delimiters), c.parts) << c.text;
  }
}

TEST(ReplaceAllTest, DoesNotRescanReplacements) {
  std::string s = "aaa";
  replaceall(s, "a", "aa");
  EXPECT_EQ(s, "aaaaaa");
  s = "x.y.z";
  replaceall(s, ".", ",");
  EXPECT_EQ(s, "x,y,z");
  replaceall(s, "", "q");
  EXPECT_EQ(s, "x,y,z");
}

TEST(TickTest, DistanceWrapsAround) {
  EXPECT_EQ(CalcSequenceDistance(0xFFFFFFF0u, 0x10u), 0x20u);
  uint32_t a = GetTickCount();
  EXPECT_LT(CalcSequenceDistance(a, GetTickCount()), 60000u);
}

std::vector<std::string> Tokens(std::string text, const char* delimiters, size_t remaining) {
  std::vector<std::string> out;
  char* context = nullptr;
  char* p = text.data();
  while (char* token = strtok_s(p, &remaining, delimiters, &context)) {
    out.push_back(token);
    p = nullptr;
    if (out.size() > 10) break;
  }
  return out;
}

TEST(StrtokSTest, Table) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Tokens("ab||cd", "|", 6), (V{"ab", "cd"}));
  EXPECT_EQ(Tokens("|a|b|", "|", 5), (V{"a", "b"}));
  EXPECT_EQ(Tokens("a,b c", ", ", 5), (V{"a", "b", "c"}));
  // A remaining length shorter than the text stops the scan.
  EXPECT_EQ(Tokens("abcdef", "|", 3), V{});
  // A longer one still ends at the text's end.
  EXPECT_EQ(Tokens("a|b", "|", 100), (V{"a", "b"}));
  // Seventeen delimiter characters are too many.
  EXPECT_EQ(Tokens("a|b", "0123456789abcdefg|", 3), V{});
  size_t zero = 0;
  char* ctx = nullptr;
  char text[] = "a";
  EXPECT_EQ(strtok_s(text, &zero, "|", &ctx), nullptr);
  size_t one = 1;
  EXPECT_EQ(strtok_s(text, &one, nullptr, &ctx), nullptr);
  EXPECT_EQ(strtok_s(text, nullptr, "|", &ctx), nullptr);
  EXPECT_EQ(strtok_s(text, &one, "|", nullptr), nullptr);
}

}  // namespace
