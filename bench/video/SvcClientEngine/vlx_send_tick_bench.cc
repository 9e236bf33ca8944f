// One pacing tick of the send controller that sends all of 800 queued
// 1,000-octet packets to a sink, next to a plain copy of the same octets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/base/process_clock.h"
#include "video/SvcClientEngine/tests/vlx_send_control_test_support.h"
#include "video/SvcClientEngine/vlx_send_controller.h"

namespace {

// 800 packets of 1,000 octets make 800,000 octets a tick, which must stay below what one 10 ms
// slice allows.
constexpr int kPackets = 800;
constexpr int kSize = 1000;

class CountingSink : public IVlxSendingControlSink {
 public:
  void OnPacketSmoothed(unsigned long, unsigned char* data, int length) override {
    benchmark::DoNotOptimize(data);
    sent += length;
  }
  long sent = 0;
};

void BM_TickFrom800Queued(benchmark::State& state) {
  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  platform::SetProcessClock(&clock);
  // With manual ticks the benchmark itself calls DeliveryData. Set before the controller is built
  // and reset after it is gone.
  CMmVlxSendController::SetManualTickForTesting(true);
  CountingSink sink;
  {
    // The inner scope destroys the controller before the manual clock, a local it may read, is
    // uninstalled.
    CMmVlxSendController c;
    c.SetSink(&sink);
    // About 97,000 octets a millisecond: a 10 ms slice takes all 800.
    c.Initalize(800000000, 5);
    vlx_send_test::PacketSet one({{kSize, 0}});
    for (auto _ : state) {
      state.PauseTiming();
      for (int i = 0; i < kPackets; ++i) {
        VlxFilterType t;
        c.QueueData(1000, one.data(), 1, t);
      }
      // Time moves only here, so each tick sees 10 ms: about 970,000 octets of allowance for the
      // 800,000 queued.
      clock.Advance(std::chrono::milliseconds(10));
      state.ResumeTiming();
      c.DeliveryData();
    }
    // Checks both ends: nothing left in the queue, and every octet at the sink. Three iterations
    // must give 2,400,000.
    if (c.QueuedPackets() != 0 || sink.sent != static_cast<long>(state.iterations()) * kPackets * kSize)
      state.SkipWithError("the tick did not send every queued packet");
    c.UnInitalize();
  }
  CMmVlxSendController::SetManualTickForTesting(false);
  platform::ResetProcessClockForTesting();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPackets * kSize);
}
BENCHMARK(BM_TickFrom800Queued);

void BM_CopySameOctets(benchmark::State& state) {
  // One block per packet, so the copy reads 800,000 different octets, as the tick does, not one
  // warm block.
  std::vector<std::vector<unsigned char>> blocks(kPackets, std::vector<unsigned char>(kSize, 0x5A));
  std::vector<unsigned char> out(kSize);
  for (auto _ : state) {
    for (auto& b : blocks) {
      std::memcpy(out.data(), b.data(), kSize);
      benchmark::DoNotOptimize(out.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPackets * kSize);
}
BENCHMARK(BM_CopySameOctets);

}  // namespace
