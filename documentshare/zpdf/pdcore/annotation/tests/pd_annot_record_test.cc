// Stored and enciphered forms of the annotation kinds, against records
// written by hand from their layouts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/annotation/tests/pd_annot_test_util.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_encrypted_object.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_cipher.h"

namespace {

using namespace pdannottest;

// Numbers are stored low byte first: kind 1, the points (100,200) and (1000,2000), pen width 28
// and three colour bytes, 14 bytes together. All five shape kinds share this layout.
constexpr const char* kShapeCore = "01 64 00 C8 00 E8 03 D0 07 1C 00 FF 00 80";
// Ten bytes of flag, pen width 28, colour and a 32-bit point count of 2, then eight bytes a point:
// (0,0) and (100,-1). The negative value checks that coordinates are read as signed.
constexpr const char* kStrokeCore =
    "00 1C 00 01 02 03 02 00 00 00  00 00 00 00 00 00 00 00  64 00 00 00 FF FF FF FF";
// 26 fixed bytes, then two strings, each behind a 32-bit count of two-byte units: "ab" for the
// font and "x", a carriage return and "y" for the text.
constexpr const char* kTextCore =
    "00 10 20 30 E8 03 D0 07 0F 00 05 00 2C 01 00 00 00 00 00 00 00 BC 02 01 84 03"
    "  02 00 00 00 41 00 62 00  03 00 00 00 78 00 0D 00 79 00";
// The count before the label is in bytes, unlike the counts of the text kind: 4 stands for the two
// units of "Jo". The early form has no count, so there the label's length follows from the record
// size.
constexpr const char* kPointerCore = "FF 00 00 10 27 20 4E 00  04 00 00 00 4A 00 6F 00";
constexpr const char* kPointerCoreEarly = "FF 00 00 10 27 20 4E 00  4A 00 6F 00";
constexpr const char* kNode = "  78 56 34 12";

struct KindCase {
  const char* name;
  unsigned short type;
  std::string current;  // header + core + node id
  std::string early;    // header + core
  // Left empty for kinds the object factory can make; ReadKind then goes through the factory.
  std::function<std::unique_ptr<CPDIDObject>()> make;  // the pointer has no factory entry
};

// Other tests pick entries by position (0 line, 5 free hand, 7 text, 8 pointer), so the order must
// stay and new kinds belong at the end.
std::vector<KindCase> Kinds() {
  std::vector<KindCase> k;
  const char* shapes[] = {"line", "rectangle", "ellipse", "check mark", "X mark"};
  for (int i = 0; i < 5; ++i) {
    char type[3];
    std::snprintf(type, sizeof type, "%02X", 0x40 + i);
    // The size counts the whole record. Current: 5 header bytes + 14 core + 4 node id = 23 = 0x17.
    // Early: 4 + 14 = 18 = 0x12. The current header starts with its own length, the early one with
    // the type.
    k.push_back({shapes[i], static_cast<unsigned short>(0x40 + i),
                 std::string("05 00 ") + type + " 17 07  " + kShapeCore + kNode,
                 std::string(type) + " 00 12 07  " + kShapeCore, nullptr});
  }
  // Strokes use a four-byte size field: 8 + 26 + 4 = 38 = 0x26 in the current form and 7 + 26 = 33
  // = 0x21 in the early one.
  k.push_back({"free hand", 69, std::string("08 03 45 26 00 00 00 07  ") + kStrokeCore + kNode,
               std::string("45 03 21 00 00 00 07  ") + kStrokeCore, nullptr});
  k.push_back({"highlighter", 70, std::string("08 03 46 26 00 00 00 07  ") + kStrokeCore + kNode,
               std::string("46 03 21 00 00 00 07  ") + kStrokeCore, nullptr});
  // With a two-byte size field the text record is 6 + 44 + 4 = 54 = 0x36, or 5 + 44 = 49 = 0x31
  // early.
  k.push_back({"text", 71, std::string("06 01 47 36 00 07  ") + kTextCore + kNode,
               std::string("47 01 31 00 07  ") + kTextCore, nullptr});
  // 6 + 16 + 4 = 26 = 0x1A. The early core is 4 bytes shorter for want of the label count: 5 + 12
  // = 17 = 0x11.
  k.push_back({"pointer", 72, std::string("06 01 48 1A 00 07  ") + kPointerCore + kNode,
               std::string("48 01 11 00 07  ") + kPointerCoreEarly,
               [] { return std::make_unique<CPDPointer>(); }});
  return k;
}

class PDAnnotRecordTest : public AnnotTest {
 protected:
  // Reads a record through the factory or, for a kind with its own maker, into a new object that
  // is given its document first. A failed read gives null in the second case, so the caller has
  // one thing to check.
  std::unique_ptr<CPDIDObject> ReadKind(const KindCase& c, const Bytes& bytes, unsigned char mode) {
    if (!c.make) return ReadByFactory(doc, bytes, mode);
    std::unique_ptr<CPDIDObject> obj = c.make();
    obj->SetPDDocument(&doc);
    if (!Read(*obj, bytes, mode)) obj.reset();
    return obj;
  }
};

TEST_F(PDAnnotRecordTest, EveryKindReadsAndWritesItsHandWrittenRecordInBothForms) {
  for (const KindCase& c : Kinds()) {
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      SCOPED_TRACE(std::string(c.name) + (mode == PDSER_EARLY ? " early" : " current"));
      const Bytes record = Hex(mode == PDSER_EARLY ? c.early : c.current);
      std::unique_ptr<CPDIDObject> obj = ReadKind(c, record, mode);
      ASSERT_TRUE(obj);
      // An object that merely carried the bytes along could pass the comparison at the end, so the
      // kind must really have been recognised.
      EXPECT_FALSE(obj->IsUnknownObject());
      EXPECT_EQ(obj->GetObjectType(), c.type);
      EXPECT_EQ(obj->GetObjectID(), 7u);
      auto* a = dynamic_cast<CPDAnnotation*>(obj.get());
      ASSERT_NE(a, nullptr);
      // The early form carries no node id.
      EXPECT_EQ(a->GetNodeID(), mode == PDSER_EARLY ? 0u : 0x12345678u);
      // Comparing whole records also covers the header: lengths, size and id must come out exactly
      // as written by hand.
      EXPECT_EQ(Write(*obj, mode), record);
    }
  }
}

