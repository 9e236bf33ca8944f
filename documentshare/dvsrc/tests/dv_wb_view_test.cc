// The page view over a document with one page that paints a known
// picture, and a viewer application that notes every UI request.

#include "documentshare/dvsrc/dv_wb_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <numbers>
#include <utility>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/dv_wb_layout.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pdu/pd_network_pdu.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace {

namespace gfx = platform::gfx;
using namespace std::chrono_literals;

// Notes what the page view asks of the UI.
class PageApp : public CDvApp {
 public:
  Rect viewRect{0, 0, 700, 1000};
  bool centred = true;
  int tool = 0;
  CDvRemoteView* remote = nullptr;
  std::vector<Rect> canvases;
  std::vector<std::pair<int, int>> scrolls;  // (h, v): x first
  int refreshes = 0;
  std::vector<std::pair<int, int>> lasers;
  std::vector<int> zooms;
  std::vector<std::pair<int, unsigned long>> commands;
  bool snapshots = false;
  std::vector<std::pair<int, int>> sentSnapshots;  // sizes; (0, 0) for none

  bool GetWbViewRect(Rect& r) const override {
    r = viewRect;
    return true;
  }
  bool IsSupportShareContentCentered() const override { return centred; }
  void SetWbCanvasFrame(const Rect& frame) override { canvases.push_back(frame); }
  void WbViewScrollPointTo(int16_t v, int16_t h) override { scrolls.emplace_back(h, v); }
  void SetFocusToTativeFrame() override { ++refreshes; }
  void DrawLaserPointer(int x, int y) override { lasers.emplace_back(x, y); }
  void NotifyUIZoomChange(int percent) override { zooms.push_back(percent); }
  int HandleCommand(int command, unsigned long param) override {
    commands.emplace_back(command, param);
    return command == 10109 || command == 10144 ? 1 : 0;
  }
  int GetCurrentToolType() const override { return tool; }
  void UpdateUICtrl(unsigned long flags) override { controls.push_back(flags); }
  void PlaySystemBeep() override { ++beeps; }
  std::vector<unsigned long> controls;
  int beeps = 0;
  CDvRemoteView* GetRemoteView() const override { return remote; }
  CDvWbView* wbView = nullptr;
  CDvWbView* GetWbView() const override { return wbView; }
  bool ShouldSendSnapshot() const override { return snapshots; }
  bool GetWbCanvasFrameSize(int& w, int& h) const override {
    w = viewRect.right - viewRect.left;
    h = viewRect.bottom - viewRect.top;
    return true;
  }
  void SendPDSnapshot(unsigned long image) override {
    const gfx::RetainedImage* picture = PDImageOf(image);
    sentSnapshots.emplace_back(picture != nullptr ? picture->width() : 0, picture != nullptr ? picture->height() : 0);
    CDvApp::SendPDSnapshot(image);
  }
};

// A page that counts its draws and paints a red block over the top-left
// quarter of itself, measured from the drawing rectangle's top left (y
// down, as the engine draws).
class MarkPage : public CPDWbPage {
 public:
  using CPDWbPage::CPDWbPage;
  using CPDWbPage::Draw;
  void Draw(void* context) override {
    ++draws;
    GraphicContext* gc = context != nullptr ? *static_cast<GraphicContext**>(context) : nullptr;
    if (gc == nullptr || gc->GetCurrentGC() == nullptr) return;
    const PDFloatRect r = gc->GetRect();
    gfx::Context& c = *gc->GetCurrentGC();
    c.Save();
    c.SetFillColor(gfx::Color{1, 0, 0, 1});
    c.FillRect(gfx::Rect(r.x, r.y, r.width / 2, r.height / 2));
    c.Restore();
  }
  int draws = 0;
};

// A document of three pages whose first is shown, attached to a page view
// of the noting application, which is the process's.
struct Deck {
  Deck() {
    CDvWbView::ResetForTesting();
    CDvWbView::FreeGworldBuffer();
    DvSetZoomFactor(1.0);
    DvSetApp(&app);
    doc.SetDocID(7);
    doc.SetPageCount(3);
    for (unsigned short p = 0; p < 3; ++p) doc.AddPageOffsetItem(p);
    app.AddDocument(&doc);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
    doc.AddView(&view);
    view.SetMasterDoc(&doc);
    page = new MarkPage(&doc);
    auto* header = new CPDWbPageHeader();
    header->SetPageNo(0);
    page->SetPDPageHeader(header, 1);
    doc.SetCurrentPage(page);
    doc.SetCurrentPagePos(0);
    doc.SetFocusPagePos(0);
    SetPage(600, 800, 0);
  }
  ~Deck() {
    doc.RemoveView(&view);
    app.RemoveDocument(&doc);
    CDvApp::Reset();
    DvSetApp(nullptr);
    CDvWbView::FreeGworldBuffer();
    DvSetZoomFactor(1.0);
  }
  // The page in pixels at zoom 1, turned by degree.
  void SetPage(int w, int h, int degree) {
    const tagUPDRect16 frame{0, 0, static_cast<uint16_t>(w * 15), static_cast<uint16_t>(h * 15)};
    page->GetPDPageHeader()->SetPageFrame(frame);
    page->GetPDPageHeader()->SetDocumentRotationDegree(static_cast<unsigned short>(degree));
    doc.GetPageOffsetItem(0)->rcFrame = frame;
  }
  void SetClient(int w, int h) { app.viewRect = Rect{0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w)}; }

  PageApp app;
  PDTempFolderScope tmp;
  CPDDocument doc;
  CDvWbView view{&app};
  MarkPage* page = nullptr;
};

