// The shared-data store: 10,000 blocks of 64 KB stored and read back, against
// writing and reading the same bytes with plain write and pread in a
// private file of the same folder. Each pass ends with its file deleted.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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

void BM_PlainWriteAndPread(benchmark::State& state) {
  const std::vector<unsigned char> block = Block();
  std::vector<unsigned char> in(kBlockSize);
  const std::string folder = platform::paths::TemporaryItemsFolder();
  for (auto _ : state) {
    std::string name = folder + "/benchXXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
      state.SkipWithError("no file");
      break;
    }
    for (unsigned i = 0; i < kBlocks; ++i) {
      if (write(fd, block.data(), kBlockSize) != static_cast<ssize_t>(kBlockSize)) state.SkipWithError("write");
    }
    size_t total = 0;
    for (unsigned i = 0; i < kBlocks; ++i) {
      total += static_cast<size_t>(pread(fd, in.data(), kBlockSize, static_cast<off_t>(i) * kBlockSize));
    }
    benchmark::DoNotOptimize(total);
    close(fd);
    unlink(name.c_str());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBlocks} * int64_t{kBlockSize});
}
BENCHMARK(BM_PlainWriteAndPread)->Unit(benchmark::kMillisecond);

void BM_StoreAndReadBack(benchmark::State& state) {
  const std::vector<unsigned char> block = Block();
  for (auto _ : state) {
    CPDShareDataMgr store;
    for (unsigned id = 1; id <= kBlocks; ++id) store.Write(id, block.data(), kBlockSize);
    CPDDataBlock out;
    size_t total = 0;
    for (unsigned id = 1; id <= kBlocks; ++id) {
      if (store.Read(id, out)) total += out.GetSize();
    }
    if (total != size_t{kBlocks} * kBlockSize) state.SkipWithError("blocks lost");
    store.Clear();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBlocks} * int64_t{kBlockSize});
}
BENCHMARK(BM_StoreAndReadBack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
