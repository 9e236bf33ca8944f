// A 16-packet train at 700 kbit/s on the system clock: two probers joined
// back to back, one probe per iteration; the time reported is the span
// from the train's first packet to its last (goal: 15 x 11,520 us).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "video/SvcClientEngine/vlx_network_prober.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

class Wire : public IVlxNetworkProberTransport {
 public:
  int SendProbePacket(int, unsigned char* packet, int length) override {
    // The length test comes first, so packet[20] is not read in a packet shorter than 40 octets.
    if (length >= 12 + 28 && packet[12 + 8] == ProbeBlock::PROBE_DATA) {
      ProbeBlock b;
      std::memcpy(b.bytes, packet + 12, ProbeBlock::kSize);
      // Only the 700 kbit/s packets with a zero at offset 12 are timed; all others just pass
      // through.
      if (b.Int(24) == 700 && b.Short(12) == 0) {
        std::lock_guard<std::mutex> lock(mutex);
        times.push_back(SteadyClock::now());
      }
    }
    // Delivered on the sender's own thread, after the lock is dropped, so a peer that answers at
    // once doesn't do so under this mutex.
    if (peer != nullptr) peer->OnReceivePacket(packet, length, 0);
    return 0;
  }
  IVlxNetworkProber* peer = nullptr;
  std::mutex mutex;
  std::vector<SteadyClock::time_point> times;
};

class Done : public IVlxNetworkProberSink {
 public:
  void OnNetworkProbeResult(int, int, int, int) override {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    cv.notify_all();
  }
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
};

void BM_TrainAt700(benchmark::State& state) {
  IVlxNetworkProber* a = nullptr;
  IVlxNetworkProber* b = nullptr;
  CreateNetworkProber(&a);
  CreateNetworkProber(&b);
  // Crossed over: toB carries what a sends, so its times are those of the train.
  Wire toB, toA;
  toB.peer = b;
  toA.peer = a;
  a->SetNetworkProbeTransport(&toB);
  b->SetNetworkProbeTransport(&toA);
  Done sink;
  a->SetNetworkProberSink(&sink);
  int point = 700;
  a->SetAvailableBandwidthCheckPoint(&point, 1);
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> lock(toB.mutex);
      toB.times.clear();
    }
    // Cleared before the start. If the result comes before the wait below, the predicate finds
    // done already true and returns at once.
    sink.done = false;
    a->StartNetworkProbe(PROBE_AVAILABLE_BANDWIDTH, 2, 16, 1000);
    std::unique_lock<std::mutex> lock(sink.mutex);
    if (!sink.cv.wait_for(lock, std::chrono::seconds(30), [&] { return sink.done; })) {
      state.SkipWithError("the probe did not finish");
      break;
    }
    std::lock_guard<std::mutex> times(toB.mutex);
    if (toB.times.size() != 16) {
      state.SkipWithError("the train did not have 16 packets");
      break;
    }
    // 16 packets have 15 gaps between them: at 11,520 us each, the goal is 172,800 us.
    // UseManualTime reports this span, not the loop's own time.
    state.SetIterationTime(std::chrono::duration<double>(toB.times.back() - toB.times.front()).count());
  }
  a->Release();
  b->Release();
}
BENCHMARK(BM_TrainAt700)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

}  // namespace
