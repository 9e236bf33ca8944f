/*
 * Checks how the object factory turns a stored type code, or a shape's kind byte, into an object.
 * Fake creators are registered under the factory's own class names; Create then places a record in
 * an archive, lets CPDIDObject::CreateObject pick a class, has the result read the record and
 * returns its name for comparison. Registrations, the shape common reader and the tool tip hook
 * sit in the static CPDObjectFactory, so the fixture resets it around a test, and a test registers
 * what it needs before creating objects. The document counts as well: its original version and its
 * ID influence what is made.
 */
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Stands for every class the factory names: remembers the code or shape
// class it was registered under.
class FakeRecord : public CPDIDObject {
 public:
  explicit FakeRecord(std::string name) : name(std::move(name)) {}
  bool IntializeIDObject(CPDDocument&) override {
    ++initialised;
    return true;
  }
  using CPDIDObject::Do_Read;
  // Skips its body in both forms.
  bool Do_Read(CPDArchive& ar, CPDDoc&, unsigned long budget, CPDWbPage*) override {
    // The budget is what the record holds after its header, so skipping it ends at the record's
    // end, which Create checks with Tell.
    ar.Seek(CPDArchive::PDSeekCurrent, static_cast<long>(budget));
    return true;
  }
  bool Do_Read_Early(CPDArchive& ar) override {
    const int n = ReadHeader_Early(ar);
    if (n == 0) return false;
    // The object size includes the header, so the n bytes already read are taken off: a record of
    // size 10 with a 6-byte header moves on by 4.
    ar.Seek(CPDArchive::PDSeekCurrent, static_cast<long>(GetObjectSize()) - n);
    return true;
  }
  std::string name;
  int initialised = 0;
  bool toolTip = false;
};

// A record of a type whose body is raw bytes.
class RawRecord : public CPDIDObject {
 public:
  using CPDIDObject::Do_Write;
  Bytes body;
  bool Do_Write(CPDArchive& ar, CPDDoc&) override {
    SeekObjectHeader(ar, 2);
    if (!body.empty()) ar.Write(body.data(), body.size());
    return true;
  }
  bool Do_Write_Early(CPDArchive& ar) override {
    const long start = ar.Tell();
    // The size is unknown until the body is written, so this first header only holds the place.
    WriteHeader_Early(ar, 2);
    if (!body.empty()) ar.Write(body.data(), body.size());
    const long end = ar.Tell();
    SetObjectSize(static_cast<unsigned long>(end - start));
    ar.Seek(CPDArchive::PDSeekBegin, start);
    // The same width argument as in the first pass keeps the header's length, so the body behind
    // it is not overwritten.
    WriteHeader_Early(ar, 2);
    ar.Seek(CPDArchive::PDSeekBegin, end);
    return true;
  }
};

// A creator is not told which code it was called for, so the code is fixed as a template argument.
// The name is looked up when the creator runs; a null name cannot become a std::string, so this
// relies on Register refusing codes that have none.
template <unsigned short Code>
std::unique_ptr<CPDIDObject> MakeCode(CPDDocument&, CPDWbPage*) {
  return std::make_unique<FakeRecord>(CPDObjectFactory::ClassName(Code));
}

template <PDShapeClass Cls>
std::unique_ptr<CPDIDObject> MakeShapeClass() {
  return std::make_unique<FakeRecord>(CPDObjectFactory::ShapeClassName(Cls));
}

// Results of Register are ignored on purpose: the range 0 to 255 includes codes that are refused,
// such as 13 and 72.
template <unsigned short... Codes>
void RegisterAll(std::integer_sequence<unsigned short, Codes...>) {
  (CPDObjectFactory::Register(Codes, &MakeCode<Codes>), ...);
}

// The shape's common part in these tests: header, kind byte, two bytes.
bool ReadCommon(CPDArchive& ar, CPDDocument& doc, unsigned char mode) {
  // The header is read first because the common bytes start behind it. With a body of 1, 0x11,
  // 0x22, 42, 9 the archive is left at 42, the auto type. A body shorter than three bytes makes
  // this return false.
  CPDObjectHeader h;
  if (h.ReadObjHeaderFromArchive(ar, doc, mode) <= 0) return false;
  unsigned char common[3];
  return ar.ReadExact(common, 3);
}

