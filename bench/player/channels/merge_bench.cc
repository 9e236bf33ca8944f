// The channel manager's time-ordered list: 100,000 entries inserted in time
// order and shuffled, against appending to a vector and stable-sorting once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "platform/base/run_loop.h"
#include "player/channels/common/qvx_cc_mgr.h"

namespace {

// Times two ways of ordering the same entries, then the full intake of raw records. Times supplies
// the time stamps, in order or shuffled, and MakeEntries turns them into heap entries, which
// FreeEntries deletes once a round's container is done with them. The two ordering benchmarks make
// and free entries with the timer paused, while BM_RawIntake encodes its records once, before its
// loop.
constexpr int kCount = 100000;

std::vector<uint32_t> Times(bool shuffled) {
  std::vector<uint32_t> t(kCount);
  // Some equal times, as recordings have.
  for (int i = 0; i < kCount; ++i) t[static_cast<size_t>(i)] = static_cast<uint32_t>(i / 3 * 10);
  // The fixed seed gives each shuffled benchmark the same order, so their figures can be compared.
  if (shuffled) std::shuffle(t.begin(), t.end(), std::mt19937(42));
  return t;
}

// Entries are made outside the timed part in both cases, so the figures
// compare ordering alone.
std::vector<IQVXCCMgr::MergedData*> MakeEntries(const std::vector<uint32_t>& times) {
  std::vector<IQVXCCMgr::MergedData*> entries;
  entries.reserve(times.size());
  for (size_t i = 0; i < times.size(); ++i) {
    auto* e = new IQVXCCMgr::MergedData;
    // The kind follows the index, not the time: entries 0, 7, 14 and so on are events, wherever
    // the shuffle put their times.
    e->m_dwKind = i % 7 == 0 ? IQVXCCMgr::MergedData::kEvent : IQVXCCMgr::MergedData::kRaw;
    e->m_dwTimeStamp = times[i];
    entries.push_back(e);
  }
  return entries;
}

void FreeEntries(std::vector<IQVXCCMgr::MergedData*>& entries) {
  for (auto* e : entries) delete e;
  entries.clear();
}

void BM_MergedInsert(benchmark::State& state) {
  auto times = Times(state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    auto entries = MakeEntries(times);
    state.ResumeTiming();
    IQVXCCMgr::arrMergedData list;
    for (auto* e : entries) list.Add(e);
    // Kept inside the timed part, so that any ordering Add has left undone is counted too.
    list.EnsureOrdered();
    benchmark::DoNotOptimize(list.GetAt(kCount / 2));
    state.PauseTiming();
    // The list is emptied while its entries still exist, since it is destroyed only at the end of
    // the loop body, after FreeEntries.
    list.RemoveAll();
    FreeEntries(entries);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_VectorAppendStableSort(benchmark::State& state) {
  auto times = Times(state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    auto entries = MakeEntries(times);
    state.ResumeTiming();
    std::vector<IQVXCCMgr::MergedData*> v;
    for (auto* e : entries) v.push_back(e);
    std::stable_sort(v.begin(), v.end(), [](const auto* a, const auto* b) {
      if (a->m_dwTimeStamp != b->m_dwTimeStamp) return a->m_dwTimeStamp < b->m_dwTimeStamp;
      // At equal times an event goes before other kinds, and the stable sort leaves the rest as
      // appended. Unshuffled entries 6, 7 and 8 all have time 20 and 7 is an event, so they end as
      // 7, 6, 8.
      return a->m_dwKind == IQVXCCMgr::MergedData::kEvent && b->m_dwKind != IQVXCCMgr::MergedData::kEvent;
    });
    benchmark::DoNotOptimize(v[kCount / 2]);
    state.PauseTiming();
    FreeEntries(entries);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The whole intake of raw records through OnDataIndication, for scale.
class BenchMgr : public IQVXCCMgr {
 public:
  using IQVXCCMgr::IQVXCCMgr;
  // Drops the merged entries instead of working through them, so a call costs only the clearing.
  int ParseMessage() override {
    ClearMergedData();
    return 1;
  }
};

void BM_RawIntake(benchmark::State& state) {
  auto times = Times(state.range(0) != 0);
  std::vector<std::vector<uint8_t>> records;
  for (uint32_t t : times) {
    CPSESendRawPDU raw;
    const uint8_t payload[16] = {1, 2, 3};
    raw.Set(0, t, 0, payload);
    records.push_back(QVXPduToBytes(raw));
  }
  for (auto _ : state) {
    // Declared before the manager that holds its address, so it is destroyed after it.
    IQVXUICtrl ui;
    BenchMgr mgr(&ui);
    for (const auto& r : records) mgr.OnDataIndication(0, 0, 1004, static_cast<uint32_t>(r.size()), r.data());
    benchmark::DoNotOptimize(mgr.GetMergedData(kCount / 2));
    state.PauseTiming();
    mgr.ClearAll();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  platform::RunLoop::ResetForTesting();
}

}  // namespace

BENCHMARK(BM_MergedInsert)->Arg(0)->Arg(1)->ArgName("shuffled")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAppendStableSort)->Arg(0)->Arg(1)->ArgName("shuffled")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawIntake)->Arg(0)->Arg(1)->ArgName("shuffled")->Unit(benchmark::kMillisecond);
