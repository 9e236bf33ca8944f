// PDPageRegisterStandins() registers the time line, the sequence, the
// effect, the behaviour with its kinds and the shape group with the object
// factory. The page view is the viewer's (dv_wb_view.h).
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdmac/pd_view.h"
#include "documentshare/zpdf/pddata/pd_type.h"
#include "documentshare/zpdf/pdcore/pd_timeline.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"

class CPDWbPage;
class CPDDocument;

// Registers the time line, the sequence, the effect, the behaviour with
// its kinds and the shape group with the factory.
void PDPageRegisterStandins();
