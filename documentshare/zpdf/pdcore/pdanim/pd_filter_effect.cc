/*
 * Plays a reveal or hide transition on one target, by setting its opacity for a fade or by
 * redrawing its 1-bit mask for the other types. Animate is the entry point: its first call saves
 * the target's state through Backup, then a p of -1 goes to Revert and other values go to Forward,
 * which has Generate fill the mask. The backup flag links these calls, so a state is saved once
 * and kept until Revert clears it. The random order lives across the steps and is dropped at the
 * end or on undo.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_filter_effect.h"

#include <cstring>
#include <new>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"

CPDFilterEffect::CPDFilterEffect() : CPDFilterEffect(nullptr) {}

CPDFilterEffect::CPDFilterEffect(CPDAnimationBehavior* behavior) : m_pBehavior(behavior) {
  SetObjectType(kType);
  SetObjectID(0xFFFFFFFFu);
}

CPDFilterEffect::~CPDFilterEffect() { FreeSaved(); }

void CPDFilterEffect::FreeSaved() {
  if (m_pSavedBits != nullptr) PDFreeMem(m_pSavedBits);
  m_pSavedBits = nullptr;
}

// Reads into a local buffer first, so a short body returns false with the record untouched. The
// low byte comes first: 02 00 is type 2.
bool CPDFilterEffect::ReadCoreData_Early(CPDArchive& ar) {
  unsigned char b[kBodySize];
  if (!ar.ReadExact(b, sizeof b)) return false;
  m_rec.filterType = static_cast<uint16_t>(b[0] | b[1] << 8);
  m_rec.filterSubtype = static_cast<uint16_t>(b[2] | b[3] << 8);
  m_rec.transitionIn = b[4];
  return true;
}

bool CPDFilterEffect::WriteCoreData_Early(CPDArchive& ar) {
  ar << static_cast<unsigned short>(m_rec.filterType) << static_cast<unsigned short>(m_rec.filterSubtype)
     << m_rec.transitionIn;
  return true;
}

bool CPDFilterEffect::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) { return ReadCoreData_Early(ar); }

bool CPDFilterEffect::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  return WriteCoreData_Early(ar);
}

int CPDFilterEffect::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDFilterEffect*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  return m_rec.filterType == o->m_rec.filterType && m_rec.filterSubtype == o->m_rec.filterSubtype &&
         m_rec.transitionIn == o->m_rec.transitionIn;
}

// The copy shares the behaviour and takes the record, but not the saved mask, the backup flag or
// the random order, so it makes its own backup on its first step. Null when memory runs out.
CPDFilterEffect* CPDFilterEffect::Clone() {
  auto* clone = new (std::nothrow) CPDFilterEffect(m_pBehavior);
  if (clone == nullptr) return nullptr;
  if (m_pDocument != nullptr) clone->SetPDDocument(m_pDocument);
  clone->m_rec = m_rec;
  return clone;
}

int CPDFilterEffect::ExitEffect() const {
  CPDEffect* effect = m_pBehavior != nullptr ? m_pBehavior->GetPDEffect() : nullptr;
  return effect != nullptr ? effect->GetPDEffectStru().exitEffect : -1;
}

bool CPDFilterEffect::Generate(uint16_t w, uint16_t h, uint8_t* bits, uint32_t rowBytes, float p) {
  const PDMaskGenerator gen = pdmask::ForFilterType(m_rec.filterType);
  if (gen == nullptr) return false;
  tagPDMaskArgs args;
  args.subtype = m_rec.filterSubtype;
  args.transitionIn = m_rec.transitionIn;
  args.order = &m_order;
  // Only types 2 and 4 get the exit flag, which is -1 when no effect can be reached; for the
  // others the argument keeps its default.
  if (m_rec.filterType == 2 || m_rec.filterType == 4) args.exitEffect = ExitEffect();
  return gen(args, w, h, bits, rowBytes, p);
}

// Runs once until Revert clears the flag; a second run would save the transition's own half-drawn
// mask as the original. The flag is set even when there was no mask to copy, which tells Revert to
// remove the mask rather than restore one.
void CPDFilterEffect::Backup(tagPDAnimObject* target) {
  if (m_bBackedUp != 0 || target == nullptr || target->group == nullptr) return;
  CPDShapeGroup* g = target->group;
  if (m_rec.filterType == kFade) {
    // Opacity is kept in thousandths in the width field: 0.5 is saved as 500, and Revert divides
    // it back to 0.5.
    m_nSavedWidth = static_cast<uint16_t>(PDRound<int32_t>(g->GetOpacity(target) * 1000.0f));
  } else if (g->GetAnimStatus(PDANIM_STATUS_MASK, target) != 0) {
    const tagPDDrawingMask m = g->GetDrawingMask(target);
    m_nSavedWidth = m.width;
    m_nSavedHeight = m.height;
    const size_t bytes = PDMaskRowBytes(m.width) * (static_cast<size_t>(m.height) + 2);
    FreeSaved();
    // Only what the mask's buffer holds is copied.
    if (m.bits != nullptr && m.rows >= static_cast<uint32_t>(m.height) + 2) {
      m_pSavedBits = static_cast<uint8_t*>(PDAllocMem(bytes));
      if (m_pSavedBits != nullptr) std::memcpy(m_pSavedBits, m.bits, bytes);
    }
  }
  m_bBackedUp = 1;
}

void CPDFilterEffect::Revert(tagPDAnimObject* target) {
  if (target == nullptr || target->group == nullptr) return;
  CPDShapeGroup* g = target->group;
  if (m_bBackedUp != 0) {
    if (m_rec.filterType == kFade) {
      g->ResetOpacity(static_cast<float>(m_nSavedWidth) / 1000.0f, target);
    } else if (m_pSavedBits != nullptr) {
      tagPDDrawingMask m = g->GetDrawingMask(target);
      const size_t row = PDMaskRowBytes(m_nSavedWidth);
      const size_t bytes = row * (static_cast<size_t>(m_nSavedHeight) + 2);
      // Reuse needs equal row bytes and enough rows, not an equal width; the width and height are
      // then set back from the saved ones.
      const bool fits = m.bits != nullptr && PDMaskRowBytes(m.width) == row && m.rows >= m_nSavedHeight + 2u;
      bool restored = false;
      if (fits) {
        std::memcpy(m.bits, m_pSavedBits, bytes);
        m.width = m_nSavedWidth;
        m.height = m_nSavedHeight;
        restored = g->SetDrawingMask(m, target);
      } else {
        // The mask in force has another size: the saved one gets a buffer
        // of its own size, which the holder takes over, freeing the old.
        const uint32_t rows = static_cast<uint32_t>(m_nSavedHeight) + static_cast<uint32_t>(kPDMaskSlackRows);
        auto* bits = static_cast<uint8_t*>(PDAllocMem0(row * rows));
        if (bits != nullptr) {
          std::memcpy(bits, m_pSavedBits, bytes);
          tagPDDrawingMask fresh{m_nSavedWidth, m_nSavedHeight, m.flags, bits, rows};
          restored = g->SetDrawingMask(fresh, target);
          // A refused buffer still belongs to this method and is freed here; an accepted one must
          // not be.
          if (!restored) PDFreeMem(bits);
        }
      }
      if (restored) {
        g->SetAnimStatus(PDANIM_STATUS_MASK, 1, target);
      } else {
        g->UninitializeDrawingMask(target);
        g->SetAnimStatus(PDANIM_STATUS_MASK, 0, target);
      }
      FreeSaved();
    } else {
      g->UninitializeDrawingMask(target);
      g->SetAnimStatus(PDANIM_STATUS_MASK, 0, target);
    }
    m_nSavedWidth = m_nSavedHeight = 0;
    m_bBackedUp = 0;
  }
  m_order.Free();
}

void CPDFilterEffect::Forward(void* drawingContext, float p, tagPDAnimObject* target) {
  if (target == nullptr || target->group == nullptr) return;
  CPDShapeGroup* g = target->group;
  if (m_rec.filterType == kFade) {
    // At p 0.25 the opacity is 0.25 when coming into view and 0.75 when going out.
    g->ResetOpacity(m_rec.transitionIn != 0 ? p : 1 - p, target);
    return;
  }
  if (g->GetAnimStatus(PDANIM_STATUS_MASK, target) == 0) {
    g->InitializeDrawingMask(drawingContext, m_rec.transitionIn, target);
    g->SetAnimStatus(PDANIM_STATUS_MASK, 1, target);
  }
  const tagPDDrawingMask m = g->GetDrawingMask(target);
  if (m.bits == nullptr || m.width == 0 || m.height == 0) return;
  // The generators work on height + 2 rows; a buffer without them is left
  // as it is rather than written past its end.
  if (m.rows < static_cast<uint32_t>(m.height) + 2) return;
  const uint32_t rowBytes = static_cast<uint32_t>(PDMaskRowBytes(m.width));
  std::memset(m.bits, 0, static_cast<size_t>(rowBytes) * (static_cast<size_t>(m.height) + 2));
  Generate(m.width, m.height, m.bits, rowBytes, p);
  // At the end the mask and its status go together, since a status left set would make the next
  // step skip InitializeDrawingMask.
  if (p >= 1) {
    m_order.Free();
    g->UninitializeDrawingMask(target);
    g->SetAnimStatus(PDANIM_STATUS_MASK, 0, target);
  }
}

int CPDFilterEffect::Animate(void* drawingContext, float p, CPDTimeLine* timeLine, tagPDAnimObject* target) {
  // The backup comes before any change to the target. A null target leaves the flag clear, so a
  // later call with a target still saves its state.
  if (m_bBackedUp == 0) Backup(target);
  if (target == nullptr || target->group == nullptr) return 0;
  if (p == -1.0f) {
    Revert(target);
  } else {
    Forward(drawingContext, p, target);
  }
  const tagPDRect r = target->group->GetCurDrawingRectXP(target, 1);
  if (timeLine != nullptr) timeLine->AddOneDirtyRect(&r);
  return 1;
}
