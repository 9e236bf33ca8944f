// Streams for the engine's end-to-end tests and the measures of what came out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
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

// What a loaded sound server does to a stream: a dropped cycle shifts the
// rest of it, and one global alignment then measures mostly the shift.
// Each 200 ms piece of the reference is aligned on its own, near where the
// previous piece was found; pieces of pause are skipped. Answers the median
// of the pieces' SNRs and how many pieces were measured.
struct PieceSnr {
  double median = -100;
  size_t pieces = 0;
};

inline PieceSnr MedianPieceSnr(const std::vector<int16_t>& reference, const std::vector<int16_t>& played) {
  constexpr size_t kPiece = 9600;
  constexpr std::ptrdiff_t kSlack = 1920;
  const size_t r = Onset(reference);
  std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(Onset(played)) - static_cast<std::ptrdiff_t>(r);
  std::vector<double> snrs;
  for (size_t o = r; o + kPiece <= reference.size(); o += kPiece) {
    const std::span<const int16_t> piece(reference.data() + o, kPiece);
    double energy = 0;
    for (int16_t s : piece) energy += static_cast<double>(s) * s;
    if (energy / kPiece < 100.0 * 100.0) continue;
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(o) + offset - kSlack);
    if (from + static_cast<std::ptrdiff_t>(kPiece) + 2 * kSlack > static_cast<std::ptrdiff_t>(played.size())) break;
    const std::span<const int16_t> window(played.data() + from, kPiece + 2 * kSlack);
    const audiofixture::Snr s = audiofixture::MeasureSnr(piece, window, 2 * kSlack, 960);
    offset = from + s.delay - static_cast<std::ptrdiff_t>(o);
    snrs.push_back(s.global);
  }
  PieceSnr out;
  out.pieces = snrs.size();
  if (snrs.empty()) return out;
  std::nth_element(snrs.begin(), snrs.begin() + static_cast<std::ptrdiff_t>(snrs.size() / 2), snrs.end());
  out.median = snrs[snrs.size() / 2];
  return out;
}

}  // namespace enginetest
