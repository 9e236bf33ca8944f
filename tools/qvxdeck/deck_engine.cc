// The engine's registrations, apart from the builder: the renderer's
// headers and the document objects' headers each declare their own region
// record.
#include "documentshare/zpdf/pdcore/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pd_page_standins.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"
#include "documentshare/zpdf/pdmac/pd_draw_front.h"
#include "documentshare/zpdf/pdmac/pd_rendering.h"
#include "tools/qvxdeck/deck_builder.h"

namespace qvxdeck {

void RegisterEngine() {
  RegisterDrawingObjects();
  RegisterFormatObjects();
  RegisterShapeObjects();
  RegisterShapeKinds();
  PDPageRegisterStandins();
  RegisterLargeObject();
  PDInstallPageDrawLookup();
  PDInstallDrawingFront();
  PDInstallGraphicsRenderer();
}

}  // namespace qvxdeck
