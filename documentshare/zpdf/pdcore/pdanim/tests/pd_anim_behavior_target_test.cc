// The part of a group a behaviour animates: from its effect's build
// settings and its text unit, through the group's text queries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_anim_test_util.h"

namespace {

using namespace pdtextanimtest;

class BehaviorTargetTest : public TextAnimTest {
 protected:
  void SetUp() override {
    TextAnimTest::SetUp();
    // Paragraph 0 "a b c" (letters 0..2), paragraph 1 "dd ee" (letters
    // 0..3); words 0..2 and 3..4.
    Box({{AddText(L"a b c", 1000, 2000)}, {AddText(L"dd ee", 1000, 2300)}});
    timeLine = std::make_unique<CPDTimeLine>(page);
    timeLine->SetPDDocument(&doc);
    auto* s = new CPDSequence(timeLine.get());
    s->SetPDDocument(&doc);
    timeLine->SetMainSequence(s);
  }
  void TearDown() override {
    timeLine.reset();
    TextAnimTest::TearDown();
  }

  struct Build {
    uint8_t shapeIncluded, paragraphLevel, iterateType;
    int16_t paragraph;
  };
  // The target of the behaviour for text unit u of an effect built so.
  tagPDAnimObject TargetOf(const Build& b, int32_t u) {
    CPDEffect* e = PDAddScriptedEffect(timeLine->GetMainSequence(), tagPDEffectTiming{});
    tagPDEffect& r = e->GetPDEffectStru();
    r.targetID = static_cast<uint32_t>(group->GetObjectID());
    r.information.shapeIncluded = b.shapeIncluded;
    r.information.paragraphLevel = b.paragraphLevel;
    r.information.iterateType = b.iterateType;
    r.paragraph = static_cast<uint16_t>(b.paragraph);
    CPDAnimationBehavior behavior(e);
    behavior.SetPDDocument(&doc);
    behavior.SetAnimUnitIndex(u);
    tagPDAnimObject* t = behavior.GetAnimObject();
    EXPECT_NE(t, nullptr);
    if (t == nullptr) return {};
    EXPECT_EQ(t->group, group);
    // Built once and kept.
    EXPECT_EQ(behavior.GetAnimObject(), t);
    return *t;
  }

  std::unique_ptr<CPDTimeLine> timeLine;
};

struct Case {
  const char* name;
  uint8_t shapeIncluded, paragraphLevel, iterateType;
  int16_t paragraph;
  int32_t unit;
  tagPDAnimObject want;  // group not compared
};

constexpr int32_t U = PDANIM_UNSET;

TEST_F(BehaviorTargetTest, BuildSettingsAndUnitPickThePart) {
  const Case cases[] = {
      // By word with the shape: unit 0 is the shape alone, unit k word k - 1
      // as paragraph, index in it, first and last letter.
      {"word+shape 0", 1, 0, 2, 0, 0, {nullptr, PDANIM_LEVEL_SHAPE, U, U, U}},
      {"word+shape 3", 1, 0, 2, 0, 3, {nullptr, 0, 2, 2, 2}},
      {"word+shape 5", 1, 0, 2, 0, 5, {nullptr, 1, 1, 2, 3}},
      // By letter without the shape: unit 0 is the first letter.
      {"letter 0", 0, 0, 1, 0, 0, {nullptr, 0, 0, 0, 0}},
      {"letter 4", 0, 0, 1, 0, 4, {nullptr, 1, 1, 1, 1}},
      {"letter+shape 0", 1, 0, 1, 0, 0, {nullptr, PDANIM_LEVEL_SHAPE, U, U, U}},
      {"letter+shape 1", 1, 0, 1, 0, 1, {nullptr, 0, 0, 0, 0}},
      {"word 4", 0, 0, 2, 0, 4, {nullptr, 1, 1, 2, 3}},
      // All at once.
      {"all+shape", 1, 0, 0, 0, 0, {nullptr, PDANIM_LEVEL_WHOLE, U, U, U}},
      {"all text", 0, 0, 0, 0, 0, {nullptr, PDANIM_LEVEL_ALL_TEXT, U, U, U}},
      // Paragraph builds.
      {"paragraph 2 by word", 1, 1, 2, 2, 1, {nullptr, 1, 1, 2, 3}},
      {"paragraph 2 by letter", 0, 3, 1, 2, 1, {nullptr, 1, 1, 1, 1}},
      {"paragraph 1 all", 0, 6, 0, 1, 0, {nullptr, 0, -1, -1, U}},
      {"paragraph 0 + shape", 1, 2, 2, 0, 0, {nullptr, PDANIM_LEVEL_SHAPE, U, U, U}},
      {"paragraph 0 text", 0, 2, 0, 0, 0, {nullptr, -1, -1, -1, U}},
      // Levels and units outside the known ones set nothing further.
      {"level 7", 1, 7, 2, 1, 1, {nullptr, U, U, U, U}},
      {"unit type 3", 0, 0, 3, 0, 1, {nullptr, U, U, U, U}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tagPDAnimObject t = TargetOf({c.shapeIncluded, c.paragraphLevel, c.iterateType, c.paragraph}, c.unit);
    EXPECT_EQ(t.level, c.want.level);
    EXPECT_EQ(t.unit, c.want.unit);
    EXPECT_EQ(t.first, c.want.first);
    EXPECT_EQ(t.last, c.want.last);
  }
}

TEST_F(BehaviorTargetTest, AGroupOfTwoShapesIsAlwaysTheWholeObject) {
  group->SetShapeNum(2);
  const Build builds[] = {{1, 0, 2, 0}, {0, 0, 1, 0}, {1, 1, 2, 2}, {0, 0, 0, 0}};
  for (const Build& b : builds) {
    for (int32_t u : {0, 3}) {
      SCOPED_TRACE(std::to_string(b.shapeIncluded) + " " + std::to_string(b.iterateType) + " " + std::to_string(u));
      EXPECT_EQ(TargetOf(b, u).level, PDANIM_LEVEL_WHOLE);
    }
  }
}

}  // namespace
