// Shared by the page fuzz targets and their seed tool: the first input
// byte picks the layout (bit 0 early) and, for headers, the cipher (bit 1
// decipher, bit 2 cipher on, bits 3-4 the string flags); the rest is the
// record.
#pragma once

#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "fuzz/documentshare/zpdf/pdfactory/fuzz_support.h"

namespace pdpagefuzz {

inline unsigned char ModeOf(unsigned char control) {
  return (control & 1) != 0 ? PDSER_EARLY : PDSER_CURRENT;
}

// The reversible stand-in cipher of the document fuzz targets.
using pdfuzz::XorCipher;

inline void Setup() {
  static bool done = false;
  if (!done) {
    PDPageRegisterKinds();
    done = true;
  }
}

// A current record (header size, flags, type of one or two bytes, size of
// flags bits 0-1 plus one bytes, id and the rest of the header, body) with
// its size field one byte wider and a tail after the body up to total
// bytes: what a reader that keeps the tail takes and a writer must give back.
inline std::vector<unsigned char> WithWiderSizeAndTail(const unsigned char* r, size_t n, size_t total) {
  const size_t head = r[0], type = (r[1] & 0x10) != 0 ? 2 : 1, width = (r[1] & 3) + 1;
  if (width == 4 || n < head || head < 2 + type + width) return {};
  std::vector<unsigned char> out{static_cast<unsigned char>(head + 1), static_cast<unsigned char>(r[1] + 1)};
  out.insert(out.end(), r + 2, r + 2 + type);
  for (size_t i = 0; i <= width; ++i) out.push_back(static_cast<unsigned char>(total >> (8 * i)));
  out.insert(out.end(), r + 2 + type + width, r + n);
  for (unsigned i = 0; out.size() < total; ++i) out.push_back(static_cast<unsigned char>(0x21 + i % 89));
  return out;
}

}  // namespace pdpagefuzz
