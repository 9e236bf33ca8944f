// 1,200-octet packets through the listen channel's packet ring, stored on
// the benchmark's thread and read on another, as the feeder and the data
// pump do. Counts the heap allocations made while packets flow.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "video/common/vlx_circle_buffer.h"

namespace {
std::atomic<uint64_t> g_allocs{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr unsigned long kPacket = 1200;

class Consumer {
 public:
  explicit Consumer(CDirectArrayBase& ring) : ring_(ring), thread_([this] { Run(); }) {}
  ~Consumer() {
    stop_ = true;
    thread_.join();
  }
  uint64_t Read() const { return read_.load(std::memory_order_acquire); }

 private:
  void Run() {
    std::vector<unsigned char> out(kPacket);
    while (!stop_.load(std::memory_order_relaxed)) {
      tagPacketElemNode e;
      e.pData = out.data();
      e.dwLen = out.size();
      if (ring_.Read(e) != 0) {
        read_.fetch_add(1, std::memory_order_release);
      } else {
        std::this_thread::yield();
      }
    }
  }

  CDirectArrayBase& ring_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> read_{0};
  std::thread thread_;
};

void Store(CDirectArrayBase& ring, tagPacketElemNode& e) {
  while (ring.Add(e) != 0) std::this_thread::yield();
}

// Arg 1: the channel's growable ring, whose only allocations are its growth
// by five nodes after it gave some back. Arg 0: a fixed ten-node ring, where
// the packet path alone is counted.
void BM_CircleBufferAcrossThreads(benchmark::State& state) {
  CDirectArrayBase ring(2048);
  ring.InitialArray(static_cast<signed char>(state.range(0)), 10);
  std::vector<unsigned char> packet(kPacket, 0x5A);
  tagPacketElemNode e;
  e.pData = packet.data();
  e.dwLen = kPacket;
  Consumer consumer(ring);
  // Settle the ring's size before counting.
  uint64_t stored = 0;
  for (int i = 0; i < 200000; ++i, ++stored) Store(ring, e);
  while (consumer.Read() < stored) std::this_thread::yield();
  const uint64_t allocsBefore = g_allocs.load();
  for (auto _ : state) {
    Store(ring, e);
    ++stored;
  }
  while (consumer.Read() < stored) std::this_thread::yield();
  const uint64_t allocs = g_allocs.load() - allocsBefore;
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_packet"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
  state.counters["allocs"] = static_cast<double>(allocs);
  state.counters["nodes"] = ring.GetNodeCount();
}
BENCHMARK(BM_CircleBufferAcrossThreads)->ArgName("growable")->Arg(1)->Arg(0)->UseRealTime();

}  // namespace
