// Glyphs of a font held in memory, rendered one at a time into coverage
// bitmaps at a pixel size and under a 2x2 transform of the caller's, for
// text engines that place and cache glyphs themselves. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform::gfx {

struct GlyphBitmap {
  uint32_t glyph_index = 0;
  int32_t advance_x = 0;  // 16.16 pixels, hinted
  int32_t advance_y = 0;
  int32_t linear_advance_x = 0;  // 16.16 pixels, unhinted
  int32_t linear_advance_y = 0;
  int32_t left = 0;  // 26.6 pixels, from the pen to the bitmap's left edge
  int32_t top = 0;   // 26.6 pixels, from the baseline up to the top row
  int width = 0;
  int height = 0;
  int row_bytes = 0;
  // Rows top to bottom: one byte per pixel with coverage 0 to 126, or one
  // bit per pixel, most significant first, for mono rendering.
  std::vector<uint8_t> bits;
};

// Font-wide values in font units.
struct GlyphFaceInfo {
  int16_t ascent = 0;
  int16_t descent = 0;  // positive below the baseline
  int16_t units_per_em = 0;
  int16_t line_gap = 0;
  int16_t underline_position = 0;  // above the baseline positive
  int16_t underline_thickness = 0;
  int16_t strikeout_position = 0;
  int16_t strikeout_thickness = 0;
};

class GlyphRasterizer {
 public:
  static constexpr size_t kMaxBytes = size_t(64) << 20;
  // Null when no scalable face can be read from the bytes (copied).
  static std::unique_ptr<GlyphRasterizer> FromData(std::span<const uint8_t> data);
  ~GlyphRasterizer();
  GlyphRasterizer(const GlyphRasterizer&) = delete;
  GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

  const std::string& family() const { return family_; }
  // The face's weight class; 700 for a bold face that gives none, else 400.
  int weight() const { return weight_; }
  const GlyphFaceInfo& info() const { return info_; }
  uint32_t GlyphIndex(char32_t c) const;
  // Pixel size (a width of 0 takes the height) and 16.16 matrix xx, xy,
  // yx, yy. False, with nothing changed, for sizes outside 1..16384.
  bool SetSize(int width, int height, const int32_t matrix[4]);
  // False when the character has no glyph or the glyph cannot be rendered.
  bool Render(char32_t c, bool mono, GlyphBitmap& out);
  // Kerning between two characters, in font units.
  int32_t Kerning(char32_t left, char32_t right) const;

 private:
  GlyphRasterizer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string family_;
  int weight_ = 400;
  GlyphFaceInfo info_;
};

}  // namespace platform::gfx
