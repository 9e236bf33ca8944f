/*
 * Checks whole font resources, from the header and the logical font up to complete files, mostly
 * by reading a fixture, writing it again and comparing bytes. Other tests change single bytes or
 * cut the data short and expect a particular error code or a plain refusal. ReadContent must fill
 * a CPfr before its write calls have anything to give out. The classic form is also loaded through
 * FreeType, as a check that does not depend on this code's own reader.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

using pfr_test::Bytes;
using pfr_test::Cat;
using pfr_test::Contents;

// A null subset writes the whole font. The reported size is compared just on success, where it
// must equal the bytes in the buffer. EXPECT is used because the ASSERT macros of gtest cannot
// stand in a function that returns a value.
Bytes WriteAll(CPfr& pfr, const CPfrSubset* subset = nullptr, int expect = kPfrOk) {
  CEnhanceBuf out(1024, 1024);
  uint32_t size = 0;
  EXPECT_EQ(pfr.WriteContent(out, subset, size), expect);
  if (expect == kPfrOk) {
    EXPECT_EQ(size, out.GetCount());
  }
  return Contents(out);
}

// Same as WriteAll, but in the classic layout, which not every container can produce, so this one
// expects success.
Bytes Pfr0Form(CPfr& pfr) {
  CEnhanceBuf out(1024, 1024);
  uint32_t size = 0;
  EXPECT_EQ(pfr.WritePfr0Content(out, nullptr, size), kPfrOk);
  EXPECT_EQ(size, out.GetCount());
  return Contents(out);
}

// Writing moves record offsets and marks shared programs as written. The second write shows that
// neither is left behind in a way that changes later output.
TEST(PfrContainerTest, HandBuiltResourcesReadAndWriteBackByteIdentical) {
  for (const Bytes& fixture : {pfr_test::Pfr0V2(), pfr_test::Pfr1()}) {
    CPfr pfr;
    uint32_t total = 0;
    ASSERT_EQ(pfr.ReadContent(fixture.data(), fixture.size(), total), kPfrOk);
    EXPECT_EQ(total, fixture.size());
    EXPECT_EQ(WriteAll(pfr), fixture);
    // A second write of the same container gives the same bytes.
    EXPECT_EQ(WriteAll(pfr), fixture);
  }
}

// B starts at offset 7 of the glyph section. C is a compound, so its component enters the shared
// list in its place, which makes three entries for three characters.
TEST(PfrContainerTest, ReadsTheFieldsOfTheType1Fixture) {
  const Bytes fixture = pfr_test::Pfr1();
  CPfr pfr;
  uint32_t total = 0;
  ASSERT_EQ(pfr.ReadContent(fixture.data(), fixture.size(), total), kPfrOk);
  EXPECT_EQ(pfr.GetPfrType(), 1);
  const CPfrCharList& chars = pfr.m_physFont.m_charList;
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0]->m_wCode, 0x41);
  EXPECT_EQ(chars[0]->m_wSetWidth, 600);
  EXPECT_EQ(chars[1]->m_wCode, 0x42);
  EXPECT_EQ(chars[1]->m_dwGpsOffset, 7u);
  EXPECT_EQ(chars[2]->m_wCode, 0x43);
  EXPECT_EQ(chars[2]->m_wSetWidth, 500);
  EXPECT_TRUE(chars[2]->IsCompound());
  EXPECT_TRUE(pfr.m_physFont.DoesBitmapExists());
  ASSERT_NE(pfr.m_physFont.m_auxData, nullptr);
  EXPECT_EQ(pfr.m_physFont.m_auxData->GetLength(), 2u);
  // Two simple programs and one component.
  EXPECT_EQ(pfr.m_sharedGlyphs.size(), 3u);
  EXPECT_EQ(pfr.GetTotalGPSSize(), 9u);
}

// A subset write must leave a resource that stands alone: character count, offsets and sizes are
// those of the two chosen records, and C can still be read as a compound, so its component has to
// be written along with it.
TEST(PfrContainerTest, SubsetOfTwoCodesWritesACompleteResource) {
  const Bytes fixture = pfr_test::Pfr1();
  CPfr pfr;
  uint32_t total = 0;
  ASSERT_EQ(pfr.ReadContent(fixture.data(), fixture.size(), total), kPfrOk);
  CPfrSubset subset;
  subset.Add('A', 1);
  subset.Add('C', 1);
  const Bytes written = WriteAll(pfr, &subset);
  EXPECT_EQ(written, pfr_test::Pfr1SubsetAC());
  ASSERT_GE(written.size(), 8u);
  const size_t trailer = written.size() - 8;
  // The last eight bytes are a trailer that begins with the total length in three big-endian
  // bytes. It has to follow the subset's length, not that of the font that was read.
  EXPECT_EQ((written[trailer] << 16) | (written[trailer + 1] << 8) | written[trailer + 2],
            static_cast<int>(written.size()));

  CPfr again;
  ASSERT_EQ(again.ReadContent(written.data(), written.size(), total), kPfrOk);
  EXPECT_EQ(total, written.size());
  ASSERT_EQ(again.m_physFont.m_charList.size(), 2u);
  EXPECT_EQ(again.m_header.m_wMaxChars, 2);
  EXPECT_EQ(again.m_physFont.m_charList[1]->m_wCode, 'C');
  EXPECT_TRUE(again.m_physFont.m_charList[1]->IsCompound());
}

// Producing the classic form must not convert the container in place, since the same object is
// written in its own form afterwards.
TEST(PfrContainerTest, ClassicFormOfAVersion2Resource) {
  const Bytes fixture = pfr_test::Pfr0V2();
  CPfr pfr;
  uint32_t total = 0;
  ASSERT_EQ(pfr.ReadContent(fixture.data(), fixture.size(), total), kPfrOk);
  EXPECT_EQ(Pfr0Form(pfr), pfr_test::Pfr0V2AsPfr0Form());
  // The container itself is unchanged: its own write still reproduces it.
  EXPECT_EQ(WriteAll(pfr), fixture);
}

TEST(PfrContainerTest, ClassicFormLoadsAsAFace) {
  const Bytes fixture = pfr_test::Pfr0V2();
  CPfr pfr;
  uint32_t total = 0;
  ASSERT_EQ(pfr.ReadContent(fixture.data(), fixture.size(), total), kPfrOk);
  const Bytes bytes = Pfr0Form(pfr);
  ASSERT_FALSE(bytes.empty());

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  // FreeType does not copy the memory it is given, so bytes must stay alive and unchanged until
  // the face is released.
  const FT_Error error = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
  EXPECT_EQ(error, 0);
  // A face exists only if the call succeeded. The checks before it are non-fatal so that the
  // library is still released at the end.
  if (error == 0) {
    EXPECT_EQ(face->units_per_EM, 1000);
    EXPECT_GE(face->num_glyphs, 2);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

// The type 1 fixture has glyph programs in the compact encoding, which the classic form does not
// take. The refusal leaves the output empty rather than half written.
TEST(PfrContainerTest, ClassicFormRefusesCompactGlyphPrograms) {
  const Bytes fixture = pfr_test::Pfr1();
  CPfr pfr;
  uint32_t total = 0;
  ASSERT_EQ(pfr.ReadContent(fixture.data(), fixture.size(), total), kPfrOk);
  CEnhanceBuf out(1024, 1024);
  uint32_t size = 0;
  EXPECT_EQ(pfr.WritePfr0Content(out, nullptr, size), kPfrCompactGlyphs);
  EXPECT_EQ(out.GetCount(), 0u);
}

TEST(PfrContainerTest, EveryTruncationIsRefused) {
  for (const Bytes& fixture : {pfr_test::Pfr0V2(), pfr_test::Pfr1()}) {
    // Length 0 is among the cases: new uint8_t[0] gives a pointer that is not null, so the reader
    // meets an empty buffer and not a missing one.
    for (size_t n = 0; n + 1 < fixture.size(); ++n) {
      // An exact-size copy, so that the sanitizer sees any read past it.
      std::unique_ptr<uint8_t[]> copy(new uint8_t[n]);
      std::copy(fixture.begin(), fixture.begin() + static_cast<long>(n), copy.get());
      CPfr pfr;
      uint32_t total = 0;
      EXPECT_NE(pfr.ReadContent(copy.get(), n, total), kPfrOk) << "length " << n;
    }
  }
}

// One patch to Pfr0V2: the bytes replace those at position at, and code is the exact error
// expected. The positions are fixed, so they hold only as long as the fixture keeps its layout.
struct BadCase {
  const char* name;
  size_t at;
  std::vector<uint8_t> bytes;
  int code;
};

TEST(PfrContainerTest, FieldsPointingOutsideAreRefused) {
  // The fixture's header is 43 bytes, so the directory count sits at 43 and the logical font's
  // size at 45. That font takes 19 bytes, and 0x0012 = 18 is one short. The two glyph cases use
  // 0xFF00 = 65280, far beyond the small section.
  const std::vector<BadCase> cases = {
      {"logical font section size 0", 16, {0x00, 0x00, 0x00}, kPfrNoLogicalFont},
      {"directory count past the end", 43, {0xFF, 0xFF}, kPfrInvalid},
      {"logical font one byte short", 45, {0x00, 0x12}, kPfrBadLogicalFont},
      {"glyph offset past the section", 104, {0xFF, 0x00}, kPfrInvalid},
      {"glyph section size past the end", 32, {0x00, 0xFF, 0x00}, kPfrInvalid},
  };
  for (const BadCase& c : cases) {
    Bytes fixture = pfr_test::Pfr0V2();
    std::copy(c.bytes.begin(), c.bytes.end(), fixture.begin() + static_cast<long>(c.at));
    CPfr pfr;
    uint32_t total = 0;
    EXPECT_EQ(pfr.ReadContent(fixture.data(), fixture.size(), total), c.code) << c.name;
  }
}

// Format 0x07 is 1 + 6 * 1 + 36 * 0, so one x byte, one y byte and then the size. With the program
// at 12, size 3 gives offset 9, size 200 gives -188, and size 0 leaves no component. The trailing
// zeros just fill up the old seven bytes.
TEST(PfrContainerTest, CompoundComponentsOfZeroSizeOrNegativeOffsetAreRefused) {
  // The compound element of 'C' (offset 12 of the section) decoded
  // with z = 0: a component placed 3 bytes before the program (fine), or
  // 200 bytes before it (negative), or of size 0.
  struct Case {
    std::vector<uint8_t> element;
    int code;
  };
  const std::vector<Case> cases = {
      {{0x81, 0x07, 0x0A, 0x0B, 0x03, 0x00, 0x00}, kPfrOk},
      {{0x81, 0x07, 0x0A, 0x0B, 0xC8, 0x00, 0x00}, kPfrInvalid},
      {{0x81, 0x07, 0x0A, 0x0B, 0x00, 0x00, 0x00}, kPfrInvalid},
  };
  for (const Case& c : cases) {
    Bytes fixture = pfr_test::Pfr1();
    // The compound is the last program of the glyph section: seven bytes, followed by the 8-byte
    // trailer.
    const size_t compound = fixture.size() - 8 - 7;
    std::copy(c.element.begin(), c.element.end(), fixture.begin() + static_cast<long>(compound));
    CPfr pfr;
    uint32_t total = 0;
    EXPECT_EQ(pfr.ReadContent(fixture.data(), fixture.size(), total), c.code);
  }
}

TEST(PfrContainerTest, FindsAHeaderAnywhere) {
  Bytes bytes = Cat({{1, 2, 3, 4, 5, 6, 7}, pfr_test::Pfr0V2()});
  // The fourth signature byte is the type digit, here at 7 + 3 behind the seven leading bytes.
  // Changing it to '2' shows that the type is taken from the header that was found.
  bytes[7 + 3] = '2';
  CPfr pfr;
  EXPECT_EQ(pfr.AtAnywhere(bytes.data(), bytes.size()), kPfrOk);
  EXPECT_EQ(pfr.GetPfrType(), 2);

  Bytes wrongSize = pfr_test::Pfr0V2();
  wrongSize[9] = 61;
  CPfr other;
  EXPECT_EQ(other.AtAnywhere(wrongSize.data(), wrongSize.size()), kPfrInvalid);
  // Type 255 marks a container that holds no font, and a failed search must leave it so.
  EXPECT_EQ(other.GetPfrType(), 255);
  EXPECT_EQ(other.AtAnywhere(bytes.data(), 9), kPfrInvalid);
}

// The resource is located from the end of the buffer, so bytes in front of it do no harm, but a
// single byte missing at the end is enough for a refusal.
TEST(PfrContainerTest, AtEndChecksTheTrailingResource) {
  const Bytes bytes = Cat({{9, 9, 9}, pfr_test::Pfr1()});
  CPfr pfr;
  EXPECT_EQ(pfr.AtEnd(bytes.data(), bytes.size()), kPfrOk);
  EXPECT_EQ(pfr.GetPfrType(), 1);
  Bytes cut(bytes.begin(), bytes.end() - 1);
  EXPECT_EQ(pfr.AtEnd(cut.data(), cut.size()), kPfrInvalid);
}

// ---- Headers

Bytes HeaderOf(uint8_t version, uint8_t size) {
  Bytes h = {'P', 'F', 'R', '0', 0x00, version, 0x0D, 0x0A, 0x00, size};
  // Every further field numbered 1, 2, 3 ... so that a swap shows.
  for (int i = 10; i < size; ++i) h.push_back(static_cast<uint8_t>(i));
  return h;
}

// The header length depends on the version, and version 3 occurs with both 54 and 56 bytes. The
// length stored in the header has to decide which fields are read and written.
TEST(PfrHeaderTest, HeadersOfEachVersionReadAndWriteBackByteForByte) {
  const struct {
    uint8_t version;
    uint8_t size;
  } cases[] = {{2, 43}, {3, 54}, {3, 56}, {4, 58}};
  for (const auto& c : cases) {
    const Bytes bytes = HeaderOf(c.version, c.size);
    CPfrHeader header;
    uint32_t size = 0;
    ASSERT_EQ(header.ReadHeader(bytes.data(), bytes.data() + bytes.size(), size), kPfrOk);
    EXPECT_EQ(size, c.size);
    CEnhanceBuf out(64, 64);
    EXPECT_EQ(header.WriteHeader(out, size), kPfrOk);
    EXPECT_EQ(Contents(out), bytes) << "header of " << int{c.size};
  }
  const Bytes v4 = HeaderOf(4, 58);
  CPfrHeader header;
  uint32_t size = 0;
  ASSERT_EQ(header.ReadHeader(v4.data(), v4.data() + v4.size(), size), kPfrOk);
  EXPECT_EQ(header.m_wLogDirSize, 0x0A0B);
  EXPECT_EQ(header.m_dwLogSectionOffset, 0x131415u);
  // This value is split: the low word is at 22 (0x1617) and the high byte on its own at 41 (0x29).
  EXPECT_EQ(header.m_dwMaxPhysFontSize, (0x29u << 16) | 0x1617u);
  EXPECT_EQ(header.m_dwPhysFontCount, 0x3435u);
  EXPECT_EQ(header.m_byMaxVStemSnap, 0x36);
  EXPECT_EQ(header.m_wMaxChars, 0x3839);
}

// Reading accepts the claimed length, but writing compares it with what version 4 really produces,
// 58 bytes. The error comes after the fields were appended, so a caller that needs a clean buffer
// must discard them.
TEST(PfrHeaderTest, AVersion4HeaderClaiming56BytesIsNotWritten) {
  Bytes bytes = HeaderOf(4, 58);
  bytes[9] = 56;
  CPfrHeader header;
  uint32_t size = 0;
  ASSERT_EQ(header.ReadHeader(bytes.data(), bytes.data() + bytes.size(), size), kPfrOk);
  CEnhanceBuf out(64, 64);
  EXPECT_EQ(header.WriteHeader(out, size), kPfrBadHeaderSize);
  EXPECT_EQ(out.GetCount(), 58u);
}

// 70000 is 0x011170: the low word 0x1170 goes to bytes 22 and 23, and the high byte 0x01 to byte
// 41. Reading must join them again, or the size would come back as 4464.
TEST(PfrHeaderTest, LargestPhysicalFontAbove65535) {
  CPfrHeader header;
  header.m_byVersion = 2;
  header.m_wHeaderSize = 43;
  header.SetMaxPhysicalFontSize(70000);
  CEnhanceBuf out(64, 64);
  uint32_t size = 0;
  ASSERT_EQ(header.WriteHeader(out, size), kPfrOk);
  const Bytes bytes = Contents(out);
  EXPECT_EQ(bytes[22], 0x11);
  EXPECT_EQ(bytes[23], 0x70);
  EXPECT_EQ(bytes[41], 0x01);
  CPfrHeader back;
  ASSERT_EQ(back.ReadHeader(bytes.data(), bytes.data() + bytes.size(), size), kPfrOk);
  EXPECT_EQ(back.m_dwMaxPhysFontSize, 70000u);

  CLogicalFont font;
  // 19 bytes are 12 for the matrix, one for the flags and six for the physical font's size, offset
  // and closing byte. That closing byte is 1 for this header, and 0 with the default header used
  // in FlagCases.
  font.m_wSize = 19;
  CEnhanceBuf record(64, 64);
  ASSERT_EQ(font.WriteLogicalFont(record, header, size), kPfrOk);
  EXPECT_EQ(record.GetBuffer()[record.GetCount() - 1], 0x01);
}

// ---- Logical fonts

TEST(PfrLogicalFontTest, FlagCases) {
  // Four 3-byte values, 1 to 4, so that a swapped or misread matrix entry shows.
  const Bytes matrix = {0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4};
  // The physical font's size 0x002B in two bytes, its offset 0x000045 in three, then one more
  // byte.
  const Bytes tail = {0x00, 0x2B, 0x00, 0x00, 0x45, 0x00};
  struct Case {
    uint8_t flags;
    Bytes fields;
    uint16_t stroke;
    uint32_t miter;
    uint16_t bold;
  };
  // Flag 0x04 means stroked and 0x10 bold. 0x1C sets both, and then the stroke fields win:
  // thickness 0x0107 and miter limit 9 are read, and no bold thickness follows. Reading one anyway
  // would shift the size and offset behind it.
  const std::vector<Case> cases = {
      {0x04, {0x07, 0x00, 0x01, 0x02}, 7, 0x102, 0},   // stroked, miter join: thickness byte, miter
      {0x05, {0x07}, 7, 0, 0},                         // line join 1: thickness only
      {0x1C, {0x01, 0x07, 0x00, 0x00, 0x09}, 0x107, 9, 0},  // 2-byte thickness, no bold thickness
      {0x30, {0x01, 0x02}, 0, 0, 0x102},               // bold, 2-byte bold thickness
  };
  for (const Case& c : cases) {
    const Bytes record = Cat({matrix, {c.flags}, c.fields, tail});
    CLogicalFontDir dir;
    dir.m_wCount = 1;
    dir.m_records.push_back({});
    // The directory size must equal the record's real length, as a difference of one byte is an
    // error (kPfrBadLogicalFont).
    dir.m_records[0].m_wSize = static_cast<uint16_t>(record.size());
    CPfrHeader header;
    CLogicalFont font;
    uint32_t length = 0;
    ASSERT_EQ(font.ReadLogicalFont(record.data(), record.data() + record.size(), 0, header, dir, length), kPfrOk)
        << int{c.flags};
    EXPECT_EQ(font.m_wStrokeThickness, c.stroke);
    EXPECT_EQ(font.m_dwMiterLimit, c.miter);
    EXPECT_EQ(font.m_wBoldThickness, c.bold);
    EXPECT_EQ(font.m_matrix[3], 4u);
    EXPECT_EQ(font.GetPhysicalFontSize(), 0x2Bu);
    EXPECT_EQ(font.GetPhysicalFontOffset(), 0x45u);
    CEnhanceBuf out(64, 64);
    ASSERT_EQ(font.WriteLogicalFont(out, header, length), kPfrOk);
    EXPECT_EQ(Contents(out), record);
  }
}

// Two bytes of count plus 300 records of five bytes make 1502. 300 = 0x012C shows that the count
// is written in two bytes.
TEST(PfrLogicalFontTest, DirectoryOf300Records) {
  CLogicalFontDir dir;
  dir.m_wCount = 300;
  dir.m_records.resize(300);
  CEnhanceBuf out(64, 64);
  uint32_t length = 0;
  ASSERT_EQ(dir.WriteLogicalFontDir(out, length), kPfrOk);
  EXPECT_EQ(length, 1502u);
  EXPECT_EQ(out.GetBuffer()[0], 0x01);
  EXPECT_EQ(out.GetBuffer()[1], 0x2C);
}

}  // namespace

namespace {

TEST(PfrContainerTest, LargeResourceNeedsWideFieldsAndRoundTrips) {
  // 3000 characters of 30 bytes: offsets pass 65535 and codes pass 255.
  const Bytes fixture = pfr_test::SyntheticPfr0(3000, 30);
  CPfr pfr;
  uint32_t total = 0;
  ASSERT_EQ(pfr.ReadContent(fixture.data(), fixture.size(), total), kPfrOk);
  EXPECT_EQ(total, fixture.size());
  ASSERT_EQ(pfr.m_physFont.m_charList.size(), 3000u);
  // The last offset is 89970. Kept in 16 bits it would turn into 24434, and the record would point
  // into another character's program.
  EXPECT_EQ(pfr.m_physFont.m_charList.back()->m_dwGpsOffset, 2999u * 30);
  EXPECT_EQ(WriteAll(pfr), fixture);
}

}  // namespace

namespace {

// The header writer alone leaves its 58 bytes behind when it fails. WriteContent must not pass
// them on, so the caller's buffer still counts 0.
TEST(PfrContainerTest, AWriteThatFailsIsReportedAndLeavesTheBufferAlone) {
  const Bytes fixture = pfr_test::Pfr1();
  CPfr pfr;
  uint32_t total = 0;
  ASSERT_EQ(pfr.ReadContent(fixture.data(), fixture.size(), total), kPfrOk);
  // A version-4 header that claims 56 bytes cannot be written as it is.
  pfr.m_header.m_wHeaderSize = 56;
  CEnhanceBuf out(64, 64);
  uint32_t size = 0;
  EXPECT_EQ(pfr.WriteContent(out, nullptr, size), kPfrBadHeaderSize);
  EXPECT_EQ(out.GetCount(), 0u);
}

TEST(PfrContainerTest, ReadsAWholeFile) {
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/pfrcore_test_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/font.pfr";
  const char* path = file.c_str();
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  ASSERT_GE(fd, 0);
  const Bytes fixture = pfr_test::Pfr0V2();
  ASSERT_EQ(write(fd, fixture.data(), fixture.size()), static_cast<ssize_t>(fixture.size()));
  close(fd);
  CPfr fromFile(path);
  // The file is removed before the checks, so a failed one leaves nothing behind. It also shows
  // that the constructor has read everything it needs.
  unlink(path);
  rmdir(dir);
  EXPECT_EQ(fromFile.GetPfrType(), 0);
  EXPECT_EQ(fromFile.m_physFont.m_charList.size(), 2u);
  EXPECT_EQ(WriteAll(fromFile), fixture);

  // A constructor returns no code, so type 255 and an empty character list are how a caller learns
  // that the file could not be loaded.
  CPfr missing("/nonexistent/pfrcore/font.pfr");
  EXPECT_EQ(missing.GetPfrType(), 255);
  EXPECT_TRUE(missing.m_physFont.m_charList.empty());
}

}  // namespace
