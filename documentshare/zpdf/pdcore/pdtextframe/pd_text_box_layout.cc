// The text box's layout: bounds, counts, box-wide indices, text location
// and drawing.
#include <algorithm>
#include <cmath>

#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_word.h"

namespace {

// Shadow kinds that are drawn offset from the shape.
bool ShadowWidens(unsigned char type) { return type == 1 || type == 2 || type == 5 || type == 6 || type == 14; }

// For non-negative values this rounds to the nearest integer with halves going up: 10.4 gives 10
// and 10.5 gives 11.
int32_t RoundedTurn(float value) { return static_cast<int32_t>(std::trunc(static_cast<double>(value) + 0.5)); }

}  // namespace

CPDShapeGroup* CPDTextBox::Group() const { return m_pShape != nullptr ? m_pShape->GetShapeGroup() : nullptr; }

// With reverse set, p counts from the end of the record's paragraph count: of 5 paragraphs, p = 0
// picks index 4. The result must lie inside both the record's count and the resolved list, which
// can be shorter. Otherwise the answer is null, which the callers turn into an empty rectangle, a
// count of 0 or no action.
CPDParagraph* CPDTextBox::ParagraphAt(long p, unsigned char reverse) const {
  const long count = m_rec.paragraphCount;
  if (reverse != 0) p = count - p - 1;
  if (p < 0 || p >= count || static_cast<size_t>(p) >= m_aParagraph.size()) return nullptr;
  return m_aParagraph[static_cast<size_t>(p)];
}

// ---- bounds -------------------------------------------------------------------------------

void CPDTextBox::SetDisplayBoundRect() {
  // An all-zero m_rcDisplay means "not computed yet", so the union is built once and later calls
  // return here. The zero test also guards the first element access below, since an empty list
  // leaves the bounds at zero.
  if (m_aParagraph.empty() || !pdtext::IsZero(m_rcDisplay)) return;
  tagPDRect r = m_aParagraph[0]->GetBoundRect();
  for (size_t i = 1; i < m_rec.paragraphCount; ++i) {
    if (i >= m_aParagraph.size()) {
      // Fewer paragraphs resolved than the record lists: what was gathered
      // stands, without rotation or shadow.
      m_rcDisplay = r;
      return;
    }
    pdtext::Unite(r, m_aParagraph[i]->GetBoundRect());
  }
  // The union is kept before rotation and shadow are applied, because DrawCustomTextBox takes its
  // anchor from the unturned box.
  m_rcRaw = r;
  InflateDisplayBoundRect(&r);
  m_rcDisplay = r;
}

tagPDRect CPDTextBox::GetDisplayBoundRect() {
  SetDisplayBoundRect();
  return m_rcDisplay;
}

// Turns a rectangle from text coordinates into the area it covers on the page: the four corners
// are rotated about the shape's centroid, their bounding box replaces the input, and a shadow's
// displaced copy is then added. At 90 degrees about (150, 110), the rectangle 100,100 to 200,120
// becomes 140,60 to 160,160. Without a shape the rectangle stays as it is. Callers should pass a
// rectangle that has not been through here before, or it is turned twice.
void CPDTextBox::InflateDisplayBoundRect(tagPDRect* rect) {
  if (m_pShape == nullptr || rect == nullptr) return;
  const int16_t rotation = m_pShape->GetShapeRotation();
  if (rotation != 0) {
    // The rotation is held in tenths of a degree, so 1800 corresponds to pi.
    const auto angle = static_cast<float>(rotation * 3.141592653589793 / 1800);
    const auto sinA = static_cast<float>(std::sin(angle));
    const auto cosA = static_cast<float>(std::cos(angle));
    const tagPDPoint c = m_pShape->GetShapeCentroid();
    const tagPDPoint corners[4] = {
        {rect->left, rect->top}, {rect->left, rect->bottom}, {rect->right, rect->bottom}, {rect->right, rect->top}};
    tagPDRect out{};
    for (int i = 0; i < 4; ++i) {
      // The difference is taken in 64 bits, since two 32-bit coordinates far apart could overflow
      // when subtracted.
      const auto dx = static_cast<float>(int64_t{corners[i].x} - c.x);
      const auto dy = static_cast<float>(int64_t{corners[i].y} - c.y);
      const int32_t x = RoundedTurn(static_cast<float>(c.x) + dx * cosA - dy * sinA);
      const int32_t y = RoundedTurn(static_cast<float>(c.y) + dx * sinA + dy * cosA);
      if (i == 0) {
        // The first corner seeds the box. Uniting it with the zero-filled rectangle instead would
        // stretch the result to the page origin.
        out = {x, y, x, y};
      } else {
        pdtext::Unite(out, tagPDRect{x, y, x, y});
      }
    }
    *rect = out;
  }
  // This follows the rotation on purpose of order: the shadow offset is added to the turned
  // bounds, so the offset itself is not rotated.
  if (m_pShape->HasShadowFormat()) {
    CPDShadowFormat* shadow = m_pShape->GetCPDShadowFormat(nullptr);
    if (shadow != nullptr && ShadowWidens(shadow->GetShadowFormatStru().shadowType)) {
      const tagPDShadowFormat& s = shadow->GetShadowFormatStru();
      // The union keeps the shape's own area as well, so a shadow can only enlarge the rectangle.
      // A right edge of 160 with an offset of 30 becomes 190, while the left edge stays.
      pdtext::Unite(*rect, tagPDRect{rect->left + s.offsetX, rect->top + s.offsetY, rect->right + s.offsetX,
                                     rect->bottom + s.offsetY});
    }
  }
}

