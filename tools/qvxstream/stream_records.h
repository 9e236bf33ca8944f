// A streamed movie as lines of the recording tool's script (docs/recording-
// format.md): the media-stream channel (51, played by qvxmstream), its user
// record (the stream's start and end, and the ready sub code that lets the
// video player draw), its index record (the RTP payload types, the picture
// size of the source and an entry per key frame), each RTP packet as a raw
// media record at the time it left the send side, and the same records in
// the stream's data file, from which the channel fetches the pictures
// before a jump's time.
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
// A media channel's data file ids go in steps of 1000; a recording's ids
// are shared by all its channels, and the voices' index names 1000: the
// stream's file takes the channel's id in thousands.
inline constexpr uint32_t kStreamDataFile = kStreamChannel * 1000;
// A raw record's flag for a media packet (others carry commands).
inline constexpr uint16_t kMediaFlag = 0x40;
// Audio data, audio FEC, video data, video FEC: what the send side uses.
inline constexpr uint8_t kPayloadTypes[4] = {9, 108, 98, 111};

// The data file: a head of 72 bytes (zero: nothing reads it), then every
// packet as a raw media record (flag 0x40, time stamp = its play time) back
// to back, in sending order.
inline constexpr uint32_t kDataFileHead = 72;

struct TimedPacket {
  uint32_t ms = 0;  // play time
  std::vector<uint8_t> bytes;
};

// Where a key frame's first packet lies in the data file, and its time.
struct KeyFrameEntry {
  uint32_t ms = 0, offset = 0;
  bool operator==(const KeyFrameEntry&) const = default;
};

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
// The payload types and the source's picture size (at the start), then an
// entry per key frame; without any, one entry at the start for offset 72.
std::vector<uint8_t> StreamIndex(const StreamSource& s, std::span<const KeyFrameEntry> keys = {});

// The data file of the packets, and the entry of each key frame: the first
// packet of a video data type (98) whose picture holds an IDR or sequence
// parameter unit. Entries keep rising times (a later one at the same
// millisecond is left out, as the index reader would drop it).
std::vector<uint8_t> StreamDataFile(std::span<const TimedPacket> packets, std::vector<KeyFrameEntry>* keys);

// "channel 51 qvxmstream", then the user record with sub code 2003 and the
// index record, both at the start.
std::string StreamChannelLines(const StreamSource& s, std::span<const KeyFrameEntry> keys = {});
// "file 51000 hex=..." of the data file's bytes.
std::string StreamFileLine(std::span<const uint8_t> data_file);
// A raw media record of one RTP packet at play time ms.
std::string StreamPacketLine(uint32_t ms, std::span<const uint8_t> packet);

// The movie's frame shown at ms into it, at fps frames a second.
inline uint32_t MovieFrameAt(uint32_t ms, uint32_t fps) { return uint32_t(uint64_t(ms) * fps / 1000); }

}  // namespace qvxstream
