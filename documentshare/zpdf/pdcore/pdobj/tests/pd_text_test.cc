/*
 * Follows a text run, CPDText, from the bytes of its record through fonts, advances and rectangles
 * to the draw calls it makes. TextTest supplies a page and helpers that put a string and a font
 * descriptor on it and resolve a run against them. Later fixtures add a paragraph in a text box of
 * a shape, then shadow and fill formats held as page objects, then a group of two shapes. Drawing
 * tests run into a recorder and read the calls back. A run has a saved and a current state, so the
 * order of placing it, saving its properties and changing it afterwards matters.
 */
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/image/img_color.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"
#include "platform/gfx/fixed_text_measurer.h"

namespace {

using namespace pdobjtest;

// The string and descriptor ids in a run's record mean something only on a page, so the fixture
// keeps one page per test and the helpers add to it. Runs are locals of the test bodies and
// therefore go away before the page they refer to.
class TextTest : public ObjectTest {
 protected:
  // A run on the page: its string and descriptor are page objects found
  // by id.
  struct Placed {
    CPDText run;
    CPDFontDescriptor* desc = nullptr;
    CPDStringObject* string = nullptr;
  };

  // No face name is set, which MeasuringWithoutAFaceNameGivesZero relies on. The height is signed:
  // a negative one puts the text above its location, as the Rectangles test shows.
  CPDFontDescriptor* AddDescriptor(int16_t height, uint16_t weight, uint8_t style, unsigned long* id) {
    auto* d = new CPDFontDescriptor(&doc);
    tagPDFontDescriptor r;
    r.nHeight = height;
    r.wWeight = weight;
    r.byStyle = style;
    d->SetPDFontDescriptorStru(r);
    *id = page.AddObject(d, PDOBJSET_FONT, 0);
    return d;
  }

  CPDStringObject* AddString(const std::wstring& text, unsigned long* id) {
    CPDStringObject* s = NewUtf16String(text, &doc);
    *id = page.AddObject(s, PDOBJSET_FONT, 0);
    return s;
  }

  // Resolves the run's references on the page.
  void Place(CPDText& run, const std::wstring& text, int16_t height, uint16_t weight = 400, uint8_t style = 0,
             int32_t x = 0, int32_t y = 0, uint8_t flags = 0) {
    // The objects go on the page first, because the record can name them only by the ids that
    // AddObject hands out. dwCount is taken from the text; a test that needs a count that
    // disagrees with the string changes the record afterwards.
    unsigned long sid = 0, did = 0;
    AddString(text, &sid);
    AddDescriptor(height, weight, style, &did);
    tagPDText r;
    r.x = x;
    r.y = y;
    r.dwCount = static_cast<uint32_t>(text.size());
    r.dwStringID = static_cast<uint32_t>(sid);
    r.dwFontDescriptorID = static_cast<uint32_t>(did);
    r.byTextFlags = flags;
    run.SetPDDocument(&doc);
    run.SetPDTextStru(r);
    // Asking with the page makes the run find both objects and keep them, after which tests call
    // GetString() and GetFontDescriptor() without a page. A failed ASSERT leaves only this helper,
    // and the calling test carries on.
    ASSERT_NE(run.GetStringObject(&page), nullptr);
    ASSERT_NE(run.GetFontDescriptor(&page), nullptr);
  }

  // The data is a flat array of 32-bit values and its size is given in bytes, hence four per
  // entry. The option bit goes in through a copy of the record, so location, count and ids stay as
  // Place set them. Give one entry per character: with fewer, the writer leaves the advances out.
  static void SetAdvances(CPDText& run, const std::vector<int32_t>& advances) {
    tagPDText r = run.GetPDTextStru();
    r.byOptions |= kPDTextHasAdvances;
    run.SetPDTextStru(r);
    run.SetPDTextExtraData(reinterpret_cast<const unsigned char*>(advances.data()), 4 * advances.size());
  }

  // The buffer size is in bytes, so 12 bytes become three entries. A run without a buffer gives an
  // empty vector, which keeps a missing buffer from being read.
  static std::vector<int32_t> Advances(const CPDText& run) {
    const int32_t* d = run.GetDeltaBuffer();
    return d == nullptr ? std::vector<int32_t>{} : std::vector<int32_t>(d, d + run.GetDeltaBufferSize() / 4);
  }

  CPDWbPage page{&doc};
};

// x -5, y 4464, white on black as one default-table byte, advances 10, 20, 30.
const char* kRunBody = "FB FF 70 11 01  40 00 00 03 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00 00 07  0A 00 14 00 1E 00";

TEST_F(TextTest, HandWrittenRunRecord) {
  // Both forms share the 32-byte body and differ in the header. The size field counts the whole
  // record: 0x25 is 37, five header bytes plus 32, and 0x24 is 36, for the four-byte header of the
  // early form. If the body changes length, both sizes must follow.
  ExpectReadAndWrittenBack(doc, {"run", (std::string("05 60 05 25 00 ") + kRunBody).c_str(),
                                 (std::string("05 60 24 00 ") + kRunBody).c_str()});
  auto obj = ReadByFactory(doc, Hex(std::string("05 60 05 25 00 ") + kRunBody), PDSER_CURRENT);
  ASSERT_TRUE(obj);
  auto* run = static_cast<CPDText*>(obj.get());
  const tagPDText& r = run->GetPDTextStru();
  EXPECT_EQ(r.x, -5);
  EXPECT_EQ(r.y, 4464);
  EXPECT_EQ(r.backColor.red, 255);
  EXPECT_EQ(r.foreColor.red, 0);
  EXPECT_EQ(r.dwCount, 3u);
  EXPECT_EQ(r.dwStringID, 1u);
  EXPECT_EQ(r.dwFontDescriptorID, 2u);
  EXPECT_EQ(r.byUsageID, 7);
  // The record holds each advance in two bytes, 0A 00 being 10, while the run keeps them as 32-bit
  // values.
  EXPECT_EQ(Advances(*run), (std::vector<int32_t>{10, 20, 30}));
  // This size counts the advances at four bytes each, 3 x 4 = 12, not at the six bytes they take
  // in the record.
  EXPECT_EQ(run->GetSerializeSize(), 52u + 12);
}

TEST_F(TextTest, LocationIsStoredAsSixteenBits) {
  CPDText run;
  run.SetPDDocument(&doc);
  tagPDText r;
  r.x = -5;
  // 70000 is 0x11170; only the low 16 bits, 0x1170, survive the record and come back as 4464. -5
  // fits and keeps its sign.
  r.y = 70000;
  r.backColor = {255, 255, 255};
  run.SetPDTextStru(r);
  const Bytes written = Write(run, PDSER_CURRENT);
  auto back = ReadByFactory(doc, written, PDSER_CURRENT);
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<CPDText*>(back.get())->GetPDTextStru().x, -5);
  EXPECT_EQ(static_cast<CPDText*>(back.get())->GetPDTextStru().y, 4464);
}

TEST_F(TextTest, UsageIdFromVersionThirteen) {
  // The version decides the layout, so it is set before anything is read. The body has 25 bytes
  // here, one less than the 26 that precede the advances in kRunBody, because the usage id is
  // absent. The sizes are 5 + 25 = 0x1E and 4 + 25 = 0x1D.
  doc.SetVersion(12);
  const std::string body12 = "00 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  ExpectReadAndWrittenBack(doc, {"version 12", ("05 60 05 1E 00 " + body12).c_str(), ("05 60 1D 00 " + body12).c_str()});
}

TEST_F(TextTest, SizeFieldSwitches) {
  // The counts sit on both sides of each switch: 31 characters still use a one-byte size, 32 take
  // two bytes and 5000 take four. The runs have no advances, so the width follows dwCount and not
  // the number of bytes that are written.
  for (const auto& [count, width] : std::vector<std::pair<uint32_t, int>>{{31, 1}, {32, 2}, {4999, 2}, {5000, 4}}) {
    SCOPED_TRACE(count);
    CPDText run;
    run.SetPDDocument(&doc);
    tagPDText r;
    r.dwCount = count;
    run.SetPDTextStru(r);
    EXPECT_EQ(SizeWidthOf(Write(run, PDSER_CURRENT)), width);
  }
}

