// PDPageRegisterKinds() registers the time line, the sequence, the
// effect, the behaviour with its kinds and the shape group with the object
// factory.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"

class CPDWbPage;
class CPDDocument;

// Registers the time line, the sequence, the effect, the behaviour with
// its kinds and the shape group with the factory.
void PDPageRegisterKinds();
