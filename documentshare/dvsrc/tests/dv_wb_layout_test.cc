#include "documentshare/dvsrc/dv_wb_layout.h"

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
