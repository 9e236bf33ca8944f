// Any bytes as a recorded VoIP packet of every form and as a session PDU.
#include <cstddef>
#include <cstdint>
#include <span>

#include "mediachannels/audio/voip/session_pdus.h"
#include "mediachannels/audio/voip/speaker_slots.h"
#include "mediachannels/audio/voip/voip_packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::span<const uint8_t> bytes(data, size);
  VoipRtpPair pair;
  UnPack2VoipData(bytes, pair);
  UnPack2VoipData_Ex(bytes, pair);
  tagVoIPPacket_V1 frames;
  UnPackVoipData_V1(bytes, frames);
  CSpeakerSlots slots;
  ApplySessionPdu(DecodeSessionPdu(bytes), slots, 1);
  return 0;
}
