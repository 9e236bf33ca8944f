// Stand-in for the text run object (type code 5) until the document
// objects library provides it: the vector record only makes an empty one,
// asks its size estimate and destroys it. It lives in a namespace of its
// own so that the real class, once it exists, clashes at compile time
// rather than silently at link time; replace the alias with its header.
#pragma once

#include "documentshare/zpdf/pdcore/pd_object.h"

namespace pdgraphics_standin {

class CPDText : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 5;
  CPDText() { SetObjectType(kType); }
  // Room for an empty text record's header.
  unsigned long GetSerializeSize() override { return 12; }
};

}  // namespace pdgraphics_standin

using CPDText = pdgraphics_standin::CPDText;
