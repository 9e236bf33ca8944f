// A paragraph's animatable state: its whole text (bullet and text array)
// or, for an animated object that names one character range, the text unit
// the object's unit index names.
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// Picture id of a bullet format that has no picture. CreateBullet turns it away before it asks for
// a page, so the value is not looked up as an object id.
constexpr uint32_t kNoPicture = 0xFFFFFFFFu;
// The answer of GetTransparencyColor when an object names a character range but its unit index
// finds no unit.
constexpr tagPDColor kKeyColour = kPDTransparencyKeyColor;

}  // namespace

// One maker serves all paragraphs. It is null from the start of the program until
// SetPictureBulletMaker is called, and CreateBullet tests for that before it calls through it.
CPDParagraph::PictureBulletMaker CPDParagraph::s_makePictureBullet = nullptr;

// ---- bullet ------------------------------------------------------------------------------

bool CPDParagraph::HasBullet() const {
  // The stored record is asked, not m_pBullet, so this can be true while GetBullet() is still
  // null, for instance when the picture could not be found.
  const unsigned char kind = m_rec.bulletFormat.kind;
  return kind == 1 || kind == 2 || kind == 3;
}

// The kind comes from the caller and is not compared with the record's own. The new bullet is not
// kept in m_pBullet here: it is handed out as a raw pointer that the caller has to own, and a
// second call makes a second bullet.
IPDBullet* CPDParagraph::CreateBullet(long kind, CPDWbPage* page) {
  if (kind == 1 || kind == 2) {
    // A text bullet needs only the resolved bullet text, so it can be made without a page or a
    // text box.
    return m_pBulletText != nullptr ? new CPDTextBullet(*m_pBulletText) : nullptr;
  }
  if (kind != 3) return nullptr;
  const uint32_t id = m_rec.bulletFormat.pictureId;
  if (id == kNoPicture) return nullptr;
  // PageOr puts the document's current page in place of a null page. With neither there is nowhere
  // to look the picture up.
  CPDWbPage* p = PageOr(page);
  if (p == nullptr) return nullptr;
  CPDIDObject* object = p->GetObjectByID(id);
  // The shape is reached through the text box, so a picture bullet can be made only after the
  // paragraph has been bound with SetTextBox.
  CPDShape* shape = m_pTextBox != nullptr ? m_pTextBox->GetShape() : nullptr;
  // All three are tested in one place because the call below goes through both the shape and the
  // maker. The maker may still answer null, for an object that is no picture shape.
  if (object == nullptr || shape == nullptr || s_makePictureBullet == nullptr) return nullptr;
  return s_makePictureBullet(object, shape->GetShapeGroup(), tagPDPoint{m_rec.bulletX, m_rec.bulletY});
}

// ---- target --------------------------------------------------------------------------------

bool CPDParagraph::IsAnimAllText(const tagPDAnimObject* anim) {
  // One negative field is enough to mean the whole text. Level 2 with first 0 and last 4 names a
  // range, and so does first 0 with last 0, since zero is a valid index; level 2 with first 0 and
  // last -1 is the whole text. The unit index plays no part here.
  return anim == nullptr || anim->level < 0 || anim->first < 0 || anim->last < 0;
}

CPDTextUnit* CPDParagraph::UnitOf(const tagPDAnimObject* anim) const {
  // With three units, indices 0 to 2 find one, while 3 and -1 give null. Before a split m_aUnits
  // is empty, so every index gives null: the setters then do nothing and the getters fall back on
  // a default. The pointer belongs to m_aUnits and must not be kept past UninitializeTextXP, which
  // deletes the units.
  if (anim == nullptr || anim->unit < 0 || static_cast<size_t>(anim->unit) >= m_aUnits.size()) return nullptr;
  return m_aUnits[static_cast<size_t>(anim->unit)].get();
}

// ---- rectangles and drawing ------------------------------------------------------------------

tagPDRect CPDParagraph::GetCurDrawingRectXP(tagPDAnimObject* anim, unsigned char withSkew) {
  tagPDRect r{};
  if (IsAnimAllText(anim)) {
    r = CPDTextAnimState::CurRect(WholeText(), anim);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    // The unit is asked without skew because the last line applies it for both targets. Passing
    // withSkew on would skew a unit's rectangle twice.
    r = u->GetCurDrawingRectXP(anim, 0);
  } else {
    // Leaving here keeps the null that GetSkew answers for a missing unit from reaching Skewed.
    return tagPDRect{};
  }
  // GetSkew picks its target from anim just as the rectangle did, so a unit is skewed by its own
  // values and not by the paragraph's.
  return withSkew != 0 ? CPDTextAnimState::Skewed(r, GetSkew(anim)) : r;
}

