// The effect: its record in both stored forms from bytes written by hand,
// the binding of its behaviours, its durations, its start visibility and
// how it drives, completes and undoes its behaviours.
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/tests/pd_anim_test_util.h"
#include "documentshare/zpdf/pdcore/pdanim/tests/pd_effect_fixture.h"

namespace {

using namespace pdanimtest;
using namespace pdeffectfix;
using Log = std::vector<std::string>;
using pdpagetest::Contents;
using pdpagetest::Reader;

class EffectTest : public AnimTest {
 protected:
  // An effect of the main sequence whose behaviours have the delays and
  // one duration given, each logging under "B<delay>".
  CPDEffect* WithBehaviours(Stage& s, const std::vector<uint32_t>& delays, uint32_t duration = 200) {
    // A second call on the same stage adds its effect to the main sequence already there, as
    // RevertOrder does for its idle effect.
    CPDSequence* main = s.tl->GetMainSequence() != nullptr ? s.tl->GetMainSequence() : s.Main({});
    CPDEffect* e = PDAddScriptedEffect(main, tagPDEffectTiming{1, 0, 1000, 1}, 0, 0, &s.log);
    // The scripted effect arrives with one behaviour, which takes the first delay; the loop below
    // adds the rest. The list must not be empty, since at(0) throws on an empty vector.
    e->GetBehaviorAt(0)->GetPDAnimationBehaviorStru().timing.delay = delays.at(0);
    e->GetBehaviorAt(0)->GetPDAnimationBehaviorStru().timing.duration = duration;
    static_cast<CPDScriptedBehavior*>(e->GetBehaviorAt(0))->SetLogName("B" + std::to_string(delays[0]));
    for (size_t i = 1; i < delays.size(); ++i) {
      auto* b = new CPDScriptedBehavior(e);
      tagPDTiming& t = b->GetPDAnimationBehaviorStru().timing;
      t.duration = duration;
      t.delay = delays[i];
      t.repeatCount = 1;
      t.speed = 1000;
      b->SetLog(&s.log);
      b->SetLogName("B" + std::to_string(delays[i]));
      e->AddBehavior(b);
    }
    // The stored count is a field of its own, apart from the list of behaviours, so it is set here
    // to agree with the list.
    e->GetPDEffectStru().behaviorCount = static_cast<uint16_t>(delays.size());
    return e;
  }
};

Effect FullEffect() {
  // Target and trigger object are made of four different bytes each, so a wrong byte order shows
  // up. The parameters and reserved words are not set here; the fixture's body builders supply
  // them.
  Effect e;
  e.target = 0x01020304;
  e.index = 5;
  e.timing.duration = 1500;
  e.timing.trigger = 3;
  e.timing.delay = 250;
  e.timing.triggerObject = 0x0A0B0C0D;
  e.timing.repeat = 3;
  e.timing.repeatDuration = 4000;
  e.timing.speed = 2000;
  e.timing.accelerate = 30;
  e.timing.decelerate = 20;
  e.timing.autoReverse = 1;
  e.preset = 41;
  e.after = 1;
  e.shapeIncluded = 1;
  e.paragraphLevel = 2;
  e.dim[0] = 10, e.dim[1] = 20, e.dim[2] = 30;
  e.iterateType = 2;
  e.iterateDelay = 25;
  e.paragraph = 3;
  e.exit = 1;
  return e;
}

// Checks the values from FullEffect together with the constants that the fixture writes itself,
// such as -2 from the bytes of 0xFFFE. The behaviour count is left to the callers, whose records
// hold different numbers of behaviours.
void ExpectFull(const tagPDEffect& r) {
  EXPECT_EQ(r.targetID, 0x01020304u);
  EXPECT_EQ(r.effectIndex, 5);
  EXPECT_EQ(r.timing.duration, 1500u);
  EXPECT_EQ(r.timing.triggerType, 3);
  EXPECT_EQ(r.timing.delay, 250u);
  EXPECT_EQ(r.timing.triggerObjectID, 0x0A0B0C0Du);
  EXPECT_EQ(r.timing.repeatCount, 3);
  EXPECT_EQ(r.timing.repeatDuration, 4000u);
  EXPECT_EQ(r.timing.speed, 2000);
  EXPECT_EQ(r.timing.accelerate, 30);
  EXPECT_EQ(r.timing.decelerate, 20);
  EXPECT_EQ(r.timing.autoReverse, 1);
  EXPECT_EQ(r.presetID, 41);
  EXPECT_EQ(r.parameters.byValue, 0x11);
  EXPECT_EQ(r.parameters.sValue, -2);
  EXPECT_EQ(r.parameters.dwValue, 0x89ABCDEFu);
  EXPECT_EQ(r.information.afterEffect, 1);
  EXPECT_EQ(r.information.shapeIncluded, 1);
  EXPECT_EQ(r.information.paragraphLevel, 2);
  EXPECT_EQ(r.information.dimColor.red, 10);
  EXPECT_EQ(r.information.dimColor.blue, 30);
  EXPECT_EQ(r.information.iterateType, 2);
  EXPECT_EQ(r.information.iterateDelay, 25u);
  EXPECT_EQ(r.reserved1, 0xD1D2);
  EXPECT_EQ(r.reserved2, 0xD3D4);
  EXPECT_EQ(r.paragraph, 3);
  EXPECT_EQ(r.exitEffect, 1);
}

// Header of a current record: header size 11, flags 0x0F (four-byte size
// and id fields), the type, the record size, object id -1.
Bytes CurrentRecord(unsigned type, const Bytes& body) {
  // The size field includes the 11 header bytes. A body from CurrentBody takes 100 bytes plus 4
  // for each id, so a record with two ids claims 11 + 108 = 119.
  return Fixture().u8(11).u8(0x0F).u8(type).u32(static_cast<uint32_t>(11 + body.size())).u32(0xFFFFFFFF)
      .append(body).bytes;
}

// ---- stored forms -----------------------------------------------------------

TEST_F(EffectTest, EarlyRecordReadsEveryFieldAndItsBehavioursAndWritesTheSameBytes) {
  Timing t0, t1, t2;
  // The delays are deliberately not in rising order: the checks below expect the behaviours in
  // stored order, with 500 at index 1, and sorting by delay would break them.
  t0.delay = 0, t1.delay = 500, t2.delay = 250;
  const Bytes prefix = EarlyPrefix(FullEffect(), 3);
  ASSERT_EQ(prefix.size(), tagPDEffect::kEarlyPrefixSize);
  const Bytes early = Fixture().append(prefix).append(EarlyBehaviour(t0)).append(EarlyBehaviour(t1))
                          .append(EarlyBehaviour(t2, 9)).bytes;
  Stage s;
  CPDEffect e(s.Main({}));
  e.SetPDDocument(&s.doc);
  Reader in(early);
  ASSERT_TRUE(e.Do_Read_Early(in.ar()));
  // The position proves that the read took the whole record and no more: 85 bytes of prefix and
  // three behaviours of 37 each, 196 in all.
  EXPECT_EQ(in.ar().Tell(), static_cast<long>(early.size()));
  ExpectFull(e.GetPDEffectStru());
  EXPECT_EQ(e.GetPDEffectStru().behaviorCount, 3);
  ASSERT_EQ(e.GetBehaviorCount(), 3u);
  EXPECT_EQ(e.GetBehaviorAt(1)->GetPDAnimationBehaviorStru().timing.delay, 500u);
  EXPECT_EQ(e.GetBehaviorAt(2)->GetPDAnimationBehaviorStru().kind, 9);
  // Reading also sets the back pointer from the behaviour to its effect. One index past the end
  // gives null instead of failing.
  EXPECT_EQ(e.GetBehaviorAt(0)->GetPDEffect(), &e);
  EXPECT_EQ(e.GetBehaviorAt(3), nullptr);
  CPDMemArchive out;
  ASSERT_TRUE(e.Do_Write_Early(out));
  // Equal bytes mean that the reserved fields and the unknown kind 9 also survive the round trip.
  EXPECT_EQ(Contents(out), early);

  // Cut anywhere, the record fails.
  for (size_t cut : {size_t{5}, size_t{40}, size_t{84}, size_t{85 + 36}, early.size() - 1}) {
    // The cuts fall inside the effect index (5), right after the timing (40), inside the behaviour
    // count (84), before the first behaviour's kind byte (85 + 36 = 121) and before the last one's
    // (195).
    SCOPED_TRACE(cut);
    CPDEffect part;
    Reader r(Bytes(early.begin(), early.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(part.Do_Read_Early(r.ar()));
  }
}

TEST_F(EffectTest, EarlyRecordWithAMotionBehaviourReadsBindsAndWritesTheSameBytes) {
  Timing t;
  t.duration = 800;
  t.delay = 100;
  // The motion kind's record follows its kind byte: by, from and to (i32
  // each), two path points (i16 x, y) and their segment types.
  const Bytes motion = Fixture()
                           .i32(250).i32(-500).i32(0x01020304).i32(-7).i32(4000).i32(-4000)
                           .u16(2).u16(0).u16(0).u16(100).u16(static_cast<uint16_t>(-200)).u8(0).u8(2)
                           .bytes;
  // A behaviour of an unknown kind last: it reads as far as its kind byte
  // and is kept.
  const Bytes early = Fixture().append(EarlyPrefix(FullEffect(), 2)).append(EarlyBehaviour(t, 1)).append(motion)
                          .append(EarlyBehaviour(Timing{}, 9)).bytes;
  Stage s;
  CPDEffect e(s.Main({}));
  e.SetPDDocument(&s.doc);
  Reader in(early);
  ASSERT_TRUE(e.Do_Read_Early(in.ar()));
  // Here the length is 85 + 37 + 36 + 37 = 195. The motion record has no length of its own in
  // front, so a reader that took too few or too many of its 36 bytes would misplace the behaviour
  // after it.
  EXPECT_EQ(in.ar().Tell(), static_cast<long>(early.size()));
  ExpectFull(e.GetPDEffectStru());
  ASSERT_EQ(e.GetBehaviorCount(), 2u);
  CPDAnimationBehavior* b = e.GetBehaviorAt(0);
  EXPECT_EQ(b->GetPDAnimationBehaviorStru().kind, PDBEHAVIOR_MOTION);
  EXPECT_EQ(b->GetPDAnimationBehaviorStru().timing.delay, 100u);
  // The early read has already built the motion object and hung it on the behaviour, before
  // anything is registered with the page.
  auto* m = dynamic_cast<CPDMotionEffect*>(b->GetBehaviorEffect());
  ASSERT_NE(m, nullptr);
  const tagPDMotionEffect& r = m->GetPDMotionEffectStru();
  EXPECT_EQ(r.byX, 250);
  EXPECT_EQ(r.byY, -500);
  EXPECT_EQ(r.fromX, 0x01020304);
  EXPECT_EQ(r.fromY, -7);
  EXPECT_EQ(r.toX, 4000);
  EXPECT_EQ(r.toY, -4000);
  EXPECT_EQ(r.pointCount, 2);
  EXPECT_EQ(e.GetBehaviorAt(1)->GetPDAnimationBehaviorStru().kind, 9);
  // Kind 9 has no object behind it, so callers must expect null here.
  EXPECT_EQ(e.GetBehaviorAt(1)->GetBehaviorEffect(), nullptr);

  // Bound, the behaviours and the motion object become the page's.
  e.InitializeObject(s.doc);
  ASSERT_NE(e.GetBehaviorIDs(), nullptr);
  ASSERT_EQ(e.GetBehaviorIDs()->size(), 2u);
  EXPECT_EQ(s.page.GetObjectByIDandType((*e.GetBehaviorIDs())[0], CPDAnimationBehavior::kType), b);
  const uint32_t kindID = b->GetPDAnimationBehaviorStru().kindObjectID;
  ASSERT_NE(kindID, CPDAnimationBehavior::kNoID);
  EXPECT_EQ(s.page.GetObjectByIDandType(kindID, CPDMotionEffect::kType), m);
  // Binding leaves the pointer as it was: the page hands out the same motion object that the early
  // read made, not a copy.
  EXPECT_EQ(b->GetBehaviorEffect(), m);

  CPDMemArchive out;
  ASSERT_TRUE(e.Do_Write_Early(out));
  // The ids given out by binding have no place in the early form, so writing after binding must
  // still give the original bytes.
  EXPECT_EQ(Contents(out), early);
}

TEST_F(EffectTest, StoredRepeatCountZeroReadsBackAsUntilTheEndOfTheSlide) {
  // Zero is turned into -2 while reading, in both stored forms, so code that uses the record later
  // meets one value for an endless effect.
  Effect fields;
  fields.timing.repeat = 0;
  Stage s;
  {
    CPDEffect e;
    Reader in(EarlyEffect(fields));
    ASSERT_TRUE(e.Do_Read_Early(in.ar()));
    EXPECT_EQ(e.GetPDEffectStru().timing.repeatCount, -2);
    // The behaviour keeps what it read.
    EXPECT_EQ(e.GetBehaviorAt(0)->GetPDAnimationBehaviorStru().timing.repeatCount, 1);
  }
  // Type 130 makes the factory create an effect. The id list is empty, so this record needs no
  // behaviours on the page.
  Reader in(CurrentRecord(130, CurrentBody(fields, {})));
  std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in.ar(), s.doc, PDSER_CURRENT, &s.page);
  ASSERT_TRUE(obj);
  ASSERT_TRUE(obj->SerializeFromArchive(in.ar(), PDSER_CURRENT, &s.page));
  auto* e = dynamic_cast<CPDEffect*>(obj.get());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetPDEffectStru().timing.repeatCount, -2);
  // With -2 repeats the total has no finite value and is given as INT_MAX.
  EXPECT_EQ(e->GetTotalDuration(0), INT_MAX);
}

TEST_F(EffectTest, EarlyEffectWrittenCurrentRegistersItsBehavioursAndBindsThemBackInOrder) {
  Timing t0, t1, t2;
  t0.delay = 0, t1.delay = 500, t2.delay = 250;
  const Effect fields = FullEffect();
  const Bytes early = Fixture().append(EarlyPrefix(fields, 3)).append(EarlyBehaviour(t0))
                          .append(EarlyBehaviour(t1)).append(EarlyBehaviour(t2)).bytes;
  Stage s;
  CPDSequence* main = s.Main({});
  CPDEffect e(main);
  e.SetPDDocument(&s.doc);
  Reader in(early);
  ASSERT_TRUE(e.Do_Read_Early(in.ar()));
  std::vector<CPDAnimationBehavior*> read;
  // The pointers are kept so that the later checks can compare identity: registering and binding
  // must lead back to these very objects.
  for (uint16_t i = 0; i < 3; ++i) read.push_back(e.GetBehaviorAt(i));

  CPDMemArchive out;
  // Writing the current form changes more than the archive. The record refers to behaviours by id,
  // so the effect first registers them with the page, and its id list exists from then on.
  ASSERT_TRUE(e.SerializeToArchive(out, PDSER_CURRENT));
  ASSERT_NE(e.GetBehaviorIDs(), nullptr);
  const std::vector<uint32_t> ids = *e.GetBehaviorIDs();
  ASSERT_EQ(ids.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.page.GetObjectByIDandType(ids[i], CPDAnimationBehavior::kType), read[i]);
  }
  ASSERT_EQ(s.page.GetObjectTableCount(), 1);
  EXPECT_EQ(s.page.GetObjectTableAt(0)->GetObjectSet(), 256u);
  EXPECT_EQ(s.page.GetObjectTableAt(0)->GetObjectNumber(), 3u);
  // The ids are written in list order, delays 0, 500 and 250, which is the order the later binding
  // restores.
  EXPECT_EQ(Contents(out), CurrentRecord(130, CurrentBody(fields, {ids[0], ids[1], ids[2]})));
  // Nothing is registered twice.
  CPDMemArchive again;
  // The second write finds the behaviours already registered and reuses their ids. Fresh ids would
  // change the bytes and raise the table's object number above 3.
  ASSERT_TRUE(e.SerializeToArchive(again, PDSER_CURRENT));
  EXPECT_EQ(Contents(again), Contents(out));
  EXPECT_EQ(s.page.GetObjectTableAt(0)->GetObjectNumber(), 3u);

