// Shared-data blocks over arbitrary bytes, applied the way the session
// hands them over: as a sharing table or as a page's content, twice, so
// both the first record of a file and the link to the next are exercised.
// Whatever arrived is then looked up and copied back out.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "documentshare/include/hmf/kq/pd_os.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "fuzz/documentshare/zpdf/pdcore/pddoc_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 20) return 0;
  pddocfuzz::Setup();
  PDUTF16String files[2];
  {
    CPDDocument doc;
    files[0] = doc.GetTempFileName();
    files[1] = doc.GetTempZdfFileName();
    CPDDataBlock block;
    if (block.Alloc(size - 1) != 0) return 0;
    block.Write(0, data + 1, size - 1);
    const bool table = (data[0] & 1) != 0;
    for (unsigned long entity = 1; entity <= 2; ++entity) {
      if (table) {
        doc.AddSharingObjectTableDataBlockItem(new tagPDSharingObjectTableDataBlockItem{
            static_cast<uint16_t>((data[0] >> 1) + entity - 1), static_cast<uint32_t>(entity), 0});
      } else {
        doc.AddPageOffsetItem(static_cast<unsigned short>(entity))->dwEntityID = static_cast<uint32_t>(entity);
      }
      const bool applied = doc.UpdateSharedDataBlock(entity, block.GetHandle());
      if (!table && applied != doc.IsPageDataBlockReady(entity)) std::abort();
    }
    for (unsigned short t = 0; t < doc.GetSharingObjectTableCount(); ++t) {
      CPDObjectTable* stored = doc.GetSharingObjectTableAt(t);
      for (unsigned long i = 0; i < stored->GetItemCount(); ++i) {
        tagPDObjectTableItem* item = stored->GetItemAt(i);
        long offset = -1;
        doc.IsSharingObjectCached(item->dwObjectID, offset);
        delete doc.ReadSharingObject(item->dwObjectID, offset);
        doc.GetSharingObjectByID(item->dwObjectID);
      }
    }
    CPDArrayBase<void*, 16> copies;
    doc.GetAllSharingObjectTables(copies);
    for (int i = 0; i < copies.GetCount(); ++i) delete static_cast<CPDObjectTable*>(copies[i]);
  }
  for (const PDUTF16String& f : files) {
    if (!f.empty() && PDFile::Exists(f.c_str())) std::abort();  // the files go with the document
  }
  return 0;
}
