/*
 * Writes the send-time fields into an outgoing RTP packet's header extension, then classifies the
 * packet for the send statistics. The first step changes the buffer in place and advances the
 * caller's sequence counter; the second only reads the priority elements and the payload type. A
 * null or too short buffer gives the default result and leaves the counter alone.
 */
#include "video/SvcClientEngine/vlx_source_packet_stamp.h"

#include <algorithm>

#include "video/common/rtp_extend.h"
#include "video/common/vlx_trace.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace {
constexpr unsigned char kPriorityId = 1;
constexpr unsigned char kGccId = 2;
constexpr unsigned char kPriorityExtId = 5;
}  // namespace

VlxLeavingPacket StampLeavingPacket(unsigned char* data, int len, uint16_t& transportSequence, uint32_t nowMs,
                                    uint32_t rtt, int maxMode) {
  VlxLeavingPacket out;
  if (data == nullptr || len < CVlxRtpPacket::kFixedHeader) return out;
  unsigned char* element = nullptr;
  int elementLen = 0;
  if (CVlxRtpPacket::get_onebyte_extension_element(data, len, kGccId, element, elementLen) &&
      elementLen >= CRtpOneByteHeaderExtend_GCC::kSize) {
    // The counter moves only for a packet that carries a full GCC element, so other packets leave
    // no gap in the numbering. It wraps from 65535 to 0.
    CRtpOneByteHeaderExtend_GCC::SetSequence(element, transportSequence++);
    CRtpOneByteHeaderExtend_GCC::SetTimestamp(element, nowMs);
    // An rtt of 70000 goes out as 4464.
    auto sent = static_cast<unsigned short>(rtt & 0xFFFF);
    if (sent == 0xFFFF) {
      VLX_ERROR_TRACE("GetRTT failed!");
      sent = 0;
    }
    CRtpOneByteHeaderExtend_GCC::SetRTT(element, sent);
    out.stamped = true;
  }

  // 15 means no priority found. It survives when the element is missing, when maxMode is -1 and
  // the loop runs no turns, or when no slot read is lower.
  int p = 15;
  bool hasPriority = false;
  unsigned char* priority = nullptr;
  if (CVlxRtpPacket::get_onebyte_extension_element(data, len, kPriorityId, priority, elementLen) &&
      elementLen >= CRtpOneByteHeaderExtend_Priority::kSize) {
    hasPriority = true;
    for (int slot = 0; slot <= std::min(maxMode, 3); ++slot)
      p = std::min<int>(p, CRtpOneByteHeaderExtend_Priority::GetPriority(priority, slot));
  }
  const unsigned int payloadType = CVlxRtpPacket::get_payload_type(data);
  // Tested before the payload type, so a discardable packet of type 110 counts as padding, not
  // FEC.
  if (p == 15 &&
      CVlxRtpPacket::get_onebyte_extension_element(data, len, kPriorityExtId, element, elementLen) &&
      elementLen >= CRtpOneByteHeaderExtend_Priority_Ext::kSize &&
      CRtpOneByteHeaderExtend_Priority_Ext::GetDiscardableFlag(element)) {
    out.kind = CVlxSourceSendStat::Kind::Padding;
  } else if (payloadType == 110 || payloadType == 111) {
    out.kind = CVlxSourceSendStat::Kind::Fec;
  }
  if (hasPriority) {
    // All four slots count here, whatever maxMode is: with maxMode 0 and slots 3, 0, 3, 3, p is 3
    // but priority0 is true.
    int least = p;
    for (int slot = 0; slot < 4; ++slot)
      least = std::min<int>(least, CRtpOneByteHeaderExtend_Priority::GetPriority(priority, slot));
    out.priority0 = least == 0;
  }
  return out;
}
