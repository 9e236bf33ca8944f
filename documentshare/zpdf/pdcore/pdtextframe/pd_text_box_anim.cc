// The text box's animatable state: all of its text at once, or one
// paragraph, which answers for itself (and may hand the request on to one
// of its text units).
#include <algorithm>
#include <typeinfo>

#include "documentshare/image/gem_point.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_location.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_unit.h"

namespace {

// Used both to fill in a box colour that is still unset and as the answer when anim names no
// paragraph.
constexpr tagPDColor kKeyColour = kPDTransparencyKeyColor;

}  // namespace

// Decides the route in most methods below: true means the box's own state and all its paragraphs,
// false the one paragraph that AnimParagraph finds.
bool CPDTextBox::IsAnimAllParagraph(const tagPDAnimObject* anim) { return PDIsAnimAllParagraph(anim); }

bool CPDTextBox::IsAnimAllParagraph(const std::vector<tagPDAnimObject*>& list) { return PDIsAnimAllParagraph(list); }

// Uses anim's level as a zero-based paragraph index. A null anim, a negative level or one past the
// end gives null, and the slot itself may hold null, so callers must test the result. The sign is
// tested before the cast, which would turn a negative level into a huge index.
CPDParagraph* CPDTextBox::AnimParagraph(const tagPDAnimObject* anim) const {
  if (anim == nullptr || anim->level < 0 || static_cast<size_t>(anim->level) >= m_aParagraph.size()) return nullptr;
  return m_aParagraph[static_cast<size_t>(anim->level)];
}

// ---- saving ---------------------------------------------------------------------------------

void CPDTextBox::SaveProperties(CPDWbPage* page) {
  // Without a shape or its group this returns with the flag still clear, so a later call tries
  // again. Once the flag is set, further calls change nothing, which lets the methods below call
  // it freely.
  if (m_bPropertiesSaved != 0 || m_pShape == nullptr) return;
  CPDShapeGroup* group = m_pShape->GetShapeGroup();
  if (group == nullptr) return;
  m_ptOrgPosition = GetOrgPosition(page);
  m_szOrgSize = GetOrgSize();
  m_nOrgRotation = GetOrgRotation();
  // The current frame starts equal to the original one, so the box counts as unmoved until Offset,
  // Scale or Rotate is called.
  m_ptOrgRefPosition = m_ptCurRefPosition = group->GetOrgRefPosition(nullptr);
  m_szOrgRefSize = m_szCurRefSize = group->GetOrgRefSize(nullptr);
  m_nOrgRefRotation = m_nCurRefRotation = 0;
  // Set last, once the whole frame has been stored.
  m_bPropertiesSaved = 1;
}

// Smallest x and smallest y over the paragraphs, taken separately. A box without paragraphs gives
// 0, 0.
tagPDPoint CPDTextBox::GetOrgPosition(CPDWbPage* page) {
  if (m_aParagraph.empty()) return tagPDPoint{};
  tagPDPoint p = m_aParagraph[0] != nullptr ? m_aParagraph[0]->GetOrgPosition(page) : tagPDPoint{};
  for (size_t i = 1; i < m_aParagraph.size(); ++i) {
    if (m_aParagraph[i] == nullptr) continue;
    const tagPDPoint q = m_aParagraph[i]->GetOrgPosition(page);
    p.x = std::min(p.x, q.x);
    p.y = std::min(p.y, q.y);
  }
  return p;
}

tagPDSize CPDTextBox::GetOrgSize() {
  tagPDRect r{};
  // A flag rather than a test for a zero rectangle, so the first paragraph counts even if its
  // rectangle is all zero.
  bool first = true;
  for (CPDParagraph* p : m_aParagraph) {
    if (p == nullptr) continue;
    const tagPDPoint o = p->GetOrgPosition(static_cast<CPDWbPage*>(nullptr));
    const tagPDSize s = p->GetOrgSize();
    // Position and size become corners so that they can be united. Paragraphs at 10, 10 of 100 by
    // 20 and at 30, 30 of 120 by 20 span 10, 10 to 150, 50, which gives a size of 140 by 40.
    const tagPDRect pr{o.x, o.y, o.x + s.cx, o.y + s.cy};
    if (first) {
      r = pr;
      first = false;
    } else {
      pdtext::Unite(r, pr);
    }
  }
  return tagPDSize{r.right - r.left, r.bottom - r.top};
}

int16_t CPDTextBox::GetOrgRotation() { return m_pShape != nullptr ? m_pShape->GetOrgRotation() : 0; }

// Computed once and cached, with 0, 0 meaning not computed yet. It reads the rotation that
// SaveProperties stores, so the box must be saved before the first call, or the unturned centre is
// what gets cached.
tagPDPoint CPDTextBox::GetOrgAnimCenter() {
  if (m_ptOrgAnimCenter.x != 0 || m_ptOrgAnimCenter.y != 0) return m_ptOrgAnimCenter;
  const tagPDPoint o = GetOrgPosition(static_cast<CPDWbPage*>(nullptr));
  const tagPDSize s = GetOrgSize();
  tagPDPoint c = Centroid(&o, &s);
  // Rotations are in tenths of a degree, so multiples of 3600 are whole turns and need no work.
  if (m_nOrgRotation % 3600 != 0 && m_pShape != nullptr) {
    const tagPDPoint about = m_pShape->GetOrgAnimCenter();
    // The text turns with its shape, so its centre is moved around the shape's centre. The factor
    // is pi / 1800, from tenths of a degree to radians: 900 gives about 1.5708, a quarter turn. If
    // both centres are the same point, turning would change nothing.
    if (about.x != c.x || about.y != c.y) RotateOnePointByDegree32(&c, &about, m_nOrgRotation * 0.00174533);
  }
  m_ptOrgAnimCenter = c;
  return c;
}