TEST_F(PDAnnotRecordTest, FieldsLandWhereTheLayoutPutsThem) {
  CPDAnnotLine line;
  line.SetPDDocument(&doc);
  ASSERT_TRUE(Read(line, Hex(Kinds()[0].current), PDSER_CURRENT));
  const tagPDAnnotLine& l = line.GetRecord();
  EXPECT_EQ(l.kind, 1);
  EXPECT_EQ(l.x1, 100);
  EXPECT_EQ(l.y1, 200);
  EXPECT_EQ(l.x2, 1000);
  EXPECT_EQ(l.y2, 2000);
  EXPECT_EQ(l.penWidth, 28);
  EXPECT_EQ(l.red, 0xFF);
  EXPECT_EQ(l.green, 0x00);
  EXPECT_EQ(l.blue, 0x80);

  CPDAnnotFreeHand pen;
  pen.SetPDDocument(&doc);
  ASSERT_TRUE(Read(pen, Hex(Kinds()[5].current), PDSER_CURRENT));
  EXPECT_EQ(pen.GetPDAnnotFreeHandStru()->penWidth, 28);
  EXPECT_EQ(pen.GetPDAnnotFreeHandStru()->blue, 3);
  ASSERT_EQ(pen.GetPDAnnotFreeHandData().GetCount(), 2);
  EXPECT_EQ(pen.GetPDAnnotFreeHandData()[1].x, 100);
  EXPECT_EQ(pen.GetPDAnnotFreeHandData()[1].y, -1);
  EXPECT_EQ(pen.GetCachedBound().bottom, 0);
  // The points are (0,0) and (100,-1), so the smaller y, -1, is the top. The box is already there
  // after reading, without a draw.
  EXPECT_EQ(pen.GetCachedBound().top, -1);

  CPDAnnotText text;
  text.SetPDDocument(&doc);
  ASSERT_TRUE(Read(text, Hex(Kinds()[7].current), PDSER_CURRENT));
  EXPECT_EQ(text.GetRecord().green, 0x20);
  EXPECT_EQ(text.GetRecord().height, 300);
  EXPECT_EQ(text.GetRecord().weight, 700);
  EXPECT_EQ(text.GetRecord().style, 1);
  EXPECT_EQ(text.GetRecord().rotation, 900);
  ASSERT_EQ(text.GetFontNameLength(), 2u);
  EXPECT_EQ(text.GetFontName()[1], u'b');
  EXPECT_EQ(text.GetFontName()[2], 0);  // one zero unit behind each string
  ASSERT_EQ(text.GetTextLength(), 3u);
  // The carriage return is kept as stored; lines are split only when the text is drawn.
  EXPECT_EQ(text.GetText()[1], 13);

  CPDPointer pointer;
  pointer.SetPDDocument(&doc);
  ASSERT_TRUE(Read(pointer, Hex(Kinds()[8].current), PDSER_CURRENT));
  EXPECT_EQ(pointer.GetRecord().x, 10000);
  EXPECT_EQ(pointer.GetRecord().y, 20000);
  // The stored count of 4 bytes is reported as 2 units.
  EXPECT_EQ(pointer.GetLabelLength(), 2u);
  EXPECT_EQ(pointer.LabelText(), "Jo");
}

