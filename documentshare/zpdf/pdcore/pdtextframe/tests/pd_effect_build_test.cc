// Text builds of an effect over a real text box: the units it counts, the
// behaviour copies for units after the first with their later starts, and
// which effects the time line's preparation builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_anim_test_util.h"

namespace {

using namespace pdtextanimtest;

class EffectBuildTest : public TextAnimTest {
 protected:
  void SetUp() override {
    TextAnimTest::SetUp();
    tl = std::make_unique<CPDTimeLine>(page);
    tl->SetPDDocument(&doc);
  }
  void TearDown() override {
    tl.reset();
    TextAnimTest::TearDown();
  }
  // A five-word box "a b c" / "dd ee".
  void FiveWords() { Box({{AddText(L"a b c", 1000, 2000)}, {AddText(L"dd ee", 1000, 2300)}}); }
  CPDSequence* Sequence(bool main) {
    auto* s = new CPDSequence(tl.get());
    s->SetPDDocument(&doc);
    if (main) tl->SetMainSequence(s);
    else tl->AddInteractiveSequence(s);
    return s;
  }
  // An effect on the group with one behaviour of the duration given; the
  // build settings are the caller's.
  CPDEffect* Effect(CPDSequence* s, uint32_t duration = 1000) {
    CPDEffect* e = PDAddScriptedEffect(s, tagPDEffectTiming{1, 0, duration, 1}, 0, 0, &log);
    e->GetPDEffectStru().targetID = IdOf(group);
    return e;
  }
  std::vector<uint32_t> CopyDelays(CPDEffect* e) {
    std::vector<uint32_t> out;
    for (const auto& b : e->GetExtraBehaviors()) out.push_back(b->GetPDAnimationBehaviorStru().timing.delay);
    return out;
  }

