/*
 * Tests the free helper functions: byte order, trimming, bounded conversion and formatting,
 * temporary files, the tick count and folder lookup. The functions that fill a caller's buffer are
 * tried with exact, short and zero sizes, because their return values tell these cases apart.
 * Tests that touch the file system work in their own TestFolder. The clock and the application
 * folder are process-wide settings, so the tests that replace them put them back before they end.
 */
#include "documentshare/include/hmf/kq/kq_util.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "documentshare/kqutil/tests/test_folder.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"

namespace {

using kqutil_test::TestFolder;

template <class T>
std::string BytesOf(const T& v) {
  std::string s(sizeof(T), '\0');
  std::memcpy(s.data(), &v, sizeof(T));
  return s;
}

TEST(KqUtilTest, ByteOrders) {
  // The stored bytes expected below hold only on a machine that keeps the low byte first, so the
  // test stops here on others.
  ASSERT_TRUE(ZU::_kq_isloworder());
  ASSERT_FALSE(ZU::_kq_ishiorder());

  uint32_t v = 0x01020304;  // stored 04 03 02 01 here
  // The "net" form is low byte first, which changes nothing on this machine. The "hnet" form is
  // high byte first and swaps: 04 03 02 01 becomes 01 02 03 04.
  kq_u322net(&v);
  EXPECT_EQ(v, 0x01020304u);
  kq_u322hnet(&v);
  EXPECT_EQ(BytesOf(v), std::string("\x01\x02\x03\x04", 4));
  kq_hnet2u32(&v);
  EXPECT_EQ(v, 0x01020304u);

  uint64_t w = 0x0102030405060708ull;
  kq_u642hnet(&w);
  EXPECT_EQ(BytesOf(w), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  kq_hnet2u64(&w);
  EXPECT_EQ(w, 0x0102030405060708ull);
  kq_u642net(&w);
  EXPECT_EQ(BytesOf(w), std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
  kq_net2u64(&w);
  EXPECT_EQ(w, 0x0102030405060708ull);

  uint16_t h = 0x1234;
  kq_u162hnet(&h);
  EXPECT_EQ(BytesOf(h), std::string("\x12\x34", 2));
  kq_hnet2u16(&h);
  // The value is back to 0x1234 here, so the low-first form is stored as 34 12.
  kq_u162net(&h);
  EXPECT_EQ(BytesOf(h), std::string("\x34\x12", 2));
  kq_net2u16(&h);
  EXPECT_EQ(h, 0x1234);
}

TEST(KqUtilTest, Trim) {
  struct Case {
    const char* in;
    const char* left;
    const char* right;
    const char* both;
  };
  const Case cases[] = {
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"\tx ", "\tx ", "\tx", "\tx"},  // only the space character is trimmed
  };
  for (const Case& c : cases) {
    char a[16];
    // Trimming works in place, so each function gets a fresh copy of the input.
    std::strcpy(a, c.in);
    kqa_strltrim(a);
    EXPECT_STREQ(a, c.left) << c.in;
    std::strcpy(a, c.in);
    kqa_strrtrim(a);
    EXPECT_STREQ(a, c.right) << c.in;
    std::strcpy(a, c.in);
    kqa_strtrim(a);
    EXPECT_STREQ(a, c.both) << c.in;
  }
  wchar_t w[16] = L"  a b  ";
  kqw_strtrim(w);
  EXPECT_STREQ(w, L"a b");
  // With nothing but spaces, the scan from the right must stop at the start of the buffer.
  wchar_t spaces[] = L"   ";
  kqw_strrtrim(spaces);
  EXPECT_STREQ(spaces, L"");
  wchar_t left[] = L"  x";
  kqw_strltrim(left);
  EXPECT_STREQ(left, L"x");
}

TEST(KqUtilTest, StrLen) {
  EXPECT_EQ(kq_str_len("abcdef", 4), 4u);
  // SIZE_MAX stands for no limit, leaving the terminator to end the count. With a limit of 4 the
  // count stops there, and null counts as 0.
  EXPECT_EQ(kq_str_len("abc", SIZE_MAX), 3u);
  EXPECT_EQ(kq_str_len(L"abc", SIZE_MAX), 3u);
  EXPECT_EQ(kq_str_len(static_cast<const char*>(nullptr), 5), 0u);
}

TEST(KqUtilTest, ConversionsStayInsideTheDestination) {
  // U+1F600: four UTF-8 bytes, one wide character.
  char out[8];
  std::memset(out, 'z', sizeof(out));
  // The result counts the terminator: four bytes and the zero make 5.
  EXPECT_EQ(kqw_str2a(out, 5, L"\U0001F600"), 5);
  EXPECT_STREQ(out, "\xF0\x9F\x98\x80");
  std::memset(out, 'z', sizeof(out));
  EXPECT_EQ(kqw_str2a(out, 4, L"\U0001F600"), 1);  // one byte short: empty
  EXPECT_EQ(out[0], 0);
  // The call was told of four bytes, so the fifth must keep its filler.
  EXPECT_EQ(out[4], 'z');
  std::memset(out, 'z', sizeof(out));
  EXPECT_EQ(kqw_str2a(out, 0, L"a"), 0);  // refused: nothing written
  EXPECT_EQ(out[0], 'z');

  wchar_t w[4] = {L'q', L'q', L'q', L'q'};
  // One wide character and the terminator give 2, which relies on a wchar_t wide enough for the
  // whole code point.
  EXPECT_EQ(kqa_str2w(w, 2, "\xF0\x9F\x98\x80"), 2);
  EXPECT_EQ(w[0], L'\U0001F600');
  EXPECT_EQ(w[1], 0);
  // "abc" needs four places. With three the result is an empty string and the count 1, not a
  // shortened "ab".
  EXPECT_EQ(kqa_str2w(w, 3, "abc"), 1);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(kqa_str2w(w, 4, "abc"), 4);
  EXPECT_STREQ(w, L"abc");
  w[0] = L'q';
  EXPECT_EQ(kqa_str2w(w, 0, "abc"), 0);
  EXPECT_EQ(w[0], L'q');
}

TEST(KqUtilTest, SprintfIsBounded) {
  char buf[6];
  // Returns the full length of "42-abcdef", 9, although only five characters and the terminator
  // fit. A result not below the buffer size therefore means the text was cut.
  EXPECT_EQ(func_stdio<void>::kq_sprintf(buf, sizeof(buf), "%d-%s", 42, "abcdef"), 9);
  EXPECT_STREQ(buf, "42-ab");
  wchar_t wbuf[4];
  // The wide form reports a cut with a negative number instead of the needed length, but still
  // terminates the buffer.
  EXPECT_LT(func_stdio<void>::kq_sprintf(wbuf, 4, L"%d", 12345), 0);
  EXPECT_EQ(wbuf[3], 0);
  EXPECT_EQ(func_stdio<void>::kq_sprintf(wbuf, 4, L"%d", 123), 3);
  EXPECT_STREQ(wbuf, L"123");
  // The template argument alone picks which of the two literals comes back.
  EXPECT_STREQ(kq_sw_str<char>("x", L"y"), "x");
  EXPECT_STREQ(kq_sw_str<wchar_t>("x", L"y"), L"y");
}

TEST(KqUtilTest, MakeTempCreatesAPrivateNewFile) {
  TestFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string tmpl = folder.path() + "/tmp%d.dat";
  char first[256];
  char second[256];
  ASSERT_EQ(kqa_maketemp(first, sizeof(first), tmpl.c_str()), 1);
  // The first call has already created its file, so the same template must now yield another name.
  ASSERT_EQ(kqa_maketemp(second, sizeof(second), tmpl.c_str()), 1);
  EXPECT_STRNE(first, second);
  struct stat st {};
  ASSERT_EQ(stat(first, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);

  // Widening character by character is right only while the path is plain ASCII.
  const std::wstring wtmpl(tmpl.begin(), tmpl.end());
  wchar_t wname[256];
  ASSERT_EQ(kqw_maketemp(wname, 256, wtmpl.c_str()), 1);
  const std::wstring wide(wname);
  ASSERT_EQ(stat(std::string(wide.begin(), wide.end()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(KqUtilTest, MakeTempGivesUpOnATakenName) {
  TestFolder folder;
  // No conversion: the one name is taken after the first call, and the
  // second must neither loop for ever nor reuse it.
  const std::string fixed = folder.path() + "/fixed.dat";
  char name[256];
  ASSERT_EQ(kqa_maketemp(name, sizeof(name), fixed.c_str()), 1);
  // A failed call also empties the name, so the caller is not left holding the path of a file it
  // did not create.
  EXPECT_EQ(kqa_maketemp(name, sizeof(name), fixed.c_str()), 0);
  EXPECT_EQ(name[0], 0);
  // A name cut by the buffer is not created.
  const std::string longer = folder.path() + "/a-rather-long-name-%d.dat";
  char small[12];
  EXPECT_EQ(kqa_maketemp(small, sizeof(small), longer.c_str()), 0);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(kqa_maketemp(small, 0, longer.c_str()), 0);
}

TEST(KqUtilTest, TickCountFollowsTheMonotonicClock) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Goes through microseconds to whole milliseconds and then keeps the low 32 bits, like the tick
  // count it is compared with.
  const uint32_t before = static_cast<uint32_t>((uint64_t(ts.tv_sec) * 1000000u + ts.tv_nsec / 1000) / 1000);
  const uint32_t tick = GetTickCount();
  // The unsigned difference stays right even if the 32-bit count wraps between the two readings.
  EXPECT_LT(tick - before, 1000u);
}

TEST(KqUtilTest, TickCountReadsTheMainLoopClock) {
  platform::ManualClock clock;
  clock.Set(std::chrono::milliseconds(10000));
  platform::RunLoop::Main().SetClock(&clock);
  EXPECT_EQ(GetTickCount(), 10000u);
  clock.Advance(std::chrono::milliseconds(3000));
  EXPECT_EQ(GetTickCount(), 13000u);
  // Low 32 bits of the milliseconds.
  clock.Set(std::chrono::milliseconds((1ll << 32) + 5));
  EXPECT_EQ(GetTickCount(), 5u);
  // The run loop holds a pointer to the local clock, so it must be detached before the clock goes
  // out of scope. The checks above are EXPECT and not ASSERT, so a failure still reaches this
  // line.
  platform::RunLoop::Main().SetClock(nullptr);
}

TEST(KqUtilTest, Stricmp) {
  EXPECT_EQ(stricmp("HeLLo", "hello"), 0);
  EXPECT_LT(stricmp("abc", "abd"), 0);
  // Without case folding 'b' would also sort after 'A', so this checks the sign only. The null
  // case below counts as equal.
  EXPECT_GT(stricmp("b", "A"), 0);
  EXPECT_EQ(stricmp(nullptr, "a"), 0);
}

TEST(KqUtilTest, Folders) {
  TestFolder folder;
  ASSERT_EQ(setenv("XDG_DATA_HOME", folder.path().c_str(), 1), 0);
  const std::string expected = folder.path() + "/" + platform::paths::ApplicationName();
  char path[256];
  // The returned length leaves out the terminator.
  EXPECT_EQ(GetApplicationSupportDirectory(path, sizeof(path)), static_cast<int>(expected.size()));
  EXPECT_EQ(path, expected);
  char small[4];
  // A path that does not fit gives 0 and an empty string, never a shortened path.
  EXPECT_EQ(GetApplicationSupportDirectory(small, sizeof(small)), 0);
  EXPECT_EQ(small[0], 0);

  platform::paths::SetApplicationFolderForTesting(folder.path());
  EXPECT_EQ(GetCurrentModuleParentPath(path, sizeof(path)), static_cast<int>(folder.path().size()));
  EXPECT_EQ(path, folder.path());
  platform::paths::SetApplicationFolderForTesting("");
  EXPECT_GT(GetCurrentApplicationPackageFolder(path, sizeof(path)), 0);
  EXPECT_EQ(std::string(path), platform::paths::ExecutablePath());
  EXPECT_EQ(GetCurrentApplicationPackageFolder(nullptr, 10), 0);
}

TEST(KqUtilTest, MakeDirectory) {
  TestFolder folder;
  const std::string nested = folder.path() + "/a/b/c";
  // None of the parents below the test folder exist yet, so each level has to be created in turn.
  MakeDirectory(nested.c_str());
  struct stat st {};
  ASSERT_EQ(stat(nested.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  // Short components, so that only the length of the whole path counts.
  auto path_of = [&](size_t length) {
    // Adds nine-character components until at most 12 characters are missing, then fills up with a
    // slash and 3 to 11 letters 'e'. For 511 the loop ends between 499 and 507, provided the
    // folder's own path is shorter than that.
    std::string p = folder.path() + "/long";
    while (p.size() < length - 12) p += "/dddddddd";
    return p + "/" + std::string(length - p.size() - 1, 'e');
  };
  const std::string fits = path_of(511);
  const std::string too_long = path_of(512);
  ASSERT_EQ(fits.size(), 511u);
  ASSERT_EQ(too_long.size(), 512u);
  // 511 characters and a terminator take 512 places and are accepted; one character more and the
  // final folder must not appear.
  MakeDirectory(too_long.c_str());
  EXPECT_NE(stat(too_long.c_str(), &st), 0);
  MakeDirectory(fits.c_str());
  EXPECT_EQ(stat(fits.c_str(), &st), 0);
  // Nothing to compare here: the call only has to return.
  MakeDirectory(nullptr);
}

}  // namespace
