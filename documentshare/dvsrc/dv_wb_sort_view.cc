/*
 * Lays out, scrolls and paints a strip of page thumbnails and moves the selection in it. OnSize
 * derives the cell size into m_grid, then the canvas frame and scroll position from it; hit
 * testing and painting read the same grid through DvSortCellAt. Painting is a chain: OnPaint and
 * RefreshJustOnePage call each other, one visible cell a round, passing the cell through
 * m_nPaintIndex and m_bPaintPending, and Draw hands its position back in m_nNextPageStartY. The
 * screen context and the visible rectangle must be set before OnPaint.
 */
#include "documentshare/dvsrc/dv_wb_sort_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_slide_sort.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/image.h"
#include "platform/gfx/text_measurer.h"

const RGBColor FRAME_COLOR{0, 51, 204};
const RGBColor GRAY_BG_COLOR{191, 191, 191};
const RGBColor BG_COLOR{255, 255, 255};

namespace {

using platform::gfx::Color;
using GRect = platform::gfx::Rect;

constexpr RGBColor kHighlightFill{167, 178, 195};

Color ColorOf(RGBColor c) { return Color{c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1}; }

// The process zoom for the length of one cell.
class ZoomScope {
 public:
  explicit ZoomScope(double zoom) : m_saved(DvGetZoomFactor()) { DvSetZoomFactor(zoom); }
  ~ZoomScope() { DvSetZoomFactor(m_saved); }

 private:
  double m_saved;
};

// The cache file's premultiplied pixels as an image.
platform::gfx::Image ImageOf(const DvThumbnailImage& t) {
  platform::gfx::Image image(static_cast<int>(t.width), static_cast<int>(t.height));
  std::span<uint8_t> out = image.pixels();
  for (uint32_t y = 0; y < t.height; ++y) {
    const uint8_t* p = &t.pixels[size_t{y} * t.bytesPerRow];
    uint8_t* q = &out[size_t{y} * image.stride()];
    for (uint32_t x = 0; x < t.width; ++x, p += 4, q += 4) {
      // Undoes the premultiplication: a channel of 64 under alpha 128 becomes 64 * 255 / 128 =
      // 127. A channel above its alpha is capped at 255, and alpha 0 is split off because it would
      // divide by zero.
      const unsigned a = p[3];
      if (a == 255) {
        std::memcpy(q, p, 4);
      } else if (a == 0) {
        std::memset(q, 0, 4);
      } else {
        for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(std::min(255u, p[c] * 255u / a));
        q[3] = static_cast<uint8_t>(a);
      }
    }
  }
  return image;
}

void DrawAnnotations(CPDDocument& doc, int index, platform::gfx::Context& into, int w, int h, short mapMode) {
  CPDAnnotationPage* annotations = doc.GetAnnotationPage(index);
  if (annotations == nullptr) return;
  GraphicContext gc{&into, PDFloatRect{0, 0, static_cast<float>(w), static_cast<float>(h)}, 0};
  gc.SetMapMode(mapMode);
  gc.SetCurrentGC();
  GraphicContext* target = &gc;
  annotations->Draw(&target, true);
}

}  // namespace

CDvWbSortView::CDvWbSortView(CDvApp* app) : CPDView(app) {
  PDDebugInfo(L"Begin CDvWbSortView::CDvWbSortView()");
  SetViewType(3);
  PDDebugInfo(L"End CDvWbSortView::CDvWbSortView()");
}

CDvWbSortView::~CDvWbSortView() {
  m_pCellBuffer.reset();
  PDDebugInfo(L"Begin CDvWbSortView::~CDvWbSortView()");
  PDDebugInfo(L"End CDvWbSortView::~CDvWbSortView()");
}

int CDvWbSortView::HandleCommand(int command, unsigned long param) {
  switch (command) {
    case 50010: {  // the document's current page changed
      if (param == m_nCurrentPage) return 0;
      m_nCurrentPage = static_cast<uint32_t>(param);
      CDvApp* app = GetApp();
      if (app != nullptr && app->IsSlideSort() != 0) OnSize();
      return 0;
    }
    case 50011:
      CalcVScrollBarPos();
      return 1;
    case 10105:
    case 10106:
    case 10107:
    case 10108:
      // Page steps belong to the page view; claiming them ends the search.
      return 1;
    default:
      return 0;
  }
}

