// The references of the draw records, the pen and the brush parts: resolved
// once by id and type, kept, and never handed out once their page dropped
// the object.
#include "documentshare/zpdf/pdcore/graphics/pd_deferred_ref.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_draw.h"
#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

using pdgraphicstest::GraphicsTest;

// Object type codes of the object factory.
constexpr unsigned short kBrush = 39, kPen = 40, kVector = 41, kRegion = 42, kBitmap = 43, kMatrix = 50;

CPDIDObject* MakeObject(unsigned short type) {
  switch (type) {
    case kBrush: return new CPDBrush2;
    case kPen: return new CPDPen2;
    case kVector: return new CPDVector;
    case kRegion: return new CPDRegion2;
    case kBitmap: return new CPDBitmap2;
    case kMatrix: return new CPDMatrix;
    default: return nullptr;
  }
}

// One reference of one record: its getter and its id setter.
struct Ref {
  std::shared_ptr<CPDIDObject> record;
  std::function<CPDIDObject*(CPDWbPage*)> get;
  std::function<void(uint32_t)> set;
};

struct Resolver {
  const char* name;
  unsigned short type;  // of the object it hands out
  std::function<Ref(CPDDocument&)> make;
};

template <class R>
Ref Make(CPDDocument& doc, std::function<void(R&)> init, std::function<void(R&, uint32_t)> set,
         std::function<CPDIDObject*(R&, CPDWbPage*)> get) {
  auto r = std::make_shared<R>();
  r->SetPDDocument(&doc);
  if (init) init(*r);
  return {r, [r, get](CPDWbPage* p) { return get(*r, p); }, [r, set](uint32_t id) { set(*r, id); }};
}

// The brush parts hang off a brush record of the document.
CPDBrush2& WithTexture(CPDBrush2& b) {
  b.SetTextureBrush(new CPDTextureBrush(&b));
  return b;
}

