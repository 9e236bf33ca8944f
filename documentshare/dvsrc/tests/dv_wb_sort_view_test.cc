// The thumbnail view on the recording backend: the one-cell-per-lock
// painting loop, the highlight, the turned fit, and the cache files.
#include "documentshare/dvsrc/dv_wb_sort_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

// The thumbnail canvas: visible, with a rectangle; the focus locks are
// counted.
class SortApp : public CDvApp {
 public:
  bool IsSortVisible() const override { return true; }
  bool GetWbSortViewRect(Rect& rect) const override {
    rect = client;
    return true;
  }
  bool WbSortViewLockFocus() override {
    if (refuse_locks > 0) {
      --refuse_locks;
      return false;
    }
    ++locks;
    max_depth = std::max(max_depth, locks - unlocks);
    return true;
  }
  void WbSortViewUnLockFocus() override { ++unlocks; }
  Rect client{0, 0, 300, 500};
  int locks = 0, unlocks = 0, max_depth = 0, refuse_locks = 0;
};

class DvWbSortViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PDPageRegisterKinds(); }
  void SetUp() override {
    DvSetApp(&app);
    DvSetZoomFactor(1.0);
    view.SetScreenPtr(&rec);
    view.SetActualRect(LongRect{0, 0, 300, 500});
    DvSortGrid grid;
    grid.columns = 3;
    grid.leftMargin = 10;
    grid.cellWidth = 120;
    grid.cellHeight = 90;
    grid.columnGap = 20;
    grid.pageMaxWidth = 800;  // pixels at zoom 1: 12000 twips
    grid.pageMaxHeight = 600;
    view.SetGrid(grid);
  }
  void TearDown() override {
    DvSetApp(nullptr);
    DvSetZoomFactor(1.0);
  }

  // Appends n pages of 12000 x 9000 twips (800 x 600 pixels at zoom 1),
  // the first turned by degree0, and attaches the document.
  void AddPages(int n, int degree0 = 0, bool ready = true) {
    for (int i = 0; i < n; ++i) {
      CPDWbPage* page = doc.NewPage();
      ASSERT_TRUE(page->SetPageFrame(12000, 9000));
      if (i == 0) page->GetPDPageHeader()->SetDocumentRotationDegree(static_cast<unsigned short>(degree0));
      ASSERT_TRUE(doc.SaveImportingPage());
      doc.GetPageOffsetItem(i)->bReady = ready ? 1 : 0;
    }
    doc.SetPageCount(static_cast<unsigned long>(n));
    doc.SetThumbnailState(1);
    view.AddDoc(&doc);
    view.SetMasterDoc(&doc);
  }
  std::string CacheName(int page) { return PDUTF16String(doc.GetThumbnailImageFileName(page)).toUTF8(); }
  void WriteCache(int page, const std::vector<unsigned char>& bytes) {
    const std::string name = CacheName(page);
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<RecordingContext::Op> Images() const { return rec.OpsOfKind(Kind::kDrawImage); }

  PDTempFolderScope tmp;
  SortApp app;
  CPDDocument doc;
  CDvWbSortView view{&app};
  RecordingContext rec;
};

TEST_F(DvWbSortViewTest, PaintsEachVisibleCellUnderALockOfItsOwn) {
  AddPages(9);  // rows at y 10, 160 and 310: the third lies below the 300-pixel canvas
  view.OnPaint();
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(app.locks, 6);
  EXPECT_EQ(app.unlocks, 6);
  EXPECT_EQ(app.max_depth, 6);  // each cell asks for the next inside its lock
  EXPECT_FALSE(view.PaintPending());
  // Page numbers sit 10 pixels below their cell, at the cell's x.
  const auto texts = rec.OpsOfKind(Kind::kDrawText);
  EXPECT_EQ(texts[4].points[0].x, 150);
  EXPECT_GT(texts[4].points[0].y, 160 + 90 + 10);
}

