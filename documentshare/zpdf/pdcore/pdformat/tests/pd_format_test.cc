// Shape formats: hand-written records read, compared and written back in
// both forms; byte-order quirks; truncated records of older writers; the
// parts that take part in Compare; counts larger than the record.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdformat/tests/pd_format_test_util.h"
#include "documentshare/zpdf/pdcore/pdu/tests/pd_pdu_test_util.h"

namespace {

using namespace pdformattest;
using pdobjtest::ReadByFactory;
using pdobjtest::SizeWidthOf;
using pdobjtest::Write;

// One record given as hex text, multi-byte numbers low byte first. A current header holds its own
// length, a width code, the type, the size and a zero byte; codes 0, 1 and 3 go with size fields
// of 1, 2 and 4 bytes. An early header is type, width code, size, zero. The size counts the whole
// record, header included: the current colour fill says 0x12 = 18, which is 8 header bytes, 1 type
// byte and a 9-byte nested record. The early form drops the nested header, so the same fill takes
// 4 + 1 + 4 = 9 bytes.
struct Fixture {
  const char* name;
  const char* current;  // null: no current-form fixture
  const char* early;    // null: no early-form fixture
};

// Laid out by hand from the record tables.
const Fixture kFixtures[] = {
    {"colour fill", "08 03 52 12000000 00  01  05 00 00 09 00 FF8000 32", "52 00 09 00  01 FF8000 32"},
    {"pattern fill", "08 03 52 15000000 00  02  05 00 00 0C 00 05 FF0000 0000FF",
     "52 00 0C 00  02 05 FF0000 0000FF"},
    {"classic gradient two colours", "08 03 52 17000000 00  03  05 00 00 0E 00 02 01 03 FF0000 00FF00",
     "52 00 0E 00  03 02 01 03 FF0000 00FF00"},
    {"classic gradient mode 0 keeps three bytes", "08 03 52 11000000 00  03  05 00 00 08 00 00 01 03",
     "52 00 08 00  03 00 01 03"},
    {"hatch", "08 03 52 22000000 00  07  05 00 00 19 00 FE 010203 040506 07 08000000 09000000 0A000000",
     "52 00 19 00  07 FE 010203 040506 07 08000000 09000000 0A000000"},
    {"extended gradient",
     "08 03 52 2B000000 00  09  05 00 00 22 00 01 02 03 04 050607 08090A 0B 0C 01 01000000 02000000 "
     "03000000 04000000",
     "52 00 22 00  09 01 02 03 04 050607 08090A 0B 0C 01 01000000 02000000 03000000 04000000"},
    {"extended picture",
     "08 03 52 32000000 00  0C  05 00 00 29 00 01 22000000 02 03 04 050607 08 09 0A  01000000 02000000 "
     "03000000 04000000 0B 05000000 0C",
     "52 00 29 00  0C 01 22000000 02 03 04 050607 08 09 0A 01000000 02000000 03000000 04000000 0B "
     "05000000 0C"},
    {"no kind (type 5)", "08 03 52 09000000 00  05", "52 00 05 00  05"},
    {"xml gradient, one stop",
     "08 03 52 32000000 00  0D  08 03 00 29000000 00 01 11 02 03 01 01000000 02000000 03000000 04000000 "
     "5A000000 01 0100 0A1E14 00 32",
     nullptr},
    {"xml picture with a two-colour effect",
     "08 03 52 36000000 00  0E  08 03 00 2D000000 00 01 02 22000000 102030 04 05 06 07 08090A0B 00 "
     "01000000 02000000 03000000 04 AABBCC DDEEFF",
     nullptr},
    {"solid line, 14-byte body", "05 00 53 13 00  01 00 00 0A00 FF0000 00 00 0100 0200",
     "53 00 0E 00  01 00 00 0A00 FF0000 00 00"},
    {"pattern line with classic arrowheads and a dash",
     "05 00 53 3B 00  02 09 01 1400 03 102030 405060 01  05 00 00 0B 00 02 01 03 05 04 06  "
     "05 00 00 1A 00 07 01000000 02000000 03000000 04000000 05000000  0000 0000",
     "53 00 2C 00  02 09 01 1400 03 102030 405060 01  02 01 03 05 04 06  "
     "07 01000000 02000000 03000000 04000000 05000000"},
    {"line with extended arrowheads", "05 00 53 24 00  01 00 06 0A00 000000 00 01  "
                                      "05 00 00 11 00 01 64000000 02 03 C8000000 04  0000 0000",
     "53 00 1A 00  01 00 06 0A00 000000 00 01  01 64000000 02 03 C8000000 04"},
    {"shadow, 10 body bytes", "06 01 56 1000 00  01 32 00 808080 6400 C8FF",
     "56 00 0E 00  01 32 00 808080 6400 C8FF"},
    {"shadow with the extended flag, 45 body bytes",
     "06 01 56 3300 00  FF 00 00 000000 0000 0000  3000 01 010203 1400 8403 3200 4B00 0A00 0B00 04 "
     "102030 05 01000000 02000000 03000000",
     nullptr},
    {"3-D, 18 bytes", "05 00 57 17 00  02 10270000 8403 7CFC 0102030405 AABBCC 07",
     "57 00 16 00  02 10270000 8403 7CFC 0102030405 AABBCC 07"},
    {"action settings",
     "05 00 54 3F 00  05 00 00 1D 00 01 00000000 02 00000000 00000000  05 00 00 0A 00 00 00000000  "
     "05 00 00 1D 00 0E 07000000 00 05000000 09000000  05 00 00 0A 00 01 2C010000",
     "54 00 2A 00  01 00000000 02 00000000 00000000 00 00000000  0E 07000000 00 05000000 09000000 01 "
     "2C010000"},
    {"build settings", "05 00 55 28 00  03000000 02 E8030000 0C03  05 00 00 0A 00 00 00000000  00 02 808080  "
                       "05 00 00 09 00 10 00 00 01",
     "55 00 1D 00  03000000 02 E8030000 0C03 00 00000000 00 02 808080 10 00 00 01"},
};

// Takes each fixture through the factory, so the type byte in the record picks the class, then
// demands the same bytes back. The comparison covers the size fields and nested headers as well as
// the values.
TEST_F(FormatTest, HandWrittenRecordsReadAndWriteBackInBothForms) {
  for (const Fixture& f : kFixtures) {
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      const char* text = mode == PDSER_EARLY ? f.early : f.current;
      // The XML fills and the extended shadow have no early text, so they run in the current form
      // only.
      if (text == nullptr) continue;
      SCOPED_TRACE(std::string(f.name) + (mode == PDSER_EARLY ? " early" : " current"));
      const Bytes record = Hex(text);
      std::unique_ptr<CPDIDObject> obj = ReadByFactory(doc, record, mode);
      // A failed ASSERT leaves the whole test, so the fixtures after it do not run; a failed
      // EXPECT lets the loop go on. The pointer is dereferenced next, hence the ASSERT here.
      ASSERT_TRUE(obj);
      // Matching output alone would not prove that the fields were understood, so the object must
      // also not be an unknown one.
      EXPECT_FALSE(obj->IsUnknownObject());
      EXPECT_EQ(Write(*obj, mode), record);
      // Read again, the copy compares equal (stop lists read apart never do).
      std::unique_ptr<CPDIDObject> again = ReadByFactory(doc, record, mode);
      ASSERT_TRUE(again);
      // The match is on the fixture's name, so renaming the "xml gradient" entry breaks the
      // expectation below. The XML picture holds no stop list and is expected to compare equal.
      const bool ownStops = std::string(f.name).find("xml gradient") != std::string::npos;
      EXPECT_EQ(obj->Compare(again.get()), ownStops ? 0 : 1);
    }
  }
}