// The original centre moved by the frame's offset. The current scale and turn are not applied.
tagPDPoint CPDTextBox::GetCurAnimCenter() {
  const tagPDPoint c = GetOrgAnimCenter();
  return tagPDPoint{c.x + m_ptCurRefPosition.x - m_ptOrgRefPosition.x, c.y + m_ptCurRefPosition.y - m_ptOrgRefPosition.y};
}

// ---- visibility, status, mask, opacity, skew ---------------------------------------------------

void CPDTextBox::SetVisibility(unsigned char visible, tagPDAnimObject* anim) {
  // The same anim goes down to the paragraphs in both branches, so that each can tell what part of
  // it is meant.
  if (IsAnimAllParagraph(anim)) {
    for (CPDParagraph* p : m_aParagraph) {
      if (p != nullptr) p->SetVisibility(visible, anim);
    }
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->SetVisibility(visible, anim);
  }
}

// For the whole box, one hidden paragraph is enough to answer 0. If anim names no paragraph, the
// answer is visible.
unsigned char CPDTextBox::GetVisibility(tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) {
    for (CPDParagraph* p : m_aParagraph) {
      if (p != nullptr && p->GetVisibility(anim) == 0) return 0;
    }
    return 1;
  }
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetVisibility(anim) : 1;
}

// The opposite rule to GetVisibility: one visible paragraph is enough to answer 1, and a box
// without paragraphs answers 0.
unsigned char CPDTextBox::GetVisibleForXP() {
  for (CPDParagraph* p : m_aParagraph) {
    if (p != nullptr && p->GetVisibleForXP() != 0) return 1;
  }
  return 0;
}

void CPDTextBox::SetAnimStatus(unsigned char bits, unsigned char on, tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) {
    // For the whole box the bits are kept here and not passed to the paragraphs. Only the given
    // bits change: clearing 0x02 in 0x07 leaves 0x05.
    m_byAnimStatus = on != 0 ? static_cast<unsigned char>(m_byAnimStatus | bits)
                             : static_cast<unsigned char>(m_byAnimStatus & ~bits);
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->SetAnimStatus(bits, on, anim);
  }
}

unsigned char CPDTextBox::GetAnimStatus(unsigned char bits, tagPDAnimObject* anim) {
  // Returns the selected bits in place, not 0 or 1, so callers should test for non-zero.
  if (IsAnimAllParagraph(anim)) return static_cast<unsigned char>(m_byAnimStatus & bits);
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetAnimStatus(bits, anim) : 0;
}

unsigned char CPDTextBox::GetAnimStatus(tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) return m_byAnimStatus;
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetAnimStatus(anim) : 0;
}

// Builds the mask from the original rectangle of all the text, so moving or scaling the box does
// not change its size. The invert bit is read before the old mask is given up, as it would
// otherwise be lost with it.
void CPDTextBox::InitializeDrawingMask(void* context, unsigned char invert, tagPDAnimObject* anim) {
  if (!IsAnimAllParagraph(anim)) {
    if (CPDParagraph* p = AnimParagraph(anim)) p->InitializeDrawingMask(context, invert, anim);
    return;
  }
  // The invert bit is never cleared here; a mask still held is given up.
  const bool inverted = invert != 0 || (m_oMask.Get().flags & PDMASK_INVERT) != 0;
  m_oMask.Uninitialize();
  tagPDRect r = GetOrgDrawingRectXP();
  PDRectLPtoDP(context, &r);
  // An empty or inverted device rectangle gives no mask: its negative
  // size must not wrap in the 16-bit width and height. The buffer is
  // sized from the same 16-bit sides the drawing reads.
  auto side = [](int32_t from, int32_t to) {
    // 64 bits keep the difference of two extreme 32-bit coordinates from overflowing.
    const int64_t d = int64_t{to} - from;
    // From 10 to 4 gives -6 and so 0, while a width of 70000 is held at 65535.
    return d > 0 ? static_cast<uint16_t>(std::min<int64_t>(d, 0xFFFF)) : uint16_t{0};
  };
  m_oMask.Initialize(side(r.left, r.right), side(r.top, r.bottom), inverted);
}

void CPDTextBox::UninitializeDrawingMask(tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) {
    m_oMask.Uninitialize();
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->UninitializeDrawingMask(anim);
  }
}

// Also false when anim names no paragraph, so the caller learns that no mask was taken.
bool CPDTextBox::SetDrawingMask(const tagPDDrawingMask& mask, tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) return m_oMask.Set(mask);
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr && p->SetDrawingMask(mask, anim);
}

// When anim names no paragraph this falls through to the box's own mask, where SetDrawingMask
// would refuse.
tagPDDrawingMask CPDTextBox::GetDrawingMask(tagPDAnimObject* anim) {
  if (!IsAnimAllParagraph(anim)) {
    if (CPDParagraph* p = AnimParagraph(anim)) return p->GetDrawingMask(anim);
  }
  return m_oMask.Get();
}

