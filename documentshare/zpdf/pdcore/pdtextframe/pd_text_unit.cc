/*
 * Applies animation effects to a group of texts that it owns. Looks such as opacity, skew, status
 * bits and the drawing mask are held in m_state, while operations on the texts go through
 * CPDTextAnimState with what Parts() supplies. Moving, scaling, rotating and drawing first call
 * SaveProperties, which captures the starting values from the owner's animation group, so that
 * original and current values can be told apart later.
 */
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_unit.h"

#include "documentshare/zpdf/pdcore/pdtextframe/pd_bullet.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"

// The unit owns its texts, so a pointer in m_aTexts must not be deleted or kept elsewhere beyond
// the unit's life.
CPDTextUnit::~CPDTextUnit() {
  for (CPDText* t : m_aTexts) delete t;
  m_aTexts.clear();
}

void CPDTextUnit::SaveProperties() {
  // Saving happens once, so repeated calls cannot replace the captured values. Without an owner
  // nothing is saved, and the next call tries again.
  if (m_state.IsSaved() || m_pOwner == nullptr) return;
  m_state.SaveProperties(m_pOwner->GetAnimGroup());
}

tagPDRect CPDTextUnit::GetCurDrawingRectXP(tagPDAnimObject* anim, unsigned char withSkew) {
  const tagPDRect r = CPDTextAnimState::CurRect(Parts(), anim);
  // The skew is applied to the finished rectangle, so callers can get the bounds with or without
  // it from the same measurement.
  return withSkew != 0 ? CPDTextAnimState::Skewed(r, m_state.GetSkew()) : r;
}

tagPDRect CPDTextUnit::GetOrgDrawingRectXP(tagPDAnimObject* anim) { return CPDTextAnimState::OrgRect(Parts(), anim); }

tagPDRect CPDTextUnit::GetCurDrawingRectWithOrgRotation(tagPDAnimObject* anim) {
  return CPDTextAnimState::CurRectWithOrgRotation(Parts(), anim);
}

void CPDTextUnit::DrawXP(void* context, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page) {
  SaveProperties();
  CPDTextAnimState::Draw(Parts(), context, original, anim, page);
}

tagPDColor CPDTextUnit::GetTransparencyColor(void*, tagPDAnimObject*) { return m_state.GetTransparencyColor(); }
void CPDTextUnit::SetVisibility(unsigned char visible, tagPDAnimObject* anim) {
  CPDTextAnimState::SetVisibility(Parts(), visible, anim);
}
unsigned char CPDTextUnit::GetVisibility(tagPDAnimObject* anim) { return CPDTextAnimState::GetVisibility(Parts(), anim); }
void CPDTextUnit::SetAnimStatus(unsigned char bits, unsigned char on, tagPDAnimObject*) {
  m_state.SetAnimStatus(bits, on);
}
unsigned char CPDTextUnit::GetAnimStatus(unsigned char bits, tagPDAnimObject*) {
  // Only the requested bits are returned, in their own positions: a status of 5 queried with 6
  // gives 4. A nonzero answer therefore means at least one of them is set, not all.
  return static_cast<unsigned char>(m_state.GetAnimStatus() & bits);
}
unsigned char CPDTextUnit::GetAnimStatus(tagPDAnimObject*) { return m_state.GetAnimStatus(); }

void CPDTextUnit::InitializeDrawingMask(void* context, unsigned char flag, tagPDAnimObject* anim) {
  // The mask is set up on the original rectangle, so its area does not depend on how far an effect
  // has moved or scaled the texts.
  m_state.InitializeDrawingMask(context, GetOrgDrawingRectXP(anim), flag, false);
}

void CPDTextUnit::UninitializeDrawingMask(tagPDAnimObject*) { m_state.UninitializeDrawingMask(); }
bool CPDTextUnit::SetDrawingMask(const tagPDDrawingMask& mask, tagPDAnimObject*) { return m_state.SetDrawingMask(mask); }
tagPDDrawingMask CPDTextUnit::GetDrawingMask(tagPDAnimObject*) { return m_state.GetDrawingMask(); }
void CPDTextUnit::ResetOpacity(float opacity, tagPDAnimObject*) { m_state.ResetOpacity(opacity); }
float CPDTextUnit::GetOpacity(tagPDAnimObject*) { return m_state.GetOpacity(); }
void CPDTextUnit::ResetSkew(short x, short y, tagPDAnimObject*) { m_state.ResetSkew(x, y); }
int16_t* CPDTextUnit::GetSkew(tagPDAnimObject*) { return m_state.GetSkew(); }

void CPDTextUnit::Offset(long dx, long dy, tagPDAnimObject* anim) {
  // Must precede the change, since the first save provides the starting values for the effect.
  SaveProperties();
  m_state.Offset(Parts(), dx, dy, anim);
}

void CPDTextUnit::Scale(float sx, float sy, tagPDAnimObject* anim) {
  SaveProperties();
  // Scaling has two halves that must stay in step: the frame kept in m_state and the texts
  // themselves.
  m_state.ScaleFrame(sx, sy, true);
  CPDTextAnimState::Scale(Parts(), sx, sy, anim);
}