int CDvWbSortView::OnDocNotify(unsigned long type, unsigned long param) {
  if (GetOutputLockCount() != 0) return 0;
  switch (type) {
    case 10008:
    case 10009:
      OnClearDrawing(static_cast<int>(param));
      return 1;
    case 10010:
      OnObjectCreate(reinterpret_cast<void*>(param));
      return 1;
    case 10012:
      return 1;
    default:
      return 0;
  }
}

namespace {

// The record of notification 10010.
struct ObjectCreateRecord {
  // OnObjectCreate reads this through a cast, so the order and widths of the fields must match
  // what the sender fills in.
  int32_t page;
  int32_t value;
  CPDIDObject* object;
  uint32_t docID;
};

}  // namespace

int CDvWbSortView::OnObjectCreate(void* record) {
  const auto* r = static_cast<const ObjectCreateRecord*>(record);
  if (r == nullptr) return 0;
  if (r->object != nullptr && PDIsPointer(r->object)) return 0;
  UpdateJustOnePage(r->page);
  return 0;
}

int CDvWbSortView::OnClearDrawing(int page) {
  UpdateJustOnePage(page);
  return 0;
}

int CDvWbSortView::OnObjectDelete(void* record) {
  const auto* r = static_cast<const tagNS_OBJDELETE*>(record);
  UpdateJustOnePage(r != nullptr ? r->nPageNo : 0);
  return 0;
}

void CDvWbSortView::UpdateJustOnePage(int) { OnSize(); }

// The order matters: the cell size and column count must be in m_grid before AdjustScrollBar
// counts rows and sizes the canvas, and the canvas must have its new size before CalcVScrollBarPos
// scrolls in it.
void CDvWbSortView::OnSize() {
  CalcPageMaxSize();
  CalcPageLayout();
  AdjustScrollBar();
  CalcVScrollBarPos();
}

void CDvWbSortView::CalcPageLayout() {
  m_grid.columns = 1;
  m_grid.leftMargin = 40;
  m_grid.columnGap = 20;
}

// The cell width depends only on the zoom, and the height follows the largest height-to-width
// ratio among the pages. At zoom 45 the width is 45 * 240 / 100 = 108, and a ratio of 1.5 gives a
// height of 162. Without a usable frame the ratio and the height stay 0. The two page maxima may
// come from different pages.
void CDvWbSortView::CalcPageMaxSize() {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return;
  int32_t maxW = 1, maxH = 1;
  double ratio = 0;
  const unsigned long count = doc->GetPageCount();
  for (unsigned long i = 0; i < count; ++i) {
    const tagPDPageOffsetItem* item = doc->GetPageOffsetItem(static_cast<long>(i));
    if (item == nullptr) continue;
    const tagUPDRect16& f = item->rcFrame;
    const int32_t w = int32_t{f.right} - f.left, h = int32_t{f.bottom} - f.top;
    maxW = std::max(maxW, w);
    maxH = std::max(maxH, h);
    // A frame without width gives no ratio.
    if (w != 0) ratio = std::max(ratio, static_cast<double>(h) / w);
  }
  const tagPOINT px = ConvertTwipToPixel(maxW, maxH, 1.0);
  m_grid.pageMaxWidth = px.x;
  m_grid.pageMaxHeight = px.y;
  const uint32_t cellWidth = static_cast<uint32_t>(m_nZoomFactor) * 240u / 100u;
  m_grid.cellWidth = static_cast<int32_t>(cellWidth);
  m_grid.cellHeight = static_cast<int32_t>(cellWidth * ratio);
}

// Seven pages in two columns give (2 + 7 - 1) / 2 = 4 rows; no pages give 0.
uint32_t CDvWbSortView::RowCount(const CPDDocument& doc) const {
  const uint64_t columns = std::max<uint32_t>(m_grid.columns, 1);
  return static_cast<uint32_t>((columns + doc.GetPageCount() - 1) / columns);
}

