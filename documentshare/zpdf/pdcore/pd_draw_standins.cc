// The drawing calls of the document records, recording into the graphic
// context until the drawing layer paints them.
#include "documentshare/zpdf/pdcore/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pd_view_standins.h"
#include "documentshare/zpdf/pddata/pd_type.h"

namespace {

// Appends one call to the recorder and fills the fields shared by all operations; the caller adds
// its own values right after. Returns null, with nothing recorded, when the context is null or its
// current GC is not a recorder.
PDDrawCall* Begin(void* gc, PDDrawCall::Op op, tagPDColor back, tagPDColor fore,
                  unsigned char rop, const CPDBrush* brush, CPDWbPage* page) {
  // The cast is unchecked: gc must have been a GraphicContext pointer when it was turned into
  // void*.
  auto* context = static_cast<GraphicContext*>(gc);
  if (context == nullptr) return nullptr;
  auto* recorder = dynamic_cast<PDDrawRecorder*>(context->GetCurrentGC());
  if (recorder == nullptr) return nullptr;
  PDDrawCall& c = recorder->calls.emplace_back();
  c.op = op;
  c.mapMode = context->GetMapMode();
  c.back = back;
  c.fore = fore;
  c.rop = rop;
  c.page = page;
  // The brush's id, style and colour are copied, so later changes to the brush do not alter the
  // recorded call.
  if (brush != nullptr) {
    c.hasBrush = true;
    c.brushId = brush->GetObjectID();
    c.brushStyle = brush->GetPDBrushStru().style;
    c.brushColor = brush->GetPDBrushStru().color;
  }
  return &c;
}

}  // namespace

int DrawPath(void* gc, unsigned char kind, unsigned short count, const unsigned char* types,
             const tagPDPoint* points, unsigned char paint, unsigned char settingA,
             unsigned char settingB, tagPDColor back, tagPDColor fore, unsigned char rop,
             const CPDPen* pen, const CPDBrush* brush, uint32_t brushLiteral, CPDWbPage* page) {
  PDDrawCall* c = Begin(gc, PDDrawCall::Path, back, fore, rop, brush, page);
  // The draw functions return 1 even when nothing was recorded, so the result does not tell
  // whether a recorder was there.
  if (c == nullptr) return 1;
  c->values = {kind, count, paint, settingA, settingB};
  c->pen = pen;
  c->brushLiteral = brushLiteral;
  // Coordinates are flattened: a count of 3 gives six entries in points and three in types, with
  // point i at 2*i and 2*i+1. If either array is null both lists stay empty, though values still
  // holds the count.
  for (unsigned i = 0; points != nullptr && types != nullptr && i < count; ++i) {
    c->points.push_back(points[i].x);
    c->points.push_back(points[i].y);
    c->types.push_back(types[i]);
  }
  return 1;
}

int DrawPattern(void* gc, const tagPDPoint& origin, const tagPDSize& size, tagPDColor back,
                tagPDColor fore, unsigned char rop, const CPDBrush* brush, CPDWbPage* page) {
  if (PDDrawCall* c = Begin(gc, PDDrawCall::Pattern, back, fore, rop, brush, page)) {
    c->values = {origin.x, origin.y, size.cx, size.cy};
  }
  return 1;
}

int DrawBitmap(void* gc, const tagPDPoint& dest, const tagPDPoint& src, const tagPDSize& destSize,
               const tagPDSize& srcSize, tagPDColor back, tagPDColor fore, unsigned char rop,
               const CPDBrush* brush, const CPDBitmap* bitmap, CPDWbPage* page) {
  if (PDDrawCall* c = Begin(gc, PDDrawCall::Bitmap, back, fore, rop, brush, page)) {
    // Order matters to readers of the record: destination and source positions take indexes 0 to
    // 3, destination and source sizes 4 to 7.
    c->values = {dest.x, dest.y, src.x, src.y, destSize.cx, destSize.cy, srcSize.cx, srcSize.cy};
    c->bitmap = bitmap;
  }
  return 1;
}

int DrawRegion(void* gc, unsigned char action, short outlineWidth, short outlineHeight,
               tagPDColor back, tagPDColor fore, unsigned char rop, const CPDBrush* brush,
               const CPDRegion* region, CPDWbPage* page) {
  if (PDDrawCall* c = Begin(gc, PDDrawCall::Region, back, fore, rop, brush, page)) {
    c->values = {action, outlineWidth, outlineHeight};
    c->region = region;
  }
  return 1;
}

int DrawClip(void* gc, unsigned char mode, const CPDRegion* region, bool noRegion, CPDWbPage* page) {
  // A clip carries no colours or brush, so the shared fields get empty values and rop 0.
  if (PDDrawCall* c = Begin(gc, PDDrawCall::Clip, {}, {}, 0, nullptr, page)) {
    c->values = {mode};
    c->region = region;
    c->noRegion = noRegion;
  }
  return 1;
}
