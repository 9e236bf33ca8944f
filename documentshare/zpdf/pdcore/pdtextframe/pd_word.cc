/*
 * Measures, places and draws a paragraph's words and single characters. Bounds come from text
 * widths: a piece lies between the width ahead of it and the width up to its end, along the
 * direction of its text. GetBoundRect caches its first non-zero box, so InitializeText has to be
 * done before it is called. A location request is stored first; the next Draw takes its anchor
 * from those bounds, places the bullet and pieces by it, and then switches the request off.
 */
#include "documentshare/zpdf/pdcore/pdtextframe/pd_word.h"

#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"

namespace pdtext {

// Both widths count from the start of the text: with the text's left at 1000, before 300 and
// through 500 give a box from 1300 to 1500.
tagPDRect PieceBounds(CPDText* text, long before, long through) {
  const tagPDRect r = text->GetBoundRect();
  if (IsVertical(text)) return {r.left, static_cast<int32_t>(r.top + before), r.right, static_cast<int32_t>(r.top + through)};
  return {static_cast<int32_t>(r.left + before), r.top, static_cast<int32_t>(r.left + through), r.bottom};
}

namespace {

// The slant allowance of an italic text, along its direction.
void Slant(CPDText* text, tagPDRect& box) {
  // Upright texts need no allowance. For an italic one the box grows by 0.239 of its side across
  // the text, cut to a whole number: a height of 250 adds 59.
  if (!IsItalic(text)) return;
  if (IsVertical(text)) {
    box.bottom += static_cast<int32_t>(0.239 * (int64_t{box.right} - box.left));
  } else {
    box.right += static_cast<int32_t>(0.239 * (int64_t{box.bottom} - box.top));
  }
}

// Measures from the first character, so the width of a later piece is the difference of two
// extents.
long Extent(CPDText* text, unsigned long n) { return text->GetTextExtent(text->GetString(), n, nullptr); }

}  // namespace

// On a refusal neither the point nor the text's zoom has been changed, so the caller can still
// draw the text in place.
bool PlacePiece(const tagPDLocationRequest& req, long mode, const tagPDRect& box, CPDText* text, long before,
                tagPDPoint* point) {
  if (point == nullptr || text == nullptr || mode == 0) return false;
  const tagPDRect r = text->GetBoundRect();
  const tagPDPoint a = AnchorPoint(box, mode, req.dx, req.dy);
  // Summed in 64 bits, so that a position near the 32-bit limit plus a large move does not
  // overflow.
  const int64_t left = int64_t{r.left} + req.dx, top = int64_t{r.top} + req.dy;
  if (IsVertical(text)) {
    point->x = ScaleAbout(a.x, left, req.sx) + FontHeight(text);
    point->y = ScaleAbout(a.y, top + before, req.sy);
  } else {
    point->x = ScaleAbout(a.x, left + before, req.sx);
    point->y = ScaleAbout(a.y, top, req.sy);
  }
  // A lasting effect on the text itself: it happens even when a caller only asks for a position
  // and draws nothing.
  text->AdjustZoomRatio(req.sx, req.sy);
  return true;
}

void DrawElementBullet(void* context, CPDText* bullet, const tagPDLocationRequest& req, const tagPDRect& box) {
  if (bullet == nullptr) return;
  tagPDPoint at{};
  // The whole bullet is one piece, hence a width of 0 ahead of it. The box is that of the word or
  // character, so the bullet scales about the same anchor.
  if (req.active != 0 && PlacePiece(req, req.mode, box, bullet, 0, &at)) {
    bullet->Draw(context, &at, 0, bullet->GetPDTextStru().dwCount, nullptr);
  } else {
    bullet->Draw(context, nullptr);
  }
}

}  // namespace pdtext

using pdtext::Extent;

// ---- word ---------------------------------------------------------------------------------

void CPDWord::InitializeText(CPDText* text, unsigned long first, unsigned long count, unsigned char isBullet) {
  // The bullet stays out of the piece lists, so piece indexes count the paragraph's own texts
  // alone.
  if (isBullet != 0) {
    m_pBulletText = text;
    return;
  }
  // The three lists grow together; entry i of each describes piece i.
  m_aTexts.push_back(text);
  m_aFirst.push_back(first);
  m_aCount.push_back(count);
}

long CPDWord::Before(size_t piece) {
  // A size mismatch means pieces were added since the last measuring, and all are measured again.
  // A null text keeps the width 0.
  if (m_aBefore.size() != m_aTexts.size()) {
    m_aBefore.assign(m_aTexts.size(), 0);
    for (size_t i = 0; i < m_aTexts.size(); ++i) {
      if (m_aTexts[i] != nullptr) m_aBefore[i] = Extent(m_aTexts[i], m_aFirst[i]);
    }
  }
  return piece < m_aBefore.size() ? m_aBefore[piece] : 0;
}

tagPDRect CPDWord::GetBoundRect() {
  // An all-zero box stands for "not measured yet", so an empty result is worked out anew on every
  // call.
  if (!pdtext::IsZero(m_rcBound)) return m_rcBound;
  tagPDRect box{};
  bool first = true;
  for (size_t i = 0; i < m_aTexts.size(); ++i) {
    CPDText* t = m_aTexts[i];
    if (t == nullptr) continue;
    // A piece with first 3 and count 2 is bounded by the widths of 3 and of 5 characters.
    const tagPDRect piece = pdtext::PieceBounds(t, Before(i), Extent(t, m_aFirst[i] + m_aCount[i]));
    if (first) {
      box = piece;
      first = false;
    } else {
      pdtext::Unite(box, piece);
    }
    // Applied to the box gathered so far, not to the piece alone, so the allowance follows the
    // height or width of the union.
    pdtext::Slant(t, box);
  }
  // Without a text piece the word has no bounds, even if it carries a bullet, and nothing is
  // cached.
  if (first) return {};
  if (m_pBulletText != nullptr) pdtext::Unite(box, m_pBulletText->GetBoundRect());
  m_rcBound = box;
  return box;
}