class DvWbViewTest : public ::testing::Test, public Deck {};

// ---- layout -----------------------------------------------------------------------

TEST_F(DvWbViewTest, FitInWindowZoomFollowsThePagesTurn) {
  SetClient(800, 600);
  const struct {
    int degree;
    double zoom;
  } cases[] = {{0, 9000.0 / 15840}, {90, 9000.0 / 12240}, {180, 9000.0 / 15840}, {270, 9000.0 / 12240}};
  for (const auto& c : cases) {
    SetPage(816, 1056, c.degree);  // 12240 x 15840 twips
    doc.SetDocZoomFactor(1);
    const CDvWbView::LayoutRequest request{7, kDvFitPage};
    view.OnLayoutPage(&request);
    EXPECT_NEAR(doc.GetDocZoomFactor(), c.zoom, 1e-9) << c.degree;
    EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), kDvFitPage);
  }
  EXPECT_NEAR(doc.GetDocZoomFactor(), 0.735, 0.001);
  // A document that is not the active one is not laid out.
  CDvApp::SetActiveDoc({true, 0, 0, nullptr});
  doc.SetDocZoomFactor(1);
  const CDvWbView::LayoutRequest request{7, kDvFitWidth};
  view.OnLayoutPage(&request);
  EXPECT_EQ(doc.GetDocZoomFactor(), 1.0);
}

// A page turn lays its page out again: at the zoom the page already had
// the switch (and its slide transition) stands; a zoom that changes ends it.
// A node under the document that counts the size changes it is told of.
class SizeCounter : public CPDNodeBase {
 public:
  explicit SizeCounter(CPDNodeBase* parent) : CPDNodeBase(parent) {}
  void OnSize() override { ++sizes; }
  int sizes = 0;
};

// A zoom change reaches the active document's nodes, so that embedded
// objects follow it.
TEST_F(DvWbViewTest, AZoomChangeReachesTheDocumentsNodes) {
  auto* object = new SizeCounter(&doc);  // owned by the document
  view.OnZoomContextChanged();
  EXPECT_EQ(object->sizes, 1);
}

TEST_F(DvWbViewTest, ALayoutEndsAPageSwitchOnlyWhenTheZoomChanges) {
  SetClient(800, 600);
  SetPage(816, 1056, 0);
  const CDvWbView::LayoutRequest fit{7, kDvFitPage};
  view.OnLayoutPage(&fit);
  view.SetIsSwitchPage(1);
  view.OnLayoutPage(&fit);
  EXPECT_EQ(view.GetIsSwitchPage(), 1);
  SetPage(1056, 816, 0);  // another page shape: another zoom
  view.OnLayoutPage(&fit);
  EXPECT_EQ(view.GetIsSwitchPage(), 0);
}

TEST_F(DvWbViewTest, CanvasHoldsTheTurnedPageAndScrollsToTheOrigin) {
  SetClient(1000, 700);
  doc.GetZoomContext().SetOrgX(1500);
  doc.GetZoomContext().SetOrgY(3000);
  SetPage(600, 800, 0);
  view.InvalidateClient();
  ASSERT_EQ(app.canvases.size(), 1u);
  EXPECT_EQ(app.canvases[0].right, 1000);
  EXPECT_EQ(app.canvases[0].bottom, 800);
  EXPECT_EQ(app.scrolls.back(), std::make_pair(100, 200));
  EXPECT_EQ(app.refreshes, 1);
  SetPage(600, 1200, 90);
  view.InvalidateClient();
  EXPECT_EQ(app.canvases.back().right, 1200);  // the page's height across
  EXPECT_EQ(app.canvases.back().bottom, 700);
  // No view page: everything is laid out at half size.
  doc.SetCurrentPagePos(-1);
  doc.SetFocusPagePos(-1);
  view.InvalidateClient();
  EXPECT_EQ(DvGetZoomFactor(), 0.5);
}

TEST_F(DvWbViewTest, ZoomAtPointCentresTheClickedPointInTwips) {
  SetClient(1000, 700);
  view.OnZoomAtPoint(tagPDPoint{15000, 9000}, true);
  EXPECT_NEAR(doc.GetDocZoomFactor(), 1.2, 1e-12);
  // The clicked point lands in the middle of the client at the new zoom.
  EXPECT_EQ(doc.GetZoomContext().GetOrgX(), 15000 - 6250);
  EXPECT_EQ(doc.GetZoomContext().GetOrgY(), 9000 - 4375);
  EXPECT_EQ(view.GetZoomStackSize(), 1u);
  ASSERT_FALSE(app.zooms.empty());
  EXPECT_EQ(app.zooms.back(), 120);
  // The stack gives nothing back.
  view.ZoomBack();
  EXPECT_NEAR(doc.GetDocZoomFactor(), 1.2, 1e-12);
  // A tool drag narrower than 10 pixels is the zoom-in command.
  view.OnToolZoom(tagPDPoint{1500, 1500}, tagPDPoint{1590, 3000}, 0);
  EXPECT_NEAR(doc.GetDocZoomFactor(), 1.44, 1e-12);
  EXPECT_EQ(view.GetZoomStackSize(), 2u);
}

// ---- commands and notifications --------------------------------------------------------

