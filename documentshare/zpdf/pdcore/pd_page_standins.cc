/*
 * Registers factory functions for four animation-related object types and implements the page's
 * build-step bookkeeping. The factories ignore the document and page they are given and return a
 * default-constructed object.
 */
#include "documentshare/zpdf/pdcore/pd_page_standins.h"

#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

void PDPageRegisterStandins() {
  CPDObjectFactory::Register(CPDTimeLine::kType, [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDTimeLine>();
  });
  CPDObjectFactory::Register(CPDSequence::kType, [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDSequence>();
  });
  CPDObjectFactory::Register(CPDEffect::kType, [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDEffect>();
  });
  CPDObjectFactory::Register(CPDShapeGroup::kType,
                             [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
                               return std::make_unique<CPDShapeGroup>();
                             });
}

// ---- build steps of the page -------------------------------------------------

void CPDWbPage::OnAnimationAction(CPDView* view, unsigned char action, unsigned long group, long step) {
  // Without a view the action is dropped, not recorded.
  if (view != nullptr) m_performed.push_back({action, group, step});
}

bool CPDWbPage::HasAnimationExist(unsigned char forward) const {
  for (const CPDShapeGroup* g : m_animatingGroups) {
    // With forward nonzero, one group that is not over gives true; with forward 0, one group that
    // is over does. Null entries are skipped, and an empty list gives false.
    if (g != nullptr && g->IsAnimatingOver() != (forward != 0)) return true;
  }
  return false;
}

void CPDWbPage::ShowAllShape() {
  for (CPDShapeGroup* g : m_animatingGroups) {
    if (g == nullptr) continue;
    // Each group is first taken to its own last step, and only then is its animating disabled.
    g->GotoAnimatingStepN(g->GetAnimatingSteps());
    g->DisableAnimating();
  }
}
