/*
 * Draws short runs of text into a recording context, then checks the recorded operations, the
 * state left in the font space and the remembered text position. A run goes through the fixture's
 * Draw or straight into MacDrawTextFFusion; a face held by the font space shows up as image
 * operations, a system face as text operations. The font space belongs to the active document that
 * the base fixture sets before each test and resets after it. Descriptor and text parameters are
 * fixture members, so what one run sets is still there for the next run of the same test.
 */
#include "documentshare/zpdf/pdmac/pd_text_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/tests/pd_text_draw_test_util.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/font_lookup.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::RecordingContext;
using K = RecordingContext::OpKind;

class TextDrawTest : public pdtextdraw::FaceTest {
 protected:
  // A run of text in the face, cell (width, height), drawn at (x, y).
  int Draw(platform::gfx::Context& cg, const wchar_t* face, const std::wstring& text, tagPDPoint cell,
           tagPDPoint at, unsigned char scaled, short mapMode = GraphicContext::kMapPixels) {
    // A new graphic context for each call, so the map mode never carries over from an earlier run,
    // while param_ and desc_ do.
    GraphicContext gc(&cg, PDFloatRect{0, 0, 400, 400}, 0);
    gc.SetMapMode(mapMode);
    GraphicContext* handle = &gc;
    // The parameter points into the fixture's own copy, so pText stays valid after the caller's
    // string is gone, until the next Draw replaces the copy. The count is in characters, not
    // bytes.
    chars_ = text;
    param_.pText = chars_.c_str();
    param_.dwCount = static_cast<uint32_t>(chars_.size());
    param_.pFontDesc = &desc_;
    tagPDPoint reference = at;
    return MacDrawTextFFusion(&handle, at, cell, reference, RGBColor{}, RGBColor{0xFFFF, 0, 0}, face, param_,
                              scaled);
  }
  void SetDescriptor(int16_t height, uint16_t weight = 400, uint8_t style = 0) {
    // Starts from a fresh record, so a call that leaves out weight and style puts them back to 400
    // and 0 instead of keeping the last ones. The height is in the units of the run's map mode.
    tagPDFontDescriptor d;
    d.nHeight = height;
    d.wWeight = weight;
    d.byStyle = style;
    desc_.SetPDFontDescriptorStru(d);
  }

  CPDFontDescriptor desc_;
  PDTextParameter param_;
  std::wstring chars_;
};

TEST_F(TextDrawTest, MissingContextFaceOrCharactersDrawsNothingAndFails) {
  SetDescriptor(100);
  RecordingContext rec;
  GraphicContext gc(&rec, PDFloatRect{0, 0, 10, 10}, 0);
  GraphicContext* handle = &gc;
  tagPDPoint at{0, 0}, cell{0, 100}, ref{0, 0};
  PDTextParameter p;
  const std::wstring text = L"A";
  p.pText = text.c_str();
  p.dwCount = 1;
  p.pFontDesc = &desc_;
  // Direct calls, because Draw cannot pass a null handle. The document is dropped last: without it
  // a call fails whatever its arguments are, and the checks before it would prove nothing.
  EXPECT_EQ(MacDrawTextFFusion(nullptr, at, cell, ref, {}, {}, L"Box", p, 1), 0);
  EXPECT_EQ(MacDrawTextFFusion(&handle, at, cell, ref, {}, {}, nullptr, p, 1), 0);
  PDTextParameter none = p;
  none.pText = nullptr;
  EXPECT_EQ(MacDrawTextFFusion(&handle, at, cell, ref, {}, {}, L"Box", none, 1), 0);
  // No active document, so no font space.
  PDResetActiveDoc();
  EXPECT_EQ(MacDrawTextFFusion(&handle, at, cell, ref, {}, {}, L"Box", p, 1), 0);
  // One recorder stands behind the handle throughout, so these two checks cover the failed calls
  // together.
  EXPECT_TRUE(rec.OpsOfKind(K::kDrawImage).empty());
  EXPECT_TRUE(rec.OpsOfKind(K::kDrawText).empty());
}

