// One build step of a group. Kept apart from the rest of the group: it
// plays the entry effect through the renderer's facade, which only what
// plays builds links.
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_renderer.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

void CPDShapeGroup::Animating(void* context, CPDWbPage* page, CPDView* view) {
  if (page == nullptr || context == nullptr || view == nullptr) return;
  SaveAllProperties();
  page->OnBeforeAnimatingOneStepCallback(this, nullptr, view, 0);
  m_bTimerOverride = 0;
  m_bAnimating = 1;
  m_bAnimatingOver = 0;
  ++m_dwCurStep;
  if (!BuildCurAnimInfo()) {
    m_bAnimating = 0;
    m_bAnimatingOver = 1;
    return;
  }
  unsigned short code = GetAnimatingEntryEffect();
  if (code == kRandomEffect) {
    code = aAnimationEntryEffect[DrawRandom() % kEntryEffectCount];
  }
  const unsigned long children = GetAnimatingChildSteps();
  for (unsigned long i = 1; i <= children; ++i) {
    GotoAnimatingChildStepN(i);
    PDShapeRendererOrNone().AnimateShapeGroup(this, code, context, page, view);
  }
  m_bAnimating = 0;
  ClearCurAnimInfo();
  if (HasCompletedAllAnimatingSteps()) m_bAnimatingOver = 1;
}
