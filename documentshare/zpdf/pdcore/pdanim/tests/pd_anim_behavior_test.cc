// A behaviour's record in both forms, the ownership of its kind object,
// its clones, and the timing rules its effect drives it by.
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"

#include <gtest/gtest.h>

#include <limits>

#include "documentshare/zpdf/pdcore/pdanim/pd_command_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdanim/tests/pd_behavior_test_util.h"

namespace {

using namespace pdbehaviortest;

// Gives the record tests a timing whose fields mostly hold distinct values, so a field lost
// between reading and writing shows up when the bytes are compared. The reserved byte is set as
// well, because it has to survive the round trip like the named fields.
tagPDTiming StoredTiming() {
  tagPDTiming t = Timing(1500, 3, 250);
  t.triggerType = 2;
  t.triggerObjectID = 0x01020304;
  t.repeatDuration = 4000;
  t.accelerate = 30;
  t.decelerate = 20;
  t.autoReverse = 1;
  t.rewind = 1;
  t.reserved3 = 0x77;
  return t;
}

using BehaviorRecordTest = BehaviorTest;

// Reads the early form, checks each part of the result, then writes it back and expects the same
// bytes. In this form the kind's own record follows inline, so one read both fills the behaviour
// and creates its kind object.
TEST_F(BehaviorRecordTest, EarlyFormNestsTheKindRecordAfterTheKindByte) {
  const Bytes bytes = Fixture()
                          .u8(0xA1)  // first flag
                          .u8(0xB2)  // second flag
                          .append(TimingBytes(StoredTiming()))
                          .u8(6)           // kind: command
                          .u8(5)           // command type
                          .u32(300)        // command value
                          .bytes;
  // The first 37 bytes are two flags, 34 bytes of timing and the kind byte. The other 5 are the
  // command's type byte and its four-byte value.
  ASSERT_EQ(bytes.size(), 37u + 5u);
  CPDAnimationBehavior b;
  b.SetPDDocument(&doc);
  Reader in(bytes);
  ASSERT_TRUE(b.Do_Read_Early(in.ar()));
  const tagPDAnimationBehavior& r = b.GetPDAnimationBehaviorStru();
  EXPECT_EQ(r.firstFlag, 0xA1);
  EXPECT_EQ(r.secondFlag, 0xB2);
  EXPECT_EQ(r.timing.duration, 1500u);
  EXPECT_EQ(r.timing.delay, 250u);
  EXPECT_EQ(r.timing.triggerObjectID, 0x01020304u);
  EXPECT_EQ(r.timing.rewind, 1);
  EXPECT_EQ(r.kind, 6);
  // The early form stores no object id, so the id stays at kNoID even though a kind object now
  // exists. Code that needs to know whether there is a kind object must ask GetBehaviorEffect, not
  // look at the id.
  EXPECT_EQ(r.kindObjectID, CPDAnimationBehavior::kNoID);
  auto* command = dynamic_cast<CPDCommandEffect*>(b.GetBehaviorEffect());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetPDCommandEffectStru().commandType, 5);
  EXPECT_EQ(command->GetPDCommandEffectStru().commandValue, 300u);
  // The kind object also points back at its behaviour, and reading has to set that link as well as
  // the forward one.
  EXPECT_EQ(command->GetPDAnimationBehavior(), &b);
  CPDMemArchive out;
  ASSERT_TRUE(b.Do_Write_Early(out));
  EXPECT_EQ(Contents(out), bytes);
}

// A kind that cannot be created makes the read fail, since the length of its nested record is
// unknown and the reader could not skip it. The flags, timing and kind read before that point
// remain in the record.
TEST_F(BehaviorRecordTest, EarlyKindWithoutAClassStopsAfterTheKindByte) {
  // The filter kind has no class yet; 0 and 9 never do.
  for (uint8_t kind : {0, 7, 9}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const Bytes bytes = Fixture().u8(1).u8(2).append(TimingBytes(Timing(100))).u8(kind).u32(0xDEADBEEF).bytes;
    CPDAnimationBehavior b;
    b.SetPDDocument(&doc);
    Reader in(bytes);
    EXPECT_FALSE(b.Do_Read_Early(in.ar()));
    // 2 flag bytes + 34 timing bytes + 1 kind byte = 37, so the four bytes that follow have not
    // been touched.
    EXPECT_EQ(in.ar().Tell(), 37);
    EXPECT_EQ(b.GetBehaviorEffect(), nullptr);
    EXPECT_EQ(b.GetPDAnimationBehaviorStru().kind, kind);
    // Such a behaviour does nothing on a step.
    EXPECT_EQ(b.Animate(nullptr, 0.5f, nullptr, nullptr), 0);
  }
}

