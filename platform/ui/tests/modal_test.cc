#include "platform/ui/modal.h"

#include <gtest/gtest.h>

#include "platform/ui/window_system.h"

namespace platform::ui {
namespace {

using namespace std::chrono_literals;

class ModalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    ResetAlertsForTesting();
  }
  void TearDown() override {
    ResetAlertsForTesting();
    RunLoop::ResetForTesting();
  }
  ManualClock clock_;
};

TEST_F(ModalTest, RunEndsWithTheStopCodeOrAbortedAndCommonTimersKeepFiring) {
  RunLoop& loop = RunLoop::Current();
  int ticks = 0;
  ScopedTimer t(loop, 100ms, 100ms, [&] { ++ticks; }, RunLoopMode::kCommon);
  ScopedTimer stop(loop, 1s, 0ms, [] { ModalRun::Stop(7); }, RunLoopMode::kModalPanel);
  EXPECT_EQ(ModalRun::Run(), 7);
  EXPECT_EQ(ticks, 10);
  ScopedTimer abort(loop, 1s, 0ms, [] { ModalRun::Abort(); }, RunLoopMode::kModalPanel);
  EXPECT_EQ(ModalRun::Run(), kModalAborted);
  EXPECT_EQ(ModalRun::Depth(), 0);
  ModalRun::Stop(3);  // nothing running: ignored
  t.Cancel();
}

TEST_F(ModalTest, NestedRunsEndInnermostFirst) {
  RunLoop& loop = RunLoop::Current();
  int inner = 0;
  ScopedTimer outer(loop, 10ms, 0ms, [&] {
    ScopedTimer s(loop, 10ms, 0ms, [] {
      EXPECT_EQ(ModalRun::Depth(), 2);
      ModalRun::Stop(2);
    }, RunLoopMode::kModalPanel);
    inner = ModalRun::Run();
    ModalRun::Stop(1);
  }, RunLoopMode::kModalPanel);
  EXPECT_EQ(ModalRun::Run(), 1);
  EXPECT_EQ(inner, 2);
}

TEST_F(ModalTest, AlertsAnswerTheScriptAndRecordWhatTheyShowed) {
  struct Case {
    std::vector<std::string> buttons;
    ScriptedAlertStep step;
    int button;
    bool checked;
  };
  const Case cases[] = {
      {{"OK"}, {{1, false}, 0ms, {}}, 1, false},
      {{"Yes", "No", "Cancel"}, {{3, false}, 2s, {}}, 3, false},
      {{"Yes", "No"}, {{1, true}, 0ms, {}}, 1, true},
      // Aborted from inside the run: the scripted answer is not given.
      {{"OK", "Cancel"}, {{2, true}, 1s, [] { ModalRun::Abort(); }}, kModalAborted, false},
  };
  for (const Case& c : cases) {
    ResetAlertsForTesting();
    ScriptAlertForTesting(c.step);
    bool showing = false;
    ScopedTimer probe(RunLoop::Current(), 0ms, 0ms, [&] { showing = IsAlertShowing(); },
                      RunLoopMode::kModalPanel);
    AlertAnswer a = RunAlert({"Title", "Message", c.buttons, "Do not ask again", false});
    EXPECT_EQ(a.button, c.button);
    EXPECT_EQ(a.checked, c.checked);
    EXPECT_TRUE(showing);
    EXPECT_FALSE(IsAlertShowing());
    ASSERT_EQ(ShownAlertsForTesting().size(), 1u);
    EXPECT_EQ(ShownAlertsForTesting()[0].buttons, c.buttons);
    EXPECT_EQ(ShownAlertsForTesting()[0].title, "Title");
  }
}

TEST_F(ModalTest, AnAlertWithoutButtonsGetsOkAndNoScriptAnswersTheFirst) {
  EXPECT_EQ(RunAlert({"T", "M", {}, "", false}).button, 1);
  EXPECT_EQ(ShownAlertsForTesting().back().buttons, std::vector<std::string>{"OK"});
}

}  // namespace
}  // namespace platform::ui
