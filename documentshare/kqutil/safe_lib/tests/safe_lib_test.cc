/*
 * Checks the observable contract of the bounded string and memory functions: returned codes, the
 * text and code sent to the constraint handler, and what is left in every output. A capturing
 * handler stores reports in one shared list, which the SafeLibTest fixture clears and reinstalls
 * around each test. Single violations are rows of a table, each run by ViolationTest on a fresh
 * Ctx whose fill values reveal unexpected writes. The remaining tests make sequences of calls by
 * hand for exact fits, overlaps, searches, tokenizing and large sizes. Since the handler and the
 * list are global, tests that bypass the fixture have to reset them on their own.
 */
#include "documentshare/kqutil/safe_lib/safe_lib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// C linkage gives the declaration an unmangled name, so it can be linked to a function compiled as
// C. SafeLibCHeader expects it to return 0.
extern "C" int safe_lib_c_header_check(void);

namespace {

struct Report {
  std::string msg;
  void* ptr;
  errno_t code;
};

// The handler signature has no slot for user data, so the reports go to a file-level list. It
// keeps growing until cleared; a test that counts reports counts all of them since SetUp or its
// own last clear.
std::vector<Report> g_reports;

void Capture(const char* msg, void* ptr, errno_t code) {
  // A null message is stored as text because building a std::string from a null pointer is
  // undefined.
  g_reports.push_back({msg != nullptr ? msg : "(null)", ptr, code});
}

// Installs the capturing handler for the duration of a test.
class SafeLibTest : public ::testing::Test {
 protected:
  // The reset comes first so that a handler left installed elsewhere cannot influence the test,
  // and the list is emptied before Capture can add to it.
  void SetUp() override {
    safe_lib_reset_for_testing();
    g_reports.clear();
    safe_lib_set_constraint_handler(Capture);
  }
  void TearDown() override {
    safe_lib_reset_for_testing();
    g_reports.clear();
  }
  static std::vector<Report>& reports() { return g_reports; }
};

// ---- Handler slots -------------------------------------------------------

void OtherHandler(const char*, void*, errno_t) {}

// Each set call returns the handler installed before it, so the four calls form a chain: default,
// Capture, OtherHandler, then default again. The last one shows that passing null installed the
// default handler and not a null pointer.
TEST(SafeLibHandler, SetReturnsTheReplacedHandlerAndNullMeansDefault) {
  safe_lib_reset_for_testing();
  EXPECT_EQ(safe_lib_set_constraint_handler(Capture), &safe_lib_default_constraint_handler);
  EXPECT_EQ(safe_lib_set_constraint_handler(OtherHandler), &Capture);
  EXPECT_EQ(safe_lib_set_constraint_handler(nullptr), &OtherHandler);
  EXPECT_EQ(safe_lib_set_constraint_handler(nullptr), &safe_lib_default_constraint_handler);
  // This test does not use the fixture, so it has to put the default state back for whatever runs
  // next.
  safe_lib_reset_for_testing();
}

TEST(SafeLibHandler, ResetPutsTheDefaultBackAndTheDefaultIsSilent) {
  // Emptied first because the final check relies on an empty list: if Capture were still installed
  // after the reset, the calls below would leave entries in it.
  g_reports.clear();
  safe_lib_set_constraint_handler(Capture);
  safe_lib_reset_for_testing();
  char buf[4];
  // The buffer is uninitialised, which is fine here because a dmax of 0 is refused before dest is
  // touched. The code is returned even though the default handler says nothing.
  EXPECT_EQ(strcpy_s(buf, 0, "a"), SAFE_LIB_EZERO);
  invoke_safe_lib_constraint_handler("x", nullptr, 400);
  safe_lib_default_constraint_handler("x", nullptr, 400);
  safe_lib_ignore_handler("x", nullptr, 400);
  EXPECT_TRUE(g_reports.empty());
  // A second check of the reset, through the return value: the replaced handler must be the
  // default and not Capture.
  EXPECT_EQ(safe_lib_set_constraint_handler(nullptr), &safe_lib_default_constraint_handler);
}

// Uses a non-null pointer and an arbitrary code to see all three arguments arrive unchanged. The
// violation table cannot show this for the pointer, as its reports all carry null.
TEST_F(SafeLibTest, InvokePassesItsArgumentsThrough) {
  int marker = 0;
  invoke_safe_lib_constraint_handler("some text", &marker, 123);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].msg, "some text");
  EXPECT_EQ(reports()[0].ptr, &marker);
  EXPECT_EQ(reports()[0].code, 123);
}

TEST(SafeLibCHeader, CallableFromC) { EXPECT_EQ(safe_lib_c_header_check(), 0); }

// ---- Violation table -----------------------------------------------------
//
// Every row runs one call on a fresh context and checks the returned value,
// the one report the handler got (or none), and every output: the narrow and
// wide buffers (expected prefix, the rest keeps the fill), the indicator and
// the two found-pointer slots.

constexpr char kFill = '#';
constexpr wchar_t kWFill = L'#';
// Differs from the 0 and -1 that failing comparisons store, so a row without an expected indicator
// proves that the call left it alone.
constexpr int kIndUnset = 12345;
constexpr size_t kBuf = 32;
// Needs a 64-bit size_t. If a size check truncated it, memcpy_s would see 8 and accept the call
// where the table expects 403.
const size_t kHuge32 = (size_t{1} << 32) + 8;  // 8 if cut to 32 bits

// The outputs for one call, all set to recognisable values. Rows receive it by reference and it
// should not be copied: sub and wsub point at members of the same object, so a copy would still
// point into the original.
struct Ctx {
  Ctx() {
    std::memset(buf, kFill, sizeof buf);
    for (auto& w : wbuf) w = kWFill;
  }
  char buf[kBuf];
  wchar_t wbuf[kBuf];
  int ind = kIndUnset;
  char sentinel = 0;
  wchar_t wsentinel = 0;
  // Starts non-null so that a slot the function sets to null can be told apart from one it never
  // wrote.
  char* sub = &sentinel;
  wchar_t* wsub = &wsentinel;
};

// One violation and everything that should be visible afterwards. Defaulted fields mean
// "unchanged", so a row only spells out the outputs its call affects.
struct Row {
  const char* name;
  // A plain function pointer, which works because the CALL and PTR lambdas capture nothing. One
  // result type serves error codes, lengths and pointers converted to integers.
  long long (*call)(Ctx&);
  long long result;
  const char* msg;  // null: the handler must not be called
  // Kept apart from result because the two can differ: strnlen_s with dmax 0 returns length 0 but
  // reports 401.
  errno_t reported = 0;
  std::string buf = {};  // expected start of buf
  std::wstring wbuf = {};
  // Empty means the indicator must still hold kIndUnset. That is different from 0, which many
  // comparison rows expect the function to have stored.
  std::optional<int> ind = {};
  bool sub_null = false;
  bool wsub_null = false;
};

// The parentheses turn several arguments into one comma expression, so a row can fill the buffer
// first and call the function second; only the last value is returned.
#define CALL(...) [](Ctx & c) -> long long { (void)c; return (__VA_ARGS__); }
// For functions that return a pointer. A null pointer becomes 0, which is the result the strtok_s
// rows expect.
#define PTR(...) [](Ctx & c) -> long long { (void)c; return reinterpret_cast<intptr_t>(__VA_ARGS__); }

// The explicit length keeps embedded zeros, which a plain conversion from a literal would stop at.
std::string Bytes(const char* s, size_t n) { return std::string(s, n); }
std::string Zeros(size_t n) { return std::string(n, '\0'); }
// Expected start of a destination whose first character alone was cleared; the row check then
// requires the fill from index 1 on. It has to be defined above kRows, since objects in one file
// are initialised in order and the table copies it.
const std::string kCleared = Zeros(1);
const std::wstring kWCleared(1, L'\0');

