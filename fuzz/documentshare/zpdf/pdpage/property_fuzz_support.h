// Shared by the property fuzz target and its seed tool: the behaviour
// scene with three formula texts on the page, and the input layout.
//
// Input: a control byte, then one record. Bit 0: the early form (the
// body alone), else the current form (a whole object record). Bit 1: a
// set effect, else a property effect.
#pragma once

#include <cstring>
#include <string>

#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "fuzz/documentshare/zpdf/pdpage/behavior_fuzz_support.h"

namespace pdpropertyfuzz {

enum : unsigned char { kEarly = 1, kSet = 2 };

// The formula texts the seeds name, in the order the page gives ids.
inline const char* const kTexts[] = {"#ppt_x+$*0.1", "$", "90"};

struct Scene : pdbehaviorfuzz::Scene {
  Scene() {
    for (const char* text : kTexts) {
      auto* s = new CPDStringObject;
      s->SetPDDocument(&doc);
      tagPDStringObject r;
      r.dwLength = static_cast<uint32_t>(std::strlen(text));
      s->SetPDStringObjectStru(r);
      s->SetPDStringObjectExtraData(reinterpret_cast<const unsigned char*>(text), 0, r.dwLength);
      ids[n++] = static_cast<uint32_t>(page->AddObject(s, PDOBJSET_SHAREABLE, 0));
    }
  }
  uint32_t ids[3] = {0, 0, 0};
  int n = 0;
};

}  // namespace pdpropertyfuzz
