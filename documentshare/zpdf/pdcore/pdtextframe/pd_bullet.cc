/*
 * Passes calls on a paragraph's text bullet to the bullet's text run, so that code working through
 * IPDBullet gets the run's own behaviour. This layer keeps nothing but the pointer to the run, so
 * whatever is saved, dimmed, hidden or moved is state of the run itself. The few methods that do
 * more than forward turn flags into 0 or 1, leave out arguments the run has no use for, or take
 * one colour from a list. The pointer is used unchecked, so the run has to exist for as long as
 * these methods are called.
 */
#include "documentshare/zpdf/pdcore/pdtextframe/pd_bullet.h"

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"

// ---- text bullet: the bullet text run -----------------------------------------------------

void CPDTextBullet::SaveLocation() { m_pText->SaveTextLocation(); }
void CPDTextBullet::RestoreLocation() { m_pText->RestoreTextLocation(); }
void CPDTextBullet::ResetLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre) {
  m_pText->ResetTextLocation(dx, dy, sx, sy, centre);
}
void CPDTextBullet::AdjustZoomRatio(float zx, float zy) { m_pText->AdjustZoomRatio(zx, zy); }
tagPDRect CPDTextBullet::GetBoundRect() { return m_pText->GetBoundRect(); }
void CPDTextBullet::Dim(tagPDColor colour) { m_pText->Dim(colour); }
void CPDTextBullet::UnDim() { m_pText->UnDim(); }
void CPDTextBullet::Hide() { m_pText->Hide(); }
void CPDTextBullet::UnHide() { m_pText->UnHide(); }
// The run's answer is reduced to exactly 0 or 1, so callers may compare the byte as well as test
// it.
unsigned char CPDTextBullet::IsDimed() { return m_pText->IsDimed() ? 1 : 0; }
unsigned char CPDTextBullet::IsHidden() { return m_pText->IsHidden() ? 1 : 0; }
void CPDTextBullet::SetFactor(double zx, double zy) { m_pText->SetFactor(zx, zy); }
// A static call on CPDText: the run is not consulted, so its own rotation counts only if the
// caller passes it as angle.
void CPDTextBullet::InflateByRotation(tagPDRect* rect, short angle, tagPDPoint& centre) {
  CPDText::InflateByRotation(rect, angle, centre);
}
void CPDTextBullet::InflateByShadowFormat(tagPDRect* rect) { m_pText->InflateByShadowFormat(rect); }
void CPDTextBullet::InflateByError(tagPDRect* rect) { m_pText->InflateByError(rect); }
tagPDRect CPDTextBullet::GetCurDrawingRectXP(tagPDAnimObject* anim) { return m_pText->GetCurDrawingRectXP(anim); }
tagPDRect CPDTextBullet::GetOrgDrawingRectXP(tagPDAnimObject* anim) { return m_pText->GetOrgDrawingRectXP(anim); }
tagPDRect CPDTextBullet::GetCurDrawingRectWithOrgRotation(tagPDAnimObject* anim) {
  return m_pText->GetCurDrawingRectWithOrgRotation(anim);
}
void CPDTextBullet::DrawXP(void* context, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page) {
  m_pText->DrawXP(context, original, anim, page);
}
void CPDTextBullet::DrawCrude(void* context, tagPDAnimObject* anim, CPDWbPage* page) {
  m_pText->DrawCrude(context, anim, page);
}
void CPDTextBullet::DrawXP(void* context, tagPDAnimObject* anim, CPDWbPage* page) {
  m_pText->DrawXP(context, anim, page);
}
void CPDTextBullet::SaveProperties(CPDWbPage* page, unsigned char keepColour) {
  m_pText->SaveProperties(page, keepColour);
}
void CPDTextBullet::RestoreProperties() { m_pText->RestoreProperties(); }
// The animation object is left out here and in GetVisibility, so the answer cannot differ from one
// animation object to another.
void CPDTextBullet::SetVisibility(unsigned char visible, tagPDAnimObject*) { m_pText->SetVisibility(visible); }
unsigned char CPDTextBullet::GetVisibility(tagPDAnimObject*) { return m_pText->GetVisibility(); }
void CPDTextBullet::Offset(long dx, long dy, tagPDAnimObject* anim) { m_pText->Offset(dx, dy, anim); }
tagPDPoint CPDTextBullet::GetOrgPosition(CPDWbPage* page) { return m_pText->GetOrgPosition(page); }
tagPDPoint CPDTextBullet::GetOrgRefPosition(tagPDAnimObject* anim) { return m_pText->GetOrgRefPosition(anim); }
tagPDPoint CPDTextBullet::GetCurRefPosition(tagPDAnimObject* anim) { return m_pText->GetCurRefPosition(anim); }
void CPDTextBullet::Scale(float sx, float sy, tagPDAnimObject* anim) { m_pText->Scale(sx, sy, anim); }
tagPDSize CPDTextBullet::GetOrgSize(CPDWbPage* page) { return m_pText->GetOrgSize(page); }
tagPDSize CPDTextBullet::GetOrgRefSize(tagPDAnimObject* anim) { return m_pText->GetOrgRefSize(anim); }
tagPDSize CPDTextBullet::GetCurRefSize(tagPDAnimObject* anim) { return m_pText->GetCurRefSize(anim); }
void CPDTextBullet::Rotate(long angle, tagPDAnimObject* anim) { m_pText->Rotate(angle, anim); }
int16_t CPDTextBullet::GetOrgRotation(CPDWbPage* page) { return m_pText->GetOrgRotation(page); }
int16_t CPDTextBullet::GetOrgRefRotation(tagPDAnimObject* anim) { return m_pText->GetOrgRefRotation(anim); }
int16_t CPDTextBullet::GetCurRefRotation(tagPDAnimObject* anim) { return m_pText->GetCurRefRotation(anim); }
int16_t CPDTextBullet::GetCurRotation(CPDWbPage* page) { return m_pText->GetCurRotation(page); }
tagPDPoint CPDTextBullet::GetOrgCentroid() { return m_pText->GetOrgCentroid(); }
tagPDPoint CPDTextBullet::GetOrgRotationCenter() { return m_pText->GetOrgRotationCenter(); }
tagPDPoint CPDTextBullet::GetCurRotationCenter() { return m_pText->GetCurRotationCenter(); }
tagPDPoint CPDTextBullet::CalcOrgAnimCenter(tagPDAnimObject* anim) { return m_pText->CalcOrgAnimCenter(anim); }
tagPDPoint CPDTextBullet::CalcCurAnimCenter(tagPDAnimObject* anim) { return m_pText->CalcCurAnimCenter(anim); }
void CPDTextBullet::AdjustPosition(tagPDPoint& point, tagPDAnimObject* anim) { m_pText->AdjustPosition(point, anim); }
void CPDTextBullet::AdjustLocation(tagPDAnimObject* anim) { m_pText->AdjustLocation(anim); }
void CPDTextBullet::AdjustLocation2(tagPDAnimObject* anim) { m_pText->AdjustLocation2(anim); }

