// The module facade as the UI bridge drives it in recorded playback.

#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/dvsrc/qvx_play_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace {

namespace gfx = platform::gfx;

// Ids of the UI callbacks in the order they were made. The list outlives a test, so SetUp clears
// it, and a test that checks an exact sequence clears it again just before the calls it watches.
std::vector<unsigned int>& Sent() {
  static std::vector<unsigned int> ids;
  return ids;
}
// Whether the UI lets the thumbnail view draw (the thumbnail key test).
bool& SortCanvasLocks() {
  static bool locks = false;
  return locks;
}
// The context the UI lends while the page canvas is focus-locked; null:
// the lock is refused.
gfx::Context*& FocusContext() {
  static gfx::Context* context = nullptr;
  return context;
}
// The UI answers the page view's rectangle: the 80 x 50 canvas.
void Callback(unsigned int id, long, long, void* p1, void* p2, void*, void*) {
  Sent().push_back(id);
  // Rect is filled as top, left, bottom, right, so {0, 0, 50, 80} is 80 wide and 50 high.
  if (id == 6002 && p1 != nullptr) *static_cast<Rect*>(p1) = Rect{0, 0, 50, 80};
  if (id == 6089 && p1 != nullptr) *static_cast<bool*>(p1) = SortCanvasLocks();
  // Two answers leave through the pointers: p1 says whether the lock was granted, p2 receives the
  // context to draw on. On a refusal p2 is left untouched, so the caller has to look at p1 first.
  if (id == 6014 && p1 != nullptr) {
    *static_cast<bool*>(p1) = FocusContext() != nullptr;
    if (FocusContext() != nullptr && p2 != nullptr) *static_cast<gfx::Context**>(p2) = FocusContext();
  }
}

// What the bridge fills in recorded playback.
tagPDData Playback() {
  // The values are positional and must follow the member order of tagPDData. The start test reads
  // 4097, 0x1001001 and the two names back through the remote view's context.
  return tagPDData{nullptr, nullptr, nullptr, 4097, 0x1001001, 0x1001001, "QVXPD", "QVXPD", 0, 0, 0, 1, 0};
}

// Notes the page moves the page asks of the viewer.
class Moves : public PDViewer {
 public:
  // A next-page request is noted as 1 and a previous-page request as 0, so the vector keeps both
  // direction and order without turning a real page.
  bool AsyncNextPage(CPDDocument* doc) override {
    moves.push_back(1);
    return doc != nullptr;
  }
  bool AsyncPreviousPage(CPDDocument* doc) override {
    moves.push_back(0);
    return doc != nullptr;
  }
  std::vector<int> moves;
};

// A page that paints its whole drawing rectangle red.
class RedPage : public CPDWbPage {
 public:
  using CPDWbPage::CPDWbPage;
  using CPDWbPage::Draw;
  void Draw(void* context) override {
    ++draws;
    // The argument is the address of a GraphicContext pointer, hence the cast to a double pointer
    // and the dereference.
    GraphicContext* gc = *static_cast<GraphicContext**>(context);
    const PDFloatRect r = gc->GetRect();
    gc->GetCurrentGC()->SetFillColor(gfx::Color{1, 0, 0, 1});
    // Half the width times half the height is a quarter of the area: an 80 x 50 rectangle gets 40
    // x 25 red pixels, which the canvas test counts.
    gc->GetCurrentGC()->FillRect(gfx::Rect(r.x, r.y, r.width / 2, r.height / 2));
  }
  int draws = 0;
};