TEST_F(DvWbViewTest, CommandTable) {
  const struct {
    int command;
    unsigned long param;
    int handled;
    double zoom;  // the document's zoom afterwards (starting from 1)
  } cases[] = {
      {11500, 12, 1, 2.0},  {11500, 6, 1, 0.25}, {11500, 10, 1, 1.25}, {11500, 4, 1, 1.0},
      {11500, 0, 0, 1.0},   {11500, 3, 0, 1.0},  {10153, 15000, 1, 1.5}, {10153, 0, 1, 1.0},
      {10135, 0, 1, 1.2},   {10210, 0, 0, 1.0},  {12345, 0, 0, 1.0},
  };
  for (const auto& c : cases) {
    doc.SetDocZoomFactor(1);
    app.commands.clear();
    EXPECT_EQ(view.HandleCommand(c.command, c.param), c.handled) << c.command << "/" << c.param;
    EXPECT_NEAR(doc.GetDocZoomFactor(), c.zoom, 1e-12) << c.command << "/" << c.param;
  }
  // The fit-in-window preset is the viewer application's own command.
  app.commands.clear();
  view.HandleCommand(11500, 4);
  EXPECT_EQ(app.commands, (std::vector<std::pair<int, unsigned long>>{{10145, 0}, {10144, 0}}));
  // Full screen asked with a param is the viewer application's; without
  // one the view hands it on the same way.
  for (unsigned long param : {1ul, 0ul}) {
    app.commands.clear();
    EXPECT_EQ(view.OnCommand(10109, param), 1);
    EXPECT_EQ(app.commands, (std::vector<std::pair<int, unsigned long>>{{10109, 1}})) << param;
  }
  // Without a document nothing is handled.
  CDvWbView lone(&app);
  EXPECT_EQ(lone.HandleCommand(10153, 15000), 0);
}

TEST_F(DvWbViewTest, NotificationsWhileOutputIsLockedAreDropped) {
  view.LockOutput();
  EXPECT_EQ(view.OnDocNotify(10042, 0), 0);
  EXPECT_TRUE(app.canvases.empty());
  view.UnlockOutput();
  EXPECT_EQ(view.OnDocNotify(10042, 0), 1);
  EXPECT_EQ(app.canvases.size(), 1u);
  EXPECT_EQ(view.OnDocNotify(10099, 0), 0);
}

TEST_F(DvWbViewTest, ApplicationGoingAwayDetachesTheView) {
  class Owner : public PageApp {
   public:
    CDvWbView* wb = nullptr;
    CDvWbView* GetWbView() const override { return wb; }
  } owner;
  CDvWbView mine(&owner);
  owner.wb = &mine;
  DvSetApp(&owner);
  DvSetApp(nullptr);
  EXPECT_EQ(mine.GetApp(), nullptr);
}

TEST_F(DvWbViewTest, ControlFlagsFollowTheRightsAndThePage) {
  const struct {
    bool presenter;
    unsigned long rights;
    bool centred;
    bool objectPage;
    unsigned long flags;
  } cases[] = {
      {true, 0, true, false, 0xFFFFFFFFul},
      {false, 0x1 | 0x2, true, false, 0x43 | 0x200000},
      {false, 0x1 | 0x2, false, false, 0x43},
      {false, 0x10000 | 0x100, true, true, 0x100},
  };
  for (const auto& c : cases) {
    CDvSessionCtrlContext::ResetForTesting();
    doc.SetPresenter(c.presenter ? 1 : 0);
    doc.GetSessionCtrlContext().SetCanDo(0, c.rights, 1);
    app.centred = c.centred;
    if (c.objectPage) {
      doc.GetPageOffsetItem(0)->rcFrame = tagUPDRect16{0, 0, 1, 1};
    } else {
      SetPage(600, 800, 0);
    }
    app.controls.clear();
    view.OnDocNotify(10022, 0);
    EXPECT_EQ(app.controls, (std::vector<unsigned long>{c.flags})) << std::hex << c.rights;
  }
  CDvSessionCtrlContext::ResetForTesting();
}

TEST_F(DvWbViewTest, MouseDownWithoutACurrentPageBeeps) {
  tagPDPoint at{10, 10};
  bool handled = true;
  EXPECT_EQ(view.DefMessageHandler(0, 0, &at, handled), 0);
  EXPECT_EQ(app.beeps, 0);
  doc.SetCurrentPagePos(-1);
  view.DefMessageHandler(0, 0, &at, handled);
  EXPECT_EQ(app.beeps, 1);
  EXPECT_FALSE(handled);
}

// ---- painting ----------------------------------------------------------------------

TEST_F(DvWbViewTest, CentredQuarterTurnFillsATurnedBufferAndTurnsItOntoTheScreen) {
  SetClient(1000, 700);
  SetPage(600, 800, 90);
  gfx::RecordingContext screen;
  view.SetScreenPtr(&screen);
  view.OnPaint(1);
  ASSERT_NE(CDvWbView::GetGworldBuffer(), nullptr);
  EXPECT_EQ(CDvWbView::GetGworldBuffer()->width(), 700);
  EXPECT_EQ(CDvWbView::GetGworldBuffer()->height(), 1000);
  EXPECT_EQ(page->draws, 1);
  std::vector<gfx::RecordingContext::Op> images;
  for (const auto& op : screen.ops()) {
    if (op.kind == gfx::RecordingContext::OpKind::kDrawImage) images.push_back(op);
  }
  ASSERT_EQ(images.size(), 1u);
  const gfx::AffineTransform expected =
      gfx::AffineTransform::Translation(1000, 0).Concat(gfx::AffineTransform::Rotation(std::numbers::pi / 2));
  EXPECT_NEAR(images[0].transform.a, expected.a, 1e-6);
  EXPECT_NEAR(images[0].transform.b, expected.b, 1e-6);
  EXPECT_NEAR(images[0].transform.c, expected.c, 1e-6);
  EXPECT_NEAR(images[0].transform.d, expected.d, 1e-6);
  EXPECT_NEAR(images[0].transform.tx, 1000, 1e-6);
  EXPECT_NEAR(images[0].transform.ty, 0, 1e-6);
  EXPECT_EQ(images[0].rect, gfx::Rect(0, 0, 700, 1000));
  EXPECT_EQ(images[0].image_width, 700);
  EXPECT_EQ(images[0].image_height, 1000);
}

