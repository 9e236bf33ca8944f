/*
 * Pins the helpers for XML text, URL encoding, profile files, paths and the x64 coder, mostly
 * through tables of inputs and exact results. The stress is on the edges: how a capacity is
 * counted, what a missing or null input gives back, and what is left in the output buffer. The
 * fixture points the application folder at a temporary one, where the profile and the text trace
 * mtrace.txt are written and read back. The helpers count their sizes differently, some with the
 * NUL and some without, and the tables fix this for each of them.
 */
#include "recdecode/arm/qvxarm/mcsutil.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "recdecode/arm/qvxarm/TextTrace.h"
#include "recdecode/arm/qvxarm/tests/trace_test_support.h"

namespace {

using trace_test::ReadText;

// Writes the bytes as given, with no newline added, so the profile tests control how a file ends.
void WriteText(const std::string& path, const std::string& text) {
  trace_test::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

class McsUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_text_trace_for_testing();
    // This folder is also where mtrace.txt appears and what get_module_path answers.
    platform::paths::SetApplicationFolderForTesting(dir_.path());
  }
  void TearDown() override {
    reset_text_trace_for_testing();
    platform::paths::SetApplicationFolderForTesting("");
  }
  std::string Profile() const { return dir_ / "p.ini"; }

  trace_test::StillClocks clocks_;
  trace_test::TempDir dir_;
};

// The answer points to out when the element was found and to the default otherwise, but out is
// filled in both cases. The limit is applied after trimming.
TEST_F(McsUtilTest, XmlElementIsTheTrimmedTextBetweenItsMarks) {
  struct Case {
    const char* doc;
    const char* tag;
    int max;
    const char* def;
    const char* value;  // what the answer holds
    bool is_out;        // the answer is out, not def
    const char* out;    // what out holds
  };
  // A found value may have max characters, so out needs max + 1 bytes: "abc" passes with 3. The
  // copied default has its NUL counted in max, so "defgh" with 3 leaves "de" in out, while the
  // returned default is whole.
  const Case cases[] = {
      {"<a> 12 </a>", "a", 63, "d", "12", true, "12"},
      {"<a> 12 </a>", "b", 63, "d", "d", false, "d"},
      {"<a>\t\r\nx y\t</a>", "a", 63, "d", "x y", true, "x y"},
      {"<a>abc</a>", "a", 3, "d", "abc", true, "abc"},  // exactly max characters
      {"<a>abcd</a>", "a", 3, "d", "d", false, "d"},    // one longer
      {"<a>   ", "a", 3, "d", "d", false, "d"},         // only blanks to the end
      {"<a>abc", "a", 8, "d", "d", false, "d"},         // never closed
      {"<a></a>", "a", 8, "d", "", true, ""},           // an empty element
      {"<b>1</b><a>2</a><a>3</a>", "a", 8, "d", "2", true, "2"},
      {"x", "a", 3, "defgh", "defgh", false, "de"},  // the copy of the default is cut
  };
  for (const Case& c : cases) {
    char out[80];
    // Filled with a letter so that a missing NUL or an unwritten buffer cannot pass for an empty
    // string.
    std::memset(out, 'q', sizeof out);
    const char* got = xml_get_string(c.doc, c.tag, c.max, out, c.def);
    EXPECT_STREQ(got, c.value) << c.doc;
    // Compares pointers, not text: callers can tell a found value from the default by this.
    EXPECT_EQ(got == out, c.is_out) << c.doc;
    EXPECT_STREQ(out, c.out) << c.doc;
  }
}

TEST_F(McsUtilTest, XmlNumbersFallBackToTheirDefault) {
  // Above the largest signed 32-bit value, so it must be parsed as unsigned.
  EXPECT_EQ(xml_get_uint32("<n>4000000000</n>", "n", 1), 4000000000u);
  EXPECT_EQ(xml_get_uint32("<n>zz</n>", "n", 9), 9u);
  EXPECT_EQ(xml_get_int32("<n>-5</n>", "n", 9), -5);
  EXPECT_EQ(xml_get_int32("<m>-5</m>", "n", -9), -9);
  // The narrow getters keep the low 16 bits: 70000 - 65536 = 4464. A number out of range does not
  // lead to the default; text that is no number does.
  EXPECT_EQ(xml_get_int16("<n>70000</n>", "n", 0), static_cast<int16_t>(70000 & 0xFFFF));
  EXPECT_EQ(xml_get_uint16("<n>x</n>", "n", 65535), 65535);
  EXPECT_EQ(xml_get_uint16("<n>65536</n>", "n", 7), 0);
}