// Builds a playback facade for each test and undoes the process-wide state it touches. The tab
// rename stack, the zoom factor, the page view's buffer and the viewer pointer are reached through
// globals or statics, so they are reset here and not left to destructors.
class CPDModTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sent().clear();
    ClearTabRenameStack();
    CDvWbView::FreeGworldBuffer();
    DvSetZoomFactor(1.0);
    data = Playback();
    mod.reset(CPDMod::CreatePDModInstance(data, &Callback));
    DvSetApp(&mod->GetApp());
  }
  void TearDown() override {
    SortCanvasLocks() = false;
    FocusContext() = nullptr;
    // The document holds the page view and the app holds the document, so both links are cut while
    // the facade, through which the view and app are reached, still exists. Tests that never call
    // Attach have nothing to undo.
    if (attached) {
      doc.RemoveView(mod->GetApp().GetWbView());
      mod->GetApp().RemoveDocument(&doc);
    }
    DvSetApp(nullptr);
    mod.reset();
    CDvApp::Reset();
    DvSetZoomFactor(1.0);
    // A test may have installed a viewer that was a local of its body and is gone by now; clearing
    // the pointer keeps the next test from reaching it.
    PDSetViewer(nullptr);
    ClearTabRenameStack();
    CDvWbView::FreeGworldBuffer();
  }
  // A document of two pages, the first (60 x 40 pixels) shown.
  RedPage* Attach() {
    CDvApp& app = mod->GetApp();
    doc.SetDocID(9);
    doc.SetPageCount(2);
    // One offset entry is added for each page, matching the page count of 2 set above.
    doc.AddPageOffsetItem(0);
    doc.AddPageOffsetItem(1);
    auto* page = new RedPage(&doc);
    auto* header = new CPDWbPageHeader();
    header->SetPageNo(0);
    // The frame is in page units, fifteen to a pixel at zoom 1.0: 900 / 15 = 60 wide and 600 / 15
    // = 40 high.
    header->SetPageFrame({0, 0, 900, 600});
    page->SetPDPageHeader(header, 1);
    doc.SetCurrentPage(page);
    doc.SetCurrentPagePos(0);
    doc.SetFocusPagePos(0);
    app.AddDocument(&doc);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
    doc.AddView(app.GetWbView());
    app.GetWbView()->SetMasterDoc(&doc);
    // Set last, once the view and document are linked in both directions; TearDown relies on it to
    // know that there are links to cut.
    attached = true;
    return page;
  }

  tagPDData data{};
  // Declared before the document so that the temporary folder exists when the document is
  // constructed and is released only after it is destroyed.
  PDTempFolderScope tmp;
  CPDDocument doc;
  std::unique_ptr<CPDMod> mod;
  bool attached = false;
};

TEST_F(CPDModTest, PlaybackStartRecordBuildsTheViewerWithoutConnecting) {
  CDvApp& app = mod->GetApp();
  ASSERT_NE(app.GetRemoteView(), nullptr);
  ASSERT_NE(app.GetWbView(), nullptr);
  ASSERT_NE(app.GetSortView(), nullptr);
  CDvRemoteView& remote = *app.GetRemoteView();
  // Playback fills in the conference data but makes no connection: the engine stays null and the
  // status 0, while the context below already carries the handle, node id and names.
  EXPECT_EQ(remote.GetArmEngine(), nullptr);
  EXPECT_EQ(remote.GetConnectionStatus(), 0);
  EXPECT_EQ(remote.GetArmContext()->GetConferenceHandle(), 4097);
  EXPECT_EQ(remote.GetArmContext()->GetNodeID(), 0x1001001u);
  EXPECT_STREQ(remote.GetArmContext()->GetConferenceName(), L"QVXPD");
  EXPECT_STREQ(remote.GetArmContext()->GetServerAddress(), L"QVXPD");
  EXPECT_EQ(app.GetNodeName(), L"QVXPD");
  EXPECT_FALSE(mod->IsPresenter());
  EXPECT_FALSE(app.GetHost());
  EXPECT_EQ(mod->SetMeetingType(data.nMeetingType), 0);
  EXPECT_EQ(app.GetMeetingType(), 1);
  struct Sink : IQVXPlaySink {
    IQVXDocView* view = nullptr;
    bool AttachDocView(IQVXDocView& v) override {
      view = &v;
      return true;
    }
    bool CBNotify(PDCallbackType, PDCallbackCommand, void*, void*) override { return true; }
  } sink;
  EXPECT_EQ(mod->QVX2_Initialize(static_cast<IQVXPlaySink*>(&sink)), 1);
  EXPECT_EQ(app.GetPlaySink(), &sink);
  // Initialising works both ways: the app remembers the sink, and the sink is handed the app
  // itself as the document view through AttachDocView.
  EXPECT_EQ(sink.view, static_cast<IQVXDocView*>(&app));
}

TEST_F(CPDModTest, PointerColourIsTheLowHalfOfTheRecordsIndex) {
  tagPDData coloured = Playback();
  // The low 16 bits of 0x00050003 are 3, the pointer type expected below; the 5 in the high half
  // must not leak into it.
  coloured.dwPointerType = 0x00050003;
  coloured.bPresenter = 1;
  std::unique_ptr<CPDMod> other(CPDMod::CreatePDModInstance(coloured, &Callback));
  EXPECT_EQ(other->GetApp().GetWbView()->GetCurrentPointerType(), 3);
  EXPECT_TRUE(other->IsPresenter());
}

