/*
 * Two bullet kinds answer the same calls for layout, drawing and animation by handing them to one
 * held object: a text run in m_pText or a picture shape in m_pPicture. The text bullet passes
 * nearly everything on, so its position, size, rotation and colour state lives in the run. The
 * picture bullet forwards only what its shape can do and otherwise returns zeros or does nothing.
 * The held pointer is used without a test, so it has to be set before any forwarding call. Saved
 * state also belongs to the held object, so a restore must reach the same one that was saved.
 */
#include "documentshare/zpdf/pdcore/pd_bullet.h"

#include "documentshare/zpdf/pdcore/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pd_shape_picture.h"
#include "documentshare/zpdf/pdcore/pd_text.h"

// ---- text bullet: the bullet text run -----------------------------------------------------

void CPDTextBullet::SaveLocation() { m_pText->SaveTextLocation(); }
void CPDTextBullet::RestoreLocation() { m_pText->RestoreTextLocation(); }
// The shift, the two scale factors and the centre go to the run unchanged; the bullet adds no
// offset of its own.
void CPDTextBullet::ResetLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre) {
  m_pText->ResetTextLocation(dx, dy, sx, sy, centre);
}
void CPDTextBullet::AdjustZoomRatio(float zx, float zy) { m_pText->AdjustZoomRatio(zx, zy); }
tagPDRect CPDTextBullet::GetBoundRect() { return m_pText->GetBoundRect(); }
void CPDTextBullet::Dim(tagPDColor colour) { m_pText->Dim(colour); }
void CPDTextBullet::UnDim() { m_pText->UnDim(); }
void CPDTextBullet::Hide() { m_pText->Hide(); }
void CPDTextBullet::UnHide() { m_pText->UnHide(); }
// Reduces the run's answer to exactly 0 or 1, the form the bullet interface uses for flags.
unsigned char CPDTextBullet::IsDimed() { return m_pText->IsDimed() ? 1 : 0; }
unsigned char CPDTextBullet::IsHidden() { return m_pText->IsHidden() ? 1 : 0; }
void CPDTextBullet::SetFactor(double zx, double zy) { m_pText->SetFactor(zx, zy); }
// Calls CPDText itself and not m_pText, so the result follows from the angle and centre passed in,
// whatever rotation this run has.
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
// This overload carries the flag that selects the original state; the one without it further down
// goes to the run's matching overload, so the two must not be merged.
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
// The run's visibility is set without a target, so every animation target sees the same value, and
// GetVisibility drops the target for the same reason.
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

// A run has a single colour, so only the first entry is applied: given red, green and blue, the
// run becomes red. The counter parameter is not written and keeps the caller's value, whereas the
// picture bullet sets its counter to 0.
void CPDTextBullet::ResetColor(const tagPDColor* colours, unsigned long count, unsigned long&, unsigned short,
                               tagPDAnimObject*) {
  // Needed before colours[0] is read; with no colours the run keeps the one it has.
  if (colours == nullptr || count == 0) return;
  m_pText->ResetColor(colours[0]);
}

// The counter and the selector are ignored, and the run's one current colour is returned by value.
tagPDColor CPDTextBullet::GetCurColor(unsigned long&, unsigned short, tagPDAnimObject*) {
  return m_pText->GetCurColor();
}

