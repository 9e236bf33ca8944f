#include "documentshare/dvsrc/dv_wb_layout.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/dvsrc/dv_globals.h"

namespace {

class DvWbLayoutTest : public testing::Test {
 protected:
  void TearDown() override { DvSetZoomFactor(1.0); }
};

TEST_F(DvWbLayoutTest, FitZoomTable) {
  struct Row {
    bool hasPage;
    tagPDSize page;
    int32_t cw, ch, mode, degree;
    double zoom;
  };
  // An 800 x 600 client is 12000 x 9000 twips.
  const Row rows[] = {
      {true, {12240, 15840}, 800, 600, kDvFitPage, 0, 9000.0 / 15840},    // 0.568: height bound
      {true, {12240, 15840}, 800, 600, kDvFitPage, 90, 9000.0 / 12240},   // 0.735: sides exchanged
      {true, {12240, 15840}, 800, 600, kDvFitPage, 270, 9000.0 / 12240},
      {true, {24000, 9000}, 800, 600, kDvFitPage, 0, 12000.0 / 24000},    // width bound
      {true, {12240, 15840}, 800, 600, kDvFitWidth, 0, 12000.0 / 12240},
      {true, {12240, 15840}, 800, 600, kDvFitWidth, 90, 12000.0 / 15840},
      {true, {12240, 15840}, 800, 600, kDvFitNone, 0, 1.0},
      {true, {1, 1}, 800, 600, kDvFitPage, 0, 1.0},                        // placeholder
      {true, {12240, 15840}, 0, 600, kDvFitPage, 0, 1.0},
      {false, {12240, 15840}, 800, 600, kDvFitPage, 0, 1.0},
  };
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(DvFitZoom(r.hasPage, r.page, r.cw, r.ch, r.mode, r.degree), r.zoom)
        << r.page.cx << "x" << r.page.cy << " mode " << r.mode << " at " << r.degree;
  }
  EXPECT_NEAR(DvFitZoom(true, {12240, 15840}, 800, 600, kDvFitPage, 0), 0.568, 0.0005);
  EXPECT_NEAR(DvFitZoom(true, {12240, 15840}, 800, 600, kDvFitPage, 90), 0.735, 0.0005);
  // The quick-start layout keeps the sides whatever the turn.
  EXPECT_DOUBLE_EQ(DvFitZoom(true, {12240, 15840}, 800, 600, kDvFitPage, 90, false), 9000.0 / 15840);
}

TEST_F(DvWbLayoutTest, CanvasHoldsTheTurnedPageAndTheView) {
  struct Row {
    int32_t pw, ph, vw, vh, degree;
    int16_t right, bottom;
  };
  const Row rows[] = {
      {600, 800, 1000, 700, 0, 1000, 800},
      {600, 800, 1000, 700, 90, 1000, 700},   // the page's height is compared with the view's width
      {600, 1200, 1000, 700, 270, 1200, 700},
      {1400, 500, 1000, 700, 180, 1400, 700},
  };
  for (const Row& r : rows) {
    const Rect c = DvCanvasRect(r.pw, r.ph, r.vw, r.vh, r.degree);
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.top, 0);
    EXPECT_EQ(c.right, r.right) << r.degree;
    EXPECT_EQ(c.bottom, r.bottom) << r.degree;
  }
}

TEST_F(DvWbLayoutTest, PageOriginCentresThePage) {
  struct Row {
    tagPDSize page;
    int32_t cw, ch, degree;
    double x, y;
  };
  // 9000 x 12000 twips is 600 x 800 pixels at zoom 1.
  const Row rows[] = {
      {{9000, 12000}, 1000, 700, 0, 200, 0},      // taller than the client: y stays 0
      {{9000, 12000}, 1000, 900, 180, 200, 50},
      {{9000, 12000}, 1000, 700, 90, 50, 100},    // (700 - 600) / 2, (1000 - 800) / 2
      {{9000, 12000}, 1001, 700, 270, 50, 100.5}, // halves are exact
      {{1, 1}, 1016, 1056, 0, 100, 0},            // placeholder laid out as 816 x 1056
  };
  for (const Row& r : rows) {
    const platform::gfx::Point o = DvPageOrigin(r.page, r.cw, r.ch, r.degree, 1.0);
    EXPECT_DOUBLE_EQ(o.x, r.x) << r.degree;
    EXPECT_DOUBLE_EQ(o.y, r.y) << r.degree;
  }
}

