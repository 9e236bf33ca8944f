/*
 * Tests CPDShape in three areas: its binary record, the lookup of fill, line and effect formats by
 * id, and the choice of a shape class by the object factory. Record tests build bytes by hand,
 * read them into a shape and compare them with what it writes back, so a layout change in either
 * direction fails. Format tests create formats through the fixture first and pass the returned ids
 * to shapes. Factory tests register creators that label their objects, then vary the auto-shape
 * type and the document version.
 */
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"

namespace {

using namespace pdshapetest;

// Base body: kind 1, flag 0x05 (shadow, flipped horizontally), width
// 1000, height 500, rotation 900, fill, line, shadow and text box ids.
constexpr const char* kBody = "01 05 E803 F401 8403 11000000 22000000 33000000 FFFFFFFF";

TEST_F(ShapeTest, HandWrittenRecordsInBothFormsReadAndWriteBack) {
  // The four-byte little-endian field holds the length of the whole record: 8 + 24 = 32 (0x20)
  // here and 7 + 24 = 31 (0x1F) in the early form. If kBody changes length, both headers must
  // change with it.
  const Bytes current = pdobjtest::Concat(Hex("08 03 51 20000000 01"), Hex(kBody));
  const Bytes early = pdobjtest::Concat(Hex("51 03 1F000000 01"), Hex(kBody));
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(mode);
    CPDShape shape;
    shape.SetPDDocument(&doc);
    const Bytes& record = mode == PDSER_CURRENT ? current : early;
    ASSERT_TRUE(pdobjtest::Read(shape, record, mode));
    EXPECT_EQ(shape.GetShapeType(), 1);
    EXPECT_EQ(shape.GetShapeFlag(), 0x05);
    EXPECT_EQ(shape.GetShapeSize().cx, 1000);
    EXPECT_EQ(shape.GetShapeSize().cy, 500);
    EXPECT_EQ(shape.GetShapeRotation(), 900);
    EXPECT_EQ(shape.GetShapeFillID(), 0x11u);
    EXPECT_EQ(shape.GetShapeStrokeLineID(), 0x22u);
    EXPECT_EQ(shape.GetShapeShadowID(), 0x33u);
    EXPECT_FALSE(shape.HasTextBox());
    EXPECT_TRUE(shape.HasShadowFormat());
    EXPECT_FALSE(shape.HasThreeDFormat());
    EXPECT_EQ(shape.GetOrgSize().cx, 1000);
    EXPECT_EQ(shape.GetVisibility(), 1);
    // Writing in the mode that was read must give the same bytes, header included, so no field may
    // be lost or normalised on the way through.
    EXPECT_EQ(pdobjtest::Write(shape, mode), record);
  }
}