// A round trip would still pass if two fields of the same width were swapped in both reader and
// writer; these checks on named fields catch that. Fixtures are picked by position in kFixtures,
// so a new entry belongs at the end of the table, or the indices here and in the later tests must
// move with it.
TEST_F(FormatTest, FieldsLandWhereTheTablesPutThem) {
  CPDFillFormat fill;
  ASSERT_TRUE(ReadInto(fill, doc, Hex(kFixtures[0].current), PDSER_CURRENT));
  const tagPDFillFormat& f = fill.GetPDFillFormatStru();
  EXPECT_EQ(f.fillType, 1);
  EXPECT_EQ(f.GetColor(0).red, 0xFF);
  EXPECT_EQ(f.GetColor(0).green, 0x80);
  // The payload holds the bytes after the fill type: FF 80 00 for the colour at 0 to 2, then 0x32
  // at 3.
  EXPECT_EQ(f.payload[3], 0x32);
  // Reading also makes a fill object beside the raw record, and its type has to agree with the
  // record's fillType.
  ASSERT_NE(fill.GetFillObject(), nullptr);
  EXPECT_EQ(fill.GetFillObject()->GetFillType(), 1);

  CPDShadowFormat shadow;
  ASSERT_TRUE(ReadInto(shadow, doc, Hex(kFixtures[14].current), PDSER_CURRENT));
  const tagPDShadowFormat& s = shadow.GetShadowFormatStru();
  EXPECT_EQ(s.extendedKind, CPDShadowFormat::kOuter);
  // Stored as 84 03, which is 0x0384 = 900.
  EXPECT_EQ(s.angle, 900);
  EXPECT_EQ(s.extendedColor.blue, 0x30);
  EXPECT_EQ(s.extendedValues[2], 3u);

  CPDThreeDFormat three;
  ASSERT_TRUE(ReadInto(three, doc, Hex(kFixtures[15].early), PDSER_EARLY));
  EXPECT_EQ(three.GetPDThreeDFormatStru().depth, 10000u);
  // The angles are signed 16-bit values: 7C FC is 0xFC7C, which is 64636 unsigned and 64636 -
  // 65536 = -900 signed.
  EXPECT_EQ(three.GetPDThreeDFormatStru().rotation2, -900);

  CPDActionSettings actions;
  ASSERT_TRUE(ReadInto(actions, doc, Hex(kFixtures[16].current), PDSER_CURRENT));
  const tagPDActionSetting& over = actions.GetMouseOverSetting().GetPDActionSettingStru();
  EXPECT_EQ(over.action, 14);
  EXPECT_EQ(over.slideIndex, 5u);
  // Each action setting nests its own sound record: 19 bytes of header and fields plus a 10-byte
  // sound give the size 0x1D = 29. The second setting's sound value is 2C 01 00 00, or 0x012C =
  // 300.
  EXPECT_EQ(over.sound.dwValue, 300u);

  CPDAnimationSettings build;
  ASSERT_TRUE(ReadInto(build, doc, Hex(kFixtures[17].early), PDSER_EARLY));
  const tagPDAnimationSettings& b = build.GetPDAnimationSettingsStru();
  EXPECT_EQ(b.delay, 1000u);
  EXPECT_EQ(b.entryEffect, 0x030C);
  // The four text animation bytes are 10 00 00 01, so grouping is 0x10 = 16 and the last byte is
  // attachedShape.
  EXPECT_EQ(b.textAnimation.grouping, 16);
  EXPECT_EQ(b.textAnimation.attachedShape, 1);
}

