// The embedded face's resource: its bytes against a resource written out by
// hand from the stored layout, read back by the engine's container, and the
// glyphs the font engine draws from it against those of the face file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"
#include "platform/base/file_io.h"
#include "platform/gfx/glyph_rasterizer.h"
#include "tools/qvxdeck/deck_font.h"

namespace {

using qvxdeck::OutlineFont;
using qvxdeck::OutlineGlyph;
using qvxdeck::OutlineStep;
using Bytes = std::vector<uint8_t>;

// 'A': a box of 400 x 700 whose right side bulges out in a curve.
OutlineFont BoxFont() {
  OutlineFont f;
  f.name = "Box";
  f.resolution = 1000;
  f.xmin = 0;
  f.ymin = 0;
  f.xmax = 600;
  f.ymax = 700;
  OutlineGlyph a;
  a.code = 0x41;
  a.advance = 600;
  a.steps = {
      {OutlineStep::kMove, {{100, 0}}},
      {OutlineStep::kLine, {{500, 0}}},
      {OutlineStep::kCurve, {{600, 0}, {600, 700}, {500, 700}}},
      {OutlineStep::kLine, {{100, 700}}},
  };
  f.glyphs.push_back(a);
  return f;
}

const Bytes kBoxResource = {
    // Header, 43 bytes.
    'P', 'F', 'R', '0', 0x00, 0x02, 0x0D, 0x0A,  // signature, version 2, second signature
    0x00, 0x2B,                                  // header size 43
    0x00, 0x07, 0x00, 0x2B,                      // directory: 7 bytes at 43
    0x00, 0x13,                                  // largest logical font 19
    0x00, 0x00, 0x13, 0x00, 0x00, 0x32,          // logical fonts: 19 bytes at 50
    0x00, 0x28,                                  // largest physical font 40
    0x00, 0x00, 0x28, 0x00, 0x00, 0x45,          // physical fonts: 40 bytes at 69
    0x00, 0x1F,                                  // largest glyph program 31
    0x00, 0x00, 0x1F, 0x00, 0x00, 0x6D,          // glyph programs: 31 bytes at 109
    0x00, 0x00, 0x00, 0x00, 0x00,                // blues, x and y tables, size bits 16-23, flags
    // Directory: one logical font, 19 bytes at 50.
    0x00, 0x01, 0x00, 0x13, 0x00, 0x00, 0x32,
    // Logical font: matrix 1000 0 0 1000, flags, physical font 40 bytes at 69.
    0x00, 0x03, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xE8, 0x00,
    0x00, 0x28, 0x00, 0x00, 0x45, 0x00,
    // Physical font.
    0x00, 0x00,                                      // font reference number
    0x03, 0xE8, 0x03, 0xE8,                          // outline and metrics resolution 1000
    0x00, 0x00, 0x00, 0x00, 0x02, 0x58, 0x02, 0xBC,  // box 0 0 600 700
    0x84,                                            // flags: extra items, own set widths
    0x01, 0x04, 0x02, 'B', 'o', 'x', 0x00,           // one item: the font identifier "Box"
    0x00, 0x00, 0x00,                                // no auxiliary data
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,        // no blues, fuzz, scale, stems
    0x00, 0x01,                                      // one character
    0x41, 0x02, 0x58, 0x1F, 0x00, 0x00,              // 'A' width 600, 31 bytes at 0
    // Glyph program of 'A'.
    0x00,                                            // simple, no coordinate tables
    0x55, 0x00, 0x64, 0x00, 0x00,                    // move to (100, 0), outer contour
    0x15, 0x01, 0xF4, 0x00, 0x00,                    // line to (500, 0)
    0x85, 0x02, 0x58, 0x00, 0x00,                    // curve: (600, 0),
    0x55, 0x02, 0x58, 0x02, 0xBC, 0x01, 0xF4, 0x02, 0xBC,  // (600, 700), (500, 700)
    0x15, 0x00, 0x64, 0x02, 0xBC,                    // line to (100, 700)
    0x00,                                            // end
    // Trailer: the whole size, 148.
    0x00, 0x00, 0x94, '$', 'P', 'F', 'R', '$',
};

TEST(DeckFont, TheResourceIsTheLayoutWrittenOutByHand) {
  const auto bytes = qvxdeck::WriteOutlineFont(BoxFont());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, kBoxResource);

