/*
 * Drives the trace catcher from both ends: lines go in through the trace macros and come out
 * through a posted query or the trace file. A catcher has to exist before a line is traced, so the
 * tests call sharedInstance first. The first fixture covers the lines kept in memory and their
 * size bound; the derived one adds a file in the test's own folder and parses it back into
 * records.
 */
#include "gpc/plugin/gpc_trace_catcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "gpc/common/gpc_trace.h"
#include "gpc/plugin/tests/test_folders.h"
#include "platform/base/process_info.h"
#include "platform/base/testing/hex_bytes.h"
#include "player/tracing/trace_record.h"
#include "player/tracing/tndtrace.h"

namespace {

std::string Query(bool reset, bool with_reply = true) {
  std::map<std::string, platform::NotificationValue> reply;
  platform::Notification n;
  n.name = kGpcTraceQueryName;
  n.values[kGpcTraceQueryResetKey] = reset;
  if (with_reply) n.reply = &reply;
  platform::NotificationCenter::Default().Post(n);
  auto it = reply.find(kGpcTraceQueryAnswerKey);
  return it == reply.end() ? "<none>" : std::get<std::string>(it->second);
}

class TraceCatcherTest : public ::testing::Test {
 protected:
  GpcTestFolders folders_;
};

TEST_F(TraceCatcherTest, OnlyInfoLinesAnswerNoError) {
  GPCTraceCatcher::sharedInstance();
  MacInfoTrace("hello");
  MacDebugTrace("debug");
  EXPECT_EQ(Query(false), "no%20error");
  EXPECT_EQ(Query(false, false), "<none>");
}

TEST_F(TraceCatcherTest, ResetAnswersFirstThenClears) {
  GPCTraceCatcher::sharedInstance();
  MacWarnTrace("first");
  MacErrorTrace("a/b c");
  // Slashes and spaces inside a line are escaped, while the newline between lines stays as it is.
  EXPECT_EQ(Query(true), "first\na%2Fb%20c");
  EXPECT_EQ(Query(false), "no%20error");
}

TEST_F(TraceCatcherTest, TheNewestLinesThatFitOldestFirst) {
  GPCTraceCatcher* catcher = GPCTraceCatcher::sharedInstance();
  for (char c = 'a'; c < 'a' + 10; ++c) MacWarnTrace("%s", std::string(500, c).c_str());
  std::string answer = Query(false);
  // Five lines of 500 and four newlines make 2504. A sixth would make 3005, which is over the
  // bound, so "f" to "j" remain.
  EXPECT_EQ(answer.size(), 2504u);
  EXPECT_EQ(answer.substr(0, 500), std::string(500, 'f'));
  // Four lines with their newlines take 4 * 501 = 2004 characters, so the last line starts there.
  EXPECT_EQ(answer.substr(2004), std::string(500, 'j'));
  // What cannot reach an answer is not kept.
  EXPECT_EQ(catcher->allTraceInfo().size(), 5u);
  for (int i = 0; i < 2000; ++i) MacErrorTrace("line %d", i);
  // Escaped, "line%201999" takes 11 characters and a newline, so about 250 such lines fit.
  EXPECT_LT(catcher->allTraceInfo().size(), 400u);
  EXPECT_TRUE(Query(false).ends_with("\nline%201999"));
}

TEST_F(TraceCatcherTest, ReplacingTheKeptLinesKeepsTheBound) {
  GPCTraceCatcher* catcher = GPCTraceCatcher::sharedInstance();
  for (int i = 0; i < 20; ++i) MacWarnTrace("%s", std::string(400, 'w').c_str());
  catcher->setAllTraceInfo({});
  EXPECT_EQ(Query(false), "no%20error");
  using L = GPCTraceCatcher::TraceLine;
  // The two long lines would need 2000 + 1 + 2000 = 4001 characters, so only the newer one stays.
  // Adding "tail" later gives 2005, which fits beside it.
  catcher->setAllTraceInfo({L{1, "info", "m"}, L{2, std::string(2000, 'a'), "m"}, L{3, std::string(2000, 'b'), "m"}});
  ASSERT_EQ(catcher->allTraceInfo().size(), 1u);
  MacErrorTrace("tail");
  EXPECT_EQ(Query(false), std::string(2000, 'b') + "\ntail");
}

TEST_F(TraceCatcherTest, StringValueOfLinesTable) {
  using L = GPCTraceCatcher::TraceLine;
  struct Case {
    std::vector<L> lines;
    size_t limit;
    std::string answer;
  };
  // The answer must be shorter than the limit: "ab\ncd" has 5 characters, so a limit of 5 leaves
  // "cd", and "abc" does not fit a limit of 3. A line with empty text adds no blank line.
  for (const Case& c : {Case{{L{2, "ab", ""}, L{3, "", ""}, L{2, "cd", ""}}, 100, "ab\ncd"},
                        Case{{L{2, "ab", ""}, L{2, "cd", ""}}, 5, "cd"},
                        Case{{L{2, "abc", ""}}, 3, ""}, Case{{}, 100, ""}}) {
    EXPECT_EQ(GPCTraceCatcher::stringValueForAllTrace_sizeLimit(c.lines, c.limit), c.answer);
  }
}

TEST_F(TraceCatcherTest, NothingIsKeptAfterTheCatcherIsReleased) {
  GPCTraceCatcher::initGlobal();
  GPCTraceCatcher::releaseGlobal();
  MacErrorTrace("lost");
  EXPECT_EQ(Query(false), "<none>");
  // Asking for the instance after the release makes a working catcher again, without the line
  // traced in between.
  EXPECT_EQ(GPCTraceCatcher::sharedInstance()->QueryTraces(false), "no%20error");
}

TEST_F(TraceCatcherTest, ALineNoAnswerCanHoldIsNotKept) {
  GPCTraceCatcher* catcher = GPCTraceCatcher::sharedInstance();
  MacErrorTrace("%s", std::string(3000, 'x').c_str());
  EXPECT_TRUE(catcher->allTraceInfo().empty());
  // One character less than the line above, and the longest that is kept.
  MacErrorTrace("%s", std::string(2999, 'y').c_str());
  ASSERT_EQ(catcher->allTraceInfo().size(), 1u);
  EXPECT_EQ(catcher->allTraceInfo()[0].module, "GPCPlugin");
  EXPECT_EQ(Query(false), std::string(2999, 'y'));
}

class TraceFileTest : public TraceCatcherTest {
 protected:
  // The base class is built first, so folders_ is ready for this initializer.
  std::string path_ = folders_.root() + "/tndgpc.ykt";

