// The packet type a video source channel hands its transport with every
// RTP packet: 101 and 102 for the two FEC payload types, 7 for a sequence
// parameter set sent in a single NAL unit packet, 100 for anything else
// (a short or unreadable buffer included).
#pragma once

#include <cstdint>

int GetPacketType(const unsigned char* data, int len);
