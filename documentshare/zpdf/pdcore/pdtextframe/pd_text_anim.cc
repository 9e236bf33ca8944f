/*
 * Keeps the animated frame, opacity, skew, status bits and mask of a piece of text, and spreads
 * changes over the bullet and text runs passed in as Parts. SaveProperties has to run first,
 * because offsets, scales and turns are worked out from the original frame it stores and not from
 * the previous step. Methods that touch just the parts are static, while those that also move the
 * frame update it before calling the parts. The paired array getters and setters walk the parts in
 * the same order, so an array read from one can be given back to the other.
 */
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_anim.h"

#include <algorithm>
#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_bullet.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_location.h"

// Null comes back for an empty vector and also when the allocation fails, so a caller must test
// the pointer and not the count alone. The bytes are copied raw, so T has to be a plain value
// type.
template <class T>
T* PDCopyToBlock(const std::vector<T>& values) {
  if (values.empty()) return nullptr;
  auto* block = static_cast<T*>(PDAllocMem(values.size() * sizeof(T)));
  if (block == nullptr) return nullptr;
  std::memcpy(block, values.data(), values.size() * sizeof(T));
  return block;
}
// The template's body is in this file, so another element type used elsewhere needs its own line
// here to link.
template tagPDColor* PDCopyToBlock(const std::vector<tagPDColor>&);
template uint32_t* PDCopyToBlock(const std::vector<uint32_t>&);
template uint16_t* PDCopyToBlock(const std::vector<uint16_t>&);

bool CPDTextAnimState::SaveProperties(CPDShapeGroup* group) {
  // The first successful call wins; later ones keep the stored frame until SetSaved(0) clears the
  // flag.
  if (m_bSaved != 0) return true;
  if (group == nullptr) return false;
  m_ptOrgRefPosition = m_ptCurRefPosition = group->GetOrgRefPosition(nullptr);
  m_szOrgRefSize = m_szCurRefSize = group->GetOrgRefSize(nullptr);
  // Turns are counted from zero here; the group's own rotation is not taken.
  m_nOrgRefRotation = m_nCurRefRotation = 0;
  m_bSaved = 1;
  return true;
}

namespace {

// An all-zero rectangle means that nothing has been collected yet. The first text then replaces it
// instead of being joined to it, so with no bullet a text at 100, 50, 200, 80 gives just that
// rectangle and the origin is not drawn in.
template <class F>
tagPDRect Union(const CPDTextAnimState::Parts& p, F rectOf) {
  tagPDRect r{};
  if (p.bullet != nullptr) r = rectOf(*p.bullet);
  for (CPDText* t : p.texts) {
    if (t == nullptr) continue;
    const tagPDRect tr = rectOf(*t);
    r = pdtext::IsZero(r) ? tr : RectOr(&r, &tr);
  }
  return r;
}

}  // namespace

tagPDRect CPDTextAnimState::CurRect(const Parts& p, tagPDAnimObject* anim) {
  return Union(p, [anim](auto& o) { return o.GetCurDrawingRectXP(anim); });
}

tagPDRect CPDTextAnimState::OrgRect(const Parts& p, tagPDAnimObject* anim) {
  return Union(p, [anim](auto& o) { return o.GetOrgDrawingRectXP(anim); });
}

tagPDRect CPDTextAnimState::CurRectWithOrgRotation(const Parts& p, tagPDAnimObject* anim) {
  return Union(p, [anim](auto& o) { return o.GetCurDrawingRectWithOrgRotation(anim); });
}

tagPDRect CPDTextAnimState::Skewed(tagPDRect rect, const int16_t* skew) {
  // Only the first entry, skew x, is used. A value of 450 skews by 45.0 degrees, while 0, 3600 and
  // -3600 return rect unchanged.
  if (skew == nullptr || skew[0] % 3600 == 0) return rect;
  return RectSkewX(&rect, static_cast<float>(skew[0] / 10.0));
}

void CPDTextAnimState::Draw(const Parts& p, void* context, unsigned char original, tagPDAnimObject* anim,
                            CPDWbPage* page) {
  if (p.bullet != nullptr) p.bullet->DrawXP(context, original, anim, page);
  for (CPDText* t : p.texts) {
    if (t != nullptr) t->DrawXP(context, original, anim, page);
  }
}

void CPDTextAnimState::SetVisibility(const Parts& p, unsigned char visible, tagPDAnimObject* anim) {
  if (p.bullet != nullptr) p.bullet->SetVisibility(visible, anim);
  for (CPDText* t : p.texts) {
    if (t != nullptr) t->SetVisibility(visible);
  }
}

