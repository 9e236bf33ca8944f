// Helpers of the shape-format and text-record tests.
#pragma once

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"

namespace pdformattest {

using pdobjtest::Bytes;
using pdobjtest::Hex;

// The formats registered with the factory for the test's time.
class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterFormatObjects(); }
  void TearDown() override { CPDObjectFactory::ResetForTesting(); }
  CPDDocument doc;
};

// Reads a record into obj (attached to doc) in the mode; *end the position after.
inline bool ReadInto(CPDIDObject& obj, CPDDocument& doc, const Bytes& bytes, unsigned char mode,
                     long* end = nullptr) {
  obj.SetPDDocument(&doc);
  return pdobjtest::Read(obj, bytes, mode, end);
}

inline Bytes WriteOf(CPDIDObject& obj, CPDDocument& doc, unsigned char mode) {
  if (obj.GetPDDocument() == nullptr) obj.SetPDDocument(&doc);
  return pdobjtest::Write(obj, mode);
}

}  // namespace pdformattest
