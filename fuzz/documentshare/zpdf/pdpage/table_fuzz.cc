// The object table readers over arbitrary bytes: the table record, the
// large-object table and the id index. A table record that reads is
// written again and that record reads back.
#include <cstdint>
#include <cstdlib>

#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "fuzz/documentshare/zpdf/pdpage/page_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  pdpagefuzz::Setup();
  const unsigned char mode = pdpagefuzz::ModeOf(data[0]);
  CPDDocument doc;
  unsigned char* bytes = const_cast<unsigned char*>(data + 1);
  {
    CPDMemArchive in(bytes, size - 1, 0);
    CPDObjectTable table(&doc);
    if (table.SerializeFromArchive(in, nullptr, mode)) {
      CPDMemArchive out;
      if (table.SerializeToArchive(out, mode)) {
        CPDMemArchive back(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize()), 0);
        CPDObjectTable again(&doc);
        if (!again.SerializeFromArchive(back, nullptr, mode)) std::abort();
        if (again.GetItemCount() != table.GetItemCount()) std::abort();
      }
    }
  }
  {
    CPDMemArchive in(bytes, size - 1, 0);
    CPDObjectTable large(&doc);
    large.SerializeLargeObjectFromArchive(in, mode);
  }
  {
    CPDMemArchive in(bytes, size - 1, 0);
    CPDObjectTable ids(&doc);
    ids.SerializeObjectIDFromArchive(in);
  }
  return 0;
}
