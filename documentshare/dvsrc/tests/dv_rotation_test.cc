/*
 * Checks the arithmetic that turns points and rectangles between a page and its rotated display,
 * and the sizes and offsets derived from the current page. The rotate functions get their frame as
 * arguments, while GetDelta, GetCurrentPageDegree and GetPageAndClientSize read the application
 * registered with DvSetApp. The fixture therefore registers a FakeApp before each test and takes
 * it away afterwards, and a test steers the results through that object's public fields. Page and
 * client sizes are in twips, 15 to a pixel at zoom 1.0.
 */
#include "documentshare/dvsrc/dv_rotation.h"

#include <gtest/gtest.h>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"

namespace {

// A viewer application with one active document whose current page and
// page view are set by the test.
class FakeApp : public CDvApp {
 public:
  bool HasActiveDoc() const override { return hasDoc; }
  bool GetCurrentPageInfo(DvCurrentPageInfo& info) const override {
    if (!hasPage) return false;
    info = page;
    return true;
  }
  // Fills in the rectangle even when the result is false. A caller that ignored the result would
  // get a 1000 x 700 view instead of the zero client size expected for hasView = false.
  bool GetWbViewRect(Rect& rect) const override {
    rect = view;
    return hasView;
  }
  bool hasDoc = true, hasPage = true, hasView = true;
  DvCurrentPageInfo page{9000, 6000, 0};
  Rect view{0, 0, 700, 1000};  // top, left, bottom, right: 1000 x 700 pixels
};

class DvRotationTest : public testing::Test {
 protected:
  void SetUp() override {
    DvSetApp(&app);
    DvSetZoomFactor(1.0);  // process-wide: another viewer may have changed it
  }
  void TearDown() override {
    DvSetApp(nullptr);
    DvSetZoomFactor(1.0);
  }
  FakeApp app;
};

// Degrees outside one turn are reduced first: 450 leaves 90, which gives 270. A full 360 stays 360
// although 0 gives 0, so the result can be a degree that the rotate functions refuse.
TEST_F(DvRotationTest, ReverseDegreeTable) {
  const int rows[][2] = {{0, 0}, {90, 270}, {180, 180}, {270, 90}, {-90, 90}, {450, 270}, {360, 360}};
  for (const auto& r : rows) EXPECT_EQ(GetReverseDegree(r[0]), r[1]) << r[0];
}

TEST_F(DvRotationTest, PointAndRectTable) {
  struct Row {
    int d;
    tagPDPoint p;
    tagPDRect r;
  };
  // Frame 100 wide, 50 high; source point (10, 20), rectangle (10, 5)-(30, 15).
  const Row rows[] = {
      {0, {10, 20}, {10, 5, 30, 15}},
      {90, {30, 10}, {35, 10, 45, 30}},
      {180, {90, 30}, {70, 35, 90, 45}},
      {270, {20, 90}, {5, 70, 15, 90}},
  };
  // With w = 100 and h = 50, a turn of 90 maps (x, y) to (h - y, x), so (10, 20) becomes (30, 10);
  // 180 gives (w - x, h - y) = (90, 30) and 270 gives (y, w - x) = (20, 90).
  for (const Row& row : rows) {
    tagPDPoint p{10, 20};
    RotatePoint(&p, 100, 50, row.d, &p);  // in place: both read before either is written
    EXPECT_EQ(p.x, row.p.x) << row.d;
    EXPECT_EQ(p.y, row.p.y) << row.d;
    tagPDRect r{10, 5, 30, 15};
    RotateRect(&r, 100, 50, row.d, &r);
    EXPECT_EQ(r.left, row.r.left) << row.d;
    EXPECT_EQ(r.top, row.r.top) << row.d;
    EXPECT_EQ(r.right, row.r.right) << row.d;
    EXPECT_EQ(r.bottom, row.r.bottom) << row.d;
    // A turn exchanges edges: at 90 the old bottom 15 becomes the left 50 - 15 = 35, and the old
    // top 5 the right 45.
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);
  }
}

TEST_F(DvRotationTest, OtherDegreesAreRefused) {
  for (int d : {45, -90, 360, 1}) {
    const tagPDPoint src{10, 20};
    tagPDPoint dst{-1, -2};
    RotatePoint(&src, 100, 50, d, &dst);
    EXPECT_EQ(dst.x, -1) << d;
    EXPECT_EQ(dst.y, -2) << d;
    const tagPDRect rsrc{1, 2, 3, 4};
    tagPDRect rdst{-1, -2, -3, -4};
    RotateRect(&rsrc, 100, 50, d, &rdst);
    EXPECT_EQ(rdst.left, -1) << d;
    EXPECT_EQ(rdst.bottom, -4) << d;
    // The page keeps its degree in 16 unsigned bits, so -90 arrives as 65446. GetDelta answers a
    // refused degree with zeros, unlike the rotate functions, which leave the destination alone.
    app.page.degree = static_cast<uint16_t>(d);
    tagPDSize delta{5, 5};
    GetDelta(&delta);
    EXPECT_EQ(delta.cx, 0) << d;
    EXPECT_EQ(delta.cy, 0) << d;
  }
}

TEST_F(DvRotationTest, OnePointUsesThePageFrameTurnedAQuarter) {
  const tagPDSize page{12240, 15840};
  tagPDPoint p{100, 200};
  RotateOnePoint(&page, nullptr, &p, 90);  // frame 15840 wide, 12240 high
  EXPECT_EQ(p.x, 12040);
  EXPECT_EQ(p.y, 100);
}