TEST_F(BehaviorRecordTest, EarlyRecordCutShortIsRefused) {
  const Bytes whole = Fixture().u8(0).u8(0).append(TimingBytes(Timing(100))).u8(6).u8(5).u32(300).bytes;
  // The cuts fall after the first flag, inside the timing, right after the kind byte, and one byte
  // before the end of the command value. The last two matter most: the kind is already known
  // there, yet no half-read kind object may stay attached.
  for (size_t cut : {size_t{1}, size_t{20}, size_t{37}, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    CPDAnimationBehavior b;
    b.SetPDDocument(&doc);
    Reader in(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(b.Do_Read_Early(in.ar()));
    EXPECT_EQ(b.GetBehaviorEffect(), nullptr);
  }
}

// In the current form the timing is a nested record with its own header and the kind object is
// only named by id. Reading therefore needs no page, and an id that nothing has resolved yet must
// still be written back unchanged.
TEST_F(BehaviorRecordTest, CurrentFormCarriesTheTimingNestedAndTheKindObjectById) {
  const Bytes timing = TimingBytes(StoredTiming());
  const Bytes bytes = Fixture()
                          .u8(8)     // header size
                          .u8(0x0C)  // one-byte size field, four-byte id
                          .u8(131)   // type
                          .u8(54)    // record size
                          .u32(0xFFFFFFFF)
                          .u8(0x11)  // first flag
                          .u8(0x22)  // second flag
                          .u8(5).u8(0).u8(0).u8(39).u8(0)  // nested timing header
                          .append(timing)
                          .u8(4)            // kind: rotation
                          .u32(0x00040007)  // kind object id
                          .bytes;
  // 8 header bytes + 2 flags + 39 for the nested timing (5 header + 34 data) + 1 kind byte + 4 id
  // bytes = 54, the same number the header carries as its record size.
  ASSERT_EQ(bytes.size(), 54u);
  CPDAnimationBehavior b;
  b.SetPDDocument(&doc);
  Reader in(bytes);
  ASSERT_TRUE(b.SerializeFromArchive(in.ar(), PDSER_CURRENT, nullptr));
  const tagPDAnimationBehavior& r = b.GetPDAnimationBehaviorStru();
  EXPECT_EQ(r.firstFlag, 0x11);
  EXPECT_EQ(r.secondFlag, 0x22);
  EXPECT_EQ(r.timing.repeatDuration, 4000u);
  EXPECT_EQ(r.timing.reserved3, 0x77);
  EXPECT_EQ(r.kind, 4);
  EXPECT_EQ(r.kindObjectID, 0x00040007u);
  // The kind object is bound later, by id.
  EXPECT_EQ(b.GetBehaviorEffect(), nullptr);
  CPDMemArchive out;
  ASSERT_TRUE(b.SerializeToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(Contents(out), bytes);
}

// Writing is not a pure read of the behaviour: a kind object without an id is first added to the
// page, and the id it receives there goes into the record. The test follows that id through the
// bytes into a second behaviour.
TEST_F(BehaviorRecordTest, WritingOnAPageGivesTheKindObjectToThePage) {
  CPDShapeGroup* g = Group();
  CPDEffect* e = Effect(g);
  auto* command = new CPDCommandEffect;
  command->SetPDCommandEffectStru({5, 300});
  CPDAnimationBehavior* b = Behavior(e, Timing(100), PDBEHAVIOR_COMMAND, command);
  CPDMemArchive out;
  ASSERT_TRUE(b->SerializeToArchive(out, PDSER_CURRENT));
  // The id has to be fetched after the write, because the write is what assigns it. Both kNoID
  // (not on a page) and 0 (the page had no room) would mean that the object was not placed.
  const uint32_t id = b->GetPDAnimationBehaviorStru().kindObjectID;
  ASSERT_NE(id, CPDAnimationBehavior::kNoID);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(page->GetObjectByIDandType(id, CPDCommandEffect::kType), command);
  const Bytes bytes = Contents(out);
  // The id is the last field of the record, so the final four bytes are enough to check it.
  EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), pdshapetest::U32(id));

  // Read back, the behaviour finds its kind object on the page by id.
  CPDAnimationBehavior back(e);
  back.SetPDDocument(&doc);
  Reader in(bytes);
  ASSERT_TRUE(back.SerializeFromArchive(in.ar(), PDSER_CURRENT, nullptr));
  // Reading only stored the id; this call looks it up on the page and binds the object found
  // there.
  EXPECT_EQ(back.InitializeObject(doc), 1);
  EXPECT_EQ(back.GetBehaviorEffect(), command);
  // The kind object has a single back link, so binding it to a second behaviour moves the link
  // away from the first one, although both now refer to the same object.
  EXPECT_EQ(command->GetPDAnimationBehavior(), &back);
  // A second write is the same bytes.
  CPDMemArchive again;
  // The object already has its id, so writing again must not add it to the page a second time,
  // which would change the last four bytes.
  ASSERT_TRUE(back.SerializeToArchive(again, PDSER_CURRENT));
  EXPECT_EQ(Contents(again), bytes);
}

TEST_F(BehaviorRecordTest, WritingWithoutAPageKeepsIdMinusOne) {
  // Declared before the behaviour so that it is destroyed after it; the behaviour holds a pointer
  // to this document.
  CPDDocument pageless;
  auto b = std::make_unique<CPDAnimationBehavior>();
  b->SetPDDocument(&pageless);
  tagPDAnimationBehavior rec;
  rec.kind = PDBEHAVIOR_COMMAND;
  b->SetPDAnimationBehaviorStru(rec);
  b->SetBehaviorEffect(new CPDCommandEffect);
  CPDMemArchive out;
  ASSERT_TRUE(b->SerializeToArchive(out, PDSER_CURRENT));
  const Bytes bytes = Contents(out);
  // With no page to take the kind object there is no id to give, and the record carries -1. The
  // write still succeeds and the behaviour keeps the object.
  EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), pdshapetest::U32(0xFFFFFFFF));
  EXPECT_NE(b->GetBehaviorEffect(), nullptr);
}