TEST_F(DvWbSortViewTest, ARefusedLockKeepsTheCellPendingAndAResizeRestartsAtTheFirstPage) {
  AddPages(9);
  app.refuse_locks = 1;
  view.OnPaint();
  EXPECT_TRUE(view.PaintPending());
  EXPECT_EQ(view.PaintIndex(), 0);
  EXPECT_TRUE(rec.ops().empty());
  view.SetActualRect(LongRect{0, 0, 150, 400});  // resized while pending
  app.client = Rect{0, 0, 150, 400};
  view.OnPaint();
  EXPECT_EQ(rec.Texts().front(), "1");
  EXPECT_EQ(app.locks, 3);  // one row fits now
}

TEST_F(DvWbSortViewTest, TheCurrentPageGetsTheRoundedHighlightBehindItsCell) {
  AddPages(6);
  view.SetCurrentPage(4);
  view.OnPaint();
  const auto fills = rec.OpsOfKind(Kind::kFillPath);
  ASSERT_FALSE(fills.empty());
  const RecordingContext::Op h = fills.front();
  EXPECT_NEAR(h.color.r * 255, 167, 0.5);
  EXPECT_NEAR(h.color.g * 255, 178, 0.5);
  EXPECT_NEAR(h.color.b * 255, 195, 0.5);
  // The path's extent, from the points before the first fill.
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (const auto& op : rec.ops()) {
    if (op.kind == Kind::kFillPath) break;
    if (op.kind != Kind::kMoveTo && op.kind != Kind::kLineTo && op.kind != Kind::kCurveTo) continue;
    const auto& p = op.points.back();
    minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
  }
  EXPECT_EQ(minX, 150 - 12);
  EXPECT_EQ(minY, 160 - 24);
  EXPECT_EQ(maxX, 150 + 120 + 12);
  EXPECT_EQ(maxY, 160 + 90 + 24);
  // The highlight comes before the cell's white background.
  size_t highlight = 0, white = 0;
  for (size_t i = 0; i < rec.ops().size(); ++i) {
    const auto& op = rec.ops()[i];
    if (op.kind == Kind::kFillPath && highlight == 0) highlight = i;
    if (op.kind == Kind::kFillRect && op.rect.x() == 148 && op.rect.y() == 158) white = i;
  }
  EXPECT_LT(highlight, white);
  // A coloured frame is stroked instead.
  rec.Clear();
  view.DrawPageSelectedFrame(4, BG_COLOR);
  const auto strokes = rec.OpsOfKind(Kind::kStrokeRect);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].rect, platform::gfx::Rect(146, 156, 128, 98));
  EXPECT_EQ(strokes[0].line_width, 2);
}

TEST_F(DvWbSortViewTest, ARenderedPageWritesItsCacheWhichTheNextPaintUses) {
  AddPages(1);
  view.OnPaint();
  ASSERT_NE(view.CellBuffer(), nullptr);  // rendered
  // 800 x 600 pixels at the grid's zoom of 0.15: 120 x 90.
  EXPECT_EQ(view.CellBuffer()->width(), 120);
  EXPECT_EQ(view.CellBuffer()->height(), 90);
  const std::vector<unsigned char> file = PDReadFileBytes(doc.GetThumbnailImageFileName(0));
  ASSERT_EQ(file.size(), 40u + 90u * 480u);
  EXPECT_EQ(PDLe32(file, 0), 120u);
  EXPECT_EQ(PDLe32(file, 4), 90u);
  EXPECT_EQ(PDLe32(file, 16), 480u);

  // A fresh view draws from the file without rendering.
  CDvWbSortView again{&app};
  again.SetScreenPtr(&rec);
  again.SetActualRect(LongRect{0, 0, 300, 500});
  again.SetGrid(view.Grid());
  again.AddDoc(&doc);
  again.SetMasterDoc(&doc);
  rec.Clear();
  again.OnPaint();
  EXPECT_EQ(again.CellBuffer(), nullptr);
  ASSERT_EQ(Images().size(), 1u);
  EXPECT_EQ(Images()[0].image_width, 120);
  EXPECT_EQ(Images()[0].rect, platform::gfx::Rect(10, 10, 120, 90));
  EXPECT_EQ(rec.Texts(), std::vector<std::string>{"1"});
}

