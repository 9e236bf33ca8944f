// The paragraph the text box and the paragraph's formats name, with the
// shape it is drawn in; kept for the files that include it by this name.
#pragma once

#include "documentshare/zpdf/pdcore/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pd_shape.h"
