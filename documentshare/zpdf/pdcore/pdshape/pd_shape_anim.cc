// The shape's animatable geometry and plain state: snapshot, reference
// frame, live geometry, centres, drawing rectangles, opacity, skew, mask.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "documentshare/image/gem_point.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"

namespace {

constexpr double kTenthToRadian = 0.00174533;

bool SamePoint(const tagPDPoint& a, const tagPDPoint& b) { return a.x == b.x && a.y == b.y; }

// Animated geometry can reach the ends of 32 bits; rectangles built from
// it saturate instead of wrapping.
int32_t Sat(int64_t v) { return PDSaturate(v); }

}  // namespace

// ---- visibility, status, opacity, skew ----------------------------------------

void CPDShape::SetVisibility(unsigned char visible, tagPDAnimObject*) { m_bVisibility = visible; }

unsigned char CPDShape::GetVisibility(tagPDAnimObject*) const { return m_bVisibility; }

void CPDShape::SetAnimStatus(unsigned char bits, unsigned char on, tagPDAnimObject*) {
  m_bAnimStatus = PDApplyAnimStatus(m_bAnimStatus, bits, on != 0);
}

unsigned char CPDShape::GetAnimStatus(unsigned char bits, tagPDAnimObject*) { return m_bAnimStatus & bits; }

unsigned char CPDShape::GetAnimStatus(tagPDAnimObject*) { return m_bAnimStatus; }

void CPDShape::ResetOpacity(float opacity, tagPDAnimObject* anim) {
  m_fOpacity = opacity;
  SetAnimStatus(PDANIM_STATUS_OPACITY, opacity != 1.0f ? 1 : 0, anim);
}

float CPDShape::GetOpacity(tagPDAnimObject*) { return m_fOpacity; }

void CPDShape::ResetSkew(int16_t x, int16_t y, tagPDAnimObject* anim) {
  m_skew[0] = x;
  m_skew[1] = y;
  SetAnimStatus(PDANIM_STATUS_SKEW, x != 0 || y != 0 ? 1 : 0, anim);
}

int16_t* CPDShape::GetSkew(tagPDAnimObject*) { return m_skew; }

tagPDColor CPDShape::GetTransparencyColor(void*, tagPDAnimObject*) {
  if (m_transColor.red == 0 && m_transColor.green == 0 && m_transColor.blue == 0) m_transColor = kPDTransparencyKeyColor;
  return m_transColor;
}

// ---- drawing mask --------------------------------------------------------------

void CPDShape::InitializeDrawingMask(void* context, unsigned char invert, tagPDAnimObject*) {
  if (m_mask.HasBits()) return;
  tagPDRect r = GetOrgDrawingRectXP();
  PDRectLPtoDP(context, &r);
  m_mask.Initialize(PDMaskSide(r.left, r.right), PDMaskSide(r.top, r.bottom), invert != 0);
}

void CPDShape::UninitializeDrawingMask(tagPDAnimObject*) { m_mask.Uninitialize(); }

bool CPDShape::SetDrawingMask(const tagPDDrawingMask& mask, tagPDAnimObject*) { return m_mask.Set(mask); }

tagPDDrawingMask CPDShape::GetDrawingMask(tagPDAnimObject*) { return m_mask.Get(); }

// ---- snapshot ----------------------------------------------------------------------

void CPDShape::SaveProperties() {
  if (m_bPropertiesSaved != 0 || m_pShapeGroup == nullptr) return;
  m_ptOrgPosition = m_ptPosition;
  m_szOrgSize = m_rec.size;
  m_nOrgRotation = m_rec.rotation;
  m_ptOrgRefPosition = m_ptCurRefPosition = m_pShapeGroup->GetOrgRefPosition(nullptr);
  m_szOrgRefSize = m_szCurRefSize = m_pShapeGroup->GetOrgRefSize(nullptr);
  m_nOrgRefRotation = m_nCurRefRotation = 0;
  m_bPropertiesSaved = 1;
}

void CPDShape::RestoreProperties() {
  if (m_bPropertiesSaved == 0) return;
  m_ptPosition = m_ptOrgPosition;
  m_rec.size = m_szOrgSize;
  m_rec.rotation = m_nOrgRotation;
}

tagPDPoint CPDShape::GetOrgPosition() {
  SaveProperties();
  return m_ptOrgPosition;
}

