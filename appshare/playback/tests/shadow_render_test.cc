// The renderer's callbacks on a small shared image and the memory surfaces
// and saved areas behind them: what each order changes, what it only marks
// changed, where it goes when its surface is missing.
#include "appshare/playback/as_shadow_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "appshare/playback/as_playback_ctrl.h"
#include "appshare/playback/as_shadow_session.h"
#include "appshare/playback/as_shadow_surface.h"
#include "appshare/tshapi/ts_alloc.h"
#include "appshare/util/as_trace.h"

namespace {

constexpr uint32_t kCyan = 0x007F7F, kWhite = 0xFFFFFF, kBlack = 0;

TSColor C(uint32_t rgb) {
  TSColor c;
  c.red = uint8_t(rgb >> 16), c.green = uint8_t(rgb >> 8), c.blue = uint8_t(rgb);
  return c;
}
TSRect16 R(int16_t l, int16_t t, int16_t r, int16_t b) {
  TSRect16 out;
  out.left = l, out.top = t, out.right = r, out.bottom = b;
  return out;
}
TSPoint16 P(int16_t x, int16_t y) {
  TSPoint16 p;
  p.x = x, p.y = y;
  return p;
}

// A 32-bit share bitmap (rows bottom first, B, G, R, X) from rows written
// top first.
std::vector<uint8_t> Bitmap32Rows(const std::vector<std::vector<uint32_t>>& rows) {
  std::vector<uint8_t> out;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    for (uint32_t rgb : *it) out.insert(out.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0});
  return out;
}

class ShadowRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctrl = std::make_unique<CSharePlayBackCtrl>(nullptr);
    ctrl->Initialize();
    ctrl->OnUpdateLocalInfo(16, 12);
    ctx = &ctrl->context;
    Clear();
    SetPort(nullptr);
    AsTakeTracesForTesting();
  }
  void TearDown() override {
    ctrl.reset();
    SetPort(nullptr);
  }
  ASOffScreen& Image() { return *ctrl->offScreen; }
  uint32_t At(int x, int y) { return Image().bits.At(x, y) & 0xFFFFFF; }
  int Count(uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) n += At(x, y) == rgb;
    return n;
  }
  void Clear(uint32_t rgb = kCyan) {
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) Image().bits.Set(x, y, rgb);
    ctrl->imageChanged = 0;
  }
  // Fills x, y, w, h of the target the ids name.
  void Opaque(uint16_t app, uint16_t bmp, int16_t x, int16_t y, int16_t w, int16_t h, uint32_t rgb) {
    const TSRect16 all = R(0, 0, 100, 100);
    TSShadow_OpaqueRectangle(ctx, 0, app, bmp, x, y, w, h, C(rgb), 1, &all);
  }
  void MemoryBlt(uint16_t app, uint16_t bmp, int16_t x, int16_t y, int16_t w, int16_t h, int16_t sx, int16_t sy,
                 int16_t bw, int16_t bh, const std::vector<uint8_t>& bits, uint8_t rop3 = 0xCC) {
    const TSRect16 all = R(0, 0, 100, 100);
    TSShadow_MemoryBlt(ctx, 0, app, bmp, x, y, w, h, rop3, sx, sy, C(0), C(0), bw, bh, 32, nullptr, 0, bits.data(), 1,
                       &all, C(0));
  }
  std::unique_ptr<CSharePlayBackCtrl> ctrl;
  tagTsAsce* ctx = nullptr;
  const TSRect16 all_ = R(0, 0, 100, 100);
};

TEST_F(ShadowRenderTest, DestinationBltFillsInvertsOrOnlyMarksTheImage) {
  struct Case {
    uint8_t rop3;
    uint32_t expected;
  } cases[] = {{0x00, kBlack}, {0xFF, kWhite}, {0x55, 0xFF8080}, {0x5A, kCyan}};
  for (const Case& c : cases) {
    Clear();
    TSShadow_DestinationBlt(ctx, 0, 0, 0, 2, 3, 4, 5, c.rop3, 1, &all_);
    EXPECT_EQ(Count(c.expected), c.expected == kCyan ? 16 * 12 : 20) << int(c.rop3);
    EXPECT_EQ(At(2, 3), c.expected) << int(c.rop3);
    EXPECT_EQ(ctrl->imageChanged, 1) << int(c.rop3);
  }
}

