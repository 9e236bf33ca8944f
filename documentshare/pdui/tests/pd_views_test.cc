#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/pdui/pd_canvas_view.h"
#include "documentshare/pdui/tests/pdui_fixture.h"
#include "platform/gfx/recording_context.h"

namespace pdui_test {
namespace {

using platform::gfx::Rect;
using platform::gfx::Size;

TEST_F(PduiTest, ContainerLayoutFollowsModeAndSize) {
  Start();
  CPdWbContainerView* c = Container();
  EXPECT_EQ(c->frame(), Rect(0, 0, 1000, 700));
  EXPECT_EQ(c->getWbView()->frame(), Rect(0, 0, 1000, 700));
  Ui()->PDChangeThumbnailView();
  c->SetFrameSize(Size{1000, 700});
  c->LayoutView();
  EXPECT_EQ(c->getSortView()->frame(), Rect(0.5, 0, 200, 700));
  EXPECT_EQ(c->getWbView()->frame(), Rect(200, 0, 800, 700));
  EXPECT_FALSE(c->getSortView()->IsHidden());
  // The host grows: the container follows and lays out again.
  window_->SetSize(Size{1200, 800});
  EXPECT_EQ(c->getWbView()->frame(), Rect(200, 0, 1000, 800));
  window_->SetSize(Size{1000, 700});
  Ui()->PDChangeNormalView();
  c->LayoutView();
  EXPECT_EQ(c->getWbView()->frame(), Rect(0, 0, 1000, 700));
  EXPECT_TRUE(c->getSortView()->IsHidden());

  ::Rect r{};
  Ui()->GetWbViewRect(&r);
  EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}), (std::vector<int>{0, 0, 698, 998}));
}

TEST_F(PduiTest, SortViewTwiceAndNormalViewInNormalModeChangeNothing) {
  Start();
  CPdWbContainerView* c = Container();
  c->sortView();
  const Rect page = c->getWbView()->frame();
  engine_->calls.clear();
  c->sortView();
  EXPECT_EQ(c->getWbView()->frame(), page);
  EXPECT_TRUE(engine_->CallsNamed("OnPDWbSize").empty());
  c->normalView();
  engine_->calls.clear();
  c->normalView();
  EXPECT_TRUE(engine_->CallsNamed("OnPDWbSize").empty());
}

TEST_F(PduiTest, ContainerTimerTicksTheEngineTwentyTimesASecondAlsoInModalRuns) {
  Start();
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
  EXPECT_EQ(engine_->CallsNamed("OnWbViewOnTimer").size(), 20u);
  engine_->calls.clear();
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1), platform::RunLoopMode::kModalPanel);
  EXPECT_EQ(engine_->CallsNamed("OnWbViewOnTimer").size(), 20u);
  engine_->calls.clear();
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(500), platform::RunLoopMode::kEventTracking);
  EXPECT_EQ(engine_->CallsNamed("OnWbViewOnTimer").size(), 10u);
}

// Paused, a tick that finds nothing to do puts the timer to sleep; a wake
// brings the next tick on the 50 ms grid, and an engine with something to
// tick keeps it going. Playing, it ticks whatever the engine says.
TEST_F(PduiTest, PausedTheContainerTimerSleepsAfterATickWithNothingToDoUntilWokenOnItsGrid) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  Start();
  const auto ticks = [&] {
    const size_t n = engine_->CallsNamed("OnWbViewOnTimer").size();
    engine_->calls.clear();
    return n;
  };
  Bundle()->SetWbViewTimerMaySleep(true);
  loop.RunFor(std::chrono::seconds(1));
  EXPECT_EQ(ticks(), 1u);
  EXPECT_TRUE(Container()->IsTimerAsleep());
  // Woken 20 ms into a period: the tick comes 30 ms on, then it sleeps again.
  loop.RunFor(std::chrono::milliseconds(20));
  Bundle()->WakeWbViewTimer();
  EXPECT_FALSE(Container()->IsTimerAsleep());
  loop.RunFor(std::chrono::milliseconds(29));
  EXPECT_EQ(ticks(), 0u);
  loop.RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(ticks(), 1u);
  loop.RunFor(std::chrono::seconds(1));
  EXPECT_EQ(ticks(), 0u);
  // Something to tick: it does not sleep.
  engine_->ticks_wanted = true;
  Bundle()->WakeWbViewTimer();
  loop.RunFor(std::chrono::seconds(1));
  EXPECT_EQ(ticks(), 20u);
  // Nothing left: it sleeps after the next tick.
  engine_->ticks_wanted = false;
  loop.RunFor(std::chrono::seconds(1));
  EXPECT_EQ(ticks(), 1u);
  // Playing, an engine with nothing to tick is ticked on.
  Bundle()->SetWbViewTimerMaySleep(false);
  loop.RunFor(std::chrono::seconds(1));
  EXPECT_EQ(ticks(), 20u);
  EXPECT_FALSE(Container()->IsTimerAsleep());
}

