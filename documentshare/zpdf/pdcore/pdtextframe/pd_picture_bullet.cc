/*
 * Carries out each operation of a bullet that is drawn as a picture by passing it to the picture
 * shape in m_pPicture. Bullet arguments the shape has no use for, such as the page or the
 * animation target, are dropped on the way, and number types are converted where the shape's are
 * narrower. No animation state is kept here: position, size, rotation and visibility are read back
 * from the shape. m_pPicture is used without a null test, so it must be set before a method that
 * goes through it is called.
 */
#include <algorithm>
#include <cstdint>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_bullet.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"

// ---- picture bullet: a picture shape -------------------------------------------------------

void CPDPictureBullet::Dim(tagPDColor colour) { m_pPicture->Dim(colour); }
void CPDPictureBullet::UnDim() { m_pPicture->UnDim(); }
void CPDPictureBullet::Hide() { m_pPicture->Hide(); }
void CPDPictureBullet::UnHide() { m_pPicture->UnHide(); }
unsigned char CPDPictureBullet::IsDimed() { return m_pPicture->IsDimed() ? 1 : 0; }
unsigned char CPDPictureBullet::IsHidden() { return m_pPicture->IsHidden() ? 1 : 0; }
void CPDPictureBullet::InflateByRotation(tagPDRect* rect, short, tagPDPoint&) { m_pPicture->InflateByRotation(rect); }
void CPDPictureBullet::InflateByShadowFormat(tagPDRect* rect) { m_pPicture->InflateByShadowFormat(rect); }
// Names no picture, so the result does not depend on the shape held.
void CPDPictureBullet::InflateByError(tagPDRect* rect) { CPDShape::InflateByError(rect); }
tagPDRect CPDPictureBullet::GetCurDrawingRectXP(tagPDAnimObject*) { return m_pPicture->GetCurDrawingRectXP(1); }
tagPDRect CPDPictureBullet::GetOrgDrawingRectXP(tagPDAnimObject*) { return m_pPicture->GetOrgDrawingRectXP(); }
tagPDRect CPDPictureBullet::GetCurDrawingRectWithOrgRotation(tagPDAnimObject*) {
  return m_pPicture->GetCurDrawingRectWithOrgRotation();
}
void CPDPictureBullet::DrawXP(void* context, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page) {
  m_pPicture->DrawXP(context, tagPDPoint{0, 0}, original, anim, page);
}
// Must come before RestoreProperties, which takes no arguments and relies on what the shape stored
// here.
void CPDPictureBullet::SaveProperties(CPDWbPage*, unsigned char) { m_pPicture->SaveProperties(); }
void CPDPictureBullet::RestoreProperties() { m_pPicture->RestoreProperties(); }
void CPDPictureBullet::SetVisibility(unsigned char visible, tagPDAnimObject* anim) {
  m_pPicture->SetVisibility(visible, anim);
}
unsigned char CPDPictureBullet::GetVisibility(tagPDAnimObject* anim) { return m_pPicture->GetVisibility(anim); }
// A long may be wider than the shape's 32-bit offset, hence the way through double; a double holds
// each int32_t value exactly, so ordinary offsets arrive unchanged.
void CPDPictureBullet::Offset(long dx, long dy, tagPDAnimObject* anim) {
  m_pPicture->Offset(PDTruncate<int32_t>(static_cast<double>(dx)), PDTruncate<int32_t>(static_cast<double>(dy)), anim);
}
tagPDPoint CPDPictureBullet::GetOrgPosition(CPDWbPage*) { return m_pPicture->GetOrgPosition(); }
tagPDPoint CPDPictureBullet::GetOrgRefPosition(tagPDAnimObject*) { return m_pPicture->GetOrgRefPosition(); }
tagPDPoint CPDPictureBullet::GetCurRefPosition(tagPDAnimObject*) { return m_pPicture->GetCurRefPosition(); }
void CPDPictureBullet::Scale(float sx, float sy, tagPDAnimObject* anim) { m_pPicture->Scale(sx, sy, anim); }
tagPDSize CPDPictureBullet::GetOrgSize(CPDWbPage*) { return m_pPicture->GetOrgSize(); }
tagPDSize CPDPictureBullet::GetOrgRefSize(tagPDAnimObject*) { return m_pPicture->GetOrgRefSize(); }
tagPDSize CPDPictureBullet::GetCurRefSize(tagPDAnimObject*) { return m_pPicture->GetCurRefSize(); }
// The angle must fit in 16 bits, since the cast keeps no more than that.
void CPDPictureBullet::Rotate(long angle, tagPDAnimObject* anim) {
  m_pPicture->Rotate(static_cast<int16_t>(angle), anim);
}
int16_t CPDPictureBullet::GetOrgRotation(CPDWbPage*) { return m_pPicture->GetOrgRotation(); }
int16_t CPDPictureBullet::GetOrgRefRotation(tagPDAnimObject*) { return m_pPicture->GetOrgRefRotation(); }
int16_t CPDPictureBullet::GetCurRefRotation(tagPDAnimObject*) { return m_pPicture->GetCurRefRotation(); }
tagPDPoint CPDPictureBullet::CalcOrgAnimCenter(tagPDAnimObject*) { return m_pPicture->GetOrgAnimCenter(); }
tagPDPoint CPDPictureBullet::CalcCurAnimCenter(tagPDAnimObject* anim) { return m_pPicture->CalcCurAnimCenter(anim); }
// The point is ignored: the shape works out its place from anim alone, so this does the same as
// both AdjustLocation methods.
void CPDPictureBullet::AdjustPosition(tagPDPoint&, tagPDAnimObject* anim) { m_pPicture->AdjustLocation(anim); }
void CPDPictureBullet::AdjustLocation(tagPDAnimObject* anim) { m_pPicture->AdjustLocation(anim); }
void CPDPictureBullet::AdjustLocation2(tagPDAnimObject* anim) { m_pPicture->AdjustLocation(anim); }

