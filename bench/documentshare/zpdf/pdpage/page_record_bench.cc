// Reading a compressed page record of 500 small objects, a fourth of them
// with build settings of their own, against inflating the same data block
// with zlib alone. The goal: the page read stays within 3 times the inflate.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

constexpr int kObjects = 500;

struct Record {
  std::vector<unsigned char> bytes;
  unsigned long headerSize = 0;
  unsigned long packed = 0;
  unsigned long real = 0;
};

const Record& PageRecord() {
  static const Record r = [] {
    PDPageRegisterKinds();
    RegisterFormatObjects();
    CPDDocument doc;
    CPDWbPage page(&doc);
    for (int i = 0; i < kObjects; ++i) {
      auto* g = new CPDShapeGroup;
      g->SetPDDocument(&doc);
      g->GetPDShapeGroupStru().zOrder = static_cast<unsigned short>(i * 7 % 500);
      if (i % 4 == 0) {
        // Each build has its own order, so the settings are not shared.
        auto* build = new CPDAnimationSettings;
        build->SetPDDocument(&doc);
        tagPDAnimationSettings settings{};
        settings.buildOrder = static_cast<uint32_t>(i / 4 + 1);
        build->SetPDAnimationSettingsStru(settings);
        g->GetPDShapeGroupStru().animationSettingsID =
            static_cast<uint32_t>(page.AddObject(build, PDOBJSET_SHAREABLE, 0));
      }
      g->GetPDShapeGroupStru().position = tagPDPoint{i * 13, i * 5};
      g->GetPDShapeGroupStru().size = tagPDSize{900, 400};
      page.AddObject(g, i % 5 == 0 ? PDOBJSET_SHAPE : PDOBJSET_SHAPE_GROUP, 0);
    }
    CPDMemArchive out;
    page.SerializeToArchive(out, PDSER_CURRENT);
    Record rec;
    rec.bytes.assign(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize());
    rec.headerSize = page.GetPDPageHeader()->GetHeaderSize();
    rec.packed = page.GetPDPageHeader()->GetPageSize();
    rec.real = page.GetPDPageHeader()->GetRealPageSize();
    return rec;
  }();
  return r;
}

// Every group with a build finds its settings in the page read back.
bool BuildsFindTheirSettings(const Record& rec, CPDDocument& doc) {
  CPDMemArchive in(const_cast<unsigned char*>(rec.bytes.data()), rec.bytes.size(), 0);
  CPDWbPage page(&doc);
  if (!page.SerializeFromArchive(in, PDSER_CURRENT)) return false;
  int found = 0;
  for (CPDShapeGroup* g : page.GetShapeGroups()) {
    if (!g->HasAnimationSettings()) continue;
    if (g->GetPDAnimationSettings(&page) == nullptr) return false;
    ++found;
  }
  return found == kObjects / 4 - kObjects / 20;
}

void BM_ReadCompressedPageRecord(benchmark::State& state) {
  const Record& rec = PageRecord();
  CPDDocument doc;
  if (!BuildsFindTheirSettings(rec, doc)) {
    state.SkipWithError("a build's settings are not on the page");
    return;
  }
  for (auto _ : state) {
    CPDMemArchive in(const_cast<unsigned char*>(rec.bytes.data()), rec.bytes.size(), 0);
    auto page = std::make_unique<CPDWbPage>(&doc);
    if (!page->SerializeFromArchive(in, PDSER_CURRENT) || page->GetShapeGroups().size() != 400) {
      state.SkipWithError("page did not read");
      break;
    }
    benchmark::DoNotOptimize(page->GetObjectTableCount());
    // Tearing the page down is not part of reading it.
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
  state.counters["block_bytes"] = static_cast<double>(rec.real);
  state.counters["stored_bytes"] = static_cast<double>(rec.packed);
}
BENCHMARK(BM_ReadCompressedPageRecord);

// The same block through zlib's raw inflate (the frame's 6-byte head
// skipped), into a buffer allocated per run as the reader does.
void BM_InflateSameBlock(benchmark::State& state) {
  const Record& rec = PageRecord();
  const unsigned char* frame = rec.bytes.data() + rec.headerSize;
  for (auto _ : state) {
    std::vector<unsigned char> out(rec.real);
    z_stream zs{};
    inflateInit2(&zs, -MAX_WBITS);
    zs.next_in = const_cast<Bytef*>(frame + 6);
    zs.avail_in = static_cast<uInt>(rec.packed - 6);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
      state.SkipWithError("inflate failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_InflateSameBlock);

}  // namespace
