/*
 * Reads and writes a shape's common record in the current and early forms, finds the formats and
 * text box it names by id, and dims or hides it around its group's animation. The record stores
 * only ids; objects are looked up on a page at first use and then cached. Each format slot has a
 * page pointer and a current one, which are equal until Dim puts a recoloured clone in current.
 * Restoring the slots undoes that, and both writers call RestoreProperties before they store
 * anything.
 */
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"

#include <algorithm>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

constexpr unsigned short kFillType = 82;
constexpr unsigned short kLineType = 83;
constexpr unsigned short kShadowType = 86;
constexpr unsigned short kThreeDType = 87;
constexpr unsigned short kTextBoxType = 90;

// Sizes are stored in 16 bits, so larger values saturate instead of wrapping: 40000 is written as
// 32767 and -40000 as -32767.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32767, 32767)); }

}  // namespace

CPDShape::CPDShape() {
  SetObjectType(kType);
  m_rec.fillID = m_rec.lineID = m_rec.shadowID = m_rec.textBoxID = kNoID;
}

CPDShape::~CPDShape() {
  // The walk goes from the last index down, so a deletion cannot move an item still to be visited.
  // Testing before the decrement lets the unsigned index stop at 0 and skips an empty group.
  if (m_pShapeGroup != nullptr) {
    // Every item naming this shape goes, so none is left dangling.
    for (unsigned short i = m_pShapeGroup->GetShapeItemCount(); i-- > 0;) {
      tagPDShapeItem* item = m_pShapeGroup->GetShapeItemAt(i);
      if (item != nullptr && item->shape == this) m_pShapeGroup->DeleteShapeItemAt(i);
    }
    m_pShapeGroup = nullptr;
  }
  // current may hold a clone that Dim released from its unique_ptr, so Restore has to see the
  // pointer before it is cleared.
  m_fill.Restore();
  m_line.Restore();
  m_shadow.Restore();
  m_threeD.Restore();
  m_fill.current = nullptr;
  m_line.current = nullptr;
  m_shadow.current = nullptr;
  m_threeD.current = nullptr;
}

// ---- stored record -----------------------------------------------------------

bool CPDShape::ReadShapeBody(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  // Fields are gathered in a local record and copied to m_rec only after the error check, so a
  // truncated body leaves the shape as it was.
  tagPDShape r{};
  int16_t w = 0, h = 0;
  ar >> r.shapeType >> r.shapeFlag >> w >> h >> r.rotation;
  unsigned int fill = 0, line = 0, shadow = 0, text = 0;
  ar >> fill >> line >> shadow >> text;
  if (scope.Failed()) return false;
  r.size = tagPDSize{w, h};
  r.fillID = fill;
  r.lineID = line;
  r.shadowID = shadow;
  r.textBoxID = text;
  m_rec = r;
  m_szOrgSize = r.size;
  // The flag can only switch visibility off; a record without it leaves m_bVisibility untouched.
  if ((r.shapeFlag & kFlagInvisible) != 0) m_bVisibility = 0;
  return true;
}

void CPDShape::WriteShapeBody(CPDArchive& ar) {
  const tagPDShape r = StoredRecord();
  // One id field serves both the shadow and the 3-D format. With neither flag set kNoID is
  // written, so a leftover id does not reach the archive.
  const uint32_t shadow = (r.shapeFlag & (kFlagShadow | kFlagThreeD)) != 0 ? r.shadowID : kNoID;
  ar << r.shapeType << r.shapeFlag << Clamp16(r.size.cx) << Clamp16(r.size.cy) << r.rotation
     << static_cast<unsigned int>(r.fillID) << static_cast<unsigned int>(r.lineID) << static_cast<unsigned int>(shadow)
     << static_cast<unsigned int>(r.textBoxID);
}

// No data follows the common body here, so there is nothing to fail on. The flag is true for the
// current form and false for the early one, whose reader has no budget to give and passes 0.
bool CPDShape::ReadKindData(CPDArchive&, bool, long, unsigned long) { return true; }