void CDvWbSortView::AdjustScrollBar() {
  CPDDocument* doc = MasterDocument();
  CDvApp* app = GetApp();
  if (doc == nullptr || app == nullptr) return;
  Rect client{0, 0, 0, 0};
  app->GetWbSortViewRect(client);
  const int64_t clientH = int64_t{client.bottom} - client.top, clientW = int64_t{client.right} - client.left;
  const int64_t rowHeight = int64_t{m_grid.cellHeight} + m_grid.rowGap;
  // The 10 is the offset of the first row in DvSortCellAt. Three rows of 162 + 60 need 3 * 222 +
  // 10 = 676 pixels.
  const int64_t contentH = rowHeight * RowCount(*doc) + 10;
  const int64_t contentW = int64_t{m_grid.leftMargin} + m_grid.cellWidth + m_grid.columnGap;
  tagMacPDRect frame{0, 0, static_cast<int32_t>(std::clamp<int64_t>(std::max(contentH, clientH), 0, INT32_MAX)),
                     static_cast<int32_t>(std::clamp<int64_t>(std::max(contentW, clientW), 0, INT32_MAX))};
  app->SetWbSortCanvasFrame(frame);
}

void CDvWbSortView::CalcVScrollBarPos() {
  CPDDocument* doc = MasterDocument();
  CDvApp* app = GetApp();
  if (doc == nullptr || app == nullptr) return;
  const int64_t rows = RowCount(*doc);
  Rect client{0, 0, 0, 0};
  app->GetWbSortViewRect(client);
  const int64_t top = client.top, bottom = client.bottom, height = bottom - top;
  const int64_t rowHeight = int64_t{m_grid.cellHeight} + m_grid.rowGap;
  // The page before the current one decides whether the view must move.
  const int64_t y = rowHeight * (int64_t{m_nCurrentPage} - 1) + 10 - m_grid.originY;
  // Nothing scrolls while that page lies wholly inside the client. y counts pages as rows, which
  // holds with one column; for page 0 it is a position one row above the strip.
  if (top < y && y + m_grid.cellHeight < bottom) return;
  const int64_t row = m_nCurrentPage / std::max<uint32_t>(m_grid.columns, 1);
  int64_t v = 0;
  // Near the start the strip goes to 0, near the end its last row sits at the bottom, otherwise
  // the current row goes to the top. With ten rows of 222 and a client 600 high, row 5 gives 1110
  // and row 8 gives 2220 - 600 = 1620. A strip shorter than the client stays at 0.
  if ((row + 1) * rowHeight < height) {
    v = 0;
  } else if ((rows - row) * rowHeight < height) {
    v = rowHeight * rows - height;
  } else {
    v = row * rowHeight;
  }
  app->SortViewScrollPointTo(tagMacPDPoint{static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)), 0});
}

bool CDvWbSortView::CanNavigate(CPDDocument& doc) {
  CDvSessionCtrlContext& rights = doc.GetSessionCtrlContext();
  return rights.CanDo(rights.IsPresenter() ? 1 : 0, 0x100);
}

// m_nCurrentPage changes last, as the first call still needs the old page. The caller holds the
// drawing focus.
void CDvWbSortView::MoveSelection(uint32_t page) {
  DrawPageSelectedFrame(m_nCurrentPage, BG_COLOR);
  DrawPageSelectedFrame(page, FRAME_COLOR);
  m_nCurrentPage = page;
}

void CDvWbSortView::NotifySlideSort(CPDDocument& doc) {
  CDvApp* app = GetApp();
  // The record lives on this stack, so it is good only during the NotifyViews call; m_nCurrentPage
  // must already hold the new page.
  tagNS_SLIDESORT record{m_nCurrentPage, app != nullptr ? app->GetWbView() : nullptr};
  doc.NotifyViews(nullptr, 10016, reinterpret_cast<unsigned long>(&record));
}

