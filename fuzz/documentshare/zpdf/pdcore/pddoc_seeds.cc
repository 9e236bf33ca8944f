// Writes the seeds of the document fuzz targets with our own writers:
// large-object records (with and without content) and shared-data blocks
// (sharing tables and page records).
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "fuzz/documentshare/zpdf/pdcore/pddoc_fuzz_support.h"

namespace {

// The prefix goes in front of the archive's bytes; for block seeds it is the single byte that says
// what the block was announced as.
void Save(const std::string& dir, const std::string& name, const std::vector<unsigned char>& prefix,
          CPDMemArchive& ar) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(prefix.data(), 1, prefix.size(), f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

// The content travels only outside memory archives: go through a file.
void SaveLargeObject(const std::string& dir, const std::string& name, CPDDocument& doc,
                     const std::string& content, const wchar_t* type) {
  const std::string src = dir + "/.content";
  { FILE* f = std::fopen(src.c_str(), "wb"); std::fwrite(content.data(), 1, content.size(), f); std::fclose(f); }
  // The object is given a path, not the bytes, so the source file is removed only after the record
  // has been written.
  CPDLargeObject o(PDUTF16String(src, 1).c_str());
  o.SetPDDocument(&doc);
  o.SetObjectID(0xC0000001u);
  o.SetLargeObjectType(8);
  o.SetOrgDocType(type);
  const std::string out = dir + "/" + name;
  {
    CPDFileArchive file;
    if (!file.OpenFile(PDUTF16String(out, 1).c_str(), 5, 3)) return;
    // No prefix byte here: the file holds just what the serializer writes.
    o.SerializeToArchive(file, PDSER_BY_DOCUMENT);
  }
  std::remove(src.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  pddocfuzz::Setup();
  CPDDocument doc;
  SaveLargeObject(dir, "large_txt", doc, "ABC", L"txt");
  SaveLargeObject(dir, "large_jpeg", doc, std::string(300, 'j'), L"jpeg");
  SaveLargeObject(dir, "large_empty", doc, "", L"");
  // Table id holds id + 1 groups, so the three seeds carry one, two and three records.
  for (unsigned short id = 0; id < 3; ++id) {
    CPDObjectTable t(&doc);
    t.SetObjectSet(PDOBJSET_SHARING);
    t.SetObjectTableID(id);
    for (unsigned i = 0; i < id + 1u; ++i) {
      auto* g = new CPDShapeGroup;
      g->SetPDDocument(&doc);
      // The table id sits above the low 18 bits and the index, counted from 1, below: table 2 with
      // i = 1 gives 0x80080002.
      g->SetObjectID(0x80000000u | (static_cast<unsigned long>(id) << 18) | (i + 1));
      g->GetPDShapeGroupStru().zOrder = static_cast<unsigned short>(i);
      t.AddObject(g);
    }
    CPDMemArchive ar;
    t.SerializeToArchive(ar, PDSER_BY_DOCUMENT);
    // Bit 0 marks a sharing table and the id follows above it, so ids 0, 1 and 2 give 1, 3 and 5.
    // The block target gets the id back with a shift right by one.
    Save(dir, "table" + std::to_string(id), {static_cast<unsigned char>(1 | id << 1)}, ar);
  }
  // Adding 1 in the name avoids a minus sign: the files are page0, page1 and page41.
  for (long next : {-1L, 0L, 40L}) {
    CPDWbPageHeader header;
    header.SetPageNo(3);
    header.SetNextPageOffset(next);
    CPDMemArchive ar;
    header.SerializeToArchive(ar, doc, PDSER_BY_DOCUMENT);
    const unsigned char body[] = {1, 2, 3, 4};
    // The four bytes give the block some content after the header.
    ar.Write(body, sizeof body);
    // The braces make a vector of one zero byte, not an empty one; with bit 0 clear the block is a
    // page's content.
    Save(dir, "page" + std::to_string(next + 1), {0}, ar);
  }
  return 0;
}