// Gives one comparable string for the possible outcomes. The "?" matches no expected name, so an
// object that is neither a FakeRecord nor unknown fails the comparison.
std::string NameOf(const CPDIDObject* obj) {
  if (obj == nullptr) return "null";
  if (auto* f = dynamic_cast<const FakeRecord*>(obj)) return f->name;
  return const_cast<CPDIDObject*>(obj)->IsUnknownObject() ? "CPDUnknownObject" : "?";
}

class PDObjectFactoryTest : public ::testing::Test {
 protected:
  // Registrations are static and would otherwise carry over, which would break the tests that
  // count on a creator or reader being absent.
  void SetUp() override { CPDObjectFactory::ResetForTesting(); }
  void TearDown() override { CPDObjectFactory::ResetForTesting(); }

  // PDShapeClass::Unknown gets no creator, so the factory has to supply the unknown object itself.
  static void RegisterEverything() {
    RegisterAll(std::make_integer_sequence<unsigned short, 256>{});
    CPDObjectFactory::RegisterShape(PDShapeClass::General, &MakeShapeClass<PDShapeClass::General>);
    CPDObjectFactory::RegisterShape(PDShapeClass::AutoBoxedShape,
                                    &MakeShapeClass<PDShapeClass::AutoBoxedShape>);
    CPDObjectFactory::RegisterShape(PDShapeClass::AutoShape, &MakeShapeClass<PDShapeClass::AutoShape>);
    CPDObjectFactory::RegisterShape(PDShapeClass::AutoPolyline,
                                    &MakeShapeClass<PDShapeClass::AutoPolyline>);
    CPDObjectFactory::RegisterShape(PDShapeClass::AutoFreeform,
                                    &MakeShapeClass<PDShapeClass::AutoFreeform>);
    CPDObjectFactory::RegisterShape(PDShapeClass::Picture, &MakeShapeClass<PDShapeClass::Picture>);
    CPDObjectFactory::RegisterShape(PDShapeClass::Media, &MakeShapeClass<PDShapeClass::Media>);
    CPDObjectFactory::SetShapeCommonReader(&ReadCommon);
  }

  // Builds a complete record, header included, in the given form. The document has to be set
  // first, as a record without one refuses to be written.
  Bytes Record(unsigned short type, const Bytes& body, unsigned char mode) {
    RawRecord r;
    r.SetPDDocument(&doc_);
    r.SetObjectType(type);
    r.SetObjectID(0x12345);
    r.body = body;
    CPDMemArchive ar;
    EXPECT_TRUE(r.SerializeToArchive(ar, mode));
    return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
  }

  // Creates the object for a record placed after a few leading bytes.
  std::string Create(const Bytes& rec, unsigned char mode, std::unique_ptr<CPDIDObject>* keep = nullptr) {
    // The leading bytes put the record at offset 3, so a factory that read from the archive's
    // start, or went back to 0 afterwards, would be caught.
    Bytes all = {0xEE, 0xEE, 0xEE};
    all.insert(all.end(), rec.begin(), rec.end());
    CPDMemArchive ar(all.data(), all.size(), 0);
    ar.Seek(CPDArchive::PDSeekBegin, 3);
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(ar, doc_, mode, nullptr);
    // CreateObject only looks ahead. The archive must still stand at the header, because
    // SerializeFromArchive below reads that header again.
    EXPECT_EQ(ar.Tell(), 3);
    EXPECT_FALSE(ar.HasReadError());
    if (obj) {
      EXPECT_EQ(obj->GetPDDocument(), &doc_);
      // What was made reads the record.
      EXPECT_TRUE(obj->SerializeFromArchive(ar, mode, nullptr));
      EXPECT_EQ(ar.Tell(), static_cast<long>(all.size()));
    }
    // Taken before the move below, which leaves obj empty.
    const std::string name = NameOf(obj.get());
    if (keep != nullptr) *keep = std::move(obj);
    return name;
  }

  CPDDocument doc_;
};

// The class each code names, as the stored format's vocabulary has it.
std::string Expected(unsigned short code) {
  // These codes give no object at all, even after RegisterEverything. That differs from a code
  // without a class name, such as 72, which gives the unknown object.
  static const std::set<unsigned short> none = {13, 44, 45, 46, 49};
  if (none.count(code) != 0) return "null";
  const char* name = CPDObjectFactory::ClassName(code);
  return name != nullptr ? name : "CPDUnknownObject";
}