TEST_F(TextTest, AdvanceCountsAreCheckedAgainstTheRecord) {
  // Six bytes follow the fixed part, room for three 16-bit advances. 0x40000001 times 4 is
  // 0x100000004, which wraps to 4 in 32 bits, so a check on a 32-bit product alone would let that
  // count through. A count of 4 needs eight bytes and runs just past the record's end.
  const struct {
    const char* name;
    const char* count;
  } cases[] = {{"0x40000001", "01 00 00 40"}, {"0xFFFFFFFF", "FF FF FF FF"}, {"4 in a record of 3", "04 00 00 00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = std::string("FB FF 70 11 01  40 00 00 ") + c.count +
                             " 01 00 00 00 02 00 00 00 00 00 00 00 00 07  0A 00 14 00 1E 00";
    CPDText run;
    run.SetPDDocument(&doc);
    EXPECT_FALSE(Read(run, Hex("05 60 05 25 00 " + body), PDSER_CURRENT));
    // A refused read leaves the run without a buffer, so the bad count has nothing to index.
    EXPECT_EQ(run.GetDeltaBuffer(), nullptr);
    CPDText early;
    early.SetPDDocument(&doc);
    EXPECT_FALSE(Read(early, Hex("05 60 24 00 " + body), PDSER_EARLY));
  }
}

TEST_F(TextTest, WriterWritesAdvancesOnlyWithOnePerCharacter) {
  CPDText run;
  run.SetPDDocument(&doc);
  tagPDText r;
  r.dwCount = 3;
  run.SetPDTextStru(r);
  // Two advances do not match a dwCount of three, so this record goes out without them and gives
  // the base size. With three the record grows by 3 x 2 bytes.
  const std::vector<int32_t> two = {10, 20};
  run.SetPDTextExtraData(reinterpret_cast<const unsigned char*>(two.data()), 8);
  const Bytes without = Write(run, PDSER_CURRENT);
  const std::vector<int32_t> three = {10, 20, 70000};
  run.SetPDTextExtraData(reinterpret_cast<const unsigned char*>(three.data()), 12);
  const Bytes with = Write(run, PDSER_CURRENT);
  ASSERT_EQ(with.size(), without.size() + 6);
  // Advances computed with option 0x40 clear are still written, truncated
  // to 16 bits.
  EXPECT_EQ(Bytes(with.end() - 6, with.end()), Hex("0A 00 14 00 70 11"));
  // The reader goes by option 0x40 and not by the bytes it finds, so the advances just written are
  // not taken up.
  auto back = ReadByFactory(doc, with, PDSER_CURRENT);
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<CPDText*>(back.get())->GetDeltaBuffer(), nullptr);
}

TEST_F(TextTest, DescriptorIsCopiedOnWrite) {
  CPDText run;
  Place(run, L"abc", 240, 700);
  // This is the page's own object, kept here to tell the calls that change it from those that
  // change the run's private copy.
  CPDFontDescriptor* shared = run.GetFontDescriptorOrg(&page);
  EXPECT_EQ(run.GetFontDescriptor(), shared);
  EXPECT_FALSE(run.OwnsFontDescriptor());

  EXPECT_EQ(run.GetFontStyle(0xFF), 0);  // a query takes a copy too
  EXPECT_TRUE(run.OwnsFontDescriptor());
  run.ResetFontStyle(0x41, 0x01);
  // Setting a face name also moves the weight, here from 700 to 800. The page's descriptor keeps
  // 700 because the run already owns a copy by now.
  run.ResetFontName(33);
  EXPECT_EQ(run.GetFontDescriptor()->GetPDFontDescriptorStru().byStyle, 0x01);
  EXPECT_EQ(run.GetFontDescriptor()->GetPDFontDescriptorStru().wWeight, 800);
  EXPECT_EQ(run.GetFontName(), 33u);
  EXPECT_EQ(shared->GetPDFontDescriptorStru().byStyle, 0);
  EXPECT_EQ(shared->GetPDFontDescriptorStru().wWeight, 700);

  // Restoring drops the copy and with it the style, name and weight set above. It also decides
  // where the next size change lands: with no copy in the way it reaches the page's object, and so
  // any other run that refers to it.
  run.RestoreFontDescriptor();
  EXPECT_FALSE(run.OwnsFontDescriptor());
  EXPECT_EQ(run.GetFontDescriptor(), shared);
  // The size changes the shared descriptor itself.
  run.ResetFontSize(tagPDSize{360, 0});
  EXPECT_EQ(shared->GetPDFontDescriptorStru().nHeight, 360);
}

TEST_F(TextTest, FaceNameWeights) {
  const struct {
    // A new face name turns a weight of 400 into 500 and one of 700 into 800, while 405 is left
    // alone.
    uint16_t before, after;
  } cases[] = {{400, 500}, {700, 800}, {405, 405}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    CPDText run;
    Place(run, L"a", 240, c.before);
    // 0xFFFFFFFF means no name, so the run takes no copy of the descriptor for it.
    run.ResetFontName(0xFFFFFFFFul);
    EXPECT_FALSE(run.OwnsFontDescriptor());
    run.ResetFontName(9);
    EXPECT_EQ(run.GetFontWeight(), c.after);
  }
  // A run without a descriptor answers with defaults instead of failing: weight 500, no name and
  // no style bits.
  CPDText bare;
  EXPECT_EQ(bare.GetFontWeight(), 500);
  EXPECT_EQ(bare.GetFontName(), 0xFFFFFFFFul);
  EXPECT_EQ(bare.GetFontStyle(0xFF), 0);
}

TEST_F(TextTest, CloneOfARange) {
  CPDText run;
  Place(run, L"abcdef", 240, 400, 0, 1000, 500);
  SetAdvances(run, {10, 20, 30, 40, 50, 60});
  run.SetTagName(L"[tag]", 5, 2, &doc);
  // Both ends are included, so 2 to 4 is the three characters c, d and e. The part starts after a
  // and b, at 1000 + 10 + 20 = 1030, and takes the advances 30, 40 and 50 with it. The caller owns
  // the clone.
  std::unique_ptr<CPDText> part(run.Clone(2, 4));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetPDTextStru().dwCount, 3u);
  EXPECT_EQ(part->GetPDTextStru().x, 1030);
  EXPECT_EQ(part->GetPDTextStru().y, 500);
  EXPECT_EQ(Advances(*part), (std::vector<int32_t>{30, 40, 50}));
  ASSERT_NE(part->GetString(), nullptr);
  EXPECT_STREQ(part->GetString(), L"cde");
  EXPECT_EQ(part->GetFontDescriptor(), run.GetFontDescriptor());
  EXPECT_STREQ(part->GetTagName(), L"[tag]");
  EXPECT_EQ(part->GetTagIndex(), 2);

  EXPECT_EQ(run.Clone(4, 6), nullptr);  // past the run's end
  // A last index before the first gives null, not an empty run.
  EXPECT_EQ(run.Clone(3, 2), nullptr);

  // Clone without a range leaves the advances out, so such a copy has none until they are set or
  // measured again. The descriptor is shared with the source, not copied.
  std::unique_ptr<CPDText> whole(run.Clone());
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->GetDeltaBuffer(), nullptr);
  EXPECT_EQ(whole->GetPDTextStru().x, 1000);
  EXPECT_EQ(whole->GetFontDescriptor(), run.GetFontDescriptor());
}

TEST_F(TextTest, SetStringLeavesThePageObject) {
  CPDText run;
  Place(run, L"abc", 240);
  CPDStringObject* pageString = run.GetStringObject(&page);
  const uint32_t id = run.GetPDTextStru().dwStringID;
  // The run gets a string of its own, because other runs may refer to the page object by the same
  // id. The id in the record does not change, so from here on it names a text that differs from
  // the one the run holds.
  ASSERT_TRUE(run.SetString(L"value", 5));
  EXPECT_STREQ(run.GetString(), L"value");
  EXPECT_EQ(run.GetPDTextStru().dwCount, 5u);
  EXPECT_EQ(run.GetPDTextStru().dwStringID, id);
  EXPECT_EQ(page.GetObjectByIDandType(id, 48), pageString);
  EXPECT_STREQ(pageString->GetPDString(), L"abc");
  // Null with length 0 empties the run and succeeds; null with length 3 promises characters that
  // are not there and is refused.
  ASSERT_TRUE(run.SetString(nullptr, 0));
  EXPECT_EQ(run.GetString(), nullptr);
  EXPECT_FALSE(run.SetString(nullptr, 3));
}

TEST_F(TextTest, TagsAndVisibility) {
  CPDText run;
  // The length of 8 cuts the tag to [%name%], so xyz is no part of it. The comparison asks whether
  // the given text begins with the tag, which is why more text after it still matches.
  run.SetTagName(L"[%name%]xyz", 8, 1, &doc);
  EXPECT_TRUE(run.CompareTagName(L"[%name%] and more"));
  EXPECT_FALSE(run.CompareTagName(L"[%other%]"));
  EXPECT_TRUE(run.GetAlignFlag());
  CPDText none;
  // A null name leaves the run without a tag whatever the length says, and the comparison then
  // answers false instead of treating the missing tag as a match.
  none.SetTagName(nullptr, 3, 0, &doc);
  EXPECT_FALSE(none.CompareTagName(L"x"));
  EXPECT_FALSE(none.GetAlignFlag());

  tagPDText r;
  r.foreColor = {1, 2, 3};
  run.SetPDTextStru(r);
  run.Dim({9, 9, 9});
  // A second Dim on a dimmed run is ignored. The colour stays 9, and UnDim brings back 1, the
  // colour from before the first Dim, not 9.
  run.Dim({8, 8, 8});
  EXPECT_EQ(run.GetCurColor().red, 9);
  run.UnDim();
  EXPECT_EQ(run.GetCurColor().red, 1);
  EXPECT_FALSE(run.IsDimed());
  EXPECT_EQ(run.GetVisibility(), 1);
  run.Hide();
  EXPECT_TRUE(run.IsHidden());
}

