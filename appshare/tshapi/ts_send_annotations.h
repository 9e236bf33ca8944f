// Send-side annotations (buffer 2), clipboard transfer and cursor image
// (buffer 1). Value fields are carried unchanged. All return 0.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_annotation_records.h"
#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_value_records.h"

// Point annotations: a count of kTShMaxAnnotationPoints or more sends nothing.
constexpr uint16_t kTShMaxAnnotationPoints = 2000;
int TSAPI_HilightAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value, TSPen pen, uint16_t pointCount,
                            const TSPoint16* points);
int TSAPI_FreehandAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSPen pen,
                             uint16_t pointCount, const TSPoint16* points);
int TSAPI_NewHilightAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSPen pen,
                               uint16_t pointCount, const TSPoint16* points);

// Two points, or a bounding rectangle for the ellipse.
int TSAPI_LineAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSPen pen, int16_t x1,
                         int16_t y1, int16_t x2, int16_t y2);
int TSAPI_EllipseAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSPen pen,
                            int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int TSAPI_RectAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSPen pen, int16_t x1,
                         int16_t y1, int16_t x2, int16_t y2);
int TSAPI_CheckAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSPen pen,
                          int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int TSAPI_XMarkAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSPen pen,
                          int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The record, then the face name bytes and the text bytes.
int TSAPI_TextAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, TSColor color,
                         int16_t x, int16_t y, const tagTSAnnotFontAttribute* font, uint16_t faceNameLength,
                         const char* faceName, uint16_t textLength, const char* text);
int TSAPI_PointerAnnotation(tagTsAsce* context, uint32_t asceId, uint8_t value1, uint32_t value2, uint32_t value3,
                            TSColor color, int16_t x, int16_t y, uint8_t value4, uint16_t textLength,
                            const char* text);
int TSAPI_LaserPointerAnnotation(tagTsAsce* context, uint32_t asceId, uint8_t value, int16_t x, int16_t y);
int TSAPI_DelAnnotation(tagTsAsce* context, uint32_t asceId, uint8_t value1, uint16_t value2, uint16_t value3);
int TSAPI_ReplyAnnotation(tagTsAsce* context, uint32_t asceId, uint32_t value1, uint8_t value2, uint32_t value3,
                          uint32_t value4, uint32_t value5);
int TSAPI_UndoRedoAnnotation(tagTsAsce* context, uint32_t asceId, uint8_t value1, uint8_t value2, uint32_t value3,
                             uint32_t value4, uint32_t value5);

// The clipboard (type 153): the record announces the name and the data
// together as its size, then the name and the data follow.
int TSAPI_TransferClipboard(tagTsAsce* context, uint32_t asceId, uint16_t value1, uint8_t nameLength,
                            const char* name, uint32_t dataLength, const uint8_t* data, uint8_t value2);

// The cursor image (type 151): the pixels (a bottom-up DIB at bits per
// pixel, with its palette at 8 bits or fewer) go as top-down 32-bit rows.
// Nothing is sent when they cannot be translated, or for a side above 255.
int TSAPI_SendCursorImage(tagTsAsce* context, int width, int height, int bits, const TSColorRGB* palette,
                          const uint8_t* pixels, uint8_t hotX, uint8_t hotY, TSColorRGB color, uint8_t flags);