TEST_F(CPDModTest, APresenterFacadeGoneLeavesNoPresenterRoleBehind) {
  tagPDData presenter = Playback();
  presenter.bPresenter = 1;
  std::unique_ptr<CPDMod> other(CPDMod::CreatePDModInstance(presenter, &Callback));
  // A context constructed on the spot already reports the role, so the role is state shared by the
  // contexts and not a field of one facade. That is why destroying the facade has to clear it.
  ASSERT_TRUE(CDvSessionCtrlContext().IsPresenter());
  other.reset();
  // The plug-in made anew as an attendee: its documents answer for an
  // attendee, so a right the attendees lack stays refused.
  std::unique_ptr<CPDMod> next(CPDMod::CreatePDModInstance(data, &Callback));
  EXPECT_FALSE(CDvSessionCtrlContext().IsPresenter());
  EXPECT_FALSE(next->IsPresenter());
}

// A page canvas (y up, as the page view draws) that paints through the
// facade.
class PageCanvas : public platform::ui::View {
 public:
  explicit PageCanvas(CPDMod& mod) : m_mod(mod) {}
  bool IsFlipped() const override { return false; }
  void Draw(gfx::Context& context, const gfx::Rect&) override {
    // Height goes in the third place and width in the fourth, following the top, left, bottom,
    // right order of Rect. Swapping them would hand the facade a 50 x 80 client.
    const Rect client{0, 0, static_cast<int16_t>(frame().height()), static_cast<int16_t>(frame().width())};
    m_mod.WbCanvasPaint(&context, client);
  }

 private:
  CPDMod& m_mod;
};

TEST_F(CPDModTest, CanvasPaintDrawsThePageViewOnAnOffscreenWindow) {
  RedPage* page = Attach();
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {80, 50});
  PageCanvas canvas(*mod);
  window->content_view().AddSubview(&canvas);
  canvas.SetFrame(gfx::Rect(0, 0, 80, 50));
  window->Invalidate(gfx::Rect(0, 0, 80, 50));
  // The snapshot makes the invalidated window draw, which calls PageCanvas::Draw and through it
  // WbCanvasPaint; one paint must reach the page exactly once.
  const gfx::Image shown = window->Snapshot();
  EXPECT_EQ(page->draws, 1);
  // SetUp freed the buffer, so a buffer found here was made by this paint.
  ASSERT_NE(CDvWbView::GetGworldBuffer(), nullptr);
  // The client is wider than the page: the buffer takes the client.
  EXPECT_EQ(CDvWbView::GetGworldBuffer()->width(), 80);
  int red = 0, white = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const gfx::Image::Pixel p = shown.PixelAt(x, y);
      red += p.r == 255 && p.g == 0 && p.a == 255;
      white += p.r == 255 && p.g == 255 && p.b == 255;
    }
  }
  // The client is 80 x 50 and the page fills half of each side, giving 1000 red pixels.
  EXPECT_EQ(red, 40 * 25);  // the red quarter of the drawing rectangle
  EXPECT_GT(white, 0);      // the rest of the page
}

