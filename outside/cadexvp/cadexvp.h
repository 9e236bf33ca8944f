// The video-processing bundle "cadexvp.bundle": picture conversion between
// the codec colour codes 1 (R,G,B bytes), 5 (B,G,R bytes), 20 (YUY2),
// 23 (I420) and 24 (YV12: I420 with the chroma planes in the other order),
// the RGB codes also with the reversed-row bit 0x80000000, in BT.601
// limited range. The conversion runs over the destination's size, which
// must not exceed the source's. Any pair goes, through an I420 picture
// where no direct routine exists. From I420 (or YV12) to RGB every channel
// lands within one step of the exact BT.601 equations.
//
// Process(method, src, dst) results:
#pragma once

#include <cstdint>

enum : int32_t {
  kCadexVpOk = 0,
  kCadexVpBadMethod = 1,      // only method 1, colour-space conversion
  kCadexVpBadPicture = 2,     // a null plane, a size of 0, a destination larger than the source
  kCadexVpBadColorCode = 3,   // a code outside the list above
  kCadexVpConvertFailed = 4,  // the conversion routine refused its arguments
  kCadexVpNoMemory = 5,       // no room for the intermediate picture
};
