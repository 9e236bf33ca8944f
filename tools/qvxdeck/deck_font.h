// The subset of a system face that a presentation embeds: the outlines of
// the characters its text uses, read from the face file with FreeType, and
// written as the engine's own outline-font resource (type 0, classic
// character records, simple glyph programs of absolute coordinates), which
// the document keeps in a font object beside the face's description.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qvxdeck {

struct OutlinePoint {
  int32_t x = 0, y = 0;
  bool operator==(const OutlinePoint&) const = default;
};

// One step of a contour, in outline units, y up.
struct OutlineStep {
  enum Kind : uint8_t { kMove, kLine, kCurve } kind = kMove;
  OutlinePoint p[3];  // kMove, kLine: p[0]; kCurve: two control points, then the end
};

struct OutlineGlyph {
  uint16_t code = 0;     // the character
  uint16_t advance = 0;  // set width, outline units
  std::vector<OutlineStep> steps;
};

struct OutlineFont {
  std::string name;          // the family the engine will report for it
  uint16_t resolution = 0;   // outline units per em
  int16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::vector<OutlineGlyph> glyphs;  // ascending codes, no two alike
};

// The resource bytes; nullopt when a value does not fit its field (a
// coordinate outside 16 bits, a name of 255 bytes or more, codes out of
// order). Sections follow a header of 43 bytes: directory, one logical
// font, the physical font, the glyph programs, the 8-byte trailer.
std::optional<std::vector<uint8_t>> WriteOutlineFont(const OutlineFont& font);

// The glyphs of chars (each once, in code order) from a face file's bytes.
// Coordinates are three times the face's units, so that a quadratic
// segment becomes a cubic one with whole-number control points. A
// character the face has no glyph for fails the read.
std::optional<OutlineFont> ReadFaceOutlines(std::span<const uint8_t> face, const std::u32string& chars,
                                            std::string* error);

// The file of the installed face of that family and weight (400 regular,
// 700 bold), through the font configuration; "" when the family is not
// installed itself (a substitute does not count).
std::string FaceFile(const std::string& family, int weight);

}  // namespace qvxdeck