TEST_F(PDAnnotRecordTest, ObjectsBuiltBySettersRoundTripInBothModes) {
  auto line = std::make_unique<CPDAnnotXCheckMark>();
  // Negative coordinates and corners in falling order must survive as they are; sorting is left to
  // bounds and drawing.
  line->SetPDAnnotXCheckMarkStru({0, -5, 6, 7, -8, 28, 1, 2, 3});
  auto pen = std::make_unique<CPDAnnotHilight>();
  pen->SetPDAnnotHilightStru({1, 283, 9, 8, 7, 3});
  PDPointArray pts;
  pts.Add({1, 2}, 0);
  pts.Add({1, 2}, 0);  // duplicates stay
  pts.Add({-3, 4}, 0);
  pen->SetPDAnnotHilightData(pts);
  auto text = std::make_unique<CPDAnnotText>();
  text->SetPDAnnotTextStru({.red = 5, .x = 10, .y = 20, .height = -240, .rotation = 1800});
  text->SetPDAnnotTextFontName(Units(u"Serif"), 5);
  // The count of 4 takes in one unit beyond the three of the literal, so that unit is part of the
  // stored text too.
  text->SetPDAnnotTextExtraData(Units(u"a\rb"), 4);
  auto pointer = std::make_unique<CPDPointer>();
  pointer->SetPDPointerStru({1, 2, 3, 0, -100, 200, 0});
  pointer->SetPDPointerTextData(Units(u"Ann"), 3);
  std::vector<std::unique_ptr<CPDAnnotation>> objects;
  objects.push_back(std::move(line));
  objects.push_back(std::move(pen));
  objects.push_back(std::move(text));
  objects.push_back(std::move(pointer));
  for (auto& obj : objects) {
    obj->SetPDDocument(&doc);
    // Unlike the 7 of the hand-written records, this id does not fit in one byte.
    obj->SetObjectID(0x1234);
    obj->SetNodeID(77);
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      SCOPED_TRACE(std::to_string(obj->GetObjectType()) + " mode " + std::to_string(mode));
      const Bytes bytes = Write(*obj, mode);
      ASSERT_FALSE(bytes.empty());
      std::unique_ptr<CPDIDObject> back;
      // The pointer has no factory entry, so the test makes it and sets its document itself.
      if (obj->GetObjectType() == CPDPointer::kType) {
        back = std::make_unique<CPDPointer>();
        back->SetPDDocument(&doc);
        ASSERT_TRUE(Read(*back, bytes, mode));
      } else {
        back = ReadByFactory(doc, bytes, mode);
      }
      ASSERT_TRUE(back);
      EXPECT_EQ(back->GetObjectType(), obj->GetObjectType());
      EXPECT_EQ(dynamic_cast<CPDAnnotation&>(*back).GetNodeID(), mode == PDSER_EARLY ? 0u : 77u);
      // Writing the copy again and comparing bytes checks all stored fields at once, without a
      // getter for each.
      EXPECT_EQ(Write(*back, mode), bytes);
    }
  }
}

// Strokes from a file are read field by field; the same points come out
// as from memory.
TEST_F(PDAnnotRecordTest, StrokeFromAFileReadsLikeFromMemory) {
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/pdannot-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/stroke";
  const Bytes record = Hex(Kinds()[5].current);
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(record.data(), 1, record.size(), f);
    // Closing flushes the bytes to disk before the archive opens the same path.
    std::fclose(f);
  }
  CPDFileArchive file;
  // Widening the path byte by byte is enough because it is plain ASCII.
  ASSERT_TRUE(file.OpenFile(std::wstring(path.begin(), path.end()).c_str(), 3, 3));
  CPDAnnotFreeHand pen;
  pen.SetPDDocument(&doc);
  // EXPECT and not ASSERT: after a failed read the file still has to be closed and removed. The
  // checks that may leave the test come after the clean-up.
  EXPECT_TRUE(pen.SerializeFromArchive(file, PDSER_CURRENT, nullptr));
  file.Close();
  std::remove(path.c_str());
  ::rmdir(pattern);
  ASSERT_EQ(pen.GetPDAnnotFreeHandData().GetCount(), 2);
  EXPECT_EQ(pen.GetPDAnnotFreeHandData()[1].x, 100);
  EXPECT_EQ(pen.GetPDAnnotFreeHandData()[1].y, -1);
  EXPECT_EQ(pen.GetNodeID(), 0x12345678u);
  EXPECT_EQ(Write(pen, PDSER_CURRENT), record);
}

