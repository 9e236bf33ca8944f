#include "tools/qvxvoices/voice_lines.h"

#include <algorithm>
#include <vector>

#include "tools/aeplay/packet_file.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace qvxvoices {
namespace {

constexpr size_t kRtpHeader = 12;

std::string HexOf(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}

// The mu-law payloads of 20 ms packets (160 bytes; the last one padded
// with silence by the encoder).
std::vector<std::vector<uint8_t>> UlawFrames(std::span<const int16_t> samples) {
  audiofixture::Wav w;
  w.sampleRate = 8000;
  w.samples.assign(samples.begin(), samples.end());
  std::vector<std::vector<uint8_t>> out;
  for (const aeplay::RecordedPacket& p : aeplay::EncodeStream(w, 0, 1)) {
    if (p.bytes.size() > kRtpHeader) out.emplace_back(p.bytes.begin() + kRtpHeader, p.bytes.end());
  }
  return out;
}

}  // namespace

std::string VoipLines(std::span<const int16_t> samples8k, uint32_t startMs, uint32_t ssrc, uint16_t& seq,
                      const std::string& key) {
  std::string s;
  const auto frames = UlawFrames(samples8k);
  for (size_t k = 0; k < frames.size(); ++k) {
    for (size_t half = 0; half < 2 && 80 * half < frames[k].size(); ++half) {
      const uint32_t t = startMs + uint32_t(20 * k + 10 * half);
      const size_t n = std::min<size_t>(80, frames[k].size() - 80 * half);
      s += "at " + std::to_string(t) + " 20 voip_forma1 pt=0 seq=" + std::to_string(seq++) +
           " rtpts=" + std::to_string(uint64_t{t} * 8 % (uint64_t{1} << 32)) + " ssrc=" + std::to_string(ssrc) +
           " first=" + HexOf(frames[k].data() + 80 * half, n) + (key.empty() ? "" : " key=" + key) + "\n";
    }
  }
  return s;
}

std::string TelephonyLines(std::span<const int16_t> samples8k, uint32_t startMs) {
  std::string s;
  const auto frames = UlawFrames(samples8k);
  for (size_t k = 0; k < frames.size(); ++k) {
    s += "at " + std::to_string(startMs + uint32_t(20 * k)) + " 5 raw hex=" + HexOf(frames[k].data(), frames[k].size()) +
         "\n";
  }
  return s;
}

std::string TelephonyTrackLines(const std::vector<TimedSpeech>& utterances) {
  if (utterances.empty()) return "";
  constexpr size_t kBlock = 160;  // 20 ms at 8 kHz
  const uint32_t start = utterances.front().ms;
  size_t length = 0;
  for (const TimedSpeech& u : utterances) {
    length = std::max(length, size_t(u.ms - start) * 8 + u.samples8k.size());
  }
  length = (length + kBlock - 1) / kBlock * kBlock + kBlock;
  std::vector<int16_t> track(length, 0);
  for (const TimedSpeech& u : utterances) {
    std::copy(u.samples8k.begin(), u.samples8k.end(), track.begin() + ptrdiff_t(size_t(u.ms - start) * 8));
  }
  const uint64_t end = start + length / 8;
  return "at 0 5 tel_sessions session=" + std::to_string(start) + ":" + std::to_string(end) +
         "\nat 0 5 tel_wavhead file=1000 bytes=" + std::to_string(length) + "\n" + TelephonyLines(track, start);
}

}  // namespace qvxvoices
