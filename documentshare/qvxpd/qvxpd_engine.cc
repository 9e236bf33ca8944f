// What the plug-in sets up in the document engine on start-up. Apart from
// the entry points: the engine's headers and the UI bridge's each declare
// their own geometry records.
#include <mutex>

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"
#include "documentshare/qvxpd/qvxpd_dll.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/mppt/pd_page_players.h"
#include "documentshare/zpdf/mppt/pd_engine_setup.h"

namespace qvxpd {

void RegisterEngine() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Received annotations are made by their kind.
    PDAnnotRegisterKinds();
    // A shared document's pages: every kind they hold, and their drawing.
    PDRegisterPageEngine();
    // The recorded presenter's click builds step the page shown.
    PDRegisterBuildStepPlayer();
    // Their slide transitions.
    PDRegisterTransitionPlayer();
    // The embedded objects a page holds (movies, sound clips, streams).
    RegisterNodeHMFObjects();
  });
}

}  // namespace qvxpd
