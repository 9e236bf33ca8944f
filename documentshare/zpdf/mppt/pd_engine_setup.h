// What a stored document's pages need of the engine before one is read or
// drawn: the kinds the object factory makes while a page is read (drawing
// records, formats, shapes of every preset kind, time lines, large
// objects), the lookup of the page being drawn, the drawing front, the
// graphics renderer and the shape renderer. Each registration replaces the
// one before, so a second call changes nothing.
#pragma once

#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/mppt/pd_ppt_shape_renderer.h"
#include "documentshare/zpdf/pdmac/pd_draw_front.h"
#include "documentshare/zpdf/pdmac/pd_rendering.h"

// Inline, so that the libraries it names are searched from the caller's
// place on the link line.
inline void PDRegisterPageEngine() {
  RegisterDrawingObjects();
  RegisterFormatObjects();
  RegisterShapeObjects();
  RegisterShapeKinds();
  PDInstallShapeRenderer();
  PDPageRegisterKinds();
  RegisterLargeObject();
  PDInstallPageDrawLookup();
  PDInstallDrawingFront();
  PDInstallGraphicsRenderer();
}
