/*
 * Gives animation behaviors what they need to know of the effect that owns them: its build
 * settings, target, page, duration and direction. Each query accepts a null effect and answers
 * with an empty or neutral value, so callers need no check of their own.
 */
#include "documentshare/zpdf/pdcore/pd_anim_behavior_host.h"

#include "documentshare/zpdf/pdcore/pd_anim_standins.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

namespace pdbehaviorhost {

tagPDBehaviorBuild Build(const CPDEffect* effect) {
  tagPDBehaviorBuild b;
  if (effect == nullptr) return b;
  const tagPDEffect& r = effect->GetPDEffectStru();
  b.presetID = r.presetID;
  b.paragraph = static_cast<uint16_t>(r.paragraph);
  b.shapeIncluded = r.shapeIncluded;
  b.paragraphLevel = r.paragraphLevel;
  b.iterateType = r.iterateType;
  return b;
}

tagPDAnimObject* Target(CPDEffect* effect) { return effect != nullptr ? effect->GetAnimObject() : nullptr; }

// The page of the effect's own timeline wins. The document's current page is only a fallback, used
// when the sequence, the timeline or its page is missing.
CPDWbPage* OwnPage(CPDEffect* effect) {
  if (effect == nullptr) return nullptr;
  CPDSequence* sequence = effect->GetPDSequence();
  CPDTimeLine* timeLine = sequence != nullptr ? sequence->GetPDTimeLine() : nullptr;
  if (timeLine != nullptr && timeLine->GetPDWbPage() != nullptr) return timeLine->GetPDWbPage();
  CPDDocument* doc = effect->GetPDDocument();
  return doc != nullptr ? doc->GetCurrentPage() : nullptr;
}

int32_t OneDuration(CPDEffect* effect) {
  if (effect == nullptr) return 0;
  const uint32_t d = effect->GetPDEffectStru().timing.duration;
  // The stored duration is unsigned. Capping it keeps a value such as 0xFFFFFFFF from turning into
  // -1 in the signed result.
  return d > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(d);
}

bool IsReversing(const CPDEffect* effect) { return effect != nullptr && effect->IsReversing(); }

void RemoveActive(CPDEffect*, CPDAnimationBehavior*) {}

}  // namespace pdbehaviorhost
