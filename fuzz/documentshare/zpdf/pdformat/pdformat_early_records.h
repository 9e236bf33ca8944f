// The records framed in the early form whose writers ask for a one-byte
// size field (action settings, shadow, line and animation settings, the
// page transition), shared by their fuzz target and its seed tool.
#pragma once

#include <memory>

#include "documentshare/zpdf/pdcore/pdformat/pd_action_settings.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

namespace pdearlyfuzz {

enum Kind { kActions, kShadow, kLine, kBuild, kTransition, kKindCount };

// One record object of a kind with what it needs to live: the transition
// writes into a page header.
struct Subject {
  explicit Subject(Kind k) {
    switch (k) {
      case kActions: obj = std::make_unique<CPDActionSettings>(); break;
      case kShadow: obj = std::make_unique<CPDShadowFormat>(); break;
      case kLine: obj = std::make_unique<CPDStrokeLineFormat>(); break;
      case kBuild: obj = std::make_unique<CPDAnimationSettings>(); break;
      default: obj = std::make_unique<CPDTransition>(header); break;
    }
  }
  CPDWbPageHeader header;
  std::unique_ptr<CPDIDObject> obj;
};

}  // namespace pdearlyfuzz
