// The thumbnail view's layout, scrolling and selection: what it asks of
// the UI (canvas frame, scroll target, redraw) and what it tells the
// document's views, with the page view following the chosen page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/dv_slide_sort.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "platform/gfx/recording_context.h"

namespace {

// The thumbnail canvas as the UI answers it; every request is noted.
class StripApp : public CDvApp {
 public:
  bool GetWbSortViewRect(Rect& rect) const override {
    rect = client;
    return true;
  }
  bool WbSortViewLockFocus() override {
    ++locks;
    return !refuseLock;
  }
  void WbSortViewUnLockFocus() override { ++unlocks; }
  void SetWbSortCanvasFrame(const tagMacPDRect& frame) override { frames.push_back(frame); }
  void SortViewScrollPointTo(tagMacPDPoint point) override { scrolls.push_back(point); }
  void PDSortViewRefresh() override { ++refreshes; }
  int SendUiMessage(int code, long value1, long value2, void* data) override {
    if (code == 6010 && data != nullptr) *static_cast<int32_t*>(data) = shown ? 1 : 0;
    return CDvApp::SendUiMessage(code, value1, value2, data);
  }
  CDvWbView* GetWbView() const override { return pageView; }

  Rect client{0, 0, 300, 400};
  bool refuseLock = false, shown = true;
  int locks = 0, unlocks = 0, refreshes = 0;
  std::vector<tagMacPDRect> frames;
  std::vector<tagMacPDPoint> scrolls;
  CDvWbView* pageView = nullptr;
};

// A view of the document that keeps the slide-sort records it is told.
class WatchingView : public CPDView {
 public:
  int OnDocNotify(unsigned long type, unsigned long param) override {
    if (type == 10016) {
      const auto* r = reinterpret_cast<const tagNS_SLIDESORT*>(param);
      chosen.push_back(static_cast<int>(r->dwPage));
      views.push_back(r->pView);
    }
    return 0;
  }
  std::vector<int> chosen;
  std::vector<const CPDView*> views;
};

std::vector<int> Vs(const std::vector<tagMacPDPoint>& points) {
  std::vector<int> v;
  for (const auto& p : points) {
    v.push_back(p.v);
    EXPECT_EQ(p.h, 0);
  }
  return v;
}

class DvWbSortLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDvSessionCtrlContext::ResetForTesting();
    CDvSessionCtrlContext::m_bPresenter = 1;  // the presenter may page
    DvSetApp(&app);
    DvSetZoomFactor(1.0);
    view.SetScreenPtr(&rec);
    view.SetActualRect(LongRect{0, 0, 300, 400});
  }
  void TearDown() override {
    DvSetApp(nullptr);
    CDvSessionCtrlContext::ResetForTesting();
  }
  // n pages of 8 x 6 inches (11520 x 8640 twips), attached and laid out.
  void Pages(int n) {
    for (int i = 0; i < n; ++i) {
      tagPDPageOffsetItem* item = doc.AddPageOffsetItem(static_cast<unsigned short>(i));
      ASSERT_NE(item, nullptr);
      item->rcFrame = tagUPDRect16{0, 0, 11520, 8640};
    }
    doc.SetPageCount(static_cast<unsigned long>(n));
    doc.AddView(&view);
    doc.AddView(&watcher);
    view.SetMasterDoc(&doc);
    view.OnSize();
    app.frames.clear();
    app.scrolls.clear();
  }

  StripApp app;
  CPDDocument doc;
  CDvWbSortView view{&app};
  WatchingView watcher;
  platform::gfx::RecordingContext rec;
};

