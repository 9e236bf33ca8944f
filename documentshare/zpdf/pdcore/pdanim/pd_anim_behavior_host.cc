/*
 * Passes a behaviour's questions on to its effect and keeps the null check here, so callers need
 * none. Build copies the settings into a fresh record that later changes to the effect do not
 * reach, while Target and OwnPage hand back the effect's own pointers.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior_host.h"

#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"

namespace pdbehaviorhost {

tagPDBehaviorBuild Build(const CPDEffect* effect) {
  tagPDBehaviorBuild b;
  // The defaults mean the whole object: paragraph 0, iterate type 0.
  if (effect == nullptr) return b;
  const tagPDEffect& r = effect->GetPDEffectStru();
  b.presetID = r.presetID;
  b.paragraph = r.paragraph;
  b.shapeIncluded = r.information.shapeIncluded;
  b.paragraphLevel = r.information.paragraphLevel;
  b.iterateType = r.information.iterateType;
  return b;
}

tagPDAnimObject* Target(CPDEffect* effect) { return effect != nullptr ? effect->GetAnimObject() : nullptr; }

CPDWbPage* OwnPage(CPDEffect* effect) { return effect != nullptr ? effect->GetOwnPage() : nullptr; }

int32_t OneDuration(CPDEffect* effect) { return effect != nullptr ? effect->GetOneDuration() : 0; }

bool IsReversing(const CPDEffect* effect) { return effect != nullptr && effect->IsReversing(); }

void RemoveActive(CPDEffect* effect, CPDAnimationBehavior* behavior) {
  if (effect != nullptr) effect->RemoveOneActiveBehavior(behavior);
}

}  // namespace pdbehaviorhost
