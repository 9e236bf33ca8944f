// The application as the viewer the pages reach: once installed, a page
// with a time line shown in the page view gets its animation's drawing
// contexts from the application, over the picture the view painted; the
// services leave with the application, and only when they are still the
// ones installed.
#include <gtest/gtest.h>

#include <memory>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;

class ViewApp : public CDvApp {
 public:
  CDvWbView* view = nullptr;
  CDvWbView* GetWbView() const override { return view; }
  bool GetWbViewRect(Rect& r) const override {
    r = Rect{0, 0, 90, 120};
    return true;
  }
};

class PageServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDvWbView::ResetForTesting();
    CDvWbView::FreeGworldBuffer();
    DvSetZoomFactor(1.0);
    DvSetApp(app.get());
    app->view = &view;
    doc.SetDocID(7);
    doc.SetPageCount(1);
    doc.AddPageOffsetItem(0);
    doc.GetPageOffsetItem(0)->rcFrame = tagUPDRect16{0, 0, 900, 600};
    doc.SetPresentationSettings(1);
    app->AddDocument(&doc);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
    doc.AddView(&view);
    view.SetMasterDoc(&doc);
    // A page of one group whose time line has one click effect.
    page = new CPDWbPage(&doc);
    auto* header = new CPDWbPageHeader();
    header->SetPageFrame(tagUPDRect16{0, 0, 900, 600});  // 60 x 40 pixels
    header->SetTimeLineFlag(true);
    page->SetPDPageHeader(header, 1);
    auto* group = new CPDShapeGroup;
    group->SetPDDocument(&doc);
    page->AddObject(group, PDOBJSET_SHAPE_GROUP, 0);
    auto* tl = new CPDTimeLine(page);
    tl->SetPDDocument(&doc);
    page->AddObject(tl, CPDTimeLine::kAnimationSet, 0);
    page->SetPageTimeLine(tl);
    page->InitializeShapeGroupXP();
    doc.SetCurrentPage(page);
    doc.SetCurrentPagePos(0);
    doc.SetFocusPagePos(0);
  }
  void TearDown() override {
    doc.SetCurrentPage(nullptr);  // the document deletes its current page
    doc.RemoveView(&view);
    app->RemoveDocument(&doc);
    CDvApp::Reset();
    DvSetApp(nullptr);
    PDSetViewer(nullptr);
    CDvWbView::FreeGworldBuffer();
  }
  void Paint() {
    gfx::BitmapContext screen(120, 90);
    view.SetScreenPtr(&screen);
    view.OnPaint(1);
    view.SetScreenPtr(nullptr);
  }

  PDTempFolderScope tmp;
  std::unique_ptr<ViewApp> app = std::make_unique<ViewApp>();
  CPDDocument doc;
  CDvWbView view{app.get()};
  CPDWbPage* page = nullptr;
};

TEST_F(PageServicesTest, AShownTimeLinePageAnimatesThroughTheApplication) {
  PDSetViewer(nullptr);
  Paint();
  // Without a viewer the page has nothing to animate on.
  EXPECT_FALSE(page->GetPageTimeLine()->IsAnimationPrepared());

  app->InstallPageServices();
  PDViewer* services = PDGetViewer();
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->GetWbView(), &view);
  page->InvalidSnapShot(0);
  Paint();
  CPDTimeLine* tl = page->GetPageTimeLine();
  EXPECT_NE(tl->GetBackgroundBitmap(), 0u);
  EXPECT_TRUE(tl->IsAnimationPrepared());
  ASSERT_NE(tl->GetOffscreenGC(), nullptr);
  // Off-screen drawing is the focus page's size in pixels.
  EXPECT_EQ(tl->GetOffscreenGC()->GetRect().width, 58);
  EXPECT_EQ(tl->GetOffscreenGC()->GetRect().height, 38);
  tl->FinishAnimation();
}

TEST_F(PageServicesTest, TheServicesLeaveWithTheirApplicationOnlyWhileInstalled) {
  app->InstallPageServices();
  PDViewer* first = PDGetViewer();
  ASSERT_NE(first, nullptr);
  {
    ViewApp second;
    second.InstallPageServices();
    EXPECT_NE(PDGetViewer(), first);
  }
  EXPECT_EQ(PDGetViewer(), nullptr);
  PDViewer other;
  {
    ViewApp third;
    third.InstallPageServices();
    PDSetViewer(&other);
  }
  // A viewer installed since stays.
  EXPECT_EQ(PDGetViewer(), &other);
  PDSetViewer(nullptr);
}

}  // namespace
