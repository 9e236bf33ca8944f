/*
 * Turns each annotation, clipboard or cursor-image call into one fixed record plus an optional
 * tail of variable bytes, and hands both to TShSendRecord. Annotations go to send buffer 2, the
 * clipboard and the cursor image to send buffer 1. A length or count kept in the record describes
 * the tail, so it is forced to zero when the matching pointer is null. Two templates carry the
 * calls whose records share the same fields; the others fill their record by hand. Return values
 * say nothing about whether a record went out.
 */
#include "appshare/tshapi/ts_send_annotations.h"

#include <string>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_send_packets.h"
#include "appshare/util/as_trace.h"

namespace {

// R is a record with asceId, value1, value2, pen and pointCount; the points follow it on the wire.
// The freehand and the new highlight annotation both come through here and differ only in R.
template <class R>
int PointsAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSPen pen,
                     uint16_t pointCount, const TSPoint16* points) {
  // An oversized list is dropped whole, not cut short: 1999 points go, 2000 send no record.
  if (pointCount >= kTShMaxAnnotationPoints) return 0;
  R r;
  r.asceId = asceId;
  r.value1 = value1;
  r.value2 = value2;
  r.pen = pen;
  // The count must match the tail. With null points the record still goes, announcing 0 points,
  // whatever count the caller passed.
  r.pointCount = points ? pointCount : 0;
  // The send is given a pointer into this vector, so it has to outlive the TShSendRecord call.
  const std::vector<uint8_t> tail = TShRecordBytes(points, r.pointCount);
  TShSendRecord(kTShSendBuffer2, context, r, {{tail.data(), tail.size()}});
  return 0;
}

// Serves the records made of two coordinate pairs. The pairs are copied as given: no corner is
// swapped or clipped, so x1 may be greater than x2. There is no tail.
template <class R>
int ShapeAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSPen pen, int16_t x1,
                    int16_t y1, int16_t x2, int16_t y2) {
  R r;
  r.asceId = asceId;
  r.value1 = value1;
  r.value2 = value2;
  r.pen = pen;
  r.x1 = x1;
  r.y1 = y1;
  r.x2 = x2;
  r.y2 = y2;
  TShSendRecord(kTShSendBuffer2, context, r);
  return 0;
}

}  // namespace

int TSAPI_HilightAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value, TSPen pen, uint16_t pointCount,
                            const TSPoint16* points) {
  if (pointCount >= kTShMaxAnnotationPoints) return 0;
  // This record has a single value field, so PointsAnnotation, which sets value1 and value2,
  // cannot fill it. The count limit and the null handling repeat the rules used there.
  TSHilightAnnotationPDU r;
  r.asceId = asceId;
  r.value = value;
  r.pen = pen;
  r.pointCount = points ? pointCount : 0;
  const std::vector<uint8_t> tail = TShRecordBytes(points, r.pointCount);
  TShSendRecord(kTShSendBuffer2, context, r, {{tail.data(), tail.size()}});
  return 0;
}

int TSAPI_FreehandAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSPen pen,
                             uint16_t pointCount, const TSPoint16* points) {
  return PointsAnnotation<TSFreehandAnnotationPDU>(context, asceId, value1, value2, pen, pointCount, points);
}

int TSAPI_NewHilightAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSPen pen,
                               uint16_t pointCount, const TSPoint16* points) {
  // This test only writes the trace line; PointsAnnotation makes the same test again and is what
  // drops the annotation.
  if (pointCount >= kTShMaxAnnotationPoints)
    AsTrace(4, "TSAPI_NewHilightAnnotation:annotation object canceled, to much points %d,Max=2000", int(pointCount));
  return PointsAnnotation<TSNewHilightAnnotationPDU>(context, asceId, value1, value2, pen, pointCount, points);
}