tagPDRect CPDParagraph::GetOrgDrawingRectXP(tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) return CPDTextAnimState::OrgRect(WholeText(), anim);
  CPDTextUnit* u = UnitOf(anim);
  return u != nullptr ? u->GetOrgDrawingRectXP(anim) : tagPDRect{};
}

tagPDRect CPDParagraph::GetCurDrawingRectWithOrgRotation(tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) return CPDTextAnimState::CurRectWithOrgRotation(WholeText(), anim);
  CPDTextUnit* u = UnitOf(anim);
  return u != nullptr ? u->GetCurDrawingRectWithOrgRotation(anim) : tagPDRect{};
}

void CPDParagraph::DrawXP(void* context, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page) {
  // The frame that later moves, scales and turns are measured from has to exist once the paragraph
  // is shown. Repeated drawing leaves it alone, since it is saved only once.
  SaveProperties();
  if (IsAnimAllText(anim)) {
    CPDTextAnimState::Draw(WholeText(), context, original, anim, page);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->DrawXP(context, original, anim, page);
  }
}

void CPDParagraph::DrawXP(void* context, unsigned char original, const std::vector<tagPDAnimObject*>& objects,
                          CPDWbPage* page) {
  SaveProperties();
  if (objects.empty()) {
    // A null object counts as the whole text, so this draws the bullet and the complete text
    // array.
    DrawXP(context, original, static_cast<tagPDAnimObject*>(nullptr), nullptr);
    return;
  }
  // The whole list is searched before anything is drawn; otherwise a whole-text object late in the
  // list would stop the loop with some units already drawn. The null test is needed because
  // IsAnimAllText is true for null, and an empty entry must not suppress the drawing.
  for (const tagPDAnimObject* o : objects) {
    if (o != nullptr && IsAnimAllText(o)) return;
  }
  // With four units and objects naming units 1 and 3, units 0 and 2 are drawn. Without a split
  // there are no units and the loop draws nothing.
  for (size_t i = 0; i < m_aUnits.size(); ++i) {
    bool animated = false;
    for (const tagPDAnimObject* o : objects) animated = animated || (o != nullptr && o->unit == static_cast<int32_t>(i));
    if (!animated) m_aUnits[i]->DrawXP(context, original, nullptr, page);
  }
}

tagPDColor CPDParagraph::GetTransparencyColor(void* context, tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) return m_anim.GetTransparencyColor();
  CPDTextUnit* u = UnitOf(anim);
  return u != nullptr ? u->GetTransparencyColor(context, anim) : kKeyColour;
}

// ---- visibility, status, mask, opacity, skew ---------------------------------------------------

void CPDParagraph::SetVisibility(unsigned char visible, tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) {
    CPDTextAnimState::SetVisibility(WholeText(), visible, anim);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->SetVisibility(visible, anim);
  }
}

unsigned char CPDParagraph::GetVisibility(tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) return CPDTextAnimState::GetVisibility(WholeText(), anim);
  CPDTextUnit* u = UnitOf(anim);
  // A missing unit reads as untouched: visible here, status 0 and opacity 1 in the getters below.
  return u != nullptr ? u->GetVisibility(anim) : 1;
}

unsigned char CPDParagraph::GetVisibleForXP() {
  // One visible part is enough. After a split the clones are asked in place of the display list,
  // and a paragraph with neither bullet nor texts counts as not visible. The flag behind IsHidden
  // is not looked at.
  if (m_pBullet != nullptr && m_pBullet->GetVisibility(nullptr) != 0) return 1;
  for (CPDText* t : TextArray()) {
    if (t != nullptr && t->GetVisibility() != 0) return 1;
  }
  return 0;
}

void CPDParagraph::SetAnimStatus(unsigned char bits, unsigned char on, tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) {
    m_anim.SetAnimStatus(bits, on);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->SetAnimStatus(bits, on, anim);
  }
}

