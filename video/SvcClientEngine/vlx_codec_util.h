// Small helpers of the codec wrappers: the codec colour code of a pixel
// layout and the type of a NAL unit; the two long-term-reference feedback
// messages a receiver sends back to the sender are the engine's own.
#pragma once

#include <cstdint>

#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_app_message.h"

// The codec colour code of a layout; -1 (with an assertion line) for one
// the codecs have no code for, VlxYV12 included.
int GetColorSpace(VlxVideoType type);

class CSvcNAL {
 public:
  // The low five bits of the unit's first byte.
  static int GetNALType(const unsigned char* nal) { return nal[0] & 0x1F; }
};