void CPDTextBullet::ResetColor(const tagPDColor* colours, unsigned long count, unsigned long&, unsigned short,
                               tagPDAnimObject*) {
  // The test has to come before colours[0] is read, since with count 0 the pointer may stand just
  // past the end of the list. With two colours left, the run takes the first and the second is not
  // looked at.
  if (colours == nullptr || count == 0) return;
  m_pText->ResetColor(colours[0]);
}

// Neither the selector nor the animation object changes the answer. A caller must not read count
// afterwards as a number of colours found, as it can with a picture bullet.
tagPDColor CPDTextBullet::GetCurColor(unsigned long&, unsigned short, tagPDAnimObject*) {
  return m_pText->GetCurColor();
}

void CPDTextBullet::OnGrayScale(unsigned char restore) { m_pText->OnGrayScale(restore); }
// Static like InflateByRotation: it works on the colour given and does not recolour this run.
tagPDColor CPDTextBullet::GrayScaleColor(tagPDColor colour) { return CPDText::GrayScaleColor(colour); }
void CPDTextBullet::ResetFontSize(const tagPDSize& size) { m_pText->ResetFontSize(size); }
void CPDTextBullet::ResetFontSize(float sx, float sy, tagPDAnimObject* anim) { m_pText->ResetFontSize(sx, sy, anim); }
tagPDSize CPDTextBullet::GetFontSize() { return m_pText->GetFontSize(); }
// The bullet keeps no copy of the link. The run is told, so replacing the bullet object does not
// undo it.
void CPDTextBullet::SetTextUnit(CPDTextUnit* unit) { m_pText->SetTextUnit(unit); }
// CPDParagraph::InitializeText calls this right after making the bullet, so the run is told its
// paragraph before words or characters are built.
void CPDTextBullet::SetParagraph(CPDParagraph* paragraph) { m_pText->SetParagraph(paragraph); }