// Nothing to draw counts as success (1), unlike missing input (0). The descriptor keeps its height
// of 100 in both cases, so it is the cell's zero height that stops the second run.
TEST_F(TextDrawTest, EmptyRunOrZeroHeightDrawsNothingAndSucceeds) {
  SetDescriptor(100);
  const struct {
    std::wstring text;
    tagPDPoint cell;
  } cases[] = {{L"", {0, 100}}, {L"A", {40, 0}}};
  for (const auto& c : cases) {
    RecordingContext rec;
    EXPECT_EQ(Draw(rec, L"Box", c.text, c.cell, {10, 10}, 1), 1);
    EXPECT_TRUE(rec.OpsOfKind(K::kDrawImage).empty());
    EXPECT_TRUE(rec.OpsOfKind(K::kDrawText).empty());
    // The graphics state saved for the run is restored.
    EXPECT_EQ(rec.OpsOfKind(K::kSave).size(), rec.OpsOfKind(K::kRestore).size());
  }
}

TEST_F(TextDrawTest, ScaleAndEnlargeFactorsFollowTheCell) {
  const struct {
    tagPDPoint cell;
    unsigned char scaled;
    float scale, enlarge;
    // The height the font space ends up with, which is cell.y x scale in each row: 240 x 100 / 240
    // = 100, and 12 x 1 = 12. The enlargement drops out again.
    int16_t deviceHeight;
  } cases[] = {
      {{12, 240}, 1, 100.0f / 240, 1, 100},  // 240 x 100 / 240
      {{8, 12}, 1, 1, 100, 12},              // 1200 / 100
      {{8, 12}, 0, 1, 100, 12},              // map mode 1: pixels as they are
      {{300, 50}, 0, 1, 1, 50},              // scaling only for scaled runs
  };
  // The rows share one font space, so a run has to set both factors afresh: the second row expects
  // a scale of 1 right after the first has left 100 / 240 there.
  for (const auto& c : cases) {
    SetDescriptor(static_cast<int16_t>(c.cell.y));
    RecordingContext rec;
    ASSERT_EQ(Draw(rec, L"Box", L"A", c.cell, {10, 10}, c.scaled), 1);
    EXPECT_FLOAT_EQ(space()->GetSCALEFACTOR(), c.scale);
    EXPECT_FLOAT_EQ(space()->GetENLARGEFACTOR(), c.enlarge);
    ASSERT_NE(space()->GetCurrentDesc(), nullptr);
    EXPECT_EQ(space()->GetCurrentDesc()->height, c.deviceHeight);
  }
}

TEST_F(TextDrawTest, TwipsAreConvertedOnPlainRuns) {
  // Descriptor, cell and position are all in twips here, 15 to the pixel: 1500 / 15 = 100 and 3000
  // / 15 = 200.
  SetDescriptor(1500);
  param_.byTextFlags = 0x12;  // left, baseline
  RecordingContext rec;
  // 1500 twips high at (1500, 3000): 100 pixels at (100, 200).
  ASSERT_EQ(Draw(rec, L"Box", L"A", {0, 1500}, {1500, 3000}, 0, GraphicContext::kMapTwips), 1);
  ASSERT_NE(space()->GetCurrentDesc(), nullptr);
  EXPECT_EQ(space()->GetCurrentDesc()->height, 100);
  const auto images = rec.OpsOfKind(K::kDrawImage);
  ASSERT_EQ(images.size(), 1u);
  // The box glyph starts 10 pixels right of the pen.
  EXPECT_NEAR(images[0].rect.origin.x, 110, 1);
}

TEST_F(TextDrawTest, EmbeddedFaceDrawsGlyphImagesInTheSecondColour) {
  SetDescriptor(100);
  RecordingContext rec;
  ASSERT_EQ(Draw(rec, L"Box", L"A", {0, 100}, {100, 150}, 1), 1);
  // One character gives one image and no text operation, which is how these tests tell the
  // document's face from a system one.
  ASSERT_EQ(rec.OpsOfKind(K::kDrawImage).size(), 1u);
  EXPECT_TRUE(rec.OpsOfKind(K::kDrawText).empty());
  EXPECT_EQ(space()->GetTextGreyLevel(), 4);
  EXPECT_EQ(rec.OpsOfKind(K::kSave).size(), rec.OpsOfKind(K::kRestore).size());
}

