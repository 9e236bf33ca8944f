// A stored document as PDF: each page drawn by the document engine onto a
// PDF page of the first page's size (twips / 20 points), so shapes, pictures
// and text stay what the engine drew (paths, images, text runs) instead of
// one picture of the page. A page of another size (a picture page keeps its
// picture's) is fitted and centred on it, as a print puts it on its paper.
// The page's annotations are drawn over it, as the document view shows
// them.
#pragma once

#include <string>

namespace platform::gfx {
class PdfWriter;
}

// The pages of the stored document at path that it holds data for, in
// order, into writer. False with *error set when the file does not open as
// a stored document, holds no page, or a page does not load or has a size
// a PDF page cannot take.
bool PDDrawStoredDocumentAsPdf(const std::string& path, platform::gfx::PdfWriter& writer, std::string* error);
