// Helpers of the page tests: byte fixtures spelled out field by field,
// archives over them, a reversible stand-in cipher and an object whose
// estimated size a test chooses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "fuzz/documentshare/zpdf/pdfactory/fuzz_support.h"

namespace pdpagetest {

using Bytes = std::vector<unsigned char>;

// Little-endian fields appended in the order a layout table lists them.
class Fixture {
 public:
  Fixture& u8(unsigned v) { return raw({static_cast<unsigned char>(v)}); }
  Fixture& u16(unsigned v) { return raw({static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}); }
  Fixture& u32(uint32_t v) {
    return raw({static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)});
  }
  Fixture& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  Fixture& raw(std::initializer_list<unsigned char> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  Fixture& append(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  size_t size() const { return bytes.size(); }
  Bytes bytes;
};

inline Bytes Contents(CPDMemArchive& ar) {
  return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

// A memory archive reading a copy of the bytes.
class Reader {
 public:
  explicit Reader(const Bytes& b) : m_copy(b), m_ar(m_copy.data(), m_copy.size(), 0) {}
  CPDMemArchive& ar() { return m_ar; }

 private:
  Bytes m_copy;
  CPDMemArchive m_ar;
};

// XOR 0x5A with two marker bytes appended; refuses input without them.
using XorCipher = pdfuzz::XorCipher;

// A shareable object with a chosen estimated size and a key its Compare
// looks at.
class SizedObject : public CPDIDObject {
 public:
  SizedObject(unsigned long size, int key) : m_size(size), m_key(key) { SetObjectType(82); }
  unsigned long GetSerializeSize() override { return m_size; }
  int Compare(CPDObject* other) override {
    auto* o = dynamic_cast<SizedObject*>(other);
    return o != nullptr && o->m_key == m_key;
  }
  static inline int s_live = 0;
  SizedObject(const SizedObject&) = delete;
  ~SizedObject() override { --s_live; }
  static SizedObject* Make(unsigned long size, int key) {
    ++s_live;
    return new SizedObject(size, key);
  }

 private:
  unsigned long m_size;
  int m_key;
};

inline CPDShapeGroup* Group(CPDDocument& doc, unsigned short z, tagPDRect bound = {}) {
  auto* g = new CPDShapeGroup;
  g->SetPDDocument(&doc);
  g->GetPDShapeGroupStru().zOrder = z;
  g->GetPDShapeGroupStru().position = tagPDPoint{bound.left, bound.top};
  g->GetPDShapeGroupStru().size = tagPDSize{bound.right - bound.left, bound.bottom - bound.top};
  return g;
}

// Gives the group build settings of that order, held by the page.
inline void GiveBuild(CPDWbPage& page, CPDShapeGroup* g, unsigned long order) {
  auto* s = new CPDAnimationSettings;
  s->SetPDDocument(page.GetPDDocument());
  tagPDAnimationSettings rec{};
  rec.buildOrder = static_cast<uint32_t>(order);
  s->SetPDAnimationSettingsStru(rec);
  g->GetPDShapeGroupStru().animationSettingsID = static_cast<uint32_t>(page.AddObject(s, PDOBJSET_SHAREABLE, 0));
  g->GetPDAnimationSettings(&page);
}

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPDObjectFactory::ResetForTesting();
    PDPageRegisterKinds();
    CPDCrypto::ResetForTesting();
  }
  void TearDown() override {
    CPDCrypto::ResetForTesting();
    CPDObjectFactory::ResetForTesting();
  }
  CPDDocument doc;
};

}  // namespace pdpagetest
