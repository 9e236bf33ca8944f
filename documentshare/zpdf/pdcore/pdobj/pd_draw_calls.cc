// The drawing calls of the document records: to the installed drawing
// front, else recorded into the graphic context.
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

tagPDPoint g_RP{-1, -1};
tagPDPoint g_CP{0, 0};

namespace {

// Only the pointer is kept, so the front must stay alive until another one or null is installed.
const PDDrawFront* g_front = nullptr;

// Appends a call to the recorder behind gc and fills in what the calls share. Null means there is
// no context or its current GC is not a PDDrawRecorder. The result points into the recorder's
// vector, so it must be filled before another call is appended, which may move the elements.
PDDrawCall* Begin(void* gc, PDDrawCall::Op op, tagPDColor back, tagPDColor fore,
                  unsigned char rop, const CPDBrush* brush, CPDWbPage* page) {
  auto* context = static_cast<GraphicContext*>(gc);
  if (context == nullptr) return nullptr;
  auto* recorder = dynamic_cast<PDDrawRecorder*>(context->GetCurrentGC());
  if (recorder == nullptr) return nullptr;
  PDDrawCall& c = recorder->calls.emplace_back();
  c.op = op;
  // Taken now because the context's map mode may be different by the time the call is read back.
  c.mapMode = context->GetMapMode();
  c.back = back;
  c.fore = fore;
  c.rop = rop;
  c.page = page;
  if (brush != nullptr) {
    c.hasBrush = true;
    c.brushId = brush->GetObjectID();
    c.brushStyle = brush->GetPDBrushStru().style;
    c.brushColor = brush->GetPDBrushStru().color;
  }
  return &c;
}

}  // namespace

void PDSetDrawFront(const PDDrawFront* front) { g_front = front; }

int DrawPath(void* gc, unsigned char kind, unsigned short count, const unsigned char* types,
             const tagPDPoint* points, unsigned char paint, unsigned char settingA,
             unsigned char settingB, tagPDColor back, tagPDColor fore, unsigned char rop,
             const CPDPen* pen, const CPDBrush* brush, uint32_t brushLiteral, CPDWbPage* page) {
  // The front's answer goes back unchanged. Its path entry is called without a null check, so an
  // installed front must have it set.
  if (g_front != nullptr) {
    return g_front->path(gc, kind, count, types, points, paint, settingA, settingB, back, fore,
                         rop, pen, brush, brushLiteral, page);
  }
  PDDrawCall* c = Begin(gc, PDDrawCall::Path, back, fore, rop, brush, page);
  // Answers 1 as for a recorded call, so the caller can't tell from the result whether anything
  // was kept.
  if (c == nullptr) return 1;
  c->values = {kind, count, paint, settingA, settingB};
  c->pen = pen;
  c->brushLiteral = brushLiteral;
  // Points and types are stored together or not at all. A count of 3 gives six coordinates and
  // three types; with either array null both lists stay empty, while values still holds the count
  // 3.
  for (unsigned i = 0; points != nullptr && types != nullptr && i < count; ++i) {
    c->points.push_back(points[i].x);
    c->points.push_back(points[i].y);
    c->types.push_back(types[i]);
  }
  return 1;
}

int DrawPattern(void* gc, const tagPDPoint& origin, const tagPDSize& size, tagPDColor back,
                tagPDColor fore, unsigned char rop, const CPDBrush* brush, CPDWbPage* page) {
  if (g_front != nullptr) return g_front->pattern(gc, origin, size, back, fore, rop, brush, page);
  if (PDDrawCall* c = Begin(gc, PDDrawCall::Pattern, back, fore, rop, brush, page)) {
    c->values = {origin.x, origin.y, size.cx, size.cy};
  }
  return 1;
}

int DrawBitmap(void* gc, const tagPDPoint& dest, const tagPDPoint& src, const tagPDSize& destSize,
               const tagPDSize& srcSize, tagPDColor back, tagPDColor fore, unsigned char rop,
               const CPDBrush* brush, const CPDBitmap* bitmap, CPDWbPage* page) {
  if (g_front != nullptr) {
    return g_front->bitmap(gc, dest, src, destSize, srcSize, back, fore, rop, brush, bitmap, page);
  }
  if (PDDrawCall* c = Begin(gc, PDDrawCall::Bitmap, back, fore, rop, brush, page)) {
    c->values = {dest.x, dest.y, src.x, src.y, destSize.cx, destSize.cy, srcSize.cx, srcSize.cy};
    // Kept as the caller's pointer, not a copy, so it may be followed only while the bitmap lives.
    // The same goes for recorded pens and regions.
    c->bitmap = bitmap;
  }
  return 1;
}

