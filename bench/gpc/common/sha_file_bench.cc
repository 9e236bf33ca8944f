// A package's SHA-256 from its file against the same digest of the bytes
// already in memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gpc/common/verify/file_digest.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"

namespace {

// Builds one 64 MiB package, held both in memory and in a temporary file, and hashes it by each
// route. Both benchmarks fetch it through Shared() before their loops, so making it is never
// timed, and both report bytes per second over the same size.
constexpr size_t kSize = 64u << 20;

struct Package {
  Package() : bytes(kSize) {
    // Keeps bits 24 to 31 of the product, a repeatable scattered pattern: i = 1 gives 0x9E, i = 2
    // gives 0x3C.
    for (size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    std::string pattern = (std::filesystem::temp_directory_path() / "gpc_bench_XXXXXX").string();
    int fd = mkstemp(pattern.data());
    path = pattern;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before anything hashes it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), kSize);
    close(fd);
  }
  ~Package() { unlink(path.c_str()); }
  std::vector<uint8_t> bytes;
  std::string path;
};

Package& Shared() {
  static Package* p = new Package();
  return *p;
}

void BM_Sha256OfFile(benchmark::State& state) {
  Package& p = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(Sha256OfFile(p.path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_Sha256OfFile)->Unit(benchmark::kMillisecond);

void BM_EvpSha256InMemory(benchmark::State& state) {
  Package& p = Shared();
  uint8_t out[32];
  for (auto _ : state) {
    evpwrap::DigestBytes(evpwrap::Digest::kSha256, p.bytes.data(), kSize, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_EvpSha256InMemory)->Unit(benchmark::kMillisecond);

}  // namespace
