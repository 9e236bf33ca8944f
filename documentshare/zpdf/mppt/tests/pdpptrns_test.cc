/*
 * Checks the conversions between logical units and device pixels on a GraphicContext over a
 * recording context. Going to the device, mode 0 divides by 15 and mode 1 passes values through.
 * The fixture builds a fresh context for each test, so a mode set in one does not reach the next.
 */
#include "documentshare/zpdf/mppt/pdpptrns.h"

#include <gtest/gtest.h>

#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace {

class PptMappingTest : public ::testing::Test {
 protected:
  platform::gfx::RecordingContext m_ctx;
  GraphicContext m_gc{&m_ctx, nullptr, 0};
};

TEST_F(PptMappingTest, LengthsAndPointsInTwipsAndInPixels) {
  struct Case {
    short mode;
    short in;
    int32_t out;
  };
  for (const Case& c : {Case{0, 300, 20}, Case{0, -15, -1}, Case{0, 0, 0}, Case{1, 300, 300},
                        Case{1, -15, -15}, Case{1, 0, 0}}) {
    m_gc.SetMapMode(c.mode);
    EXPECT_EQ(PDWidth16LPtoDP(&m_gc, &c.in), c.out) << c.mode << " " << c.in;
    EXPECT_EQ(PDHeight16LPtoDP(&m_gc, &c.in), c.out) << c.mode << " " << c.in;
    long w = c.in;
    EXPECT_EQ(PDWidthLPtoDP(&m_gc, &w), 1);
    EXPECT_EQ(w, c.out);
    const tagPDSize16 s16{c.in, static_cast<short>(2 * c.in)};
    const tagSIZE s = PDSize16LPtoDP(&m_gc, &s16);
    EXPECT_EQ(s.cx, c.out);
    EXPECT_EQ(s.cy, c.mode == 1 ? 2 * c.in : 2 * c.out);
  }
  m_gc.SetMapMode(1);
  // With null input, the function that returns the converted value gives 0, while those that
  // convert in place still return 1.
  EXPECT_EQ(PDWidth16DPtoLP(&m_gc, nullptr), 0);
  EXPECT_EQ(PDSizeLPtoDP(&m_gc, nullptr), 1);
  EXPECT_EQ(PDPointsLPtoDP(&m_gc, nullptr, 3), 1);
}

TEST_F(PptMappingTest, SixteenBitPointsAndRectanglesAreSignExtended) {
  // No mode is set here, so the context has to start in the one that divides by 15.
  const tagPDPoint16 in[2] = {{-15, 30}, {-32768, 32767}};
  tagPOINT out[2];
  EXPECT_EQ(PDPoints16LPtoDP(&m_gc, in, 2, out), 1);
  EXPECT_EQ(out[0].x, -1);
  EXPECT_EQ(out[0].y, 2);
  EXPECT_EQ(out[1].x, -2185);  // -2184.53, half away from zero
  EXPECT_EQ(out[1].y, 2184);

  // QuickDraw order: top 15, left 30, bottom 45, right 60.
  Rect r{15, 30, 45, 60};
  EXPECT_EQ(PDRectLPtoDP(&m_gc, &r), 1);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 4);
  EXPECT_EQ(r.bottom, 3);

  // Crossed edges are kept, not swapped: top 15 becomes 1 and bottom -60 becomes -4.
  const tagPDRect16 r16{-30, 15, 45, -60};
  const tagPDRect d = PDRect16LPtoDP(&m_gc, &r16);
  EXPECT_EQ(d.left, -2);
  EXPECT_EQ(d.top, 1);
  EXPECT_EQ(d.right, 3);
  EXPECT_EQ(d.bottom, -4);

  // And back.
  short w = 2;
  EXPECT_EQ(PDWidth16DPtoLP(&m_gc, &w), 30);
  tagSIZE s{1, -2};
  EXPECT_EQ(PDSizeDPtoLP(&m_gc, &s), 1);
  EXPECT_EQ(s.cx, 15);
  EXPECT_EQ(s.cy, -30);
}

}  // namespace