// The screen a paint should leave, worked out here from the page's layout
// in the buffer and the turn the screen applies: every screen pixel is
// taken back through the turn into the buffer, where the page (white, its
// top-left quarter red) lies at the page origin. Screen and buffer run
// from the top left, y down.
gfx::Image ExpectedScreen(int sw, int sh, const gfx::AffineTransform& turn, gfx::Rect pageInBuffer) {
  gfx::Image out(sw, sh);
  const gfx::AffineTransform back = turn.Inverted();
  for (int row = 0; row < sh; ++row) {
    for (int x = 0; x < sw; ++x) {
      const gfx::Point b = back.Apply(gfx::Point{x + 0.5, row + 0.5});
      gfx::Image::Pixel p{};
      if (pageInBuffer.Contains(b)) {
        const bool red = b.x < pageInBuffer.x() + pageInBuffer.width() / 2 &&
                         b.y < pageInBuffer.y() + pageInBuffer.height() / 2;
        p = red ? gfx::Image::Pixel{255, 0, 0, 255} : gfx::Image::Pixel{255, 255, 255, 255};
      }
      out.SetPixel(x, row, p);
    }
  }
  return out;
}

// Pixels further apart than tolerance in any channel.
int Mismatches(const gfx::Image& a, const gfx::Image& b, int tolerance) {
  int bad = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const gfx::Image::Pixel p = a.PixelAt(x, y), q = b.PixelAt(x, y);
      if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance ||
          std::abs(p.a - q.a) > tolerance)
        ++bad;
    }
  }
  return bad;
}

TEST_F(DvWbViewTest, PaintedScreenMatchesTheTurnedCentredPage) {
  SetClient(100, 70);
  const struct {
    int degree;
    int bw, bh;
    gfx::AffineTransform turn;
    gfx::Rect page;  // where the centred page lies in the buffer
  } cases[] = {
      {0, 100, 80, gfx::AffineTransform{}, gfx::Rect(20, 0, 60, 80)},
      {90, 70, 100,
       gfx::AffineTransform::Translation(100, 0).Concat(gfx::AffineTransform::Rotation(std::numbers::pi / 2)),
       gfx::Rect(5, 10, 60, 80)},
      {180, 100, 80,
       gfx::AffineTransform::Translation(100, 80).Concat(gfx::AffineTransform::Rotation(std::numbers::pi)),
       gfx::Rect(20, 0, 60, 80)},
  };
  for (const auto& c : cases) {
    SetPage(60, 80, c.degree);
    page->InvalidSnapShot(0);
    // A view's context: top left, y down.
    gfx::BitmapContext screen(100, 80, gfx::BitmapContext::Origin::kTopLeft);
    view.SetScreenPtr(&screen);
    view.OnPaint(1);
    ASSERT_EQ(CDvWbView::GetGworldBuffer()->width(), c.bw) << c.degree;
    ASSERT_EQ(CDvWbView::GetGworldBuffer()->height(), c.bh) << c.degree;
    const gfx::Image shown = screen.ToImage();
    const gfx::Image expected = ExpectedScreen(100, 80, c.turn, c.page);
    // Edges may land a pixel either way.
    EXPECT_LE(Mismatches(shown, expected, 8), 100) << c.degree;
    EXPECT_EQ(shown.PixelAt(50, 40), expected.PixelAt(50, 40)) << c.degree;
  }
}

TEST_F(DvWbViewTest, CachedSnapshotRepaintsWithoutDrawingTheShapesOnlyWhenUnturned) {
  SetClient(100, 70);
  SetPage(60, 80, 0);
  gfx::BitmapContext screen(100, 80);
  view.SetScreenPtr(&screen);
  view.OnPaint(1);  // makes the buffer at the paint's size
  ASSERT_EQ(page->draws, 1);
  gfx::BitmapContext cached(100, 80);
  cached.SetFillColor(gfx::Color{0, 0, 1, 1});
  cached.FillRect(gfx::Rect(0, 0, 100, 80));
  page->SetCurrentSnapShot(PDNewImageHandle(cached.Snapshot()));
  view.OnPaint(1);
  EXPECT_EQ(page->draws, 1);  // from the snapshot
  EXPECT_NE(page->GetCurrentSnapShot(), 0u);
  const gfx::Image shown = screen.ToImage();
  EXPECT_EQ(shown.PixelAt(50, 40).b, 255);  // the snapshot's blue
  SetPage(60, 80, 90);
  page->SetCurrentSnapShot(PDNewImageHandle(cached.Snapshot()));
  view.OnPaint(1);
  EXPECT_EQ(page->draws, 2);  // a turned page takes the full path
}