// Arrow and page keys both move by one row, while the scroll goes by whole screens of rows. Once
// the focus lock is taken, each case must leave the switch by break so that the unlock is reached.
// The views are told after the unlock, even when the selection stayed put, as for Home on page 0.
int CDvWbSortView::HandleKeyPress(unsigned short key) {
  CPDDocument* doc = MasterDocument();
  CDvApp* app = GetApp();
  if (doc == nullptr || app == nullptr || !CanNavigate(*doc)) return 0;
  const int64_t pages = static_cast<int64_t>(doc->GetPageCount());
  const int64_t columns = std::max<uint32_t>(m_grid.columns, 1);
  const int64_t rows = RowCount(*doc);
  Rect client{0, 0, 0, 0};
  app->GetWbSortViewRect(client);
  const int64_t height = int64_t{client.bottom} - client.top;
  const int64_t rowHeight = int64_t{m_grid.cellHeight} + m_grid.rowGap;
  const int64_t perScreen = rowHeight > 0 ? height / rowHeight : 0;
  if (!app->WbSortViewLockFocus()) return 0;

  const int64_t current = m_nCurrentPage;
  const int64_t row = current / columns, column = current % columns;
  const auto scrollTo = [&](int64_t v) {
    app->SortViewScrollPointTo(tagMacPDPoint{static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)), 0});
  };
  // How many whole screens lie above the row.
  const auto screensAbove = [&](int64_t r) {
    int64_t s = 0;
    for (int64_t k = 1; k < rows && perScreen * k < r; ++k) ++s;
    return s;
  };
  switch (key) {
    case 33:
    case 38: {
      if (0 < row && row <= rows) MoveSelection(static_cast<uint32_t>(current - columns));
      // row is where the selection was. From row 7 of ten, with 3 to a screen, the target is 6
      // rows down, which puts the newly selected row 6 at the top. From row 8 on nothing scrolls.
      const int64_t s = screensAbove(row);
      if (s == 0) {
        scrollTo(0);
      } else if (row < rows - perScreen + 1) {
        scrollTo(s * rowHeight * perScreen);
      }
      break;
    }
    case 34:
    case 40: {
      const int64_t next = row + 1;
      // A step down needs a page below. The last row holds pages - columns * (rows - 1) pages:
      // with 7 pages in two columns that is 1, so page 4 moves to 6 but page 5 stays.
      if ((0 <= next && next < rows - 1 && current < pages - 1) ||
          (next == rows - 1 && column < pages - columns * (rows - 1))) {
        MoveSelection(static_cast<uint32_t>(current + columns));
      }
      // Counts the rows down to and including the next one, so the strip moves on only when that
      // row falls below the screen: with 3 to a screen, stepping to row 2 gives 3 and scrolls to
      // 0, stepping to row 3 gives 4 and scrolls by three rows.
      const int64_t below = row + 2;
      const int64_t s = screensAbove(below);
      if (s == 0) {
        scrollTo(0);
      } else if (below < rows - perScreen + 1) {
        scrollTo(s * rowHeight * perScreen);
      } else if (rowHeight * rows - height > 0) {
        scrollTo(rowHeight * rows - height);
      }
      break;
    }
    case 35:
      if (pages > 0 && current != pages - 1) MoveSelection(static_cast<uint32_t>(pages - 1));
      // The UI clamps a negative position when the strip is shorter.
      scrollTo(rowHeight * rows - height);
      break;
    case 36:
      if (current != 0) MoveSelection(0);
      scrollTo(0);
      break;
    default:
      break;
  }
  app->WbSortViewUnLockFocus();
  const bool moves = (key >= 33 && key <= 36) || key == 38 || key == 40;
  if (moves && CanNavigate(*doc)) NotifySlideSort(*doc);
  return 0;
}

void CDvWbSortView::OnLButtonDown(tagMacPDPoint point) {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || !CanNavigate(*doc)) return;
  const unsigned long count = doc->GetPageCount();
  for (unsigned long i = 0; i < count; ++i) {
    // Click points are canvas positions, so the scroll origin is not taken off. The edges do not
    // count as hits: a cell at x 40 and 108 wide takes h from 41 to 147.
    const DvSortCell cell = DvSortCellAt(m_grid, static_cast<uint32_t>(i), false);
    const bool hit = cell.x < point.h && int64_t{point.h} < int64_t{cell.x} + m_grid.cellWidth && cell.y < point.v &&
                     int64_t{point.v} < int64_t{cell.y} + m_grid.cellHeight;
    if (!hit) continue;
    m_nPageUnderMouse = static_cast<uint32_t>(i);
    m_nCurrentPage = static_cast<uint32_t>(i);
    if (CDvApp* app = GetApp()) app->PDSortViewRefresh();
    NotifySlideSort(*doc);
    return;
  }
}

CPDDocument* CDvWbSortView::MasterDocument() const { return dynamic_cast<CPDDocument*>(GetMasterDoc()); }

bool CDvWbSortView::IsVisible() const {
  CDvApp* app = DvGetApp();
  return app != nullptr && app->IsSortVisible();
}

