// The page the shape-record fuzz target reads on, shared with its seed
// tool so that the seeds' group entries name shapes that are there.
#pragma once

#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace pdshapefuzz {

// First input byte: bit 0 the early form, bit 1 group records, bit 2
// shape records of every kind through the factory (else base shapes).
constexpr unsigned char kEarly = 1, kGroups = 2, kKinds = 4;

// Three shapes on the page, ids in the order added.
inline std::vector<CPDShape*> AddShapes(CPDDocument& doc, CPDWbPage& page) {
  std::vector<CPDShape*> shapes;
  for (int i = 0; i < 3; ++i) {
    auto* s = new CPDShape;
    s->SetPDDocument(&doc);
    s->SetShapeSize(tagPDSize{100 * (i + 1), 50});
    page.AddObject(s, PDOBJSET_SHAPE, 0);
    shapes.push_back(s);
  }
  return shapes;
}

}  // namespace pdshapefuzz
