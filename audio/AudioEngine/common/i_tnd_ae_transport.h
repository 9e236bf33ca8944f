// Where a record channel sends its packets: the caller's send path. The
// channel passes its id, the packet bytes and their length and does not use
// the result. The engine never sends RTCP through it.
#pragma once

class ITndAeTransport {
 public:
  virtual ~ITndAeTransport() = default;
  virtual int SendPacket(int channel, const void* data, int length) = 0;
  virtual int SendRTCPPacket(int channel, const void* data, int length) = 0;
};
