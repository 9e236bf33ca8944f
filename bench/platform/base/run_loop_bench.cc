// Run loop throughput: timers on the manual clock, posted tasks.
#include <benchmark/benchmark.h>

#include <thread>

#include "platform/base/run_loop.h"

namespace platform {
namespace {

// Adds a batch of one-shot timers spread over a second and fires them all.
void BM_OneShotAddFire(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RunLoop::ResetForTesting();
  ManualClock clock;
  RunLoop& loop = RunLoop::Current();
  loop.SetClock(&clock);
  int64_t fired = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) loop.AddTimer(Duration(1s) * (i % 997) / 997, 0ms, [&] { ++fired; });
    loop.RunFor(1s);
  }
  state.SetItemsProcessed(fired);
  RunLoop::ResetForTesting();
}
BENCHMARK(BM_OneShotAddFire)->Arg(16)->Arg(1024)->Arg(16384);

// Repeating timers with the system's periods (1, 20, 30, 200 ms) times
// `copies`, run for a second of manual time.
void BM_RepeatingFire(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  RunLoop::ResetForTesting();
  ManualClock clock;
  RunLoop& loop = RunLoop::Current();
  loop.SetClock(&clock);
  int64_t fired = 0;
  for (int c = 0; c < copies; ++c) {
    for (Duration period : {Duration(1ms), Duration(20ms), Duration(30ms), Duration(200ms)})
      loop.AddTimer(period, period, [&] { ++fired; });
  }
  for (auto _ : state) loop.RunFor(1s);
  state.SetItemsProcessed(fired);
  RunLoop::ResetForTesting();
}
BENCHMARK(BM_RepeatingFire)->Arg(1)->Arg(64);

void BM_PostTaskSameThread(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RunLoop::ResetForTesting();
  RunLoop& loop = RunLoop::Current();
  int64_t ran = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) loop.PostTask([&] { ++ran; });
    loop.RunUntilIdle();
  }
  state.SetItemsProcessed(ran);
  RunLoop::ResetForTesting();
}
BENCHMARK(BM_PostTaskSameThread)->Arg(1)->Arg(1024);

// Another thread posts n tasks while the loop runs; the last one stops it.
void BM_PostTaskCrossThread(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RunLoop::ResetForTesting();
  RunLoop& loop = RunLoop::Current();
  int64_t ran = 0;
  for (auto _ : state) {
    std::thread poster([&] {
      for (int i = 0; i < n - 1; ++i) loop.PostTask([&] { ++ran; });
      loop.PostTask([&] {
        ++ran;
        loop.Stop();
      });
    });
    loop.Run();
    poster.join();
  }
  state.SetItemsProcessed(ran);
  RunLoop::ResetForTesting();
}
BENCHMARK(BM_PostTaskCrossThread)->Arg(1024)->Arg(65536);

}  // namespace
}  // namespace platform