TEST_F(PDObjectFactoryTest, VocabularyOfTypeCodes) {
  EXPECT_STREQ(CPDObjectFactory::ClassName(0), "CPDNullObject");
  EXPECT_STREQ(CPDObjectFactory::ClassName(5), "CPDText");
  EXPECT_STREQ(CPDObjectFactory::ClassName(12), "CPDBitmapDraw");
  EXPECT_STREQ(CPDObjectFactory::ClassName(36), "CPDFontDescriptor");
  EXPECT_STREQ(CPDObjectFactory::ClassName(43), "CPDBitmap2");
  EXPECT_STREQ(CPDObjectFactory::ClassName(48), "CPDStringObject");
  EXPECT_STREQ(CPDObjectFactory::ClassName(50), "CPDMatrix");
  EXPECT_STREQ(CPDObjectFactory::ClassName(71), "CPDAnnotText");
  EXPECT_STREQ(CPDObjectFactory::ClassName(92), "CPDParagraph");
  EXPECT_STREQ(CPDObjectFactory::ClassName(98), "CPDTags");
  EXPECT_STREQ(CPDObjectFactory::ClassName(139), "CPDSetEffect");
  EXPECT_STREQ(CPDObjectFactory::ClassName(191), "CPDLargeObject");
  // Codes with no class name also refuse a creator, so a record of such a type stays an unknown
  // object.
  for (unsigned short owned : {72, 97, 253, 254, 93, 96, 99, 140, 190, 192, 255}) {
    EXPECT_EQ(CPDObjectFactory::ClassName(owned), nullptr) << owned;
    EXPECT_FALSE(CPDObjectFactory::Register(owned, &MakeCode<0>)) << owned;
  }
  EXPECT_FALSE(CPDObjectFactory::Register(81, &MakeCode<0>));  // shapes go by class
  EXPECT_FALSE(CPDObjectFactory::Register(13, &MakeCode<0>));
}

// Code 300 is tried in the current form alone because the early header would store its type as 0.
TEST_F(PDObjectFactoryTest, EveryCodeInBothForms) {
  RegisterEverything();
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    for (unsigned code = 0; code < 256; ++code) {
      // Code 81 is a shape, whose class follows from its kind byte rather than from the code;
      // ShapeKinds covers it.
      if (code == 81) continue;
      SCOPED_TRACE(code);
      EXPECT_EQ(Create(Record(static_cast<unsigned short>(code), {1, 2, 3}, mode), mode),
                Expected(static_cast<unsigned short>(code)));
    }
  }
  // Codes beyond one byte exist only in the current form.
  EXPECT_EQ(Create(Record(300, {1}, PDSER_CURRENT), PDSER_CURRENT), "CPDUnknownObject");
}

TEST_F(PDObjectFactoryTest, UnregisteredCodesGiveTheUnknownObject) {
  for (unsigned code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    // With no creators registered, a code either gives null as before or falls back to the unknown
    // object, whatever class name it has.
    const std::string want = Expected(static_cast<unsigned short>(code)) == "null" ? "null"
                                                                                   : "CPDUnknownObject";
    std::unique_ptr<CPDIDObject> obj;
    // Code 81 is included here: the body gives kind 1 and auto type 4, but no shape creator or
    // common reader is set, so it is unknown too.
    const Bytes rec = Record(static_cast<unsigned short>(code), {1, 1, 0x2A, 4}, PDSER_CURRENT);
    EXPECT_EQ(Create(rec, PDSER_CURRENT, &obj), want);
    if (obj) {
      // The record is kept whole for writing back.
      CPDMemArchive out;
      ASSERT_TRUE(obj->SerializeToArchive(out, PDSER_CURRENT));
      EXPECT_EQ(Bytes(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize()), rec);
    }
  }
}