  // Read back through the factory, the ids bind the same behaviours.
  const Bytes record = Contents(out);
  Reader back(record);
  std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(back.ar(), s.doc, PDSER_CURRENT, &s.page);
  ASSERT_TRUE(obj);
  ASSERT_TRUE(obj->SerializeFromArchive(back.ar(), PDSER_CURRENT, &s.page));
  auto* bound = dynamic_cast<CPDEffect*>(obj.get());
  ASSERT_NE(bound, nullptr);
  ExpectFull(bound->GetPDEffectStru());
  // The factory is given the document and page but no sequence, so the effect is put into one
  // before its ids are resolved.
  bound->SetPDSequence(main);
  bound->InitializeObject(s.doc);
  // A repeated call must not append the behaviours again, or the count below would be 6.
  bound->InitializeObject(s.doc);  // bound once
  EXPECT_EQ(bound->GetBehaviorCount(), 3u);
  for (uint16_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bound->GetBehaviorAt(i), read[i]);
    // Binding moves the back pointer: these behaviours pointed to e after the early read and now
    // belong to the effect read back.
    EXPECT_EQ(read[i]->GetPDEffect(), bound);
  }
  CPDMemArchive third;
  ASSERT_TRUE(bound->SerializeToArchive(third, PDSER_CURRENT));
  EXPECT_EQ(Contents(third), record);
}

