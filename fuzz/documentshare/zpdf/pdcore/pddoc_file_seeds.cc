// Seeds of the stored-file fuzz target, written by our own saver: a
// three-page document with an annotation record and a sharing table, its
// early form, and a document without pages.
#include <string>

#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "fuzz/documentshare/zpdf/pdcore/pddoc_fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  pddocfuzz::Setup();
  {
    CPDDocument empty;
    empty.Save(PDUTF16String(dir + "/empty", 1).c_str(), 0, nullptr);
  }
  CPDDocument doc;
  for (unsigned short i = 0; i < 3; ++i) {
    CPDWbPage* page = doc.NewPage();
    auto* g = new CPDShapeGroup;
    g->SetPDDocument(&doc);
    g->GetPDShapeGroupStru().zOrder = static_cast<unsigned short>(10 + i);
    page->AddObject(g, PDOBJSET_SHAPE_GROUP, 0);
    doc.SaveImportingPage();
  }
  doc.AddPageTitle(1, L"Intro: Agenda");
  auto* mark = new CPDAnnotLine();
  mark->SetPDDocument(&doc);
  mark->SetObjectID(1);
  mark->SetNodeID(9);
  doc.GetAnnotationPage(2)->AddAnnotationObject(mark);
  CPDObjectTable* table = doc.NewObjectTableAvailable();
  auto* shared = new CPDShapeGroup;
  shared->SetPDDocument(&doc);
  shared->SetObjectID(0x80000000u | (static_cast<unsigned long>(table->GetObjectTableID()) << 18) | 1);
  table->AddObject(shared);
  doc.Save(PDUTF16String(dir + "/three", 1).c_str(), 0, nullptr);
  doc.SaveAsOriginal(PDUTF16String(dir + "/three_early", 1).c_str());
  return 0;
}
