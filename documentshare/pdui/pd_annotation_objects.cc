/*
 * Draws freehand annotations as one connected stroke through their stored points. The pen,
 * highlighter and polyline share one drawing routine and differ only in the width they pass: 2, 8
 * and 2.
 */
#include "documentshare/pdui/pd_annotation_objects.h"

#include <algorithm>

void CAnnotationObject::DrawForMultiPointLine(platform::gfx::Context* context, float, const platform::gfx::Point* points,
                                              int count, RGBColor colour, int width) {
  // A single point makes no line, so it draws nothing.
  if (!context || !points || count < 2) return;
  context->SetLineCap(platform::gfx::LineCap::kRound);
  // Channels are 16-bit, so 65535 becomes 1.0; the opacity is fixed at 0.8 for every kind.
  context->SetStrokeColor(platform::gfx::Color{colour.red / 65535.0, colour.green / 65535.0, colour.blue / 65535.0, 0.8});
  context->SetLineWidth(width);
  // The stroke through the points, in order.
  context->BeginPath();
  context->MoveTo(points[0]);
  for (int i = 1; i < count; ++i) context->LineTo(points[i]);
  context->StrokePath();
}

// Keeps its own copy of the points, so the caller's array may go afterwards. A null array counts
// as zero points, whatever count says.
CMultiPointObject::CMultiPointObject(const platform::gfx::Point* points, uint16_t count, RGBColor colour)
    : m_nCount(points ? count : 0), m_colour(colour) {
  if (m_nCount == 0) return;
  m_pPoints = std::make_unique<platform::gfx::Point[]>(m_nCount);
  std::copy(points, points + m_nCount, m_pPoints.get());
}

void CPenObject::Draw(platform::gfx::Context* context, float zoom) {
  DrawForMultiPointLine(context, zoom, m_pPoints.get(), m_nCount, m_colour, 2);
}

void CHighLightObject::Draw(platform::gfx::Context* context, float zoom) {
  DrawForMultiPointLine(context, zoom, m_pPoints.get(), m_nCount, m_colour, 8);
}

void CPolylineObject::Draw(platform::gfx::Context* context, float zoom) {
  DrawForMultiPointLine(context, zoom, m_pPoints.get(), m_nCount, m_colour, 2);
}