int TSAPI_LineAnnotation(tagTsAsce* c, uint32_t a, uint32_t v1, uint8_t v2, TSPen p, int16_t x1, int16_t y1, int16_t x2,
                         int16_t y2) {
  return ShapeAnnotation<TSLineAnnotationPDU>(c, a, v1, v2, p, x1, y1, x2, y2);
}
int TSAPI_EllipseAnnotation(tagTsAsce* c, uint32_t a, uint32_t v1, uint8_t v2, TSPen p, int16_t x1, int16_t y1,
                            int16_t x2, int16_t y2) {
  return ShapeAnnotation<TSEllipseAnnotationPDU>(c, a, v1, v2, p, x1, y1, x2, y2);
}
int TSAPI_RectAnnotation(tagTsAsce* c, uint32_t a, uint32_t v1, uint8_t v2, TSPen p, int16_t x1, int16_t y1, int16_t x2,
                         int16_t y2) {
  return ShapeAnnotation<TSRectAnnotationPDU>(c, a, v1, v2, p, x1, y1, x2, y2);
}
int TSAPI_CheckAnnotation(tagTsAsce* c, uint32_t a, uint32_t v1, uint8_t v2, TSPen p, int16_t x1, int16_t y1,
                          int16_t x2, int16_t y2) {
  return ShapeAnnotation<TSCheckAnnotationPDU>(c, a, v1, v2, p, x1, y1, x2, y2);
}
int TSAPI_XMarkAnnotation(tagTsAsce* c, uint32_t a, uint32_t v1, uint8_t v2, TSPen p, int16_t x1, int16_t y1,
                          int16_t x2, int16_t y2) {
  return ShapeAnnotation<TSXMarkAnnotationPDU>(c, a, v1, v2, p, x1, y1, x2, y2);
}

int TSAPI_TextAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSColor color,
                         int16_t x, int16_t y, const tagTSAnnotFontAttribute* font, uint16_t faceNameLength,
                         const char* faceName, uint16_t textLength, const char* text) {
  TSTextAnnotationPDU r;
  r.asceId = asceId;
  r.value1 = value1;
  r.value2 = value2;
  r.color = color;
  r.x = x;
  r.y = y;
  // Without a font the record keeps the font attributes it was constructed with.
  if (font) r.font = *font;
  // Both lengths are settled before the trace and the send, because each reads them back from the
  // record.
  r.faceNameLength = faceName ? faceNameLength : 0;
  r.textLength = text ? textLength : 0;
  // The caller's texts are counted and need not end in a zero, while the trace's %s needs one,
  // hence the copies. The wire bytes still come from the caller's own pointers.
  const std::string faceNameText(faceName ? faceName : "", r.faceNameLength), textText(text ? text : "", r.textLength);
  AsTrace(1, "send1 text annotation font:%s, text:%s, pdusize:%d, totalsize:%d, char:%d, font:%d\n",
          faceNameText.c_str(), textText.c_str(), int(r.kSize), int(r.kSize + r.VariableSize()), int(r.textLength),
          int(r.faceNameLength));
  // Nothing but the two lengths in the record separates the face name from the text, so the order
  // of the tail parts has to stay as it is.
  TShSendRecord(kTShSendBuffer2, context, r, {{faceName, r.faceNameLength}, {text, r.textLength}});
  return 0;
}

int TSAPI_PointerAnnotation(tagTsAsce* context, uint32_t asceId, uint8_t value1, uint32_t value2, uint32_t value3,
                            TSColor color, int16_t x, int16_t y, uint8_t value4, uint16_t textLength,
                            const char* text) {
  TSPointerAnnotationPDU r;
  r.asceId = asceId;
  r.value1 = value1;
  r.value2 = value2;
  r.value3 = value3;
  r.color = color;
  r.x = x;
  r.y = y;
  r.value4 = value4;
  // A null text is announced as length 0, and the pointer annotation goes without a tail.
  r.textLength = text ? textLength : 0;
  TShSendRecord(kTShSendBuffer2, context, r, {{text, r.textLength}});
  return 0;
}

