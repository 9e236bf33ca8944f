/*
 * Checks the reader of section-and-key files and the typed getters built on it. Each fixture test
 * writes the same text to the place where the getters look, so they need no path, while the
 * low-level reader is given an open file and the profile functions a path. Names of the file and
 * the home folder are process-wide settings.
 */
#include "rtp/platform/tandor_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rtp/platform/tests/rtp_test_folders.h"

namespace {

// Several lines are there to mislead: a header inside a comment, a key before any section, the
// same key in another section, commented out and repeated. For Trace and Key only the quoted value
// is right.
const char kFile[] =
    "# comment = [not a header]\n"
    "key = outside\n"
    "[ Other ]\n"
    "Key = other\n"
    "  [ tRaCe ]  \n"
    "   # Key = commented\n"
    "Key = \"  quoted value  \"\n"
    "key = second\n"
    "Single = 'it'\n"
    "Mixed = \"half'\n"
    "Empty =\n"
    "Spaces   =   a b c   \n"
    "Semi = v1;\n"
    "Number = 42abc\n"
    "Big = 70000\n"
    "Upper = TRUE\n"
    "Lower = true\n"
    "One = 1\n"
    "Yes = yes\n"
    "[Next]\n"
    "After = seen only in Next\n";

class TandorConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folders.config() + "/conf/tandor.cfg";
    RtpTestFolders::Write(path, kFile);
  }
  // Opens the file anew for each lookup, so a search starts at the top and not where the last one
  // stopped. The size must not exceed the 256 bytes of the buffer.
  std::string Read(const char* section, const char* key, size_t size = 256) {
    FILE* f = std::fopen(path.c_str(), "r");
    char out[256] = "untouched";
    const int found = read_init_file(f, section, key, out, size);
    std::fclose(f);
    return found ? std::string(out) : std::string("<none>");
  }

  RtpTestFolders folders;
  std::string path;
};

TEST_F(TandorConfigTest, ReadInitFile) {
  struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Trace", "KEY", "quoted value"},  // case, first match, quotes, trim
      {"TRACE", "single", "it"},
      {"Trace", "Mixed", "\"half'"},      // quotes must match
      {"Trace", "Empty", ""},
      {"Trace", "Spaces", "a b c"},
      {"Trace", "After", "<none>"},       // after the next header
      {"Next", "after", "seen only in Next"},
      {"Other", "key", "other"},
      {"Trace", "Absent", "<none>"},
      {"Missing", "key", "<none>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.section, c.key), c.expected) << c.section << "/" << c.key;
  }
  // Four bytes hold three characters and the terminator.
  EXPECT_EQ(Read("Trace", "Key", 4), "quo");  // cut to the size given
}

TEST_F(TandorConfigTest, ConfigurationFileLivesInTheUserFolder) {
  EXPECT_EQ(std::string(get_tandor_home_dir()), folders.config() + "/");
  EXPECT_EQ(std::string(get_config_file_name()), path);
  EXPECT_EQ(std::string(get_trace_filter_file_name()), folders.config() + "/conf/tandorexp.filter");
  set_tandor_config_file_name(CCmString("other.cfg"));
  EXPECT_EQ(std::string(get_config_file_name()), folders.config() + "/conf/other.cfg");
  // The name outlives this test, so it is put back; otherwise later getters would look for
  // other.cfg.
  set_tandor_config_file_name(CCmString("tandor.cfg"));
}

TEST_F(TandorConfigTest, TypedGetters) {
  EXPECT_TRUE(get_bool_param("Trace", "Upper", false));
  EXPECT_TRUE(get_bool_param("Trace", "Lower", false));
  // The value is present but is not "true", so the result is false and the default does not count.
  EXPECT_FALSE(get_bool_param("Trace", "One", true));
  EXPECT_FALSE(get_bool_param("Trace", "Yes", true));
  EXPECT_TRUE(get_bool_param("Trace", "Empty", true));   // empty: default
  EXPECT_TRUE(get_bool_param("Trace", "Absent", true));
  // Reading stops at the first character that is not a digit, so "42abc" gives 42.
  EXPECT_EQ(get_int_param("Trace", "Number"), 42);
  EXPECT_EQ(get_int_param("Trace", "Absent"), 0);
  // Only the low 16 bits remain: 70000 becomes 4464. The 32-bit getter below returns it whole.
  EXPECT_EQ(get_uint16_param("Trace", "Big"), 70000 - 65536);
  EXPECT_EQ(get_uint32_param("Trace", "Big"), 70000ul);
  char out[16] = "";
  // The file has "v1;" and this getter drops the semicolon at the end.
  EXPECT_TRUE(get_string_param("Trace", "Semi", out, sizeof out));
  EXPECT_STREQ(out, "v1");
  // An empty value is reported as not found, unlike in read_init_file, which finds it and gives
  // "".
  EXPECT_FALSE(get_string_param("Trace", "Empty", out, sizeof out));
  EXPECT_EQ(get_int_from_profile("Trace", "Number", 7, path.c_str()), 42);
  EXPECT_EQ(get_int_from_profile("Trace", "Absent", 7, path.c_str()), 7);
  EXPECT_EQ(get_int_from_profile("Trace", "Number", 7, "/nonexistent/file"), 7);
  char small[4];
  // The default is cut to the buffer as well, and the result is the number of characters stored,
  // not the seven of "default".
  EXPECT_EQ(get_string_from_profile("Trace", "Absent", "default", small, sizeof small,
                                    path.c_str()),
            3);
  EXPECT_STREQ(small, "def");
  EXPECT_EQ(get_string_from_profile("Trace", "single", "d", small, sizeof small, path.c_str()), 2);
  EXPECT_STREQ(small, "it");
}

TEST(TandorConfigTextTest, TrimAndComments) {
  // An array rather than a literal, so that trimming may write into the text.
  char text[] = " \t value \r\n";
  EXPECT_STREQ(trim_string(text), "value");
  EXPECT_TRUE(is_comment_line("  # x"));
  // Only a '#' that comes first after blanks makes a comment line.
  EXPECT_FALSE(is_comment_line("x # y"));
  set_tandor_home_env("/home/somewhere");
  EXPECT_STREQ(get_tandor_home_env(), "/home/somewhere");
  init_config(std::string(511, 'a').c_str());  // too long: kept as it was
  EXPECT_STREQ(get_tandor_home_env(), "/home/somewhere");
}

}  // namespace