TEST_F(TextTest, Rectangles) {
  const struct {
    const char* name;
    int16_t height;
    uint8_t style;
    uint8_t flags;
    tagPDRect text;
    tagPDRect bound;
  } cases[] = {
      {"plain", 240, 0, 0, {1000, 500, 1400, 800}, {1000, 500, 1400, 800}},
      {"italic widens the bound by 71", 240, 0x01, 0, {1000, 500, 1400, 800}, {1000, 500, 1471, 800}},
      {"vertical", 240, 0, kPDTextVertical, {700, 500, 1000, 900}, {700, 500, 1000, 900}},
      {"negative height lies above", -240, 0, 0, {1000, 200, 1400, 500}, {1000, 200, 1400, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDText run;
    Place(run, L"abcd", c.height, 400, c.style, 1000, 500, c.flags);
    SetAdvances(run, {100, 100, 100, 100});
    const tagPDRect t = run.GetTextRect();
    const tagPDRect b = run.GetBoundRect();
    EXPECT_EQ(std::vector<int>({t.left, t.top, t.right, t.bottom}),
              std::vector<int>({c.text.left, c.text.top, c.text.right, c.text.bottom}));
    EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}),
              std::vector<int>({c.bound.left, c.bound.top, c.bound.right, c.bound.bottom}));
  }
}

TEST_F(TextTest, RotationAndErrorMargins) {
  // Angles are in tenths of a degree. A quarter turn about (1200, 1150) swaps the half sizes 200
  // and 150, which gives 1200 - 150 = 1050 to 1350 across and 1150 - 200 = 950 to 1350 down. The
  // whole turns 3600 and -7200 leave the rectangle as it was.
  const struct {
    short angle;
    tagPDRect out;
  } rotations[] = {
      {900, {1050, 950, 1350, 1350}}, {3600, {1000, 1000, 1400, 1300}}, {-7200, {1000, 1000, 1400, 1300}}};
  for (const auto& c : rotations) {
    SCOPED_TRACE(c.angle);
    tagPDRect r{1000, 1000, 1400, 1300};
    CPDText::InflateByRotation(&r, c.angle, tagPDPoint{1200, 1150});
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
              std::vector<int>({c.out.left, c.out.top, c.out.right, c.out.bottom}));
  }
  // The margin is 60 times the zoom but not less than 60: a zoom of 0.5 still gives 60, and 2.0
  // gives 120.
  const struct {
    double zoom;
    int margin;
  } margins[] = {{0.5, 60}, {1.0, 60}, {2.0, 120}};
  for (const auto& c : margins) {
    SCOPED_TRACE(c.zoom);
    CPDText run;
    run.SetFactor(c.zoom, c.zoom);
    tagPDRect r{100, 100, 0, 0};  // inverted: still grows outward
    run.InflateByError(&r);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
              std::vector<int>({-c.margin, -c.margin, 100 + c.margin, 100 + c.margin}));
  }
}

TEST_F(TextTest, AdvancesFromTheTextMeasurer) {
  platform::gfx::FixedTextMeasurer fixed(0.5);
  // The current measurer is shared state and this one lives on the test's stack. It is taken out
  // right after ResetDeltaData, before the first ASSERT, because an early return would otherwise
  // leave a pointer to a dead object installed.
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  CPDText run;
  Place(run, L"abc", 240);
  run.ResetDeltaData();
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
  // Half an em of the font size per character; option 0x40 stays clear.
  const std::vector<int32_t> advances = Advances(run);
  ASSERT_EQ(advances.size(), 3u);
  EXPECT_EQ(advances[0], advances[2]);
  EXPECT_GT(advances[0], 0);
  EXPECT_EQ(run.GetPDTextStru().byOptions & kPDTextHasAdvances, 0);
}

TEST_F(TextTest, AdvancesPastTheTextAreZero) {
  platform::gfx::FixedTextMeasurer fixed(0.5);
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  CPDText run;
  Place(run, L"a\u4e00", 240);
  tagPDText r = run.GetPDTextStru();
  r.dwCount = 4;  // two more than the string holds
  run.SetPDTextStru(r);
  run.ResetDeltaData();
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
  // The buffer has dwCount entries, four, although the string has two characters. The entries past
  // the text are zero, so code that goes by dwCount reads defined values.
  const std::vector<int32_t> advances = Advances(run);
  ASSERT_EQ(advances.size(), 4u);
  EXPECT_GT(advances[0], 0);
  EXPECT_EQ(advances[1], advances[0]);  // one code point each, beyond the low table too
  EXPECT_EQ(advances[2], 0);
  EXPECT_EQ(advances[3], 0);
}

// Widths that differ by character: (code point mod 13) + 1 pixels each.
class CodeWidthMeasurer : public platform::gfx::FixedTextMeasurer {
 public:
  // The width of a string is the sum of its characters' widths, so it does not matter whether they
  // are measured singly or together. For example a is 97, 97 mod 13 is 6, so it is 7 wide; U+4E00
  // is 19968, a multiple of 13, so it is 1 wide.
  double Width(std::string_view utf8, const platform::gfx::Font&) override {
    std::wstring wide;
    PDUTF16String::str2wstr(std::string(utf8), wide, 1);
    double w = 0;
    for (wchar_t c : wide) w += static_cast<double>(static_cast<unsigned>(c) % 13 + 1);
    return w;
  }
};

// Each character its own advance, whether first measured in this run or
// known before, in the table or past it, at any place of the run.
TEST_F(TextTest, EachCharacterGetsItsOwnAdvance) {
  CodeWidthMeasurer measurer;
  platform::gfx::TextMeasurer::SetCurrent(&measurer);
  // The second text holds a to r, already measured with the first, next to s to z and the digits,
  // which are new at this height. Known and new widths thus meet within one run, where an advance
  // put at the wrong index would show.
  const std::wstring texts[] = {L"abcdefg\u4e00hijklmnopqr", L"zyxwvutsrqponmlkjihgfedcba0123456789", L"\u00e9\u4e01ab"};
  for (const std::wstring& text : texts) {
    CPDText run;
    // A height no other test measures with, so no widths are known yet.
    Place(run, text, 253);
    // In the first pass some characters still have to be measured; in the second all are known,
    // and the advances must come out the same.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      run.ResetDeltaData();
      const std::vector<int32_t> advances = Advances(run);
      ASSERT_EQ(advances.size(), text.size());
      for (size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(advances[i], static_cast<int32_t>(static_cast<unsigned>(text[i]) % 13 + 1)) << i;
      }
    }
  }
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

TEST_F(TextTest, MeasuringWithoutAFaceNameGivesZero) {
  CPDText run;
  // Place sets no face name on the descriptor, and without one GetTextExtent answers 0 even for
  // three real characters, just as it does for a null string.
  Place(run, L"abc", 240);
  EXPECT_EQ(run.GetTextExtent(run.GetString(), 3, &page), 0);
  EXPECT_EQ(run.GetTextExtent(nullptr, 3, &page), 0);
}

// Keeps the text calls of a recording in drawing order. Their values read, by index: 0 and 1 the
// location, 2 and 3 the centre of rotation, 4 the mode, 5 how many advances follow, 6 the
// transparency, 7 the escapement, and from 8 on the advances themselves.
std::vector<PDDrawCall> TextCalls(const PDDrawRecorder& recorder) {
  std::vector<PDDrawCall> out;
  for (const PDDrawCall& c : recorder.calls) {
    if (c.op == PDDrawCall::Text) out.push_back(c);
  }
  return out;
}

TEST_F(TextTest, ShadowedEmbossedRunMakesFourPasses) {
  CPDShape shape;
  CPDTextBox box;
  box.SetShape(&shape);
  CPDParagraph paragraph;
  paragraph.SetTextBox(&box, &page);
  CPDText run;
  // Style 0xC0 joins two bits that each add passes: 0x80 the font shadow and 0x40 the emboss.
  Place(run, L"abc", 240, 400, 0xC0, 1000, 500);
  tagPDText r = run.GetPDTextStru();
  r.backColor = {255, 255, 255};
  r.foreColor = {200, 40, 40};
  run.SetPDTextStru(r);
  run.SaveProperties(&page, 0);  // the fore colour becomes the initial colour
  run.SetParagraph(&paragraph);

  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  run.Draw(&gc, &page);
  const std::vector<PDDrawCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 4u);
  // Font shadow, light, dark, then the text itself in the emboss colour
  // (the back colour of a shape without fill): never the fore colour.
  for (const PDDrawCall& c : calls) {
    EXPECT_EQ(c.text, L"abc");
    EXPECT_EQ(c.values[4], 0);  // mode 0 in shapes
    EXPECT_FALSE(c.fore.red == 200 && c.fore.green == 40);
  }
  EXPECT_EQ(calls[0].fore.red, 128);  // grey shadow on white
  EXPECT_EQ(calls[3].fore.red, 255);
  EXPECT_LT(calls[2].fore.red, calls[1].fore.red);  // dark below light
  EXPECT_EQ(calls[3].values[0], 1000);
  // Light and dark lie on opposite sides of the text at the same distance: if dark is at 1000 + d,
  // light is at 1000 - d.
  EXPECT_EQ(calls[1].values[0], calls[3].values[0] - (calls[2].values[0] - calls[3].values[0]));

  // Hidden runs of a paragraph draw nothing.
  recorder.calls.clear();
  run.Hide();
  run.Draw(&gc, &page);
  EXPECT_TRUE(TextCalls(recorder).empty());
}

