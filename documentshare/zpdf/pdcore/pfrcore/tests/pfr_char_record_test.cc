/*
 * Feeds hand-made bytes to character records, their glyph programs and the pieces of those
 * programs, then compares the decoded fields and the rewritten bytes. Type 0 is the classic
 * layout, steered by flags that the caller passes in. Types 1 and 2 are the compact layout, where
 * a record opens with its own format byte and is coded against a CCharPrediction. That prediction
 * moves on from record to record, so a compact write must start from the same prediction as the
 * read and take the records in the same order. Compound programs refer to their components by
 * offset, so components are placed before them.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_char_record.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_physical_font.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

using pfr_test::Bytes;
using pfr_test::Contents;

// The fields of one decoded record. Here size is the length of the glyph program, while length is
// the number of bytes the record itself took up.
struct Decoded {
  uint16_t code;
  uint16_t width;
  uint16_t size;
  uint32_t offset;
  uint32_t length;
};

// The check is an EXPECT because the fatal ASSERT macros of gtest need a function that returns
// void. The prediction is passed by reference, so calling this again with the same one decodes the
// next record of a run.
Decoded Read(CPhysicalCharTableRecord& r, uint8_t type, const Bytes& bytes, uint8_t flags,
             CCharPrediction& prediction, uint16_t standardWidth = 0) {
  r.SetPfrType(type);
  uint32_t length = 0;
  EXPECT_EQ(r.ReadCharRecord(bytes.data(), bytes.data() + bytes.size(), flags, standardWidth, prediction, length),
            kPfrOk);
  return {r.m_wCode, r.m_wSetWidth, r.m_wGpsSize, r.m_dwGpsOffset, length};
}

// With flags 0x16 the four fields take two bytes each: 0x0041 = 65, 0x0258 = 600, 0x001C = 28 and
// 0x0100 = 256. The bytes do not say how wide they are, so the write has to be given the same
// flags to reproduce them.
TEST(PfrCharRecordTest, ClassicRecordDecodes) {
  CPhysicalCharTableRecord r;
  CCharPrediction p;
  const Bytes bytes = {0x00, 0x41, 0x02, 0x58, 0x00, 0x1C, 0x01, 0x00};
  const Decoded d = Read(r, 0, bytes, 0x16, p);
  EXPECT_EQ(d.code, 65);
  EXPECT_EQ(d.width, 600);
  EXPECT_EQ(d.size, 28);
  EXPECT_EQ(d.offset, 256u);
  EXPECT_EQ(d.length, 8u);
  CEnhanceBuf out(16, 16);
  uint32_t length = 0;
  ASSERT_EQ(r.WriteCharRecord(out, 0x16, p, length), kPfrOk);
  EXPECT_EQ(Contents(out), bytes);
}

// Both rows read the same six bytes, with a one-byte code 0x42. Flag 0x40 takes up no byte of its
// own: it makes m_wAscii repeat the code, and without it m_wAscii stays 0.
TEST(PfrCharRecordTest, ClassicAsciiCode) {
  const struct {
    uint8_t flags;
    uint16_t ascii;
  } cases[] = {{0x44, 'B'}, {0x04, 0}};
  for (const auto& c : cases) {
    CPhysicalCharTableRecord r;
    CCharPrediction p;
    Read(r, 0, {0x42, 0x02, 0x58, 0x10, 0x00, 0x20}, c.flags, p);
    EXPECT_EQ(r.m_wAscii, c.ascii);
  }
}

// The format byte holds four 2-bit choices, from the low end: code, width, size, offset. 0x96
// gives a 2-byte code distance (0 + 64), a 1-byte width increase (0 + 5), a size byte counted from
// 256 (1 + 256 = 257) and a 2-byte offset (0x0200 = 512).
TEST(PfrCharRecordTest, CompactRecordsDecodeAgainstTheirPredictions) {
  CCharPrediction p;
  CPhysicalCharTableRecord first;
  const Decoded a = Read(first, 1, {0x96, 0x00, 0x40, 0x05, 0x01, 0x02, 0x00}, 0, p);
  EXPECT_EQ(a.code, 64);
  EXPECT_EQ(a.width, 5);
  EXPECT_EQ(a.size, 257);
  EXPECT_EQ(a.offset, 512u);
  EXPECT_EQ(a.length, 7u);
  CPhysicalCharTableRecord second;
  // Format 0 stores just the size. The rest follows from the first record: the code is 64 + 1, the
  // width stays 5, and the offset is the end of the previous program, 512 + 257 = 769. This needs
  // the same p as the first read.
  const Decoded b = Read(second, 1, {0x00, 0x20}, 0, p);
  EXPECT_EQ(b.code, 65);
  EXPECT_EQ(b.width, 5);
  EXPECT_EQ(b.size, 32);
  EXPECT_EQ(b.offset, 769u);
  EXPECT_EQ(b.length, 2u);

  // Written back: the offset takes the 2-byte form.
  CCharPrediction w;
  CEnhanceBuf out(16, 16);
  uint32_t length = 0;
  ASSERT_EQ(first.WriteCharRecord(out, 0, w, length), kPfrOk);
  ASSERT_EQ(second.WriteCharRecord(out, 0, w, length), kPfrOk);
  // The second record grows from two bytes to four: format 0x00 becomes 0x80, and the offset that
  // was implied on reading is spelled out as 0x0301 = 769.
  EXPECT_EQ(Contents(out), (Bytes{0x96, 0x00, 0x40, 0x05, 0x01, 0x02, 0x00, 0x80, 0x20, 0x03, 0x01}));
}

// Width form 2 (0x08 in the format byte) subtracts: 100 - 0x1E = 70. The writer needs a prediction
// with the same width of 100, or the stored distance of 30 would stand for another width.
TEST(PfrCharRecordTest, CompactWidthBelowThePrediction) {
  CCharPrediction p;
  p.setWidth = 100;
  CPhysicalCharTableRecord r;
  const Decoded d = Read(r, 1, {0x88, 0x1E, 0x05, 0x00, 0x00}, 0, p);
  EXPECT_EQ(d.width, 70);
  CCharPrediction w;
  w.setWidth = 100;
  CEnhanceBuf out(16, 16);
  uint32_t length = 0;
  ASSERT_EQ(r.WriteCharRecord(out, 0, w, length), kPfrOk);
  EXPECT_EQ(Contents(out), (Bytes{0x88, 0x1E, 0x05, 0x00, 0x00}));
}

// A record keeps the format it was read with, but its fields or its neighbours may have changed
// since. Here the fields are set by hand to values the old format cannot express, and the writer
// has to pick a wider form for the field concerned while leaving the others alone.
TEST(PfrCharRecordTest, CompactFormsWidenWhenTheyNoLongerHold) {
  struct Case {
    const char* name;
    uint16_t code, width, size;
    uint32_t offset;
    uint8_t format;  // as read
    Bytes expected;  // written after a record of code 9, width 100, at 0 size 10
  };
  // The prediction is code 10, width 100. Code 12 is stored as the distance 2, and code 400 as 390
  // = 0x0186. Width 130 is stored as +30, but 1000 is stored whole as 0x03E8. Size 300 becomes 300
  // - 256 = 0x2C, and 900 is stored whole as 0x0384. Offset 70000 = 0x011170 needs three bytes.
  const std::vector<Case> cases = {
      {"offset moved past 65535", 10, 100, 5, 70000, 0x80, {0xC0, 0x05, 0x01, 0x11, 0x70}},
      {"predicted code no longer follows", 12, 100, 5, 10, 0x80, {0x81, 0x02, 0x05, 0x00, 0x0A}},
      {"code too far for one byte", 400, 100, 5, 10, 0x81, {0x82, 0x01, 0x86, 0x05, 0x00, 0x0A}},
      {"width now above the prediction", 10, 130, 5, 10, 0x88, {0x84, 0x1E, 0x05, 0x00, 0x0A}},
      {"width far away", 10, 1000, 5, 10, 0x84, {0x8C, 0x03, 0xE8, 0x05, 0x00, 0x0A}},
      {"program grew past its size form", 10, 100, 300, 10, 0x80, {0x90, 0x2C, 0x00, 0x0A}},
      {"program grew past every short form", 10, 100, 900, 10, 0xA0, {0xB0, 0x03, 0x84, 0x00, 0x0A}},
  };
  for (const Case& c : cases) {
    CPhysicalCharTableRecord r;
    r.SetPfrType(1);
    r.m_wCode = c.code;
    r.m_wSetWidth = c.width;
    r.m_wGpsSize = c.size;
    r.m_dwGpsOffset = c.offset;
    r.m_byFormat = c.format;
    CCharPrediction w;
    // Sets the state left by a record of code 9, width 100, offset 0 and size 10, without having
    // to write that record first.
    w.After(9, 100, 0, 10);
    CEnhanceBuf out(16, 16);
    uint32_t length = 0;
    ASSERT_EQ(r.WriteCharRecord(out, 0, w, length), kPfrOk) << c.name;
    EXPECT_EQ(Contents(out), c.expected) << c.name;
    // What was written decodes to the record.
    CCharPrediction back;
    back.After(9, 100, 0, 10);
    CPhysicalCharTableRecord again;
    // Decoding the expected bytes rather than the output checks the table itself: a mistake in a
    // row shows up here even if the writer makes the same one.
    const Decoded d = Read(again, 1, c.expected, 0, back);
    EXPECT_EQ(d.code, c.code) << c.name;
    EXPECT_EQ(d.width, c.width) << c.name;
    EXPECT_EQ(d.size, c.size) << c.name;
    EXPECT_EQ(d.offset, c.offset) << c.name;
  }
}

// The classic record needs eight bytes under flags 0x16 and gets seven. In the compact one, 0xC0
// asks for a 3-byte offset after the size byte, but a single byte is left. Both must be refused
// before anything past the end is read.
TEST(PfrCharRecordTest, TruncatedRecordsAreRefused) {
  const Bytes classic = {0x00, 0x41, 0x02, 0x58, 0x00, 0x1C, 0x01};
  CPhysicalCharTableRecord r;
  r.SetPfrType(0);
  CCharPrediction p;
  uint32_t length = 0;
  EXPECT_EQ(r.ReadCharRecord(classic.data(), classic.data() + classic.size(), 0x16, 0, p, length), kPfrInvalid);
  CPhysicalCharTableRecord c;
  c.SetPfrType(2);
  const Bytes compact = {0xC0, 0x00, 0x01};
  EXPECT_EQ(c.ReadCharRecord(compact.data(), compact.data() + compact.size(), 0, 0, p, length), kPfrInvalid);
}

// Several records may share one simple program, so the program remembers that it was written. The
// first write appends three bytes and moves the record to offset 1; the second appends nothing,
// reports length 0 and keeps that offset. A new pass has to clear the mark first, or the program
// would be left out.
TEST(PfrGlyphProgramTest, ASimpleProgramIsWrittenOncePerPass) {
  const Bytes section = {0x11, 0x22, 0x33};
  // Declared before the record so that it outlives it: the record holds a pointer to this list,
  // which takes in the simple programs.
  CPfrGlyphList shared;
  CPhysicalCharTableRecord r;
  r.SetPfrType(0);
  r.SetSharedCompoundGlyphList(&shared);
  r.m_wGpsSize = 3;
  uint32_t length = 0;
  ASSERT_EQ(r.ReadCharGlyphString(section.data(), section.data() + section.size(), length), kPfrOk);
  ASSERT_EQ(shared.size(), 1u);
  CEnhanceBuf out(16, 16);
  // A leading byte makes the new offset 1 instead of 0, so that a record whose offset was never
  // updated does not pass by chance.
  out.AppendByte(0xEE);
  ASSERT_EQ(r.WriteCharGlyphString(out, 0, length), kPfrOk);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(r.m_dwGpsOffset, 1u);
  ASSERT_EQ(r.WriteCharGlyphString(out, 0, length), kPfrOk);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(r.m_dwGpsOffset, 1u);
  EXPECT_EQ(Contents(out), (Bytes{0xEE, 0x11, 0x22, 0x33}));
  // A program past the section is refused.
  r.m_dwGpsOffset = 1;
  // Offset 1 plus size 3 ends at 4, one byte past the 3-byte section.
  EXPECT_EQ(r.ReadCharGlyphString(section.data(), section.data() + section.size(), length), kPfrInvalid);
}

// The classic table is kept raw, masks included: 13 bytes less the count byte leave 12. One mask
// byte covers eight values, so the ninth value needs the second mask.
TEST(PfrOruTableTest, ClassicAndCompactTables) {
  CSimpleGlyph classic;
  classic.SetPfr(0);
  // x count 9, y count 0; masks 0x01 then 0x00: the first value is long.
  const Bytes classicBytes = {0x09, 0x01, 0x00, 0x10, 1, 2, 3, 4, 5, 6, 7, 0x00, 8};
  CGpsExecContext context;
  uint32_t length = 0;
  ASSERT_EQ(classic.ReadOruTable(classicBytes.data(), classicBytes.data() + classicBytes.size(), 0x01, context,
                                 length),
            kPfrOk);
  EXPECT_EQ(context.m_wXCount, 9);
  EXPECT_EQ(context.m_wYCount, 0);
  EXPECT_EQ(context.m_table.GetLength(), 12u);
  EXPECT_EQ(length, 13u);
  CEnhanceBuf out(16, 16);
  ASSERT_EQ(classic.WriteOruTable(out, 0x01, context, length), kPfrOk);
  EXPECT_EQ(Contents(out), classicBytes);
  // One byte less cuts off the ninth value, although the counts and both masks are still there.
  EXPECT_EQ(classic.ReadOruTable(classicBytes.data(), classicBytes.data() + 12, 0x01, context, length),
            kPfrInvalid);

  CSimpleGlyph compact;
  compact.SetPfr(1);
  // The count byte holds y in the high nibble and x in the low one: 0x21 is x 1, y 2. Without
  // indicators the three values take one byte each.
  const Bytes compactBytes = {0x21, 0xAB, 0xCD, 0xEF};
  CGpsExecContext small;
  ASSERT_EQ(compact.ReadOruTable(compactBytes.data(), compactBytes.data() + compactBytes.size(), 0x01, small,
                                 length),
            kPfrOk);
  EXPECT_EQ(small.m_wXCount, 1);
  EXPECT_EQ(small.m_wYCount, 2);
  EXPECT_EQ(small.m_table.GetLength(), 3u);
  CEnhanceBuf back(16, 16);
  ASSERT_EQ(compact.WriteOruTable(back, 0x01, small, length), kPfrOk);
  EXPECT_EQ(Contents(back), compactBytes);

  // Indicator nibbles: x count 2 and y count 0 in the 2-byte count form,
  // indicator 0x1 makes the second value long (3 nibbles): 2 + 1 + 3 = 6.
  const Bytes indicated = {0x02, 0x00, 0x12, 0x11, 0x11};
  CGpsExecContext ctx;
  ASSERT_EQ(compact.ReadOruTable(indicated.data(), indicated.data() + indicated.size(), 0x42, ctx, length),
            kPfrOk);
  EXPECT_EQ(ctx.m_table.GetLength(), 3u);
}

// The compound names its component by size and offset (0x1C = 28 at 0x0040 = 64), so the section
// must hold the component at that place. After reading, the shared list holds the component but
// not the compound itself.
TEST(PfrCompoundTest, ClassicElementDecodesAndRewrites) {
  // Section: the component (28 bytes at 64) then the compound at 92.
  Bytes section(64, 0x00);
  for (int i = 0; i < 28; ++i) section.push_back(static_cast<uint8_t>(i + 1));
  const Bytes program = {0x81, 0x00, 0x05, 0x0A, 0x1C, 0x00, 0x40};
  section.insert(section.end(), program.begin(), program.end());
  CPfrGlyphList shared;
  CPhysicalCharTableRecord r;
  r.SetPfrType(0);
  r.SetSharedCompoundGlyphList(&shared);
  r.m_wGpsSize = 7;
  r.m_dwGpsOffset = 92;
  uint32_t length = 0;
  ASSERT_EQ(r.ReadCharGlyphString(section.data(), section.data() + section.size(), length), kPfrOk);
  ASSERT_TRUE(r.IsCompound());
  auto* compound = static_cast<CCompoundGlyph*>(r.GetGlyph());
  ASSERT_EQ(compound->m_elements.size(), 1u);
  const CSingleGlyph& e = *compound->m_elements[0];
  EXPECT_EQ(e.m_byFormat, 0x00);
  EXPECT_EQ(e.m_gpsSize, 28);
  EXPECT_EQ(e.m_gpsOffset, 64);
  // The kept header is the element's format byte and its x and y bytes. Size and offset stay
  // outside it because a write has to compute them anew.
  EXPECT_EQ(e.m_header.GetLength(), 3u);
  ASSERT_EQ(shared.size(), 1u);

  // Rewritten behind 70000 bytes: the offset takes 3 bytes.
  CEnhanceBuf out(1024, 65536);
  const Bytes pad(70000, 0);
  out.AppendDataFromBuffer(pad.data(), 70000);
  ASSERT_EQ(r.WriteCharGlyphString(out, 0, length), kPfrOk);
  // The component goes out first, at 70000, since the element must name its new offset. The
  // compound follows at 70028 and grows from seven bytes to eight, so the record's size changes
  // along with its offset.
  EXPECT_EQ(length, 28u + 8u);
  EXPECT_EQ(r.m_wGpsSize, 8);
  EXPECT_EQ(r.m_dwGpsOffset, 70028u);
  const Bytes tail(out.GetBuffer() + 70028, out.GetBuffer() + out.GetCount());
  // The element's format turns from 0x00 to 0x80 to announce the 3-byte offset 0x011170 = 70000;
  // the x and y bytes are carried over.
  EXPECT_EQ(tail, (Bytes{0x81, 0x80, 0x05, 0x0A, 0x1C, 0x01, 0x11, 0x70}));
}

// A compact element's format byte is x + 6 * y + 36 * z, so 152 = 2 + 6 * 1 + 36 * 4. With z 0 the
// element holds just a size, and the component ends where the reference begins: 1000 - 40 = 960.
TEST(PfrCompoundTest, CompactElementForms) {
  struct Case {
    uint8_t pfrType;
    uint16_t resolution;
    Bytes element;
    uint16_t size;
    int64_t offset;
    uint32_t length;
  };
  // Reference offset 1000 (the program's own offset).
  const std::vector<Case> cases = {
      {1, 1000, {152, 0x01, 0x02, 0x03, 0x0E, 0x00, 0x40}, 28, 64, 7},   // x 2, y 1, z 4
      {2, 200, {3, 0x01, 0x02, 0x28}, 40, 960, 4},                       // x 3 small: 2 bytes, z 0
      {1, 200, {3, 0x01, 0x02, 0x03, 0x28}, 40, 960, 5},                 // type 1: 3 bytes
      {2, 256, {3, 0x01, 0x02, 0x03, 0x28}, 40, 960, 5},                 // resolution 256: 3 bytes
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The second argument selects the small x and y form, which needs both type 2 and a resolution
    // below 256; the last two rows each miss one of these conditions.
    CSingleGlyph e(c.pfrType, c.pfrType == 2 && c.resolution < 256);
    int64_t reference = 1000;
    uint32_t length = 0;
    ASSERT_EQ(e.ReadSingleGlyph(c.element.data(), c.element.data() + c.element.size(), reference, length), kPfrOk)
        << i;
    EXPECT_EQ(e.m_gpsSize, c.size) << i;
    EXPECT_EQ(e.m_gpsOffset, c.offset) << i;
    EXPECT_EQ(length, c.length) << i;
  }
}

// Each read moves the reference to the offset just found: 1000 - 40 = 960, then 960 - 30 = 930,
// then 930 - 100 = 830. The elements must therefore be read in order with one shared reference.
TEST(PfrCompoundTest, CompactReferenceOffsetCarriesAcrossElements) {
  // z 0 sizes 40 and 30, then z 3 at distance 100 with size 20.
  const Bytes elements = {0x00, 40, 0x00, 30, 108, 0x0A, 0x00, 0x64};
  CSingleGlyph a(1, false), b(1, false), c(1, false);
  int64_t reference = 1000;
  uint32_t length = 0;
  const uint8_t* p = elements.data();
  const uint8_t* end = elements.data() + elements.size();
  ASSERT_EQ(a.ReadSingleGlyph(p, end, reference, length), kPfrOk);
  p += length;
  ASSERT_EQ(b.ReadSingleGlyph(p, end, reference, length), kPfrOk);
  p += length;
  ASSERT_EQ(c.ReadSingleGlyph(p, end, reference, length), kPfrOk);
  EXPECT_EQ(a.m_gpsOffset, 960);
  EXPECT_EQ(b.m_gpsOffset, 930);
  EXPECT_EQ(c.m_gpsOffset, 830);
  EXPECT_EQ(c.m_gpsSize, 20);
}

// The written z depends on the numbers. Form 4 packs size and offset into three bytes: 28 * 32768
// + 64 = 0x0E0040. Offset 40000 does not fit below 32768, so form 5 uses four bytes. Size 600 goes
// to form 6, with a 2-byte size and a 3-byte offset.
TEST(PfrCompoundTest, CompactElementWriteChoosesTheAbsoluteForm) {
  struct Case {
    uint32_t size;
    uint32_t offset;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {28, 64, {152, 0x01, 0x02, 0x03, 0x0E, 0x00, 0x40}},
      {28, 40000, {188, 0x01, 0x02, 0x03, 0x0E, 0x00, 0x9C, 0x40}},
      {600, 10, {224, 0x01, 0x02, 0x03, 0x02, 0x58, 0x00, 0x00, 0x0A}},
  };
  for (const Case& c : cases) {
    CSingleGlyph e(1, false);
    const Bytes element = {152, 0x01, 0x02, 0x03, 0x0E, 0x00, 0x40};
    int64_t reference = 0;
    uint32_t length = 0;
    ASSERT_EQ(e.ReadSingleGlyph(element.data(), element.data() + element.size(), reference, length), kPfrOk);
    CSimpleGlyph component;
    const Bytes bytes(c.size, 0x01);
    component.ReadGlyphProgString(bytes.data(), c.size);
    // The element takes the offset from the component's m_dwNewOffset, so the component must have
    // been given its place before the element is written.
    component.m_dwNewOffset = c.offset;
    CEnhanceBuf out(16, 16);
    ASSERT_EQ(e.WriteSingleGlyph(out, component, length), kPfrOk);
    EXPECT_EQ(Contents(out), c.expected);
  }
}

}  // namespace