// Buffers list the expected start only. In strcpy_s_no_space, dmax 3 takes a, b and c, no slot is
// left for the terminator, and clearing the first character leaves "\0bc". A row without a buffer
// demands that nothing was written: strcat_s with a null src leaves dest alone, while strcpy_s
// clears it. Failing memcpy_s and memmove_s calls with a valid dest and dmax zero all dmax bytes,
// hence Zeros(16).
const Row kRows[] = {
    // strcpy_s / wcscpy_s
    {"strcpy_s_dest_null", CALL(strcpy_s(nullptr, 8, "ab")), 400, "strcpy_s: dest is null", 400},
    {"strcpy_s_dmax_0", CALL(strcpy_s(c.buf, 0, "ab")), 401, "strcpy_s: dmax is 0", 401},
    {"strcpy_s_src_null", CALL(strcpy_s(c.buf, 8, nullptr)), 400, "strcpy_s: src is null", 400,
     kCleared},
    {"strcpy_s_same_address", CALL(strcpy_s(c.buf, 8, c.buf)), 404,
     "strcpy_s: overlapping objects", 404, kCleared},
    {"strcpy_s_no_space", CALL(strcpy_s(c.buf, 3, "abc")), 406,
     "strcpy_s: not enough space for src", 406, Bytes("\0bc", 3)},
    {"wcscpy_s_dest_null", CALL(wcscpy_s(nullptr, 8, L"ab")), 400, "wcscpy_s: dest is null", 400},
    {"wcscpy_s_dmax_0", CALL(wcscpy_s(c.wbuf, 0, L"ab")), 401, "wcscpy_s: dmax is 0", 401},
    {"wcscpy_s_src_null", CALL(wcscpy_s(c.wbuf, 8, nullptr)), 400, "wcscpy_s: src is null", 400,
     {}, kWCleared},
    {"wcscpy_s_same_address", CALL(wcscpy_s(c.wbuf, 8, c.wbuf)), 404,
     "wcscpy_s: overlapping objects", 404, {}, kWCleared},
    {"wcscpy_s_no_space", CALL(wcscpy_s(c.wbuf, 3, L"abc")), 406,
     "wcscpy_s: not enough space for src", 406, {}, std::wstring(L"\0bc", 3)},

    // strncpy_s / wcsncpy_s
    {"strncpy_s_dest_null", CALL(strncpy_s(nullptr, 8, "ab", 2)), 400, "strncpy_s: dest is null",
     400},
    {"strncpy_s_dmax_0", CALL(strncpy_s(c.buf, 0, "ab", 2)), 401, "strncpy_s: dmax is 0", 401},
    {"strncpy_s_src_null", CALL(strncpy_s(c.buf, 8, nullptr, 2)), 400, "strncpy_s: src is null",
     400, kCleared},
    {"strncpy_s_slen_0", CALL(strncpy_s(c.buf, 8, "ab", 0)), 401, "strncpy_s: slen is zero", 401,
     kCleared},
    {"strncpy_s_slen_not_less", CALL(strncpy_s(c.buf, 5, "ab", 5)), 406,
     "strncpy_s: slen not less than dmax", 406, kCleared},
    {"strncpy_s_slen_huge", CALL(strncpy_s(c.buf, 5, "ab", kHuge32)), 406,
     "strncpy_s: slen not less than dmax", 406, kCleared},
    {"strncpy_s_same_address", CALL(strncpy_s(c.buf, 8, c.buf, 3)), 404,
     "strncpy_s: overlapping objects", 404, kCleared},
    {"wcsncpy_s_dest_null", CALL(wcsncpy_s(nullptr, 8, L"ab", 2)), 400, "wcsncpy_s: dest is null",
     400},
    {"wcsncpy_s_dmax_0", CALL(wcsncpy_s(c.wbuf, 0, L"ab", 2)), 401, "wcsncpy_s: dmax is 0", 401},
    {"wcsncpy_s_src_null", CALL(wcsncpy_s(c.wbuf, 8, nullptr, 2)), 400, "wcsncpy_s: src is null",
     400, {}, kWCleared},
    {"wcsncpy_s_slen_0", CALL(wcsncpy_s(c.wbuf, 8, L"ab", 0)), 401, "wcsncpy_s: slen is zero",
     401, {}, kWCleared},
    {"wcsncpy_s_same_address", CALL(wcsncpy_s(c.wbuf, 8, c.wbuf, 3)), 404,
     "wcsncpy_s: overlapping objects", 404, {}, kWCleared},
    {"wcsncpy_s_no_space", CALL(wcsncpy_s(c.wbuf, 3, L"abcdef", 5)), 406,
     "wcsncpy_s: not enough space for src", 406, {}, std::wstring(L"\0bc", 3)},

    // strcat_s / wcscat_s
    {"strcat_s_dest_null", CALL(strcat_s(nullptr, 8, "a")), 400, "strcat_s: dest is null", 400},
    {"strcat_s_src_null", CALL(strcat_s(c.buf, 8, nullptr)), 400, "strcat_s: src is null", 400},
    {"strcat_s_dmax_0", CALL(strcat_s(c.buf, 0, "a")), 401, "strcat_s: dmax is 0", 401},
    {"strcat_s_scan_reaches_src",
     CALL(std::memcpy(c.buf, "abcdef", 7), strcat_s(c.buf, 16, c.buf + 3)), 404,
     "strcat_s: overlapping objects", 404, Bytes("\0bcdef\0", 7)},
    {"strcat_s_dest_unterminated", CALL(strcat_s(c.buf, 8, "a")), 407,
     "strcat_s: dest unterminated", 407, kCleared},
    {"strcat_s_append_overlap", CALL(std::memcpy(c.buf, "ab", 3), strcat_s(c.buf, 16, c.buf)),
     404, "strcat_s: overlapping objects", 404, Bytes("\0b\0", 3)},
    {"strcat_s_no_space", CALL(std::memcpy(c.buf, "ab", 3), strcat_s(c.buf, 4, "cd")), 406,
     "strcat_s: not enough space for src", 406, Bytes("\0bcd", 4)},
    {"wcscat_s_dest_null", CALL(wcscat_s(nullptr, 8, L"a")), 400, "wcscat_s: dest is null", 400},
    {"wcscat_s_src_null", CALL(wcscat_s(c.wbuf, 8, nullptr)), 400, "wcscat_s: src is null", 400},
    {"wcscat_s_dmax_0", CALL(wcscat_s(c.wbuf, 0, L"a")), 401, "wcscat_s: dmax is 0", 401},
    {"wcscat_s_scan_reaches_src",
     CALL(std::wmemcpy(c.wbuf, L"abcdef", 7), wcscat_s(c.wbuf, 16, c.wbuf + 3)), 404,
     "wcscat_s: overlapping objects", 404, {}, std::wstring(L"\0bcdef\0", 7)},
    {"wcscat_s_dest_unterminated", CALL(wcscat_s(c.wbuf, 8, L"a")), 407,
     "wcscat_s: dest unterminated", 407, {}, kWCleared},
    {"wcscat_s_no_space", CALL(std::wmemcpy(c.wbuf, L"ab", 3), wcscat_s(c.wbuf, 4, L"cd")), 406,
     "wcscat_s: not enough space for src", 406, {}, std::wstring(L"\0bcd", 4)},

    // Lengths
    {"strnlen_s_null", CALL(strnlen_s(nullptr, 5)), 0, nullptr},
    {"strnlen_s_dmax_0", CALL(strnlen_s("abc", 0)), 0, "strnlen_s: dmax is 0", 401},
    {"wcsnlen_s_null", CALL(wcsnlen_s(nullptr, 5)), 0, nullptr},
    {"wcsnlen_s_dmax_0", CALL(wcsnlen_s(L"abc", 0)), 0, "wcsnlen_s: dmax is 0", 401},

    // Comparisons
    {"strcmp_s_indicator_null", CALL(strcmp_s("a", 4, "a", nullptr)), 400,
     "strcmp_s: indicator is null", 400},
    {"strcmp_s_dest_null", CALL(strcmp_s(nullptr, 4, "a", &c.ind)), 400, "strcmp_s: dest is null",
     400, {}, {}, 0},
    {"strcmp_s_src_null", CALL(strcmp_s("a", 4, nullptr, &c.ind)), 400, "strcmp_s: src is null",
     400, {}, {}, 0},
    {"strcmp_s_dmax_0", CALL(strcmp_s("a", 0, "b", &c.ind)), 401, "strcmp_s: dmax is 0", 401, {},
     {}, 0},
    {"strcmp_s_unterminated", CALL(strcmp_s("abcd", 3, "abcd", &c.ind)), 407,
     "strcmp_s: dest is unterminated", 407, {}, {}, 0},
    {"strcasecmp_s_indicator_null", CALL(strcasecmp_s("a", 4, "a", nullptr)), 400,
     "strcasecmp_s: indicator is null", 400},
    {"strcasecmp_s_dest_null", CALL(strcasecmp_s(nullptr, 4, "a", &c.ind)), 400,
     "strcasecmp_s: dest is null", 400, {}, {}, 0},
    {"strcasecmp_s_src_null", CALL(strcasecmp_s("a", 4, nullptr, &c.ind)), 400,
     "strcasecmp_s: src is null", 400, {}, {}, 0},
    {"strcasecmp_s_dmax_0", CALL(strcasecmp_s("a", 0, "b", &c.ind)), 401,
     "strcasecmp_s: dmax is 0", 401, {}, {}, 0},
    {"strcasecmp_s_unterminated", CALL(strcasecmp_s("abcd", 3, "ABCD", &c.ind)), 407,
     "strcasecmp_s: dest is unterminated", 407, {}, {}, 0},
    {"wcscmp_s_indicator_null", CALL(wcscmp_s(L"a", 4, L"a", nullptr)), 400,
     "wcscmp_s: indicator is null", 400},
    {"wcscmp_s_dest_null", CALL(wcscmp_s(nullptr, 4, L"a", &c.ind)), 400, "wcscmp_s: dest is null",
     400, {}, {}, 0},
    {"wcscmp_s_src_null", CALL(wcscmp_s(L"a", 4, nullptr, &c.ind)), 400, "wcscmp_s: src is null",
     400, {}, {}, 0},
    {"wcscmp_s_dmax_0", CALL(wcscmp_s(L"a", 0, L"b", &c.ind)), 401, "wcscmp_s: dmax is 0", 401,
     {}, {}, 0},
    {"wcscmp_s_unterminated", CALL(wcscmp_s(L"abcd", 3, L"abcd", &c.ind)), 407,
     "wcscmp_s: dest is unterminated", 407, {}, {}, 0},
    {"wcsicmp_s_indicator_null", CALL(wcsicmp_s(L"a", 4, L"a", nullptr)), 400,
     "wcsicmp_s: indicator is null", 400},
    {"wcsicmp_s_dest_null", CALL(wcsicmp_s(nullptr, 4, L"a", &c.ind)), 400,
     "wcsicmp_s: dest is null", 400, {}, {}, 0},
    {"wcsicmp_s_src_null", CALL(wcsicmp_s(L"a", 4, nullptr, &c.ind)), 400,
     "wcsicmp_s: src is null", 400, {}, {}, 0},
    {"wcsicmp_s_dmax_0", CALL(wcsicmp_s(L"a", 0, L"b", &c.ind)), 401, "wcsicmp_s: dmax is 0", 401,
     {}, {}, 0},
    {"wcsicmp_s_unterminated", CALL(wcsicmp_s(L"abcd", 3, L"ABCD", &c.ind)), 407,
     "wcsicmp_s: dest is unterminated", 407, {}, {}, 0},
    {"wcsncmp_s_indicator_null", CALL(wcsncmp_s(L"a", L"a", 1, nullptr)), 400,
     "wcsncmp_s: indicator is null", 400},
    {"wcsncmp_s_dest_null", CALL(wcsncmp_s(nullptr, L"a", 1, &c.ind)), 400,
     "wcsncmp_s: dest is null", 400, {}, {}, 0},
    {"wcsncmp_s_src_null", CALL(wcsncmp_s(L"a", nullptr, 1, &c.ind)), 400,
     "wcsncmp_s: src is null", 400, {}, {}, 0},
    {"wcsncmp_s_n_0", CALL(wcsncmp_s(L"a", L"b", 0, &c.ind)), 401, "wcsncmp_s: n is 0", 401, {},
     {}, 0},
    {"memcmp_s_diff_null", CALL(memcmp_s("a", 1, "a", 1, nullptr)), 400, "memcmp_s: diff is null",
     400},
    {"memcmp_s_dest_null", CALL(memcmp_s(nullptr, 1, "a", 1, &c.ind)), 400,
     "memcmp_s: dest is null", 400, {}, {}, -1},
    {"memcmp_s_src_null", CALL(memcmp_s("a", 1, nullptr, 1, &c.ind)), 400,
     "memcmp_s: src is null", 400, {}, {}, -1},
    {"memcmp_s_dmax_0", CALL(memcmp_s("a", 0, "a", 1, &c.ind)), 401, "memcmp_s: dmax is 0", 401,
     {}, {}, -1},
    {"memcmp_s_dmax_max", CALL(memcmp_s("a", SAFE_LIB_MEM_MAX, "a", 1, &c.ind)), 403,
     "memcmp_s: dmax exceeds max", 403, {}, {}, -1},
    {"memcmp_s_dmax_huge", CALL(memcmp_s("a", kHuge32, "a", 1, &c.ind)), 403,
     "memcmp_s: dmax exceeds max", 403, {}, {}, -1},
    {"memcmp_s_smax_0", CALL(memcmp_s("a", 1, "a", 0, &c.ind)), 401, "memcmp_s: smax is 0", 401,
     {}, {}, -1},
    {"memcmp_s_smax_over_dmax", CALL(memcmp_s("ab", 1, "ab", 2, &c.ind)), 403,
     "memcmp_s: smax exceeds dmax", 403, {}, {}, -1},

    // Searches
    {"strstr_s_substring_null", CALL(strstr_s(c.buf, 8, "a", 1, nullptr)), 400,
     "strstr_s: substring is null", 400},
    {"strstr_s_dest_null", CALL(strstr_s(nullptr, 8, "a", 1, &c.sub)), 400,
     "strstr_s: dest is null", 400, {}, {}, {}, true},
    {"strstr_s_dmax_0", CALL(strstr_s(c.buf, 0, "a", 1, &c.sub)), 401, "strstr_s: dmax is 0", 401,
     {}, {}, {}, true},
    {"strstr_s_src_null", CALL(strstr_s(c.buf, 8, nullptr, 1, &c.sub)), 400,
     "strstr_s: src is null", 400, {}, {}, {}, true},
    {"strstr_s_slen_0", CALL(strstr_s(c.buf, 8, "a", 0, &c.sub)), 401, "strstr_s: slen is 0", 401,
     {}, {}, {}, true},
    {"strstr_s_dest_unterminated",
     CALL(std::memcpy(c.buf, "aaaa", 5), strstr_s(c.buf, 2, "b", 1, &c.sub)), 407,
     "strstr_s: dest is unterminated", 407, Bytes("aaaa", 5), {}, {}, true},
    {"strstr_s_src_unterminated",
     CALL(std::memcpy(c.buf, "abcdef", 7), strstr_s(c.buf, 16, "abcd", 2, &c.sub)), 407,
     "strstr_s: src is unterminated", 407, Bytes("abcdef", 7), {}, {}, true},
    {"strstr_s_not_found",
     CALL(std::memcpy(c.buf, "abc", 4), strstr_s(c.buf, 8, "x", 1, &c.sub)), 409, nullptr, 0,
     Bytes("abc", 4), {}, {}, true},
    {"wcsstr_s_substring_null", CALL(wcsstr_s(c.wbuf, 8, L"a", 1, nullptr)), 400,
     "wcsstr_s: substring is null", 400},
    {"wcsstr_s_dest_null", CALL(wcsstr_s(nullptr, 8, L"a", 1, &c.wsub)), 400,
     "wcsstr_s: dest is null", 400, {}, {}, {}, false, true},
    {"wcsstr_s_dmax_0", CALL(wcsstr_s(c.wbuf, 0, L"a", 1, &c.wsub)), 401, "wcsstr_s: dmax is 0",
     401, {}, {}, {}, false, true},
    {"wcsstr_s_src_null", CALL(wcsstr_s(c.wbuf, 8, nullptr, 1, &c.wsub)), 400,
     "wcsstr_s: src is null", 400, {}, {}, {}, false, true},
    {"wcsstr_s_slen_0", CALL(wcsstr_s(c.wbuf, 8, L"a", 0, &c.wsub)), 401, "wcsstr_s: slen is 0",
     401, {}, {}, {}, false, true},
    {"wcsstr_s_dest_unterminated",
     CALL(std::wmemcpy(c.wbuf, L"aaaa", 5), wcsstr_s(c.wbuf, 2, L"b", 1, &c.wsub)), 407,
     "wcsstr_s: dest is unterminated", 407, {}, std::wstring(L"aaaa", 5), {}, false, true},
    {"wcsstr_s_src_unterminated",
     CALL(std::wmemcpy(c.wbuf, L"abcdef", 7), wcsstr_s(c.wbuf, 16, L"abcd", 2, &c.wsub)), 407,
     "wcsstr_s: src is unterminated", 407, {}, std::wstring(L"abcdef", 7), {}, false, true},
    {"wcsstr_s_not_found",
     CALL(std::wmemcpy(c.wbuf, L"abc", 4), wcsstr_s(c.wbuf, 8, L"x", 1, &c.wsub)), 409, nullptr, 0,
     {}, std::wstring(L"abc", 4), {}, false, true},
    {"strfirstchar_s_first_null", CALL(strfirstchar_s(c.buf, 8, 'a', nullptr)), 400,
     "strfirstchar_s: index is null", 400},
    {"strfirstchar_s_dest_null", CALL(strfirstchar_s(nullptr, 8, 'a', &c.sub)), 400,
     "strfirstchar_s: dest is null", 400, {}, {}, {}, true},
    {"strfirstchar_s_dmax_0", CALL(strfirstchar_s(c.buf, 0, 'a', &c.sub)), 401,
     "strfirstchar_s: dmax is 0", 401, {}, {}, {}, true},
    {"strfirstchar_s_unterminated",
     CALL(std::memcpy(c.buf, "abc", 4), strfirstchar_s(c.buf, 2, 'x', &c.sub)), 407,
     "strfirstchar_s: dest is unterminated", 407, Bytes("abc", 4), {}, {}, true},
    {"strfirstchar_s_not_found",
     CALL(std::memcpy(c.buf, "abc", 4), strfirstchar_s(c.buf, 8, 'x', &c.sub)), 409, nullptr, 0,
     Bytes("abc", 4), {}, {}, true},
    {"wcsrchr_s_found_null", CALL(wcsrchr_s(c.wbuf, 8, L'a', nullptr)), 400,
     "wcsrchr_s: substring is null", 400},
    {"wcsrchr_s_dest_null", CALL(wcsrchr_s(nullptr, 8, L'a', &c.wsub)), 400,
     "wcsrchr_s: dest is null", 400, {}, {}, {}, false, true},
    {"wcsrchr_s_dmax_0", CALL(wcsrchr_s(c.wbuf, 0, L'a', &c.wsub)), 401, "wcsrchr_s: dmax is 0",
     401, {}, {}, {}, false, true},
    // Reported as 400 but returned as 401.
    {"wcsrchr_s_ch_0", CALL(wcsrchr_s(c.wbuf, 8, 0, &c.wsub)), 401, "wcsrchr_s: ch is 0", 400, {},
     {}, {}, false, true},
    {"wcsrchr_s_unterminated", CALL(wcsrchr_s(c.wbuf, 8, L'a', &c.wsub)), 407,
     "wcschr_s: dest is unterminated", 407, {}, {}, {}, false, true},
    {"wcsrchr_s_empty", CALL(c.wbuf[0] = 0, wcsrchr_s(c.wbuf, 8, L'a', &c.wsub)), 409, nullptr, 0,
     {}, kWCleared, {}, false, true},
    {"strprefix_s_dest_null", CALL(strprefix_s(nullptr, 8, "a")), 400, "strprefix_s: dest is null",
     400},
    {"strprefix_s_src_null", CALL(strprefix_s("a", 8, nullptr)), 400, "strprefix_s: src is null",
     400},
    {"strprefix_s_dmax_0", CALL(strprefix_s("a", 0, "a")), 401, "strprefix_s: dmax is 0", 401},
    {"strprefix_s_empty_src", CALL(strprefix_s("abc", 8, "")), 409, nullptr},
    {"strprefix_s_mismatch", CALL(strprefix_s("abc", 8, "abd")), 409, nullptr},
    {"strprefix_s_dest_ends", CALL(strprefix_s("ab", 8, "abc")), 409, nullptr},
    {"strprefix_s_unterminated", CALL(strprefix_s("abcdef", 3, "abcd")), 407,
     "strprefix_s: dest is unterminated", 407},

    // strtok_s; the context slot is c.sub.
    {"strtok_s_dmax_null", PTR(strtok_s(c.buf, nullptr, ",", &c.sub)), 0,
     "strtok_s: dmax is NULL", 400},
    {"strtok_s_dmax_0", PTR([&] { rsize_t n = 0; return strtok_s(c.buf, &n, ",", &c.sub); }()), 0,
     "strtok_s: dmax is 0", 401},
    {"strtok_s_delim_null",
     PTR([&] { rsize_t n = 4; return strtok_s(c.buf, &n, nullptr, &c.sub); }()), 0,
     "strtok_s: src is null", 400},
    {"strtok_s_ptr_null", PTR([&] { rsize_t n = 4; return strtok_s(c.buf, &n, ",", nullptr); }()),
     0, "strtok_s: ptr is null", 400},
    {"strtok_s_dest_unterminated", PTR([&] {
       // The terminator is at index 4 but the count covers two characters, so the search for the
       // token's end runs out of room. The text must stay as it was and the context become null.
       std::memcpy(c.buf, "abcd", 5);
       // The count is passed by address, so it needs a variable; the lambda called on the spot
       // provides one inside the expression.
       rsize_t n = 2;
       return strtok_s(c.buf, &n, ",", &c.sub);
     }()),
     0, "strtok_s: dest is unterminated", 407, Bytes("abcd", 5), {}, {}, true},
    {"strtok_s_delim_too_long", PTR([&] {
       std::memcpy(c.buf, "x", 2);
       rsize_t n = 2;
       // Seventeen delimiters, one more than a set may have. None of them is x, so looking for a
       // match goes through the whole set and finds no terminator within the limit.
       return strtok_s(c.buf, &n, "0123456789ABCDEFG", &c.sub);
     }()),
     0, "strtok_s: src is unterminated", 407, Bytes("x", 2), {}, {}, true},

    // memcpy_s / memmove_s; dmax 16 of the 32-byte buffer.
    {"memcpy_s_dest_null", CALL(memcpy_s(nullptr, 16, "a", 1)), 400, "memcpy_s: dest is NULL",
     400},
    {"memcpy_s_dmax_0", CALL(memcpy_s(c.buf, 0, "a", 1)), 401, "memcpy_s: dmax is 0", 401},
    {"memcpy_s_dmax_max", CALL(memcpy_s(c.buf, SAFE_LIB_MEM_MAX, "a", 1)), 403,
     "memcpy_s: dmax exceeds max", 403},
    {"memcpy_s_dmax_huge", CALL(memcpy_s(c.buf, kHuge32, "a", 1)), 403,
     "memcpy_s: dmax exceeds max", 403},
    {"memcpy_s_dmax_size_max", CALL(memcpy_s(c.buf, SIZE_MAX, "a", 1)), 403,
     "memcpy_s: dmax exceeds max", 403},
    {"memcpy_s_smax_0", CALL(memcpy_s(c.buf, 16, "a", 0)), 401, "memcpy_s: smax is 0", 401,
     Zeros(16)},
    {"memcpy_s_smax_over_dmax", CALL(memcpy_s(c.buf, 16, "0123456789abcdefg", 17)), 403,
     "memcpy_s: smax exceeds dmax", 403, Zeros(16)},
    {"memcpy_s_smax_huge", CALL(memcpy_s(c.buf, 16, "a", kHuge32)), 403,
     "memcpy_s: smax exceeds dmax", 403, Zeros(16)},
    {"memcpy_s_src_null", CALL(memcpy_s(c.buf, 16, nullptr, 4)), 400, "memcpy_s: src is NULL",
     400, Zeros(16)},
    {"memcpy_s_src_inside_dest", CALL(memcpy_s(c.buf, 16, c.buf + 8, 4)), 404,
     "memcpy_s: overlap undefined", 404, Zeros(16)},
    {"memcpy_s_dest_inside_src", CALL(memcpy_s(c.buf + 4, 16, c.buf, 8)), 404,
     "memcpy_s: overlap undefined", 404, "####" + Zeros(16)},
    {"memmove_s_dest_null", CALL(memmove_s(nullptr, 16, "a", 1)), 400, "memmove_s: dest is null",
     400},
    {"memmove_s_dmax_0", CALL(memmove_s(c.buf, 0, "a", 1)), 401, "memmove_s: dmax is 0", 401},
    {"memmove_s_dmax_max", CALL(memmove_s(c.buf, SAFE_LIB_MEM_MAX, "a", 1)), 403,
     "memmove_s: dmax exceeds max", 403},
    {"memmove_s_dmax_huge", CALL(memmove_s(c.buf, kHuge32, "a", 1)), 403,
     "memmove_s: dmax exceeds max", 403},
    {"memmove_s_smax_0", CALL(memmove_s(c.buf, 16, "a", 0)), 401, "memmove_s: smax is 0", 401,
     Zeros(16)},
    {"memmove_s_smax_over_dmax", CALL(memmove_s(c.buf, 16, "0123456789abcdefg", 17)), 403,
     "memmove_s: smax exceeds max", 403, Zeros(16)},
    {"memmove_s_src_null", CALL(memmove_s(c.buf, 16, nullptr, 4)), 400, "memmove_s: src is null",
     400, Zeros(16)},

    // Fills
    {"cs_memset_s_dest_null", CALL(cs_memset_s(nullptr, 4, 0)), 400, "memset_s: dest is null",
     400},
    {"cs_memset_s_len_0", CALL(cs_memset_s(c.buf, 0, 0)), 401, "memset_s: len is 0", 401},
    {"cs_memset_s_len_max", CALL(cs_memset_s(c.buf, 268435456, 0)), 403,
     "memset_s: len exceeds max", 403},
    {"cs_memset_s_len_huge", CALL(cs_memset_s(c.buf, kHuge32, 0)), 403,
     "memset_s: len exceeds max", 403},
    {"memzero_s_dest_null", CALL(memzero_s(nullptr, 4)), 400, "memzero_s: dest is null", 400},
    {"memzero_s_len_0", CALL(memzero_s(c.buf, 0)), 401, "memzero_s: len is 0", 401},
    {"memzero_s_len_max", CALL(memzero_s(c.buf, SAFE_LIB_MEM_MAX)), 403,
     "memzero_s: len exceeds max", 403},
    {"memzero_s_len_huge", CALL(memzero_s(c.buf, SIZE_MAX)), 403, "memzero_s: len exceeds max",
     403},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row name in messages
// in place of the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Takes the capturing handler from SafeLibTest and adds the row as the parameter, so SetUp and
// TearDown run around every single row.
class ViolationTest : public SafeLibTest, public ::testing::WithParamInterface<Row> {};

TEST_P(ViolationTest, ReportsAndLeavesOutputsAsExpected) {
  const Row& row = GetParam();
  // A new context per row, so no row depends on what another one wrote or on the order of the
  // table.
  Ctx c;
  EXPECT_EQ(row.call(c), row.result);

  if (row.msg == nullptr) {
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // element to read.
    EXPECT_TRUE(reports().empty()) << reports()[0].msg;
  } else {
    // ASSERT, not EXPECT: the next lines index the first report and must not run when there is
    // none.
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].msg, row.msg);
    EXPECT_EQ(reports()[0].code, row.reported);
    EXPECT_EQ(reports()[0].ptr, nullptr);
  }

  // Pads the expected start with the fill up to the full buffer, so writes behind dmax are caught
  // too. For memcpy_s_dest_inside_src that is four '#', sixteen zeros and twelve '#'. An expected
  // start longer than kBuf would make the subtraction wrap around.
  std::string want = row.buf + std::string(kBuf - row.buf.size(), kFill);
  EXPECT_EQ(std::string(c.buf, kBuf), want);
  std::wstring wwant = row.wbuf + std::wstring(kBuf - row.wbuf.size(), kWFill);
  EXPECT_TRUE(std::wstring(c.wbuf, kBuf) == wwant) << "wide buffer differs";
  // Rows with no expected indicator fall back to the initial value, which turns this into a check
  // that nothing was stored.
  EXPECT_EQ(c.ind, row.ind.value_or(kIndUnset));
  // The slot must hold either null or its starting address; no row in the table expects a found
  // position.
  EXPECT_EQ(c.sub, row.sub_null ? nullptr : &c.sentinel);
  EXPECT_EQ(c.wsub, row.wsub_null ? nullptr : &c.wsentinel);
}