TEST_F(DvRotationTest, TurningBackByTheReverseDegreeGivesThePointBack) {
  const tagPDSize page{12240, 15840};
  for (int d : {90, 180, 270}) {
    const int32_t w = page.cx, h = page.cy;
    tagPDPoint p{100, 200};
    // For 90 the point goes to (15840 - 200, 100) = (15640, 100). Turning back by 270 in a frame
    // 15840 wide gives (100, 15840 - 15640) = (100, 200).
    RotatePoint(&p, w, h, d, &p);  // page -> display
    tagPDRect r{100, 200, 400, 900};
    RotateRect(&r, w, h, d, &r);
    // display -> page: the page's frame, its sides exchanged for a quarter turn.
    RotateOnePoint(&page, nullptr, &p, GetReverseDegree(d));
    RotateOneRect(&page, nullptr, &r, GetReverseDegree(d));
    EXPECT_EQ(p.x, 100) << d;
    EXPECT_EQ(p.y, 200) << d;
    EXPECT_EQ(r.left, 100) << d;
    EXPECT_EQ(r.top, 200) << d;
    EXPECT_EQ(r.right, 400) << d;
    EXPECT_EQ(r.bottom, 900) << d;
  }
}

TEST_F(DvRotationTest, SizesDegreeAndDeltaFromTheCurrentPage) {
  // Page 9000 x 6000 twips (600 x 400 px); view 1000 x 700 px = 15000 x 10500 twips.
  struct Row {
    uint16_t degree;
    tagPDSize delta;
  };
  // At 90 the delta is client width less page height, 15000 - 6000 = 9000; at 180 it is 15000 -
  // 9000 and 10500 - 6000; at 270 it is client height less page width, 10500 - 9000 = 1500.
  const Row rows[] = {{0, {0, 0}}, {90, {0, 9000}}, {180, {6000, 4500}}, {270, {1500, 0}}};
  for (const Row& r : rows) {
    app.page.degree = r.degree;
    EXPECT_EQ(GetCurrentPageDegree(), r.degree);
    tagPDSize delta{7, 7};
    GetDelta(&delta);
    EXPECT_EQ(delta.cx, r.delta.cx) << r.degree;
    EXPECT_EQ(delta.cy, r.delta.cy) << r.degree;
  }
  DvSetZoomFactor(1.5);  // the client size follows the process zoom, per corner
  app.view = {3, 1, 703, 1001};
  tagPDSize page{}, client{};
  GetPageAndClientSize(&page, &client);
  EXPECT_EQ(page.cx, 9000);
  EXPECT_EQ(page.cy, 6000);
  EXPECT_EQ(client.cx, 10010 - 10);
  EXPECT_EQ(client.cy, 7030 - 30);
}

TEST_F(DvRotationTest, NothingWrittenWithoutAppDocumentOrPage) {
  tagPDSize page{1, 2}, client{3, 4};
  app.hasPage = false;
  app.page.degree = 90;
  GetPageAndClientSize(&page, &client);
  EXPECT_EQ(page.cx, 1);  // no current page: the page size is left alone
  EXPECT_EQ(client.cx, 15000);
  EXPECT_EQ(GetCurrentPageDegree(), 0);

  client = {3, 4};
  app.hasView = false;
  app.hasPage = true;
  GetPageAndClientSize(nullptr, &client);
  EXPECT_EQ(client.cx, 0);  // a view rectangle that cannot be had is all zero

  for (bool noApp : {false, true}) {
    page = {1, 2};
    client = {3, 4};
    app.hasDoc = false;
    if (noApp) DvSetApp(nullptr);
    GetPageAndClientSize(&page, &client);
    EXPECT_EQ(page.cy, 2);
    EXPECT_EQ(client.cy, 4);
    EXPECT_EQ(GetCurrentPageDegree(), 0);
  }
}

TEST_F(DvRotationTest, SixteenBitFormsKeepTheLowBits) {
  tagPDPoint16 p{32000, -32000};
  // The second argument moves y and the third x: 32000 + 1000 = 33000 is kept as -32536 in 16
  // bits, and -33000 as 32536.
  OffSetOnePoint(&p, -1000, 1000);
  EXPECT_EQ(p.x, static_cast<int16_t>(33000));
  EXPECT_EQ(p.y, static_cast<int16_t>(-33000));
  tagPDRect16 r{0, 0, 10, 20};
  OffSetOneRect(&r, 5, -5);
  EXPECT_EQ(r.left, -5);
  EXPECT_EQ(r.right, 5);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.bottom, 25);
  const tagPDSize page{12240, 15840};
  tagPDPoint16 q{100, 200};
  RotateOnePoint(&page, nullptr, &q, 90);
  EXPECT_EQ(q.x, 12040);
  EXPECT_EQ(q.y, 100);
  tagPDRect16 qr{100, 200, 300, 400};
  RotateOneRect(&page, nullptr, &qr, 180);
  EXPECT_EQ(qr.left, 12240 - 300);
  EXPECT_EQ(qr.bottom, 15840 - 200);
  tagPDPoint wide{5, 5};
  OffSetOnePoint(&wide, 2, 3);
  EXPECT_EQ(wide.x, 3);
  EXPECT_EQ(wide.y, 2);
}

}  // namespace
