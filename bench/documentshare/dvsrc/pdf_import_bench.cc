// A 50-page PDF imported by the viewer as picture pages (each page
// rendered at 200 percent, turned into the page's stored bitmap and the
// page written to the document's page file), against poppler rendering the
// same pages alone into bitmaps of the same size over white, in the same
// run. Pages per second in items. Storing a page costs more than drawing
// it: the reference for the import is poppler's drawing with what storing
// the pixels takes at the least, each bitmap deflated at zlib's fastest
// level and written to a file (BM_PopplerRenderDeflateAndWritePages).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <poppler.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/image/img_codec.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "platform/gfx/pdf.h"

namespace {

namespace gfx = platform::gfx;
constexpr int kPages = 50;

// Half-letter pages of a slide deck: a title, text lines, boxes.
const std::vector<uint8_t>& Deck() {
  static const std::vector<uint8_t> deck = [] {
    gfx::PdfWriter writer;
    for (int p = 0; p < kPages; ++p) {
      gfx::Context* page = writer.BeginPage(396, 306);
      page->SetFillColor(gfx::Color{0.9, 0.93, 1, 1});
      page->FillRect(gfx::Rect(18, 18, 360, 270));
      gfx::Font title;
      title.size = 20;
      title.bold = true;
      page->DrawText("Review, slide " + std::to_string(p + 1), {36, 260}, title, gfx::Color::Black());
      gfx::Font body;
      body.size = 10;
      for (int line = 0; line < 10; ++line) {
        page->DrawText("Point " + std::to_string(line) + ": results and plans", {36, 230.0 - line * 16}, body,
                       gfx::Color{0.1, 0.1, 0.3, 1});
      }
      for (int b = 0; b < 4; ++b) {
        page->SetFillColor(gfx::Color{0.2 + b * 0.15, 0.5, 0.8 - b * 0.15, 1});
        page->FillRect(gfx::Rect(220 + b * 36, 40, 28, 30 + b * 12));
      }
    }
    return writer.Finish().value_or(std::vector<uint8_t>{});
  }();
  return deck;
}

// A private folder for the PDF file and the documents' temporary files.
const std::string& Folder() {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / "dvimport-bench.XXXXXX").string();
    if (mkdtemp(d.data()) == nullptr) std::abort();
    ::setenv("XDG_RUNTIME_DIR", d.c_str(), 1);
    return d;
  }();
  // Registered once the name exists, so it runs before the name goes.
  static const bool cleaned = [] { return std::atexit([] { std::filesystem::remove_all(Folder()); }) == 0; }();
  (void)cleaned;
  return dir;
}

void BM_ImportPdfAsPages(benchmark::State& state) {
  if (InitImageEngine(0) != 0) return state.SkipWithError("no image engine");
  const std::string path = Folder() + "/deck.pdf";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return state.SkipWithError("no file");
  std::fwrite(Deck().data(), 1, Deck().size(), f);
  std::fclose(f);
  const std::wstring wide(path.begin(), path.end());
  CDvApp app;
  for (auto _ : state) {
    CPDDocument doc(&app);
    doc.BeginImportFile();
    if (app.ImportPDFFile(wide.c_str(), &doc) != 1 || doc.GetPageCount() != kPages) {
      return state.SkipWithError("import failed");
    }
    doc.EndImportFile();
  }
  state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_ImportPdfAsPages)->Unit(benchmark::kMillisecond)->Iterations(5);

// Poppler draws every page of the deck at 200 percent into a bitmap over
// white, each iteration, and hands each to use; begin and end come around
// an iteration's pages.
void PopplerPages(benchmark::State& state, const std::function<void(cairo_surface_t*)>& use,
                  const std::function<bool()>& begin = [] { return true; }, const std::function<void()>& end = [] {}) {
  const std::vector<uint8_t>& deck = Deck();
  GBytes* bytes = g_bytes_new(deck.data(), deck.size());
  PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
  if (document == nullptr) {
    g_bytes_unref(bytes);
    return state.SkipWithError("no document");
  }
  for (auto _ : state) {
    if (!begin()) {
      state.SkipWithError("no file");
      break;
    }
    for (int p = 0; p < kPages; ++p) {
      PopplerPage* page = poppler_document_get_page(document, p);
      double w = 0, h = 0;
      poppler_page_get_size(page, &w, &h);
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w * 2), int(h * 2));
      cairo_t* cr = cairo_create(surface);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_scale(cr, 2, 2);
      poppler_page_render(page, cr);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      use(surface);
      cairo_surface_destroy(surface);
      g_object_unref(page);
    }
    end();
  }
  state.SetItemsProcessed(state.iterations() * kPages);
  g_object_unref(document);
  g_bytes_unref(bytes);
}

void BM_PopplerRenderPages(benchmark::State& state) {
  PopplerPages(state, [](cairo_surface_t* surface) { benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)); });
}
BENCHMARK(BM_PopplerRenderPages)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PopplerRenderDeflateAndWritePages(benchmark::State& state) {
  const std::string path = Folder() + "/pages.bin";
  std::vector<uint8_t> packed;
  FILE* out = nullptr;
  PopplerPages(
      state,
      [&](cairo_surface_t* surface) {
        const uLong size =
            uLong(cairo_image_surface_get_stride(surface)) * uLong(cairo_image_surface_get_height(surface));
        uLongf length = compressBound(size);
        packed.resize(length);
        compress2(packed.data(), &length, cairo_image_surface_get_data(surface), size, Z_BEST_SPEED);
        std::fwrite(packed.data(), 1, length, out);
      },
      [&] { return (out = std::fopen(path.c_str(), "wb")) != nullptr; }, [&] { std::fclose(out); });
}
BENCHMARK(BM_PopplerRenderDeflateAndWritePages)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