void CPDShape::WriteKindData(CPDArchive&, bool) {}

bool CPDShape::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long budget, CPDWbPage*) {
  // Taken before the common body, so the bytes that body used count when ReadKindData measures
  // from start.
  const long start = ar.GetPosition();
  return ReadShapeBody(ar) && ReadKindData(ar, true, start, budget);
}

bool CPDShape::Do_Write(CPDArchive& ar, CPDDoc&) {
  RestoreProperties();
  SeekObjectHeader(ar, 4);
  WriteShapeBody(ar);
  WriteKindData(ar, true);
  return true;
}

bool CPDShape::Do_Read_Early(CPDArchive& ar) {
  if (ReadHeader_Early(ar) == 0) return false;
  const long start = ar.GetPosition();
  return ReadShapeBody(ar) && ReadKindData(ar, false, start, 0);
}

bool CPDShape::Do_Write_Early(CPDArchive& ar) {
  RestoreProperties();
  return PDWriteEarlyRecord(*this, ar, 4, [&] {
    WriteShapeBody(ar);
    WriteKindData(ar, false);
    return true;
  });
}

// Reads the header in the form chosen from the document and mode, then the common body only.
// ReadKindData is not called, so the archive is left just after the body.
bool CPDShape::ReadShapeObjectFromArchive(CPDArchive& ar, CPDDocument& doc, unsigned char mode) {
  const unsigned char form = CPDObjectHeader::IsEarlyForm(doc, mode) ? PDSER_EARLY : PDSER_CURRENT;
  if (ReadObjHeaderFromArchive(ar, doc, form) == 0) return false;
  return ReadShapeBody(ar);
}

bool CPDShape::Draw(void*, tagPDPoint, CPDWbPage*) { return false; }

bool CPDShape::DrawTextBox(void*, CPDWbPage*) { return false; }

bool CPDShape::PassesDrawGate() const {
  // A hidden shape still passes while its group is animating; without a group it does not. Zero
  // visibility blocks drawing in either case.
  if (m_bHidden != 0 && (m_pShapeGroup == nullptr || !m_pShapeGroup->IsAnimating())) return false;
  return GetVisibility() != 0;
}

tagPDPoint CPDShape::TakeDrawCentroid(tagPDPoint at, bool byShift) {
  // A preset centroid serves one call: the flag is cleared as it is used, and the next call
  // computes the centre from the position again.
  if (m_bCustomDraw != 0) {
    m_bCustomDraw = 0;
    return m_ptCentroid;
  }
  // The two halvings differ for odd negative sizes: -5 >> 1 is -3, while -5 / 2 is -2.
  const tagPDSize half = byShift ? tagPDSize{m_rec.size.cx >> 1, m_rec.size.cy >> 1}
                                 : tagPDSize{m_rec.size.cx / 2, m_rec.size.cy / 2};
  m_ptCentroid = tagPDPoint{at.x + half.cx, at.y + half.cy};
  return m_ptCentroid;
}

// ---- formats and text box ------------------------------------------------------

CPDWbPage* CPDShape::LookupPage(CPDWbPage* page) const {
  // An explicit page wins; otherwise the document's current page is used, and a shape with no
  // document gets null.
  if (page != nullptr) return page;
  return m_pDocument != nullptr ? m_pDocument->GetCurrentPage() : nullptr;
}

CPDIDObject* CPDShape::Lookup(CPDWbPage* page, uint32_t id, unsigned short type) const {
  CPDWbPage* p = LookupPage(page);
  return p != nullptr ? p->GetObjectByIDandType(id, type) : nullptr;
}

