/*
 * Ties the kType of the time line, sequence, effect and shape group classes to small maker
 * functions in the object factory, and has the animation behaviours add theirs in the same call.
 */
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

void PDPageRegisterKinds() {
  // The maker ignores the document and page it is handed, as the ones below do: the object starts
  // default-constructed and the caller owns it.
  CPDObjectFactory::Register(CPDTimeLine::kType, [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDTimeLine>();
  });
  CPDObjectFactory::Register(CPDSequence::kType, [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDSequence>();
  });
  CPDObjectFactory::Register(CPDEffect::kType, [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDEffect>();
  });
  PDRegisterAnimationBehaviors();
  CPDObjectFactory::Register(CPDShapeGroup::kType,
                             [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
                               return std::make_unique<CPDShapeGroup>();
                             });
}
