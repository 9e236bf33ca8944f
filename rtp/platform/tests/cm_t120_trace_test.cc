/*
 * Checks the trace objects by swapping their four output functions for captures that format into
 * one shared list, then comparing the level and text that arrive. Other tests read settings from a
 * configuration file written into a per-test folder, look at the file device and its record
 * format, and exercise the module filter and the bounded text builder. The capture list and the
 * process-wide trace outlive a test, so the fixture clears the list before each test and takes the
 * functions out of the trace after it.
 */
#include "rtp/platform/cm_t120_trace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdarg>
#include <cstring>
#include <regex>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "outside/util/cm_mutex_thread_recursive.h"
#include "outside/util/tests/thread_sanitizer.h"
#include "rtp/platform/cm_t120_trace_file.h"
#include "rtp/platform/tests/rtp_test_folders.h"
#include "rtp/rtplib/rtp_packet.h"

namespace {

// The process's trace is made when the process starts, as in the player,
// not inside whichever test first writes a line: made inside a test, it
// would keep that test's folders and settings for every later one.
class ProcessTrace : public ::testing::Environment {
 public:
  void SetUp() override { CCmT120Trace::instance(); }
};
// The constant exists so that the registration runs as its initialiser, before main. GoogleTest
// owns the environment from then on, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kProcessTrace =
    ::testing::AddGlobalTestEnvironment(new ProcessTrace);

using Lines = std::vector<std::pair<int, std::string>>;
// Built on first use and shared by the four capture functions, which are plain functions and have
// no object to keep it in.
Lines& Captured() {
  static Lines lines;
  return lines;
}

// Joins module and text with a bar, so level 8, module "MAC" and text "x" become {8, "MAC|x"}.
// Text beyond 4095 characters is cut. The module must not be null, because a std::string is built
// from it.
int Record(int level, const char* module, const char* format, va_list args) {
  char text[4096];
  std::vsnprintf(text, sizeof text, format, args);
  Captured().emplace_back(level, std::string(module) + "|" + text);
  return 0;
}
// The trace takes plain function pointers, which cannot carry a level, so each generated function
// has its level built in.
#define CAPTURE(name, level)                         \
  int name(const char* module, const char* format, ...) { \
    va_list args;                                    \
    va_start(args, format);                          \
    const int r = Record(level, module, format, args); \
    va_end(args);                                    \
    return r;                                        \
  }
// The four values differ, so a test can tell from the recorded number which function a line went
// through.
CAPTURE(CaptureDebug, 1)
CAPTURE(CaptureInfo, 2)
CAPTURE(CaptureWarn, 4)
CAPTURE(CaptureError, 8)

class T120TraceTest : public ::testing::Test {
 protected:
  void SetUp() override { Captured().clear(); }
  // A test may have pointed the process-wide trace at the captures; without this, its lines would
  // go on being recorded in later tests.
  void TearDown() override {
    CCmT120Trace::instance()->set_functions_for_testing(nullptr, nullptr, nullptr, nullptr);
  }
  void Capture(CCmT120Trace& t) {
    t.set_functions_for_testing(&CaptureDebug, &CaptureInfo, &CaptureWarn, &CaptureError);
  }
  // Replaces the whole file, so settings from an earlier call are gone. The tests call load() or
  // read_config() afterwards to have the new text read.
  void Configure(const std::string& text) {
    RtpTestFolders::Write(folders.config() + "/conf/tandor.cfg", text);
  }