TEST_F(EffectTest, CurrentRecordsCutShortAreRefused) {
  Stage s;
  const Bytes record = CurrentRecord(130, CurrentBody(FullEffect(), {1, 2}));
  // Cut at 20, the record ends inside the nested timing's header; at 60, inside the nested
  // parameters' header; and at 118 of 119 bytes, inside the second id.
  for (size_t cut : {size_t{20}, size_t{60}, record.size() - 1}) {
    SCOPED_TRACE(cut);
    Bytes part(record.begin(), record.begin() + static_cast<long>(cut));
    // The header's size keeps its claim; the bytes are not there.
    Reader in(part);
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in.ar(), s.doc, PDSER_CURRENT, &s.page);
    // Creation still succeeds, because the 11-byte header is whole in each cut. The failure comes
    // from reading the body, so callers have to check both steps.
    ASSERT_TRUE(obj);
    EXPECT_FALSE(obj->SerializeFromArchive(in.ar(), PDSER_CURRENT, &s.page));
    EXPECT_EQ(dynamic_cast<CPDEffect*>(obj.get())->GetBehaviorIDs(), nullptr);
  }
}

TEST_F(EffectTest, EarlyCountIsThatOfTheBehavioursWritten) {
  Stage s;
  CPDEffect* e = PDAddScriptedEffect(s.Main({}), tagPDEffectTiming{});
  // The writer counts the list and ignores this field. Had it stored 5, a reader would look for
  // four more behaviours and run out of bytes.
  e->GetPDEffectStru().behaviorCount = 5;  // the list holds one
  CPDMemArchive out;
  ASSERT_TRUE(e->Do_Write_Early(out));
  const Bytes bytes = Contents(out);
  // A behaviour without a kind: two flags, the timing body (34), the kind.
  ASSERT_EQ(bytes.size(), tagPDEffect::kEarlyPrefixSize + 37);
  // The count is the last field of the 85-byte prefix, low byte first, so the bytes at 83 and 84
  // hold 1 and 0.
  EXPECT_EQ(bytes[83], 1);
  EXPECT_EQ(bytes[84], 0);
  CPDEffect back;
  Reader in(bytes);
  ASSERT_TRUE(back.Do_Read_Early(in.ar()));
  EXPECT_EQ(back.GetBehaviorCount(), 1u);
}

