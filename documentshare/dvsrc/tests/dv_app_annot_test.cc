// Annotation tool input: each tool's finished gesture becomes its object on
// the current page, in page twips turned back by the page's turn; the
// tools that make nothing reach the page view; the canvas focus requests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

using Point = platform::gfx::Point;

// Notes the commands it is given and the objects its document announces.
class AnnotView : public CDvWbView {
 public:
  using CDvWbView::CDvWbView;
  // Records the command without passing it on to the base class. The 7 here and the 5 of
  // HandleCommand differ so that a test can tell from the result which of the two was called.
  int OnCommand(int command, unsigned long param) override {
    commands.emplace_back(command, param);
    // For 10141 the parameter is the address of three 32-bit integers; they are copied during the
    // call, since the array need not outlive it.
    if (command == 10141) std::memcpy(erased, reinterpret_cast<const int32_t*>(param), sizeof(erased));
    return 7;
  }
  int HandleCommand(int command, unsigned long param) override {
    handled.emplace_back(command, param);
    return 5;
  }
  void OnObjectCreate(void* record) override {
    // Gives the untyped record a layout, so the fields must agree in order and type with what the
    // sender fills in. Only page and object are read; kind holds object at its place.
    struct Added {
      int page;
      int kind;
      CPDIDObject* object;
      uint32_t docID;
    };
    const auto* added = static_cast<const Added*>(record);
    objects.push_back(added->object);
    pages.push_back(added->page);
  }
  std::vector<std::pair<int, unsigned long>> commands, handled;
  int32_t erased[3] = {0, 0, 0};
  std::vector<CPDIDObject*> objects;
  std::vector<int> pages;
};

class AnnotApp : public CDvApp {
 public:
  // Off by default, so most tests get coordinates without a page offset.
  bool centred = false;
  AnnotView* view = nullptr;
  // Wider than the 600 pixel page, which leaves room beside it when pages are centred.
  Rect viewRect{0, 0, 700, 1000};
  CDvWbView* GetWbView() const override { return view; }
  bool IsSupportShareContentCentered() const override { return centred; }
  bool GetWbViewRect(Rect& r) const override {
    r = viewRect;
    return true;
  }
};

class DvAppAnnotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDvApp::Reset();
    CPDAnnotationPage::ResetCountersForTesting();
    // The zoom factor is global. At 1.0 a pixel is 15 twips, which the expected values below count
    // on; TearDown sets it back for later tests.
    DvSetZoomFactor(1.0);
    DvSetApp(&app);
    app.view = &view;
    doc.SetDocID(0x30000);
    doc.SetPageCount(1);
    // Page 0 needs both its offset item, whose frame Turn fills in, and its annotation page before
    // an annotation is made.
    doc.AddPageOffsetItem(0);
    doc.AddAnnotationPage(new CPDAnnotationPage(&doc, 0));
    app.AddDocument(&doc);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
    doc.AddView(&view);
    view.SetMasterDoc(&doc);
    page = new CPDWbPage(&doc);
    auto* header = new CPDWbPageHeader();
    header->SetPageNo(0);
    page->SetPDPageHeader(header, 1);
    doc.SetCurrentPage(page);
    doc.SetCurrentPagePos(0);
    doc.SetFocusPagePos(0);
    // Comes last, because Turn writes through the page's header and its offset item without
    // checking that they exist.
    Turn(0);
  }
  void TearDown() override {
    // The view is declared after the document and so dies before it; the document must stop
    // pointing to it first.
    doc.RemoveView(&view);
    app.RemoveDocument(&doc);
    CDvApp::Reset();
    DvSetApp(nullptr);
    DvSetZoomFactor(1.0);
  }
  // A 600 x 800 pixel page (9000 x 12000 twips) shown turned by degree.
  void Turn(int degree) {
    // The frame is the same at any degree: only the rotation value changes, and the page keeps its
    // unturned size. The page header and the document's offset item get the same frame so that
    // they agree.
    const tagUPDRect16 frame{0, 0, 9000, 12000};
    page->GetPDPageHeader()->SetPageFrame(frame);
    page->GetPDPageHeader()->SetDocumentRotationDegree(static_cast<unsigned short>(degree));
    doc.GetPageOffsetItem(0)->rcFrame = frame;
  }
  // Null until an object has been announced; tests that make several read the newest one.
  CPDIDObject* Last() const { return view.objects.empty() ? nullptr : view.objects.back(); }

  PDTempFolderScope tmp;
  AnnotApp app;
  CPDDocument doc;
  AnnotView view{&app};
  CPDWbPage* page = nullptr;
};