int DrawRegion(void* gc, unsigned char action, short outlineWidth, short outlineHeight,
               tagPDColor back, tagPDColor fore, unsigned char rop, const CPDBrush* brush,
               const CPDRegion* region, CPDWbPage* page) {
  if (g_front != nullptr) {
    return g_front->region(gc, action, outlineWidth, outlineHeight, back, fore, rop, brush, region,
                           page);
  }
  if (PDDrawCall* c = Begin(gc, PDDrawCall::Region, back, fore, rop, brush, page)) {
    c->values = {action, outlineWidth, outlineHeight};
    c->region = region;
  }
  return 1;
}

int DrawClip(void* gc, unsigned char mode, const CPDRegion* region, bool noRegion, CPDWbPage* page) {
  if (g_front != nullptr) return g_front->clip(gc, mode, region, noRegion, page);
  // A clip has no colours, raster operation or brush, so these are passed as empty. The region and
  // the marker are both stored, which keeps a null region distinct from an explicit request for
  // none.
  if (PDDrawCall* c = Begin(gc, PDDrawCall::Clip, {}, {}, 0, nullptr, page)) {
    c->values = {mode};
    c->region = region;
    c->noRegion = noRegion;
  }
  return 1;
}

// ---- the renderer of the graphics records ----------------------------------

namespace {

PDDrawRecorder* RecorderOf(void* gc) {
  auto* context = static_cast<GraphicContext*>(gc);
  return context == nullptr ? nullptr : dynamic_cast<PDDrawRecorder*>(context->GetCurrentGC());
}

// Unlike Begin it leaves page, colours and brush fields at their defaults; callers set the
// pointers their record has.
PDDrawCall* BeginGraphics(void* gc, PDDrawCall::Op op) {
  PDDrawRecorder* recorder = RecorderOf(gc);
  if (recorder == nullptr) return nullptr;
  PDDrawCall& c = recorder->calls.emplace_back();
  c.op = op;
  c.mapMode = static_cast<GraphicContext*>(gc)->GetMapMode();
  return &c;
}

}  // namespace

namespace {
PDGraphicsDrawingMaker g_graphicsDrawing = nullptr;
}  // namespace

// Renderers call the maker once, in their constructor, so a change affects only those built
// afterwards.
void PDSetGraphicsDrawing(PDGraphicsDrawingMaker maker) { g_graphicsDrawing = maker; }

CPDRendering::CPDRendering(void* target, CPDWbPage* page) : m_pPage(page) {
  // Target is read as a pointer to a GraphicContext pointer, so the holder must have that pointer
  // as its first member. A null target leaves m_pGC null, and calls then answer false unless a
  // drawing was made.
  if (target != nullptr) m_pGC = *static_cast<GraphicContext**>(target);
  // The maker also gets a null target. If it returns no drawing, this renderer records as if none
  // were installed.
  if (g_graphicsDrawing != nullptr) m_pDrawing = g_graphicsDrawing(target, page);
}


bool CPDRendering::DrawVector(const CPDVector* vector, const CPDPen2* pen, const CPDBrush2* brush,
                              const CPDMatrix* transform, CPDWbPage* page) {
  // The page argument is not passed on; the drawing was given the constructor's page.
  if (m_pDrawing) return m_pDrawing->DrawVector(vector, pen, brush, transform) != 0;
  PDDrawCall* c = BeginGraphics(m_pGC, PDDrawCall::Vector);
  if (c == nullptr) return false;
  c->vector = vector;
  c->pen2 = pen;
  c->brush2 = brush;
  c->transform = transform;
  c->page = page;
  // The call has already been recorded here, so a refused one can still be read back. A pen or a
  // brush alone is enough.
  return vector != nullptr && (pen != nullptr || brush != nullptr);
}

bool CPDRendering::DrawRegion(unsigned char action, const CPDRegion2* region, const CPDBrush2* brush,
                              const CPDMatrix* transform) {
  if (m_pDrawing) return m_pDrawing->DrawRegion(action, region, brush, transform) != 0;
  PDDrawCall* c = BeginGraphics(m_pGC, PDDrawCall::Region2);
  if (c == nullptr) return false;
  c->values = {action};
  c->region2 = region;
  c->brush2 = brush;
  c->transform = transform;
  return action == 0 && region != nullptr && brush != nullptr;
}

