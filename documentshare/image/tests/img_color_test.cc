/*
 * Checks the colour conversions against values worked out by hand, with the scale and the rounding
 * of each as the main point. HSL values are fractions from 0 to 1, while HSV takes the hue in
 * degrees and the value from 0 to 255. Channels computed from fractions are mostly cut rather than
 * rounded, so several expected values are one below what rounding would give. The last tests cover
 * the average colour of a DIB, whose result is packed with red in the low byte, and the gradient
 * modes.
 */
#include "documentshare/image/img_color.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Rgb = std::array<uint8_t, 3>;

TEST(ColorTest, RgbToHsl) {
  struct Case {
    Rgb rgb;
    double h, s, l;
  };
  // In the last case the largest channel is 1 and the smallest 128 / 255, about 0.502. Above a
  // lightness of 0.5 the saturation is 0.498 / (2 - 1.502) = 1, although the colour looks pale.
  const Case cases[] = {
      {{128, 128, 128}, 0, 0, 128 / 255.0},
      {{255, 0, 0}, 0, 1, 0.5},
      {{0, 255, 0}, 1 / 3.0, 1, 0.5},
      {{0, 0, 255}, 2 / 3.0, 1, 0.5},
      {{255, 0, 255}, 5 / 6.0, 1, 0.5},
      {{255, 128, 128}, 0, 1, (1 + 128 / 255.0) / 2},  // L above 0.5
  };
  for (const Case& c : cases) {
    double h = -1, s = -1, l = -1;
    RGBToHSL(c.rgb[0], c.rgb[1], c.rgb[2], &h, &s, &l);
    EXPECT_NEAR(h, c.h, 1e-12) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    EXPECT_NEAR(s, c.s, 1e-12);
    EXPECT_NEAR(l, c.l, 1e-12);
  }
  double h, s, l;
  RGBToHSL(0x1FF, 0x100, 0x100, &h, &s, &l);  // low 8 bits only: (255, 0, 0)
  EXPECT_EQ(s, 1);
}

TEST(ColorTest, HslToRgbTruncates) {
  struct Case {
    double h, s, l;
    Rgb rgb;
  };
  const Case cases[] = {
      {0, 0, 1, {255, 255, 255}},
      {0.7, 0, 0.5, {127, 127, 127}},  // trunc(127.5)
      {0, 1, 0.5, {255, 0, 0}},
      {1 / 3.0, 1, 0.5, {0, 255, 0}},
      {0.75, 1, 0.5, {127, 0, 255}},
  };
  for (const Case& c : cases) {
    Rgb out{};
    HSLToRGB(c.h, c.s, c.l, &out[0], &out[1], &out[2]);
    EXPECT_EQ(out, c.rgb) << c.h << " " << c.s << " " << c.l;
  }
  // A round trip may come back one below in a channel, never more.
  for (int v = 0; v < 256; v += 5) {
    // Cutting can only lose, so the difference must be 0 or 1. It is computed as int, which lets a
    // channel that came back too high show up as a negative number.
    double h, s, l;
    RGBToHSL(v, 255 - v, v / 2, &h, &s, &l);
    Rgb out{};
    HSLToRGB(h, s, l, &out[0], &out[1], &out[2]);
    EXPECT_LE(v - out[0], 1);
    EXPECT_GE(v - out[0], 0);
  }
}

