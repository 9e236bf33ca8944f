// Colour maths: RGB bytes to and from HSL, HSV and YUV, relative HSL
// changes, grey levels, the average colour of a bitmap and colours between
// two colours.
#pragma once

#include <cstdint>

#include "documentshare/image/img_dib.h"

extern "C" {

// HSL: doubles in [0, 1], the hue a fraction of a turn.
void RGBToHSL(int red, int green, int blue, double* hue, double* saturation, double* lightness);
void HSLToRGB(double hue, double saturation, double lightness, uint8_t* red, uint8_t* green,
              uint8_t* blue);
// HSV: hue in degrees (-1 for black, 0 for any other grey), saturation in
// [0, 1], value 0..255.
void RGBToHSV(int red, int green, int blue, float* hue, float* saturation, float* value);
void HSVToRGB(float hue, float saturation, float value, uint8_t* red, uint8_t* green, uint8_t* blue);
void RGBToYUV(int red, int green, int blue, float* y, float* u, float* v);
// Each channel keeps the low 8 bits of the truncated value (no clamping).
void YUVToRGB(float y, float u, float v, uint8_t* red, uint8_t* green, uint8_t* blue);
// Each component grows by its own share (dH = 0.1: hue + 10 %), clamped.
void AdjustHSL(int red, int green, int blue, double dHue, double dSaturation, double dLightness,
               uint8_t* outRed, uint8_t* outGreen, uint8_t* outBlue);
// Grey from three floored tables: white gives 253.
void GrayScaleColor8(int red, int green, int blue, uint8_t* outRed, uint8_t* outGreen,
                     uint8_t* outBlue);
// Red + green * 256 + blue * 65536 of the average pixel; 0 for a missing
// argument, a side of 0 or below, too many pixels or an unknown bit count.
uint32_t AverageDIBColor(const tagBITMAPINFO* header, const uint8_t* rows);
// Colours are red, green, blue bytes. Unknown modes write nothing.
void GradientColor(const uint8_t* c1, const uint8_t* c2, float x, uint8_t mode, uint8_t* out);
// Has no effect.
void AverageImageColor(const void* image, const void* parameters);

}  // extern "C"