// Asleep and woken, the timer is still the one made with the view: a timer
// made since, due at the same moment, runs after its tick, as it would have
// had the timer never slept.
TEST_F(PduiTest, AWokenContainerTimerTicksBeforeATimerMadeWhileItSlept) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  Start();
  Bundle()->SetWbViewTimerMaySleep(true);
  loop.RunFor(std::chrono::seconds(1));
  ASSERT_TRUE(Container()->IsTimerAsleep());
  size_t ticksSeenThen = 0;
  engine_->calls.clear();
  // Due with the timer's next tick on its grid after the wake below.
  platform::ScopedTimer other(loop, CPdWbContainerView::kTimerPeriod, platform::Duration::zero(),
                              [&] { ticksSeenThen = engine_->CallsNamed("OnWbViewOnTimer").size(); });
  Bundle()->WakeWbViewTimer();
  loop.RunFor(std::chrono::milliseconds(60));
  EXPECT_EQ(engine_->CallsNamed("OnWbViewOnTimer").size(), 1u);
  EXPECT_EQ(ticksSeenThen, 1u);
}

// A session closed while paused: the next one, live or played, ticks on.
TEST_F(PduiTest, TheContainerTimerOfANewSessionIsAwakeAfterOneClosedWhilePaused) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  Start();
  Bundle()->SetWbViewTimerMaySleep(true);
  loop.RunFor(std::chrono::seconds(1));
  ASSERT_TRUE(Container()->IsTimerAsleep());
  StartLive(nullptr);
  loop.RunFor(std::chrono::seconds(1));
  EXPECT_EQ(engine_->CallsNamed("OnWbViewOnTimer").size(), 20u);
  EXPECT_FALSE(Container()->IsTimerAsleep());
}

// On the system clock: a wake of the loop 27 ms after a tick brings the next
// tick, due 50 ms after it, forward onto that wake. Five pairs or more; the
// median gap shows it, so one late pass on a loaded machine does not.
TEST_F(PduiTest, AContainerTickSharesAWakeThatComesShortlyBeforeItsDate) {
  using Clock = std::chrono::steady_clock;
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(nullptr);
  Start();
  std::vector<Clock::duration> gaps;
  Clock::time_point first{};
  engine_->on_tick = [&](FakeEngine&) {
    const Clock::time_point now = Clock::now();
    if (first == Clock::time_point{}) {
      first = now;
      loop.AddTimer(std::chrono::milliseconds(27), std::chrono::milliseconds(0), [] {});
      return;
    }
    gaps.push_back(now - first);
    first = {};
  };
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(5);
  while (gaps.size() < 5 && Clock::now() < limit) loop.RunFor(std::chrono::milliseconds(100));
  ASSERT_GE(gaps.size(), 5u);
  std::sort(gaps.begin(), gaps.end());
  EXPECT_LT(gaps[gaps.size() / 2], std::chrono::milliseconds(42));
}

TEST(PdSubtractRectsTest, CutsEveryHoleOutAndKeepsTheRest) {
  struct Case {
    std::vector<Rect> holes;
    double area;
  };
  const Rect page(0, 0, 100, 100);
  const Case cases[] = {
      {{}, 10000},
      {{Rect(10, 10, 20, 20)}, 10000 - 400},
      {{Rect(10, 10, 40, 40), Rect(30, 30, 40, 40)}, 10000 - 1600 - 1600 + 400},  // overlapping
      {{Rect(-10, -10, 200, 200)}, 0},
      {{Rect(200, 200, 5, 5)}, 10000},
  };
  for (const Case& c : cases) {
    const auto pieces = PDSubtractRects(page, c.holes);
    double area = 0;
    for (const Rect& p : pieces) {
      area += p.width() * p.height();
      for (const Rect& h : c.holes) EXPECT_FALSE(p.Intersects(h));
      EXPECT_EQ(p.Intersection(page), p);
    }
    EXPECT_DOUBLE_EQ(area, c.area);
  }
}

}  // namespace
}  // namespace pdui_test