  CPfr pfr;
  uint32_t total = 0;
  ASSERT_EQ(pfr.ReadContent(kBoxResource.data(), kBoxResource.size(), total), kPfrOk);
  EXPECT_EQ(total, kBoxResource.size());
  EXPECT_EQ(pfr.m_physFont.GetOutlineResolution(), 1000);
  EXPECT_EQ(pfr.m_physFont.Getxmax(), 600);
  EXPECT_EQ(pfr.m_physFont.Getymax(), 700);
  ASSERT_EQ(pfr.m_physFont.m_charList.size(), 1u);
  EXPECT_EQ(pfr.m_physFont.m_charList.front()->m_wCode, 0x41);
  EXPECT_EQ(pfr.m_physFont.m_charList.front()->m_wSetWidth, 600);
}

TEST(DeckFont, WideCodesSizesAndOffsetsWidenTheirRecordFields) {
  OutlineFont f = BoxFont();
  // A second character above 255 whose program passes 255 bytes.
  OutlineGlyph dash;
  dash.code = 0x2013;
  dash.advance = 500;
  dash.steps.push_back({OutlineStep::kMove, {{0, 0}}});
  for (int i = 0; i < 60; ++i) dash.steps.push_back({OutlineStep::kLine, {{i, 10}}});
  f.glyphs.push_back(dash);
  const auto bytes = qvxdeck::WriteOutlineFont(f);
  ASSERT_TRUE(bytes);
  CPfr pfr;
  uint32_t total = 0;
  ASSERT_EQ(pfr.ReadContent(bytes->data(), bytes->size(), total), kPfrOk);
  EXPECT_EQ(total, bytes->size());
  // Flags at 69 + 14: 2-byte codes and 2-byte program sizes besides.
  EXPECT_EQ((*bytes)[69 + 14], 0x84 | 0x02 | 0x10);
  ASSERT_EQ(pfr.m_physFont.m_charList.size(), 2u);
  EXPECT_EQ(pfr.m_physFont.m_charList.back()->m_wCode, 0x2013);
  EXPECT_EQ(pfr.m_physFont.m_charList.back()->m_wGpsSize, 1 + 5 + 60 * 5 + 1);
}

TEST(DeckFont, ValuesThatDoNotFitAreRefused) {
  OutlineFont far = BoxFont();
  far.glyphs[0].steps[1].p[0].x = 40000;
  OutlineFont unordered = BoxFont();
  unordered.glyphs.push_back(unordered.glyphs[0]);
  OutlineFont lineFirst = BoxFont();
  lineFirst.glyphs[0].steps.erase(lineFirst.glyphs[0].steps.begin());
  OutlineFont noName = BoxFont();
  noName.name.clear();
  for (const OutlineFont* f : {&far, &unordered, &lineFirst, &noName}) EXPECT_FALSE(qvxdeck::WriteOutlineFont(*f));
}

// The font engine's view of a resource: what the document's text-output
// space hands it (the container's classic rewrite).
std::unique_ptr<platform::gfx::GlyphRasterizer> EngineFace(const Bytes& resource) {
  CPfr pfr;
  uint32_t total = 0;
  if (pfr.ReadContent(resource.data(), resource.size(), total) != kPfrOk) return nullptr;
  CEnhanceBuf out(4096, 4096);
  uint32_t size = 0;
  if (pfr.WritePfr0Content(out, nullptr, size) != kPfrOk) return nullptr;
  return platform::gfx::GlyphRasterizer::FromData({out.GetBuffer(), out.GetCount()});
}

bool RenderAt(platform::gfx::GlyphRasterizer& face, int pixels, char32_t c, platform::gfx::GlyphBitmap& out) {
  const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
  return face.SetSize(0, pixels, identity) && face.Render(c, false, out);
}

