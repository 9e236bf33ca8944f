// Stored document files over arbitrary bytes: loaded, every page (up to a
// few) put in view, and a loaded file saved and loaded again, which must
// succeed. A refused file leaves an empty document.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "documentshare/zpdf/pdcore/model/pd_temp_file.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "fuzz/documentshare/zpdf/pdcore/pddoc_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  pddocfuzz::Setup();
  const std::string in = PDMakeTempFile("fuzzin", ".hmf");
  const std::string out = PDMakeTempFile("fuzzout", ".hmf");
  if (in.empty() || out.empty()) std::abort();
  if (FILE* f = std::fopen(in.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  {
    CPDDocument doc;
    const PDUTF16String path(in, 1);
    if (doc.Load(path.c_str())) {
      const unsigned long pages = doc.GetPageCount();
      for (unsigned long n = 0; n < pages && n < 8; ++n) {
        doc.LoadPage(static_cast<long>(n), 0);
        // The header alone, as the page list and the sizes read it.
        std::unique_ptr<CPDWbPageHeader> header(doc.LoadPageHeader(static_cast<long>(n)));
      }
      doc.GetDocumentTotalSize();
      const PDUTF16String saved(out, 1);
      if (!doc.Save(saved.c_str(), 0, nullptr)) std::abort();
      CPDDocument back;
      if (!back.Load(saved.c_str()) || back.GetPageCount() != pages) std::abort();
    } else if (doc.GetPageCount() != 0 || doc.GetPageOffsetItemCount() != 0) {
      std::abort();
    }
  }
  ::unlink(in.c_str());
  ::unlink(out.c_str());
  return 0;
}