TEST_F(EffectTest, BehavioursThePageRefusesAreDroppedAndNotWritten) {
  Stage s;
  CPDObjectTable* full = s.page.NewObjectTable(8);
  // With a table of this id in place, the page accepts no new behaviour, which is what drives the
  // refusal below.
  full->SetObjectTableID(0x1FFF);
  s.page.AddObjectTable(full);
  CPDEffect* e = PDAddScriptedEffect(s.Main({}), tagPDEffectTiming{});
  e->InitializeObject(s.doc);
  // An empty list differs from a null one: binding has taken place and nothing was accepted. The
  // behaviour also leaves the effect's own list and the stored count falls to 0, so the three
  // agree.
  ASSERT_NE(e->GetBehaviorIDs(), nullptr);
  EXPECT_TRUE(e->GetBehaviorIDs()->empty());
  EXPECT_EQ(e->GetBehaviorAt(0), nullptr);
  EXPECT_EQ(e->GetPDEffectStru().behaviorCount, 0);
  CPDMemArchive out;
  ASSERT_TRUE(e->SerializeToArchive(out, PDSER_CURRENT));
  const Bytes bytes = Contents(out);
  // The count is followed by the ids alone, so with no ids it forms the record's last two bytes.
  EXPECT_EQ(Bytes(bytes.end() - 2, bytes.end()), Fixture().u16(0).bytes);
}