// width 2, height 1, bytes per row 8, then 8 pixel bytes.
const std::vector<unsigned char> kTwoByOne = {
    2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF,
};

TEST_F(DvWbSortViewTest, AHandWrittenCacheDrawsAndABadOneIsRenderedInstead) {
  AddPages(1, 0, /*ready=*/false);
  WriteCache(0, kTwoByOne);
  view.OnPaint();
  EXPECT_EQ(view.CellBuffer(), nullptr);
  ASSERT_EQ(Images().size(), 1u);
  EXPECT_EQ(Images()[0].image_width, 2);
  EXPECT_EQ(Images()[0].image_height, 1);

  std::vector<unsigned char> narrow = kTwoByOne;
  narrow[16] = 4;  // bytes per row 4
  std::vector<unsigned char> cut = kTwoByOne;
  cut.pop_back();
  for (const auto& bad : {narrow, cut}) {
    CDvWbSortView fresh{&app};
    fresh.SetScreenPtr(&rec);
    fresh.SetActualRect(LongRect{0, 0, 300, 500});
    fresh.SetGrid(view.Grid());
    fresh.AddDoc(&doc);
    fresh.SetMasterDoc(&doc);
    WriteCache(0, bad);
    rec.Clear();
    fresh.OnPaint();
    EXPECT_NE(fresh.CellBuffer(), nullptr);  // rendered
    ASSERT_EQ(Images().size(), 1u);
    EXPECT_EQ(Images()[0].image_width, 120);
  }
}

TEST_F(DvWbSortViewTest, ATurnedPageIsFittedTurnedAndAlwaysRendered) {
  AddPages(1, 90);
  WriteCache(0, kTwoByOne);  // never used for a turned page
  view.OnPaint();
  ASSERT_NE(view.CellBuffer(), nullptr);
  ASSERT_EQ(Images().size(), 1u);
  const RecordingContext::Op image = Images()[0];
  EXPECT_EQ(image.rect, platform::gfx::Rect(0, 0, 90, 67));
  // Translated to (x + 26 + 67, y), turned a quarter.
  const platform::gfx::Point origin = image.transform.Apply({0, 0});
  EXPECT_NEAR(origin.x, 10 + 26 + 67, 1e-9);
  EXPECT_NEAR(origin.y, 10, 1e-9);
  const platform::gfx::Point along = image.transform.Apply({1, 0});
  EXPECT_NEAR(along.x - origin.x, 0, 1e-9);
  EXPECT_NEAR(along.y - origin.y, 1, 1e-9);
}

TEST_F(DvWbSortViewTest, NothingIsDrawnWithoutADocumentOrPages) {
  view.OnPaint();
  EXPECT_TRUE(rec.ops().empty());
  view.AddDoc(&doc);
  view.SetMasterDoc(&doc);
  view.OnPaint();
  EXPECT_TRUE(rec.ops().empty());
  EXPECT_EQ(app.locks, 0);
}

TEST_F(DvWbSortViewTest, GeometryAccessorsFollowTheGrid) {
  DvSortGrid g = view.Grid();
  g.originY = 100;
  view.SetGrid(g);
  const Rect r = view.GetPageRect(4);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{148, 58, 272, 152}));
  g.pageMaxWidth = 0;
  g.pageMaxHeight = 0;
  view.SetGrid(g);
  EXPECT_DOUBLE_EQ(view.GetViewZoomFactor(), 120);
  EXPECT_EQ(view.createGWBuffer(0, 5), nullptr);
  EXPECT_NE(view.createGWBuffer(4, 5), nullptr);
  EXPECT_EQ(view.GetViewType(), 3);
}

}  // namespace
