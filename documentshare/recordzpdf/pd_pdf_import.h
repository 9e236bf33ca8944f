// PDF pages rendered for import as picture pages: each page drawn from its
// art box at a percentage (200 for import: two pixels a point) over white
// into an off-screen bitmap, whose image the picture import then takes
// (alpha last).
//
// The documents come from presenters' files: they are size-checked and
// sniffed before the renderer opens them, render boxes that are not finite
// or would exceed the bitmap limits are refused, and pages are numbered
// from 1 and checked against the document.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "documentshare/recordzpdf/pd_picture_page.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"
#include "platform/gfx/pdf.h"
#include "platform/gfx/rect.h"

// Null when the path does not name a readable file of at most
// PdfDocument::kMaxBytes, or it is not a PDF that opens.
std::unique_ptr<platform::gfx::PdfDocument> OpenPDFDocumentFromPath(const wchar_t* path);
std::unique_ptr<platform::gfx::PdfDocument> OpenPDFDocumentFromData(std::span<const uint8_t> data);

// The page's art box in points (the renderer places pages by their crop
// box, which is also where an art box defaults to); empty for a page that
// does not exist.
platform::gfx::Rect GetPDFArtBox(const platform::gfx::PdfDocument& document, unsigned long pageNumber);

// The art box's origin with its sides scaled by percent and truncated;
// when the 32-bit row of that width has bit 14 set (widths 4096-8191,
// 12288-16383, ...) the width becomes 1680 and the height follows. Empty
// for a box that is not finite or sides that leave 1..2^31 - 1.
platform::gfx::Rect GetPDFRenderBox(const platform::gfx::Rect& artBox, unsigned long percent);

// A cleared bitmap of the page's render box; null for no document, a page
// outside 1..page count, or a box outside Image's side and pixel limits.
std::unique_ptr<platform::gfx::BitmapContext> CreatePDFContextForPage(const platform::gfx::PdfDocument* document,
                                                                      unsigned long pageNumber,
                                                                      unsigned long percent);

// Draws the page over white into the context and gives the bitmap's
// pixels (native words, no copy: valid while the context lives and is not
// drawn into again), ready for AddPixMapPageFromCGImage; nullopt for no
// document or context, or a page that does not exist.
std::optional<PDPixelImage> RenderIntoPDFContext(const platform::gfx::PdfDocument* document,
                                                         unsigned long pageNumber, unsigned long percent,
                                                         platform::gfx::BitmapContext* context);
