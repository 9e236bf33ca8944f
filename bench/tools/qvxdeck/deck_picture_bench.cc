// The sample presentation's picture page (its title, a JPEG photograph and
// a PNG chart) drawn by the document engine into a bitmap at the page's own
// size, as the page view draws it, against poppler drawing the same page, exported to PDF through
// cairo, into a cairo image surface of the same size over white.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <poppler.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/file_io.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/pdf.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/deck_inputs.h"
#include "tools/qvxdeck/deck_render.h"
#include "tools/qvxdeck/deck_script.h"
#include "bench/tools/qvxdeck/poppler_page_reference.h"

namespace {

constexpr int kWidth = qvxdeck::kPageWidth / 15, kHeight = qvxdeck::kPageHeight / 15;

struct Page {
  CPDDocument doc;
  CPDWbPage* page = nullptr;
};

// The sample's picture page alone, built from the sample's inputs written
// into a private folder of this run.
Page& ThePage() {
  static Page* p = [] {
    qvxdeck::RegisterEngine();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::ReadFile(QVX_SAMPLE_SCRIPT, uint64_t(1) << 20, bytes)) std::abort();
    auto script = qvxdeck::ParseScript(std::string(bytes.begin(), bytes.end()), &error);
    if (!script) std::abort();
    qvxdeck::Script one;
    for (const qvxdeck::Page& page : script->pages) {
      if (page.kind == qvxdeck::Page::kPictures) one.pages.push_back(page);
    }
    if (one.pages.size() != 1) std::abort();
    std::string folder = (std::filesystem::temp_directory_path() / "deck-picture-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    auto* made = new Page;
    const bool ok = qvxdeck::WriteInputs(folder, &error) && qvxdeck::BuildDocument(one, folder, made->doc, &error);
    std::filesystem::remove_all(folder);
    if (!ok) {
      std::fprintf(stderr, "deck_picture_bench: %s\n", error.c_str());
      std::abort();
    }
    made->page = made->doc.LoadPage(0, 0);
    if (made->page == nullptr) std::abort();
    made->doc.SetCurrentPage(made->page);
    return made;
  }();
  return *p;
}

// The page through cairo's PDF surface, in points, y turned down.
const std::vector<uint8_t>& ThePdf() {
  static const std::vector<uint8_t> pdf = [] {
    platform::gfx::PdfWriter writer;
    platform::gfx::Context* page = writer.BeginPage(kWidth * 0.75, kHeight * 0.75);
    if (page == nullptr) std::abort();
    page->Translate(0, kHeight * 0.75);
    page->Scale(0.75, -0.75);
    qvxdeck::DrawPage(ThePage().doc, ThePage().page, *page);
    return writer.Finish().value_or(std::vector<uint8_t>{});
  }();
  return pdf;
}

// As the page view draws it: into the view's bitmap, kept between draws,
// over white, then the picture taken to show.
void BM_EnginePicturePage(benchmark::State& state) {
  Page& p = ThePage();
  platform::gfx::BitmapContext bitmap(kWidth, kHeight, platform::gfx::BitmapContext::Origin::kTopLeft);
  for (auto _ : state) {
    bitmap.Save();
    bitmap.SetFillColor(platform::gfx::Color::White());
    bitmap.FillRect(platform::gfx::Rect(0, 0, kWidth, kHeight));
    bitmap.Restore();
    if (!qvxdeck::DrawPage(p.doc, p.page, bitmap)) return state.SkipWithError("the page did not draw");
    const platform::gfx::RetainedImage picture = bitmap.Snapshot();
    benchmark::DoNotOptimize(picture.impl());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnginePicturePage)->Unit(benchmark::kMillisecond);

void BM_PopplerPicturePage(benchmark::State& state) { RunPopplerPageReference(state, ThePdf(), kWidth, kHeight); }
BENCHMARK(BM_PopplerPicturePage)->Unit(benchmark::kMillisecond);

}  // namespace
