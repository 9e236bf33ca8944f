// What the plug-in sets up in the document engine when it starts. Apart
// from the entry points' tests: the engine's headers and the UI bridge's
// each declare their own geometry records.
#include <gtest/gtest.h>

#include "documentshare/qvxpd/qvxpd_dll.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_page_test_util.h"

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

}  // namespace
