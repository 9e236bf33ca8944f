// Text for the raster bitmaps: faces found through the font configuration
// by name and numbered in the order asked for, glyphs rendered one bit per
// pixel (no smoothing, as the raster operations need whole pixels) and set
// in one colour. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/raster/bitmap32.h"
#include "platform/gfx/raster/region.h"

namespace platform::gfx::raster {

enum TextStyle : unsigned { kTextBold = 1, kTextItalic = 2, kTextUnderline = 4 };

struct TextRun {
  int font = 0;             // a number from FontNumber; 0 is the system font
  unsigned style = 0;       // TextStyle bits
  int size = 12;            // pixels per em
  int32_t space_extra = 0;  // 16.16 pixels added to each space's advance
};

class RasterFonts {
 public:
  static constexpr const char* kSystemFamily = "DejaVu Sans";

  static RasterFonts& Shared();
  // The number of a face name, 0 (the system font) for a name the system
  // has no face for.
  int FontNumber(const std::string& face);
  // The family behind a font number (the system font's for unknown ones).
  std::string Family(int font) const;

  // The advance of 8-bit text (each byte one character), 16.16 pixels.
  int32_t Measure(std::string_view text, const TextRun& run);
  // Draws text with the left end of its baseline at (x, y) in `colour`
  // (0xRRGGBB), within clip when given; answers the advance.
  int32_t Draw(Bitmap32& dest, int x, int y, std::string_view text, const TextRun& run, uint32_t colour,
               const Region* clip = nullptr);

  RasterFonts();
  ~RasterFonts();

 private:
  struct Face;
  Face* FaceFor(int font, unsigned style);
  int32_t Run(Bitmap32* dest, int x, int y, std::string_view text, const TextRun& run, uint32_t colour,
              const Region* clip);
  std::vector<std::string> families_;
  std::vector<std::unique_ptr<Face>> faces_;
};

}  // namespace platform::gfx::raster
