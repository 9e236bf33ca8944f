/*
 * Checks the draw records of types 8 to 12, first as bytes and then as the calls they make when
 * drawn. The layout tests read bodies through the object factory or fill records with setters, and
 * compare what is written back. The drawing tests put one resource of each kind on a page, give a
 * record their ids and let it resolve them as it draws; the calls end up in a recorder, where they
 * are inspected. Reading through the factory needs the record types registered first, and the
 * tests that register them reset the factory at their end.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_graphics_draw.h"

#include <functional>

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

using namespace pdgraphicstest;
using pdobjtest::ReadByFactory;
using pdobjtest::Write;

// Body after the header, read through the factory and written back.
TEST(DrawingRecordLayoutTest, BodiesBothWays) {
  // Registration changes factory state shared by the whole process, hence the reset at the end of
  // the test.
  RegisterGraphicsRecords();
  CPDDocument doc;
  // In a vector body the first byte says which ids follow the vector's own: 1 for a pen, 2 for a
  // brush, 4 for a transform. So 05 is followed by vector, pen and transform. A region body has
  // its action in the low bits and adds 4 for a transform: 06 is action 2 with a transform and no
  // brush. A clip body adds 16 (hex) instead: 16 is action 6 with a transform.
  const struct {
    const char* name;
    unsigned char type;
    // Ids are stored low byte first, so 05000000 is id 5. The second coordinate of a point is
    // stored as its difference from the first: (-3, 5) becomes 7D, which is -3 in seven bits, and
    // 08, which is 5 - (-3). In the same way the origin (1, 2) becomes 01 01.
    const char* body;
  } cases[] = {
      {"vector, flags 0", 8, "00 05000000"},
      {"vector, pen, brush, transform", 8, "07 01000000 02000000 03000000 04000000"},
      {"vector, pen and transform", 8, "05 01000000 02000000 04000000"},
      {"region with its brush", 9, "00 01000000 02000000"},
      {"region of action 2 with a transform", 9, "06 01000000 07000000"},
      {"clip set from a region", 10, "03 01000000"},
      {"clip reset", 10, "06"},
      {"clip reset with a transform", 10, "16 07000000"},
      {"clip translated by (-3, 5)", 10, "07 7D 08"},
      {"clip action 9", 10, "09"},
      {"anti-alias mode 3", 11, "01 03"},
      {"rendering origin (1, 2)", 11, "05 01 01"},
      {"clear colour", 11, "06 FF000080"},
      {"mode kind 9", 11, "09"},
      {"bitmap", 12, "01 01 03 01 00 00 00 00 0A 00 05000000 00 00 00 00 FFFFFFFF FFFFFFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stored = Record(c.type, c.body);
    std::unique_ptr<CPDIDObject> r = ReadByFactory(doc, stored, PDSER_CURRENT);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetObjectType(), c.type);
    EXPECT_FALSE(r->IsUnknownObject());
    EXPECT_EQ(Write(*r, PDSER_CURRENT), stored);
    // The reported size is an upper bound and may exceed the bytes written, so it is not compared
    // for equality.
    EXPECT_LE(stored.size(), r->GetSerializeSize());
    EXPECT_FALSE(r->Compare(r.get()));  // never equal, not even to itself
  }
  CPDObjectFactory::ResetForTesting();
}

// A body cut short is refused and the framing goes on with the next record;
// reading into a used record replaces what it held.
TEST(DrawingRecordLayoutTest, ShortBodiesAreRefused) {
  RegisterGraphicsRecords();
  CPDDocument doc;
  // A complete record placed behind each short one; getting it back shows that the reader found
  // the next header despite the refusal.
  const Bytes next = Record(11, "01 03");
  // Each first byte promises more than follows. In the type 9 row, 04 means action 0 with a
  // transform, so region, brush and transform ids are due, but only the region id is there.
  for (const auto& [type, body] : std::initializer_list<std::pair<unsigned char, const char*>>{
           {8, "07 01000000 02000000"}, {9, "04 01000000"}, {10, "07"}, {11, "05"}, {12, "01 01 03"}}) {
    SCOPED_TRACE(int(type));
    auto r = RefusedThenNext(doc, Record(type, body), next);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetObjectType(), 11);
  }
  std::unique_ptr<CPDIDObject> v = ReadByFactory(doc, Record(8, "07 01000000 02000000 03000000 04000000"), PDSER_CURRENT);
  ASSERT_TRUE(v);
  // The second body has flags 0, so the pen and transform ids of the first read have to fall back
  // to 0xFFFFFFFF instead of lingering.
  ASSERT_TRUE(pdobjtest::Read(*v, Record(8, "00 05000000"), PDSER_CURRENT));
  auto* d = dynamic_cast<CPDVectorDraw*>(v.get());
  EXPECT_EQ(d->GetPenID(), 0xFFFFFFFFu);
  EXPECT_EQ(d->GetTransformID(), 0xFFFFFFFFu);
  CPDObjectFactory::ResetForTesting();
}

TEST(DrawingRecordLayoutTest, SettersAsWritten) {
  CPDDocument doc;
  CPDVectorDraw v;
  v.SetPDDocument(&doc);
  v.SetVectorID(5);
  EXPECT_EQ(Body(Write(v, PDSER_CURRENT)), Hex("00 05000000"));
  // 0xFFFFFFFF means no pen: the flag stays clear and no pen id would be written.
  v.SetPenID(0xFFFFFFFF);
  EXPECT_FALSE(v.IsTherePen());
  v.SetPenID(1);
  v.SetTransformID(4);
  EXPECT_EQ(Body(Write(v, PDSER_CURRENT)), Hex("05 05000000 01000000 04000000"));
  // The brush is set last but written between pen and transform: the layout fixes the order of the
  // ids, not the order of the setter calls.
  v.SetBrushID(2);
  EXPECT_EQ(Body(Write(v, PDSER_CURRENT)), Hex("07 05000000 01000000 02000000 04000000"));

  CPDRegionDraw2 r;
  r.SetPDDocument(&doc);
  r.SetRegionID(1);
  r.SetBrushID(2);
  // With action 2 the brush id set just before is left out of the body.
  r.SetAction(2);
  EXPECT_EQ(Body(Write(r, PDSER_CURRENT)), Hex("02 01000000"));
  // Action bits accumulate: 1 on top of 2 reads back as 3, and asking for a brush afterwards does
  // not take the action away.
  r.SetAction(1);
  EXPECT_EQ(r.GetAction(), 3);
  r.SetBrushExisting();
  EXPECT_EQ(r.GetAction(), 3);

  CPDClipDraw clip;
  clip.SetPDDocument(&doc);
  clip.SetAction(7);
  clip.SetOffset({-3, 5});
  EXPECT_EQ(Body(Write(clip, PDSER_CURRENT)), Hex("07 7D 08"));

  // 0xFFFFFFFF changes nothing, in every record that ignores it.
  const std::function<std::unique_ptr<CPDIDObject>()> makers[] = {
      [] {
        auto x = std::make_unique<CPDVectorDraw>();
        x->SetTransformID(0xFFFFFFFF);
        return x;
      },
      [] {
        auto x = std::make_unique<CPDRegionDraw2>();
        x->SetTransformID(0xFFFFFFFF);
        x->SetRegionID(0xFFFFFFFF);
        return x;
      },
      [] {
        auto x = std::make_unique<CPDClipDraw>();
        x->SetTransformID(0xFFFFFFFF);
        return x;
      },
      [] {
        auto x = std::make_unique<CPDBitmapDraw>();
        x->SetBitmapID(0xFFFFFFFF);
        return x;
      },
  };
  // Paired with the makers by index, so both lists must keep the same order and length. Ids that a
  // body must carry appear as FFFFFFFF, while a transform governed by a flag is absent: the region
  // body has two ids, region and brush, because action 0 includes the brush.
  const char* fresh[] = {"00 FFFFFFFF", "00 FFFFFFFF FFFFFFFF", "00 FFFFFFFF",
                         "00 00 00 00 00 00 00 00 00 00 FFFFFFFF 00 00 00 00 FFFFFFFF FFFFFFFF"};
  for (size_t i = 0; i < std::size(makers); ++i) {
    SCOPED_TRACE(i);
    std::unique_ptr<CPDIDObject> x = makers[i]();
    x->SetPDDocument(&doc);
    EXPECT_EQ(Body(Write(*x, PDSER_CURRENT)), Hex(fresh[i]));
  }
}

// A page holding the resources, drawn into a recording context.
class DrawTest : public GraphicsTest {
 protected:
  // Each resource gets its own id from the page, which also takes over the object. Records drawn
  // through the rendering reach the recorder by way of the graphic context.
  void SetUp() override {
    GraphicsTest::SetUp();
    rendering.SetGC(&gc);
    vector = Add(new CPDVector());
    pen = Add(new CPDPen2());
    brush = Add(new CPDBrush2());
    matrix = Add(new CPDMatrix());
    region = Add(new CPDRegion2());
    bitmap = Add(new CPDBitmap2());
  }
  uint32_t Add(CPDIDObject* obj) {
    return static_cast<uint32_t>(page.AddObject(obj, PDOBJSET_SHAPE_DRAWING, 0));
  }
  template <class T>
  T* At(uint32_t id) {
    // Yields null for a missing id as well as for an object of another type.
    return dynamic_cast<T*>(page.GetObjectByID(id));
  }
  // The calls made by drawing one record.
  std::vector<PDDrawCall> Drawn(CPDIDObject& record, CPDWbPage* on) {
    // Sets the document here so that the cases need not. The list is returned as a copy, so a
    // later draw leaves it unchanged, while the recorder still holds the latest calls.
    record.SetPDDocument(&doc);
    recorder.calls.clear();
    record.Draw(rendering, on);
    return recorder.calls;
  }

  // The order of these members matters: the context takes the recorder's address, so the recorder
  // is built before it and destroyed after it. The page goes before the document, which belongs to
  // the base class.
  CPDWbPage page{&doc};
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  CPDRendering rendering;
  uint32_t vector = 0, pen = 0, brush = 0, matrix = 0, region = 0, bitmap = 0;
};

TEST_F(DrawTest, VectorRecordHandsOnWhatItFinds) {
  // Keeps the bits above the low 18 of a real id and puts 999 in the low ones.
  const uint32_t missing = (vector & ~0x3FFFFu) | 999;  // an index the table does not hold
  // A pen, brush or transform that does not resolve is passed as null and the vector is still
  // drawn; a vector that does not resolve suppresses the call altogether.
  const struct {
    const char* name;
    uint32_t v, p, b, t;
    bool drawn, hasPen, hasBrush, hasTransform;
  } cases[] = {
      {"all four", vector, pen, brush, matrix, true, true, true, true},
      {"a pen named as the brush", vector, pen, pen, matrix, true, true, false, true},
      {"a transform not on the page", vector, pen, brush, missing, true, true, true, false},
      {"neither pen nor brush", vector, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, true, false, false, false},
      {"a brush named as the vector", brush, pen, brush, matrix, false, false, false, false},
      {"no vector", 0xFFFFFFFF, pen, brush, matrix, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDVectorDraw r;
    r.SetVectorID(c.v);
    r.SetPenID(c.p);
    r.SetBrushID(c.b);
    r.SetTransformID(c.t);
    const auto calls = Drawn(r, &page);
    ASSERT_EQ(calls.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    EXPECT_EQ(calls[0].op, PDDrawCall::Vector);
    EXPECT_EQ(calls[0].vector, At<CPDVector>(vector));
    EXPECT_EQ(calls[0].pen2, c.hasPen ? At<CPDPen2>(pen) : nullptr);
    EXPECT_EQ(calls[0].brush2, c.hasBrush ? At<CPDBrush2>(brush) : nullptr);
    EXPECT_EQ(calls[0].transform, c.hasTransform ? At<CPDMatrix>(matrix) : nullptr);
    EXPECT_EQ(calls[0].page, &page);
  }
}

TEST_F(DrawTest, RegionRecordPassesItsBrushForActionZeroOnly) {
  for (unsigned char action : {0, 2}) {
    SCOPED_TRACE(int(action));
    CPDRegionDraw2 r;
    r.SetRegionID(region);
    r.SetBrushID(brush);
    r.SetTransformID(matrix);
    // The brush id is already set when the action becomes 2, so the null brush expected below
    // comes from the action and not from a missing id.
    r.SetAction(action);
    const auto calls = Drawn(r, &page);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, PDDrawCall::Region2);
    EXPECT_EQ(calls[0].values, std::vector<long>{action});
    EXPECT_EQ(calls[0].region2, At<CPDRegion2>(region));
    EXPECT_EQ(calls[0].brush2, action == 0 ? At<CPDBrush2>(brush) : nullptr);
    EXPECT_EQ(calls[0].transform, At<CPDMatrix>(matrix));
  }
  CPDRegionDraw2 noRegion;
  // The id exists but names a vector, which counts as no region, so no call is made.
  noRegion.SetRegionID(vector);
  EXPECT_TRUE(Drawn(noRegion, &page).empty());
}

TEST_F(DrawTest, ClipRecordAlwaysCalls) {
  const struct {
    unsigned char action;
    tagPDPoint offset;
    bool region;
  } cases[] = {{6, {0, 0}, false}, {7, {-3, 5}, false}, {2, {0, 0}, true}, {9, {0, 0}, false}};
  // Unlike the vector and region records, a clip without a region still makes its call, with a
  // null region.
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.action));
    CPDClipDraw r;
    r.SetAction(c.action);
    if (c.action == 7) r.SetOffset(c.offset);
    if (c.region) r.SetRegionID(region);
    const auto calls = Drawn(r, &page);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, PDDrawCall::Clip2);
    EXPECT_EQ(calls[0].values[0], c.action);
    if (c.action == 7) {
      EXPECT_EQ(calls[0].values[1], -3);
      EXPECT_EQ(calls[0].values[2], 5);
    }
    EXPECT_EQ(calls[0].region2, c.region ? At<CPDRegion2>(region) : nullptr);
    EXPECT_EQ(calls[0].transform, nullptr);
  }
}

TEST_F(DrawTest, GraphicsModeRecordsSetTheirMode) {
  CPDGraphicsMode keep;
  keep.SetAntiAliasMode(3);
  ASSERT_EQ(Drawn(keep, &page).size(), 1u);
  // Values start with the mode kind, then its setting. Mode 3 leaves anti-aliasing off and mode 0
  // switches it on.
  EXPECT_EQ(recorder.calls[0].values, (std::vector<long>{1, 3}));
  EXPECT_FALSE(recorder.antiAlias);
  CPDGraphicsMode on;
  on.SetAntiAliasMode(0);
  Drawn(on, &page);
  EXPECT_TRUE(recorder.antiAlias);

  tagPDGraphicsMode other{9, {}};
  CPDGraphicsMode none(other);
  const auto calls = Drawn(none, &page);
  ASSERT_EQ(calls.size(), 1u);
  // An unknown kind still reaches the recorder, marked as carrying no value.
  EXPECT_FALSE(calls[0].hasValue);
  CPDGraphicsMode origin;
  origin.SetRenderingOrigin({4, -6});
  // Kind 5 followed by the full coordinates, not the difference used in the stored body.
  EXPECT_EQ(Drawn(origin, &page)[0].values, (std::vector<long>{5, 4, -6}));
}

TEST_F(DrawTest, BitmapRecordDrawsOnlyABitmap) {
  CPDBitmapDraw r;
  r.SetDstUpperLeftPosition({1, 2});
  r.SetDstUpperRightPosition({11, 2});
  r.SetDstLowerLeftPosition({1, 22});
  r.SetSrcSize({10, 20});
  r.SetBitmapID(pen);
  EXPECT_TRUE(Drawn(r, &page).empty());
  // The failed lookup of the pen id is not remembered, so the same record finds the bitmap once
  // its id is corrected.
  r.SetBitmapID(bitmap);
  r.SetTransformID(matrix);
  const auto calls = Drawn(r, &page);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, PDDrawCall::Image);
  EXPECT_EQ(calls[0].bitmap2, At<CPDBitmap2>(bitmap));
  EXPECT_EQ(calls[0].transform, At<CPDMatrix>(matrix));
  // Three destination corners, upper left, upper right and lower left, then the source position,
  // unset here and so 0, 0, then the source size.
  EXPECT_EQ(calls[0].values, (std::vector<long>{1, 2, 11, 2, 1, 22, 0, 0, 10, 20}));
}

// A null page stands for the document's current page.
TEST_F(DrawTest, NullPageMeansTheCurrentPage) {
  CPDVectorDraw r;
  r.SetVectorID(vector);
  r.SetBrushID(brush);
  // With no current page nothing resolves, and this miss must not stick: the same record draws as
  // soon as a page is current.
  EXPECT_TRUE(Drawn(r, nullptr).empty());
  doc.SetCurrentPage(&page);
  const auto calls = Drawn(r, nullptr);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].brush2, At<CPDBrush2>(brush));
  // The page is a member of the fixture, so the document has to let go of it without deleting it.
  doc.DetachPage(&page);
}

// Nothing is kept from one drawing to the next: a vector deleted from the
// page is not reached again (the sanitizer would see a freed object).
TEST_F(DrawTest, AResourceDeletedAfterADrawIsNotTouched) {
  CPDVectorDraw r;
  r.SetVectorID(vector);
  r.SetPenID(pen);
  ASSERT_EQ(Drawn(r, &page).size(), 1u);
  ASSERT_TRUE(page.DeleteObjectByID(vector));
  // The record has already resolved this vector once, so the second draw has to notice that the
  // page dropped it.
  EXPECT_TRUE(Drawn(r, &page).empty());
  // The others moved up in their table and are still found by id.
  for (uint32_t id : {pen, brush, matrix, region, bitmap}) {
    ASSERT_NE(page.GetObjectByID(id), nullptr);
    EXPECT_EQ(page.GetObjectByID(id)->GetObjectID(), id);
  }
  // A pen deleted: the vector is drawn without it.
  const uint32_t again = Add(new CPDVector());
  CPDVectorDraw s;
  s.SetVectorID(again);
  s.SetPenID(pen);
  // This first draw makes the record resolve the pen, so that the next one meets a reference whose
  // object is gone.
  ASSERT_EQ(Drawn(s, &page)[0].pen2, At<CPDPen2>(pen));
  ASSERT_TRUE(page.DeleteObjectByID(pen));
  EXPECT_EQ(Drawn(s, &page)[0].pen2, nullptr);
}

TEST_F(DrawTest, ResolversOfBrushesAndPens) {
  CPDBrush2* b = At<CPDBrush2>(brush);
  auto* texture = new CPDTextureBrush(b);
  texture->SetBitmapID(bitmap);
  texture->SetTransformID(matrix);
  b->SetTextureBrush(texture);
  EXPECT_EQ(texture->GetBitmap(&page), At<CPDBitmap2>(bitmap));
  EXPECT_EQ(texture->GetTransform(&page), At<CPDMatrix>(matrix));
  CPDTextureBrush orphan(nullptr);
  orphan.SetBitmapID(bitmap);
  // A brush part looks up its ids through the brush that owns it; without an owner even a valid id
  // gives null.
  EXPECT_EQ(orphan.GetBitmap(&page), nullptr);
  auto* linear = new CPDLinearGradientBrush(b);
  b->SetLinearGradientBrush(linear);
  EXPECT_EQ(linear->GetTransform(&page), nullptr);
  linear->SetTransformID(bitmap);  // not a matrix
  // An id of the wrong type gives null and blocks nothing: the matrix id set next is found.
  EXPECT_EQ(linear->GetTransform(&page), nullptr);
  linear->SetTransformID(matrix);
  EXPECT_EQ(linear->GetTransform(&page), At<CPDMatrix>(matrix));

  CPDPen2* p = At<CPDPen2>(pen);
  p->SetBrushID(brush);
  EXPECT_EQ(p->GetBrush(&page), nullptr);  // style 0: a colour pen
  // The brush id was set while the style was 0; changing the style alone makes it count.
  p->SetStyle(3);
  EXPECT_EQ(p->GetBrush(&page), b);
  EXPECT_EQ(p->GetTransform(&page), nullptr);
  p->SetTransformID(matrix);
  EXPECT_EQ(p->GetTransform(&page), At<CPDMatrix>(matrix));
}

TEST_F(DrawTest, GetBoundLeavesTheRectangleAlone) {
  CPDVectorDraw a;
  CPDRegionDraw2 b;
  CPDClipDraw c;
  CPDGraphicsMode d;
  CPDBitmapDraw e;
  for (CPDObject* r : std::initializer_list<CPDObject*>{&a, &b, &c, &d, &e}) {
    // Four different non-zero values, so that clearing, swapping or overwriting a side would show.
    tagPDRect rect{1, 2, 3, 4};
    r->GetBound(rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
  }
}

}  // namespace
