// Annotation, console, clipboard and transfer records. The older records
// begin with the ASCE id; the newer annotation records begin with their own
// fixed size (always written as the record's size) and then the ASCE id.
// Value fields are carried unchanged: only their widths and order matter.
#pragma once

#include <array>
#include <cstdint>

#include "appshare/tshapi/ts_value_records.h"

#pragma pack(push, 1)

// Records that begin with their own size.
template <class Derived, uint32_t Size>
struct TSSizedRecord : TSRecord<Derived, Size> {
  void Normalize() { static_cast<Derived*>(this)->recordSize = Size; }
};

struct TSHilightAnnotationPDU : TSRecord<TSHilightAnnotationPDU, 15> {
  static constexpr uint8_t kType = 113;
  uint32_t asceId = 0;
  uint32_t value = 0;
  TSPen pen;
  uint16_t pointCount = 0;
  TS_FIELDS(asceId, value, pen, pointCount)
  uint64_t VariableSize() const { return uint64_t{pointCount} * TSPoint16::kSize; }
};

// The freehand record and the new highlight share one layout.
template <class Derived, uint8_t Type>
struct TSPointsAnnotation : TSSizedRecord<Derived, 20> {
  static constexpr uint8_t kType = Type;
  uint32_t recordSize = 20;
  uint32_t asceId = 0;
  uint32_t value1 = 0;
  uint8_t value2 = 0;
  TSPen pen;
  uint16_t pointCount = 0;
  TS_FIELDS(recordSize, asceId, value1, value2, pen, pointCount)
  uint64_t VariableSize() const { return uint64_t{pointCount} * TSPoint16::kSize; }
};
struct TSFreehandAnnotationPDU : TSPointsAnnotation<TSFreehandAnnotationPDU, 114> {};
struct TSNewHilightAnnotationPDU : TSPointsAnnotation<TSNewHilightAnnotationPDU, 123> {};

// Line, ellipse, rectangle, check mark and X mark: two points or a
// bounding rectangle.
template <class Derived, uint8_t Type>
struct TSShapeAnnotation : TSSizedRecord<Derived, 26> {
  static constexpr uint8_t kType = Type;
  uint32_t recordSize = 26;
  uint32_t asceId = 0;
  uint32_t value1 = 0;
  uint8_t value2 = 0;
  TSPen pen;
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;
  TS_FIELDS(recordSize, asceId, value1, value2, pen, x1, y1, x2, y2)
};
struct TSLineAnnotationPDU : TSShapeAnnotation<TSLineAnnotationPDU, 115> {};
struct TSEllipseAnnotationPDU : TSShapeAnnotation<TSEllipseAnnotationPDU, 116> {};
struct TSRectAnnotationPDU : TSShapeAnnotation<TSRectAnnotationPDU, 117> {};
struct TSCheckAnnotationPDU : TSShapeAnnotation<TSCheckAnnotationPDU, 121> {};
struct TSXMarkAnnotationPDU : TSShapeAnnotation<TSXMarkAnnotationPDU, 122> {};

// The text annotation's font, in memory order; on the wire its members
// travel shuffled (see TSTextAnnotationPDU).
struct tagTSAnnotFontAttribute {
  int16_t a = 0;
  int16_t b = 0;
  int16_t c = 0;
  uint8_t d = 0;
  uint16_t e0 = 0;  // the ten bytes e, as five words
  uint16_t e1 = 0;
  uint16_t e2 = 0;
  uint16_t e3 = 0;
  uint16_t e4 = 0;
  uint8_t f = 0;
  int16_t g = 0;
};

// The face name (f bytes) and then the text (t bytes) follow.
struct TSTextAnnotationPDU : TSSizedRecord<TSTextAnnotationPDU, 46> {
  static constexpr uint8_t kType = 118;
  uint32_t recordSize = 46;
  uint32_t asceId = 0;
  uint32_t value1 = 0;
  uint8_t value2 = 0;
  TSColor color;
  int16_t x = 0;
  int16_t y = 0;
  tagTSAnnotFontAttribute font;
  uint16_t zero = 0;  // written as 0, skipped when read
  uint16_t faceNameLength = 0;
  uint16_t textLength = 0;
  TS_FIELDS(recordSize, asceId, value1, value2, color, x, y, font.a, font.e1, font.d, font.b,
            font.c, font.e0, font.e3, font.g, font.e2, font.f, font.e4, zero, faceNameLength,
            textLength)
  void Normalize() {
    recordSize = kSize;
    zero = 0;
  }
  void AfterRead() { zero = 0; }
  uint64_t VariableSize() const { return uint64_t{faceNameLength} + textLength; }
};

struct TSPointerAnnotationPDU : TSSizedRecord<TSPointerAnnotationPDU, 27> {
  static constexpr uint8_t kType = 124;
  uint32_t recordSize = 27;
  uint32_t asceId = 0;
  uint8_t value1 = 0;
  uint32_t value2 = 0;
  uint32_t value3 = 0;
  TSColor color;
  int16_t x = 0;
  int16_t y = 0;
  uint8_t value4 = 0;
  uint16_t textLength = 0;
  TS_FIELDS(recordSize, asceId, value1, value2, value3, color, x, y, value4, textLength)
  uint64_t VariableSize() const { return textLength; }
};

struct TSLaserPointerAnnotationPDU : TSSizedRecord<TSLaserPointerAnnotationPDU, 13> {
  static constexpr uint8_t kType = 125;
  uint32_t recordSize = 13;
  uint32_t asceId = 0;
  uint8_t value = 0;
  int16_t x = 0;
  int16_t y = 0;
  TS_FIELDS(recordSize, asceId, value, x, y)
};