// The stop in the fixture is 0A 1E 14 00 32: red 10, blue 30, green 20, transparency 0, position
// 50. Reading it in the usual red, green, blue order would swap the last two colours, and a round
// trip alone would not show it. Plain fill colours do keep green second, as the colour fill's FF
// 80 00 shows.
TEST_F(FormatTest, GradientStopsStoreBlueBeforeGreen) {
  CPDFillFormat fill;
  ASSERT_TRUE(ReadInto(fill, doc, Hex(kFixtures[8].current), PDSER_CURRENT));
  const tagPDFillFormat& f = fill.GetPDFillFormatStru();
  ASSERT_TRUE(f.stops);
  ASSERT_EQ(f.stops->size(), 1u);
  const tagPDGradientStop& s = f.stops->front();
  EXPECT_EQ(s.color.red, 10);
  EXPECT_EQ(s.color.green, 20);
  EXPECT_EQ(s.color.blue, 30);
  EXPECT_EQ(s.transparency, 0);
  EXPECT_EQ(s.position, 50);
  // The two-byte count stays in the payload next to the decoded list, so a record holds the number
  // of stops in two places.
  EXPECT_EQ(f.Get(tagPDFillFormat::kStopCountAt, 2), 1u);
}

// Written and read are checked apart against literal bytes, since a swap missing on both sides
// would cancel out in a round trip. The struct values 1 2 3 and 4 5 6 go out as 02 01 03 and 05 04
// 06.
TEST_F(FormatTest, ClassicArrowheadSwapsTheFirstTwoBytesOfEachEnd) {
  CPDStrokeLineFormat line;
  line.SetPDDocument(&doc);
  tagPDStrokeLineFormat rec{};
  rec.arrowheadFlag = 1;
  line.SetPDStrokeLineFormatStru(rec);
  line.SetLineArrowhead(tagPDLineArrowhead{1, 2, 3, 4, 5, 6});
  // With fillKind 0 no colour bytes follow the width, so the size is 4 header bytes, 6 record
  // bytes and 6 arrowhead bytes: 0x10 = 16.
  EXPECT_EQ(Write(line, PDSER_EARLY), Hex("53 00 10 00  00 00 00 0000 01  02 01 03 05 04 06"));

  CPDStrokeLineFormat back;
  ASSERT_TRUE(ReadInto(back, doc, Hex("53 00 10 00  00 00 00 0000 01  02 01 03 05 04 06"), PDSER_EARLY));
  ASSERT_NE(back.GetLineArrowhead(), nullptr);
  EXPECT_EQ(*back.GetLineArrowhead(), (tagPDLineArrowhead{1, 2, 3, 4, 5, 6}));
}