// A cached pointer is returned without consulting page or id, so those matter only until the first
// successful lookup, which fills both pointers. A failed lookup, or an object of another class, is
// not cached and is tried again next time. When the shape's flag says the format is absent the
// result is null even if the slot is filled.
template <class F>
F* CPDShape::Resolve(Slot<F>& slot, bool org, bool present, uint32_t id, unsigned short type,
                     CPDWbPage* page) {
  if (!present) return nullptr;
  F* cached = org ? slot.page : slot.current;
  if (cached != nullptr) return cached;
  F* found = dynamic_cast<F*>(Lookup(page, id, type));
  if (found == nullptr) return nullptr;
  slot.current = slot.page = found;
  return found;
}

CPDFillFormat* CPDShape::GetCPDFillFormat(CPDWbPage* page) {
  return Resolve(m_fill, false, HasFillFormat(), m_rec.fillID, kFillType, page);
}
CPDFillFormat* CPDShape::GetCPDFillFormatOrg(CPDWbPage* page) {
  return Resolve(m_fill, true, HasFillFormat(), m_rec.fillID, kFillType, page);
}
CPDStrokeLineFormat* CPDShape::GetCPDStrokeLineFormat(CPDWbPage* page) {
  return Resolve(m_line, false, HasStrokeLineFormat(), m_rec.lineID, kLineType, page);
}
CPDStrokeLineFormat* CPDShape::GetCPDStrokeLineFormatOrg(CPDWbPage* page) {
  return Resolve(m_line, true, HasStrokeLineFormat(), m_rec.lineID, kLineType, page);
}
CPDShadowFormat* CPDShape::GetCPDShadowFormat(CPDWbPage* page) {
  return Resolve(m_shadow, false, HasShadowFormat(), m_rec.shadowID, kShadowType, page);
}
CPDShadowFormat* CPDShape::GetCPDShadowFormatOrg(CPDWbPage* page) {
  return Resolve(m_shadow, true, HasShadowFormat(), m_rec.shadowID, kShadowType, page);
}
CPDThreeDFormat* CPDShape::GetCPDThreeDFormat(CPDWbPage* page) {
  // Uses shadowID too; the type, 87 rather than 86, makes the lookup ask for a 3-D format instead
  // of a shadow.
  return Resolve(m_threeD, false, HasThreeDFormat(), m_rec.shadowID, kThreeDType, page);
}
CPDThreeDFormat* CPDShape::GetCPDThreeDFormatOrg(CPDWbPage* page) {
  return Resolve(m_threeD, true, HasThreeDFormat(), m_rec.shadowID, kThreeDType, page);
}

CPDTextBox* CPDShape::GetCPDTextBox(CPDWbPage* page) {
  if (!HasTextBox()) return nullptr;
  if (m_pTextBox != nullptr) return m_pTextBox;
  CPDWbPage* p = LookupPage(page);
  if (p == nullptr) return nullptr;
  m_pTextBox = dynamic_cast<CPDTextBox*>(p->GetObjectByIDandType(m_rec.textBoxID, kTextBoxType));
  if (m_pTextBox == nullptr) return nullptr;
  // The box is tied to this shape only on the lookup that finds it; later calls return the cached
  // box before reaching here. A page given by the caller selects the printing link.
  if (page != nullptr) {
    m_pTextBox->SetPrintingShape(this, page);
  } else {
    m_pTextBox->SetShape(this);
  }
  return m_pTextBox;
}

bool CPDShape::IsVisibleFrame() {
  CPDFillFormat* fill = GetCPDFillFormat(nullptr);
  CPDStrokeLineFormat* line = GetCPDStrokeLineFormat(nullptr);
  // Both formats must resolve, so a shape with just a fill or just a line gives false. After that,
  // one non-zero kind is enough.
  if (fill == nullptr || line == nullptr) return false;
  if (HasFillFormat() && fill->GetPDFillFormatStru().fillType != 0) return true;
  return HasStrokeLineFormat() && line->GetPDStrokeLineFormatStru().fillKind != 0;
}

// ---- dim and hide --------------------------------------------------------------