TEST_F(DvWbLayoutTest, ZoomStepsStopAtTheLimits) {
  EXPECT_DOUBLE_EQ(DvStepZoom(1.0, true), 1.2);
  EXPECT_DOUBLE_EQ(DvStepZoom(1.2, false), 1.0);
  EXPECT_DOUBLE_EQ(DvStepZoom(3.5, true), 4.0);
  EXPECT_DOUBLE_EQ(DvStepZoom(4.0, true), 4.0);
  EXPECT_DOUBLE_EQ(DvStepZoom(0.27, false), 0.25);
}

TEST_F(DvWbLayoutTest, CentredOriginIsInTwipsAtTheNewZoom) {
  // At every zoom the clicked point lands at the client's centre.
  for (double zoom : {1.0, 1.2, 2.0, 0.5}) {
    const tagPDPoint clicked{30000, 24000};
    const tagPDPoint o = DvCentredOrigin(clicked, 1000, 700, zoom);
    const tagPOINT shown = ConvertTwipToPixel(clicked.x - o.x, clicked.y - o.y, zoom);
    EXPECT_NEAR(shown.x, 500, 1) << zoom;
    EXPECT_NEAR(shown.y, 350, 1) << zoom;
  }
  // Near the page's top-left corner the origin stops at 0.
  const tagPDPoint o = DvCentredOrigin({1500, 300}, 1000, 700, 2.0);
  EXPECT_EQ(o.x, 0);
  EXPECT_EQ(o.y, 0);
}

}  // namespace

namespace {

TEST(DvZoomPresetTest, ParamTable) {
  struct Row {
    uint32_t param;
    DvZoomPreset::Kind kind;
    double factor;
  };
  const Row rows[] = {
      {0, DvZoomPreset::kNothing, 0},  {3, DvZoomPreset::kNothing, 0},  // no wrap of param - 8
      {4, DvZoomPreset::kFitWindow, 0}, {5, DvZoomPreset::kFitWidth, 0},
      {6, DvZoomPreset::kFactor, 0.25}, {7, DvZoomPreset::kFactor, 0.5},
      {8, DvZoomPreset::kFactor, 0.75}, {9, DvZoomPreset::kFactor, 1.0},
      {10, DvZoomPreset::kFactor, 1.25}, {11, DvZoomPreset::kFactor, 1.5},
      {12, DvZoomPreset::kFactor, 2.0}, {16, DvZoomPreset::kFactor, 4.0},
  };
  for (const Row& r : rows) {
    const DvZoomPreset p = DvZoomPresetFor(r.param);
    EXPECT_EQ(p.kind, r.kind) << r.param;
    EXPECT_DOUBLE_EQ(p.factor, r.factor) << r.param;
  }
}

TEST(DvLaserGridTest, GridAndCellsOfAPage) {
  const DvLaserGrid g = DvLaserGridFor(3000, 2000, 1000, 800);
  EXPECT_EQ(g.columns, 4);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(g.cellW, 750);
  EXPECT_EQ(g.cellH, 667);  // 2000 / 3 rounded up
  struct Row {
    int degree;
    int32_t x, y, column, row;
  };
  const Row rows[] = {
      {0, 800, 100, 1, 0},   {0, 0, 0, 0, 0},       {0, 2999, 1999, 3, 2},
      {90, 800, 100, 1, 2},  // y mirrored: 1900
      {180, 800, 100, 2, 2}, {270, 800, 100, 2, 0},
  };
  for (const Row& r : rows) {
    int32_t column = -1, row = -1;
    ASSERT_TRUE(DvLaserCellOf(g, 3000, 2000, r.degree, r.x, r.y, column, row)) << r.degree;
    EXPECT_EQ(column, r.column) << r.degree << " " << r.x << "," << r.y;
    EXPECT_EQ(row, r.row) << r.degree << " " << r.x << "," << r.y;
  }
  int32_t column = 7, row = 7;
  for (auto [x, y] : {std::pair{3000, 0}, {0, 2000}, {-1, 5}}) {
    EXPECT_FALSE(DvLaserCellOf(g, 3000, 2000, 0, x, y, column, row)) << x << "," << y;
  }
  EXPECT_EQ(column, 7);
  // A small page still has 3 x 3 cells; no client gives no grid.
  EXPECT_EQ(DvLaserGridFor(300, 200, 1000, 800).columns, 3);
  EXPECT_FALSE(DvLaserCellOf(DvLaserGridFor(300, 200, 0, 800), 300, 200, 0, 10, 10, column, row));
}

TEST(DvLaserGridTest, PanDeltaBringsTheCellIntoView) {
  const tagPDRect visible{0, 0, 1000, 800};
  struct Row {
    tagPDRect cell;
    int degree;
    tagPDPoint delta;
  };
  const Row rows[] = {
      {{750, 1, 1500, 667}, 0, {505, 0}},      // right of the view, inside the page: +5
      {{2250, 1334, 3000, 2001}, 0, {2000, 1201}},  // the page's last cell: no margin
      {{100, 100, 200, 200}, 0, {0, 0}},       // fully visible
      {{750, 1, 1500, 667}, 90, {0, 505}},     // exchanged for a quarter turn
  };
  for (const Row& r : rows) {
    const tagPDPoint d = DvLaserPanDelta(r.cell, visible, 3000, 2000, r.degree);
    EXPECT_EQ(d.x, r.delta.x) << r.cell.left << " at " << r.degree;
    EXPECT_EQ(d.y, r.delta.y) << r.cell.left << " at " << r.degree;
  }
  const tagPDPoint back = DvLaserPanDelta({0, 100, 750, 767}, {1000, 200, 2000, 1000}, 3000, 2000, 0);
  EXPECT_EQ(back.x, -1005);
  EXPECT_EQ(back.y, -105);
}

TEST(DvLaserGridTest, SendPacerSendsOnTicksOneElevenTwentyOne) {
  DvLaserSendPacer pacer;
  std::vector<int> sent;
  for (int tick = 1; tick <= 25; ++tick) {
    if (pacer.Tick(true, true)) sent.push_back(tick);
  }
  EXPECT_EQ(sent, (std::vector<int>{1, 11, 21}));
  EXPECT_FALSE(pacer.Tick(false, true));  // another tool starts the count again
  EXPECT_TRUE(pacer.Tick(true, true));
  // The information document counts its ticks but sends nothing.
  sent.clear();
  for (int tick = 2; tick <= 12; ++tick) {
    if (pacer.Tick(true, tick > 11)) sent.push_back(tick);
  }
  EXPECT_TRUE(sent.empty());
  for (int tick = 13; tick <= 21; ++tick) {
    if (pacer.Tick(true, true)) sent.push_back(tick);
  }
  EXPECT_EQ(sent, (std::vector<int>{21}));
}

}  // namespace