// The box is taken four points at a time: the extremes are put at every
// position of strokes of 2 to 13 points, so each lane and the tail count.
TEST_F(PDAnnotRecordTest, AStrokesBoxHoldsItsExtremesWhereverTheyLie) {
  // Lengths up to 13 give none to three full groups of four, each with the tails of 1 to 3 points
  // that can follow.
  for (int n = 2; n <= 13; ++n) {
    for (int k = 0; k < n; ++k) {
      PDPointArray pts;
      // The filler (3,4) lies inside the expected box, so it cannot supply an extreme by itself.
      for (int i = 0; i < n; ++i) pts.Add({3, 4}, 0);
      pts.SetAt(k, {-5, 7});
      // The point at k holds the left and bottom extremes, this one the right and top. The index
      // wraps, so for k = n - 1 the second extreme is the first point of the stroke.
      pts.SetAt((k + 1) % n, {9, -3});
      CPDAnnotFreeHand pen;
      pen.SetPDDocument(&doc);
      pen.SetPDAnnotFreeHandStru({0, 28, 0, 0, 0, static_cast<uint32_t>(n)});
      pen.SetPDAnnotFreeHandData(pts);
      const tagPDRect& b = pen.GetCachedBound();
      EXPECT_EQ(b.left, -5) << n << " points, first extreme at " << k;
      EXPECT_EQ(b.top, -3) << n << " points, first extreme at " << k;
      EXPECT_EQ(b.right, 9) << n << " points, first extreme at " << k;
      EXPECT_EQ(b.bottom, 7) << n << " points, first extreme at " << k;
    }
  }
}

TEST_F(PDAnnotRecordTest, CurrentRecordEndingAfterItsCoreKeepsTheNodeID) {
  CPDAnnotLine line;
  line.SetPDDocument(&doc);
  line.SetNodeID(99);
  // The size 0x13 is 19, the 5 header bytes and the 14 of the core, with no room for the 4-byte
  // node id. The read still succeeds and leaves the id set before.
  ASSERT_TRUE(Read(line, Hex(std::string("05 00 40 13 07  ") + kShapeCore), PDSER_CURRENT));
  EXPECT_EQ(line.GetNodeID(), 99u);
  EXPECT_EQ(line.GetRecord().x2, 1000);
}

TEST_F(PDAnnotRecordTest, EarlyPointerWithAnOddLabelByteCount) {
  CPDPointer pointer;
  pointer.SetPDDocument(&doc);
  // The size 0x10 is 16: 5 header bytes, 8 of the core and 3 left for the label, which make one
  // whole unit and one odd byte.
  ASSERT_TRUE(Read(pointer, Hex("48 01 10 00 07  FF 00 00 10 27 20 4E 00  4A 00 6F"), PDSER_EARLY));
  EXPECT_EQ(pointer.GetLabelLength(), 1u);  // the odd byte is kept, not counted
  // The odd byte lands in the low half of the next unit and the high half is zero, so the buffer
  // has to reach beyond the counted length.
  EXPECT_EQ(pointer.GetLabel()[1], 0x006F);
  EXPECT_EQ(pointer.LabelText(), "J");
}

TEST_F(PDAnnotRecordTest, SizeEstimates) {
  CPDAnnotFreeHand pen;
  pen.SetPDAnnotFreeHandStru({0, 28, 0, 0, 0, 100});
  // The estimate is 24 plus the count in the record; no points have been handed over here. It adds
  // one per point, although a stored point takes 8 bytes, so it is not the length of the written
  // record.
  EXPECT_EQ(pen.GetSerializeSize(), 124u);
  CPDAnnotEllipse ellipse;
  EXPECT_EQ(ellipse.GetSerializeSize(), 28u);
  CPDAnnotText text;
  text.SetPDAnnotTextFontName(Units(u"Arial"), 5);
  text.SetPDAnnotTextExtraData(Units(u"hello"), 6);
  EXPECT_EQ(text.GetSerializeSize(), 68u + 5 + 6);
  CPDPointer pointer;
  pointer.SetPDPointerTextData(Units(u"Bob"), 3);
  // 22 plus the three label units, counted as units and not as their 6 bytes.
  EXPECT_EQ(pointer.GetSerializeSize(), 25u);
}

