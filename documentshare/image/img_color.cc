/*
 * Converts single colours between RGB bytes and HSL, HSV or YUV, and on top of that shifts a
 * colour, greys it, averages a bitmap or mixes two colours. GradientColor chooses the mix by its
 * mode: it either takes the two colours given or first derives the second from c1 through HSL,
 * then hands both to one of the interpolators. Those convert to their working space, move by the
 * fraction x and convert back. Nothing is kept between calls, so they may come in any order.
 */
#include "documentshare/image/img_color.h"

#include <algorithm>
#include <cmath>

#include "documentshare/image/img_internal.h"

namespace {

// Reads one channel off the hue curve: it climbs from m1 to m2 over the first sixth of the turn,
// holds m2 up to one half, falls back by two thirds and then stays at m1. With m1 = 0 and m2 = 1,
// h = 1/12 gives 0.5. Only one wrap is made, so h must lie between -1 and 2.
double HuetoRGB(double m1, double m2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (6 * h < 1) return m1 + (m2 - m1) * 6 * h;
  if (2 * h < 1) return m2;
  if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
  return m1;
}

void InterpolateRgb(const uint8_t* c1, const uint8_t* c2, float x, uint8_t* out) {
  for (int i = 0; i < 3; ++i) {
    const float v = float(c1[i]) + x * float(int(c2[i]) - int(c1[i]));
    // Adding 0.5 before truncating rounds to the nearest level: from 10 to 13 at x = 0.5 is 11.5,
    // stored as 12.
    out[i] = img::Low8(std::trunc(double(v) + 0.5));
  }
}

void InterpolateHsl(const uint8_t* c1, const uint8_t* c2, float x, bool upwards, uint8_t* out) {
  double h1, s1, l1, h2, s2, l2;
  RGBToHSL(c1[0], c1[1], c1[2], &h1, &s1, &l1);
  RGBToHSL(c2[0], c2[1], c2[2], &h2, &s2, &l2);
  const double s = s1 + x * (s2 - s1);
  const double l = l1 + x * (l2 - l1);
  double h;
  if (upwards) {
    // Equal hues make a full turn of the wheel instead of standing still: h1 = 0.25 at x = 0.5
    // gives -0.25, wrapped to 0.75.
    if (h1 == h2) {
      h = h1 - x;
      if (h < 0) h += 1;
    } else if (h1 > h2) {
      // The way up runs past the end of the wheel here: from 0.9 to 0.1 it is 0.2 long, so x =
      // 0.75 gives 1.05, wrapped to 0.05.
      h = h1 + x * (1 - (h1 - h2));
      if (h > 1) h -= 1;
    } else {
      h = h1 + x * (h2 - h1);
    }
  } else {
    if (h1 == h2) {
      h = h1 + x;
      if (h > 1) h -= 1;
    } else if (h1 > h2) {
      h = h1 - x * (h1 - h2);
    } else {
      h = h1 - x * (1 - (h2 - h1));
      if (h < 0) h += 1;
    }
  }
  HSLToRGB(h, s, l, &out[0], &out[1], &out[2]);
}

void InterpolateYuv(const uint8_t* from, const uint8_t* to, float x, uint8_t* out) {
  float a[3], b[3];
  RGBToYUV(from[0], from[1], from[2], &a[0], &a[1], &a[2]);
  RGBToYUV(to[0], to[1], to[2], &b[0], &b[1], &b[2]);
  float m[3];
  for (int i = 0; i < 3; ++i) m[i] = a[i] + x * (b[i] - a[i]);
  YUVToRGB(m[0], m[1], m[2], &out[0], &out[1], &out[2]);
}

}  // namespace