  std::unique_ptr<CPDTimeLine> tl;
  std::vector<std::string> log;
};

TEST_F(EffectBuildTest, ByWordWithTheShapeIncludedCopiesTheBehavioursPerUnit) {
  struct Case {
    uint16_t preset;
    uint32_t extra;  // the one iteration more the shape-following presets wait
  };
  CPDSequence* main = Sequence(true);
  for (const Case c : {Case{10, 0}, Case{41, 1000}}) {
    SCOPED_TRACE(c.preset);
    FiveWords();
    CPDEffect* e = Effect(main);
    tagPDEffect& r = e->GetPDEffectStru();
    r.presetID = c.preset;
    r.information.shapeIncluded = 1;
    r.information.iterateType = 2;
    r.information.iterateDelay = 30;
    ASSERT_EQ(e->GetAnimUnitCount(), 6u);  // the shape and five words
    e->CreateExtraBehaviors();
    // Unit k starts k x one x 30 / 100 later.
    std::vector<uint32_t> want;
    for (uint32_t k = 1; k <= 5; ++k) want.push_back(static_cast<uint32_t>(std::lround(k * 1000 * 0.3)) + c.extra);
    EXPECT_EQ(CopyDelays(e), want);
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(e->GetExtraBehaviors()[k]->GetAnimUnitIndex(), static_cast<int>(k + 1));
    // One iteration takes the five offsets and, for 41, one more.
    EXPECT_EQ(e->GetOneDuration(), static_cast<int32_t>(1000 + 5 * 300 + c.extra));
    // The word units were made.
    EXPECT_EQ(box->GetParagraphs()[0]->GetTextUnitCount(), 3u);
    e->DestroyExtraBehaviors();
    EXPECT_TRUE(e->GetExtraBehaviors().empty());
  }
}

TEST_F(EffectBuildTest, UnitCounts) {
  struct Case {
    const char* name;
    uint8_t shapeIncluded, level, type;
    uint16_t paragraph;
    unsigned long units;
  };
  const Case cases[] = {
      {"all at once", 1, 0, 0, 0, 1},      {"words", 0, 0, 2, 0, 5},
      {"letters with shape", 1, 0, 1, 0, 0}, {"words of paragraph 2", 0, 1, 2, 2, 2},
      {"letters of paragraph 1", 0, 3, 1, 1, 0}, {"by paragraph, paragraph 0", 0, 1, 2, 0, 1},
      {"level 7", 0, 7, 2, 1, 1},
  };
  FiveWords();
  CPDSequence* s = Sequence(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDEffect* e = Effect(s);
    tagPDEffect& r = e->GetPDEffectStru();
    r.information.shapeIncluded = c.shapeIncluded;
    r.information.paragraphLevel = c.level;
    r.information.iterateType = c.type;
    r.paragraph = c.paragraph;
    // Letters as the group counts them (0 in the table).
    unsigned long want = c.units;
    if (want == 0) {
      want = c.level == 0 ? static_cast<unsigned long>(group->GetCharacterCount() + 1)
                          : static_cast<unsigned long>(group->GetCharacterCountAtParagraph(0));
    }
    EXPECT_EQ(e->GetAnimUnitCount(), want);
  }
  // Without a target there are none, and nothing is kept.
  CPDEffect* none = Effect(s);
  none->GetPDEffectStru().targetID = 0xFFFFFFFFu;
  EXPECT_EQ(none->GetAnimUnitCount(), 0u);
  none->CreateExtraBehaviors();
  EXPECT_TRUE(none->GetExtraBehaviors().empty());
}

TEST_F(EffectBuildTest, PreparationBuildsMainEffectsAndInteractiveOnesByParagraph) {
  FiveWords();
  CPDEffect* main = Effect(Sequence(true));
  CPDSequence* inter = Sequence(false);
  CPDEffect* whole = Effect(inter);
  CPDEffect* byParagraph = Effect(inter);
  for (CPDEffect* e : {main, whole, byParagraph}) e->GetPDEffectStru().information.iterateType = 2;
  main->GetPDEffectStru().information.paragraphLevel = 0;
  byParagraph->GetPDEffectStru().paragraph = 1;
  byParagraph->GetPDEffectStru().information.paragraphLevel = 1;
  tl->InitializeAnimation();
  tl->InitializeAnimation();  // once only
  EXPECT_EQ(main->GetExtraBehaviors().size(), 4u);  // words 2 to 5
  EXPECT_TRUE(whole->GetExtraBehaviors().empty());
  EXPECT_EQ(byParagraph->GetExtraBehaviors().size(), 2u);  // "b", "c"
  // The main effect and the interactive one by paragraph, each once.
  EXPECT_EQ(std::count(log.begin(), log.end(), "E0 clone 4"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "E1 clone 2"), 1);
}

TEST_F(EffectBuildTest, AnimatedObjectsAreTheFirstBehaviourOfEachUnit) {
  FiveWords();
  CPDEffect* e = Effect(Sequence(true));
  e->GetPDEffectStru().information.iterateType = 2;
  e->GetPDEffectStru().paragraph = 2;
  e->GetPDEffectStru().information.paragraphLevel = 1;
  auto* second = new CPDScriptedBehavior(e);
  second->GetPDAnimationBehaviorStru().timing.speed = 1000;
  second->SetLog(&log);
  e->AddBehavior(second);
  e->CreateExtraBehaviors();  // two units of two behaviours
  ASSERT_EQ(e->GetExtraBehaviors().size(), 2u);
  log.clear();
  e->AddAnimObjects(tl.get());
  // Positions 0 and 2 of own and copies: the first behaviour of each unit,
  // each with the part of the text its unit animates.
  const std::vector<tagPDAnimObject*> objects = tl->GetAnimObjects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0], e->GetBehaviorAt(0)->GetAnimObject());
  EXPECT_EQ(objects[1], e->GetExtraBehaviors()[0]->GetAnimObject());
  EXPECT_EQ(objects[0]->unit, 0);
  EXPECT_EQ(objects[1]->unit, 1);
  EXPECT_EQ(tl->GetAnimObjectRefCount(objects[0]), 1);
  EXPECT_EQ(tl->GetAnimObjectRefCount(objects[1]), 1);
  e->RemoveAnimObjects(tl.get());
  EXPECT_TRUE(tl->GetAnimObjects().empty());
}

}  // namespace
