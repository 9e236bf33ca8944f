/*
 * Exercises deletion deferred to a timer, the function tracer and memzero_s. The fixture collects
 * trace lines as level, space, text, and gives the current run loop a manual clock. In the
 * deletion tests, the last release or a direct launch schedules the delete, which happens when the
 * run loop runs. A thread must be attached before the launch; otherwise the launch fails and the
 * test has to delete the object itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "mediasession/common/cm_func_tracer.h"
#include "mediasession/common/cm_timer_delete.h"
#include "outside/util/cm_assertion_report.h"
#include "outside/util/cm_mutex_thread.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"

extern "C" int memzero_s(void* dest, std::size_t len);

namespace {

using namespace std::chrono_literals;

class TemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    // The callback holds this and the loop is given the address of clock, so TearDown resets both
    // before the fixture's members go away.
    util_set_trace_capture_for_testing([this](int level, std::string_view l) {
      lines.push_back(std::to_string(level) + " " + std::string(l));
    });
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock);
  }
  void TearDown() override {
    CmDetachCurrentThread();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  bool HasLine(const std::string& part) const {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  platform::ManualClock clock;
  std::vector<std::string> lines;
};

// Counts destructions through a pointer, so the int must outlive the object and the loop run that
// deletes it. LaunchAgain reaches the same timer as the last release, which lets a test launch
// twice or without any release.
class Session : public CCmReferenceControlTimerDeleteT<CCmMutexThread> {
 public:
  explicit Session(int* gone) : gone_(gone) {}
  ~Session() override { ++*gone_; }
  CmResult LaunchAgain() { return m_TimerDelete.Launch(); }

 private:
  int* gone_;
};

TEST_F(TemplatesTest, LastReleaseDeletesFromTheThreadsTimerAfterTheCall) {
  ASSERT_EQ(CmAttachCurrentThread(), 0);
  int gone = 0;
  auto* s = new Session(&gone);
  s->AddReference();
  EXPECT_EQ(s->ReleaseReference(), 0);
  EXPECT_EQ(gone, 0);  // not inside the call that dropped it
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(gone, 1);
  EXPECT_TRUE(lines.empty());
}

TEST_F(TemplatesTest, LaunchTwiceAnswersAlreadyLaunched) {
  ASSERT_EQ(CmAttachCurrentThread(), 0);
  int gone = 0;
  auto* s = new Session(&gone);
  s->AddReference();
  s->ReleaseReference();  // the first launch
  // Read after the first launch, so the difference below belongs to the second launch alone.
  const long reports = cm_assertion_report_count();
  EXPECT_EQ(s->LaunchAgain(), 30000003u);
  EXPECT_TRUE(HasLine("0 [UTIL] ERROR: "));
  EXPECT_TRUE(HasLine(" Assert failed: !m_bHaveLaunched["));
  EXPECT_EQ(cm_assertion_report_count(), reports + 1);
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(gone, 1);  // still deleted once
}

TEST_F(TemplatesTest, NoThreadObjectAnswers30000005AndKeepsTheObject) {
  int gone = 0;
  auto* s = new Session(&gone);
  s->AddReference();
  s->ReleaseReference();
  EXPECT_TRUE(HasLine("0 [UTIL] ERROR: CCmTimerDeleteT::Launch, ScheduleTimer() failde! rv=30000005 this="));
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(gone, 0);
  delete s;  // nobody else will
  EXPECT_EQ(gone, 1);
}

TEST_F(TemplatesTest, AnOwnerDeletedEarlyTakesItsTimerWithIt) {
  ASSERT_EQ(CmAttachCurrentThread(), 0);
  int gone = 0;
  auto* s = new Session(&gone);
  ASSERT_EQ(s->LaunchAgain(), 0u);
  delete s;
  // A timer that outlived its owner would fire here on freed memory.
  platform::RunLoop::Current().RunUntilIdle();  // no second delete
  EXPECT_EQ(gone, 1);
}

TEST_F(TemplatesTest, FunctionTracerEntersAndLeavesAtInformationLevel) {
  { CCmT120FuncTracer t("MMS", "CMmSessionClient::Join"); }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "2 Enter CMmSessionClient::Join");
  EXPECT_EQ(lines[1], "2 Leave CMmSessionClient::Join");
  lines.clear();
  // With mask 1 the tracer's level 2 lines must be dropped, both on entry and on leaving.
  set_external_trace_mask(1);
  { CCmT120FuncTracer t("MMS", "quiet"); }
  EXPECT_TRUE(lines.empty());
}

TEST_F(TemplatesTest, MemzeroChecksBeforeClearing) {
  struct Case {
    bool null_dest;
    std::size_t len;
    int result;
  };
  const Case cases[] = {
      {true, 5, 400},
      {false, 0, 401},
      {false, 0x10000000, 403},
      {false, ~std::size_t{0}, 403},  // the top bit set
      {false, std::size_t{1} << 63, 403},
  };
  // The rejected lengths reach far past the 8-byte array, so the check has to come before the
  // first write. The AB fill shows that a refused call changed nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    std::array<unsigned char, 8> bytes;
    bytes.fill(0xAB);
    EXPECT_EQ(memzero_s(c.null_dest ? nullptr : bytes.data(), c.len), c.result);
    for (unsigned char b : bytes) EXPECT_EQ(b, 0xAB);
  }
  // Clearing 35 bytes from offset 1 covers indexes 1 to 35, and the CD bytes at 0 and 36 catch a
  // write on either side. As 35 is 4 * 8 + 3, a clear done in 8-byte steps must also handle a
  // 3-byte rest.
  std::array<unsigned char, 37> bytes;
  bytes.fill(0xCD);
  EXPECT_EQ(memzero_s(bytes.data() + 1, 35), 0);
  EXPECT_EQ(bytes[0], 0xCD);
  for (std::size_t i = 1; i < 36; ++i) EXPECT_EQ(bytes[i], 0);
  EXPECT_EQ(bytes[36], 0xCD);
}

}  // namespace