// The early form cannot carry these kinds, so writing to it loses data by design of the format: 4
// header bytes and the type make a 5-byte record. The payload byte and the stops set here must
// come back as zero and null, while the type itself survives.
TEST_F(FormatTest, XmlKindsKeepOnlyTheirTypeByteInTheEarlyForm) {
  for (unsigned char type : {13, 14}) {
    SCOPED_TRACE(type);
    CPDFillFormat fill;
    fill.SetPDDocument(&doc);
    tagPDFillFormat rec;
    rec.fillType = type;
    rec.payload[0] = 7;
    rec.stops = std::make_shared<PDGradientStopList>(2);
    fill.SetPDFillFormatStru(rec);
    const Bytes early = Write(fill, PDSER_EARLY);
    EXPECT_EQ(early, pdobjtest::Concat(Hex("52 00 05 00"), Bytes{type}));
    CPDFillFormat back;
    ASSERT_TRUE(ReadInto(back, doc, early, PDSER_EARLY));
    EXPECT_EQ(back.GetPDFillFormatStru().fillType, type);
    EXPECT_EQ(back.GetPDFillFormatStru().payload[0], 0);
    EXPECT_FALSE(back.GetPDFillFormatStru().stops);
  }
}

// Each object is filled with marker values before a short record is read into it. A field the
// record does not reach must keep its marker, so a reader that cleared the object first, or
// refused a short record, would fail here. Callers that reuse an object therefore see old values
// in the fields a short record leaves out.
TEST_F(FormatTest, OlderWritersRecordsKeepTheirTrailingDefaults) {
  // Line ending after the arrowhead flag: the extra values stay.
  CPDStrokeLineFormat line;
  tagPDStrokeLineFormat l{};
  l.extraValue1 = 7;
  l.extraValue2 = 8;
  line.SetPDStrokeLineFormatStru(l);
  // The size 0x0F = 15 covers 5 header bytes and the 10 up to the arrowhead flag; a full solid
  // line is 19 bytes, with two 16-bit extra values at the end.
  ASSERT_TRUE(ReadInto(line, doc, Hex("05 00 53 0F 00  01 00 00 0A00 FF0000 00 00"), PDSER_CURRENT));
  EXPECT_EQ(line.GetPDStrokeLineFormatStru().width, 10);
  EXPECT_EQ(line.GetPDStrokeLineFormatStru().extraValue1, 7);
  EXPECT_EQ(line.GetPDStrokeLineFormatStru().extraValue2, 8);
  CPDStrokeLineFormat fresh;
  ASSERT_TRUE(ReadInto(fresh, doc, Hex("05 00 53 0F 00  01 00 00 0A00 FF0000 00 00"), PDSER_CURRENT));
  // A new object has zero extra values, so zero is what a short record yields when nothing was set
  // beforehand.
  EXPECT_EQ(fresh.GetPDStrokeLineFormatStru().extraValue1, 0);

  // Shadow of 10 bytes: the extended fields stay.
  CPDShadowFormat shadow;
  tagPDShadowFormat s{};
  s.extendedFlag = 1;
  s.length = 99;
  s.extendedValues[1] = 5;
  shadow.SetShadowFormatStru(s);
  ASSERT_TRUE(ReadInto(shadow, doc, Hex(kFixtures[13].current), PDSER_CURRENT));
  EXPECT_EQ(shadow.GetShadowFormatStru().offsetX, 100);
  EXPECT_EQ(shadow.GetShadowFormatStru().extendedFlag, 1);
  EXPECT_EQ(shadow.GetShadowFormatStru().length, 99);
  EXPECT_EQ(shadow.GetShadowFormatStru().extendedValues[1], 5u);

  // Build settings ending after the dim colour: the text animation stays.
  CPDAnimationSettings build;
  build.SetPDDocument(&doc);
  tagPDAnimationSettings a{};
  a.textAnimation = {3, 1, 1, 0};
  build.SetPDAnimationSettingsStru(a);
  // The full record is 0x28 = 40 bytes; without the 9-byte text animation record it is 0x1F = 31,
  // and the read must stop there without failing.
  ASSERT_TRUE(ReadInto(build,  doc,
                       Hex("05 00 55 1F 00  03000000 02 E8030000 0C03  05 00 00 0A 00 00 00000000  00 02 808080"),
                       PDSER_CURRENT));
  EXPECT_EQ(build.GetPDAnimationSettingsStru().dimColor.red, 0x80);
  EXPECT_EQ(build.GetPDAnimationSettingsStru().textAnimation.grouping, 3);
  EXPECT_EQ(build.GetPDAnimationSettingsStru().textAnimation.unit, 1);
  EXPECT_EQ(build.GetPDAnimationSettingsStru().textAnimation.reverse, 1);

  // Early settings written before they had a text animation still read.
  CPDAnimationSettings early;
  ASSERT_TRUE(ReadInto(early, doc, Hex("55 00 19 00  03000000 02 E8030000 0C03 00 00000000 00 02 808080"),
                       PDSER_EARLY));
  EXPECT_EQ(early.GetPDAnimationSettingsStru().afterEffect, 2);
}