unsigned char CPDParagraph::GetAnimStatus(unsigned char bits, tagPDAnimObject* anim) {
  // The result holds those of the asked bits that are set, so it is nonzero as soon as one of them
  // is. A status of 0x05 asked for 0x06 gives 0x04; to test for all bits, compare the result with
  // the bits asked for.
  if (IsAnimAllText(anim)) return static_cast<unsigned char>(m_anim.GetAnimStatus() & bits);
  CPDTextUnit* u = UnitOf(anim);
  return u != nullptr ? u->GetAnimStatus(bits, anim) : 0;
}

unsigned char CPDParagraph::GetAnimStatus(tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) return m_anim.GetAnimStatus();
  CPDTextUnit* u = UnitOf(anim);
  return u != nullptr ? u->GetAnimStatus(anim) : 0;
}

void CPDParagraph::InitializeDrawingMask(void* context, unsigned char flag, tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) {
    // The mask is set up from the original rectangle, not from the one the text has after moves
    // and scales.
    m_anim.InitializeDrawingMask(context, GetOrgDrawingRectXP(anim), flag, true);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->InitializeDrawingMask(context, flag, anim);
  }
}

void CPDParagraph::UninitializeDrawingMask(tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) {
    m_anim.UninitializeDrawingMask();
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->UninitializeDrawingMask(anim);
  }
}

bool CPDParagraph::SetDrawingMask(const tagPDDrawingMask& mask, tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) return m_anim.SetDrawingMask(mask);
  CPDTextUnit* u = UnitOf(anim);
  // False has two meanings here: the unit refused the mask, or there is no such unit.
  return u != nullptr && u->SetDrawingMask(mask, anim);
}

tagPDDrawingMask CPDParagraph::GetDrawingMask(tagPDAnimObject* anim) {
  // Where no unit is found, control falls through to the paragraph's own mask instead of an empty
  // record.
  if (!IsAnimAllText(anim)) {
    if (CPDTextUnit* u = UnitOf(anim)) return u->GetDrawingMask(anim);
  }
  return m_anim.GetDrawingMask();
}

void CPDParagraph::ResetOpacity(float opacity, tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) {
    m_anim.ResetOpacity(opacity);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->ResetOpacity(opacity, anim);
  }
}

float CPDParagraph::GetOpacity(tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) return m_anim.GetOpacity();
  CPDTextUnit* u = UnitOf(anim);
  return u != nullptr ? u->GetOpacity(anim) : 1.0f;
}

void CPDParagraph::ResetSkew(short x, short y, tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) {
    m_anim.ResetSkew(x, y);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->ResetSkew(x, y, anim);
  }
}

int16_t* CPDParagraph::GetSkew(tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) return m_anim.GetSkew();
  CPDTextUnit* u = UnitOf(anim);
  // Null means that no unit was found, so the result has to be tested before it is read.
  return u != nullptr ? u->GetSkew(anim) : nullptr;
}

// ---- reference frame ------------------------------------------------------------------------

void CPDParagraph::SaveProperties() {
  // The test lets every method that needs the frame call this freely: only the first call takes
  // it, and later ones cannot replace the original that changes are measured from.
  if (!m_anim.IsSaved()) m_anim.SaveProperties(Group());
}

void CPDParagraph::Offset(long dx, long dy, tagPDAnimObject* anim) {
  SaveProperties();
  if (IsAnimAllText(anim)) {
    m_anim.Offset(WholeText(), dx, dy, anim);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->Offset(dx, dy, anim);
  }
}

void CPDParagraph::Scale(float sx, float sy, tagPDAnimObject* anim) {
  SaveProperties();
  if (IsAnimAllText(anim)) {
    // The static Scale below gets the parts but not m_anim, so the reference frame has to be
    // scaled here or it would stay at its old scale while the texts change. Offset and Rotate are
    // called on m_anim itself and need no such step.
    m_anim.ScaleFrame(sx, sy, false);
    CPDTextAnimState::Scale(WholeText(), sx, sy, anim);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->Scale(sx, sy, anim);
  }
}

void CPDParagraph::Rotate(long angle, tagPDAnimObject* anim) {
  SaveProperties();
  if (IsAnimAllText(anim)) {
    m_anim.Rotate(WholeText(), angle, anim);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->Rotate(angle, anim);
  }
}