// Fields not set here are zero. Coordinates are view pixels, narrowed to 16 bits.
tagPDAnnotShape Shape(unsigned char kind, int x1, int y1, int x2, int y2) {
  tagPDAnnotShape rec{};
  rec.kind = kind;
  rec.x1 = static_cast<int16_t>(x1);
  rec.y1 = static_cast<int16_t>(y1);
  rec.x2 = static_cast<int16_t>(x2);
  rec.y2 = static_cast<int16_t>(y2);
  rec.penWidth = 2;
  return rec;
}

struct Box {
  int x1, y1, x2, y2;
  friend bool operator==(const Box&, const Box&) = default;
};
Box BoxOf(const tagPDAnnotShape& r) { return {r.x1, r.y1, r.x2, r.y2}; }
// Lets a failed comparison print the four coordinates; gtest finds it because it stands in the
// same namespace as Box.
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x1 << ", " << b.y1 << ", " << b.x2 << ", " << b.y2 << ")";
}

TEST_F(DvAppAnnotTest, EachTwoPointToolGivesItsObjectOnTheCurrentPage) {
  const struct {
    const char* what;
    int tool;
    tagPDAnnotShape rec;
    unsigned short type;
    // In twips, 15 to the pixel: 10 becomes 150. Lines keep their direction, so the arrow line
    // stays (450, 600) to (150, 300). A click at 100, 100 is 1500, 1500: the check mark reaches
    // 108 to each side and 362 up from it, the X mark 72 to each side and 126 up and down. In the
    // short drag the ends are 1500 and 156 * 15 = 2340, which gives 1500 - 108 = 1392 and 2340 +
    // 108 = 2448.
    Box stored;
  } cases[] = {
      {"line", 4, Shape(0, 10, 20, 30, 40), 64, {150, 300, 450, 600}},
      {"arrow line", 5, Shape(1, 30, 40, 10, 20), 64, {450, 600, 150, 300}},
      {"double-arrow line", 6, Shape(2, 10, 20, 30, 40), 64, {150, 300, 450, 600}},
      {"rectangle", 7, Shape(1, 10, 20, 30, 40), 65, {150, 300, 450, 600}},
      {"ellipse", 8, Shape(1, 10, 20, 30, 40), 66, {150, 300, 450, 600}},
      {"check-mark click", 9, Shape(0, 100, 100, 100, 100), 67, {1392, 1138, 1608, 1500}},
      {"X-mark click", 10, Shape(0, 100, 100, 100, 100), 68, {1428, 1374, 1572, 1626}},
      // A drag of 57 pixels or more keeps its box, ordered whatever the
      // direction; one of 56 is still a click.
      {"check-mark drag up-left", 9, Shape(0, 200, 200, 100, 100), 67, {1500, 1500, 3000, 3000}},
      {"X-mark drag right-up", 10, Shape(0, 100, 157, 100, 100), 68, {1500, 1500, 1500, 2355}},
      {"check-mark short drag", 9, Shape(0, 100, 100, 156, 100), 67, {1392, 1138, 2448, 1500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, because the call converts the record in place and the table is const.
    tagPDAnnotShape rec = c.rec;
    ASSERT_EQ(app.OnAnnoObjectCreate(c.tool, &rec, nullptr, nullptr), 1);
    CPDIDObject* object = Last();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(view.pages.back(), 0);
    EXPECT_EQ(object->GetObjectType(), c.type);
    auto* shape = dynamic_cast<CPDAnnotShape*>(object);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(BoxOf(shape->GetRecord()), c.stored);
    EXPECT_EQ(shape->GetRecord().kind, c.rec.kind);  // arrow heads travel in the record
    EXPECT_EQ(BoxOf(rec), c.stored);                 // converted in place
  }
  EXPECT_EQ(view.objects.size(), std::size(cases));
}

TEST_F(DvAppAnnotTest, StrokesKeepTheirTruncatedPointsInTwips) {
  // Fractions are cut toward zero before scaling: 1.9 becomes 1 and then 15, where scaling first
  // would give 28. -3.5 becomes -3 and then -45, not -60, and -0.5 becomes 0.
  const Point points[] = {{1.9, 2.2}, {10.7, -3.5}, {-0.5, 40.0}};
  for (int tool : {11, 12}) {
    SCOPED_TRACE(tool);
    tagPDAnnotStroke rec{};
    rec.penWidth = 4;
    rec.pointCount = 3;
    ASSERT_EQ(app.OnAnnoObjectCreate(tool, &rec, const_cast<Point*>(points), nullptr), 1);
    CPDIDObject* object = Last();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetObjectType(), tool == 11 ? 70 : 69);
    const PDPointArray list = tool == 11 ? dynamic_cast<CPDAnnotHilight*>(object)->GetPDAnnotHilightData()
                                         : dynamic_cast<CPDAnnotFreeHand*>(object)->GetPDAnnotFreeHandData();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0].x, 15);
    EXPECT_EQ(list[0].y, 30);
    EXPECT_EQ(list[1].x, 150);
    EXPECT_EQ(list[1].y, -45);
    EXPECT_EQ(list[2].x, 0);
    EXPECT_EQ(list[2].y, 600);
  }
  // A count with no points to go with it makes nothing.
  tagPDAnnotStroke rec{};
  // Two points are promised but the pointer is null; the call has to refuse instead of reading
  // them.
  rec.pointCount = 2;
  EXPECT_EQ(app.OnAnnoObjectCreate(12, &rec, nullptr, nullptr), 0);
}