struct TSDelAnnotationPDU : TSSizedRecord<TSDelAnnotationPDU, 13> {
  static constexpr uint8_t kType = 126;
  uint32_t recordSize = 13;
  uint32_t asceId = 0;
  uint8_t value1 = 0;
  uint16_t value2 = 0;
  uint16_t value3 = 0;
  TS_FIELDS(recordSize, asceId, value1, value2, value3)
};

struct TSReplyAnnotationPDU : TSSizedRecord<TSReplyAnnotationPDU, 25> {
  static constexpr uint8_t kType = 127;
  uint32_t recordSize = 25;
  uint32_t asceId = 0;
  uint32_t value1 = 0;
  uint8_t value2 = 0;
  uint32_t value3 = 0;
  uint32_t value4 = 0;
  uint32_t value5 = 0;
  TS_FIELDS(recordSize, asceId, value1, value2, value3, value4, value5)
};

struct TSUndoRedoAnnotationPDU : TSSizedRecord<TSUndoRedoAnnotationPDU, 22> {
  static constexpr uint8_t kType = 155;
  uint32_t recordSize = 22;
  uint32_t asceId = 0;
  uint8_t value1 = 0;
  uint8_t value2 = 0;
  uint32_t value3 = 0;
  uint32_t value4 = 0;
  uint32_t value5 = 0;
  TS_FIELDS(recordSize, asceId, value1, value2, value3, value4, value5)
};

// Create, close and remote close of a console.
template <class Derived, uint8_t Type>
struct TSConsoleIdRecord : TSRecord<Derived, 6> {
  static constexpr uint8_t kType = Type;
  uint32_t asceId = 0;
  uint16_t consoleId = 0;
  TS_FIELDS(asceId, consoleId)
};
struct TSCreateConsolePDU : TSConsoleIdRecord<TSCreateConsolePDU, 140> {};
struct TSCloseConsolePDU : TSConsoleIdRecord<TSCloseConsolePDU, 141> {};
struct TSRemoteCloseConsolePDU : TSConsoleIdRecord<TSRemoteCloseConsolePDU, 142> {};

struct TSOutputToConsolePDU : TSRecord<TSOutputToConsolePDU, 4010> {
  static constexpr uint8_t kType = 143;
  uint32_t asceId = 0;
  uint16_t consoleId = 0;
  int8_t value1 = 0;
  int8_t value2 = 0;
  int8_t value3 = 0;
  int8_t value4 = 0;
  std::array<uint8_t, 4000> text{};
  TS_FIELDS(asceId, consoleId, value1, value2, value3, value4, text)
};

struct TSSetConsoleCursorPDU : TSRecord<TSSetConsoleCursorPDU, 10> {
  static constexpr uint8_t kType = 144;
  uint32_t asceId = 0;
  uint16_t consoleId = 0;
  int8_t value1 = 0;
  int8_t value2 = 0;
  int8_t value3 = 0;
  int8_t value4 = 0;
  TS_FIELDS(asceId, consoleId, value1, value2, value3, value4)
};

// The size s and the two parts (n, then m bytes) must all fit in the bytes
// that follow.
struct TSClipboardPDU : TSRecord<TSClipboardPDU, 16> {
  static constexpr uint8_t kType = 153;
  uint32_t asceId = 0;
  uint16_t value1 = 0;
  uint8_t firstLength = 0;
  uint32_t size = 0;
  uint32_t secondLength = 0;
  uint8_t value2 = 0;
  TS_FIELDS(asceId, value1, firstLength, size, secondLength, value2)
  uint64_t VariableSize() const {
    uint64_t parts = uint64_t{firstLength} + secondLength;
    return parts > size ? parts : size;
  }
};

struct TSBinaryDataPDU : TSRecord<TSBinaryDataPDU, 24> {
  static constexpr uint8_t kType = 154;
  uint32_t asceId = 0;
  uint16_t value1 = 0;
  uint32_t value2 = 0;
  uint32_t value3 = 0;
  uint32_t value4 = 0;
  uint32_t dataLength = 0;
  uint16_t value5 = 0;
  TS_FIELDS(asceId, value1, value2, value3, value4, dataLength, value5)
  uint64_t VariableSize() const { return dataLength; }
};

// k bytes of the cursor at 32 bits per pixel follow.
struct TSCursorImagePDU : TSRecord<TSCursorImagePDU, 16> {
  static constexpr uint8_t kType = 151;
  uint32_t asceId = 0;
  uint8_t value1 = 0;
  uint8_t width = 0;
  uint8_t height = 0;
  uint8_t value2 = 0;
  uint8_t value3 = 0;
  TSColorRGB color;
  uint32_t imageSize = 0;
  TS_FIELDS(asceId, value1, width, height, value2, value3, color, imageSize)
  uint64_t VariableSize() const { return imageSize; }
};

// Has no type code of its own.
struct TSUpdatedBitmapPDU : TSRecord<TSUpdatedBitmapPDU, 18> {
  uint32_t asceId = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bitsPerPixel = 0;
  uint32_t value1 = 0;
  uint8_t value2 = 0;
  int16_t value3 = 0;
  int16_t value4 = 0;
  TS_FIELDS(asceId, width, height, bitsPerPixel, value1, value2, value3, value4)
};

#pragma pack(pop)