extern "C" {

void RGBToHSL(int red, int green, int blue, double* hue, double* saturation, double* lightness) {
  const double r = (red & 0xFF) / 255.0, g = (green & 0xFF) / 255.0, b = (blue & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  double h = 0, s = 0;
  // Equal channels skip this block, which would divide by zero; greys keep hue 0 and saturation 0.
  if (mx != mn) {
    const double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx) h = (g - b) / d;
    else if (g == mx) h = 2 + (b - r) / d;
    else h = 4 + (r - g) / d;
    h /= 6;
    // Reds leaning towards blue come out negative: 255, 0, 128 gives about -0.084, returned as
    // 0.916.
    if (h < 0) h += 1;
  }
  // Result pointers may be null when a caller needs only some of the components.
  if (hue) *hue = h;
  if (saturation) *saturation = s;
  if (lightness) *lightness = l;
}

void HSLToRGB(double hue, double saturation, double lightness, uint8_t* red, uint8_t* green,
              uint8_t* blue) {
  double r, g, b;
  if (saturation == 0) {
    r = g = b = lightness;
  } else {
    // m2 is the largest channel and m1 the smallest, with the lightness halfway between. The three
    // channels read the same curve a third of a turn apart: hue 0, saturation 1 and lightness 0.5
    // give m2 = 1 and m1 = 0, which is pure red.
    const double m2 = lightness <= 0.5 ? lightness * (1 + saturation)
                                       : lightness + saturation - lightness * saturation;
    const double m1 = 2 * lightness - m2;
    r = HuetoRGB(m1, m2, hue + 1.0 / 3.0);
    g = HuetoRGB(m1, m2, hue);
    b = HuetoRGB(m1, m2, hue - 1.0 / 3.0);
  }
  if (red) *red = img::Low8(r * 255);
  if (green) *green = img::Low8(g * 255);
  if (blue) *blue = img::Low8(b * 255);
}

void RGBToHSV(int red, int green, int blue, float* hue, float* saturation, float* value) {
  const int r = red & 0xFF, g = green & 0xFF, b = blue & 0xFF;
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  float h = 0, s = 0;
  if (mx == 0) {
    h = -1;
  } else if (mx != mn) {
    const float delta = float(mx - mn);
    s = delta / float(mx);
    if (r == mx) h = float(g - b) / delta;
    else if (g == mx) h = 2 + float(b - r) / delta;
    else h = 4 + float(r - g) / delta;
    h *= 60;
    if (h < 0) h += 360;
  }
  // A grey that is not black has no hue; it gets 0.
  if (hue) *hue = h;
  if (saturation) *saturation = s;
  if (value) *value = float(mx);
}

void HSVToRGB(float hue, float saturation, float value, uint8_t* red, uint8_t* green, uint8_t* blue) {
  uint8_t r, g, b;
  const uint8_t v = img::Low8(value);
  // Decided before the hue is used, so the -1 that RGBToHSV returns for black, together with
  // saturation 0, does not reach the switch.
  if (saturation == 0) {
    r = g = b = v;
  } else {
    // i is the sixth of the wheel and f the position inside it; q falls and t rises as f grows.
    // Hue 90, saturation 1, value 200 gives i = 1, f = 0.5 and q = 100, so the colour is 100, 200,
    // 0.
    const float h = hue / 60;
    const int64_t i = img::Trunc64(h);
    const float f = h - float(i);
    const uint8_t p = img::Low8(value * (1 - saturation));
    const uint8_t q = img::Low8(value * (1 - saturation * f));
    const uint8_t t = img::Low8(value * (1 - saturation * (1 - f)));
    switch (i) {
      case 0: r = v, g = t, b = p; break;
      case 1: r = q, g = v, b = p; break;
      case 2: r = p, g = v, b = t; break;
      case 3: r = p, g = q, b = v; break;
      case 4: r = t, g = p, b = v; break;
      default: r = v, g = p, b = q; break;
    }
  }
  if (red) *red = r;
  if (green) *green = g;
  if (blue) *blue = b;
}

// The weights of y add up to 1 and those of u and v to 0, so a grey has its own level as y and,
// but for rounding, no u or v.
void RGBToYUV(int red, int green, int blue, float* y, float* u, float* v) {
  const double r = red & 0xFF, g = green & 0xFF, b = blue & 0xFF;
  if (y) *y = float(0.299 * r + 0.587 * g + 0.114 * b);
  if (u) *u = float(-0.148 * r - 0.289 * g + 0.437 * b);
  if (v) *v = float(0.615 * r - 0.515 * g - 0.1 * b);
}

void YUVToRGB(float y, float u, float v, uint8_t* red, uint8_t* green, uint8_t* blue) {
  const double Y = y, U = u, V = v;
  if (red) *red = img::Low8(Y + 1.13983 * V);
  if (green) *green = img::Low8(Y - 0.395 * U - 0.581 * V);
  if (blue) *blue = img::Low8(Y + 2.032 * U);
}

void AdjustHSL(int red, int green, int blue, double dHue, double dSaturation, double dLightness,
               uint8_t* outRed, uint8_t* outGreen, uint8_t* outBlue) {
  double h, s, l;
  RGBToHSL(red, green, blue, &h, &s, &l);
  // The change is relative, so a component of 0 stays 0: black cannot be lightened and a grey
  // cannot gain colour this way. The hue stops at 1 and does not wrap: 0.9 with dHue = 0.2 would
  // be 1.08 and becomes 1.
  h = std::clamp(h + h * dHue, 0.0, 1.0);
  s = std::clamp(s + s * dSaturation, 0.0, 1.0);
  l = std::clamp(l + l * dLightness, 0.0, 1.0);
  HSLToRGB(h, s, l, outRed, outGreen, outBlue);
}

void GrayScaleColor8(int red, int green, int blue, uint8_t* outRed, uint8_t* outGreen,
                     uint8_t* outBlue) {
  // The products are floored one by one, not as a sum; Grey in img_effect.cc does the same, so
  // both give equal levels.
  const int grey = ((77 * (red & 0xFF)) >> 8) + ((151 * (green & 0xFF)) >> 8) + ((28 * (blue & 0xFF)) >> 8);
  const uint8_t g = static_cast<uint8_t>(grey);
  if (outRed) *outRed = g;
  if (outGreen) *outGreen = g;
  if (outBlue) *outBlue = g;
}

uint32_t AverageDIBColor(const tagBITMAPINFO* header, const uint8_t* rows) {
  if (header == nullptr || rows == nullptr) return 0;
  const int32_t width = header->bmiHeader.biWidth, height = header->bmiHeader.biHeight;
  if (width <= 0 || height <= 0) return 0;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  if (count >= 1431655764u) return 0;
  const unsigned bits = header->bmiHeader.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  const tagRGBQUAD* table = header->bmiColors;
  const uint64_t stride = DibRowBytes(width, bits);
  // 64-bit sums: 32 bits would wrap past about 16 million white pixels.
  uint64_t sr = 0, sg = 0, sb = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = rows + stride * uint64_t(y);
    for (int32_t x = 0; x < width; ++x) {
      unsigned r, g, b;
      if (bits <= 8) {
        unsigned index;
        if (bits == 1) index = (row[x / 8] >> (7 - x % 8)) & 1;
        else if (bits == 4) index = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        else index = row[x];
        r = table[index].rgbRed, g = table[index].rgbGreen, b = table[index].rgbBlue;
      } else if (bits == 16) {
        const unsigned lo = row[2 * x], hi = row[2 * x + 1];
        // Five bits per channel, with green split over both bytes, each scaled by 8: the word
        // 0x7FFF gives 248 for all three.
        b = (lo & 0x1F) * 8;
        g = (lo >> 5) * 8 + (hi & 3) * 64;
        r = (hi & 0x7C) * 2;
      } else if (bits == 24) {
        r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
      } else {
        r = row[4 * x + 1], g = row[4 * x + 2], b = row[4 * x + 3];
      }
      sr += r, sg += g, sb += b;
    }
  }
  // Each average is rounded down: two pixels with reds 255 and 0 give 127.
  return uint32_t(sr / count) + uint32_t(sg / count) * 256 + uint32_t(sb / count) * 65536;
}

