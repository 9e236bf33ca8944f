// The one place the behaviour and its kind classes join the object factory.
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_color_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_command_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_filter_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_property_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scale_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_set_effect.h"

namespace {

// Register is handed the address of one instantiation per class, so the signature must stay as the
// factory expects. Document and page go unused: the object starts from its default constructor and
// gets its data and bindings through later calls.
template <class T>
std::unique_ptr<CPDIDObject> Make(CPDDocument&, CPDWbPage*) {
  return std::make_unique<T>();
}

}  // namespace

// Each class goes in under its own kType, which for a kind class has to agree with
// PDBehaviorKindType: 131 + 1 = 132 for motion, 131 + 7 = 138 for filter.
void PDRegisterAnimationBehaviors() {
  CPDObjectFactory::Register(CPDAnimationBehavior::kType, &Make<CPDAnimationBehavior>);
  CPDObjectFactory::Register(CPDMotionEffect::kType, &Make<CPDMotionEffect>);
  CPDObjectFactory::Register(CPDColorEffect::kType, &Make<CPDColorEffect>);
  CPDObjectFactory::Register(CPDScaleEffect::kType, &Make<CPDScaleEffect>);
  CPDObjectFactory::Register(CPDRotationEffect::kType, &Make<CPDRotationEffect>);
  CPDObjectFactory::Register(CPDCommandEffect::kType, &Make<CPDCommandEffect>);
  CPDObjectFactory::Register(CPDPropertyEffect::kType, &Make<CPDPropertyEffect>);
  CPDObjectFactory::Register(CPDSetEffect::kType, &Make<CPDSetEffect>);
  CPDObjectFactory::Register(CPDFilterEffect::kType, &Make<CPDFilterEffect>);
}
