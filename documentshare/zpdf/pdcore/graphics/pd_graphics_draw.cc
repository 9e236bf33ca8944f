/*
 * Fills, measures, reads, writes and plays back five kinds of drawing record. Setters or ReadBody
 * fill m_stru; Draw then turns its ids into objects through the getters and passes them to the
 * renderer. In four of the records a leading byte, flags or kind, decides which later fields are
 * stored, while the bitmap record stores every field. GetSerializeSize, ReadBody and WriteBody of
 * a record must therefore agree on the same conditions, and the last two on the same order, or the
 * fields that follow are read from the wrong place.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_graphics_draw.h"

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_io.h"

using namespace pdgraphics;

namespace {

// Passing kNoID leaves the field as it was, so a setter built on this cannot clear an id: a field
// holding 12 still holds 12 afterwards.
void SetID(uint32_t& field, uint32_t id) {
  if (id != kNoID) field = id;
}

}  // namespace

// ---- CPDVectorDraw ---------------------------------------------------------------

CPDVectorDraw::CPDVectorDraw() {
  SetObjectType(kType);
  m_stru = {0, kNoID, kNoID, kNoID, kNoID};
}

void CPDVectorDraw::SetVectorID(uint32_t id) { SetID(m_stru.vectorId, id); }

void CPDVectorDraw::SetPenID(uint32_t id) {
  // Returning before the flag is touched keeps bit and id in step: the pen bit is not set here for
  // an id that names nothing.
  if (id == kNoID) return;
  m_stru.penId = id;
  SetPenExisting();
}

void CPDVectorDraw::SetBrushID(uint32_t id) {
  if (id == kNoID) return;
  m_stru.brushId = id;
  SetBrushExisting();
}

void CPDVectorDraw::SetTransformID(uint32_t id) {
  if (id == kNoID) return;
  m_stru.transformId = id;
  SetTransformExisting();
}

unsigned long CPDVectorDraw::GetSerializeSize() {
  // The vector id is always counted, the other three only with their bit. Flags 0x05 (pen and
  // transform) give 1 + 4 + 4 + 4 = 13 bytes on top of kHeaderRoom.
  return kHeaderRoom + 1 + 4 + (IsTherePen() ? 4 : 0) + (IsThereBrush() ? 4 : 0) + (IsThereTransform() ? 4 : 0);
}

bool CPDVectorDraw::ReadBody(CPDArchive& ar, CPDDoc&) {
  // Ids whose bit is clear are not in the archive, so they must be reset here or they would keep
  // values from before the read.
  m_stru = {0, kNoID, kNoID, kNoID, kNoID};
  // The flags have to come first: the IsThere tests further along the chain look at the byte just
  // read. The first failed read ends the chain and leaves the later ids at kNoID.
  return ReadU8(ar, m_stru.flags) && ReadID(ar, m_stru.vectorId) &&
         (!IsTherePen() || ReadID(ar, m_stru.penId)) && (!IsThereBrush() || ReadID(ar, m_stru.brushId)) &&
         (!IsThereTransform() || ReadID(ar, m_stru.transformId));
}

bool CPDVectorDraw::WriteBody(CPDArchive& ar, CPDDoc&) {
  ar << m_stru.flags;
  WriteID(ar, m_stru.vectorId);
  if (IsTherePen()) WriteID(ar, m_stru.penId);
  if (IsThereBrush()) WriteID(ar, m_stru.brushId);
  if (IsThereTransform()) WriteID(ar, m_stru.transformId);
  return true;
}

CPDVector* CPDVectorDraw::GetVector(CPDWbPage* page) const {
  // The vector has no presence bit; an id of kNoID alone makes this null.
  return m_vector.Resolve(m_pDocument, page, m_stru.vectorId);
}
CPDPen2* CPDVectorDraw::GetPen(CPDWbPage* page) const {
  // A clear pen bit stops a new lookup even if penId holds an id.
  return m_pen.Resolve(m_pDocument, page, m_stru.penId, IsTherePen());
}
CPDBrush2* CPDVectorDraw::GetBrush(CPDWbPage* page) const {
  return m_brush.Resolve(m_pDocument, page, m_stru.brushId, IsThereBrush());
}
CPDMatrix* CPDVectorDraw::GetTransform(CPDWbPage* page) const {
  return m_transform.Resolve(m_pDocument, page, m_stru.transformId, IsThereTransform());
}

void CPDVectorDraw::Draw(CPDRendering& rendering, CPDWbPage* page) {
  const CPDVector* vector = GetVector(page);
  // Only the vector is required. A null pen, brush or transform is passed on for the renderer to
  // deal with.
  if (vector == nullptr) return;
  rendering.DrawVector(vector, GetPen(page), GetBrush(page), GetTransform(page), page);
}

// ---- CPDRegionDraw2 --------------------------------------------------------------

CPDRegionDraw2::CPDRegionDraw2() {
  SetObjectType(kType);
  m_stru = {0, kNoID, kNoID, kNoID};
}

void CPDRegionDraw2::SetRegionID(uint32_t id) { SetID(m_stru.regionId, id); }
// Sets no flag, unlike the transform setter: a brush counts as present when the action is 0. Under
// another action the id stays in m_stru but is neither measured nor written.
void CPDRegionDraw2::SetBrushID(uint32_t id) { SetID(m_stru.brushId, id); }

void CPDRegionDraw2::SetTransformID(uint32_t id) {
  if (id == kNoID) return;
  m_stru.transformId = id;
  SetTransformExisting();
}

unsigned long CPDRegionDraw2::GetSerializeSize() {
  // Flags 0x04 (action 0 with a transform) give 1 + 4 + 4 + 4 = 13 bytes beyond kHeaderRoom; flags
  // 0x02 (action 2, no transform) give 1 + 4 = 5.
  return kHeaderRoom + 1 + 4 + (IsThereBrush() ? 4 : 0) + (IsThereTransform() ? 4 : 0);
}

bool CPDRegionDraw2::ReadBody(CPDArchive& ar, CPDDoc&) {
  m_stru = {0, kNoID, kNoID, kNoID};
  // The action in the low two flag bits decides whether a brush id follows, so the flags are read
  // before anything else.
  return ReadU8(ar, m_stru.flags) && ReadID(ar, m_stru.regionId) &&
         (!IsThereBrush() || ReadID(ar, m_stru.brushId)) && (!IsThereTransform() || ReadID(ar, m_stru.transformId));
}

bool CPDRegionDraw2::WriteBody(CPDArchive& ar, CPDDoc&) {
  ar << m_stru.flags;
  WriteID(ar, m_stru.regionId);
  if (IsThereBrush()) WriteID(ar, m_stru.brushId);
  if (IsThereTransform()) WriteID(ar, m_stru.transformId);
  return true;
}

CPDRegion2* CPDRegionDraw2::GetRegion(CPDWbPage* page) const {
  return m_region.Resolve(m_pDocument, page, m_stru.regionId);
}
CPDBrush2* CPDRegionDraw2::GetBrush(CPDWbPage* page) const {
  return m_brush.Resolve(m_pDocument, page, m_stru.brushId, IsThereBrush());
}
CPDMatrix* CPDRegionDraw2::GetTransform(CPDWbPage* page) const {
  return m_transform.Resolve(m_pDocument, page, m_stru.transformId, IsThereTransform());
}

void CPDRegionDraw2::Draw(CPDRendering& rendering, CPDWbPage* page) {
  const CPDRegion2* region = GetRegion(page);
  if (region == nullptr) return;
  rendering.DrawRegion(GetAction(), region, GetBrush(page), GetTransform(page));
}

// ---- CPDClipDraw -----------------------------------------------------------------

CPDClipDraw::CPDClipDraw() {
  SetObjectType(kType);
  Reset();
}

// The region id lives in a signed word, so kNoID is cast on the way in, and GetRegionID casts it
// back to the same bits. Flags 0 mean action 0, which expects a region.
void CPDClipDraw::Reset() { m_stru = {0, {static_cast<int32_t>(kNoID), 0}, kNoID}; }

void CPDClipDraw::SetRegionID(uint32_t id) {
  // slot[0] is also the x of the offset, so this and SetOffset overwrite each other; the action
  // tells which meaning holds.
  if (id != kNoID) m_stru.slot[0] = static_cast<int32_t>(id);
}

void CPDClipDraw::SetTransformID(uint32_t id) {
  if (id == kNoID) return;
  m_stru.transformId = id;
  SetTransformExisting();
}

unsigned long CPDClipDraw::GetSerializeSize() {
  unsigned long size = kHeaderRoom + 1 + (IsThereTransform() ? 4 : 0);
  // At most one of the two applies, since the offset needs action 7 and the region an action up to
  // 5. Flags 0x13 (action 3 with a transform) give 1 + 4 + 4 = 9 bytes beyond kHeaderRoom; action
  // 6 adds neither field.
  if (IsThereOffset()) size += CPDPoint::SizeOf(GetOffset());
  if (IsThereRegion()) size += 4;
  return size;
}

bool CPDClipDraw::ReadBody(CPDArchive& ar, CPDDoc&) {
  Reset();
  if (!ReadU8(ar, m_stru.flags)) return false;
  // The action just read picks how the slot is filled. Action 6 and actions 8 to 15 store nothing
  // here, and the slot keeps its reset value.
  if (IsThereOffset()) {
    tagPDPoint p{};
    if (!CPDPoint::Read(ar, p)) return false;
    SetOffset(p);
  } else if (IsThereRegion()) {
    uint32_t id = 0;
    if (!ReadID(ar, id)) return false;
    m_stru.slot[0] = static_cast<int32_t>(id);
  }
  return !IsThereTransform() || ReadID(ar, m_stru.transformId);
}

bool CPDClipDraw::WriteBody(CPDArchive& ar, CPDDoc&) {
  ar << m_stru.flags;
  if (IsThereOffset()) CPDPoint::Write(ar, GetOffset());
  if (IsThereRegion()) WriteID(ar, GetRegionID());
  if (IsThereTransform()) WriteID(ar, m_stru.transformId);
  return true;
}

CPDRegion2* CPDClipDraw::GetRegion(CPDWbPage* page) const {
  // The presence test matters here: under action 7 the slot holds an offset, whose x must not be
  // looked up as an id.
  return m_region.Resolve(m_pDocument, page, GetRegionID(), IsThereRegion());
}
CPDMatrix* CPDClipDraw::GetTransform(CPDWbPage* page) const {
  return m_transform.Resolve(m_pDocument, page, m_stru.transformId, IsThereTransform());
}

void CPDClipDraw::Draw(CPDRendering& rendering, CPDWbPage* page) {
  // There is no early return for a null region, because actions 6 and 7 work without one. The
  // offset is meaningful only for action 7; for actions 0 to 5 its x is the region id.
  rendering.DrawClip(GetAction(), GetRegion(page), GetOffset(), GetTransform(page));
}

// ---- CPDGraphicsMode -------------------------------------------------------------

CPDGraphicsMode::CPDGraphicsMode() { SetObjectType(kType); }

CPDGraphicsMode::CPDGraphicsMode(tagPDGraphicsMode& mode) : m_stru(mode) { SetObjectType(kType); }

void CPDGraphicsMode::SetMode(unsigned char kind, unsigned char v) {
  // Kind and value change together because the union holds one value at a time. Setting the
  // anti-alias mode and then the compositing mode leaves only the latter, with kind 3.
  m_stru.kind = kind;
  m_stru.value.mode = v;
}

void CPDGraphicsMode::SetRenderingOrigin(const tagPDPoint& p) {
  m_stru.kind = kRenderingOrigin;
  m_stru.value.origin = p;
}

void CPDGraphicsMode::SetClearClolr(const tagPDColorAlpha& c) {
  m_stru.kind = kClearColor;
  m_stru.value.color = c;
}

unsigned long CPDGraphicsMode::GetSerializeSize() {
  unsigned long size = kHeaderRoom + 1;
  // Kinds 0 to 4 share the one-byte form, so this comparison relies on kInterpolationMode being
  // the last of them. A kind above 6 is stored as its kind byte alone.
  if (m_stru.kind <= kInterpolationMode) return size + 1;
  if (m_stru.kind == kRenderingOrigin) return size + CPDPoint::SizeOf(m_stru.value.origin);
  if (m_stru.kind == kClearColor) return size + 4;
  return size;
}

bool CPDGraphicsMode::ReadBody(CPDArchive& ar, CPDDoc&) {
  m_stru = tagPDGraphicsMode{};
  if (!ReadU8(ar, m_stru.kind)) return false;
  if (m_stru.kind <= kInterpolationMode) return ReadU8(ar, m_stru.value.mode);
  if (m_stru.kind == kRenderingOrigin) {
    // Read into a local first, so the union is changed only once the whole point has arrived.
    tagPDPoint p{};
    if (!CPDPoint::Read(ar, p)) return false;
    m_stru.value.origin = p;
    return true;
  }
  if (m_stru.kind == kClearColor) {
    tagPDColorAlpha c{};
    if (!ReadColor(ar, c)) return false;
    m_stru.value.color = c;
  }
  // An unknown kind is accepted with no value, matching what WriteBody stores for it.
  return true;
}

bool CPDGraphicsMode::WriteBody(CPDArchive& ar, CPDDoc&) {
  ar << m_stru.kind;
  if (m_stru.kind <= kInterpolationMode) {
    ar << m_stru.value.mode;
  } else if (m_stru.kind == kRenderingOrigin) {
    CPDPoint::Write(ar, m_stru.value.origin);
  } else if (m_stru.kind == kClearColor) {
    WriteColor(ar, m_stru.value.color);
  }
  return true;
}

void CPDGraphicsMode::Draw(CPDRendering& rendering, CPDWbPage*) {
  // The renderer must interpret the pointer by kind: an unsigned char for 0 to 4, a tagPDPoint for
  // 5, a tagPDColorAlpha for 6, and null for anything else. It points into this record's own
  // m_stru.
  void* value = nullptr;
  if (m_stru.kind <= kInterpolationMode) {
    value = &m_stru.value.mode;
  } else if (m_stru.kind == kRenderingOrigin) {
    value = &m_stru.value.origin;
  } else if (m_stru.kind == kClearColor) {
    value = &m_stru.value.color;
  }
  rendering.SetDrawingMode(m_stru.kind, value);
}

// ---- CPDBitmapDraw ---------------------------------------------------------------

CPDBitmapDraw::CPDBitmapDraw() {
  SetObjectType(kType);
  Reset();
}

void CPDBitmapDraw::Reset() {
  m_stru = tagPDBitmapDraw{};
  // Zero filling is not enough for the ids: 0 would be looked up like any other id, whereas kNoID
  // is refused at once.
  m_stru.bitmapId = kNoID;
  m_stru.rawBitmapId = kNoID;
  m_stru.transformId = kNoID;
}

void CPDBitmapDraw::SetBitmapID(uint32_t id) { SetID(m_stru.bitmapId, id); }
void CPDBitmapDraw::SetRawBitmapID(uint32_t id) { SetID(m_stru.rawBitmapId, id); }

unsigned long CPDBitmapDraw::GetSerializeSize() {
  tagPDSize src = m_stru.srcSize, raw = m_stru.rawSrcSize;
  // No flags byte exists here, so the three ids take 4 bytes each even when they are kNoID.
  return kHeaderRoom + CPDPoint::SizeOf(m_stru.dstUpperLeft) + CPDPoint::SizeOf(m_stru.dstUpperRight) +
         CPDPoint::SizeOf(m_stru.dstLowerLeft) + CPDPoint::SizeOf(m_stru.srcPosition) +
         CPDSize(src).GetSerializeSize() + 4 + CPDPoint::SizeOf(m_stru.rawSrcPosition) +
         CPDSize(raw).GetSerializeSize() + 4 + 4;
}

bool CPDBitmapDraw::ReadBody(CPDArchive& ar, CPDDoc& doc) {
  Reset();
  // The order is fixed and must match WriteBody field by field. A failure part way returns false
  // with the earlier fields already filled in.
  return CPDPoint::Read(ar, m_stru.dstUpperLeft) && CPDPoint::Read(ar, m_stru.dstUpperRight) &&
         CPDPoint::Read(ar, m_stru.dstLowerLeft) && CPDPoint::Read(ar, m_stru.srcPosition) &&
         CPDSize(m_stru.srcSize).SerializeFromArchive(ar, doc) && ReadID(ar, m_stru.bitmapId) &&
         CPDPoint::Read(ar, m_stru.rawSrcPosition) && CPDSize(m_stru.rawSrcSize).SerializeFromArchive(ar, doc) &&
         ReadID(ar, m_stru.rawBitmapId) && ReadID(ar, m_stru.transformId);
}

bool CPDBitmapDraw::WriteBody(CPDArchive& ar, CPDDoc& doc) {
  for (const tagPDPoint& p : {m_stru.dstUpperLeft, m_stru.dstUpperRight, m_stru.dstLowerLeft, m_stru.srcPosition}) {
    CPDPoint::Write(ar, p);
  }
  tagPDSize src = m_stru.srcSize, raw = m_stru.rawSrcSize;
  CPDSize(src).SerializeToArchive(ar, doc);
  WriteID(ar, m_stru.bitmapId);
  CPDPoint::Write(ar, m_stru.rawSrcPosition);
  CPDSize(raw).SerializeToArchive(ar, doc);
  WriteID(ar, m_stru.rawBitmapId);
  WriteID(ar, m_stru.transformId);
  return true;
}

CPDBitmap2* CPDBitmapDraw::GetBitmap(CPDWbPage* page) const {
  return m_bitmap.Resolve(m_pDocument, page, m_stru.bitmapId);
}
CPDBitmap2* CPDBitmapDraw::GetRawBitmap(CPDWbPage* page) const {
  return m_rawBitmap.Resolve(m_pDocument, page, m_stru.rawBitmapId);
}
CPDMatrix* CPDBitmapDraw::GetTransform(CPDWbPage* page) const {
  // With no presence bit, a transformId of kNoID is what says there is no transform.
  return m_transform.Resolve(m_pDocument, page, m_stru.transformId);
}

void CPDBitmapDraw::Draw(CPDRendering& rendering, CPDWbPage* page) {
  const CPDBitmap2* bitmap = GetBitmap(page);
  // The transform may be null and is still passed on; only a missing bitmap stops the drawing.
  if (bitmap == nullptr) return;
  rendering.DrawImage(bitmap, GetTransform(page), m_stru.dstUpperLeft, m_stru.dstUpperRight,
                      m_stru.dstLowerLeft, m_stru.srcPosition, m_stru.srcSize);
}
