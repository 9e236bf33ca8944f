// Shared by the behaviour fuzz target and its seed tool: a document whose
// current page holds a group of one shape, a time line with a main
// sequence and a scripted effect aimed at the group, for behaviours to be
// read, bound and stepped in.
//
// Input: a control byte, then records. Control bit 0: the early form (one
// behaviour record with its kind inline); else the current form (a kind
// object's record, then a behaviour's). Bit 1: the behaviour names the
// kind object by the id the page gave it. Bit 2: step the behaviour.
#pragma once

#include <memory>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "fuzz/documentshare/zpdf/pdpage/page_fuzz_support.h"

namespace pdbehaviorfuzz {

enum : unsigned char { kEarly = 1, kBindById = 2, kStep = 4 };

inline void Setup() {
  static bool done = false;
  if (!done) {
    pdpagefuzz::Setup();
    PDRegisterAnimationBehaviors();
    done = true;
  }
}

struct Scene {
  Scene() {
    page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    group = new CPDShapeGroup;
    group->SetPDDocument(&doc);
    group->GetPDShapeGroupStru().position = {100, 200};
    group->GetPDShapeGroupStru().size = {1000, 500};
    page->AddObject(group, PDOBJSET_SHAPE_GROUP, 0);
    auto* shape = new CPDShape;
    shape->SetPDDocument(&doc);
    shape->SetShapeFillID(CPDShape::kNoID);
    shape->SetShapeStrokeLineID(CPDShape::kNoID);
    shape->SetTextBoxID(CPDShape::kNoID);
    shape->SetShapeSize(tagPDSize{1000, 500});
    page->AddObject(shape, PDOBJSET_SHAPE, 0);
    group->AddShapeItem(new tagPDShapeItem{100, 200, shape});
    group->SetShapeNum(1);
    timeLine = std::make_unique<CPDTimeLine>(page);
    timeLine->SetPDDocument(&doc);
    auto* sequence = new CPDSequence(timeLine.get());
    sequence->SetPDDocument(&doc);
    timeLine->SetMainSequence(sequence);
    effect = PDAddScriptedEffect(sequence, tagPDEffectTiming{});
    effect->GetPDEffectStru().targetID = static_cast<uint32_t>(group->GetObjectID());
  }

  CPDDocument doc;
  CPDWbPage* page = nullptr;  // the document's
  CPDShapeGroup* group = nullptr;  // the page's
  std::unique_ptr<CPDTimeLine> timeLine;
  CPDEffect* effect = nullptr;  // the sequence's
};

}  // namespace pdbehaviorfuzz
