// The colour, scale, rotation and command kinds: their steps on a group,
// undo, and their records in both forms.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "documentshare/zpdf/pdcore/pdanim/pd_color_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_command_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scale_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/tests/pd_behavior_test_util.h"

namespace {

using namespace pdbehaviortest;

class KindsTest : public BehaviorTest {
 protected:
  tagPDAnimObject Whole(CPDShapeGroup* g) {
    return tagPDAnimObject{g, PDANIM_LEVEL_WHOLE, PDANIM_UNSET, PDANIM_UNSET, PDANIM_UNSET};
  }
};

// ---- colour ------------------------------------------------------------------------

TEST_F(KindsTest, ColourByAddsToEveryChannelModulo256) {
  CPDShapeGroup* g = Group();
  ShapeOf(g)->slots = {{200, 10, 0}, {0, 255, 1}};
  tagPDAnimObject t = Whole(g);
  CPDColorEffect c;
  tagPDColorEffect r;
  r.colorFlags = 1;
  r.byRed = 100;
  r.byGreen = 255;
  c.SetPDColorEffectStru(r);
  EXPECT_EQ(c.Animate(0.5f, timeLine.get(), &t), 1);
  EXPECT_TRUE(SameColor(ShapeOf(g)->slots[0], {250, 138, 0}));  // 10 + 127.5 rounds up
  c.Animate(1.0f, timeLine.get(), &t);
  EXPECT_TRUE(SameColor(ShapeOf(g)->slots[0], {44, 9, 0}));
  EXPECT_TRUE(SameColor(ShapeOf(g)->slots[1], {100, 254, 1}));  // by 255 lowers by one
  // Undo gives the colours back exactly.
  c.Animate(-1.0f, timeLine.get(), &t);
  EXPECT_TRUE(SameColor(ShapeOf(g)->slots[0], {200, 10, 0}));
  EXPECT_TRUE(SameColor(ShapeOf(g)->slots[1], {0, 255, 1}));
  EXPECT_FALSE(c.IsBackedUp());
  EXPECT_EQ(timeLine->GetDirtyRects().size(), 3u);
}

TEST_F(KindsTest, ColourFromCurrentIgnoresTheFromColour) {
  for (uint32_t flags : {0x001u, 0x801u}) {
    SCOPED_TRACE(flags);
    CPDShapeGroup* g = Group();
    ShapeOf(g)->slots = {{200, 0, 0}};
    tagPDAnimObject t = Whole(g);
    CPDColorEffect c;
    tagPDColorEffect r;
    r.colorFlags = flags;
    r.fromColor = {10, 20, 30};
    r.toColor = {0, 0, 200};
    c.SetPDColorEffectStru(r);
    c.Animate(0.0f, timeLine.get(), &t);
    const tagPDColor start = flags == 0x801 ? tagPDColor{200, 0, 0} : tagPDColor{10, 20, 30};
    EXPECT_TRUE(SameColor(ShapeOf(g)->slots[0], start));
    c.Animate(1.0f, timeLine.get(), &t);
    EXPECT_TRUE(SameColor(ShapeOf(g)->slots[0], {0, 0, 200}));
  }
}

TEST_F(KindsTest, ColourTowardsAColourFromTheCurrentOne) {
  CPDShapeGroup* g = Group();
  ShapeOf(g)->slots = {{0, 100, 0}};
  tagPDAnimObject t = Whole(g);
  CPDColorEffect c;
  tagPDColorEffect r;
  r.colorFlags = 0x801;  // no from, to or by colour: towards black from the current
  c.SetPDColorEffectStru(r);
  c.Animate(0.5f, timeLine.get(), &t);
  EXPECT_TRUE(SameColor(ShapeOf(g)->slots[0], {0, 50, 0}));
}

TEST_F(KindsTest, ColourWithPreset80LeavesAGroupOfTwoShapesAlone) {
  for (int shapes : {1, 2}) {
    SCOPED_TRACE(shapes);
    CPDShapeGroup* g = Group(shapes);
    ShapeOf(g)->slots = {{200, 0, 0}};
    tagPDAnimObject t = Whole(g);
    CPDAnimationBehavior* b = Behavior(Effect(g, 80), Timing(1000));
    CPDColorEffect c(b);
    tagPDColorEffect r;
    r.colorFlags = 1;
    r.byRed = 50;
    c.SetPDColorEffectStru(r);
    c.Animate(1.0f, timeLine.get(), &t);
    EXPECT_EQ(ShapeOf(g)->slots[0].red, shapes == 1 ? 250 : 200);
  }
}

TEST_F(KindsTest, ColourWithoutSavedColoursDoesNothing) {
  CPDShapeGroup* g = Group();
  tagPDAnimObject t = Whole(g);
  CPDColorEffect c;
  tagPDColorEffect r;
  r.toColor = {1, 2, 3};
  c.SetPDColorEffectStru(r);
  EXPECT_EQ(c.Animate(1.0f, timeLine.get(), &t), 1);
  EXPECT_TRUE(ShapeOf(g)->slots.empty());
  // Nothing saved: it stays backed up through an undo.
  c.Animate(-1.0f, timeLine.get(), &t);
  EXPECT_TRUE(c.IsBackedUp());
  tagPDAnimObject none{};
  EXPECT_EQ(c.Animate(1.0f, timeLine.get(), &none), 0);
}

// ---- scale and rotation ----------------------------------------------------------------

TEST_F(KindsTest, ScaleByGrowsFromTheBackedUpSize) {
  struct Case {
    int32_t byX;
    float p;
    int32_t width;
  };
  for (const Case& c : {Case{15000, 1.0f, 1500}, Case{15000, 0.5f, 1250}, Case{0, 1.0f, 0}, Case{10000, 1.0f, 1000}}) {
    SCOPED_TRACE(std::to_string(c.byX) + " " + std::to_string(c.p));
    CPDShapeGroup* g = Group();
    tagPDAnimObject t = Whole(g);
    CPDScaleEffect s;
    tagPDScaleEffect r;
    r.byX = c.byX;
    r.byY = 10000;
    s.SetPDScaleEffectStru(r);
    EXPECT_EQ(s.Animate(c.p, timeLine.get(), &t), 1);
    EXPECT_EQ(g->GetCurRefSize(nullptr).cx, c.width);
    EXPECT_EQ(g->GetCurRefSize(nullptr).cy, 500);
    s.Animate(-1.0f, timeLine.get(), &t);
    EXPECT_EQ(g->GetCurRefSize(nullptr).cx, 1000);
  }
}

TEST_F(KindsTest, ScaleFromToStartsFromTheOriginalSize) {
  CPDShapeGroup* g = Group();
  g->ResetSize({3000, 500}, nullptr);  // an earlier effect grew it
  tagPDAnimObject t = Whole(g);
  CPDScaleEffect s;
  tagPDScaleEffect r;
  r.fromX = 5000;
  r.toX = 20000;
  r.fromY = 10000;
  r.toY = 10000;
  s.SetPDScaleEffectStru(r);
  s.Animate(0.0f, timeLine.get(), &t);
  EXPECT_EQ(g->GetCurRefSize(nullptr).cx, 500);
  s.Animate(0.5f, timeLine.get(), &t);
  EXPECT_EQ(g->GetCurRefSize(nullptr).cx, 1250);
  EXPECT_EQ(g->GetCurRefSize(nullptr).cy, 500);
  // Undo goes back to the size found at backup.
  s.Animate(-1.0f, timeLine.get(), &t);
  EXPECT_EQ(g->GetCurRefSize(nullptr).cx, 3000);
}

TEST_F(KindsTest, ResetSizeOfAGroupWithoutOriginalWidthScalesByTheWidth) {
  CPDShapeGroup* g = Group();
  g->GetPDShapeGroupStru().size = {0, 500};
  g->ResetSize({3, 1000}, nullptr);
  // A zero side divides by 1: the shapes are scaled by the width itself.
  EXPECT_FLOAT_EQ(ShapeOf(g)->scaledBy.first, 3.0f);
  EXPECT_FLOAT_EQ(ShapeOf(g)->scaledBy.second, 2.0f);
  EXPECT_EQ(g->GetCurRefSize(nullptr).cx, 0);
  EXPECT_EQ(g->GetCurRefSize(nullptr).cy, 1000);
}

TEST_F(KindsTest, RotationAddsToTheTurnFoundAtBackup) {
  struct Case {
    const char* name;
    int16_t by, from, to;
    float p;
    int16_t want;
  };
  const Case cases[] = {
      {"by 900 from 900", 900, 0, 0, 1.0f, 1800},
      {"by 3600 half way", 3600, 0, 0, 0.5f, 2700},
      {"from 0 to 3600", 0, 0, 3600, 1.0f, 3600},
      {"from 100 to 300", 0, 100, 300, 0.5f, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDShapeGroup* g = Group();
    g->ResetRotation(900, nullptr);  // already turned
    tagPDAnimObject t = Whole(g);
    CPDRotationEffect rot;
    rot.SetPDRotationEffectStru({c.by, c.from, c.to});
    EXPECT_EQ(rot.Animate(c.p, timeLine.get(), &t), 1);
    EXPECT_EQ(g->GetCurRefRotation(nullptr), c.want);
    rot.Animate(-1.0f, timeLine.get(), &t);
    EXPECT_EQ(g->GetCurRefRotation(nullptr), 900);
    EXPECT_FALSE(rot.IsBackedUp());
  }
}

// ---- command -------------------------------------------------------------------------

TEST_F(KindsTest, OnlyCommand127MarksTheObjectOnEveryStep) {
  for (uint8_t type : {0, 126, 127}) {
    SCOPED_TRACE(static_cast<int>(type));
    CPDShapeGroup* g = Group();
    tagPDAnimObject t = Whole(g);
    timeLine->FreeDirtyRects();
    CPDCommandEffect c;
    c.SetPDCommandEffectStru({type, 0});
    for (float p : {0.0f, 0.5f, 1.0f, -1.0f}) EXPECT_EQ(c.Animate(p, timeLine.get(), &t), 1);
    if (type != 127) {
      EXPECT_TRUE(timeLine->GetDirtyRects().empty());
      continue;
    }
    ASSERT_EQ(timeLine->GetDirtyRects().size(), 4u);
    const tagPDRect drawn = g->GetCurDrawingRectXP(&t, 1), pageRect = page->GetPageRect();
    const tagPDRect want = RectAnd(&drawn, &pageRect);
    for (const tagPDRect& r : timeLine->GetDirtyRects()) EXPECT_TRUE(RectEqual(&r, &want));
  }
}

// ---- records ---------------------------------------------------------------------------

struct RecordCase {
  const char* name;
  unsigned short type;
  Bytes body;
  std::function<CPDIDObject*()> make;
  std::function<void(CPDIDObject*)> check;
  std::function<void(CPDIDObject*)> change;  // makes it compare unequal
};

std::vector<RecordCase> RecordCases() {
  return {
      {"colour", 133,
       Fixture().u32(0x00000803).u8(32).u8(1).u8(2).u8(3).raw({10, 20, 30}).raw({40, 50, 60}).bytes,
       [] { return new CPDColorEffect; },
       [](CPDIDObject* o) {
         tagPDColorEffect& r = static_cast<CPDColorEffect*>(o)->GetPDColorEffectStru();
         EXPECT_EQ(r.colorFlags, 0x803u);
         EXPECT_EQ(r.colorMode, 32);
         EXPECT_EQ(r.byRed, 1);
         EXPECT_EQ(r.byGreen, 2);
         EXPECT_EQ(r.byBlue, 3);
         EXPECT_TRUE(SameColor(r.fromColor, {10, 20, 30}));
         EXPECT_TRUE(SameColor(r.toColor, {40, 50, 60}));
       },
       [](CPDIDObject* o) { static_cast<CPDColorEffect*>(o)->GetPDColorEffectStru().toColor.blue = 61; }},
      {"scale", 134, Fixture().i32(15000).i32(-1).i32(2).i32(-3).i32(4).i32(0x7FFFFFFF).bytes,
       [] { return new CPDScaleEffect; },
       [](CPDIDObject* o) {
         tagPDScaleEffect& r = static_cast<CPDScaleEffect*>(o)->GetPDScaleEffectStru();
         EXPECT_EQ(r.byX, 15000);
         EXPECT_EQ(r.byY, -1);
         EXPECT_EQ(r.fromX, 2);
         EXPECT_EQ(r.fromY, -3);
         EXPECT_EQ(r.toX, 4);
         EXPECT_EQ(r.toY, 0x7FFFFFFF);
       },
       [](CPDIDObject* o) { static_cast<CPDScaleEffect*>(o)->GetPDScaleEffectStru().fromY = 3; }},
      {"rotation", 135, Fixture().u16(900).u16(0xFC7C).u16(3600).bytes, [] { return new CPDRotationEffect; },
       [](CPDIDObject* o) {
         tagPDRotationEffect& r = static_cast<CPDRotationEffect*>(o)->GetPDRotationEffectStru();
         EXPECT_EQ(r.byAngle, 900);
         EXPECT_EQ(r.fromAngle, -900);
         EXPECT_EQ(r.toAngle, 3600);
       },
       [](CPDIDObject* o) { static_cast<CPDRotationEffect*>(o)->GetPDRotationEffectStru().toAngle = 1; }},
      {"command", 137, Fixture().u8(5).u32(300).bytes, [] { return new CPDCommandEffect; },
       [](CPDIDObject* o) {
         tagPDCommandEffect& r = static_cast<CPDCommandEffect*>(o)->GetPDCommandEffectStru();
         EXPECT_EQ(r.commandType, 5);
         EXPECT_EQ(r.commandValue, 300u);
       },
       [](CPDIDObject* o) { static_cast<CPDCommandEffect*>(o)->GetPDCommandEffectStru().commandValue = 301; }},
  };
}

TEST_F(KindsTest, RecordsInBothForms) {
  for (const RecordCase& c : RecordCases()) {
    SCOPED_TRACE(c.name);
    // Early: the body alone.
    std::unique_ptr<CPDIDObject> early(c.make());
    early->SetPDDocument(&doc);
    {
      Reader in(c.body);
      ASSERT_TRUE(early->Do_Read_Early(in.ar()));
      EXPECT_EQ(in.ar().Tell(), static_cast<long>(c.body.size()));
    }
    c.check(early.get());
    CPDMemArchive out;
    ASSERT_TRUE(early->Do_Write_Early(out));
    EXPECT_EQ(Contents(out), c.body);
    // Current: a header with a one-byte size field and a four-byte id.
    const Bytes record = Fixture()
                             .u8(8)
                             .u8(0x0C)
                             .u8(c.type)
                             .u8(static_cast<unsigned>(8 + c.body.size()))
                             .u32(0xFFFFFFFF)
                             .append(c.body)
                             .bytes;
    std::unique_ptr<CPDIDObject> current(c.make());
    current->SetPDDocument(&doc);
    Reader in(record);
    ASSERT_TRUE(current->SerializeFromArchive(in.ar(), PDSER_CURRENT, nullptr));
    c.check(current.get());
    CPDMemArchive first, second;
    ASSERT_TRUE(current->SerializeToArchive(first, PDSER_CURRENT));
    EXPECT_EQ(Contents(first), record);
    ASSERT_TRUE(current->SerializeToArchive(second, PDSER_CURRENT));
    EXPECT_EQ(Contents(second), record);
    // Equal records compare equal, and only to their own kind.
    EXPECT_TRUE(current->Compare(early.get()));
    c.change(early.get());
    EXPECT_FALSE(current->Compare(early.get()));
    CPDCommandEffect other;
    if (c.type != 137) {
      EXPECT_FALSE(current->Compare(&other));
    }
    EXPECT_FALSE(current->Compare(nullptr));
    // Cut short: refused.
    std::unique_ptr<CPDIDObject> cut(c.make());
    Reader shortIn(Bytes(c.body.begin(), c.body.end() - 1));
    EXPECT_FALSE(cut->Do_Read_Early(shortIn.ar()));
  }
}

TEST_F(KindsTest, SerializeSizesAndClones) {
  CPDColorEffect colour;
  CPDScaleEffect scale;
  CPDRotationEffect rotation;
  CPDCommandEffect command;
  EXPECT_EQ(colour.GetSerializeSize(), 26u);
  EXPECT_EQ(scale.GetSerializeSize(), 36u);
  EXPECT_EQ(rotation.GetSerializeSize(), 18u);
  EXPECT_EQ(command.GetSerializeSize(), 17u);
  CPDAnimationBehavior* b = Behavior(Effect(Group()), Timing(1000));
  CPDScaleEffect owned(b);
  owned.SetPDDocument(&doc);
  owned.SetPDScaleEffectStru({1, 2, 3, 4, 5, 6});
  std::unique_ptr<CPDScaleEffect> copy(owned.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->Compare(&owned));
  EXPECT_EQ(copy->GetPDAnimationBehavior(), b);
  EXPECT_EQ(copy->GetPDDocument(), &doc);
  EXPECT_EQ(copy->GetObjectType(), 134);
}

// Every kind nested in a behaviour's early record, and as an object of its
// own named by id in the current form: a second write is the same bytes.
TEST_F(KindsTest, EveryKindRoundTripsInsideABehaviour) {
  const std::pair<uint8_t, Bytes> kinds[] = {
      {PDBEHAVIOR_MOTION, Fixture().append(Bytes(24, 1)).u16(1).u16(7).u16(8).u8(0).bytes},
      {PDBEHAVIOR_COLOR, Bytes(14, 2)},
      {PDBEHAVIOR_SCALE, Bytes(24, 3)},
      {PDBEHAVIOR_ROTATION, Bytes(6, 4)},
      {PDBEHAVIOR_COMMAND, Bytes(5, 6)},
      {PDBEHAVIOR_FILTER, {0x12, 0x00, 0x17, 0x00, 0x01}},  // wipe 23, coming in
  };
  for (const auto& [kind, body] : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    const Bytes early = Fixture().u8(9).u8(8).append(TimingBytes(Timing(700))).u8(kind).append(body).bytes;
    CPDEffect* e = Effect(Group());
    CPDAnimationBehavior* b = Behavior(e, Timing(1));
    Reader in(early);
    ASSERT_TRUE(b->Do_Read_Early(in.ar()));
    CPDMemArchive again;
    ASSERT_TRUE(b->Do_Write_Early(again));
    EXPECT_EQ(Contents(again), early);
    // Current: the behaviour names its kind object, which the page keeps.
    CPDMemArchive first;
    ASSERT_TRUE(b->SerializeToArchive(first, PDSER_CURRENT));
    const uint32_t id = b->GetPDAnimationBehaviorStru().kindObjectID;
    CPDIDObject* kindObject = page->GetObjectByIDandType(id, PDBehaviorKindType(kind));
    ASSERT_NE(kindObject, nullptr);
    CPDMemArchive kindRecord;
    ASSERT_TRUE(kindObject->SerializeToArchive(kindRecord, PDSER_CURRENT));
    // Read back both through the factory's classes.
    CPDAnimationBehavior back(e);
    back.SetPDDocument(&doc);
    Reader behaviourIn(Contents(first));
    ASSERT_TRUE(back.SerializeFromArchive(behaviourIn.ar(), PDSER_CURRENT, nullptr));
    std::unique_ptr<CPDIDObject> kindBack(
        CPDIDObject::CreateIDObject(doc, PDBehaviorKindType(kind), 0, 0, page));
    ASSERT_NE(kindBack, nullptr);
    Reader kindIn(Contents(kindRecord));
    ASSERT_TRUE(kindBack->SerializeFromArchive(kindIn.ar(), PDSER_CURRENT, page));
    EXPECT_TRUE(kindBack->Compare(kindObject) || kind == PDBEHAVIOR_MOTION);
    CPDMemArchive second, kindSecond;
    ASSERT_TRUE(back.SerializeToArchive(second, PDSER_CURRENT));
    ASSERT_TRUE(kindBack->SerializeToArchive(kindSecond, PDSER_CURRENT));
    EXPECT_EQ(Contents(second), Contents(first));
    EXPECT_EQ(Contents(kindSecond), Contents(kindRecord));
  }
}

}  // namespace
