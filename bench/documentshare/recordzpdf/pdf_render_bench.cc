// PDF pages rendered for import at 200 percent (bitmap, white ground, page,
// image out), against poppler rendering the same pages itself into a cairo
// image surface of the same size over white. Pages per second in items.
// One run of either varies by several percent from one half second to the
// next here, more than the two differ: each time is the median of five.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <poppler.h>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/recordzpdf/pd_pdf_import.h"
#include "platform/gfx/pdf.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Rect;

constexpr int kPages = 4;
constexpr unsigned long kPercent = 200;

// Letter pages of a slide deck: a title, thirty lines of text, boxes and a
// curve each.
const std::vector<uint8_t>& Deck() {
  static const std::vector<uint8_t> deck = [] {
    platform::gfx::PdfWriter writer;
    for (int p = 0; p < kPages; ++p) {
      platform::gfx::Context* page = writer.BeginPage(612, 792);
      page->SetFillColor(Color{0.9, 0.93, 1, 1});
      page->FillRect(Rect(36, 36, 540, 720));
      platform::gfx::Font title;
      title.size = 28;
      title.bold = true;
      page->DrawText("Quarterly review, part " + std::to_string(p + 1), {54, 720}, title, Color::Black());
      platform::gfx::Font body;
      body.size = 11;
      for (int line = 0; line < 30; ++line) {
        page->DrawText("Line " + std::to_string(line) + ": results, plans and the questions raised in the meeting",
                       {54, 680.0 - line * 19}, body, Color{0.1, 0.1, 0.3, 1});
      }
      for (int b = 0; b < 6; ++b) {
        page->SetFillColor(Color{0.2 + b * 0.1, 0.5, 0.8 - b * 0.1, 1});
        page->FillRect(Rect(60 + b * 80, 60, 60, 40 + b * 10));
      }
      page->SetStrokeColor(Color{0.8, 0.1, 0.1, 1});
      page->SetLineWidth(2);
      page->BeginPath();
      page->MoveTo({60, 150});
      page->CurveTo({200, 300}, {400, 0}, {560, 150});
      page->StrokePath();
    }
    return writer.Finish().value_or(std::vector<uint8_t>{});
  }();
  return deck;
}

void BM_ImportRenderAt200(benchmark::State& state) {
  auto document = OpenPDFDocumentFromData(Deck());
  if (!document) return state.SkipWithError("no document");
  for (auto _ : state) {
    for (unsigned long p = 1; p <= kPages; ++p) {
      auto context = CreatePDFContextForPage(document.get(), p, kPercent);
      auto image = RenderIntoPDFContext(document.get(), p, kPercent, context.get());
      benchmark::DoNotOptimize(image);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_ImportRenderAt200)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_PopplerRenderAt200(benchmark::State& state) {
  const std::vector<uint8_t>& deck = Deck();
  GBytes* bytes = g_bytes_new(deck.data(), deck.size());
  PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
  if (document == nullptr) {
    g_bytes_unref(bytes);
    return state.SkipWithError("no document");
  }
  std::vector<PopplerPage*> pages;
  for (int p = 0; p < kPages; ++p) pages.push_back(poppler_document_get_page(document, p));
  for (auto _ : state) {
    for (PopplerPage* page : pages) {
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
      benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
      cairo_surface_destroy(surface);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPages);
  for (PopplerPage* page : pages) g_object_unref(page);
  g_object_unref(document);
  g_bytes_unref(bytes);
}
BENCHMARK(BM_PopplerRenderAt200)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
