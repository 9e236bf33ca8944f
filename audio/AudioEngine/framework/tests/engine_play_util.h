// Streams for the engine's end-to-end tests and the measures of what came out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/aeplay/packet_file.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace enginetest {

using Packets = std::vector<std::vector<uint8_t>>;

// RTP packets of 20 ms frames of the signal through our encoder.
inline Packets Packetise(const audiofixture::Wav& signal, int codecIndex, uint32_t ssrc) {
  Packets out;
  for (aeplay::RecordedPacket& p : aeplay::EncodeStream(signal, codecIndex, ssrc)) out.push_back(std::move(p.bytes));
  return out;
}

// The first loud sample.
inline size_t Onset(const std::vector<int16_t>& x) {
  for (size_t i = 0; i < x.size(); ++i)
    if (std::abs(x[i]) > 1500) return i;
  return x.size();
}

// SNR against the reference after a coarse alignment by onset.
inline audiofixture::Snr Compare(const std::vector<int16_t>& reference, const std::vector<int16_t>& played) {
  const size_t r = Onset(reference), p = Onset(played);
  EXPECT_LT(p, played.size());
  const size_t shift = p > r + 960 ? p - r - 960 : 0;
  std::vector<int16_t> cut(played.begin() + static_cast<std::ptrdiff_t>(std::min(shift, played.size())),
                           played.end());
  return audiofixture::MeasureSnr(reference, cut, 1920, 960);
}

}  // namespace enginetest