// A repaint from the kept picture: the buffer is cleared, the page filled
// white, the picture drawn over it, and the buffer drawn over the screen.
// A page narrower than the buffer leaves clear sides, whatever the buffer
// held before (an opaque green picture here); a page that covers the
// buffer leaves none. The kept picture is transparent on its left half and
// half-transparent blue on its right (at the page's size, as a full paint
// keeps it, it is drawn one to one).
TEST_F(DvWbViewTest, ARepaintFromTheKeptPictureIsItOverAWhitePageOnAClearBuffer) {
  struct Case {
    int page_w;
    gfx::Image::Pixel side;  // on the screen, beside the page
  };
  const gfx::Image::Pixel red{255, 0, 0, 255}, white{255, 255, 255, 255};
  for (const Case& c : {Case{60, red}, Case{100, white}}) {
    SCOPED_TRACE(c.page_w);
    CDvWbView::FreeGworldBuffer();
    SetClient(100, 80);
    SetPage(c.page_w, 80, 0);
    gfx::BitmapContext screen(100, 80);
    view.SetScreenPtr(&screen);
    view.OnPaint(1);  // makes the buffer at the paint's size
    gfx::BitmapContext green(100, 80);
    green.SetFillColor(gfx::Color{0, 1, 0, 1});
    green.FillRect(gfx::Rect(0, 0, 100, 80));
    page->SetCurrentSnapShot(PDNewImageHandle(green.Snapshot()));
    view.OnPaint(1);
    gfx::BitmapContext kept(100, 80);
    kept.SetFillColor(gfx::Color{0, 0, 1, 0.5});
    kept.FillRect(gfx::Rect(50, 0, 50, 80));
    page->SetCurrentSnapShot(PDNewImageHandle(kept.Snapshot()));
    screen.SetFillColor(gfx::Color{1, 0, 0, 1});
    screen.FillRect(gfx::Rect(0, 0, 100, 80));
    const int draws = page->draws;
    view.OnPaint(1);
    ASSERT_EQ(page->draws, draws) << "not repainted from the kept picture";
    const gfx::Image shown = screen.ToImage();
    EXPECT_EQ(shown.PixelAt(2, 40), c.side);
    EXPECT_EQ(shown.PixelAt(97, 40).a, 255);
    EXPECT_EQ(shown.PixelAt(40, 40), white);  // transparent over the white page
    if (c.page_w == 100) {
      // Drawn one to one: half blue over white, half white with the blue
      // channel full.
      const gfx::Image::Pixel blue = shown.PixelAt(60, 40);
      EXPECT_NEAR(blue.r, 128, 1);
      EXPECT_NEAR(blue.g, 128, 1);
      EXPECT_EQ(blue.b, 255);
      EXPECT_EQ(blue.a, 255);
    }
    // The buffer keeps what was shown, for the page's next transition.
    const gfx::Image buffer = CDvWbView::GetGworldBuffer()->ToImage();
    EXPECT_EQ(buffer.PixelAt(2, 40).a, c.side == red ? 0 : 255);
    EXPECT_EQ(buffer.PixelAt(40, 40), white);
  }
}

// A repaint from the picture a full paint kept shows the same, whatever the
// buffer came to hold meanwhile (green here): a page
// covering the buffer is kept opaque and drawn over everything; a narrower
// one leaves clear sides, so the buffer is cleared and filled under it.
TEST_F(DvWbViewTest, ARepaintFromAFullPaintsPictureShowsWhatTheFullPaintShowed) {
  RegisterFormatObjects();
  RegisterShapeObjects();
  auto* group = new CPDShapeGroup;
  group->SetPDDocument(&doc);
  ASSERT_NE(page->AddObject(group, PDOBJSET_SHAPE_GROUP, 0), 0u);
  page->InitializeShapeGroup();
  for (const int page_w : {100, 60}) {
    SCOPED_TRACE(page_w);
    CDvWbView::FreeGworldBuffer();
    page->InvalidSnapShot(0);
    SetClient(100, 80);
    SetPage(page_w, 80, 0);
    gfx::BitmapContext screen(100, 80);
    view.SetScreenPtr(&screen);
    const auto paint = [&] {
      screen.SetFillColor(gfx::Color{1, 0, 0, 1});
      screen.FillRect(gfx::Rect(0, 0, 100, 80));
      view.OnPaint(1);
      return screen.ToImage();
    };
    const int draws = page->draws;
    paint();
    ASSERT_EQ(page->draws, draws + 1);
    ASSERT_NE(page->GetCurrentSnapShot(), 0u);
    const gfx::Image clean = paint();
    gfx::BitmapContext* buffer = CDvWbView::GetGworldBuffer();
    ASSERT_NE(buffer, nullptr);
    buffer->SetFillColor(gfx::Color{0, 1, 0, 1});
    buffer->FillRect(gfx::Rect(0, 0, buffer->width(), buffer->height()));
    const gfx::Image repainted = paint();
    ASSERT_EQ(page->draws, draws + 1) << "not repainted from the kept picture";
    EXPECT_EQ(Mismatches(repainted, clean, 0), 0);
    EXPECT_EQ(repainted.PixelAt(2, 40), (page_w == 100 ? gfx::Image::Pixel{255, 255, 255, 255}
                                                        : gfx::Image::Pixel{255, 0, 0, 255}));
  }
  CPDObjectFactory::ResetForTesting();
}

