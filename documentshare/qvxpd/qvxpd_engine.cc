// What the plug-in sets up in the document engine on start-up. Apart from
// the entry points: the engine's headers and the UI bridge's each declare
// their own geometry records.
#include <mutex>

#include "documentshare/qvxpd/qvxpd_dll.h"
#include "documentshare/zpdf/pdcore/pd_annotation_standins.h"
#include "documentshare/zpdf/pdcore/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pd_page_standins.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"
#include "documentshare/zpdf/pdmac/pd_draw_front.h"
#include "documentshare/zpdf/pdmac/pd_rendering.h"

namespace qvxpd {

void RegisterEngine() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Received annotations are made by their kind.
    PDAnnotRegisterStandins();
    // A stored document's pages read their shapes, formats and drawing
    // records by kind.
    RegisterDrawingObjects();
    RegisterFormatObjects();
    RegisterShapeObjects();
    RegisterShapeKinds();
    PDPageRegisterStandins();
    RegisterLargeObject();
    // Objects a page draws are found on the page being drawn, and drawn
    // by the engine's renderer.
    PDInstallPageDrawLookup();
    PDInstallDrawingFront();
    PDInstallGraphicsRenderer();
  });
}

}  // namespace qvxpd
