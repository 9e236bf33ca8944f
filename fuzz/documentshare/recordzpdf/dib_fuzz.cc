// Packed Windows bitmaps from presenters' files, imported as picture pages.
#include "documentshare/recordzpdf/pd_picture_page.h"
#include "fuzz/documentshare/recordzpdf/import_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  importfuzz::Scene scene;
  auto bytes = importfuzz::Exact(data, size);
  AddBmpPageFromMemory(reinterpret_cast<const char*>(bytes.get()), size, scene.doc.get(), &scene.shape);
  return 0;
}