void CDvWbSortView::GetClientRect(Rect* rect) const {
  CDvApp* app = DvGetApp();
  if (rect == nullptr || app == nullptr) return;
  app->GetWbSortViewRect(*rect);
}

Rect CDvWbSortView::GetPageRect(int index) {
  const DvSortCell cell = DvSortCellAt(m_grid, static_cast<uint32_t>(index), true);
  // These are on-screen positions, while Draw stores canvas positions in the same members. OnPaint
  // reads them right after Draw, so nothing may call this in between.
  m_nNextPageStartX = cell.x;
  m_nNextPageStartY = cell.y;
  return DvSortPageRect(m_grid, static_cast<uint32_t>(index));
}

platform::gfx::BitmapContext* CDvWbSortView::createGWBuffer(int width, int height) {
  m_pCellBuffer.reset();
  if (width <= 0 || height <= 0) return nullptr;
  m_pCellBuffer = std::make_unique<platform::gfx::BitmapContext>(width, height,
                                                                  platform::gfx::BitmapContext::Origin::kTopLeft);
  return m_pCellBuffer.get();
}

// A call with nothing pending starts over: RefreshJustOnePage(0) finds the first visible cell,
// marks it pending and calls back here, where it is drawn and the next one looked up. When the
// focus lock fails, the cell stays pending and the next call with the same size goes on from it.
void CDvWbSortView::OnPaint() {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || doc->GetPageCount() == 0) return;
  const LongRect rect = m_actualRect;
  const auto restart = [&] {
    // Must be stored before the nested call, or that call could see a changed size and restart
    // without end.
    m_savedRect = rect;
    m_nPaintIndex = 0;
    RefreshJustOnePage(0);
  };
  if (m_bPaintPending == 0) return restart();
  const bool resized = rect.right - rect.left != m_savedRect.right - m_savedRect.left ||
                       rect.bottom - rect.top != m_savedRect.bottom - m_savedRect.top;
  if (resized) return restart();
  CDvApp* app = GetApp();
  if (app == nullptr || !app->WbSortViewLockFocus()) return;
  Draw(nullptr);
  m_bPaintPending = 0;
  ++m_nPaintIndex;
  m_savedRect = rect;
  if (static_cast<unsigned long>(m_nPaintIndex) < doc->GetPageCount() &&
      DvSortCellMeets(m_nNextPageStartY, m_grid.cellHeight, rect.top, rect.bottom)) {
    // Runs before this cell's unlock, so the locks nest as deep as the number of cells drawn in
    // the pass.
    RefreshJustOnePage(m_nPaintIndex);
  }
  app->WbSortViewUnLockFocus();
}

void CDvWbSortView::RefreshJustOnePage(int index) {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return;
  Rect client{0, 0, 0, 0};
  GetClientRect(&client);
  const unsigned long count = doc->GetPageCount();
  for (unsigned long i = index < 0 ? 0 : static_cast<unsigned long>(index); i < count; ++i) {
    const DvSortCell cell = DvSortCellAt(m_grid, static_cast<uint32_t>(i), true);
    if (!DvSortCellMeets(cell.y, m_grid.cellHeight, client.top, client.bottom)) continue;
    m_nPaintIndex = static_cast<int32_t>(i);
    m_bPaintPending = 1;
    OnPaint();
    return;
  }
}