// The canvas lends its context for one paint. A frame drawn after the
// paint returned (an animation tick) goes through the UI's focus lock and
// never reaches the paint's context, freed here as a paint's is.
TEST_F(CPDModTest, FramesBetweenPaintsDrawThroughTheFocusLockOnly) {
  RedPage* page = Attach();
  CPDView* view = mod->GetApp().GetWbView();
  PDViewer* viewer = PDGetViewer();
  ASSERT_NE(viewer, nullptr);
  auto paint = std::make_unique<gfx::BitmapContext>(80, 50, gfx::BitmapContext::Origin::kTopLeft);
  mod->WbCanvasPaint(paint.get(), Rect{0, 0, 50, 80});
  ASSERT_EQ(page->draws, 1);
  // Freed on purpose before the viewer is asked for its screen: a pointer kept from the paint
  // would now dangle, so the viewer must already answer null.
  paint.reset();
  EXPECT_EQ(viewer->GetScreenPtr(view), nullptr);

  // Refused: there is no screen to draw on.
  EXPECT_FALSE(viewer->WbViewLockFocus());
  EXPECT_EQ(viewer->GetScreenPtr(view), nullptr);

  gfx::BitmapContext focus(80, 50, gfx::BitmapContext::Origin::kTopLeft);
  FocusContext() = &focus;
  // Drops the ids of the paint and of the refused lock, so that the exact comparison at the end
  // sees one granted lock and its release.
  Sent().clear();
  ASSERT_TRUE(viewer->WbViewLockFocus());
  GraphicContext* gc = viewer->CreateGC(view);
  ASSERT_NE(gc, nullptr);
  ASSERT_EQ(gc->GetCurrentGC(), &focus);
  gc->GetCurrentGC()->SetFillColor(gfx::Color{0, 0, 1, 1});
  gc->GetCurrentGC()->FillRect(gfx::Rect(0, 0, 10, 10));
  // The graphic context draws on what the lock lent, so it is released before the lock is given
  // back.
  viewer->ReleaseGC(view, gc);
  viewer->WbViewUnLockFocus();
  EXPECT_EQ(viewer->GetScreenPtr(view), nullptr) << "the lock's context goes with the lock";
  EXPECT_EQ(focus.ToImage().PixelAt(5, 5), (gfx::Image::Pixel{0, 0, 255, 255}));
  EXPECT_EQ(Sent(), (std::vector<unsigned int>{6014, 6015}));

  // The next paint draws on its own context again.
  gfx::BitmapContext again(80, 50, gfx::BitmapContext::Origin::kTopLeft);
  mod->WbCanvasPaint(&again, Rect{0, 0, 50, 80});
  // Only the two canvas paints ran the page's Draw; the frame under the focus lock wrote to its
  // context directly.
  EXPECT_EQ(page->draws, 2);
  EXPECT_EQ(viewer->GetScreenPtr(view), nullptr);
}

TEST_F(CPDModTest, GotoStepsAreTheArrowKeysOfThePageView) {
  Attach();
  // Keys turn pages only with the page-navigation right.
  doc.GetSessionCtrlContext().SetCanDo(0, 0x100, 1);
  Moves moves;
  PDSetViewer(&moves);
  EXPECT_EQ(mod->Goto(0, kPDStepNext), 1);
  EXPECT_EQ(mod->Goto(0, kPDStepPrevious), 1);
  // 2 is neither of the two steps: Goto answers 0 and, as the list below shows, no page move is
  // asked for.
  EXPECT_EQ(mod->Goto(0, static_cast<MACPDStep>(2)), 0);
  EXPECT_EQ(moves.moves, (std::vector<int>{1, 0}));
}

TEST_F(CPDModTest, ThumbnailKeysMoveTheThumbnailSelection) {
  Attach();
  CDvApp& app = mod->GetApp();
  CDvWbSortView& strip = *app.GetSortView();
  // The strip becomes a second view of the document beside the page view. TearDown detaches only
  // the page view, so this test removes the strip itself.
  doc.AddView(&strip);
  strip.SetMasterDoc(&doc);
  SortCanvasLocks() = true;

  // Without the page-navigation right the key is not taken.
  doc.GetSessionCtrlContext().SetCanDo(0, 0x100, 0);
  EXPECT_EQ(mod->OnSortViewKeyDown(35), 0);
  // Without the right, the view does not even ask for the thumbnail canvas's lock.
  EXPECT_EQ(std::count(Sent().begin(), Sent().end(), 6089u), 0);
  EXPECT_EQ(strip.GetCurrentPage(), 0u);

  doc.GetSessionCtrlContext().SetCanDo(0, 0x100, 1);
  Sent().clear();
  // The result is 0 here as well as for the refused key, so it does not tell whether the key
  // worked; the current page does. Of two pages, the last is index 1.
  EXPECT_EQ(mod->OnSortViewKeyDown(35), 0);  // End: the last page
  EXPECT_EQ(strip.GetCurrentPage(), 1u);
  EXPECT_EQ(std::count(Sent().begin(), Sent().end(), 6089u), 1) << "drawn inside the thumbnail canvas's lock";
  EXPECT_EQ(std::count(Sent().begin(), Sent().end(), 6090u), 1);
  mod->OnSortViewKeyDown(36);  // Home
  EXPECT_EQ(strip.GetCurrentPage(), 0u);
  doc.RemoveView(&strip);
  strip.SetMasterDoc(nullptr);
  CDvSessionCtrlContext::ResetForTesting();
}

