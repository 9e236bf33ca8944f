// One filter step at 1920 x 1080: clearing the mask and running a
// generator, against clearing alone; and the random transitions late in
// their run against half-way.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_mask_generators.h"

namespace {

constexpr uint16_t kW = 1920, kH = 1080;
// Bytes in a mask row, rounded up to whole 16-bit words: 1920 pixels take 120 words or 240 bytes,
// and 1921 would take 242.
constexpr uint32_t kR = ((kW + 15) / 16) * 2;

struct Case {
  const char* name;
  uint16_t type, subtype;
};

const Case kCases[] = {
    {"Barn1", 1, 1},       {"Barn4", 1, 4},      {"Blinds5", 2, 5},    {"Blinds6", 2, 6},
    {"Box7", 3, 7},        {"Box8", 3, 8},       {"CheckerBoard9", 4, 9}, {"CheckerBoard25", 4, 25},
    {"Circle7", 5, 7},     {"Circle8", 5, 8},    {"Diamond8", 6, 8},   {"Dissolve", 7, 0},
    {"Image", 9, 0},       {"Pixelate", 10, 0},  {"Plus7", 11, 7},     {"Plus8", 11, 8},
    {"RandomBar5", 12, 5}, {"RandomBar6", 12, 6}, {"Slide10", 13, 10}, {"Stretch9", 14, 9},
    {"Strips14", 15, 14},  {"Strips17", 15, 17}, {"Wedge", 16, 0},     {"Wheel18", 17, 18},
    {"Wheel19", 17, 19},   {"Wheel20", 17, 20},  {"Wheel21", 17, 21},  {"Wheel22", 17, 22},
    {"Wipe23", 18, 23},    {"Wipe26", 18, 26},
};

void BM_ClearMask(benchmark::State& state) {
  // Two rows more than the picture is high, 240 * 1082 = 259,680 bytes. Step uses the same size,
  // so this time can be subtracted from its results.
  std::vector<uint8_t> bits(size_t{kR} * (kH + 2));
  for (auto _ : state) {
    std::memset(bits.data(), 0, bits.size());
    benchmark::DoNotOptimize(bits.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearMask);

// Times clearing plus one generator call at progress p. The generator is looked up once and called
// unchecked, so c.type must be a type that has one.
void Step(benchmark::State& state, const Case& c, float p) {
  std::vector<uint8_t> bits(size_t{kR} * (kH + 2));
  // Lives outside the loop, so whatever order it holds is reused by later passes. args keeps only
  // its address.
  CPDRandomOrder order;
  tagPDMaskArgs args;
  args.subtype = c.subtype;
  args.exitEffect = 0;
  args.order = &order;
  const PDMaskGenerator gen = pdmask::ForFilterType(c.type);
  for (auto _ : state) {
    std::memset(bits.data(), 0, bits.size());
    gen(args, kW, kH, bits.data(), kR, p);
    benchmark::DoNotOptimize(bits.data());
    benchmark::ClobberMemory();
  }
}

// Registers the cases while static objects are initialised, before main runs them; the bool only
// gives the lambda something to initialise. Each case is captured by copy, because the list in the
// second loop is a temporary that is gone when the benchmarks run.
const bool kRegistered = [] {
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark((std::string("BM_MaskStep/") + c.name).c_str(),
                                 [c](benchmark::State& s) { Step(s, c, 0.5f); });
  }
  for (const Case& c : {Case{"Dissolve", 7, 0}, Case{"RandomBar5", 12, 5}, Case{"RandomBar6", 12, 6}}) {
    benchmark::RegisterBenchmark((std::string("BM_MaskStepLate/") + c.name).c_str(),
                                 [c](benchmark::State& s) { Step(s, c, 0.99f); });
  }
  return true;
}();

}  // namespace