  // Built before SetUp and destroyed after TearDown, so the redirected folders hold for the whole
  // test.
  RtpTestFolders folders;
};

TEST_F(T120TraceTest, CategoriesReachTheirLevelsOnly) {
  CCmT120Trace t("Log", g_logMapEntry, nullptr, false);
  t.load(nullptr);
  Capture(t);
  // Only 0, 10 and 20 give a line. Neighbours such as 1, 11 and 21 stay silent, so a category is
  // not rounded down to the one below it.
  struct {
    int category;
    int level;  // 0: nothing
  } cases[] = {{0, 8}, {10, 4}, {20, 2}, {1, 0}, {11, 0}, {21, 0}, {22, 0}, {25, 0}, {5, 0},
               {26, 0}, {-1, 0}};
  for (const auto& c : cases) {
    Captured().clear();
    // The text holds a conversion without an argument. It has to arrive unchanged, which fails if
    // it is ever used as the format itself.
    t.trace_string(c.category, "hello %s");
    if (c.level == 0) {
      EXPECT_TRUE(Captured().empty()) << c.category;
    } else {
      // ASSERT rather than EXPECT, because the next line indexes the first entry.
      ASSERT_EQ(Captured().size(), 1u) << c.category;
      EXPECT_EQ(Captured()[0], (std::pair<int, std::string>{c.level, "MAC|hello %s"}));
    }
  }
  // Without a device nothing is written.
  CCmT120Trace unloaded("Log", g_logMapEntry, nullptr, false);
  Capture(unloaded);
  Captured().clear();
  unloaded.trace_string(0, "x");
  EXPECT_TRUE(Captured().empty());
  // Close forgets the functions.
  t.Close();
  t.trace_string(0, "x");
  EXPECT_TRUE(Captured().empty());
}

TEST_F(T120TraceTest, SettingsFromTheTraceSection) {
  const std::string process = CCmT120Trace::get_process_name();
  // Keys are the process name, a dot and the category name, so the text is built at run time. The
  // section is written "[trace]" here and "[Trace]" below, and both must be found.
  Configure("[trace]\n" + process + ".Error = false\n" + process + ".PDU = TRUE\n" +
            process + ".Info = 1\n");
  CCmT120Trace t("Log", g_logMapEntry, nullptr, false);
  t.load(nullptr);
  EXPECT_FALSE(t.is_category_enabled(0));
  EXPECT_TRUE(t.is_category_enabled(22));
  EXPECT_FALSE(t.is_category_enabled(20));  // "1" is not true
  EXPECT_TRUE(t.is_category_enabled(10));   // untouched
  EXPECT_TRUE(t.is_enabled());

  Configure("[Trace]\nEnable = no\n");
  // Rereads the file into the same object. Category 10 was on before, so the silence below comes
  // from the overall switch.
  t.read_config();
  EXPECT_FALSE(t.is_enabled());
  Capture(t);
  t.trace_string(10, "dropped");
  EXPECT_TRUE(Captured().empty());
}

TEST_F(T120TraceTest, SecondTableHasErrorsAndWarningsOff) {
  CCmT120Trace2 t("Log", g_logMapEntry2, nullptr, false);
  t.load(nullptr);
  EXPECT_FALSE(t.is_category_enabled(0));
  EXPECT_FALSE(t.is_category_enabled(10));
  EXPECT_TRUE(t.is_category_enabled(20));
  // Using the second table must leave the first one alone: its entry i still has level i.
  for (int i = 0; i < kT120TraceCategoryCount; ++i) EXPECT_EQ(g_logMapEntry[i].level, i);
}

TEST_F(T120TraceTest, AssertionAndMutexLinesAreErrors) {
  // The packet and the mutex are handed no trace, so their lines have to be caught at the shared
  // instance.
  Capture(*CCmT120Trace::instance());
  CRTPPacket p(12);
  // 0x80 is one above the limit 0x7f, so the assertion writes exactly one line and the program
  // carries on.
  p.set_payload_type(0x80);
  ASSERT_EQ(Captured().size(), 1u);
  EXPECT_EQ(Captured()[0].first, 8);
  const std::string& line = Captured()[0].second;
  EXPECT_EQ(line.rfind("MAC|", 0), 0u) << line;
  EXPECT_NE(line.find("rtp_packet.cc:"), std::string::npos) << line;
  EXPECT_NE(line.find(" Assert failed: t <= 0x7f"), std::string::npos) << line;

  if (QVX_THREAD_SANITIZER) return;  // it reports the wrong unlock made below
  Captured().clear();
  CCmMutexThreadRecursive m;
  EXPECT_NE(m.UnLock(), 0);  // not held
  ASSERT_EQ(Captured().size(), 1u);
  EXPECT_NE(Captured()[0].second.find(
                "MAC|CCmMutexThreadBase::UnLock, pthread_mutex_unlock() failed! err="),
            std::string::npos);
}

TEST_F(T120TraceTest, DeviceSettingsAndRecords) {
  const std::string process = CCmT120Trace::get_process_name();
  Configure("[Trace]\n" + process + " = 1024\n");
  CCmT120Trace t("Log", g_logMapEntry, nullptr, false);
  t.load(nullptr);
  CCmT120TraceFile* device =
      T120_Open_Trace_Dev((std::string(CCmT120Trace::get_trace_dir()) + "/" + process +
                           "_Trace.txt").c_str(), 0, false, 0);
  EXPECT_EQ(device->size_limit(), 20971520);  // 1024 or less: the default
  EXPECT_EQ(device->lines_per_flush(), 1);     // "FlushPerLines" absent

  Configure("[Trace]\nFlushPerLines = 4\n" + process + " = 4096\n");
  // The device is already open; the same pointer must show the new limit and flush count after the
  // reread.
  t.read_config();
  EXPECT_EQ(device->size_limit(), 4096);
  EXPECT_EQ(device->lines_per_flush(), 4);
  // With four lines per flush, one kept line could still be waiting in the buffer, so a count of 0
  // shows that it was dropped.
  T120_Write_Trace_Dev(device, 1, "RTP", "text");
  EXPECT_EQ(device->buffered(), 0u);  // formatted and dropped: no file

  char record[256];
  CCmT120TraceFile::format_record(record, sizeof record, false, "RTP", "text");
  const std::regex withModule(
      R"(^\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3} pid=\d+ tid=\d+\] RTP:text\n$)");
  EXPECT_TRUE(std::regex_match(std::string(record), withModule)) << record;
  // A null module leaves out the "RTP:" part, colon included.
  CCmT120TraceFile::format_record(record, sizeof record, false, nullptr, "text");
  EXPECT_TRUE(std::regex_match(std::string(record),
                               std::regex(R"(^\[[^\]]+\] text\n$)")))
      << record;
  struct stat st{};
  ASSERT_EQ(stat(CCmT120Trace::get_trace_dir(), &st), 0);
  // The mask keeps the permission bits only; 0700 gives access to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(std::string(CCmT120Trace::get_trace_dir()), folders.temporary() + "/logs");
}

TEST_F(T120TraceTest, FilterExpressions) {
  const std::string filter = folders.config() + "/conf/tandorexp.filter";
  // One expression per line. The first is anchored to the whole name, the second matches anything
  // containing "VID".
  RtpTestFolders::Write(filter, "^RTP$\nVID.*\n");
  init_reg_filter();
  EXPECT_TRUE(regex_match("RTP"));
  EXPECT_TRUE(regex_match("VIDEO"));
  EXPECT_FALSE(regex_match("AUDIO"));
  RtpTestFolders::Write(filter, "ok\n(unclosed\n");
  // Loading replaces the earlier expressions, and ending on the bad file leaves the shared filter
  // empty for later tests.
  init_reg_filter();
  EXPECT_FALSE(regex_match("ok"));  // a bad expression empties the filter
}

TEST(T120TextFormatorTest, Operands) {
  // The lambdas capture nothing, so they convert to plain function pointers. Two results are easy
  // to misjudge: a char is written as its number ('A' gives 65), and hex holds for one operand
  // only, so 255 twice gives "ff255".
  struct Case {
    const char* name;
    void (*write)(CCmT120Trace::Text_Formator&);
    const char* expected;
  } cases[] = {
      {"text", [](auto& f) { f << "abc" << static_cast<const char*>(nullptr); }, "abc"},
      {"string", [](auto& f) { f << CCmString("xyz"); }, "xyz"},
      {"char", [](auto& f) { f << 'A'; }, "65"},
      {"int", [](auto& f) { f << -12; }, "-12"},
      {"hex int", [](auto& f) { f << CCmT120Trace::hex << 255 << 255; }, "ff255"},
      {"hex negative int", [](auto& f) { f << CCmT120Trace::hex << -1; }, "ffffffff"},
      {"dec clears", [](auto& f) { f << CCmT120Trace::hex << CCmT120Trace::dec << 16; }, "16"},
      {"unsigned", [](auto& f) { f << 4000000000u; }, "4000000000"},
      {"short", [](auto& f) { f << static_cast<short>(-3); }, "-3"},
      {"unsigned char", [](auto& f) { f << static_cast<unsigned char>(200); }, "200"},
      {"long", [](auto& f) { f << -5L; }, "-5"},
      {"unsigned long hex", [](auto& f) { f << CCmT120Trace::hex << 3054UL; }, "bee"},
      {"long long", [](auto& f) { f << -9223372036854775807LL - 1; }, "-9223372036854775808"},
      {"double", [](auto& f) { f << 1.5; }, "1.500000"},
      {"float", [](auto& f) { f << 0.25f; }, "0.250000"},
      {"pointer", [](auto& f) { f << reinterpret_cast<const void*>(0xbeef); }, "0xbeef"},
  };
  for (const Case& c : cases) {
    char buffer[128];
    CCmT120Trace::Text_Formator f(buffer, sizeof buffer);
    c.write(f);
    EXPECT_STREQ(static_cast<char*>(f), c.expected) << c.name;
    // The flag must be off after each case, whether an operand used it up or dec cleared it.
    EXPECT_FALSE(f.get_hex_flag()) << c.name;
  }
}

TEST(T120TextFormatorTest, KeepsSixtyFourBytesFree) {
  char buffer[80];
  // Filled with a visible character, so that a missing terminator shows up in the comparison.
  std::memset(buffer, 'x', sizeof buffer);
  CCmT120Trace::Text_Formator f(buffer, sizeof buffer);
  f << "0123456789" << "abcdefghij";
  EXPECT_STREQ(static_cast<char*>(f), "0123456789abcdef");  // 80 - 64 = 16
  f.reset();
  EXPECT_STREQ(static_cast<char*>(f), "");
  // 64 bytes leave no room for text, yet the result must still be a terminated empty string.
  char tiny[64];
  CCmT120Trace::Text_Formator none(tiny, sizeof tiny);
  none << "a";
  EXPECT_STREQ(static_cast<char*>(none), "");
}

}  // namespace
