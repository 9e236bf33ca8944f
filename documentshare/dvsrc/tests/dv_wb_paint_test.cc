/*
 * Checks the arithmetic behind painting a turned page: the size of the off-screen buffer, the
 * translation and rotation that bring it to the screen, and the choice of the snapshot path. The
 * same 600 x 800 page and 1000 x 700 client recur, so the buffer sizes of the first table fit the
 * turns of the second.
 */
#include "documentshare/dvsrc/dv_wb_paint.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/gfx/image.h"
#include "platform/gfx/recording_context.h"

namespace {

TEST(DvWbPaintTest, BufferSizeTable) {
  struct Row {
    int32_t w, h, cw, ch;
    int degree;
    bool centred;
    int32_t bw, bh;
  };
  // Centred pages take the larger value side by side, with the client's sides exchanged for a
  // quarter turn. Otherwise one comparison picks a whole size: at 0 degrees 1000 > 600 selects the
  // client's 1000 x 700, although the page is 800 high.
  const Row rows[] = {
      {600, 800, 1000, 700, 90, true, 700, 1000},   // max(700, 600) x max(1000, 800)
      {600, 800, 1000, 700, 0, true, 1000, 800},
      {600, 800, 1000, 700, 180, true, 1000, 800},
      {600, 800, 1000, 700, 270, true, 700, 1000},
      {600, 800, 1000, 700, 0, false, 1000, 700},   // client wider than the page
      {600, 800, 1000, 700, 90, false, 700, 1000},  // wider than the page's height: client turned
      {600, 1200, 1000, 700, 90, false, 600, 1200},
      {1200, 800, 1000, 700, 0, false, 1200, 800},
  };
  for (const Row& r : rows) {
    int32_t bw = -1, bh = -1;
    DvPaintBufferSize(r.w, r.h, r.cw, r.ch, r.degree, r.centred, bw, bh);
    EXPECT_EQ(bw, r.bw) << r.degree << (r.centred ? " centred" : "");
    EXPECT_EQ(bh, r.bh) << r.degree << (r.centred ? " centred" : "");
  }
}

TEST(DvWbPaintTest, TurnTable) {
  struct Row {
    int degree;
    bool centred;
    double tx, ty;
    float radians;
  };
  // Centred turns move by the buffer's sides (1000 x 800 at 180 degrees), the others by the page's
  // own: at 90 degrees tx is 1000 against 800.
  const Row rows[] = {
      {90, true, 1000, 0, 1.5707964f},   {180, true, 1000, 800, 3.1415927f},
      {270, true, 0, 700, 4.712389f},    {90, false, 800, 0, 1.5707964f},
      {180, false, 600, 800, 3.1415927f}, {270, false, 0, 600, 4.712389f},
  };
  for (const Row& r : rows) {
    const DvPageTurn t = DvPageTurnFor(600, 800, 1000, 700, r.degree, r.centred);
    EXPECT_TRUE(t.turned);
    EXPECT_EQ(t.tx, r.tx) << r.degree;
    EXPECT_EQ(t.ty, r.ty) << r.degree;
    // Compared exactly, so the angle must have float precision; a quarter turn computed in double
    // would not match.
    EXPECT_EQ(t.radians, double{r.radians}) << r.degree;
  }
  for (int d : {0, 45}) EXPECT_FALSE(DvPageTurnFor(600, 800, 1000, 700, d, true).turned) << d;
}

TEST(DvWbPaintTest, TurnedPictureReachesTheScreenTranslatedAndRotated) {
  platform::gfx::RecordingContext screen;
  const DvPageTurn turn = DvPageTurnFor(600, 800, 1000, 700, 90, true);
  screen.Save();
  DvApplyPageTurn(screen, turn);
  // The picture has the buffer size that the first table gives for this page, client and turn.
  screen.DrawImage(platform::gfx::Rect(0, 0, 700, 1000), platform::gfx::Image(700, 1000));
  screen.Restore();
  const auto draws = screen.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawImage);
  ASSERT_EQ(draws.size(), 1u);
  const platform::gfx::AffineTransform& m = draws[0].transform;
  // translate (1000, 0), then a quarter turn: (x, y) -> (1000 - y, x).
  EXPECT_NEAR(m.tx, 1000, 1e-9);
  EXPECT_NEAR(m.ty, 0, 1e-9);
  // The float angle is not exactly a quarter turn, so its cosine is tiny but not 0.
  EXPECT_NEAR(m.a, std::cos(1.5707964f), 1e-6);
  EXPECT_NEAR(m.b, 1, 1e-6);
  EXPECT_NEAR(m.c, -1, 1e-6);
  // The picture's far corner lands at (1000 - 1000, 700), the bottom left of the client.
  const platform::gfx::Point corner = m.Apply(platform::gfx::Point{700, 1000});
  EXPECT_NEAR(corner.x, 0, 1e-3);
  EXPECT_NEAR(corner.y, 700, 1e-3);
}

TEST(DvWbPaintTest, OnlyAnUnturnedOrdinaryPageWithASnapshotTakesTheFastPath) {
  // The other calls each change one argument of this one, and any single change rules the path
  // out.
  EXPECT_TRUE(DvUsesSnapshotPath(true, 0, false));
  EXPECT_FALSE(DvUsesSnapshotPath(true, 90, false));
  EXPECT_FALSE(DvUsesSnapshotPath(true, 0, true));
  EXPECT_FALSE(DvUsesSnapshotPath(false, 0, false));
}

}  // namespace
