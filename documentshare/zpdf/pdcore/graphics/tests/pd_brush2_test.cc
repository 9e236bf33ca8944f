/*
 * Pins the stored form of the brush record (type code 39) and of its parts. The BrushPartTest
 * cases write and read a part alone, without header or kind byte; the BrushTest cases cover the
 * whole record, whose body is the kind followed by a colour or one part. Two rules run through
 * both groups: setters can leave a flag or kind without its part, or a part without its flag, and
 * the writer then stores what is both selected and held. Compare is checked in both directions on
 * pairs that differ by one edit.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_brush2.h"

#include <functional>

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/graphics/pd_pen2.h"
#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"

namespace {

using namespace pdgraphicstest;
using pdobjtest::ReadByFactory;
using pdobjtest::Write;

constexpr tagPDColorAlpha kRed{255, 0, 0, 255};
constexpr tagPDColorAlpha kWhite{255, 255, 255, 255};

using BrushTest = ReadBackTest<CPDBrush2>;

// Style, fore colour, back colour: nine bytes whatever the values.
TEST(BrushPartTest, HatchPartBothWays) {
  CPDHatchBrush hatch;
  hatch.SetStyle(5);
  hatch.SetForeColor(kRed);
  hatch.SetBackColor(kWhite);
  // Colours are stored as red, green, blue, alpha, so kRed is FF 00 00 FF. One style byte and two
  // colours of four bytes give the nine.
  const Bytes stored = Hex("05 FF 00 00 FF FF FF FF FF");
  EXPECT_EQ(WriteSub(hatch), stored);
  EXPECT_EQ(hatch.GetSerializeSize(), 9u);
  CPDHatchBrush back;
  long used = 0;
  ASSERT_TRUE(ReadSub(back, stored, &used));
  EXPECT_EQ(used, 9);
  EXPECT_TRUE(back.Compare(&hatch));
  EXPECT_EQ(back.GetForeColor()->red, 255);
  EXPECT_EQ(back.GetBackColor()->alpha, 255);
}

// Flags, wrap mode, bitmap id; the transform id only after its bit.
TEST(BrushPartTest, TexturePartStoresItsTransformIdOnlyWhenSet) {
  CPDTextureBrush texture(nullptr);
  texture.SetWrapMode(3);
  texture.SetBitmapID(0x2A);
  // Ids take four bytes, lowest first: 0x2A becomes 2A 00 00 00. With flags and wrap mode that
  // makes six.
  EXPECT_EQ(WriteSub(texture), Hex("00 03 2A 00 00 00"));
  EXPECT_EQ(texture.GetSerializeSize(), 6u);
  // 0xFFFFFFFF stands for no transform: setting it does not raise the flag, and it is also what
  // the getter returns while the flag is clear.
  texture.SetTransformID(0xFFFFFFFF);
  EXPECT_FALSE(texture.IsThereTransform());
  EXPECT_EQ(texture.GetTransformID(), 0xFFFFFFFFu);
  texture.SetTransformID(7);
  // Flag bit 01 announces the four extra bytes of the transform id.
  const Bytes ten = Hex("01 03 2A 00 00 00 07 00 00 00");
  EXPECT_EQ(WriteSub(texture), ten);
  EXPECT_EQ(texture.GetSerializeSize(), 10u);
  // The earlier id 7 and its flag survive, so this value cannot be used to remove a transform.
  texture.SetTransformID(0xFFFFFFFF);  // changes nothing
  EXPECT_EQ(WriteSub(texture), ten);
  texture.SetBitmapID(0xFFFFFFFF);  // stored as given
  EXPECT_EQ(texture.GetBitmapID(), 0xFFFFFFFFu);

  CPDTextureBrush back(nullptr);
  ASSERT_TRUE(ReadSub(back, ten));
  EXPECT_EQ(back.GetTransformID(), 7u);
  EXPECT_EQ(back.GetBitmapID(), 0x2Au);
}

TEST(BrushPartTest, InterpolationColoursAndFactorsBlend) {
  CPDInterpColors none;
  EXPECT_EQ(WriteSub(none), Hex("00"));
  // Count 2: both colours, then both positions (0.0 and 1.0).
  const tagPDColorAlpha colors[2] = {{0x11, 0x22, 0x33, 0x44}, {0x55, 0x66, 0x77, 0x88}};
  const float positions[2] = {0.0f, 1.0f};
  CPDInterpColors two;
  two.SetCount(2);
  two.SetColors(colors);
  two.SetBlendPositions(positions);
  // Floats are stored lowest byte first, so 1.0 (0x3F800000) appears as 0000803F. The record is
  // one count byte, 2 x 4 colour bytes and 2 x 4 position bytes, 17 in all.
  const Bytes stored = Hex("02 11223344 55667788 00000000 0000803F");
  EXPECT_EQ(WriteSub(two), stored);
  CPDInterpColors back;
  ASSERT_TRUE(ReadSub(back, stored));
  EXPECT_TRUE(back.Compare(&two));
  // A count without both arrays is written as none.
  CPDInterpColors half;
  half.SetCount(2);
  half.SetColors(colors);
  // The positions were never set, so the count of 2 is written as 0 and the colours are left out.
  EXPECT_EQ(WriteSub(half), Hex("00"));
  EXPECT_FALSE(half.Compare(&two));

  CPDFactorsBlend blend;
  blend.SetBlendCount(1);
  const float f[1] = {1.0f}, p[1] = {0.5f};
  blend.SetBlendFactors(f);
  blend.SetBlendPositions(p);
  // The factor 1.0 comes before the position 0.5, which is stored as 0000003F.
  EXPECT_EQ(WriteSub(blend), Hex("01 0000803F 0000003F"));
}

// A count whose entries cannot be in the bytes left refuses the part,
// before anything is allocated.
TEST(BrushPartTest, CountsBeyondTheBytesAreRefused) {
  // Declared ahead of the reads so that it is in place while they run.
  LargestAllocation watch;
  CPDInterpColors colors;
  EXPECT_FALSE(ReadSub(colors, Hex("FF FF FF 7F 11223344")));  // 2^28 - 1 entries
  CPDFactorsBlend blend;
  EXPECT_FALSE(ReadSub(blend, Hex("02 0000803F 0000003F 0000803F")));  // 16 bytes asked, 12 there
  CPDPathGradientBrush path(nullptr);
  // The count 40 asks for 64 x 4 = 256 bytes of colours where four remain.
  EXPECT_FALSE(ReadSub(path, Hex("00 00 01 01 FFFFFFFF 40 11223344")));  // 64 colours
  // Where allocations are not being watched the bound is skipped, and the test still checks the
  // refusals.
  if (LargestAllocation::Watching()) {
    EXPECT_LT(watch.Largest(), 4096u);
  }
}

TEST(BrushPartTest, PathGradientLayout) {
  // Flags 0x0C: factors blend after the path; centre (1, 2), no surround
  // colours, the path flags and an empty path data.
  const Bytes stored = Hex("0C 00 01 01 FF0000FF 00 00 00 01 0000803F 0000003F");
  CPDPathGradientBrush g(nullptr);
  long used = 0;
  ASSERT_TRUE(ReadSub(g, stored, &used));
  EXPECT_EQ(used, static_cast<long>(stored.size()));
  // The blend kind sits in bits 2 and 3 of the flags: 0x0C >> 2 is 3, the factors blend.
  EXPECT_EQ(g.GetBlendType(), 3);
  ASSERT_NE(g.GetFactorsBlend(), nullptr);
  EXPECT_EQ(g.GetFactorsBlend()->GetBlendCount(), 1u);
  ASSERT_NE(g.GetPath(), nullptr);  // always read
  EXPECT_EQ(g.GetCenterPoint()->y, 2);
  EXPECT_EQ(WriteSub(g), stored);

  // Flags 0x07: interpolation colours, scale colours, then the bell blend.
  const Bytes all = Hex("07 00 00 00 00000000 00 00 00 00 00007A44 00007A44 00000040 00004040");
  CPDPathGradientBrush h(nullptr);
  ASSERT_TRUE(ReadSub(h, all, &used));
  EXPECT_EQ(used, static_cast<long>(all.size()));
  ASSERT_NE(h.GetScaleColors(), nullptr);
  EXPECT_EQ(h.GetScaleColors()->GetXScaleFactors(), 1000.0f);
  ASSERT_NE(h.GetBellShapeBlend(), nullptr);
  EXPECT_EQ(h.GetBellShapeBlend()->GetYScaleFactors(), 3.0f);
  EXPECT_EQ(WriteSub(h), all);
}

TEST(BrushPartTest, LinearGradientLayout) {
  // Flags 0x26: factors blend (bits 1-2), then the transform id.
  const Bytes stored = Hex("26 01 00 00 0A 00 FF0000FF FFFFFFFF 01 0000803F 0000003F 09000000");
  CPDLinearGradientBrush g(nullptr);
  long used = 0;
  ASSERT_TRUE(ReadSub(g, stored, &used));
  EXPECT_EQ(used, static_cast<long>(stored.size()));
  // Here the blend kind sits one bit lower than in the path gradient: (0x26 >> 1) & 3 is 3. The
  // remaining bit, 0x20, announces the transform id at the end.
  EXPECT_EQ(g.GetBlendType(), 3);
  EXPECT_EQ(g.GetTransformID(), 9u);
  EXPECT_EQ(g.GetEndPoint()->x, 10);
  EXPECT_EQ(WriteSub(g), stored);
}

TEST(BrushPartTest, BlendKindsSitInTheirBitsAndReplaceEachOther) {
  CPDPathGradientBrush path(nullptr);
  CPDLinearGradientBrush linear(nullptr);
  path.SetBellShapeBlend(new CPDScaleColors());
  linear.SetBellShapeBlend(new CPDScaleColors());
  // The same blend kind gives different flags in the two gradients: bell is 1 << 2 = 0x04 here and
  // 1 << 1 = 0x02 in the linear one. Triangular (2) and factors (3) shift in the same way.
  EXPECT_EQ(path.GetPathGradientBrushStru()->flags, 0x04);
  EXPECT_EQ(linear.GetLinearGradientBrush()->flags, 0x02);
  path.SetTriangularShapeBlend(new CPDScaleColors());
  linear.SetTriangularShapeBlend(new CPDScaleColors());
  EXPECT_EQ(path.GetBlendType(), 2);
  EXPECT_EQ(linear.GetLinearGradientBrush()->flags, 0x04);
  EXPECT_NE(path.GetBellShapeBlend(), nullptr);  // kept, not written
  path.SetFactorsBlend(new CPDFactorsBlend());
  linear.SetFactorsBlend(new CPDFactorsBlend());
  EXPECT_EQ(path.GetPathGradientBrushStru()->flags, 0x0C);
  EXPECT_EQ(linear.GetLinearGradientBrush()->flags, 0x06);

  // Only the triangular blend is written after bell then triangular.
  CPDLinearGradientBrush t(nullptr);
  auto* bell = new CPDScaleColors();
  // A value other than zero, so that the bell blend would show up in the bytes expected below if
  // it were written.
  bell->SetXScaleFactors(1.0f);
  t.SetBellShapeBlend(bell);
  t.SetTriangularShapeBlend(new CPDScaleColors());
  // After the flags, one byte, two points and two colours there are eight bytes left, room for one
  // pair of blend factors.
  EXPECT_EQ(WriteSub(t), Hex("04 00 00 00 00 00 00000000 00000000 00000000 00000000"));

  path.SetGammaCorrection(1);
  // Zero does not clear the correction once it is on.
  path.SetGammaCorrection(0);
  EXPECT_EQ(path.GetGammaCorrection(), 1);
}

// A presence bit or blend kind without its sub-record goes out cleared,
// and a gradient without a boundary path writes an empty one.
TEST(BrushPartTest, PartsNotHeldAreWrittenAsAbsent) {
  CPDPathGradientBrush path(nullptr);
  path.SetInterpColorsExisting();
  path.SetScaleColorsExisting();
  path.SetFactorsBlendExisting();
  path.SetGammaCorrection(1);
  // Three presence settings are dropped because nothing backs them, but the gamma bit 0x10 needs
  // no part and stays. The last two zeros are the empty path.
  const Bytes stored = Hex("10 00 00 00 00000000 00 00 00");
  EXPECT_EQ(WriteSub(path), stored);
  // The size is an estimate and may exceed what is written, but must not fall short of it.
  EXPECT_LE(stored.size(), path.GetSerializeSize());
  CPDPathGradientBrush back(nullptr);
  ASSERT_TRUE(ReadSub(back, stored));
  EXPECT_EQ(WriteSub(back), stored);

  CPDLinearGradientBrush linear(nullptr);
  linear.SetBellShapeBlendExisting();
  EXPECT_EQ(WriteSub(linear)[0], 0x00);
  // Surround colours: a count without its colours is written as 0.
  CPDPathGradientBrush counted(nullptr);
  const tagPDColorAlpha c[1] = {kRed};
  counted.SetSurroundColors(1, c);
  counted.SetSurroundColors(0, nullptr);  // frees, keeps the count
  EXPECT_EQ(counted.GetSurroundColorsCount(), 1u);
  // Byte 8 is the surround count: flags, one more byte, two for the centre and four for the centre
  // colour come before it.
  EXPECT_EQ(WriteSub(counted)[8], 0x00);
}

// Body after the header: the kind, then the colour or the part.
TEST_F(BrushTest, BrushBodiesBothWays) {
  // The bodies are the smallest useful ones for kinds 0 to 4. Kind 7 has no part, so its body is
  // the kind byte alone, and it must survive a read and a write unchanged.
  const struct {
    const char* name;
    const char* body;
    unsigned char kind;
  } cases[] = {
      {"solid red, alpha 128", "00 FF 00 00 80", CPDBrush2::kSolid},
      {"hatch", "01 05 FF 00 00 FF FF FF FF FF", CPDBrush2::kHatch},
      {"texture", "02 00 01 2A 00 00 00", CPDBrush2::kTexture},
      {"path gradient", "03 00 00 00 00 00000000 00 00 00", CPDBrush2::kPathGradient},
      {"linear gradient", "04 00 00 00 00 00 00 00000000 00000000", CPDBrush2::kLinearGradient},
      {"kind 7 alone", "07", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stored = Record(39, c.body);
    CPDBrush2* b = ReadBack(stored);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetType(), c.kind);
    EXPECT_EQ(Write(*b, PDSER_CURRENT), stored);
  }
  CPDBrush2* hatch = ReadBack(Record(39, "01 05 FF 00 00 FF FF FF FF FF"));
  EXPECT_EQ(Body(Write(*hatch, PDSER_CURRENT)).size(), 10u);
  EXPECT_EQ(hatch->GetHatchBrush()->GetStyle(), 5);
  CPDBrush2* seven = ReadBack(Record(39, "07"));
  EXPECT_EQ(seven->GetHatchBrush(), nullptr);
  EXPECT_EQ(seven->GetTextureBrush(), nullptr);

  CPDBrush2 red;
  red.SetPDDocument(&doc);
  red.SetColor({255, 0, 0, 128});
  // The body takes five bytes, the kind and four of colour, so the estimate leaves twelve for the
  // header.
  EXPECT_EQ(red.GetSerializeSize(), 17u);
  EXPECT_EQ(Write(red, PDSER_CURRENT), Record(39, "00 FF 00 00 80"));
}

TEST_F(BrushTest, KindsWithoutTheirPartAreWrittenAsKindFive) {
  CPDBrush2 b;
  b.SetPDDocument(&doc);
  auto* hatch = new CPDHatchBrush();
  b.SetHatchBrush(hatch);
  // Setting a colour selects the solid kind and keeps the hatch part, so the kind and the parts
  // held can disagree.
  b.SetColor(kRed);
  EXPECT_EQ(b.GetType(), 0);
  EXPECT_EQ(b.GetHatchBrush(), hatch);  // still held, not written
  EXPECT_EQ(Write(b, PDSER_CURRENT), Record(39, "00 FF 00 00 FF"));
  b.SetHatchBrush(new CPDHatchBrush());
  // A null part leaves the kind at 1. With nothing to store for that kind, the record goes out as
  // kind 5 with no further bytes.
  b.SetHatchBrush(nullptr);
  EXPECT_EQ(b.GetType(), 1);
  EXPECT_EQ(Write(b, PDSER_CURRENT), Record(39, "05"));
  // These kinds were never given a part; the type setter changes the kind byte and creates
  // nothing.
  for (unsigned char kind : {2, 3, 4}) {
    b.SetType(kind);
    EXPECT_EQ(Write(b, PDSER_CURRENT), Record(39, "05")) << int(kind);
  }
}

TEST_F(BrushTest, ReadingReplacesTheParts) {
  CPDBrush2* b = ReadBack(Record(39, "01 05 FF 00 00 FF FF FF FF FF"));
  ASSERT_NE(b, nullptr);
  // Reads a solid record into an object that already holds a hatch part. The old part must be gone
  // afterwards, or the brush would mix the contents of two records.
  ASSERT_TRUE(pdobjtest::Read(*b, Record(39, "00 01 02 03 04"), PDSER_CURRENT));
  EXPECT_EQ(b->GetHatchBrush(), nullptr);
  EXPECT_EQ(b->GetColor()->alpha, 4);
}

// Equality: every part that is written counts; parts not written do not.
TEST_F(BrushTest, CompareTable) {
  using Edit = std::function<void(CPDBrush2&)>;
  auto pathGradient = [](CPDBrush2& b) {
    auto* g = new CPDPathGradientBrush(&b);
    // Gives both sides a boundary path, scale colours and a bell blend, so that a case can change
    // or remove one of them.
    g->SetPath(new CPDGraphicsPath());
    auto* scale = new CPDScaleColors();
    scale->SetXScaleFactors(1000.0f);
    g->SetScaleColors(scale);
    g->SetBellShapeBlend(new CPDScaleColors());
    b.SetPathGradientBrush(g);
  };
  auto linearGradient = [](CPDBrush2& b) {
    auto* g = new CPDLinearGradientBrush(&b);
    auto* f = new CPDFactorsBlend();
    // The value 1.0 serves as factor and as position; the factors case below then changes the
    // position alone.
    const float one[1] = {1.0f};
    f->SetBlendCount(1);
    f->SetBlendFactors(one);
    f->SetBlendPositions(one);
    g->SetFactorsBlend(f);
    b.SetLinearGradientBrush(g);
  };
  const struct {
    const char* name;
    Edit base;
    Edit change;
    bool equal;
  } cases[] = {
      {"same hatch", [](CPDBrush2& b) { b.SetHatchBrush(new CPDHatchBrush()); }, [](CPDBrush2&) {}, true},
      {"hatch alpha", [](CPDBrush2& b) { b.SetHatchBrush(new CPDHatchBrush()); },
       [](CPDBrush2& b) { b.GetHatchBrush()->SetForeColor({0, 0, 0, 1}); }, false},
      {"colour of a hatch brush", [](CPDBrush2& b) { b.SetHatchBrush(new CPDHatchBrush()); },
       [](CPDBrush2& b) {
         b.SetColor(kRed);
         // SetColor has just made the brush solid, so the hatch kind is selected again. The pair
         // then differs in the colour alone and must be unequal, even though the body of a hatch
         // brush has no place for that colour.
         b.SetHatchBrushExisting();
       },
       false},
      {"solid and hatch", [](CPDBrush2&) {}, [](CPDBrush2& b) { b.SetHatchBrush(new CPDHatchBrush()); }, false},
      {"path gradient scale colours", pathGradient,
       [](CPDBrush2& b) { b.GetPathGradientBrush()->GetScaleColors()->SetYScaleFactors(500.0f); }, false},
      {"path gradient bell blend", pathGradient,
       [](CPDBrush2& b) { b.GetPathGradientBrush()->GetBellShapeBlend()->SetXScaleFactors(2.0f); }, false},
      {"path gradient blend of another kind", pathGradient,
       [](CPDBrush2& b) {
         b.GetPathGradientBrush()->SetTriangularShapeBlend(new CPDScaleColors());
         // The bell blend from the base is still held, so selecting it again leaves the triangular
         // one as an unused extra, which must not count.
         b.GetPathGradientBrush()->SetBellShapeBlendExisting();
       },
       true},
      {"path gradient boundary path", pathGradient,
       [](CPDBrush2& b) { b.GetPathGradientBrush()->SetPath(nullptr); }, false},
      {"linear gradient factors", linearGradient,
       [](CPDBrush2& b) {
         const float half[1] = {0.5f};
         b.GetLinearGradientBrush()->GetFactorsBlend()->SetBlendPositions(half);
       },
       false},
      {"linear gradient bell blend in use", linearGradient,
       [](CPDBrush2& b) {
         auto* bell = new CPDScaleColors();
         bell->SetXScaleFactors(3.0f);
         // This also moves the blend kind from factors to bell, so the pair differs in kind as
         // well as in the 3.0.
         b.GetLinearGradientBrush()->SetBellShapeBlend(bell);
       },
       false},
      {"linear gradient blend kind", linearGradient,
       [](CPDBrush2& b) {
         // The new blend is left at its defaults; the change of kind is enough to make the pair
         // unequal.
         b.GetLinearGradientBrush()->SetBellShapeBlend(new CPDScaleColors());
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh brushes for each case: both get the base edit, and b alone gets the change.
    CPDBrush2 a, b;
    c.base(a);
    c.base(b);
    c.change(b);
    // Compare returns an int, hence the test against 0. The second call swaps the sides, so that a
    // part held by one brush alone is noticed from either one.
    EXPECT_EQ(a.Compare(&b) != 0, c.equal);
    EXPECT_EQ(b.Compare(&a) != 0, c.equal);
  }
  // Blends of kinds not in use do not count.
  CPDBrush2 a, b;
  linearGradient(a);
  linearGradient(b);
  a.GetLinearGradientBrush()->SetBellShapeBlend(new CPDScaleColors());
  // Needed because the bell setter switched the kind. It selects the factors again without
  // touching them, so a differs from b by a bell blend that is held but not in use.
  a.GetLinearGradientBrush()->SetFactorsBlendExisting();
  EXPECT_TRUE(a.Compare(&b));

  CPDPen2 pen;
  CPDBrush2 plain;
  // An object of another class, like a null pointer, must give unequal.
  EXPECT_FALSE(plain.Compare(&pen));
  EXPECT_FALSE(plain.Compare(nullptr));
}

}  // namespace