TEST_F(DvAppAnnotTest, TextIsCarriedAsUtf16WithCarriageReturns) {
  const struct {
    std::string text;
    // The expected UTF-16 units with their closing 0. Both a line feed and U+2028 become 13, a
    // carriage return.
    std::vector<unsigned short> units;
  } cases[] = {
      {"a\nb", {'a', 13, 'b', 0}},
      {"x\xE2\x80\xA8y", {'x', 13, 'y', 0}},      // U+2028
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00, 0}},  // one character, two units
      {"", {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    tagPDAnnotText rec{};
    rec.x = 100;
    rec.y = 10;
    rec.height = 12;
    std::string family = "Helvetica";
    ASSERT_EQ(app.OnAnnoObjectCreate(3, &rec, const_cast<std::string*>(&c.text), &family), 1);
    auto* note = dynamic_cast<CPDAnnotText*>(Last());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetObjectType(), 71);
    // The text length counts the closing 0, so "a\nb" has 4 and the empty text 1. The font name's
    // length below does not: "Helvetica" is 9 letters and 9 units.
    ASSERT_EQ(note->GetTextLength(), c.units.size());
    EXPECT_EQ(std::vector<unsigned short>(note->GetText(), note->GetText() + c.units.size()), c.units);
    ASSERT_EQ(note->GetFontNameLength(), 9u);
    EXPECT_EQ(PDAnnotUnitsToUtf8(note->GetFontName(), 9), "Helvetica");
    EXPECT_EQ(note->GetRecord().x, 1500);
    EXPECT_EQ(note->GetRecord().y, 150);
    // The height is scaled like a coordinate: 12 * 15 = 180.
    EXPECT_EQ(note->GetRecord().height, 180);
    EXPECT_EQ(note->GetRecord().rotation, 0);
  }
  // Text that is not UTF-8 is dropped.
  tagPDAnnotText rec{};
  // The byte 0xFF cannot occur in UTF-8.
  std::string bad = "a\xFF";
  EXPECT_EQ(app.OnAnnoObjectCreate(3, &rec, &bad, nullptr), 0);
}

TEST_F(DvAppAnnotTest, ThePointerIsPlacedInTwipsWithShapeZero) {
  tagPDPointer rec{};
  rec.x = 100;
  rec.y = 50;
  // Set to something other than 0 to show that the caller's value is replaced: on an unturned page
  // the shape is 0.
  rec.shapeID = 5;
  ASSERT_EQ(app.OnAnnoObjectCreate(1, &rec, nullptr, nullptr), 1);
  auto* pointer = dynamic_cast<CPDPointer*>(Last());
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->GetObjectType(), 72);
  EXPECT_EQ(pointer->GetRecord().x, 1500);
  EXPECT_EQ(pointer->GetRecord().y, 750);
  EXPECT_EQ(pointer->GetPointShapeID(), 0);
}