// When recording, action 6 is accepted with or without a region, actions 0 to 5 only with one, and
// 7 or above is refused even with a region.
bool CPDRendering::DrawClip(unsigned char action, const CPDRegion2* region, const tagPDPoint& offset,
                            const CPDMatrix* transform) {
  if (m_pDrawing) return m_pDrawing->DrawClip(action, region, offset, transform) != 0;
  PDDrawCall* c = BeginGraphics(m_pGC, PDDrawCall::Clip2);
  if (c == nullptr) return false;
  c->values = {action, offset.x, offset.y};
  c->region2 = region;
  c->transform = transform;
  // Reset and set are accepted, translating is not.
  return action == 6 || (action <= 5 && region != nullptr);
}

bool CPDRendering::SetDrawingMode(unsigned char kind, void* value) {
  if (m_pDrawing) return m_pDrawing->SetDrawingMode(kind, value) != 0;
  PDDrawCall* c = BeginGraphics(m_pGC, PDDrawCall::Mode);
  if (c == nullptr) return false;
  c->values = {kind};
  c->hasValue = value != nullptr;
  // A missing value is still recorded, with hasValue false, and must be turned away before the
  // bytes are read below.
  if (value == nullptr) return false;
  const auto* bytes = static_cast<const unsigned char*>(value);
  // The kind decides how much is read from value: one byte up to kind 4, a whole tagPDPoint for 5,
  // four bytes for 6. The caller's buffer must be at least that long. Higher kinds read nothing
  // and are still accepted.
  if (kind <= 4) {
    c->values.push_back(bytes[0]);
  } else if (kind == 5) {
    const auto* p = static_cast<const tagPDPoint*>(value);
    c->values.push_back(p->x);
    c->values.push_back(p->y);
  } else if (kind == 6) {
    // Each byte becomes its own number: 01 02 03 04 is recorded as 6, 1, 2, 3, 4 with the kind in
    // front.
    c->values.insert(c->values.end(), bytes, bytes + 4);
  }
  // Nothing here clears the flag: a value of 2 followed by 3 leaves antiAlias true on the
  // recorder.
  if (kind == 1 && bytes[0] != 3) {
    if (PDDrawRecorder* recorder = RecorderOf(m_pGC)) recorder->antiAlias = true;
  }
  return true;
}

bool CPDRendering::DrawImage(const CPDBitmap2* bitmap, const CPDMatrix* transform,
                             const tagPDPoint& upperLeft, const tagPDPoint& upperRight,
                             const tagPDPoint& lowerLeft, const tagPDPoint& srcPosition,
                             const tagPDSize& srcSize) {
  if (m_pDrawing) {
    return m_pDrawing->DrawImage(bitmap, transform, upperLeft, upperRight, lowerLeft, srcPosition,
                                 srcSize) != 0;
  }
  PDDrawCall* c = BeginGraphics(m_pGC, PDDrawCall::Image);
  if (c == nullptr) return false;
  // Entries 0 to 5 are the three destination corners, 6 and 7 the source position, 8 and 9 the
  // source size.
  c->values = {upperLeft.x,   upperLeft.y,   upperRight.x, upperRight.y, lowerLeft.x,
               lowerLeft.y,   srcPosition.x, srcPosition.y, srcSize.cx,  srcSize.cy};
  c->bitmap2 = bitmap;
  c->transform = transform;
  return bitmap != nullptr;
}

int DrawPDText(void* gc, const tagPDPoint& origin, const tagPDPoint& centre, tagPDColor back,
               tagPDColor text, const PDTextParameter& parameter, unsigned char mode, CPDWbPage* page) {
  // Checked before the front is asked, so a null context gives 0 here, while the other Draw
  // functions hand it to the front or answer 1.
  if (gc == nullptr) return 0;
  if (g_front != nullptr && g_front->text != nullptr) {
    return g_front->text(gc, origin, centre, back, text, parameter, mode, page);
  }
  if (PDDrawCall* c = Begin(gc, PDDrawCall::Text, back, text, 0, nullptr, page)) {
    // A run without a font descriptor is recorded with escapement 0, which keeps the entry at
    // index 7 in place.
    const long escapement =
        parameter.pFontDesc != nullptr ? parameter.pFontDesc->GetPDFontDescriptorStru().nEscapement : 0;
    c->values = {origin.x, origin.y, centre.x, centre.y, mode, static_cast<long>(parameter.dwCount),
                 parameter.byTransparency, escapement};
    // Copied by count because the text has no terminator. Advances start at index 8, so a run of 3
    // characters with advances has 11 values and one without has 8.
    if (parameter.pText != nullptr) c->text.assign(parameter.pText, parameter.dwCount);
    if (parameter.pDelta != nullptr) c->values.insert(c->values.end(), parameter.pDelta, parameter.pDelta + parameter.dwCount);
  }
  return 1;
}