TEST_F(TextDrawTest, FacesTheDocumentLacksDrawInTheSystemFace) {
  // Reaches the drawing code through a static setter, not through Draw. The expected baseline
  // rests on its ascent: 40 + 0.75 x 20 = 55.
  platform::gfx::FixedTextMeasurer fixed(0.5);
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  const struct {
    const wchar_t* face;
    uint16_t weight;
    uint8_t style;
    uint8_t transparency;
    const char* family;
    bool bold, italic, underline;
    double alpha;
  } cases[] = {
      {L"DejaVu Sans", 700, 0x01, 0, "DejaVu Sans", true, true, false, 1.0},
      {L"No Such Face Anywhere", 701, 0x08, 100, "Times New Roman", false, false, true, 0.0},
      {L"Liberation Serif", 400, 0, 40, "Liberation Serif", false, false, false, 0.6},
  };
  // Weight 700 is expected to be bold but 701 is not, so the rows pin an exact match and not a
  // threshold. Style 0x01 gives italic and 0x08 underline. Transparency is a percentage taken off
  // the opacity: 40 gives 1 - 40 / 100 = 0.6, and 100 gives 0, where the text operation is still
  // recorded.
  for (const auto& c : cases) {
    SetDescriptor(20, c.weight, c.style);
    param_.byTransparency = c.transparency;
    RecordingContext rec;
    ASSERT_EQ(Draw(rec, c.face, L"Hi", {0, 20}, {30, 40}, 0), 1) << c.family;
    const auto texts = rec.OpsOfKind(K::kDrawText);
    ASSERT_EQ(texts.size(), 1u) << c.family;
    EXPECT_TRUE(rec.OpsOfKind(K::kDrawImage).empty());
    EXPECT_EQ(texts[0].text, "Hi");
    EXPECT_EQ(texts[0].font.family, c.family);
    EXPECT_EQ(texts[0].font.size, 20);
    EXPECT_EQ(texts[0].font.bold, c.bold);
    EXPECT_EQ(texts[0].font.italic, c.italic);
    EXPECT_EQ(texts[0].underline, c.underline);
    EXPECT_EQ(texts[0].color.r, 1.0);
    EXPECT_EQ(texts[0].color.g, 0.0);
    EXPECT_NEAR(texts[0].color.a, c.alpha, 1e-9);
    // The top of the text at y: its baseline one ascent (fixed: 0.75 em) lower.
    EXPECT_EQ(texts[0].points[0].x, 30);
    EXPECT_EQ(texts[0].points[0].y, 55);
  }
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

TEST_F(TextDrawTest, CorrectedBaselineStaysNegative) {
  SetDescriptor(10);
  param_.dZoomY = 0.5;
  RecordingContext rec;
  // Scaled: y = 2 - 0.5 x 10 x 0.65 = -1.25, truncated to -1; drawn at y / s.
  ASSERT_EQ(Draw(rec, L"No Such Face Anywhere", L"x", {10, 10}, {10, 2}, 1), 1);
  const auto texts = rec.OpsOfKind(K::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].points[0].x, 10);
  // Truncation goes towards zero: rounding down would give -2, and clamping at the top edge would
  // give 0.
  EXPECT_EQ(texts[0].points[0].y, -1);
}

TEST_F(TextDrawTest, SecondCurrentPositionRunContinuesWhereTheFirstEnded) {
  SetDescriptor(100);
  param_.byTextFlags = 0x80 | 0x10 | 0x02;  // current position, left, baseline
  RecordingContext first;
  // The base fixture has cleared the text position, so this run starts at its own x: 100 + 60 =
  // 160.
  ASSERT_EQ(Draw(first, L"Box", L"A", {0, 100}, {100, 150}, 1), 1);
  EXPECT_EQ(space()->FFGetTextAlign(nullptr), 0x92u);
  const tagPDPoint end = PDCurrentTextPosition();
  EXPECT_EQ(end.x, 160);  // one advance of 60 pixels
  EXPECT_EQ(PDLastPositionRunStart().x, 100);

  RecordingContext second;
  // The same x of 100 as the remembered start marks this run as a continuation. It is drawn from
  // 160, not 100, and ends at 160 + 60 = 220. The position survives although recorder and graphic
  // context are new.
  ASSERT_EQ(Draw(second, L"Box", L"A", {0, 100}, {100, 150}, 1), 1);
  EXPECT_EQ(space()->FFGetTextAlign(nullptr), 0x92u);
  EXPECT_EQ(PDCurrentTextPosition().x, 220);
  const auto a = first.OpsOfKind(K::kDrawImage), b = second.OpsOfKind(K::kDrawImage);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(b[0].rect.origin.x - a[0].rect.origin.x, 60, 1);

  // A run elsewhere starts afresh and is remembered.
  param_.byOptions = 0x80;
  RecordingContext third;
  // An x of 10 differs from the remembered start of 100, so the run does not go on from 220. The
  // option bit 0x80 comes back as 0x100 in the alignment word.
  ASSERT_EQ(Draw(third, L"Box", L"A", {0, 100}, {10, 150}, 1), 1);
  EXPECT_EQ(space()->FFGetTextAlign(nullptr), 0x100u | 0x92u);
  EXPECT_EQ(PDLastPositionRunStart().x, 10);
}