// ---- box-wide indices and counts ------------------------------------------------------------

long CPDTextBox::GetWordCount() {
  // Zero doubles as "not counted yet", so a box without words sums its paragraphs again on each
  // call. Once a nonzero sum is stored, later changes in the paragraphs do not show until the
  // member is zero again.
  if (m_nWordCount != 0) return m_nWordCount;
  long sum = 0;
  for (CPDParagraph* p : m_aParagraph) sum += p->GetWordCount();
  m_nWordCount = static_cast<uint32_t>(sum);
  return sum;
}

long CPDTextBox::GetCharacterCount() {
  // Cached in the same way as the word count, with zero meaning that the sum is still to be made.
  if (m_nCharCount != 0) return m_nCharCount;
  long sum = 0;
  for (CPDParagraph* p : m_aParagraph) sum += p->GetCharacterCount();
  m_nCharCount = static_cast<uint32_t>(sum);
  return sum;
}

long CPDTextBox::GetWordCountAtParagraph(long paragraph) {
  CPDParagraph* p = ParagraphAt(paragraph, 0);
  return p != nullptr ? p->GetWordCount() : 0;
}

long CPDTextBox::GetCharacterCountAtParagraph(long paragraph) {
  CPDParagraph* p = ParagraphAt(paragraph, 0);
  return p != nullptr ? p->GetCharacterCount() : 0;
}

// Finds the paragraph that holds a running word or character index, and the index within that
// paragraph. Without a list the index runs over the whole box; with one it runs over the listed
// paragraphs in list order. With word counts 3, 4 and 5, index 5 passes the first paragraph (sum
// 3), stops at the second (sum 7) and gives local = 5 + 4 - 7 = 2. On failure the result is null
// and *local is left untouched.
CPDParagraph* CPDTextBox::MapIndex(const std::vector<uint32_t>* list, long index, bool words, long* local) {
  const long total = list == nullptr ? (words ? GetWordCount() : GetCharacterCount())
                                     : (words ? GetCurAnimWordCount(*list) : GetCurAnimCharCount(*list));
  if (index < 0 || index >= total) return nullptr;
  const size_t n = list == nullptr ? m_aParagraph.size() : list->size();
  long sum = 0;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = list == nullptr ? k : (*list)[k];
    // List entries beyond the resolved paragraphs are skipped and add nothing to the sum.
    if (i >= m_aParagraph.size()) continue;
    CPDParagraph* p = m_aParagraph[i];
    const long count = words ? p->GetWordCount() : p->GetCharacterCount();
    sum += count;
    // The comparison is strict, so an index equal to the sum so far belongs to a later paragraph,
    // and a paragraph with a count of zero is never chosen.
    if (sum > index) {
      *local = index + count - sum;
      return p;
    }
  }
  return nullptr;
}

// The box-wide index is first mapped to a paragraph and a local index. An index out of range gives
// an all-zero rectangle that is not inflated, so a shadow cannot make it look occupied.
tagPDRect CPDTextBox::GetWordBoundRectAt(long word) {
  long local = 0;
  CPDParagraph* p = MapIndex(nullptr, word, true, &local);
  if (p == nullptr) return {};
  tagPDRect r = p->GetWordBoundRectAt(static_cast<unsigned long>(local));
  InflateDisplayBoundRect(&r);
  return r;
}