TEST_F(ShadowRenderTest, MemoryBltDrawsTheBitmapsOwnSize) {
  const auto bits = Bitmap32Rows({{0x010101, 0x020202, 0x030303, 0x040404},
                                  {0x050505, 0x060606, 0x070707, 0x080808},
                                  {0x090909, 0x0A0A0A, 0x0B0B0B, 0x0C0C0C}});
  MemoryBlt(0, 0, 5, 6, 2, 2, 0, 0, 4, 3, bits);
  EXPECT_EQ(At(5, 6), 0x010101u);
  EXPECT_EQ(At(8, 8), 0x0C0C0Cu);
  EXPECT_EQ(Count(kCyan), 16 * 12 - 12);
  // A source position inside the bitmap moves the picture, not the size.
  Clear();
  MemoryBlt(0, 0, 0, 0, 9, 9, 1, 1, 4, 3, bits);
  EXPECT_EQ(At(0, 0), 0x060606u);
  EXPECT_EQ(At(2, 1), 0x0C0C0Cu);
}

TEST_F(ShadowRenderTest, ANegativeBitmapHeightIsTracedAndDrawsNothing) {
  const auto bits = Bitmap32Rows({{0x010101}});
  MemoryBlt(0, 0, 0, 0, 1, 1, 0, 0, 1, -1, bits);
  EXPECT_EQ(Count(kCyan), 16 * 12);
  EXPECT_EQ(ctrl->imageChanged, 0);
  auto traces = AsTakeTracesForTesting();
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.back().level, 8);
  EXPECT_EQ(traces.back().text, "The bitmapHeight should not be a negative number.");
}

// The level-2 lines, written before anything is checked: also without an
// owner. DestinationBlt and PatternBlt write none.
TEST_F(ShadowRenderTest, OrdersTraceTheirValuesAtLevelTwo) {
  void* owner = ctx->owner;
  for (bool withOwner : {true, false}) {
    ctx->owner = withOwner ? owner : nullptr;
    AsTakeTracesForTesting();
    TSShadow_ScreenBlt(ctx, 0, 3, 1, 4, 5, 6, 7, 0xCC, 8, 9, 1, &all_);
    TSShadow_IE5MemoryDC(ctx, 0, 3, 1, 1, 8, 6, 32);
    TSShadow_ClearCache(ctx, 0, 4);
    TSShadow_DestinationBlt(ctx, 0, 0, 0, 2, 3, 4, 5, 0x00, 1, &all_);
    std::vector<std::string> lines;
    for (const AsTraceLine& t : AsTakeTracesForTesting()) {
      EXPECT_EQ(t.text.find("DestinationBlt"), std::string::npos) << t.text;
      if (t.text.find("TSShadow_") == std::string::npos) continue;
      EXPECT_EQ(t.level, 2) << t.text;
      lines.push_back(t.text);
    }
    ASSERT_EQ(lines.size(), 3u) << withOwner;
    EXPECT_EQ(lines[0].rfind("[as_shadow_render.cc:", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].find(']')),
              "] TSShadow_ScreenBlt ::  applicationID = 3 bitmapID = 1 rop3 = 0xcc destination = 4, 5, 6, 7 "
              "sourceX = 8 sourceY = 9");
    EXPECT_EQ(lines[1],
              "TSShadow_IE5MemoryDC ::  applicationID = 3 bitmapID = 1 nAction = 1 bitmapWidth = 8 "
              "bitmapHeight = 6 bitsPixel = 32");
    EXPECT_EQ(lines[2].substr(lines[2].find(']')), "] TSShadow_ClearCache4\n");
  }
  ctx->owner = owner;
  EXPECT_EQ(gMemDCSize, 1);  // only the call with an owner made the surface
}

TEST_F(ShadowRenderTest, ThreeWayBltCopiesLikeMemoryBltOrIgnoresTheSourcePosition) {
  const auto bits = Bitmap32Rows({{0x112233, 0x445566, 0x778899}, {0xAABBCC, 0xDDEEFF, 0x102030}});
  TSBrush brush;
  brush.style = 0;
  brush.color.red = 0x80;
  auto three = [&](uint8_t rop3, int16_t sx, int16_t sy) {
    TSShadow_Memory3WayBlt(ctx, 0, 0, 0, 1, 1, 3, 2, rop3, sx, sy, C(0), C(0), &brush, 0, 0, 0, nullptr, 3, 2, 32,
                           nullptr, bits.data(), 1, &all_);
  };
  auto picture = [&] {
    std::vector<uint32_t> out;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) out.push_back(At(x, y));
    return out;
  };
  MemoryBlt(0, 0, 1, 1, 3, 2, 1, 0, 3, 2, bits);
  const auto copied = picture();
  Clear();
  three(0xCC, 1, 0);
  EXPECT_EQ(picture(), copied);
  Clear();
  three(0xB8, 0, 0);
  const auto corner = picture();
  EXPECT_NE(corner, copied);
  Clear();
  three(0xB8, 2, 1);
  EXPECT_EQ(picture(), corner);
}