// The value and its status bit are changed together. SetAnimStatus gets the same anim, so it takes
// the same route and the bit lands on the box.
void CPDTextBox::ResetOpacity(float opacity, tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) {
    m_fOpacity = opacity;
    SetAnimStatus(PDANIM_STATUS_OPACITY, opacity != 1.0f ? 1 : 0, anim);
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->ResetOpacity(opacity, anim);
  }
}

// A missing paragraph reads as fully opaque.
float CPDTextBox::GetOpacity(tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) return m_fOpacity;
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetOpacity(anim) : 1.0f;
}

void CPDTextBox::ResetSkew(short x, short y, tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) {
    m_aSkew[0] = x;
    m_aSkew[1] = y;
    // The bit is set when either direction is non-zero, and cleared only when both are zero.
    SetAnimStatus(PDANIM_STATUS_SKEW, x != 0 || y != 0 ? 1 : 0, anim);
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->ResetSkew(x, y, anim);
  }
}

// Points at the live pair, not at a copy: a write through it changes the skew but not the status
// bit, which ResetSkew keeps in step. Null when anim names no paragraph, so test it before
// reading.
int16_t* CPDTextBox::GetSkew(tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) return m_aSkew;
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetSkew(anim) : nullptr;
}

// ---- reference frame -------------------------------------------------------------------------

tagPDPoint CPDTextBox::GetOrgPosition(tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  // Answers with the value stored on saving and does not ask the paragraphs again. The call above
  // makes sure that it has been stored if the shape has a group.
  if (IsAnimAllParagraph(anim)) return m_ptOrgPosition;
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetOrgPosition(anim) : tagPDPoint{};
}

// Falls back to the box's original frame when anim names no paragraph. The getters of the current
// frame return zero in that case instead.
tagPDPoint CPDTextBox::GetOrgRefPosition(tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  CPDParagraph* p = IsAnimAllParagraph(anim) ? nullptr : AnimParagraph(anim);
  return p != nullptr ? p->GetOrgRefPosition(anim) : m_ptOrgRefPosition;
}

tagPDPoint CPDTextBox::GetCurRefPosition(tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  if (IsAnimAllParagraph(anim)) return m_ptCurRefPosition;
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetCurRefPosition(anim) : tagPDPoint{};
}

tagPDSize CPDTextBox::GetOrgSize(tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  if (IsAnimAllParagraph(anim)) return m_szOrgSize;
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetOrgSize(anim) : tagPDSize{};
}

tagPDSize CPDTextBox::GetOrgRefSize(tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  CPDParagraph* p = IsAnimAllParagraph(anim) ? nullptr : AnimParagraph(anim);
  return p != nullptr ? p->GetOrgRefSize(anim) : m_szOrgRefSize;
}

// Holds the result of the last Scale or ResetFontSize on the whole box, or the original size if
// neither has run.
tagPDSize CPDTextBox::GetCurRefSize(tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  if (IsAnimAllParagraph(anim)) return m_szCurRefSize;
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetCurRefSize(anim) : tagPDSize{};
}

int16_t CPDTextBox::GetOrgRefRotation(tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  CPDParagraph* p = IsAnimAllParagraph(anim) ? nullptr : AnimParagraph(anim);
  return p != nullptr ? p->GetOrgRefRotation(anim) : m_nOrgRefRotation;
}

// The turn since saving, which starts at 0; the shape's own rotation is in m_nOrgRotation.
int16_t CPDTextBox::GetCurRefRotation(tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  if (IsAnimAllParagraph(anim)) return m_nCurRefRotation;
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetCurRefRotation(anim) : 0;
}

namespace {

// Single precision, plus 0.5, truncated.
int32_t ScaledHalfUp(int32_t v, float f) { return PDTruncate<int32_t>(static_cast<float>(v) * f + 0.5f); }

}  // namespace

// Saves first, since the new position is measured from the original one. Each call therefore
// replaces the last: offsets of 10 and then 25 leave the box 25 away from its start.
void CPDTextBox::Offset(long dx, long dy, tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  if (IsAnimAllParagraph(anim)) {
    m_ptCurRefPosition = {PDTruncate<int32_t>(static_cast<double>(m_ptOrgRefPosition.x) + static_cast<double>(dx)),
                          PDTruncate<int32_t>(static_cast<double>(m_ptOrgRefPosition.y) + static_cast<double>(dy))};
    // The box's frame is already up to date when the paragraphs are moved, and they are given the
    // same distance, not the new position.
    for (CPDParagraph* p : m_aParagraph) {
      if (p != nullptr) p->Offset(dx, dy, anim);
    }
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->Offset(dx, dy, anim);
  }
}

void CPDTextBox::Scale(float sx, float sy, tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  if (IsAnimAllParagraph(anim)) {
    // Always scaled from the original size, so factors do not multiply over several calls. A width
    // of 101 at 0.5 gives 50.5 and rounds to 51; a negative -101 gives -50.
    m_szCurRefSize = {ScaledHalfUp(m_szOrgRefSize.cx, sx), ScaledHalfUp(m_szOrgRefSize.cy, sy)};
    for (CPDParagraph* p : m_aParagraph) {
      if (p != nullptr) p->Scale(sx, sy, anim);
    }
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->Scale(sx, sy, anim);
  }
}

