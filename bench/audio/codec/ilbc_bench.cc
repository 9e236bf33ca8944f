// The speech codec core against the duration of the audio it codes: the
// "x_realtime" counter is seconds of audio per second of run time for one
// channel. Goal: encode plus decode at least 20x real time (under 5 % of one
// core) in each mode.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/codec/ilbc/ilbc.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace {

// One second of the synthetic vowels at 8000 Hz, as floats.
const std::vector<float>& Second() {
  // Built by the first call and shared afterwards; the benchmarks reach it before their timed
  // loops, so synthesis stays out of the figures.
  static const std::vector<float> second = [] {
    const audiofixture::Wav wav = audiofixture::SynthesizeVowels(8000);
    std::vector<float> out;
    // Skips the first 4000 samples (half a second at 8000 Hz) and takes at most 8000; a shorter
    // fixture gives a shorter vector.
    for (size_t i = 4000; i < 4000 + 8000 && i < wav.samples.size(); ++i) out.push_back(wav.samples[i]);
    return out;
  }();
  return second;
}

// Needs initILBC to have run. One encoder instance codes the whole second, so its state carries
// over from block to block and the frames have to be decoded in this order.
std::vector<std::vector<unsigned char>> EncodeSecond(int mode) {
  iLBC_Enc_Inst_t enc{};
  initEncode(&enc, mode);
  std::vector<std::vector<unsigned char>> frames;
  const std::vector<float>& in = Second();
  // Whole blocks only: in 30 ms mode a block is 240 samples, so 33 blocks (7920 samples) are coded
  // and the last 80 are left out.
  for (size_t at = 0; at + static_cast<size_t>(enc.blockl) <= in.size(); at += static_cast<size_t>(enc.blockl)) {
    std::vector<unsigned char> bytes(static_cast<size_t>(enc.no_of_bytes));
    iLBC_encode(bytes.data(), in.data() + at, &enc);
    frames.push_back(bytes);
  }
  return frames;
}

void Report(benchmark::State& state, size_t samples) {
  // The rate multiplies this value by the iterations and divides by the time: 7920 samples are
  // 0.99 s, so 10 ms per iteration reads as 99.
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(samples) / 8000.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_IlbcEncode(benchmark::State& state) {
  initILBC();
  const int mode = static_cast<int>(state.range(0));
  iLBC_Enc_Inst_t enc{};
  initEncode(&enc, mode);
  const std::vector<float>& in = Second();
  const size_t blockl = static_cast<size_t>(enc.blockl);
  // Sized for the larger 30 ms frame, so it holds a 20 ms frame too.
  unsigned char bytes[NO_OF_BYTES_30MS];
  size_t samples = 0;
  // Walks the same steps as the timed loop, so that Report counts the samples really coded and no
  // uncoded tail.
  for (size_t at = 0; at + blockl <= in.size(); at += blockl) samples += blockl;
  for (auto _ : state) {
    for (size_t at = 0; at + blockl <= in.size(); at += blockl) iLBC_encode(bytes, in.data() + at, &enc);
    benchmark::ClobberMemory();
  }
  Report(state, samples);
}

void BM_IlbcDecode(benchmark::State& state) {
  initILBC();
  const int mode = static_cast<int>(state.range(0));
  // Encoded ahead of the loop, so that decoding alone is timed.
  const auto frames = EncodeSecond(mode);
  iLBC_Dec_Inst_t dec{};
  initDecode(&dec, mode, 1);
  float out[BLOCKL_MAX];
  for (auto _ : state) {
    for (const auto& frame : frames) iLBC_decode(out, frame.data(), &dec, 1);
    benchmark::DoNotOptimize(out[0]);
  }
  Report(state, frames.size() * static_cast<size_t>(dec.blockl));
}

void BM_IlbcEncodeDecode(benchmark::State& state) {
  initILBC();
  const int mode = static_cast<int>(state.range(0));
  iLBC_Enc_Inst_t enc{};
  iLBC_Dec_Inst_t dec{};
  initEncode(&enc, mode);
  initDecode(&dec, mode, 1);
  const std::vector<float>& in = Second();
  const size_t blockl = static_cast<size_t>(enc.blockl);
  unsigned char bytes[NO_OF_BYTES_30MS];
  float out[BLOCKL_MAX];
  size_t samples = 0;
  for (size_t at = 0; at + blockl <= in.size(); at += blockl) samples += blockl;
  for (auto _ : state) {
    for (size_t at = 0; at + blockl <= in.size(); at += blockl) {
      // Each frame is decoded before the next encode overwrites bytes.
      iLBC_encode(bytes, in.data() + at, &enc);
      iLBC_decode(out, bytes, &dec, 1);
    }
    benchmark::DoNotOptimize(out[0]);
  }
  Report(state, samples);
}

BENCHMARK(BM_IlbcEncode)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IlbcDecode)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IlbcEncodeDecode)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