void CDvWbSortView::Draw(void*) {
  const LongRect rect = m_actualRect;
  ZoomScope zoom(GetViewZoomFactor());
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || m_pScreenContext == nullptr) return;
  // Must come before the cache is read below: files kept from earlier are dropped once, and state
  // 1 keeps later cells from dropping the ones just written.
  if (doc->GetThumbnailState() == 0) {
    doc->DeleteThumbnailImageFile(-1);
    doc->SetThumbnailState(1);
  }
  const int index = m_nPaintIndex;
  const DvSortCell cell = DvSortCellAt(m_grid, static_cast<uint32_t>(index), false);
  // Stored before the visibility test, as OnPaint reads the position even when nothing was drawn.
  m_nNextPageStartX = cell.x;
  m_nNextPageStartY = cell.y;
  if (cell.y > rect.bottom || int64_t{cell.y} + m_grid.cellHeight < rect.top) return;
  // The highlight reaches past the cell on all sides and has to go down first; the white box then
  // covers its middle.
  if (static_cast<uint32_t>(index) == m_nCurrentPage) DrawPageSelectedFrame(static_cast<unsigned long>(index), FRAME_COLOR);

  platform::gfx::Context& screen = *m_pScreenContext;
  screen.Save();
  const GRect box(cell.x - 2, cell.y - 2, m_grid.cellWidth + 4, m_grid.cellHeight + 4);
  screen.SetFillColor(Color::White());
  screen.FillRect(box);
  screen.SetStrokeColor(Color{191 / 255.0, 191 / 255.0, 191 / 255.0, 1});
  screen.StrokeRect(box);
  screen.Restore();

  int degree = 0, pageW = -1, pageH = -1;
  if (std::unique_ptr<CPDWbPageHeader> header{doc->LoadPageHeader(index)}) {
    degree = header->GetDocumentRotationDegree();
    pageW = header->GetPageWidth();
    pageH = header->GetPageHeight();
  }
  if (!DrawPageImage(*doc, index, cell, degree, pageW, pageH)) return;
  DrawPageNumber(index, cell);
}

bool CDvWbSortView::DrawPageImage(CPDDocument& doc, int index, const DvSortCell& cell, int degree, int pageW,
                                  int pageH) {
  platform::gfx::Context& screen = *m_pScreenContext;
  const DvSortImagePlacement place = DvSortPlaceImage(cell.x, cell.y, m_grid.cellWidth, m_grid.cellHeight, degree);
  const GRect imageRect(place.x, place.y, place.width, place.height);

  // An unturned page with a sound cache file is drawn from it.
  if (degree == 0) {
    if (const wchar_t* name = doc.GetThumbnailImageFileName(index)) {
      DvThumbnailImage cached;
      if (DvReadThumbnailFile(PDUTF16String(name).toUTF8(), cached)) {
        const platform::gfx::Image image = ImageOf(cached);
        if (doc.GetAnnotationPage(index) == nullptr) {
          screen.DrawImage(imageRect, image);
          return true;
        }
        // The annotations go onto the picture first.
        platform::gfx::BitmapContext bitmap(static_cast<int>(cached.width), static_cast<int>(cached.height),
                                            platform::gfx::BitmapContext::Origin::kTopLeft);
        bitmap.DrawImage(GRect(0, 0, cached.width, cached.height), image);
        DrawAnnotations(doc, index, bitmap, static_cast<int>(cached.width), static_cast<int>(cached.height),
                        GraphicContext::kMapPixels);
        screen.DrawImage(imageRect, bitmap.Snapshot());
        return true;
      }
    }
  }

  // Otherwise the page is rendered at thumbnail zoom.
  if (pageW == 1 || pageH == 1) return true;  // no content yet
  // Tested before the index is narrowed to 16 bits for GetPage. The false returns also leave out
  // the page number; the true ones keep it.
  if (index < 0 || index >= doc.GetPageOffsetItemCount()) return false;
  CPDWbPage* page = doc.GetPage(static_cast<unsigned short>(index), 1);
  tagPDPageOffsetItem* item = doc.GetPageOffsetItem(index);
  if (page == nullptr || item == nullptr) return false;
  if (page->GetShapeGroups().empty() && item->pPageHeader != nullptr && item->pPageHeader->GetPageSize() != 0)
    return true;  // its content has not arrived
  const tagPOINT px = ConvertTwipToPixel(pageW, pageH, 0);
  // The buffer is kept between cells and made anew only when the size differs, compared in the low
  // 16 bits.
  if (!m_pCellBuffer || static_cast<int16_t>(m_pCellBuffer->width()) != static_cast<int16_t>(px.x) ||
      static_cast<int16_t>(m_pCellBuffer->height()) != static_cast<int16_t>(px.y)) {
    createGWBuffer(px.x, px.y);
  }
  if (!m_pCellBuffer) return false;
  platform::gfx::BitmapContext& buffer = *m_pCellBuffer;
  // A reused buffer still holds the previous page, which would show wherever this one does not
  // paint. Save and Restore keep the clearing mode away from the drawing that follows.
  buffer.Save();
  buffer.SetBlendMode(platform::gfx::BlendMode::kClear);
  buffer.FillRect(GRect(0, 0, buffer.width(), buffer.height()));
  buffer.Restore();
  {
    GraphicContext gc{&buffer, PDFloatRect{0, 0, static_cast<float>(px.x), static_cast<float>(px.y)}, 0};
    gc.SetMapMode(GraphicContext::kMapTwips);
    gc.SetCurrentGC();
    GraphicContext* target = &gc;
    page->Draw(&target);
  }
  DrawAnnotations(doc, index, buffer, px.x, px.y, GraphicContext::kMapTwips);
  const platform::gfx::RetainedImage image = buffer.Snapshot();
  // An incomplete page is shown but not stored, or later paints would take the partial picture
  // from the file.
  if (item->bReady != 0) page->WriteThumbnailImageFile(buffer, index);

  screen.Save();
  if (place.turns != 0) {
    // Translating first makes the turn pivot on the corner where the page's top-left lands. For 90
    // degrees in a 108 x 162 cell, the 72 x 108 picture turns about a point 108 right of the
    // cell's corner and 45 below it.
    screen.Translate(place.tx, place.ty);
    screen.Rotate(place.turns * M_PI / 2);
    screen.DrawImage(GRect(0, 0, place.width, place.height), image);
  } else {
    screen.DrawImage(imageRect, image);
  }
  screen.Restore();
  return true;
}