tagPDPoint CPDShape::GetOrgRefPosition() {
  SaveProperties();
  return m_ptOrgRefPosition;
}

tagPDPoint CPDShape::GetCurRefPosition() {
  SaveProperties();
  return m_ptCurRefPosition;
}

tagPDSize CPDShape::GetOrgSize() {
  SaveProperties();
  return m_szOrgSize;
}

tagPDSize CPDShape::GetOrgRefSize() {
  SaveProperties();
  return m_szOrgRefSize;
}

tagPDSize CPDShape::GetCurRefSize() {
  SaveProperties();
  return m_szCurRefSize;
}

int16_t CPDShape::GetOrgRotation() {
  SaveProperties();
  return m_nOrgRotation;
}

int16_t CPDShape::GetOrgRefRotation() {
  SaveProperties();
  return m_nOrgRefRotation;
}

int16_t CPDShape::GetCurRefRotation() {
  SaveProperties();
  return m_nCurRefRotation;
}

// ---- reference-frame moves ------------------------------------------------------------

void CPDShape::Offset(int32_t dx, int32_t dy, tagPDAnimObject* anim) {
  SaveProperties();
  m_ptCurRefPosition = {m_ptOrgRefPosition.x + dx, m_ptOrgRefPosition.y + dy};
  AdjustLocation(anim);
}

void CPDShape::Scale(float sx, float sy, tagPDAnimObject* anim) {
  SaveProperties();
  const float w = static_cast<float>(m_szOrgRefSize.cx) * sx, h = static_cast<float>(m_szOrgRefSize.cy) * sy;
  m_szCurRefSize = {PDTruncate<int32_t>(w + 0.5f), PDTruncate<int32_t>(h + 0.5f)};
  AdjustLocation(anim);
  ScaleLine(sx, sy);
  ScaleFill(sx, sy);
}

void CPDShape::Rotate(int16_t angle, tagPDAnimObject* anim) {
  SaveProperties();
  m_nCurRefRotation = static_cast<int16_t>(m_nOrgRefRotation + angle);
  AdjustLocation(anim);
}

void CPDShape::AdjustLocation(tagPDAnimObject* anim) {
  SaveProperties();
  const tagPDSize s0 = m_szOrgRefSize, s1 = m_szCurRefSize;
  const tagPDPoint r0 = m_ptOrgRefPosition, r1 = m_ptCurRefPosition;
  if (s0.cx == 0 || s0.cy == 0) return;
  if (s0.cx == s1.cx && s0.cy == s1.cy) {
    m_ptPosition = {m_ptOrgPosition.x + (r1.x - r0.x), m_ptOrgPosition.y + (r1.y - r0.y)};
    m_rec.size = m_szOrgSize;
  } else {
    const tagPDPoint c = CalcOrgAnimCenter(anim);
    const float w0 = static_cast<float>(s0.cx), h0 = static_cast<float>(s0.cy);
    const float w1 = static_cast<float>(s1.cx), h1 = static_cast<float>(s1.cy);
    const float fx = static_cast<float>(c.x - r0.x) / w0, fy = static_cast<float>(c.y - r0.y) / h0;
    const float x = (w0 - w1) * fx + static_cast<float>(r1.x) + w1 * static_cast<float>(m_ptOrgPosition.x - r0.x) / w0;
    const float y = (h0 - h1) * fy + static_cast<float>(r1.y) + h1 * static_cast<float>(m_ptOrgPosition.y - r0.y) / h0;
    m_ptPosition = {PDRound<int32_t>(x), PDRound<int32_t>(y)};
    m_rec.size = {PDRound<int32_t>(static_cast<float>(m_szOrgSize.cx) * w1 / w0),
                  PDRound<int32_t>(static_cast<float>(m_szOrgSize.cy) * h1 / h0)};
  }
  const auto d = static_cast<int16_t>(m_nCurRefRotation - m_nOrgRefRotation);
  m_rec.rotation = static_cast<int16_t>(m_nOrgRotation + d);
  if (d % 3600 == 0) return;
  const tagPDPoint c = CalcCurAnimCenter(anim);
  const tagPDPoint s = Centroid(&m_ptPosition, &m_rec.size);
  if (SamePoint(c, s)) return;
  tagPDPoint turned = s;
  RotateOnePointByDegree32(&turned, &c, d * kTenthToRadian);
  m_ptPosition.x += turned.x - s.x;
  m_ptPosition.y += turned.y - s.y;
}

