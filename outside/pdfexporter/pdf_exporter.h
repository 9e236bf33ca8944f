// The exporter's work: a work folder holds the stored documents the viewer
// saved for the export (".hmf" files, in name order with digit runs
// compared as numbers). "save" writes the folder's document as one PDF at
// the given path; "saveall" writes each document as one PDF named after it
// (NAME.pdf) in the given folder. How a document's pages are drawn is the
// caller's: the document engine lives above this layer. Files are written
// beside their target and renamed over it. Links and anything but regular
// files are skipped.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::gfx {
class PdfWriter;
}

namespace pdfexporter {

enum class Mode { kSave, kSaveAll };

struct Result {
  bool ok = true;
  std::vector<std::string> written;  // PDF paths, in order
  std::vector<std::string> errors;   // one line each
};

// Draws the stored document at the path into the writer, a PDF page for
// each of its pages; false with *error set when it cannot.
using DocumentDrawer =
    std::function<bool(const std::string& document, platform::gfx::PdfWriter& writer, std::string* error)>;

// The stored documents of `folder` in name order (full paths).
std::vector<std::string> StoredDocuments(const std::string& folder);
// One PDF of the document; false (why in *error) when it does not draw or
// the file cannot be written.
bool WritePdf(const std::string& document, const std::string& pdfPath, const DocumentDrawer& draw,
              std::string* error);
Result Export(const std::string& folder, const std::string& pdfPath, Mode mode, const DocumentDrawer& draw);

// "a2" before "a10".
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace pdfexporter