// One hidden part makes the whole piece count as hidden. A piece without parts counts as visible.
unsigned char CPDTextAnimState::GetVisibility(const Parts& p, tagPDAnimObject* anim) {
  if (p.bullet != nullptr && p.bullet->GetVisibility(anim) == 0) return 0;
  for (CPDText* t : p.texts) {
    if (t != nullptr && t->GetVisibility() == 0) return 0;
  }
  return 1;
}

void CPDTextAnimState::OnGrayScale(const Parts& p, unsigned char restore) {
  if (p.bullet != nullptr) p.bullet->OnGrayScale(restore);
  for (CPDText* t : p.texts) {
    if (t != nullptr) t->OnGrayScale(restore);
  }
}

tagPDColor CPDTextAnimState::GetTransparencyColor() {
  // Black stands for "not set yet", so the key colour is filled in on first use and a stored black
  // is replaced by it.
  if (m_clrTransparency.red == 0 && m_clrTransparency.green == 0 && m_clrTransparency.blue == 0) {
    m_clrTransparency = kPDTransparencyKeyColor;
  }
  return m_clrTransparency;
}

void CPDTextAnimState::SetAnimStatus(unsigned char bits, unsigned char on) {
  m_byStatus = PDApplyAnimStatus(m_byStatus, bits, on != 0);
}

namespace {

// A device side as the mask's 16 bits; 0 for an empty or inverted one.
uint16_t MaskSide(int32_t from, int32_t to) {
  // Subtracted in 64 bits, since two 32-bit coordinates far apart could overflow an int32_t.
  const int64_t d = int64_t{to} - from;
  // A side of 70000 is cut to 65535; a plain cast would wrap it to 4464.
  return d > 0 ? static_cast<uint16_t>(std::min<int64_t>(d, 0xFFFF)) : 0;
}

}  // namespace

void CPDTextAnimState::InitializeDrawingMask(void* context, tagPDRect org, unsigned char flag, bool clear) {
  // Read before the old mask is given up below, because the flag comes from that mask.
  const bool inverted = !clear && (m_mask.Get().flags & PDMASK_INVERT) != 0;
  // A mask still held is given up first, so that a second initialisation
  // does not leak it.
  m_mask.Uninitialize();
  // org is this method's own copy, so converting it to device units leaves the caller's rectangle
  // as it was.
  PDRectLPtoDP(context, &org);
  m_mask.Initialize(MaskSide(org.left, org.right), MaskSide(org.top, org.bottom), flag != 0 || inverted);
}

void CPDTextAnimState::ResetOpacity(float opacity) {
  m_fOpacity = opacity;
  // The status bit follows the value: exactly 1.0 clears it and anything else sets it.
  SetAnimStatus(PDANIM_STATUS_OPACITY, opacity != 1.0f ? 1 : 0);
}

void CPDTextAnimState::ResetSkew(int16_t x, int16_t y) {
  m_aSkew[0] = x;
  m_aSkew[1] = y;
  // Either direction sets the bit, although Skewed looks at x alone.
  SetAnimStatus(PDANIM_STATUS_SKEW, x != 0 || y != 0 ? 1 : 0);
}

void CPDTextAnimState::Offset(const Parts& p, long dx, long dy, tagPDAnimObject* anim) {
  // Measured from the original position, so a new offset replaces the last one: from x = 100,
  // offsets of 10 and then 25 end at 125, not 135. The sum is made in double so that it cannot
  // overflow before it is truncated.
  m_ptCurRefPosition = {PDTruncate<int32_t>(static_cast<double>(m_ptOrgRefPosition.x) + static_cast<double>(dx)),
                        PDTruncate<int32_t>(static_cast<double>(m_ptOrgRefPosition.y) + static_cast<double>(dy))};
  if (p.bullet != nullptr) p.bullet->Offset(dx, dy, anim);
  for (CPDText* t : p.texts) {
    if (t != nullptr) t->Offset(dx, dy, anim);
  }
}

// Changes only the stored frame size; the parts need Scale or ResetFontSize as well. The two
// roundings differ for negative values: -5 at 0.5 is -2.5, which becomes -3 when rounded half
// away, but -2 when 0.5 is added and the sum truncated.
void CPDTextAnimState::ScaleFrame(float sx, float sy, bool roundHalfAway) {
  auto scaled = [roundHalfAway](int32_t v, float f) {
    const float product = static_cast<float>(v) * f;
    if (roundHalfAway) return PDRound<int32_t>(static_cast<double>(product));
    return PDTruncate<int32_t>(static_cast<double>(product) + 0.5);
  };
  m_szCurRefSize = {scaled(m_szOrgRefSize.cx, sx), scaled(m_szOrgRefSize.cy, sy)};
}

