/*
 * Drives the logging calls against a trace bundle that writes to a text file, then reads the file
 * back and compares it whole. The fixture names the file in an environment variable, binds the
 * bundle, and undoes both afterwards. It also resets the process-wide PDGlobal values after each
 * test, because two of the tests work on those instead of on traces.
 */
#include "documentshare/include/hmf/kq/pd_log.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "documentshare/kqutil/tests/test_folder.h"
#include "outside/playercontract/trace_front_testing.h"

namespace {

// The stand-in trace bundle writes each trace as "level|module|text".
class PDLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an empty folder path the trace file would land in the root directory, so setup stops
    // here.
    ASSERT_FALSE(folder_.path().empty());
    trace_file_ = folder_.path() + "/traces.txt";
    ASSERT_EQ(setenv("KQUTIL_TRACE_FILE", trace_file_.c_str(), 1), 0);
    ASSERT_TRUE(tndtra_rebind_for_testing(PDUTIL_FAKE_APP_DIR));
  }
  void TearDown() override {
    tndtra_unbind_for_testing();
    unsetenv("KQUTIL_TRACE_FILE");
    PDGlobal::ResetForTesting();
  }
  std::string Traces() const {
    std::ifstream in(trace_file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  kqutil_test::TestFolder folder_;
  std::string trace_file_;
};

TEST_F(PDLogTest, LevelsAndModule) {
  EXPECT_TRUE(PDLog::IsEnabled());
  PDLog::DebugInfo(L"info %d", 1);
  PDLog::DebugWarn(L"warn %ls", L"caf\u00e9");
  PDLog::DebugError(L"error %d", 3);
  PDLog::TraceInfo(L"debug");
  PDLog::SaveDebugInfo(L"quiet");
  PDLog::SaveDebugInfoT(L"quiet %d", 2);
  PDLog::DumpMem(L"title", "abc", 3);
  // The Save and Dump calls leave no line. Info and warning share level 4, and the accented letter
  // arrives as the UTF-8 bytes C3 A9.
  EXPECT_EQ(Traces(), "4|PD|info 1\n4|PD|warn caf\xC3\xA9\n8|PD|error 3\n1|PD|debug\n");
}

TEST_F(PDLogTest, ArgumentTextReachesTheTraceUnchanged) {
  // The percent signs sit in an argument. If the finished text were used as a format a second
  // time, %s and %n would be interpreted.
  PDLog::DebugError(L"open %ls failed", L"100%s %n %d.doc");
  EXPECT_EQ(Traces(), "8|PD|open 100%s %n %d.doc failed\n");
}

TEST_F(PDLogTest, LongMessagesAreCut) {
  const std::wstring text(3000, L'x');
  PDLog::DebugWarn(L"%ls", text.c_str());
  EXPECT_EQ(Traces(), "4|PD|" + std::string(1023, 'x') + "\n");
}

TEST_F(PDLogTest, Globals) {
  EXPECT_FALSE(PDGlobal::IsRemotePrinting());
  PDGlobal::IsRemotePrinting(true);
  EXPECT_TRUE(PDGlobal::IsRemotePrinting());
  // These addresses are only stored and compared, so no objects need to exist behind them.
  auto* app = reinterpret_cast<PDDocHost*>(0x1000);
  auto* appIF = reinterpret_cast<IPDAppIF*>(0x2000);
  PDGlobal::SetApp(app);
  PDGlobal::SetAppIF(appIF);
  EXPECT_EQ(PDGlobal::GetApp(), app);
  EXPECT_EQ(PDGlobal::GetAppIF(), appIF);
  // Both calls return the new value, and the count may go below its starting 0.
  EXPECT_EQ(PDGlobal::DecreaseInstanceNumber(), -1);
  EXPECT_EQ(PDGlobal::IncreaseInstanceNumber(), 0);
  EXPECT_EQ(PDGlobal::IncreaseInstanceNumber(), 1);
  EXPECT_EQ(PDGlobal::InstanceNumber(), 1);
  PDGlobal::ResetForTesting();
  EXPECT_EQ(PDGlobal::InstanceNumber(), 0);
  EXPECT_EQ(PDGlobal::GetApp(), nullptr);
}

TEST_F(PDLogTest, ChannelIdentifiers) {
  const uint32_t id = (18u << 16) | 52u;
  // The low 10 bits of the id's upper half go to bits 22 to 31, the index to bits 16 to 21, and
  // the id's lower half stays in bits 0 to 15.
  const uint32_t channel = PDGlobal::FormChannelID(id, 5);
  EXPECT_EQ(channel >> 22, 18u);
  EXPECT_EQ((channel >> 16) & 0x3F, 5u);
  EXPECT_EQ(channel & 0xFFFF, 52u);
  EXPECT_EQ(PDGlobal::GetObjIndex(channel), 5u);
  // Bits of id above 25 do not survive; the index keeps its 6 bits.
  EXPECT_EQ(PDGlobal::FormChannelID(0xFFFFFFFFu, 63), 0xFFFFFFFFu);
  EXPECT_EQ(PDGlobal::FormChannelID(0xFC000000u, 0), 0u);
}

}  // namespace