namespace {

TEST(DvLaserViewToPageTest, ViewPointsMapOntoThePagesOwnCorners) {
  // A 600 x 800 pixel page (9000 x 12000 twips) centred in a 1200 x 700
  // client, zoom 1. Turned by 90 it shows 800 wide and 600 high, its own
  // top-left corner at the top right.
  DvSetZoomFactor(1.0);  // the zoom is process-wide
  const tagPDSize page{9000, 12000};
  struct Row {
    int degree;
    bool centred;
    int32_t clientW, clientH;
    int32_t x, y;        // view point
    int32_t px, py;      // page point, page pixels
  };
  const Row rows[] = {
      {0, true, 1200, 900, 300, 50, 0, 0},      // origin (300, 50): the page's top left
      {0, true, 1200, 900, 900, 850, 600, 800}, // its bottom right
      {90, true, 1200, 700, 1000, 50, 0, 0},    // origin (50, 200), exchanged
      {90, true, 1200, 700, 200, 650, 600, 800},
      {180, true, 1200, 900, 900, 850, 0, 0},
      {270, true, 1200, 700, 200, 650, 0, 0},
      {90, false, 1200, 700, 800, 0, 0, 0},     // not centred: only the turn back
      {0, false, 1200, 700, 37, 41, 37, 41},
  };
  for (const Row& r : rows) {
    const platform::gfx::Point origin = DvPageOrigin(page, r.clientW, r.clientH, r.degree, 1.0);
    const tagPDPoint p = DvLaserViewToPage(r.x, r.y, page, r.degree, origin, r.centred);
    EXPECT_EQ(p.x, r.px) << r.degree << " " << r.x << "," << r.y;
    EXPECT_EQ(p.y, r.py) << r.degree << " " << r.x << "," << r.y;
  }
}

}  // namespace