TEST_F(PDObjectFactoryTest, ShapeKinds) {
  RegisterEverything();
  // kind, auto type, then class below version 100 and at or above it.
  struct Case {
    unsigned char kind, autoType;
    PDShapeClass early, pptx;
  };
  using S = PDShapeClass;
  // The kind is decisive before the auto type: kind 0 is General even with 42, and kind 2 is
  // Unknown although 42 has a class under kind 1. Many rows sit on the edges of a range, such as
  // 137 and 138, 203 and 204, 223 and 224, or 228 and 229. Of the rows, just 1/42 changes class
  // with the version.
  const Case cases[] = {
      {0, 42, S::General, S::General},
      {1, 1, S::AutoBoxedShape, S::AutoBoxedShape},
      {1, 42, S::AutoBoxedShape, S::AutoShape},
      {1, 61, S::AutoBoxedShape, S::AutoBoxedShape},
      {1, 90, S::AutoBoxedShape, S::AutoBoxedShape},
      {1, 92, S::AutoBoxedShape, S::AutoBoxedShape},
      {1, 2, S::AutoShape, S::AutoShape},
      {1, 91, S::AutoShape, S::AutoShape},
      {1, 137, S::AutoShape, S::AutoShape},
      {1, 224, S::AutoShape, S::AutoShape},
      {1, 228, S::AutoShape, S::AutoShape},
      {1, 201, S::AutoPolyline, S::AutoPolyline},
      {1, 202, S::AutoFreeform, S::AutoFreeform},
      {1, 203, S::AutoFreeform, S::AutoFreeform},
      {1, 0, S::Unknown, S::Unknown},
      {1, 138, S::Unknown, S::Unknown},
      {1, 200, S::Unknown, S::Unknown},
      {1, 204, S::Unknown, S::Unknown},
      {1, 223, S::Unknown, S::Unknown},
      {1, 229, S::Unknown, S::Unknown},
      {13, 0, S::Picture, S::Picture},
      {16, 0, S::Media, S::Media},
      {2, 42, S::Unknown, S::Unknown},
      {255, 1, S::Unknown, S::Unknown},
  };
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << int(c.kind) << "/" << int(c.autoType));
      // The two filler bytes belong to what ReadCommon consumes, which puts the auto type at body
      // offset 3.
      const Bytes rec = Record(81, {c.kind, 0x11, 0x22, c.autoType, 9}, mode);
      // The same bytes are read under 99 and 100, the two sides of the version limit, so a
      // difference can come from the document alone.
      doc_.SetOriginalDocVersion(99);
      EXPECT_EQ(Create(rec, mode), CPDObjectFactory::ShapeClassName(c.early));
      doc_.SetOriginalDocVersion(100);
      EXPECT_EQ(Create(rec, mode), CPDObjectFactory::ShapeClassName(c.pptx));
    }
  }
  // Every auto-shape type has a class or is unknown; never null.
  for (unsigned t = 0; t < 256; ++t) {
    // These calls take kind and auto type directly, without an archive, so types with no class,
    // such as 0 or 138, must yield the unknown object here too.
    EXPECT_NE(CPDIDObject::CreateShapeObject(1, static_cast<unsigned char>(t)), nullptr);
    EXPECT_NE(CPDIDObject::CreatePptxShapeObject(1, static_cast<unsigned char>(t)), nullptr);
  }
}

// A shape record that ends with its header has no kind: the byte after it
// belongs to the next record and decides nothing (found by the shape fuzz
// target, whose copy of such a record read differently).
TEST_F(PDObjectFactoryTest, AShapeKindIsTakenOnlyFromItsOwnRecord) {
  RegisterEverything();
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(mode == PDSER_CURRENT ? "current" : "early");
    const Bytes rec = Record(81, {}, mode);
    std::vector<std::string> names;
    // What follows is nothing, then a byte that would mean an unknown kind, then bytes that would
    // mean an auto shape of type 42. Reading past the record would give three different classes.
    for (const Bytes& next : {Bytes{}, Bytes{2}, Bytes{1, 0x11, 0x22, 42, 9}}) {
      Bytes all = rec;
      all.insert(all.end(), next.begin(), next.end());
      CPDMemArchive ar(all.data(), all.size(), 0);
      names.push_back(NameOf(CPDIDObject::CreateObject(ar, doc_, mode, nullptr).get()));
      EXPECT_EQ(ar.Tell(), 0);
    }
    // A missing kind is treated like kind 0, the General shape.
    EXPECT_EQ(names[0], "CPDShapeGeneral");
    EXPECT_EQ(names[1], names[0]);
    EXPECT_EQ(names[2], names[0]);
  }
}

