// Receiving a file. Goal, in one run: taking in 10 MB as 64000-byte blocks
// from the memory-block table into the receiver's temporary file costs no
// more than 2x writing the same bytes sequentially to a file in the same
// folder. Timed by the clock on the wall: both wait on the file system.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm_pool.h"
#include "platform/base/paths.h"

namespace {

constexpr unsigned long kFileSize = 10u * 1000u * 1000u;

struct Node : CPDNodeBase {
  Node() : CPDNodeBase(nullptr) {}
};

// The file's blocks as the engine hands them over: offset, then data.
const std::vector<std::vector<unsigned char>>& Blocks() {
  static const std::vector<std::vector<unsigned char>> blocks = [] {
    std::vector<std::vector<unsigned char>> out;
    for (unsigned long at = 0; at < kFileSize; at += kPDFileBlockSize) {
      const unsigned long n = std::min(kPDFileBlockSize, kFileSize - at);
      std::vector<unsigned char> b = {static_cast<unsigned char>(at >> 24),
                                      static_cast<unsigned char>(at >> 16),
                                      static_cast<unsigned char>(at >> 8),
                                      static_cast<unsigned char>(at)};
      for (unsigned long i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(at + i * 13));
      out.push_back(std::move(b));
    }
    return out;
  }();
  return blocks;
}

void BM_ReceiveFileBlocks(benchmark::State& state) {
  const auto& blocks = Blocks();
  PDFileInfo info(1, L"clip.mp4", nullptr, 0);
  info.m_dwSize = kFileSize;
  info.m_dwFirstID = 100;
  info.m_dwEndID = 100 + BlockNum(kFileSize);
  CPDUWriteArchive packed;
  info.Pack(packed);
  for (auto _ : state) {
    state.PauseTiming();
    auto node = std::make_unique<Node>();
    CPDCommPool* pool = node->GetDataTranser().GetCommPool(1);
    pool->ReceiveFile(1, packed.GetFirst(), packed.GetFirst() + packed.GetSize());
    CFileReceiving* rx = pool->FindReceiver(1);
    std::vector<ZU::CMemory*> mems;
    for (const auto& b : blocks) mems.push_back(new ZU::CMemory(b.data(), static_cast<uint32_t>(b.size())));
    CDataRequest request(nullptr);
    state.ResumeTiming();
    for (ZU::CMemory* m : mems) {
      rx->OnSharedData(request, 100, static_cast<unsigned long>(*m->GetHandle()));
    }
    state.PauseTiming();
    if (rx->GetWritten() != kFileSize) state.SkipWithError("file not complete");
    for (ZU::CMemory* m : mems) delete m;
    node.reset();  // closes and removes the temporary file
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_ReceiveFileBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteFileSequentially(benchmark::State& state) {
  const auto& blocks = Blocks();
  const std::string path = platform::paths::TemporaryItemsFolder() + "/bench-sequential";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (const auto& b : blocks) {
      if (::write(fd, b.data() + 4, b.size() - 4) < 0) state.SkipWithError("write failed");
    }
    ::close(fd);
    state.PauseTiming();
    ::unlink(path.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_WriteFileSequentially)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
