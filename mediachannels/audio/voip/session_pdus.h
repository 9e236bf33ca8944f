// The control PDUs of the recorded VoIP channel: every known type is read
// whole, by the fixed layout of its fields, so a damaged PDU is told from
// a good one; the player acts on the speaker list (160) and the
// new-speaker notice (156) and logs the microphone mute notice (158).
//
// Integers are big-endian (little-endian in type 171). Counted lists are
// read only when the bytes left hold every entry, else as empty; a read
// past the payload fails the PDU, whose type then becomes one no action
// matches (150, 48 or 0 by type family).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct SessionSpeakerEntry {
  uint32_t sourceId = 0;
  bool speaking = false;  // 160: the speaking flag; 156: the PDU's action is 1
};

struct DecodedSessionPdu {
  uint8_t type = 0;        // as read; the damage mark when damaged
  uint8_t wireType = 0;    // the payload's first byte
  bool damaged = false;
  std::vector<SessionSpeakerEntry> speakers;  // types 156 and 160
};

// Reads the PDU at the head of the payload. An empty payload gives type 0.
DecodedSessionPdu DecodeSessionPdu(std::span<const uint8_t> payload);

// The type a damaged PDU of that type is marked with.
uint8_t DamagedSessionPduType(uint8_t type);

class CSpeakerSlots;
// The player's part: speaker lists and new-speaker notices take and free
// speaker slots, the mute notice is logged; damaged and other PDUs do
// nothing.
void ApplySessionPdu(const DecodedSessionPdu& pdu, CSpeakerSlots& slots, uint32_t now);
