// What the plug-in sets up in the document engine on start-up. Apart from
// the entry points: the engine's headers and the UI bridge's each declare
// their own geometry records.
#include <mutex>

#include "documentshare/qvxpd/qvxpd_dll.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

namespace qvxpd {

void RegisterEngine() {
  static std::once_flag once;
  // Objects a page draws are found on the page being drawn.
  std::call_once(once, [] { PDInstallPageDrawLookup(); });
}

}  // namespace qvxpd
