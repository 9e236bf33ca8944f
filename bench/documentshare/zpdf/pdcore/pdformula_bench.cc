// Evaluating a position formula a million times against reading its two
// numbers with strtod alone; the allocation counter shows that a formula
// without a function call takes no heap memory.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/documentshare/zpdf/pdcore/alloc_count.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_formula_parser.h"

namespace {

constexpr const char* kFormula = "#ppt_x+#ppt_w*0.5-$*(ppt_h/2)";

void BM_EvaluateFormula(benchmark::State& state) {
  CPDFormulaParser parser;
  parser.SetPPTInfo(40, 60, 1000, 500, 7, 8, 300, 200, 2, 3, 800, 400);
  parser.SetBaseUnit(10, 20);
  parser.SetVar(0.5f);
  const uint64_t before = g_allocs;
  for (auto _ : state) {
    unsigned char unit = 0;
    float value = parser.ParseXYFormula(kFormula, unit, nullptr, 1, 1);
    benchmark::DoNotOptimize(value);
  }
  state.counters["allocs_per_eval"] = benchmark::Counter(
      static_cast<double>(g_allocs - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EvaluateFormula)->Iterations(1000000);

void BM_StrtodNumbersOnly(benchmark::State& state) {
  const char* numbers[] = {"0.5", "2"};
  for (auto _ : state) {
    for (const char* n : numbers) {
      double value = std::strtod(n, nullptr);
      benchmark::DoNotOptimize(value);
    }
  }
}
BENCHMARK(BM_StrtodNumbersOnly)->Iterations(1000000);

}  // namespace