// Covers a page that exists but cannot take the object. Ownership may pass to the page only when
// the add succeeds; otherwise nobody would free the object, or a later lookup would lose it.
TEST_F(BehaviorRecordTest, APageWithoutRoomLeavesTheKindObjectWithTheBehaviour) {
  CPDEffect* e = Effect(Group());
  // The last table id a page can name, already full.
  auto* full = new CPDObjectTable(&doc);
  full->SetObjectSet(PDOBJSET_ANIMATION);
  full->SetObjectTableID(0x1FFF);
  full->SetObjectTableSize(CPDWbPage::kMaxTableBytes);
  page->AddObjectTable(full);
  auto* command = new CPDCommandEffect;
  CPDAnimationBehavior* b = Behavior(e, Timing(100), PDBEHAVIOR_COMMAND, command);
  EXPECT_EQ(b->InitializeObject(doc), 1);
  // Id 0 as the page answered; the behaviour still holds (and frees) it.
  EXPECT_EQ(b->GetPDAnimationBehaviorStru().kindObjectID, 0u);
  // InitializeObject reports success even though the object was not placed, so its result says
  // nothing about who owns the kind object.
  EXPECT_EQ(b->GetBehaviorEffect(), command);
  CPDMemArchive out;
  ASSERT_TRUE(b->SerializeToArchive(out, PDSER_CURRENT));
  const Bytes bytes = Contents(out);
  EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), pdshapetest::U32(0));
  // By now the id is 0 rather than kNoID. A second call must not treat 0 as an id to look up, find
  // nothing and drop the object the behaviour still holds.
  EXPECT_EQ(b->InitializeObject(doc), 1);
  EXPECT_EQ(b->GetBehaviorEffect(), command);
}