void CPDTextUnit::ResetFontSize(float sx, float sy, tagPDAnimObject* anim) {
  SaveProperties();
  // The frame is scaled just as in Scale; the two methods differ only in how the texts are then
  // treated.
  m_state.ScaleFrame(sx, sy, true);
  CPDTextAnimState::ResetFontSize(Parts(), sx, sy, anim);
}

void CPDTextUnit::Rotate(long angle, tagPDAnimObject* anim) {
  SaveProperties();
  m_state.Rotate(Parts(), angle, anim);
}

tagPDPoint CPDTextUnit::GetOrgRefPosition(tagPDAnimObject*) {
  // The reference getters save first as well, so they can be asked before any effect has run.
  // After the first successful save this costs only the check.
  SaveProperties();
  return m_state.GetOrgRefPosition();
}
tagPDPoint CPDTextUnit::GetCurRefPosition(tagPDAnimObject*) {
  SaveProperties();
  return m_state.GetCurRefPosition();
}
tagPDSize CPDTextUnit::GetOrgRefSize(tagPDAnimObject*) {
  SaveProperties();
  return m_state.GetOrgRefSize();
}
tagPDSize CPDTextUnit::GetCurRefSize(tagPDAnimObject*) {
  SaveProperties();
  return m_state.GetCurRefSize();
}
int16_t CPDTextUnit::GetOrgRefRotation(tagPDAnimObject*) {
  SaveProperties();
  return m_state.GetOrgRefRotation();
}
int16_t CPDTextUnit::GetCurRefRotation(tagPDAnimObject*) {
  SaveProperties();
  return m_state.GetCurRefRotation();
}

tagPDColor* CPDTextUnit::GetCurColor(unsigned long& count, unsigned short which, tagPDAnimObject* anim) {
  return CPDTextAnimState::GetCurColor(Parts(), count, which, anim);
}

void CPDTextUnit::ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used,
                             unsigned short which, tagPDAnimObject* anim, bool oneForAll) {
  CPDTextAnimState::ResetColor(Parts(), colours, count, used, which, anim, oneForAll);
}

void CPDTextUnit::OnGrayScale(unsigned char restore) { CPDTextAnimState::OnGrayScale(Parts(), restore); }

uint32_t* CPDTextUnit::GetFontName(unsigned long& count, unsigned char, tagPDAnimObject*) {
  // Cleared first so that a null result comes with a count of zero. Only the first text is asked,
  // and its answer stands for the whole unit.
  count = 0;
  if (m_aTexts.empty() || m_aTexts[0] == nullptr) return nullptr;
  return CPDTextAnimState::GetFontName(m_aTexts[0], {}, false, count);
}

void CPDTextUnit::ResetFontName(const uint32_t* ids, unsigned long count, unsigned long& used,
                                unsigned char bulletOnly, tagPDAnimObject*, bool oneForAll) {
  // Without ids the call returns with used unchanged, so the caller should set it beforehand.
  if (ids == nullptr) return;
  // A bullet-only request changes no text here and reports that no ids were used up.
  if (bulletOnly != 0) {
    used = 0;
    return;
  }
  CPDTextAnimState::ResetFontName(nullptr, m_aTexts, true, ids, count, used, oneForAll);
}

uint16_t* CPDTextUnit::GetFontWeight(unsigned long& count, tagPDAnimObject*) {
  return CPDTextAnimState::GetFontWeight(nullptr, m_aTexts, count);
}

void CPDTextUnit::ResetFontWeight(const uint16_t* weights, unsigned long count, unsigned long& used,
                                  tagPDAnimObject*, bool oneForAll) {
  CPDTextAnimState::ResetFontWeight(nullptr, m_aTexts, weights, count, used, oneForAll);
}

void CPDTextUnit::ResetFontStyle(unsigned char value, unsigned char mask, tagPDAnimObject*) {
  for (CPDText* t : m_aTexts) {
    // Null entries are skipped, and every other text gets the same value and mask.
    if (t != nullptr) t->ResetFontStyle(value, mask);
  }
}

unsigned char CPDTextUnit::GetFontStyle(unsigned char mask, tagPDAnimObject*) {
  for (CPDText* t : m_aTexts) {
    // The first text present answers for the unit, so mixed styles are not detected. Without one
    // the style is 0.
    if (t != nullptr) return t->GetFontStyle(mask);
  }
  return 0;
}

// Unlike the reference getters, these four do not call SaveProperties themselves but pass the
// unit's parts to m_state.
tagPDPoint CPDTextUnit::GetOrgPosition() { return m_state.GetOrgPosition(Parts(), nullptr); }
tagPDSize CPDTextUnit::GetOrgSize() { return m_state.GetOrgSize(Parts()); }
tagPDPoint CPDTextUnit::GetOrgAnimCenter() { return m_state.GetOrgAnimCenter(Parts()); }
tagPDPoint CPDTextUnit::GetCurAnimCenter() { return m_state.GetCurAnimCenter(Parts()); }

int16_t CPDTextUnit::GetOrgRotation() {
  // The result is 0 whatever was captured, but the call still makes sure that the starting values
  // are saved. The captured rotation is available from GetOrgRefRotation.
  SaveProperties();
  return 0;
}
