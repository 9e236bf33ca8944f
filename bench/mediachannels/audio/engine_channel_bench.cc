// Packets of eight 50-packet-per-second G.711 streams handed to the engine
// through the play channels (ReceiveData) and, for reference, straight to
// the engine's ReceivedRTPPacket, in the same run. Only the calls that hand
// packets over are timed, in the calling thread's CPU time (the calls run
// on it alone), so that on a busy machine the time the thread waits for a
// core counts on neither side; between batches of 20 ms the clock moves on
// and the null device, on a thread of its own in both cases, pulls what the
// engine mixed. Goal: the play channels within 1.2x of the engine alone,
// as BM_EightSlotsAndEngineAlternating measures it: the two roads pass by
// pass in turns within one run.
//
// Every thread of a run stays on the core the run started on (OneCore). The
// stepped threads run one at a time, so one core is all they need; left to
// the scheduler, the thread that mixes landed on the packets' core for some
// passes and on another for others, and where it was another, every packet
// found the engine's state in the other core's cache: a pass took twice as
// long, up to four times on a busy machine, whichever road it was.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/framework/tnd_audio_engine_impl.h"
#include "bench/median.h"
#include "mediachannels/audio/enginechannel/mm_audio_gips_play_channel.h"
#include "mediachannels/audio/enginechannel/threaded_audio_engine_channel.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/audio/audio_device.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "tools/aeplay/packet_file.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace {

using namespace std::chrono_literals;
constexpr int kSlots = 8;
constexpr double kSeconds = 20;

using Stream = std::vector<std::vector<uint8_t>>;

std::vector<Stream> Streams() {
  audiofixture::Wav tone;
  tone.sampleRate = 8000;
  for (int i = 0; i < static_cast<int>(kSeconds * 8000); ++i)
    tone.samples.push_back(static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * 440 * i / 8000.0)));
  std::vector<Stream> out;
  for (int s = 0; s < kSlots; ++s) {
    Stream st;
    for (auto& p : aeplay::EncodeStream(tone, 0, 0x5000u + s)) st.push_back(std::move(p.bytes));
    out.push_back(std::move(st));
  }
  return out;
}

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// What a batch's two readings of that clock cost themselves (a system call
// each, a fair part of a batch's calls): the least of many back-to-back
// pairs, taken off every batch on both sides.
double ReadingCost() {
  static const double cost = [] {
    double least = 1;
    for (int i = 0; i < 2000; ++i) {
      const double t0 = Now();
      least = std::min(least, Now() - t0);
    }
    return least;
  }();
  return cost;
}