// Binding by id also checks the type of the object found. Without that check a motion behaviour
// could be bound to a command object and then drive it as the wrong class.
TEST_F(BehaviorRecordTest, AnIdThePageDoesNotHoldForTheKindLeavesNoKindObject) {
  CPDEffect* e = Effect(Group());
  auto* command = new CPDCommandEffect;
  command->SetPDDocument(&doc);
  // Puts the command on the page directly, without any behaviour, so that the cases below can
  // refer to it by a real id.
  const uint32_t commandID = static_cast<uint32_t>(page->AddObject(command, PDOBJSET_ANIMATION, 0));
  ASSERT_NE(commandID, 0u);
  struct Case {
    uint8_t kind;
    uint32_t id;
    bool found;
  };
  // An id nobody has; the command's id under kinds of other types
  // (property has no class yet, motion is another type); and the command.
  for (const Case& c : {Case{PDBEHAVIOR_MOTION, 0x00040099, false}, Case{PDBEHAVIOR_PROPERTY, commandID, false},
                        Case{PDBEHAVIOR_MOTION, commandID, false}, Case{PDBEHAVIOR_COMMAND, commandID, true}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    CPDAnimationBehavior* b = Behavior(e, Timing(100), c.kind);
    // Set in the record by hand, as if it had just been read from a file, so that InitializeObject
    // takes the lookup path.
    b->GetPDAnimationBehaviorStru().kindObjectID = c.id;
    // A failed lookup is not an error: the call still returns 1 and the behaviour simply has no
    // kind object.
    EXPECT_EQ(b->InitializeObject(doc), 1);
    EXPECT_EQ(b->GetBehaviorEffect(), c.found ? command : nullptr);
  }
}

// A behaviour without a kind object reports 65 bytes and one with a command reports 82; the extra
// 17 are the command's share. A caller that sizes a buffer from this figure relies on the kind
// object being counted.
TEST_F(BehaviorRecordTest, SerializeSizeAddsTheKindObjects) {
  CPDEffect* e = Effect(Group());
  EXPECT_EQ(Behavior(e, Timing(100))->GetSerializeSize(), 19u + 46u);
  EXPECT_EQ(Behavior(e, Timing(100), PDBEHAVIOR_COMMAND, new CPDCommandEffect)->GetSerializeSize(), 19u + 46u + 17u);
}

// ---- ownership and clones ----------------------------------------------------------

TEST_F(BehaviorRecordTest, CloneOfAPageOwnedKindGetsItsOwnCopy) {
  CPDEffect* e = Effect(Group());
  auto* command = new CPDCommandEffect;
  command->SetPDCommandEffectStru({127, 9});
  CPDAnimationBehavior* b = Behavior(e, Timing(100), PDBEHAVIOR_COMMAND, command);
  b->GetPDAnimationBehaviorStru().firstFlag = 7;
  // Moves the command to the page, so the clone below starts from a source that holds its kind
  // object by id rather than owning it.
  ASSERT_EQ(b->InitializeObject(doc), 1);
  const uint32_t id = b->GetPDAnimationBehaviorStru().kindObjectID;
  ASSERT_NE(id, CPDAnimationBehavior::kNoID);
  ASSERT_EQ(page->GetObjectByID(id), command);

  // The argument becomes the clone's unit index. The clone belongs to the caller but keeps the
  // source's effect and document.
  std::unique_ptr<CPDAnimationBehavior> clone(b->Clone(3));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetAnimUnitIndex(), 3);
  EXPECT_EQ(clone->GetPDEffect(), e);
  EXPECT_EQ(clone->GetPDDocument(), &doc);
  // The copy is not on the page, so the clone must not inherit the source's id; InitializeObject
  // would otherwise bind the clone to the source's object and the two would share it.
  EXPECT_EQ(clone->GetPDAnimationBehaviorStru().kindObjectID, CPDAnimationBehavior::kNoID);
  EXPECT_EQ(clone->GetPDAnimationBehaviorStru().firstFlag, 7);
  auto* copy = dynamic_cast<CPDCommandEffect*>(clone->GetBehaviorEffect());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, command);
  // Equal in content but a different object, so changing one behaviour's command does not change
  // the other's.
  EXPECT_TRUE(copy->Compare(command));
  EXPECT_EQ(copy->GetPDAnimationBehavior(), clone.get());
  // The source keeps its id and its kind object.
  EXPECT_EQ(b->GetPDAnimationBehaviorStru().kindObjectID, id);
  EXPECT_EQ(b->GetBehaviorEffect(), command);
  // The clone's copy is its own: freed with the clone, the page's stays.
  clone.reset();
  EXPECT_EQ(page->GetObjectByID(id), command);
}

// Having no kind object to copy does not make cloning fail; the clone is created and has none
// either.
TEST_F(BehaviorRecordTest, CloneOfAKindWithoutClassHasNoKindObject) {
  CPDEffect* e = Effect(Group());
  CPDAnimationBehavior* b = Behavior(e, Timing(100), 0);
  std::unique_ptr<CPDAnimationBehavior> clone(b->Clone(1));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetBehaviorEffect(), nullptr);
}

