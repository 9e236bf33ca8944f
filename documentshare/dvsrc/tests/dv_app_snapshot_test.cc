// Snapshots of the shown page for the service (message 1019 and its two
// records), the memory contexts handed out, and the deferred-deletion
// queue aged on a manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "platform/base/process_clock.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;
using namespace std::chrono_literals;

// What one message 1019 carried, read during the call.
struct Sent {
  std::wstring title;
  uint32_t pageNo = 0;
  uint32_t flags = 0;
  uint32_t docId = 0;
  int width = 0, height = 0;
  gfx::Image picture;
};

class SnapApp : public CDvApp {
 public:
  int canvasW = 120, canvasH = 90;
  CDvWbView* view = nullptr;
  // The height comes before the width here: 90 high and 120 wide, the same size as the canvas
  // above.
  Rect viewRect{0, 0, 90, 120};
  int canvasChanges = 0;
  std::vector<Sent> sent;

  CDvWbView* GetWbView() const override { return view; }
  // Answers true whatever the size, so a test can set 0 x 0 to get an empty snapshot buffer while
  // the canvas still seems to be there.
  bool GetWbCanvasFrameSize(int& w, int& h) const override {
    w = canvasW;
    h = canvasH;
    return true;
  }
  bool GetWbViewRect(Rect& r) const override {
    r = viewRect;
    return true;
  }
  void SetWbCanvasFrame(const Rect&) override { ++canvasChanges; }
  // For code 1019 the two long values are really pointers to records of the sender. Everything a
  // test wants later is copied out here, because the records and the image need not outlive the
  // call. Each message, 1019 included, then goes on to the base class.
  int SendUiMessage(int code, long value1, long value2, void* data) override {
    if (code == 1019) {
      const auto* shot = reinterpret_cast<const DvSnapshotRecord*>(value1);
      const auto* doc = reinterpret_cast<const DvSnapshotDocRecord*>(value2);
      Sent s;
      s.title = shot->title != nullptr ? shot->title : L"";
      s.pageNo = shot->pageNo;
      s.flags = shot->flags;
      s.docId = doc->docId;
      // Without an image the width and height stay 0, so a missing picture shows up in the size
      // checks.
      if (const gfx::RetainedImage* image = PDImageOf(shot->image)) {
        s.width = image->width();
        s.height = image->height();
        // The copy has its origin at the top left, so that PixelAt(0, 0) is the upper left corner
        // of the picture.
        gfx::BitmapContext copy(image->width(), image->height(), gfx::BitmapContext::Origin::kTopLeft);
        copy.DrawImage(gfx::Rect(0, 0, image->width(), image->height()), *image);
        s.picture = copy.ToImage();
      }
      sent.push_back(std::move(s));
    }
    return CDvApp::SendUiMessage(code, value1, value2, data);
  }
};

