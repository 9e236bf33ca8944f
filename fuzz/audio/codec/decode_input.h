// The byte layout the decode fuzz target reads and its seed tool writes:
//
//   header: codec (0 mu-law, 1 A-law, 2 Opus, 3 iLBC, 4 iSAC wideband,
//   5 iSAC super-wideband), output rate index
//   then frames: flags (bit 0 lost, bit 1 a FEC record, bit 2 the record
//   begins with an RTP header), payload length (16-bit little-endian),
//   payload, record length (16-bit, only with bit 1), record bytes.
//
// Lengths that run past the input are cut to what is there.
#pragma once

#include <cstdint>
#include <vector>

namespace decodefuzz {

inline constexpr uint32_t kOutputRates[] = {8000, 12000, 16000, 24000, 44100, 48000};

enum Flags : uint8_t { kLost = 1, kFec = 2, kRtpHeader = 4 };

struct Frame {
  uint8_t flags = 0;
  std::vector<uint8_t> payload;
  std::vector<uint8_t> record;
};

inline void AppendFrame(std::vector<uint8_t>& out, const Frame& f) {
  out.push_back(f.flags);
  out.push_back(static_cast<uint8_t>(f.payload.size() & 0xFF));
  out.push_back(static_cast<uint8_t>(f.payload.size() >> 8));
  out.insert(out.end(), f.payload.begin(), f.payload.end());
  if (f.flags & kFec) {
    out.push_back(static_cast<uint8_t>(f.record.size() & 0xFF));
    out.push_back(static_cast<uint8_t>(f.record.size() >> 8));
    out.insert(out.end(), f.record.begin(), f.record.end());
  }
}

}  // namespace decodefuzz
