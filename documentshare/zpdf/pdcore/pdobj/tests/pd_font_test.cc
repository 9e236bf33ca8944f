#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"

namespace {

using namespace pdobjtest;

using FontTest = ObjectTest;

CPDFontSubset Codes(std::initializer_list<unsigned short> codes) {
  CPDFontSubset s;
  for (unsigned short c : codes) s.Add(c, 0);
  return s;
}

std::vector<unsigned short> List(const CPDFontSubset& s) {
  return std::vector<unsigned short>(s.GetHead(), s.GetHead() + s.GetCount());
}

// "Times New Roman", NUL, then the subset 0, 65, 66.
const char* kTimesEarlyBody =
    "90 01 00 00  01  10  54 69 6D 65 73 20 4E 65 77 20 52 6F 6D 61 6E 00  03 00 00 00 41 00 42 00";
// ... and the glyph-index mode and the UTF-16 name.
const char* kTimesWide =
    "00  0F 00 00 00  54 00 69 00 6D 00 65 00 73 00 20 00 4E 00 65 00 77 00 20 00 52 00 6F 00 6D 00 61 00 6E 00";

TEST_F(FontTest, FaceDescriptionBytesWrittenByHand) {
  const Bytes record = Concat(Hex("06 01 26 47 00 00"), Concat(Hex(kTimesEarlyBody), Hex(kTimesWide)));
  CPDFontDesc desc;
  desc.SetPDDocument(&doc);
  desc.SetPDFontDescStru(tagPDFontDesc{400, 1, 0});
  desc.SetFaceName(L"Times New Roman");
  desc.AddSubset(Codes({65, 66}));
  EXPECT_EQ(desc.GetFaceNameBufferSize(), 16);
  EXPECT_EQ(Write(desc, PDSER_CURRENT), record);
  EXPECT_EQ(desc.GetSerializeSize(), 36u + 16 + 4 * 3 + 2 * 15);

  auto read = ReadByFactory(doc, record, PDSER_CURRENT);
  ASSERT_TRUE(read);
  auto* back = dynamic_cast<CPDFontDesc*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetFaceName(), L"Times New Roman");
  EXPECT_EQ(List(back->GetSubset()), (std::vector<unsigned short>{0, 65, 66}));
  EXPECT_EQ(back->GetPDFontDescStru().lAttribute, 400);
  EXPECT_TRUE(back->Compare(&desc));
}

TEST_F(FontTest, DuplicateCodesAreDroppedOnRead) {
  // Codes 0, 65, 65, 66 as stored; the constructor's placeholder merges.
  const Bytes body = Hex("90 01 00 00 01 00  04 00 00 00 41 00 41 00 42 00");
  Bytes copy = body;
  CPDMemArchive ar(copy.data(), copy.size(), 0);
  CPDFontDesc desc;
  ASSERT_TRUE(desc.ReadCoreData_Early(ar, 14));
  EXPECT_EQ(List(desc.GetSubset()), (std::vector<unsigned short>{0, 65, 66}));
}

// The codes are read alike in place from memory and through a file.
TEST_F(FontTest, CodesReadInOrderFromMemoryAndFromAFile) {
  const struct {
    const char* body;
    bool ok;
    std::vector<unsigned short> codes;
  } cases[] = {
      {"90 01 00 00 01 00  05 00 02 01 41 00 02 01 00 00 FF FF", true, {0, 0x0102, 65, 0xFFFF}},
      {"90 01 00 00 01 00  00 00", true, {0}},
      // Three codes counted, two stored.
      {"90 01 00 00 01 00  03 00 41 00 42 00", false, {0}},
  };
  char dir[] = "/tmp/pdfontXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/body";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Bytes bytes = Hex(c.body);
    CPDMemArchive mem(bytes.data(), bytes.size(), 0);
    CPDFontDesc fromMemory;
    EXPECT_EQ(fromMemory.ReadCoreData_Early(mem, 14), c.ok);
    if (c.ok) {
      EXPECT_EQ(List(fromMemory.GetSubset()), c.codes);
    }

    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    CPDFileArchive file;
    ASSERT_TRUE(file.OpenFile(std::wstring(path.begin(), path.end()).c_str(), 3, 1));
    CPDFontDesc fromFile;
    EXPECT_EQ(fromFile.ReadCoreData_Early(file, 14), c.ok);
    if (c.ok) {
      EXPECT_EQ(List(fromFile.GetSubset()), c.codes);
    }
    file.Close();
    std::remove(path.c_str());
  }
  rmdir(dir);
}