void CPDShape::Dim(tagPDColor colour) {
  // A second Dim is ignored, whatever its colour, until UnDim clears the flag.
  if (m_bDimmed != 0 || !IsVisibleFrame()) return;
  if (m_pShapeGroup != nullptr && m_pShapeGroup->DoesntAnimateAttachedShape()) return;
  // Colours change on private copies: the page's formats are shared.
  if (HasFillFormat() && GetCPDFillFormat(nullptr) != nullptr) {
    // The getter above has just filled the slot, so page is not null here. Cloning only while the
    // pointers match keeps an existing private copy from being overwritten and lost.
    if (m_fill.current == m_fill.page) m_fill.current = m_fill.page->Clone().release();
    tagPDFillFormat& r = m_fill.current->GetPDFillFormatStru();
    // Kind 0 stays unfilled; another kind, say 2, is turned into kind 1 so that the single dim
    // colour applies.
    if (r.fillType != 0) {
      if (r.fillType != 1) {
        r.fillType = 1;
        r.payload[3] = 0;
      }
      r.SetColor(0, colour);
    }
  }
  if (HasStrokeLineFormat() && GetCPDStrokeLineFormat(nullptr) != nullptr) {
    if (m_line.current == m_line.page) m_line.current = m_line.page->Clone().release();
    tagPDStrokeLineFormat& r = m_line.current->GetPDStrokeLineFormatStru();
    if (r.fillKind != 0) {
      // In kind 2 colorData[0] is the pattern number, so the kind has to change along with the
      // bytes, or the red value would be taken for a pattern.
      if (r.fillKind != 1) {
        r.fillKind = 1;
        r.colorData[3] = 0;
      }
      r.colorData[0] = colour.red;
      r.colorData[1] = colour.green;
      r.colorData[2] = colour.blue;
    }
  }
  if (HasShadowFormat() && GetCPDShadowFormat(nullptr) != nullptr) {
    if (m_shadow.current == m_shadow.page) m_shadow.current = m_shadow.page->Clone().release();
    tagPDShadowFormat& r = m_shadow.current->GetShadowFormatStru();
    // Only the colour changes; the shadow keeps its type and offsets.
    if (r.shadowType != 0) r.color = colour;
  }
  m_bDimmed = 1;
}

namespace {

// A shape whose frame builds with its text is shown again only at step 1.
bool StepAllowsRestore(CPDShapeGroup& group) {
  if (!group.HasTextBoxAnimation()) return true;
  const unsigned long ta = group.GetPDTextAnimation();
  // The top byte of the packed value decides: 0x01000000 gives 1 and waits for step 1, while
  // 0x00020100 gives 0 and allows the restore at any step.
  if (((ta >> 24) & 0xFF) == 0) return true;
  return group.GetCurrentAnimatingStep() == 1;
}

}  // namespace

void CPDShape::UnDim() {
  // Without a group there is no step to check, so a dimmed shape stays dimmed.
  if (m_bDimmed == 0 || m_pShapeGroup == nullptr) return;
  if (!StepAllowsRestore(*m_pShapeGroup)) return;
  if (HasFillFormat()) m_fill.Restore();
  if (HasStrokeLineFormat()) m_line.Restore();
  if (HasShadowFormat()) m_shadow.Restore();
  m_bDimmed = 0;
}

void CPDShape::Hide() {
  if (m_bHidden != 0) return;
  if (m_pShapeGroup != nullptr && m_pShapeGroup->DoesntAnimateAttachedShape()) return;
  m_bHidden = 1;
}

void CPDShape::UnHide() {
  if (m_bHidden == 0 || m_pShapeGroup == nullptr) return;
  if (!StepAllowsRestore(*m_pShapeGroup)) return;
  CPDAnimationSettings* settings = m_pShapeGroup->GetPDAnimationSettings(nullptr);
  // Only an after-effect of 3 brings the shape back; with other values, or no settings, it stays
  // hidden even when the step allows a restore.
  if (settings != nullptr && settings->GetPDAnimationSettingsStru().afterEffect == 3) m_bHidden = 0;
}