TEST(DeckFont, TheEngineDrawsTheCurveOfTheHandWrittenGlyph) {
  // A resource of one character does not open in the font engine: 'B' is
  // a copy of 'A'.
  OutlineFont f = BoxFont();
  f.glyphs.push_back(f.glyphs[0]);
  f.glyphs[1].code = 0x42;
  const auto bytes = qvxdeck::WriteOutlineFont(f);
  ASSERT_TRUE(bytes);
  auto face = EngineFace(*bytes);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->family(), "Box");
  EXPECT_EQ(face->weight(), 400);
  platform::gfx::GlyphBitmap g;
  ASSERT_TRUE(RenderAt(*face, 100, U'A', g));
  // 100 pixels an em: from x 10 to the bulge's 57.5 (three quarters of the
  // way from 50 to 60 at mid-height), 70 high, on the baseline.
  EXPECT_NEAR(g.left / 64.0, 10, 1);
  EXPECT_NEAR(g.top / 64.0, 70, 1);
  EXPECT_NEAR(g.height, 70, 1);
  EXPECT_NEAR(g.width, 48, 2.5);
  auto at = [&](int x, int y) { return int(g.bits[size_t(y) * size_t(g.row_bytes) + size_t(x)]); };
  EXPECT_GT(at(45, g.height / 2), 60);  // inside the bulge at mid-height
  EXPECT_EQ(at(45, 1), 0);               // outside it near the top
}

// The glyphs of the face file and of our subset, drawn by the font engine
// at one size, differ only where rounding moves an edge.
TEST(DeckFont, TheSubsetDrawsLikeTheFaceItCameFrom) {
  const std::string file = qvxdeck::FaceFile("DejaVu Serif", 400);
  ASSERT_FALSE(file.empty()) << "fonts-dejavu-core is installed by scripts/setup";
  Bytes ttf;
  ASSERT_TRUE(platform::ReadFile(file, uint64_t(64) << 20, ttf));
  const std::u32string chars = U"Results, plans and questions";
  std::string error;
  auto outlines = qvxdeck::ReadFaceOutlines(ttf, chars, &error);
  ASSERT_TRUE(outlines) << error;
  EXPECT_EQ(outlines->name, "DejaVu Serif");
  EXPECT_EQ(outlines->glyphs.size(), 15u);  // R e s u l t , space p a n d q i o
  const auto resource = qvxdeck::WriteOutlineFont(*outlines);
  ASSERT_TRUE(resource);
  auto ours = EngineFace(*resource);
  auto theirs = platform::gfx::GlyphRasterizer::FromData(ttf);
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(ours->family(), "DejaVu Serif");
  EXPECT_EQ(ours->weight(), 400);
  EXPECT_EQ(ours->info().units_per_em, 3 * theirs->info().units_per_em);
  EXPECT_EQ(ours->GlyphIndex(U'Z'), 0u);  // only the characters asked for

  for (char32_t c : std::u32string(U"Resultpandqio,")) {
    SCOPED_TRACE(static_cast<int>(c));
    platform::gfx::GlyphBitmap a, b;
    ASSERT_TRUE(RenderAt(*ours, 64, c, a));
    ASSERT_TRUE(RenderAt(*theirs, 64, c, b));
    EXPECT_NEAR(a.linear_advance_x, b.linear_advance_x, 0x10000 / 8);
    EXPECT_LE(std::abs(a.width - b.width), 2);
    EXPECT_LE(std::abs(a.height - b.height), 2);
    EXPECT_LE(std::abs(a.left - b.left), 2 * 64);
    EXPECT_LE(std::abs(a.top - b.top), 2 * 64);
    // Coverage summed: the same ink, within 6 %.
    auto ink = [](const platform::gfx::GlyphBitmap& g) {
      long sum = 0;
      for (uint8_t v : g.bits) sum += v;
      return sum;
    };
    EXPECT_NEAR(double(ink(a)), double(ink(b)), 0.06 * double(ink(b)));
  }
}

TEST(DeckFont, AFaceWithoutTheCharacterOrNotInstalledFails) {
  const std::string file = qvxdeck::FaceFile("DejaVu Serif", 400);
  Bytes ttf;
  ASSERT_TRUE(platform::ReadFile(file, uint64_t(64) << 20, ttf));
  std::string error;
  EXPECT_FALSE(qvxdeck::ReadFaceOutlines(ttf, U"a\U0001F600", &error));
  EXPECT_FALSE(qvxdeck::ReadFaceOutlines(ttf, U"a\uE000", &error));
  EXPECT_NE(error.find("no outline"), std::string::npos) << error;
  EXPECT_FALSE(qvxdeck::ReadFaceOutlines(Bytes{1, 2, 3}, U"a", &error));
  EXPECT_EQ(qvxdeck::FaceFile("qvx no such family", 400), "");
}

}  // namespace
