#include "documentshare/dvsrc/dv_wb_sort_view.h"

#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pd_wb_page_header.h"
#include "documentshare/zpdf/pdmac/pd_graphic_context.h"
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

int CDvWbSortView::OnDocNotify(unsigned long, unsigned long) { return 0; }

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

void CDvWbSortView::OnPaint() {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || doc->GetPageCount() == 0) return;
  const LongRect rect = m_actualRect;
  const auto restart = [&] {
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
  if (doc->GetThumbnailState() == 0) {
    doc->DeleteThumbnailImageFile(-1);
    doc->SetThumbnailState(1);
  }
  const int index = m_nPaintIndex;
  const DvSortCell cell = DvSortCellAt(m_grid, static_cast<uint32_t>(index), false);
  m_nNextPageStartX = cell.x;
  m_nNextPageStartY = cell.y;
  if (cell.y > rect.bottom || int64_t{cell.y} + m_grid.cellHeight < rect.top) return;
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
  if (index < 0 || index >= doc.GetPageOffsetItemCount()) return false;
  CPDWbPage* page = doc.GetPage(static_cast<unsigned short>(index), 1);
  tagPDPageOffsetItem* item = doc.GetPageOffsetItem(index);
  if (page == nullptr || item == nullptr) return false;
  if (page->GetShapeGroups().empty() && item->pPageHeader != nullptr && item->pPageHeader->GetPageSize() != 0)
    return true;  // its content has not arrived
  const tagPOINT px = ConvertTwipToPixel(pageW, pageH, 0);
  if (!m_pCellBuffer || static_cast<int16_t>(m_pCellBuffer->width()) != static_cast<int16_t>(px.x) ||
      static_cast<int16_t>(m_pCellBuffer->height()) != static_cast<int16_t>(px.y)) {
    createGWBuffer(px.x, px.y);
  }
  if (!m_pCellBuffer) return false;
  platform::gfx::BitmapContext& buffer = *m_pCellBuffer;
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
  if (item->bReady != 0) page->WriteThumbnailImageFile(buffer, index);

  screen.Save();
  if (place.turns != 0) {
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
  if (colour.red != 0) {
    const DvSortBox f = DvSortFrameBox(cell.x, cell.y, m_grid.cellWidth, m_grid.cellHeight);
    screen.SetLineWidth(2);
    screen.SetStrokeColor(ColorOf(colour));
    screen.StrokeRect(GRect(f.x, f.y, f.width, f.height));
  } else {
    // A rounded rectangle of corner radius 20 behind the cell.
    const DvSortBox h = DvSortHighlightBox(cell.x, cell.y, m_grid.cellWidth, m_grid.cellHeight);
    const double r = 20, x0 = h.x, y0 = h.y, x1 = h.x + h.width, y1 = h.y + h.height;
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