int TSAPI_LaserPointerAnnotation(tagTsAsce* context, uint32_t asceId, uint8_t value, int16_t x, int16_t y) {
  TSLaserPointerAnnotationPDU r;
  r.asceId = asceId;
  r.value = value;
  r.x = x;
  r.y = y;
  TShSendRecord(kTShSendBuffer2, context, r);
  return 0;
}

int TSAPI_DelAnnotation(tagTsAsce* context, uint32_t asceId, uint8_t value1, uint16_t value2, uint16_t value3) {
  TSDelAnnotationPDU r;
  r.asceId = asceId;
  r.value1 = value1;
  r.value2 = value2;
  r.value3 = value3;
  TShSendRecord(kTShSendBuffer2, context, r);
  return 0;
}

int TSAPI_ReplyAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, uint32_t value3,
                          uint32_t value4, uint32_t value5) {
  TSReplyAnnotationPDU r;
  r.asceId = asceId;
  r.value1 = value1;
  r.value2 = value2;
  r.value3 = value3;
  r.value4 = value4;
  r.value5 = value5;
  TShSendRecord(kTShSendBuffer2, context, r);
  return 0;
}

int TSAPI_UndoRedoAnnotation(tagTsAsce* context, uint32_t asceId, uint8_t value1, uint8_t value2, uint32_t value3,
                             uint32_t value4, uint32_t value5) {
  TSUndoRedoAnnotationPDU r;
  r.asceId = asceId;
  r.value1 = value1;
  r.value2 = value2;
  r.value3 = value3;
  r.value4 = value4;
  r.value5 = value5;
  TShSendRecord(kTShSendBuffer2, context, r);
  return 0;
}

int TSAPI_TransferClipboard(tagTsAsce* context, uint32_t asceId, uint16_t value1, uint8_t nameLength,
                            const char* name, uint32_t dataLength, const uint8_t* data, uint8_t value2) {
  TSClipboardPDU r;
  r.asceId = asceId;
  r.value1 = value1;
  r.firstLength = name ? nameLength : 0;
  r.secondLength = data ? dataLength : 0;
  // Added in 64 bits so that the sum cannot wrap: a 255-byte name with 0xFFFFFFFF data bytes makes
  // 4294967550, which is refused below, where a 32-bit sum would have come out as 254.
  const uint64_t size = uint64_t(r.firstLength) + r.secondLength;
  if (size > 0xFFFFFFFFu) return 0;
  r.size = uint32_t(size);
  r.value2 = value2;
  TShSendRecord(kTShSendBuffer1, context, r, {{name, r.firstLength}, {data, r.secondLength}});
  return 0;
}

int TSAPI_SendCursorImage(tagTsAsce* context, int width, int height, int bits, const TSColorRGB* palette,
                          const uint8_t* pixels, uint8_t hotX, uint8_t hotY, TSColorRGB color, uint8_t flags) {
  // The record carries each side in one byte.
  if (width < 0 || height < 0 || width > 255 || height > 255) return 0;
  TSCursorImagePDU r;
  // The sender's id comes from the context here; the other calls take it as a parameter.
  r.asceId = context->localASCEInfo.asceId;
  r.value1 = flags;
  r.width = uint8_t(width);
  r.height = uint8_t(height);
  r.value2 = hotX;
  r.value3 = hotY;
  r.color = color;
  void* image = nullptr;
  if (pixels) {
    uint32_t size = 0;
    // The translation also reports the byte count, which becomes both the announced size and the
    // tail length. If it fails the function leaves before sending, so no record goes without the
    // picture it was meant to carry.
    image = TranslateTo32BitColorImage(pixels, width, height, bits, palette, &size);
    if (image == nullptr) return 0;
    r.imageSize = size;
  }
  TShSendRecord(kTShSendBuffer1, context, r, {{image, r.imageSize}});
  // The translated picture belongs to this function and is the tail of the send, so it is released
  // only after TShSendRecord returns.
  TShFreeMem(image);
  return 0;
}
