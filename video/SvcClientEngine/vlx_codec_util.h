// Small helpers of the codec wrappers: the codec colour code of a pixel
// layout, the type of a NAL unit, and the two long-term-reference feedback
// messages a receiver sends back to the sender.
#pragma once

#include <cstdint>

#include "video/SvcClientEngine/vlx_video_sample.h"

// The codec colour code of a layout; -1 (with an assertion line) for one
// the codecs have no code for, VlxYV12 included.
int GetColorSpace(VlxVideoType type);

class CSvcNAL {
 public:
  // The low five bits of the unit's first byte.
  static int GetNALType(const unsigned char* nal) { return nal[0] & 0x1F; }
};

// A request to recover from a long-term reference: 16 bytes, four 32-bit
// big-endian words in member order.
class CVlxFBMsgLTRRequest {
 public:
  // out points into this message, valid until its next change.
  int32_t Encode(unsigned char*& out, unsigned long& len);

  int32_t m_nFeedbackType = 0;
  int32_t m_nIDRPicId = 0;
  int32_t m_nLastCorrectFrameNum = 0;
  int32_t m_nCurrentFrameNum = 0;

 private:
  unsigned char m_Buffer[16] = {};
};

// Which long-term reference the receiver holds: 12 bytes, three 32-bit
// big-endian words in member order.
class CVlxFBMsgLTRMark {
 public:
  int32_t Encode(unsigned char*& out, unsigned long& len);

  int32_t m_nFeedbackType = 0;
  int32_t m_nIDRPicId = 0;
  int32_t m_nLTRFrameNum = 0;

 private:
  unsigned char m_Buffer[12] = {};
};
