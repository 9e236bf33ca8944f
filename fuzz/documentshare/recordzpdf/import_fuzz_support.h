// What the import fuzz targets share: a fresh document with its importing
// page and a general shape for every input, and an exact-size copy of the
// input so that a read past its end is caught.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/image/img_codec.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace importfuzz {

struct Scene {
  Scene() {
    static const int engines = InitImageEngine(0);
    (void)engines;
    doc = std::make_unique<CPDDocument>();
    doc->NewPage();
    shape.SetPDDocument(doc.get());
  }
  std::unique_ptr<CPDDocument> doc;
  CPDShapeGeneral shape;
};

// A heap copy of exactly the input's bytes (never empty, so data() is a
// real allocation).
inline std::unique_ptr<uint8_t[]> Exact(const uint8_t* data, size_t size) {
  auto copy = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
  for (size_t i = 0; i < size; ++i) copy[i] = data[i];
  return copy;
}

}  // namespace importfuzz