tagPDRect CPDTextBox::GetCharacterBoundRectAt(long character) {
  long local = 0;
  CPDParagraph* p = MapIndex(nullptr, character, false, &local);
  if (p == nullptr) return {};
  tagPDRect r = p->GetCharacterBoundRectAt(static_cast<unsigned long>(local));
  InflateDisplayBoundRect(&r);
  return r;
}

// The paragraph's rectangle is turned about the shape's centroid, not its own middle, which keeps
// it in line with the bounds of the whole box.
tagPDRect CPDTextBox::GetParagraphBoundRectAt(long paragraph, unsigned char reverse) {
  CPDParagraph* p = ParagraphAt(paragraph, reverse);
  if (p == nullptr) return {};
  tagPDRect r = p->GetBoundRect();
  InflateDisplayBoundRect(&r);
  return r;
}

tagPDRect CPDTextBox::GetWordBoundRectAtParagraph(long paragraph, long word, unsigned char reverse) {
  CPDParagraph* p = ParagraphAt(paragraph, reverse);
  // A negative word is refused before the cast to unsigned long, which would turn it into a huge
  // index. The upper end is not checked here but left to the paragraph.
  if (p == nullptr || word < 0) return {};
  tagPDRect r = p->GetWordBoundRectAt(static_cast<unsigned long>(word));
  InflateDisplayBoundRect(&r);
  return r;
}

tagPDRect CPDTextBox::GetCharacterBoundRectAtParagraph(long paragraph, long character, unsigned char reverse) {
  CPDParagraph* p = ParagraphAt(paragraph, reverse);
  if (p == nullptr || character < 0) return {};
  tagPDRect r = p->GetCharacterBoundRectAt(static_cast<unsigned long>(character));
  InflateDisplayBoundRect(&r);
  return r;
}

// ---- text location ------------------------------------------------------------------------

void CPDTextBox::SaveTextLocation() {
  for (CPDParagraph* p : m_aParagraph) p->SaveTextLocation();
}

void CPDTextBox::RestoreTextLocation() {
  for (CPDParagraph* p : m_aParagraph) p->RestoreTextLocation();
}

void CPDTextBox::ResetTextLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre) {
  for (CPDParagraph* p : m_aParagraph) p->ResetTextLocation(dx, dy, sx, sy, centre);
}

// Only records the request. DrawWholeTextBox applies it on the next whole-box drawing, provided
// pending is nonzero, and a second call before then replaces the first.
void CPDTextBox::AdjustCurTextBoxLocation(unsigned char pending, long anchor, long dx, long dy, float sx, float sy) {
  m_custom.Set(pending, anchor, dx, dy, sx, sy);
}

void CPDTextBox::AdjustPositionForReplaceText(tagPDPoint offset) {
  for (CPDParagraph* p : m_aParagraph) p->AdjustPositionForReplaceText(offset);
}

void CPDTextBox::AdjustCurParagraphLocation(long paragraph, unsigned char reverse, unsigned char pending,
                                            long anchor, long dx, long dy, float sx, float sy) {
  // A negative paragraph addresses every paragraph of the box, and reverse then has no effect.
  if (paragraph < 0) {
    for (CPDParagraph* p : m_aParagraph) p->AdjustParagraphLocation(pending, anchor, dx, dy, sx, sy);
  } else if (CPDParagraph* p = ParagraphAt(paragraph, reverse)) {
    p->AdjustParagraphLocation(pending, anchor, dx, dy, sx, sy);
  }
}

void CPDTextBox::AdjustCurWordLocation(long paragraph, long word, unsigned char reverse, unsigned char pending,
                                       long anchor, long dx, long dy, float sx, float sy) {
  // Starts as the caller's index because ParagraphAt does not set it. With a negative paragraph,
  // word is a box-wide index and MapIndex overwrites local with the one inside the paragraph
  // found.
  long local = word;
  CPDParagraph* p = paragraph < 0 ? MapIndex(nullptr, word, true, &local) : ParagraphAt(paragraph, reverse);
  if (p != nullptr) p->AdjustCurWordLocation(local, pending, anchor, dx, dy, sx, sy);
}

void CPDTextBox::AdjustCurCharaterLocation(long paragraph, long character, unsigned char reverse,
                                           unsigned char pending, long anchor, long dx, long dy, float sx,
                                           float sy) {
  long local = character;
  // As for words, a negative paragraph makes the index box-wide and reverse is ignored.
  CPDParagraph* p = paragraph < 0 ? MapIndex(nullptr, character, false, &local) : ParagraphAt(paragraph, reverse);
  if (p != nullptr) p->AdjustCurCharacterLocation(local, pending, anchor, dx, dy, sx, sy);
}

