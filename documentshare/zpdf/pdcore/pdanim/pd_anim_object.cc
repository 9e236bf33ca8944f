/*
 * Decides which part of a shape group an animation target addresses, manages the allocation behind
 * 1-bit drawing masks, and holds the text box operations in force. The single-target tests feed
 * PDRouteAnimTarget, which turns their two answers into one route. A mask holder keeps the row
 * length and row count of its allocation apart from the mask's own sides, and checks later records
 * against them.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"

#include "documentshare/include/hmf/kq/pd_mem.h"

// ---- target ------------------------------------------------------------------

bool PDIsAnimShape(const tagPDAnimObject* target) {
  if (target == nullptr) return true;
  return target->level == PDANIM_LEVEL_WHOLE || target->level == PDANIM_LEVEL_SHAPE;
}

bool PDIsAnimText(const tagPDAnimObject* target) {
  if (target == nullptr) return true;
  return target->level == PDANIM_LEVEL_WHOLE || target->level == PDANIM_LEVEL_ALL_TEXT || target->level >= 0;
}

bool PDIsAnimShape(const PDAnimObjectList& targets) {
  for (const tagPDAnimObject* t : targets) {
    if (t != nullptr && (t->level == PDANIM_LEVEL_WHOLE || t->level == PDANIM_LEVEL_SHAPE)) return false;
  }
  return true;
}

bool PDIsAnimText(const PDAnimObjectList& targets) {
  for (const tagPDAnimObject* t : targets) {
    if (t != nullptr && (t->level == PDANIM_LEVEL_WHOLE || t->level == PDANIM_LEVEL_ALL_TEXT)) return false;
  }
  return true;
}

bool PDIsAnimAllParagraph(const tagPDAnimObject* target) {
  return target == nullptr || target->level == PDANIM_LEVEL_WHOLE || target->level == PDANIM_LEVEL_ALL_TEXT;
}

bool PDIsAnimAllParagraph(const PDAnimObjectList& targets) {
  for (const tagPDAnimObject* t : targets) {
    if (t != nullptr && t->level != PDANIM_LEVEL_SHAPE) return false;
  }
  return true;
}

PDAnimRoute PDRouteAnimTarget(const tagPDAnimObject* target, bool hasFirstShape, bool hasTextBox) {
  // Both tests hold together just for null and level -1, so that route is settled before the first
  // shape is asked about: a group without shapes still gets kGroup. With a shape and a text box,
  // level 2 or -3 gives kTextBox, and -4 fails both tests and ends at kNone.
  const bool shape = PDIsAnimShape(target), text = PDIsAnimText(target);
  if (shape && text) return PDAnimRoute::kGroup;
  if (!hasFirstShape) return PDAnimRoute::kNone;
  if (shape) return PDAnimRoute::kShape;
  if (text && hasTextBox) return PDAnimRoute::kTextBox;
  return PDAnimRoute::kNone;
}

// ---- drawing mask ------------------------------------------------------------

bool CPDDrawingMaskHolder::Initialize(uint16_t width, uint16_t height, bool invert) {
  if (m_mask.bits != nullptr || width == 0 || height == 0) return false;
  // Width 20 needs two 16-bit words, so 4 bytes a row; height 100 gives 1124 rows with the slack,
  // 4496 bytes in all.
  const size_t row = PDMaskRowBytes(width), rows = static_cast<size_t>(height) + kPDMaskSlackRows;
  auto* bits = static_cast<uint8_t*>(PDAllocMem0(row * rows));
  if (bits == nullptr) return false;
  m_mask.width = width;
  m_mask.height = height;
  if (invert) m_mask.flags |= PDMASK_INVERT;
  m_mask.bits = bits;
  m_nRowBytes = row;
  m_nRows = rows;
  return true;
}

void CPDDrawingMaskHolder::Uninitialize() {
  m_mask.width = m_mask.height = 0;
  m_mask.flags &= ~PDMASK_INVERT;
  PDFreeMem(m_mask.bits);
  m_mask.bits = nullptr;
  m_nRowBytes = m_nRows = 0;
}

bool CPDDrawingMaskHolder::Set(const tagPDDrawingMask& mask) {
  if (mask.bits != nullptr && mask.bits != m_mask.bits && mask.width != 0 &&
      mask.rows >= static_cast<uint32_t>(mask.height) + 2) {
    PDFreeMem(m_mask.bits);
    m_mask = mask;
    // The stored record keeps rows at 0; m_nRows holds the count and Get fills it in.
    m_mask.rows = 0;
    m_nRowBytes = PDMaskRowBytes(mask.width);
    m_nRows = mask.rows;
    return true;
  }
  if (m_mask.bits == nullptr) return false;
  if (mask.bits != nullptr && mask.bits != m_mask.bits) return false;
  // The limits are those of the allocation, not of the current sides, so a narrowed mask can widen
  // again, and one made with height 100 can grow to 1124.
  if (PDMaskRowBytes(mask.width) > m_nRowBytes || mask.height > m_nRows) return false;
  m_mask.width = mask.width;
  m_mask.height = mask.height;
  m_mask.flags = mask.flags;
  return true;
}

// ---- the text box's side ------------------------------------------------------

namespace {
CPDTextBoxAnimOps g_neutralTextBoxOps;
CPDTextBoxAnimOps* g_textBoxOps = &g_neutralTextBoxOps;
}  // namespace

CPDTextBoxAnimOps& PDTextBoxAnimOps() { return *g_textBoxOps; }

// The pointer is kept, not a copy, so the object must stay alive until other operations or null
// are set.
void PDSetTextBoxAnimOps(CPDTextBoxAnimOps* ops) { g_textBoxOps = ops != nullptr ? ops : &g_neutralTextBoxOps; }
