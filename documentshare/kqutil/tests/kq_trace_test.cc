/*
 * Covers the trace line layout, the file sink, string formatting and the hex dump. Traces go
 * through a small variadic helper into _kq_vtrace_ex and are then read back from a file in a
 * scratch folder. The sinks outlive a single test, so the fixture resets them after each one.
 */
#include <sys/stat.h>

#include <cstdarg>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "documentshare/include/hmf/kq/kq_cstring.h"
#include "documentshare/include/hmf/kq/kq_hexstring.h"
#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/kqutil/kq_trace_line.h"
#include "documentshare/kqutil/tests/test_folder.h"

namespace {

using kqutil_test::TestFolder;

// The wide flag applies to both pointers: module and format must be wchar_t strings when it is 1
// and char strings when it is 0, as nothing in their void type tells them apart.
void Trace(int wide, const void* module, const void* format, ...) {
  va_list args;
  va_start(args, format);
  _kq_vtrace_ex(ETracePriority(2), module, format, args, wide);
  va_end(args);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class KqTraceTest : public ::testing::Test {
 protected:
  void TearDown() override { kq_trace_reset_for_testing(); }
};

TEST_F(KqTraceTest, LineFormat) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so month 2 is March.
  t.tm_year = 2017 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 9;
  t.tm_hour = 8;
  t.tm_min = 5;
  t.tm_sec = 3;
  // Only the remainder by 1000 of the second argument is printed, padded to three digits: 1000042
  // gives "042" and 7 gives "007". A null module or text prints as nothing.
  EXPECT_EQ(kqutil::FormatTraceLine(t, 1000042, "Mod", "hello"),
            "2017-03-09 08:05:03.042 Mod[0] hello");
  EXPECT_EQ(kqutil::FormatTraceLine(t, 7, nullptr, nullptr), "2017-03-09 08:05:03.007 [0] ");
}

TEST_F(KqTraceTest, FileSinkAppendsLines) {
  TestFolder folder;
  const std::string path = folder.path() + "/trace.log";
  EXPECT_EQ(kq_trace_remove_normal(), &_kq_vtrace_normal);  // keep the test output clean
  EXPECT_NE(kq_trace_set_file(path.c_str()), nullptr);

  Trace(0, "Narrow", "value %d", 7);
  // The wide line lands in the same file as UTF-8, where the accented letter becomes the two bytes
  // C3 A9.
  Trace(1, L"Wide", L"caf\u00e9 %ls", L"ok");
  const std::string text = ReadAll(path);
  const size_t first = text.find('\n');
  ASSERT_NE(first, std::string::npos);
  const std::string line1 = text.substr(0, first);
  const std::string line2 = text.substr(first + 1);
  // "YYYY-MM-DD hh:mm:ss.ccc " then module, "[0] " and the message.
  ASSERT_GT(line1.size(), 24u);
  // The time is the real clock's, so only the separators are checked, not the digits.
  EXPECT_EQ(line1[4], '-');
  EXPECT_EQ(line1[10], ' ');
  EXPECT_EQ(line1[19], '.');
  EXPECT_NE(line1.find(" Narrow[0] value 7"), std::string::npos) << line1;
  EXPECT_NE(line2.find(" Wide[0] caf\xC3\xA9 ok\n"), std::string::npos) << line2;

  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The log may be read and written by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Without a file the sink is quiet.
  kq_trace_reset_for_testing();
  // The reset brings the normal sink back as well, so it has to be removed a second time.
  kq_trace_remove_normal();
  Trace(0, "Narrow", "dropped");
  EXPECT_EQ(ReadAll(path), text);
}

TEST_F(KqTraceTest, FormatGrowsPastTheFirstRoom) {
  // Both lengths are meant to exceed the first buffer, so Format has to retry with a larger one
  // and lose nothing.
  const std::string big(2000, 'x');
  KQ::CStringT<char> s;
  s.Format("<%s>", big.c_str());
  EXPECT_EQ(std::string(s.c_str()), "<" + big + ">");

  const std::wstring wbig(1500, L'y');
  KQ::CStringT<wchar_t> w;
  w.Format(L"%ls!", wbig.c_str());
  EXPECT_EQ(std::wstring(w.c_str()), wbig + L"!");

  KQ::CStringT<char> empty;
  EXPECT_TRUE(empty.IsEmpty());
  // An empty string converts to a null pointer, not to a pointer to "".
  EXPECT_EQ(static_cast<const char*>(empty), nullptr);
  empty += nullptr;
  empty += "";
  EXPECT_TRUE(empty.IsEmpty());
  const KQ::CStringT<char> joined = empty + "ab";
  EXPECT_STREQ(joined.c_str(), "ab");
  EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(KqTraceTest, HexDumpOfTwentyBytes) {
  unsigned char bytes[20];
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<unsigned char>('A' + i);
  // A zero and a newline must show as spaces in the text column; a raw newline there would break
  // the row.
  bytes[1] = 0;
  bytes[2] = '\n';
  KQ::CHexString hex;
  const char* text = hex.Create(bytes, bytes + 20);
  ASSERT_NE(text, nullptr);
  const std::string dump(text);
  const size_t nl = dump.find('\n');
  ASSERT_NE(nl, std::string::npos);
  const std::string row1 = dump.substr(0, nl);
  const std::string row2 = dump.substr(nl + 1);
  EXPECT_EQ(row1.substr(8, 3), " : ");
  EXPECT_EQ(row1.substr(11),
            "41 00 0a 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50    "
            "A  DEFGHIJKLMNOP");
  // Four bytes take 12 columns and the twelve missing ones 36 spaces, so the text column lines up
  // with the first row.
  EXPECT_EQ(row2.substr(11), std::string("51 52 53 54 ") + std::string(36, ' ') + "   QRST\n");
  // 11 for the address and separator, 16 * 3 for the bytes, 3 spaces and 16 characters make 78.
  EXPECT_EQ(row1.size(), 78u);
  // The second row's address is 16 past the first.
  const unsigned long a1 = std::stoul(row1.substr(0, 8), nullptr, 16);
  const unsigned long a2 = std::stoul(row2.substr(0, 8), nullptr, 16);
  // The rows show eight hex digits of the address, so the mask keeps the difference right if the
  // low 32 bits wrap between them.
  EXPECT_EQ((a2 - a1) & 0xFFFFFFFFu, 16u);
}

}  // namespace
