// The thumbnail view of the active document: a grid of page pictures, each
// with its page number below it and the current page highlighted. The
// layout is one column of cells sized from the largest page at the view's
// zoom; keys and clicks move the selection (with the page-navigation right)
// and tell the document's views, so the page view follows. The UI's
// thumbnail canvas asks for a paint of its visible rectangle; the view
// draws the visible cells one at a time, each under a drawing-focus lock
// of its own, from the page's thumbnail cache file when it has a sound one
// and by rendering the page at thumbnail zoom otherwise. A rendered page
// whose data is complete gets its cache file written.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/dvsrc/dv_wb_sort_geom.h"
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/context.h"

class CDvApp;
class CPDDocument;

extern const RGBColor FRAME_COLOR;
extern const RGBColor GRAY_BG_COLOR;
extern const RGBColor BG_COLOR;

class CDvWbSortView : public CPDView {
 public:
  explicit CDvWbSortView(CDvApp* app);
  ~CDvWbSortView() override;

  int HandleCommand(int command, unsigned long param) override;
  // 1 for the notifications the view takes (drawing cleared, object made
  // or deleted); 0 for the others and while the output is locked.
  int OnDocNotify(unsigned long type, unsigned long param) override;
  // A record {page, value, object, document id}; pointers are left out so
  // that pointer moves do not lay the strip out again.
  virtual int OnObjectCreate(void* record);
  virtual int OnClearDrawing(int page);
  virtual int OnObjectDelete(void* record);
  // The page is not used: the whole strip is laid out again.
  void UpdateJustOnePage(int page);

  // ---- layout: cell size, canvas frame and scroll position ----
  // Each does nothing without a master document.
  void OnSize();
  void CalcPageLayout();
  void CalcPageMaxSize();
  void AdjustScrollBar();
  void CalcVScrollBarPos();

  // ---- selection by key and mouse ----
  // Page Up 33, Page Down 34, End 35, Home 36, Up 38, Down 40; others
  // change nothing. 0.
  int HandleKeyPress(unsigned short key);
  // A canvas point (v, h) hitting a cell selects its page.
  void OnLButtonDown(tagMacPDPoint point);

  void SetScreenPtr(platform::gfx::Context* context) { m_pScreenContext = context; }
  void SetActualRect(LongRect rect) { m_actualRect = rect; }
  LongRect GetActualRect() const { return m_actualRect; }
  bool IsVisible() const;
  void GetClientRect(Rect* rect) const;

  // The layout's results; the view reads them. PageVSpace is the gap
  // between columns, PageHSpace the gap between rows.
  void SetGrid(const DvSortGrid& grid) { m_grid = grid; }
  const DvSortGrid& Grid() const { return m_grid; }
  int GetViewPortWidth() const { return m_grid.cellWidth; }
  void SetViewPortWidth(int width) { m_grid.cellWidth = width; }
  int GetViewPortHeight() const { return m_grid.cellHeight; }
  void SetViewPortHeight(int height) { m_grid.cellHeight = height; }
  int GetPageVSpace() const { return m_grid.columnGap; }
  void SetPageVSpace(int gap) { m_grid.columnGap = gap; }
  int GetPageHSpace() const { return m_grid.rowGap; }
  int GetNumColumns() const { return static_cast<int>(m_grid.columns); }
  void SetNumColumns(int columns) { m_grid.columns = columns > 0 ? static_cast<uint32_t>(columns) : 1; }
  int GetViewLeftMargin() const { return m_grid.leftMargin; }
  void SetViewLeftMargin(int margin) { m_grid.leftMargin = margin; }
  int GetPageMaxWidth() const { return m_grid.pageMaxWidth; }
  void SetPageMaxWidth(int width) { m_grid.pageMaxWidth = width; }
  int GetPageMaxHeight() const { return m_grid.pageMaxHeight; }
  void SetPageMaxHeight(int height) { m_grid.pageMaxHeight = height; }
  int GetViewOrgY() const { return m_grid.originY; }
  void SetViewOrgY(int y) { m_grid.originY = y; }
  int GetNextPageStartX() const { return m_nNextPageStartX; }
  void SetNextPageStartX(int x) { m_nNextPageStartX = x; }
  int GetNextPageStartY() const { return m_nNextPageStartY; }
  void SetNextPageStartY(int y) { m_nNextPageStartY = y; }
  int GetZoomFactor() const { return m_nZoomFactor; }
  int GetPageNumUnderMouse() const { return static_cast<int32_t>(m_nPageUnderMouse); }
  void SetPageNumUnderMouse(int page) { m_nPageUnderMouse = static_cast<uint32_t>(page); }
  void SetCurrentPage(uint32_t page) { m_nCurrentPage = page; }
  uint32_t GetCurrentPage() const { return m_nCurrentPage; }

  Rect GetPageRect(int index);
  double GetViewZoomFactor() const { return DvSortViewZoomFactor(m_grid); }
  // A new zeroed cell buffer of w x h (the old one freed); null for a
  // zero side.
  platform::gfx::BitmapContext* createGWBuffer(int width, int height);
  platform::gfx::BitmapContext* CellBuffer() const { return m_pCellBuffer.get(); }

  void OnPaint();
  void RefreshJustOnePage(int index);
  // Draws the pending cell (the paint index); the argument is not used.
  void Draw(void* unused);
  void DrawPageSelectedFrame(unsigned long index, RGBColor colour);

  int PaintIndex() const { return m_nPaintIndex; }
  bool PaintPending() const { return m_bPaintPending != 0; }

 private:
  CPDDocument* MasterDocument() const;
  // The page-navigation right under the user's role.
  static bool CanNavigate(CPDDocument& doc);
  // Erases the old selection frame, draws the new one, selects the page.
  void MoveSelection(uint32_t page);
  // Tells the document's views that the page was chosen (10016).
  void NotifySlideSort(CPDDocument& doc);
  // Rows of the strip: the page count over the columns, rounded up.
  uint32_t RowCount(const CPDDocument& doc) const;
  // Draws page `index` into the image rectangle, from the cache file or
  // by rendering; false when the cell ends without an image.
  bool DrawPageImage(CPDDocument& doc, int index, const DvSortCell& cell, int degree, int pageW, int pageH);
  void DrawPageNumber(int index, const DvSortCell& cell);

  LongRect m_actualRect{0, 0, 0, 0};
  platform::gfx::Context* m_pScreenContext = nullptr;
  int32_t m_nNextPageStartX = 0;
  int32_t m_nNextPageStartY = 0;
  DvSortGrid m_grid;
  uint32_t m_nCurrentPage = 0;
  uint32_t m_nPageUnderMouse = 0xFFFFFFFF;
  int32_t m_nZoomFactor = 45;
  int32_t m_nPaintIndex = 0;
  LongRect m_savedRect{0, 0, 0, 0};
  int32_t m_bPaintPending = 0;
  std::unique_ptr<platform::gfx::BitmapContext> m_pCellBuffer;
};