TEST_F(DvWbSortLayoutTest, FivePagesOfEightBySixInchesMakeCellsOf108By81AndACanvasOf715By168) {
  Pages(5);
  EXPECT_EQ(view.GetViewPortWidth(), 108);
  EXPECT_EQ(view.GetViewPortHeight(), 81);
  EXPECT_EQ(view.GetNumColumns(), 1);
  EXPECT_EQ(view.GetViewLeftMargin(), 40);
  EXPECT_EQ(view.GetPageVSpace(), 20);  // between columns
  EXPECT_EQ(view.GetPageHSpace(), 60);  // between rows: rows lie 141 pixels apart
  EXPECT_EQ(view.GetZoomFactor(), 45);
  // The canvas is at least the content, and at least the visible rectangle.
  const struct {
    Rect client;
    int bottom, right;
  } cases[] = {
      {{0, 0, 300, 100}, 715, 168},
      {{0, 0, 900, 500}, 900, 500},
      {{20, 10, 320, 110}, 715, 168},
  };
  for (const auto& c : cases) {
    app.client = c.client;
    app.frames.clear();
    view.OnSize();
    ASSERT_EQ(app.frames.size(), 1u);
    EXPECT_EQ(app.frames[0].top, 0);
    EXPECT_EQ(app.frames[0].left, 0);
    EXPECT_EQ(app.frames[0].bottom, c.bottom);
    EXPECT_EQ(app.frames[0].right, c.right);
  }
}

TEST_F(DvWbSortLayoutTest, TheTallestRatioSetsTheCellAndADocumentWithoutPagesHasFlatCells) {
  Pages(2);
  doc.GetPageOffsetItem(1)->rcFrame = tagUPDRect16{0, 0, 8640, 11520};  // one page upright
  view.OnSize();
  EXPECT_EQ(view.GetViewPortWidth(), 108);
  EXPECT_EQ(view.GetViewPortHeight(), 144);  // 108 x 4 / 3

  CPDDocument empty;
  CDvWbSortView other{&app};
  empty.AddView(&other);
  other.SetMasterDoc(&empty);
  other.OnSize();
  EXPECT_EQ(other.GetViewPortWidth(), 108);
  EXPECT_EQ(other.GetViewPortHeight(), 0);
}

TEST_F(DvWbSortLayoutTest, AFrameWithoutWidthLeavesTheCellToTheOtherPages) {
  Pages(3);
  doc.GetPageOffsetItem(1)->rcFrame = tagUPDRect16{100, 0, 100, 8640};  // no width: no ratio
  view.OnSize();
  EXPECT_EQ(view.GetViewPortHeight(), 81);
}

TEST_F(DvWbSortLayoutTest, EndOnADocumentWithoutPagesSelectsNothing) {
  Pages(0);
  view.HandleKeyPress(35);
  EXPECT_EQ(view.GetCurrentPage(), 0u);
}

TEST_F(DvWbSortLayoutTest, WithoutAMasterDocumentNothingIsLaidOutOrSelected) {
  CDvWbSortView lonely{&app};
  lonely.OnSize();
  lonely.HandleKeyPress(40);
  lonely.OnLButtonDown(tagMacPDPoint{50, 50});
  EXPECT_TRUE(app.frames.empty());
  EXPECT_TRUE(app.scrolls.empty());
  EXPECT_EQ(lonely.GetCurrentPage(), 0u);
  EXPECT_EQ(lonely.GetViewPortWidth(), 0);
}