// Compare returns 1 for equal and 0 for not equal. It is stricter than what would be written:
// bytes that the current kind does not use still count, and so does the identity of the stop list.
// Parts of a line count only if its record selects them.
TEST_F(FormatTest, FormatsDifferingInOneHiddenPlaceAreNotEqual) {
  // A stale byte of another kind left in the fill record.
  CPDFillFormat a, b;
  for (CPDFillFormat* f : {&a, &b}) {
    tagPDFillFormat r;
    r.fillType = 1;
    r.payload[0] = 0xFF;
    f->SetPDFillFormatStru(r);
  }
  EXPECT_EQ(a.Compare(&b), 1);
  // Kind 1 takes up only the first four payload bytes in its record, yet a change at offset 20
  // makes the fills differ.
  b.GetPDFillFormatStru().payload[20] = 1;  // a hatch parameter, not colour data
  EXPECT_EQ(a.Compare(&b), 0);
  // Stops compare by identity: a clone shares them, a separate read does not.
  a.GetPDFillFormatStru().stops = std::make_shared<PDGradientStopList>(1);
  std::unique_ptr<CPDFillFormat> clone = a.Clone();
  EXPECT_EQ(a.Compare(clone.get()), 1);
  // The new list has the same length and default contents as the one it replaces, so only the
  // pointer differs, and that is enough for 0.
  clone->GetPDFillFormatStru().stops = std::make_shared<PDGradientStopList>(1);
  EXPECT_EQ(a.Compare(clone.get()), 0);

  // Lines differing in the classic arrowhead, the extended arrowhead or
  // the dash the record selects.
  auto line = [&](unsigned char style, unsigned char dash) {
    auto l = std::make_unique<CPDStrokeLineFormat>();
    l->SetPDDocument(&doc);
    tagPDStrokeLineFormat r{};
    r.lineStyle = style;
    r.dashStyle = dash;
    r.arrowheadFlag = 1;
    l->SetPDStrokeLineFormatStru(r);
    // Every line gets both arrowheads and a dash, so the record alone decides what counts. With
    // the flag set, line style 6 selects the extended arrowhead and style 0 the classic one; dash
    // style 9 selects the dash.
    l->SetLineArrowhead(tagPDLineArrowhead{1, 2, 3, 4, 5, 6});
    l->SetLineArrowhead(tagPDLineArrowheadEx{1, 100, 2, 3, 200, 4});
    l->SetLineDash(tagPDLineDash{1, {1, 2, 3, 4, 5}});
    return l;
  };
  struct Case {
    const char* name;
    unsigned char style, dash;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(CPDStrokeLineFormat&);
  };
  const Case cases[] = {
      {"classic arrowhead", 0, 0, [](CPDStrokeLineFormat& l) { l.SetLineArrowhead(tagPDLineArrowhead{1, 2, 3, 4, 5, 7}); }},
      {"extended arrowhead", 6, 0,
       [](CPDStrokeLineFormat& l) { l.SetLineArrowhead(tagPDLineArrowheadEx{1, 101, 2, 3, 200, 4}); }},
      {"dash", 0, 9, [](CPDStrokeLineFormat& l) { l.SetLineDash(tagPDLineDash{1, {1, 2, 3, 4, 6}}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto x = line(c.style, c.dash), y = line(c.style, c.dash);
    EXPECT_EQ(x->Compare(y.get()), 1);
    c.change(*y);
    EXPECT_EQ(x->Compare(y.get()), 0);
    // Checked from both sides, since Compare could look at one object's record only and give
    // different answers.
    EXPECT_EQ(y->Compare(x.get()), 0);
  }
  // A dash the record does not select does not count.
  auto x = line(0, 0), y = line(0, 0);
  y->SetLineDash(tagPDLineDash{2, {}});
  EXPECT_EQ(x->Compare(y.get()), 1);

  // Shadows differing in an extended field; build settings in the dim
  // colour; action settings in the mouse-over sound.
  CPDShadowFormat s1, s2;
  s2.GetShadowFormatStru().angle3 = 1;
  EXPECT_EQ(s1.Compare(&s2), 0);
  CPDAnimationSettings b1, b2;
  tagPDAnimationSettings r{};
  b1.SetPDAnimationSettingsStru(r);
  // The same struct is changed and used again, so the two objects differ in this one field; the
  // action settings below do likewise.
  r.dimColor.blue = 1;
  b2.SetPDAnimationSettingsStru(r);
  EXPECT_EQ(b1.Compare(&b2), 0);
  CPDActionSettings a1, a2;
  tagPDActionSettings act{};
  a1.SetPDActionSettingsStru(act);
  act.mouseOver.sound.dwValue = 1;
  a2.SetPDActionSettingsStru(act);
  EXPECT_EQ(a1.Compare(&a2), 0);
  // Formats of different classes never compare equal.
  EXPECT_EQ(s1.Compare(&b1), 0);
  EXPECT_EQ(s1.Compare(nullptr), 0);
}

// The unset action is stored as the byte 255, not left out, so it must come back as 255 in both
// forms and not as a default of 0.
TEST_F(FormatTest, ActionsNotSetRoundTrip) {
  CPDActionSettings actions;
  actions.SetPDDocument(&doc);
  tagPDActionSettings rec{};
  rec.mouseClick.action = CPDActionSetting::kNotSet;
  rec.mouseOver.action = CPDActionSetting::kNotSet;
  actions.SetPDActionSettingsStru(rec);
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    const Bytes bytes = Write(actions, mode);
    CPDActionSettings back;
    ASSERT_TRUE(ReadInto(back, doc, bytes, mode));
    EXPECT_EQ(back.GetMouseClickSetting().GetPDActionSettingStru().action, 255);
    EXPECT_EQ(back.GetMouseOverSetting().GetPDActionSettingStru().action, 255);
    EXPECT_EQ(actions.Compare(&back), 1);
  }
}

// The count is read from the record and cannot be relied on: 0xFFFF stops of 5 bytes each would
// need 327675 bytes, and the record has 5 left. The read must fail, reserve no memory for the
// claimed count and leave the archive usable.
TEST_F(FormatTest, StopCountLargerThanTheRecordFailsIt) {
  // 0xFFFF stops claimed, one there; the next record still reads.
  const Bytes hostile = Hex(
      "08 03 52 32000000 00  0D  08 03 00 29000000 00 01 11 02 03 01 01000000 02000000 03000000 04000000 "
      "5A000000 01 FFFF 0A1E14 00 32");
  const Bytes next = Hex(kFixtures[0].current);
  Bytes both = pdobjtest::Concat(hostile, next);
  CPDMemArchive ar(both.data(), both.size(), 0);
  CPDFillFormat fill;
  fill.SetPDDocument(&doc);
  // Start and Stop enclose just the read, so memory used to build the test data is not counted.
  // Where the measurement is not available, the limit is not checked.
  pdtest::LargestAllocation::Start();
  EXPECT_FALSE(fill.SerializeFromArchive(ar, PDSER_CURRENT, nullptr));
  const size_t largest = pdtest::LargestAllocation::Stop();
  if (pdtest::LargestAllocation::Available()) {
    EXPECT_LT(largest, 4096u);
  }
  EXPECT_FALSE(fill.GetPDFillFormatStru().stops);
  // Even after a failure the archive must stand at the end of the failed record, as given by its
  // size field. Otherwise the next read would begin in the middle of it.
  EXPECT_EQ(ar.Tell(), static_cast<long>(hostile.size()));
  CPDFillFormat after;
  after.SetPDDocument(&doc);
  EXPECT_TRUE(after.SerializeFromArchive(ar, PDSER_CURRENT, nullptr));
  EXPECT_EQ(after.GetPDFillFormatStru().fillType, 1);
}

// The writer must take the count from the list, not from the payload. Here the payload claims 9
// and the list has 1; writing 9 would produce a record that promises more stops than it contains.
TEST_F(FormatTest, WriterWritesTheStopsItHolds) {
  CPDFillFormat fill;
  fill.SetPDDocument(&doc);
  tagPDFillFormat rec;
  rec.fillType = 13;
  rec.payload[1] = CPDXMLGradFill::kLinear;
  rec.Set(tagPDFillFormat::kStopCountAt, 2, 9);  // claims more than held
  auto stops = std::make_shared<PDGradientStopList>(1);
  (*stops)[0] = {{1, 2, 3}, 4, 5};
  rec.stops = stops;
  fill.SetPDFillFormatStru(rec);
  const Bytes bytes = Write(fill, PDSER_CURRENT);
  CPDFillFormat back;
  ASSERT_TRUE(ReadInto(back, doc, bytes, PDSER_CURRENT));
  ASSERT_TRUE(back.GetPDFillFormatStru().stops);
  // The lists are dereferenced to compare their contents, because comparing the formats would give
  // 0 for lists read apart.
  EXPECT_EQ(*back.GetPDFillFormatStru().stops, *stops);
}

// The width belongs to the class and the form, not to the value: a 16-byte shadow would fit a
// one-byte size but still uses two bytes in the current form.
TEST_F(FormatTest, SizeFieldWidths) {
  CPDShadowFormat shadow;
  CPDThreeDFormat three;
  CPDFillFormat fill;
  struct Case {
    CPDIDObject* obj;
    int current, early;
  };
  for (const Case& c : {Case{&shadow, 2, 1}, Case{&three, 1, 1}, Case{&fill, 4, 1}}) {
    c.obj->SetPDDocument(&doc);
    EXPECT_EQ(SizeWidthOf(Write(*c.obj, PDSER_CURRENT)), c.current);
    EXPECT_EQ(SizeWidthOf(Write(*c.obj, PDSER_EARLY)), c.early);
  }
}

// These records end in bytes the reader does not interpret but keeps. They may only be written
// back at the same place, so an optional part that was present must go out again even if its
// values look empty. Without the shadow's extension, EE EE would move up to where the extension
// begins; without the stored 00, the picture's EE would be taken for the effect kind.
TEST_F(FormatTest, WhatIsReadWritesBackIdentically) {
  struct Case {
    const char* name;
    unsigned char mode;
    const char* record;
  };
  const Case cases[] = {
      // Extension with a clear flag and a zero first value, then two kept
      // bytes: the extension goes back out, so the kept bytes stay after it.
      {"shadow extension with a clear flag", PDSER_CURRENT,
       "06 01 56 3500 00  01 32 00 808080 6400 C8FF  3000 00 010203 1400 8403 3200 4B00 0A00 0B00 04 "
       "102030 05 00000000 02000000 03000000  EE EE"},
      // Picture effect of kind 0 stored, then kept bytes.
      {"xml picture with a stored effect kind 0", PDSER_CURRENT,
       "08 03 52 31000000 00  0E  08 03 00 28000000 00 01 02 22000000 102030 04 05 06 07 08090A0B 00 "
       "01000000 02000000 03000000 00 EE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes record = Hex(c.record);
    std::unique_ptr<CPDIDObject> obj = ReadByFactory(doc, record, c.mode);
    ASSERT_TRUE(obj);
    EXPECT_EQ(Write(*obj, c.mode), record);
  }
}

// Parts follow the flag in a fixed order with nothing to mark a missing one. If the dash were
// written where the arrowhead is due, a reader would take it for the arrowhead. So the writer
// stops after the flag and drops the dash and the extra values too, giving 5 + 10 = 0x0F bytes in
// the current form and 4 + 10 = 0x0E in the early one.
TEST_F(FormatTest, LineMissingAPartItsRecordSelectsEndsThere) {
  // The flag selects a classic arrowhead the format lacks, and a dash.
  CPDStrokeLineFormat line;
  line.SetPDDocument(&doc);
  tagPDStrokeLineFormat rec{};
  rec.fillKind = 1;
  rec.dashStyle = CPDStrokeLineFormat::kCustomDash;
  rec.arrowheadFlag = 1;
  rec.extraValue1 = 5;
  line.SetPDStrokeLineFormatStru(rec);
  line.SetLineDash(tagPDLineDash{1, {1, 2, 3, 4, 5}});
  EXPECT_EQ(Write(line, PDSER_CURRENT), Hex("05 00 53 0F 00  01 09 00 0000 000000 00 01"));
  EXPECT_EQ(Write(line, PDSER_EARLY), Hex("53 00 0E 00  01 09 00 0000 000000 00 01"));
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    CPDStrokeLineFormat back;
    ASSERT_TRUE(ReadInto(back, doc, Write(line, mode), mode));
    // The flag is kept although no arrowhead was read, so code that sees it set must still test
    // GetLineArrowhead for null.
    EXPECT_EQ(back.GetPDStrokeLineFormatStru().arrowheadFlag, 1);
    EXPECT_EQ(back.GetLineArrowhead(), nullptr);
    EXPECT_EQ(back.GetLineDash(), nullptr);
  }
}

// Types 82 to 87 are the bytes 0x52 to 0x57 in the hand-written records. The factory must give the
// exact class, and also set the object's type and document, without any record being read.
TEST_F(FormatTest, FactoryMakesEachFormatClass) {
  struct Case {
    unsigned short type;
    bool (*is)(CPDIDObject*);
  };
  const Case cases[] = {
      {82, [](CPDIDObject* o) { return dynamic_cast<CPDFillFormat*>(o) != nullptr; }},
      {83, [](CPDIDObject* o) { return dynamic_cast<CPDStrokeLineFormat*>(o) != nullptr; }},
      {84, [](CPDIDObject* o) { return dynamic_cast<CPDActionSettings*>(o) != nullptr; }},
      {85, [](CPDIDObject* o) { return dynamic_cast<CPDAnimationSettings*>(o) != nullptr; }},
      {86, [](CPDIDObject* o) { return dynamic_cast<CPDShadowFormat*>(o) != nullptr; }},
      {87, [](CPDIDObject* o) { return dynamic_cast<CPDThreeDFormat*>(o) != nullptr; }},
      {90, [](CPDIDObject* o) { return dynamic_cast<CPDTextBox*>(o) != nullptr; }},
      {91, [](CPDIDObject* o) { return dynamic_cast<CPDRuler*>(o) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateIDObject(doc, c.type, 0, 0, nullptr);
    ASSERT_TRUE(obj);
    EXPECT_TRUE(c.is(obj.get()));
    EXPECT_EQ(obj->GetObjectType(), c.type);
    EXPECT_EQ(obj->GetPDDocument(), &doc);
  }
}

}  // namespace
