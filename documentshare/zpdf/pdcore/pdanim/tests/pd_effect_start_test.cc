// When an effect's target shows before it plays, and which effects play as
// soon as the page's animation starts.
#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/tests/pd_anim_test_util.h"

namespace {

using namespace pdanimtest;

class EffectStartTest : public AnimTest {};

TEST_F(EffectStartTest, InitialVisibilityByPreset) {
  struct Case {
    uint16_t preset;
    uint8_t exitEffect;
    bool visible;
  };
  // An entrance hides its object first; an exit, a preset above 53, 52, a
  // motion path and the self-starting preset do not.
  const Case cases[] = {{10, 0, false}, {10, 1, true}, {53, 0, false}, {52, 0, true}, {54, 0, true},
                        {60, 0, true},  {0, 0, false}, {90, 0, true},  {30001, 0, true}};
  Stage s;
  CPDSequence* main = s.Main({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    CPDEffect* e = PDAddScriptedEffect(main, tagPDEffectTiming{}, 0, c.preset);
    e->GetPDEffectStru().exitEffect = c.exitEffect;
    EXPECT_EQ(e->IsInitialVisible(), c.visible);
  }
  EXPECT_TRUE(main->GetEffectAt(7)->IsMotionEffect());
  EXPECT_FALSE(main->GetEffectAt(5)->IsMotionEffect());
}

TEST_F(EffectStartTest, EffectsBeforeTheFirstClickOfTheMainSequenceStartWithThePage) {
  Stage s;
  // with previous, after previous, on click, with previous
  CPDSequence* main = s.Main({{2}, {3}, {1}, {2}});
  CPDSequence* interactive = s.Interactive({{2}});
  EXPECT_TRUE(main->GetEffectAt(0)->IsInInitialTrigger());
  EXPECT_TRUE(main->GetEffectAt(1)->IsInInitialTrigger());
  EXPECT_FALSE(main->GetEffectAt(2)->IsInInitialTrigger());
  EXPECT_FALSE(main->GetEffectAt(3)->IsInInitialTrigger());
  EXPECT_TRUE(main->GetEffectAt(0)->IsBelongtoMainSequence());
  EXPECT_FALSE(interactive->GetEffectAt(0)->IsBelongtoMainSequence());
  EXPECT_FALSE(interactive->GetEffectAt(0)->IsInInitialTrigger());
}

}  // namespace