// Holds the calling thread, and every thread it starts meanwhile (they
// inherit the mask), to the core it is on; the mask it had comes back after.
class OneCore {
 public:
  OneCore() {
    held_ = sched_getaffinity(0, sizeof before_, &before_) == 0;
    const int cpu = sched_getcpu();
    if (!held_ || cpu < 0) {
      held_ = false;
      return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    held_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneCore() {
    if (held_) sched_setaffinity(0, sizeof before_, &before_);
  }
  OneCore(const OneCore&) = delete;
  OneCore& operator=(const OneCore&) = delete;

 private:
  cpu_set_t before_{};
  bool held_ = false;
};

struct Clocks {
  Clocks() {
    set_external_trace_mask(-1);
    TndAeResetGlobalsForTesting();
    clock.Set(1700000000s);
    platform::SetProcessClock(&clock);
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock);
  }
  ~Clocks() {
    TndAeSetAudioBackend(nullptr, nullptr);
    CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
    platform::ResetProcessClockForTesting();
  }
  platform::ManualClock clock;
};

// One pass of the stream through the play channels: the CPU time of the
// calls that hand the packets over.
double PlayChannelsPass(const std::vector<Stream>& streams, platform::TickThreadStepper& stepper) {
  double spent = 0;
  {
    std::vector<std::unique_ptr<MMAudioGIPSPlayChannel>> channels;
    for (int s = 0; s < kSlots; ++s) channels.push_back(std::make_unique<MMAudioGIPSPlayChannel>());
    TndAeSetAudioBackend(platform::audio::CreateNullBackend(), channels[0]->engine_channel()->WorkerLoop());
    for (auto& c : channels) c->StartPlay();
    stepper.RunFor(1ms);
    for (size_t i = 0; i < streams[0].size(); ++i) {
      const double t0 = Now();
      for (int s = 0; s < kSlots; ++s) {
        const auto& p = streams[s][i];
        channels[s]->ReceiveData(p.data(), static_cast<int>(p.size()), 0);
      }
      spent += std::max(0.0, Now() - t0 - ReadingCost());
      stepper.RunFor(20ms);
    }
  }
  TndAeSetAudioBackend(nullptr, nullptr);
  return spent;
}

// The same pass straight into an engine made on this thread, with the
// device pacing itself on a thread of its own as in the play channel case,
// so both pay the same for packets landing in state another thread renders
// from. Its tick sleeps until woken, as the play channels' worker does with
// nothing to do: a tick every millisecond woke it twenty times a batch where
// the worker wakes twice, each switch costing the next packets their warm
// cache on this side only.
double EnginePass(const std::vector<Stream>& streams, platform::TickThreadStepper& stepper) {
  double spent = 0;
  platform::TickThread device;
  device.Start(1ms, [&device] { device.SetNextTick(platform::TickThread::kUntilWoken); });
  TndAeSetAudioBackend(platform::audio::CreateNullBackend(), device.loop());
  {
    auto engine = std::make_unique<CTndAudioEngineImpl>();
    engine->Init();
    for (int s = 0; s < kSlots; ++s) {
      engine->CreatePlaybackChannel();
      engine->StartPlayback(s);
    }
    stepper.RunFor(1ms);
    for (size_t i = 0; i < streams[0].size(); ++i) {
      const double t0 = Now();
      for (int s = 0; s < kSlots; ++s) {
        const auto& p = streams[s][i];
        engine->ReceivedRTPPacket(s, p.data(), static_cast<unsigned>(p.size()));
      }
      spent += std::max(0.0, Now() - t0 - ReadingCost());
      stepper.RunFor(20ms);
    }
  }
  TndAeSetAudioBackend(nullptr, nullptr);
  return spent;
}

void BM_ReceiveDataOnEightSlots(benchmark::State& state) {
  const std::vector<Stream> streams = Streams();
  OneCore core;
  ReadingCost();
  Clocks clocks;
  platform::TickThreadStepper stepper(clocks.clock);
  for (auto _ : state) state.SetIterationTime(PlayChannelsPass(streams, stepper));
}
BENCHMARK(BM_ReceiveDataOnEightSlots)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The engine alone.
void BM_ReceivedRTPPacketDirect(benchmark::State& state) {
  const std::vector<Stream> streams = Streams();
  OneCore core;
  ReadingCost();
  Clocks clocks;
  platform::TickThreadStepper stepper(clocks.clock);
  for (auto _ : state) state.SetIterationTime(EnginePass(streams, stepper));
}
BENCHMARK(BM_ReceivedRTPPacketDirect)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both passes in turns within one run, each pair in the other order from
// the last (play channels first, then the engine first): the two
// benchmarks above run seconds apart, and on a busy machine what the other
// processes do between them swayed their ratio far more than the play
// channels cost. ratio compares the two roads' lower quartiles. The passes
// used to fall in a band near 1.5 ms and one near 5.5 ms, whichever road
// it was, so the pairs' median ratio (median_ratio) swung between 0.65 and
// 2.26: the slow band was the mixing thread on another core (see OneCore).
void BM_EightSlotsAndEngineAlternating(benchmark::State& state) {
  const std::vector<Stream> streams = Streams();
  OneCore core;
  ReadingCost();
  Clocks clocks;
  platform::TickThreadStepper stepper(clocks.clock);
  std::vector<double> slots, engine, ratios;
  for (auto _ : state) {
    double p = 0, e = 0;
    if (ratios.size() % 2 == 0) {
      p = PlayChannelsPass(streams, stepper);
      e = EnginePass(streams, stepper);
    } else {
      e = EnginePass(streams, stepper);
      p = PlayChannelsPass(streams, stepper);
    }
    slots.push_back(p * 1e3);
    engine.push_back(e * 1e3);
    ratios.push_back(e > 0 ? p / e : 0);
  }
  const double engineQuartile = qvxbench::LowerQuartile(engine);
  state.counters["ratio"] = engineQuartile > 0 ? qvxbench::LowerQuartile(slots) / engineQuartile : 0;
  state.counters["median_ratio"] = qvxbench::Median(ratios);
  state.counters["slots_ms"] = qvxbench::Median(slots);
  state.counters["engine_ms"] = qvxbench::Median(engine);
}
BENCHMARK(BM_EightSlotsAndEngineAlternating)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
