// The effect's parameter and information sub-records in both stored forms,
// from bytes written out by hand.
#include "documentshare/zpdf/pdcore/pdanim/pd_effect_records.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"

namespace {

using namespace pdpagetest;

// The widths add up to 16 bytes: 1 + 2 + 2 + 7 + 4. The seven raw bytes all differ, so a field
// read at the wrong offset fails its own check.
Bytes ParametersBody() {
  return Fixture()
      .u8(0x11)
      .u16(0xFFFE)  // -2
      .u16(0x3344)
      .raw({1, 2, 3, 4, 5, 6, 7})
      .u32(0x89ABCDEF)
      .bytes;
}

Bytes InformationBody() {
  // Reserved bytes carry nonzero marks, so the byte comparisons in BothForms also prove that they
  // are kept. The total is 4 + 3 + 2 + 4 + 1 + 4 = 18 bytes.
  return Fixture()
      .u8(1)               // after effect: dim
      .u8(1)               // shape included
      .u8(0xC1)            // reserved
      .u8(3)               // paragraph level
      .raw({10, 20, 30})   // dim colour
      .raw({0xC2, 0xC3})   // reserved
      .u32(0xC4C5C6C7)     // reserved
      .u8(2)               // by word
      .u32(25)             // iterate delay
      .bytes;
}

void ExpectParameters(const tagPDEffectParameters& p) {
  EXPECT_EQ(p.byValue, 0x11);
  EXPECT_EQ(p.sValue, -2);
  EXPECT_EQ(p.wValue, 0x3344);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p.aBytes[i], i + 1);
  EXPECT_EQ(p.dwValue, 0x89ABCDEFu);
}

void ExpectInformation(const tagPDEffectInformation& r) {
  EXPECT_EQ(r.afterEffect, 1);
  EXPECT_EQ(r.shapeIncluded, 1);
  EXPECT_EQ(r.reserved1, 0xC1);
  EXPECT_EQ(r.paragraphLevel, 3);
  EXPECT_EQ(r.dimColor.red, 10);
  EXPECT_EQ(r.dimColor.green, 20);
  EXPECT_EQ(r.dimColor.blue, 30);
  EXPECT_EQ(r.reserved2[0], 0xC2);
  EXPECT_EQ(r.reserved2[1], 0xC3);
  EXPECT_EQ(r.reserved3, 0xC4C5C6C7u);
  EXPECT_EQ(r.iterateType, 2);
  EXPECT_EQ(r.iterateDelay, 25u);
}

class EffectRecordsTest : public PageTest {
 protected:
  // Runs one body through early read, early write, current write, current read and a cut read.
  // Face is the class that serializes and Record the plain struct it fills, and
  // Record::kStoredSize must equal the body's length.
  template <class Face, class Record>
  void BothForms(const Bytes& body, void (*expect)(const Record&)) {
    ASSERT_EQ(body.size(), Record::kStoredSize);
    // Early: the body alone.
    Record rec;
    Face face(rec);
    {
      Reader in(body);
      ASSERT_TRUE(face.Do_Read_Early(in.ar()));
    }
    // The values are checked in rec, not through face, because the face works on the record it was
    // constructed with.
    expect(rec);
    CPDMemArchive early;
    ASSERT_TRUE(face.Do_Write_Early(early));
    EXPECT_EQ(Contents(early), body);
    // Current: header of 5 bytes (one-byte size and id fields, type 0,
    // id 0) before the body.
    face.SetPDDocument(&doc);
    CPDMemArchive current;
    ASSERT_TRUE(face.SerializeToArchive(current, PDSER_CURRENT));
    // The size byte counts the header too: 5 + 16 = 21 for the parameters and 5 + 18 = 23 for the
    // information.
    const Bytes record =
        Fixture().u8(5).u8(0).u8(0).u8(static_cast<unsigned>(5 + body.size())).u8(0).append(body).bytes;
    EXPECT_EQ(Contents(current), record);
    Record back;
    Face reader(back);
    reader.SetPDDocument(&doc);
    Reader in(record);
    ASSERT_TRUE(reader.SerializeFromArchive(in.ar(), PDSER_CURRENT, nullptr));
    expect(back);
    // Cut short: refused, the owner's record untouched.
    Record untouched;
    Face cut(untouched);
    Reader shortIn(Bytes(body.begin(), body.end() - 1));
    EXPECT_FALSE(cut.Do_Read_Early(shortIn.ar()));
    CPDMemArchive blank;
    ASSERT_TRUE(cut.Do_Write_Early(blank));
    // A fresh record writes as all zeros, so one stray byte stored by the failed read would show
    // here.
    EXPECT_EQ(Contents(blank), Bytes(body.size(), 0));
  }
};

TEST_F(EffectRecordsTest, ParametersBothForms) {
  // Face appears in no function argument and cannot be deduced, so both template types are spelled
  // out.
  BothForms<CPDEffectParameters, tagPDEffectParameters>(ParametersBody(), &ExpectParameters);
}

TEST_F(EffectRecordsTest, InformationBothForms) {
  BothForms<CPDEffectInformation, tagPDEffectInformation>(InformationBody(), &ExpectInformation);
}

}  // namespace