bool CPDWord::GetAdjustedPosition(long mode, long piece, tagPDPoint* point) {
  if (point == nullptr || piece < 0 || static_cast<size_t>(piece) >= m_aTexts.size()) return false;
  CPDText* t = m_aTexts[static_cast<size_t>(piece)];
  if (t == nullptr || mode == 0) return false;
  const tagPDRect box = GetBoundRect();
  // The move and scale come from the stored request, but the anchor mode is the caller's.
  return pdtext::PlacePiece(m_req, mode, box, t, Before(static_cast<size_t>(piece)), point);
}

bool CPDWord::GetAdjustedBulletPosition(long mode, CPDText* bullet, tagPDPoint* point) {
  return pdtext::PlacePiece(m_req, mode, GetBoundRect(), bullet, 0, point);
}

void CPDWord::Draw(void* context) {
  // Bounds are measured for the bullet only if there is one; the pieces fetch them when they are
  // placed.
  pdtext::DrawElementBullet(context, m_pBulletText, m_req, m_pBulletText != nullptr ? GetBoundRect() : tagPDRect{});
  for (size_t i = 0; i < m_aTexts.size(); ++i) {
    CPDText* t = m_aTexts[i];
    if (t == nullptr) continue;
    tagPDPoint at{};
    const bool placed = m_req.active != 0 && GetAdjustedPosition(m_req.mode, static_cast<long>(i), &at);
    t->Draw(context, placed ? &at : nullptr, m_aFirst[i], m_aCount[i], nullptr);
  }
  // A request serves one drawing; the next Draw without a new request uses the texts' own places.
  m_req.active = 0;
}

void CPDWord::SaveTextLocation() {
  if (m_pBulletText != nullptr) m_pBulletText->SaveTextLocation();
  for (CPDText* t : m_aTexts) t->SaveTextLocation();
}

void CPDWord::RestoreTextLocation() {
  if (m_pBulletText != nullptr) m_pBulletText->RestoreTextLocation();
  for (CPDText* t : m_aTexts) t->RestoreTextLocation();
}

void CPDWord::ResetTextLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre) {
  if (m_pBulletText != nullptr) m_pBulletText->ResetTextLocation(dx, dy, sx, sy, centre);
  // Acts on whole texts, not on the word's share of them: two words cut from one text each reach
  // that text.
  for (CPDText* t : m_aTexts) t->ResetTextLocation(dx, dy, sx, sy, centre);
}

// ---- character ----------------------------------------------------------------------------

void CPDCharacter::InitializeText(CPDText* text, unsigned long index, unsigned char isBullet) {
  if (isBullet != 0) {
    m_pBulletText = text;
    return;
  }
  m_pText = text;
  m_nIndex = index;
  // The cached width belonged to the former text and index.
  m_nBefore = -1;
}

long CPDCharacter::Before() {
  if (m_nBefore < 0) m_nBefore = m_pText != nullptr ? Extent(m_pText, m_nIndex) : 0;
  return m_nBefore;
}

tagPDRect CPDCharacter::GetBoundRect() {
  if (!pdtext::IsZero(m_rcBound)) return m_rcBound;
  tagPDRect box{};
  if (m_pText != nullptr) {
    // The widths of index and index + 1 characters enclose exactly one character.
    box = pdtext::PieceBounds(m_pText, Before(), Extent(m_pText, m_nIndex + 1));
    pdtext::Slant(m_pText, box);
  }
  if (m_pBulletText != nullptr) pdtext::Unite(box, m_pBulletText->GetBoundRect());
  m_rcBound = box;
  return box;
}

bool CPDCharacter::GetAdjustedPosition(long mode, CPDText* text, tagPDPoint* point) {
  if (point == nullptr || text == nullptr || mode == 0) return false;
  // The cached width holds for the character's own text only; any other text is measured at the
  // same index.
  const long before = text == m_pText ? Before() : Extent(text, m_nIndex);
  return pdtext::PlacePiece(m_req, mode, GetBoundRect(), text, before, point);
}

void CPDCharacter::Draw(void* context) {
  pdtext::DrawElementBullet(context, m_pBulletText, m_req, m_pBulletText != nullptr ? GetBoundRect() : tagPDRect{});
  if (m_pText != nullptr) {
    tagPDPoint at{};
    const bool placed = m_req.active != 0 && GetAdjustedPosition(m_req.mode, m_pText, &at);
    m_pText->Draw(context, placed ? &at : nullptr, m_nIndex, 1, nullptr);
  }
  m_req.active = 0;
}

void CPDCharacter::SaveTextLocation() {
  if (m_pBulletText != nullptr) m_pBulletText->SaveTextLocation();
  if (m_pText != nullptr) m_pText->SaveTextLocation();
}

void CPDCharacter::RestoreTextLocation() {
  if (m_pBulletText != nullptr) m_pBulletText->RestoreTextLocation();
  if (m_pText != nullptr) m_pText->RestoreTextLocation();
}

void CPDCharacter::ResetTextLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre) {
  if (m_pBulletText != nullptr) m_pBulletText->ResetTextLocation(dx, dy, sx, sy, centre);
  if (m_pText != nullptr) m_pText->ResetTextLocation(dx, dy, sx, sy, centre);
}