TEST_F(DvWbViewTest, FullPaintKeepsThePicturesOfPagesWithGroupsOnly) {
  gfx::RecordingContext screen;
  view.SetScreenPtr(&screen);
  view.OnPaint(1);
  EXPECT_EQ(page->GetCurrentSnapShot(), 0u);  // no groups: the picture is released
  RegisterFormatObjects();
  RegisterShapeObjects();
  auto* group = new CPDShapeGroup;
  group->SetPDDocument(&doc);
  ASSERT_NE(page->AddObject(group, PDOBJSET_SHAPE_GROUP, 0), 0u);
  page->InitializeShapeGroup();
  ASSERT_EQ(page->GetShapeGroups().size(), 1u);
  view.OnPaint(1);
  EXPECT_EQ(page->draws, 2);
  EXPECT_NE(page->GetCurrentSnapShot(), 0u);
  view.OnPaint(1);
  EXPECT_EQ(page->draws, 2);  // repainted from the kept picture
  // A zoom drops it.
  view.OnDocNotify(10023, 0);
  view.OnPaint(1);
  EXPECT_EQ(page->draws, 3);
  CPDObjectFactory::ResetForTesting();
}

TEST_F(DvWbViewTest, PageSwitchRunsTheSlideTransitionOnceThenCopiesAsUsual) {
  static int runs = 0;
  runs = 0;
  CPDWbPage::SetPlayers(nullptr, [](void*, void*, unsigned long, CPDWbPage*, void*, CPDWbPage::TransitionRest*) {
    ++runs;
    return true;
  });
  tagPDTransition transition{};
  transition.wTransitionCode = 1;
  page->SetPageTransition(transition);
  gfx::RecordingContext screen;
  view.SetScreenPtr(&screen);
  const auto copies = [&] {
    return std::count_if(screen.ops().begin(), screen.ops().end(),
                         [](const auto& op) { return op.kind == gfx::RecordingContext::OpKind::kDrawImage; });
  };
  view.OnPaint(1);
  EXPECT_EQ(copies(), 1);
  view.OnDocNotify(10006, 0);  // the focus page is about to change
  EXPECT_EQ(view.GetIsSwitchPage(), 1);
  EXPECT_NE(view.GetPreviousPageSnapShot(), 0u);
  view.OnPaint(1);
  EXPECT_EQ(runs, 1);
  // Over at once, the transition leaves the page alone on the screen: the
  // page is drawn as usual after it, with what lies on it.
  EXPECT_EQ(copies(), 2);
  EXPECT_EQ(view.GetIsSwitchPage(), 0);
  EXPECT_EQ(view.GetPreviousPageSnapShot(), 0u);
  view.OnPaint(1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(copies(), 3);
  CPDWbPage::SetPlayers(nullptr, nullptr);
}

// A turn announced before the view ever painted leaves no picture to go
// from: the transition has nothing to draw, so the paint shows the page.
TEST_F(DvWbViewTest, ASwitchWithNoEarlierPictureShowsThePageAtOnce) {
  static int runs = 0;
  runs = 0;
  CPDWbPage::SetPlayers(nullptr, [](void*, void*, unsigned long, CPDWbPage*, void*, CPDWbPage::TransitionRest*) {
    ++runs;
    return true;
  });
  tagPDTransition transition{};
  transition.wTransitionCode = 1;
  page->SetPageTransition(transition);
  gfx::RecordingContext screen;
  view.SetScreenPtr(&screen);
  view.OnDocNotify(10006, 0);
  ASSERT_EQ(view.GetIsSwitchPage(), 1);
  ASSERT_EQ(view.GetPreviousPageSnapShot(), 0u);
  view.OnPaint(1);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(std::count_if(screen.ops().begin(), screen.ops().end(),
                          [](const auto& op) { return op.kind == gfx::RecordingContext::OpKind::kDrawImage; }),
            1);
  EXPECT_EQ(page->draws, 1);
  EXPECT_EQ(view.GetIsSwitchPage(), 0);
  CPDWbPage::SetPlayers(nullptr, nullptr);
}

// A replayed turn: the page shown is held, drawn afresh, as the picture
// the next switch leaves (that switch keeps it), and the switch is dated
// back, so the transition counts from the recorded turn.
TEST_F(DvWbViewTest, AHeldPageAndADatedSwitchReachTheTransition) {
  platform::ManualClock clock;
  clock.Advance(1000ms);
  platform::RunLoop::Main().SetClock(&clock);
  static std::optional<platform::Duration> turn;
  turn.reset();
  CPDWbPage::SetPlayers(nullptr, [](void*, void*, unsigned long, CPDWbPage* p, void*, CPDWbPage::TransitionRest*) {
    turn = p->GetSlideTransitionTurn();
    return true;
  });
  tagPDTransition transition{};
  transition.wTransitionCode = 1;
  page->SetPageTransition(transition);
  gfx::RecordingContext screen;
  view.SetScreenPtr(&screen);
  // No switch under way: dating it changes nothing.
  view.DateSwitch(300ms);
  EXPECT_EQ(view.GetIsSwitchPage(), 0);
  // Never painted before, the page is drawn for the picture.
  const int drawn = page->draws;
  ASSERT_TRUE(view.HoldPageForSwitch());
  EXPECT_GT(page->draws, drawn);
  const unsigned long held = view.GetPreviousPageSnapShot();
  EXPECT_NE(held, 0u);
  EXPECT_EQ(view.GetIsSwitchPage(), 1);
  view.OnDocNotify(10006, 0);  // the turn replayed
  EXPECT_EQ(view.GetPreviousPageSnapShot(), held);
  clock.Advance(20ms);
  view.DateSwitch(55ms);
  view.OnPaint(1);
  ASSERT_TRUE(turn.has_value());
  EXPECT_EQ(*turn, 1020ms - 55ms);
  CPDWbPage::SetPlayers(nullptr, nullptr);
  platform::RunLoop::Main().SetClock(nullptr);
}

TEST_F(DvWbViewTest, DrawingDisabledOrAnEmptyClientPaintsNothing) {
  gfx::RecordingContext screen;
  view.SetScreenPtr(&screen);
  view.DisableDraw();
  view.OnPaint(1);
  view.EnableDraw();
  SetClient(0, 700);
  view.OnPaint(1);
  EXPECT_EQ(page->draws, 0);
  EXPECT_TRUE(screen.ops().empty());
}

TEST_F(DvWbViewTest, InformationDocumentSendsAnEmptySnapshot) {
  class InfoApp : public PageApp {
   public:
    bool IsInfoDoc(const CPDDoc*) const override { return true; }
  } info;
  info.snapshots = true;
  CDvWbView infoView(&info);
  doc.AddView(&infoView);
  infoView.SetMasterDoc(&doc);
  gfx::RecordingContext screen;
  infoView.SetScreenPtr(&screen);
  infoView.OnPaint(1);
  doc.RemoveView(&infoView);
  EXPECT_EQ(page->draws, 0);
  EXPECT_EQ(info.sentSnapshots, (std::vector<std::pair<int, int>>{{0, 0}}));
}


// ---- laser pointer ----------------------------------------------------------------

TEST_F(DvWbViewTest, LaserGridScrollsOncePerNewCellThatIsNotInView) {
  SetClient(1000, 800);
  SetPage(3000, 2000, 0);  // 4 columns of 750, 3 rows of 667
  view.PanLaserPointer(800, 100);
  int column = -1, row = -1;
  view.GetLaserCell(column, row);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 0);
  // The cell's right edge (1500) is 500 beyond the client, inside the page.
  EXPECT_EQ(app.scrolls, (std::vector<std::pair<int, int>>{{505, 0}}));
  view.PanLaserPointer(900, 200);  // the same cell
  EXPECT_EQ(app.scrolls.size(), 1u);
  view.PanLaserPointer(3000, 100);  // off the page
  view.GetLaserCell(column, row);
  EXPECT_EQ(column, 1);
  view.InitSectorValue();
  view.GetLaserCell(column, row);
  EXPECT_EQ(column, -1);
  EXPECT_EQ(view.GetLastLaserSent().x, -1);
}

