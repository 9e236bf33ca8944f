// What is wrong with the H.264 payload of a camera packet, as the scalable
// receive path takes it apart (RFC 6184 packetisation): a NAL unit of a
// type no packet carries (0, or 25..27, 29..31: the path plays single units
// of 1..23, STAP-A and FU-A), an FU-A without its FU header and a byte of
// the unit, or with both its start and end bits, a STAP-A whose sizes do
// not tile it, or a sequence, subset sequence or picture parameter set
// whose first fields do not read or leave their ranges. The answer is a
// media failure code (qvx_cc_interface.h), 0 when nothing is wrong; an
// empty payload carries no unit and is none. Units whose bodies are
// enciphered (clear_units false) have their parameter sets left unread.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t H264PayloadDamage(const uint8_t* payload, size_t length, bool clear_units = true);

// The payload of a whole RTP packet (its header, sources, extension and
// padding left out).
void RtpPayloadOf(const uint8_t* packet, size_t length, const uint8_t** payload, size_t* payload_length);