TEST(ColorTest, HsvBothWays) {
  float h, s, v;
  RGBToHSV(0, 0, 0, &h, &s, &v);
  // Black has hue -1, while any other grey, such as the 100 below, has hue 0.
  EXPECT_EQ(h, -1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(v, 0);
  RGBToHSV(100, 100, 100, &h, &s, &v);  // a grey: hue 0, not NaN
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(v, 100);
  RGBToHSV(0, 0, 255, &h, &s, &v);
  EXPECT_EQ(h, 240);
  EXPECT_EQ(s, 1);
  RGBToHSV(255, 0, 128, &h, &s, &v);  // negative sector wraps
  EXPECT_NEAR(h, 360 - 128 / 255.0f * 60, 1e-3);

  struct Case {
    float h, s, v;
    Rgb rgb;
  };
  // Hue 330 lies halfway through the last sector, so blue is 255 x 0.5 = 127.5, cut to 127.
  const Case cases[] = {
      {0, 0, 200.7f, {200, 200, 200}}, {240, 1, 255, {0, 0, 255}}, {0, 1, 255, {255, 0, 0}},
      {120, 1, 255, {0, 255, 0}},      {60, 0.5f, 200, {200, 200, 100}}, {330, 1, 255, {255, 0, 127}},
  };
  for (const Case& c : cases) {
    Rgb out{};
    HSVToRGB(c.h, c.s, c.v, &out[0], &out[1], &out[2]);
    EXPECT_EQ(out, c.rgb) << c.h;
  }
}

TEST(ColorTest, Yuv) {
  float y, u, v;
  RGBToYUV(255, 255, 255, &y, &u, &v);
  EXPECT_NEAR(y, 255, 1e-3);
  EXPECT_NEAR(u, 0, 1e-3);
  EXPECT_NEAR(v, 0, 1e-3);
  RGBToYUV(0, 0, 255, &y, &u, &v);
  EXPECT_NEAR(u, 0.437 * 255, 1e-3);
  EXPECT_NEAR(v, -25.5, 1e-3);
  Rgb out{};
  YUVToRGB(100, 0, 0, &out[0], &out[1], &out[2]);
  EXPECT_EQ(out, (Rgb{100, 100, 100}));
  YUVToRGB(300, 0, 0, &out[0], &out[1], &out[2]);  // no clamping: low 8 bits
  // 300 - 256 = 44.
  EXPECT_EQ(out, (Rgb{44, 44, 44}));
  YUVToRGB(-1.5f, 0, 0, &out[0], &out[1], &out[2]);  // trunc toward zero: -1
  EXPECT_EQ(out, (Rgb{255, 255, 255}));
}

TEST(ColorTest, AdjustHslAndGrey) {
  for (const Rgb c : {Rgb{10, 200, 30}, Rgb{255, 255, 255}, Rgb{90, 60, 200}}) {
    double h, s, l;
    RGBToHSL(c[0], c[1], c[2], &h, &s, &l);
    Rgb plain{}, adjusted{};
    HSLToRGB(h, s, l, &plain[0], &plain[1], &plain[2]);
    AdjustHSL(c[0], c[1], c[2], 0, 0, 0, &adjusted[0], &adjusted[1], &adjusted[2]);
    // The result is compared with the plain round trip, not with the input, since cutting may
    // already have lowered a channel by one.
    EXPECT_EQ(adjusted, plain);
  }
  Rgb out{};
  AdjustHSL(100, 100, 100, 0, 0, 5, &out[0], &out[1], &out[2]);  // lightness clamped to 1
  EXPECT_EQ(out, (Rgb{255, 255, 255}));
  AdjustHSL(255, 0, 0, 0, -2, 0, &out[0], &out[1], &out[2]);  // saturation clamped to 0
  EXPECT_EQ(out, (Rgb{127, 127, 127}));

  struct Case {
    Rgb in;
    uint8_t grey;
  };
  // The three terms are cut before they are added, so white gives 76 + 150 + 27 = 253 and not 255.
  for (const Case& c : {Case{{255, 255, 255}, 253}, Case{{0, 0, 0}, 0}, Case{{255, 0, 0}, 76},
                        Case{{0, 255, 0}, 150}, Case{{0, 0, 255}, 27}}) {
    GrayScaleColor8(c.in[0], c.in[1], c.in[2], &out[0], &out[1], &out[2]);
    EXPECT_EQ(out, (Rgb{c.grey, c.grey, c.grey}));
  }
}

// A header with a colour table of up to 16 entries, little-endian fields.
struct Dib {
  tagBITMAPINFOHEADER header{};
  tagRGBQUAD colours[16]{};
};

// The base supplies the colour table; the size and format fields are overwritten for each call.
uint32_t Average(int w, int h, int bits, const std::vector<uint8_t>& rows, const Dib& base = {}) {
  Dib d = base;
  d.header.biSize = 40;
  d.header.biWidth = w;
  d.header.biHeight = h;
  d.header.biBitCount = uint16_t(bits);
  return AverageDIBColor(reinterpret_cast<const tagBITMAPINFO*>(&d), rows.data());
}

TEST(ColorTest, AverageDibColor) {
  // Entries are stored blue first, but the result has red in the low byte. For the 4-bit row,
  // entries 5 and 1 average to red (1 + 10) / 2 = 5, green 11 and blue (3 + 30) / 2 = 16, with
  // halves cut.
  Dib pal;
  pal.colours[1] = {30, 20, 10, 0};  // blue, green, red
  pal.colours[5] = {3, 2, 1, 0};
  // 8 bits: every pixel entry 5 (rows of 4 bytes, 3 pixels used).
  EXPECT_EQ(Average(3, 2, 8, {5, 5, 5, 9, 5, 5, 5, 9}, pal), 1u + 2 * 256 + 3 * 65536);
  // 1 bit, leftmost pixel in the top bit: pixels 1, 0 -> half of entry 1.
  EXPECT_EQ(Average(2, 1, 1, {0x80, 0, 0, 0}, pal), 5u + 10 * 256 + 15 * 65536);
  // 4 bits, high nibble first: pixels 5, 1.
  EXPECT_EQ(Average(2, 1, 4, {0x51, 0, 0, 0}, pal), 5u + 11 * 256 + 16 * 65536);
  // 16 bits: 0x001F is blue 248.
  EXPECT_EQ(Average(1, 1, 16, {0x1F, 0x00, 0, 0}), 248u * 65536);
  // 0x7C00 is the top 5-bit field, red: 31 x 8 = 248.
  EXPECT_EQ(Average(1, 1, 16, {0x00, 0x7C, 0, 0}), 248u);
  EXPECT_EQ(Average(1, 1, 16, {0xE0, 0x03, 0, 0}), 248u * 256);
  // 24 bits: red is byte 0 here.
  EXPECT_EQ(Average(1, 1, 24, {10, 20, 30, 0}), 10u + 20 * 256 + 30 * 65536);
  // 32 bits: byte 0 skipped.
  EXPECT_EQ(Average(1, 1, 32, {99, 10, 20, 30}), 10u + 20 * 256 + 30 * 65536);
  // Refusals: bit count 2, sides of 0 or below, too many pixels.
  EXPECT_EQ(Average(1, 1, 2, {0xFF, 0, 0, 0}, pal), 0u);
  EXPECT_EQ(Average(0, 1, 24, {10, 20, 30, 0}), 0u);
  EXPECT_EQ(Average(1, -1, 24, {10, 20, 30, 0}), 0u);
  // 21,846 is the smallest height at which 65,536 pixels of 3 bytes a row pass 2^32 bytes in
  // total. The vector holds 4 bytes, so the call must refuse before it reads the rows.
  EXPECT_EQ(Average(65536, 21846, 24, {0, 0, 0, 0}), 0u);
}

TEST(ColorTest, AverageDibColorKeepsLargeSums) {
  // 4100 x 4200 white pixels: 32-bit sums would wrap.
  const int w = 4100, h = 4200;
  // 17,220,000 pixels x 255 is 4,391,100,000, more than the 4,294,967,295 that 32 bits can hold. A
  // row of 12,300 bytes needs no padding.
  std::vector<uint8_t> rows(size_t(w) * 3 * h, 255);
  EXPECT_EQ(Average(w, h, 24, rows), 0xFFFFFFu);
}

TEST(ColorTest, GradientModes) {
  const Rgb red{255, 0, 0}, blue{0, 0, 255}, grey{100, 100, 100};
  struct Case {
    const char* name;
    Rgb c1, c2;
    float x;
    uint8_t mode;
    Rgb want;
  };
  // With equal hues, modes 32 and 33 go round the colour circle instead of standing still, in
  // opposite directions. Mode 1 yields the first colour at both ends and the second in between.
  const Case cases[] = {
      {"rgb start", red, blue, 0, 0, red},
      {"rgb end", red, blue, 1, 0, blue},
      {"rgb middle rounds", red, blue, 0.5f, 0, {128, 0, 128}},
      {"step at 0", red, blue, 0, 1, red},
      {"step at 1", red, blue, 1, 1, red},
      {"step between", red, blue, 0.5f, 1, blue},
      {"hsl up, equal hues", red, red, 0.25f, 32, {127, 0, 255}},    // hue 0.75
      {"hsl down, equal hues", red, red, 0.25f, 33, {127, 255, 0}},  // hue 0.25
      {"hsl up from red to blue", red, blue, 0.5f, 32, {0, 255, 0}},  // hue 1/3
      {"hsl down from blue to red", blue, red, 0.5f, 33, {0, 255, 0}},
      {"complement with the hue rising", red, blue, 0.5f, 49, {127, 255, 0}},
      {"lighter", grey, blue, 1, 80, {163, 163, 163}},
      {"darker by rgb", grey, blue, 1, 81, {36, 36, 36}},
  };
  for (const Case& c : cases) {
    Rgb out{};
    GradientColor(c.c1.data(), c.c2.data(), c.x, c.mode, out.data());
    EXPECT_EQ(out, c.want) << c.name;
  }
  Rgb a{}, b{};
  GradientColor(red.data(), blue.data(), 0, 97, a.data());
  GradientColor(red.data(), blue.data(), 1, 96, b.data());
  EXPECT_EQ(a, b);  // 97 runs from the second colour to the first
  EXPECT_NEAR(b[2], 255, 1);
  EXPECT_LE(b[0], 1);

  Rgb untouched{7, 8, 9};
  // An unknown mode must leave the output alone. The same array goes through all the calls, so a
  // write by one of them shows. Several values lie just outside accepted ones, such as 31 and 34
  // around 32 and 33.
  for (uint8_t mode : {2, 31, 34, 51, 65, 82, 98, 255}) {
    GradientColor(red.data(), blue.data(), 0.5f, mode, untouched.data());
    EXPECT_EQ(untouched, (Rgb{7, 8, 9})) << int(mode);
  }
}

}  // namespace
