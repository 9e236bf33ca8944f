// Font resources written out by hand, byte for byte, from the stored
// layout, and what our writers must make of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_enhance_buf.h"

namespace pfr_test {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts);
Bytes Contents(const CEnhanceBuf& buffer);

// Type 0, version-2 header of 43 bytes; codes 'A' and 'B', simple programs.
Bytes Pfr0V2();
// Pfr0V2 with its second character 'B' recoded as code.
Bytes Pfr0V2Recoded(uint8_t code);
// Its classic form: version-4 header of 58 bytes, offsets moved by 15.
Bytes Pfr0V2AsPfr0Form();
// Type 1, version-4 header: physical extra items (identifier, bitmap size
// table with one strike, a raw item), auxiliary bytes, compact records for
// 'A', 'B' and 'C', a bitmap for 'A', 'C' compound over one component.
Bytes Pfr1();
// Pfr1 written for the subset {'A', 'C'}.
Bytes Pfr1SubsetAC();

// Type 0, version-2 header of 43 bytes: 'A' a box drawn by a simple
// program, 'B' an empty program.
Bytes Pfr0Box();
// Pfr0Box with a font identifier (the family name the engine reports),
// rewritten by our reader and classic writer.
Bytes Pfr0BoxNamed(const std::string& name);

// A type-0 resource of chars characters (codes from 32 up, 2-byte codes and
// 3-byte offsets), each with a simple program of glyphBytes bytes.
Bytes SyntheticPfr0(uint32_t chars, uint32_t glyphBytes);

}  // namespace pfr_test
