// The recorded VoIP packet forms of the audio channel and their unpacking
// back into standard RTP packets (12-byte header, then payload).
//
// Form 0 (first byte 0x00..0x0F) and forms 0xA/0xB carry one or two RTP
// packets, the second sharing the first one's header; form 0xC carries up
// to 15 frames of one sender. Every length read from a record is checked
// against the record and against the output buffers: an unpacked packet
// holds at most 120 bytes, a frame-form packet at most four frames of 256.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t kVoipRtpBufferSize = 120;
inline constexpr size_t kVoipFrameCount = 4;
inline constexpr size_t kVoipFrameSize = 256;
inline constexpr uint32_t kVoipSharedSource = 2222;  // every form-0xB packet

// One or two RTP packets unpacked from forms 0, 0xA and 0xB.
struct VoipRtpPair {
  uint8_t first[kVoipRtpBufferSize] = {};
  int firstLength = 0;
  uint8_t second[kVoipRtpBufferSize] = {};
  int secondLength = 0;
  uint32_t sourceId = 0;
  uint32_t timeStamp = 0;
  uint16_t sequence = 0;
  uint8_t payloadType = 0;
};

// The frames of one form-0xC packet as RTP packets.
struct tagVoIPPacket_V1 {
  uint8_t frameCount = 0;
  uint8_t frames[kVoipFrameCount][kVoipFrameSize] = {};
  uint8_t lengths[kVoipFrameCount] = {};  // 0 = empty
  uint32_t senderId = 0;
  uint32_t timeStamp = 0;
};

// Which unpacking a first byte selects.
enum class VoipForm { kPair, kPairEx, kPairShared, kFrames, kNothing, kError };
VoipForm VoipFormOf(uint8_t firstByte);

// Form 0. False for a record of 20 bytes or less (logged) or one shorter
// than its flags announce.
bool UnPack2VoipData(std::span<const uint8_t> packet, VoipRtpPair& out);
// Forms 0xA and 0xB. False for a record under 15 bytes, a wrong form
// (logged), or lengths that do not fit the record or the buffers. A
// sub-version other than 1 and 2 unpacks to nothing (both lengths 0).
bool UnPack2VoipData_Ex(std::span<const uint8_t> packet, VoipRtpPair& out);
// Form 0xC. False for a wrong form (logged). A frame whose size code is
// outside 7..243 is logged and empties it and every later frame; frames
// past the fourth, or running past the record's end, are dropped.
bool UnPackVoipData_V1(std::span<const uint8_t> packet, tagVoIPPacket_V1& out);

// What is wrong with a recorded voice packet, read as the unpacking above
// reads it: no form (kForm), lengths or a frame count that the packet
// does not hold (kLength), a frame's size code outside 7..243 (kFrame).
// Forms the unpacking plays as nothing (0x8, sub-versions of 0xA/0xB other
// than 1 and 2, frames past the fourth) are no damage.
enum class VoipDamage { kNone, kForm, kLength, kFrame };
VoipDamage CheckVoipPacket(std::span<const uint8_t> packet);
