/*
 * Opens PDF bytes with Poppler and writes new documents through a cairo PDF surface that streams
 * into a byte vector. Reading goes from the header check to a Poppler document whose pages are
 * loaded and kept on demand. Writing uses one surface and one cairo_t for all pages: BeginPage
 * ends the page before and resets the drawing state, and Finish ends the last page, closes the
 * surface and only then gives out the bytes.
 */
#include "platform/gfx/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <poppler.h>

#include <cmath>
#include <string>
#include <utility>

#include "platform/base/file_kind.h"
#include "platform/gfx/cairo_context.h"

namespace platform::gfx {

struct PdfDocument::Impl {
  GBytes* bytes = nullptr;
  PopplerDocument* doc = nullptr;
  std::vector<PopplerPage*> pages;  // loaded on first use
  ~Impl() {
    for (PopplerPage* p : pages)
      if (p) g_object_unref(p);
    if (doc) g_object_unref(doc);
    if (bytes) g_bytes_unref(bytes);
  }
  // Gives a borrowed pointer that the Impl keeps and releases. A bad index gives null, and a page
  // that failed to load is tried again on the next call.
  PopplerPage* Page(int i) {
    if (i < 0 || size_t(i) >= pages.size()) return nullptr;
    if (!pages[size_t(i)]) pages[size_t(i)] = poppler_document_get_page(doc, i);
    return pages[size_t(i)];
  }
};

PdfDocument::PdfDocument() : impl_(std::make_unique<Impl>()) {}
PdfDocument::~PdfDocument() = default;

bool PdfDocument::Sniff(std::span<const uint8_t> data) {
  if (data.size() < 8 || data.size() > kMaxBytes) return false;
  return filekind::HasPdfHeader(data);
}

std::unique_ptr<PdfDocument> PdfDocument::FromData(std::span<const uint8_t> data) {
  if (!Sniff(data)) return nullptr;
  std::unique_ptr<PdfDocument> d(new PdfDocument());
  // g_bytes_new copies the data, so the caller's buffer may go away while pages are still being
  // loaded.
  d->impl_->bytes = g_bytes_new(data.data(), data.size());
  GError* error = nullptr;
  d->impl_->doc = poppler_document_new_from_bytes(d->impl_->bytes, nullptr, &error);
  // The error's details are dropped; a null doc is what marks the failure.
  if (error) g_error_free(error);
  if (!d->impl_->doc) return nullptr;
  const int n = poppler_document_get_n_pages(d->impl_->doc);
  if (n < 0) return nullptr;
  d->page_count_ = n;
  d->impl_->pages.assign(size_t(n), nullptr);
  return d;
}

Size PdfDocument::PageSize(int page) const {
  PopplerPage* p = impl_->Page(page);
  if (!p) return {};
  double w = 0, h = 0;
  poppler_page_get_size(p, &w, &h);
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return {};
  return {w, h};
}

void PdfDocument::RenderPage(int page, cairo_t* cr) const {
  if (PopplerPage* p = impl_->Page(page)) poppler_page_render(p, cr);
}

namespace {

// Cairo calls this as it produces output. The closure is the vector inside the heap-held Impl, so
// its address holds for the surface's life.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

struct PdfWriter::Impl {
  std::vector<uint8_t> out;
  std::string creation_date;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::unique_ptr<CairoContext> page;
  bool any_page = false;
  bool finished = false;
  void EndPage() {
    if (!page) return;
    // The page context goes before the page is emitted, since it draws through the same cr.
    page.reset();
    cairo_show_page(cr);
  }
  ~Impl() {
    page.reset();
    if (cr) cairo_destroy(cr);
    // Destroying an unfinished surface can still write through Append; out is alive then, because
    // members are destroyed after this body.
    if (surface) cairo_surface_destroy(surface);
  }
};

PdfWriter::PdfWriter() : impl_(std::make_unique<Impl>()) {}
PdfWriter::~PdfWriter() = default;

void PdfWriter::SetCreationDate(std::string iso8601) { impl_->creation_date = std::move(iso8601); }

Context* PdfWriter::BeginPage(double width, double height) {
  // Written as negated ranges so that NaN is refused too. A refusal returns before EndPage, so the
  // page in progress stays open.
  if (impl_->finished || !(width >= 1 && width <= 14400) || !(height >= 1 && height <= 14400))
    return nullptr;
  if (!impl_->surface) {
    impl_->surface = cairo_pdf_surface_create_for_stream(Append, &impl_->out, width, height);
    if (!impl_->creation_date.empty())
      cairo_pdf_surface_set_metadata(impl_->surface, CAIRO_PDF_METADATA_CREATE_DATE, impl_->creation_date.c_str());
    impl_->cr = cairo_create(impl_->surface);
  }
  impl_->EndPage();
  // The size must change after the old page is shown and before anything is drawn on the new one.
  cairo_pdf_surface_set_size(impl_->surface, width, height);
  cairo_identity_matrix(impl_->cr);
  cairo_reset_clip(impl_->cr);
  // Maps (x, y) to (x, height - y): on a page 792 high, y = 700 lands 92 below the top.
  cairo_translate(impl_->cr, 0, height);
  cairo_scale(impl_->cr, 1, -1);
  impl_->page = std::make_unique<CairoContext>(impl_->cr);
  impl_->any_page = true;
  return impl_->page.get();
}

std::optional<std::vector<uint8_t>> PdfWriter::Finish() {
  if (impl_->finished || !impl_->any_page) return std::nullopt;
  impl_->finished = true;
  impl_->EndPage();
  cairo_destroy(impl_->cr);
  impl_->cr = nullptr;
  // Finishing writes the rest of the document through Append, so the status is read and out is
  // moved only after it.
  cairo_surface_finish(impl_->surface);
  const bool ok = cairo_surface_status(impl_->surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(impl_->surface);
  impl_->surface = nullptr;
  if (!ok) return std::nullopt;
  return std::move(impl_->out);
}

}  // namespace platform::gfx