// A document of two pages, the first shown in a page view of the
// application; the local user presents.
class DvAppSnapshotTest : public ::testing::Test {
 protected:
  // The view's buffers, the zoom factor and the application pointer are shared by the whole
  // process, so they are brought to a known state before the document and the view are linked.
  void SetUp() override {
    CDvWbView::ResetForTesting();
    CDvWbView::FreeGworldBuffer();
    DvSetZoomFactor(1.0);
    DvSetApp(&app);
    app.view = &view;
    // An attendee sends no snapshots, so most tests depend on this; the attendee test switches it
    // off again.
    app.SetPresenter(true);
    doc.SetDocID(7);
    doc.SetTabTitle(L"Plan");
    doc.SetPageCount(2);
    for (unsigned short p = 0; p < 2; ++p) {
      doc.AddPageOffsetItem(p);
      // Page frames count 15 units to a pixel: 900 x 600 gives 60 x 40 pixels.
      doc.GetPageOffsetItem(p)->rcFrame = tagUPDRect16{0, 0, 900, 600};
    }
    app.AddDocument(&doc);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
    doc.AddView(&view);
    view.SetMasterDoc(&doc);
    ShowPage(0);
  }
  void TearDown() override {
    // The document and the view point at each other, and the application and the globals point at
    // both, so the links are cut here before the members are destroyed.
    doc.RemoveView(&view);
    app.RemoveDocument(&doc);
    CDvApp::Reset();
    DvSetApp(nullptr);
    CDvWbView::FreeGworldBuffer();
    // The queue test installs a clock that lives on its own stack; the process must not keep
    // pointing at it afterwards.
    platform::ResetProcessClockForTesting();
  }
  // Swaps the current page and moves both the current and the focus position to it. It paints
  // nothing and marks no snapshot; a test does that itself.
  void ShowPage(unsigned short number) {
    auto* page = new CPDWbPage(&doc);
    auto* header = new CPDWbPageHeader();
    header->SetPageNo(number);
    header->SetPageFrame(tagUPDRect16{0, 0, 900, 600});  // 60 x 40 pixels
    page->SetPDPageHeader(header, 1);
    doc.SetCurrentPage(page);
    doc.SetCurrentPagePos(number);
    doc.SetFocusPagePos(number);
  }
  void Paint() {
    gfx::BitmapContext screen(120, 90);
    view.SetScreenPtr(&screen);
    view.OnPaint(1);
    // The screen is local to this function, so the view has to let go of it before returning.
    view.SetScreenPtr(nullptr);
  }

  // Declared first and so destroyed last, after the document.
  PDTempFolderScope tmp;
  SnapApp app;
  CPDDocument doc;
  CDvWbView view{&app};
};

TEST_F(DvAppSnapshotTest, ShownPageIsSentAtTheViewSizeOncePerPageChange) {
  app.CaptureSnapshot(1);
  ASSERT_EQ(app.sent.size(), 1u);  // switching on sends the page buffer at once
  EXPECT_EQ(app.sent[0].flags, 4u);
  // Emptying the list makes entry 0 the one from the paint. It is not emptied again, so the page
  // change further down must bring the count to 2.
  app.sent.clear();

  Paint();
  ASSERT_EQ(app.sent.size(), 1u);
  EXPECT_EQ(app.sent[0].width, 120);
  EXPECT_EQ(app.sent[0].height, 90);
  EXPECT_EQ(app.sent[0].flags, 0u);  // the action lasts for one snapshot
  EXPECT_EQ(app.sent[0].pageNo, 0u);
  EXPECT_EQ(app.sent[0].docId, 7u);
  EXPECT_EQ(app.sent[0].title, L"Plan");

  // A page change marks the next snapshot and the paint sends it, once.
  ShowPage(1);
  app.SetSnapshotCaptureAction(CDvApp::kCaptureChange);
  Paint();
  ASSERT_EQ(app.sent.size(), 2u);
  EXPECT_EQ(app.sent[1].pageNo, 1u);
  EXPECT_EQ(app.sent[1].flags, 4u);
  EXPECT_EQ(app.sent[1].width, 120);
  // Sending uses the action up; otherwise each later paint would also carry the flag 4.
  EXPECT_EQ(app.GetSnapshotCaptureAction(), CDvApp::kCaptureNone);
}

