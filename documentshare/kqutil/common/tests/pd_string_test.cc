#include "documentshare/include/hmf/kq/pd_string.h"

#include <cwchar>
#include <string>

#include <gtest/gtest.h>

#include "documentshare/include/hmf/kq/pd_mem.h"

namespace {

TEST(PDStringTest, LengthAndCopy) {
  EXPECT_EQ(PDString::Length(nullptr), 0);
  EXPECT_EQ(PDString::Length(L"abc"), 3);

  wchar_t dst[8];
  wmemset(dst, L'#', 8);
  EXPECT_EQ(PDString::strncpy(dst, L"abc", 2), reinterpret_cast<intptr_t>(dst));
  EXPECT_EQ(std::wstring(dst, 3), L"ab#");  // no terminator
  for (int n : {-1, 10, 4}) {
    wmemset(dst, L'#', 8);
    PDString::strncpy(dst, L"abc", n);
    EXPECT_EQ(std::wstring(dst, 5), std::wstring(L"abc\0#", 5)) << n;
  }
  EXPECT_EQ(PDString::strncpy(nullptr, L"a", 1), 0);
  EXPECT_EQ(PDString::Copy(dst, nullptr, 1), 0);
}

TEST(PDStringTest, StrcatIsBoundedByTheDestination) {
  wchar_t dst[6] = L"ab";
  EXPECT_EQ(PDString::strcat(dst, 6, L"cde"), dst);
  EXPECT_STREQ(dst, L"abcde");
  EXPECT_EQ(PDString::strcat(dst, 6, L"f"), nullptr);
  EXPECT_STREQ(dst, L"abcde");
  EXPECT_EQ(PDString::strcat(dst, 0, L""), nullptr);

  wchar_t cat[8] = L"abc";
  EXPECT_NE(PDString::lstrcatn(cat, 8, L"de"), 0);
  EXPECT_STREQ(cat, L"abcde");
  EXPECT_EQ(PDString::lstrcatn(cat, 0, L"x"), 0);
}

TEST(PDStringTest, Lsprintfn) {
  wchar_t buf[8];
  EXPECT_EQ(PDString::lsprintfn(buf, 8, L"%d-%d", 12, 34), 5);
  EXPECT_STREQ(buf, L"12-34");
  EXPECT_EQ(PDString::lsprintfn(buf, 4, L"%d", 12345), -1);
  EXPECT_EQ(buf[3], 0);
  EXPECT_EQ(PDString::lsprintfn(buf, 8, L""), 0);
  EXPECT_EQ(PDString::lsprintfn(buf, 0, L"x"), 0);
  EXPECT_EQ(PDString::lsprintfn(nullptr, 8, L"x"), 0);
}

TEST(PDStringTest, Truncate) {
  wchar_t s[] = L"0123456789";
  PDString::Truncate(s, 6);
  EXPECT_STREQ(s, L"012...");
  wchar_t short_one[] = L"abc";
  PDString::Truncate(short_one, 3);
  EXPECT_STREQ(short_one, L"abc");
  wchar_t tiny[] = L"abcdef";
  PDString::Truncate(tiny, 2);  // below the dots: unchanged
  EXPECT_STREQ(tiny, L"abcdef");
  // A double-byte element is not split.
  wchar_t wide[] = {L'a', static_cast<wchar_t>(0x80000000), L'x', L'b', L'c', L'd', L'e', L'f', 0};
  PDString::Truncate(wide, 5);
  EXPECT_EQ(std::wstring(wide), std::wstring(L"a..."));
}

TEST(PDStringTest, BoundedSearches) {
  const wchar_t* s = L"abcabc";
  EXPECT_EQ(PDString::wcschrn(s, L'c', 6), s + 2);
  EXPECT_EQ(PDString::wcschrn(s, L'c', 2), nullptr);
  EXPECT_EQ(PDString::wcschrn(s, 0, 7), s + 6);  // terminators count
  int32_t n = 6;
  EXPECT_EQ(PDString::wcschrnu(s, L'b', n), s + 1);
  EXPECT_EQ(n, 5);
  n = 6;
  EXPECT_EQ(PDString::wcschrnu(s, L'z', n), nullptr);
  EXPECT_EQ(n, 6);

  EXPECT_EQ(PDString::wcsstrn(s, 6, L"ca", 2), s + 2);
  EXPECT_EQ(PDString::wcsstrn(s, 6, L"cab", 3), s + 2);
  EXPECT_EQ(PDString::wcsstrn(s, 3, L"abca", 4), nullptr);  // pattern longer than text
  EXPECT_EQ(PDString::wcsstrn(s, 6, L"", 0), s);
  int32_t slen = 6;
  EXPECT_EQ(PDString::wcsstrnu(s, slen, L"bc", 2), s + 1);
  EXPECT_EQ(slen, 5);
}

TEST(PDStringTest, ReverseCharacterSearchFindsTheLast) {
  const wchar_t* s = L"a.b.c";
  EXPECT_EQ(PDString::lstrrchr(s, L'.'), s + 3);
  EXPECT_EQ(PDString::lstrrchr(s, L'x'), nullptr);
  EXPECT_EQ(PDString::lstrrchr(static_cast<const wchar_t*>(nullptr), L'.'), nullptr);
}

TEST(PDStringTest, Equals) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int n;
    bool equal;
  };
  const Case cases[] = {
      {L"file:", L"file", -1, true},  // the shorter length is compared
      {L"", L"file", -1, true},
      {L"abc", L"abd", 2, true},
      {L"abc", L"abd", 3, false},
      {L"ab", L"ab", 10, true},  // stops at the shared terminator
      {L"ab", L"abc", 10, false},
      {nullptr, nullptr, 3, true},
      {L"a", nullptr, 3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PDString::Equals(c.a, c.b, c.n), c.equal)
        << (c.a ? c.a : L"null") << " / " << (c.b ? c.b : L"null") << " " << c.n;
  }
}

