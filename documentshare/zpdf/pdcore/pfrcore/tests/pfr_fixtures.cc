#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

#include <memory>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_items.h"

namespace pfr_test {

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Contents(const CEnhanceBuf& buffer) {
  return Bytes(buffer.GetBuffer(), buffer.GetBuffer() + buffer.GetCount());
}

namespace {

// Logical font: matrix (1000, 0, 0, 1000), flags 0, then the physical
// font's size (2 bytes), offset (3 bytes) and size bits 16-23. 19 bytes.
Bytes LogicalFont(uint8_t physSize, uint8_t physOffset) {
  return {0x00, 0x03, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xE8,
          0x00, 0x00, physSize, 0x00, 0x00, physOffset, 0x00};
}

const Bytes kPfr0Physical = {
    0x00, 0x00,                          // font reference number
    0x03, 0xE8, 0x03, 0xE8,              // outline and metrics resolution 1000
    0xFF, 0xF6, 0xFF, 0x38, 0x03, 0x84, 0x03, 0x20,  // bbox -10 -200 900 800
    0x04,                                // flags: own set widths, 1-byte codes and sizes
    0x00, 0x00, 0x00,                    // no auxiliary data
    0x02, 0x00, 0x00, 0x02, 0xBC,        // two blue values 0, 700
    0x01, 0x0A,                          // blue fuzz, blue scale
    0x00, 0x50, 0x00, 0x40,              // standard stems
    0x00, 0x02,                          // two characters
    0x41, 0x02, 0x58, 0x05, 0x00, 0x00,  // 'A' width 600, 5 bytes at 0
    0x42, 0x02, 0x58, 0x03, 0x00, 0x05,  // 'B' width 600, 3 bytes at 5
};  // 43 bytes

const Bytes kPfr0Glyphs = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

const Bytes kDir1 = {0x00, 0x01, 0x00, 0x13};

}  // namespace

Bytes Pfr0V2() {
  const Bytes header = {
      'P', 'F', 'R', '0', 0x00, 0x02, 0x0D, 0x0A,
      0x00, 0x2B,        // header size 43
      0x00, 0x07,        // directory size
      0x00, 0x2B,        // directory offset
      0x00, 0x13,        // largest logical font record
      0x00, 0x00, 0x13,  // logical font section size
      0x00, 0x00, 0x32,  // ... offset 50
      0x00, 0x2B,        // largest physical font, bits 0-15
      0x00, 0x00, 0x2B,  // physical font section size 43
      0x00, 0x00, 0x45,  // ... offset 69
      0x00, 0x05,        // largest glyph program
      0x00, 0x00, 0x08,  // glyph program section size
      0x00, 0x00, 0x70,  // ... offset 112
      0x02, 0x00, 0x00, 0x00, 0x00,  // blues, x and y ORUs, size bits 16-23, flags
  };
  return Cat({header, kDir1, {0x00, 0x00, 0x32}, LogicalFont(0x2B, 0x45), kPfr0Physical, kPfr0Glyphs,
              {0x00, 0x00, 0x80, '$', 'P', 'F', 'R', '$'}});
}

Bytes Pfr0V2Recoded(uint8_t code) {
  Bytes b = Pfr0V2();
  b[69 + 37] = code;  // the second record's code, 37 bytes into the physical font at 69
  return b;
}

Bytes Pfr0V2AsPfr0Form() {
  const Bytes header = {
      'P', 'F', 'R', '0', 0x00, 0x04, 0x0D, 0x0A,
      0x00, 0x3A, 0x00, 0x07, 0x00, 0x3A, 0x00, 0x13,
      0x00, 0x00, 0x13, 0x00, 0x00, 0x41,              // logical font section at 65
      0x00, 0x2B, 0x00, 0x00, 0x2B, 0x00, 0x00, 0x54,  // physical font section at 84
      0x00, 0x05, 0x00, 0x00, 0x08, 0x00, 0x00, 0x7F,  // glyph programs at 127
      0x02, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00,  // largest bitmap table
      0x00, 0x00, 0x00,  // largest bitmap tables of a physical font
      0x00, 0x00, 0x2B,  // largest physical font with its tables
      0x00, 0x01,        // one physical font
      0x00, 0x00,        // stem snap maxima
      0x00, 0x02,        // two characters
  };
  return Cat({header, kDir1, {0x00, 0x00, 0x41}, LogicalFont(0x2B, 0x54), kPfr0Physical, kPfr0Glyphs,
              {0x00, 0x00, 0x8F, '$', 'P', 'F', 'R', '$'}});
}

namespace {

Bytes Pfr1Header(uint8_t physSize, uint8_t physSection, uint8_t gpsSize, uint8_t gpsOffset, uint8_t chars) {
  return {
      'P', 'F', 'R', '1', 0x00, 0x04, 0x0D, 0x0A,
      0x00, 0x3A, 0x00, 0x07, 0x00, 0x3A, 0x00, 0x13,
      0x00, 0x00, 0x13, 0x00, 0x00, 0x41,
      0x00, physSize, 0x00, 0x00, physSection, 0x00, 0x00, 0x54,
      0x00, 0x07, 0x00, 0x00, gpsSize, 0x00, 0x00, gpsOffset,
      0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x04, 0x00, 0x00, 0x04, 0x00, 0x00, physSection,
      0x00, 0x01, 0x00, 0x00, 0x00, chars,
  };
}

// Physical font up to and including the character count.
Bytes Pfr1PhysicalHead(uint8_t chars) {
  return {
      0x00, 0x01, 0x03, 0xE8, 0x03, 0xE8,
      0x00, 0x00, 0x00, 0x00, 0x03, 0xE8, 0x03, 0xE8,
      0x84,  // flags: extra items, own set widths
      0x03,  // three extra items
      0x05, 0x02, 'A', 'B', 'C', 'D', 0x00,  // identifier "ABCD"
      // bitmap size table: total 4, strike flags 0, one strike: 12 x 12
      // pixels per em, table flags 0, table size 4 at 0, one record
      0x0D, 0x01, 0x00, 0x00, 0x04, 0x00, 0x01, 0x0C, 0x0C, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01,
      0x02, 0x09, 0xAA, 0xBB,  // an item of a type we do not know
      0x00, 0x00, 0x02, 0x12, 0x34,  // auxiliary data
      0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x10,  // no blues, fuzz, scale, stems
      0x00, chars,
  };
}

const Bytes kRecordA = {0x8E, 0x00, 0x41, 0x02, 0x58, 0x04, 0x00, 0x03};  // code +0x41, width 600, 4 at 3
const Bytes kBitmapTable = {0x41, 0x03, 0x00, 0x00};                          // 'A': 3 bytes at 0
const Bytes kBitmapA = {0xF0, 0x0F, 0xF0};
const Bytes kGlyphA = {0x11, 0x22, 0x33, 0x44};
const Bytes kComponentC = {0x01, 0x02, 0x03};

// Compound: one element, x and y digits 1, z 4: size 3, offset at.
Bytes CompoundC(uint8_t at) { return {0x81, 0x97, 0x0A, 0x0B, 0x01, 0x80, at}; }

}  // namespace

Bytes Pfr1() {
  return Cat({Pfr1Header(0x49, 0x4D, 0x13, 0xA1, 0x03), kDir1, {0x00, 0x00, 0x41}, LogicalFont(0x49, 0x54),
              Pfr1PhysicalHead(0x03), kRecordA,
              {0x80, 0x02, 0x00, 0x07},        // 'B' predicted code and width, 2 at 7
              {0x88, 0x64, 0x07, 0x00, 0x0C},  // 'C' width 600 - 100, 7 at 12
              kBitmapTable, kBitmapA, kGlyphA, {0x55, 0x66}, kComponentC, CompoundC(0x09),
              {0x00, 0x00, 0xBC, '$', 'P', 'F', 'R', '$'}});
}

Bytes Pfr1SubsetAC() {
  // 'C' now follows 'A': its code takes the 1-byte form (+1).
  return Cat({Pfr1Header(0x46, 0x4A, 0x11, 0x9E, 0x02), kDir1, {0x00, 0x00, 0x41}, LogicalFont(0x46, 0x54),
              Pfr1PhysicalHead(0x02), kRecordA, {0x89, 0x01, 0x64, 0x07, 0x00, 0x0A}, kBitmapTable, kBitmapA,
              kGlyphA, kComponentC, CompoundC(0x07), {0x00, 0x00, 0xB7, '$', 'P', 'F', 'R', '$'}});
}

Bytes SyntheticPfr0(uint32_t chars, uint32_t glyphBytes) {
  const uint32_t physSize = 27 + 8 * chars;
  const uint32_t gpsSize = chars * glyphBytes;
  const uint32_t logOffset = 50;
  const uint32_t physOffset = logOffset + 19;
  const uint32_t gpsOffset = physOffset + physSize;
  CEnhanceBuf b(1024, 65536);
  CPfrOut out(b);
  out.Bytes(reinterpret_cast<const uint8_t*>("PFR0"), 4).Word(2).Word(0x0D0A);
  out.Word(43).Word(7).Word(43).Word(19).Three(19).Three(logOffset).Word(physSize & 0xFFFF);
  out.Three(physSize).Three(physOffset).Word(glyphBytes).Three(gpsSize).Three(gpsOffset);
  out.Byte(0).Byte(0).Byte(0).Byte(physSize >> 16).Byte(0);
  out.Word(1).Word(19).Three(logOffset);
  out.Three(1000).Three(0).Three(0).Three(1000).Byte(0).Word(physSize & 0xFFFF).Three(physOffset).Byte(physSize >> 16);
  out.Word(0).Word(2048).Word(2048).Word(0).Word(0).Word(2048).Word(2048);
  out.Byte(0x04 | 0x02 | 0x20);  // own widths, 2-byte codes, 3-byte offsets
  out.Three(0).Byte(0).Byte(0).Byte(0).Word(0).Word(0).Word(chars);
  for (uint32_t i = 0; i < chars; ++i) out.Word(32 + i).Word(500 + i % 100).Byte(glyphBytes).Three(i * glyphBytes);
  for (uint32_t i = 0; i < chars; ++i) {
    for (uint32_t k = 0; k < glyphBytes; ++k) out.Byte((i + k) & 0x7F);
  }
  out.Three(gpsOffset + gpsSize + 8).Bytes(reinterpret_cast<const uint8_t*>("$PFR$"), 5);
  return Contents(b);
}

// Type 0, version-2 header of 43 bytes. 'A' is a 400 x 700 box drawn by a
// simple program (move to the outer contour, three lines, end), 'B' an
// empty program. Sections: directory at 43, logical font at 50, physical
// font at 69 (43 bytes), glyph programs at 112 (25 bytes), trailer at 137.
Bytes Pfr0Box() {
  const Bytes header = {
      'P', 'F', 'R', '0', 0x00, 0x02, 0x0D, 0x0A,
      0x00, 0x2B, 0x00, 0x07, 0x00, 0x2B, 0x00, 0x13,
      0x00, 0x00, 0x13, 0x00, 0x00, 0x32,  // logical font section: 19 bytes at 50
      0x00, 0x2B, 0x00, 0x00, 0x2B, 0x00, 0x00, 0x45,  // physical font: 43 bytes at 69
      0x00, 0x16, 0x00, 0x00, 0x19, 0x00, 0x00, 0x70,  // largest program 22; 25 bytes at 112
      0x02, 0x00, 0x00, 0x00, 0x00,
  };
  const Bytes dir = {0x00, 0x01, 0x00, 0x13, 0x00, 0x00, 0x32};
  const Bytes logical = {0x00, 0x03, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x03, 0xE8, 0x00, 0x00, 0x2B, 0x00, 0x00, 0x45, 0x00};
  const Bytes physical = {
      0x00, 0x00, 0x03, 0xE8, 0x03, 0xE8,
      0xFF, 0xF6, 0xFF, 0x38, 0x03, 0x84, 0x03, 0x20,
      0x04, 0x00, 0x00, 0x00,
      0x02, 0x00, 0x00, 0x02, 0xBC, 0x01, 0x0A, 0x00, 0x50, 0x00, 0x40,
      0x00, 0x02,
      0x41, 0x02, 0x58, 0x16, 0x00, 0x00,  // 'A' width 600, 22 bytes at 0
      0x42, 0x02, 0x58, 0x03, 0x00, 0x16,  // 'B' width 600, 3 bytes at 22
  };
  const Bytes glyphs = {
      0x00,                          // simple program, no ORU tables
      0x55, 0x00, 0x64, 0x00, 0x00,  // move to (100, 0), absolute x and y
      0x15, 0x01, 0xF4, 0x00, 0x00,  // line to (500, 0)
      0x15, 0x01, 0xF4, 0x02, 0xBC,  // line to (500, 700)
      0x15, 0x00, 0x64, 0x02, 0xBC,  // line to (100, 700)
      0x00,                          // end
      0x00, 0x00, 0x00,
  };
  return Cat({header, dir, logical, physical, glyphs, {0x00, 0x00, 0x91, '$', 'P', 'F', 'R', '$'}});
}

Bytes Pfr0BoxNamed(const std::string& name) {
  const Bytes box = Pfr0Box();
  CPfr pfr;
  uint32_t total = 0;
  if (pfr.ReadContent(box.data(), static_cast<uint32_t>(box.size()), total) != kPfrOk) return {};
  auto id = std::make_unique<CPhysicalSubExtraItemType2>();
  id->m_byType = 2;
  id->m_bySize = static_cast<uint8_t>(name.size() + 1);
  id->m_identifier.assign(name.begin(), name.end());
  CPhysicalFont& font = pfr.m_physFont;
  if (!font.m_extraItems) font.m_extraItems = std::make_unique<CExtraItem>();
  font.m_extraItems->m_items.push_back(std::move(id));
  ++font.m_extraItems->m_byCount;
  font.m_byFlags |= 0x80;
  CEnhanceBuf out(4096, 4096);
  uint32_t size = 0;
  if (pfr.WritePfr0Content(out, nullptr, size) != kPfrOk) return {};
  return Contents(out);
}

}  // namespace pfr_test