// ---- timing ------------------------------------------------------------------------------

using BehaviorTimingTest = BehaviorTest;

// With a repeat duration the count is that limit divided by one iteration, and a partial iteration
// counts as a whole one: 1000 / 300 gives 4, while 900 / 300 gives exactly 3. An iteration of 0 ms
// gives 0 instead of a division by zero.
TEST_F(BehaviorTimingTest, TotalRepeatCountRoundsUp) {
  struct Case {
    uint32_t one, repeatDuration;
    int32_t count;
  };
  for (const Case& c : {Case{300, 1000, 4}, Case{300, 900, 3}, Case{0, 900, 0}}) {
    SCOPED_TRACE(c.repeatDuration);
    tagPDTiming t = Timing(c.one, 0);
    t.repeatDuration = c.repeatDuration;
    CPDAnimationBehavior* b = Behavior(Effect(Group()), t);
    EXPECT_EQ(b->GetTotalRepeatCount(), c.count);
    // Cached: a later change of timing does not show.
    b->ResetTiming(Timing(5000));
    EXPECT_EQ(b->GetTotalRepeatCount(), c.count);
    // Asked for directly only after the timing has changed to 5000, yet it gives the old duration:
    // computing the repeat count had already fixed this value too.
    EXPECT_EQ(b->GetOneDuration(), static_cast<int32_t>(c.one));
  }
}

TEST_F(BehaviorTimingTest, TotalRepeatCountOfABackwardSpeedStaysInRange) {
  // Speed -1000: one iteration of 1 ms is -1, a limit of 2^31 ms is the
  // smallest total, and their quotient is one past the largest count.
  tagPDTiming t = Timing(1, 0);
  // Speed is in thousandths, so -1000 plays at normal pace backward and turns a 1 ms iteration
  // into -1.
  t.speed = -1000;
  t.repeatDuration = 0x80000000u;
  CPDAnimationBehavior* b = Behavior(Effect(Group()), t);
  ASSERT_EQ(b->GetOneDuration(), -1);
  ASSERT_EQ(b->GetTotalDuration(), std::numeric_limits<int32_t>::min());
  // The exact quotient is 2147483648, which does not fit int32_t. Dividing the smallest value by
  // -1 in 32 bits is undefined in C++ and stops the program on some processors, so the division
  // needs a wider type or a check before it.
  EXPECT_EQ(b->GetTotalRepeatCount(), std::numeric_limits<int32_t>::max());
  unsigned char restart = 0, reverse = 0;
  // Only has to return: ending an iteration works with the same extreme durations and must cope
  // with them as well.
  b->TimerEndAnimation(0, restart, reverse);
}

// The trigger call answers true once, at the moment the behaviour starts, and that same call marks
// the behaviour and its target shape as running.
TEST_F(BehaviorTimingTest, StartsAtItsDelayForwardAndBackward) {
  CPDShapeGroup* g = Group();
  CPDEffect* forward = Effect(g);
  CPDAnimationBehavior* f = Behavior(forward, Timing(1000, 1, 500));
  EXPECT_FALSE(f->TimerTrigAnimation(0));
  EXPECT_FALSE(f->TimerTrigAnimation(499));
  EXPECT_TRUE(f->TimerTrigAnimation(500));
  EXPECT_TRUE(f->IsInAnimating());
  EXPECT_EQ(g->GetAnimStatus(PDANIM_STATUS_RUNNING, nullptr), PDANIM_STATUS_RUNNING);
  // Running: asked again, it does not start again.
  EXPECT_FALSE(f->TimerTrigAnimation(600));

  // Backward with one 2000, total 1000, delay 500: 2000 - 1500.
  CPDEffect* backward = Effect(g);
  // Running backward, the start is measured from the effect's end, so the effect needs a duration
  // of its own. It is set before the behaviour is created and triggered.
  backward->GetPDEffectStru().timing.duration = 2000;
  backward->GetPDEffectStru().timing.speed = 1000;
  backward->SetReverse(1, 0);
  CPDAnimationBehavior* r = Behavior(backward, Timing(1000, 1, 500));
  EXPECT_FALSE(r->TimerTrigAnimation(499));
  EXPECT_TRUE(r->TimerTrigAnimation(500));
}