TEST_F(DvAppSnapshotTest, GivenPictureIsDrawnUprightOverTheGround) {
  struct Case {
    bool newer;
    gfx::Image::Pixel ground;
  } cases[] = {{false, {255, 255, 255, 255}}, {true, {0, 4, 4, 255}}};
  for (const Case& c : cases) {
    app.sent.clear();
    app.SetRovanta(c.newer);
    // The canvas and the snapshot buffer get the same 8 x 8 size, so the corner pixels checked
    // below are the corners of the picture sent.
    app.canvasW = 8;
    app.canvasH = 8;
    view.CreateSnapShotBuffer(8, 8, 1);
    // 4 x 4, red in the top-left pixel, the rest transparent.
    gfx::BitmapContext picture(4, 4, gfx::BitmapContext::Origin::kTopLeft);
    picture.SetFillColor(gfx::Color{1, 0, 0, 1});
    picture.FillRect(gfx::Rect(0, 0, 1, 1));
    app.SendPDSnapshot(PDNewImageHandle(picture.Snapshot()));
    ASSERT_EQ(app.sent.size(), 1u);
    const gfx::Image& shot = app.sent[0].picture;
    ASSERT_EQ(shot.width(), 8);
    // Drawn upside down, the red would land at the lower left and this pixel would show the
    // ground. The opposite corner is transparent in the source, so it shows the ground colour
    // chosen by SetRovanta.
    EXPECT_EQ(shot.PixelAt(0, 0), (gfx::Image::Pixel{255, 0, 0, 255})) << c.newer;
    EXPECT_EQ(shot.PixelAt(7, 7), c.ground) << c.newer;
  }
}

TEST_F(DvAppSnapshotTest, EmptyBufferSendsNothingAndKeepsTheAction) {
  app.canvasW = 0;
  app.canvasH = 0;
  app.SetSnapshotCaptureAction(CDvApp::kCaptureChange);
  gfx::BitmapContext picture(4, 4);
  app.SendPDSnapshot(PDNewImageHandle(picture.Snapshot()));  // released all the same
  app.SendPDSnapshot(0);
  EXPECT_TRUE(app.sent.empty());
  // With nothing sent the action stays pending, so the page change is not lost and can mark the
  // next snapshot that does go out.
  EXPECT_EQ(app.GetSnapshotCaptureAction(), CDvApp::kCaptureChange);
}

TEST_F(DvAppSnapshotTest, EmbeddedObjectPageWithoutPageBufferSendsABlankPicture) {
  auto* table = new CPDObjectTable(&doc);
  table->SetObjectSet(PDOBJSET_EMBEDDED);
  ASSERT_TRUE(doc.GetCurrentPage()->AddObjectTable(table));
  app.SetSnapshotCaptureAction(CDvApp::kCaptureChange);
  app.SendPDSnapshot(0);  // no page was painted: there is no page buffer
  ASSERT_EQ(app.sent.size(), 1u);
  // The 4 of the pending action is joined by the top bit, which the snapshots of painted pages
  // above do not carry. The 16 x 16 size is that of the blank picture, not of the 120 x 90 canvas.
  EXPECT_EQ(app.sent[0].flags, 0x80000004u);
  EXPECT_EQ(app.sent[0].width, 16);
  EXPECT_EQ(app.sent[0].height, 16);
}

TEST_F(DvAppSnapshotTest, WithoutAPageViewTheGivenImageIsStillReleased) {
  app.view = nullptr;
  gfx::BitmapContext picture(4, 4);
  app.SendPDSnapshot(PDNewImageHandle(picture.Snapshot()));  // LeakSanitizer reports it if kept
  EXPECT_TRUE(app.sent.empty());
}

TEST_F(DvAppSnapshotTest, AttendeeSendsNothingButTheViewRepaints) {
  app.SetPresenter(false);
  app.CaptureSnapshot(1);
  EXPECT_TRUE(app.sent.empty());
  EXPECT_FALSE(app.ShouldSendSnapshot());
  EXPECT_GT(app.canvasChanges, 0);
  // The request is remembered although nothing went out, since no snapshot was sent that could use
  // it up.
  EXPECT_EQ(app.GetSnapshotCaptureAction(), CDvApp::kCaptureSet);
  // Switched off: nothing is sent even for a presenter.
  app.SetPresenter(true);
  // Presenting is not enough by itself: capturing must be switched on as well.
  app.CaptureSnapshot(0);
  EXPECT_FALSE(app.ShouldSendSnapshot());
  EXPECT_TRUE(app.sent.empty());
}