void CPDTextBox::Rotate(long angle, tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  if (IsAnimAllParagraph(anim)) {
    // The original rotation is saved as 0, so this is just the angle of the last call, which has
    // to fit in 16 bits. Turning by 300 and then by 450 leaves 450.
    m_nCurRefRotation = static_cast<int16_t>(angle + m_nOrgRefRotation);
    for (CPDParagraph* p : m_aParagraph) {
      if (p != nullptr) p->Rotate(angle, anim);
    }
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->Rotate(angle, anim);
  }
}

void CPDTextBox::ResetFontSize(float sx, float sy, tagPDAnimObject* anim) {
  SaveProperties(nullptr);
  if (IsAnimAllParagraph(anim)) {
    // The frame follows the font size by the same rule as in Scale, so the two calls overwrite
    // each other's result in m_szCurRefSize.
    m_szCurRefSize = {ScaledHalfUp(m_szOrgRefSize.cx, sx), ScaledHalfUp(m_szOrgRefSize.cy, sy)};
    for (CPDParagraph* p : m_aParagraph) {
      if (p != nullptr) p->ResetFontSize(sx, sy, anim);
    }
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->ResetFontSize(sx, sy, anim);
  }
}

// ---- fonts and colours --------------------------------------------------------------------------

void CPDTextBox::ResetFontStyle(unsigned char value, unsigned char mask, tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) {
    for (CPDParagraph* p : m_aParagraph) {
      if (p != nullptr) p->ResetFontStyle(value, mask, anim);
    }
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->ResetFontStyle(value, mask, anim);
  }
}

// The first paragraph that exists speaks for the whole box, even if others differ. Without one the
// answer is 0.
unsigned char CPDTextBox::GetFontStyle(unsigned char mask, tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) {
    for (CPDParagraph* p : m_aParagraph) {
      if (p != nullptr) return p->GetFontStyle(mask, anim);
    }
    return 0;
  }
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetFontStyle(mask, anim) : 0;
}

// The same format object is handed to each paragraph in turn by reference, not as a fresh copy.
void CPDTextBox::ResetBulletFormat(tagPDBulletFormat& format, unsigned char flag, tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) {
    for (CPDParagraph* p : m_aParagraph) {
      if (p != nullptr) p->ResetBulletFormat(format, flag, anim);
    }
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->ResetBulletFormat(format, flag, anim);
  }
}

// As with the font style, the first existing paragraph answers for the whole box, and a default
// format is returned if there is none.
tagPDBulletFormat CPDTextBox::GetCurBulletFormat(unsigned char flag, tagPDAnimObject* anim) {
  CPDParagraph* p = nullptr;
  if (IsAnimAllParagraph(anim)) {
    for (CPDParagraph* q : m_aParagraph) {
      if (q != nullptr) {
        p = q;
        break;
      }
    }
  } else {
    p = AnimParagraph(anim);
  }
  return p != nullptr ? p->GetCurBulletFormat(flag, anim) : tagPDBulletFormat{};
}

namespace {

// Hands each paragraph the part of the list from used on (count - used
// entries, taken entry by entry); a list of one entry goes whole to every
// paragraph. Stops once a longer list has run out.
template <class T, class F>
void ResetAcross(const std::vector<CPDParagraph*>& paragraphs, const T* list, unsigned long count,
                 unsigned long& used, F reset) {
  // used moves on by what each paragraph reports. With four entries and three paragraphs taking
  // two each, the first starts at entry 0, the second at entry 2, and the third is not reached
  // because used is then 4.
  used = 0;
  // Decided from the full list, not from what is left. If three entries are given and the first
  // paragraph takes two, the second must treat the last one as a single entry and not spread it
  // over all its parts.
  const bool oneForAll = count == 1;
  for (CPDParagraph* p : paragraphs) {
    if (p == nullptr) continue;
    if (!oneForAll && used >= count) return;
    unsigned long n = 0;
    // With one entry for all, PDListTaker does not count it, so n stays 0 and each paragraph gets
    // the same start and a count of 1. A paragraph reporting more would push the next one past the
    // end.
    reset(*p, list + used, count - used, n, oneForAll);
    used += n;
  }
}

// The paragraphs' arrays one after another in a new block; each one is
// freed after copying.
template <class T, class F>
T* ConcatAcross(const std::vector<CPDParagraph*>& paragraphs, unsigned long& count, F get) {
  std::vector<T> all;
  for (CPDParagraph* p : paragraphs) {
    if (p == nullptr) continue;
    unsigned long n = 0;
    T* part = get(*p, n);
    // Copied before the block is freed below. A paragraph that returned no block adds nothing,
    // whatever it left in n.
    if (part != nullptr && n != 0) all.insert(all.end(), part, part + n);
    PDFreeMem(part);
  }
  // Counts the joined entries, including for an empty result, where the block returned is null.
  count = all.size();
  return PDCopyToBlock(all);
}

}  // namespace

// A null list returns before used is touched, and so does an anim that names no paragraph, so the
// caller should set used to 0 first.
void CPDTextBox::ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used,
                            unsigned short which, tagPDAnimObject* anim) {
  if (colours == nullptr) return;
  if (!IsAnimAllParagraph(anim)) {
    if (CPDParagraph* p = AnimParagraph(anim)) p->ResetColor(colours, count, used, which, anim);
    return;
  }
  // The lambda only adds the selector and the target; ResetAcross decides which slice of the list
  // a paragraph sees.
  ResetAcross(m_aParagraph, colours, count, used,
              [&](CPDParagraph& p, const tagPDColor* c, unsigned long left, unsigned long& n, bool all) {
                p.ResetColor(c, left, n, which, anim, all);
              });
}

