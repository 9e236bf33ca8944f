// Interleaved media of 200-byte frames fed to the session in chunks of
// random length, against copying the same stream with memcpy in the same
// run: chunk by chunk from the same blocks, as the stream arrives, and (for
// information) in one piece from one string. The allocation counter tells
// whether packets allocate. The short stream stays in the caches; the long
// one (about 27 minutes of such frames at 50 a second) does not, as a
// session's received data over its life would not.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/mediasession/alloc_count.h"
#include "mediasession/app/SessionDll/CSession.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

namespace {

constexpr int kFrames = 256;
constexpr int kLongFrames = 80000;
constexpr std::size_t kPayload = 200;

std::string Stream(int aFrames) {
  std::string s;
  for (int i = 0; i < aFrames; ++i) {
    s += '$';
    s += '\0';
    s += static_cast<char>(kPayload >> 8);
    s += static_cast<char>(kPayload & 0xFF);
    std::string p(kPayload, static_cast<char>(i & 0x7F));
    p[0] = static_cast<char>(0x80);
    s += p;
  }
  return s;
}

// The stream cut into blocks of 1 to 600 bytes.
std::vector<CCmMessageBlock*> Chunks(const std::string& aStream) {
  std::mt19937 random(5);
  std::vector<CCmMessageBlock*> out;
  for (std::size_t at = 0; at < aStream.size();) {
    const std::size_t n = std::min<std::size_t>(aStream.size() - at, 1 + random() % 600);
    out.push_back(new CCmMessageBlock(aStream.data() + at, static_cast<std::uint32_t>(n)));
    at += n;
  }
  return out;
}

void Receive(benchmark::State& state, int aFrames) {
  set_external_trace_mask(-1);
  CSession session(nullptr);
  unsigned char ticket[] = "TKT";
  session.Initialize(ticket, 3, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0);
  const std::string stream = Stream(aFrames);
  std::vector<CCmMessageBlock*> chunks = Chunks(stream);
  std::vector<std::uint8_t*> starts;
  for (CCmMessageBlock* b : chunks) starts.push_back(b->m_pReadPtr);
  long allocs = 0;
  for (auto _ : state) {
    const long before = BenchAllocCount();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      chunks[i]->m_pReadPtr = starts[i];
      session.OnRecvDataEx(*chunks[i]);
    }
    allocs += BenchAllocCount() - before;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  state.counters["allocs_per_packet"] =
      static_cast<double>(allocs) / static_cast<double>(state.iterations() * aFrames);
  for (CCmMessageBlock* b : chunks) delete b;
}

void Copy(benchmark::State& state, int aFrames) {
  const std::string stream = Stream(aFrames);
  std::vector<char> out(stream.size());
  for (auto _ : state) {
    std::memcpy(out.data(), stream.data(), stream.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

// The same chunks, from the same blocks, copied one after the other into
// one buffer: what copying the stream costs as the receiver is handed it.
void CopyChunks(benchmark::State& state, int aFrames) {
  const std::string stream = Stream(aFrames);
  std::vector<CCmMessageBlock*> chunks = Chunks(stream);
  std::vector<char> out(stream.size());
  for (auto _ : state) {
    char* to = out.data();
    for (CCmMessageBlock* b : chunks) {
      const std::uint32_t n = b->GetTopLevelLength();
      std::memcpy(to, b->GetTopLevelReadPtr(), n);
      to += n;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  for (CCmMessageBlock* b : chunks) delete b;
}

void BM_InterleavedReceive(benchmark::State& state) { Receive(state, kFrames); }
BENCHMARK(BM_InterleavedReceive);
void BM_MemcpyOfTheStream(benchmark::State& state) { Copy(state, kFrames); }
BENCHMARK(BM_MemcpyOfTheStream);
void BM_MemcpyOfTheStreamInChunks(benchmark::State& state) { CopyChunks(state, kFrames); }
BENCHMARK(BM_MemcpyOfTheStreamInChunks);
void BM_InterleavedReceiveLong(benchmark::State& state) { Receive(state, kLongFrames); }
BENCHMARK(BM_InterleavedReceiveLong);
void BM_MemcpyOfTheLongStream(benchmark::State& state) { Copy(state, kLongFrames); }
BENCHMARK(BM_MemcpyOfTheLongStream);
void BM_MemcpyOfTheLongStreamInChunks(benchmark::State& state) { CopyChunks(state, kLongFrames); }
BENCHMARK(BM_MemcpyOfTheLongStreamInChunks);

}  // namespace
