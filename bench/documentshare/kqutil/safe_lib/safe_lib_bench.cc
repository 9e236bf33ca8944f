// Checked copies against the C library's unchecked ones. The goal is to
// stay within 10 % of the C library from 4 KiB up.
//
// Every benchmark runs on the same static buffers at the same addresses, since
// relative alignment, 4 KiB address aliasing and page placement move the
// figures more than the checks do. Both start 64-byte aligned, or (second
// argument 16) the destination 16 bytes off that. The move runs in place.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {

constexpr size_t kMax = size_t{1} << 20;
alignas(64) char g_src[kMax + 64];
alignas(64) char g_dst[kMax + 64];

void Shapes(benchmark::internal::Benchmark* b) {
  b->Args({16, 0})->Args({4096, 0})->Args({kMax, 0})->Args({4096, 16});
}

struct Buffers {
  explicit Buffers(const benchmark::State& state)
      : n(static_cast<size_t>(state.range(0))),
        src(g_src),
        dst(g_dst + static_cast<size_t>(state.range(1))) {
    for (size_t i = 0; i < n + 16 && i < sizeof g_src; ++i) src[i] = static_cast<char>('a' + i % 26);
    std::memset(dst, 0, n);
  }
  size_t n;
  char* src;
  char* dst;
};

void Count(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_memcpy_s(benchmark::State& state) {
  Buffers b(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(memcpy_s(b.dst, b.n, b.src, b.n));
    benchmark::ClobberMemory();
  }
  Count(state);
}
BENCHMARK(BM_memcpy_s)->Apply(Shapes);

void BM_libc_memcpy(benchmark::State& state) {
  Buffers b(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memcpy(b.dst, b.src, b.n));
    benchmark::ClobberMemory();
  }
  Count(state);
}
BENCHMARK(BM_libc_memcpy)->Apply(Shapes);

// An overlapping move 16 bytes up, the shape of an insertion.
void BM_memmove_s(benchmark::State& state) {
  Buffers b(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(memmove_s(b.dst + 16, b.n, b.dst, b.n));
    benchmark::ClobberMemory();
  }
  Count(state);
}
BENCHMARK(BM_memmove_s)->Apply(Shapes);

void BM_libc_memmove(benchmark::State& state) {
  Buffers b(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memmove(b.dst + 16, b.dst, b.n));
    benchmark::ClobberMemory();
  }
  Count(state);
}
BENCHMARK(BM_libc_memmove)->Apply(Shapes);

// A string of n - 1 characters into an n-byte destination.
void BM_strcpy_s(benchmark::State& state) {
  Buffers b(state);
  b.src[b.n - 1] = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(strcpy_s(b.dst, b.n, b.src));
    benchmark::ClobberMemory();
  }
  Count(state);
}
// The goal's pair is a few nanoseconds apart, less than a neighbour's burst
// moves one run: both sides are run five times and counted by their median.
BENCHMARK(BM_strcpy_s)->Apply(Shapes)->Repetitions(5);

void BM_libc_strcpy(benchmark::State& state) {
  Buffers b(state);
  b.src[b.n - 1] = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strcpy(b.dst, b.src));
    benchmark::ClobberMemory();
  }
  Count(state);
}
BENCHMARK(BM_libc_strcpy)->Apply(Shapes)->Repetitions(5);

}  // namespace
