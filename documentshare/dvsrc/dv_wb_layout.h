// The page view's layout arithmetic: the zoom of a fit mode, the canvas
// that holds the (turned) page, where a centred page sits in the client
// area, and the zoom steps and centring of the zoom tools. Page sizes and
// origins are twips, client areas and canvases pixels. Pure functions: the
// page view feeds them its document's and the UI's values.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pddata/pd_type.h"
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