// Widths are limited to -32767..32767: 40000 is written as FF7F (0x7FFF), while -40000 and -32768
// both become 0180 (0x8001, which is -32767). Shadow id 7 reaches the record when flag bit 0x01 or
// 0x02 is set; otherwise FFFFFFFF takes its place.
TEST_F(ShapeTest, WriterClampsSizesAndDropsAnUnflaggedShadowID) {
  struct Case {
    int32_t width;
    unsigned char flag;
    const char* body;
  } cases[] = {
      {40000, 0x01, "00 01 FF7F 0A00 0000 FFFFFFFF FFFFFFFF 07000000 FFFFFFFF"},
      {-40000, 0x02, "00 02 0180 0A00 0000 FFFFFFFF FFFFFFFF 07000000 FFFFFFFF"},
      {-32768, 0x00, "00 00 0180 0A00 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF"},
      {32767, 0x20, "00 20 FF7F 0A00 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CPDShape shape;
    shape.SetShapeFlag(c.flag);
    shape.SetShapeSize(tagPDSize{c.width, 10});
    shape.SetShapeShadowID(7);
    shape.SetObjectID(1);
    shape.SetPDDocument(&doc);
    const Bytes out = pdobjtest::Write(shape, PDSER_CURRENT);
    ASSERT_EQ(out.size(), 32u);
    // The first 8 bytes are the record header, so the comparison starts at the 24-byte body.
    EXPECT_EQ(Bytes(out.begin() + 8, out.end()), Hex(c.body));
    CPDShape back;
    back.SetPDDocument(&doc);
    ASSERT_TRUE(pdobjtest::Read(back, out, PDSER_CURRENT));
    EXPECT_EQ(back.HasShadowFormat() || back.HasThreeDFormat(), c.flag == 0x01 || c.flag == 0x02);
    // Flag 0x20 makes the shape invisible, so the last case reads back 0 and the others 1.
    EXPECT_EQ(back.GetVisibility(), c.flag == 0x20 ? 0 : 1);
  }
}

TEST_F(ShapeTest, FormatsResolveByIdAndType) {
  const uint32_t fill = AddFill(1, {1, 2, 3});
  const uint32_t line = AddLine(1);
  auto* shadow = new CPDShadowFormat;
  const uint32_t shadowID = Add(shadow);
  CPDShape* shape = AddShape(new CPDShape, fill, line);
  EXPECT_NE(shape->GetCPDFillFormat(nullptr), nullptr);
  EXPECT_EQ(shape->GetCPDFillFormat(nullptr), shape->GetCPDFillFormatOrg(nullptr));
  EXPECT_NE(shape->GetCPDStrokeLineFormat(nullptr), nullptr);

  // A line id naming a fill format gives no line format.
  CPDShape* wrong = AddShape(new CPDShape, line, fill);
  EXPECT_EQ(wrong->GetCPDStrokeLineFormat(nullptr), nullptr);
  // The two ids were passed in swapped order, so the fill slot names a line format and fails the
  // type check as well.
  EXPECT_EQ(wrong->GetCPDFillFormat(nullptr), nullptr);

  // One id for shadow and 3-D: each looked up by its own type.
  CPDShape* both = AddShape(new CPDShape, fill, line);
  both->SetShapeFlag(CPDShape::kFlagShadow | CPDShape::kFlagThreeD);
  both->SetShapeShadowID(shadowID);
  EXPECT_EQ(both->GetCPDShadowFormat(nullptr), shadow);
  EXPECT_EQ(both->GetCPDThreeDFormat(nullptr), nullptr);
  both->SetShapeFlag(0);
  // With no document and no ids set, lookups must still return null.
  CPDShape none;
  EXPECT_EQ(none.GetCPDFillFormat(nullptr), nullptr);
  EXPECT_EQ(none.GetCPDTextBox(nullptr), nullptr);
}

// A frame is visible when both formats resolve and at least one has a nonzero kind. Kinds 1 and 0
// pass, 0 and 0 do not, and fill kind 1 without a line format does not either.
TEST_F(ShapeTest, VisibleFrameNeedsBothFormatsAndAKind) {
  struct Case {
    bool fill, line;
    unsigned char fillKind, lineKind;
    bool visible;
  } cases[] = {
      {true, true, 1, 0, true},  {true, true, 0, 1, true},  {true, true, 0, 0, false},
      {true, false, 1, 0, false}, {false, true, 0, 1, false}, {true, true, 3, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fill << c.line << int(c.fillKind) << int(c.lineKind));
    CPDShape* s = AddShape(new CPDShape, c.fill ? AddFill(c.fillKind, {4, 4, 4}) : CPDShape::kNoID,
                           c.line ? AddLine(c.lineKind) : CPDShape::kNoID);
    EXPECT_EQ(s->IsVisibleFrame(), c.visible);
  }
}

// After Dim, GetCPDFillFormat returns the shape's own copy while GetCPDFillFormatOrg still returns
// the shared object. Shapes a and b use the same ids, so a colour written to the shared format by
// mistake would show through b.
TEST_F(ShapeTest, DimmingWorksOnPrivateCopies) {
  const tagPDColor dim{200, 100, 50};
  const uint32_t fill = AddFill(3, {9, 9, 9});  // a gradient
  const uint32_t line = AddLine(2);
  CPDShape* a = AddShape(new CPDShape, fill, line);
  CPDShape* b = AddShape(new CPDShape, fill, line);
  // UnDim at the end depends on this group, since a shape outside a group stays dimmed.
  auto* g = AddGroup({a, b});
  (void)g;
  CPDFillFormat* shared = a->GetCPDFillFormatOrg(nullptr);
  ASSERT_NE(shared, nullptr);
  a->Dim(dim);
  ASSERT_TRUE(a->IsDimed());
  CPDFillFormat* copy = a->GetCPDFillFormat(nullptr);
  EXPECT_NE(copy, shared);
  EXPECT_EQ(a->GetCPDFillFormatOrg(nullptr), shared);
  EXPECT_EQ(copy->GetPDFillFormatStru().fillType, 1);  // solid
  EXPECT_EQ(copy->GetPDFillFormatStru().payload[0], 200);
  EXPECT_EQ(copy->GetPDFillFormatStru().payload[3], 0);
  const tagPDStrokeLineFormat& l = a->GetCPDStrokeLineFormat(nullptr)->GetPDStrokeLineFormatStru();
  EXPECT_EQ(l.fillKind, 1);
  EXPECT_EQ(l.colorData[0], 200);
  EXPECT_EQ(l.colorData[2], 50);
  EXPECT_EQ(l.colorData[3], 0);
  // The page's format and the shape sharing it keep their colour.
  EXPECT_EQ(shared->GetPDFillFormatStru().fillType, 3);
  EXPECT_EQ(b->GetCPDFillFormat(nullptr), shared);
  EXPECT_EQ(b->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().payload[0], 9);
  // Dimming again copies nothing more.
  a->Dim(tagPDColor{1, 1, 1});
  // An unchanged pointer shows that the second Dim reused the first copy.
  EXPECT_EQ(a->GetCPDFillFormat(nullptr), copy);
  a->UnDim();
  EXPECT_FALSE(a->IsDimed());
  EXPECT_EQ(a->GetCPDFillFormat(nullptr), shared);
  EXPECT_EQ(a->GetCPDStrokeLineFormat(nullptr), a->GetCPDStrokeLineFormatOrg(nullptr));
}

// Kind 0 survives dimming, so an unfilled shape does not gain a solid fill, unlike the gradient
// above, which turns from kind 3 to 1.
TEST_F(ShapeTest, NoFillStaysUnfilledAndAShapeWithoutGroupStaysDimmed) {
  CPDShape* s = AddShape(new CPDShape, AddFill(0, {9, 9, 9}), AddLine(1));
  s->Dim(tagPDColor{1, 2, 3});
  ASSERT_TRUE(s->IsDimed());
  EXPECT_EQ(s->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().fillType, 0);
  s->UnDim();  // no group: cannot be undimmed
  EXPECT_TRUE(s->IsDimed());
}

// The clip call takes effect for type 0 and leaves the flag byte at 0 for type 13, so the type
// must be set before the call.
TEST_F(ShapeTest, GeneralClipOnlyForGeneralShapes) {
  CPDShape s;
  s.SetShapeType(13);
  s.SetShapeGeneralClip();
  EXPECT_EQ(s.GetShapeFlag(), 0);
  EXPECT_FALSE(s.IsShapeGeneralClip());
  s.SetShapeType(0);
  s.SetShapeGeneralClip();
  EXPECT_TRUE(s.IsShapeGeneralClip());
  EXPECT_EQ(s.GetAutoShapeType(), 255);
  EXPECT_EQ(s.GetSerializeSize(), 44u);
}

// The factory reads the base record with the shape's own reader and picks
// the class from the auto-shape type after it.
class ShapeFactoryTest : public ShapeTest {
 protected:
  // Carries the class name the factory asked for, so a test can see the choice without the real
  // shape classes. The pointer is kept, not copied, so the string must outlive the object.
  struct Named : CPDShape {
    explicit Named(const char* n) : name(n) {}
    const char* name;
  };
  // The class is a template argument because creators are registered as plain function pointers,
  // which cannot carry a captured value.
  template <PDShapeClass C>
  static std::unique_ptr<CPDIDObject> Make() {
    return std::make_unique<Named>(CPDObjectFactory::ShapeClassName(C));
  }
  void SetUp() override {
    ShapeTest::SetUp();
    CPDObjectFactory::RegisterShape(PDShapeClass::AutoBoxedShape, &Make<PDShapeClass::AutoBoxedShape>);
    CPDObjectFactory::RegisterShape(PDShapeClass::AutoShape, &Make<PDShapeClass::AutoShape>);
    CPDObjectFactory::RegisterShape(PDShapeClass::AutoPolyline, &Make<PDShapeClass::AutoPolyline>);
    CPDObjectFactory::RegisterShape(PDShapeClass::AutoFreeform, &Make<PDShapeClass::AutoFreeform>);
  }
  // Returns the label of the object built from the record. The archive takes a mutable pointer,
  // hence the local copy, which must live as long as the archive. A null result or an unexpected
  // class gives "?", which matches no table entry.
  std::string Create(const Bytes& record, unsigned char mode) {
    Bytes copy = record;
    CPDMemArchive ar(copy.data(), copy.size(), 0);
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(ar, doc, mode, nullptr);
    if (auto* n = dynamic_cast<Named*>(obj.get())) return n->name;
    return obj && obj->IsUnknownObject() ? "CPDUnknownObject" : "?";
  }
};

// Type 42 is the one case here whose class depends on the version: boxed below 100, plain
// AutoShape from 100 on. Type 150 yields an unknown object either way.
TEST_F(ShapeFactoryTest, ClassByAutoShapeTypeAndVersion) {
  struct Case {
    unsigned char autoType;
    const char *below, *from100;
  } cases[] = {
      {42, "CPDShapeAutoBoxedShape", "CPDShapeAutoShape"},
      {1, "CPDShapeAutoBoxedShape", "CPDShapeAutoBoxedShape"},
      {5, "CPDShapeAutoShape", "CPDShapeAutoShape"},
      {201, "CPDShapeAutoPolyline", "CPDShapeAutoPolyline"},
      {202, "CPDShapeAutoFreeform", "CPDShapeAutoFreeform"},
      {150, "CPDUnknownObject", "CPDUnknownObject"},
  };
  const Bytes body = Hex("01 00 6400 6400 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF");
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << int(mode) << "/" << int(c.autoType));
      Bytes rec = mode == PDSER_CURRENT ? Hex("08 03 51 22000000 01") : Hex("51 03 21000000 01");
      // The type byte and a zero byte follow the 24-byte body, giving 8 + 24 + 2 = 34 (0x22) or 7
      // + 24 + 2 = 33 (0x21), as the headers state.
      rec = pdobjtest::Concat(pdobjtest::Concat(rec, body), {c.autoType, 0});
      // The version must be set before Create, which reads the record against this document; 99
      // and 100 are the two sides of the boundary.
      doc.SetOriginalDocVersion(99);
      EXPECT_EQ(Create(rec, mode), c.below);
      doc.SetOriginalDocVersion(100);
      EXPECT_EQ(Create(rec, mode), c.from100);
    }
  }
}

}  // namespace
