// The cost of the voices as a share of one core, on the real clock: the
// sample meeting's voices (the first 1.5 s of every line in its first
// 100 s, back to back: Opus, iLBC with RED, the iSAC stand-in, A-law, all
// enciphered, and the dial-in participant's telephony) played by the
// player through the audio plug-in, while ten more Opus voices (generated
// vowels, 20 ms packets) go to a second engine on a thread of their own.
// Every voice is deciphered where keyed, unpacked, jitter-buffered,
// decoded, mixed and rendered to the null device. Process CPU time over
// real time; goal: under 5 % of one core. For comparison, each part
// alone: the sample's voices without the ten (sample:1/generated:0) and
// the ten alone (sample:0/generated:10).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/framework/tnd_audio_engine_impl.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/audio/audio_device.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/base/tick_thread.h"
#include "tools/aeplay/packet_file.h"
#include "tools/audiofixtures/audio_fixture.h"
#include "tools/qvxvoices/voices_script.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kLineMs = 1500;
constexpr uint32_t kSpacingMs = 1600;
constexpr uint32_t kWithinMs = 100000;
constexpr int kGenerated = 10;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sample's audio channels: their records at time 0, and those of the
// first kLineMs of each line, moved to 200 + kSpacingMs k (raw records'
// time stamps with them). Empty with error set when the sample is missing.
qvxpfw::Recording SampleVoices(std::string* error) {
  qvxpfw::Recording sample, out;
  qvxvoices::VoicesScript voices;
  if (!sample.Load(QVX_SAMPLE_RECORDING, error) ||
      !qvxvoices::ParseVoicesScript(ReadAll(QVX_SAMPLE_VOICES_FILE), voices, error))
    return out;
  std::vector<uint32_t> starts;
  for (const auto& u : voices.utterances) {
    if (u.ms + kLineMs <= kWithinMs) starts.push_back(u.ms);
  }
  for (const qvxpfw::RecordedChannel& c : sample.channels()) {
    if (c.id != 5 && c.id != 20) continue;
    qvxpfw::RecordedChannel& to = out.AddChannel(c.id, c.bundle);
    for (const qvxpfw::RecordedRecord& r : c.records) {
      if (r.time == 0) {
        to.records.push_back(r);
        continue;
      }
      for (size_t k = 0; k < starts.size(); ++k) {
        if (r.time < starts[k] || r.time >= starts[k] + kLineMs) continue;
        qvxpfw::RecordedRecord moved = r;
        moved.time = 200 + kSpacingMs * uint32_t(k) + (r.time - starts[k]);
        CPSESendRawPDU raw;
        if (r.kind == 1004 && QVXPduFromBytes(raw, r.bytes.data(), r.bytes.size()) == 1) {
          raw.Set(raw.GetLeadWord(), moved.time, raw.GetFlags(), std::span(raw.GetData(), raw.GetDataLen()));
          moved.bytes = QVXPduToBytes(raw);
        }
        to.records.push_back(std::move(moved));
      }
    }
  }
  out.SortRecords();
  return out;
}

// count Opus streams of the synthetic vowels at 16 kHz, repeated to at
// least seconds, each its own source.
std::vector<std::vector<std::vector<uint8_t>>> GeneratedVoices(int count, double seconds) {
  const audiofixture::Wav vowels = audiofixture::SynthesizeVowels(16000);
  audiofixture::Wav long_signal;
  long_signal.sampleRate = 16000;
  while (long_signal.samples.size() < size_t(seconds * 16000) && !vowels.samples.empty())
    long_signal.samples.insert(long_signal.samples.end(), vowels.samples.begin(), vowels.samples.end());
  std::vector<std::vector<std::vector<uint8_t>>> out;
  for (int v = 0; v < count; ++v) {
    std::vector<std::vector<uint8_t>> stream;
    for (auto& p : aeplay::EncodeStream(long_signal, 3, 0x6000u + uint32_t(v))) stream.push_back(std::move(p.bytes));
    out.push_back(std::move(stream));
  }
  return out;
}

void BM_SampleVoicesAndTenOpusVoices(benchmark::State& state) {
  const bool sample = state.range(0) != 0;
  const int count = int(state.range(1));
  platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
  platform::RunLoop::ResetForTesting();
  platform::audio::SetProcessWavOutput({});
  TndAeSetAudioBackend(platform::audio::CreateNullBackend(), nullptr);
  std::string error;
  qvxpfw::Recording recording = SampleVoices(&error);
  if (recording.channels().size() != 2) {
    state.SkipWithError(("the sample's voices: " + error).c_str());
    return;
  }
  const double seconds = double(recording.LastRecordTime()) / 1000 + 2;
  const auto generated = GeneratedVoices(count, seconds);
  if (count > 0 && generated[0].empty()) {
    state.SkipWithError("no Opus packets");
    return;
  }
  {
    auto engine = std::make_unique<CTndAudioEngineImpl>();
    engine->Init();
    for (int v = 0; v < count; ++v) {
      engine->CreatePlaybackChannel();
      engine->StartPlayback(v);
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    platform::TickThread feeder;
    feeder.Start(20ms, [&] {
      if (stop.load()) {
        feeder.Quit();
        return;
      }
      const size_t i = next.fetch_add(1);
      for (int v = 0; v < count; ++v) {
        const auto& stream = generated[size_t(v)];
        if (i < stream.size()) engine->ReceivedRTPPacket(v, stream[i].data(), unsigned(stream[i].size()));
      }
    });
    qvxpfw::Player::Config config;
    config.bundle_folder = QVX_BENCH_APP_DIR;
    config.headless = true;
    config.snapshot_times_ms = {uint32_t(seconds * 1000) + 60000};  // not reached
    auto player = sample ? qvxpfw::Player::Create(std::move(recording), config, &error) : nullptr;
    platform::RunLoop& loop = platform::RunLoop::Current();
    if (!sample) {
      loop.RunFor(500ms);
      for (auto _ : state) loop.RunFor(1s);
    } else if (!player) {
      state.SkipWithError(error.c_str());
    } else {
      player->Play();
      loop.RunFor(500ms);
      for (auto _ : state) loop.RunFor(1s);
      if (player->state() != qvxpfw::Player::State::kPlaying) state.SkipWithError("the play stopped");
      player.reset();
    }
    stop.store(true);
    feeder.RunOnceAndJoin();
    if (count > 0)
      state.counters["generated_packets"] = double(std::min(next.load(), generated[0].size()) * size_t(count));
  }
  TndAeSetAudioBackend(nullptr, nullptr);
  platform::RunLoop::ResetForTesting();
  platform::paths::ResetForTesting();
}
BENCHMARK(BM_SampleVoicesAndTenOpusVoices)
    ->ArgNames({"sample", "generated"})
    ->Args({1, kGenerated})
    ->Args({1, 0})
    ->Args({0, kGenerated})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);

}  // namespace
