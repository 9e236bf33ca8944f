// Format animation of shapes: private copies, colour slots, grey scale,
// transparency, faces and the shape's own formats. The page's formats must
// come out of every test as they went in.
#include <gtest/gtest.h>

#include <memory>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_anim_test_fakes.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"

namespace {

using pdshapetest::ShapeTest;

// The colours differ from one another in at least one channel, so a value that lands in the wrong
// slot fails a comparison.
constexpr tagPDColor kRed{255, 0, 0};
constexpr tagPDColor kGreen{0, 200, 0};
constexpr tagPDColor kBlue{0, 0, 255};
constexpr tagPDColor kGrey{128, 128, 128};

bool Eq(const tagPDColor& a, const tagPDColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// A colour list on the heap of exactly n entries, so that a read past it
// is caught.
struct ColourList {
  // The struct owns p: the allocation is made here and freed by the destructor. Hand p and n to
  // the calls and don't copy the struct, since a copy would hold the same pointer and free it
  // again.
  explicit ColourList(std::initializer_list<tagPDColor> cs)
      : n(static_cast<uint32_t>(cs.size())), p(static_cast<tagPDColor*>(PDAllocMem(cs.size() * sizeof(tagPDColor)))) {
    std::copy(cs.begin(), cs.end(), p);
  }
  ~ColourList() { PDFreeMem(p); }
  uint32_t n;
  tagPDColor* p;
};

// The list a GetCurColor gives, freed.
template <class F>
std::vector<tagPDColor> Take(F get) {
  // A callee that returns a list has to write count itself. If it left the 99 standing, the copy
  // below would run off the end of the list.
  uint32_t count = 99;
  tagPDColor* list = get(count);
  // A null list becomes an empty vector and count is dropped, so tests that care what count holds
  // after a null result call GetCurColor directly.
  if (list == nullptr) return {};
  std::vector<tagPDColor> out(list, list + count);
  PDFreeMem(list);
  return out;
}

// Builds formats and shapes on the page that ShapeTest provides. A test adds everything it needs
// first, takes PageFormats() as a snapshot, animates, and compares with a second snapshot; a
// format added after the first snapshot would itself make the two differ.
class FormatAnimTest : public ShapeTest {
 protected:
  // Returns the id under which the page holds the format, ready to pass to Shape() as the fill.
  uint32_t AddFillRecord(const tagPDFillFormat& r) {
    auto* f = new CPDFillFormat;
    f->SetPDFillFormatStru(r);
    return Add(f);
  }
  uint32_t AddLineRecord(const tagPDStrokeLineFormat& r) {
    auto* l = new CPDStrokeLineFormat;
    l->SetPDStrokeLineFormatStru(r);
    return Add(l);
  }
  // Kind 1 reads its colour from the first three bytes of colorData. The rest of the record stays
  // zero, so a field that a call fills in shows up against it.
  tagPDStrokeLineFormat SolidLine(tagPDColor c, uint16_t width = 20) {
    tagPDStrokeLineFormat r{};
    r.fillKind = 1;
    r.width = width;
    r.colorData[0] = c.red;
    r.colorData[1] = c.green;
    r.colorData[2] = c.blue;
    return r;
  }
  // Sets both the shadow's id and the shape's shadow flag, with the other flags kept.
  // ShadowFieldsByBit relies on the type 1 and the offset of 30 given here.
  void GiveShadow(CPDShape* s, tagPDColor c) {
    auto* f = new CPDShadowFormat;
    tagPDShadowFormat r{};
    r.shadowType = 1;
    r.color = c;
    r.offsetX = 30;
    f->SetShadowFormatStru(r);
    s->SetShapeShadowID(Add(f));
    s->SetShapeFlag(s->GetShapeFlag() | CPDShape::kFlagShadow);
  }
  // Puts the shape in a group of its own, so a call through GetShapeGroup() reaches this shape and
  // no other. Tests that need several shapes in one group use AddShape and AddGroup themselves.
  CPDShape* Shape(uint32_t fill, uint32_t line) {
    CPDShape* s = AddShape(new CPDShape, fill, line);
    AddGroup({s})->GetPDShapeGroupStru().size = {1000, 500};
    return s;
  }
  // Every format on the page, written out, to compare after a test.
  std::vector<pdobjtest::Bytes> PageFormats() {
    std::vector<pdobjtest::Bytes> out;
    // Walks by type and then by id, so an unchanged page gives the same list twice, while a format
    // added or dropped changes its length. Ids of 64 and above are not looked at; a test that
    // makes more objects than that needs a higher bound.
    for (unsigned short type : {82, 83, 86, 87}) {
      for (uint32_t id = 0; id < 64; ++id) {
        if (CPDIDObject* o = page->GetObjectByIDandType(id, type)) out.push_back(pdobjtest::Write(*o, PDSER_CURRENT));
      }
    }
    return out;
  }
};

TEST_F(FormatAnimTest, LineWidthScalesFromTheStoredWidth) {
  struct Row {
    uint16_t width;
    float s;
    uint16_t scaled;
  };
  // The rows cover plain scaling (20 x 2 = 40), a floor of 15 (1 x 0.1 would be 0.1), a result
  // exactly on the floor (30 x 0.5), and a negative scale that counts by its size (100 x 1.5 =
  // 150). Were the second call to start from the first one's result, 20 would end at 80.
  for (const Row& r : {Row{20, 2.0f, 40}, Row{1, 0.1f, 15}, Row{30, 0.5f, 15}, Row{100, -1.5f, 150}}) {
    SCOPED_TRACE(r.width);
    CPDShape* s = Shape(CPDShape::kNoID, AddLineRecord(SolidLine(kRed, r.width)));
    // Taken inside the loop because each row leaves one more line format on the page.
    const auto before = PageFormats();
    s->Scale(r.s, r.s, nullptr);
    s->Scale(r.s, r.s, nullptr);  // not compounded
    EXPECT_EQ(s->GetCPDStrokeLineFormat(nullptr)->GetPDStrokeLineFormatStru().width, r.scaled);
    // The width was changed in a copy private to the shape; the Org getter still gives the page's
    // format.
    EXPECT_NE(s->GetCPDStrokeLineFormat(nullptr), s->GetCPDStrokeLineFormatOrg(nullptr));
    EXPECT_EQ(PageFormats(), before);
  }
}

// Selector bits as the rows use them: 0x0001 fill, 0x0002 line, 0x0040 and 0x0080 the fill's fore
// and back, 0x0100 and 0x0200 the line's. Colours come back from the lowest bit to the highest,
// and a slot the format lacks is left out instead of being padded, so the list can be shorter than
// the number of bits.
TEST_F(FormatAnimTest, CurrentColoursBySlotAndKind) {
  tagPDFillFormat pattern{};
  pattern.fillType = 2;
  // Where the colours sit depends on the fill type: 1 and 4 for a pattern, 3 and 6 for a gradient
  // of type 3, 4 and 7 for type 9. Fore and back are three apart, one step for each channel.
  pattern.SetColor(1, kGreen);
  pattern.SetColor(4, kBlue);
  tagPDFillFormat grad1{};
  grad1.fillType = 3;
  // For type 3, payload[0] decides how many colours are read: with 1 the back slot yields nothing,
  // with 2 it yields the colour at 6.
  grad1.payload[0] = 1;
  grad1.SetColor(3, kBlue);
  tagPDFillFormat grad2 = grad1;
  grad2.payload[0] = 2;
  grad2.SetColor(6, kGreen);
  tagPDFillFormat gradEx{};
  gradEx.fillType = 9;
  gradEx.payload[0] = 2;
  gradEx.SetColor(4, kRed);
  gradEx.SetColor(7, kBlue);
  tagPDFillFormat xml{};
  xml.fillType = 13;
  xml.stops = std::make_shared<PDGradientStopList>(PDGradientStopList{{kGreen, 0, 0}, {kBlue, 0, 100}});
  tagPDFillFormat colour{};
  colour.fillType = 1;
  colour.SetColor(0, kRed);
  tagPDStrokeLineFormat patLine{};
  patLine.fillKind = 2;
  // Fore starts at byte 1 and back at byte 4. Setting just their red bytes gives {9, 0, 0} and {7,
  // 0, 0} in the expected list.
  patLine.colorData[1] = 9;
  patLine.colorData[4] = 7;
  // The whole-fill and whole-line bits give this key for a pattern, which has no single colour to
  // report.
  const tagPDColor key = kPDTransparencyKeyColor;
  struct Row {
    const char* name;
    tagPDFillFormat fill;
    tagPDStrokeLineFormat line;
    uint16_t which;
    std::vector<tagPDColor> expected;
  };
  const Row rows[] = {
      {"pattern fill, red line", pattern, SolidLine(kRed), 0x0001 | 0x0002, {key, kRed}},
      {"colour fill", colour, SolidLine(kRed), 0x0001 | 0x0040, {kRed, kRed}},
      {"xml first stop", xml, SolidLine(kRed), 0x0001 | 0x0040 | 0x0080, {kGreen}},
      {"pattern fore and back", pattern, SolidLine(kRed), 0x0040 | 0x0080, {kGreen, kBlue}},
      {"one-colour gradient", grad1, SolidLine(kRed), 0x0040 | 0x0080, {kBlue}},
      {"two-colour gradient", grad2, SolidLine(kRed), 0x0040 | 0x0080, {kBlue, kGreen}},
      {"extended gradient", gradEx, SolidLine(kRed), 0x0040 | 0x0080, {kRed, kBlue}},
      {"pattern line", colour, patLine, 0x0002 | 0x0100 | 0x0200, {key, {9, 0, 0}, {7, 0, 0}}},
      {"solid line fore, no back", colour, SolidLine(kGreen), 0x0100 | 0x0200, {kGreen}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CPDShape* s = Shape(AddFillRecord(r.fill), AddLineRecord(r.line));
    const auto got = Take([&](uint32_t& n) { return s->GetCurColor(n, r.which, nullptr); });
    // Has to stop the test on a mismatch, because the loop below indexes expected by the size of
    // got.
    ASSERT_EQ(got.size(), r.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Eq(got[i], r.expected[i])) << i;
  }
  // Nothing the shape has: no list.
  CPDShape* bare = Shape(CPDShape::kNoID, CPDShape::kNoID);
  // Starts at 5 so that the 0 checked below must have been written by the call.
  uint32_t n = 5;
  EXPECT_EQ(bare->GetCurColor(n, 0x0001 | 0x0002 | 0x0004 | 0x0008, nullptr), nullptr);
  EXPECT_EQ(n, 0u);
}

TEST_F(FormatAnimTest, OneColourPaintsEverySlotAndTheKeyRestores) {
  CPDShape* s = Shape(AddFill(1, kGreen), AddLineRecord(SolidLine(kRed)));
  GiveShadow(s, kGrey);
  const auto before = PageFormats();
  ColourList blue{kBlue};
  // Starts at 7 to show that the call sets index. A list of one entry is shared by the selected
  // slots and not used up, so it comes out as 0.
  uint32_t index = 7;
  s->ResetColor(blue.p, blue.n, index, 0x0001 | 0x0004, nullptr);
  EXPECT_EQ(index, 0u);
  EXPECT_TRUE(Eq(s->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().GetColor(0), kBlue));
  EXPECT_TRUE(Eq(s->GetCPDShadowFormat(nullptr)->GetShadowFormatStru().color, kBlue));
  EXPECT_EQ(PageFormats(), before);

  ColourList key{kPDTransparencyKeyColor};
  // The key undoes a fill colour by dropping the private copy, so the getter gives the page's
  // format again. A shadow is treated differently: its copy stays and holds the key as its colour.
  s->ResetColor(key.p, key.n, index, 0x0001 | 0x0004, nullptr);
  EXPECT_EQ(s->GetCPDFillFormat(nullptr), s->GetCPDFillFormatOrg(nullptr));
  EXPECT_TRUE(PDIsTransparencyKey(s->GetCPDShadowFormat(nullptr)->GetShadowFormatStru().color));
  EXPECT_EQ(PageFormats(), before);
}

TEST_F(FormatAnimTest, OneEntryPerSlotAndNeverPastTheList) {
  CPDShape* s = Shape(AddFill(2, kGreen), AddLineRecord(SolidLine(kRed)));
  GiveShadow(s, kGrey);
  ColourList three{kBlue, kGreen, kRed};
  uint32_t index = 0;
  // Entries are used up in the order fill, line, shadow: blue, green, red. The index of 3 tells
  // the caller where the next shape's entries would begin.
  s->ResetColor(three.p, three.n, index, 0x0001 | 0x0002 | 0x0004, nullptr);
  EXPECT_EQ(index, 3u);
  const tagPDFillFormat& f = s->GetCPDFillFormat(nullptr)->GetPDFillFormatStru();
  EXPECT_EQ(f.fillType, 1);  // a pattern became a colour fill
  EXPECT_EQ(f.payload[3], 0);
  EXPECT_TRUE(Eq(f.GetColor(0), kBlue));
  const auto line = Take([&](uint32_t& n) { return s->GetCurColor(n, 0x0002, nullptr); });
  ASSERT_EQ(line.size(), 1u);
  EXPECT_TRUE(Eq(line[0], kGreen));
  // Two entries for three slots: the third is left as it was.
  CPDShape* t = Shape(AddFill(1, kGreen), AddLineRecord(SolidLine(kRed)));
  GiveShadow(t, kGrey);
  // Both entries are the same blue, yet the shadow stays grey: sharing one colour among the slots
  // depends on the count being 1, not on the colours being equal. The index goes in as 3 from the
  // call above and comes out as 2, so it is set afresh and not added to.
  ColourList two{kBlue, kBlue};
  t->ResetColor(two.p, two.n, index, 0x0001 | 0x0002 | 0x0004, nullptr);
  EXPECT_EQ(index, 2u);
  EXPECT_TRUE(Eq(t->GetCPDShadowFormat(nullptr)->GetShadowFormatStru().color, kGrey));
}

TEST_F(FormatAnimTest, GroupHandsEachShapeTheRestOfTheList) {
  CPDShape* a = AddShape(new CPDShape, AddFill(1, kGreen), AddLineRecord(SolidLine(kRed)));
  CPDShape* b = AddShape(new CPDShape, AddFill(1, kGreen), AddLineRecord(SolidLine(kRed)));
  CPDShape* c = AddShape(new CPDShape, AddFill(1, kGreen), AddLineRecord(SolidLine(kRed)));
  CPDShapeGroup* g = AddGroup({a, b, c});
  {
    // Five entries for six slots. Shape a takes blue and red, b takes grey and green, and c gets a
    // list of one, so the one-colour rule applies to it.
    ColourList list{kBlue, kRed, kGrey, kGreen, kBlue};
    g->ResetColor(list.p, list.n, 0x0001 | 0x0002, nullptr);
    EXPECT_TRUE(Eq(a->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().GetColor(0), kBlue));
    EXPECT_TRUE(Eq(b->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().GetColor(0), kGrey));
    // c is handed the one entry left, which then paints both its slots.
    EXPECT_TRUE(Eq(c->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().GetColor(0), kBlue));
    const auto cLine = Take([&](uint32_t& n) { return c->GetCurColor(n, 0x0002, nullptr); });
    ASSERT_EQ(cLine.size(), 1u);
    EXPECT_TRUE(Eq(cLine[0], kBlue));
  }
  // The list was freed at the end of the block, so these colours come from the shapes' own
  // formats. Two per shape in item order makes six: all[1] is a's line and all[5] is c's line.
  const auto all = Take([&](uint32_t& n) { return g->GetCurColor(n, 0x0001 | 0x0002, nullptr); });
  ASSERT_EQ(all.size(), 6u);
  EXPECT_TRUE(Eq(all[1], kRed));
  EXPECT_TRUE(Eq(all[5], kBlue));
  // A selector for single shapes does nothing to a group of three.
  ColourList one{kGrey};
  g->ResetColor(one.p, one.n, 0x0001 | 0x0400, nullptr);
  EXPECT_TRUE(Eq(a->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().GetColor(0), kBlue));
  uint32_t n = 0;
  EXPECT_EQ(g->GetCurColor(n, 0x0001 | 0x0400, nullptr), nullptr);
}

// Reading this fill with bit 0x0001 gives its first stop, green. Setting that same green therefore
// counts as going back, and the stored gradient returns in place of a plain green fill.
TEST_F(FormatAnimTest, XmlGradientFirstStopRestoresTheStoredFill) {
  tagPDFillFormat xml{};
  xml.fillType = 13;
  xml.stops = std::make_shared<PDGradientStopList>(PDGradientStopList{{kGreen, 0, 0}, {kBlue, 0, 100}});
  CPDShape* s = Shape(AddFillRecord(xml), CPDShape::kNoID);
  ColourList red{kRed};
  uint32_t index = 0;
  // Any other colour replaces the gradient with a plain fill, so the second call has something to
  // undo.
  s->ResetColor(red.p, red.n, index, 0x0001, nullptr);
  EXPECT_EQ(s->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().fillType, 1);
  ColourList green{kGreen};
  s->ResetColor(green.p, green.n, index, 0x0001, nullptr);
  EXPECT_EQ(s->GetCPDFillFormat(nullptr), s->GetCPDFillFormatOrg(nullptr));
  EXPECT_EQ(s->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().fillType, 13);
}

TEST_F(FormatAnimTest, OneColourGradientTakesTheBackSlotAsItsColour) {
  tagPDFillFormat grad{};
  grad.fillType = 3;
  grad.payload[0] = 1;
  grad.SetColor(3, kBlue);
  // In a two-colour gradient byte 6 would begin the second colour. Here it has to survive, so the
  // back colour must be written at 3 and not at 6.
  grad.payload[6] = 40;
  CPDShape* s = Shape(AddFillRecord(grad), CPDShape::kNoID);
  ColourList red{kRed};
  uint32_t index = 0;
  s->ResetColor(red.p, red.n, index, 0x0080, nullptr);
  const tagPDFillFormat& r = s->GetCPDFillFormat(nullptr)->GetPDFillFormatStru();
  EXPECT_TRUE(Eq(r.GetColor(3), kRed));
  EXPECT_EQ(r.payload[6], 40);  // the shade degree stays
  uint32_t n = 9;
  // Writing and reading differ: the back bit sets the only colour of such a gradient, but reading
  // with it gives no list and a count of 0.
  EXPECT_EQ(s->GetCurColor(n, 0x0080, nullptr), nullptr);
  EXPECT_EQ(n, 0u);
}

// FaceOff sets the kind to 0 and keeps the old one for the way back; FaceOffAttribute takes 0 for
// off and 1 for on. If a second FaceOff saved the kind again, it would save 0 and the gradient
// could not return.
TEST_F(FormatAnimTest, FacesGoOffAndComeBack) {
  tagPDFillFormat grad{};
  grad.fillType = 3;
  grad.payload[0] = 2;
  CPDShape* s = Shape(AddFillRecord(grad), AddLineRecord(SolidLine(kRed)));
  const auto before = PageFormats();
  EXPECT_EQ(s->GetFace(CPDShape::kPartFill, nullptr), 1);
  s->FaceOffAttribute(CPDShape::kPartFill, 0, nullptr);
  EXPECT_EQ(s->GetFace(CPDShape::kPartFill, nullptr), 0);
  s->FaceOff(CPDShape::kPartFill, nullptr);  // already off: the kind saved stays 3
  s->FaceOffAttribute(CPDShape::kPartFill, 1, nullptr);
  EXPECT_EQ(s->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().fillType, 3);
  s->FaceOff(CPDShape::kPartLine, nullptr);
  EXPECT_EQ(s->GetFace(CPDShape::kPartLine, nullptr), 0);
  // 9 is not a part the shape knows: its face reads as 0, and turning it off changes nothing.
  EXPECT_EQ(s->GetFace(9, nullptr), 0);
  s->FaceOff(9, nullptr);
  EXPECT_EQ(PageFormats(), before);
}

TEST_F(FormatAnimTest, MissingFormatsAreMadeOnceAndNeverStored) {
  CPDShape* s = Shape(CPDShape::kNoID, CPDShape::kNoID);
  // Written before any format is made, to compare with the shape's record at the end.
  const auto stored = pdobjtest::Write(*s, PDSER_CURRENT);
  // With no format to ask, fill and line both report 100, the same value that the formats made
  // below start with.
  EXPECT_EQ(s->GetCurTransparency(0x01, nullptr), 100);
  EXPECT_EQ(s->GetCurTransparency(0x03, nullptr), 100);
  s->FaceOn(CPDShape::kPartFill, nullptr);
  CPDFillFormat* fill = s->GetCPDFillFormat(nullptr);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(s->GetCPDFillFormatOrg(nullptr), nullptr);
  const tagPDFillFormat& f = fill->GetPDFillFormatStru();
  EXPECT_EQ(f.fillType, 1);
  EXPECT_TRUE(Eq(f.GetColor(0), {187, 224, 227}));
  EXPECT_EQ(f.payload[3], 100);
  s->FaceOn(CPDShape::kPartFill, nullptr);
  // Neither a second FaceOn nor NewFillFormat replaces a format that exists. The pointer fill and
  // the reference f stay good because of that.
  s->NewFillFormat();
  EXPECT_EQ(s->GetCPDFillFormat(nullptr), fill);
  // Restoring keeps a format of the shape's own.
  s->RestoreFillFormat();
  EXPECT_EQ(s->GetCPDFillFormat(nullptr), fill);

  s->FaceOn(CPDShape::kPartLine, nullptr);
  const tagPDStrokeLineFormat& l = s->GetCPDStrokeLineFormat(nullptr)->GetPDStrokeLineFormatStru();
  EXPECT_EQ(l.fillKind, 1);
  EXPECT_EQ(l.dashStyle, 1);
  EXPECT_EQ(l.lineStyle, 1);
  EXPECT_EQ(l.width, 15);
  EXPECT_EQ(l.colorData[3], 100);
  s->FaceOn(CPDShape::kPartShadow, nullptr);
  const tagPDShadowFormat& sh = s->GetCPDShadowFormat(nullptr)->GetShadowFormatStru();
  EXPECT_EQ(sh.shadowType, 1);
  EXPECT_EQ(sh.transparency, 100);
  EXPECT_TRUE(Eq(sh.color, kGrey));
  s->FaceOn(CPDShape::kPartThreeD, nullptr);
  // The flag is set for the getter below and cleared again afterwards, so that the shape's flags
  // are as they were when stored was written.
  s->SetShapeFlag(s->GetShapeFlag() | CPDShape::kFlagThreeD);
  const tagPDThreeDFormat& t = s->GetCPDThreeDFormat(nullptr)->GetPDThreeDFormatStru();
  EXPECT_EQ(t.style, 1);
  EXPECT_EQ(t.styleBytes[1], 2);
  EXPECT_TRUE(Eq(t.color, {187, 224, 227}));
  s->SetShapeFlag(s->GetShapeFlag() & ~CPDShape::kFlagThreeD);

  s->ResetTransparency(40, 0x03, nullptr);
  EXPECT_EQ(s->GetCurTransparency(0x01, nullptr), 40);
  EXPECT_EQ(s->GetCurTransparency(0x02, nullptr), 40);
  // The record written keeps the stored ids, not the own formats' marks.
  EXPECT_EQ(pdobjtest::Write(*s, PDSER_CURRENT), stored);
}

TEST_F(FormatAnimTest, TransparencyTurnsFillAndLineIntoPlainColours) {
  CPDShape* s = Shape(AddFill(2, kGreen), AddLine(2));
  const auto before = PageFormats();
  // Bit 0x01 touches the fill alone, so the line getter still gives the page's format until the
  // 0x02 call below.
  s->ResetTransparency(60, 0x01, nullptr);
  EXPECT_EQ(s->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().fillType, 1);
  EXPECT_EQ(s->GetCurTransparency(0x01, nullptr), 60);
  EXPECT_EQ(s->GetCPDStrokeLineFormat(nullptr), s->GetCPDStrokeLineFormatOrg(nullptr));
  s->ResetTransparency(30, 0x02, nullptr);
  EXPECT_EQ(s->GetCPDStrokeLineFormat(nullptr)->GetPDStrokeLineFormatStru().fillKind, 1);
  EXPECT_EQ(s->GetCurTransparency(0x02, nullptr), 30);
  EXPECT_EQ(PageFormats(), before);
}

TEST_F(FormatAnimTest, GreyScaleAndBack) {
  tagPDFillFormat pic{};
  pic.fillType = 12;
  pic.payload[8] = 1;
  tagPDStrokeLineFormat patLine{};
  patLine.fillKind = 2;
  patLine.colorData[1] = 255;
  // Fore is {255, 0, 0} from byte 1 and back is {0, 255, 0} from byte 4. Byte 4 starts at 0, so
  // finding 150 there shows that the grey is written to the channels that were empty too.
  patLine.colorData[5] = 255;
  CPDShape* white = Shape(AddFill(1, {255, 255, 255}), AddLineRecord(patLine));
  CPDShape* picture = Shape(AddFillRecord(pic), AddLineRecord(SolidLine(kRed)));
  const auto before = PageFormats();
  CPDShapeGroup* g = white->GetShapeGroup();
  // One shape is greyed through its group and the other directly, so both entries are covered. An
  // argument of 0 turns grey on, and 1 goes back to the stored formats.
  g->OnGrayScale(0);
  picture->OnGrayScale(0);
  // White comes to 253, not 255, because the weighted shares are cut down to whole numbers: red
  // gives 76 and green 150, as below, which leaves 27.
  EXPECT_TRUE(Eq(white->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().GetColor(0), {253, 253, 253}));
  const tagPDStrokeLineFormat& l = white->GetCPDStrokeLineFormat(nullptr)->GetPDStrokeLineFormatStru();
  EXPECT_EQ(l.colorData[1], 76);  // (77 x 255) >> 8
  EXPECT_EQ(l.colorData[4], 150);  // (151 x 255) >> 8
  // The picture fill shows its change in payload byte 8 of the private copy; the stored record
  // keeps its 1, as the snapshot below confirms.
  EXPECT_EQ(picture->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().payload[8], 0x12);
  const tagPDStrokeLineFormat& red = picture->GetCPDStrokeLineFormat(nullptr)->GetPDStrokeLineFormatStru();
  EXPECT_EQ(red.colorData[0], 76);
  EXPECT_EQ(PageFormats(), before);
  g->OnGrayScale(1);
  picture->OnGrayScale(1);
  EXPECT_EQ(white->GetCPDFillFormat(nullptr), white->GetCPDFillFormatOrg(nullptr));
  EXPECT_EQ(white->GetCPDStrokeLineFormat(nullptr), white->GetCPDStrokeLineFormatOrg(nullptr));
  EXPECT_EQ(picture->GetCPDFillFormat(nullptr), picture->GetCPDFillFormatOrg(nullptr));
}

TEST_F(FormatAnimTest, ShadowFieldsByBit) {
  CPDShape* s = Shape(CPDShape::kNoID, CPDShape::kNoID);
  GiveShadow(s, kGrey);
  const auto before = PageFormats();
  tagPDShadowFormat in{};
  in.shadowType = 5;
  in.color = kRed;
  in.offsetX = -7;
  in.offsetY = 9;
  in.transparency = 50;
  // Bit 0x02 takes the colour and 0x08 the vertical offset. The other fields of in differ from the
  // stored ones on purpose, so a field copied without its bit would show: type 5 against 1, offset
  // -7 against 30, transparency 50 against 0.
  s->ResetShadowFormat(in, 0x02 | 0x08);
  const tagPDShadowFormat out = s->GetCurShadowFormat();
  EXPECT_EQ(out.shadowType, 1);
  EXPECT_TRUE(Eq(out.color, kRed));
  EXPECT_EQ(out.offsetX, 30);
  EXPECT_EQ(out.offsetY, 9);
  EXPECT_EQ(out.transparency, 0);
  s->RestoreShadowFormat();
  EXPECT_TRUE(Eq(s->GetCurShadowFormat().color, kGrey));
  EXPECT_EQ(PageFormats(), before);
  CPDShape* none = Shape(CPDShape::kNoID, CPDShape::kNoID);
  // A shape without a shadow gives a record with type 0, so callers can ask without checking
  // first.
  EXPECT_EQ(none->GetCurShadowFormat().shadowType, 0);
}

}  // namespace