// Each row becomes a test named after its name field. GoogleTest requires these names to be
// unique, so a new row needs a name not yet in the table.
INSTANTIATE_TEST_SUITE_P(Table, ViolationTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

// ---- Copies ----------------------------------------------------------------

TEST_F(SafeLibTest, StrcpyFitsExactlyOrFailsWithDestCleared) {
  // Six characters hold "abcde" and its terminator exactly. One character more has to fail, and
  // the failing call must clear the text left by the successful one.
  char buf[6];
  EXPECT_EQ(strcpy_s(buf, sizeof buf, "abcde"), 0);
  EXPECT_STREQ(buf, "abcde");
  EXPECT_EQ(strcpy_s(buf, sizeof buf, "abcdef"), 406);
  EXPECT_EQ(buf[0], '\0');
  // Exactly one report, so the copy that fitted did not call the handler.
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].msg, "strcpy_s: not enough space for src");
}

TEST_F(SafeLibTest, StrncpyCopiesAtMostSlenAndTerminates) {
  char buf[5];
  // The fill shows where writing stops: after "abc" the terminator goes to index 3, and the '#' at
  // index 4 proves that the rest of dest is not padded.
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(strncpy_s(buf, 5, "abcdef", 3), 0);
  EXPECT_EQ(std::string(buf, 5), std::string("abc\0#", 5));
  // Here slen 4 is larger than the source, so the copy ends at the source's own terminator.
  EXPECT_EQ(strncpy_s(buf, 5, "ab", 4), 0);
  EXPECT_STREQ(buf, "ab");
  EXPECT_TRUE(reports().empty());
}