// A three-way raster operation on one byte: bit i of the result is bit
// (p << 2 | s << 1 | d) of the operation, where p, s and d are bit i of the
// pattern, the source and the destination.
uint8_t Rop3Byte(uint8_t rop3, uint8_t p, uint8_t s, uint8_t d) {
  uint8_t out = 0;
  for (int i = 0; i < 8; ++i) {
    const int index = ((p >> i) & 1) << 2 | ((s >> i) & 1) << 1 | ((d >> i) & 1);
    out |= uint8_t(((rop3 >> index) & 1) << i);
  }
  return out;
}

uint32_t Rop3Pixel(uint8_t rop3, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16})
    out |= uint32_t(Rop3Byte(rop3, uint8_t(p >> shift), uint8_t(s >> shift), uint8_t(d >> shift))) << shift;
  return out;
}

// The three-way operations drawn in steps, each pixel as the operation's
// truth table gives it over a solid brush, the bitmap and what was there.
// Each channel's bytes of pattern, source and destination hold every one
// of the eight combinations of bits (0xF0, 0xCC, 0xAA: the result byte is
// the operation itself), in other positions per channel and pixel, so a
// step that swaps two inputs or drops one changes some bit.
TEST_F(ShadowRenderTest, ThreeWayBltFollowsTheOperationsTruthTable) {
  constexpr uint32_t kPattern = 0xF0CCAA;
  const std::vector<std::vector<uint32_t>> source = {{0xCCAAF0, 0xAAF0CC, 0xCC0F33}, {0x55AA00, 0xCCCCCC, 0x3355FF}};
  const std::vector<std::vector<uint32_t>> below = {{0xAAF0CC, 0xCCAAF0, 0xAA5533}, {0x0F0FF0, 0xAAAAAA, 0x00FF99}};
  const auto bits = Bitmap32Rows(source);
  TSBrush brush;
  brush.style = 0;
  brush.color.red = uint8_t(kPattern >> 16), brush.color.green = uint8_t(kPattern >> 8);
  brush.color.blue = uint8_t(kPattern);
  for (const uint8_t rop3 : {uint8_t(0xB8), uint8_t(0x69), uint8_t(0xE2)}) {
    SCOPED_TRACE(int(rop3));
    Clear();
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) Image().bits.Set(2 + x, 3 + y, below[y][x]);
    TSShadow_Memory3WayBlt(ctx, 0, 0, 0, 2, 3, 3, 2, rop3, 0, 0, C(0), C(0), &brush, 0, 0, 0, nullptr, 3, 2, 32,
                           nullptr, bits.data(), 1, &all_);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool in = x >= 2 && x < 5 && y >= 3 && y < 5;
        const uint32_t want = in ? Rop3Pixel(rop3, kPattern, source[y - 3][x - 2], below[y - 3][x - 2]) : kCyan;
        EXPECT_EQ(At(x, y), want) << std::hex << "at " << x << "," << y << ": 0x" << At(x, y) << " for 0x" << want;
      }
    }
  }
}

TEST_F(ShadowRenderTest, AMissingSurfaceDropsAPatternButNotADestinationBlt) {
  TShBrushValues brush{};
  TSBrush solid;
  brush.brush = &solid;
  TSShadow_PatternBlt(ctx, 0, 7, 9, 0, 0, 4, 4, 0xF0, C(0), C(0), &brush, 1, &all_, 0);
  EXPECT_EQ(Count(kCyan), 16 * 12);
  TSShadow_PatternBlt(ctx, 0, 0, 0, 0, 0, 4, 4, 0xF0, C(0), C(0), &brush, 1, &all_, 0);
  EXPECT_EQ(Count(kBlack), 16);
  Clear();
  TSShadow_DestinationBlt(ctx, 0, 7, 9, 0, 0, 4, 4, 0x00, 1, &all_);
  EXPECT_EQ(Count(kBlack), 16);
  // No brush at all: not even marked.
  Clear();
  TSShadow_PatternBlt(ctx, 0, 0, 0, 0, 0, 4, 4, 0xF0, C(0), C(0), nullptr, 1, &all_, 0);
  EXPECT_EQ(ctrl->imageChanged, 0);
}