// Counts that reach beyond the record are refused before anything is
// allocated, and the object keeps what it held.
TEST_F(PDAnnotRecordTest, CountsBeyondTheRecordAreRefused) {
  // 2^29 points of 8 bytes are 2^32 bytes, which is 0 in 32-bit arithmetic, so the count cannot be
  // checked by such a product. The early pointer states a size of 8 where header and core alone
  // need 13; an unsigned subtraction there would give a huge label length.
  const struct {
    const char* name;
    std::string record;
    std::function<std::unique_ptr<CPDAnnotation>()> make;
  } cases[] = {
      // 2^29 points (4 GiB) claimed in a 40-byte record.
      {"stroke count 2^29",
       "08 03 45 28 00 00 00 07  00 1C 00 01 02 03 00 00 00 20"
       " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       [] { return std::make_unique<CPDAnnotFreeHand>(); }},
      {"stroke one point short",
       "08 03 46 1A 00 00 00 07  00 1C 00 01 02 03 02 00 00 00  01 00 00 00 02 00 00 00",
       [] { return std::make_unique<CPDAnnotHilight>(); }},
      {"text F = 2^32 - 1",
       std::string("06 01 47 24 00 07  ") +
           "00 10 20 30 E8 03 D0 07 0F 00 05 00 2C 01 00 00 00 00 00 00 00 BC 02 01 84 03"
           "  FF FF FF FF",
       [] { return std::make_unique<CPDAnnotText>(); }},
      {"text L beyond",
       std::string("06 01 47 2A 00 07  ") +
           "00 10 20 30 E8 03 D0 07 0F 00 05 00 2C 01 00 00 00 00 00 00 00 BC 02 01 84 03"
           "  00 00 00 00  05 00 00 00 41 00",
       [] { return std::make_unique<CPDAnnotText>(); }},
      {"pointer B = 2^32 - 1", "06 01 48 12 00 07  FF 00 00 10 27 20 4E 00  FF FF FF FF",
       [] { return std::make_unique<CPDPointer>(); }},
      {"early pointer size below its core", "48 01 08 00 07  FF 00 00 10 27 20 4E 00",
       [] { return std::make_unique<CPDPointer>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes record = Hex(c.record);
    std::unique_ptr<CPDAnnotation> obj = c.make();
    obj->SetPDDocument(&doc);
    obj->SetNodeID(5);
    // An early record begins with its type, here 0x48 for the pointer, while the current ones in
    // this table begin with a header length of 6 or 8.
    const unsigned char mode = record[0] == 0x48 ? PDSER_EARLY : PDSER_CURRENT;
    // Reset after the object is made, so that only allocations during the read are counted.
    PDAllocMemResetStats();
    EXPECT_FALSE(Read(*obj, record, mode));
    EXPECT_EQ(PDAllocMemGetStats().calls, 0u);
    EXPECT_EQ(obj->GetNodeID(), 5u);
    // A newly made object serves as the yardstick: its size estimate depends on the counts, so a
    // refused count that had been stored would show here.
    EXPECT_EQ(obj->GetSerializeSize(), c.make()->GetSerializeSize());
  }
}

class PDAnnotEncipherTest : public PDAnnotRecordTest {
 protected:
  void SetUp() override {
    PDAnnotRecordTest::SetUp();
    CPDCrypto::SetCipher(&cipher);
  }
  void TearDown() override {
    // The installed cipher is a member of this fixture, so the global hook has to let go of it
    // before the fixture is destroyed.
    CPDCrypto::ResetForTesting();
    PDAnnotRecordTest::TearDown();
  }
  // Turns the int thrown by a failed encryption into a return value, with 0 for success. Other
  // exception types pass through and fail the test.
  static int Thrown(CPDAnnotation& obj, CPDArchive& ar, unsigned char mode) {
    try {
      obj.EncryptToArchive(ar, mode);
    } catch (int code) {
      return code;
    }
    return 0;
  }
  PDTestCipher cipher;
};

TEST_F(PDAnnotEncipherTest, OneWrapperCarryingTheIdDeciphersToAnEqualObject) {
  auto makeRect = []() -> std::unique_ptr<CPDAnnotation> {
    auto r = std::make_unique<CPDAnnotRect>();
    r->SetPDAnnotRectStru({1, 10, 20, 30, 40, 28, 4, 5, 6});
    return r;
  };
  auto makePointer = []() -> std::unique_ptr<CPDAnnotation> {
    auto p = std::make_unique<CPDPointer>();
    p->SetPDPointerStru({1, 2, 3, 0, 40, 50, 0});
    p->SetPDPointerTextData(Units(u"Eve"), 3);
    return p;
  };
  // The plus sign turns each captureless lambda into a plain function pointer. Both then have the
  // same type and fit in one list, which is also why they name the base class as return type.
  for (auto make : {+makeRect, +makePointer})
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    std::unique_ptr<CPDAnnotation> made = make();
    CPDAnnotation& rect = *made;
    SCOPED_TRACE(std::to_string(rect.GetObjectType()) + " mode " + std::to_string(mode));
    rect.SetPDDocument(&doc);
    rect.SetObjectID(0x2A);
    rect.SetNodeID(3);
    // Taken before encryption as the reference for both the enciphered bytes and the object read
    // back.
    const Bytes plain = Write(rect, mode);
    CPDMemArchive target;
    ASSERT_EQ(Thrown(rect, target, mode), 0);
    Bytes wrapped = Contents(target);
    // Buffers given out by the cipher must all have been returned to it once the call is over.
    EXPECT_EQ(cipher.handedOut, cipher.freed);
    // One record of type 253 with the annotation's id fills the archive.
    CPDEncryptedObject wrapper(&doc);
    long end = 0;
    ASSERT_TRUE(Read(wrapper, wrapped, mode, &end));
    // Reading one wrapper ends at the last byte, so nothing precedes or follows it in the archive.
    EXPECT_EQ(end, static_cast<long>(wrapped.size()));
    EXPECT_EQ(wrapper.GetObjectType(), 253);
    EXPECT_EQ(wrapper.GetObjectID(), 0x2Au);
    ASSERT_EQ(wrapper.GetEncryptedLength(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      // The test cipher is a plain XOR with one key, so the expected bytes can be computed here.
      // The payload is the complete plain record, header included.
      EXPECT_EQ(wrapper.GetEncryptedData()[i], plain[i] ^ cipher.key);
    }
    CPDMemArchive in(wrapped.data(), wrapped.size(), 0);
    // Gives back an object of the real kind and not the wrapper, and does so for the pointer as
    // well.
    std::unique_ptr<CPDIDObject> back = CPDEncryptedObject::DecryptFromArchive(in, &doc, mode);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetObjectType(), rect.GetObjectType());
    EXPECT_FALSE(back->IsUnknownObject());
    EXPECT_EQ(Write(*back, mode), plain);
  }
}

TEST_F(PDAnnotEncipherTest, FailuresThrowTheirCodeAndLeaveTheTargetUnchanged) {
  // Each row brings about one failure and names the code thrown for it. 70,000 bytes are more than
  // a 16-bit number can express (65,535).
  const struct {
    const char* name;
    bool document;
    bool refuse;
    bool empty;
    unsigned long size;
    int code;
  } cases[] = {
      {"no document", false, false, false, 0, -1},
      {"cipher refuses", true, true, false, 0, -3},
      {"cipher gives nothing", true, false, true, 0, -4},
      {"70,000 bytes", true, false, false, 70000, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All three switches are set for every row, so that nothing carries over from the row before.
    cipher.refuse = c.refuse;
    cipher.empty = c.empty;
    cipher.encryptedSize = c.size;
    CPDAnnotLine line;
    if (c.document) line.SetPDDocument(&doc);
    line.SetPDAnnotLineStru({2, 1, 2, 3, 4, 5, 6, 7, 8});
    CPDMemArchive target;
    // A marker byte already in the archive: finding it alone afterwards shows that no part of a
    // wrapper was left behind.
    target << static_cast<unsigned char>(0xEE);
    EXPECT_EQ(Thrown(line, target, PDSER_CURRENT), c.code);
    EXPECT_EQ(Contents(target), Bytes{0xEE});
    // The cipher's buffers have to be returned on the failing paths too.
    EXPECT_EQ(cipher.handedOut, cipher.freed);
    EXPECT_EQ(line.GetRecord().kind, 2);
  }
}

}  // namespace
