// Helpers of the annotation tests: the kinds registered with the factory,
// a document, and unit buffers from PDAllocMem.
#pragma once

#include <string>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"

namespace pdannottest {

using namespace pdobjtest;

// A PDAllocMem buffer of the string's characters as UTF-16 units.
inline unsigned short* Units(const std::u16string& s) {
  auto* p = static_cast<unsigned short*>(PDAllocMem((s.size() + 1) * 2));
  for (size_t i = 0; i < s.size(); ++i) p[i] = s[i];
  p[s.size()] = 0;
  return p;
}

class AnnotTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    PDAnnotRegister();
  }
  void TearDown() override {
    pdannot::SetCurrentPageRotationForTesting(0);
    ObjectTest::TearDown();
  }
};

}  // namespace pdannottest
