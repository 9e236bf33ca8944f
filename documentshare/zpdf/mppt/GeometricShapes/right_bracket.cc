/*
 * Gets its right-hand form by mirroring and reversing through MirrorAndReverse.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/bracket_shapes.h"

namespace pd_geometric {

bool RightBracket::Transform() { return MirrorAndReverse(*this); }

}  // namespace pd_geometric
