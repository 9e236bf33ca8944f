#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"

#include "documentshare/zpdf/mppt/GeometricShapes/action_icon.h"

namespace pd_geometric {

// The icon only: the bevel keeps its lit sides.
bool ForwardOrNext::Transform() { return MirrorIcon(*this); }

}  // namespace pd_geometric