const std::vector<Resolver>& AllResolvers() {
  using V = CPDVectorDraw;
  using G = CPDRegionDraw2;
  using C = CPDClipDraw;
  using B = CPDBitmapDraw;
  using P = CPDPen2;
  using Br = CPDBrush2;
  static const std::vector<Resolver> all = {
      {"texture bitmap", kBitmap,
       [](CPDDocument& d) {
         return Make<Br>(d, [](Br& b) { WithTexture(b); }, [](Br& b, uint32_t id) { b.GetTextureBrush()->SetBitmapID(id); },
                         [](Br& b, CPDWbPage* p) -> CPDIDObject* { return b.GetTextureBrush()->GetBitmap(p); });
       }},
      {"texture transform", kMatrix,
       [](CPDDocument& d) {
         return Make<Br>(d, [](Br& b) { WithTexture(b); }, [](Br& b, uint32_t id) { b.GetTextureBrush()->SetTransformID(id); },
                         [](Br& b, CPDWbPage* p) -> CPDIDObject* { return b.GetTextureBrush()->GetTransform(p); });
       }},
      {"path gradient transform", kMatrix,
       [](CPDDocument& d) {
         return Make<Br>(d, [](Br& b) { b.SetPathGradientBrush(new CPDPathGradientBrush(&b)); },
                         [](Br& b, uint32_t id) { b.GetPathGradientBrush()->SetTransformID(id); },
                         [](Br& b, CPDWbPage* p) -> CPDIDObject* { return b.GetPathGradientBrush()->GetTransform(p); });
       }},
      {"linear gradient transform", kMatrix,
       [](CPDDocument& d) {
         return Make<Br>(d, [](Br& b) { b.SetLinearGradientBrush(new CPDLinearGradientBrush(&b)); },
                         [](Br& b, uint32_t id) { b.GetLinearGradientBrush()->SetTransformID(id); },
                         [](Br& b, CPDWbPage* p) -> CPDIDObject* { return b.GetLinearGradientBrush()->GetTransform(p); });
       }},
      {"vector draw vector", kVector,
       [](CPDDocument& d) {
         return Make<V>(d, {}, [](V& r, uint32_t id) { r.SetVectorID(id); },
                        [](V& r, CPDWbPage* p) -> CPDIDObject* { return r.GetVector(p); });
       }},
      {"vector draw pen", kPen,
       [](CPDDocument& d) {
         return Make<V>(d, {}, [](V& r, uint32_t id) { r.SetPenID(id); },
                        [](V& r, CPDWbPage* p) -> CPDIDObject* { return r.GetPen(p); });
       }},
      {"vector draw brush", kBrush,
       [](CPDDocument& d) {
         return Make<V>(d, {}, [](V& r, uint32_t id) { r.SetBrushID(id); },
                        [](V& r, CPDWbPage* p) -> CPDIDObject* { return r.GetBrush(p); });
       }},
      {"vector draw transform", kMatrix,
       [](CPDDocument& d) {
         return Make<V>(d, {}, [](V& r, uint32_t id) { r.SetTransformID(id); },
                        [](V& r, CPDWbPage* p) -> CPDIDObject* { return r.GetTransform(p); });
       }},
      {"region draw region", kRegion,
       [](CPDDocument& d) {
         return Make<G>(d, {}, [](G& r, uint32_t id) { r.SetRegionID(id); },
                        [](G& r, CPDWbPage* p) -> CPDIDObject* { return r.GetRegion(p); });
       }},
      {"region draw brush", kBrush,
       [](CPDDocument& d) {
         return Make<G>(d, {}, [](G& r, uint32_t id) { r.SetBrushID(id); },
                        [](G& r, CPDWbPage* p) -> CPDIDObject* { return r.GetBrush(p); });
       }},
      {"region draw transform", kMatrix,
       [](CPDDocument& d) {
         return Make<G>(d, {}, [](G& r, uint32_t id) { r.SetTransformID(id); },
                        [](G& r, CPDWbPage* p) -> CPDIDObject* { return r.GetTransform(p); });
       }},
      {"clip region", kRegion,
       [](CPDDocument& d) {
         return Make<C>(d, {}, [](C& r, uint32_t id) { r.SetRegionID(id); },
                        [](C& r, CPDWbPage* p) -> CPDIDObject* { return r.GetRegion(p); });
       }},
      {"clip transform", kMatrix,
       [](CPDDocument& d) {
         return Make<C>(d, {}, [](C& r, uint32_t id) { r.SetTransformID(id); },
                        [](C& r, CPDWbPage* p) -> CPDIDObject* { return r.GetTransform(p); });
       }},
      {"bitmap draw bitmap", kBitmap,
       [](CPDDocument& d) {
         return Make<B>(d, {}, [](B& r, uint32_t id) { r.SetBitmapID(id); },
                        [](B& r, CPDWbPage* p) -> CPDIDObject* { return r.GetBitmap(p); });
       }},
      {"bitmap draw raw bitmap", kBitmap,
       [](CPDDocument& d) {
         return Make<B>(d, {}, [](B& r, uint32_t id) { r.SetRawBitmapID(id); },
                        [](B& r, CPDWbPage* p) -> CPDIDObject* { return r.GetRawBitmap(p); });
       }},
      {"bitmap draw transform", kMatrix,
       [](CPDDocument& d) {
         return Make<B>(d, {}, [](B& r, uint32_t id) { r.SetTransformID(id); },
                        [](B& r, CPDWbPage* p) -> CPDIDObject* { return r.GetTransform(p); });
       }},
      {"pen brush", kBrush,
       [](CPDDocument& d) {
         return Make<P>(d, [](P& r) { r.SetStyle(1); }, [](P& r, uint32_t id) { r.SetBrushID(id); },
                        [](P& r, CPDWbPage* p) -> CPDIDObject* { return r.GetBrush(p); });
       }},
      {"pen transform", kMatrix,
       [](CPDDocument& d) {
         return Make<P>(d, {}, [](P& r, uint32_t id) { r.SetTransformID(id); },
                        [](P& r, CPDWbPage* p) -> CPDIDObject* { return r.GetTransform(p); });
       }},
  };
  return all;
}