TEST_F(DvWbViewTest, RemotePointerShowsOnTheTurnedCentredPage) {
  // A 600 x 800 page turned a quarter in a 1200 x 700 client: the page
  // shows 800 wide from x = 200 and 600 high from y = 50, its top-left
  // corner at the top right.
  SetClient(1200, 700);
  SetPage(600, 800, 90);
  view.SetLaserPointerDocAndPage(7, 0);
  const struct {
    tagPDPoint twips;
    std::pair<int, int> screen;
  } cases[] = {
      {{0, 0}, {1000, 50}},
      {{2250, 1500}, {900, 200}},  // page pixel (150, 100)
      {{9000, 12000}, {200, 650}},
  };
  for (const auto& c : cases) {
    app.lasers.clear();
    view.DrawLaserPointer(c.twips.x, c.twips.y, 1);
    ASSERT_EQ(app.lasers.size(), 1u);
    EXPECT_EQ(app.lasers[0], c.screen) << c.twips.x << "," << c.twips.y;
  }
  // The same position again is not shown again; a hide always goes through.
  app.lasers.clear();
  view.DrawLaserPointer(9000, 12000, 1);
  EXPECT_TRUE(app.lasers.empty());
  view.DrawLaserPointer(-1, -1, 0);
  view.DrawLaserPointer(-1, -1, 0);
  EXPECT_EQ(app.lasers, (std::vector<std::pair<int, int>>{{-1, -1}, {-1, -1}}));
}

TEST_F(DvWbViewTest, RemotePointerShowsWhereTheLocalOneWasTaken) {
  SetClient(1200, 700);
  for (bool centred : {true, false}) {
    for (int degree : {0, 90, 180, 270}) {
      app.centred = centred;
      SetPage(600, 800, degree);
      view.InitSectorValue();
      view.HandleLaserPointer(300, 200);
      const tagPDPoint onPage = view.GetLastLaserSent();
      const tagPOINT twips = ConvertPixelToTwip(onPage.x, onPage.y, 0);
      app.lasers.clear();
      view.DrawLaserPointer(twips.x, twips.y, 0);
      ASSERT_EQ(app.lasers.size(), 1u);
      EXPECT_EQ(app.lasers[0], std::make_pair(300, 200)) << centred << " " << degree;
    }
  }
}

// The page view's local pointer through a connected conference data view.
class DvWbViewLaserSendTest : public DvViewTest {
 protected:
  void SetUp() override {
    DvViewTest::SetUp();
    Connect();
    engine.sent.clear();
    deck = std::make_unique<Deck>();
    deck->app.remote = view.get();
    deck->app.tool = 2;
    deck->SetClient(1000, 700);
  }
  void TearDown() override {
    deck.reset();
    DvViewTest::TearDown();
  }
  // The actions of the laser-pointer PDUs sent, in order.
  std::vector<int> LaserActions() const {
    std::vector<int> actions;
    for (const auto& s : engine.sent) {
      const auto& b = s.bytes;
      if (b.size() > 3 && b[3] == PD_PDU_TYPE_LASERPOINTER && b.size() > b[1]) actions.push_back(b[b[1]]);
    }
    return actions;
  }
  std::unique_ptr<Deck> deck;
};