TEST_F(CPDModTest, DocumentRotateAsksForTheOtherDirectionCode) {
  Attach();
  EXPECT_EQ(mod->DocumentRotate(0), 0);
  EXPECT_EQ(mod->GetApp().GetDocRotationDegree(), 90);  // 0 turns clockwise
  mod->DocumentRotate(3);
  // The two codes are opposite turns: 0 takes the page from 0 to 90 degrees and 3 brings it back
  // to 0.
  EXPECT_EQ(mod->GetApp().GetDocRotationDegree(), 0);
  // Turning back does not cancel the first turn; each rotation leaves its own undo entry.
  EXPECT_EQ(doc.GetUndoStack().GetCount(), 2);
}

TEST_F(CPDModTest, TitlesKeptBeforeTheDocumentApplyInOrder) {
  RestoreDocTabTitle(9, "Première");
  RestoreDocTabTitle(9, "Second");
  // Document 9 does not exist yet, so both titles wait on the stack, the earlier one in front.
  ASSERT_EQ(g_aTabRenameStack.GetCount(), 2);
  Attach();
  EXPECT_EQ(mod->GetDocTitle(9), "Première");
  // Opening the document uses up one waiting title only, the oldest; the second stays for a later
  // document with that id.
  ASSERT_EQ(g_aTabRenameStack.GetCount(), 1);
  EXPECT_EQ(g_aTabRenameStack[0]->GetText().toUTF8(), "Second");
  EXPECT_EQ(mod->GetDocCount(), 1);
  EXPECT_EQ(mod->GetDocIDByIndex(0), 9u);
  // An index past the last document gives id 0, and an unknown id gives an empty title below.
  EXPECT_EQ(mod->GetDocIDByIndex(1), 0u);
  EXPECT_EQ(mod->GetDocTitle(10), "");
}

TEST_F(CPDModTest, TagValuesAreCutToTheCallersBufferOnACharacter) {
  mod->SetTagValue(1, "name", "h\xC3\xA9llo");  // "héllo"
  const struct {
    // The size includes the closing zero. Size 4 leaves three bytes, exactly h and the two-byte é.
    // Size 3 leaves two, which would split é, so only h is kept. Size 1 has room for the zero
    // alone.
    size_t size;
    const char* expected;
  } cases[] = {{16, "h\xC3\xA9llo"}, {4, "h\xC3\xA9"}, {3, "h"}, {1, ""}};
  for (const auto& c : cases) {
    char out[16];
    std::memset(out, 'x', sizeof out);
    // The name was stored without brackets and is found with them too.
    EXPECT_EQ(mod->GetTagValue(1, "[name]", out, c.size), 1);
    EXPECT_STREQ(out, c.expected) << c.size;
    if (c.size < sizeof out) {
      EXPECT_EQ(out[c.size], 'x') << "wrote past " << c.size;
    }
  }
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(mod->GetTagValue(1, "unset", out, sizeof out), 1);
  EXPECT_STREQ(out, "");
  // With size 0 nothing may be written, yet the call still answers 1. The first byte is already
  // zero from the call before, so the second one is checked.
  EXPECT_EQ(mod->GetTagValue(1, "name", out, 0), 1);
  EXPECT_EQ(out[1], 'x');
}