// Display point (X, Y) on a page of 9000 x 12000 twips shown turned 90
// degrees clockwise is page point (Y, 12000 - X).
TEST_F(DvAppAnnotTest, OnAPageTurnedAQuarterPointsAreTurnedBack) {
  Turn(90);
  // Pixel (100, 50) is (1500, 750) in twips and turns back to (750, 12000 - 1500) = (750, 10500);
  // pixel (200, 60) gives (900, 9000). The line keeps its start and end.
  tagPDAnnotShape line = Shape(0, 100, 50, 200, 60);
  ASSERT_EQ(app.OnAnnoObjectCreate(4, &line, nullptr, nullptr), 1);
  EXPECT_EQ(BoxOf(dynamic_cast<CPDAnnotShape*>(Last())->GetRecord()), (Box{750, 10500, 900, 9000}));

  // The same two corners as the line, but a rectangle is put in order after the turn, so the
  // smaller y, 9000, comes first.
  tagPDAnnotShape rect = Shape(1, 100, 50, 200, 60);
  ASSERT_EQ(app.OnAnnoObjectCreate(7, &rect, nullptr, nullptr), 1);
  EXPECT_EQ(BoxOf(dynamic_cast<CPDAnnotShape*>(Last())->GetRecord()), (Box{750, 9000, 900, 10500}));

  const Point points[] = {{100, 50}};
  tagPDAnnotStroke stroke{};
  stroke.pointCount = 1;
  ASSERT_EQ(app.OnAnnoObjectCreate(12, &stroke, const_cast<Point*>(points), nullptr), 1);
  const PDPointArray list = dynamic_cast<CPDAnnotFreeHand*>(Last())->GetPDAnnotFreeHandData();
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list[0].x, 750);
  EXPECT_EQ(list[0].y, 10500);

  tagPDPointer pointer{};
  pointer.x = 100;
  pointer.y = 50;
  ASSERT_EQ(app.OnAnnoObjectCreate(1, &pointer, nullptr, nullptr), 1);
  auto* made = dynamic_cast<CPDPointer*>(Last());
  EXPECT_EQ(made->GetRecord().x, 750);
  EXPECT_EQ(made->GetRecord().y, 10500);
  EXPECT_EQ(made->GetPointShapeID(), 3 * 64);  // three quarter turns back, in the two high bits

  tagPDAnnotText text{};
  text.x = 100;
  text.y = 50;
  std::string t = "t";
  ASSERT_EQ(app.OnAnnoObjectCreate(3, &text, &t, nullptr), 1);
  // The text carries the page's turn with it: 900 for 90 degrees.
  EXPECT_EQ(dynamic_cast<CPDAnnotText*>(Last())->GetRecord().rotation, 900);
}

TEST_F(DvAppAnnotTest, CentredPagesLoseTheirOffsetFirst) {
  app.centred = true;
  int degree = 0;
  const Point origin = view.GetPageOrigin(degree);
  // With an offset of 0 the test would pass even if nothing were taken off.
  ASSERT_GT(origin.x, 0);  // the page is narrower than the view
  tagPDAnnotShape rec = Shape(1, 300, 40, 400, 90);
  ASSERT_EQ(app.OnAnnoObjectCreate(7, &rec, nullptr, nullptr), 1);
  // The origin is in pixels and is cut to whole ones before scaling. With an x of 50, for example,
  // 750 twips come off, and the left edge of 300 * 15 = 4500 lands at 3750.
  const int ox = static_cast<int>(origin.x) * 15, oy = static_cast<int>(origin.y) * 15;
  EXPECT_EQ(BoxOf(dynamic_cast<CPDAnnotShape*>(Last())->GetRecord()),
            (Box{4500 - ox, 600 - oy, 6000 - ox, 1350 - oy}));
}

