/*
 * Writes trace lines into a temporary application folder and compares the whole file, which works
 * because the clocks stand still. The trace level, type, line counter and file handle are globals
 * shared by the calls, so the fixture resets them before and after each test. OutputDebugString is
 * the common way out: TRACEBUF formats a dump whose lines end up in the same stamped form.
 */
#include "recdecode/arm/qvxarm/TextTrace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/base/paths.h"
#include "recdecode/arm/qvxarm/tests/trace_test_support.h"

namespace {

using trace_test::ReadText;

class TextTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_text_trace_for_testing();
    platform::paths::SetApplicationFolderForTesting(dir_.path());
  }
  void TearDown() override {
    reset_text_trace_for_testing();
    platform::paths::SetApplicationFolderForTesting("");
  }
  std::string Trace() const { return dir_ / "mtrace.txt"; }
  // Builds the expected line. The numbers have no leading zeros, so five past nine and three
  // seconds would read "9:5:3".
  static std::string Stamped(const std::string& text) {
    const std::tm local = trace_local_time(trace_test::g_wall);
    return std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) + ":" +
           std::to_string(local.tm_sec) + "  " + text + "\n";
  }

  trace_test::StillClocks clocks_;
  trace_test::TempDir dir_;
};

TEST_F(TextTraceTest, AtTheStartLevelOnlyLevelsZeroAndOneAreWrittenAndNothingElseMakesAFile) {
  // A line is written when its level is below the current one: at 2, levels 0 and 1 pass and 2
  // itself doesn't.
  EXPECT_EQ(GetTraceLevel(), 2);
  OutputDebugString(2, "two");
  OutputDebugString(5, "five");
  OutputDebugString(0, nullptr);
  EXPECT_FALSE(trace_test::Exists(Trace()));
  OutputDebugString(0, "zero");
  OutputDebugString(1, "one");
  EXPECT_EQ(ReadText(Trace()), Stamped("zero") + Stamped("one"));
  EXPECT_EQ(ghTraceFile, nullptr);  // closed after every line
  struct stat st {};
  ASSERT_EQ(stat(Trace().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TextTraceTest, TheLineAfterSixHundredThousandComesAfterTheBannerAndAnEmptyLine) {
  // One short of the limit, so "last" brings the counter to 600000. The next line finds it there,
  // puts the banner first and sets the counter back to 0 without being counted itself. Earlier
  // lines stay in the file.
  gdwSavedLines = 599999;
  OutputDebugString(0, "last");
  EXPECT_EQ(gdwSavedLines, 600000u);
  OutputDebugString(0, "over");
  EXPECT_EQ(gdwSavedLines, 0u);
  OutputDebugString(0, "again");
  EXPECT_EQ(ReadText(Trace()),
            Stamped("last") + "*****************************************\n\n" + Stamped("over") + Stamped("again"));
}

TEST_F(TextTraceTest, TraceLevelComesFromTheFirstCharacterOfTheIniFile) {
  struct Case {
    const char* what;
    const char* content;  // null: no file
    int level;
  };
  const Case cases[] = {
      {"digit", "7 and more", 7}, {"zero", "0", 0},     {"space first", " 7", 2},
      {"letter", "x", 2},         {"empty", "", 2},     {"missing", nullptr, 2},
  };
  const std::string ini = dir_ / "kqtrace.ini";
  for (const Case& c : cases) {
    // The level survives from one case to the next, so without this reset a file that sets no
    // level would show the previous case's value instead of the default 2.
    reset_text_trace_for_testing();
    ::unlink(ini.c_str());
    if (c.content != nullptr) trace_test::WriteBytes(ini, std::vector<uint8_t>(c.content, c.content + std::strlen(c.content)));
    InitTraceLevel();
    EXPECT_EQ(GetTraceLevel(), c.level) << c.what;
  }
}

TEST_F(TextTraceTest, EachTraceTypeHasItsFile) {
  const std::string support = platform::paths::ApplicationSupportFolder() + "/Tandor Folder";
  EXPECT_EQ(text_trace_path(1), dir_ / "mtrace.txt");
  EXPECT_EQ(text_trace_path(2), support + "/ptrace.txt");
  EXPECT_EQ(text_trace_path(3), dir_ / "qvxtrace.txt");
  EXPECT_EQ(text_trace_path(4), "");
  EXPECT_EQ(text_trace_ini_path(3), dir_ / "kqtrace.ini");
  EXPECT_EQ(text_trace_ini_path(2), support + "/kqtrace.ini");
  EXPECT_EQ(text_trace_ini_path(0), "/kqtrace.ini");

  // InitializeTrace empties the file of its type.
  SetTraceType(3);
  // Old content has to be there first, or an InitializeTrace that did nothing would pass too.
  trace_test::WriteBytes(dir_ / "qvxtrace.txt", {'o', 'l', 'd'});
  InitializeTrace();
  EXPECT_EQ(ReadText(dir_ / "qvxtrace.txt"), "");
  OutputDebugString(1, "fresh");
  EXPECT_EQ(ReadText(dir_ / "qvxtrace.txt"), Stamped("fresh"));
  ShutdownTrace();
  // Type 9 has no trace path, so the line is dropped and no file is opened.
  SetTraceType(9);
  OutputDebugString(0, "nowhere");
  EXPECT_EQ(ghTraceFile, nullptr);
}

TEST_F(TextTraceTest, DumpSendsSixteenBytesToALineWithTheirCharacters) {
  char data[20];
  for (int i = 0; i < 20; ++i) data[i] = static_cast<char>('A' + i);
  // A line break inside the text column would split the dump line, so 0A is shown there as a
  // space.
  data[17] = '\n';
  TRACEBUF(data, 20, 64);
  const std::string first = "41 42 43 44 45 46 47 48 - 49 4A 4B 4C 4D 4E 4F 50     ABCDEFGH - IJKLMNOP\n";
  // The text column starts at 54: a full line has 49 characters of hex and 5 spaces, and here 11
  // characters are padded to the same width. Each dump line brings its own line break and the
  // stamp adds another, which leaves an empty line after it.
  const std::string second = "51 0A 53 54" + std::string(54 - 11, ' ') + "Q ST\n";
  EXPECT_EQ(ReadText(Trace()), Stamped(first) + Stamped(second));
}

TEST_F(TextTraceTest, DumpOfOneByteIsSentOnlyWhenTheLengthIsOne) {
  char data[4] = {0, 'b', 'c', 'd'};
  // Four bytes cut to one by the maximum give no output, whereas a length of 1 further down does.
  TRACEBUF(data, 4, 1);
  TRACEBUF(data, 0, 8);
  EXPECT_FALSE(trace_test::Exists(Trace()));
  TRACEBUF(data, 1, 8);
  EXPECT_EQ(ReadText(Trace()), Stamped("00" + std::string(52, ' ') + " \n"));
  // max limits the dump.
  reset_text_trace_for_testing();
  ::unlink(Trace().c_str());
  TRACEBUF(data + 1, 3, 2);
  EXPECT_EQ(ReadText(Trace()), Stamped("62 63" + std::string(49, ' ') + "bc\n"));
}

TEST_F(TextTraceTest, NeverWritesThroughALink) {
  trace_test::TempDir elsewhere;
  // The link's target doesn't exist yet, so its appearance would prove that the trace had written
  // through the link.
  ASSERT_EQ(symlink((elsewhere / "t").c_str(), Trace().c_str()), 0);
  OutputDebugString(0, "x");
  EXPECT_FALSE(trace_test::Exists(elsewhere / "t"));
}

}  // namespace
