// Writers of the recorded VoIP forms and of the speaker session PDUs, the
// inverse of voip_packets.h and session_pdus.h: for recordings made by our
// own tools, test fixtures and fuzz seeds.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace voipwriter {

using Bytes = std::vector<uint8_t>;

// An RTP packet: 12-byte header and payload.
Bytes Rtp(uint8_t payloadType, uint16_t sequence, uint32_t timeStamp, uint32_t ssrc, std::span<const uint8_t> payload);

// Form 0: payloads of 4 or 24 bytes (packets of 16 or 36). The recorded
// header is the second packet's; the reader gives the first packet time
// stamp - 240.
Bytes Form0(uint16_t sequence, uint32_t timeStamp, uint32_t ssrc, uint8_t payloadType,
            std::span<const uint8_t> firstPayload, std::span<const uint8_t> secondPayload);
// Form 0xA (shared = false) or 0xB, sub-version 2: two packets sharing one header.
Bytes FormA2(bool shared, uint16_t sequence, uint32_t timeStamp, uint32_t ssrc, uint8_t payloadType,
             std::span<const uint8_t> firstPayload, std::span<const uint8_t> secondPayload);
// Form 0xA, sub-version 1: one packet as it is.
Bytes FormA1(std::span<const uint8_t> rtp);

struct Frame {
  uint8_t markerAndType = 0;
  uint32_t timeStamp = 0;
  uint16_t sequence = 0;
  Bytes payload;  // 0 to 236 bytes
};
// Form 0xC: up to 15 frames of one sender.
Bytes FormC(uint32_t senderId, uint32_t timeStamp, std::span<const Frame> frames);

struct Speaker {
  uint32_t sourceId = 0;
  bool speaking = false;
};
// Session PDU 160 (speaker list) and 156 (new-speaker notice).
Bytes SpeakerList(std::span<const Speaker> speakers);
Bytes NewSpeaker(bool starts, std::span<const uint32_t> sources);

// The recording index (little-endian): one item of 23 header bytes (length,
// data offset, flag 0, time stamp, payload size, event type, event data
// length) and its event data.
Bytes IndexItem(uint32_t time, uint32_t offset, uint8_t eventType = 0, std::span<const uint8_t> data = {});
// The event type of an item that carries the session key.
inline constexpr uint8_t kKeyEvent = 0x13;
// The key entry such an item carries (big-endian): flag, meeting key, site,
// conference, random length, random.
struct SessionKey {
  uint8_t flag = 1;  // 0: not enciphered
  uint32_t meetingKey = 0;
  uint32_t siteId = 0;
  uint32_t confId = 0;
  Bytes random;
};
Bytes KeyEntry(const SessionKey& key);
// The event type of an item that names a user, and its entry (big-endian):
// the user's node (first id), their VoIP sender id (second id), the name's
// length in a u16, the name.
inline constexpr uint8_t kUserEvent = 0x14;
Bytes UserEntry(uint32_t node, uint32_t sender, std::string_view name);

}  // namespace voipwriter