TEST_F(DvAppAnnotTest, ToolsThatMakeNothingLeaveTheRecordAlone) {
  for (int tool : {2, 13, -1, 14, 15, 16, 17}) {
    SCOPED_TRACE(tool);
    // A click-sized record shows a conversion at once: the check-mark tool would have changed it
    // to (1392, 1138, 1608, 1500).
    tagPDAnnotShape rec = Shape(0, 100, 100, 100, 100);
    EXPECT_EQ(app.OnAnnoObjectCreate(tool, &rec, nullptr, nullptr), 0);
    EXPECT_EQ(BoxOf(rec), (Box{100, 100, 100, 100}));
  }
  EXPECT_TRUE(view.objects.empty());
  // No page view: nothing is converted either.
  app.view = nullptr;
  tagPDAnnotShape rec = Shape(0, 100, 100, 100, 100);
  EXPECT_EQ(app.OnAnnoObjectCreate(9, &rec, nullptr, nullptr), 0);
  EXPECT_EQ(BoxOf(rec), (Box{100, 100, 100, 100}));
  Point p{1, 1};
  EXPECT_EQ(app.OnAnnoControlNotify(15, &p, &p, nullptr), 0);
  EXPECT_TRUE(view.commands.empty());
}

// A page view showing no document cannot place a mark: the object goes
// (the leak checker sees it otherwise) and nothing is reported as made.
TEST_F(DvAppAnnotTest, WithoutADocumentInTheViewTheObjectIsDropped) {
  // A view that was never given a master document, unlike the fixture's.
  AnnotView empty{&app};
  app.view = &empty;
  tagPDAnnotShape rec = Shape(1, 10, 20, 30, 40);
  EXPECT_EQ(app.OnAnnoObjectCreate(7, &rec, nullptr, nullptr), 0);
  tagPDPointer pointer{};
  EXPECT_EQ(app.OnAnnoObjectCreate(1, &pointer, nullptr, nullptr), 0);
  EXPECT_TRUE(empty.objects.empty());
  EXPECT_TRUE(view.objects.empty());
  // The local view dies with this test, so the app is pointed back to the one that lives on.
  app.view = &view;
}

TEST_F(DvAppAnnotTest, ZoomToolsStepOnAClickAndFitADraggedBox) {
  Point p{100, 100};
  // Equal points make a click. The view's own result comes back: 7 because tool 15 goes through
  // OnCommand, and 5 below because tool 16 goes through HandleCommand.
  EXPECT_EQ(app.OnAnnoControlNotify(15, &p, &p, nullptr), 7);
  ASSERT_EQ(view.commands.size(), 1u);
  EXPECT_EQ(view.commands[0], std::make_pair(10135, 0ul));
  EXPECT_EQ(app.OnAnnoControlNotify(16, &p, &p, nullptr), 5);
  ASSERT_EQ(view.handled.size(), 1u);
  EXPECT_EQ(view.handled[0], std::make_pair(10136, 0ul));

  // A drag fits its box: the view switches fit off and zooms.
  view.commands.clear();
  // Dragged from the lower right to the upper left, so the box has to be put in order. Its 200 by
  // 150 pixels are smaller than the 700 by 1000 view, so fitting it raises the zoom above 1.0.
  Point from{300, 250}, to{100, 100};
  const size_t before = view.GetZoomStackSize();
  app.OnAnnoControlNotify(15, &from, &to, nullptr);
  ASSERT_FALSE(view.commands.empty());
  EXPECT_EQ(view.commands[0].first, 10145);
  EXPECT_EQ(view.GetZoomStackSize(), before + 1);
  EXPECT_GT(doc.GetDocZoomFactor(), 1.0);
  // 13 and -1 notify nothing.
  view.commands.clear();
  view.handled.clear();
  EXPECT_EQ(app.OnAnnoControlNotify(13, &p, &p, nullptr), 0);
  EXPECT_EQ(app.OnAnnoControlNotify(-1, &p, &p, nullptr), 0);
  EXPECT_TRUE(view.commands.empty());
  EXPECT_TRUE(view.handled.empty());
}

