// Writes the type-95 record fuzz target's seeds with our own writer: a
// bare record, one with a large object id and properties, an early-form
// record.
#include <cstdio>
#include <string>

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

void Save(const std::string& dir, const char* name, CPDNodeHMF& node, unsigned char mode) {
  CPDMemArchive ar;
  if (!node.SerializeToArchive(ar, mode)) return;
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CPDDocument doc;
  CPDNodePage* page = new CPDNodePage(&doc, 1);
  auto* bare = new CPDNodeHMF(page);
  bare->SetPDDocument(&doc);
  bare->SetNodeID(9);
  Save(dir, "bare", *bare, PDSER_CURRENT);
  auto* full = new CPDNodeHMF(page);
  full->SetPDDocument(&doc);
  full->SetNodeID(0x1234);
  full->InitOnFile(L"TandorVdo", L"http://example.invalid/clip.mp4", 0);
  full->SetLargeObjectID(0xC0000005);
  tagHMFVariant v;
  HMFVariantInit(&v);
  v.vt = 4;
  v.ulVal = 5;
  full->SetPersistProperty(10, &v);
  Save(dir, "full", *full, PDSER_CURRENT);
  Save(dir, "early", *full, PDSER_EARLY);
  return 0;
}
