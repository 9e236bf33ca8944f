// The application as the viewer the pages reach: once installed, a page
// with a time line shown in the page view gets its animation's drawing
// contexts from the application, over the picture the view painted; the
// services leave with the application, and only when they are still the
// ones installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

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
#include "platform/base/paths.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"

namespace {

namespace gfx = platform::gfx;

class ViewApp : public CDvApp {
 public:
  CDvWbView* view = nullptr;
  Rect viewRect{0, 0, 90, 120};
  CDvWbView* GetWbView() const override { return view; }
  bool GetWbViewRect(Rect& r) const override {
    r = viewRect;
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
    Paint(screen);
  }
  void Paint(gfx::BitmapContext& screen) {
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

TEST_F(PageServicesTest, APageWithAnObjectItCannotShowGetsTheNotSupportedPicture) {
  const char* appDir = std::getenv("QVX_APP_DIR");
  if (appDir == nullptr) GTEST_SKIP() << "no application folder";
  platform::paths::SetApplicationFolderForTesting(appDir);
  const auto picture =
      gfx::Image::FromPngFile(std::string(appDir) + "/qvxpd.bundle/Resources/PD_NotSuportMedia.png");
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width(), 400);
  ASSERT_EQ(picture->height(), 180);
  // Only a PNG among the bundle's own resources is loaded.
  EXPECT_EQ(GetImageRefFromPngFile("PD_NotSuportMedia.png").width(), 400);
  for (const char* name : {static_cast<const char*>(nullptr), "", "PD_Missing.png", "../Info.plist"})
    EXPECT_TRUE(GetImageRefFromPngFile(name).empty()) << (name != nullptr ? name : "null");
  app->InstallPageServices();
  // A 500 x 300 view: the picture's box is (50, 60) to (450, 240).
  app->viewRect = Rect{0, 0, 300, 500};
  gfx::BitmapContext before(500, 300);
  page->InvalidSnapShot(0);
  Paint(before);
  // The embedded-object runtime marks the page when an object cannot play.
  page->SetNotSupportHMF(1);
  gfx::BitmapContext after(500, 300);
  page->InvalidSnapShot(0);
  Paint(after);
  page->GetPageTimeLine()->FinishAnimation();
  const gfx::Image shown = after.ToImage(), plain = before.ToImage();
  auto same = [](gfx::Image::Pixel a, gfx::Image::Pixel b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  };
  struct At {
    int x, y;
  };
  // Inside the box the screen holds the picture, corners and middle.
  for (At p : {At{50, 60}, At{449, 60}, At{50, 239}, At{449, 239}, At{250, 150}, At{180, 120}, At{300, 100}})
    EXPECT_TRUE(same(shown.PixelAt(p.x, p.y), picture->PixelAt(p.x - 50, p.y - 60))) << p.x << "," << p.y;
  // Outside it the view is painted as without the mark.
  for (At p : {At{49, 150}, At{450, 150}, At{250, 59}, At{250, 240}, At{5, 5}})
    EXPECT_TRUE(same(shown.PixelAt(p.x, p.y), plain.PixelAt(p.x, p.y))) << p.x << "," << p.y;
  platform::paths::SetApplicationFolderForTesting("");
}

}  // namespace