// ---- drawing ------------------------------------------------------------------------------

void* CPDTextBox::TextContext(void* handle) {
  return handle != nullptr ? *static_cast<GraphicContext**>(handle) : nullptr;
}

void CPDTextBox::Draw(void* handle, CPDWbPage* page) {
  CPDShapeGroup* group = Group();
  if (group == nullptr) return;
  void* context = TextContext(handle);
  // The finished state is tested before the running one. What remains for the last branch is a
  // group with text animation that is neither running nor over, where just the visible part is
  // drawn.
  if (!group->HasTextBoxAnimation() || group->IsAnimatingOver()) {
    DrawWholeTextBox(context, page);
  } else if (group->IsAnimating()) {
    DrawCurrentAnimatingTextPart(context);
  } else {
    DrawVisibleTextPart(context);
  }
}

void CPDTextBox::DrawWholeTextBox(void* context, CPDWbPage* page) {
  if (m_custom.active != 0) {
    DrawCustomTextBox(context);
    // The request is good for one drawing. Clearing the flag lets the next call draw the
    // paragraphs normally, and this happens for mode 0 too, where nothing was drawn.
    m_custom.active = 0;
    return;
  }
  for (CPDParagraph* p : m_aParagraph) p->Draw(context, page);
}

void CPDTextBox::DrawCustomTextBox(void* context) {
  // Called for its side effect of filling m_rcRaw; the returned rectangle, which includes rotation
  // and shadow, is not wanted here.
  if (pdtext::IsZero(m_rcRaw)) GetDisplayBoundRect();
  if (m_custom.mode == 0) return;
  const tagPDPoint a = pdtext::AnchorPoint(m_rcRaw, m_custom.mode, m_custom.dx, m_custom.dy);
  for (CPDParagraph* p : m_aParagraph) {
    for (CPDText* t : p->GetStringText()) {
      const tagPDRect r = t->GetBoundRect();
      // Vertical text is placed by its right edge, other text by its left. The offset is in both
      // the anchor and the reference point, so it moves the text without being scaled: anchor 100,
      // left edge 300, dx 20 and scale 0.5 give 120 + (320 - 120) x 0.5 = 220.
      const int64_t refX = int64_t{pdtext::IsVertical(t) ? r.right : r.left} + m_custom.dx;
      const int64_t refY = int64_t{r.top} + m_custom.dy;
      const tagPDPoint at{pdtext::ScaleAbout(a.x, refX, m_custom.sx), pdtext::ScaleAbout(a.y, refY, m_custom.sy)};
      // ScaleAbout only moves the starting point, so the text itself needs the same factors before
      // it is drawn.
      t->AdjustZoomRatio(m_custom.sx, m_custom.sy);
      t->Draw(context, &at, 0, t->GetPDTextStru().dwCount, nullptr);
    }
  }
}

void CPDTextBox::DrawParagraphAt(void* context, long paragraph, unsigned char reverse) {
  if (CPDParagraph* p = ParagraphAt(paragraph, reverse)) p->Draw(context, nullptr);
}

// The index is box-wide, and one out of range draws nothing. A pending box request is neither
// applied nor cleared.
void CPDTextBox::DrawWordAt(void* context, long word) {
  long local = 0;
  if (CPDParagraph* p = MapIndex(nullptr, word, true, &local)) p->DrawWordAt(context, local);
}

void CPDTextBox::DrawCharacterAt(void* context, long character) {
  long local = 0;
  if (CPDParagraph* p = MapIndex(nullptr, character, false, &local)) p->DrawCharacterAt(context, local);
}

// Here the index is relative to the paragraph and is handed on without a range check.
void CPDTextBox::DrawWordAtParagraph(void* context, long paragraph, long word, unsigned char reverse) {
  if (CPDParagraph* p = ParagraphAt(paragraph, reverse)) p->DrawWordAt(context, word);
}

void CPDTextBox::DrawCharacterAtParagraph(void* context, long paragraph, long character, unsigned char reverse) {
  if (CPDParagraph* p = ParagraphAt(paragraph, reverse)) p->DrawCharacterAt(context, character);
}

void CPDTextBox::Shadow(void* handle, tagPDAnimObject* anim, CPDWbPage* page) {
  void* context = TextContext(handle);
  for (CPDParagraph* p : m_aParagraph) p->Shadow(context, anim, page);
}
