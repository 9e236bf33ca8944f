// The records the shape renderer draws from: plain values, zeroed before
// they are filled; -2 in a kind, style or pattern field means none. Picture
// data and gradient stops a record holds are the caller's. The model builds
// and stores some of them (motion matrices, texture fills), so they live
// with the model and the renderer takes them from here.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

struct tagPDSize16 {
  int16_t cx;
  int16_t cy;
};
struct tagPDRect16 {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

constexpr int32_t kPptNone = -2;

// Picture data kinds.
enum : int32_t { kPptDib = 0, kPptJpeg = 55, kPptImageFile = 56, kPptGif = 57 };

struct tagPDPptPicture {
  uint32_t reserved[4];
  int32_t width;
  int32_t height;
  int32_t bitDepth;
  int32_t dataKind;
  // Bytes held at data.
  uint32_t dataSize;
  unsigned char* data;  // PDAllocMem; null: no picture
};

struct tagPDPptColorFill {
  uint32_t color;
  float transparency;
};
struct tagPDPptPatternFill {
  int32_t pattern;
  uint32_t foreColor;
  uint32_t backColor;
};
struct tagPDPptHatchFill {
  int32_t style;
  uint32_t foreColor;
  uint32_t backColor;
  uint32_t flag;
  int32_t deviceWidth;
  uint32_t value;
};
struct tagPDPptGradientFill {
  int32_t gradientKind;  // 1 one colour, 2 two colours, 3 preset
  int32_t style;
  int32_t variant;
  int32_t preset;
  uint32_t color1;
  float degree;
  uint32_t color2;
};
struct tagPDPptTextureFill {
  uint32_t reserved;
  tagPDPptPicture picture;
};
struct tagPDPptGradientFillEx {
  int32_t gradientKind;
  int32_t style;
  int32_t variant;
  int32_t preset;
  uint32_t color1;
  uint32_t color2;
  float transparency1;
  float transparency2;
  uint32_t values[4];
  int32_t rotateWithShape;
};
struct tagPDPptTextureFillEx {
  tagPDPptPicture picture;
  uint32_t color;
  float transparency;
  int32_t rotateWithShape;
};
struct tagPDPptPatternFillEx {
  int32_t pattern;
  uint32_t foreColor;
  uint32_t backColor;
  float transparency;
  int32_t rotateWithShape;
};
struct tagPDPptPictureFillEx {
  int32_t subKind;
  tagPDPptPicture picture;
  int32_t mode;
  float brightness;
  float contrast;
  uint32_t transparentColor;
  float transparency;
  int32_t rotateWithShape;
  int32_t carried1;
  uint32_t carriedValues[4];
  int32_t carried2;
  uint32_t carriedValue;
  int32_t carried3;
};
struct tagPDPptgs {
  uint32_t color;
  float transparency;
  int32_t position;  // percent
};
// Four percentages in the order left, right, top, bottom.
struct tagPDPptFillRect {
  int32_t left;
  int32_t right;
  int32_t top;
  int32_t bottom;
};
struct tagPDPptXMLGradFill {
  int32_t firstByte;
  int32_t pathKind;  // 17 linear, 19 circle, 22 rectangle, 23 shape
  int32_t byte2;
  int32_t byte3;
  int32_t rotateWithShape;
  tagPDPptFillRect tileRect;
  union {
    struct {
      int32_t angle;  // tenths of a degree
      int32_t scaled;
    } linear;
    struct {
      tagPDPptFillRect fillToRect;
      int32_t pathFlag;
    } path;
  };
  int32_t stopCount;
  tagPDPptgs* stops;  // PDAllocMem; null when stopCount is 0
};
struct tagPDPptXMLPicFill {
  int32_t byte0;
  int32_t byte1;
  tagPDPptPicture picture;
  uint32_t transparentColor;
  uint8_t transparency;
  int8_t brightness;
  int8_t contrast;
  int32_t rotateWithShape;
  tagPDPptFillRect crop;
  int32_t mode;  // 1 stretch, 0 tile
  union {
    tagPDPptFillRect fillRect;
    struct {
      uint8_t bytes[4];  // bytes[0]: alignment code
      uint32_t values[2];
    } tile;
  };
  uint8_t effect;
  union {
    uint32_t duotone[2];
    float threshold;
  } effectData;
  uint32_t startTime;  // ticks at which an animated picture started
  uint32_t zoom;
};

struct tagPDPptFillFormat {
  int32_t kind;
  union {
    tagPDPptColorFill color;
    tagPDPptPatternFill pattern;
    tagPDPptGradientFill gradient;
    tagPDPptTextureFill texture;
    tagPDPptPicture picture;
    tagPDPptHatchFill hatch;
    tagPDPptGradientFillEx gradientEx;
    tagPDPptTextureFillEx textureEx;
    tagPDPptPatternFillEx patternEx;
    tagPDPptPictureFillEx pictureEx;
    tagPDPptXMLGradFill xmlGrad;
    tagPDPptXMLPicFill xmlPic;
  };
};

struct tagPDPptLineFormat {
  int32_t dashStyle;  // -2 patterned line
  int32_t lineStyle;
  uint32_t color;
  uint32_t backColor;
  int32_t pattern;  // -2 solid line
  float transparency;
  float width;  // device pixels
  uint32_t reserved;
  int32_t startArrowStyle, startLengthClass, startWidthClass;
  int32_t endArrowStyle, endLengthClass, endWidthClass;
  uint32_t value;
  uint32_t joinStyle;  // 1 bevel, 2 round, else mitre
};

struct tagPDPptLineFormatEx {
  tagPDPptLineFormat line;  // with line style 6 the arrow fields are the extended ones
  int32_t dashKind;
  int32_t dashValue1;
  int32_t dashLength1;
  int32_t dashValue2;
  int32_t dashLength2;
  int32_t dashLength3;
};

struct tagPDPptShadowFormatXML {
  uint16_t leading;
  uint8_t present;
  uint8_t kind;  // '0' outer, '1' inner
  uint8_t alignment;
  int32_t blur;
  int32_t distance;
  float direction;
  float xScale, yScale;
  float xSkew, ySkew;
  uint8_t byte;
  uint32_t color;
  float transparency;
  uint32_t colorOption;
  uint32_t values[2];
};

struct tagPDPptShadowFormat {
  int32_t type;  // -2 no shadow record
  float offsetX, offsetY;
  uint32_t color;
  float transparency;
  int32_t outlineOption;
  tagPDPptShadowFormatXML xml;
};

struct tagPDPptThreeDFormat {
  int32_t kind;
  float depth;
  float angle1, angle2;
  int32_t settings[4];
  uint32_t color;
  int32_t settings2[2];
};

struct tagPDPptShapePicture {
  uint32_t reserved;
  int32_t colorMode;
  float brightness;
  float contrast;
  float cropLeft, cropRight, cropTop, cropBottom;
  uint32_t transparentColor;
  int32_t hasTransparentColor;
  tagPDPptPicture picture;
};

struct tagPDPptMediaRecord {
  uint32_t words[4];
};
struct tagPDPptShapeMedia {
  uint32_t reserved;
  int32_t kind;  // 1 sound, 2 video, 4 other
  tagPDPptMediaRecord media;
};
struct tagPDPptFont {
  uint32_t words[4];
};

struct tagDMatrix {
  int16_t xOffset, yOffset;
  float xScale, yScale;
  int16_t xCentre, yCentre;
  float rotation;
};

// ---- value conversions: document units to the renderer's -----------------
uint32_t ConvertPDColorToWindowsColor(const tagPDColor& color);
float ConvertPDRotationToWindowsRotation(int16_t tenths);
float ConvertPDTransparencyToWindowsTransparency(uint8_t percent);
float ConvertPDBrightlessToWindowsBrightless(uint8_t percent);
float ConvertPDContrastToWindowsContrast(uint8_t percent);
float ConvertPDBulletSizeToWindowsBulletSize(uint8_t value);
float ConvertPDAngleToWindowsAngle(uint16_t value);
float ConvertPDAdjustmentToPPTAdjustment(int32_t value);
float PDPercentToPPTPercent(int32_t percent);
float ConvertPDPercentToPPTPercent(long value);

