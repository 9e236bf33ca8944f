/*
 * Notes each effect and build preparation in one log shared by the whole process, then passes the
 * call to the page if there is one. The note comes first, so the lists keep the order of the calls
 * even if the page causes further ones. The getters return references into that log, so later
 * calls and ResetForTesting change what a caller sees.
 */
#include "documentshare/zpdf/pdcore/pd_shape_standins.h"

#include "documentshare/zpdf/pdcore/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_shape.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

// ---- the page's effects and builds ----------------------------------------------------

namespace pdshapestandin {
namespace {

// Groups are held as plain pointers and not owned, so an entry can outlive its group.
struct Log {
  std::vector<Effect> effects;
  std::vector<CPDShapeGroup*> prepared;
};

Log& TheLog() {
  static Log log;
  return log;
}

}  // namespace

bool OnShapeEffect(CPDWbPage* page, CPDShapeGroup* group, unsigned long code, unsigned long a, unsigned long b) {
  TheLog().effects.push_back({group, code});
  if (page != nullptr) page->OnShapeEffect(group, code, a, b);
  return true;
}

const std::vector<Effect>& GetEffects() { return TheLog().effects; }

void OnBeforeAnimatingOneStepCallback(CPDWbPage* page, CPDShapeGroup* group, const tagPDRect*, CPDView* view,
                                      unsigned char flag) {
  TheLog().prepared.push_back(group);
  if (page != nullptr) page->OnBeforeAnimatingOneStepCallback(group, nullptr, view, flag);
}

const std::vector<CPDShapeGroup*>& GetPreparedSteps() { return TheLog().prepared; }

void ResetForTesting() { TheLog() = Log{}; }

}  // namespace pdshapestandin