TEST_F(McsUtilTest, NullArgumentsAreReportedOnTheTextTraceAndAnsweredWithTheDefault) {
  char out[8] = "x";
  EXPECT_STREQ(xml_get_string(nullptr, "a", 4, out, "def"), "def");
  // Differs from an element that is not found, where the default is copied into out.
  EXPECT_STREQ(out, "x");  // untouched
  // With a null source the buffer becomes an empty string and is still returned, so the result can
  // be used as text.
  EXPECT_EQ(url_string_encode(nullptr, out, 8), out);
  EXPECT_STREQ(out, "");
  const std::string trace = ReadText(dir_ / "mtrace.txt");
  const std::string report = "  Assert --  at file src/common/arm/qvxarm/../mcsutil, line ";
  size_t first = trace.find(report);
  ASSERT_NE(first, std::string::npos) << trace;
  // Two null calls were made above, so a second report must follow the first.
  EXPECT_NE(trace.find(report, first + 1), std::string::npos) << trace;
  EXPECT_NE(trace.find("\n\n"), std::string::npos);  // the report ends in a newline of its own
  // At level 0 the report is not even made.
  gnTraceLevel = 0;
  ::unlink((dir_ / "mtrace.txt").c_str());
  xml_get_string("d", nullptr, 4, out, "def");
  EXPECT_FALSE(trace_test::Exists(dir_ / "mtrace.txt"));
}

TEST_F(McsUtilTest, UrlEncodingKeepsLettersAndDigitsAndStopsBeforeTheCapacity) {
  struct Case {
    const char* src;
    int capacity;
    const char* out;
  };
  // Another character is encoded while fewer than capacity - 3 are out, which leaves room for a
  // full %xx and the NUL. With "///" and 7, the second slash starts at 3 < 4 and ends at 6, and
  // the NUL fills the buffer; with "abc" and 4, one letter ends it.
  const Case cases[] = {
      {"a b/c\td", 64, "a+b%2fc%09d"},
      {"Zz09-_.~\xE9", 64, "Zz09%2d%5f%2e%7e%e9"},
      {"abc", 4, "a"},    // stops once capacity - 3 characters are out
      {"//", 6, "%2f"},
      {"///", 7, "%2f%2f"},
      {"abc", 3, ""},
      {"", 64, ""},
  };
  for (const Case& c : cases) {
    char out[64];
    std::memset(out, 'q', sizeof out);
    EXPECT_STREQ(url_string_encode(c.src, out, c.capacity), c.out) << c.src << " " << c.capacity;
  }
}

