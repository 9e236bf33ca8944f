// Shared by the text drawing tests: an active document whose font space
// holds the box face (named "Box": 'A' a box 400 x 700 units of 1000, 10
// units in from the pen, advance 600; 'B' empty).
#pragma once

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_text_draw.h"

namespace pdtextdraw {

class FaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PDSetActiveDoc({true, 100, 14, &doc});
    PDResetTextPosition();
    box_ = pfr_test::Pfr0BoxNamed("Box");
    ASSERT_FALSE(box_.empty());
    ASSERT_NE(space(), nullptr);
    if (!addFace_) return;
    FFDELIVERYSPECS_tag spec;
    spec.pointer = box_.data();
    spec.word2 = static_cast<uint32_t>(box_.size());
    ASSERT_NE(space(), nullptr);
    ASSERT_NE(space()->FFAddFont(2, spec), 0u);
    ASSERT_EQ(space()->GetTypefaceCount(), 1u);
  }
  void TearDown() override {
    PDResetActiveDoc();
    DvSetCurrentGC(nullptr);
    PDResetTextPosition();
  }
  CFFSpace* space() { return doc.GetFFSpace(); }

  // False: the test brings its fonts itself.
  bool addFace_ = true;
  PDTempFolderScope tmp;  // before the document, which keeps a file there
  CPDDocument doc;
  pfr_test::Bytes box_;
};

}  // namespace pdtextdraw