TEST_F(TextTest, StandaloneRunDrawsPlainTextInModeOne) {
  CPDText run;
  // The style asks for shadow and emboss, but a run without a paragraph has no shape to draw them
  // for, so one plain call is left.
  Place(run, L"abcd", 240, 400, 0xC0, 100, 200);
  SetAdvances(run, {5, 6, 7, 8});
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  run.Draw(&gc, &page);
  const std::vector<PDDrawCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].values[4], 1);
  // The run switches the context to map mode 1 for this call and puts mode 0 back, so the caller
  // finds its context as it was.
  EXPECT_EQ(calls[0].mapMode, 1);
  EXPECT_EQ(gc.GetMapMode(), 0);
  EXPECT_EQ(calls[0].values[0], 100);
  EXPECT_EQ(calls[0].values[1], 200);
}

TEST_F(TextTest, XmlShadowColourIsLightenedByItsTransparency) {
  const struct {
    // Each channel moves towards 255 by the given percentage: 100 + (255 - 100) x 40 / 100 = 162,
    // and 0 + 255 x 40 / 100 = 102.
    tagPDColor in;
    unsigned char transparency;
    tagPDColor out;
  } cases[] = {
      {{100, 0, 0}, 40, {162, 102, 102}},
      {{100, 0, 0}, 0, {100, 0, 0}},
      {{100, 0, 0}, 100, {255, 255, 255}},
      {{10, 20, 30}, 200, {255, 255, 255}},  // past 100 stays white
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.transparency));
    const tagPDColor got = CPDText::LightenByTransparency(c.in, c.transparency);
    EXPECT_EQ(std::vector<int>({got.red, got.green, got.blue}), std::vector<int>({c.out.red, c.out.green, c.out.blue}));
  }
}

TEST_F(TextTest, FontShadowOffsetFollowsTheHeight) {
  CPDShape shape;
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  gc.SetMapMode(1);  // device units: offsets read directly
  const struct {
    // The offset is the same on both axes and grows with the font height. Small fonts still get 1,
    // so that the shadow does not vanish under the text.
    int16_t height;
    int32_t offset;
  } cases[] = {{2000, 3}, {999, 1}, {240, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    CPDText run;
    Place(run, L"a", c.height, 400, 0x80);
    tagPDPoint at{10, 10}, shadowAt{};
    tagPDColor colour{};
    ASSERT_TRUE(run.GetFontShadow(&gc, &shape, &at, &shadowAt, &colour, tagPDColor{0, 0, 0}, &page));
    EXPECT_EQ(shadowAt.x, 10 + c.offset);
    EXPECT_EQ(shadowAt.y, 10 + c.offset);
    EXPECT_EQ(colour.red, 0);  // dark text on a dark back colour, no fill format
  }
}

// A run of a paragraph of a text box of a shape.
class ParagraphTextTest : public TextTest {
 protected:
  // Joins the chain by which a run finds its shape: paragraph, text box, shape. The shape has no
  // fill or shadow format and belongs to no group; tests that need those build on this fixture.
  void SetUp() override {
    TextTest::SetUp();
    box.SetShape(&shape);
    paragraph.SetTextBox(&box, &page);
  }
  void PlaceInParagraph(CPDText& run, const std::wstring& text, uint8_t style, int32_t x, int32_t y) {
    // Place resolves the descriptor, then SaveProperties takes location and colour as the initial
    // state, and the paragraph is attached last. What a test changes after this call belongs to
    // the current state and can be told from the initial one.
    Place(run, text, 240, 400, style, x, y);
    run.SaveProperties(&page, 0);
    run.SetParagraph(&paragraph);
  }

  CPDShape shape;
  CPDTextBox box;
  CPDParagraph paragraph;
};

TEST_F(ParagraphTextTest, RangeStartsAfterTheCharactersBeforeIt) {
  CPDText run;
  PlaceInParagraph(run, L"abcdef", 0, 1000, 500);
  SetAdvances(run, {10, 20, 30, 40, 50, 60});
  const tagPDPoint given{7, 8};
  const struct {
    // With a null point the run works out the start itself, from its location and the advances it
    // skips, scaled by the zoom: 1000 + (10 + 20) x 1.5 = 1045. The advances passed on stay
    // unscaled. A given point is used as it is, and a count of 9 from index 4 is cut to the two
    // characters left.
    const tagPDPoint* at;
    unsigned long first, count;
    double zoom;
    const wchar_t* text;
    long x, y;
    std::vector<long> advances;
  } cases[] = {
      {nullptr, 2, 3, 1.0, L"cde", 1030, 500, {30, 40, 50}},
      {nullptr, 2, 3, 1.5, L"cde", 1045, 500, {30, 40, 50}},
      {&given, 4, 9, 1.0, L"ef", 7, 8, {50, 60}},  // never past the run's end
      {nullptr, 0, 1, 1.0, L"a", 1000, 500, {10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.zoom);
    run.SetFactor(c.zoom, c.zoom);
    PDDrawRecorder recorder;
    GraphicContext gc{&recorder, PDFloatRect{}, 0};
    run.Draw(&gc, c.at, c.first, c.count, &page);
    const std::vector<PDDrawCall> calls = TextCalls(recorder);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, c.text);
    EXPECT_EQ(calls[0].values[0], c.x);
    EXPECT_EQ(calls[0].values[1], c.y);
    EXPECT_EQ(calls[0].values[5], static_cast<long>(c.advances.size()));
    EXPECT_EQ(std::vector<long>(calls[0].values.begin() + 8, calls[0].values.end()), c.advances);
  }
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  // Index 7 lies beyond the six characters, so no call is made, not even an empty one.
  run.Draw(&gc, nullptr, 7, 1, &page);  // starts past the end
  EXPECT_TRUE(TextCalls(recorder).empty());
}

TEST_F(ParagraphTextTest, AnimatedDrawingFollowsVisibilityHiddenAndTheInitialState) {
  CPDText run;
  PlaceInParagraph(run, L"ab", 0, 1000, 500);
  // This goes straight into the descriptor the run resolved on the page. DrawXP draws the current
  // state with another escapement, so the last check makes sure that the stored value is still
  // 450.
  run.GetFontDescriptor(&page)->GetPDFontDescriptorStru().nEscapement = 450;
  // Without a shape group the state is captured anew each time; held as
  // captured here, as paragraph code may.
  run.SetSavedPropertiesFlagForCentQs(1);
  // Only the current location moves. The saved one stays at (1000, 500), so the recorded x and y
  // tell which state was drawn.
  run.ResetTextLocation(tagPDPoint{2000, 900});  // moved by an animation
  struct Case {
    // A crude of 1 draws the saved state and passes over visibility and Hide. A crude of 0 draws
    // the current state, and then the run must have visibility 1 and must not be hidden.
    unsigned char crude, visibility;
    bool hidden;
    size_t calls;
  } cases[] = {
      {0, 1, false, 1}, {0, 0, false, 0}, {0, 1, true, 0},
      {1, 0, true, 1},  // the initial state draws whatever the state now
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.crude) << int(c.visibility) << c.hidden);
    run.SetVisibility(c.visibility);
    c.hidden ? run.Hide() : run.UnHide();
    PDDrawRecorder recorder;
    GraphicContext gc{&recorder, PDFloatRect{}, 0};
    run.DrawXP(&gc, c.crude, nullptr, &page);
    const std::vector<PDDrawCall> calls = TextCalls(recorder);
    ASSERT_EQ(calls.size(), c.calls);
    if (c.calls == 0) continue;
    // The initial state at the saved location with the stored escapement
    // less the initial rotation (0: no shape group); the current state at
    // the location turned by minus the current rotation.
    EXPECT_EQ(calls[0].values[0], c.crude ? 1000 : 2000);
    EXPECT_EQ(calls[0].values[1], c.crude ? 500 : 900);
    EXPECT_EQ(calls[0].values[7], c.crude ? 450 : 0);
    EXPECT_EQ(calls[0].values[4], 0);
  }
  EXPECT_EQ(run.GetFontDescriptor(&page)->GetPDFontDescriptorStru().nEscapement, 450);  // put back
}