void CPDTextAnimState::Scale(const Parts& p, float sx, float sy, tagPDAnimObject* anim) {
  if (p.bullet != nullptr) p.bullet->Scale(sx, sy, anim);
  for (CPDText* t : p.texts) {
    if (t != nullptr) t->Scale(sx, sy, anim);
  }
}

void CPDTextAnimState::ResetFontSize(const Parts& p, float sx, float sy, tagPDAnimObject* anim) {
  if (p.bullet != nullptr) p.bullet->ResetFontSize(sx, sy, anim);
  for (CPDText* t : p.texts) {
    if (t != nullptr) t->ResetFontSize(sx, sy, anim);
  }
}

void CPDTextAnimState::Rotate(const Parts& p, long angle, tagPDAnimObject* anim) {
  // Added to the original rotation, so each call sets the turn anew instead of adding to the last
  // one.
  m_nCurRefRotation = static_cast<int16_t>(m_nOrgRefRotation + angle);
  if (p.bullet != nullptr) p.bullet->Rotate(angle, anim);
  for (CPDText* t : p.texts) {
    if (t != nullptr) t->Rotate(angle, anim);
  }
}

// Takes the smallest x and the smallest y separately, so the corner may belong to no single part:
// a bullet at 90, 120 and a text at 110, 100 give 90, 100. The result is cached, so page matters
// only while it is being computed.
tagPDPoint CPDTextAnimState::GetOrgPosition(const Parts& p, CPDWbPage* page) {
  if (m_ptOrgPosition.x != 0 || m_ptOrgPosition.y != 0) return m_ptOrgPosition;
  tagPDPoint c{};
  if (p.bullet != nullptr) c = p.bullet->GetOrgPosition(page);
  for (CPDText* t : p.texts) {
    if (t == nullptr) continue;
    const tagPDPoint q = t->GetOrgPosition(page);
    // Here too, 0, 0 means that no part has given a position yet.
    if (c.x == 0 && c.y == 0) {
      c = q;
    } else {
      c.x = std::min(c.x, q.x);
      c.y = std::min(c.y, q.y);
    }
  }
  m_ptOrgPosition = c;
  return c;
}

// The size of the box around all parts, not a sum of their sizes. A bullet at 90, 100 of 10 by 10
// and a text at 110, 95 of 200 by 20 span 90, 95 to 310, 115, which gives 220 by 20.
tagPDSize CPDTextAnimState::GetOrgSize(const Parts& p) {
  if (m_szOrgSize.cx != 0 || m_szOrgSize.cy != 0) return m_szOrgSize;
  tagPDRect r{};
  if (p.bullet != nullptr) {
    const tagPDPoint o = p.bullet->GetOrgPosition(nullptr);
    const tagPDSize s = p.bullet->GetOrgSize(nullptr);
    r = {o.x, o.y, o.x + s.cx, o.y + s.cy};
  }
  for (CPDText* t : p.texts) {
    if (t == nullptr) continue;
    const tagPDPoint o = t->GetOrgPosition(nullptr);
    const tagPDSize s = t->GetOrgSize(nullptr);
    const tagPDRect tr{o.x, o.y, o.x + s.cx, o.y + s.cy};
    if (pdtext::IsZero(r)) {
      r = tr;
    } else {
      pdtext::Unite(r, tr);
    }
  }
  m_szOrgSize = {r.right - r.left, r.bottom - r.top};
  return m_szOrgSize;
}

tagPDPoint CPDTextAnimState::GetOrgAnimCenter(const Parts& p) {
  if (m_ptOrgAnimCenter.x == 0 && m_ptOrgAnimCenter.y == 0) {
    const tagPDPoint o = GetOrgPosition(p, nullptr);
    const tagPDSize s = GetOrgSize(p);
    m_ptOrgAnimCenter = Centroid(&o, &s);
  }
  return m_ptOrgAnimCenter;
}

// Moves the original centre by as much as the frame has moved. Scaling and turning do not change
// it.
tagPDPoint CPDTextAnimState::GetCurAnimCenter(const Parts& p) {
  const tagPDPoint c = GetOrgAnimCenter(p);
  return tagPDPoint{c.x + m_ptCurRefPosition.x - m_ptOrgRefPosition.x, c.y + m_ptCurRefPosition.y - m_ptOrgRefPosition.y};
}

