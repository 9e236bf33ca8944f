// The thumbnail view of the active document: a grid of page pictures, each
// with its page number below it and the current page highlighted. The UI's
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
#include "documentshare/zpdf/pdmac/pd_view.h"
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

  int OnDocNotify(unsigned long type, unsigned long param) override;
  virtual int OnObjectCreate(void*) { return 0; }
  virtual int OnClearDrawing(void*) { return 0; }
  virtual int OnObjectDelete(void*) { return 0; }

  void SetScreenPtr(platform::gfx::Context* context) { m_pScreenContext = context; }
  void SetActualRect(LongRect rect) { m_actualRect = rect; }
  LongRect GetActualRect() const { return m_actualRect; }
  bool IsVisible() const;
  void GetClientRect(Rect* rect) const;

  // The layout's results; the view reads them.
  void SetGrid(const DvSortGrid& grid) { m_grid = grid; }
  const DvSortGrid& Grid() const { return m_grid; }
  int GetViewPortWidth() const { return m_grid.cellWidth; }
  int GetViewPortHeight() const { return m_grid.cellHeight; }
  int GetPageVSpace() const { return m_grid.columnGap; }
  int GetPageHSpace() const { return m_grid.rowGap; }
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