TEST_F(ShadowRenderTest, TextWithOptionBit31OrOnAMissingSurfaceDrawsNothing) {
  // Height 16, weight 400, no face name.
  std::vector<uint8_t> font(17, 0);
  font[0] = 16;
  font[8] = 0x90, font[9] = 0x01;
  const std::u16string chars = u"Wide";
  const auto* units = reinterpret_cast<const uint16_t*>(chars.data());
  const TSRect16 box = R(0, 0, 16, 12);
  auto text = [&](uint16_t app, uint32_t options, bool ext) {
    Clear(kWhite);
    if (ext)
      TSShadow_ExtText(ctx, 0, app, 9, 1, 0, -4, C(kWhite), C(kBlack), 0, options, font.data(), 4, units, &box,
                       nullptr, 1, &all_, 0, 0);
    else
      TSShadow_Text(ctx, 0, app, 9, 1, 0, -4, C(kWhite), C(kBlack), 0, options, font.data(), 4, units, nullptr,
                    nullptr, 1, &all_, 0, 0);
    return Count(kWhite) < 16 * 12;
  };
  EXPECT_TRUE(text(0, 0, false));
  EXPECT_FALSE(text(0, 0x80000000u, false));
  EXPECT_EQ(ctrl->imageChanged, 0);
  EXPECT_FALSE(text(0, 0x80000000u, true));
  EXPECT_FALSE(text(7, 0, false));
  EXPECT_EQ(ctrl->imageChanged, 1);
  EXPECT_TRUE(text(7, 0, true));
}

TEST_F(ShadowRenderTest, PieAnglesFromTheRadialPoints) {
  // Centre (10, 10).
  EXPECT_EQ(TSPieAngle(10, 10, 10, 0), 360);  // straight above
  EXPECT_EQ(TSPieAngle(10, 10, 20, 10), 90);  // straight right
  EXPECT_EQ(TSPieAngle(10, 10, 0, 10), 270);  // level, to the left
  // The short pi makes 45 degrees come out a little above 45, so the
  // angles taken from 180 or 360 truncate one lower.
  EXPECT_EQ(TSPieAngle(10, 10, 20, 0), 45);
  EXPECT_EQ(TSPieAngle(10, 10, 20, 20), 134);
  EXPECT_EQ(TSPieAngle(10, 10, 0, 20), 225);
  EXPECT_EQ(TSPieAngle(10, 10, 0, 0), 314);

  // From above to the right, clockwise: the top-right quarter is filled.
  TShBrushValues brush{};
  TSBrush solid;
  solid.color.red = 0xFF;
  brush.brush = &solid;
  Clear(kWhite);
  TSShadow_Pie(ctx, 0, 0, 0, 1, R(0, 0, 16, 12), P(8, 0), P(16, 6), 2, 2, 13, C(kWhite), C(kBlack), nullptr, &brush,
               1, &all_);
  EXPECT_EQ(At(12, 2), 0xFF0000u);
  EXPECT_EQ(At(3, 9), kWhite);
  EXPECT_EQ(At(3, 2), kWhite);
  // Counter-clockwise from the left to below-left: start 270.
  Clear(kWhite);
  TSShadow_Pie(ctx, 0, 0, 0, 1, R(0, 0, 16, 12), P(0, 6), P(0, 12), 1, 2, 13, C(kWhite), C(kBlack), nullptr, &brush,
               1, &all_);
  EXPECT_EQ(At(3, 8), 0xFF0000u);
  EXPECT_EQ(At(12, 8), kWhite);
}

TEST_F(ShadowRenderTest, FloodFillAndAMissingRegionChangeNoPixels) {
  TShBrushValues brush{};
  TSShadow_FloodFill(ctx, 0, 0, 0, 1, 1, C(0), 0, C(0), C(0), &brush, 1, &all_);
  EXPECT_EQ(Count(kCyan), 16 * 12);
  EXPECT_EQ(ctrl->imageChanged, 0);
  TSShadow_OpaqueRectangle(ctx, 0, 0, 0, 0, 0, 16, 12, C(kBlack), -1, nullptr);
  EXPECT_EQ(Count(kCyan), 16 * 12);
  EXPECT_EQ(ctrl->imageChanged, 1);
}

TEST_F(ShadowRenderTest, ScreenBltAndLine) {
  Opaque(0, 0, 0, 0, 2, 2, 0xFF0000);
  const TSRect16 clip = R(0, 0, 16, 12);
  TSShadow_ScreenBlt(ctx, 0, 0, 0, 1, 1, 2, 2, 0xCC, 0, 0, 1, &clip);
  EXPECT_EQ(Count(0xFF0000), 4 + 3);  // overlapping copy read before written
  EXPECT_EQ(At(2, 2), 0xFF0000u);
  TSPen pen;
  pen.width = 1;
  pen.color = C(0x00FF00);
  TSShadow_Line(ctx, 0, 0, 0, 1, 0, 10, 15, 10, C(0), C(kBlack), 13, &pen, 1, &clip);
  EXPECT_EQ(Count(0x00FF00), 16);
}