// The caller owns the block and frees it with PDFreeMem. count is left alone when anim names no
// paragraph, so it should start at 0.
tagPDColor* CPDTextBox::GetCurColor(unsigned long& count, unsigned short which, tagPDAnimObject* anim) {
  if (!IsAnimAllParagraph(anim)) {
    CPDParagraph* p = AnimParagraph(anim);
    return p != nullptr ? p->GetCurColor(count, which, anim) : nullptr;
  }
  return ConcatAcross<tagPDColor>(m_aParagraph, count,
                                  [&](CPDParagraph& p, unsigned long& n) { return p.GetCurColor(n, which, anim); });
}

// Takes ids in the order GetFontName returns them, paragraph by paragraph. The flag has to be the
// same in both calls, since it is passed down to the paragraphs with the list.
void CPDTextBox::ResetFontName(const uint32_t* ids, unsigned long count, unsigned long& used, unsigned char flag,
                               tagPDAnimObject* anim) {
  if (ids == nullptr) return;
  if (!IsAnimAllParagraph(anim)) {
    if (CPDParagraph* p = AnimParagraph(anim)) p->ResetFontName(ids, count, used, flag, anim);
    return;
  }
  ResetAcross(m_aParagraph, ids, count, used,
              [&](CPDParagraph& p, const uint32_t* c, unsigned long left, unsigned long& n, bool all) {
                p.ResetFontName(c, left, n, flag, anim, all);
              });
}

// Ownership and the handling of count are as in GetCurColor.
uint32_t* CPDTextBox::GetFontName(unsigned long& count, unsigned char flag, tagPDAnimObject* anim) {
  if (!IsAnimAllParagraph(anim)) {
    CPDParagraph* p = AnimParagraph(anim);
    return p != nullptr ? p->GetFontName(count, flag, anim) : nullptr;
  }
  return ConcatAcross<uint32_t>(m_aParagraph, count,
                                [&](CPDParagraph& p, unsigned long& n) { return p.GetFontName(n, flag, anim); });
}

// There is no selector here, so the list must cover whatever each paragraph counts as its parts,
// in the order GetFontWeight gives.
void CPDTextBox::ResetFontWeight(const uint16_t* weights, unsigned long count, unsigned long& used,
                                 tagPDAnimObject* anim) {
  if (weights == nullptr) return;
  if (!IsAnimAllParagraph(anim)) {
    if (CPDParagraph* p = AnimParagraph(anim)) p->ResetFontWeight(weights, count, used, anim);
    return;
  }
  ResetAcross(m_aParagraph, weights, count, used,
              [&](CPDParagraph& p, const uint16_t* c, unsigned long left, unsigned long& n, bool all) {
                p.ResetFontWeight(c, left, n, anim, all);
              });
}

uint16_t* CPDTextBox::GetFontWeight(unsigned long& count, tagPDAnimObject* anim) {
  if (!IsAnimAllParagraph(anim)) {
    CPDParagraph* p = AnimParagraph(anim);
    return p != nullptr ? p->GetFontWeight(count, anim) : nullptr;
  }
  return ConcatAcross<uint16_t>(m_aParagraph, count,
                                [&](CPDParagraph& p, unsigned long& n) { return p.GetFontWeight(n, anim); });
}

// Takes no target: the whole box is switched at once, whatever is being animated.
void CPDTextBox::OnGrayScale(unsigned char restore) {
  for (CPDParagraph* p : m_aParagraph) {
    if (p != nullptr) p->OnGrayScale(restore);
  }
}

tagPDColor CPDTextBox::GetTransparencyColor(void* context, tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) {
    // Black means that no colour has been set, so it is replaced by the key colour on first use
    // and kept.
    if (m_clrTransparency.red == 0 && m_clrTransparency.green == 0 && m_clrTransparency.blue == 0) {
      m_clrTransparency = kKeyColour;
    }
    return m_clrTransparency;
  }
  CPDParagraph* p = AnimParagraph(anim);
  // With no paragraph to ask, the key colour is returned without being stored.
  return p != nullptr ? p->GetTransparencyColor(context, anim) : kKeyColour;
}

// ---- rectangles ------------------------------------------------------------------------------

namespace {

// A zero sum is the empty start value, so the first real rectangle replaces it and the origin does
// not become part of the result.
tagPDRect Join(const tagPDRect& sum, const tagPDRect& r) { return pdtext::IsZero(sum) ? r : RectOr(&sum, &r); }

// Skews only on request, and only by the x entry: 150 means 15.0 degrees, and a multiple of 3600
// changes nothing. pair may be null, which is what GetSkew gives for a missing paragraph.
tagPDRect SkewedBy(tagPDRect r, unsigned char skew, const int16_t* pair) {
  if (skew == 0 || pair == nullptr || pair[0] % 3600 == 0) return r;
  return RectSkewX(&r, static_cast<float>(pair[0] / 10.0));
}

}  // namespace

tagPDRect CPDTextBox::GetCurDrawingRectXP(unsigned char skew) {
  tagPDRect r{};
  for (CPDParagraph* p : m_aParagraph) {
    if (p == nullptr) continue;
    // The first rectangle without its own skew, the later ones with it.
    r = Join(r, p->GetCurDrawingRectXP(nullptr, pdtext::IsZero(r) ? 0 : 1));
  }
  // The box's skew is applied once to the joined rectangle, and only if the caller asked for it.
  return SkewedBy(r, skew, m_aSkew);
}

