// The group's side of property and set effects: fonts and bullets through
// item 0's text box, face, picture, shadow and transparency through its
// shape. A write that would reach one shape of several is dropped, since
// the effect cannot say which one it meant.
#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"

namespace {

// Passes font, bullet, picture, face, shadow and transparency values from an animation target to
// item 0's text box or shape, and reads them back. TextPart and ShapePart turn the target into
// that text box or shape, or into null when the target does not cover it; a setter then does
// nothing and a getter returns its default. Single guards the setters except ResetTransparency,
// which walks the items instead. The array getters hand their block to the caller through
// TakeArray.
CPDTextBoxAnimOps& Ops() { return PDTextBoxAnimOps(); }

// Shape type codes as GetShapeType reports them; they decide which shapes the picture setters and
// the picture getter reach.
constexpr unsigned char kPictureShape = 13;
constexpr unsigned char kAutoShape = 1;

}  // namespace

// Item 0's text box when the target includes text, else null.
static CPDTextBox* TextPart(CPDShapeGroup& g, const tagPDAnimObject* target) {
  CPDShape* s = g.FirstShape();
  if (s == nullptr || !s->HasTextBox() || !PDIsAnimText(target)) return nullptr;
  // No page is passed here, while the drawing code passes the page it draws on. The answer can be
  // null as well, so callers test the result before using it.
  return s->GetCPDTextBox(nullptr);
}

// Item 0's shape when the target includes the shape, else null.
static CPDShape* ShapePart(CPDShapeGroup& g, const tagPDAnimObject* target) {
  return PDIsAnimShape(target) ? g.FirstShape() : nullptr;
}

// Goes by the stored shapeCount, not by how many items hold a shape: a count of 2 refuses the
// write even when one item's shape is null, and a count of 0 refuses it too.
static bool Single(CPDShapeGroup& g) { return g.GetPDShapeGroupStru().shapeCount == 1; }

void CPDShapeGroup::ResetFontWeight(uint16_t* weights, uint32_t count, tagPDAnimObject* target) {
  if (!Single(*this)) return;
  if (CPDTextBox* b = TextPart(*this, target)) Ops().ResetFontWeight(*b, weights, count, target);
}

void CPDShapeGroup::ResetFontStyle(unsigned char style, unsigned char mask, tagPDAnimObject* target) {
  if (!Single(*this)) return;
  if (CPDTextBox* b = TextPart(*this, target)) Ops().ResetFontStyle(*b, style, mask, target);
}

void CPDShapeGroup::ResetFontName(uint32_t* ids, uint32_t count, unsigned char selector, tagPDAnimObject* target) {
  if (!Single(*this)) return;
  if (CPDTextBox* b = TextPart(*this, target)) Ops().ResetFontName(*b, ids, count, selector, target);
}

void CPDShapeGroup::ResetFontSize(float sx, float sy, tagPDAnimObject* target) {
  if (!Single(*this)) return;
  if (CPDTextBox* b = TextPart(*this, target)) Ops().ResetFontSize(*b, sx, sy, target);
}

void CPDShapeGroup::ResetBulletFormat(tagPDBulletFormat& format, unsigned char mask, tagPDAnimObject* target) {
  if (!Single(*this)) return;
  if (CPDTextBox* b = TextPart(*this, target)) Ops().ResetBulletFormat(*b, format, mask, target);
}

void CPDShapeGroup::ResetPictureContrast(float value, tagPDAnimObject* target) {
  if (!Single(*this)) return;
  CPDShape* s = ShapePart(*this, target);
  if (s == nullptr || s->GetShapeType() != kPictureShape) return;
  s->SetPictureContrast(value);
}

// Takes autoshapes as well as pictures, but a value set on an autoshape reads back through
// GetCurPictureAtrr as 0.
void CPDShapeGroup::ResetPictureAtrr(uint32_t value, unsigned char mask, tagPDAnimObject* target) {
  if (!Single(*this)) return;
  CPDShape* s = ShapePart(*this, target);
  if (s == nullptr || (s->GetShapeType() != kPictureShape && s->GetShapeType() != kAutoShape)) return;
  s->ResetPictureAtrr(value, mask);
}

void CPDShapeGroup::FaceOff(unsigned char which, unsigned char on, tagPDAnimObject* target) {
  if (!Single(*this)) return;
  if (CPDShape* s = ShapePart(*this, target)) s->FaceOffAttribute(which, on, target);
}

