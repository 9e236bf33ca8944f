// The shared-data store: 10,000 blocks of 64 KB stored and read back, against
// writing and reading the same bytes with plain write and pread in a
// private file of the same folder. Each pass ends with its file deleted.
// Both write 640 MB into the page cache: where the machine hands out page
// memory afresh (a virtual machine giving freed memory back to its host),
// the first pass of a process pays for it, so BM_StoreAndPlainAlternating
// runs the two passes in turns, order swapped each pair, and reports the
// median ratio. It times each pass by this thread's CPU time (most of it the
// kernel's copying into and out of the page cache): neither pass ever waits
// (no fsync; not one voluntary context switch in a pass, quiet or beside a
// CPU load), so a pass's real time beside a load is its CPU time plus the
// turns the scheduler gave the load, and the *_real_ms counters show those.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/median.h"
#include "bench/thread_cpu.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_cache.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "platform/base/paths.h"

namespace {

constexpr unsigned kBlocks = 10000;
constexpr size_t kBlockSize = 64 * 1024;

std::vector<unsigned char> Block() {
  std::vector<unsigned char> b(kBlockSize);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(i * 7);
  return b;
}

// Each pass returns "" or what went wrong.
const char* PlainPass(const std::vector<unsigned char>& block, std::vector<unsigned char>& in,
                      const std::string& folder) {
  std::string name = folder + "/benchXXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return "no file";
  const char* error = "";
  for (unsigned i = 0; i < kBlocks; ++i) {
    if (write(fd, block.data(), kBlockSize) != static_cast<ssize_t>(kBlockSize)) error = "write";
  }
  size_t total = 0;
  for (unsigned i = 0; i < kBlocks; ++i) {
    total += static_cast<size_t>(pread(fd, in.data(), kBlockSize, static_cast<off_t>(i) * kBlockSize));
  }
  benchmark::DoNotOptimize(total);
  close(fd);
  unlink(name.c_str());
  return error;
}

const char* StorePass(const std::vector<unsigned char>& block) {
  CPDShareDataMgr store;
  for (unsigned id = 1; id <= kBlocks; ++id) store.Write(id, block.data(), kBlockSize);
  CPDDataBlock out;
  size_t total = 0;
  for (unsigned id = 1; id <= kBlocks; ++id) {
    if (store.Read(id, out)) total += out.GetSize();
  }
  store.Clear();
  return total == size_t{kBlocks} * kBlockSize ? "" : "blocks lost";
}

void BM_PlainWriteAndPread(benchmark::State& state) {
  const std::vector<unsigned char> block = Block();
  std::vector<unsigned char> in(kBlockSize);
  const std::string folder = platform::paths::TemporaryItemsFolder();
  for (auto _ : state) {
    if (const char* error = PlainPass(block, in, folder); *error != 0) {
      state.SkipWithError(error);
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBlocks} * int64_t{kBlockSize});
}
BENCHMARK(BM_PlainWriteAndPread)->Unit(benchmark::kMillisecond);

void BM_StoreAndReadBack(benchmark::State& state) {
  const std::vector<unsigned char> block = Block();
  for (auto _ : state) {
    if (const char* error = StorePass(block); *error != 0) {
      state.SkipWithError(error);
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBlocks} * int64_t{kBlockSize});
}
BENCHMARK(BM_StoreAndReadBack)->Unit(benchmark::kMillisecond);

void BM_StoreAndPlainAlternating(benchmark::State& state) {
  const std::vector<unsigned char> block = Block();
  std::vector<unsigned char> in(kBlockSize);
  const std::string folder = platform::paths::TemporaryItemsFolder();
  using Clock = std::chrono::steady_clock;
  // The pass's CPU time; its real time added to reals.
  const auto timed = [](const auto& pass, std::vector<double>& reals, const char*& error) {
    const Clock::time_point start = Clock::now();
    const double cpu = qvxbench::ThreadCpuMs();
    if (const char* e = pass(); *e != 0) error = e;
    const double spent = qvxbench::ThreadCpuMs() - cpu;
    reals.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return spent;
  };
  const auto store = [&] { return StorePass(block); };
  const auto plain = [&] { return PlainPass(block, in, folder); };
  std::vector<double> stored, plained, ratios, stored_real, plained_real;
  for (auto _ : state) {
    const char* error = "";
    double s = 0, p = 0;
    if (ratios.size() % 2 == 0) {
      s = timed(store, stored_real, error);
      p = timed(plain, plained_real, error);
    } else {
      p = timed(plain, plained_real, error);
      s = timed(store, stored_real, error);
    }
    if (*error != 0) {
      state.SkipWithError(error);
      break;
    }
    stored.push_back(s);
    plained.push_back(p);
    ratios.push_back(p > 0 ? s / p : 0);
  }
  state.counters["ratio"] = qvxbench::Median(ratios);
  state.counters["store_ms"] = qvxbench::Median(stored);
  state.counters["plain_ms"] = qvxbench::Median(plained);
  state.counters["store_real_ms"] = qvxbench::Median(stored_real);
  state.counters["plain_real_ms"] = qvxbench::Median(plained_real);
}
BENCHMARK(BM_StoreAndPlainAlternating)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