TEST_F(EffectTest, BehaviourCurrentRecord) {
  // Header 8 (flags 0x0C: one-byte size, four-byte id), type 131, size,
  // id -1; flags, the timing nested, kind, kind object id.
  Timing t;
  // The body is 2 + 39 + 1 + 4 = 46 bytes, the nested timing being 34 bytes and a 5-byte header.
  // With the outer header of 8 the size byte is 54.
  t.delay = 300;
  const Bytes body = Fixture().u8(0xB1).u8(0xB2).append(Nested(TimingBody(t))).u8(4).u32(0x00040007).bytes;
  const Bytes record = Fixture().u8(8).u8(0x0C).u8(131).u8(static_cast<unsigned>(8 + body.size()))
                           .u32(0xFFFFFFFF).append(body).bytes;
  Stage s;
  Reader in(record);
  std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in.ar(), s.doc, PDSER_CURRENT, &s.page);
  ASSERT_TRUE(obj);
  ASSERT_TRUE(obj->SerializeFromArchive(in.ar(), PDSER_CURRENT, &s.page));
  auto* b = dynamic_cast<CPDAnimationBehavior*>(obj.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetPDAnimationBehaviorStru().firstFlag, 0xB1);
  EXPECT_EQ(b->GetPDAnimationBehaviorStru().timing.delay, 300u);
  EXPECT_EQ(b->GetPDAnimationBehaviorStru().kind, 4);
  // The kind object's id is kept as read, although this page holds no such object, and goes out
  // unchanged in the record compared below.
  EXPECT_EQ(b->GetPDAnimationBehaviorStru().kindObjectID, 0x00040007u);
  CPDMemArchive out;
  ASSERT_TRUE(b->SerializeToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(Contents(out), record);
}