TEST_F(ParagraphTextTest, ShadowPassDrawsOnlyTheEmbossPassesInTwips) {
  const struct {
    // The three calls are the light, the dark and the emboss-coloured pass. The shadow bit in 0xC0
    // adds none to them, 0x80 alone draws nothing here, and neither does a hidden run.
    uint8_t style;
    bool hidden;
    size_t calls;
  } cases[] = {{0x40, false, 3}, {0xC0, false, 3}, {0x80, false, 0}, {0x00, false, 0}, {0x40, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.style));
    CPDText run;
    PlaceInParagraph(run, L"ab", c.style, 1000, 500);
    if (c.hidden) run.Hide();
    PDDrawRecorder recorder;
    GraphicContext gc{&recorder, PDFloatRect{}, 0};
    // Starting in mode 1 makes both halves of the rule visible: the passes are drawn in mode 0,
    // and the caller's mode is back afterwards.
    gc.SetMapMode(1);
    run.Shadow(&gc, nullptr, &page);
    const std::vector<PDDrawCall> calls = TextCalls(recorder);
    ASSERT_EQ(calls.size(), c.calls);
    for (const PDDrawCall& call : calls) EXPECT_EQ(call.mapMode, 0);
    EXPECT_EQ(gc.GetMapMode(), 1);
  }
  // A run without a paragraph has no shadow pass.
  CPDText alone;
  Place(alone, L"ab", 240, 400, 0x40);
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  alone.Shadow(&gc, nullptr, &page);
  EXPECT_TRUE(TextCalls(recorder).empty());
}

TEST_F(TextTest, PlacementByParagraphCode) {
  const struct {
    uint8_t flags;
    // The offsets 10 and 20 are added to (1000, 500). With a centre the result is scaled about it
    // by way of the far side of the font height: 520 + 240 = 760, halved 380, less the halved
    // height 120 gives 260. Vertical text takes this detour along x instead of y.
    bool centre;
    float zoom;
    int32_t x, y;
  } cases[] = {
      {0, false, 1.0f, 1010, 520},
      {0, true, 0.5f, 505, 260},   // (1010 x 0.5, (520 + 240) x 0.5 - 120)
      {kPDTextVertical, false, 1.0f, 1010, 520},
      {kPDTextVertical, true, 0.5f, 505, 260},  // ((1010 - 240) x 0.5 + 120, 520 x 0.5)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.flags) << c.centre);
    CPDText run;
    Place(run, L"ab", 240, 400, 0, 1000, 500, c.flags);
    run.SaveTextLocation();
    const tagPDPoint centre{0, 0};
    run.ResetTextLocation(10, 20, c.zoom, c.zoom, c.centre ? &centre : nullptr);
    EXPECT_EQ(run.GetPDTextStru().x, c.x);
    EXPECT_EQ(run.GetPDTextStru().y, c.y);
    EXPECT_EQ(run.GetZoomX(), c.zoom);
  }
}

TEST_F(TextTest, CentroidAndDrawingRectanglesOfTheState) {
  CPDText run;
  Place(run, L"abc", 240, 400, 0, 1000, 500);
  SetAdvances(run, {100, 100, 101});
  // 301 wide, 300 high: the centre's 1150.5 rounds away from zero.
  const tagPDPoint c = run.GetOrgCentroid();
  EXPECT_EQ(c.x, 1151);
  EXPECT_EQ(c.y, 650);
  // Grown by a tenth (30) and the error margin (60) on each side.
  const tagPDRect r = run.GetCurDrawingRectXP(nullptr);
  // The text spans 1000 to 1301 and 500 to 800, so left is 1000 - 30 - 60 = 910 and right is 1301
  // + 30 + 60 = 1391. Nothing has moved the run, so the current and the original rectangle agree.
  EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({910, 410, 1391, 890}));
  const tagPDRect o = run.GetOrgDrawingRectXP(nullptr);
  EXPECT_EQ(std::vector<int>({o.left, o.top, o.right, o.bottom}), std::vector<int>({910, 410, 1391, 890}));

  CPDText italic;
  Place(italic, L"abc", 240, 400, 0x01, 1000, 500);
  SetAdvances(italic, {100, 100, 101});
  const tagPDRect i = italic.GetCurDrawingRectWithOrgRotation(nullptr);
  // The tenth is taken of the width before the slant, 301, which gives 30; taken of the slanted
  // width it would be 37.
  EXPECT_EQ(i.right, 1301 + 71 + 30 + 60);  // the slant, 0.239 x 300
  tagPDPoint p{5, 5};
  italic.AdjustPosition(p, nullptr);  // no rotation: unchanged
  EXPECT_EQ(p.x, 5);
}

TEST_F(TextTest, GreyScaleAndBack) {
  CPDText run;
  Place(run, L"a", 240);
  tagPDText r = run.GetPDTextStru();
  r.foreColor = {255, 255, 255};
  run.SetPDTextStru(r);
  run.SaveProperties(&page, 0);
  run.OnGrayScale(0);
  uint8_t g[3];
  // The expected grey comes from GrayScaleColor8 itself, so the test checks that the run applies
  // the conversion and not what the conversion yields. Argument 0 turns grey on, and 1 brings the
  // colour back.
  GrayScaleColor8(255, 255, 255, &g[0], &g[1], &g[2]);
  EXPECT_EQ(run.GetCurColor().red, g[0]);
  EXPECT_EQ(run.GetCurColor().blue, g[2]);
  run.OnGrayScale(1);
  EXPECT_EQ(run.GetCurColor().red, 255);
}

// A run in a shape whose shadow and fill formats are page objects.
class ShapeTextTest : public ParagraphTextTest {
 protected:
  // The id returned serves both kinds of shadow: as a shape's shadow id, and as nShadowID in a
  // font descriptor for the text's own shadow.
  uint32_t AddShadow(const tagPDShadowFormat& rec) {
    auto* f = new CPDShadowFormat;
    f->SetPDDocument(&doc);
    f->SetShadowFormatStru(rec);
    return static_cast<uint32_t>(page.AddObject(f, PDOBJSET_SHAREABLE, 0));
  }
  // kind -1: no fill format.
  void GiveShape(CPDShape& s, int shadowKind, int fillKind, tagPDShadowFormat shadow = {},
                 tagPDFillFormat fill = {}) {
    // A negative kind leaves the shape without a shadow. Otherwise the shape gets two things, the
    // flag and the id of the record, and the kind given here replaces the shadowType in the record
    // passed in.
    if (shadowKind >= 0) {
      shadow.shadowType = static_cast<unsigned char>(shadowKind);
      s.SetShapeFlag(CPDShape::kFlagShadow);
      s.SetShapeShadowID(AddShadow(shadow));
    }
    if (fillKind >= 0) {
      fill.fillType = static_cast<unsigned char>(fillKind);
      auto* f = new CPDFillFormat;
      f->SetPDDocument(&doc);
      f->SetPDFillFormatStru(fill);
      s.SetShapeFillID(static_cast<uint32_t>(page.AddObject(f, PDOBJSET_SHAREABLE, 0)));
    }
  }
  // An outer shadow at 100 percent both ways is the plain form that gets drawn; tests derive the
  // refused forms from it by changing one field. With direction 0 the whole distance goes along x.
  static tagPDShadowFormat Outer(int16_t distance, int16_t direction, tagPDColor colour, unsigned char transparency) {
    tagPDShadowFormat r{};
    r.extendedKind = CPDShadowFormat::kOuter;
    r.extendedFlag = 1;
    r.percent1 = r.percent2 = 100;
    r.length = distance;
    r.angle = direction;
    r.extendedColor = colour;
    r.extendedTransparency = transparency;
    return r;
  }
  // Call this before SaveProperties, which takes the fore colour it finds as the initial colour.
  void SetColours(CPDText& run, tagPDColor fore, tagPDColor back) {
    tagPDText r = run.GetPDTextStru();
    r.foreColor = fore;
    r.backColor = back;
    run.SetPDTextStru(r);
  }
  // The run placed in its own shape.
  void PlaceInShape(CPDText& run, CPDShape& s, CPDTextBox& b, CPDParagraph& para, uint8_t style) {
    // The run ends up pointing to the paragraph, and through it to the box and the shape. Callers
    // declare these before the run, so the run is destroyed first.
    b.SetShape(&s);
    para.SetTextBox(&b, &page);
    Place(run, L"ab", 240, 400, style, 1000, 500);
    run.SaveProperties(&page, 0);
    run.SetParagraph(&para);
  }
};

