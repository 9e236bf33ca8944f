#include "documentshare/zpdf/pdcore/pddata/pd_deferred_refs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

static_assert(PDREF_MATRIX == CPDMatrix::kType && PDREF_VECTOR == CPDVector::kType &&
              PDREF_REGION2 == CPDRegion2::kType && PDREF_BITMAP2 == CPDBitmap2::kType);

// An object of each type a reference expects; a plain one of any other.
CPDIDObject* MakeObject(unsigned short type) {
  switch (type) {
    case PDREF_MATRIX: return new CPDMatrix;
    case PDREF_VECTOR: return new CPDVector;
    case PDREF_REGION2: return new CPDRegion2;
    case PDREF_BITMAP2: return new CPDBitmap2;
    default: {
      auto* o = new CPDIDObject;
      o->SetObjectType(type);
      return o;
    }
  }
}

// Every resolver set, each with its references present.
struct Records {
  explicit Records(CPDDocument* doc) : self(doc), brush(doc) {
    texture.pBrush = &brush;
    texture.dwFlags = 1;
    gradient.pBrush = &brush;
    gradient.dwFlags = 0x20;
    vector.dwFlags = 7;
    region.dwAction = 4;
    clip.dwAction = 0x10;
    pen.dwFlags = 8;
  }
  CPDIDObject self;   // the draw record or pen itself
  CPDIDObject brush;  // the brush record owning the brush parts
  CPDTextureBrushRefs texture;
  CPDGradientBrushRefs gradient;
  CPDVectorDrawRefs vector;
  CPDRegionDrawRefs region;
  CPDClipDrawRefs clip;
  CPDBitmapDrawRefs bitmap;
  CPDPen2Refs pen;
};

struct Resolver {
  const char* name;
  unsigned short type;
  std::function<CPDDeferredRef&(Records&)> ref;
  std::function<CPDIDObject*(Records&, CPDWbPage*)> get;
};

const std::vector<Resolver>& AllResolvers() {
  static const std::vector<Resolver> all = {
      {"texture bitmap", PDREF_BITMAP2, [](Records& r) -> CPDDeferredRef& { return r.texture.bitmap; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.texture.GetBitmap(p); }},
      {"texture transform", PDREF_MATRIX, [](Records& r) -> CPDDeferredRef& { return r.texture.transform; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.texture.GetTransform(p); }},
      {"gradient transform", PDREF_MATRIX, [](Records& r) -> CPDDeferredRef& { return r.gradient.transform; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.gradient.GetTransform(p); }},
      {"vector draw vector", PDREF_VECTOR, [](Records& r) -> CPDDeferredRef& { return r.vector.vector; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.vector.GetVector(&r.self, p); }},
      {"vector draw transform", PDREF_MATRIX, [](Records& r) -> CPDDeferredRef& { return r.vector.transform; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.vector.GetTransform(&r.self, p); }},
      {"region draw region", PDREF_REGION2, [](Records& r) -> CPDDeferredRef& { return r.region.region; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.region.GetRegion(&r.self, p); }},
      {"region draw transform", PDREF_MATRIX, [](Records& r) -> CPDDeferredRef& { return r.region.transform; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.region.GetTransform(&r.self, p); }},
      {"clip region", PDREF_REGION2, [](Records& r) -> CPDDeferredRef& { return r.clip.region; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.clip.GetRegion(&r.self, p); }},
      {"clip transform", PDREF_MATRIX, [](Records& r) -> CPDDeferredRef& { return r.clip.transform; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.clip.GetTransform(&r.self, p); }},
      {"bitmap draw bitmap", PDREF_BITMAP2, [](Records& r) -> CPDDeferredRef& { return r.bitmap.bitmap; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.bitmap.GetBitmap(&r.self, p); }},
      {"bitmap draw raw bitmap", PDREF_RAW_BITMAP, [](Records& r) -> CPDDeferredRef& { return r.bitmap.rawBitmap; },
       [](Records& r, CPDWbPage* p) { return r.bitmap.GetRawBitmap(&r.self, p); }},
      {"bitmap draw transform", PDREF_MATRIX, [](Records& r) -> CPDDeferredRef& { return r.bitmap.transform; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.bitmap.GetTransform(&r.self, p); }},
      {"pen transform", PDREF_MATRIX, [](Records& r) -> CPDDeferredRef& { return r.pen.transform; },
       [](Records& r, CPDWbPage* p) -> CPDIDObject* { return r.pen.GetTransform(&r.self, p); }},
  };
  return all;
}

class DeferredRefsTest : public ::testing::Test {
 protected:
  uint32_t Add(CPDWbPage& page, unsigned short type) {
    return static_cast<uint32_t>(page.AddObject(MakeObject(type), PDOBJSET_SHAPE_DRAWING, 0));
  }
  CPDDocument doc;
};

TEST_F(DeferredRefsTest, EveryResolverFindsItsTypeOnThePageGivenAndKeepsIt) {
  CPDWbPage page(&doc), other(&doc);
  for (const Resolver& r : AllResolvers()) {
    SCOPED_TRACE(r.name);
    Records rec(&doc);
    const uint32_t id = Add(page, r.type);
    r.ref(rec).SetID(id);
    CPDIDObject* found = r.get(rec, &page);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetObjectType(), r.type);
    EXPECT_EQ(found, page.GetObjectByID(id));
    // Kept when the page's tables grow, another page is passed or the id
    // changes.
    Add(page, r.type);
    r.ref(rec).SetID(0x12345);
    EXPECT_EQ(r.get(rec, &other), found);
    EXPECT_EQ(r.get(rec, nullptr), found);
  }
}

