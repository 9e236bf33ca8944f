// Test clips written with libavcodec: MPEG-4 (or MPEG-2; in FLV files FLV1) pictures whose flat
// colour codes the frame number, and a sine tone (or a given sound) as 16-bit PCM, in any
// container FFmpeg writes (chosen by the file name). Nothing about them is committed;
// tests and benchmarks write the clips they need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkclip {

struct ClipOptions {
  int width = 320;
  int height = 240;
  int fps = 25;
  double seconds = 5;
  bool video = true;
  bool audio = true;
  int sample_rate = 44100;
  int channels = 2;
  double tone_hz = 440;
  // When not empty, the sound track carries these mono samples (-1..1, at
  // sample_rate, the same on every channel) in place of the tone: silence
  // after their end, cut at the clip's end.
  std::vector<float> sound;
  // Pixel aspect (sample aspect ratio); 1:1 by default.
  int sar_num = 1;
  int sar_den = 1;
  // MPEG-2 pictures instead of MPEG-4.
  bool mpeg2 = false;
  // The picture track's time scale in containers that keep one (MPEG-4,
  // QuickTime); 0 leaves it to the container.
  int time_scale = 0;
};

struct Rgb {
  uint8_t r, g, b;
};

// The colour of frame n, and back: each channel carries four bits of the
// number in the middle of its step, so coding losses of up to 7 do not
// change it.
inline Rgb FrameColour(int n) {
  return Rgb{static_cast<uint8_t>(8 + 16 * (n % 16)), static_cast<uint8_t>(8 + 16 * ((n / 16) % 16)),
             static_cast<uint8_t>(8 + 16 * ((n / 256) % 16))};
}
inline int FrameFromColour(uint8_t r, uint8_t g, uint8_t b) { return r / 16 + 16 * (g / 16) + 256 * (b / 16); }

// True when the clip was written whole; the error text otherwise.
bool WriteClip(const std::string& path, const ClipOptions& options, std::string* error = nullptr);

}  // namespace mkclip