class DeferredRefTest : public GraphicsTest {
 protected:
  static uint32_t Add(CPDWbPage& page, unsigned short type) {
    return static_cast<uint32_t>(page.AddObject(MakeObject(type), PDOBJSET_SHAPE_DRAWING, 0));
  }
  // Another object type than the resolver's.
  static unsigned short Other(unsigned short type) { return type == kBitmap ? kVector : kBitmap; }
};

// Resolved once, a reference keeps its object: when the page's tables
// grow, its id changes, another page or none is passed.
TEST_F(DeferredRefTest, AResolvedReferenceKeepsItsObject) {
  CPDWbPage page(&doc), other(&doc);
  for (const Resolver& r : AllResolvers()) {
    SCOPED_TRACE(r.name);
    Ref ref = r.make(doc);
    const uint32_t id = Add(page, r.type);
    ref.set(id);
    CPDIDObject* found = ref.get(&page);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, page.GetObjectByID(id));
    EXPECT_EQ(found->GetObjectType(), r.type);
    const uint32_t next = Add(page, r.type);
    Add(other, r.type);
    ref.set(next);
    EXPECT_EQ(ref.get(&other), found);
    EXPECT_EQ(ref.get(nullptr), found);
    EXPECT_EQ(ref.get(&page), found);
    // Another object going leaves it in place on its page.
    ASSERT_TRUE(page.DeleteObjectByID(next));
    EXPECT_EQ(ref.get(&page), found);
    EXPECT_EQ(ref.get(&page), page.GetObjectByID(id));
  }
}

// Once the page drops the object it is not handed out (nor touched: the
// sanitizer would see it freed); the next object named is found afresh,
// also when the whole page went and another holds the id.
TEST_F(DeferredRefTest, ADroppedObjectIsNotHandedOut) {
  for (const Resolver& r : AllResolvers()) {
    SCOPED_TRACE(r.name);
    auto* page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    Ref ref = r.make(doc);
    const uint32_t id = Add(*page, r.type);
    ref.set(id);
    ASSERT_NE(ref.get(nullptr), nullptr);
    ASSERT_TRUE(page->DeleteObjectByID(id));
    EXPECT_EQ(ref.get(nullptr), nullptr);
    EXPECT_EQ(ref.get(page), nullptr);
    const uint32_t again = Add(*page, r.type);
    ref.set(again);
    ASSERT_NE(ref.get(nullptr), nullptr);
    EXPECT_EQ(ref.get(nullptr), page->GetObjectByID(again));
    // The page goes with its objects.
    doc.SetCurrentPage(nullptr);
    EXPECT_EQ(ref.get(nullptr), nullptr);
    auto* next = new CPDWbPage(&doc);
    doc.SetCurrentPage(next);
    EXPECT_EQ(ref.get(nullptr), nullptr);
    for (int k = 0; k < 4 && next->GetObjectByID(again) == nullptr; ++k) Add(*next, r.type);
    ASSERT_NE(next->GetObjectByID(again), nullptr);
    EXPECT_EQ(ref.get(nullptr), next->GetObjectByID(again));
    doc.SetCurrentPage(nullptr);
  }
}

// An object deleted elsewhere leaves a reference with the object it found,
// also when the page now passed (or the current page, for none) holds
// another object of its type under the same id.
TEST_F(DeferredRefTest, AnUnrelatedDeletionKeepsTheObjectOfTheFirstPage) {
  for (const Resolver& r : AllResolvers()) {
    SCOPED_TRACE(r.name);
    CPDWbPage page(&doc);
    auto* other = new CPDWbPage(&doc);
    Ref ref = r.make(doc);
    const uint32_t id = Add(page, r.type);
    for (int k = 0; k < 4 && other->GetObjectByID(id) == nullptr; ++k) Add(*other, r.type);
    CPDIDObject* twin = other->GetObjectByID(id);
    ASSERT_NE(twin, nullptr);
    ASSERT_EQ(twin->GetObjectType(), r.type);
    ref.set(id);
    CPDIDObject* found = ref.get(&page);
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found, twin);
    ASSERT_TRUE(page.DeleteObjectByID(Add(page, Other(r.type))));
    EXPECT_EQ(ref.get(other), found);
    doc.SetCurrentPage(other);
    ASSERT_TRUE(other->DeleteObjectByID(Add(*other, Other(r.type))));
    EXPECT_EQ(ref.get(nullptr), found);
    EXPECT_EQ(ref.get(&page), found);
    doc.SetCurrentPage(nullptr);
  }
}

