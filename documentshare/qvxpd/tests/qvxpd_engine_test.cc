// What the plug-in sets up in the document engine when it starts. Apart
// from the entry points' tests: the engine's headers and the UI bridge's
// each declare their own geometry records.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"
#include "documentshare/qvxpd/qvxpd_dll.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"

namespace {

// Drawing records find the objects they name on the page being drawn only
// once the plug-in has installed the page's lookup.
TEST(QvxpdEngine, StartUpInstallsThePagesDrawingLookup) {
  CPDDocument doc;
  auto* page = new CPDWbPage(&doc);
  doc.SetCurrentPage(page);
  const unsigned long id = page->AddObject(pdpagetest::SizedObject::Make(40, 1), PDOBJSET_SHAREABLE, 0);
  ASSERT_NE(id, 0u);
  qvxpd::RegisterEngine();
  qvxpd::RegisterEngine();  // once per process; a second start changes nothing
  EXPECT_EQ(CPDDrawLookup::Find(&doc, page, id, -1), page->GetObjectByID(id));
  EXPECT_EQ(CPDDrawLookup::Find(&doc, nullptr, id, 82), page->GetObjectByID(id));
}

std::vector<unsigned char> Hex(const std::string& text) {
  std::vector<unsigned char> out;
  std::string digits;
  for (char c : text)
    if (c != ' ') digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<unsigned char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// A page's embedded object, written by hand: header (type 95, size 0x78,
// id 9), bag format 16, the main record (a sound clip object, no rectangle,
// no source), large object 0xC0000005, the extra record (the name again in
// 16-bit units). Once the plug-in has started, a page's table reads it as
// an embedded object's node under the page's node.
TEST(QvxpdEngine, StartUpReadsThePagesEmbeddedObjects) {
  qvxpd::RegisterEngine();
  std::vector<unsigned char> rec = Hex(
      "08 03 5F 78000000 09  10000000 "
      "01000000 09000000 54616E646F72417564 01000000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 00 "
      "00000000 00000000 00000000 00000000 00000000 00000000 00000000 FFFFFFFF "
      "050000C0  09000000 5400 6100 6E00 6400 6F00 7200 4100 7500 6400 00000000 00000000 00000000");
  for (unsigned short type : {95, 94}) {
    CPDDocument doc;
    auto* page = new CPDWbPage(&doc);
    page->SetPageNo(10);
    doc.SetCurrentPage(page);
    rec[2] = static_cast<unsigned char>(type);
    CPDMemArchive ar(rec.data(), static_cast<long>(rec.size()), 0);
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(ar, doc, PDSER_CURRENT, nullptr);
    auto* node = dynamic_cast<CPDNodeHMF*>(obj.get());
    ASSERT_NE(node, nullptr) << "type " << type;
    if (type == 95) {
      ASSERT_TRUE(obj->SerializeFromArchive(ar, PDSER_CURRENT, nullptr));
      EXPECT_EQ(ar.Tell(), static_cast<long>(rec.size()));
      EXPECT_EQ(node->GetLargeObjectID(), 0xC0000005u);
      EXPECT_EQ(node->GetCompName(), L"TandorAud");
    }
    // The document's tree owns the node from here.
    ASSERT_NE(doc.FindChildNode(10), nullptr);
    EXPECT_EQ(doc.FindChildNode(10)->GetChildAt(0), dynamic_cast<CPDNodeBase*>(node));
    obj.release();
  }
}

}  // namespace