TEST_F(DeferredRefsTest, AnObjectDeletedAfterResolutionIsNotHandedOut) {
  for (const Resolver& r : AllResolvers()) {
    SCOPED_TRACE(r.name);
    auto* page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    Records rec(&doc);
    const uint32_t id = Add(*page, r.type);
    r.ref(rec).SetID(id);
    ASSERT_NE(r.get(rec, nullptr), nullptr);
    ASSERT_TRUE(page->DeleteObjectByID(id));
    // The freed object is not touched (ASan) and nothing is found.
    EXPECT_EQ(r.get(rec, nullptr), nullptr);
    EXPECT_FALSE(r.ref(rec).IsResolved());
    // The page goes with all its objects; the next page's object of that
    // id is found afresh.
    const uint32_t again = Add(*page, r.type);
    r.ref(rec).SetID(again);
    ASSERT_NE(r.get(rec, nullptr), nullptr);
    doc.SetCurrentPage(nullptr);
    auto* next = new CPDWbPage(&doc);
    doc.SetCurrentPage(next);
    EXPECT_EQ(r.get(rec, nullptr), nullptr);
    // The next page's object under that id, whatever it is.
    Add(*next, r.type);
    Add(*next, r.type);
    EXPECT_EQ(r.get(rec, nullptr), next->GetObjectByID(again));
    EXPECT_NE(next->GetObjectByID(again), nullptr);
    doc.SetCurrentPage(nullptr);
  }
}

TEST_F(DeferredRefsTest, WithoutAPageNothingIsFoundUntilOneIsCurrent) {
  for (const Resolver& r : AllResolvers()) {
    SCOPED_TRACE(r.name);
    Records rec(&doc);
    auto* page = new CPDWbPage(&doc);
    r.ref(rec).SetID(Add(*page, r.type));
    EXPECT_EQ(r.get(rec, nullptr), nullptr);
    EXPECT_FALSE(r.ref(rec).IsResolved());
    doc.SetCurrentPage(page);
    EXPECT_NE(r.get(rec, nullptr), nullptr);
    doc.SetCurrentPage(nullptr);
  }
}

TEST_F(DeferredRefsTest, AnObjectOfAnotherTypeIsNotHandedOut) {
  CPDWbPage page(&doc);
  for (const Resolver& r : AllResolvers()) {
    SCOPED_TRACE(r.name);
    Records rec(&doc);
    const unsigned short wrong = r.type == PDREF_BITMAP2 ? PDREF_VECTOR : PDREF_BITMAP2;
    r.ref(rec).SetID(Add(page, wrong));
    EXPECT_EQ(r.get(rec, &page), nullptr);
    EXPECT_FALSE(r.ref(rec).IsResolved());
  }
  Records rec(&doc);
  rec.vector.vector.SetID(0xFFFFFFFFu);
  EXPECT_EQ(rec.vector.GetVector(&rec.self, &page), nullptr);
}

TEST_F(DeferredRefsTest, AbsentReferencesAreNotLookedUp) {
  CPDWbPage page(&doc);
  struct Case {
    const char* what;
    unsigned short type;
    std::function<void(Records&)> clear;
    std::function<CPDDeferredRef&(Records&)> ref;
    std::function<CPDIDObject*(Records&)> get;
  };
  const Case cases[] = {
      {"vector transform flag", PDREF_MATRIX, [](Records& r) { r.vector.dwFlags = 3; },
       [](Records& r) -> CPDDeferredRef& { return r.vector.transform; },
       [&](Records& r) -> CPDIDObject* { return r.vector.GetTransform(&r.self, &page); }},
      {"clip region action 6", PDREF_REGION2, [](Records& r) { r.clip.dwAction = 6; },
       [](Records& r) -> CPDDeferredRef& { return r.clip.region; },
       [&](Records& r) -> CPDIDObject* { return r.clip.GetRegion(&r.self, &page); }},
      {"texture without an owning brush", PDREF_BITMAP2, [](Records& r) { r.texture.pBrush = nullptr; },
       [](Records& r) -> CPDDeferredRef& { return r.texture.bitmap; },
       [&](Records& r) -> CPDIDObject* { return r.texture.GetBitmap(&page); }},
      {"texture transform without an owning brush", PDREF_MATRIX, [](Records& r) { r.texture.pBrush = nullptr; },
       [](Records& r) -> CPDDeferredRef& { return r.texture.transform; },
       [&](Records& r) -> CPDIDObject* { return r.texture.GetTransform(&page); }},
      {"gradient without an owning brush", PDREF_MATRIX, [](Records& r) { r.gradient.pBrush = nullptr; },
       [](Records& r) -> CPDDeferredRef& { return r.gradient.transform; },
       [&](Records& r) -> CPDIDObject* { return r.gradient.GetTransform(&page); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records rec(&doc);
    c.ref(rec).SetID(static_cast<uint32_t>(page.AddObject(MakeObject(c.type), PDOBJSET_SHAPE_DRAWING, 0)));
    c.clear(rec);
    EXPECT_EQ(c.get(rec), nullptr);
  }
}

}  // namespace