TEST_F(FontTest, SecondSubsetOnlyUpToVersionSix) {
  const struct {
    unsigned char version;
    const char* early;
  } cases[] = {
      // Version 6: the second subset (count 2: 0, 67) follows the first.
      {6, "26 01 17 00 00  90 01 00 00 01 00  02 00 00 00 41 00  02 00 00 00 43 00"},
      {7, "26 01 11 00 00  90 01 00 00 01 00  02 00 00 00 41 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    doc.SetVersion(c.version);
    const Bytes record = Hex(c.early);
    auto obj = ReadByFactory(doc, record, PDSER_EARLY);
    ASSERT_TRUE(obj);
    EXPECT_EQ(Write(*obj, PDSER_EARLY), record);
  }
}

TEST_F(FontTest, DescriptorBodyByVersionAndForm) {
  // Version 4, early: no value E.
  doc.SetVersion(4);
  ExpectReadAndWrittenBack(
      doc, {"version 4",
            "05 00 24 24 00  01 00 02 00 F0 00 03 04 00 05 00 06 00 BC 02 81 84 03 07 00 00 00 09 00 00 00  00 FF FF FF FF",
            "24 00 1E 00  01 00 02 00 F0 00 03 04 00 05 00 06 00 BC 02 81 84 03 07 00 00 00 09 00 00 00"});
  doc.SetVersion(14);
  auto obj = ReadByFactory(
      doc, Hex("05 00 24 26 00  01 00 02 00 F0 00 03 04 00 05 00 0E 00 06 00 BC 02 81 84 03 07 00 00 00 09 00 00 00  02 05 00 00 00"),
      PDSER_CURRENT);
  ASSERT_TRUE(obj);
  const tagPDFontDescriptor& r = static_cast<CPDFontDescriptor*>(obj.get())->GetPDFontDescriptorStru();
  EXPECT_EQ(r.nHeight, 240);
  EXPECT_EQ(r.nValueE, 14);
  EXPECT_EQ(r.wWeight, 700);
  EXPECT_EQ(r.byStyle, 0x81);
  EXPECT_EQ(r.nEscapement, 900);
  EXPECT_EQ(r.dwBaseFaceNameID, 7u);
  EXPECT_EQ(r.dwFaceNameID, 9u);
  EXPECT_EQ(r.byFaceStyle, 2);
  EXPECT_EQ(r.nShadowID, 5);
}

TEST_F(FontTest, ShortCurrentDescriptorBodies) {
  const std::string early = "01 00 02 00 F0 00 03 04 00 05 00 0E 00 06 00 90 01 00 00 00 07 00 00 00 00 00 00 00";
  const struct {
    const char* name;
    std::string record;
    unsigned char selector;
  } cases[] = {
      {"early body only", "05 00 24 21 00 " + early, 0},
      {"selector, no shadow id", "05 00 24 22 00 " + early + " 03", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto obj = ReadByFactory(doc, Hex(c.record), PDSER_CURRENT);
    ASSERT_TRUE(obj);
    const tagPDFontDescriptor& r = static_cast<CPDFontDescriptor*>(obj.get())->GetPDFontDescriptorStru();
    EXPECT_EQ(r.nShadowID, -1);
    EXPECT_EQ(r.byFaceStyle, c.selector);
    // Face-name id 0 falls back to the base id.
    EXPECT_EQ(r.dwFaceNameID, 7u);
  }
}

TEST_F(FontTest, FreshDescriptorAndClone) {
  CPDFontDescriptor d(&doc);
  EXPECT_EQ(d.GetPDFontDescriptorStru().dwFaceNameID, 0xFFFFFFFFu);
  EXPECT_EQ(d.GetPDFontDescriptorStru().dwBaseFaceNameID, 0xFFFFFFFFu);
  d.GetPDFontDescriptorStru().nHeight = 300;
  std::unique_ptr<CPDFontDescriptor> copy(d.Clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetPDDocument(), &doc);
  EXPECT_TRUE(copy->Compare(&d));
  copy->GetPDFontDescriptorStru().nShadowID = -1;
  EXPECT_FALSE(copy->Compare(&d));
}

TEST_F(FontTest, FontDataSizeFieldAndRecord) {
  const Bytes record = Hex("06 01 25 11 00 00  03 00 00 00 07 00 00 00 AA BB CC");
  auto obj = ReadByFactory(doc, record, PDSER_CURRENT);
  ASSERT_TRUE(obj);
  auto* font = static_cast<CPDFont*>(obj.get());
  EXPECT_EQ(font->GetFontDataSize(), 3u);
  EXPECT_EQ(font->GetPDFontStru().dwFontDescID, 7u);
  EXPECT_EQ(font->GetSerializeSize(), 23u);
  EXPECT_EQ(Write(*font, PDSER_CURRENT), record);

  for (uint32_t size : {0xEFFFu, 0xF000u}) {
    SCOPED_TRACE(size);
    CPDFont big;
    big.SetPDDocument(&doc);
    std::vector<uint8_t> bytes(size, 0x5A);
    ASSERT_TRUE(big.SetPDFontExtraData(bytes.data(), size));
    EXPECT_EQ(SizeWidthOf(Write(big, PDSER_CURRENT)), size >= 0xF000 ? 4 : 2);
  }
}

TEST_F(FontTest, FontDataBeyondTheRecordIsRefused) {
  // Claims 0x7FFFFFFF bytes of font data in a 17-byte record.
  const Bytes record = Hex("06 01 25 11 00 00  FF FF FF 7F 07 00 00 00 AA BB CC");
  CPDFont font;
  font.SetPDDocument(&doc);
  long end = 0;
  EXPECT_FALSE(Read(font, record, PDSER_CURRENT, &end));
  EXPECT_EQ(end, static_cast<long>(record.size()));
  EXPECT_EQ(font.GetFontData(), nullptr);
  EXPECT_EQ(font.GetFontDataSize(), 0u);
}

TEST_F(FontTest, SubsetOperations) {
  CPDFontDesc a, b;
  for (CPDFontDesc* d : {&a, &b}) {
    d->SetPDFontDescStru(tagPDFontDesc{1, 2, 0});
    d->SetFaceName(L"Face");
  }
  a.AddSubset(Codes({65, 66}));
  b.AddSubset(Codes({66, 67, 65}));
  EXPECT_TRUE(a.IsSameFont(b));
  EXPECT_TRUE(a.IsSubsetOf(b));
  EXPECT_FALSE(b.IsSubsetOf(a));
  CPDFontSubset out;
  ASSERT_TRUE(a.GetExcludeSubset(b, out));
  EXPECT_EQ(List(out), (std::vector<unsigned short>{0, 67}));
  ASSERT_TRUE(a.MergeSubset(b));
  EXPECT_EQ(List(a.GetSubset()), (std::vector<unsigned short>{0, 65, 66, 67}));
  // Merged with itself it stays as it is (the codes are read from the
  // subset that grows).
  ASSERT_TRUE(a.MergeSubset(a));
  EXPECT_EQ(List(a.GetSubset()), (std::vector<unsigned short>{0, 65, 66, 67}));

  CPDFontDesc other;
  other.SetPDFontDescStru(tagPDFontDesc{1, 2, 1});  // another glyph-index mode
  other.SetFaceName(L"Face");
  EXPECT_FALSE(a.IsSameFont(other));
  EXPECT_FALSE(a.MergeSubset(other));
  EXPECT_FALSE(a.GetExcludeSubset(other, out));
  other.SetFaceName(static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ(other.GetFaceName(), L"Face");
}

TEST_F(FontTest, LongFaceNameIsCutAtACharacterBoundary) {
  // 200 two-byte characters: 400 bytes of UTF-8.
  std::wstring name(200, L'\u00e9');
  CPDFontDesc desc;
  desc.SetFaceName(name);
  EXPECT_EQ(desc.GetFaceName(), name);
  EXPECT_EQ(desc.GetFaceNameA().size(), 254u);
  EXPECT_EQ(desc.GetFaceNameBufferSize(), 255);
  // 253 ASCII bytes then a two-byte character: the character is dropped.
  desc.SetFaceName(std::wstring(253, L'a') + L"\u00e9");
  EXPECT_EQ(desc.GetFaceNameA(), std::string(253, 'a'));
  desc.SetPDDocument(&doc);
  const Bytes written = Write(desc, PDSER_CURRENT);
  ASSERT_GT(written.size(), 12u);
  // The length byte after the two attributes (after a 6-byte header).
  EXPECT_EQ(written[6 + 5], 254);
}

TEST_F(FontTest, FontReferencedByAPage) {
  CPDWbPage page(&doc);
  auto* desc = new CPDFontDesc;
  desc->SetPDDocument(&doc);
  desc->AddSubset(Codes({65, 66}));
  const unsigned long descID = page.AddObject(desc, PDOBJSET_FONT, 0);
  ASSERT_NE(descID, 0u);
  CPDFont font;
  font.SetFontDescID(static_cast<uint32_t>(descID));
  const unsigned short before = page.GetPDPageHeader()->GetRefSharingObjectTableIDCount();

  EXPECT_FALSE(font.IsFontReferenced(CPDFontSubset(), &page));
  EXPECT_FALSE(font.IsFontReferenced(Codes({0, 67}), &page));  // the placeholder only
  EXPECT_EQ(page.GetPDPageHeader()->GetRefSharingObjectTableIDCount(), before);
  EXPECT_TRUE(font.IsFontReferenced(Codes({67, 66}), &page));
  EXPECT_EQ(page.GetPDPageHeader()->GetRefSharingObjectTableIDCount(), before + 1);

  CPDFont missing;
  missing.SetFontDescID(12345);
  EXPECT_FALSE(missing.IsFontReferenced(Codes({65}), &page));
}

}  // namespace