TEST_F(ShadowRenderTest, WithoutAnImageOrOwnerNothingIsDrawn) {
  GWorldPtr world = nullptr;
  NewGWorld(&world, 32, Rect{0, 0, 4, 4}, nullptr, nullptr, 0);
  SetPort(GWorldPort(world));
  ctrl->CloseOffScreen();
  SetPort(GWorldPort(world));
  TSShadow_DestinationBlt(ctx, 0, 0, 0, 0, 0, 4, 4, 0x00, 1, &all_);
  EXPECT_EQ(world->bits.At(1, 1) & 0xFFFFFF, kWhite);
  EXPECT_EQ(GetPort(), GWorldPort(world));
  void* owner = ctx->owner;
  ctx->owner = nullptr;
  TSShadow_DestinationBlt(ctx, 0, 0, 0, 0, 0, 4, 4, 0x00, 1, &all_);
  EXPECT_EQ(world->bits.At(1, 1) & 0xFFFFFF, kWhite);
  ctx->owner = owner;
  DisposeGWorld(world);
}

TEST_F(ShadowRenderTest, ClearCacheClearsOnlyForActionsZeroAndEight) {
  ctx->remoteASCEInfo.asceId = 4;
  auto stored = [&] { return TShGetRecordEntry(&ctx->remoteASCEInfo, kTShStringCache, 0) != nullptr; };
  auto store = [&] {
    void* entry = TShAllocMem(16);
    std::memset(entry, 0, 16);
    ASSERT_TRUE(TShStoreRecordEntry(&ctx->remoteASCEInfo, kTShStringCache, 0, entry));
  };
  store();
  ASSERT_TRUE(stored());
  TSShadow_ClearCache(ctx, 0, 4);
  EXPECT_TRUE(stored());
  TSShadow_ClearCache(ctx, 0, 8);
  EXPECT_FALSE(stored());
}

// ---- memory surfaces

TEST_F(ShadowRenderTest, DrawingIntoASurfaceSwapsTheOtherOutAndKeepsItsPixels) {
  TSShadow_IE5MemoryDC(ctx, 0, 3, 1, 1, 8, 6, 32);  // A
  Opaque(3, 1, 0, 0, 8, 6, 0xFF0000);
  TSShadow_IE5MemoryDC(ctx, 0, 3, 2, 1, 8, 6, 32);  // B
  ASSERT_EQ(gMemDCSize, 2);
  EXPECT_EQ(gMemDC[0].inMemory, 0);
  EXPECT_EQ(gMemDC[1].inMemory, 1);
  Opaque(3, 1, 0, 0, 2, 2, 0x0000FF);
  EXPECT_EQ(gMemDC[0].inMemory, 1);
  EXPECT_EQ(gMemDC[1].inMemory, 0);
  EXPECT_EQ(Count(kCyan), 16 * 12);  // the shared image is untouched
  const TSRect16 clip = R(0, 0, 16, 12);
  TSShadow_IE5BitBlt(ctx, 0, 3, 1, 0, 0, 8, 6, 0, 0, 0xCC, C(0), C(0), 1, &clip, 0);
  EXPECT_EQ(At(0, 0), 0x0000FFu);
  EXPECT_EQ(At(5, 5), 0xFF0000u);
  EXPECT_EQ(At(8, 0), kCyan);
  // B comes back white as it was made.
  TSShadow_IE5BitBlt(ctx, 0, 3, 2, 8, 6, 8, 6, 0, 0, 0xCC, C(0), C(0), 1, &clip, 0);
  EXPECT_EQ(At(9, 7), kWhite);
  EXPECT_EQ(gMemDC[1].inMemory, 1);
}

TEST_F(ShadowRenderTest, SurfaceOrdersNeedBothIdsAndSidesWithinLimits) {
  TSShadow_IE5MemoryDC(ctx, 0, 3, 1, 1, 8, 6, 32);
  for (int action : {0, 1, 2, 3}) {
    TSShadow_IE5MemoryDC(ctx, 0, 0, 1, uint8_t(action), 8, 6, 32);
    EXPECT_EQ(gMemDCSize, 1) << action;
  }
  TSShadow_IE5MemoryDC(ctx, 0, 3, 2, 1, 0, 6, 32);
  TSShadow_IE5MemoryDC(ctx, 0, 3, 2, 1, 8193, 6, 32);
  TSShadow_IE5MemoryDC(ctx, 0, 3, 2, 1, 8, -6, 32);
  EXPECT_EQ(gMemDCSize, 1);
  TSShadow_IE5MemoryDC(ctx, 0, 3, 1, 1, 4, 4, 8);  // replaces the surface of the same ids
  ASSERT_EQ(gMemDCSize, 1);
  EXPECT_EQ(gMemDC[0].bounds.right, 4);
  TSShadow_IE5MemoryDC(ctx, 0, 4, 1, 1, 4, 4, 8);
  TSShadow_IE5MemoryDC(ctx, 0, 3, 5, 1, 4, 4, 8);
  TSShadow_IE5MemoryDC(ctx, 0, 3, 9, 2, 0, 0, 0);  // all of application 3
  ASSERT_EQ(gMemDCSize, 1);
  EXPECT_EQ(gMemDC[0].wAppID, 4u);
  TSShadow_IE5MemoryDC(ctx, 0, 9, 9, 3, 0, 0, 0);
  EXPECT_EQ(gMemDCSize, 0);
}

