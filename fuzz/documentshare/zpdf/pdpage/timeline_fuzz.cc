// The page time line over arbitrary bytes: the current record through the
// object factory and the record framing, the early record as the page
// reads it (no header). A record that reads is written again in the same
// form and that record reads back with the same sequences.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "fuzz/documentshare/zpdf/pdpage/page_fuzz_support.h"

namespace {

bool ReadCurrent(CPDDocument& doc, CPDWbPage& page, CPDMemArchive& in, std::unique_ptr<CPDTimeLine>& out) {
  std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in, doc, PDSER_CURRENT, &page);
  if (!obj || obj->GetObjectType() != CPDTimeLine::kType) return false;
  if (!obj->SerializeFromArchive(in, PDSER_CURRENT, &page)) return false;
  out.reset(static_cast<CPDTimeLine*>(obj.release()));
  out->SetPDWbPage(&page);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  pdpagefuzz::Setup();
  const bool early = pdpagefuzz::ModeOf(data[0]) == PDSER_EARLY;
  CPDDocument doc;
  CPDWbPage page(&doc);
  unsigned char* bytes = const_cast<unsigned char*>(data + 1);
  CPDMemArchive in(bytes, size - 1, 0);
  if (early) {
    CPDTimeLine tl(&page);
    tl.SetPDDocument(&doc);
    if (!tl.Do_Read_Early(in)) return 0;
    CPDMemArchive out;
    if (!tl.Do_Write_Early(out)) std::abort();
    CPDMemArchive back(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize()), 0);
    CPDTimeLine again(&page);
    again.SetPDDocument(&doc);
    if (!again.Do_Read_Early(back)) std::abort();
    if (again.GetInteractiveSequenceCount() != tl.GetInteractiveSequenceCount()) std::abort();
    // Binding registers the owned sequences with the page.
    tl.InitializeObject(doc);
    return 0;
  }
  std::unique_ptr<CPDTimeLine> tl;
  if (!ReadCurrent(doc, page, in, tl)) return 0;
  tl->InitializeObject(doc);
  CPDMemArchive out;
  if (!tl->SerializeToArchive(out, PDSER_CURRENT)) std::abort();
  CPDMemArchive back(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize()), 0);
  std::unique_ptr<CPDTimeLine> again;
  if (!ReadCurrent(doc, page, back, again)) std::abort();
  if (again->GetPDTimeLineStru().interactiveCount != tl->GetPDTimeLineStru().interactiveCount) std::abort();
  return 0;
}
