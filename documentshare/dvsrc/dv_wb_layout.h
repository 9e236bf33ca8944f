// The page view's layout arithmetic: the zoom of a fit mode, the canvas
// that holds the (turned) page, where a centred page sits in the client
// area, and the zoom steps and centring of the zoom tools. Page sizes and
// origins are twips, client areas and canvases pixels. Pure functions: the
// page view feeds them its document's and the UI's values.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "platform/gfx/point.h"

// Fit modes of a document's zoom context.
enum : int32_t { kDvFitNone = 0, kDvFitPage = 1, kDvFitWidth = 2, kDvFitPlaceholder = -1 };

constexpr double kDvMinZoom = 0.25;
constexpr double kDvMaxZoom = 4.0;
constexpr double kDvZoomStep = 1.2;

// The zoom that fits a page of page twips into a client of clientW x
// clientH pixels: the whole page (kDvFitPage) or its width (kDvFitWidth).
// A page turned by 90 or 270 has its sides exchanged first. 1.0 when there
// is no page, a page side is 1 twip or less, a client side is 0 or the mode
// fits nothing. swapForTurn false keeps the sides as they are.
double DvFitZoom(bool hasPage, tagPDSize page, int32_t clientW, int32_t clientH, int32_t fitMode,
                 int degree, bool swapForTurn = true);

// The canvas for a page of pageW x pageH pixels in a view of viewW x viewH
// pixels: at least the view, at least the page as turned.
Rect DvCanvasRect(int32_t pageW, int32_t pageH, int32_t viewW, int32_t viewH, int degree);

// Offset in pixels of the page centred in a client of clientW x clientH
// pixels; a page side of 1 twip or less is laid out as 12240 x 15840 twips.
// zoom as ConvertTwipToPixel takes it (0: the process zoom).
platform::gfx::Point DvPageOrigin(tagPDSize pageTwips, int32_t clientW, int32_t clientH, int degree,
                                  double zoom);

// One zoom-tool step from zoom: x 1.2 up to 4 in, / 1.2 down to 0.25 out.
double DvStepZoom(double zoom, bool zoomIn);

// The scroll origin (twips) that puts the clicked point (twips) at the
// centre of a clientW x clientH client at newZoom, each side at least 0.
tagPDPoint DvCentredOrigin(tagPDPoint clicked, int32_t clientW, int32_t clientH, double newZoom);

// What a zoom-preset command asks for by its param: 4 fit in window, 5 fit
// width, 6 to 10 the factors 0.25, 0.5, 0.75, 1.0, 1.25, 11 and above
// (param - 8) x 0.5. Params below 4 ask for nothing (the command is then
// not handled).
struct DvZoomPreset {
  enum Kind { kNothing, kFitWindow, kFitWidth, kFactor } kind = kNothing;
  double factor = 0;
};
DvZoomPreset DvZoomPresetFor(uint32_t param);

// The laser pointer's grid over a page of pageW x pageH pixels in a client
// of clientW x clientH pixels: at least 3 x 3 cells, about one client per
// cell, cell sides rounded up.
struct DvLaserGrid {
  int32_t columns = 0, rows = 0, cellW = 0, cellH = 0;
};
DvLaserGrid DvLaserGridFor(int32_t pageW, int32_t pageH, int32_t clientW, int32_t clientH);
// The cell of (x, y), pixels in the page's own axes, on a page turned by
// degree (the point is mirrored into the displayed page first). False for
// a point outside the page or a grid without cells.
bool DvLaserCellOf(const DvLaserGrid& grid, int32_t pageW, int32_t pageH, int degree, int32_t x, int32_t y,
                   int32_t& column, int32_t& row);
// The scroll change that brings cell (pixels, displayed axes) into the
// visible rectangle, with a 5-pixel margin inside the page; (0, 0) when it
// is fully visible. Exchanged for a quarter-turned page.
tagPDPoint DvLaserPanDelta(tagPDRect cell, tagPDRect visible, int32_t pageW, int32_t pageH, int degree);

// Paces the local laser pointer: while the laser tool is current, Tick
// counts and answers true on the first tick and every tenth after it,
// except on the information and quick-start documents (ordinaryDoc false),
// which count without sending. Any other tool starts the count again.
class DvLaserSendPacer {
 public:
  bool Tick(bool laserTool, bool ordinaryDoc);

 private:
  uint32_t m_nTicks = 0;
};

// Where the local laser pointer at view point (x, y) pixels lies on the
// page, in page pixels at the process zoom: the centred page's origin
// (whole pixels; its sides exchanged for a quarter turn) is taken off and
// the point turned back by the reverse of degree within the page of
// pageTwips. Not centred, only the turn back.
tagPDPoint DvLaserViewToPage(int32_t x, int32_t y, tagPDSize pageTwips, int degree, platform::gfx::Point origin,
                             bool centred);
