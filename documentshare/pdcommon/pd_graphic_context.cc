/*
 * Holds the process-wide drawing state and converts between twips and pixels with it: at zoom 1 a
 * pixel is 15 twips. A GraphicContext supplies the map mode that decides whether a value is
 * converted at all, while the zoom comes from the globals here, so contexts in twips share one
 * scale. A context becomes current through SetCurrentGC, and the one-value LPtoDP and the
 * zoom-taking ConvertTwipToPixel then look it up.
 */
#include "documentshare/pdcommon/pd_graphic_context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gfx/bitmap_context.h"

namespace {

GraphicContext* g_pDvCurrentGC = nullptr;
short g_nDvLastError = 0;
double g_dDvZoom = 1.0;
double g_dDvExtX = 1.0;
double g_dDvExtY = 1.0;

}  // namespace

void DvSetCurrentGC(GraphicContext* gc) { g_pDvCurrentGC = gc; }
GraphicContext* DvGetCurrentGC() { return g_pDvCurrentGC; }
void DvSetLastError(short code) { g_nDvLastError = code; }
short DvGetLastError() { return g_nDvLastError; }
// A zoom of 0 or less is refused (the previous zoom stays): pixel-to-twip
// conversions divide by it.
void DvSetZoomFactor(double zoom) {
  if (zoom > 0) g_dDvZoom = zoom;
}
double DvGetZoomFactor() { return g_dDvZoom; }
void DvSetViewExtFactor(double x, double y) {
  g_dDvExtX = x;
  g_dDvExtY = y;
}
void DvGetViewExtFactor(double& x, double& y) {
  x = g_dDvExtX;
  y = g_dDvExtY;
}

namespace {

// At the process zoom, half away from zero, so negative offsets round like
// positive ones.
long TwipsToPixels(long value) {
  // At zoom 1, 23 twips give 1.53, and trunc(2.03) is 2; -23 mirrors that to -2.
  const double v = static_cast<double>(value) / 15.0 * g_dDvZoom;
  return static_cast<long>(v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v));
}

// At the process zoom, truncated, kept inside 32 bits.
int32_t PixelsToTwips(int32_t value) {
  // At zoom 2, 7 pixels give 105 / 2 = 52.5, so 52 twips. The product is formed in double, and the
  // clamp comes before the cast because casting an out-of-range double is undefined.
  const double v = std::trunc(static_cast<double>(value) * 15 / g_dDvZoom);
  return static_cast<int32_t>(std::clamp<double>(v, INT32_MIN, INT32_MAX));
}

bool InTwips(const GraphicContext* gc) {
  return gc != nullptr && gc->GetMapMode() == GraphicContext::kMapTwips;
}

}  // namespace

long LPtoDP(long value) { return InTwips(DvGetCurrentGC()) ? TwipsToPixels(value) : value; }

namespace {
int32_t Int32Of(double v) {
  // A NaN passes through std::clamp unchanged, so it has to be caught before the cast.
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp<double>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

tagPOINT ConvertTwipToPixel(long x, long y, double zoom) {
  if (zoom == 0) zoom = DvGetZoomFactor();
  const GraphicContext* gc = DvGetCurrentGC();
  // Only a current context in pixels skips the conversion. With no current context the point is
  // still converted, unlike in LPtoDP.
  if (gc != nullptr && gc->GetMapMode() == GraphicContext::kMapPixels) {
    return {Int32Of(static_cast<double>(x)), Int32Of(static_cast<double>(y))};
  }
  double fx = 1, fy = 1;
  DvGetViewExtFactor(fx, fy);
  return {Int32Of(static_cast<double>(x) / 15 * zoom * fx + 0.5),
          Int32Of(static_cast<double>(y) / 15 * zoom * fy + 0.5)};
}


int LPtoDP(const GraphicContext* gc, tagPOINT* points, int count) {
  if (!InTwips(gc) || points == nullptr) return 1;
  for (int i = 0; i < count; ++i) {
    points[i].x = static_cast<int32_t>(TwipsToPixels(points[i].x));
    points[i].y = static_cast<int32_t>(TwipsToPixels(points[i].y));
  }
  return 1;
}

int DPtoLP(const GraphicContext* gc, tagPOINT* points, int count) {
  if (!InTwips(gc) || points == nullptr) return 1;
  for (int i = 0; i < count; ++i) {
    points[i].x = PixelsToTwips(points[i].x);
    points[i].y = PixelsToTwips(points[i].y);
  }
  return 1;
}

long ConvertTwipToPixel(long value) { return LPtoDP(value); }

GraphicContext::GraphicContext() = default;

GraphicContext::GraphicContext(platform::gfx::Context* context, void* device, short ownsBitmap)
    : m_pContext(context), m_pDevice(device), m_nOwnsBitmap(ownsBitmap) {}

GraphicContext::GraphicContext(platform::gfx::Context* context, PDFloatRect rect,
                               short ownsBitmap)
    : m_pContext(context), m_rect(rect), m_nOwnsBitmap(ownsBitmap) {}

GraphicContext::~GraphicContext() {
  ReleaseOwnedContext();
  m_pClip.reset();
  DvSetCurrentGC(nullptr);
}

void GraphicContext::ReleaseOwnedContext() {
  // Only a bitmap context can be owned (its pixels go with it); a window's
  // context, or anything held with a graphics device, belongs to somebody
  // else.
  if (m_pDevice == nullptr && m_pContext != nullptr && m_nOwnsBitmap != 0) {
    if (auto* bitmap = dynamic_cast<platform::gfx::BitmapContext*>(m_pContext)) delete bitmap;
  }
  m_pContext = nullptr;
}

void GraphicContext::SetContext(platform::gfx::Context* context) {
  // Storing the held context again must do nothing: releasing it first could free the bitmap that
  // is about to be kept.
  if (context == m_pContext) return;
  ReleaseOwnedContext();
  // The ownership flag is not touched and now applies to the new context. Call SetOwnsBitmap after
  // this, since a change made before it decides whether the old context is freed.
  m_pContext = context;
}

void GraphicContext::SetCurrentGC() {
  // Without a drawing context the previous current one stays in place.
  if (m_pContext != nullptr) DvSetCurrentGC(this);
}

void GraphicContext::SetPenAndPixPat(PDFloatSize penSize, void* pattern, unsigned long flags) {
  m_penSize = penSize;
  m_pPixPat = pattern;
  m_nPatternFlags = flags;
}

void GraphicContext::SetClipRgn(std::unique_ptr<PDMutablePath> path) { m_pClip = std::move(path); }

void GraphicContext::SetError(short code) {
  DvSetLastError(code);
  m_nError = code;
}
