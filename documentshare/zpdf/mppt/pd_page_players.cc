/*
 * Supplies the functions that a page calls to play its build steps and slide transitions, and the
 * installers that hand them to CPDWbPage. Each installer puts the shape renderer in place first. A
 * transition either ends within the call or is handed back as a closure that the caller steps.
 */
#include "documentshare/zpdf/mppt/pd_page_players.h"

#include <chrono>
#include <memory>
#include <optional>

#include "documentshare/zpdf/mppt/pd_ppt_shape_renderer.h"
#include "documentshare/zpdf/mppt/pdppt.h"
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace pdpageplay {
extern CPDWbPage::TransitionPlayer g_transitionPlayer;
}

namespace {

void PlayBuildStep(CPDShapeGroup* group, void* work, CPDWbPage* page, void* view) {
  group->Animating(work, page, static_cast<CPDView*>(view));
}

bool PlayTransition(void* work, void* viewContext, unsigned long picture, CPDWbPage* page, void* view,
                    CPDWbPage::TransitionRest* rest) {
  std::optional<uint64_t> since;
  if (const auto at = page != nullptr ? page->GetSlideTransitionTurn() : std::nullopt)
    since = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(*at).count());
  std::shared_ptr<pdtransit::Transition> transition =
      IPDPPT::StartTransitSlide(work, viewContext, picture, page, view, since);
  if (transition == nullptr) return false;
  if (transition->Finished()) return true;
  // With nowhere to put the remaining steps, the transition is run to its end here. Otherwise the
  // closure shares ownership of it, so it lives as long as the caller keeps the closure.
  if (rest == nullptr) {
    transition->Finish();
    return true;
  }
  *rest = [transition](bool rush) {
    if (rush) transition->Finish();
    return transition->Step();
  };
  return true;
}

}  // namespace

void PDRegisterTransitionPlayer() {
  PDInstallShapeRenderer();
  CPDWbPage::SetTransitionPlayer(&PlayTransition);
}

void PDRegisterPagePlayers() {
  PDInstallShapeRenderer();
  CPDWbPage::SetPlayers(&PlayBuildStep, &PlayTransition);
  PDRegisterPictureBullets();
}

void PDRegisterBuildStepPlayer() {
  PDInstallShapeRenderer();
  // SetPlayers takes both players, so the transition player now in place is passed back in to keep
  // it.
  CPDWbPage::SetPlayers(&PlayBuildStep, pdpageplay::g_transitionPlayer);
}
