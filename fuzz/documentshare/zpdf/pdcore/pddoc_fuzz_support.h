// Shared by the document fuzz targets and their seed tool. Block inputs:
// the first byte says what the block was announced as (bit 0: a sharing
// table, its id in bits 1-7; else a page content block); the rest are the
// block's bytes.
#pragma once

#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"

namespace pddocfuzz {

inline void Setup() {
  static bool done = false;
  if (!done) {
    PDPageRegisterKinds();
    RegisterLargeObject();
    done = true;
  }
}

}  // namespace pddocfuzz
