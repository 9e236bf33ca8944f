// Stored document files. Goals, in one run: loading a 200-page file costs
// no more than 2x a plain copy of the same file; putting page 200 in view
// costs no more than 1.5x page 2 (a page is found by its offset, not by a
// walk of the page chain). Timed by the clock on the wall: both wait on
// the file system.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_temp_file.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

constexpr int kPages = 200;

// Removed when the run ends.
struct BenchFile {
  std::string path;
  ~BenchFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// A 200-page document of a few shape groups per page, saved once.
const std::string& StoredFile() {
  static const BenchFile file{[] {
    PDPageRegisterKinds();
    const std::string p = PDMakeTempFile("bench", ".hmf");
    CPDDocument doc;
    for (int n = 0; n < kPages; ++n) {
      CPDWbPage* page = doc.NewPage();
      for (unsigned short z = 0; z < 20; ++z) {
        auto* g = new CPDShapeGroup;
        g->SetPDDocument(&doc);
        g->GetPDShapeGroupStru().zOrder = z;
        g->GetPDShapeGroupStru().position = tagPDPoint{n, z};
        g->GetPDShapeGroupStru().size = tagPDSize{100, 100};
        page->AddObject(g, PDOBJSET_SHAPE_GROUP, 0);
      }
      doc.SaveImportingPage();
    }
    doc.Save(PDUTF16String(p, 1).c_str(), 0, nullptr);
    return p;
  }()};
  return file.path;
}

void BM_LoadStoredFile(benchmark::State& state) {
  const PDUTF16String path(StoredFile(), 1);
  CPDDocument doc;
  for (auto _ : state) {
    if (!doc.Load(path.c_str())) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LoadStoredFile)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PlainCopyOfTheFile(benchmark::State& state) {
  const std::string& from = StoredFile();
  const std::string to = PDMakeTempFile("benchcopy", ".hmf");
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ssize_t n = 0;
    while ((n = ::read(in, buffer.data(), buffer.size())) > 0) {
      if (::write(out, buffer.data(), static_cast<size_t>(n)) != n) state.SkipWithError("write failed");
    }
    ::close(in);
    ::close(out);
  }
  ::unlink(to.c_str());
}
BENCHMARK(BM_PlainCopyOfTheFile)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Page 2 or page 200 into view, from page 1.
void BM_SwitchToPage(benchmark::State& state) {
  const PDUTF16String path(StoredFile(), 1);
  CPDDocument doc;
  if (!doc.Load(path.c_str())) state.SkipWithError("load failed");
  const long target = static_cast<long>(state.range(0)) - 1;
  for (auto _ : state) {
    state.PauseTiming();
    doc.LoadPage(0, 0);
    state.ResumeTiming();
    if (doc.LoadPage(target, 0) == nullptr || doc.GetCurrentPageNo() != target) {
      state.SkipWithError("page not loaded");
    }
  }
}
BENCHMARK(BM_SwitchToPage)->Arg(2)->Arg(kPages)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