void GradientColor(const uint8_t* c1, const uint8_t* c2, float x, uint8_t mode, uint8_t* out) {
  if (c1 == nullptr || out == nullptr) return;
  // The other modes derive their second colour from c1, so c2 may be null for them.
  const bool needsSecond = mode == 0 || mode == 1 || mode == 32 || mode == 33 || mode == 96 || mode == 97;
  if (needsSecond && c2 == nullptr) return;
  switch (mode) {
    case 0: InterpolateRgb(c1, c2, x, out); return;
    case 1: {
      const uint8_t* c = (x == 0 || x == 1) ? c1 : c2;
      out[0] = c[0], out[1] = c[1], out[2] = c[2];
      return;
    }
    case 32: InterpolateHsl(c1, c2, x, true, out); return;
    case 33: InterpolateHsl(c1, c2, x, false, out); return;
    case 96: InterpolateYuv(c1, c2, x, out); return;
    case 97: InterpolateYuv(c2, c1, x, out); return;
    case 48: case 49: case 50: case 64: case 80: case 81: break;
    default: return;
  }
  double h, s, l;
  RGBToHSL(c1[0], c1[1], c1[2], &h, &s, &l);
  bool hslWay = true;
  switch (mode) {
    // The hue may pass 1 here without a wrap: it starts below 1, so even the largest step plus the
    // third added in HSLToRGB stays within the single wrap of HuetoRGB.
    case 48: h += 0.33333333333333; break;
    case 49: h += 0.5; break;
    case 50: h += 0.66666666666666; break;
    case 64: s = s > 0.70588 ? s - 0.70588 : 0; hslWay = false; break;
    case 80: l = std::min(l + 0.25, 1.0); break;
    default: l = l > 0.25 ? l - 0.25 : 0; hslWay = false; break;  // 81
  }
  uint8_t derived[3];
  HSLToRGB(h, s, l, &derived[0], &derived[1], &derived[2]);
  if (hslWay) InterpolateHsl(c1, derived, x, true, out);
  else InterpolateRgb(c1, derived, x, out);
}

void AverageImageColor(const void*, const void*) {}

}  // extern "C"
