/*
 * Reads WAV bytes into interleaved float samples and builds the 44-byte header for 16-bit PCM
 * output. ParseWav walks the chunks in file order and returns at the first data chunk, so the
 * format chunk has to come before it: its fields set the frame size and how SampleAt decodes each
 * sample. Multi-byte fields are put together byte by byte, which makes the result independent of
 * the host's byte order and of alignment. No state is kept between calls.
 */
#include "platform/audio/wav_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace platform::audio {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMaxChannels = 32;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// Lets a check refuse the input in one return statement; why may be null when the caller wants no
// reason.
bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

struct Fmt {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t block_align = 0;
  uint16_t bits = 0;
};

// Relies on ParseWav having let through only 8, 16, 24 and 32 bits, so the default case is 32-bit
// float or integer.
float SampleAt(const uint8_t* p, const Fmt& f) {
  switch (f.bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128: 0 gives -1, 192 gives 0.5.
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<int16_t>(Le16(p)) / 32768.0f;
    case 24: {
      // The three bytes go to the top of the word so that their sign bit becomes its sign bit: 00
      // 00 C0 makes 0xC0000000, which is -0.5.
      int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                       (static_cast<uint32_t>(p[2]) << 24));
      return static_cast<float>(v / 2147483648.0);
    }
    default: {
      uint32_t raw = Le32(p);
      if (f.tag == kFormatFloat) {
        float v;
        std::memcpy(&v, &raw, sizeof v);
        // NaN and infinities become silence.
        return std::isfinite(v) ? v : 0.0f;
      }
      return static_cast<float>(static_cast<int32_t>(raw) / 2147483648.0);
    }
  }
}

}  // namespace

bool ParseWav(std::span<const uint8_t> bytes, WavData& out, std::string* why) {
  // Cleared first and filled only once the data chunk is accepted, so a failed parse leaves no
  // samples behind.
  out = {};
  if (bytes.size() < 12) return Fail(why, "too short for a RIFF header");
  if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return Fail(why, "not a RIFF/WAVE file");
  // The RIFF size may be wrong in files cut short; the chunks are what count,
  // bounded by both the RIFF size and the file.
  uint64_t end = std::min<uint64_t>(bytes.size(), 8 + static_cast<uint64_t>(Le32(bytes.data() + 4)));
  std::optional<Fmt> fmt;
  uint64_t pos = 12;
  while (pos + 8 <= end) {  // a RIFF size under 4 leaves end before pos
    const uint8_t* head = bytes.data() + pos;
    uint64_t size = Le32(head + 4);
    uint64_t body = pos + 8;
    // The loop condition keeps body at or below end, so this subtraction can't wrap; adding size
    // to body is avoided until it is known to fit.
    if (size > end - body) return Fail(why, "a chunk runs past the end of the file");
    const uint8_t* p = bytes.data() + body;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      if (fmt) return Fail(why, "two format chunks");
      if (size < 16) return Fail(why, "format chunk too short");
      Fmt f{Le16(p), Le16(p + 2), Le32(p + 4), Le16(p + 12), Le16(p + 14)};
      if (f.tag == kFormatExtensible) {
        if (size < 40 || Le16(p + 16) < 22) return Fail(why, "extensible format chunk too short");
        f.tag = Le16(p + 24);  // the sub-format's first two bytes hold the tag
      }
      if (f.tag != kFormatPcm && f.tag != kFormatFloat) return Fail(why, "not PCM or float samples");
      bool bits_ok = f.tag == kFormatFloat ? f.bits == 32
                                           : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
      if (!bits_ok) return Fail(why, "unsupported sample size");
      if (f.channels == 0 || f.channels > kMaxChannels) return Fail(why, "bad channel count");
      if (f.rate == 0) return Fail(why, "zero sample rate");
      // With channels and bits already checked, this also makes block_align nonzero for the
      // division into frames.
      if (f.block_align != static_cast<uint32_t>(f.channels) * (f.bits / 8)) return Fail(why, "block size does not match");
      fmt = f;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!fmt) return Fail(why, "data before the format chunk");
      // Rounds down, dropping a partial last frame: 6 bytes at 4 per frame give 1 frame.
      uint64_t frames = size / fmt->block_align;
      uint32_t step = fmt->bits / 8;
      out.samples.resize(frames * fmt->channels);
      for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = SampleAt(p + i * step, *fmt);
      out.format = {fmt->rate, fmt->channels};
      return true;
    }
    // Chunks start on even offsets, so a size of 3 skips 4 bytes.
    pos = body + size + (size & 1);
    if (pos > end) break;
  }
  return Fail(why, fmt ? "no data chunk" : "no format chunk");
}

// Gives the header alone; the caller appends data_bytes of samples. Above 2^32 - 37 the RIFF size
// would wrap.
std::vector<uint8_t> Pcm16WavHeader(const StreamFormat& format, uint32_t data_bytes) {
  std::vector<uint8_t> h;
  h.reserve(44);
  auto tag = [&](const char* t) { h.insert(h.end(), t, t + 4); };
  uint16_t align = static_cast<uint16_t>(format.channels * 2);
  tag("RIFF");
  // What follows the size field before the samples: 4 for WAVE, 24 for the format chunk, 8 for the
  // data chunk's head.
  Put32(h, 36 + data_bytes);
  tag("WAVE");
  tag("fmt ");
  Put32(h, 16);
  Put16(h, kFormatPcm);
  Put16(h, static_cast<uint16_t>(format.channels));
  Put32(h, format.sample_rate);
  Put32(h, format.sample_rate * align);
  Put16(h, align);
  Put16(h, 16);
  tag("data");
  Put32(h, data_bytes);
  return h;
}

}  // namespace platform::audio
