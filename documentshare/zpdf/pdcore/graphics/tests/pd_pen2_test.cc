/*
 * Checks pen records and the parts a pen can carry: line caps, dashes, compounds and the path or
 * arrow caps inside them. Pens go through the factory with ReadBack and are written again, while
 * the parts are written and read alone with WriteSub and ReadSub. Flag bits and style values
 * decide which parts follow in the bytes, so many tests set a flag or style without its part, or a
 * part without its values, and check that the output can still be read. The last tests cover
 * counts larger than the record and the comparison of pens.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_pen2.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"

namespace {

using namespace pdgraphicstest;
using pdobjtest::ReadByFactory;
using pdobjtest::Write;

using PenTest = ReadBackTest<CPDPen2>;

// Gives a new dash holding a new custom dash with these lengths. The callers hand it straight to
// SetLineDash and never delete it, so ownership goes to the pen.
CPDDash* CustomDash(std::initializer_list<float> pattern) {
  auto* custom = new CPDCustomDash();
  custom->SetPatterns(static_cast<uint32_t>(pattern.size()), pattern.begin());
  auto* dash = new CPDDash();
  dash->SetCustomDash(custom);
  return dash;
}

// Flags, style, join, alignment, compact width, miter limit, then the
// colour or brush id and what the flags name.
TEST_F(PenTest, PenBodiesBothWays) {
  // The flags byte names what follows the colour or brush id: 01 line cap, 02 dash, 04 compound,
  // 08 transform id, in that order. So 0A is a dash and then an id, and 07 is cap 00 03, dash 2F
  // 03 01 0000803F, and a compound of two floats.
  const struct {
    const char* name;
    const char* body;
  } cases[] = {
      {"new pen", "00 00 00 00 00 00000000 FFFFFFFF"},
      {"brush pen", "00 02 01 02 14 0000803F 05000000"},
      {"style 7", "00 07 00 00 00 00000000 01020304"},
      {"dash, then the transform id", "0A 00 00 00 00 00000000 FF0000FF 01 00 07000000"},
      {"line cap, dash, compound", "07 00 00 00 00 00000000 FF0000FF 00 03 2F 03 01 0000803F 02 00000000 0000803F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stored = Record(40, c.body);
    CPDPen2* pen = ReadBack(stored);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(Write(*pen, PDSER_CURRENT), stored);
  }
  CPDPen2 fresh;
  fresh.SetPDDocument(&doc);
  const Bytes body = Body(Write(fresh, PDSER_CURRENT));
  EXPECT_EQ(body, Hex("00 00 00 00 00 00000000 FFFFFFFF"));
  EXPECT_EQ(body.size(), 13u);
  EXPECT_TRUE(fresh.IsTherePenColor());

  // Each ReadBack frees the record of the one before, so brush, seven and ten are each used up
  // before the next call.
  CPDPen2* brush = ReadBack(Record(40, "00 02 01 02 14 0000803F 05000000"));
  EXPECT_TRUE(brush->IsTherePenBrush());
  EXPECT_FALSE(brush->IsTherePenColor());
  EXPECT_EQ(brush->GetBrushID(), 5u);
  EXPECT_EQ(brush->GetWidth(), 20);
  CPDPen2* seven = ReadBack(Record(40, "00 07 00 00 00 00000000 01020304"));
  EXPECT_FALSE(seven->IsTherePenBrush());
  EXPECT_FALSE(seven->IsTherePenColor());
  // Style 7 is neither colour nor brush, but its four bytes are still kept and can be read as an
  // id, low byte first.
  EXPECT_EQ(seven->GetBrushID(), 0x04030201u);
  CPDPen2* ten = ReadBack(Record(40, "0A 00 00 00 00 00000000 FF0000FF 01 00 07000000"));
  ASSERT_NE(ten->GetLineDash(), nullptr);
  EXPECT_EQ(ten->GetLineCap(), nullptr);
  EXPECT_EQ(ten->GetLineCompound(), nullptr);
  EXPECT_EQ(ten->GetTransformID(), 7u);
}

TEST_F(PenTest, SettersAsWritten) {
  CPDPen2 pen;
  pen.SetPDDocument(&doc);
  // 0xFFFFFFFF means no transform: it sets no flag here, and further down it leaves an id already
  // set, 7, as it was.
  pen.SetTransformID(0xFFFFFFFF);
  pen.SetBrushID(0xFFFFFFFF);
  EXPECT_FALSE(pen.IsThereTransform());
  EXPECT_EQ(pen.GetBrushID(), 0xFFFFFFFFu);
  pen.SetStyle(2);
  pen.SetBrushID(9);
  EXPECT_EQ(pen.GetStyle(), 2);
  pen.SetTransformID(7);
  pen.SetLineDash(new CPDDash());
  // 0A is dash (02) plus transform (08); the new dash adds its style and offset, 00 00, ahead of
  // the id.
  EXPECT_EQ(Body(Write(pen, PDSER_CURRENT)), Hex("0A 02 00 00 00 00000000 09000000 00 00 07000000"));
  pen.SetTransformID(0xFFFFFFFF);
  EXPECT_EQ(pen.GetTransformID(), 7u);
  // Setting a colour also puts the style back to 0, whereas SetBrushID above left style 2 alone.
  pen.SetColor({1, 2, 3, 4});
  EXPECT_EQ(pen.GetStyle(), 0);
}

// A flag bit without its sub-record goes out cleared.
TEST_F(PenTest, SubRecordsNotHeldAreWrittenAsAbsent) {
  CPDPen2 pen;
  pen.SetPDDocument(&doc);
  // These calls set only the flag bits. Written as they stand, they would make a reader take the
  // bytes that follow for parts that are not there.
  pen.SetLineCapExisting();
  pen.SetDashExisting();
  pen.SetCompoundExisting();
  const Bytes stored = Write(pen, PDSER_CURRENT);
  EXPECT_EQ(Body(stored), Hex("00 00 00 00 00 00000000 FFFFFFFF"));
  EXPECT_LE(stored.size(), pen.GetSerializeSize());
  pen.SetLineDash(new CPDDash());
  pen.SetLineDash(nullptr);
  // Removing the dash leaves its flag set in memory; the bit is dropped only in the bytes written.
  EXPECT_TRUE(pen.IsThereDash());
  EXPECT_EQ(Body(Write(pen, PDSER_CURRENT))[0], 0x00);
}

TEST(LineCapTest, CustomCapsOnlyWhereTheStyleNamesThem) {
  // Start 255 with an arrow cap (fill 1, width 2, height 3, inset 4),
  // end 3.
  const Bytes stored = Hex("FF 03 00 00 00 00 0000803F 01 02 03 04");
  CPDLineCap cap;
  long used = 0;
  ASSERT_TRUE(ReadSub(cap, stored, &used));
  EXPECT_EQ(used, static_cast<long>(stored.size()));
  ASSERT_NE(cap.GetStartCustomCap(), nullptr);
  EXPECT_EQ(cap.GetEndCustomCap(), nullptr);
  ASSERT_NE(cap.GetStartCustomCap()->GetArrowCap(), nullptr);
  EXPECT_EQ(cap.GetStartCustomCap()->GetArrowCap()->GetMiddleInset(), 4);
  EXPECT_EQ(WriteSub(cap), stored);

  // Bit 0: a path cap (base 2, inset 5, empty path); bit 1: stroked.
  const Bytes path = Hex("03 01 02 03 00000000 02 05 00 00");
  CPDCustomLineCap custom;
  ASSERT_TRUE(ReadSub(custom, path, &used));
  EXPECT_EQ(used, static_cast<long>(path.size()));
  // Starts at a value the call should not give, so the 0 read below is known to have been written
  // by GetPathCap.
  unsigned char fill = 9;
  ASSERT_NE(custom.GetPathCap(fill), nullptr);
  EXPECT_EQ(fill, 0);
  EXPECT_EQ(custom.GetArrowCap(), nullptr);
  EXPECT_EQ(WriteSub(custom), path);

  CPDCustomLineCap filled;
  auto* pc = new CPDPathCap();
  pc->SetFillOrStrokePath(new CPDGraphicsPath(), 1);
  filled.SetPathCap(pc);
  filled.GetPathCap(fill);
  EXPECT_EQ(fill, 1);
  // Bit 0 marks a path cap; bit 1 stays clear because the path is filled, not stroked.
  EXPECT_EQ(filled.GetCustomLineCapStru()->flags, 0x01);
}

// A style naming a custom part the record does not hold goes out with an
// empty one, since the reader reads one after such a style.
TEST(LineCapTest, NamedPartsNotHeldAreWrittenEmpty) {
  CPDLineCap cap;
  cap.SetStartCapStyle(255);
  // The empty custom cap takes the arrow form, flags 00, with its arrow bytes all zero. Reading
  // this and writing it again must give the same bytes.
  const Bytes empty = Hex("FF 00 00 00 00 00 00000000 00 00 00 00");
  EXPECT_EQ(WriteSub(cap), empty);
  EXPECT_LE(empty.size(), cap.GetSerializeSize());
  CPDLineCap back;
  ASSERT_TRUE(ReadSub(back, empty));
  EXPECT_EQ(WriteSub(back), empty);

  CPDCustomLineCap custom;
  custom.SetPathCapExisting();
  EXPECT_EQ(WriteSub(custom), Hex("01 00 00 00 00000000 00 00 00 00"));

  CPDDash dash;
  dash.SetCustomDashExisting();
  // Style 15 promises a pattern, so a zero count follows the offset.
  EXPECT_EQ(WriteSub(dash), Hex("0F 00 00"));
}

TEST(DashTest, StyleByteAndCustomPattern) {
  // The low half of 2F is the dash style 15, which announces a pattern, and the high half is the
  // cap style 2; then come offset 3, count 2 and the floats 1 and 2.
  const Bytes stored = Hex("2F 03 02 0000803F 00000040");
  CPDDash dash;
  ASSERT_TRUE(ReadSub(dash, stored));
  EXPECT_EQ(dash.GetDashStyle(), 15);
  EXPECT_EQ(dash.GetCapStyle(), 2);
  EXPECT_EQ(dash.GetDashOffset(), 3);
  ASSERT_NE(dash.GetCustomDash(), nullptr);
  EXPECT_EQ(dash.GetCustomDash()->GetPatternsCount(), 2u);
  EXPECT_EQ(WriteSub(dash), stored);

  CPDDash ored;
  ored.SetDashStyle(1);
  // Dash and cap styles are both OR-ed in, so 1 and then 2 gives 3; a style cannot be replaced by
  // setting another.
  ored.SetDashStyle(2);
  EXPECT_EQ(ored.GetDashStyle(), 3);
  ored.SetCapStyle(1);
  ored.SetCapStyle(2);
  EXPECT_EQ(ored.GetCapStyle(), 3);

  CPDCustomDash none;
  EXPECT_EQ(WriteSub(none), Hex("00"));
  CPDCustomDash counted;
  counted.SetPatterns(3, nullptr);  // a count without its values
  EXPECT_EQ(WriteSub(counted), Hex("00"));

  LargestAllocation watch;
  CPDCustomDash huge;
  EXPECT_FALSE(ReadSub(huge, Hex("FF FF FF 7F 0000803F")));
  CPDCompound compound;
  // The count is 3 but two floats follow, so the compound is refused.
  EXPECT_FALSE(ReadSub(compound, Hex("03 0000803F 0000803F")));
  if (LargestAllocation::Watching()) {
    EXPECT_LT(watch.Largest(), 4096u);
  }
}

// Each unequal row differs from base in one respect. "No array" keeps the count 3, so a comparison
// of counts alone would miss it.
TEST(DashTest, CompareTable) {
  const struct {
    const char* name;
    CPDCustomDash* (*make)();
    bool equal;
  } cases[] = {
      {"same three lengths",
       [] {
         auto* d = new CPDCustomDash();
         const float v[3] = {1, 2, 3};
         d->SetPatterns(3, v);
         return d;
       },
       true},
      {"another value",
       [] {
         auto* d = new CPDCustomDash();
         const float v[3] = {1, 2, 4};
         d->SetPatterns(3, v);
         return d;
       },
       false},
      {"another count",
       [] {
         auto* d = new CPDCustomDash();
         const float v[2] = {1, 2};
         d->SetPatterns(2, v);
         return d;
       },
       false},
      {"no array",
       [] {
         auto* d = new CPDCustomDash();
         d->SetPatterns(3, nullptr);
         return d;
       },
       false},
  };
  CPDCustomDash base;
  const float v[3] = {1, 2, 3};
  base.SetPatterns(3, v);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // make gives a new object that this pointer frees at the end of the round.
    std::unique_ptr<CPDCustomDash> other(c.make());
    EXPECT_EQ(base.Compare(other.get()), c.equal);
  }
  EXPECT_FALSE(base.Compare(nullptr));
}

// A count the record cannot hold refuses the pen or brush, without a large
// allocation, and the next record still reads.
TEST_F(PenTest, CountsBeyondTheRecordAreRefused) {
  const Bytes next = Record(40, "00 00 00 00 00 00000000 FFFFFFFF");
  // The first column is the record type in hex, 28 for 40 (pen) and 27 for 39 (brush). Each body
  // is well formed up to its last count, FF FF FF 7F, which asks for far more than the few bytes
  // left, and the record's own size is right, so the next record can be found.
  const char* bad[][2] = {
      {"28", "02 00 00 00 00 00000000 FF0000FF 0F 00 FF FF FF 7F 0000803F"},  // custom dash
      {"28", "04 00 00 00 00 00000000 FF0000FF FF FF FF 7F"},                  // compound
      {"27", "03 00 00 00 00 00000000 FF FF FF 7F 11223344"},                  // surround colours
      {"27", "04 01 00 00 00 00 00 00000000 00000000 FF FF FF 7F 1122"},     // interpolation colours
      {"27", "03 0C 00 00 00 00000000 00 00 00 FF FF FF 7F 0000803F"},         // factors blend
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b[1]);
    auto r = RefusedThenNext(doc, Record(static_cast<unsigned char>(std::stoul(b[0], nullptr, 16)), b[1]), next);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetObjectType(), 40);
  }
}

// Sub-records count when their flag is set.
TEST_F(PenTest, PensDifferingInTheirDash) {
  CPDPen2 a, b;
  a.SetLineDash(CustomDash({1, 2}));
  b.SetLineDash(CustomDash({1, 3}));
  EXPECT_FALSE(a.Compare(&b));
  // With equal dashes the pens match again, so the later mismatch can come only from the compound
  // that a alone holds.
  b.SetLineDash(CustomDash({1, 2}));
  EXPECT_TRUE(a.Compare(&b));
  auto* c1 = new CPDCompound();
  const float v[1] = {0.5f};
  c1->SetCompounds(1, v);
  a.SetLineCompound(c1);
  EXPECT_FALSE(a.Compare(&b));
  CPDBrush2 brush;
  EXPECT_FALSE(a.Compare(&brush));
}

}  // namespace