TEST_F(PDObjectFactoryTest, AutoShapeWithoutItsCommonReaderIsUnknown) {
  CPDObjectFactory::RegisterShape(PDShapeClass::AutoBoxedShape,
                                  &MakeShapeClass<PDShapeClass::AutoBoxedShape>);
  CPDObjectFactory::RegisterShape(PDShapeClass::General, &MakeShapeClass<PDShapeClass::General>);
  // The creator for auto type 1 is registered, but without the common reader the factory cannot
  // get to the auto type byte.
  EXPECT_EQ(Create(Record(81, {1, 0, 0, 1}, PDSER_CURRENT), PDSER_CURRENT), "CPDUnknownObject");
  // Kind 0 needs no auto type, so the missing reader does not matter.
  EXPECT_EQ(Create(Record(81, {0}, PDSER_CURRENT), PDSER_CURRENT), "CPDShapeGeneral");
  // A shape record cut short after its header.
  CPDObjectFactory::SetShapeCommonReader(&ReadCommon);
  // ReadCommon wants three bytes and the body has two. Its failure must lead to the unknown
  // object, not to null.
  EXPECT_EQ(Create(Record(81, {1, 0}, PDSER_CURRENT), PDSER_CURRENT), "CPDUnknownObject");
}

// A null from a registered creator is passed on as it is and is not replaced by the unknown
// object.
TEST_F(PDObjectFactoryTest, EmbeddedObjectCreatorMayMakeNothing) {
  CPDObjectFactory::Register(94, [](CPDDocument&, CPDWbPage* page) -> std::unique_ptr<CPDIDObject> {
    if (page == nullptr) return nullptr;  // no current page
    return std::make_unique<FakeRecord>("CPDNodeHMF");
  });
  EXPECT_EQ(NameOf(CPDIDObject::CreateIDObject(doc_, 94, 0, 0, nullptr).get()), "null");
  // The document's address merely serves as a non-null page. The creator compares the pointer and
  // must never follow it.
  EXPECT_EQ(NameOf(CPDIDObject::CreateIDObject(doc_, 94, 0, 0, reinterpret_cast<CPDWbPage*>(&doc_)).get()),
            "CPDNodeHMF");
}

TEST_F(PDObjectFactoryTest, ToolTipDocumentGroupsGetTheirToolTip) {
  RegisterEverything();
  // The cast holds because RegisterEverything makes FakeRecords only.
  CPDObjectFactory::SetToolTipInit([](CPDIDObject& g) { static_cast<FakeRecord&>(g).toolTip = true; });
  // The hook is already set here, so the flag staying false shows that the document's ID decides
  // whether it runs.
  auto plain = CPDIDObject::CreateIDObject(doc_, 80, 0, 0, nullptr);
  EXPECT_FALSE(static_cast<FakeRecord&>(*plain).toolTip);
  EXPECT_EQ(static_cast<FakeRecord&>(*plain).initialised, 1);
  doc_.SetDocID(CPDObjectFactory::kToolTipDocID);
  auto tip = CPDIDObject::CreateIDObject(doc_, 80, 0, 0, nullptr);
  EXPECT_TRUE(static_cast<FakeRecord&>(*tip).toolTip);
}

TEST_F(PDObjectFactoryTest, EmptyOrCutArchives) {
  RegisterEverything();
  CPDMemArchive empty;
  EXPECT_EQ(CPDIDObject::CreateObject(empty, doc_, PDSER_CURRENT, nullptr), nullptr);
  const Bytes rec = Record(81, {1, 0x11, 0x22, 1}, PDSER_CURRENT);
  // Any cut that leaves at least one byte must still give an object and an unmoved archive. Cuts
  // of one or two bytes end before the type, which then reads as 0, a registered code.
  for (size_t n = 1; n < rec.size(); ++n) {
    CPDMemArchive ar(const_cast<unsigned char*>(rec.data()), n, 0);
    auto obj = CPDIDObject::CreateObject(ar, doc_, PDSER_CURRENT, nullptr);
    EXPECT_EQ(ar.Tell(), 0);
    ASSERT_NE(obj, nullptr);
  }
}

}  // namespace