// ---- centres ---------------------------------------------------------------------------

tagPDPoint CPDShape::GetOrgAnimCenter() {
  SaveProperties();
  if (m_ptOrgAnimCenter.x == 0 && m_ptOrgAnimCenter.y == 0) {
    m_ptOrgAnimCenter = Centroid(&m_ptOrgPosition, &m_szOrgSize);
  }
  return m_ptOrgAnimCenter;
}

tagPDPoint CPDShape::GetCurAnimCenter() {
  const tagPDPoint o = GetOrgAnimCenter();
  return {o.x + (m_ptCurRefPosition.x - m_ptOrgRefPosition.x), o.y + (m_ptCurRefPosition.y - m_ptOrgRefPosition.y)};
}

tagPDPoint CPDShape::CalcOrgAnimCenter(tagPDAnimObject* anim) {
  if (anim == nullptr || anim->level == PDANIM_LEVEL_WHOLE) {
    return m_pShapeGroup != nullptr ? m_pShapeGroup->GetOrgAnimCenter() : tagPDPoint{};
  }
  if (anim->level == PDANIM_LEVEL_SHAPE) return GetOrgAnimCenter();
  return {};
}

tagPDPoint CPDShape::CalcCurAnimCenter(tagPDAnimObject* anim) {
  if (anim == nullptr || anim->level == PDANIM_LEVEL_WHOLE) {
    return m_pShapeGroup != nullptr ? m_pShapeGroup->GetCurAnimCenter() : tagPDPoint{};
  }
  if (anim->level == PDANIM_LEVEL_SHAPE) return GetCurAnimCenter();
  return {};
}

// ---- drawing rectangles -------------------------------------------------------------

void CPDShape::InflateByError(tagPDRect* rect) {
  if (rect == nullptr) return;
  constexpr int64_t e = 90;
  if (rect->left <= rect->right) {
    rect->left = Sat(rect->left - e);
    rect->right = Sat(rect->right + e);
  } else {
    rect->left = Sat(rect->left + e);
    rect->right = Sat(rect->right - e);
  }
  if (rect->top <= rect->bottom) {
    rect->top = Sat(rect->top - e);
    rect->bottom = Sat(rect->bottom + e);
  } else {
    rect->top = Sat(rect->top + e);
    rect->bottom = Sat(rect->bottom - e);
  }
  if (rect->left > rect->right) std::swap(rect->left, rect->right);
  if (rect->top > rect->bottom) std::swap(rect->top, rect->bottom);
}

void CPDShape::InflateByRotationXP(tagPDRect* rect, int16_t angle, tagPDPoint& centre) {
  if (rect == nullptr || angle % 3600 == 0) return;
  const auto theta = static_cast<float>(angle * 3.141592653589793 / 1800);
  const float c = std::cos(theta), s = std::sin(theta);
  const float cx = static_cast<float>(centre.x), cy = static_cast<float>(centre.y);
  const tagPDPoint corners[4] = {
      {rect->left, rect->top}, {rect->left, rect->bottom}, {rect->right, rect->bottom}, {rect->right, rect->top}};
  tagPDRect out{};
  for (int i = 0; i < 4; ++i) {
    const float dx = static_cast<float>(corners[i].x) - cx, dy = static_cast<float>(corners[i].y) - cy;
    const int32_t x = PDTruncate<int32_t>(cx + dx * c - dy * s + 0.5f);
    const int32_t y = PDTruncate<int32_t>(cy + dx * s + dy * c + 0.5f);
    if (i == 0) {
      out = {x, y, x, y};
    } else {
      out = {std::min(out.left, x), std::min(out.top, y), std::max(out.right, x), std::max(out.bottom, y)};
    }
  }
  *rect = out;
}

tagPDRect CPDShape::GetCurDrawingRectXP(unsigned char withSkew) {
  const tagPDPoint p = m_ptPosition;
  const tagPDSize s = m_rec.size;
  return CurDrawingRectFrom(tagPDRect{p.x, p.y, Sat(int64_t{p.x} + s.cx), Sat(int64_t{p.y} + s.cy)}, withSkew);
}

