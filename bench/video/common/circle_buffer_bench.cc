// 1,200-octet packets through the listen channel's packet ring, stored on
// the benchmark's thread and read on another, as the feeder and the data
// pump do. Counts the heap allocations made while packets flow.
//
// Both sides wait as the channel's own do: the pump sleeps on its event
// queue until a stored packet is posted to it, and the feeder never spins
// on a full ring (the channel drops then; here it sleeps until the reader
// makes room, so every packet counts). Polling with yield measured the
// scheduler on a busy machine: each yield handed the core to whatever else
// was running. For the same reason the rate is taken over the CPU time of
// the busier side, which sets the pace on a machine with a core for each:
// the real time of two threads taking turns on a busy machine counts the
// turns they wait for a core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pthread.h>
#include <time.h>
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

// A sleep for one side until the other moves a count on. The side that
// moves it takes the lock only when the sleeper may be asleep: on the hot
// path a post is one store and one load.
void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

class Gate {
 public:
  // Looks a few microseconds first, with the core kept (a pause, not a
  // yield): the other side is usually about to move on, and a sleep and a
  // wake a packet would cost more than the packet.
  template <typename Ready>
  void Wait(Ready ready) {
    for (int i = 0; i < kLooks; ++i) {
      if (ready()) return;
      Pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleeping_.store(true, std::memory_order_seq_cst);
    wake_.wait(lock, ready);
    sleeping_.store(false, std::memory_order_relaxed);
  }
  // After the count the sleeper's ready() reads was moved (seq_cst).
  void Post() {
    if (!sleeping_.load(std::memory_order_seq_cst)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    wake_.notify_one();
  }

 private:
  static constexpr int kLooks = 256;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> sleeping_{false};
};

class Consumer {
 public:
  explicit Consumer(CDirectArrayBase& ring) : ring_(ring), thread_([this] { Run(); }) {}
  ~Consumer() {
    stop_.store(true, std::memory_order_seq_cst);
    stored_gate_.Post();
    thread_.join();
  }
  uint64_t Read() const { return read_.load(std::memory_order_seq_cst); }
  // The reader thread's CPU time so far.
  double CpuSeconds() {
    clockid_t id{};
    timespec t{};
    if (pthread_getcpuclockid(thread_.native_handle(), &id) != 0 || clock_gettime(id, &t) != 0) return 0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }

  // The feeder's side: after each stored packet, and when the ring is full.
  void Stored() {
    stored_.fetch_add(1, std::memory_order_seq_cst);
    stored_gate_.Post();
  }
  // Until the ring is at most half full: woken for every packet read, the
  // two sides would take turns a packet at a time.
  void WaitForRoom(uint64_t stored, uint64_t half) {
    room_gate_.Wait([&] { return Read() + half >= stored; });
  }
  void WaitForAllRead(uint64_t stored) {
    room_gate_.Wait([&] { return Read() >= stored; });
  }

 private:
  void Run() {
    std::vector<unsigned char> out(kPacket);
    uint64_t seen = 0;
    for (;;) {
      tagPacketElemNode e;
      e.pData = out.data();
      e.dwLen = out.size();
      if (ring_.Read(e) != 0) {
        ++seen;
        read_.fetch_add(1, std::memory_order_seq_cst);
        room_gate_.Post();
        continue;
      }
      // Every packet stored so far was read: sleep until the next.
      stored_gate_.Wait([&] {
        return stop_.load(std::memory_order_seq_cst) || stored_.load(std::memory_order_seq_cst) != seen;
      });
      if (stop_.load(std::memory_order_relaxed) && stored_.load(std::memory_order_seq_cst) == seen) return;
    }
  }

  // Each side's counts and flags on lines of their own: on shared lines
  // every packet moved them between the cores a few times.
  CDirectArrayBase& ring_;
  alignas(64) Gate stored_gate_;
  alignas(64) Gate room_gate_;
  alignas(64) std::atomic<uint64_t> stored_{0};
  alignas(64) std::atomic<uint64_t> read_{0};
  alignas(64) std::atomic<bool> stop_{false};
  std::thread thread_;
};

// stored: the packets stored before this one.
void Store(CDirectArrayBase& ring, Consumer& consumer, tagPacketElemNode& e, uint64_t stored) {
  while (ring.Add(e) != 0) consumer.WaitForRoom(stored, std::max<uint64_t>(1, ring.GetNodeCount() / 2));
  consumer.Stored();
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
  for (int i = 0; i < 200000; ++i, ++stored) Store(ring, consumer, e, stored);
  consumer.WaitForAllRead(stored);
  const uint64_t allocsBefore = g_allocs.load();
  const double readerBefore = consumer.CpuSeconds();
  timespec t0{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  for (auto _ : state) {
    Store(ring, consumer, e, stored);
    ++stored;
  }
  consumer.WaitForAllRead(stored);
  timespec t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  const double writer = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9;
  const double reader = consumer.CpuSeconds() - readerBefore;
  // One timed iteration of the whole run: it has one pace.
  state.SetIterationTime(std::max(writer, reader));
  const uint64_t allocs = g_allocs.load() - allocsBefore;
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_packet"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
  state.counters["allocs"] = static_cast<double>(allocs);
  state.counters["nodes"] = ring.GetNodeCount();
}
BENCHMARK(BM_CircleBufferAcrossThreads)->ArgName("growable")->Arg(1)->Arg(0)->UseManualTime();

}  // namespace