TEST_F(DvWbSortLayoutTest, KeysMoveTheSelectionByRowsAndScrollByScreens) {
  Pages(5);  // R = 141, rows 5, visible height 300: two rows per screen
  const struct {
    const char* what;
    uint32_t from;
    unsigned short key;
    uint32_t to;
    std::vector<int> scrolls;
  } cases[] = {
      {"up on the first page", 0, 38, 0, {0}},
      {"up from the second", 1, 38, 0, {0}},
      {"up from the fourth", 3, 38, 2, {282}},
      {"up from the last keeps the scroll", 4, 38, 3, {}},
      {"page up is up", 3, 33, 2, {282}},
      {"down from the first", 0, 40, 1, {0}},
      {"down from the second", 1, 40, 2, {282}},
      {"down near the end", 2, 40, 3, {405}},
      {"down to the last", 3, 40, 4, {405}},
      {"down on the last page", 4, 40, 4, {405}},
      {"page down is down", 1, 34, 2, {282}},
      {"end", 1, 35, 4, {405}},
      {"home", 3, 36, 0, {0}},
      {"home on the first page", 0, 36, 0, {0}},
      {"left", 2, 37, 2, {}},
      {"right", 2, 39, 2, {}},
      {"another key", 2, 13, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view.SetCurrentPage(c.from);
    app.scrolls.clear();
    watcher.chosen.clear();
    EXPECT_EQ(view.HandleKeyPress(c.key), 0);
    EXPECT_EQ(view.GetCurrentPage(), c.to);
    EXPECT_EQ(Vs(app.scrolls), c.scrolls);
    const bool moves = c.key != 37 && c.key != 39 && c.key != 13;
    EXPECT_EQ(watcher.chosen, moves ? std::vector<int>{static_cast<int>(c.to)} : std::vector<int>{});
  }
  EXPECT_EQ(app.locks, app.unlocks);
}

TEST_F(DvWbSortLayoutTest, EndScrollsPastTheTopWhenTheStripIsShorterThanTheView) {
  Pages(5);
  app.client = Rect{0, 0, 1000, 400};
  view.HandleKeyPress(35);
  EXPECT_EQ(Vs(app.scrolls), (std::vector<int>{705 - 1000}));  // the UI clamps it
}

TEST_F(DvWbSortLayoutTest, AKeyIsIgnoredWithoutTheNavigationRightOrTheDrawingLock) {
  Pages(5);
  view.SetCurrentPage(2);
  CDvSessionCtrlContext::m_bPresenter = 0;  // attendees have no rights yet
  view.HandleKeyPress(40);
  EXPECT_EQ(app.locks, 0);

  CDvSessionCtrlContext::m_bPresenter = 1;
  app.refuseLock = true;
  view.HandleKeyPress(40);
  EXPECT_EQ(app.locks, 1);
  EXPECT_EQ(app.unlocks, 0);

  EXPECT_EQ(view.GetCurrentPage(), 2u);
  EXPECT_TRUE(app.scrolls.empty());
  EXPECT_TRUE(watcher.chosen.empty());
  EXPECT_TRUE(rec.ops().empty());
}

TEST_F(DvWbSortLayoutTest, MovingTheSelectionErasesTheOldFrameAndMarksTheNewOne) {
  Pages(5);
  view.HandleKeyPress(40);  // page 0 to page 1
  // The erase strokes white 4 pixels around cell 0 (x 40, y 10).
  const auto strokes = rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kStrokeRect);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].color.r, 1.0);
  EXPECT_EQ(strokes[0].rect.x(), 36);
  EXPECT_EQ(strokes[0].rect.y(), 6);
  EXPECT_EQ(strokes[0].rect.width(), 116);
  EXPECT_EQ(strokes[0].rect.height(), 89);
  // The new one is filled behind cell 1.
  EXPECT_EQ(rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kFillPath).size(), 1u);
}

