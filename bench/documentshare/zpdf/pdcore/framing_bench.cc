// Reading a table of 10,000 small fixed-size records from memory: records
// per second and heap allocations per record.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "bench/documentshare/zpdf/pdcore/alloc_count.h"

namespace {

// A small record with fixed fields, as drawing records are.
class SmallRecord : public CPDIDObject {
 public:
  using CPDIDObject::CPDIDObject;
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  uint32_t x = 0, y = 0;
  uint16_t w = 0;
  unsigned char kind = 0;

  bool Do_Write(CPDArchive& ar, CPDDoc&) override {
    // Do_Read makes no matching call and begins directly with x.
    SeekObjectHeader(ar, 1);
    ar << x << y << w << kind;
    return true;
  }
  bool Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) override {
    // The fields must come in the order Do_Write puts them. Swapping x and y here would raise no
    // error, only exchange their values.
    ar >> x >> y >> w >> kind;
    return true;
  }
};

constexpr int kRecords = 10000;

void BM_ReadSmallRecordTable(benchmark::State& state) {
  CPDDocument doc;
  CPDMemArchive table;
  for (int i = 0; i < kRecords; ++i) {
    SmallRecord r(&doc);
    r.SetObjectType(1);
    r.SetObjectID(static_cast<unsigned long>(i));
    r.x = static_cast<uint32_t>(i);
    r.y = static_cast<uint32_t>(i * 3);
    r.SerializeToArchive(table, PDSER_CURRENT);
  }
  // One record serves every read, so constructing it adds nothing to the allocation count.
  SmallRecord r(&doc);
  uint64_t allocs = 0, sum = 0;
  for (auto _ : state) {
    CPDMemArchive ar(table.GetBuffer(), static_cast<unsigned long>(table.GetArchiveSize()), 0);
    // Sampled after the archive is made, so allocations made by its constructor are timed but not
    // counted. The counter covers the whole process, hence the difference of two samples.
    const uint64_t before = g_allocs;
    for (int i = 0; i < kRecords; ++i) {
      if (!r.SerializeFromArchive(ar, PDSER_CURRENT, nullptr)) state.SkipWithError("read failed");
      // Using x keeps the reads from being optimised away; one full pass adds 0 + 1 + ... + 9999 =
      // 49,995,000.
      sum += r.x;
    }
    allocs += g_allocs - before;
  }
  benchmark::DoNotOptimize(sum);
  const double records = static_cast<double>(state.iterations()) * kRecords;
  state.SetItemsProcessed(static_cast<int64_t>(records));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * table.GetArchiveSize());
  // An average over all iterations: 60,000 allocations in 3 iterations, which is 30,000 records,
  // would give 2.
  state.counters["allocs_per_record"] = static_cast<double>(allocs) / records;
  state.counters["records_per_s"] = benchmark::Counter(records, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadSmallRecordTable);

}  // namespace