TEST_F(ShadowRenderTest, SwappedOutPixelsSurviveWhateverTheyHold) {
  // Noise does not compress: a fixed block of a quarter megabyte would
  // not hold it.
  TSShadow_IE5MemoryDC(ctx, 0, 3, 1, 1, 640, 480, 32);
  GWorldPtr a = ShadowGetGWordByBID(3, 1);
  ASSERT_NE(a, nullptr);
  uint32_t seed = 12345;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      seed = seed * 1103515245u + 12345u;
      a->bits.Set(x, y, seed >> 8);
    }
  }
  const auto before = a->bits.Copy();
  SwapDCToFile(&gMemDC[0]);
  ASSERT_EQ(gMemDC[0].inMemory, 0);
  EXPECT_GT(gMemDC[0].compressedSize, 250000u);
  a = ShadowGetGWordByBID(3, 1);
  ASSERT_NE(a, nullptr);
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 3) ASSERT_EQ(a->bits.At(x, y), before.At(x, y)) << x << "," << y;
}

TEST_F(ShadowRenderTest, PixelsThatDoNotInflateToTheSurfaceSizeComeBackErased) {
  TSShadow_IE5MemoryDC(ctx, 0, 3, 1, 1, 8, 6, 32);
  Opaque(3, 1, 0, 0, 8, 6, 0xFF0000);
  SwapDCToFile(&gMemDC[0]);
  // A member of a shorter picture in place of the surface's own.
  TSShadow_IE5MemoryDC(ctx, 0, 3, 2, 1, 4, 6, 32);
  Opaque(3, 2, 0, 0, 4, 6, 0x00FF00);
  SwapDCToFile(&gMemDC[1]);
  std::swap(gMemDC[0].compressedBits, gMemDC[1].compressedBits);
  std::swap(gMemDC[0].compressedSize, gMemDC[1].compressedSize);
  GWorldPtr a = ShadowGetGWordByBID(3, 1);
  ASSERT_NE(a, nullptr);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(a->bits.At(x, y) & 0xFFFFFF, kWhite);
}

// ---- saved screen areas

class SavedAreaTest : public ShadowRenderTest {
 protected:
  void Save(uint8_t action, uint32_t id, int16_t l, int16_t t, int16_t r, int16_t b) {
    TSShadow_DesktopSave(ctx, 0, 0, 0, action, id, l, t, r, b);
  }
};

TEST_F(SavedAreaTest, SaveAndRestorePutThePixelsBack) {
  Opaque(0, 0, 2, 2, 3, 3, 0xFF0000);
  Save(0, 7, 2, 2, 5, 5);
  Clear();
  Save(1, 7, 2, 2, 6, 5);  // another rectangle: nothing
  EXPECT_EQ(Count(kCyan), 16 * 12);
  EXPECT_EQ(gsspSize, 1);
  Save(1, 7, 2, 2, 5, 5);
  EXPECT_EQ(Count(0xFF0000), 9);
  EXPECT_EQ(gsspSize, 0);
}

TEST_F(SavedAreaTest, RestorePartUsesTheRememberedAreaAndPassesNoClip) {
  Opaque(0, 0, 0, 0, 4, 4, 0xFF0000);
  Opaque(0, 0, 0, 0, 1, 1, 0x0000FF);
  Save(0, 7, 0, 0, 4, 4);
  Clear();
  Save(4, 7, 0, 0, 2, 2);
  Save(3, 7, 10, 10, 12, 12);  // the saved area's top-left 2 x 2
  EXPECT_EQ(At(10, 10), 0x0000FFu);
  EXPECT_EQ(At(11, 11), 0xFF0000u);
  EXPECT_EQ(gsspSize, 1);
  // The restore passes no clip: whatever clip the port holds applies.
  Clear();
  Save(4, 7, 0, 0, 4, 4);
  SetPort(&Image().port);
  ClipRect(Rect{0, 0, 1, 1});
  ShadowDesktopSave(3, 7, Rect{0, 0, 4, 4});
  EXPECT_EQ(Count(kCyan), 16 * 12 - 1);
}

TEST_F(SavedAreaTest, AHundredAndFirstSaveDropsTheOldest) {
  for (uint32_t id = 1; id <= 101; ++id) Save(0, id, 0, 0, 2, 2);
  EXPECT_EQ(gsspSize, 100);
  EXPECT_EQ(gssp[0].saveID, 2u);
  Opaque(0, 0, 0, 0, 16, 12, kBlack);
  Save(1, 1, 0, 0, 2, 2);
  EXPECT_EQ(Count(kBlack), 16 * 12);
  Save(1, 2, 0, 0, 2, 2);
  EXPECT_EQ(Count(kCyan), 4);
}