tagPDRect CPDShape::CurDrawingRectFrom(tagPDRect r, unsigned char withSkew) {
  const tagPDPoint p = m_ptPosition;
  const tagPDSize s = m_rec.size;
  InflateByError(&r);
  tagPDPoint centre = Centroid(&p, &s);
  InflateByRotationXP(&r, m_rec.rotation, centre);
  if (m_rec.shapeType != 0) {
    InflateByLineFormat(&r);
    InflateByShadowFormat(&r);
    InflateByThreeDFormat(&r);
  }
  if (withSkew != 0) {
    const int16_t skew = GetSkew(nullptr)[0];
    if (skew % 3600 != 0) r = RectSkewX(&r, static_cast<float>(skew / 10.0));
  }
  return r;
}

tagPDRect CPDShape::GetOrgDrawingRectXP() {
  const tagPDPoint p = GetOrgPosition();
  const tagPDSize s = GetOrgSize();
  tagPDRect r{p.x, p.y, Sat(int64_t{p.x} + s.cx), Sat(int64_t{p.y} + s.cy)};
  InflateByError(&r);
  if (m_rec.shapeType == 0) return r;
  InflateByLineFormat(&r);
  InflateByShadowFormat(&r);
  InflateByThreeDFormat(&r);
  tagPDPoint centre = Centroid(&p, &s);
  InflateByRotationXP(&r, GetOrgRotation(), centre);
  return r;
}

tagPDRect CPDShape::GetCurDrawingRectWithOrgRotation() {
  const tagPDPoint p = m_ptPosition;
  const tagPDSize s = m_rec.size;
  tagPDRect r{p.x, p.y, Sat(int64_t{p.x} + s.cx), Sat(int64_t{p.y} + s.cy)};
  InflateByError(&r);
  if (m_rec.shapeType == 0) return r;
  InflateByLineFormat(&r);
  InflateByShadowFormat(&r);
  InflateByThreeDFormat(&r);
  tagPDPoint centre = Centroid(&p, &s);
  InflateByRotationXP(&r, GetOrgRotation(), centre);
  return r;
}

void CPDShape::DrawXP(void*, tagPDPoint, unsigned char, tagPDAnimObject*, CPDWbPage*) { SaveProperties(); }

CPDShape::AnimFrame CPDShape::BeginDrawXP(unsigned char original, tagPDAnimObject* anim) {
  SaveProperties();
  if (original != 0) return {GetOrgPosition(), GetOrgSize(), GetOrgRotation(), true};
  return {m_ptPosition, m_rec.size, m_rec.rotation, GetVisibility(anim) != 0};
}

CPDFillFormat* CPDShape::FillXP(unsigned char original, CPDWbPage* page) {
  return original != 0 ? GetCPDFillFormatOrg(page) : GetCPDFillFormat(page);
}
CPDStrokeLineFormat* CPDShape::LineXP(unsigned char original, CPDWbPage* page) {
  return original != 0 ? GetCPDStrokeLineFormatOrg(page) : GetCPDStrokeLineFormat(page);
}
CPDShadowFormat* CPDShape::ShadowXP(unsigned char original, CPDWbPage* page) {
  return original != 0 ? GetCPDShadowFormatOrg(page) : GetCPDShadowFormat(page);
}
CPDThreeDFormat* CPDShape::ThreeDXP(unsigned char original, CPDWbPage* page) {
  return original != 0 ? GetCPDThreeDFormatOrg(page) : GetCPDThreeDFormat(page);
}

// ---- drawing transform ---------------------------------------------------------------

tagDMatrix CPDShape::DMatrixGet(tagPDAnimObject*) {
  SaveProperties();
  const tagPDPoint centre = Centroid(&m_ptPosition, &m_rec.size);
  tagDMatrix m{};
  m.xOffset = static_cast<int16_t>(centre.x - (m_ptOrgPosition.x + m_szOrgSize.cx / 2));
  m.yOffset = static_cast<int16_t>(centre.y - (m_ptOrgPosition.y + m_szOrgSize.cy / 2));
  m.xScale = m_szOrgSize.cx != 0 ? static_cast<float>(m_rec.size.cx) / static_cast<float>(m_szOrgSize.cx) : 1.0f;
  m.yScale = m_szOrgSize.cy != 0 ? static_cast<float>(m_rec.size.cy) / static_cast<float>(m_szOrgSize.cy) : 1.0f;
  m.xCentre = static_cast<int16_t>(centre.x);
  m.yCentre = static_cast<int16_t>(centre.y);
  m.rotation = static_cast<float>(static_cast<int16_t>(m_nCurRefRotation - m_nOrgRefRotation));
  return m;
}