TEST_F(DvWbViewLaserSendTest, PositionGoesOutOnTheFirstAndEveryTenthTick) {
  deck->view.HandleLaserPointer(300, 200);
  EXPECT_TRUE(LaserActions().empty());  // moves are not sent, ticks send
  std::vector<int> sentOn;
  int tick = 0;
  platform::ScopedTimer timer(platform::RunLoop::Current(), 20ms, 20ms, [&] {
    ++tick;
    const size_t before = LaserActions().size();
    deck->view.OnTick();
    if (LaserActions().size() > before) sentOn.push_back(tick);
  });
  platform::RunLoop::Current().RunFor(25 * 20ms);
  EXPECT_EQ(sentOn, (std::vector<int>{1, 11, 21}));
  EXPECT_EQ(LaserActions(), (std::vector<int>{1, 1, 1}));
  // Another tool starts the count again.
  deck->app.tool = 1;
  deck->view.OnTick();
  deck->app.tool = 2;
  sentOn.clear();
  tick = 0;
  platform::RunLoop::Current().RunFor(2 * 20ms);
  EXPECT_EQ(sentOn, (std::vector<int>{1}));
}

TEST_F(DvWbViewLaserSendTest, PositionAtOrBelowZeroSendsAHide) {
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {-3, 8}}) {
    engine.sent.clear();
    deck->view.HandleLaserPointer(x, y);
    EXPECT_EQ(LaserActions(), (std::vector<int>{3})) << x << "," << y;
  }
}

// Laser-pointer PDUs received by a conference data view of the page
// view's application.
class DvWbViewLaserReceiveTest : public DvViewTest {
 protected:
  void SetUp() override {
    DvViewTest::SetUp();
    deck = std::make_unique<Deck>();
    deck->app.wbView = &deck->view;
    deck->SetClient(1200, 700);
    deck->SetPage(600, 800, 90);
    receiver = std::make_unique<TestView>(deck->app);
  }
  void TearDown() override {
    receiver.reset();
    deck.reset();
    DvViewTest::TearDown();
  }
  int Deliver(std::vector<unsigned char> bytes) {
    return receiver->DataIndication(2, bytes.data(), static_cast<unsigned long>(bytes.size()), 0xFFFFFFFFul);
  }
  // What a repaint shows: a hide when the stored document and page are not
  // the shown ones.
  std::vector<std::pair<int, int>> Repaint() {
    deck->app.lasers.clear();
    deck->view.DrawLaserPointer(static_cast<GraphicContext*>(nullptr));
    return deck->app.lasers;
  }
  std::unique_ptr<Deck> deck;
  std::unique_ptr<TestView> receiver;
};

// Header: version 7, size 16, application 0, type 22, PDU size 37; then
// action, document, page, x, y (twips) and parameter.
std::string LaserBytes(const char* actionDocPage) {
  return std::string("07 10 00 16 25000000 00000000 00000000 ") + actionDocPage + " CA080000 DC050000 00000000";
}

TEST_F(DvWbViewLaserReceiveTest, TheSpotShowsOnlyOverTheShownPageAndHidesAnywhere) {
  using Points = std::vector<std::pair<int, int>>;
  const struct {
    const char* what;
    const char* actionDocPage;
    Points drawn;
    Points repaint;  // after it: whether the stored page is the shown one
  } cases[] = {
      // Before the spot was first drawn, so a repeated position cannot hide
      // a wrong draw.
      {"another page", "01 07000000 01000000", {}, {{-1, -1}}},
      {"another document", "01 08000000 00000000", {}, {{-1, -1}}},
      {"other action", "02 07000000 00000000", {}, {}},
      {"shown page", "01 07000000 00000000", {{900, 200}}, {}},
      {"hide on another page", "03 07000000 01000000", {{-1, -1}}, {{-1, -1}}},
      {"hide on the shown page", "03 07000000 00000000", {{-1, -1}}, {}},
  };
  for (const auto& c : cases) {
    deck->app.lasers.clear();
    ASSERT_EQ(Deliver(hmftest::Hex(LaserBytes(c.actionDocPage))), 0) << c.what;
    EXPECT_EQ(deck->app.lasers, c.drawn) << c.what;
    EXPECT_EQ(Repaint(), c.repaint) << c.what;
  }
}

TEST_F(DvWbViewLaserReceiveTest, ACutShortRecordOrNoPageViewChangesNothing) {
  ASSERT_EQ(Deliver(hmftest::Hex(LaserBytes("01 07000000 00000000"))), 0);
  std::vector<unsigned char> full = hmftest::Hex(LaserBytes("01 07000000 01000000"));
  deck->app.lasers.clear();
  ASSERT_EQ(Deliver(std::vector<unsigned char>(full.begin(), full.end() - 1)), -1);
  EXPECT_TRUE(deck->app.lasers.empty());
  EXPECT_TRUE(Repaint().empty());  // the stored page is still the shown one
  EXPECT_EQ(receiver->GetOutputLockCount(), 0);
  // Without a page view, or without an active document, the record is read
  // and dropped.
  deck->app.wbView = nullptr;
  ASSERT_EQ(Deliver(hmftest::Hex(LaserBytes("03 07000000 00000000"))), 0);
  deck->app.wbView = &deck->view;
  CDvApp::SetActiveDoc({true, 0, 0, nullptr});
  ASSERT_EQ(Deliver(hmftest::Hex(LaserBytes("03 07000000 01000000"))), 0);
  EXPECT_TRUE(deck->app.lasers.empty());
  EXPECT_TRUE(Repaint().empty());
}

}  // namespace