void CPDPictureBullet::ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used,
                                  unsigned short which, tagPDAnimObject* anim) {
  // The shape counts in 32 bits, so it fills a local that is widened into used afterwards.
  uint32_t n = 0;
  // The shape only reads the list, up to count entries.
  m_pPicture->ResetColor(const_cast<tagPDColor*>(colours), static_cast<uint32_t>(std::min<unsigned long>(count, UINT32_MAX)),
                         n, which, anim);
  used = n;
}

// The shape returns an array, but a bullet answers with one colour: the first entry, or a default
// colour if there is none. count still reports the array's full length.
tagPDColor CPDPictureBullet::GetCurColor(unsigned long& count, unsigned short which, tagPDAnimObject* anim) {
  uint32_t n = 0;
  tagPDColor* all = m_pPicture->GetCurColor(n, which, anim);
  count = n;
  // Copied out before the block is freed on the next line.
  const tagPDColor first = all != nullptr && n != 0 ? all[0] : tagPDColor{};
  PDFreeMem(all);
  return first;
}

void CPDPictureBullet::OnGrayScale(unsigned char restore) { m_pPicture->OnGrayScale(restore); }

// Scales from the original size, not the current one, so repeated calls do not build up: 200 by
// 100 with 1.5 and 0.5 gives 300 by 50 each time. Fractions are dropped, so 33 at 0.5 gives 16.
void CPDPictureBullet::ResetFontSize(float sx, float sy, tagPDAnimObject*) {
  const tagPDSize org = m_pPicture->GetOrgSize();
  m_pPicture->SetShapeSize(tagPDSize{PDTruncate<int32_t>(static_cast<float>(org.cx) * sx),
                                     PDTruncate<int32_t>(static_cast<float>(org.cy) * sy)});
}

// A picture has no font, so its shape size, as set by ResetFontSize, stands in for one.
tagPDSize CPDPictureBullet::GetFontSize() { return m_pPicture->GetShapeSize(); }
void CPDPictureBullet::SetTextUnit(CPDTextUnit* unit) { m_pPicture->SetTextUnit(unit); }
void CPDPictureBullet::SetParagraph(CPDParagraph* paragraph) { m_pPicture->SetParagraph(paragraph); }
