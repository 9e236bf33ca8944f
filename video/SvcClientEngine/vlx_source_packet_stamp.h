// The last touches on a packet leaving a video source channel, and what it
// counts as: the GCC element gets the transport sequence number (which
// then advances), the send time and the uplink's round-trip time; the
// Priority, Priority_Ext and payload type say whether it is padding, FEC
// or media and whether it carries priority-0 data. Runs on the send thread.
#pragma once

#include <cstdint>

#include "video/SvcClientEngine/vlx_source_send_stat.h"

struct VlxLeavingPacket {
  CVlxSourceSendStat::Kind kind = CVlxSourceSendStat::Kind::Media;
  bool priority0 = false;
  bool stamped = false;  // it carried a GCC element
};

// maxMode: the send controller's current maximum mode (-1 for none);
// rtt: the round-trip time of the last uplink report (ms), of which the
// low 16 bits are sent, 0xFFFF meaning unknown and sent as 0.
VlxLeavingPacket StampLeavingPacket(unsigned char* data, int len, uint16_t& transportSequence, uint32_t nowMs,
                                    uint32_t rtt, int maxMode);