// The page takes the object out of its table and puts another under its
// id, with no call in between: whatever page is passed, the object taken
// out is never handed out again (it stays allocated, so only the check
// tells them apart).
TEST_F(DeferredRefTest, AnObjectReplacedUnderItsIdIsNotHandedOut) {
  enum Pass { kItsPage, kAnotherPage, kNoPage };
  for (const Resolver& r : AllResolvers()) {
    for (Pass pass : {kItsPage, kAnotherPage, kNoPage}) {
      SCOPED_TRACE(std::string(r.name) + ", pass " + std::to_string(pass));
      auto* page = new CPDWbPage(&doc);
      doc.SetCurrentPage(page);
      CPDWbPage other(&doc);
      Ref ref = r.make(doc);
      const uint32_t id = Add(*page, r.type);
      ref.set(id);
      CPDIDObject* kept = ref.get(page);
      ASSERT_NE(kept, nullptr);
      CPDObjectTable* table = nullptr;
      tagPDObjectTableItem* item = nullptr;
      for (unsigned short t = 0; t < page->GetObjectTableCount() && item == nullptr; ++t) {
        CPDObjectTable* candidate = page->GetObjectTableAt(t);
        for (unsigned long i = 0; i < candidate->GetItemCount(); ++i) {
          if (candidate->GetItemAt(i)->pObject != kept) continue;
          table = candidate;
          item = candidate->GetItemAt(i);
          ASSERT_TRUE(candidate->RemoveAt(i));
          break;
        }
      }
      ASSERT_NE(item, nullptr);
      std::unique_ptr<CPDIDObject> dropped(kept);
      std::unique_ptr<tagPDObjectTableItem> droppedItem(item);
      CPDIDObject* replacement = MakeObject(r.type);
      replacement->SetObjectID(id);
      ASSERT_TRUE(table->AddItem(new tagPDObjectTableItem{id, -1, replacement}));
      ASSERT_EQ(page->GetObjectByID(id), replacement);
      CPDIDObject* got = pass == kItsPage ? ref.get(page) : pass == kAnotherPage ? ref.get(&other) : ref.get(nullptr);
      EXPECT_NE(got, kept);
      EXPECT_EQ(got, pass == kAnotherPage ? nullptr : replacement);
      EXPECT_NE(ref.get(page), kept);
      EXPECT_EQ(ref.get(page), pass == kAnotherPage ? replacement : got);
      doc.SetCurrentPage(nullptr);
    }
  }
}

// Without a page and no current page nothing is found, and nothing is
// kept: once a page is current, the same call finds the object.
TEST_F(DeferredRefTest, WithoutAPageNothingIsFoundUntilOneIsCurrent) {
  for (const Resolver& r : AllResolvers()) {
    SCOPED_TRACE(r.name);
    Ref ref = r.make(doc);
    auto* page = new CPDWbPage(&doc);
    const uint32_t id = Add(*page, r.type);
    ref.set(id);
    EXPECT_EQ(ref.get(nullptr), nullptr);
    doc.SetCurrentPage(page);
    EXPECT_EQ(ref.get(nullptr), page->GetObjectByID(id));
    doc.SetCurrentPage(nullptr);
  }
}

// An id naming an object of another type, or none, resolves to null and
// keeps nothing: a later id is looked up.
TEST_F(DeferredRefTest, AnObjectOfAnotherTypeIsNotHandedOut) {
  CPDWbPage page(&doc);
  const uint32_t missing = (Add(page, kMatrix) & ~0x3FFFFu) | 999;
  for (const Resolver& r : AllResolvers()) {
    SCOPED_TRACE(r.name);
    Ref ref = r.make(doc);
    ref.set(Add(page, Other(r.type)));
    EXPECT_EQ(ref.get(&page), nullptr);
    ref.set(missing);
    EXPECT_EQ(ref.get(&page), nullptr);
    const uint32_t id = Add(page, r.type);
    ref.set(id);
    EXPECT_EQ(ref.get(&page), page.GetObjectByID(id));
  }
}

