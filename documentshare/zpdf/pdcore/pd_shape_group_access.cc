// What effects and behaviours reach through a group for one animated
// object: its drawing rectangle, colours, visibility, status bits and
// opacity, and the text units of its text.
#include <algorithm>
#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pd_anim_draw_standins.h"
#include "documentshare/zpdf/pdcore/pd_shape.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_text_box.h"

namespace {

// Mask bit that makes GetCurColor and ResetColor refuse a group whose record counts more than one
// shape.
constexpr uint16_t kTextColors = 0x400;

// True for no object, the whole level and the shape level. Together with TextTarget this decides
// which part of an item a call reaches, and callers test the two separately because both can hold
// at once.
bool ShapePart(const tagPDAnimObject* o) {
  return o == nullptr || o->level == PDANIM_LEVEL_WHOLE || o->level == PDANIM_LEVEL_SHAPE;
}
// Defined by exclusion: a level other than shape or neither counts as text, so levels for single
// text units land here without being listed. An object at the neither level fails both tests and
// reaches no part at all.
bool TextTarget(const tagPDAnimObject* o) {
  return o == nullptr || (o->level != PDANIM_LEVEL_SHAPE && o->level != PDANIM_LEVEL_NEITHER);
}
// Both tests hold only for a null object or the whole level. The shape level fails TextTarget and
// text levels fail ShapePart, so once this has been ruled out, a true ShapePart means exactly the
// shape level.
bool WholeGroup(const tagPDAnimObject* o) { return ShapePart(o) && TextTarget(o); }

// Null for a missing shape, for a shape without text, and also when the lookup itself yields
// nothing, so callers have to test the result even after HasTextBox.
CPDTextBox* BoxOf(CPDShape* shape) { return shape != nullptr && shape->HasTextBox() ? shape->GetCPDTextBox(nullptr) : nullptr; }
// The text part of the shape for the object, or null.
CPDTextBox* TextPart(CPDShape* shape, const tagPDAnimObject* o) { return TextTarget(o) ? BoxOf(shape) : nullptr; }

// Takes over the block: the colours are copied and the block is freed here, also when n is 0, so
// the caller must not touch the pointer afterwards.
void Append(std::vector<tagPDColor>& all, tagPDColor* colours, long n) {
  if (colours != nullptr && n > 0) all.insert(all.end(), colours, colours + n);
  if (colours != nullptr) PDFreeMem(colours);
}

}  // namespace

bool CPDShapeGroup::HasTextBox() {
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape != nullptr && shape->HasTextBox()) return true;
  }
  return false;
}

// Takes one of three ways: the union over all items for the whole group, else item 0's shape, else
// its text. With no shape or no matching part the rectangle stays all zero.
tagPDRect CPDShapeGroup::GetCurDrawingRectXP(tagPDAnimObject* object, unsigned char withSkew) {
  pdanimdrawstandin::Parts& parts = pdanimdrawstandin::Get();
  tagPDRect r{0, 0, 0, 0};
  tagPDShapeItem* item = GetShapeItemAt(0);
  CPDShape* shape = item != nullptr ? item->shape : nullptr;
  if (WholeGroup(object)) {
    // Asks for the union without skew, because the skew is applied once for all cases below;
    // passing withSkew on would skew the rectangle twice.
    r = GetCurDrawingRectXP(0);
  } else if (shape != nullptr) {
    const tagPDPoint at{item->x, item->y};
    if (ShapePart(object)) {
      r = parts.GetShapeCurDrawingRectXP(shape, at, 0);
    } else if (CPDTextBox* box = TextPart(shape, object)) {
      r = parts.GetTextCurDrawingRectXP(box, shape, at, object, 0);
    }
  }
  const int16_t skew = parts.GetSkew(this, object);
  // The skew is held in tenths, so 450 is passed on as 45.0, and multiples of 3600 are full turns
  // that leave the rectangle alone.
  if (withSkew != 0 && skew % 3600 != 0) r = RectSkewX(&r, static_cast<float>(skew) / 10.0f);
  return r;
}

