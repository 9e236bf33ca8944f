// Shadow outlines: an outline rotated with its shape, scaled and skewed
// about an alignment point of its box, and moved by the shadow distance.
#pragma once

#include <cstdint>

#include "documentshare/image/gem_types.h"

extern "C" {

// Codes 0-8: left middle, top middle, bottom middle, right middle, centre,
// bottom left, bottom right, top left, top right; other codes give (0, 0).
tagGemIntPoint GetTheAlignPointOfShadow(unsigned char code, tagGemIntPoint boxMin, tagGemIntPoint boxMax);

// New array of count shadow points, or null. kind is '0' (outer, moved by
// +distance before the turn by distanceAngle) or '1' (inner, -distance);
// any other kind moves like an outer shadow. A null centre rotates about
// the outline's centroid; a null alignPoint takes the box point of
// alignCode. Skews of 0.0001 radians or less are ignored.
tagGemIntPoint* GetShadowPoint(const tagGemIntPoint* points, unsigned int count, unsigned char kind,
                               unsigned char alignCode, float xScale, float yScale, float xSkew, float ySkew,
                               int distance, float distanceAngle, float rotation, const tagGemIntPoint* centre,
                               const tagGemIntPoint* alignPoint);

}  // extern "C"
