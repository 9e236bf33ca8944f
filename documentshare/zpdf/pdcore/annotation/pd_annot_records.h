// The records the annotation tools hand to the engine, from which it makes
// the annotation objects: two-point shapes, strokes (their points travel
// beside the record), text notes and pointer marks.
#pragma once

#include <cstdint>

struct tagPDAnnotShape {
  unsigned char kind = 0;
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;
  int16_t penWidth = 0;
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
};
using tagPDAnnotLine = tagPDAnnotShape;
using tagPDAnnotRect = tagPDAnnotShape;
using tagPDAnnotEllipse = tagPDAnnotShape;
using tagPDAnnotCheckMark = tagPDAnnotShape;
using tagPDAnnotXCheckMark = tagPDAnnotShape;

struct tagPDAnnotStroke {
  unsigned char flag = 0;
  int16_t penWidth = 0;
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  uint32_t pointCount = 0;
};
using tagPDAnnotFreeHand = tagPDAnnotStroke;
using tagPDAnnotHilight = tagPDAnnotStroke;

struct tagPDAnnotText {
  unsigned char reserved0 = 0;
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t ascent = 0;
  int16_t descent = 0;
  int16_t height = 0;
  unsigned char charSet = 0;
  int16_t leading = 0;
  int16_t reserved1 = 0;
  int16_t reserved2 = 0;  // not stored
  int16_t reserved3 = 0;
  uint16_t weight = 0;
  unsigned char style = 0;
  int16_t rotation = 0;  // tenths of a degree
};

struct tagPDPointer {
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  unsigned char reserved = 0;  // not stored
  int16_t x = 0;
  int16_t y = 0;
  unsigned char shapeID = 0;
};