void CPDParagraph::ResetFontSize(float sx, float sy, tagPDAnimObject* anim) {
  SaveProperties();
  if (IsAnimAllText(anim)) {
    // The bounds are cached at their size before the change.
    GetBoundRect();
    // As in Scale, the frame and the texts are changed by separate calls, and both are needed to
    // keep them in step.
    m_anim.ScaleFrame(sx, sy, false);
    CPDTextAnimState::ResetFontSize(WholeText(), sx, sy, anim);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->ResetFontSize(sx, sy, anim);
  }
}

tagPDPoint CPDParagraph::GetOrgRefPosition(tagPDAnimObject* anim) {
  // Saving first makes the frame available even when nothing has been drawn or moved yet. The five
  // getters that follow do the same.
  SaveProperties();
  // A null unit stands for two cases, the whole text and an index without a unit, and both read
  // the paragraph's frame. GetOrgPosition and GetOrgSize differ: they answer zero for a missing
  // unit.
  CPDTextUnit* u = IsAnimAllText(anim) ? nullptr : UnitOf(anim);
  return u != nullptr ? u->GetOrgRefPosition(anim) : m_anim.GetOrgRefPosition();
}

tagPDPoint CPDParagraph::GetCurRefPosition(tagPDAnimObject* anim) {
  SaveProperties();
  CPDTextUnit* u = IsAnimAllText(anim) ? nullptr : UnitOf(anim);
  return u != nullptr ? u->GetCurRefPosition(anim) : m_anim.GetCurRefPosition();
}

tagPDSize CPDParagraph::GetOrgRefSize(tagPDAnimObject* anim) {
  SaveProperties();
  CPDTextUnit* u = IsAnimAllText(anim) ? nullptr : UnitOf(anim);
  return u != nullptr ? u->GetOrgRefSize(anim) : m_anim.GetOrgRefSize();
}

tagPDSize CPDParagraph::GetCurRefSize(tagPDAnimObject* anim) {
  SaveProperties();
  CPDTextUnit* u = IsAnimAllText(anim) ? nullptr : UnitOf(anim);
  return u != nullptr ? u->GetCurRefSize(anim) : m_anim.GetCurRefSize();
}

int16_t CPDParagraph::GetOrgRefRotation(tagPDAnimObject* anim) {
  SaveProperties();
  CPDTextUnit* u = IsAnimAllText(anim) ? nullptr : UnitOf(anim);
  return u != nullptr ? u->GetOrgRefRotation(anim) : m_anim.GetOrgRefRotation();
}

int16_t CPDParagraph::GetCurRefRotation(tagPDAnimObject* anim) {
  SaveProperties();
  CPDTextUnit* u = IsAnimAllText(anim) ? nullptr : UnitOf(anim);
  return u != nullptr ? u->GetCurRefRotation(anim) : m_anim.GetCurRefRotation();
}

// ---- original geometry ------------------------------------------------------------------------

tagPDPoint CPDParagraph::GetOrgPosition(CPDWbPage* page) { return m_anim.GetOrgPosition(WholeText(), page); }
// The parts are gathered anew for the call, so after a split the clones are measured and not the
// display list.
tagPDSize CPDParagraph::GetOrgSize() { return m_anim.GetOrgSize(WholeText()); }
tagPDPoint CPDParagraph::GetOrgAnimCenter() { return m_anim.GetOrgAnimCenter(WholeText()); }
tagPDPoint CPDParagraph::GetCurAnimCenter() { return m_anim.GetCurAnimCenter(WholeText()); }

tagPDPoint CPDParagraph::GetOrgPosition(tagPDAnimObject* anim) {
  // The cast picks the page overload. A bare nullptr would fit both pointer overloads equally and
  // not compile.
  if (IsAnimAllText(anim)) return GetOrgPosition(static_cast<CPDWbPage*>(nullptr));
  CPDTextUnit* u = UnitOf(anim);
  return u != nullptr ? u->GetOrgPosition() : tagPDPoint{};
}

tagPDSize CPDParagraph::GetOrgSize(tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) return GetOrgSize();
  CPDTextUnit* u = UnitOf(anim);
  return u != nullptr ? u->GetOrgSize() : tagPDSize{};
}

// ---- colours and fonts ---------------------------------------------------------------------

tagPDColor* CPDParagraph::GetCurColor(unsigned long& count, unsigned short which, tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) return CPDTextAnimState::GetCurColor(WholeText(), count, which, anim);
  CPDTextUnit* u = UnitOf(anim);
  // Without a unit count is not written, so test the pointer before using count.
  return u != nullptr ? u->GetCurColor(count, which, anim) : nullptr;
}