// A reference its record says is not used is not looked up, whatever its
// id names; brush parts without an owning brush resolve nothing.
TEST_F(DeferredRefTest, AbsentReferencesResolveToNull) {
  CPDWbPage page(&doc);
  const uint32_t brush = Add(page, kBrush), region = Add(page, kRegion), matrix = Add(page, kMatrix),
                 bitmap = Add(page, kBitmap);
  struct Case {
    const char* what;
    std::function<CPDIDObject*()> get;
  };
  CPDRegionDraw2 fill;
  fill.SetPDDocument(&doc);
  fill.SetBrushID(brush);
  fill.SetAction(2);
  CPDClipDraw reset, moved;
  reset.SetPDDocument(&doc);
  reset.SetRegionID(region);
  reset.SetAction(6);
  moved.SetPDDocument(&doc);
  moved.SetRegionID(region);
  moved.SetAction(9);
  CPDPen2 colour, style5;
  colour.SetPDDocument(&doc);
  colour.SetBrushID(brush);
  style5.SetPDDocument(&doc);
  style5.SetBrushID(brush);
  style5.SetStyle(5);
  CPDTextureBrush texture(nullptr);
  texture.SetBitmapID(bitmap);
  texture.SetTransformID(matrix);
  CPDPathGradientBrush path(nullptr);
  path.SetTransformID(matrix);
  CPDLinearGradientBrush linear(nullptr);
  linear.SetTransformID(matrix);
  const Case cases[] = {
      {"region draw brush, action 2", [&] { return fill.GetBrush(&page); }},
      {"clip region, action 6", [&] { return reset.GetRegion(&page); }},
      {"clip region, action 9", [&] { return moved.GetRegion(&page); }},
      {"pen brush, style 0", [&] { return colour.GetBrush(&page); }},
      {"pen brush, style 5", [&] { return style5.GetBrush(&page); }},
      {"texture bitmap without a brush", [&] { return texture.GetBitmap(&page); }},
      {"texture transform without a brush", [&] { return texture.GetTransform(&page); }},
      {"path gradient transform without a brush", [&] { return path.GetTransform(&page); }},
      {"linear gradient transform without a brush", [&] { return linear.GetTransform(&page); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.get(), nullptr) << c.what;
  // The same references used: found.
  CPDRegionDraw2 filled;
  filled.SetPDDocument(&doc);
  filled.SetBrushID(brush);
  EXPECT_EQ(filled.GetBrush(&page), page.GetObjectByID(brush));
  colour.SetStyle(4);
  EXPECT_EQ(colour.GetBrush(&page), page.GetObjectByID(brush));
}

// A draw record drawn once keeps drawing with the objects it found while
// the page keeps them, and without the one the page dropped.
TEST_F(DeferredRefTest, ARecordDrawnAgainUsesWhatItFound) {
  CPDWbPage page(&doc);
  const uint32_t vector = Add(page, kVector), pen = Add(page, kPen), brush = Add(page, kBrush);
  CPDVectorDraw r;
  r.SetPDDocument(&doc);
  r.SetVectorID(vector);
  r.SetPenID(pen);
  r.SetBrushID(brush);
  CPDVector* v = r.GetVector(&page);
  CPDPen2* p = r.GetPen(&page);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(page.DeleteObjectByID(brush));
  EXPECT_EQ(r.GetBrush(&page), nullptr);
  EXPECT_EQ(r.GetVector(&page), v);
  EXPECT_EQ(r.GetPen(&page), p);
  ASSERT_TRUE(page.DeleteObjectByID(pen));
  EXPECT_EQ(r.GetPen(&page), nullptr);
  EXPECT_EQ(r.GetVector(&page), v);
}

}  // namespace
