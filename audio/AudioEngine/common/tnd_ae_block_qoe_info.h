// Packet information of a decoded frame, written by the playback channel;
// nothing in the library decides on it.
#pragma once

#include <cstdint>

struct TndAeBlockQoEInfo {
  int32_t nChannelId;
  int32_t nPlayoutSpeed;   // set to zero by the playback channel
  float fScaledSpeed;      // play speed x 0.5
  uint32_t dwRtpTimestamp;
  uint32_t dwReceiveTime;  // millisecond clock when the packet arrived
  uint16_t wPacketLength;
  uint16_t wSequenceNumber;
  uint16_t wPayloadType;
  uint16_t wSize;          // 0
};