tagPDColor* CPDTextAnimState::GetCurColor(const Parts& p, unsigned long& count, unsigned short which,
                                          tagPDAnimObject* anim) {
  std::vector<tagPDColor> out;
  // Type 0 is the text bullet. It adds exactly one entry, so the number it reports in n is not
  // used.
  if ((which & kPDColorBullet) != 0 && p.bullet != nullptr && p.bullet->BulletType() == 0) {
    unsigned long n = 0;
    out.push_back(p.bullet->GetCurColor(n, which, anim));
  }
  if ((which & kPDColorText) != 0) {
    for (CPDText* t : p.texts) {
      if (t != nullptr) out.push_back(t->GetCurColor());
    }
  }
  count = out.size();
  return PDCopyToBlock(out);
}

// Entries go out in the order GetCurColor collects them. With a text bullet, two texts and the
// list A, B, C, the bullet takes A and the texts B and C, so used ends at 3. With a picture bullet
// the texts take A and B, and used ends at 2.
void CPDTextAnimState::ResetColor(const Parts& p, const tagPDColor* colours, unsigned long count,
                                  unsigned long& used, unsigned short which, tagPDAnimObject* anim,
                                  bool oneForAll) {
  // used is not written for a null list, so the caller has to set it beforehand.
  if (colours == nullptr) return;
  used = 0;
  // The taker holds a reference to used and counts in it directly. A single entry for all parts is
  // never counted, so used stays 0 then.
  PDListTaker<tagPDColor> list(colours, count, used, oneForAll);
  if ((which & kPDColorBullet) != 0 && p.bullet != nullptr) {
    // The bullet takes the first entry itself and leaves used alone.
    unsigned long ignored = 0;
    p.bullet->ResetColor(colours, count, ignored, which, anim);
    // Moves past the entry a text bullet has just used. A picture bullet was given the colours
    // too, but owns no entry in the list.
    if (p.bullet->BulletType() == 0) list.Skip();
  }
  if ((which & kPDColorText) == 0) return;
  for (CPDText* t : p.texts) {
    if (t == nullptr) continue;
    const tagPDColor* c = list.Next();
    // The list has run out, so the remaining texts keep their colours.
    if (c == nullptr) return;
    t->ResetColor(*c);
  }
}

// bulletText is null when no entry should be made for the bullet; the caller decides that.
// ResetFontName must be called with the same bulletText and textsToo, or the entries shift by one
// or more parts.
uint32_t* CPDTextAnimState::GetFontName(CPDText* bulletText, const std::vector<CPDText*>& texts, bool textsToo,
                                        unsigned long& count) {
  std::vector<uint32_t> out;
  if (bulletText != nullptr) out.push_back(static_cast<uint32_t>(bulletText->GetFontName()));
  if (textsToo) {
    for (CPDText* t : texts) {
      if (t != nullptr) out.push_back(static_cast<uint32_t>(t->GetFontName()));
    }
  }
  count = out.size();
  return PDCopyToBlock(out);
}

void CPDTextAnimState::ResetFontName(CPDText* bulletText, const std::vector<CPDText*>& texts, bool textsToo,
                                     const uint32_t* ids, unsigned long count, unsigned long& used,
                                     bool oneForAll) {
  if (ids == nullptr) return;
  used = 0;
  PDListTaker<uint32_t> list(ids, count, used, oneForAll);
  if (bulletText != nullptr) {
    const uint32_t* id = list.Next();
    // Stops as soon as no entry is left, before the texts are reached.
    if (id == nullptr) return;
    bulletText->ResetFontName(*id);
  }
  if (!textsToo) return;
  for (CPDText* t : texts) {
    if (t == nullptr) continue;
    const uint32_t* id = list.Next();
    if (id == nullptr) return;
    t->ResetFontName(*id);
  }
}

// Unlike the font names, the weights of the texts are always included.
uint16_t* CPDTextAnimState::GetFontWeight(CPDText* bulletText, const std::vector<CPDText*>& texts,
                                          unsigned long& count) {
  std::vector<uint16_t> out;
  if (bulletText != nullptr) out.push_back(bulletText->GetFontWeight());
  for (CPDText* t : texts) {
    if (t != nullptr) out.push_back(t->GetFontWeight());
  }
  count = out.size();
  return PDCopyToBlock(out);
}

void CPDTextAnimState::ResetFontWeight(CPDText* bulletText, const std::vector<CPDText*>& texts,
                                       const uint16_t* weights, unsigned long count, unsigned long& used,
                                       bool oneForAll) {
  if (weights == nullptr) return;
  used = 0;
  PDListTaker<uint16_t> list(weights, count, used, oneForAll);
  if (bulletText != nullptr) {
    const uint16_t* w = list.Next();
    if (w == nullptr) return;
    bulletText->ResetFontWeight(*w);
  }
  for (CPDText* t : texts) {
    if (t == nullptr) continue;
    const uint16_t* w = list.Next();
    if (w == nullptr) return;
    t->ResetFontWeight(*w);
  }
}