TEST_F(ShapeTextTest, ShapeShadowOfOlderDocuments) {
  const struct {
    // Kinds 0 and 3 give no shadow, and neither does kind 1 on a shape with a fill of type 1,
    // while a fill of type 0 does not stop it. The shadow is the text drawn once before the real
    // text, moved by the offsets to 1000 + 30 and 500 + 40.
    int shadowKind, fillKind;
    bool drawn;
  } cases[] = {{1, -1, true},  {2, -1, true},  {5, 0, true},  {6, -1, true}, {14, -1, true},
               {255, -1, true}, {0, -1, false}, {3, -1, false}, {1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shadowKind << " " << c.fillKind);
    CPDShape s;
    CPDTextBox b;
    CPDParagraph para;
    tagPDShadowFormat shadow{};
    shadow.color = {10, 20, 30};
    shadow.offsetX = 30;
    shadow.offsetY = 40;
    GiveShape(s, c.shadowKind, c.fillKind, shadow);
    s.SetShapeCentroid(tagPDPoint{77, 88});
    CPDText run;
    PlaceInShape(run, s, b, para, 0);
    PDDrawRecorder recorder;
    GraphicContext gc{&recorder, PDFloatRect{}, 0};
    run.Draw(&gc, &page);
    const std::vector<PDDrawCall> calls = TextCalls(recorder);
    ASSERT_EQ(calls.size(), c.drawn ? 2u : 1u);
    for (const PDDrawCall& call : calls) {
      EXPECT_EQ(call.values[2], 77);  // turned about the shape's centroid
      EXPECT_EQ(call.values[3], 88);
    }
    if (!c.drawn) continue;
    EXPECT_EQ(calls[0].values[0], 1030);
    EXPECT_EQ(calls[0].values[1], 540);
    EXPECT_EQ(calls[0].fore.green, 20);
    EXPECT_EQ(calls[0].values[6], 100);  // the caller's transparency
    EXPECT_EQ(calls[1].values[0], 1000);
    EXPECT_EQ(calls[1].values[6], 0);  // for the shadow layer only
    // While a colour animation runs the shadow takes the animated colour.
    run.ResetColor(tagPDColor{1, 2, 3});
    tagPDPoint at{1000, 500}, shadowAt{};
    tagPDColor colour{};
    unsigned char transparency = 100;
    ASSERT_TRUE(run.GetShapeShadow(&gc, &s, &at, &shadowAt, &colour, transparency, &page));
    EXPECT_EQ(colour.green, 2);
  }
}