TEST_F(SafeLibTest, WcsncpyGoesOnWhereStrncpyRefusesSlenNotBelowDmax) {
  char nbuf[5] = "xxxx";
  // The narrow function rejects slen 5 with dmax 5 outright, although "ab" would fit. The wide
  // calls below take the same sizes and only fail when the characters really do not fit.
  EXPECT_EQ(strncpy_s(nbuf, 5, "ab", 5), 406);
  EXPECT_EQ(nbuf[0], '\0');

  wchar_t wbuf[5] = L"xxxx";
  EXPECT_EQ(wcsncpy_s(wbuf, 5, L"ab", 5), 0);
  EXPECT_EQ(std::wstring(wbuf), L"ab");
  // slen beyond dmax: the source decides, up to dmax characters.
  EXPECT_EQ(wcsncpy_s(wbuf, 5, L"abcd", 9), 0);
  EXPECT_EQ(std::wstring(wbuf), L"abcd");
  // Five characters would fill all five slots and leave none for the terminator, so this fails
  // with "not enough space" and not because of slen itself.
  EXPECT_EQ(wcsncpy_s(wbuf, 5, L"abcdefgh", 5), 406);
  EXPECT_EQ(wbuf[0], L'\0');

  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(reports()[0].msg, "strncpy_s: slen not less than dmax");
  EXPECT_EQ(reports()[1].msg, "wcsncpy_s: not enough space for src");
}