// Saved areas also share a byte budget: a save that would pass it lets the
// oldest areas go first, so large saves cannot pile up without bound.
TEST_F(SavedAreaTest, ASaveBeyondTheByteBudgetDropsTheOldestFirst) {
  SetSavedAreaBytesForTesting(3 * 4 * 4 * 4);  // three 4 x 4 areas
  for (uint32_t id = 1; id <= 3; ++id) Save(0, id, 0, 0, 4, 4);
  EXPECT_EQ(gsspSize, 3);
  Save(0, 4, 0, 0, 8, 4);  // two areas' worth: the two oldest go
  ASSERT_EQ(gsspSize, 2);
  EXPECT_EQ(gssp[0].saveID, 3u);
  EXPECT_EQ(gssp[1].saveID, 4u);
  Save(0, 5, 0, 0, 16, 12);  // more than the whole budget: everything goes, it is kept alone
  ASSERT_EQ(gsspSize, 1);
  EXPECT_EQ(gssp[0].saveID, 5u);
  SharePlayBackX_Close();
  EXPECT_EQ(SharePlayBackX_Init(), 1);
  for (uint32_t id = 1; id <= 4; ++id) Save(0, id, 0, 0, 4, 4);
  EXPECT_EQ(gsspSize, 4);  // the real budget again
}

// The budget counts each area whole, held or not: areas partly or wholly
// off the port take as much of it as areas on it.
TEST_F(SavedAreaTest, TheByteBudgetCountsWholeAreasWhereverTheyLie) {
  struct Case {
    const char* what;
    int16_t l, t;  // of a 4 x 4 area on the 16 x 12 image
  } const cases[] = {
      {"2 x 2 of it on the port", -2, -2},
      {"1 x 4 of it on the port, at the right", 15, 0},
      {"3 x 1 of it on the port, at the bottom", 3, 11},
      {"none of it on the port", 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SharePlayBackX_Close();
    ASSERT_EQ(SharePlayBackX_Init(), 1);
    SetSavedAreaBytesForTesting(3 * 4 * 4 * 4);  // three 4 x 4 areas
    for (uint32_t id = 1; id <= 3; ++id) Save(0, id, c.l, c.t, int16_t(c.l + 4), int16_t(c.t + 4));
    ASSERT_EQ(gsspSize, 3);
    // A fourth whole area lets the oldest go, wherever it lies.
    Save(0, 4, 0, 0, 4, 4);
    ASSERT_EQ(gsspSize, 3);
    EXPECT_EQ(gssp[0].saveID, 2u);
    Save(0, 5, c.l, c.t, int16_t(c.l + 4), int16_t(c.t + 4));
    ASSERT_EQ(gsspSize, 3);
    EXPECT_EQ(gssp[0].saveID, 3u);
    // Two areas' worth off the port: two go.
    Save(0, 6, c.l, c.t, int16_t(c.l + 8), int16_t(c.t + 4));
    ASSERT_EQ(gsspSize, 2);
    EXPECT_EQ(gssp[0].saveID, 5u);
    EXPECT_EQ(gssp[1].saveID, 6u);
  }
  SharePlayBackX_Close();
  EXPECT_EQ(SharePlayBackX_Init(), 1);  // the real budget again
}

TEST_F(SavedAreaTest, FreeRemovesEveryEqualEntry) {
  Save(0, 5, 0, 0, 2, 2);
  Save(0, 6, 0, 0, 2, 2);
  Save(0, 5, 0, 0, 2, 2);
  Save(0, 5, 0, 0, 3, 2);
  Save(0, 5, 0, 0, 2, 2);
  Save(2, 5, 0, 0, 2, 2);
  ASSERT_EQ(gsspSize, 2);
  EXPECT_EQ(gssp[0].saveID, 6u);
  EXPECT_EQ(gssp[1].savedRect.right, 3);
  Save(5, 5, 0, 0, 3, 2);
  EXPECT_EQ(gsspSize, 1);
}

// An area saved where it runs off its port holds the port's pixels where
// the port has them and white elsewhere; restored whole or in part, 1:1
// or scaled, into a larger surface, that is what it shows.
TEST_F(SavedAreaTest, AnAreaRunningOffThePortComesBackWhiteWhereThePortHadNone) {
  auto pattern = [](int x, int y) { return uint32_t((x * 16 + 8) << 16 | (y * 16 + 8) << 8 | 0x40); };
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) Image().bits.Set(x, y, pattern(x, y));
  Save(0, 7, -4, -3, 20, 9);  // 24 x 12, of which 16 x 9 on the 16 x 12 image
  ASSERT_EQ(gsspSize, 1);
  Clear();
  // What the area holds at (ax, ay): the image's pixel under it, or white.
  auto area = [&](int ax, int ay) {
    const int x = ax - 4, y = ay - 3;
    return x >= 0 && x < 16 && y >= 0 && y < 12 ? pattern(x, y) : kWhite;
  };
  constexpr uint32_t kGround = 0x123456;
  TSShadow_IE5MemoryDC(ctx, 0, 3, 1, 1, 40, 30, 32);
  Opaque(3, 1, 0, 0, 40, 30, kGround);
  const GWorldPtr surface = ShadowGetGWordByBID(3, 1);
  ASSERT_NE(surface, nullptr);
  auto at = [&](int x, int y) { return surface->bits.At(x, y) & 0xFFFFFF; };
  // The part from (0, 0) to (6, 5) 1:1 at (30, 2); from (2, 1) to (8, 5)
  // twice as large at (0, 12).
  TSShadow_DesktopSave(ctx, 0, 3, 1, 4, 7, 0, 0, 6, 5);
  TSShadow_DesktopSave(ctx, 0, 3, 1, 3, 7, 30, 2, 36, 7);
  TSShadow_DesktopSave(ctx, 0, 3, 1, 4, 7, 2, 1, 8, 5);
  TSShadow_DesktopSave(ctx, 0, 3, 1, 3, 7, 0, 12, 12, 20);
  ASSERT_EQ(gsspSize, 1);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      uint32_t want = kGround;
      if (x >= 30 && x < 36 && y >= 2 && y < 7) want = area(x - 30, y - 2);
      if (x < 12 && y >= 12 && y < 20) want = area(2 + x / 2, 1 + (y - 12) / 2);
      ASSERT_EQ(at(x, y), want) << "part at " << x << "," << y;
    }
  // Whole, at its own place: the surface's top rows from its top left.
  Opaque(3, 1, 0, 0, 40, 30, kGround);
  TSShadow_DesktopSave(ctx, 0, 3, 1, 1, 7, -4, -3, 20, 9);
  EXPECT_EQ(gsspSize, 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(at(x, y), x < 20 && y < 9 ? area(x + 4, y + 3) : kGround) << "whole at " << x << "," << y;
  EXPECT_EQ(Count(kCyan), 16 * 12);  // the image is not the target
}