// Auto-reverse doubles the iterations, so 3 repeats of 300 ms become 6 and the whole lasts 1800
// ms. Odd iteration indices run backward, even ones forward.
TEST_F(BehaviorTimingTest, AutoReverseRunsEveryOtherIterationBackward) {
  tagPDTiming t = Timing(300, 3);
  t.autoReverse = 1;
  CPDAnimationBehavior* b = Behavior(Effect(Group()), t);
  ASSERT_EQ(b->GetTotalRepeatCount(), 6);
  struct Step {
    int32_t elapsed;
    bool ended;
    unsigned char restart, reverse;
    int32_t index;
  };
  const Step steps[] = {
      {299, false, 0, 0, 0}, {300, true, 1, 1, 1}, {599, false, 0, 0, 1},
      {600, true, 1, 0, 2},  {900, true, 1, 1, 3}, {1800, true, 0, 0, 5},
  };
  // The steps share one behaviour and must stay in time order, since each end that is reported
  // advances the repeat index the next step starts from. At 599 nothing ends because iteration 1
  // lasts until 600.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.elapsed);
    unsigned char restart = 0, reverse = 0;
    if (s.elapsed == 1800) {
      // Straight to the end: the rest of the iterations are gone through.
      while (b->GetRepeatIndex() < 5) b->TimerEndAnimation(1800, restart, reverse);
      restart = reverse = 0;
    }
    // At 1800 the last iteration ends: the call returns true but asks for no restart, and the
    // index stays at 5 instead of moving to 6.
    EXPECT_EQ(b->TimerEndAnimation(s.elapsed, restart, reverse), s.ended);
    EXPECT_EQ(restart, s.restart);
    EXPECT_EQ(reverse, s.reverse);
    EXPECT_EQ(b->GetRepeatIndex(), s.index);
  }
}

// A repeat count of -2 means endless. The total is capped at the largest 32-bit value, and
// 2147483647 / 1000 rounded up gives the 2147484 iterations.
TEST_F(BehaviorTimingTest, EndlessBehaviourWithADelayRunsOnWithoutOverflow) {
  CPDAnimationBehavior* b = Behavior(Effect(Group()), Timing(1000, -2, 500));
  ASSERT_EQ(b->GetTotalDuration(), 2147483647);
  ASSERT_EQ(b->GetTotalRepeatCount(), 2147484);
  unsigned char restart = 0, reverse = 0;
  for (int k = 1; k <= 3; ++k) {
    restart = 0;
    // Iteration k ends at 500 + 1000 * k, so the first one is still running at 1499 and ends at
    // 1500. The delay is counted once, not before each iteration.
    EXPECT_FALSE(b->TimerEndAnimation(500 + 1000 * k - 1, restart, reverse));
    EXPECT_TRUE(b->TimerEndAnimation(500 + 1000 * k, restart, reverse));
    EXPECT_EQ(restart, 1);
  }
  // Near the end of the 32-bit range base + total no longer fits 32 bits.
  restart = 0;
  EXPECT_TRUE(b->TimerEndAnimation(2147483647, restart, reverse));
  EXPECT_EQ(restart, 1);
  // Three ends in the loop and one here make 4. The jump in time does not skip the index ahead to
  // the iteration that would be due.
  EXPECT_EQ(b->GetRepeatIndex(), 4);
}

TEST_F(BehaviorTimingTest, TheLongestTimingsSaturateInsteadOfWrapping) {
  // 4294967295 ms repeated 2147483647 times, there and back: the product
  // passes even the 64-bit range.
  tagPDTiming t = Timing(0xFFFFFFFFu, 0x7FFFFFFF);
  t.autoReverse = 1;
  CPDAnimationBehavior* b = Behavior(Effect(Group()), t);
  EXPECT_EQ(b->GetTotalDuration(), 2147483647);
  EXPECT_EQ(b->GetOneDuration(), 2147483647);
  // Both durations were capped to the same value before the division, so the quotient is 1 and not
  // the stored repeat count.
  EXPECT_EQ(b->GetTotalRepeatCount(), 1);
}