TEST_F(ShapeTextTest, ShapeShadowOfXmlDocuments) {
  // With this version the run reads the extended fields of the shadow record instead of the
  // classic ones. That is why kind 0, which drew nothing in the older documents above, gives a
  // shadow here.
  doc.SetOriginalDocVersion(100);
  auto scaled = [](tagPDShadowFormat r, int16_t percent) {
    r.percent2 = percent;
    return r;
  };
  auto inner = [](tagPDShadowFormat r) {
    r.extendedKind = CPDShadowFormat::kInner;
    return r;
  };
  auto halved = [](tagPDShadowFormat r) {
    r.extendedBytes[1] = 1;
    return r;
  };
  const tagPDShadowFormat outer = Outer(100, 0, {9, 8, 7}, 41);
  // The distance of 100 at direction 0 moves x from 1000 to 1100. A transparency of 41 halves to
  // 20, the fraction dropped. For a size of 90 percent or an inner shadow GetShapeShadow returns
  // false, and the out values are then not looked at.
  const struct {
    const char* name;
    tagPDShadowFormat shadow;
    bool drawn;
    int32_t x;
    unsigned char transparency;
  } cases[] = {
      {"outer", outer, true, 1100, 41},
      {"blurred halves the transparency", halved(outer), true, 1100, 20},
      {"scaled", scaled(outer, 90), false, 0, 0},
      {"inner", inner(outer), false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDShape s;
    CPDTextBox b;
    CPDParagraph para;
    GiveShape(s, 0, 3, c.shadow);  // the classic kind and the fill play no part
    CPDText run;
    PlaceInShape(run, s, b, para, 0);
    PDDrawRecorder recorder;
    GraphicContext gc{&recorder, PDFloatRect{}, 0};
    tagPDPoint at{1000, 500}, shadowAt{};
    tagPDColor colour{};
    unsigned char transparency = 100;
    ASSERT_EQ(run.GetShapeShadow(&gc, &s, &at, &shadowAt, &colour, transparency, &page), c.drawn);
    if (!c.drawn) continue;
    EXPECT_EQ(shadowAt.x, c.x);
    EXPECT_EQ(shadowAt.y, 500);
    EXPECT_EQ(colour.red, 9);
    EXPECT_EQ(transparency, c.transparency);
  }
}

TEST_F(ShapeTextTest, XmlFontShadowHalvesTheDistanceAndLightensTheColour) {
  doc.SetOriginalDocVersion(100);
  const uint32_t textShadow = AddShadow(Outer(100, 0, {100, 0, 0}, 40));
  tagPDShadowFormat innerRec = Outer(100, 0, {100, 0, 0}, 40);
  innerRec.extendedKind = CPDShadowFormat::kInner;
  const uint32_t inner = AddShadow(innerRec);
  const struct {
    // The id decides. When there is one, the XML shadow alone counts, even if it is an inner one
    // that draws nothing and the style bit is set; with -1 the style bit is asked. The distance of
    // 100 is halved for text, giving 1050, while the classic offset for height 240 is 1.
    int32_t shadowID;
    uint8_t style;
    bool drawn;
    int32_t x;
  } cases[] = {
      {static_cast<int32_t>(textShadow), 0, true, 1050},
      {static_cast<int32_t>(inner), 0x80, false, 0},  // the classic style bit plays no part
      {-1, 0x80, true, 1001},                        // no XML shadow: the classic one
      {-1, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shadowID);
    CPDText run;
    PlaceInParagraph(run, L"ab", c.style, 1000, 500);
    run.GetFontDescriptor(&page)->GetPDFontDescriptorStru().nShadowID = c.shadowID;
    PDDrawRecorder recorder;
    GraphicContext gc{&recorder, PDFloatRect{}, 0};
    gc.SetMapMode(1);
    tagPDPoint at{1000, 500}, shadowAt{};
    tagPDColor colour{};
    ASSERT_EQ(run.GetFontShadow(&gc, &shape, &at, &shadowAt, &colour, tagPDColor{0, 0, 0}, &page), c.drawn);
    if (!c.drawn) continue;
    EXPECT_EQ(shadowAt.x, c.x);
    if (c.shadowID != -1) {
      EXPECT_EQ(std::vector<int>({colour.red, colour.green, colour.blue}), std::vector<int>({162, 102, 102}));
    }
  }
}

TEST_F(ShapeTextTest, FontShadowGreyFollowsTheFill) {
  const tagPDColor white{255, 255, 255}, black{0, 0, 0}, dark{10, 10, 10}, red{200, 0, 0};
  const struct {
    // Without a fill, dark text on black gives 0, dark on white 128 and red on black 255. A fill
    // of type 0 swaps the two results on black, so it is not the same as no fill. Types 6 and 12
    // give 128 for red on black, and 7, 8 and 13 give no shadow at all.
    int fillKind;
    tagPDColor fillColour, fore, back;
    int grey;  // -1: no font shadow
  } cases[] = {
      {-1, {}, dark, black, 0},        {-1, {}, dark, white, 128},     {-1, {}, red, black, 255},
      {0, {}, dark, black, 255},       {0, {}, red, black, 0},         {0, {}, red, white, 128},
      {1, black, white, black, 128},   {1, black, red, black, 255},    {4, {0, 0, 200}, white, black, 0},
      {9, {0, 0, 200}, black, red, 255}, {11, {0, 0, 200}, red, red, 128}, {5, {}, white, black, 128},
      {5, {}, red, black, 255},        {6, {}, red, black, 128},       {12, {}, red, black, 128},
      {7, {}, red, black, -1},         {8, {}, red, black, -1},        {13, {}, red, black, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fillKind << " fore " << int(c.fore.red) << " back " << int(c.back.red));
    CPDShape s;
    CPDTextBox b;
    CPDParagraph para;
    tagPDFillFormat fill{};
    fill.SetColor(0, c.fillColour);
    GiveShape(s, -1, c.fillKind, {}, fill);
    CPDText run;
    // PlaceInShape would save the properties at once. Here the colours have to be in the record
    // first, so the steps are written out with SetColours ahead of SaveProperties.
    Place(run, L"ab", 240, 400, 0x80, 1000, 500);
    SetColours(run, c.fore, c.back);
    b.SetShape(&s);
    para.SetTextBox(&b, &page);
    run.SaveProperties(&page, 0);
    run.SetParagraph(&para);
    PDDrawRecorder recorder;
    GraphicContext gc{&recorder, PDFloatRect{}, 0};
    tagPDPoint at{1000, 500}, shadowAt{};
    tagPDColor colour{};
    ASSERT_EQ(run.GetFontShadow(&gc, &s, &at, &shadowAt, &colour, c.back, &page), c.grey >= 0);
    if (c.grey >= 0) {
      EXPECT_EQ(std::vector<int>({colour.red, colour.blue}), std::vector<int>({c.grey, c.grey}));
    }
    // An animated colour is used as it is, whatever the fill.
    run.ResetColor(tagPDColor{1, 2, 3});
    // This succeeds for the fill types 7, 8 and 13 as well, which refused a shadow a moment ago.
    ASSERT_TRUE(run.GetFontShadow(&gc, &s, &at, &shadowAt, &colour, c.back, &page));
    EXPECT_EQ(colour.green, 2);
  }
}

TEST_F(ShapeTextTest, EmbossColourFollowsTheFillAndIsRemembered) {
  const tagPDColor back{40, 50, 60};
  const struct {
    // The type decides which bytes of the fill give the colour: 1 and 5 read at offset 0; 2, 9, 10
    // and 11 at offset 4; 3 at offset 3, provided its sub-kind is not 0. Types 6 and 12 give
    // white, type 0 or no fill gives the run's back colour, and 7, 8 and 13 give no emboss.
    int fillKind;
    unsigned char subKind;
    bool embossed;
    tagPDColor want;
  } cases[] = {
      {-1, 0, true, back},        {0, 0, true, back},          {1, 0, true, {1, 2, 3}},
      {5, 0, true, {1, 2, 3}},    {2, 0, true, {5, 6, 7}},      {9, 0, true, {5, 6, 7}},
      {10, 0, true, {5, 6, 7}},   {11, 0, true, {5, 6, 7}},     {3, 1, true, {4, 5, 6}},
      {3, 2, true, {4, 5, 6}},    {3, 0, false, {}},            {6, 0, true, {255, 255, 255}},
      {12, 0, true, {255, 255, 255}}, {7, 0, false, {}},        {8, 0, false, {}},
      {13, 0, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fillKind << " " << int(c.subKind));
    CPDShape s;
    CPDTextBox b;
    CPDParagraph para;
    tagPDFillFormat fill{};
    for (unsigned char i = 0; i < 8; ++i) fill.payload[i] = i + 1;  // colours 1 2 3 at 0, 4 5 6 at 3, 5 6 7 at 4
    // Byte 0 has two readings: the sub-kind for type 3, and the red of the first colour for types
    // that read at offset 0, where it stays 1 to keep the colour 1 2 3 whole.
    fill.payload[0] = c.fillKind == 3 ? c.subKind : 1;
    GiveShape(s, -1, c.fillKind, {}, fill);
    CPDText run;
    Place(run, L"ab", 240, 400, 0x40, 1000, 500);
    SetColours(run, tagPDColor{200, 0, 0}, back);
    b.SetShape(&s);
    para.SetTextBox(&b, &page);
    run.SaveProperties(&page, 0);
    run.SetParagraph(&para);
    PDDrawRecorder recorder;
    GraphicContext gc{&recorder, PDFloatRect{}, 0};
    tagPDPoint at{1000, 500}, light{}, darkAt{};
    tagPDColor colour{};
    ASSERT_EQ(run.GetFontEmboss(&gc, &s, &at, &light, &darkAt, &colour, &page), c.embossed);
    if (!c.embossed) continue;
    EXPECT_EQ(std::vector<int>({colour.red, colour.green, colour.blue}),
              std::vector<int>({c.want.red, c.want.green, c.want.blue}));
    if (CPDFillFormat* f = s.GetCPDFillFormat(&page)) {
      // Found once: a later change of the fill does not change it.
      f->GetPDFillFormatStru().SetColor(0, tagPDColor{99, 99, 99});
      f->GetPDFillFormatStru().SetColor(4, tagPDColor{99, 99, 99});
      ASSERT_TRUE(run.GetFontEmboss(&gc, &s, &at, &light, &darkAt, &colour, &page));
      EXPECT_EQ(colour.red, c.want.red);
    }
  }
}

// A texture's emboss colour is its average as the renderer draws it; with no
// renderer installed the back colour stands in.
TEST_F(ShapeTextTest, TextureEmbossTakesTheRenderedAverage) {
  const tagPDColor back{40, 50, 60};
  // Static, because the hooks below are lambdas without a capture and still have to hand out the
  // fill they were given. It is cleared for each case, so a pointer left by one case cannot
  // satisfy the next.
  static CPDFillFormat* seen = nullptr;
  const struct {
    // The cases are no hook, a hook that supplies a colour, and a hook that returns false. A false
    // return counts like a missing hook: the run falls back to its back colour, and the emboss is
    // still drawn.
    PDTextureColorFn hook;
    tagPDColor want;
  } cases[] = {
      {nullptr, back},
      {[](CPDFillFormat* f, CPDDocument*, CPDWbPage*, tagPDColor* c) {
         seen = f;
         *c = tagPDColor{7, 8, 9};
         return true;
       },
       {7, 8, 9}},
      {[](CPDFillFormat*, CPDDocument*, CPDWbPage*, tagPDColor*) { return false; }, back},
  };
  for (const auto& c : cases) {
    PDSetTextureColorHook(c.hook);
    seen = nullptr;
    CPDShape s;
    CPDTextBox b;
    CPDParagraph para;
    tagPDFillFormat fill{};
    GiveShape(s, -1, 4, {}, fill);
    CPDText run;
    Place(run, L"ab", 240, 400, 0x40, 1000, 500);
    SetColours(run, tagPDColor{200, 0, 0}, back);
    b.SetShape(&s);
    para.SetTextBox(&b, &page);
    run.SaveProperties(&page, 0);
    run.SetParagraph(&para);
    PDDrawRecorder recorder;
    GraphicContext gc{&recorder, PDFloatRect{}, 0};
    tagPDPoint at{1000, 500}, light{}, darkAt{};
    tagPDColor colour{};
    ASSERT_TRUE(run.GetFontEmboss(&gc, &s, &at, &light, &darkAt, &colour, &page));
    EXPECT_EQ(std::vector<int>({colour.red, colour.green, colour.blue}),
              std::vector<int>({c.want.red, c.want.green, c.want.blue}));
    if (c.want.red == 7) {
      EXPECT_EQ(seen, s.GetCPDFillFormat(&page)) << "the shape's own fill is rendered";
    }
  }
  // The hook outlasts the test unless it is removed, and a later emboss over a fill of type 4
  // would call it.
  PDSetTextureColorHook(nullptr);
}

TEST_F(ShapeTextTest, ShadowPassDrawsTheTextsShadowWithTheShapes) {
  doc.SetOriginalDocVersion(100);
  const uint32_t textShadow = AddShadow(Outer(40, 0, {100, 0, 0}, 0));
  // Five calls are the shape's shadow, the text's shadow and the three emboss passes; without a
  // text shadow there are four. The two shadows add up, so the text's lands at 1000 + 100 + 40 / 2
  // = 1120.
  const struct {
    int32_t shadowID;
    size_t calls;
  } cases[] = {{static_cast<int32_t>(textShadow), 5}, {-1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shadowID);
    CPDShape s;
    CPDTextBox b;
    CPDParagraph para;
    GiveShape(s, 0, -1, Outer(100, 0, {9, 8, 7}, 30));
    CPDText run;
    PlaceInShape(run, s, b, para, 0x40);
    run.GetFontDescriptor(&page)->GetPDFontDescriptorStru().nShadowID = c.shadowID;
    PDDrawRecorder recorder;
    GraphicContext gc{&recorder, PDFloatRect{}, 0};
    run.Shadow(&gc, nullptr, &page);
    const std::vector<PDDrawCall> calls = TextCalls(recorder);
    ASSERT_EQ(calls.size(), c.calls);
    EXPECT_EQ(calls[0].values[0], 1100);  // the shape's shadow
    EXPECT_EQ(calls[0].values[6], 30);
    if (c.calls == 5) {
      // The text's shadow (half of 40 along x) moved with the shape's, in its colour.
      EXPECT_EQ(calls[1].values[0], 1120);
      EXPECT_EQ(calls[1].fore.red, 9);
      EXPECT_EQ(calls[1].values[6], 0);
    }
    EXPECT_EQ(calls.back().values[0], 1000);  // the last emboss pass; no plain text
  }
}

TEST_F(ShapeTextTest, DrawingRectanglesHoldTheOffsetShadow) {
  const struct {
    int kind;
    int16_t dx, dy;
    // The text is 200 by 300, so it grows by 20 + 60 = 80 across and 30 + 60 = 90 down, giving
    // 920, 410, 1280 and 890. An offset shadow extends only the sides it moves towards: dx 100
    // takes the right side from 1280 to 1380, and dy -50 takes the top from 410 to 360.
    std::vector<int> want;
  } cases[] = {
      {-1, 0, 0, {920, 410, 1280, 890}},
      {1, 100, -50, {920, 360, 1380, 890}},
      {14, -100, 50, {820, 410, 1280, 940}},
      {3, 100, 100, {920, 410, 1280, 890}},  // not an offset shadow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CPDShape s;
    CPDTextBox b;
    CPDParagraph para;
    tagPDShadowFormat shadow{};
    shadow.offsetX = c.dx;
    shadow.offsetY = c.dy;
    GiveShape(s, c.kind, -1, shadow);
    s.GetCPDShadowFormat(&page);  // resolved on this page, then kept
    CPDText run;
    b.SetShape(&s);
    para.SetTextBox(&b, &page);
    Place(run, L"ab", 240, 400, 0, 1000, 500);
    SetAdvances(run, {80, 120});  // 200 wide, 300 high
    run.SetParagraph(&para);
    const tagPDRect r = run.GetCurDrawingRectXP(nullptr);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), c.want);
  }
}

