/*
 * Tests an animation sequence at two levels: how it is stored, and how it plays on a time line.
 * The storage tests build records byte by byte, read them into a CPDSequence and compare what it
 * writes back with the same bytes. The playing tests set up a Stage (document, page, time line and
 * view), call Start, then alternate At, which sets the clock, with OnTimer or a click, because
 * effects begin and end inside those calls and not when the clock is set. Results are read from
 * the log of behaviour calls, the events the view received, the effects in the current step and
 * the index of the next effect to be clicked.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/tests/pd_anim_test_util.h"
#include "documentshare/zpdf/pdcore/pdanim/tests/pd_effect_fixture.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"

namespace {

using namespace pdanimtest;
using Log = std::vector<std::string>;
using pdpagetest::Bytes;
using pdpagetest::Fixture;

class SequenceTest : public AnimTest {};

// Returns the stored effectIndex of each effect in the order given, so a test can check the order
// inside a step as well as its members. The pointers must not be null.
std::vector<long> Indices(const std::vector<CPDEffect*>& effects) {
  std::vector<long> out;
  for (const CPDEffect* e : effects) out.push_back(e->GetPDEffectStru().effectIndex);
  return out;
}

// The search is pinned to position 0 and so is a prefix test: "E1 start 0" matches "E1", while
// "E10 start 0" does not because of the blank before "start".
bool Started(const Log& log, const std::string& effect) {
  for (const std::string& line : log) {
    if (line.rfind(effect + " start", 0) == 0) return true;
  }
  return false;
}

// ---- stored forms -----------------------------------------------------------

// One effect in its early layout, with one behaviour.
Bytes EffectBody(unsigned trigger, unsigned index) {
  pdeffectfix::Effect e;
  e.timing.trigger = static_cast<uint8_t>(trigger);
  e.timing.delay = 250;
  e.timing.repeat = -2;
  e.index = static_cast<uint16_t>(index);
  e.preset = 30001;
  e.target = 9;
  e.paragraph = 1;
  e.shapeIncluded = 1;
  e.paragraphLevel = 2;
  e.after = 3;
  return pdeffectfix::EarlyEffect(e);
}

TEST_F(SequenceTest, HandWrittenEarlyRecordReadsAndWritesBack) {
  // A two-byte count comes first, then the effect bodies back to back. The two bodies differ in
  // trigger and index, so a mix-up between them would show.
  const Bytes early = Fixture().u16(2).append(EffectBody(1, 0)).append(EffectBody(3, 1)).bytes;
  Stage s;
  CPDSequence seq(s.tl.get());
  seq.SetPDDocument(&s.doc);
  pdpagetest::Reader in(early);
  ASSERT_TRUE(seq.Do_Read_Early(in.ar()));
  ASSERT_EQ(seq.GetEffectCount(), 2u);
  // The second effect is the one checked because its fields come out right only if reading the
  // first consumed exactly its own bytes.
  const tagPDEffect& e1 = seq.GetEffectAt(1)->GetPDEffectStru();
  EXPECT_EQ(e1.timing.triggerType, 3);
  EXPECT_EQ(e1.timing.delay, 250u);
  EXPECT_EQ(e1.timing.repeatCount, -2);
  EXPECT_EQ(e1.effectIndex, 1);
  EXPECT_EQ(e1.presetID, 30001);
  EXPECT_EQ(e1.targetID, 9u);
  EXPECT_EQ(e1.information.paragraphLevel, 2);
  EXPECT_EQ(e1.information.afterEffect, 3);
  EXPECT_EQ(e1.behaviorCount, 1);
  EXPECT_EQ(seq.GetEffectAt(1)->GetBehaviorCount(), 1u);
  EXPECT_EQ(seq.GetEffectAt(0)->GetPDSequence(), &seq);
  CPDMemArchive out;
  ASSERT_TRUE(seq.Do_Write_Early(out));
  EXPECT_EQ(pdpagetest::Contents(out), early);
  // Cut anywhere, the record fails.
  for (size_t cut : {size_t{1}, size_t{2}, size_t{20}, early.size() - 1}) {
    SCOPED_TRACE(cut);
    CPDSequence cutSeq;
    // One byte splits the count itself, two bytes leave a count of 2 with no effect behind it, and
    // the last cut loses just the final byte.
    pdpagetest::Reader part(Bytes(early.begin(), early.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(cutSeq.Do_Read_Early(part.ar()));
  }
}

// Header: its size 11, flags 0x0F, type 129, record size, object id -1.
Bytes SequenceRecord(const Bytes& body) {
  // The header is 1 + 1 + 1 + 4 + 4 = 11 bytes and the record size includes it: a body with a
  // count and two ids has 2 + 8 = 10 bytes, giving 21.
  return Fixture().u8(11).u8(0x0F).u8(129).u32(static_cast<uint32_t>(11 + body.size())).u32(0xFFFFFFFF)
      .append(body).bytes;
}

TEST_F(SequenceTest, CurrentRecordNamesItsEffectsOnThePage) {
  Stage s;
  // Two effects of the page, and an object of another type under a third
  // id.
  auto* e0 = new CPDEffect;
  auto* e1 = new CPDEffect;
  e1->GetPDEffectStru().effectIndex = 1;
  const auto id0 = static_cast<uint32_t>(s.page.AddObject(e0, 256, 0));
  const auto id1 = static_cast<uint32_t>(s.page.AddObject(e1, 256, 0));
  const auto other = static_cast<uint32_t>(s.page.AddObject(new CPDSequence, 256, 0));
  // The ids are listed in neither creation nor index order, so the checks below show that a slot
  // follows the record and not the effectIndex.
  const Bytes record = SequenceRecord(Fixture().u16(3).u32(id1).u32(other).u32(id0).bytes);

  pdpagetest::Reader in(record);
  std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in.ar(), s.doc, PDSER_CURRENT, &s.page);
  ASSERT_TRUE(obj);
  ASSERT_TRUE(obj->SerializeFromArchive(in.ar(), PDSER_CURRENT, &s.page));
  auto* seq = dynamic_cast<CPDSequence*>(obj.get());
  ASSERT_NE(seq, nullptr);
  seq->SetPDTimeLine(s.tl.get());
  seq->InitializeObject(s.doc);
  seq->InitializeObject(s.doc);  // bound once
  EXPECT_EQ(seq->GetEffectAt(0), e1);
  EXPECT_EQ(seq->GetEffectAt(1), e0);
  // The id exists on the page but belongs to a sequence, not an effect. Its slot stays in place
  // and empty, and the id still has to be written back for the bytes below to match.
  EXPECT_EQ(seq->GetEffectAt(2), nullptr);
  EXPECT_EQ(e0->GetPDSequence(), seq);
  CPDMemArchive out;
  ASSERT_TRUE(seq->SerializeToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(pdpagetest::Contents(out), record);

  // A short id array is refused; count 0 is a single zero.
  for (const Bytes& body : {Fixture().u16(2).u32(id0).bytes, Fixture().u16(0).bytes}) {
    pdpagetest::Reader r(SequenceRecord(body));
    std::unique_ptr<CPDIDObject> o = CPDIDObject::CreateObject(r.ar(), s.doc, PDSER_CURRENT, &s.page);
    ASSERT_TRUE(o);
    // A body of 2 bytes is the zero count and must succeed. The other has 6 bytes: its count
    // promises two ids, 8 bytes, but just 4 follow. In both cases no id array may be left behind.
    EXPECT_EQ(o->SerializeFromArchive(r.ar(), PDSER_CURRENT, &s.page), body.size() == 2);
    EXPECT_EQ(dynamic_cast<CPDSequence*>(o.get())->GetEffectIDs(), nullptr);
  }
}

TEST_F(SequenceTest, WritingRegistersOwnedEffectsOnce) {
  Stage s;
  CPDSequence* seq = s.Sequence({{}, {2}});
  CPDMemArchive out;
  // These effects were not added to the page by the test; writing is what registers them and fills
  // the id array, so the ids can be read only after this call.
  ASSERT_TRUE(seq->SerializeToArchive(out, PDSER_CURRENT));
  ASSERT_NE(seq->GetEffectIDs(), nullptr);
  const uint32_t a = seq->GetEffectIDs()[0], b = seq->GetEffectIDs()[1];
  EXPECT_EQ(s.page.GetObjectByIDandType(a, CPDEffect::kType), seq->GetEffectAt(0));
  EXPECT_EQ(pdpagetest::Contents(out), SequenceRecord(Fixture().u16(2).u32(a).u32(b).bytes));
  CPDMemArchive again;
  ASSERT_TRUE(seq->SerializeToArchive(again, PDSER_CURRENT));
  // A second registration would hand out new ids and change the bytes.
  EXPECT_EQ(pdpagetest::Contents(again), pdpagetest::Contents(out));
  delete seq;  // the effects now belong to the page
}

// ---- steps ------------------------------------------------------------------

TEST_F(SequenceTest, IndefiniteEffectCarriesTheFollowingAfterPreviousEffectInItsStep) {
  Stage s;
  // Effect 0 never ends by itself, so an after-previous effect that waited for its end would never
  // start. Effect 1 therefore joins the same step, and its delay of 300 runs from the click at
  // 10000.
  CPDSequence* main = s.Main({{1, 0, kIndefinite}, {3, 300, 1000}});
  s.Start();
  ASSERT_TRUE(s.tl->OnForwardOne(s.Rect()));
  EXPECT_EQ(Indices(main->GetTriggerEffects()), (std::vector<long>{0, 1}));
  At(10299);
  s.tl->OnTimer(s.Rect());
  EXPECT_FALSE(Started(s.TakeLog(), "E1"));
  At(10300);  // its own delay, counted from the click
  s.tl->OnTimer(s.Rect());
  EXPECT_TRUE(Started(s.TakeLog(), "E1"));
}

TEST_F(SequenceTest, AfterPreviousEffectOfAFiniteStepStartsItsOwnStep) {
  Stage s;
  CPDSequence* main = s.Main({{1, 0, 500}, {2, 0, 500}, {3, 0, 500}});
  s.Start();
  ASSERT_TRUE(s.tl->OnForwardOne(s.Rect()));
  EXPECT_EQ(Indices(main->GetTriggerEffects()), (std::vector<long>{0, 1}));
  At(10050);
  s.tl->OnTimer(s.Rect());
  At(10500);
  // Both effects started at 10000 and last 500, so this call finds them finished. The new step
  // takes 10500 as its tick, and its effect starts at the next timer call.
  s.tl->OnTimer(s.Rect());  // both end; Determine builds the next step
  EXPECT_EQ(Indices(main->GetTriggerEffects()), (std::vector<long>{2}));
  EXPECT_EQ(main->GetTriggerTick(), 10500u);
  s.TakeLog();
  At(10550);
  s.tl->OnTimer(s.Rect());
  EXPECT_TRUE(Started(s.TakeLog(), "E2"));
}

TEST_F(SequenceTest, WhichSequencesStartWithThePage) {
  struct Case {
    const char* name;
    bool main;
    uint8_t trigger;
    uint16_t preset;
    std::vector<long> step;
    // Expected next effect to click right after Start; -1 means the sequence has not begun.
    long index;
  };
  const Case cases[] = {
      {"main, after previous", true, 3, 0, {0}, 1},
      {"main, with previous", true, 2, 0, {0}, 1},
      {"main, on click", true, 1, 0, {}, -1},
      {"interactive, after previous", false, 3, 0, {}, -1},
      {"interactive, preset 30001", false, 3, 30001, {0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    // The values are trigger, delay, duration, repeat count, after effect and preset. The second
    // effect waits for a click, so a started sequence stops at index 1.
    const std::vector<E> effects{{c.trigger, 0, 500, 1, 0, c.preset}, {1}};
    CPDSequence* seq = c.main ? s.Main(effects) : s.Interactive(effects);
    At(12345);
    s.Start();
    EXPECT_EQ(Indices(seq->GetTriggerEffects()), c.step);
    EXPECT_EQ(seq->GetNextToClickEffectIndex(), c.index);
    if (!c.step.empty()) {
      EXPECT_EQ(seq->GetTriggerTick(), 12345u);
    }
    // The clock is not part of the Stage, so it is put back for the next case.
    At(10000);
  }
}

TEST_F(SequenceTest, ClickDuringAStepCompletesItAndStartsTheNext) {
  Stage s;
  // An end-of-slide effect with a with-previous partner, then a click.
  CPDSequence* main = s.Main({{1, 0, 1000, -2}, {2, 0, 1000}, {1, 0, 1000}});
  s.Start();
  s.tl->OnForwardOne(s.Rect());
  At(10050);
  s.tl->OnTimer(s.Rect());
  At(10100);
  ASSERT_TRUE(s.tl->OnForwardOne(s.Rect()));
  EXPECT_TRUE(main->GetEffectAt(1)->IsAnimated());
  EXPECT_FALSE(main->GetEffectAt(0)->IsAnimated());  // goes on
  // The new step's own effect comes first and the one carried over follows. The tick restarts at
  // the click, so effect 2 ends at 10100 + 1000 = 11100.
  EXPECT_EQ(Indices(main->GetTriggerEffects()), (std::vector<long>{2, 0}));
  EXPECT_EQ(main->GetTriggerTick(), 10100u);
  // When that step has ended only the end-of-slide effect goes on, and
  // the sequence does not move on by itself.
  At(10150);
  s.tl->OnTimer(s.Rect());
  At(11100);
  s.tl->OnTimer(s.Rect());
  EXPECT_TRUE(main->GetEffectAt(2)->IsAnimated());
  EXPECT_EQ(Indices(main->GetTriggerEffects()), (std::vector<long>{0}));
  At(14000);
  s.tl->OnTimer(s.Rect());
  s.tl->OnTimer(s.Rect());
  EXPECT_EQ(Indices(main->GetTriggerEffects()), (std::vector<long>{0}));
  EXPECT_FALSE(main->GetEffectAt(0)->IsAnimated());
}

TEST_F(SequenceTest, ClicksAfterTheLastStepApplyTheActionsAndPreviousClicksUndoThem) {
  Stage s;
  CPDSequence* main = s.Main({{1, 0, 100, 1, 1}, {1, 0, 100, 1, 3}});  // dim, then hide at the next step
  s.Start();
  // Plays one step of duration 100: the first timer call starts and animates it, the second, 150
  // after the click, finds it over and flushes it. The argument must be the time of the click.
  const auto play = [&](long from) {
    At(from + 50);
    s.tl->OnTimer(s.Rect());
    At(from + 150);
    s.tl->OnTimer(s.Rect());
  };
  s.tl->OnForwardOne(s.Rect());
  play(10000);
  At(11000);
  s.tl->OnForwardOne(s.Rect());
  play(11000);
  CPDEffect* e0 = main->GetEffectAt(0);
  CPDEffect* e1 = main->GetEffectAt(1);
  // Each step starts its behaviour at once and flushes it at its end; the
  // first effect is dimmed when its step ends, the second not yet hidden.
  EXPECT_EQ(s.TakeLog(), (Log{"E0 start 0", "E0 animate 10050", "E0 flush", "E1 start 0", "E1 animate 11050",
                              "E1 flush"}));
  EXPECT_TRUE(e0->IsDimmedOrHidden());
  EXPECT_FALSE(e1->IsDimmedOrHidden());
  EXPECT_EQ(main->GetNextToClickEffectIndex(), 2);
  // No effect is left to start, but the click still counts because it applies the pending hide.
  // The next click has nothing to do and returns false.
  EXPECT_TRUE(s.tl->OnForwardOne(s.Rect()));
  EXPECT_TRUE(e1->IsDimmedOrHidden());  // hidden
  EXPECT_TRUE(s.TakeLog().empty());
  EXPECT_FALSE(s.tl->OnForwardOne(s.Rect()));
  EXPECT_TRUE(s.TakeLog().empty());

  // Going back mirrors the clicks: the first call takes back just the hide, the second reverts
  // effect 1 and undims effect 0, the third reverts effect 0, and a fourth finds nothing to undo.
  EXPECT_TRUE(s.tl->OnBackwardOne(s.Rect()));
  EXPECT_FALSE(e1->IsDimmedOrHidden());  // shown again
  EXPECT_TRUE(e1->IsAnimated());
  EXPECT_TRUE(s.TakeLog().empty());
  EXPECT_TRUE(s.tl->OnBackwardOne(s.Rect()));
  EXPECT_EQ(s.TakeLog(), (Log{"E1 revert"}));
  EXPECT_FALSE(e0->IsDimmedOrHidden());  // undimmed
  EXPECT_FALSE(e1->IsAnimated());
  EXPECT_EQ(main->GetNextToClickEffectIndex(), 1);
  EXPECT_TRUE(s.tl->OnBackwardOne(s.Rect()));
  EXPECT_EQ(s.TakeLog(), (Log{"E0 revert"}));
  EXPECT_EQ(main->GetNextToClickEffectIndex(), 0);
  EXPECT_FALSE(s.tl->OnBackwardOne(s.Rect()));
}

TEST_F(SequenceTest, PreviousClickWithoutAnEarlierClickEffectGoesToZero) {
  Stage s;
  CPDSequence* main = s.Main({{2, 0, 100}, {3, 0, 100}, {1, 0, 100}});
  s.Start();  // the first step starts with the page
  ASSERT_EQ(main->GetNextToClickEffectIndex(), 2);
  EXPECT_TRUE(s.tl->OnBackwardOne(s.Rect()));
  // Effects 0 and 1 have triggers 2 and 3, so there is no click effect to stop at before index 2.
  EXPECT_EQ(main->GetNextToClickEffectIndex(), 0);
}

TEST_F(SequenceTest, TriggerClickOnAFullyPlayedInteractiveSequenceReplaysIt) {
  Stage s;
  s.Main({{1}});
  CPDSequence* inter = s.Interactive({{1, 0, 100}});
  s.Start();
  ASSERT_TRUE(s.tl->OnShapeTrigger(s.Rect(), inter));
  EXPECT_EQ(s.view.events.at(0).type, 131u);
  EXPECT_EQ(s.view.events.at(0).value, 1u);
  At(10050);
  s.tl->OnTimer(s.Rect());
  At(10100);
  s.tl->OnTimer(s.Rect());
  // An index equal to the effect count means fully played, which is what makes the next trigger
  // click a replay.
  ASSERT_EQ(inter->GetNextToClickEffectIndex(), 1);
  s.TakeLog();
  At(11000);
  ASSERT_TRUE(s.tl->OnShapeTrigger(s.Rect(), inter));
  EXPECT_EQ(s.TakeLog(), (Log{"E0 revert"}));
  EXPECT_EQ(Indices(inter->GetTriggerEffects()), (std::vector<long>{0}));
  EXPECT_EQ(inter->GetTriggerTick(), 11000u);
  EXPECT_EQ(inter->GetNextToClickEffectIndex(), 1);
  // A trigger click while it plays completes it.
  EXPECT_FALSE(s.tl->OnShapeTrigger(s.Rect(), inter));
  EXPECT_TRUE(inter->GetEffectAt(0)->IsAnimated());
}

TEST_F(SequenceTest, AutomaticPlayingDuration) {
  struct Case {
    const char* name;
    std::vector<E> effects;
    // The second case: 200 + 3 * 1000 = 3200 for the first effect; the 700 of its partner fits
    // inside; the third adds 100 + 300; with the closing 6000 that makes 9600. A click effect
    // after the first adds 2000, even when the one before it has trigger 4.
    uint32_t want;
  };
  const Case cases[] = {
      {"two clicks", {{1, 0, 1000}, {1, 0, 500}}, 1000 + 2000 + 500 + 6000},
      {"with and after previous", {{1, 200, 1000, 3}, {2, 0, 700}, {3, 100, 300}}, 200 + 3000 + 400 + 6000},
      {"trigger 4 adds nothing", {{4, 0, 1000}, {1, 0, 500}}, 2000 + 500 + 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    s.Main(c.effects);
    EXPECT_EQ(s.tl->GetAutoAnimationDuration(0), c.want);
  }
  Stage none;
  // Without a main sequence not even the closing 6000 is counted.
  EXPECT_EQ(none.tl->GetAutoAnimationDuration(0), 0u);
}

TEST_F(SequenceTest, FlushAllCompletesEverythingAndMovesToTheEnd) {
  Stage s;
  CPDSequence* main = s.Main({{1, 0, 100, 1, 1}, {2, 0, 100}, {1, 0, 100, 1, 3}});
  s.Start();
  s.tl->OnFlushAll(s.Rect());
  // The index ends at the effect count, the same position as after clicking through all steps.
  EXPECT_EQ(main->GetNextToClickEffectIndex(), 3);
  for (uint16_t i = 0; i < 3; ++i) EXPECT_TRUE(main->GetEffectAt(i)->IsAnimated()) << i;
  EXPECT_TRUE(main->GetEffectAt(0)->IsDimmedOrHidden());
  EXPECT_TRUE(main->GetEffectAt(2)->IsDimmedOrHidden());
  // 136 without a context first; each completed effect saves the context;
  // 134 with it last.
  EXPECT_EQ(s.view.Types(), (std::vector<unsigned>{136, 134, 134, 134, 134}));
  EXPECT_EQ(s.view.events.front().context, nullptr);
  ASSERT_NE(s.view.events.back().context, nullptr);
  EXPECT_EQ(s.view.events.back().context->GetEffectStatusCount(), 3u);
  EXPECT_EQ(s.view.events.back().context->GetEffectStatusAt(2)->GetPDEffectStatusStru().state, 1);
  // Undoing everything gives every effect back.
  main->Restore(nullptr, s.Rect(), s.tl.get());
  for (uint16_t i = 0; i < 3; ++i) EXPECT_FALSE(main->GetEffectAt(i)->IsAnimated()) << i;
  EXPECT_FALSE(main->GetEffectAt(0)->IsDimmedOrHidden());
  // Restoring also empties the saved context, which held one status per effect after the flush.
  EXPECT_EQ(s.tl->GetAnimContect()->GetEffectStatusCount(), 0u);
}

}  // namespace

namespace {

// A page whose table ids are used up refuses every new object: the
// effects it refuses are dropped, and the early record then holds what is
// left, with a count that says so.
TEST_F(SequenceTest, EffectsThePageRefusesAreDroppedAndNotCounted) {
  Stage s;
  CPDObjectTable* full = s.page.NewObjectTable(8);
  full->SetObjectTableID(0x1FFF);
  s.page.AddObjectTable(full);
  CPDSequence* main = s.Main({{}, {}});
  // Binding is the point where the effects are offered to the page, so the refusal shows after
  // this call: the slot is null and the early count has dropped from 2 to 0.
  main->InitializeObject(s.doc);
  EXPECT_EQ(main->GetEffectAt(0), nullptr);
  EXPECT_EQ(main->GetEarlyEffectCount(), 0u);
  CPDMemArchive early;
  ASSERT_TRUE(s.tl->Do_Write_Early(early));
  // Four zero bytes in all, so neither effect body was written.
  EXPECT_EQ(pdpagetest::Contents(early), Fixture().u8(0).u16(0).u8(0).bytes);
}

}  // namespace