// Collects shape colours, then text colours, item by item. ResetColor walks the items in the same
// order, so a change to the order here must be made there too.
tagPDColor* CPDShapeGroup::GetCurColor(long& count, uint16_t mask, tagPDAnimObject* object) {
  if ((mask & kTextColors) != 0 && GetShapeNum() > 1) return nullptr;
  pdanimdrawstandin::Parts& parts = pdanimdrawstandin::Get();
  count = 0;
  std::vector<tagPDColor> all;
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    long n = 0;
    if (ShapePart(object)) {
      tagPDColor* c = parts.GetShapeCurColor(shape, n, mask, object);
      // The count is used only when a block came back, so a null result adds nothing whatever n
      // holds.
      Append(all, c, c != nullptr ? n : 0);
    }
    if (CPDTextBox* box = TextPart(shape, object)) {
      n = 0;
      tagPDColor* c = parts.GetTextCurColor(box, n, mask, object);
      Append(all, c, c != nullptr ? n : 0);
    }
  }
  count = static_cast<long>(all.size());
  if (all.empty()) return nullptr;
  auto* out = static_cast<tagPDColor*>(PDAllocMem(static_cast<long>(all.size() * sizeof(tagPDColor))));
  if (out == nullptr) {
    // Keeps the count in step with the null result when the allocation fails.
    count = 0;
    return nullptr;
  }
  std::memcpy(out, all.data(), all.size() * sizeof(tagPDColor));
  return out;
}

// Hands the list out piece by piece, with used marking how far it has gone. With count 5 and a
// shape that takes 2, its text box is offered colours + 2 and a count of 3, and the next item
// starts where the text stopped.
void CPDShapeGroup::ResetColor(const tagPDColor* colours, long count, uint16_t mask, tagPDAnimObject* object) {
  if (colours == nullptr || ((mask & kTextColors) != 0 && GetShapeNum() > 1)) return;
  pdanimdrawstandin::Parts& parts = pdanimdrawstandin::Get();
  long used = 0;
  for (size_t i = 0; i < m_items.size() && used < count; ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    // Ends the walk for the whole group, not just for this shape, so later items keep the colours
    // they have.
    if (parts.IsOriginalShapeTypePic(shape)) break;
    // Each part gets what is left of the list, never the whole count from
    // a later start.
    if (ShapePart(object)) {
      long n = 0;
      parts.ResetShapeColor(shape, colours + used, count - used, n, mask, object);
      // A part may report more than it was offered; the limit keeps used from passing count, and a
      // zero or negative report moves nothing.
      used += n > 0 ? std::min(n, count - used) : 0;
    }
    if (CPDTextBox* box = TextPart(shape, object); box != nullptr && used < count) {
      long n = 0;
      parts.ResetTextColor(box, colours + used, count - used, n, mask, object);
      used += n > 0 ? std::min(n, count - used) : 0;
    }
  }
}

// Reaches every item, unlike the status and opacity calls, which go to item 0 alone when a single
// part is animated.
void CPDShapeGroup::SetVisibility(unsigned char visible, tagPDAnimObject* object) {
  pdanimdrawstandin::Parts& parts = pdanimdrawstandin::Get();
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    if (ShapePart(object)) parts.SetShapeVisibility(shape, visible, object);
    if (CPDTextBox* box = TextPart(shape, object)) parts.SetTextVisibility(box, visible, object);
  }
}

void CPDShapeGroup::SetAnimStatus(unsigned char bits, unsigned char set, tagPDAnimObject* object) {
  if (WholeGroup(object)) {
    // Touches only the bits named: clearing 4 in a status of 5 leaves 1.
    m_byAnimStatus = set != 0 ? m_byAnimStatus | bits : m_byAnimStatus & static_cast<unsigned char>(~bits);
    return;
  }
  CPDShape* shape = ShapeAt(0);
  if (shape == nullptr) return;
  pdanimdrawstandin::Parts& parts = pdanimdrawstandin::Get();
  if (ShapePart(object)) parts.SetShapeAnimStatus(shape, bits, set, object);
  if (CPDTextBox* box = TextPart(shape, object)) parts.SetTextAnimStatus(box, bits, set, object);
}