// ---- durations --------------------------------------------------------------

TEST_F(EffectTest, DurationsWithTheExtraIterationOfShapeFollowingPresets) {
  struct Case {
    uint16_t preset;
    uint8_t shapeIncluded;
    int32_t repeat;
    int32_t one, total, repeats;
  };
  // One iteration of 1000 ms; presets 19, 35, 38 and 41 with the shape
  // included add one more, to the iteration and to the total.
  const Case cases[] = {{10, 1, 3, 1000, 3000, 3},  {41, 1, 3, 2000, 4000, 2}, {19, 1, 1, 2000, 2000, 1},
                        {35, 0, 1, 1000, 1000, 1},  {38, 1, 1, 2000, 2000, 1}, {10, 0, -2, 1000, INT_MAX, 2147484}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.preset) + " " + std::to_string(c.repeat));
    Stage s;
    CPDEffect* e = PDAddScriptedEffect(s.Main({}), tagPDEffectTiming{1, 0, 1000, 1}, 0, c.preset);
    // Fields are set before the first question about durations, because the effect caches its
    // answers. Each case has a new effect for the same reason.
    e->GetPDEffectStru().timing.repeatCount = c.repeat;
    e->GetPDEffectStru().information.shapeIncluded = c.shapeIncluded;
    EXPECT_EQ(e->GetOneDuration(), c.one);
    // For preset 41 with three repeats the extra iteration is added once to the total, 3 × 1000 +
    // 1000 = 4000, not once per repeat.
    EXPECT_EQ(e->GetTotalDuration(0), c.total);
    // The repeat count is the total divided by one iteration, rounded up: 4000 / 2000 = 2, and
    // INT_MAX / 1000 = 2147483.647 gives 2147484.
    EXPECT_EQ(e->GetTotalRepeatCount(), c.repeats);
  }
}

TEST_F(EffectTest, FirstTotalOfAnEndlessEffectStaysCached) {
  Stage s;
  CPDEffect* e = PDAddScriptedEffect(s.Main({}), tagPDEffectTiming{1, 0, 800, -2});
  // The argument matters on the first call alone. Asked with 1 the endless effect answers one
  // cycle, and this 800 is then returned for 0 as well. The effect f below is asked in the other
  // order and keeps INT_MAX.
  EXPECT_EQ(e->GetTotalDuration(1), 800);  // one cycle
  EXPECT_EQ(e->GetTotalDuration(0), 800);
  // Changed timing is not seen once cached.
  e->GetPDEffectStru().timing.duration = 5000;
  // One iteration and the total are cached apart from each other, so this first question still
  // sees the new duration.
  EXPECT_EQ(e->GetOneDuration(), 5000);  // not asked before
  EXPECT_EQ(e->GetTotalDuration(0), 800);
  CPDEffect* f = PDAddScriptedEffect(s.tl->GetMainSequence(), tagPDEffectTiming{1, 0, 800, -2});
  EXPECT_EQ(f->GetTotalDuration(0), INT_MAX);
  EXPECT_EQ(f->GetTotalDuration(1), INT_MAX);
}

// ---- start visibility -------------------------------------------------------