TEST_F(McsUtilTest, ProfileLookupsIgnoreCaseDropQuotesAndStayInTheirSection) {
  // Mixes the forms a reader must cope with: a header inside a comment, a key before any section,
  // blanks around names, both kinds of quotes and the same key in two sections.
  WriteText(Profile(),
            "# [S] in a comment\n"
            "top=1\n"
            "  [ s ]  \n"
            "  #x=commented\n"
            "x = \" v \"  \n"
            "num = 42\n"
            "y='it'\n"
            "[T]\n"
            "x=other\n"
            "z=7\n");
  struct Case {
    const char* section;
    const char* key;
    int max;
    const char* value;  // null: not found
  };
  // Here max includes the NUL, so "other" with 3 gives "ot". The value " v " loses its quotes and
  // then the blanks inside them.
  const Case cases[] = {
      {"S", "X", 64, "v"}, {"s", "y", 64, "it"}, {"T", "x", 64, "other"},
      {"S", "z", 64, nullptr},  // the next header ends the search
      {"S", "top", 64, nullptr}, {"T", "x", 3, "ot"}, {"U", "x", 64, nullptr},
  };
  for (const Case& c : cases) {
    // Opened anew for each row, so the search starts at the top of the file.
    FILE* file = std::fopen(Profile().c_str(), "r");
    ASSERT_NE(file, nullptr);
    char out[64] = "untouched";
    const bool found = read_init_file(file, c.section, c.key, out, c.max);
    std::fclose(file);
    EXPECT_EQ(found, c.value != nullptr) << c.section << "/" << c.key;
    if (c.value != nullptr) {
      EXPECT_STREQ(out, c.value) << c.section << "/" << c.key;
    }
  }
  EXPECT_EQ(get_int_from_profile("S", "num", 5, Profile().c_str()), 42);
  EXPECT_EQ(get_int_from_profile("S", "x", 5, Profile().c_str()), 5);  // "v" is no number
  EXPECT_EQ(get_int_from_profile("S", "num", 5, (dir_ / "none").c_str()), 5);
  char out[8];
  // The answer is the length of the text in out, without the NUL.
  EXPECT_EQ(get_string_from_profile("T", "x", "d", out, sizeof out, Profile().c_str()), 5);
  EXPECT_STREQ(out, "other");
  // The default is cut to the capacity as well: 4 bytes hold "def", and 3 is returned.
  EXPECT_EQ(get_string_from_profile("T", "q", "default", out, 4, Profile().c_str()), 3);
  EXPECT_STREQ(out, "def");
}

