// Shared by the page fuzz targets and their seed tool: the first input
// byte picks the layout (bit 0 early) and, for headers, the cipher (bit 1
// decipher, bit 2 cipher on, bits 3-4 the string flags); the rest is the
// record.
#pragma once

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

}  // namespace pdpagefuzz