TEST_F(DvAppSnapshotTest, MemoryContextTakesTheFocusPageOr300Square) {
  std::unique_ptr<GraphicContext> gc(app.CreateMemoryGC(&view));
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->GetMapMode(), GraphicContext::kMapPixels);
  EXPECT_EQ(gc->GetRect().width, 58);  // 60 x 40 pixels less 2
  EXPECT_EQ(gc->GetRect().height, 38);
  // With no current page and both positions at -1 there is no page to measure, so the context
  // falls back to 300 x 300.
  doc.SetCurrentPage(nullptr);
  doc.SetFocusPagePos(-1);
  doc.SetCurrentPagePos(-1);
  std::unique_ptr<GraphicContext> square(app.CreateMemoryGC(&view));
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->GetRect().width, 300);
  EXPECT_EQ(square->GetRect().height, 300);
  EXPECT_EQ(app.CreateMemoryGC(nullptr), nullptr);
  // ReleaseGC takes over the context through the slot, so the unique_ptr gives it up first;
  // otherwise it would be deleted twice. A null slot is accepted too.
  GraphicContext* slot = square.release();
  app.ReleaseGC(&view, &slot);
  app.ReleaseGC(&view, nullptr);
}

// ---- deferred deletion ---------------------------------------------------------

class Counted : public CPDObject {
 public:
  // The counter belongs to the test and outlives the object, so a deletion can still be read after
  // the object is gone.
  explicit Counted(int* deleted) : m_deleted(deleted) {}
  ~Counted() override { ++*m_deleted; }

 private:
  int* m_deleted;
};

TEST_F(DvAppSnapshotTest, QueueAgesEntriesByTheProcessClock) {
  platform::ManualClock clock;
  // The entry is stamped at 1000 s. At 1059 s its age is 59 and it stays; at 1060 s it is 60 and
  // goes, so an entry is freed once its age reaches the limit, not when it has passed it.
  clock.Set(1000s);
  platform::SetProcessClock(&clock);
  int deleted = 0;
  ASSERT_TRUE(app.AddToGCQueue(new Counted(&deleted), CDvApp::kGCDeletePage));
  app.CleanGCQueue(60);
  EXPECT_EQ(deleted, 0);
  clock.Advance(59s);
  app.CleanGCQueue(60);
  EXPECT_EQ(deleted, 0);
  clock.Advance(1s);
  app.CleanGCQueue(60);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(app.GetGCQueueSize(), 0u);
  // Queued this very moment: age 0 frees it.
  ASSERT_TRUE(app.AddToGCQueue(new Counted(&deleted), CDvApp::kGCDeletePage));
  app.CleanGCQueue(0);
  EXPECT_EQ(deleted, 2);
}

TEST_F(DvAppSnapshotTest, DroppedAndUnknownEntriesLeaveTheirObjects) {
  int deleted = 0;
  // Both objects live on the stack, so the queue must never delete them. Cleaning removes their
  // entries all the same, and a null object is refused before it gets in.
  Counted dropped(&deleted), unknown(&deleted);
  EXPECT_FALSE(app.AddToGCQueue(static_cast<CPDObject*>(nullptr), 0));
  ASSERT_TRUE(app.AddToGCQueue(&dropped, CDvApp::kGCDropEntry));
  ASSERT_TRUE(app.AddToGCQueue(&unknown, 7));
  app.CleanGCQueue(0);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(app.GetGCQueueSize(), 0u);
}

TEST_F(DvAppSnapshotTest, QueuedPageIsFreedByTheCleaning) {
  auto* page = new CPDWbPage(&doc);
  // A page is queued without naming a kind, and cleaning with age 0 takes it at once.
  ASSERT_TRUE(app.AddToGCQueue(page));
  EXPECT_EQ(app.GetGCQueueSize(), 1u);
  app.CleanGCQueue(0);  // LeakSanitizer reports the page if it stays
  EXPECT_EQ(app.GetGCQueueSize(), 0u);
}

}  // namespace
