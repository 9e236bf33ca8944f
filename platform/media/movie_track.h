// What the movie toolbox told about one track: its media type, whether it
// is enabled and carries a picture rate, and, for pictures, the sample
// count, display duration and time scale of its media, and the frame rate
// written in an MPEG-1/2 stream's sequence header.
#pragma once

#include <cstdint>
#include <span>

namespace platform::media {

// Four-character codes as the toolbox wrote them: 'abcd' is 0x61626364.
constexpr uint32_t FourCC(const char (&c)[5]) {
  return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
         uint32_t(uint8_t(c[3]));
}
inline constexpr uint32_t kVideoMediaType = FourCC("vide");
inline constexpr uint32_t kSoundMediaType = FourCC("soun");

struct MovieTrack {
  uint32_t media_type = 0;
  bool enabled = true;
  // The video-frame-rate characteristic: a picture track.
  bool has_frame_rate = false;
  int64_t sample_count = 0;
  int64_t display_duration = 0;  // in time_scale units
  int32_t time_scale = 0;
  // MPEG-1 or MPEG-2 pictures.
  bool mpeg = false;
  // The sequence header's rate, 16.16 fixed point; 0 when not known.
  int32_t encoded_frame_rate = 0;
};

// The rate of the first MPEG-1/2 sequence header in bytes, 16.16 fixed
// point; 0 when there is none or its rate code is not a defined one.
int32_t MpegSequenceFrameRate(std::span<const uint8_t> bytes);

}  // namespace platform::media
