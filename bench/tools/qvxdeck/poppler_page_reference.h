// The reference the deck's page benchmarks hold their drawing against:
// poppler drawing the same page, exported to PDF, into a new cairo image
// surface of width × height on every iteration.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <poppler.h>

#include <cstdint>
#include <vector>

inline void RunPopplerPageReference(benchmark::State& state, const std::vector<uint8_t>& pdf, int width,
                                    int height) {
  GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
  PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
  if (document == nullptr) {
    g_bytes_unref(bytes);
    return state.SkipWithError("no document");
  }
  PopplerPage* page = poppler_document_get_page(document, 0);
  double w = 0, h = 0;
  poppler_page_get_size(page, &w, &h);
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, width / w, height / h);
    poppler_page_render(page, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
  }
  state.SetItemsProcessed(state.iterations());
  g_object_unref(page);
  g_object_unref(document);
  g_bytes_unref(bytes);
}