TEST_F(EffectTest, StartVisibilityOfALoneMotionBehaviourGoesToEveryBehaviour) {
  struct Case {
    uint16_t preset;
    std::vector<uint8_t> kinds;
    bool motion;
  };
  // A motion effect needs all three: preset 0, exactly one behaviour, and kind 1. Each of the
  // other cases breaks one of these and starts hidden.
  const Case cases[] = {{0, {1}, true}, {0, {1, 1}, false}, {0, {2}, false}, {10, {1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.preset) + " " + std::to_string(c.kinds.size()));
    Stage s;
    CPDEffect* e = WithBehaviours(s, std::vector<uint32_t>(c.kinds.size(), 0));
    e->GetPDEffectStru().presetID = c.preset;
    for (uint16_t i = 0; i < c.kinds.size(); ++i) e->GetBehaviorAt(i)->GetPDAnimationBehaviorStru().kind = c.kinds[i];
    EXPECT_EQ(e->IsMotionEffect(), c.motion);
    EXPECT_EQ(e->IsInitialVisible(), c.motion);
    s.log.clear();
    e->InitializeVisibility(s.tl.get());
    // All delays are 0, so each behaviour logs as B0. Two behaviours of kind 1 therefore give the
    // line "B0 visibility 0" twice.
    EXPECT_EQ(s.log, Log(c.kinds.size(), std::string("B0 visibility ") + (c.motion ? "1" : "0")));
  }
}

// ---- playing ----------------------------------------------------------------

TEST_F(EffectTest, MonitorStartsAndEndsBehavioursOnTheEffectsTime) {
  Stage s;
  CPDEffect* e = WithBehaviours(s, {0, 300});
  e->SetTriggerTick(5000);
  s.log.clear();
  std::vector<std::pair<uint32_t, Log>> steps = {
      {5000, {"B0 start 0"}},    {5100, {}}, {5200, {"B0 flush"}}, {5299, {}}, {5300, {"B300 start 300"}},
      {5500, {"B300 flush"}},    {5600, {}},
  };
  for (auto& [tick, want] : steps) {
    SCOPED_TRACE(tick);
    e->OnMonitorTimer(nullptr, tick, s.Rect(), s.tl.get());
    EXPECT_EQ(s.TakeLog(), want);
  }
  // A behaviour that has ended still counts as animated, which is what lets a later Revert find
  // it.
  EXPECT_TRUE(e->GetBehaviorAt(0)->IsAnimated());
  EXPECT_TRUE(e->GetBehaviorAt(1)->IsAnimated());
}

TEST_F(EffectTest, AnimateStepReachesOnlyActiveBehaviours) {
  Stage s;
  CPDEffect* e = WithBehaviours(s, {0, 300});
  e->SetTriggerTick(5000);
  e->OnMonitorTimer(nullptr, 5000, s.Rect(), s.tl.get());
  s.log.clear();
  e->OnAnimateTimer(nullptr, 5050, s.Rect(), s.tl.get());
  // B300 is due at 5300 and has not started, so it gets no step. The behaviour receives the
  // absolute tick, not the time since its start.
  EXPECT_EQ(s.TakeLog(), (Log{"B0 animate 5050"}));
  // Delaying moves the effect and every behaviour.
  e->DelayTriggerTick(100);
  EXPECT_EQ(e->GetTriggerTick(), 5100u);
  // The shift also reaches B300, which is still waiting; otherwise it would start 100 too early
  // against the moved effect.
  EXPECT_EQ(s.TakeLog(), (Log{"B0 delay 100", "B300 delay 100"}));
}