TEST_F(DvWbSortLayoutTest, AClickInsideACellChoosesItsPageAndTheGapsChooseNothing) {
  Pages(5);  // cell i: x 40 to 148, y 10 + 141 i to 91 + 141 i
  const struct {
    const char* what;
    int v, h;
    int chosen;  // -1: none
  } cases[] = {
      {"inside page 3", 10 + 141 * 2 + 40, 100, 2},
      {"inside page 5", 10 + 141 * 4 + 1, 41, 4},
      {"gap between rows", 10 + 81 + 30, 100, -1},
      {"on the top edge", 10, 100, -1},
      {"on the left edge", 50, 40, -1},
      {"on the right edge", 50, 148, -1},
      {"left margin", 50, 20, -1},
      {"below the last row", 10 + 141 * 5 + 20, 100, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view.SetCurrentPage(1);
    view.SetPageNumUnderMouse(-1);
    app.refreshes = 0;
    watcher.chosen.clear();
    view.OnLButtonDown(tagMacPDPoint{c.v, c.h});
    if (c.chosen < 0) {
      EXPECT_EQ(view.GetCurrentPage(), 1u);
      EXPECT_EQ(view.GetPageNumUnderMouse(), -1);
      EXPECT_EQ(app.refreshes, 0);
      EXPECT_TRUE(watcher.chosen.empty());
    } else {
      EXPECT_EQ(view.GetCurrentPage(), static_cast<uint32_t>(c.chosen));
      EXPECT_EQ(view.GetPageNumUnderMouse(), c.chosen);
      EXPECT_EQ(app.refreshes, 1);
      EXPECT_EQ(watcher.chosen, std::vector<int>{c.chosen});
    }
  }
  // The hit test ignores the scroll position.
  view.SetViewOrgY(141);
  view.OnLButtonDown(tagMacPDPoint{20, 100});
  EXPECT_EQ(view.GetCurrentPage(), 0u);
  // Without the navigation right a click does nothing.
  CDvSessionCtrlContext::m_bPresenter = 0;
  view.OnLButtonDown(tagMacPDPoint{10 + 141 + 40, 100});
  EXPECT_EQ(view.GetCurrentPage(), 0u);
}

TEST_F(DvWbSortLayoutTest, ThePageViewFollowsTheChosenPage) {
  CDvWbView page{&app};
  app.pageView = &page;
  doc.AddView(&page);
  Pages(5);
  page.SetMasterDoc(&doc);
  view.HandleKeyPress(35);
  EXPECT_EQ(watcher.views, std::vector<const CPDView*>{&page});
  EXPECT_EQ(doc.GetFocusPagePos(), 4);
  view.OnLButtonDown(tagMacPDPoint{10 + 141 + 40, 100});
  EXPECT_EQ(doc.GetFocusPagePos(), 1);
  view.HandleKeyPress(38);
  EXPECT_EQ(doc.GetFocusPagePos(), 0);
  doc.RemoveView(&page);
  app.pageView = nullptr;
}

TEST_F(DvWbSortLayoutTest, TheSelectionIsScrolledIntoViewOnlyWhenThePageBeforeItIsHidden) {
  Pages(5);
  const struct {
    uint32_t page;
    int origin;
    std::vector<int> scrolls;
  } cases[] = {
      {0, 0, {0}},      // the page before the first lies above the view
      {1, 0, {}},       // the first page shows
      {2, 0, {}},
      {3, 0, {405}},    // near the end: the last screen
      {2, 200, {282}},  // mid strip: its own row at the top
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    view.SetCurrentPage(c.page);
    view.SetViewOrgY(c.origin);
    app.scrolls.clear();
    EXPECT_EQ(view.HandleCommand(50011, 0), 1);
    EXPECT_EQ(Vs(app.scrolls), c.scrolls);
  }
}

TEST_F(DvWbSortLayoutTest, CommandsFollowTheDocumentsPageAndClaimThePageSteps) {
  Pages(5);
  EXPECT_EQ(view.HandleCommand(50010, 3), 0);
  EXPECT_EQ(view.GetCurrentPage(), 3u);
  EXPECT_EQ(app.frames.size(), 1u);  // laid out again: the strip is shown
  EXPECT_EQ(view.HandleCommand(50010, 3), 0);
  EXPECT_EQ(app.frames.size(), 1u);  // the same page changes nothing
  app.shown = false;
  EXPECT_EQ(view.HandleCommand(50010, 1), 0);
  EXPECT_EQ(view.GetCurrentPage(), 1u);
  EXPECT_EQ(app.frames.size(), 1u);
  for (int command : {10105, 10106, 10107, 10108}) EXPECT_EQ(view.HandleCommand(command, 0), 1) << command;
  EXPECT_EQ(view.HandleCommand(10109, 0), 0);
  EXPECT_EQ(view.HandleCommand(10104, 0), 0);
}

TEST_F(DvWbSortLayoutTest, ContentChangesLayTheStripOutAgainExceptPointersAndDeletions) {
  Pages(5);
  CPDPointer pointer;
  CPDAnnotLine line;
  struct {
    int32_t page;
    int32_t value;
    CPDIDObject* object;
    uint32_t docID;
  } pointerMade{1, 2, &pointer, 0}, lineMade{1, 2, &line, 0};
  const struct {
    const char* what;
    unsigned long code;
    unsigned long param;
    int answer;
    size_t layouts;
  } cases[] = {
      {"pointer made", 10010, reinterpret_cast<unsigned long>(&pointerMade), 1, 0},
      {"line made", 10010, reinterpret_cast<unsigned long>(&lineMade), 1, 1},
      {"page cleared", 10008, 2, 1, 1},
      {"all cleared", 10009, 0, 1, 1},
      {"object deleted", 10012, 0, 1, 0},
      {"another notification", 10016, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.frames.clear();
    EXPECT_EQ(view.OnDocNotify(c.code, c.param), c.answer);
    EXPECT_EQ(app.frames.size(), c.layouts);
  }
  view.LockOutput();
  app.frames.clear();
  EXPECT_EQ(view.OnDocNotify(10008, 2), 0);
  EXPECT_TRUE(app.frames.empty());
  view.UnlockOutput();
}

}  // namespace