void CPDTextBullet::OnGrayScale(unsigned char restore) { m_pText->OnGrayScale(restore); }
// A pure conversion of the given colour through CPDText; neither the run nor its colour is
// touched, unlike OnGrayScale, which acts on the run.
tagPDColor CPDTextBullet::GrayScaleColor(tagPDColor colour) { return CPDText::GrayScaleColor(colour); }
// This overload takes a size, while the next one takes a factor for each axis and an animation
// target.
void CPDTextBullet::ResetFontSize(const tagPDSize& size) { m_pText->ResetFontSize(size); }
void CPDTextBullet::ResetFontSize(float sx, float sy, tagPDAnimObject* anim) { m_pText->ResetFontSize(sx, sy, anim); }
tagPDSize CPDTextBullet::GetFontSize() { return m_pText->GetFontSize(); }
// The run gets the link to its text unit, and below to its paragraph; the bullet keeps no copy, so
// a replaced run needs both set again.
void CPDTextBullet::SetTextUnit(CPDTextUnit* unit) { m_pText->SetTextUnit(unit); }
void CPDTextBullet::SetParagraph(CPDParagraph* paragraph) { m_pText->SetParagraph(paragraph); }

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
// The angle and centre passed in are ignored: the shape inflates the rectangle by itself, so
// callers cannot ask about a rotation other than the shape's.
void CPDPictureBullet::InflateByRotation(tagPDRect* rect, short, tagPDPoint&) { m_pPicture->InflateByRotation(rect); }
void CPDPictureBullet::InflateByShadowFormat(tagPDRect* rect) { m_pPicture->InflateByShadowFormat(rect); }
// Leaves the rectangle exactly as given, so no error margin is added for a picture.
void CPDPictureBullet::InflateByError(tagPDRect*) {}
// Current and original rectangles come from the same call, so joining the two to find the area to
// repaint adds nothing beyond the display bounds.
tagPDRect CPDPictureBullet::GetCurDrawingRectXP(tagPDAnimObject*) { return m_pPicture->GetShapeDisplayBoundRect(); }
tagPDRect CPDPictureBullet::GetOrgDrawingRectXP(tagPDAnimObject*) { return m_pPicture->GetShapeDisplayBoundRect(); }
tagPDRect CPDPictureBullet::GetCurDrawingRectWithOrgRotation(tagPDAnimObject*) {
  return m_pPicture->GetShapeDisplayBoundRect();
}
// The original flag and the target are ignored, so both states draw alike, and the zero point
// means the picture is drawn without a shift.
void CPDPictureBullet::DrawXP(void* context, unsigned char, tagPDAnimObject*, CPDWbPage* page) {
  m_pPicture->Draw(context, tagPDPoint{0, 0}, page);
}
// The page and the keep-colour flag have no effect here; the shape always saves in its one way.
void CPDPictureBullet::SaveProperties(CPDWbPage*, unsigned char) { m_pPicture->SaveProperties(); }
void CPDPictureBullet::RestoreProperties() { m_pPicture->RestoreProperties(); }
void CPDPictureBullet::SetVisibility(unsigned char visible, tagPDAnimObject*) { m_pPicture->SetVisibility(visible); }
// The target is passed on here although SetVisibility drops it, so the shape decides whether the
// target matters.
unsigned char CPDPictureBullet::GetVisibility(tagPDAnimObject* anim) { return m_pPicture->GetVisibility(anim); }
void CPDPictureBullet::Offset(long, long, tagPDAnimObject*) {}
tagPDPoint CPDPictureBullet::GetOrgPosition(CPDWbPage*) { return m_pPicture->GetOrgPosition(); }
// Original and current reference positions are both zero, so a caller that subtracts them gets no
// movement, which agrees with Offset doing nothing. The reference sizes and rotations below follow
// the same rule.
tagPDPoint CPDPictureBullet::GetOrgRefPosition(tagPDAnimObject*) { return tagPDPoint{}; }
tagPDPoint CPDPictureBullet::GetCurRefPosition(tagPDAnimObject*) { return tagPDPoint{}; }
void CPDPictureBullet::Scale(float, float, tagPDAnimObject*) {}
tagPDSize CPDPictureBullet::GetOrgSize(CPDWbPage*) { return m_pPicture->GetOrgSize(); }
tagPDSize CPDPictureBullet::GetOrgRefSize(tagPDAnimObject*) { return tagPDSize{}; }
tagPDSize CPDPictureBullet::GetCurRefSize(tagPDAnimObject*) { return tagPDSize{}; }
void CPDPictureBullet::Rotate(long, tagPDAnimObject*) {}
// The shape's real rotation is given here, while the two reference rotations stay 0; the values
// are not interchangeable.
int16_t CPDPictureBullet::GetOrgRotation(CPDWbPage*) { return m_pPicture->GetShapeRotation(); }
int16_t CPDPictureBullet::GetOrgRefRotation(tagPDAnimObject*) { return 0; }
int16_t CPDPictureBullet::GetCurRefRotation(tagPDAnimObject*) { return 0; }
tagPDPoint CPDPictureBullet::CalcOrgAnimCenter(tagPDAnimObject*) { return m_pPicture->GetOrgAnimCenter(); }
// Same centre as the original one, since Offset, Scale and Rotate never move the picture.
tagPDPoint CPDPictureBullet::CalcCurAnimCenter(tagPDAnimObject*) { return m_pPicture->GetOrgAnimCenter(); }
void CPDPictureBullet::AdjustPosition(tagPDPoint&, tagPDAnimObject*) {}
void CPDPictureBullet::AdjustLocation(tagPDAnimObject*) {}
void CPDPictureBullet::AdjustLocation2(tagPDAnimObject*) {}

// Reports that no colours were consumed, so a caller handing out a colour list over several
// bullets can pass the same entries on.
void CPDPictureBullet::ResetColor(const tagPDColor*, unsigned long, unsigned long& used, unsigned short,
                                  tagPDAnimObject*) {
  used = 0;
}

// The count of 0 tells the caller that the returned colour is only a default value and does not
// describe the picture.
tagPDColor CPDPictureBullet::GetCurColor(unsigned long& count, unsigned short, tagPDAnimObject*) {
  count = 0;
  return tagPDColor{};
}

void CPDPictureBullet::OnGrayScale(unsigned char) {}

void CPDPictureBullet::ResetFontSize(float sx, float sy, tagPDAnimObject*) {
  const tagPDSize org = m_pPicture->GetOrgSize();
  // Each axis is multiplied as float and converted to a whole number separately, so unequal
  // factors change the proportions.
  m_pPicture->SetShapeSize(tagPDSize{PDTruncate<int32_t>(static_cast<float>(org.cx) * sx),
                                     PDTruncate<int32_t>(static_cast<float>(org.cy) * sy)});
}

// Reads the current shape size, the value ResetFontSize writes, so the two work as a pair.
tagPDSize CPDPictureBullet::GetFontSize() { return m_pPicture->GetShapeSize(); }
void CPDPictureBullet::SetTextUnit(CPDTextUnit* unit) { m_pPicture->SetTextUnit(unit); }
void CPDPictureBullet::SetParagraph(CPDParagraph* paragraph) { m_pPicture->SetParagraph(paragraph); }