TEST_F(EffectTest, RevertOrder) {
  struct Case {
    const char* name;
    uint8_t exit;
    Log want;
  };
  // An exit effect brings back first what left last; others walk their
  // list backwards. A behaviour that never ran is left alone.
  const Case cases[] = {{"exit", 1, {"B500 revert", "B250 revert", "B0 revert"}},
                        {"entrance", 0, {"B250 revert", "B500 revert", "B0 revert"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    // List order and time order differ on purpose. By time the reverse is 500, 250, 0; by list
    // position it is 250, 500, 0, so the two rules cannot be confused.
    CPDEffect* e = WithBehaviours(s, {0, 500, 250});
    e->GetPDEffectStru().exitEffect = c.exit;
    CPDEffect* idle = WithBehaviours(s, {0, 700});
    // Flush without any monitor tick completes all three behaviours and marks them as run, which
    // Revert needs. The idle effect is never flushed, so its Revert logs nothing.
    e->Flush(nullptr, s.Rect(), s.tl.get(), 0);
    EXPECT_TRUE(e->IsAnimated());
    s.log.clear();
    e->Revert(nullptr, s.Rect(), s.tl.get(), 0);
    EXPECT_EQ(s.TakeLog(), c.want);
    EXPECT_FALSE(e->IsAnimated());
    for (uint16_t i = 0; i < 3; ++i) EXPECT_FALSE(e->GetBehaviorAt(i)->IsAnimated());
    idle->Revert(nullptr, s.Rect(), s.tl.get(), 0);
    EXPECT_TRUE(s.TakeLog().empty());
  }
}

TEST_F(EffectTest, FlushEndsWhatIsLeftOrRewindsEverything) {
  struct Case {
    const char* name;
    uint8_t rewind;
    Log want;
  };
  // B0 was already flushed at 5200, so running to the end touches B500 alone, even though it never
  // started. Rewinding reverts both, in list order, unlike the backward walk of Revert.
  const Case cases[] = {{"to the end", 0, {"B500 flush"}}, {"rewind", 1, {"B0 revert", "B500 revert"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    CPDEffect* e = WithBehaviours(s, {0, 500});
    e->GetPDEffectStru().timing.rewind = c.rewind;
    e->SetTriggerTick(5000);
    e->OnMonitorTimer(nullptr, 5000, s.Rect(), s.tl.get());
    e->OnMonitorTimer(nullptr, 5200, s.Rect(), s.tl.get());  // the first has ended
    s.log.clear();
    e->Flush(nullptr, s.Rect(), s.tl.get(), 0);
    EXPECT_EQ(s.TakeLog(), c.want);
    // The effect counts as having played after either path, even when its behaviours were rewound,
    // but is no longer running.
    EXPECT_TRUE(e->IsAnimated());
    EXPECT_FALSE(e->IsInAnimating());
  }
}

TEST_F(EffectTest, EffectIterationsEndAndRestartOnItsTotal) {
  Stage s;
  CPDEffect* e = PDAddScriptedEffect(s.Main({}), tagPDEffectTiming{1, 100, 1000, 2});
  // Auto reverse doubles the two repeats. After the delay of 100 the four iterations end at 1100,
  // 2100, 3100 and 4100.
  e->GetPDEffectStru().timing.autoReverse = 1;  // four iterations, every second one backwards
  unsigned char restart = 0, reverse = 0;
  EXPECT_FALSE(e->TimerTrigAnimation(99));
  EXPECT_TRUE(e->TimerTrigAnimation(100));
  EXPECT_FALSE(e->TimerEndAnimation(1099, restart, reverse));
  ASSERT_TRUE(e->TimerEndAnimation(1100, restart, reverse));
  EXPECT_EQ(restart, 1);
  // The flag describes the iteration about to begin: the second runs backwards, the third forwards
  // again. Both flags are zeroed before the next call so that an old value cannot pass for a new
  // answer.
  EXPECT_EQ(reverse, 1);
  restart = reverse = 0;
  ASSERT_TRUE(e->TimerEndAnimation(2100, restart, reverse));
  EXPECT_EQ(restart, 1);
  EXPECT_EQ(reverse, 0);
  restart = reverse = 0;
  // This call cannot be left out: the effect moves on by one iteration at each end it reports, and
  // the fourth must be reached before 4100 can be final.
  ASSERT_TRUE(e->TimerEndAnimation(3100, restart, reverse));
  restart = reverse = 0;
  ASSERT_TRUE(e->TimerEndAnimation(4100, restart, reverse));
  EXPECT_EQ(restart, 0);  // ended for good
}

TEST_F(EffectTest, ContextRestoreResumesActiveBehavioursFromTheirDelay) {
  Stage s;
  // A duration of 2000 keeps both behaviours active at the restored time; with the default 200
  // both would be over by 1000.
  CPDEffect* e = WithBehaviours(s, {0, 300}, 2000);
  e->SetTriggerTick(5000);
  e->OnMonitorTimer(nullptr, 5000, s.Rect(), s.tl.get());
  e->OnMonitorTimer(nullptr, 5300, s.Rect(), s.tl.get());
  s.log.clear();
  e->RestoreAnimContext(nullptr, s.Rect(), 100000, 20000);  // limited to the total, 1000
  // The trigger is moved back from the current tick by the limited time, 20000 - 1000 = 19000.
  // Each behaviour then resumes at that time less its own delay: 1000 - 0 and 1000 - 300.
  EXPECT_EQ(e->GetTriggerTick(), 19000u);
  EXPECT_EQ(s.TakeLog(), (Log{"B0 restore 1000", "B300 restore 700"}));
}

}  // namespace
