/*
 * Builds the byte strings of recorded voice packets, session PDUs and index items, each returned
 * as a new vector with no state kept between calls. RTP headers, PDU ids and the key and user
 * entries are big-endian, while form length prefixes and index item headers are little-endian.
 * KeyEntry and UserEntry output goes into IndexItem as its data. Sizes are narrowed to their
 * fields unchecked, so callers must stay in range.
 */
#include "mediachannels/audio/voip/voip_writer.h"

namespace voipwriter {
namespace {

void Be16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void Be32(Bytes& b, uint32_t v) {
  Be16(b, uint16_t(v >> 16));
  Be16(b, uint16_t(v));
}
void Le16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Le32(Bytes& b, uint32_t v) {
  Le16(b, uint16_t(v));
  Le16(b, uint16_t(v >> 16));
}
void Append(Bytes& b, std::span<const uint8_t> s) { b.insert(b.end(), s.begin(), s.end()); }

}  // namespace

Bytes Rtp(uint8_t payloadType, uint16_t sequence, uint32_t timeStamp, uint32_t ssrc, std::span<const uint8_t> payload) {
  // 0x80 is RTP version 2 with no padding, extension or contributing sources; the marker is the
  // top bit of payloadType.
  Bytes b = {0x80, payloadType};
  Be16(b, sequence);
  Be32(b, timeStamp);
  Be32(b, ssrc);
  Append(b, payload);
  return b;
}

Bytes Form0(uint16_t sequence, uint32_t timeStamp, uint32_t ssrc, uint8_t payloadType,
            std::span<const uint8_t> firstPayload, std::span<const uint8_t> secondPayload) {
  // Payloads of 24 and 4 bytes give 0x02; any size but 24 leaves its bit clear.
  Bytes b = {uint8_t((firstPayload.size() == 24 ? 0x02 : 0) | (secondPayload.size() == 24 ? 0x01 : 0))};
  Append(b, Rtp(payloadType, sequence, timeStamp, ssrc, firstPayload));
  Append(b, secondPayload);
  return b;
}

Bytes FormA2(bool shared, uint16_t sequence, uint32_t timeStamp, uint32_t ssrc, uint8_t payloadType,
             std::span<const uint8_t> firstPayload, std::span<const uint8_t> secondPayload) {
  Bytes b = {uint8_t(shared ? 0xB2 : 0xA2)};
  Le16(b, uint16_t(12 + firstPayload.size()));
  // Counts the shared 12-byte header again, though it is written once: a 30-byte payload is
  // recorded as 42.
  Le16(b, uint16_t(12 + secondPayload.size()));
  Append(b, Rtp(payloadType, sequence, timeStamp, ssrc, firstPayload));
  Append(b, secondPayload);
  return b;
}

Bytes FormA1(std::span<const uint8_t> rtp) {
  Bytes b = {0xA1};
  Le16(b, uint16_t(rtp.size()));
  Append(b, rtp);
  return b;
}

Bytes FormC(uint32_t senderId, uint32_t timeStamp, std::span<const Frame> frames) {
  Bytes b = {uint8_t(0xC0 | (frames.size() & 0x0F))};
  Be32(b, senderId);
  Be32(b, timeStamp);
  for (const Frame& f : frames) {
    // The 7 covers marker and type, time stamp and sequence, but not this length byte.
    b.push_back(uint8_t(f.payload.size() + 7));
    b.push_back(f.markerAndType);
    Be32(b, f.timeStamp);
    Be16(b, f.sequence);
    Append(b, f.payload);
  }
  return b;
}

Bytes SpeakerList(std::span<const Speaker> speakers) {
  Bytes b = {160, uint8_t(speakers.size())};
  for (const Speaker& s : speakers) {
    Be32(b, s.sourceId);
    b.push_back(0);
    b.push_back(s.speaking ? 1 : 0);
    b.push_back(0);
  }
  Be32(b, 0);
  return b;
}

Bytes NewSpeaker(bool starts, std::span<const uint32_t> sources) {
  Bytes b = {156, uint8_t(starts ? 1 : 2), uint8_t(sources.size())};
  for (uint32_t s : sources) {
    Be32(b, s);
    b.push_back(0);
  }
  return b;
}

Bytes IndexItem(uint32_t time, uint32_t offset, uint8_t eventType, std::span<const uint8_t> data) {
  const uint32_t length = uint32_t(23 + data.size());
  Bytes b;
  Le32(b, length);
  Le32(b, offset);
  Le16(b, 0);
  Le32(b, time);
  // Counts from this field's own start at byte 14: 3 data bytes give length 26 and 12 here.
  Le32(b, length - 14);
  b.push_back(eventType);
  Le32(b, uint32_t(data.size()));
  Append(b, data);
  return b;
}

Bytes KeyEntry(const SessionKey& key) {
  Bytes b = {key.flag};
  Be32(b, key.meetingKey);
  Be32(b, key.siteId);
  Be32(b, key.confId);
  Be16(b, uint16_t(key.random.size()));
  Append(b, key.random);
  return b;
}

Bytes UserEntry(uint32_t node, uint32_t sender, std::string_view name) {
  Bytes b;
  Be32(b, node);
  Be32(b, sender);
  // The audio index reader expects the name at byte 10 and keeps at most 255 bytes, up to any
  // zero.
  Be16(b, uint16_t(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  return b;
}

}  // namespace voipwriter