// Flushing a behaviour whose delay has not passed still leaves it in a defined state: forward it
// shows the position before the move, reversed the position after it, and in both cases it counts
// as animated.
TEST_F(BehaviorTimingTest, FlushBeforeTheDelayPlaysTheStartOrTheEnd) {
  for (unsigned char reversing : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(reversing));
    CPDShapeGroup* g = Group();
    auto* m = new CPDMotionEffect;
    tagPDMotionEffect r;
    r.byX = 5000;
    m->SetPDMotionEffectStru(r);
    // A delay far beyond the effect's end.
    CPDAnimationBehavior* b = Behavior(Effect(g), Timing(1000, 1, 0xF0000000u), PDBEHAVIOR_MOTION, m);
    b->SetReverse(reversing, 0);
    tagPDRect reference{0, 0, 2000, 1000};
    b->Flush(nullptr, &reference, timeLine.get(), 1000);
    EXPECT_EQ(g->GetCurRefPosition(nullptr).x, reversing != 0 ? 1100 : 100);
    EXPECT_TRUE(b->IsAnimated());
  }
}

// A 0 ms iteration still waits for its delay. At 100 it ends at once without asking for a restart,
// so a caller does not loop on an iteration that takes no time.
TEST_F(BehaviorTimingTest, NothingToRepeatEndsAtTheFirstCheck) {
  CPDAnimationBehavior* b = Behavior(Effect(Group()), Timing(0, 1, 100));
  unsigned char restart = 0, reverse = 0;
  EXPECT_FALSE(b->TimerEndAnimation(99, restart, reverse));
  EXPECT_TRUE(b->TimerEndAnimation(100, restart, reverse));
  EXPECT_EQ(restart, 0);
}

// ---- steps and states -----------------------------------------------------------------

using BehaviorStepTest = BehaviorTest;

// byX is in ten-thousandths of the reference width: with a reference 2000 wide, 5000 moves the
// target by 1000, from x 100 to 1100. The new object is meant to be handed to a behaviour.
CPDMotionEffect* MoveBy(int32_t byX) {
  auto* m = new CPDMotionEffect;
  tagPDMotionEffect r;
  r.byX = byX;
  m->SetPDMotionEffectStru(r);
  return m;
}

TEST_F(BehaviorStepTest, AStepHandsTheProgressToTheKind) {
  CPDShapeGroup* g = Group();
  CPDAnimationBehavior* b = Behavior(Effect(g), Timing(1000), PDBEHAVIOR_MOTION, MoveBy(10000));
  tagPDRect reference{0, 0, 2000, 1000};
  // Progress is the time since this tick divided by the duration: (10500 - 10000) / 1000 = 0.5,
  // and half of a move by the full width of 2000 is 1000.
  b->SetTriggerTick(10000);
  EXPECT_EQ(b->OnAnimateTimer(nullptr, 10500, &reference, timeLine.get()), 0);
  EXPECT_EQ(g->GetCurRefPosition(nullptr).x, 100 + 1000);
  // A tick before the trigger counts as 0.
  b->OnAnimateTimer(nullptr, 9000, &reference, timeLine.get());
  EXPECT_EQ(g->GetCurRefPosition(nullptr).x, 100);
  EXPECT_FALSE(timeLine->GetDirtyRects().empty());
}

// Flush jumps to the end of a running behaviour. Rewind decides only where the shape is left, at
// 1100 or back at 100; the behaviour is finished in both cases.
TEST_F(BehaviorStepTest, FlushEndsFinishedWithOrWithoutRewind) {
  for (uint8_t rewind : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(rewind));
    CPDShapeGroup* g = Group();
    tagPDTiming t = Timing(1000);
    t.rewind = rewind;
    CPDAnimationBehavior* b = Behavior(Effect(g), t, PDBEHAVIOR_MOTION, MoveBy(5000));
    tagPDRect reference{0, 0, 2000, 1000};
    ASSERT_TRUE(b->TimerTrigAnimation(0));
    b->Flush(nullptr, &reference, timeLine.get(), 1000);
    EXPECT_TRUE(b->IsAnimated());
    EXPECT_FALSE(b->IsInAnimating());
    // Asking for both bits and getting only one back shows that the running mark was removed as
    // well as the done mark set.
    EXPECT_EQ(g->GetAnimStatus(PDANIM_STATUS_DONE | PDANIM_STATUS_RUNNING, nullptr), PDANIM_STATUS_DONE);
    EXPECT_EQ(g->GetCurRefPosition(nullptr).x, rewind != 0 ? 100 : 1100);
  }
}

