// Decoding 1,200-byte application-data PDUs against a bare copy of their
// payload. The "allocs" counter is allocations per decode: the payload
// string only.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/mediasession/alloc_count.h"
#include "mediasession/common/h/MmSessionPDU.h"

namespace {

constexpr std::uint16_t kPayload = 1200;

// The payload is static and the block is written in place: a freed setup
// buffer beside the decoder's payload would have the allocator merge and
// split chunks on every decode, which no receiver sees.
std::uint8_t g_payload[kPayload];

template <class P>
void Decode(benchmark::State& state, P proto) {
  for (size_t i = 0; i < kPayload; ++i) g_payload[i] = static_cast<std::uint8_t>(i * 7);
  proto.m_pData = g_payload;
  proto.m_wDataLen = kPayload;
  CCmMessageBlock mb(proto.GetLength());
  if (proto.Encode(mb) != CM_RESULT_OK) state.SkipWithError("encode failed");
  // The body after the type byte, as the dispatcher hands it on.
  std::uint8_t* const start = mb.m_pReadPtr + 1;
  const long before = BenchAllocCount();
  for (auto _ : state) {
    mb.m_pReadPtr = start;
    P pdu;
    if (pdu.Decode(mb) != CM_RESULT_OK) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pdu.m_recved_data.data());
  }
  state.counters["allocs"] = static_cast<double>(BenchAllocCount() - before) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPayload);
}

void BM_DecodeSvcEngine(benchmark::State& state) {
  CMmAppDataSvcEngine p;
  p.m_byDataType = 1;
  Decode(state, p);
}
// Tens of nanoseconds a decode: each side of the goals is run five times and
// counted by its median, so one run a neighbour's burst slowed does not decide.
BENCHMARK(BM_DecodeSvcEngine)->Repetitions(5);

void BM_DecodeMediaStreaming(benchmark::State& state) { Decode(state, AppMediaStreamingData()); }
BENCHMARK(BM_DecodeMediaStreaming)->Repetitions(5);

void BM_MemcpyPayload(benchmark::State& state) {
  std::vector<std::uint8_t> src(kPayload, 0x5a), dst(kPayload);
  for (auto _ : state) {
    benchmark::DoNotOptimize(src.data());
    std::memcpy(dst.data(), src.data(), kPayload);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPayload);
}
BENCHMARK(BM_MemcpyPayload)->Repetitions(5);

// The floor of any decode that owns its payload: one allocation and copy.
void BM_CopyPayloadToString(benchmark::State& state) {
  std::vector<std::uint8_t> src(kPayload, 0x5a);
  for (auto _ : state) {
    benchmark::DoNotOptimize(src.data());
    CCmString copy(reinterpret_cast<const char*>(src.data()), kPayload);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPayload);
}
BENCHMARK(BM_CopyPayloadToString);

}  // namespace