// Of an area far larger than its port only the part on the port is kept;
// one wholly off it keeps no pixels, yet is still there to restore (white).
TEST_F(SavedAreaTest, OnlyThePartOfAnAreaOnItsPortIsHeld) {
  Opaque(0, 0, 0, 0, 16, 12, 0xFF0000);
  Save(0, 7, -8000, -8000, 192, 192);  // 8192 x 8192
  Save(0, 8, 100, 100, 3000, 3000);
  ASSERT_EQ(gsspSize, 2);
  ASSERT_NE(gssp[0].savedWorld, nullptr);
  EXPECT_EQ(gssp[0].savedWorld->bits.width(), 16);
  EXPECT_EQ(gssp[0].savedWorld->bits.height(), 12);
  EXPECT_EQ(gssp[1].savedWorld, nullptr);
  Clear();
  Save(4, 8, 0, 0, 3, 3);
  Save(3, 8, 2, 2, 5, 5);
  EXPECT_EQ(Count(kWhite), 9);
  EXPECT_EQ(At(2, 2), kWhite);
  EXPECT_EQ(gsspSize, 2);
  // Too wide for a copy, the large area puts nothing back, as before.
  Save(1, 7, -8000, -8000, 192, 192);
  EXPECT_EQ(Count(kWhite), 9);
  EXPECT_EQ(gsspSize, 1);
  Save(1, 8, 100, 100, 3000, 3000);
  EXPECT_EQ(gsspSize, 0);
  // A narrower one comes back on the image.
  Opaque(0, 0, 0, 0, 16, 12, 0xFF0000);
  Save(0, 9, -3900, -4000, 10, 10);
  ASSERT_NE(gssp[0].savedWorld, nullptr);
  EXPECT_EQ(gssp[0].savedWorld->bits.width(), 10);
  Clear();
  Save(1, 9, -3900, -4000, 10, 10);
  EXPECT_EQ(Count(0xFF0000), 100);
  EXPECT_EQ(Count(kCyan), 16 * 12 - 100);
}

TEST_F(SavedAreaTest, SavesOfNoAreaOrTooLargeAreAreRefused) {
  Save(0, 5, 0, 0, 0, 2);
  Save(0, 5, 4, 0, 2, 2);
  Save(0, 5, 0, 0, 8193, 2);
  EXPECT_EQ(gsspSize, 0);
  Save(0, 5, 0, 0, 8192, 1);
  EXPECT_EQ(gsspSize, 1);
}

}  // namespace