// A run in shape a of a group of shapes a and b, side by side.
class GroupTextTest : public ShapeTextTest {
 protected:
  void SetUp() override {
    ShapeTextTest::SetUp();
    // The group spans (1000, 1000) to (3000, 2000) with its centre at (2000, 1500), and shape a
    // fills the left half with its centre at (1500, 1500). The numbers expected in the tests below
    // follow from these two centres, so a change to the frame means working them out again.
    tagPDShapeGroup rec{};
    rec.position = {1000, 1000};
    rec.size = {2000, 1000};
    group.SetPDShapeGroupStru(rec);
    a.SetShapePosition(tagPDPoint{1000, 1000});
    a.SetShapeSize(tagPDSize{1000, 1000});
    b.SetShapePosition(tagPDPoint{2000, 1000});
    b.SetShapeSize(tagPDSize{1000, 1000});
    group.AddShapeItem(new tagPDShapeItem{1000, 1000, &a});
    group.AddShapeItem(new tagPDShapeItem{2000, 1000, &b});
    groupBox.SetShape(&a);
    groupParagraph.SetTextBox(&groupBox, &page);
  }
  void TearDown() override {
    // The items came from new and point to shapes a and b. They are dropped here, while both
    // shapes, being members of the fixture, still exist.
    group.DeleteAllShapeItems();
    ShapeTextTest::TearDown();
  }
  // "ab" at (1200, 1100), 800 wide and 300 high, saved in the group.
  void PlaceInGroup(CPDText& run, int16_t escapement = 0, uint8_t flags = 0) {
    Place(run, L"ab", 240, 400, 0, 1200, 1100, flags);
    SetAdvances(run, {300, 500});
    // Escapement and paragraph are set before SaveProperties: the saved rotation is derived from
    // the escapement, and the run reaches the group only through its paragraph, text box and
    // shape.
    run.GetFontDescriptor(&page)->GetPDFontDescriptorStru().nEscapement = escapement;
    run.SetParagraph(&groupParagraph);
    run.SaveProperties(&page, 0);
  }

  CPDShapeGroup group;
  CPDShape a, b;
  CPDTextBox groupBox;
  CPDParagraph groupParagraph;
};

TEST_F(GroupTextTest, SavingTakesTheRotationAndTheShapesCentre) {
  const struct {
    // The saved rotation is the escapement with its sign turned, and vertical text gets a quarter
    // turn more: -450 - 900 = -1350, and 0 - 900 = -900. The negative escapement -300 gives plain
    // 300, without the quarter turn, although that text is vertical too.
    int16_t escapement;
    uint8_t flags;
    int16_t rotation;
  } cases[] = {{450, 0, -450}, {450, kPDTextVertical, -1350}, {0, kPDTextVertical, -900}, {-300, kPDTextVertical, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.escapement << " " << int(c.flags));
    CPDText run;
    PlaceInGroup(run, c.escapement, c.flags);
    EXPECT_TRUE(run.GetSavedPropertiesFlagForCentQs());
    EXPECT_EQ(run.GetOrgRotation(), c.rotation);
    EXPECT_EQ(run.GetCurRotation(), c.rotation);
    EXPECT_EQ(run.GetOrgRotationCenter().x, 1500);  // shape a's centre
    EXPECT_EQ(run.GetCurRotationCenter().y, 1500);
  }
  // Without a group the state stays unsaved.
  CPDText alone;
  PlaceInParagraph(alone, L"ab", 0, 0, 0);
  EXPECT_FALSE(alone.GetSavedPropertiesFlagForCentQs());
  // Queries about the group answer zero for a run that has none.
  EXPECT_EQ(alone.GetOrgRefSize(nullptr).cx, 0);
  EXPECT_EQ(alone.CalcOrgAnimCenter(nullptr).x, 0);
}

TEST_F(GroupTextTest, PlacementFollowsTheGroupsFrame) {
  const struct {
    const char* name;
    tagPDPoint position;
    tagPDSize size;
    // Moving the frame adds (500, 200) to the run and to the shape's centre. Halved, x is 2000 +
    // (1200 - 2000) x 0.5 = 1600 and y is 1500 + (1100 - 1500) x 0.5 = 1300. Flipped, the start at
    // 1200 mirrors to 2800, and the run, 800 wide, then begins at 2800 - 800 = 2000.
    int32_t x, y, cx, cy, centreX, centreY;
    double zoomX;
  } cases[] = {
      {"moved", {1500, 1200}, {2000, 1000}, 1700, 1300, 800, 300, 2000, 1700, 1.0},
      // About the group's centre (2000, 1500).
      {"halved", {1000, 1000}, {1000, 500}, 1600, 1300, 400, 150, 1750, 1500, 0.5},
      // The run starts at the far edge and keeps a positive width.
      {"flipped", {1000, 1000}, {-2000, 1000}, 2000, 1100, 800, 300, 2500, 1500, -1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDText run;
    PlaceInGroup(run);
    group.SetCurRefPosition(c.position);
    group.SetCurRefSize(c.size);
    run.Scale(9.0f, 9.0f, nullptr);  // the numbers play no part
    EXPECT_EQ(run.GetPDTextStru().x, c.x);
    EXPECT_EQ(run.GetPDTextStru().y, c.y);
    EXPECT_EQ(run.GetCurPosition().x, c.x);
    EXPECT_EQ(run.GetFontSize().cx, c.cx);
    EXPECT_EQ(run.GetFontSize().cy, c.cy);
    EXPECT_EQ(run.GetCurRotationCenter().x, c.centreX);
    EXPECT_EQ(run.GetCurRotationCenter().y, c.centreY);
    EXPECT_EQ(run.GetZoomX(), c.zoomX);
    // The group is shared by all the cases, so its frame is put back for the next run to be placed
    // and saved in.
    group.SetCurRefPosition(tagPDPoint{1000, 1000});
    group.SetCurRefSize(tagPDSize{2000, 1000});
  }
}

TEST_F(GroupTextTest, TurningOrbitsTheGroupsCentre) {
  CPDText run;
  PlaceInGroup(run);
  group.SetCurRefRotation(900);
  // The argument 0 does not set the angle; the run takes 900, a quarter turn, from the group's
  // current rotation.
  run.Rotate(0, nullptr);
  EXPECT_EQ(run.GetCurRotation(), 900);
  // Shape a's centre (1500, 1500) turns a quarter about (2000, 1500); the
  // run moves with it.
  const tagPDPoint c = run.GetCurRotationCenter();
  EXPECT_EQ(c.x, 2000);
  // Either direction of turn passes, (2000, 1000) or (2000, 2000). The checks below then hold the
  // run to the same shift as the centre: its location is moved and not turned, while the angle is
  // kept apart in the rotation.
  EXPECT_EQ(std::abs(c.y - 1500), 500);
  EXPECT_EQ(run.GetPDTextStru().x - 1200, c.x - 1500);
  EXPECT_EQ(run.GetPDTextStru().y - 1100, c.y - 1500);
  // A whole turn moves nothing.
  CPDText again;
  PlaceInGroup(again);
  group.SetCurRefRotation(3600);
  again.Offset(0, 0, nullptr);
  EXPECT_EQ(again.GetCurRotationCenter().x, 1500);
  EXPECT_EQ(again.GetPDTextStru().x, 1200);
}

TEST_F(GroupTextTest, FontSizeScalesAboutTheFramesPosition) {
  CPDText run;
  PlaceInGroup(run);
  group.SetCurRefSize(tagPDSize{1000, 500});
  // Scale works about the group's centre, this call about the frame's position: halving took x to
  // 1600 there and takes it to 1100 here. The width goes from 800 to 400, and the shape's centre
  // to 1000 + (1500 - 1000) x 0.5 = 1250 on both axes.
  run.ResetFontSize(0.5f, 0.5f, nullptr);
  EXPECT_EQ(run.GetPDTextStru().x, 1100);  // (1200 - 1000) x 0.5 + 1000
  EXPECT_EQ(run.GetPDTextStru().y, 1100);  // the current y is kept
  EXPECT_EQ(run.GetFontSize().cx, 400);
  EXPECT_EQ(run.GetCurRotationCenter().x, 1250);
  EXPECT_EQ(run.GetCurRotationCenter().y, 1250);
  // A run outside any group stays where it is.
  CPDText alone;
  PlaceInParagraph(alone, L"ab", 0, 300, 400);
  alone.AdjustLocation(nullptr);
  alone.AdjustLocation2(nullptr);
  EXPECT_EQ(alone.GetPDTextStru().x, 300);
  EXPECT_EQ(alone.GetPDTextStru().y, 400);
}

}  // namespace