// Has no single-shape test: the same value goes to each item that holds a shape, so the shapes of
// a group of three change together.
void CPDShapeGroup::ResetTransparency(unsigned char value, unsigned char which, tagPDAnimObject* target) {
  if (!PDIsAnimShape(target)) return;
  for (unsigned short i = 0; i < GetShapeItemCount(); ++i) {
    tagPDShapeItem* item = GetShapeItemAt(i);
    if (item != nullptr && item->shape != nullptr) item->shape->ResetTransparency(value, which, target);
  }
}

void CPDShapeGroup::ResetShadowFormat(tagPDShadowFormat& format, unsigned char mask, tagPDAnimObject* target) {
  if (!Single(*this)) return;
  if (CPDShape* s = ShapePart(*this, target)) s->ResetShadowFormat(format, mask);
}

// Both array getters hand over a block of the engine's allocator, or null.
template <class T, class Get>
static T* TakeArray(uint32_t& count, Get get) {
  count = 0;
  uint32_t n = 0;
  T* part = get(n);
  // An empty block is freed here, so a null result and a zero count go together and the caller has
  // nothing to release. Any other block becomes the caller's to free with PDFreeMem.
  if (part == nullptr || n == 0) {
    if (part != nullptr) PDFreeMem(part);
    return nullptr;
  }
  count = n;
  return part;
}

// Reads item 0's text box even in a group of several shapes, where ResetFontWeight would do
// nothing. The early exit clears count itself because TakeArray, which otherwise does so, is not
// reached.
uint16_t* CPDShapeGroup::GetFontWeight(uint32_t& count, tagPDAnimObject* target) {
  CPDTextBox* b = TextPart(*this, target);
  if (b == nullptr) {
    count = 0;
    return nullptr;
  }
  return TakeArray<uint16_t>(count, [&](uint32_t& n) { return Ops().GetFontWeight(*b, n, target); });
}

uint32_t* CPDShapeGroup::GetFontName(uint32_t& count, unsigned char selector, tagPDAnimObject* target) {
  CPDTextBox* b = TextPart(*this, target);
  if (b == nullptr) {
    count = 0;
    return nullptr;
  }
  return TakeArray<uint32_t>(count, [&](uint32_t& n) { return Ops().GetFontName(*b, n, selector, target); });
}

unsigned char CPDShapeGroup::GetFontStyle(unsigned char mask, tagPDAnimObject* target) {
  CPDTextBox* b = TextPart(*this, target);
  return b != nullptr ? Ops().GetFontStyle(*b, mask, target) : 0;
}

tagPDBulletFormat CPDShapeGroup::GetCurBulletFormat(unsigned char mask, tagPDAnimObject* target) {
  CPDTextBox* b = TextPart(*this, target);
  return b != nullptr ? Ops().GetCurBulletFormat(*b, mask, target) : tagPDBulletFormat{};
}

uint32_t CPDShapeGroup::GetCurPictureAtrr(unsigned char mask, tagPDAnimObject* target) {
  if (!Single(*this)) return 0;
  CPDShape* s = ShapePart(*this, target);
  if (s == nullptr || s->GetShapeType() != kPictureShape) return 0;  // autoshapes keep none
  return s->GetCurPictureAtrr(mask);
}

unsigned char CPDShapeGroup::GetFace(unsigned char which, tagPDAnimObject* target) {
  if (!Single(*this)) return 0;
  CPDShape* s = ShapePart(*this, target);
  return s != nullptr ? s->GetFace(which, target) : 0;
}

tagPDShadowFormat CPDShapeGroup::GetCurShadowFormat(tagPDAnimObject* target) {
  tagPDShadowFormat none;
  // The zeroed format is the answer both for a group of several shapes and for a target without
  // the shape, so it is filled before either test.
  std::memset(&none, 0, sizeof none);
  if (!Single(*this)) return none;
  CPDShape* s = ShapePart(*this, target);
  return s != nullptr ? s->GetCurShadowFormat() : none;
}

// Reads the first shape without a single-shape test, in step with ResetTransparency, which gives
// the shapes one value. With no shape to ask the answer is 100, not 0.
unsigned char CPDShapeGroup::GetCurTransparency(unsigned char which, tagPDAnimObject* target) {
  CPDShape* s = ShapePart(*this, target);
  return s != nullptr ? s->GetCurTransparency(which, target) : 100;
}