TEST_F(SafeLibTest, OverlappingCopiesStopWhereTheWalkMeetsTheOtherString) {
  // Destination below source: fails when the write position reaches src,
  // after the characters before it were written.
  char a[] = "abcdef";
  // Copies c and d to indices 0 and 1; the write position is then at index 2, where src begins.
  // Clearing the first character gives "\0dcdef", with the d at index 1 left over from the copy.
  EXPECT_EQ(strcpy_s(a, 7, a + 2), 404);
  EXPECT_EQ(std::string(a, 7), std::string("\0dcdef\0", 7));
  // Destination above source: fails when the read position reaches dest.
  char b[] = "abcdef";
  // Copies a and b to indices 2 and 3; the read position then arrives at index 2, the start of
  // dest. That index is cleared, while the b at index 3 stays.
  EXPECT_EQ(strcpy_s(b + 2, 5, b), 404);
  EXPECT_EQ(std::string(b, 7), std::string("ab\0bef\0", 7));
  // A short source ends before the walk gets there.
  char c[] = "ab\0def";
  // The terminator at index 2 is read before the read position reaches dest at index 3, so the
  // regions never meet and the copy succeeds.
  EXPECT_EQ(strcpy_s(c + 3, 4, c), 0);
  EXPECT_EQ(std::string(c, 7), std::string("ab\0ab\0\0", 7));
  EXPECT_EQ(reports().size(), 2u);
}