TEST_F(DvAppAnnotTest, TheEraserAsksAtThePagePointInPixels) {
  // The point is cut to whole pixels, (100, 50), and stays in pixels instead of twips. On the page
  // turned by 90 degrees it becomes (50, 800 - 100) = (50, 700), 800 being the page height in
  // pixels.
  const struct {
    int degree;
    int32_t x, y;
  } cases[] = {{0, 100, 50}, {90, 50, 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degree);
    Turn(c.degree);
    view.commands.clear();
    Point p{100.8, 50.2};
    EXPECT_EQ(app.OnAnnoControlNotify(14, &p, nullptr, nullptr), 7);
    ASSERT_EQ(view.commands.size(), 1u);
    EXPECT_EQ(view.commands[0].first, 10141);
    EXPECT_EQ(view.erased[0], c.x);
    EXPECT_EQ(view.erased[1], c.y);
    EXPECT_EQ(view.erased[2], 1);
  }
}

// The UI's answers to the focus and cache-image requests.
std::vector<std::pair<unsigned int, void*>> g_asked;
// The answer FocusCallback gives to request 6014.
bool g_lock = false;
// The callback is a plain function with no object to write to, so what it hears goes into globals.
// Request 6014 passes a bool through p1 for the answer; the graphics context of the cache-image
// requests arrives in p2.
void FocusCallback(unsigned int id, long, long, void* p1, void* p2, void*, void*) {
  g_asked.emplace_back(id, p2);
  if (id == 6014 && p1 != nullptr) *static_cast<bool*>(p1) = g_lock;
}

TEST_F(DvAppAnnotTest, FocusAndCacheImageRequestsGoToTheUi) {
  EXPECT_FALSE(app.WbViewLockFocus());  // no callback
  // The list is global and would otherwise keep entries from an earlier run.
  g_asked.clear();
  app.SetCallback(FocusCallback);
  g_lock = true;
  EXPECT_TRUE(app.WbViewLockFocus());
  g_lock = false;
  EXPECT_FALSE(app.WbViewLockFocus());
  app.WbViewUnLockFocus();
  void* slot = nullptr;
  // Only the address matters: the callback notes the pointer and does not look behind it.
  const auto* gc = reinterpret_cast<const GraphicContext*>(&slot);
  app.WbCacheImageLock(gc, &slot);
  app.WbCacheImageUnlock(gc, &slot);
  app.WbFreeCacheImage();
  // Six and not seven: the first WbViewLockFocus came before the callback was set.
  ASSERT_EQ(g_asked.size(), 6u);
  const unsigned int ids[] = {6014, 6014, 6015, 6086, 6087, 6088};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(g_asked[i].first, ids[i]);
  EXPECT_EQ(g_asked[3].second, gc);
  EXPECT_EQ(g_asked[4].second, gc);
  app.SetCallback(nullptr);
}

}  // namespace

namespace {

TEST_F(DvAppAnnotTest, KeysNeedAnActiveDocumentAndThePageNavigationRight) {
  // The viewer's own page view, made by the facade; keys reach it only
  // with the right of the user's role.
  CDvApp viewer;
  CDvApp::SetActiveDoc({true, 0, 0, nullptr});
  EXPECT_EQ(viewer.OnWbViewKeyDown(40), 0);  // no active document
  CDvApp::SetActiveDoc({true, 0, 0, &doc});
  CDvSessionCtrlContext& rights = doc.GetSessionCtrlContext();
  // Takes the 0x100 right from role 0, the attendee; role 1, the presenter, has its own and loses
  // it further down.
  rights.SetCanDo(0, 0x100, 0);
  const uint32_t before = static_cast<uint32_t>(doc.GetCurrentPagePos());
  EXPECT_EQ(viewer.OnWbViewKeyDown(40), 0);  // an attendee without the right
  // The result alone would not show that the key had no effect, so the page position is compared
  // too.
  EXPECT_EQ(static_cast<uint32_t>(doc.GetCurrentPagePos()), before);
  // The role changes before the presenter's right is taken, so the last key is judged by the
  // presenter's rights and not the attendee's.
  viewer.SetPresenter(1);
  rights.SetCanDo(1, 0x100, 0);
  EXPECT_EQ(viewer.OnWbViewKeyDown(40), 0);  // a presenter whose right was taken
  CDvApp::SetActiveDoc({true, 0, 0, &doc});
}

}  // namespace