void CDvWbSortView::DrawPageNumber(int index, const DvSortCell& cell) {
  platform::gfx::Font font;
  font.family = "Times New Roman";  // fontconfig gives the metric-compatible serif
  font.size = 12;
  const double ascent = platform::gfx::TextMeasurer::Current().Metrics(font).ascent;
  // Ten pixels under the cell plus the ascent, cut to a whole pixel: a cell at y 10, 162 high,
  // with an ascent of 10.7 gives 192.
  const double baseline = std::trunc(cell.y + m_grid.cellHeight + 10 + ascent);
  m_pScreenContext->DrawText(std::to_string(static_cast<long>(index) + 1), {double(cell.x), baseline}, font,
                             Color::Black());
}

void CDvWbSortView::DrawPageSelectedFrame(unsigned long index, RGBColor colour) {
  if (m_pScreenContext == nullptr) return;
  const DvSortCell cell = DvSortCellAt(m_grid, static_cast<uint32_t>(index), false);
  if (int64_t{cell.y} + m_grid.cellHeight <= 0 || cell.y >= m_actualRect.bottom) return;
  platform::gfx::Context& screen = *m_pScreenContext;
  screen.Save();
  // The red part picks the shape: FRAME_COLOR has 0 and gives the filled highlight in
  // kHighlightFill, while BG_COLOR has 255 and gives a stroked frame in the colour itself.
  if (colour.red != 0) {
    const DvSortBox f = DvSortFrameBox(cell.x, cell.y, m_grid.cellWidth, m_grid.cellHeight);
    screen.SetLineWidth(2);
    screen.SetStrokeColor(ColorOf(colour));
    screen.StrokeRect(GRect(f.x, f.y, f.width, f.height));
  } else {
    // A rounded rectangle of corner radius 20 behind the cell.
    const DvSortBox h = DvSortHighlightBox(cell.x, cell.y, m_grid.cellWidth, m_grid.cellHeight);
    const double r = 20, x0 = h.x, y0 = h.y, x1 = h.x + h.width, y1 = h.y + h.height;
    // The usual factor for a quarter circle drawn as one cubic curve, times the radius; the 20
    // here must change together with r.
    constexpr double k = 0.5522847498 * 20;
    screen.SetFillColor(ColorOf(kHighlightFill));
    screen.BeginPath();
    screen.MoveTo({x1, y0 + (y1 - y0) / 2});
    screen.LineTo({x1, y1 - r});
    screen.CurveTo({x1, y1 - r + k}, {x1 - r + k, y1}, {x1 - r, y1});
    screen.LineTo({x0 + r, y1});
    screen.CurveTo({x0 + r - k, y1}, {x0, y1 - r + k}, {x0, y1 - r});
    screen.LineTo({x0, y0 + r});
    screen.CurveTo({x0, y0 + r - k}, {x0 + r - k, y0}, {x0 + r, y0});
    screen.LineTo({x1 - r, y0});
    screen.CurveTo({x1 - r + k, y0}, {x1, y0 + r - k}, {x1, y0 + r});
    screen.ClosePath();
    screen.FillPath();
  }
  screen.Restore();
}