void CPDParagraph::ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used,
                              unsigned short which, tagPDAnimObject* anim, bool oneForAll) {
  // The flag matters when one list is spread over several targets. If four of five colours are
  // used up, the rest has count 1 and must be passed with oneForAll false to colour a single part;
  // the shorter overload would take it as one colour for everything. When no unit is found, used
  // keeps the value the caller gave it.
  if (IsAnimAllText(anim)) {
    CPDTextAnimState::ResetColor(WholeText(), colours, count, used, which, anim, oneForAll);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->ResetColor(colours, count, used, which, anim, oneForAll);
  }
}

uint32_t* CPDParagraph::GetFontName(unsigned long& count, unsigned char bulletOnly, tagPDAnimObject* anim) {
  // The helper's flag has the opposite sense, whether the texts are included, hence the comparison
  // with 0. Fonts are read from the bullet's text and not from the bullet object, so they are
  // reached even while no bullet has been made.
  if (IsAnimAllText(anim)) return CPDTextAnimState::GetFontName(m_pBulletText, TextArray(), bulletOnly == 0, count);
  CPDTextUnit* u = UnitOf(anim);
  return u != nullptr ? u->GetFontName(count, bulletOnly, anim) : nullptr;
}

void CPDParagraph::ResetFontName(const uint32_t* ids, unsigned long count, unsigned long& used,
                                 unsigned char bulletOnly, tagPDAnimObject* anim, bool oneForAll) {
  if (IsAnimAllText(anim)) {
    // The parts and the flag are the same as in GetFontName, so reading and setting cover the same
    // texts.
    CPDTextAnimState::ResetFontName(m_pBulletText, TextArray(), bulletOnly == 0, ids, count, used, oneForAll);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->ResetFontName(ids, count, used, bulletOnly, anim, oneForAll);
  }
}

uint16_t* CPDParagraph::GetFontWeight(unsigned long& count, tagPDAnimObject* anim) {
  if (IsAnimAllText(anim)) return CPDTextAnimState::GetFontWeight(m_pBulletText, TextArray(), count);
  CPDTextUnit* u = UnitOf(anim);
  return u != nullptr ? u->GetFontWeight(count, anim) : nullptr;
}

void CPDParagraph::ResetFontWeight(const uint16_t* weights, unsigned long count, unsigned long& used,
                                   tagPDAnimObject* anim, bool oneForAll) {
  if (IsAnimAllText(anim)) {
    CPDTextAnimState::ResetFontWeight(m_pBulletText, TextArray(), weights, count, used, oneForAll);
  } else if (CPDTextUnit* u = UnitOf(anim)) {
    u->ResetFontWeight(weights, count, used, anim, oneForAll);
  }
}

void CPDParagraph::ResetFontStyle(unsigned char value, unsigned char mask, tagPDAnimObject* anim) {
  if (!IsAnimAllText(anim)) {
    if (CPDTextUnit* u = UnitOf(anim)) u->ResetFontStyle(value, mask, anim);
    return;
  }
  // After a split this changes the clones only. The texts of the display list keep their style and
  // are the text array again once UninitializeTextXP has deleted the clones.
  for (CPDText* t : TextArray()) {
    if (t != nullptr) t->ResetFontStyle(value, mask);
  }
  // The bullet text's bit 0x08 stays as it is.
  if (m_pBulletText != nullptr) m_pBulletText->ResetFontStyle(value, static_cast<unsigned char>(mask & ~0x08));
}

unsigned char CPDParagraph::GetFontStyle(unsigned char mask, tagPDAnimObject* anim) {
  if (!IsAnimAllText(anim)) {
    CPDTextUnit* u = UnitOf(anim);
    return u != nullptr ? u->GetFontStyle(mask, anim) : 0;
  }
  // One text answers for the whole paragraph: the bullet's when there is one, else the first that
  // is not null. Differing styles among the texts do not show in the result.
  if (m_pBulletText != nullptr) return m_pBulletText->GetFontStyle(mask);
  for (CPDText* t : TextArray()) {
    if (t != nullptr) return t->GetFontStyle(mask);
  }
  return 0;
}

// There is no object to choose a target by, so this covers the whole text; after a split the units
// are reached through their clones.
void CPDParagraph::OnGrayScale(unsigned char restore) { CPDTextAnimState::OnGrayScale(WholeText(), restore); }
