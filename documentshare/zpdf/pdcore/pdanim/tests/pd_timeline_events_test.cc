/*
 * Drives a timeline with local calls and received events, then checks what it sends, which effects
 * it reverts or completes, and what its saved context holds. Context builds a context by hand, and
 * Of flattens one into tuples that can be compared. The clock stands at 10000 when a test begins;
 * At moves it, and playing effects advance when OnTimer is called afterwards. A test that looks at
 * one reaction first empties the effect log and the list of sent events, because the earlier steps
 * fill them too. The longest test hands a presenter's events to an attendee and compares the two
 * timelines.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/tests/pd_anim_test_util.h"

namespace {

using namespace pdanimtest;
using Log = std::vector<std::string>;

class TimeLineEventsTest : public AnimTest {};

// A context of one page: sequence statuses (global id, next index) and
// ended effect statuses (global id, effect).
std::unique_ptr<CPDAnimContext> Context(long page, std::vector<std::pair<uint16_t, int32_t>> sequences,
                                        std::vector<std::pair<uint16_t, uint16_t>> ended) {
  auto c = std::make_unique<CPDAnimContext>();
  c->SetPageNumber(page);
  for (auto [id, index] : sequences) c->AddOneSequenceStatus(new CPDSequenceStatus(tagSequenceStatus{id, index, 0}));
  // State 1 stands for an ended effect; a playing one is saved with state 0.
  for (auto [id, effect] : ended) c->AddOneEffectStatus(new CPDEffectStatus(tagPDEffectStatus{id, effect, 1, 0}));
  return c;
}

// Sequence statuses (id, index) and effect statuses (id, effect, state).
using Statuses = std::tuple<std::vector<std::pair<int, int>>, std::vector<std::tuple<int, int, int>>>;
// Leaves out the elapsed and time fields, so contexts saved at different ticks compare equal when
// positions and states match. The records keep their order, so a different order counts as a
// difference.
Statuses Of(const CPDAnimContext& c) {
  Statuses out;
  for (unsigned long i = 0; i < c.GetSequenceStatusCount(); ++i) {
    const tagSequenceStatus& r = c.GetSequenceStatusAt(i)->GetPDSequenceStatusStru();
    std::get<0>(out).emplace_back(r.sequenceId, r.currentEffect);
  }
  for (unsigned long i = 0; i < c.GetEffectStatusCount(); ++i) {
    const tagPDEffectStatus& r = c.GetEffectStatusAt(i)->GetPDEffectStatusStru();
    std::get<1>(out).emplace_back(r.sequenceId, r.effectId, r.state);
  }
  return out;
}

// The local user played effect 0 and 1 to their end; the presenter's
// context says 0, 1 and 2 have ended and the next click starts 3.
TEST_F(TimeLineEventsTest, ReceivedForwardStepAlignsWithADifferentContextFirst) {
  Stage s;
  CPDSequence* main = s.Main({{1, 0, 100}, {1, 0, 100}, {1, 0, 100}, {1, 0, 100}});
  s.Start();
  // Each round clicks, ticks in the middle of the effect and ticks again exactly at its end, 100
  // ms after the click. Effect 0 is thus over before the click at 11000 starts effect 1, and the
  // local position ends up at 2.
  for (long at : {10000, 11000}) {
    At(at);
    s.tl->OnForwardOne(s.Rect());
    At(at + 50);
    s.tl->OnTimer(s.Rect());
    At(at + 100);
    s.tl->OnTimer(s.Rect());
  }
  s.TakeLog();
  s.view.events.clear();
  // Index 3 is the effect the next click would start, one past the last ended effect 2.
  const std::unique_ptr<CPDAnimContext> received = Context(2, {{0, 3}}, {{0, 0}, {0, 1}, {0, 2}});

  // 129 is the event of a step forward. It carries the sender's context from before the step, so
  // the receiver has to reach that state before it steps itself.
  s.tl->OnAnimEventReceive(129, received.get(), s.Rect(), 0);
  // Local effects undone last first, the received ones completed, then the
  // step from the received position.
  EXPECT_EQ(s.TakeLog(), (Log{"E1 revert", "E0 revert", "E0 flush", "E1 flush", "E2 flush"}));
  EXPECT_EQ(main->GetTriggerEffects().size(), 1u);
  EXPECT_EQ(main->GetTriggerEffects()[0], main->GetEffectAt(3));
  // The step took effect 3, the last of four, so the index now equals the effect count.
  EXPECT_EQ(main->GetNextToClickEffectIndex(), 4);
  // Each revert and each completion saves the context; the restore is
  // announced in between.
  EXPECT_EQ(s.view.Types(), (std::vector<unsigned>{134, 134, 133, 134, 134, 134}));
}

TEST_F(TimeLineEventsTest, ReceivedForwardStepWithAnEqualContextStepsAtOnce) {
  Stage s;
  CPDSequence* main = s.Main({{1, 0, 100}, {1, 0, 100}});
  s.Start();
  // A copy, so that equality has to be found by content and not by comparing an object with
  // itself.
  const std::unique_ptr<CPDAnimContext> same = s.tl->GetAnimContect()->Clone();
  s.tl->OnAnimEventReceive(129, same.get(), s.Rect(), 0);
  EXPECT_EQ(main->GetTriggerEffects().size(), 1u);
  EXPECT_EQ(main->GetNextToClickEffectIndex(), 1);
  // A restore would have logged reverts or completions. The step itself logs nothing yet, since an
  // effect logs its start on the next tick.
  EXPECT_TRUE(s.TakeLog().empty());
  for (const SentEvent& e : s.view.events) EXPECT_NE(e.type, 133u);
}

TEST_F(TimeLineEventsTest, EventsThatChangeNothing) {
  Stage s;
  CPDSequence* main = s.Main({{1, 0, 100}, {1, 0, 100}});
  s.Start();
  s.tl->OnForwardOne(s.Rect());
  At(10200);
  s.tl->OnTimer(s.Rect());
  s.TakeLog();
  s.view.events.clear();
  const Statuses before = Of(*s.tl->GetAnimContect());
  // Differs from the local context in both position and ended effects, so applying it by mistake
  // would show in the comparison below.
  const std::unique_ptr<CPDAnimContext> other = Context(2, {{0, 2}}, {{0, 1}});
  // 134 announces a saved context. A receiver must not take it as an order to restore.
  for (unsigned type : {134u, 135u, 11u}) s.tl->OnAnimEventReceive(static_cast<unsigned char>(type), other.get(), s.Rect(), 0);
  // Neither call may leave a record: state 5 is not one of the states 0 and 1 used for playing and
  // ended effects, and the second call names no effect.
  s.tl->RecordEffectStatus(main->GetEffectAt(1), main, 5, 0);
  s.tl->RecordEffectStatus(nullptr, main, 1, 0);
  EXPECT_EQ(Of(*s.tl->GetAnimContect()), before);
  EXPECT_TRUE(s.TakeLog().empty());
  EXPECT_TRUE(s.view.events.empty());
}

TEST_F(TimeLineEventsTest, CompletingAndUndoingAnEffectSaveTheContext) {
  Stage s;
  CPDSequence* main = s.Main({{1, 0, 100}});
  s.Start();
  s.tl->OnForwardOne(s.Rect());
  At(10050);
  s.tl->OnTimer(s.Rect());
  // Drops what the start, the click and the first tick sent, so the single 134 below belongs to
  // the tick that ends the effect.
  s.view.events.clear();
  At(10100);
  s.tl->OnTimer(s.Rect());
  ASSERT_EQ(s.view.Types(), (std::vector<unsigned>{134}));
  EXPECT_EQ(Of(*s.view.events[0].context), (Statuses{{{0, 1}}, {{0, 0, 1}}}));
  // The document keeps the page's context too.
  ASSERT_NE(s.doc.GetAnimContext(2), nullptr);
  EXPECT_EQ(Of(*s.doc.GetAnimContext(2)), Of(*s.tl->GetAnimContect()));
  s.view.events.clear();
  s.tl->OnBackwardOne(s.Rect());
  // 130 goes out for the step back, then 134 for the save that the revert makes.
  ASSERT_EQ(s.view.Types(), (std::vector<unsigned>{130, 134}));
  // Undoing removes the record of effect 0 altogether; it does not fall back to state 0.
  EXPECT_EQ(Of(*s.view.events[1].context), (Statuses{{{0, 0}}, {}}));
  EXPECT_EQ(main->GetNextToClickEffectIndex(), 0);
}

TEST_F(TimeLineEventsTest, ReplayedRestoreOfAnEmptyContext) {
  struct Case {
    const char* name;
    bool playedFirst;
    Log log;
  };
  const Case cases[] = {{"empty on empty: triggers only", false, {}},
                        {"empty on played: revert, reset, triggers", true, {"E0 revert"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    s.remote.SetPlayingMode(true);
    // The first effect starts with the page.
    CPDSequence* main = s.Main({{3, 0, 100}, {1, 0, 100}});
    // InitializeTrigger is left out here because arming the first step is what the received event
    // has to do. The played case calls it itself below.
    s.tl->InitializeAnimation();
    s.tl->PrepareAnimation();
    s.TakeLog();
    if (c.playedFirst) {
      s.tl->InitializeTrigger();
      At(10050);
      s.tl->OnTimer(s.Rect());
      At(10100);
      s.tl->OnTimer(s.Rect());
      ASSERT_EQ(main->GetNextToClickEffectIndex(), 1);
      ASSERT_TRUE(main->GetEffectAt(0)->IsAnimated());
      s.TakeLog();
    }
    // Both cases reach this point with nothing armed, so the one trigger effect found later must
    // come from the event.
    ASSERT_EQ(main->GetTriggerEffects().size(), 0u);
    const CPDAnimContext empty;
    s.tl->OnAnimEventReceive(133, &empty, s.Rect(), 0);
    EXPECT_EQ(s.TakeLog(), c.log);
    // Armed again: the first effect is the step, from the start.
    ASSERT_EQ(main->GetTriggerEffects().size(), 1u);
    EXPECT_EQ(main->GetTriggerEffects()[0], main->GetEffectAt(0));
    EXPECT_FALSE(main->GetEffectAt(0)->IsAnimated());
    EXPECT_EQ(main->GetNextToClickEffectIndex(), 1);
    // The clock outlives the Stage, so the next case needs it set back to its starting value.
    At(10000);
  }
}

TEST_F(TimeLineEventsTest, ReceivedShapeTriggerIds) {
  struct Case {
    const char* name;
    bool withMain;
    unsigned long id;
    bool starts;
  };
  // The id is a global one: the main sequence takes 0 if there is one, and the interactive
  // sequences follow. 0x10000 is tried without a main sequence because cutting it to 16 bits would
  // give 0, which there names the interactive sequence and would start it.
  const Case cases[] = {
      {"id 0 names the main sequence", true, 0, false},
      {"id 1 is the first interactive one", true, 1, true},
      {"id 0 without a main sequence", false, 0, true},
      {"negative", false, 0xFFFFFFFFul, false},
      {"beyond 16 bits", false, 0x10000ul, false},
      {"unknown", true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    if (c.withMain) s.Main({{1}});
    CPDSequence* inter = s.Interactive({{1}});
    s.Start();
    // Passing the timeline's own context leaves nothing to restore, so the id alone decides the
    // result.
    s.tl->OnAnimEventReceive(131, s.tl->GetAnimContect(), s.Rect(), c.id);
    EXPECT_EQ(!inter->GetTriggerEffects().empty(), c.starts);
  }
}

TEST_F(TimeLineEventsTest, RestoredIndexIsKeptWithinTheSequence) {
  struct Case {
    int32_t index;
    long want;
  };
  // With three effects the index is held between -1 and 3: 1000000 becomes 3, one past the last
  // effect, -50 becomes -1, and 2 stays as it is.
  for (const Case& c : {Case{1000000, 3}, Case{-50, -1}, Case{2, 2}}) {
    SCOPED_TRACE(c.index);
    Stage s;
    CPDSequence* main = s.Main({{1}, {1}, {1}});
    s.Start();
    const std::unique_ptr<CPDAnimContext> received = Context(2, {{0, c.index}}, {});
    s.tl->RestoreAnimContext(received.get(), s.Rect());
    EXPECT_EQ(main->GetNextToClickEffectIndex(), c.want);
    // Both walks stay within the effects.
    s.tl->OnBackwardOne(s.Rect());
    s.tl->OnForwardOne(s.Rect());
  }
}

TEST_F(TimeLineEventsTest, SavedContextHoldsPlayingEffectsAsPending) {
  Stage s;
  s.Main({{1, 0, 1000}, {2, 0, 1000}, {1}});
  s.Start();
  s.tl->OnForwardOne(s.Rect());
  At(10050);
  s.tl->OnTimer(s.Rect());
  // No tick follows, so the 400 ms below come from the clock at the moment of saving: 10400 minus
  // the click at 10000.
  At(10400);
  CPDAnimContext* saved = s.tl->SaveAnimContext();
  // Effects 0 and 1 play together as one step. The saved index is the start of that step, 0, and
  // not 2, where the next click would begin.
  EXPECT_EQ(Of(*saved), (Statuses{{{0, 0}}, {{0, 0, 0}, {0, 1, 0}}}));
  EXPECT_EQ(saved->GetSequenceStatusAt(0)->GetPDSequenceStatusStru().elapsed, 400u);
  EXPECT_EQ(saved->GetEffectStatusAt(1)->GetPDEffectStatusStru().time, 400u);
}

// The presenter clicks through a page with a main and an interactive
// sequence; every event it sends reaches the attendee as the PDU reader
// gives it back. Both run their own ticks on the same clock.
TEST_F(TimeLineEventsTest, AttendeeFollowsThePresenterEventByEvent) {
  // Effects 0 to 2 form the first step: effect 0 on the click, effect 1 alongside it after 100 ms,
  // effect 2 after them. Effects 3 and 4 each need a click of their own.
  const std::vector<E> mainEffects{{1, 0, 300}, {2, 100, 300}, {3, 0, 300, 1, 1}, {1, 0, 300, 1, 3}, {1, 0, 300}};
  const std::vector<E> interEffects{{1, 0, 300}, {3, 0, 200}};
  Stage presenter, attendee;
  for (Stage* s : {&presenter, &attendee}) {
    s->Main(mainEffects);
    s->Interactive(interEffects);
    s->Start();
  }
  // Kept across calls of deliver, so an event is handed over once and in the order it was sent.
  size_t delivered = 0;
  const auto deliver = [&] {
    for (; delivered < presenter.view.events.size(); ++delivered) {
      const SentEvent& e = presenter.view.events[delivered];
      attendee.tl->OnAnimEventReceive(static_cast<unsigned char>(e.type), e.context.get(), attendee.Rect(), e.value);
      // Compares with the presenter's context as it stands now, not with the copy in the event, so
      // the first event of a batch already has to bring the attendee level.
      EXPECT_EQ(Of(*attendee.tl->GetAnimContect()), Of(*presenter.tl->GetAnimContect())) << "event " << delivered;
    }
  };
  long now = 10000;
  // Both timelines tick before the events are handed over, so the attendee meets the end of an
  // effect on its own clock first and the presenter's event for it afterwards.
  const auto run = [&](long ms) {
    for (long end = now + ms; now < end;) {
      now += 50;
      At(now);
      presenter.tl->OnTimer(presenter.Rect());
      attendee.tl->OnTimer(attendee.Rect());
      deliver();
    }
  };
  CPDSequence* inter = presenter.tl->GetInteractiveSequenceAt(0);
  // The clicks are placed to hit playing effects as well as idle sequences. The second click comes
  // after 200 ms, while effect 0 still has 100 ms to go, and the click after the shape trigger
  // comes 100 ms into an interactive effect of 300 ms.
  const std::vector<std::function<void()>> steps{
      [&] { presenter.tl->OnForwardOne(presenter.Rect()); },
      [&] { run(200); },
      [&] { presenter.tl->OnForwardOne(presenter.Rect()); },  // completes the step, starts the next
      [&] { run(1000); },
      [&] { presenter.tl->OnShapeTrigger(presenter.Rect(), inter); },
      [&] { run(100); },
      [&] { presenter.tl->OnForwardOne(presenter.Rect()); },
      [&] { run(1000); },
      [&] { presenter.tl->OnBackwardOne(presenter.Rect()); },
      [&] { presenter.tl->OnForwardOne(presenter.Rect()); },
      [&] { run(400); },
      [&] { presenter.tl->OnFlushAll(presenter.Rect()); },
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i]();
    // Clicks send events outside run, so they have to be handed over here before comparing.
    deliver();
    EXPECT_EQ(Of(*attendee.tl->GetAnimContect()), Of(*presenter.tl->GetAnimContect()));
    // The context gives a playing step by its start, so the live position is compared separately.
    EXPECT_EQ(attendee.tl->GetMainSequence()->GetNextToClickEffectIndex(),
              presenter.tl->GetMainSequence()->GetNextToClickEffectIndex());
  }
  // The checks inside deliver run once per event, so they would prove nothing if hardly any had
  // been sent.
  ASSERT_GT(delivered, 10u);

  // A late attendee starts from the context the presenter's document keeps
  // for the page.
  Stage late;
  late.Main(mainEffects);
  late.Interactive(interEffects);
  late.Start();
  ASSERT_NE(presenter.doc.GetAnimContext(2), nullptr);
  late.tl->RestoreAnimContext(presenter.doc.GetAnimContext(2), late.Rect());
  EXPECT_EQ(Of(*late.tl->GetAnimContect()), Of(*presenter.tl->GetAnimContect()));
  // Equal contexts could come from copied records alone; the flags show that the effects
  // themselves were brought to the same state.
  for (uint16_t i = 0; i < mainEffects.size(); ++i) {
    EXPECT_EQ(late.tl->GetMainSequence()->GetEffectAt(i)->IsAnimated(),
              presenter.tl->GetMainSequence()->GetEffectAt(i)->IsAnimated())
        << i;
  }
}

}  // namespace

namespace {

// The page restores from the copy its document keeps, which every revert
// replaces while the restore runs.
TEST_F(TimeLineEventsTest, RestoringFromTheDocumentsOwnCopyOfTheContext) {
  Stage s;
  CPDSequence* main = s.Main({{1, 0, 100}, {1, 0, 100}});
  s.Start();
  s.tl->OnForwardOne(s.Rect());
  At(10050);
  s.tl->OnTimer(s.Rect());
  At(10100);
  s.tl->OnTimer(s.Rect());
  // Taken by value, since the context it is read from changes during the restore.
  const Statuses played = Of(*s.tl->GetAnimContect());
  ASSERT_NE(s.doc.GetAnimContext(2), nullptr);
  s.TakeLog();
  // Reverting effect 0 saves a context with index 0 and no ended effects over the document's copy.
  // A restore that went on reading from there would neither complete effect 0 again nor come back
  // to index 1.
  s.tl->RestoreAnimContext(s.doc.GetAnimContext(2), s.Rect());
  EXPECT_EQ(s.TakeLog(), (Log{"E0 revert", "E0 flush"}));
  EXPECT_EQ(Of(*s.tl->GetAnimContect()), played);
  EXPECT_EQ(main->GetNextToClickEffectIndex(), 1);
}

}  // namespace