tagPDRect CPDTextBox::GetCurDrawingRectXP(tagPDAnimObject* anim, unsigned char skew) {
  tagPDRect r{};
  if (anim == nullptr || anim->level == PDANIM_LEVEL_ALL_TEXT) {
    // Passes 0 so that the box's skew is left out here; the last line applies it, and asking for
    // it twice would skew the rectangle twice.
    r = GetCurDrawingRectXP(0);
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    r = p->GetCurDrawingRectXP(anim, 0);
  } else {
    return tagPDRect{};
  }
  // GetSkew picks the pair that belongs to anim, the box's own or the paragraph's.
  return SkewedBy(r, skew, GetSkew(anim));
}

// Leaves out the box's skew and has no switch for it. InitializeDrawingMask sizes the box's mask
// from this rectangle.
tagPDRect CPDTextBox::GetOrgDrawingRectXP() {
  tagPDRect r{};
  for (CPDParagraph* p : m_aParagraph) {
    if (p != nullptr) r = Join(r, p->GetOrgDrawingRectXP(nullptr));
  }
  return r;
}

tagPDRect CPDTextBox::GetCurDrawingRectWithOrgRotation() {
  tagPDRect r{};
  for (CPDParagraph* p : m_aParagraph) {
    if (p != nullptr) r = Join(r, p->GetCurDrawingRectWithOrgRotation(nullptr));
  }
  return r;
}

tagPDRect CPDTextBox::GetCurDrawingRectWithOrgRotation(tagPDAnimObject* anim) {
  if (IsAnimAllParagraph(anim)) return GetCurDrawingRectWithOrgRotation();
  CPDParagraph* p = AnimParagraph(anim);
  return p != nullptr ? p->GetCurDrawingRectWithOrgRotation(anim) : tagPDRect{};
}

// ---- drawing -----------------------------------------------------------------------------------

void CPDTextBox::DrawXP(void* handle, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page) {
  // Saved before the first paragraph is drawn, with the page at hand, so that the original frame
  // is there for later animation steps.
  SaveProperties(page);
  // The paragraphs get the converted context, never the raw handle.
  void* context = TextContext(handle);
  if (m_aParagraph.empty()) {
    PDLog::DebugError(L"In CPDTextBox::DrawXP, m_aParagraph.GetHead() is NULL!");
    return;
  }
  if (IsAnimAllParagraph(anim)) {
    for (CPDParagraph* p : m_aParagraph) {
      if (p != nullptr) p->DrawXP(context, original, anim, page);
    }
  } else if (CPDParagraph* p = AnimParagraph(anim)) {
    p->DrawXP(context, original, anim, page);
  }
}

// Draws all paragraphs, each with just the animations aimed at it. For levels 0, 2, 0 and three
// paragraphs, the first gets two entries, the second an empty list and the third one entry. An
// entry whose level is no paragraph index reaches none of them.
void CPDTextBox::DrawXP(void* handle, unsigned char original, const std::vector<tagPDAnimObject*>& list,
                        CPDWbPage* page) {
  SaveProperties(nullptr);
  void* context = TextContext(handle);
  std::vector<tagPDAnimObject*> mine;
  for (size_t i = 0; i < m_aParagraph.size(); ++i) {
    if (m_aParagraph[i] == nullptr) continue;
    // One vector is reused for all paragraphs, so the entries of the previous one must be cleared
    // first.
    mine.clear();
    for (tagPDAnimObject* a : list) {
      // Entries keep their order from the full list.
      if (a != nullptr && a->level == static_cast<int32_t>(i)) mine.push_back(a);
    }
    m_aParagraph[i]->DrawXP(context, original, mine, page);
  }
}

// ---- units and index mapping ----------------------------------------------------------------------

void CPDTextBox::InitializeTextXP(long index, unsigned char kind) {
  // A negative index means all paragraphs. One past the end is ignored.
  if (index < 0) {
    for (CPDParagraph* p : m_aParagraph) {
      if (p != nullptr) p->InitializeTextXP(kind);
    }
  } else if (static_cast<size_t>(index) < m_aParagraph.size() && m_aParagraph[static_cast<size_t>(index)] != nullptr) {
    m_aParagraph[static_cast<size_t>(index)]->InitializeTextXP(kind);
  }
}

long CPDTextBox::GetAnimUnitCountAtParagraphEx(long index, unsigned char kind) {
  // Unlike InitializeTextXP, a negative index does not mean all paragraphs here; it gives 0.
  if (index < 0 || static_cast<size_t>(index) >= m_aParagraph.size()) return 0;
  CPDParagraph* p = m_aParagraph[static_cast<size_t>(index)];
  return p != nullptr ? p->GetAnimUnitCount(kind) : 0;
}

namespace {

// Turns an index counted over the whole box into a paragraph and an index inside it. With counts
// 3, 0 and 5, index 4 passes the first two and becomes 1 in paragraph 2. The index must not be
// negative, as the first paragraph would then match.
template <class F>
long ParagraphOf(const std::vector<CPDParagraph*>& paragraphs, long& index, F countOf) {
  long before = 0;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    // Empty slots add no units but still count as positions, so the result can index m_aParagraph
    // directly.
    if (paragraphs[i] == nullptr) continue;
    const long n = countOf(*paragraphs[i]);
    // Strictly greater, so with 3 units in the first paragraph index 2 is its last and index 3
    // opens the next. A paragraph without units can never match.
    if (before + n > index) {
      index -= before;
      return static_cast<long>(i);
    }
    before += n;
  }
  // Past the last unit: index keeps the caller's value.
  return -1;
}

}  // namespace

