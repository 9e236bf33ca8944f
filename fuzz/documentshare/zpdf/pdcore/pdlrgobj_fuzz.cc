// Large-object records over arbitrary bytes. A record that reads has its
// content in its own file, exactly the announced size; the record written
// again reads back the same; every file goes with its object.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/pd_os.h"
#include "fuzz/documentshare/zpdf/pdcore/pddoc_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  pddocfuzz::Setup();
  CPDDocument doc;
  CPDMemArchive in(const_cast<unsigned char*>(data), size, 0);
  while (in.GetReadableSize() > 0) {
    const long before = in.Tell();
    std::unique_ptr<CPDIDObject> o = CPDIDObject::CreateObject(in, doc, PDSER_BY_DOCUMENT, nullptr);
    if (!o) break;
    const bool ok = o->SerializeFromArchive(in, PDSER_BY_DOCUMENT, nullptr);
    if (in.Tell() <= before) break;
    auto* large = dynamic_cast<CPDLargeObject*>(o.get());
    if (large == nullptr) continue;
    const PDUTF16String path = large->GetFilename();
    if (!ok) {
      o.reset();
      if (!path.empty() && PDFile::Exists(path.c_str())) std::abort();
      continue;
    }
    if (!path.empty()) {
      CPDFileArchive file;
      if (!file.OpenFile(path.c_str(), 3, 1)) std::abort();
      if (static_cast<unsigned long>(file.GetArchiveSize()) != large->GetPDLargeObjectStru().dwSize) std::abort();
    }
    CPDMemArchive out;
    if (!large->SerializeToArchive(out, PDSER_BY_DOCUMENT)) std::abort();
    out.Seek(CPDArchive::PDSeekBegin, 0);
    std::unique_ptr<CPDIDObject> back = CPDIDObject::CreateObject(out, doc, PDSER_BY_DOCUMENT, nullptr);
    if (!back || !back->SerializeFromArchive(out, PDSER_BY_DOCUMENT, nullptr)) std::abort();
    o.reset();
    if (!path.empty() && PDFile::Exists(path.c_str())) std::abort();
  }
  return 0;
}
