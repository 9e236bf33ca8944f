/*
 * Plays a timeline against a clock that the tests set by hand, and checks when effects start,
 * animate and end, which events go out, and when the timer and drawing context are taken or given
 * up. The clock stands at 10000 when a test begins, and a click takes the current tick as the
 * start of its step. What the effects do shows in the log after the next OnTimer. The last two
 * tests cover something else: the corrections InitializeAnimation makes to effect records before
 * anything plays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/tests/pd_anim_test_util.h"

namespace {

using namespace pdanimtest;
using Log = std::vector<std::string>;

class TimeLinePlayTest : public AnimTest {};

TEST_F(TimeLinePlayTest, TickRunsAutoMonitorAnimateThenDetermineWithOneTickCount) {
  Stage s;
  s.Main({{1, 0, 100}, {1, 0, 100}});
  s.Start();
  ASSERT_TRUE(s.tl->HasOffscreenGC());
  EXPECT_EQ(s.view.GetTimerRequests(),
            (std::vector<std::pair<unsigned long, unsigned long>>{{200001, 30}}));

  // Automatic playing clicks at once: 129 goes out, then the first step.
  EXPECT_TRUE(s.tl->StartAutoAnimation(s.Rect(), 0));
  EXPECT_EQ(s.view.Types(), (std::vector<unsigned>{129}));
  At(10050);
  s.tl->OnTimer(s.Rect());
  // The click at 10000 logged nothing by itself; start and first animation both happen on the
  // first tick after it.
  EXPECT_EQ(s.TakeLog(), (Log{"E0 start 0", "E0 animate 10050"}));
  // The step ends; Determine leaves the sequence idle and starts the
  // two-second wait.
  At(10100);
  s.tl->OnTimer(s.Rect());
  EXPECT_EQ(s.TakeLog(), (Log{"E0 flush"}));
  EXPECT_FALSE(s.tl->GetMainSequence()->IsInAnimating());
  // 1999 ms after the step ended at 10100, one short of the wait.
  At(12099);
  s.tl->OnTimer(s.Rect());
  EXPECT_TRUE(s.TakeLog().empty());
  // At 2000 ms the automatic click starts effect 1 in the same tick, so
  // the monitor and animate steps already see it with that tick count.
  At(12100);
  s.tl->OnTimer(s.Rect());
  EXPECT_EQ(s.TakeLog(), (Log{"E1 start 0", "E1 animate 12100"}));
  // The trigger tick equals the tick passed to animate, which shows that one reading of the clock
  // serves the whole tick.
  EXPECT_EQ(s.tl->GetMainSequence()->GetTriggerTick(), 12100u);
}

TEST_F(TimeLinePlayTest, StateOfTwoToTheThirtyOneStopsAutomaticSteps) {
  Stage s;
  s.Main({{1, 0, 100}, {1, 0, 100}});
  s.Start();
  // As a signed 32-bit number this is negative. The first automatic click is still made, but no
  // further one follows.
  s.tl->StartAutoAnimation(s.Rect(), 0x80000000ul);
  EXPECT_LT(s.tl->GetAutoAnimationState(), 0);
  At(10100);
  s.tl->OnTimer(s.Rect());  // the first step ends
  // 2900 ms after the end of the first step, so the usual wait of 2000 ms has long run out.
  At(13000);
  s.tl->OnTimer(s.Rect());
  EXPECT_EQ(s.tl->GetMainSequence()->GetNextToClickEffectIndex(), 1);
}

TEST_F(TimeLinePlayTest, ForwardPastTheLastEffect) {
  struct Case {
    unsigned short page;
    std::vector<unsigned> events;
    bool keepsResources;
  };
  // From page 2 the timeline moves on: 132 follows 129, and the timer and drawing context are
  // given up. On page 4 it stays where it is and keeps both.
  const Case cases[] = {{2, {129, 132}, false}, {4, {129}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    Stage s(c.page);
    s.Main({{1, 0, 100}});
    s.Start();
    EXPECT_TRUE(s.tl->OnForwardOne(s.Rect()));
    At(10100);
    s.tl->OnTimer(s.Rect());  // the only step ends
    s.view.events.clear();
    // False in both cases, because no effect was left to start.
    EXPECT_FALSE(s.tl->OnForwardOne(s.Rect()));
    EXPECT_EQ(s.view.Types(), c.events);
    EXPECT_EQ(s.tl->HasOffscreenGC(), c.keepsResources);
    if (c.events.size() == 2) {
      EXPECT_EQ(s.view.events[1].value, 3u);  // the next page starts afresh
      // The event is still sent under the page being left; its value holds the page to go to.
      EXPECT_EQ(s.view.events[1].page, 2u);
      EXPECT_EQ(s.view.events[1].context, nullptr);
      EXPECT_EQ(s.view.GetDeletedTimers(), (std::vector<unsigned long>{1}));
      EXPECT_EQ(s.tl->GetTimerID(), 0u);
    } else {
      EXPECT_TRUE(s.view.GetDeletedTimers().empty());
    }
    At(10000);
  }
}

TEST_F(TimeLinePlayTest, FreezingAtTenThousandAndMeltingAtThirteenThousandDelaysTriggersByThreeThousand) {
  Stage s;
  CPDSequence* main = s.Main({{1, 0, 5000}, {2, 500, 5000}});
  s.Start();
  // Sets the clock back so that the click falls 1000 ms before the freeze.
  At(9000);
  s.tl->OnForwardOne(s.Rect());
  // The first tick after the click starts both effects, as the 500 ms delay of effect 1 ran out at
  // 9500. Their own trigger ticks are therefore 9600, while the sequence keeps 9000.
  At(9600);
  s.tl->OnTimer(s.Rect());
  s.TakeLog();
  At(10000);
  // Freezing gives up the timer and the drawing context and remembers the tick, from which melting
  // works out the delay.
  s.tl->FreezeAnimation(1);
  EXPECT_EQ(s.tl->GetFrozenTick(), 10000u);
  EXPECT_FALSE(s.tl->HasOffscreenGC());
  EXPECT_EQ(s.view.GetDeletedTimers().size(), 1u);
  // Ticks that still arrive find no drawing context and do nothing.
  At(11000);
  s.tl->OnTimer(s.Rect());
  EXPECT_TRUE(s.TakeLog().empty());

  At(13000);
  s.tl->MeltAnimation(1);
  EXPECT_TRUE(s.tl->HasOffscreenGC());
  EXPECT_EQ(s.view.GetTimerRequests().size(), 3u);  // start, click, melt
  // The frozen 3000 ms are added to every stored tick: 9000 becomes 12000 for the sequence, 9600
  // becomes 12600 for the effects.
  EXPECT_EQ(main->GetTriggerTick(), 12000u);
  EXPECT_EQ(main->GetEffectAt(0)->GetTriggerTick(), 12600u);
  EXPECT_EQ(main->GetEffectAt(1)->GetTriggerTick(), 12600u);
  EXPECT_EQ(s.TakeLog(), (Log{"E0 delay 3000", "E1 delay 3000"}));
  // The step ends 5000 ms of playing after the click, frozen time left
  // out.
  At(16999);
  // The end is measured from the sequence's tick, 12000 + 5000 = 17000. Measured from the effect's
  // own 12600 it would come at 17600.
  s.tl->OnTimer(s.Rect());
  EXPECT_FALSE(main->GetEffectAt(0)->IsAnimated());
  At(17000);
  s.tl->OnTimer(s.Rect());
  EXPECT_TRUE(main->GetEffectAt(0)->IsAnimated());
}

TEST_F(TimeLinePlayTest, TimerMovesToTheDocumentsNewView) {
  Stage s;
  s.Main({{1, 0, 100}});
  s.Start();
  EventView other;
  other.SetTimerHandle(7);
  s.doc.RemoveView(&s.view);
  s.doc.AddView(&other);
  // The timer still belongs to the old view, so it is deleted there before the new view supplies
  // one.
  s.tl->CreateTimer();
  EXPECT_EQ(s.view.GetDeletedTimers(), (std::vector<unsigned long>{1}));
  EXPECT_EQ(s.tl->GetTimerView(), &other);
  EXPECT_EQ(s.tl->GetTimerID(), 7u);
  // The second view is destroyed before the Stage, so it must not stay registered with the Stage's
  // document.
  s.doc.RemoveView(&other);
  s.doc.AddView(&s.view);
}

TEST_F(TimeLinePlayTest, BackwardOffTheFirstPageKeepsTheTimerOnlyWithAnimatedObjects) {
  Stage s(0);
  s.Main({{1, 0, 100}});
  s.Start();
  EXPECT_FALSE(s.tl->OnBackwardOne(s.Rect()));
  EXPECT_EQ(s.view.Types(), (std::vector<unsigned>{130}));
  // Nothing was clicked, so no object is being animated and the timer can go. The drawing context
  // stays, unlike when the page is left going forward.
  EXPECT_EQ(s.view.GetDeletedTimers().size(), 1u);
  EXPECT_TRUE(s.tl->HasOffscreenGC());
}

// Old effect records: effect 0 builds shape 7 by paragraph; effect 1 on
// the whole of shape 7 with the shape included.
TEST_F(TimeLinePlayTest, RepairOfOldEffectRecords) {
  struct Case {
    const char* name;
    uint16_t preset1;
    uint8_t wantShapeIncluded, wantLevel;
  };
  // With preset 10 on both effects, effect 1 loses its included shape and stays at level 0. With
  // preset 11 it keeps the shape and is raised to paragraph level 1.
  const Case cases[] = {{"same preset", 10, 0, 0}, {"other preset", 11, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    CPDSequence* main = s.Main({{}, {}});
    // References into the effects' own records, so the corrections can be read back through them.
    tagPDEffect& e0 = main->GetEffectAt(0)->GetPDEffectStru();
    tagPDEffect& e1 = main->GetEffectAt(1)->GetPDEffectStru();
    e0.targetID = 7, e0.paragraph = 1, e0.information.paragraphLevel = 1, e0.information.shapeIncluded = 0, e0.presetID = 10;
    e1.targetID = 7, e1.paragraph = 0, e1.information.paragraphLevel = 0, e1.information.shapeIncluded = 1, e1.presetID = c.preset1;
    s.tl->InitializeAnimation();
    EXPECT_EQ(e1.information.shapeIncluded, c.wantShapeIncluded);
    EXPECT_EQ(e1.information.paragraphLevel, c.wantLevel);
    EXPECT_EQ(e0.information.paragraphLevel, 1);
  }
}

TEST_F(TimeLinePlayTest, RepairOfInteractiveEffects) {
  Stage s;
  CPDSequence* main = s.Main({{}});
  CPDSequence* inter = s.Interactive({{}, {}, {}});
  tagPDEffect& m0 = main->GetEffectAt(0)->GetPDEffectStru();
  // Names a paragraph but has level 0, a mismatch that is corrected to level 1.
  m0.targetID = 7, m0.paragraph = 2, m0.information.paragraphLevel = 0;
  tagPDEffect& i0 = inter->GetEffectAt(0)->GetPDEffectStru();
  tagPDEffect& i1 = inter->GetEffectAt(1)->GetPDEffectStru();
  tagPDEffect& i2 = inter->GetEffectAt(2)->GetPDEffectStru();
  // Shape included, whole object, another effect on shape 7 by paragraph.
  i0.targetID = 7, i0.information.shapeIncluded = 1;
  i1.targetID = 7, i1.information.shapeIncluded = 1, i1.information.iterateType = 1;  // by word: left alone
  // Raised because of its own paragraph, although no other effect targets shape 8.
  i2.targetID = 8, i2.information.shapeIncluded = 1, i2.paragraph = 1;
  s.tl->InitializeAnimation();
  s.tl->InitializeAnimation();  // once only
  EXPECT_EQ(m0.information.paragraphLevel, 1);
  // The paragraph effect on shape 7 is m0, so effects of the main sequence count for an
  // interactive one too.
  EXPECT_EQ(i0.information.paragraphLevel, 1);
  EXPECT_EQ(i1.information.paragraphLevel, 0);
  EXPECT_EQ(i2.information.paragraphLevel, 1);
}

}  // namespace
