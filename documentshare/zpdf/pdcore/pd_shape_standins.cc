#include "documentshare/zpdf/pdcore/pd_shape_standins.h"

#include "documentshare/zpdf/pdcore/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_shape.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

// ---- the page's moves and effects ----------------------------------------------------

namespace pdshapestandin {
namespace {

struct Log {
  std::vector<Move> moves;
  std::vector<Effect> effects;
  std::vector<CPDShapeGroup*> prepared;
};

Log& TheLog() {
  static Log log;
  return log;
}

void Leave(CPDWbPage* page) {
  CPDDocument* doc = page != nullptr ? page->GetPDDocument() : nullptr;
  if (doc != nullptr) doc->SetLastViewedSlideIndex(page->GetPageNo());
}

}  // namespace

void AsyncNextPage(CPDWbPage* page) {
  Leave(page);
  TheLog().moves.push_back({kNextPage, 0});
}

void AsyncPreviousPage(CPDWbPage* page) {
  Leave(page);
  TheLog().moves.push_back({kPreviousPage, 0});
}

void AsyncEndShow(CPDWbPage* page) {
  Leave(page);
  TheLog().moves.push_back({kEndShow, 0});
}

void AsyncSwitchPage(CPDWbPage* page, long index) {
  Leave(page);
  CPDDocument* doc = page != nullptr ? page->GetPDDocument() : nullptr;
  if (doc != nullptr && index >= 0 && static_cast<unsigned long>(index) >= doc->GetPageCount()) index = -1;
  TheLog().moves.push_back({kSwitchPage, index});
}

long GetLastViewedSlideIndex(CPDWbPage* page) {
  CPDDocument* doc = page != nullptr ? page->GetPDDocument() : nullptr;
  return doc != nullptr ? doc->GetLastViewedSlideIndex() : 0;
}

const std::vector<Move>& GetMoves() { return TheLog().moves; }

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

