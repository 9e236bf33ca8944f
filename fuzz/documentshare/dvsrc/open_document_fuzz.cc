// The viewer's open over any file contents, saved under one of the
// extensions the pipeline tells kinds by (or one it does not know): nothing
// crashes, and the open answers 0 or 1 (no conversion is started here) and
// always ends with no open running.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/image/img_codec.h"
#include "documentshare/recordzpdf/pd_pdf_import.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"

namespace {

const std::string& Folder() {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / "dvopen-fuzz.XXXXXX").string();
    if (mkdtemp(d.data()) == nullptr) std::abort();
    // The documents' own temporary files go beside the inputs.
    ::setenv("XDG_RUNTIME_DIR", d.c_str(), 1);
    return d;
  }();
  // Registered once the name exists, so it runs before the name goes.
  static const bool cleaned = [] { return std::atexit([] { std::filesystem::remove_all(Folder()); }) == 0; }();
  (void)cleaned;
  return dir;
}

std::wstring Write(const char* name, const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return std::wstring(path.begin(), path.end());
}

// The viewer draws every page of a PDF into a bitmap of the page's render
// box at twice its size, up to the picture limits (64 M pixels a page).
// Inputs whose pages would take more pixels than this together are left
// out: larger pages run the same code over more pixels, at up to seconds
// an input.
constexpr uint64_t kPixelBudget = uint64_t(1) << 22;
constexpr unsigned long kViewerPercent = 200;

bool WithinPixelBudget(const uint8_t* data, size_t size) {
  const std::unique_ptr<platform::gfx::PdfDocument> pdf = OpenPDFDocumentFromData(std::span(data, size));
  if (pdf == nullptr) return true;
  uint64_t total = 0;
  for (int page = 1; page <= pdf->page_count(); ++page) {
    const platform::gfx::Rect box =
        GetPDFRenderBox(GetPDFArtBox(*pdf, static_cast<unsigned long>(page)), kViewerPercent);
    if (!box.IsEmpty()) total += static_cast<uint64_t>(box.width()) * static_cast<uint64_t>(box.height());
    if (total > kPixelBudget) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder();
  if (InitImageEngine(0) != 0) std::abort();
  PDPageRegisterKinds();
  RegisterShapeObjects();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16) + 1) return 0;
  static const char* const kNames[] = {"doc.hmf", "pic.pct", "pic.jpg", "pic.bmp", "doc.pdf", "pic.gif",
                                       "pic.png", "movie.swf", "movie.flv", "talk.mp4", "notes.txt", "x.dat"};
  constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];
  // The first byte picks the name (low bits) and the kind of viewer (top
  // bit); the rest is the file. One open per input: each costs a viewer and
  // file writes, and libFuzzer finds the byte that reaches another name.
  if (!WithinPixelBudget(data + 1, size - 1)) return -1;  // not kept in the corpus
  const char* name = kNames[(data[0] & 0x7F) % kNameCount];
  const int type = (data[0] & 0x80) != 0 ? 3 : 0;
  CDvApp app;
  app.SetPresenter(type == 3);
  const std::wstring path = Write(name, data + 1, size - 1);
  unsigned long id = 0;
  const int result = app.OpenDocument(path.c_str(), &id, nullptr, 1, 0, 0, type);
  if (result != 0 && result != 1) std::abort();
  if (app.GetOpeningDocStatus() != 0 || app.GetImportingDoc() != nullptr) std::abort();
  return 0;
}
