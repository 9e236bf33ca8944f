/*
 * Gives CPDWbPage the functions that play its build steps and slide transitions. Both registration
 * routines install the same build-step player and differ in the transition player they pass.
 */
#include "documentshare/zpdf/pdcore/pd_page_players.h"

#include "documentshare/zpdf/mppt/pdppt.h"
#include "documentshare/zpdf/pdcore/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

namespace pdpageplay {
extern CPDWbPage::TransitionPlayer g_transitionPlayer;
}

namespace {

void PlayBuildStep(CPDShapeGroup* group, void* work, CPDWbPage* page, void* view) {
  group->Animating(work, page, static_cast<CPDView*>(view));
}

}  // namespace

void PDRegisterPagePlayers() {
  CPDWbPage::SetPlayers(&PlayBuildStep, [](void* work, void* viewContext, unsigned long picture, CPDWbPage* page,
                                           void* view) {
    return IPDPPT::TransitSlide(work, viewContext, picture, page, view);
  });
  PDRegisterPictureBullets();
}

// SetPlayers takes both players at once, so g_transitionPlayer is passed along, with the value it
// has at this call.
void PDRegisterBuildStepPlayer() { CPDWbPage::SetPlayers(&PlayBuildStep, pdpageplay::g_transitionPlayer); }
