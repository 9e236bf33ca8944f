// PDF in and out. PdfDocument reads a document from memory (sniffed and
// size-checked first) and draws its pages into any Context
// (Context::DrawPdfPage). PdfWriter writes pages in memory: each page is a
// Context with its origin at the bottom left and y up, in points.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/context.h"
#include "platform/gfx/size.h"

typedef struct _cairo cairo_t;

namespace platform::gfx {

class CairoContext;

class PdfDocument {
 public:
  // Documents larger than this are refused unread.
  static constexpr size_t kMaxBytes = size_t(256) << 20;
  // True when data starts like a PDF ("%PDF-" within its first 1024 bytes).
  static bool Sniff(std::span<const uint8_t> data);
  // Null for what is not a PDF or does not open (encrypted ones included).
  static std::unique_ptr<PdfDocument> FromData(std::span<const uint8_t> data);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  int page_count() const { return page_count_; }
  // In points; zero for a page that does not exist.
  Size PageSize(int page) const;

 private:
  friend class CairoContext;
  struct Impl;
  PdfDocument();
  void RenderPage(int page, cairo_t* cr) const;
  std::unique_ptr<Impl> impl_;
  int page_count_ = 0;
};

class PdfWriter {
 public:
  PdfWriter();
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // Stamps the document with this creation date (ISO 8601, as
  // "2026-01-01T00:00:00Z") instead of the time it is written, so that the
  // same pages give the same bytes. Before the first BeginPage.
  void SetCreationDate(std::string iso8601);
  // Starts a page of the given size in points (ending the page before);
  // the context is valid until the next BeginPage or Finish. Null for a
  // size outside 1..14400 or after Finish.
  Context* BeginPage(double width, double height);
  // Ends the last page and gives the document; nullopt when cairo failed
  // or no page was begun.
  std::optional<std::vector<uint8_t>> Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::gfx