// index is both input and output: on success it comes back relative to the paragraph returned, on
// -1 unchanged.
long CPDTextBox::GetParagraphIndexByWordIndex(long& index) {
  return ParagraphOf(m_aParagraph, index, [](CPDParagraph& p) { return p.GetWordCount(); });
}

long CPDTextBox::GetParagraphIndexByCharIndex(long& index) {
  return ParagraphOf(m_aParagraph, index, [](CPDParagraph& p) { return p.GetCharacterCount(nullptr); });
}

// Only the rewritten index is kept. An index past the end comes back unchanged, and the caller is
// not told so.
void CPDTextBox::GetCharIndexInParagraphByCharIndex(long& index) { GetParagraphIndexByCharIndex(index); }

void CPDTextBox::GetCharIndicesByWordIndex(long word, long& first, long& last) {
  // Works on a copy so that the search does not change the caller's word index.
  long local = word;
  const long p = GetParagraphIndexByWordIndex(local);
  // For a word past the end, first and last are left as they were, so the caller should give them
  // a start value.
  if (p < 0) return;
  // The slot cannot be null, as ParagraphOf skips empty ones. No offset is added to the results,
  // so they are in the paragraph's own count and not the box's.
  m_aParagraph[static_cast<size_t>(p)]->GetCharIndicesByWordIndex(local, first, last);
}

// Here word already counts from the start of the paragraph. A bad paragraph index leaves first and
// last untouched.
void CPDTextBox::GetCharIndicesByWordIndexInParagraph(long paragraph, long word, long& first, long& last) {
  if (paragraph < 0 || static_cast<size_t>(paragraph) >= m_aParagraph.size()) return;
  CPDParagraph* p = m_aParagraph[static_cast<size_t>(paragraph)];
  if (p != nullptr) p->GetCharIndicesByWordIndex(word, first, last);
}

// ---- what shape groups ask of text boxes ----------------------------------------------------