// Unlike Flush with rewind, which also puts the shape back at 100 but leaves it done, Revert
// clears both marks, so the behaviour can be triggered again.
TEST_F(BehaviorStepTest, RevertUndoesAndWaitsAgain) {
  CPDShapeGroup* g = Group();
  CPDAnimationBehavior* b = Behavior(Effect(g), Timing(1000), PDBEHAVIOR_MOTION, MoveBy(5000));
  tagPDRect reference{0, 0, 2000, 1000};
  ASSERT_TRUE(b->TimerTrigAnimation(0));
  b->Animate(nullptr, 1.0f, &reference, timeLine.get());
  ASSERT_EQ(g->GetCurRefPosition(nullptr).x, 1100);
  b->Revert(nullptr, &reference, timeLine.get());
  EXPECT_EQ(g->GetCurRefPosition(nullptr).x, 100);
  EXPECT_FALSE(b->IsInAnimating());
  EXPECT_FALSE(b->IsAnimated());
  EXPECT_EQ(g->GetAnimStatus(PDANIM_STATUS_DONE | PDANIM_STATUS_RUNNING, nullptr), 0);
}

// Finishing puts a changed opacity back to 1 so that a fade does not leave the shape half
// transparent. Preset 62 is the exception and keeps its 0.5. The preset belongs to the effect, so
// the behaviour has to ask its effect for it.
TEST_F(BehaviorStepTest, FinishingResetsTheOpacityUnlessThePresetKeepsIt) {
  for (uint16_t preset : {0, 62}) {
    SCOPED_TRACE(preset);
    CPDShapeGroup* g = Group();
    g->ResetOpacity(0.5f, nullptr);
    ASSERT_NE(g->GetAnimStatus(PDANIM_STATUS_OPACITY, nullptr), 0);
    CPDAnimationBehavior* b = Behavior(Effect(g, preset), Timing(1000));
    b->FinishAnimating();
    EXPECT_FLOAT_EQ(g->GetOpacity(nullptr), preset == 62 ? 0.5f : 1.0f);
    EXPECT_TRUE(b->IsAnimated());
  }
}

TEST_F(BehaviorStepTest, RestoringAContextRunsFromTheElapsedTime) {
  CPDShapeGroup* g = Group();
  CPDAnimationBehavior* b = Behavior(Effect(g), Timing(1000));
  // 300 ms had already elapsed and the current tick is 5000, so the trigger tick becomes 4700 and
  // the next step continues from there. The behaviour is running at once, without a trigger call.
  b->RestoreAnimContext(300, 5000);
  EXPECT_TRUE(b->IsInAnimating());
  EXPECT_EQ(b->GetTriggerTick(), 4700u);
  EXPECT_EQ(g->GetAnimStatus(PDANIM_STATUS_RUNNING, nullptr), PDANIM_STATUS_RUNNING);
  // Moving the trigger tick later by 50 takes 50 ms off the elapsed time, so the animation does
  // not jump ahead.
  b->DelayTriggerTick(50);
  EXPECT_EQ(b->GetTriggerTick(), 4750u);
}

// The behaviour has a working motion object but its effect names no shape, so each call has to
// check for the target itself before using it. No area may be marked for redrawing either.
TEST_F(BehaviorStepTest, WithoutATargetNothingHappens) {
  CPDAnimationBehavior* b = Behavior(Effect(nullptr), Timing(1000), PDBEHAVIOR_MOTION, MoveBy(5000));
  EXPECT_EQ(b->GetAnimObject(), nullptr);
  tagPDRect reference{0, 0, 2000, 1000};
  EXPECT_EQ(b->Animate(nullptr, 1.0f, &reference, timeLine.get()), 0);
  b->FinishAnimating();
  b->InitializeVisibility(0, timeLine.get());
  EXPECT_TRUE(timeLine->GetDirtyRects().empty());
  // Goes one step further: without an effect there is no way to reach a target or a page, and both
  // lookups answer null.
  CPDAnimationBehavior orphan;
  EXPECT_EQ(orphan.GetAnimObject(), nullptr);
  EXPECT_EQ(orphan.GetOwnPage(), nullptr);
}

// The behaviour keeps no visibility of its own here; the value is read back from the shape, and it
// has to be reversible for a second showing.
TEST_F(BehaviorStepTest, InitialVisibilityReachesTheTarget) {
  CPDShapeGroup* g = Group();
  CPDAnimationBehavior* b = Behavior(Effect(g), Timing(1000));
  b->InitializeVisibility(0, timeLine.get());
  EXPECT_EQ(g->GetVisibility(nullptr), 0);
  b->InitializeVisibility(1, timeLine.get());
  EXPECT_EQ(g->GetVisibility(nullptr), 1);
}

}  // namespace