  // Reads the whole file anew at each call, with no flush before it, so a record must have reached
  // the file when its macro returns. Callers check the number of records before they index.
  std::vector<tndtrace::TraceRecord> Records() {
    std::string bytes = ReadWholeFile(path_);
    std::vector<tndtrace::TraceRecord> records;
    EXPECT_TRUE(tndtrace::ParseTraceFile({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &records));
    return records;
  }
};

TEST_F(TraceFileTest, RecordsCarryThePluginModuleAndDebugNeedsTheTracer) {
  ASSERT_TRUE(tndtrace::LoadFixedFile(path_, "no-such-tracer"));
  GPCTraceCatcher::sharedInstance();
  MacDebugTrace("hidden");
  MacWarnTrace("shown %d", 4);
  MacErrorTrace("%s", "100%s %d done");  // finished text: written as it stands
  std::vector<tndtrace::TraceRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].module, "GPCPlugin");
  EXPECT_EQ(records[0].text, "shown 4");
  EXPECT_EQ(records[0].stamp.level, 4u);
  EXPECT_EQ(records[1].text, "100%s %d done");
  EXPECT_EQ(records[1].stamp.level, 8u);
  std::string head = ReadWholeFile(path_).substr(0, 4);
  EXPECT_EQ(head, "TNDT");
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A tracer that runs (this very process under its own name) lets debug
  // records through; the file starts again empty.
  ASSERT_TRUE(tndtrace::LoadFixedFile(path_, platform::process::ProcessName(getpid())));
  MacDebugTrace("now shown");
  records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].stamp.level, 1u);
}

TEST_F(TraceFileTest, APlantedLinkIsRefused) {
  std::string victim = folders_.root() + "/victim";
  { std::ofstream(victim) << "keep"; }
  ASSERT_EQ(symlink(victim.c_str(), path_.c_str()), 0);
  EXPECT_FALSE(tndtrace::LoadFixedFile(path_, "no-such-tracer"));
  // Had the link been followed and the file started empty, this text would be gone.
  EXPECT_EQ(ReadWholeFile(victim), "keep");
}

TEST_F(TraceFileTest, TheFileLivesInThePrivateTemporaryFolder) {
  std::string path = GPCTraceCatcher::TraceFilePath();
  EXPECT_TRUE(path.ends_with("/tndgpc.ykt")) << path;
  // rfind with position 0 looks only at the start of the path, so npos means that it does not
  // begin with this text.
  EXPECT_EQ(path.rfind("/tmp/tndgpc.ykt", 0), std::string::npos);
}

}  // namespace