// Each wired operation, called through the facade on a whiteboard the
// facade itself shared, changes the viewer's documents as the operation
// says.
TEST_F(CPDModTest, WiredOperationsChangeTheViewersDocuments) {
  CDvApp& app = mod->GetApp();
  const unsigned short before = mod->GetDocCount();
  mod->NewWhiteBoard();
  ASSERT_EQ(mod->GetDocCount(), before + 1);
  // A new document is appended, so its index equals the count taken before it was shared.
  const int board = static_cast<int>(mod->GetDocIDByIndex(before));
  CPDDocument* wb = app.GetDocByDocID(static_cast<unsigned long>(board));
  ASSERT_NE(wb, nullptr);
  EXPECT_EQ(mod->GetCurrentDocID(), board);
  EXPECT_EQ(mod->GetDocAppType(board), 3);

  struct Step {
    const char* what;
    std::function<void()> call;
    std::function<bool()> holds;
  };
  // The steps form one sequence and must keep this order: Undo needs the rotation before it, Redo
  // needs the Undo, and reselecting the first board needs the second one shown.
  const Step steps[] = {
      {"NewPage adds a page after the last", [&] { mod->NewPage(); }, [&] { return mod->GetPageCount(board) == 2; }},
      {"SelectPage shows the first page", [&] { mod->SelectPage(board, 0); },
       [&] { return wb->GetCurrentPagePos() == 0; }},
      {"DocumentRotate turns the page", [&] { mod->DocumentRotate(0); },
       [&] { return app.GetDocRotationDegree() == 90; }},
      {"Undo takes the turn back", [&] { EXPECT_NE(mod->Undo(), 0); }, [&] { return app.GetDocRotationDegree() == 0; }},
      {"Redo turns it again", [&] { EXPECT_NE(mod->Redo(), 0); }, [&] { return app.GetDocRotationDegree() == 90; }},
      {"SetZoom sets the process zoom", [&] { mod->SetZoom(board, 20000); },
       [&] { return mod->GetZoomFactor() == 20000 && mod->GetRealZoomFactor() == 20000; }},
      {"SetPanelist reaches the viewer", [&] { EXPECT_EQ(mod->SetPanelist(true), 0); },
       [&] { return app.IsPanelist(); }},
      {"SetQVX2Status is the viewer's command", [&] { mod->SetQVX2Status(0, 0, 0); }, [] { return true; }},
      {"a second whiteboard is shown", [&] { mod->NewWhiteBoard(); },
       [&] { return mod->GetDocCount() == before + 2 && mod->GetCurrentDocID() != board; }},
      {"SelectDocument shows the first again", [&] { mod->SelectDocument(board); },
       [&] { return mod->GetCurrentDocID() == board; }},
      {"CloseDocument closes it once the posted close runs",
       [&] {
         // With the document unmodified and the 0x2 bit cleared for presenter and clients alike,
         // closing raises no save question. CloseDocument only posts the work, so the document
         // goes away when HandlePostMessage runs.
         wb->SetModifiedFlag(0);
         CDvSessionCtrlContext::m_dwPresenterFlags &= ~0x2u;  // nobody may save: no question
         CDvSessionCtrlContext::m_dwClientFlags &= ~0x2u;
         mod->CloseDocument(board);
         app.HandlePostMessage();
       },
       [&] { return app.GetDocByDocID(static_cast<unsigned long>(board)) == nullptr && mod->GetDocCount() == before + 1; }},
  };
  for (const Step& step : steps) {
    step.call();
    EXPECT_TRUE(step.holds()) << step.what;
  }
  // The last step cleared bits in static flags, which would otherwise carry over into later tests.
  CDvSessionCtrlContext::ResetForTesting();
}

TEST_F(CPDModTest, OpenFileAndImportSnapShotAreRefusedWhileADocumentOpens) {
  mod->GetApp().SetOpeningDocStatus(1);
  EXPECT_EQ(mod->OpenFile("/nonexistent/a.png", 0, false), 0);
  EXPECT_EQ(mod->ImportSnapShot("/nonexistent/a.png"), 0);
  EXPECT_TRUE(mod->GetOpeningDocStatus());
  mod->GetApp().SetOpeningDocStatus(0);
  EXPECT_FALSE(mod->GetOpeningDocStatus());
  mod->CanceImporingDoc();
  // The cancel request is noted as status 1 even though no document is being opened any more.
  EXPECT_EQ(mod->GetApp().GetDeleteDocStatus(), 1);
}

TEST_F(CPDModTest, APageDrawnForTheUiIsTheCallersBitmap) {
  mod->NewWhiteBoard();
  const int board = static_cast<int>(mod->GetCurrentDocID());
  int rotation = -1;
  // The result is a bitmap that the caller must delete, hence the unique_ptr. The rotation starts
  // at -1, so the 0 found below was written by the call.
  std::unique_ptr<gfx::BitmapContext> page(mod->CreateDocAsCG(board, nullptr, 0, 40, 30, "jpg", &rotation));
  ASSERT_NE(page, nullptr);
  EXPECT_GE(page->width(), 40);
  EXPECT_EQ(rotation, 0);
  // A new whiteboard has one page, so page 5 gives null and no bitmap.
  EXPECT_EQ(mod->CreateDocAsCG(board, nullptr, 5, 40, 30, "jpg", &rotation), nullptr);
}

}  // namespace