// Answers the masked bits themselves, not 0 or 1, so callers compare with zero. Only one part is
// asked, since the case where both would apply has already returned.
unsigned char CPDShapeGroup::GetAnimStatus(unsigned char bits, tagPDAnimObject* object) {
  if (WholeGroup(object)) return m_byAnimStatus & bits;
  CPDShape* shape = ShapeAt(0);
  if (shape == nullptr) return 0;
  pdanimdrawstandin::Parts& parts = pdanimdrawstandin::Get();
  if (ShapePart(object)) return parts.GetShapeAnimStatus(shape, bits, object);
  if (CPDTextBox* box = TextPart(shape, object)) return parts.GetTextAnimStatus(box, bits, object);
  return 0;
}

void CPDShapeGroup::ResetOpacity(float opacity, tagPDAnimObject* object) {
  if (WholeGroup(object)) {
    m_fOpacity = opacity;
    // Keeps the opacity bit in step with the value: exactly 1.0 clears it, anything else sets it.
    // The animated DrawXP looks at this bit, not at m_fOpacity, to choose the opacity path.
    SetAnimStatus(2, opacity != 1.0f ? 1 : 0, object);
    return;
  }
  CPDShape* shape = ShapeAt(0);
  if (shape == nullptr) return;
  pdanimdrawstandin::Parts& parts = pdanimdrawstandin::Get();
  if (ShapePart(object)) parts.ResetShapeOpacity(shape, opacity, object);
  if (CPDTextBox* box = TextPart(shape, object)) parts.ResetTextOpacity(box, opacity, object);
}

// ---- text units: the text box of item 0's shape, in a group of at most one
// shape --------------------------------------------------------------------------

namespace {

// Goes by the shape count in the record, not by the number of items held. Without a box the
// callers below answer 0 for counts and -1 for paragraph indices.
CPDTextBox* UnitBox(CPDShapeGroup& g) {
  if (g.GetShapeNum() > 1) return nullptr;
  tagPDShapeItem* item = g.GetShapeItemAt(0);
  return item != nullptr ? BoxOf(item->shape) : nullptr;
}

}  // namespace

long CPDShapeGroup::GetWordCount() {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? box->GetWordCount() : 0;
}

long CPDShapeGroup::GetCharacterCount() {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? box->GetCharacterCount() : 0;
}

long CPDShapeGroup::GetWordCountAtParagraph(long paragraph) {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? box->GetWordCountAtParagraph(paragraph) : 0;
}

long CPDShapeGroup::GetCharacterCountAtParagraph(long paragraph) {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? box->GetCharacterCountAtParagraph(paragraph) : 0;
}

long CPDShapeGroup::InitializeTextXP(long paragraph, unsigned char unit) {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? pdanimdrawstandin::Get().InitializeTextXP(box, paragraph, unit) : 0;
}

long CPDShapeGroup::GetParagraphIndexByWordIndex(long& word) {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? pdanimdrawstandin::Get().GetParagraphIndexByWordIndex(box, word) : -1;
}

// Without a text box first and last are left as they were, so the caller has to set them
// beforehand.
void CPDShapeGroup::GetCharIndicesByWordIndex(long word, long& first, long& last) {
  if (CPDTextBox* box = UnitBox(*this)) pdanimdrawstandin::Get().GetCharIndicesByWordIndex(box, word, first, last);
}

long CPDShapeGroup::GetParagraphIndexByCharIndex(long& character) {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? pdanimdrawstandin::Get().GetParagraphIndexByCharIndex(box, character) : -1;
}

void CPDShapeGroup::GetCharIndexInParagraphByCharIndex(long& character) {
  if (CPDTextBox* box = UnitBox(*this)) pdanimdrawstandin::Get().GetCharIndexInParagraphByCharIndex(box, character);
}

void CPDShapeGroup::GetCharIndicesByWordIndexInParagraph(long paragraph, long word, long& first, long& last) {
  if (CPDTextBox* box = UnitBox(*this)) {
    pdanimdrawstandin::Get().GetCharIndicesByWordIndexInParagraph(box, paragraph, word, first, last);
  }
}
