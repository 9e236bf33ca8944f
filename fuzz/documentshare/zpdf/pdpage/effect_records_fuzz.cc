// The timing and the effect's parameter and information sub-records over
// arbitrary bytes, in the early form (the body alone) and as current
// records through the record framing. The first byte picks the record
// (low two bits: timing, parameters, information) and the form (bit 2 set:
// early). A record that reads is written again, and what was written reads
// back and writes the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_effect_records.h"
#include "documentshare/zpdf/pdcore/pd_timing.h"
#include "fuzz/documentshare/zpdf/pdpage/page_fuzz_support.h"

namespace {

template <class Face, class Record>
void Run(CPDDocument& doc, bool early, CPDMemArchive& in) {
  Record rec;
  Face face(rec);
  face.SetPDDocument(&doc);
  if (early ? !face.Do_Read_Early(in) : !face.SerializeFromArchive(in, PDSER_CURRENT, nullptr)) return;
  CPDMemArchive out;
  if (early ? !face.Do_Write_Early(out) : !face.SerializeToArchive(out, PDSER_CURRENT)) std::abort();
  CPDMemArchive back(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize()), 0);
  Record again;
  Face reader(again);
  reader.SetPDDocument(&doc);
  if (early ? !reader.Do_Read_Early(back) : !reader.SerializeFromArchive(back, PDSER_CURRENT, nullptr)) std::abort();
  CPDMemArchive second;
  if (early ? !reader.Do_Write_Early(second) : !reader.SerializeToArchive(second, PDSER_CURRENT)) std::abort();
  if (second.GetArchiveSize() != out.GetArchiveSize() ||
      std::memcmp(second.GetBuffer(), out.GetBuffer(), static_cast<size_t>(out.GetArchiveSize())) != 0)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  pdpagefuzz::Setup();
  CPDDocument doc;
  const bool early = (data[0] & 4) != 0;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), static_cast<unsigned long>(size - 1), 0);
  switch (data[0] & 3) {
    case 0: Run<CPDTiming, tagPDTiming>(doc, early, in); break;
    case 1: Run<CPDEffectParameters, tagPDEffectParameters>(doc, early, in); break;
    default: Run<CPDEffectInformation, tagPDEffectInformation>(doc, early, in); break;
  }
  return 0;
}