TEST(PDStringTest, FindStartsAtTheGivenPosition) {
  const wchar_t* s = L"ab.ab.ab";
  EXPECT_EQ(PDString::Find(s, L"ab", s), s);
  EXPECT_EQ(PDString::Find(s, L"ab", 1), s + 3);
  EXPECT_EQ(PDString::Find(s, L"ab", s + 4), s + 6);
  EXPECT_EQ(PDString::Find(s, L"ab", 7), nullptr);
  EXPECT_EQ(PDString::Find(s, L"", 0), nullptr);
  EXPECT_EQ(PDString::Find(s, L"ab", -1), nullptr);
  EXPECT_EQ(PDString::Find(L"", L"ab", 0), nullptr);
  EXPECT_EQ(PDString::Find(s, L"ab.ab.ab.", 0), nullptr);
}

TEST(PDStringTest, ReverseFind) {
  const wchar_t* s = L"x.com.net";
  EXPECT_EQ(PDString::ReverseFind(s, L".net", 0), s + 5);  // ends at the end
  EXPECT_EQ(PDString::ReverseFind(s, L".net", 1), nullptr);
  EXPECT_EQ(PDString::ReverseFind(s, L".", -1), s + 5);
  EXPECT_EQ(PDString::ReverseFind(s, L".", static_cast<const wchar_t*>(s + 5)), s + 1);
  EXPECT_EQ(PDString::ReverseFind(s, L".", static_cast<const wchar_t*>(nullptr)), s + 5);
  EXPECT_EQ(PDString::ReverseFind(s, L".", static_cast<const wchar_t*>(s + 10)), nullptr);
  EXPECT_EQ(PDString::ReverseFind(s, L"x", 20), nullptr);
  EXPECT_EQ(PDString::ReverseFind(s, L"x.c", 0), s);
}

TEST(PDStringTest, ReplaceAndCase) {
  wchar_t s[] = L"a-b-c";
  PDString::Replace(s, L'-', L'+');
  EXPECT_STREQ(s, L"a+b+c");
  PDString::Replace(s, 0, L'x');
  EXPECT_STREQ(s, L"a+b+c");
  EXPECT_EQ(PDString::ToUpper(s), 0);
  EXPECT_STREQ(s, L"A+B+C");
  EXPECT_EQ(PDString::ToLower(s), 0);
  EXPECT_STREQ(s, L"a+b+c");
  EXPECT_EQ(PDString::ToUpper(static_cast<wchar_t*>(nullptr)), 0);
  wchar_t c = L'q';
  EXPECT_EQ(PDString::ToUpper(c), L'Q');
  EXPECT_EQ(c, L'Q');
  wchar_t big = 0x1F600;
  EXPECT_EQ(PDString::ToLower(big), 0x1F600);
}

TEST(PDStringTest, NarrowHelpers) {
  EXPECT_EQ(PDString::pdatoi("123"), 123);
  EXPECT_EQ(PDString::pdatoi("2147483647"), 2147483647);
  EXPECT_EQ(PDString::pdatoi("99999999999"), 0);
  EXPECT_EQ(PDString::pdatoi("-99999999999"), -2147483647 - 1);
  EXPECT_EQ(PDString::pdatoi(nullptr), 0);
  EXPECT_EQ(PDString::pdstrlen("abcd"), 4);
  EXPECT_EQ(PDString::pdstrlen(nullptr), 0);
}

TEST(PDUnicodeTest, SixteenBitStrings) {
  const unsigned short abc[] = {'a', 'b', 'c', 0};
  const unsigned short ab[] = {'a', 'b', 0};
  const unsigned short abd[] = {'a', 'b', 'd', 0};
  EXPECT_EQ(PDUnicodeStrlen(abc), 3);
  EXPECT_EQ(PDUnicodeStrlen(nullptr), 0);
  EXPECT_EQ(PDUnicodeStrCmp(abc, abc), 0);
  EXPECT_EQ(PDUnicodeStrCmp(abc, abd), -1);
  EXPECT_EQ(PDUnicodeStrCmp(abd, abc), 1);
  EXPECT_EQ(PDUnicodeStrCmp(ab, abc), -1);
  EXPECT_EQ(PDUnicodeStrCmp(abc, ab), 1);  // a longer string is not equal
  EXPECT_EQ(PDUnicodeStrCmp(nullptr, ab), -1);

  const unsigned short five[] = {'1', '2', '3', '4', '5', 0};
  unsigned short dst[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(PDUnicodeStrNcopy(dst, five, 3), 3u);
  EXPECT_EQ(dst[2], '3');
  EXPECT_EQ(dst[3], 9);  // no terminator
  EXPECT_EQ(PDUnicodeStrNcopy(dst, ab, 5), 2u);
  EXPECT_EQ(dst[2], 0);
  EXPECT_EQ(PDUnicodeStrNcopy(nullptr, ab, 5), 0u);
}

TEST(PDUnicodeTest, Duplicates) {
  wchar_t* w = DuplicateString(L"wide");
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w, L"wide");
  PDFreeMem(w);
  char* a = DuplicateString("narrow");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a, "narrow");
  PDFreeMem(a);
  wchar_t* d = DuplicateStringW(L"dup");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d, L"dup");
  PDFreeMem(d);
  wchar_t* e = DuplicateStringW(L"");
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e, L"");
  PDFreeMem(e);
  EXPECT_EQ(DuplicateString(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(DuplicateStringW(nullptr), nullptr);
}

}  // namespace
