// The document's shared-data bookkeeping and large objects. Goals, in one
// run: applying page blocks costs no more per block at 1,000 pages than
// 1.5x at 100 (no rescan of the page file per block); a cold sharing-object
// lookup in table 1,000 costs no more than 2x one in table 1; a 40 MiB
// large-object copy no more than 1.2x a plain copy of the same file (both
// timed by the clock on the wall: the copies wait on the file system).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_temp_file.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

namespace {

unsigned long SharingID(unsigned short table, unsigned long index) {
  return 0x80000000u | (static_cast<unsigned long>(table) << 18) | index;
}

// Page records of about 1 KiB, each in a data block of its own.
std::vector<std::unique_ptr<CPDDataBlock>> PageBlocks(CPDDocument& doc, int pages) {
  std::vector<std::unique_ptr<CPDDataBlock>> blocks;
  for (int page = 0; page < pages; ++page) {
    CPDWbPageHeader header;
    header.SetPageNo(static_cast<unsigned short>(page));
    header.SetNextPageOffset(-1);
    CPDMemArchive ar;
    header.SerializeToArchive(ar, doc, PDSER_BY_DOCUMENT);
    const std::vector<unsigned char> body(1000, static_cast<unsigned char>(page));
    ar.Write(body.data(), body.size());
    auto block = std::make_unique<CPDDataBlock>();
    block->Alloc(static_cast<unsigned long>(ar.GetArchiveSize()));
    block->Write(0, ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()));
    blocks.push_back(std::move(block));
  }
  return blocks;
}

void BM_ApplyPageBlocks(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  CPDDocument maker;
  const auto blocks = PageBlocks(maker, pages);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CPDDocument>();
    for (int page = 0; page < pages; ++page) {
      doc->AddPageOffsetItem(static_cast<unsigned short>(page))->dwEntityID = static_cast<uint32_t>(page + 1);
    }
    state.ResumeTiming();
    for (int page = 0; page < pages; ++page) {
      if (!doc->UpdateSharedDataBlock(static_cast<unsigned long>(page + 1), blocks[page]->GetHandle())) {
        state.SkipWithError("block not applied");
        break;
      }
    }
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * pages);
}
BENCHMARK(BM_ApplyPageBlocks)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 1,000 stored tables of 8 objects each; the looked-up object is dropped
// from its entry before every lookup, so each one reads the file.
void BM_ColdSharingLookup(benchmark::State& state) {
  PDPageRegisterKinds();
  const auto table = static_cast<unsigned short>(state.range(0) - 1);
  CPDDocument doc;
  for (unsigned short id = 0; id < 1000; ++id) {
    auto* t = new CPDObjectTable(&doc);
    t->SetObjectSet(PDOBJSET_SHARING);
    t->SetObjectTableID(id);
    for (unsigned i = 1; i <= 8; ++i) {
      auto* g = new CPDShapeGroup;
      g->SetPDDocument(&doc);
      g->SetObjectID(SharingID(id, i));
      t->AddObject(g);
    }
    if (!doc.SetRefSharingObjectTable(t)) {
      state.SkipWithError("table not stored");
      return;
    }
  }
  const unsigned long id = SharingID(table, 5);
  tagPDObjectTableItem* item = doc.GetSharingObjectTableAt(table)->GetItemAt(4);
  for (auto _ : state) {
    delete item->pObject;
    item->pObject = nullptr;
    CPDIDObject* o = doc.GetSharingObjectByID(id);
    if (o == nullptr) {
      state.SkipWithError("object not read");
      break;
    }
    benchmark::DoNotOptimize(o);
  }
}
BENCHMARK(BM_ColdSharingLookup)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

constexpr unsigned long kCopyBytes = 40ul * 1024 * 1024;

struct CopyFiles {
  CopyFiles() {
    source = PDMakeTempFile("bench-src-", ".bin");
    target = PDMakeTempFile("bench-dst-", ".bin");
    const int fd = ::open(source.c_str(), O_WRONLY);
    std::vector<unsigned char> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<unsigned char>(i * 31);
    for (unsigned long done = 0; done < kCopyBytes; done += chunk.size()) {
      if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) break;
    }
    ::close(fd);
  }
  ~CopyFiles() {
    ::unlink(source.c_str());
    ::unlink(target.c_str());
  }
  std::string source, target;
};

CopyFiles& Files() {
  static CopyFiles files;
  return files;
}

void BM_PlainFileCopy(benchmark::State& state) {
  CopyFiles& f = Files();
  std::vector<unsigned char> buffer(1 << 20);
  for (auto _ : state) {
    const int in = ::open(f.source.c_str(), O_RDONLY);
    const int out = ::open(f.target.c_str(), O_WRONLY | O_TRUNC);
    ssize_t n = 0;
    while ((n = ::read(in, buffer.data(), buffer.size())) > 0) {
      if (::write(out, buffer.data(), static_cast<size_t>(n)) != n) break;
    }
    ::close(in);
    ::close(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kCopyBytes));
}
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeObjectCopy(benchmark::State& state) {
  CopyFiles& f = Files();
  CPDDocument doc;
  CPDLargeObject o(PDUTF16String(f.source, 1).c_str());
  o.SetPDDocument(&doc);
  const PDUTF16String target(f.target, 1);
  for (auto _ : state) {
    CPDFileArchive out;
    if (!out.OpenFile(target.c_str(), 5, 3) || !o.SerializeToArchive(out, PDSER_BY_DOCUMENT)) {
      state.SkipWithError("copy failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kCopyBytes));
}
BENCHMARK(BM_LargeObjectCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
