// Helpers of the document-object tests: bytes from hex text, records
// written to and read from memory archives.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "platform/base/testing/hex_bytes.h"

namespace pdobjtest {

using Bytes = std::vector<unsigned char>;

// A string object of UTF-16 text (the caller owns it).
inline CPDStringObject* NewUtf16String(const std::wstring& text, CPDDocument* doc) {
  auto* s = new CPDStringObject;
  s->SetPDDocument(doc);
  std::vector<unsigned char> bytes;
  for (wchar_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
  }
  s->SetPDStringObjectStru(tagPDStringObject{1, static_cast<uint32_t>(text.size())});
  s->SetPDStringObjectExtraData(bytes.data(), 1, text.size());
  return s;
}

using qvx_testing::Hex;

inline Bytes Contents(CPDMemArchive& ar) {
  return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

inline Bytes Write(CPDIDObject& obj, unsigned char mode) {
  CPDMemArchive ar;
  if (!obj.SerializeToArchive(ar, mode)) return {};
  return Contents(ar);
}

// Reads one record into obj; *end gets the position after it.
inline bool Read(CPDIDObject& obj, const Bytes& bytes, unsigned char mode, long* end = nullptr) {
  Bytes copy = bytes;
  CPDMemArchive ar(copy.data(), copy.size(), 0);
  const bool ok = obj.SerializeFromArchive(ar, mode, nullptr);
  if (end != nullptr) *end = ar.Tell();
  return ok;
}

// Reads one record through the object factory.
inline std::unique_ptr<CPDIDObject> ReadByFactory(CPDDocument& doc, const Bytes& bytes,
                                                  unsigned char mode) {
  Bytes copy = bytes;
  CPDMemArchive ar(copy.data(), copy.size(), 0);
  std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(ar, doc, mode, nullptr);
  if (obj && !obj->SerializeFromArchive(ar, mode, nullptr)) obj.reset();
  return obj;
}

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The size-field width of a record's header, in bytes.
inline int SizeWidthOf(const Bytes& record) {
  return record.size() > 1 ? (record[1] & 0x03) + 1 : 0;
}

// A hand-written record in each form, one a case: read through the factory
// into its class and written back identically.
struct RecordFixture {
  const char* name;
  const char* current;
  const char* early;
};

inline void ExpectReadAndWrittenBack(CPDDocument& doc, const RecordFixture& f) {
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(std::string(f.name) + (mode == PDSER_EARLY ? " early" : " current"));
    const Bytes record = Hex(mode == PDSER_EARLY ? f.early : f.current);
    std::unique_ptr<CPDIDObject> obj = ReadByFactory(doc, record, mode);
    ASSERT_TRUE(obj);
    EXPECT_FALSE(obj->IsUnknownObject());
    EXPECT_EQ(Write(*obj, mode), record);
  }
}

// The document objects registered with the factory for the test's time.
class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDrawingObjects(); }
  void TearDown() override { CPDObjectFactory::ResetForTesting(); }
  CPDDocument doc;
};

}  // namespace pdobjtest
