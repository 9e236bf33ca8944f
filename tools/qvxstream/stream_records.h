// A streamed movie as lines of the recording tool's script (docs/recording-
// format.md): the media-stream channel (51, played by qvxmstream), its user
// record (the stream's start and end, and the ready sub code that lets the
// video player draw), its index record (the RTP payload types and the
// picture size of the source), and each RTP packet as a raw media record at
// the time it left the send side.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvxstream {

inline constexpr uint32_t kStreamChannel = 51;
// The index version of the newer stream data (no pause pictures).
inline constexpr uint8_t kStreamIndexVersion = 0x20;
inline constexpr uint8_t kPayloadEvent = 3, kSizeEvent = 4;
inline constexpr uint32_t kStreamDataFile = 1000;
// Audio data, audio FEC, video data, video FEC: what the send side uses.
inline constexpr uint8_t kPayloadTypes[4] = {9, 108, 98, 111};

struct StreamSource {
  uint32_t source = 0;  // the RTP source id: the stream object's id
  uint16_t width = 0, height = 0;
  uint32_t start = 0, end = 0;  // play times, ms
};

// One index item: the 23-byte head (length, data offset, flag, time,
// payload size, event type, first block length), an empty first block and
// the event's data as the second block.
std::vector<uint8_t> StreamIndexItem(uint8_t type, uint32_t time, uint32_t offset,
                                     std::span<const uint8_t> data = {});
// The payload types, the source's picture size and one entry: media from
// offset 72 of the data file on is recorded from the start on.
std::vector<uint8_t> StreamIndex(const StreamSource& s);

// "channel 51 qvxmstream", then the user record with sub code 2003 and the
// index record, both at the start.
std::string StreamChannelLines(const StreamSource& s);
// A raw media record of one RTP packet at play time ms.
std::string StreamPacketLine(uint32_t ms, std::span<const uint8_t> packet);

// The movie's frame shown at ms into it, at fps frames a second.
inline uint32_t MovieFrameAt(uint32_t ms, uint32_t fps) { return uint32_t(uint64_t(ms) * fps / 1000); }

}  // namespace qvxstream
