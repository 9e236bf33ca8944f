// What a behaviour and its kind objects read of the effect that owns them,
// gathered in one place so that the behaviour depends on the effect's
// record layout nowhere else. Every function accepts a null effect and
// then answers as for an effect without target, page or reversal.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"

class CPDAnimationBehavior;
class CPDEffect;
class CPDWbPage;

// The build settings of an effect that decide which part of the target a
// behaviour animates.
struct tagPDBehaviorBuild {
  uint16_t presetID = 0;
  uint16_t paragraph = 0;  // counted from 1; 0 the whole object
  uint8_t shapeIncluded = 0;
  uint8_t paragraphLevel = 0;
  uint8_t iterateType = 0;  // 0 all, 1 by letter, 2 by word
};

namespace pdbehaviorhost {

tagPDBehaviorBuild Build(const CPDEffect* effect);
// The effect's own target (the group), or null.
tagPDAnimObject* Target(CPDEffect* effect);
CPDWbPage* OwnPage(CPDEffect* effect);
int32_t OneDuration(CPDEffect* effect);
bool IsReversing(const CPDEffect* effect);
void RemoveActive(CPDEffect* effect, CPDAnimationBehavior* behavior);

}  // namespace pdbehaviorhost