TEST_F(SafeLibTest, StrcatAppendsAndChecksRoom) {
  char buf[8] = "abc";
  // Three plus four characters and the terminator use all eight slots, which leaves no room for
  // the "h" appended next.
  EXPECT_EQ(strcat_s(buf, sizeof buf, "defg"), 0);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(strcat_s(buf, sizeof buf, "h"), 406);
  // On failure the old text is lost as well: dest becomes an empty string and does not keep
  // "abcdefg".
  EXPECT_EQ(buf[0], '\0');
  wchar_t wbuf[4] = L"a";
  EXPECT_EQ(wcscat_s(wbuf, 4, L"bc"), 0);
  EXPECT_EQ(std::wstring(wbuf), L"abc");
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(SafeLibTest, StringSizesAreNeverCutTo32Bits) {
  // With 32-bit counts this dmax would be 2 and the copy would fail.
  char buf[16];
  // Larger than the buffer on purpose. The calls stay inside it only because the source and the
  // terminator end them early, so the texts here must fit into 16 characters.
  const size_t dmax = (size_t{1} << 32) + 2;
  EXPECT_EQ(strcpy_s(buf, dmax, "abcdef"), 0);
  EXPECT_STREQ(buf, "abcdef");
  EXPECT_EQ(strnlen_s("abcdef", dmax), 6u);
  // With SIZE_MAX an end pointer computed as start plus dmax would wrap around, so the functions
  // have to count or limit the size in another way.
  EXPECT_EQ(strnlen_s("abcdef", SIZE_MAX), 6u);
  EXPECT_EQ(wcsnlen_s(L"abc", SIZE_MAX), 3u);
  EXPECT_EQ(strcat_s(buf, SIZE_MAX, "gh"), 0);
  EXPECT_STREQ(buf, "abcdefgh");
  EXPECT_TRUE(reports().empty());
}

// ---- Lengths and comparisons ------------------------------------------------

TEST_F(SafeLibTest, LengthsAreBoundedByDmax) {
  // With no terminator among the first dmax characters, the result is dmax itself and no violation
  // is reported.
  EXPECT_EQ(strnlen_s("abcdef", 3), 3u);
  EXPECT_EQ(strnlen_s("abc", 10), 3u);
  EXPECT_EQ(wcsnlen_s(L"abcdef", 4), 4u);
  EXPECT_EQ(wcsnlen_s(L"", 4), 0u);
  EXPECT_TRUE(reports().empty());
}

TEST_F(SafeLibTest, StrcmpStoresTheSignedByteDifference) {
  int ind = 99;
  // The difference sits in the last pair that dmax 3 allows, and it decides the result before the
  // missing terminator could matter.
  EXPECT_EQ(strcmp_s("abc", 3, "abd", &ind), 0);
  EXPECT_EQ(ind, 'c' - 'd');
  EXPECT_EQ(strcmp_s("abc", 8, "abc", &ind), 0);
  EXPECT_EQ(ind, 0);
  EXPECT_EQ(strcmp_s("ab", 8, "abc", &ind), 0);
  // The shorter string contributes its terminator, so the result is 0 - 'c'.
  EXPECT_EQ(ind, -'c');
  // Bytes compare as signed: 0x80 sorts before 'a'.
  EXPECT_EQ(strcmp_s("\x80", 8, "a", &ind), 0);
  // Read as signed, 0x80 is -128, which gives -225. An unsigned reading would give 128 - 97 = 31
  // and the opposite order.
  EXPECT_EQ(ind, -128 - 'a');
  // Three pairs equal and neither string ended within dmax.
  EXPECT_EQ(strcmp_s("abc", 3, "abc", &ind), 407);
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(SafeLibTest, CaseInsensitiveComparisonsMapToUpperCase) {
  int ind = 99;
  EXPECT_EQ(strcasecmp_s("HeLLo", 8, "hello", &ind), 0);
  EXPECT_EQ(ind, 0);
  EXPECT_EQ(strcasecmp_s("abc", 8, "ABD", &ind), 0);
  // Equal letters in different case are passed over; the stored value is the difference of the
  // upper-case forms, here -1.
  EXPECT_EQ(ind, 'C' - 'D');
  EXPECT_EQ(strcasecmp_s("\xe9", 8, "a", &ind), 0);  // unsigned: 0xe9 sorts after 'A'
  EXPECT_GT(ind, 0);
  // The ß stands in the same place in both strings, so that pair is equal however it is mapped.
  EXPECT_EQ(wcsicmp_s(L"Straße", 8, L"STRAßE", &ind), 0);
  EXPECT_EQ(ind, 0);
  EXPECT_EQ(wcsicmp_s(L"abc", 8, L"ABD", &ind), 0);
  EXPECT_EQ(ind, L'C' - L'D');
  EXPECT_TRUE(reports().empty());
}

TEST_F(SafeLibTest, WideComparisonsKeepTheSignOfFullRangeCharacters) {
  int ind = 0;
  // The true difference of these two is 4294967295, which does not fit in an int; a plain 32-bit
  // subtraction would wrap to -1 and turn the order round. The values assume a 32-bit wchar_t.
  const wchar_t hi[] = {static_cast<wchar_t>(0x7fffffff), 0};
  const wchar_t lo[] = {static_cast<wchar_t>(INT32_MIN), 0};
  EXPECT_EQ(wcscmp_s(hi, 4, lo, &ind), 0);
  EXPECT_GT(ind, 0);
  EXPECT_EQ(wcscmp_s(lo, 4, hi, &ind), 0);
  EXPECT_LT(ind, 0);
  EXPECT_EQ(wcscmp_s(L"\U0001F600", 4, L"a", &ind), 0);
  // When the difference fits in an int, the exact value is stored and not just a sign: 128512 - 97
  // = 128415.
  EXPECT_EQ(ind, 0x1F600 - 'a');
}

TEST_F(SafeLibTest, WcsncmpStopsAtDifferenceDestEndOrLastPosition) {
  int ind = 99;
  // The count of 3 stops the comparison before x and y are reached. Reaching the count with equal
  // characters is a normal result, unlike reaching dmax in wcscmp_s, which gives 407.
  EXPECT_EQ(wcsncmp_s(L"abcx", L"abcy", 3, &ind), 0);
  EXPECT_EQ(ind, 0);
  EXPECT_EQ(wcsncmp_s(L"abcx", L"abcy", 4, &ind), 0);
  EXPECT_EQ(ind, 'x' - 'y');
  // Dest ends at its third position, so the result is 0 - 'c' even though n allows ten characters.
  // The swapped call below gives 'c' - 0.
  EXPECT_EQ(wcsncmp_s(L"ab", L"abc", 10, &ind), 0);
  EXPECT_EQ(ind, -'c');
  EXPECT_EQ(wcsncmp_s(L"abc", L"ab", 10, &ind), 0);
  EXPECT_EQ(ind, 'c');
  EXPECT_TRUE(reports().empty());
}

TEST_F(SafeLibTest, MemcmpGivesTheFirstUnsignedByteDifference) {
  int diff = 7;
  const unsigned char a[] = {1, 2, 0x80, 4};
  const unsigned char b[] = {1, 2, 0x01, 9};
  EXPECT_EQ(memcmp_s(a, 4, b, 4, &diff), 0);
  // Bytes are unsigned here, so this is 128 - 1 = 127. Signed bytes would give -129, in contrast
  // to strcmp_s above, which does treat them as signed.
  EXPECT_EQ(diff, 0x80 - 0x01);
  // Only the smaller size, two bytes, is compared, so the difference at index 2 is not seen.
  EXPECT_EQ(memcmp_s(a, 4, b, 2, &diff), 0);
  EXPECT_EQ(diff, 0);
  EXPECT_EQ(memcmp_s(a, 4, a, 4, &diff), 0);
  EXPECT_EQ(diff, 0);
  // A difference far into a long block.
  std::vector<unsigned char> x(5000, 0x55), y(5000, 0x55);
  // The position is deep inside the block, so an implementation that first skips equal stretches
  // must still find the exact byte: 0x55 - 0x57 = -2.
  y[4321] = 0x57;
  EXPECT_EQ(memcmp_s(x.data(), x.size(), y.data(), y.size(), &diff), 0);
  EXPECT_EQ(diff, -2);
  EXPECT_TRUE(reports().empty());
}

// ---- Searches and tokens ----------------------------------------------------

TEST_F(SafeLibTest, StrstrFindsOrExplainsWhy) {
  char text[] = "hello world";
  char* at = nullptr;
  EXPECT_EQ(strstr_s(text, sizeof text, "o w", 3, &at), 0);
  EXPECT_EQ(at, text + 4);
  // An empty source matches at the start of dest and is not treated as missing.
  EXPECT_EQ(strstr_s(text, sizeof text, "", 1, &at), 0);
  EXPECT_EQ(at, text);
  // Source and dest are the same address. This matches at once even though the text is longer than
  // slen 1, whereas "hello" with slen 2 from another address is refused further down.
  EXPECT_EQ(strstr_s(text, sizeof text, text, 1, &at), 0);
  EXPECT_EQ(at, text);
  // A source of exactly slen characters is found.
  EXPECT_EQ(strstr_s(text, sizeof text, "world", 5, &at), 0);
  EXPECT_EQ(at, text + 6);
  // Partial match running into the end of dest.
  EXPECT_EQ(strstr_s(text, sizeof text, "ldx", 3, &at), 409);
  // "ldx" matches l and d, then meets the terminator of dest. The result slot is reset to null, so
  // the position from the preceding search does not survive.
  EXPECT_EQ(at, nullptr);
  EXPECT_TRUE(reports().empty());

  // A source longer than slen that matches is refused.
  EXPECT_EQ(strstr_s(text, sizeof text, "hello", 2, &at), 407);
  EXPECT_EQ(at, nullptr);
  // A source longer than slen that does not match is just not found.
  EXPECT_EQ(strstr_s(text, sizeof text, "xyzzy", 2, &at), 409);
  // Every start position tried: "dest is unterminated" only when dest goes on.
  EXPECT_EQ(strstr_s(text, 3, "lo", 2, &at), 407);
  // Only "hel" is visible with dmax 3. "lo" matches its l at the last position and is cut off by
  // the bound, which gives 407; "el" lies wholly inside and is found without any report.
  EXPECT_EQ(strstr_s(text, 3, "el", 2, &at), 0);
  EXPECT_EQ(at, text + 1);
  // The two entries come from the two 407 results alone; "not found" is a normal outcome and does
  // not reach the handler.
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(reports()[0].msg, "strstr_s: src is unterminated");
  EXPECT_EQ(reports()[1].msg, "strstr_s: dest is unterminated");

  wchar_t wtext[] = L"abcabc";
  wchar_t* wat = nullptr;
  EXPECT_EQ(wcsstr_s(wtext, 7, L"ca", 2, &wat), 0);
  EXPECT_EQ(wat, wtext + 2);
}

TEST_F(SafeLibTest, CharacterSearches) {
  char text[] = "a/b/c";
  char* first = nullptr;
  EXPECT_EQ(strfirstchar_s(text, sizeof text, '/', &first), 0);
  EXPECT_EQ(first, text + 1);
  // Searching for the zero character gives "not found": the terminator ends the search and does
  // not count as a character of the string.
  EXPECT_EQ(strfirstchar_s(text, sizeof text, 0, &first), 409);
  EXPECT_EQ(first, nullptr);

  wchar_t wtext[] = L"a/b/c";
  wchar_t* found = nullptr;
  // Slashes are at indices 1 and 3, and the later one is wanted. The search for 'a' then covers a
  // last match that is also the first character.
  EXPECT_EQ(wcsrchr_s(wtext, 6, L'/', &found), 0);
  EXPECT_EQ(found, wtext + 3);
  EXPECT_EQ(wcsrchr_s(wtext, 6, L'a', &found), 0);
  EXPECT_EQ(found, wtext);
  EXPECT_EQ(wcsrchr_s(wtext, 6, L'x', &found), 409);
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(reports().empty());
}

TEST_F(SafeLibTest, StrprefixMatchesWithinDmax) {
  EXPECT_EQ(strprefix_s("abcdef", 8, "abc"), 0);
  // Both strings use up dmax exactly. The source has ended by then, so the match stands and no
  // terminator is needed in dest within dmax.
  EXPECT_EQ(strprefix_s("abc", 3, "abc"), 0);
  EXPECT_EQ(strprefix_s("abc", SIZE_MAX, "abc"), 0);
  // Two pairs are equal but the source goes on past dmax, so it cannot be decided whether dest has
  // the prefix; that is reported as an unterminated dest.
  EXPECT_EQ(strprefix_s("abcdef", 2, "abc"), 407);
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(SafeLibTest, StrtokSplitsInPlaceAndTracksTheCount) {
  char text[] = "a,b";
  // Counts the terminator too. During the walk, the count plus the offset of ctx from text stays
  // 4, so each continuing call knows how much of the buffer is left.
  rsize_t left = sizeof text;  // 4
  char* ctx = nullptr;
  char* tok = strtok_s(text, &left, ",", &ctx);
  ASSERT_NE(tok, nullptr);
  EXPECT_STREQ(tok, "a");
  // The token and its delimiter are both used up, 4 - 2 = 2, and ctx points just behind the
  // delimiter that was overwritten.
  EXPECT_EQ(left, 2u);
  EXPECT_EQ(ctx, text + 2);
  tok = strtok_s(nullptr, &left, ",", &ctx);
  ASSERT_NE(tok, nullptr);
  EXPECT_STREQ(tok, "b");
  // This token ended at the string's terminator, which is not consumed: one character is used, and
  // ctx stays on the terminator.
  EXPECT_EQ(left, 1u);
  EXPECT_EQ(ctx, text + 3);
  EXPECT_EQ(strtok_s(nullptr, &left, ",", &ctx), nullptr);
  EXPECT_EQ(left, 1u);
  // Asking again at the end gives null again without a report, so loops may make one call too
  // many.
  EXPECT_EQ(strtok_s(nullptr, &left, ",", &ctx), nullptr);
  EXPECT_TRUE(reports().empty());
}

TEST_F(SafeLibTest, StrtokSkipsRunsOfDelimiters) {
  char text[] = ";; one ;two;;";
  rsize_t left = sizeof text;
  char* ctx = nullptr;
  std::vector<std::string> tokens;
  // The text is passed only on the first call; the following ones pass null and go on from ctx and
  // left, which must both be carried over unchanged.
  for (char* t = strtok_s(text, &left, "; ", &ctx); t != nullptr;
       t = strtok_s(nullptr, &left, "; ", &ctx)) {
    tokens.push_back(t);
  }
  // Leading, repeated and trailing delimiters yield no empty tokens.
  EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two"}));

  // An empty delimiter set skips every character.
  char other[] = "abc";
  // Both state variables describe the previous text, so they are set anew before another string is
  // split.
  left = sizeof other;
  ctx = nullptr;
  EXPECT_EQ(strtok_s(other, &left, "", &ctx), nullptr);
  // All of a, b and c are skipped, 4 - 3 = 1, which leaves only the terminator counted.
  EXPECT_EQ(left, 1u);

  // Sixteen delimiters are the most a set may have.
  char list[] = "x|y";
  left = sizeof list;
  // The matching '|' is the sixteenth character, so the largest permitted set has to be searched
  // to its end.
  EXPECT_STREQ(strtok_s(list, &left, "0123456789ABCDE|", &ctx), "x");

  // The delimiter set may change between calls; only the context and the count link this call to
  // the one before.
  EXPECT_STREQ(strtok_s(nullptr, &left, ",", &ctx), "y");
  // A failed call leaves a null context; continuing from it finds nothing.
  ctx = nullptr;
  EXPECT_EQ(strtok_s(nullptr, &left, ",", &ctx), nullptr);
  EXPECT_TRUE(reports().empty());
}

// ---- Memory -------------------------------------------------------------------

TEST_F(SafeLibTest, MemcpyCopiesAndAcceptsTheSameAddress) {
  char buf[16] = "abcdefgh";
  char out[16] = {};
  EXPECT_EQ(memcpy_s(out, sizeof out, buf, 9), 0);
  EXPECT_STREQ(out, "abcdefgh");
  // Identical addresses are accepted, although partly overlapping ranges give 404. The larger
  // blocks below repeat this with 5000 bytes.
  EXPECT_EQ(memcpy_s(buf, sizeof buf, buf, 8), 0);
  EXPECT_STREQ(buf, "abcdefgh");
  std::vector<char> big(5000, 'q');
  EXPECT_EQ(memcpy_s(big.data(), big.size(), big.data(), big.size()), 0);
  EXPECT_EQ(big, std::vector<char>(5000, 'q'));
  std::vector<char> copy(5000);
  EXPECT_EQ(memcpy_s(copy.data(), copy.size(), big.data(), big.size()), 0);
  EXPECT_EQ(copy, big);
  // Adjacent ranges do not overlap.
  EXPECT_EQ(memcpy_s(buf, 4, buf + 4, 4), 0);
  // Source and target touch at index 4 without sharing a byte, so an overlap check that was off by
  // one would refuse this copy.
  EXPECT_STREQ(buf, "efghefgh");
  EXPECT_TRUE(reports().empty());
}

TEST_F(SafeLibTest, MemmoveHandlesOverlapInBothDirections) {
  for (size_t len : {5u, 33u, 1000u, 70000u}) {
    for (ptrdiff_t shift : {-37, -4, -1, 1, 3, 4, 64}) {
      // With src at 100 and shifts from -37 to 64, dst starts between 63 and 164. Even with dmax
      // of len + 20 the end is at most len + 184, inside the len + 200 bytes.
      std::vector<unsigned char> buf(len + 200);
      for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<unsigned char>(i * 7 + 1);
      std::vector<unsigned char> want = buf;
      unsigned char* src = buf.data() + 100;
      unsigned char* dst = src + shift;
      std::memmove(want.data() + 100 + shift, want.data() + 100, len);
      // The stated room is 20 bytes more than the move needs. The comparison of the whole buffer
      // then shows that those extra bytes were not written.
      ASSERT_EQ(memmove_s(dst, len + 20, src, len), 0);
      EXPECT_EQ(buf, want) << "len " << len << " shift " << shift;
    }
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(SafeLibTest, FillsUseTheLowByteAndStopAtTheLimit) {
  unsigned char buf[300];
  std::memset(buf, 0xee, sizeof buf);
  // The value is cut to its low byte, 0x34. Starting at index 1, 290 bytes end at index 290, so 0
  // and 291 are the neighbours to check.
  EXPECT_EQ(cs_memset_s(buf + 1, 290, 0x1234), 0);
  EXPECT_EQ(buf[0], 0xee);
  EXPECT_EQ(buf[1], 0x34);
  EXPECT_EQ(buf[290], 0x34);
  EXPECT_EQ(buf[291], 0xee);
  EXPECT_EQ(memzero_s(buf, 3), 0);
  EXPECT_EQ(buf[2], 0);
  // Three bytes cleared from index 0 end at index 2, so the earlier fill must still be at index 3.
  EXPECT_EQ(buf[3], 0x34);
  // The limit itself is refused and nothing is written.
  EXPECT_EQ(cs_memset_s(buf, 268435456, 0), 403);
  // The buffer has only 300 bytes, so the refusal has to come before the first write.
  EXPECT_EQ(buf[3], 0x34);
  EXPECT_EQ(reports().size(), 1u);
}

// An unterminated dest of exactly dmax characters on the heap: the searches
// stop at its bound (ASan sees a read of dest[dmax]) and call it
// unterminated, with no match.
TEST_F(SafeLibTest, SearchesNeverReadPastAnExactlySizedUnterminatedDest) {
  struct Case {
    const char* name;
    const char* text;  // copied without its terminator
    const char* src;
    const char* message;
  } cases[] = {
      {"strstr_s no match", "abc", "x", "strstr_s: dest is unterminated"},
      {"strstr_s match cut by the bound", "abc", "cd", "strstr_s: dest is unterminated"},
      {"strstr_s partial match", "abab", "abc", "strstr_s: dest is unterminated"},
  };
  for (const Case& c : cases) {
    // strlen leaves the terminator out, so the allocation ends with the last character of the text
    // and dest[n] is already outside it.
    const size_t n = std::strlen(c.text);
    std::unique_ptr<char[]> dest(new char[n]);
    std::memcpy(dest.get(), c.text, n);
    // Starts at a non-null address, so the null check below proves that the call wrote the slot.
    char* sub = dest.get();
    // The cases share one test, so the list is emptied before each call to keep the count per call
    // at one.
    g_reports.clear();
    // slen 8 is larger than every source in the list, so the 407 can only be about dest. For
    // "abab" and "abc", the attempt at index 2 matches a and b and then hits the bound.
    EXPECT_EQ(strstr_s(dest.get(), n, c.src, 8, &sub), 407) << c.name;
    EXPECT_EQ(sub, nullptr) << c.name;
    ASSERT_EQ(reports().size(), 1u) << c.name;
    EXPECT_EQ(reports()[0].msg, c.message) << c.name;

    std::unique_ptr<wchar_t[]> wdest(new wchar_t[n]);
    for (size_t i = 0; i < n; ++i) wdest[i] = static_cast<wchar_t>(c.text[i]);
    std::wstring wsrc(c.src, c.src + std::strlen(c.src));
    wchar_t* wsub = wdest.get();
    g_reports.clear();
    EXPECT_EQ(wcsstr_s(wdest.get(), n, wsrc.c_str(), 8, &wsub), 407) << c.name;
    EXPECT_EQ(wsub, nullptr) << c.name;
    ASSERT_EQ(reports().size(), 1u) << c.name;
    // The wide message differs only in its prefix: dropping "str" from "strstr_s" and putting
    // "wcs" in front gives "wcsstr_s".
    EXPECT_EQ(reports()[0].msg, "wcs" + std::string(c.message).substr(3)) << c.name;
  }
  std::unique_ptr<char[]> dest(new char[3]);
  std::memcpy(dest.get(), "abc", 3);
  char* first = dest.get();
  g_reports.clear();
  // No terminator and no match among three characters: the search has to stop at the bound and
  // report, not read on.
  EXPECT_EQ(strfirstchar_s(dest.get(), 3, 'x', &first), 407);
  EXPECT_EQ(first, nullptr);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].msg, "strfirstchar_s: dest is unterminated");
  // Within the bound a match is still found.
  EXPECT_EQ(strfirstchar_s(dest.get(), 3, 'c', &first), 0);
  EXPECT_EQ(first, dest.get() + 2);
  char* sub = nullptr;
  // The match covers indices 1 and 2, the very end of dest. It must be accepted once the source
  // has ended, without looking at dest[3].
  EXPECT_EQ(strstr_s(dest.get(), 3, "bc", 8, &sub), 0);
  EXPECT_EQ(sub, dest.get() + 1);
}

}  // namespace
