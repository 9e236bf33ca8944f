/*
 * Lets a picture serve as an animated bullet by forwarding calls to the shape behind m_pPicture,
 * which holds the state that these methods read or change. Calls the shape has no counterpart for
 * do nothing or answer zeros. The shape's properties must be saved before its original position
 * and size are read, because those getters return stored values that start at zero; the font-size
 * change builds on that size.
 */
#include "documentshare/zpdf/pdcore/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pd_bullet.h"
#include "documentshare/zpdf/pdcore/pd_shape_picture.h"

// ---- picture bullet: a picture shape ----------------------------------------------------
// The shape keeps no moved, scaled or recoloured state of its own yet: its
// drawing rectangles are its display bounds, its reference frame is zero,
// and moves, scales, turns and recolouring leave it as it is. Drawing,
// visibility, dimming, hiding, its original place and size and its size
// under a font-size change are the shape's.

void CPDPictureBullet::Dim(tagPDColor colour) { m_pPicture->Dim(colour); }
void CPDPictureBullet::UnDim() { m_pPicture->UnDim(); }
void CPDPictureBullet::Hide() { m_pPicture->Hide(); }
void CPDPictureBullet::UnHide() { m_pPicture->UnHide(); }
unsigned char CPDPictureBullet::IsDimed() { return m_pPicture->IsDimed() ? 1 : 0; }
unsigned char CPDPictureBullet::IsHidden() { return m_pPicture->IsHidden() ? 1 : 0; }
// The angle and the point passed in are dropped; the shape gets the rectangle alone.
void CPDPictureBullet::InflateByRotation(tagPDRect* rect, short, tagPDPoint&) { m_pPicture->InflateByRotation(rect); }
void CPDPictureBullet::InflateByShadowFormat(tagPDRect* rect) { m_pPicture->InflateByShadowFormat(rect); }
void CPDPictureBullet::InflateByError(tagPDRect*) {}
// This and the next two give the same rectangle, so comparing current with original shows no
// difference.
tagPDRect CPDPictureBullet::GetCurDrawingRectXP(tagPDAnimObject*) { return m_pPicture->GetShapeDisplayBoundRect(); }
tagPDRect CPDPictureBullet::GetOrgDrawingRectXP(tagPDAnimObject*) { return m_pPicture->GetShapeDisplayBoundRect(); }
tagPDRect CPDPictureBullet::GetCurDrawingRectWithOrgRotation(tagPDAnimObject*) {
  return m_pPicture->GetShapeDisplayBoundRect();
}
void CPDPictureBullet::DrawXP(void* context, unsigned char, tagPDAnimObject*, CPDWbPage* page) {
  // The placement handed over is (0, 0), not the shape's own stored position.
  m_pPicture->Draw(context, tagPDPoint{0, 0}, page);
}
void CPDPictureBullet::SaveProperties(CPDWbPage*, unsigned char) { m_pPicture->SaveProperties(); }
void CPDPictureBullet::RestoreProperties() { m_pPicture->RestoreProperties(); }
void CPDPictureBullet::SetVisibility(unsigned char visible, tagPDAnimObject*) { m_pPicture->SetVisibility(visible); }
unsigned char CPDPictureBullet::GetVisibility(tagPDAnimObject* anim) { return m_pPicture->GetVisibility(anim); }
void CPDPictureBullet::Offset(long, long, tagPDAnimObject*) {}
tagPDPoint CPDPictureBullet::GetOrgPosition(CPDWbPage*) { return m_pPicture->GetOrgPosition(); }
tagPDPoint CPDPictureBullet::GetOrgRefPosition(tagPDAnimObject*) { return tagPDPoint{}; }
tagPDPoint CPDPictureBullet::GetCurRefPosition(tagPDAnimObject*) { return tagPDPoint{}; }
void CPDPictureBullet::Scale(float, float, tagPDAnimObject*) {}
tagPDSize CPDPictureBullet::GetOrgSize(CPDWbPage*) { return m_pPicture->GetOrgSize(); }
tagPDSize CPDPictureBullet::GetOrgRefSize(tagPDAnimObject*) { return tagPDSize{}; }
tagPDSize CPDPictureBullet::GetCurRefSize(tagPDAnimObject*) { return tagPDSize{}; }
void CPDPictureBullet::Rotate(long, tagPDAnimObject*) {}
// Comes from the live record in tenths of a degree, not from a saved value, so a later
// SetShapeRotation shows here.
int16_t CPDPictureBullet::GetOrgRotation(CPDWbPage*) { return m_pPicture->GetShapeRotation(); }
int16_t CPDPictureBullet::GetOrgRefRotation(tagPDAnimObject*) { return 0; }
int16_t CPDPictureBullet::GetCurRefRotation(tagPDAnimObject*) { return 0; }
tagPDPoint CPDPictureBullet::CalcOrgAnimCenter(tagPDAnimObject*) { return m_pPicture->GetOrgAnimCenter(); }
// The initial centre also stands for the current one, even after ResetFontSize has changed the
// size.
tagPDPoint CPDPictureBullet::CalcCurAnimCenter(tagPDAnimObject*) { return m_pPicture->GetOrgAnimCenter(); }
void CPDPictureBullet::AdjustPosition(tagPDPoint&, tagPDAnimObject*) {}
void CPDPictureBullet::AdjustLocation(tagPDAnimObject*) {}
void CPDPictureBullet::AdjustLocation2(tagPDAnimObject*) {}

void CPDPictureBullet::ResetColor(const tagPDColor*, unsigned long, unsigned long& used, unsigned short,
                                  tagPDAnimObject*) {
  // Zero tells the caller that none of the colours it offered were taken.
  used = 0;
}

tagPDColor CPDPictureBullet::GetCurColor(unsigned long& count, unsigned short, tagPDAnimObject*) {
  // With a count of zero the returned colour is only a blank and carries no value.
  count = 0;
  return tagPDColor{};
}

void CPDPictureBullet::OnGrayScale(unsigned char) {}

void CPDPictureBullet::ResetFontSize(float sx, float sy, tagPDAnimObject*) {
  // Scaling starts from the saved size, not the current one, so repeated calls do not compound:
  // 400 by 300 with factors of 1.5 gives 600 by 450, and a second identical call gives 600 by 450
  // again. Without a saved size the result is 0 by 0.
  const tagPDSize org = m_pPicture->GetOrgSize();
  m_pPicture->SetShapeSize(tagPDSize{PDTruncate<int32_t>(static_cast<float>(org.cx) * sx),
                                     PDTruncate<int32_t>(static_cast<float>(org.cy) * sy)});
}

// Here the font size is the shape's live width and height, so it reads back what ResetFontSize
// last set.
tagPDSize CPDPictureBullet::GetFontSize() { return m_pPicture->GetShapeSize(); }
void CPDPictureBullet::SetTextUnit(CPDTextUnit* unit) { m_pPicture->SetTextUnit(unit); }
void CPDPictureBullet::SetParagraph(CPDParagraph* paragraph) { m_pPicture->SetParagraph(paragraph); }
