/*
 * Builds and measures the codec tests' audio in memory, with file access as a thin layer over the
 * byte-level WAV reader and writer. Synthesis sends a pulse train through three resonators in a
 * row, scales each vowel to a fixed peak and sets it between noise pauses. Rate conversion pads
 * the signal, feeds it through in whole blocks, then trims the filter's delay. The SNR measure
 * first picks the best shift and then compares the overlap, both over the whole signal and frame
 * by frame.
 */
#include "tools/audiofixtures/audio_fixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>

#include "audio/codec/tnd_resample.h"

namespace audiofixture {
namespace {

// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12. Bits above the lower 16
// are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Neither reader checks bounds; the caller must know that 2 or 4 bytes are present at the offset.
uint32_t Get16(std::span<const uint8_t> b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Get32(std::span<const uint8_t> b, size_t at) { return Get16(b, at) | (Get16(b, at + 2) << 16); }

bool Is(std::span<const uint8_t> b, size_t at, const char* tag) {
  return std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace

std::vector<uint8_t> WriteWav(const Wav& wav) {
  const uint32_t dataBytes = static_cast<uint32_t>(wav.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the data.
  // Three samples make 36 + 6 = 42.
  Put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(wav.sampleRate));
  Put32(out, static_cast<uint32_t>(wav.sampleRate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, dataBytes);
  for (int16_t s : wav.samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

bool ReadWav(std::span<const uint8_t> b, Wav& out) {
  if (b.size() < 12 || !Is(b, 0, "RIFF") || !Is(b, 8, "WAVE")) return false;
  size_t at = 12;
  bool haveFormat = false;
  int rate = 0;
  // at never exceeds b.size(), so this unsigned subtraction can't wrap; the checks at the end of
  // the loop keep it so.
  while (b.size() - at >= 8) {
    const uint64_t size = Get32(b, at + 4);
    const size_t body = at + 8;
    const size_t present = b.size() - body;
    if (Is(b, at, "fmt ")) {
      // Both the claimed and the present size must cover the 16 bytes, since the fields are read
      // up to body + 15.
      if (size < 16 || present < 16) return false;
      if (Get16(b, body) != 1 || Get16(b, body + 2) != 1 || Get16(b, body + 14) != 16) return false;
      rate = static_cast<int>(Get32(b, body + 4));
      if (rate <= 0) return false;
      haveFormat = true;
    } else if (Is(b, at, "data")) {
      // A data chunk ahead of the format has no known rate, so it is refused.
      if (!haveFormat) return false;
      // Clearing the lowest bit drops half a sample: a claim of 0x7FFFFFFF with 5 bytes present
      // gives 4 bytes, two samples.
      const size_t bytes = static_cast<size_t>(std::min<uint64_t>(size, present)) & ~size_t{1};
      out.sampleRate = rate;
      out.samples.resize(bytes / 2);
      for (size_t i = 0; i < out.samples.size(); ++i) {
        out.samples[i] = static_cast<int16_t>(Get16(b, body + 2 * i));
      }
      return true;
    }
    if (size > present) return false;
    // Chunks start on even offsets, so an odd body has a pad byte that its size doesn't count:
    // size 3 moves on by 4.
    at = body + static_cast<size_t>(size) + (size & 1);
    // A missing pad byte at the very end would put at one past the buffer and break the loop
    // condition.
    if (at > b.size()) return false;
  }
  return false;
}

bool SaveWav(const std::string& path, const Wav& wav) {
  const std::vector<uint8_t> bytes = WriteWav(wav);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

bool LoadWav(const std::string& path, Wav& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return ReadWav(bytes, out);
}

Wav SynthesizeVowels(int sampleRate) {
  struct Vowel {
    double f1, f2, f3;
  };
  static constexpr Vowel kVowels[] = {
      {730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 3010}, {570, 840, 2410}, {300, 870, 2240}};
  const double fs = sampleRate;
  // At 8000 Hz the lengths are 3200 samples per vowel, 1200 per pause and 160 per fade.
  const size_t vowelLen = static_cast<size_t>(0.4 * fs);
  const size_t pauseLen = static_cast<size_t>(0.15 * fs);
  const size_t fade = static_cast<size_t>(0.02 * fs);
  uint32_t seed = 12345;
  auto noise = [&seed]() {
    // The fixed seed and the defined wrap of unsigned arithmetic give the same noise on each run.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 16) % 7) - 3;  // -3..3
  };

  Wav wav;
  wav.sampleRate = sampleRate;
  auto pause = [&]() {
    for (size_t i = 0; i < pauseLen; ++i) wav.samples.push_back(static_cast<int16_t>(noise()));
  };
  pause();
  for (const Vowel& v : kVowels) {
    const double formants[3] = {v.f1, v.f2, v.f3};
    const double bandwidths[3] = {80, 100, 120};
    double y1[3] = {}, y2[3] = {};
    // Starting at a full period makes the first sample of each vowel a pulse.
    double phase = 1.0;
    std::vector<double> out(vowelLen);
    for (size_t n = 0; n < vowelLen; ++n) {
      // The pulse rate climbs evenly over the vowel; at 16 kHz the gap shrinks from about 145
      // samples to 94.
      const double pitch = 110.0 + 60.0 * static_cast<double>(n) / static_cast<double>(vowelLen);
      phase += pitch / fs;
      double x = 0;
      if (phase >= 1.0) {
        phase -= 1.0;
        x = 1.0;
      }
      for (int k = 0; k < 3; ++k) {
        // A wider bandwidth gives a smaller r and a faster decay, while the cosine below sets the
        // resonant frequency. y1 and y2 hold each resonator's last two outputs, and its output is
        // the next one's input.
        const double r = std::exp(-kPi * bandwidths[k] / fs);
        const double c = 2 * r * std::cos(2 * kPi * formants[k] / fs);
        const double y = (1 - r) * x + c * y1[k] - r * r * y2[k];
        y2[k] = y1[k];
        y1[k] = y;
        x = y;
      }
      out[n] = x;
    }
    double peak = 0;
    for (double s : out) peak = std::max(peak, std::fabs(s));
    for (size_t n = 0; n < vowelLen; ++n) {
      // The loudest sample lands on 12000 at most, so the added noise of up to 3 can't overflow 16
      // bits.
      double gain = 12000.0 / peak;
      if (n < fade) gain *= static_cast<double>(n) / static_cast<double>(fade);
      // Mirrors the fade-in: the last sample gets 1 / fade of the gain, so the vowel meets the
      // pause without a click.
      if (vowelLen - n < fade) gain *= static_cast<double>(vowelLen - n) / static_cast<double>(fade);
      wav.samples.push_back(static_cast<int16_t>(std::lround(out[n] * gain) + noise()));
    }
    pause();
  }
  return wav;
}

Wav Resample(const Wav& in, int outRate) {
  Wav out;
  out.sampleRate = outRate;
  if (in.sampleRate == outRate) {
    out.samples = in.samples;
    return out;
  }
  // Dividing by the common factor gives the smallest whole blocks. 48000 to 16000 starts as 3 in
  // and 1 out, and doubling brings it to 96 and 32, still at the exact ratio.
  const int g = std::gcd(in.sampleRate, outRate);
  int inBlock = in.sampleRate / g;
  int outBlock = outRate / g;
  while (inBlock < 64) {  // keep every block longer than the filter
    inBlock *= 2;
    outBlock *= 2;
  }
  CtndResample resampler(in.sampleRate, outRate);
  const int delay = resampler.getFilterOrder() / 2;  // input samples
  std::vector<int16_t> padded(in.samples);
  // The loop below takes whole blocks only. One block of zeros lets the last partial block
  // through, the other helps push out what the filter still holds back.
  padded.resize(padded.size() + static_cast<size_t>(inBlock) * 2, 0);
  std::vector<short> block(static_cast<size_t>(outBlock));
  std::vector<int16_t> all;
  for (size_t at = 0; at + static_cast<size_t>(inBlock) <= padded.size(); at += static_cast<size_t>(inBlock)) {
    resampler.resample(reinterpret_cast<short*>(padded.data() + at), inBlock, block.data(), outBlock);
    all.insert(all.end(), block.begin(), block.end());
  }
  // The delay is counted in input samples, so it is scaled to the output rate before that many
  // samples are cut from the front.
  const size_t skip = static_cast<size_t>(std::lround(static_cast<double>(delay) * outRate / in.sampleRate));
  const size_t wanted = static_cast<size_t>(static_cast<double>(in.samples.size()) * outRate / in.sampleRate);
  if (skip < all.size()) out.samples.assign(all.begin() + static_cast<std::ptrdiff_t>(skip), all.end());
  // Removes the output of the padding, so the length follows the input's duration.
  if (out.samples.size() > wanted) out.samples.resize(wanted);
  return out;
}

Snr MeasureSnr(std::span<const int16_t> ref, std::span<const int16_t> dec, int maxDelay, int frameSamples) {
  Snr result;
  double best = -1e300;
  for (int d = 0; d <= maxDelay; ++d) {
    double corr = 0;
    // Without the size test, a shift beyond the decoded signal would wrap the unsigned difference
    // to a huge overlap.
    const size_t n = std::min(ref.size(), dec.size() > static_cast<size_t>(d) ? dec.size() - d : 0);
    for (size_t i = 0; i < n; ++i) corr += static_cast<double>(ref[i]) * dec[i + static_cast<size_t>(d)];
    // Strictly greater, so equal correlations keep the smallest delay; silence on either side
    // reports 0.
    if (corr > best) {
      best = corr;
      result.delay = d;
    }
  }
  const size_t d = static_cast<size_t>(result.delay);
  const size_t n = std::min(ref.size(), dec.size() > d ? dec.size() - d : 0);
  double signal = 0, error = 0;
  double segSum = 0;
  int segCount = 0;
  double frameSignal = 0, frameError = 0;
  for (size_t i = 0; i < n; ++i) {
    const double s = ref[i];
    const double e = s - dec[i + d];
    signal += s * s;
    error += e * e;
    frameSignal += s * s;
    frameError += e * e;
    // frameSamples must be above zero. Samples after the last full frame count in the global
    // figure only.
    if ((i + 1) % static_cast<size_t>(frameSamples) == 0) {
      // Frames of pause noise say nothing about the codec's fidelity.
      if (frameSignal / frameSamples > 100.0 * 100.0) {
        const double db = 10 * std::log10(frameSignal / std::max(frameError, 1e-9));
        // An exact frame has its error floored at 1e-9 and would score far above 100 dB; the clamp
        // keeps such frames from swamping the mean.
        segSum += std::clamp(db, -10.0, 60.0);
        ++segCount;
      }
      frameSignal = frameError = 0;
    }
  }
  result.global = 10 * std::log10(signal / std::max(error, 1e-9));
  result.segmental = segCount > 0 ? segSum / segCount : 0;
  return result;
}

tagTndAEEncodePara EngineEncodePara(uint32_t rate, uint32_t intervalMs, uint32_t bitrate) {
  // The braces zero every field that isn't set below.
  tagTndAEEncodePara p{};
  p.ulInputChannelNumber = 1;
  p.ulInputBitsPerSample = 16;
  p.ulInputSampleRate = rate;
  p.ulmaxInternalSampleRate = 16000;
  p.ulEncodeBitrate = bitrate;
  p.ulEncodeComplex = 5;
  p.ulEncodeFrameInterval = intervalMs;
  p.ulMaxLostRate = 20;
  p.bVadEnabled = 0;
  p.ulVadLevel = 2;
  p.bFECEnabled = 1;
  p.opusMode = TNDAE_OPUS_MODE_VOICE;
  p.opusBandwidthMode = TNDAE_OPUS_BANDWIDTH_WIDE;
  p.nOpusUseVBR = 1;
  return p;
}

}  // namespace audiofixture
