// The timing, the effect's parameter and information sub-records and the
// effect record itself over arbitrary bytes, in the early form (the body
// alone; for the effect, with its behaviours) and as current records
// through the record framing (for the effect, with the sub-records nested).
// The first byte picks the record (low two bits: timing, parameters,
// information, effect) and the form (bit 2 set: early). A record that
// reads is written again, and what was written reads back and writes the
// same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect_records.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timing.h"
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

bool Read(CPDEffect& e, bool early, CPDMemArchive& in) {
  return early ? e.Do_Read_Early(in) : e.SerializeFromArchive(in, PDSER_CURRENT, nullptr);
}

bool Write(CPDEffect& e, bool early, CPDMemArchive& out) {
  return early ? e.Do_Write_Early(out) : e.SerializeToArchive(out, PDSER_CURRENT);
}

void RunEffect(CPDDocument& doc, bool early, CPDMemArchive& in) {
  CPDEffect effect;
  effect.SetPDDocument(&doc);
  if (!Read(effect, early, in)) return;
  CPDMemArchive out;
  if (!Write(effect, early, out)) std::abort();
  CPDMemArchive back(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize()), 0);
  CPDEffect again;
  again.SetPDDocument(&doc);
  if (!Read(again, early, back)) std::abort();
  if (again.GetBehaviorCount() != effect.GetBehaviorCount()) std::abort();
  CPDMemArchive second;
  if (!Write(again, early, second)) std::abort();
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
    case 2: Run<CPDEffectInformation, tagPDEffectInformation>(doc, early, in); break;
    default: RunEffect(doc, early, in); break;
  }
  return 0;
}
