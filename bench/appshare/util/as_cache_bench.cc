// A send-side search that misses: a full 256-slot bitmap cache of 64 x 64
// 32-bit blocks that differ only in their last byte. Caching rejects each
// slot by its byte sum; the reference compares every block's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_share_cache.h"

namespace {

constexpr int kSlots = 256;
constexpr uint32_t kBytes = 64 * 64 * 4;

TSBitmapCacheStruct* Block(uint32_t last) {
  auto* e = static_cast<TSBitmapCacheStruct*>(TShAllocMem(sizeof(TSBitmapCacheStruct) + kBytes));
  std::memset(e, 0, sizeof(TSBitmapCacheStruct));
  e->width = 64;
  e->height = 64;
  e->bitsPerPixel = 32;
  e->dataSize = kBytes;
  std::memset(e->Data(), 0x40, kBytes);
  e->Data()[kBytes - 1] = uint8_t(last);
  e->byteSum = 0x40 * (kBytes - 1) + uint8_t(last) + (last >> 8) * 0x10000;  // distinct per block
  return e;
}

void BM_CachingMissByteSums(benchmark::State& state) {
  tagTShASCEInfo set;
  TShInitASCEInfo(&set);
  AsCache& cache = set.caches[kTShBitmapCache1];
  uint32_t next = 0;
  for (int i = 0; i < kSlots; ++i) TShStoreRecordEntry(&set, kTShBitmapCache1, i, Block(next++));
  for (auto _ : state) {
    state.PauseTiming();
    TSBitmapCacheStruct* candidate = Block(next++);
    state.ResumeTiming();
    int32_t index;
    benchmark::DoNotOptimize(Caching(&cache, &candidate, &index));
  }
  TShFinalASCEInfo(&set);
}
BENCHMARK(BM_CachingMissByteSums);

void BM_MemcmpScan(benchmark::State& state) {
  std::vector<TSBitmapCacheStruct*> entries;
  for (int i = 0; i < kSlots; ++i) entries.push_back(Block(uint32_t(i)));
  uint32_t next = kSlots;
  for (auto _ : state) {
    state.PauseTiming();
    TSBitmapCacheStruct* candidate = Block(next++);
    state.ResumeTiming();
    int found = -1;
    for (int i = 1; i < kSlots && found < 0; ++i) {
      if (std::memcmp(entries[i]->Data(), candidate->Data(), kBytes) == 0) found = i;
    }
    benchmark::DoNotOptimize(found);
    state.PauseTiming();
    TShFreeMem(candidate);
    state.ResumeTiming();
  }
  for (auto* e : entries) TShFreeMem(e);
}
BENCHMARK(BM_MemcmpScan);

}  // namespace
