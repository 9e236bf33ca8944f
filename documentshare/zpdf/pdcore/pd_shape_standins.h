// The page's interactive effects and build preparation as shape groups
// reach them: each call goes on to the page and is noted for tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pddata/pd_type.h"

class CPDShapeGroup;
class CPDView;
class CPDTags;

// What a group asks of its page's effects and builds is passed to the page
// and kept, so that tests can read it back.
namespace pdshapestandin {

// Interactive effects (codes 1, 2, 7, 8, 9, 16 to 20) and the preparation
// before a build step; recorded as (group, code) and (group).
bool OnShapeEffect(CPDWbPage* page, CPDShapeGroup* group, unsigned long code, unsigned long a,
                   unsigned long b);
struct Effect {
  CPDShapeGroup* group;
  unsigned long code;
};
const std::vector<Effect>& GetEffects();
void OnBeforeAnimatingOneStepCallback(CPDWbPage* page, CPDShapeGroup* group, const tagPDRect* rect,
                                      CPDView* view, unsigned char flag);
const std::vector<CPDShapeGroup*>& GetPreparedSteps();

void ResetForTesting();

}  // namespace pdshapestandin