namespace {

// Lets shape groups reach text boxes through the CPDTextBoxAnimOps interface. Each method passes
// its call on to the box, paragraph or unit given and converts between the interface's fixed-width
// types and the box's own. It holds no data, so one object serves all boxes.
class TextBoxAnimOps final : public CPDTextBoxAnimOps {
 public:
  void SaveProperties(CPDTextBox& b, CPDWbPage* page) override { b.SaveProperties(page); }
  void Offset(CPDTextBox& b, int32_t dx, int32_t dy, tagPDAnimObject* t) override { b.Offset(dx, dy, t); }
  void Scale(CPDTextBox& b, float sx, float sy, tagPDAnimObject* t) override { b.Scale(sx, sy, t); }
  void Rotate(CPDTextBox& b, int16_t angle, tagPDAnimObject* t) override { b.Rotate(angle, t); }
  tagPDPoint GetOrgPosition(CPDTextBox& b, CPDWbPage* page, tagPDAnimObject* t) override {
    // Saved here with the page, because GetOrgPosition below would otherwise save with a null
    // page; its own call then finds the work done.
    b.SaveProperties(page);
    return b.GetOrgPosition(t);
  }
  tagPDSize GetOrgSize(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetOrgSize(t); }
  tagPDPoint GetOrgRefPosition(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetOrgRefPosition(t); }
  tagPDPoint GetCurRefPosition(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetCurRefPosition(t); }
  tagPDSize GetOrgRefSize(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetOrgRefSize(t); }
  tagPDSize GetCurRefSize(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetCurRefSize(t); }
  int16_t GetOrgRefRotation(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetOrgRefRotation(t); }
  int16_t GetCurRefRotation(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetCurRefRotation(t); }
  uint8_t GetAnimStatus(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetAnimStatus(t); }
  void SetAnimStatus(CPDTextBox& b, uint8_t bits, bool on, tagPDAnimObject* t) override {
    b.SetAnimStatus(bits, on ? 1 : 0, t);
  }
  float GetOpacity(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetOpacity(t); }
  void ResetOpacity(CPDTextBox& b, float a, tagPDAnimObject* t) override { b.ResetOpacity(a, t); }
  int16_t* GetSkew(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetSkew(t); }
  void ResetSkew(CPDTextBox& b, int16_t x, int16_t y, tagPDAnimObject* t) override { b.ResetSkew(x, y, t); }
  uint8_t GetVisibility(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetVisibility(t); }
  void SetVisibility(CPDTextBox& b, uint8_t v, tagPDAnimObject* t) override { b.SetVisibility(v, t); }
  void InitializeDrawingMask(CPDTextBox& b, void* gc, uint8_t invert, tagPDAnimObject* t) override {
    b.InitializeDrawingMask(gc, invert, t);
  }
  void UninitializeDrawingMask(CPDTextBox& b, tagPDAnimObject* t) override { b.UninitializeDrawingMask(t); }
  bool SetDrawingMask(CPDTextBox& b, const tagPDDrawingMask& m, tagPDAnimObject* t) override {
    return b.SetDrawingMask(m, t);
  }
  tagPDDrawingMask GetDrawingMask(CPDTextBox& b, tagPDAnimObject* t) override { return b.GetDrawingMask(t); }
  tagPDColor GetTransparencyColor(CPDTextBox& b, void* gc, tagPDAnimObject* t) override {
    return b.GetTransparencyColor(gc, t);
  }
  void OnGrayScale(CPDTextBox& b, uint8_t restore) override { b.OnGrayScale(restore); }
  void ResetColor(CPDTextBox& b, tagPDColor* colours, uint32_t count, uint32_t& used, uint16_t which,
                  tagPDAnimObject* t) override {
    // A uint32_t cannot be passed as an unsigned long reference, hence the local. Starting it at 0
    // also gives used a value when the box returns early without writing it.
    unsigned long n = 0;
    b.ResetColor(colours, count, n, which, t);
    used = static_cast<uint32_t>(n);
  }
  tagPDColor* GetCurColor(CPDTextBox& b, uint32_t& count, uint16_t which, tagPDAnimObject* t) override {
    // Starts at 0 because the box leaves it unwritten when the target names no paragraph.
    unsigned long n = 0;
    tagPDColor* all = b.GetCurColor(n, which, t);
    count = static_cast<uint32_t>(n);
    // The block goes to the caller, who has to free it.
    return all;
  }
  void DrawXP(CPDTextBox& b, void* gc, uint8_t original, tagPDAnimObject* t, CPDWbPage* page) override {
    b.DrawXP(gc, original, t, page);
  }
  void DrawXP(CPDTextBox& b, void* gc, uint8_t original, const PDAnimObjectList& list, CPDWbPage* page) override {
    b.DrawXP(gc, original, list, page);
  }
  tagPDRect GetOrgDrawingRectXP(CPDTextBox& b) override { return b.GetOrgDrawingRectXP(); }
  tagPDRect GetCurDrawingRectXP(CPDTextBox& b, tagPDAnimObject* t, uint8_t skew) override {
    return b.GetCurDrawingRectXP(t, skew);
  }
  tagPDRect GetCurDrawingRectWithOrgRotation(CPDTextBox& b, tagPDAnimObject* t) override {
    return b.GetCurDrawingRectWithOrgRotation(t);
  }
  void ResetFontWeight(CPDTextBox& b, const uint16_t* w, uint32_t count, tagPDAnimObject* t) override {
    // The interface has no way to report how many entries were taken, so the number is dropped.
    unsigned long used = 0;
    b.ResetFontWeight(w, count, used, t);
  }
  uint16_t* GetFontWeight(CPDTextBox& b, uint32_t& count, tagPDAnimObject* t) override {
    // As with the colours: 0 covers a missing paragraph, and the block is the caller's to free.
    unsigned long n = 0;
    uint16_t* all = b.GetFontWeight(n, t);
    count = static_cast<uint32_t>(n);
    return all;
  }
  void ResetFontStyle(CPDTextBox& b, uint8_t style, uint8_t mask, tagPDAnimObject* t) override {
    b.ResetFontStyle(style, mask, t);
  }
  uint8_t GetFontStyle(CPDTextBox& b, uint8_t mask, tagPDAnimObject* t) override { return b.GetFontStyle(mask, t); }
  void ResetFontName(CPDTextBox& b, const uint32_t* ids, uint32_t count, uint8_t selector,
                     tagPDAnimObject* t) override {
    // Needed for the call, but not reported back.
    unsigned long used = 0;
    b.ResetFontName(ids, count, used, selector, t);
  }
  uint32_t* GetFontName(CPDTextBox& b, uint32_t& count, uint8_t selector, tagPDAnimObject* t) override {
    // Gives count a defined value of 0 when no paragraph answers.
    unsigned long n = 0;
    uint32_t* all = b.GetFontName(n, selector, t);
    count = static_cast<uint32_t>(n);
    return all;
  }
  void ResetFontSize(CPDTextBox& b, float sx, float sy, tagPDAnimObject* t) override { b.ResetFontSize(sx, sy, t); }
  void ResetBulletFormat(CPDTextBox& b, tagPDBulletFormat& f, uint8_t mask, tagPDAnimObject* t) override {
    b.ResetBulletFormat(f, mask, t);
  }
  tagPDBulletFormat GetCurBulletFormat(CPDTextBox& b, uint8_t mask, tagPDAnimObject* t) override {
    return b.GetCurBulletFormat(mask, t);
  }
  // This and the three methods below take the paragraph or unit itself, so there is no target to
  // resolve.
  tagPDPoint ParagraphOrgAnimCenter(CPDParagraph& p) override { return p.GetOrgAnimCenter(); }
  tagPDPoint ParagraphCurAnimCenter(CPDParagraph& p) override { return p.GetCurAnimCenter(); }
  tagPDPoint TextUnitOrgAnimCenter(CPDTextUnit& u) override { return u.GetOrgAnimCenter(); }
  tagPDPoint TextUnitCurAnimCenter(CPDTextUnit& u) override { return u.GetCurAnimCenter(); }
};

// Static storage keeps the pointer installed below valid while the program runs.
TextBoxAnimOps g_textBoxOps;

}  // namespace

// Compares the exact type of the installed object, so one derived from CPDTextBoxAnimOps counts as
// installed on purpose. A second call finds this file's object in place and does nothing.
void PDInstallTextBoxAnimOps() {
  // Only over the neutral ones: a side installed on purpose (a test's) stays.
  if (typeid(PDTextBoxAnimOps()) == typeid(CPDTextBoxAnimOps)) PDSetTextBoxAnimOps(&g_textBoxOps);
}