// Bits 0x01, 0x02, 0x04 form one group and 0x10, 0x20, 0x40 another; the lowest bit set in a group
// wins, so 0x77 becomes 0x01 | 0x10 = 0x11. 0x08 belongs to neither and is dropped. Option 0x80
// adds 0x100: 0x24 becomes 0x124.
TEST_F(TextDrawTest, AlignmentWordTakesTheFirstBitOfEachGroup) {
  SetDescriptor(100);
  const struct {
    uint8_t options, flags;
    uint32_t word;
  } cases[] = {
      {0x00, 0x00, 0x00}, {0x00, 0x12, 0x12}, {0x00, 0x77, 0x11},
      {0x80, 0x24, 0x124}, {0x00, 0x08, 0x00},
  };
  for (const auto& c : cases) {
    param_.byOptions = c.options;
    param_.byTextFlags = c.flags;
    RecordingContext rec;
    ASSERT_EQ(Draw(rec, L"Box", L"A", {0, 100}, {100, 150}, 1), 1);
    EXPECT_EQ(space()->FFGetTextAlign(nullptr), c.word) << int(c.flags);
  }
}

// A space whose only font resource has compact glyph programs, which the
// engine cannot read.
class CompactFaceTest : public TextDrawTest {
 protected:
  // Early enough in the constructor, since SetUp reads the flag later and then returns before it
  // adds the box face.
  CompactFaceTest() { addFace_ = false; }
};

TEST_F(CompactFaceTest, CompactResourceSelectsNothingAndTheSystemFaceDraws) {
  const pfr_test::Bytes compact = pfr_test::Pfr1();
  FFDELIVERYSPECS_tag spec;
  spec.pointer = const_cast<uint8_t*>(compact.data());
  spec.word2 = static_cast<uint32_t>(compact.size());
  // Adding the resource succeeds although it yields no typeface, so a nonzero result alone does
  // not mean that a face can be selected.
  ASSERT_NE(space()->FFAddFont(2, spec), 0u);
  EXPECT_EQ(space()->GetTypefaceCount(), 0u);
  SetDescriptor(20);
  RecordingContext rec;
  ASSERT_EQ(Draw(rec, L"Compact", L"AC", {0, 20}, {30, 40}, 0), 1);
  // With no scaler selected the run falls back to the system face, and as the name Compact is not
  // found there either, to Times New Roman.
  EXPECT_EQ(space()->GetCurrentScaler(), nullptr);
  EXPECT_TRUE(rec.OpsOfKind(K::kDrawImage).empty());
  const auto texts = rec.OpsOfKind(K::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "AC");
  EXPECT_EQ(texts[0].font.family, "Times New Roman");
}

// Needs no document, but does depend on the fonts and font configuration of the machine it runs
// on. The lower-case name shows that case is ignored.
TEST(FontLookupTest, KnownFamiliesAndAliasesAreFoundUnknownOnesAreNot) {
  EXPECT_TRUE(platform::gfx::HasFontFamily("DejaVu Sans"));
  EXPECT_TRUE(platform::gfx::HasFontFamily("dejavu serif"));
  // The font configuration's metric-compatible stand-in counts.
  EXPECT_TRUE(platform::gfx::HasFontFamily("Times New Roman"));
  EXPECT_FALSE(platform::gfx::HasFontFamily("No Such Face Anywhere"));
  EXPECT_FALSE(platform::gfx::HasFontFamily(""));
}

}  // namespace
