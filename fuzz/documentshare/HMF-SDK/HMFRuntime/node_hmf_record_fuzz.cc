// Type-95 records, current and early form, into an object node of a
// page: what reads is written back and must read again, and a read never
// leaves the archive past the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

CPDNodePage* Page(CPDDocument*& doc) {
  static CPDDocument* d = new CPDDocument;
  static CPDNodePage* page = new CPDNodePage(d, 1);
  doc = d;
  return page;
}

void OneForm(const uint8_t* data, size_t size, unsigned char mode) {
  CPDDocument* doc = nullptr;
  CPDNodePage* page = Page(doc);
  std::vector<unsigned char> copy(data, data + size);
  CPDMemArchive ar(copy.data(), copy.size(), 0);
  auto* node = new CPDNodeHMF(page);
  node->SetPDDocument(doc);
  const bool ok = node->SerializeFromArchive(ar, mode, nullptr);
  if (ar.Tell() < 0 || static_cast<size_t>(ar.Tell()) > size) std::abort();
  if (ok) {
    CPDMemArchive out;
    if (node->SerializeToArchive(out, mode)) {
      std::vector<unsigned char> bytes(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize());
      CPDMemArchive again(bytes.data(), bytes.size(), 0);
      auto* back = new CPDNodeHMF(page);
      back->SetPDDocument(doc);
      if (!back->SerializeFromArchive(again, mode, nullptr)) std::abort();
      if (back->GetLargeObjectID() != node->GetLargeObjectID() && mode == PDSER_CURRENT) {
        std::abort();
      }
      delete back;
    }
  }
  delete node;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OneForm(data, size, PDSER_CURRENT);
  OneForm(data, size, PDSER_EARLY);
  return 0;
}