TEST_F(McsUtilTest, WritingAProfileReplacesInsertsOrAppendsAndAnswersOneForEach) {
  struct Case {
    const char* what;
    const char* before;  // null: no file
    const char* section;
    const char* after;
  };
  // A replaced line is written anew as k=v, without its old blanks and with the caller's spelling
  // of the key. A key missing from a section goes before the next header; at the end of the file a
  // blank line comes first. An existing empty file gets that blank line too, a new file does not.
  const Case cases[] = {
      {"new file", nullptr, "S", "[S]\nk=v\n"},
      {"shorter entry", "[S]\nk=long\nm=1\n", "S", "[S]\nk=v\nm=1\n"},
      {"longer entry", "[S]\nk=\nm=1\n", "S", "[S]\nk=v\nm=1\n"},
      {"case of names", "[s]\n K = old \n", "S", "[s]\nk=v\n"},
      {"end of the section", "[S]\na=1\n[T]\nk=2\n", "S", "[S]\na=1\nk=v\n[T]\nk=2\n"},
      {"other section's key", "[T]\nk=2\n[S]\na=1\n", "S", "[T]\nk=2\n[S]\na=1\n\nk=v\n"},
      {"missing section", "[T]\nx=1\n", "S", "[T]\nx=1\n\n[S]\nk=v\n"},
      {"commented header", "#[S]\nk=1\n", "S", "#[S]\nk=1\n\n[S]\nk=v\n"},
      {"empty file", "", "S", "\n[S]\nk=v\n"},
  };
  for (const Case& c : cases) {
    ::unlink(Profile().c_str());
    if (c.before != nullptr) WriteText(Profile(), c.before);
    EXPECT_EQ(write_init_file(Profile().c_str(), c.section, "k", "v"), 1) << c.what;
    EXPECT_EQ(ReadText(Profile()), c.after) << c.what;
  }
  struct stat st {};
  ::unlink(Profile().c_str());
  EXPECT_EQ(set_string_to_profile("S", "k", "v", Profile().c_str()), 1);
  ASSERT_EQ(stat(Profile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Missing folders are not created; the answer is 0.
  EXPECT_EQ(write_init_file((dir_ / "no/such/folder/p.ini").c_str(), "S", "k", "v"), 0);
  EXPECT_EQ(write_init_file(nullptr, "S", "k", "v"), 0);
}

TEST_F(McsUtilTest, SavingAProfileReplacesItWholeAndNeverWritesThroughALink) {
  const std::string target = dir_ / "target.ini";
  WriteText(target, "[S]\nk=old\n");
  ASSERT_EQ(symlink(target.c_str(), Profile().c_str()), 0);
  // The link itself gives way to a new regular file, and the file it pointed to keeps its old
  // text.
  EXPECT_EQ(write_init_file(Profile().c_str(), "S", "k", "new"), 1);
  EXPECT_EQ(ReadText(target), "[S]\nk=old\n");
  EXPECT_EQ(ReadText(Profile()), "[S]\nk=new\n");
  struct stat st {};
  // lstat looks at the name itself; stat would follow a link and report a regular file either way.
  ASSERT_EQ(lstat(Profile().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // No temporary is left beside it.
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    (void)e;
    ++entries;
  }
  // The old target and the new profile, nothing else.
  EXPECT_EQ(entries, 2u);
}

TEST_F(McsUtilTest, PathsRegistryAndAddress) {
  struct Case {
    const char* path;
    const char* name;
  };
  // A backslash takes precedence over a slash wherever it stands: "a\b/c" gives "b/c". The slash
  // counts when there is no backslash, and null gives an empty name.
  const Case cases[] = {{"a/b\\c", "c"}, {"a\\b/c", "b/c"}, {"/x/y.log", "y.log"}, {"plain", "plain"},
                        {"dir/", ""},    {nullptr, ""}};
  for (const Case& c : cases) EXPECT_STREQ(get_file_name(c.path), c.name) << (c.path ? c.path : "null");
  std::string folder;
  get_module_path("ignored", folder);
  EXPECT_EQ(folder, dir_.path());
  // The registry calls answer the default they are given.
  EXPECT_STREQ(reg_get_string("k", "n", "def"), "def");
  EXPECT_EQ(reg_get_int("k", 12), 12);
  EXPECT_FALSE(is_file_exist((dir_ / "none").c_str()));
  // A folder counts as existing too.
  EXPECT_TRUE(is_file_exist(dir_.path().c_str()));
  const std::string ip = get_local_ip();
  in_addr parsed{};
  EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &parsed), 1) << ip;
  EXPECT_NE(ip, "127.0.0.1");
}

TEST_F(McsUtilTest, X64CoderPadsAndHonoursItsCapacity) {
  // Fills the table for decoding, so it comes before the first x64_decode.
  x64_init_decode_table();
  struct Case {
    const char* bytes;
    const char* text;
  };
  const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                        {"\xFF\xFE\xFD", "//79"}, {"\x00\x01", "AAE="}};
  for (const Case& c : cases) {
    // strlen would stop at the leading zero byte of the last row, so its length is set by hand.
    // The row is told from the empty one by its text, which starts with 'A'.
    const size_t n = c.bytes[0] == 0 && c.text[0] == 'A' ? 2 : std::strlen(c.bytes);
    const auto* in = reinterpret_cast<const uint8_t*>(c.bytes);
    char out[32];
    const int size = x64_calc_encode_buf_size(static_cast<int>(n));
    // Checked before encoding, since size is passed on as the capacity of out.
    ASSERT_LE(size, static_cast<int>(sizeof out));
    const int written = x64_encode(in, static_cast<int>(n), out, size);
    EXPECT_EQ(std::string(out, static_cast<size_t>(written)), c.text);
    uint8_t back[32];
    const int len = static_cast<int>(std::strlen(c.text));
    const int got = x64_decode(c.text, len, back, x64_calc_decode_buf_size(len));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), static_cast<size_t>(got)), std::string(c.bytes, n));
    if (n > 0) {
      // One byte too few gives 0 rather than a shortened result, in both directions.
      EXPECT_EQ(x64_encode(in, static_cast<int>(n), out, written - 1), 0) << c.text;
      EXPECT_EQ(x64_decode(c.text, len, back, got - 1), 0) << c.text;
    }
  }
  uint8_t one[1];
  EXPECT_EQ(x64_decode("Zg==xy", 6, one, 1), 1);  // one group; the rest is no group
  EXPECT_EQ(one[0], 'f');
  // Four bytes need two groups of three, hence 8 characters. Nine characters hold two whole groups
  // of four, hence 6 bytes; the ninth is not counted.
  EXPECT_EQ(x64_calc_encode_buf_size(4), 8);
  EXPECT_EQ(x64_calc_decode_buf_size(9), 6);
}

}  // namespace
