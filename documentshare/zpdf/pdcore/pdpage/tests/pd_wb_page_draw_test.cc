// Page drawing, snapshots and build-step frames: what a page draws in
// which build state, the cached page image, the not-supported picture, the
// groups redrawn over a frame and the frame rectangles shown.
#include <gtest/gtest.h>

#include <cstdlib>

#include "documentshare/zpdf/mppt/tests/fake_transition_page.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_view_test_util.h"

namespace {

using namespace pdviewtest;
using transit_test::SameColor;

const gfx::Color kRed = gfx::Color::FromRgba8(200, 0, 0);
const gfx::Color kGreen = gfx::Color::FromRgba8(0, 200, 0);
const gfx::Color kBlue = gfx::Color::FromRgba8(0, 0, 200);

// A bitmap the page's size and a context handle over it.
struct Target {
  // The page measures 600 by 450 units on 40 by 30 pixels, so 15 units make one pixel. Group A at
  // 30..180 by 30..150 therefore covers pixels 2..12 by 2..10, which is why the tests probe it at
  // (5, 5).
  Target() : bitmap(CreateGCBitmap(nullptr, 40, 30)), gc(bitmap, PDFloatRect{0, 0, 40, 30}, 1) {}
  gfx::Image::Pixel At(int x, int y) const { return bitmap->ToImage().PixelAt(x, y); }
  // Declared before gc because members are initialised in declaration order and gc is built from
  // this pointer.
  gfx::BitmapContext* bitmap;  // owned by gc
  GraphicContext gc;
  // The page's drawing calls take a pointer to a context pointer. This one points into the same
  // object, so a copied Target would still draw into the original.
  GraphicContext* handle = &gc;
};

class PageDrawTest : public PageViewTest {
 protected:
  void ThreeBuilds() {
    const tagPDAnimationSettings b = Build();
    A = AddPainted("A", {30, 30, 180, 150}, kRed, 1, &b, 1);
    B = AddPainted("B", {210, 30, 360, 150}, kGreen, 2, &b, 2);
    C = AddPainted("C", {390, 30, 540, 150}, kBlue, 3, &b, 3);
    Ready();
  }
  CPDShapeGroup *A = nullptr, *B = nullptr, *C = nullptr;
};

TEST_F(PageDrawTest, BuildStateDecidesWhatIsDrawn) {
  ThreeBuilds();
  Target t;
  page->Draw(&t.handle);
  EXPECT_TRUE(drawn.empty());  // no build started yet
  // A 1 as second argument draws every group whatever its build state; the 0 used further down
  // keeps to the state.
  page->Draw(&t.handle, 1, 0, nullptr);
  EXPECT_EQ(drawn, (std::vector<std::string>{"A", "B", "C"}));
  drawn.clear();
  Space();
  // Playing the build draws groups as well, so the list is emptied again to hold only what the
  // next Draw adds.
  drawn.clear();
  page->Draw(&t.handle, 0, 0, nullptr);
  EXPECT_EQ(drawn, (std::vector<std::string>{"A"}));
  // With animation off in the document header every group shows built.
  drawn.clear();
  doc.GetPDDocumentHeader()->GetDocHeaderStruct()->flags |= CPDDocumentHeader::kNoAnimation;
  page->Draw(&t.handle);
  EXPECT_EQ(drawn, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(SameColor(t.At(30, 5), kBlue));
  EXPECT_TRUE(SameColor(t.At(5, 5), kRed));
}

// Error 2 needs both a page with groups and a viewer that does not show the information document.
// It does not stop the drawing: the group is drawn in each case that has one.
TEST_F(PageDrawTest, ErrorCodeTwoOutsideTheInformationDocument) {
  struct Case {
    bool groups, infoDoc;
    short error;
  } cases[] = {{true, false, 2}, {true, true, 0}, {false, false, 0}};
  for (const Case& c : cases) {
    page->ClearAllObjectTables();
    if (c.groups) AddPainted("A", {30, 30, 180, 150}, kRed, 1);
    Ready();
    viewer->infoDoc = c.infoDoc;
    Target t;
    drawn.clear();
    page->Draw(&t.handle);
    EXPECT_EQ(t.gc.GetError(), c.error) << c.groups << c.infoDoc;
    EXPECT_EQ(drawn.size(), c.groups ? 1u : 0u);
  }
}

TEST_F(PageDrawTest, CentredContentGoesThroughTheCachedPageImage) {
  AddPainted("A", {30, 30, 180, 150}, kRed, 1);
  Ready();
  viewer->centred = true;
  Target t;
  page->Draw(&t.handle);
  // The two messages go out in this order, and the group is drawn once, into the cached image.
  EXPECT_EQ(viewer->messages, (std::vector<int>{6086, 6087}));
  EXPECT_EQ(drawn, (std::vector<std::string>{"A"}));
  EXPECT_TRUE(SameColor(t.At(5, 5), kRed));
  // Pixel (30, 20) lies outside the group and stays fully transparent, so the cached image brings
  // no opaque background with it.
  EXPECT_EQ(t.At(30, 20).a, 0);
}

// The page's edge: a grey line one pixel wide along its frame (40 x 30
// pixels), drawn into a context larger than the page; nothing without a
// drawing context.
TEST_F(PageDrawTest, ThePageEdgeIsAGreyFrameOfThePage) {
  GraphicContext none(nullptr, PDFloatRect{0, 0, 60, 50}, 1);
  GraphicContext* noneHandle = &none;
  EXPECT_EQ(page->DrawPageEdge(&noneHandle), 0);
  EXPECT_EQ(page->DrawPageEdge(nullptr), 0);

  gfx::BitmapContext* bitmap = CreateGCBitmap(nullptr, 60, 50);
  GraphicContext gc(bitmap, PDFloatRect{0, 0, 60, 50}, 1);
  GraphicContext* handle = &gc;
  EXPECT_EQ(page->DrawPageEdge(&handle), 1);
  const gfx::Image shot = bitmap->ToImage();
  // Pixels are premultiplied; a line on a pixel edge covers half of each.
  auto grey = [&](int x, int y) {
    // Dividing by alpha undoes the premultiplication: a half-covered pixel with alpha 128 and red
    // 97 gives 97 * 255 / 128 = 193, within 3 of 194. The alpha test comes first and keeps an
    // empty pixel from dividing by zero.
    const gfx::Image::Pixel p = shot.PixelAt(x, y);
    return p.a > 0 && std::abs(p.r * 255 / p.a - 194) <= 3 && p.r == p.g && p.g == p.b;
  };
  const struct {
    int x, y;
    bool edge;
  } cases[] = {
      {20, 0, true},   {0, 15, true},   {40, 15, true},  {20, 30, true},  // the four sides
      {20, 15, false}, {45, 15, false}, {20, 35, false},                  // inside, beyond
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grey(c.x, c.y), c.edge) << c.x << "," << c.y;
    if (!c.edge) {
      EXPECT_EQ(shot.PixelAt(c.x, c.y).a, 0) << c.x << "," << c.y;
    }
  }
}

TEST_F(PageDrawTest, NotSupportedPictureFillsTheViewWhenFlagged) {
  Target t;
  // Without the flag the call draws nothing; with it the picture is stretched over the view's 40
  // by 30 pixels.
  page->DrawNotSupportHMF(&t.handle);
  EXPECT_TRUE(viewer->pictures.empty());
  page->SetNotSupportHMF(1);
  page->DrawNotSupportHMF(&t.handle);
  ASSERT_EQ(viewer->pictures, (std::vector<std::string>{"PD_NotSuportMedia.png"}));
  EXPECT_EQ(viewer->pictureRect.width, 40);
  EXPECT_EQ(viewer->pictureRect.height, 30);
  EXPECT_FALSE(page->HasLargeObject());
}

TEST_F(PageDrawTest, SnapshotsOfTheInformationPageNeedForce) {
  page->CreateSnapShot(&view);
  ASSERT_NE(page->GetCurrentSnapShot(), 0u);
  // 0xFFFF is the number of the information page. With it, a plain invalidation keeps the snapshot
  // and only the forced one clears it.
  page->SetPageNo(0xFFFF);
  page->InvalidSnapShot(0);
  EXPECT_NE(page->GetCurrentSnapShot(), 0u);
  page->InvalidSnapShot(1);
  EXPECT_EQ(page->GetCurrentSnapShot(), 0u);
  // Replacing a kept snapshot releases the old one (ASan keeps count).
  page->CreateSnapShot(&view);
  page->CreateSnapShot(&view);
  const unsigned long same = page->GetCurrentSnapShot();
  // Setting the handle already held must not release it first, or the page would be left with a
  // freed image.
  page->SetCurrentSnapShot(same);
  EXPECT_EQ(page->GetCurrentSnapShot(), same);
}

TEST_F(PageDrawTest, SnapshotForAnimationInTheCentredMode) {
  // Each call makes a new image handle, since UpdateSnapShotForAnimation takes over the one it is
  // given.
  auto picture = [] {
    gfx::BitmapContext b(40, 30);
    b.SetFillColor(kGreen);
    b.FillRect(gfx::Rect(0, 0, 40, 30));
    return PDNewImageHandle(b.Snapshot());
  };
  page->UpdateSnapShotForAnimation(picture());
  EXPECT_NE(page->GetCurrentSnapShot(), 0u);
  // Centred without a page view: no snapshot, and the image is released.
  viewer->centred = true;
  viewer->canvas = {60, 50};
  page->UpdateSnapShotForAnimation(picture());
  EXPECT_EQ(page->GetCurrentSnapShot(), 0u);
  int pageView = 0;
  viewer->pageView = &pageView;
  // The 40 by 30 picture at (10, 10) leaves a margin of 10 on each side of the 60 by 50 canvas,
  // and the snapshot takes the canvas size rather than the picture's.
  viewer->origin = {10, 10};
  page->UpdateSnapShotForAnimation(picture());
  const gfx::RetainedImage* shot = PDImageOf(page->GetCurrentSnapShot());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->width(), 60);
  EXPECT_EQ(shot->height(), 50);
}

TEST_F(PageDrawTest, DrawViewShowsThePageWithItsAnnotations) {
  AddPainted("A", {30, 30, 180, 150}, kRed, 1);
  Ready();
  page->DrawView(&view, 1);
  EXPECT_TRUE(SameColor(viewer->ScreenAt(5, 5), kRed));
  EXPECT_EQ(viewer->annotations, 1);
  // Each screen context taken from the viewer has to be given back, so the two counts must agree
  // after the draw.
  EXPECT_EQ(viewer->released, viewer->screenContexts);
  EXPECT_NE(page->GetCurrentSnapShot(), 0u);
}

TEST_F(PageDrawTest, ClientRectangleAndImportingObjects) {
  page->SetClientRect(&view, {0, 0, 100, 50});
  EXPECT_EQ(page->GetClientRect().right, 0);  // no groups yet
  AddPainted("A", {30, 30, 180, 150}, kRed, 1);
  Ready();
  page->SetClientRect(&view, {0, 0, 100, 50});
  // Only a change of width replaces the rectangle: 10..110 is still 100 wide, so the bottom stays
  // 50 although the new height is 60. The next call is 200 wide and is taken.
  page->SetClientRect(&view, {10, 0, 110, 60});  // same width: kept
  EXPECT_EQ(page->GetClientRect().bottom, 50);
  page->SetClientRect(&view, {0, 0, 200, 60});
  EXPECT_EQ(page->GetClientRect().right, 200);

  // The comparison goes by content, not by address: probe is never listed but has the same fill as
  // listed, so listed's id comes back. The default fill in other is passed over, and 0 means no
  // match.
  CPDFillFormat listed, other, probe;
  tagPDFillFormat red{};
  red.fillType = 1;
  red.payload[0] = 200;
  listed.SetPDFillFormatStru(red);
  listed.SetObjectID(0x1234);
  probe.SetPDFillFormatStru(red);
  EXPECT_EQ(page->CompareImportingObject(&probe), 0u);
  EXPECT_TRUE(page->AddImportingGlobalObject(&other));
  EXPECT_TRUE(page->AddImportingGlobalObject(&listed));
  EXPECT_EQ(page->CompareImportingObject(&probe), 0x1234u);
  page->RemoveImportingGlobalObject();
  EXPECT_EQ(page->CompareImportingObject(&probe), 0u);
}

// ---- build-step frames ----------------------------------------------------------

TEST_F(PageDrawTest, FrameRectanglesAreClippedToThePage) {
  // The page is 600 by 450. A rectangle wholly beyond an edge keeps its near side and gets zero
  // extent, as 700..800 becomes 700..700, so right never falls below left nor bottom below top.
  struct Case {
    tagPDRect in, out;
  } cases[] = {{{-30, -15, 700, 500}, {0, 0, 600, 450}},
               {{700, 10, 800, 40}, {700, 10, 700, 40}},
               {{10, 460, 40, 470}, {10, 460, 40, 460}},
               {{15, 15, 300, 300}, {15, 15, 300, 300}}};
  ThreeBuilds();
  page->PrepareAnimatingShapeGroup(&view, A);
  for (const Case& c : cases) {
    tagPDRect r = c.in;
    // The rectangle is changed in place through the pointer, hence the fresh copy for each case.
    // The 16 is the bit that keeps the groups above from being redrawn.
    page->OnAfterAnimatingOneStepCallback(A, &r, &view, 16);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
  page->FinishAnimatingShapeGroup(&view);
}

// Groups above are gathered step by step: B overlaps A, and C is taken in because its corner at
// (300, 200) touches B, though it is far from A. D meets neither, and E lies below A.
TEST_F(PageDrawTest, GroupsAboveJoinByOverlapOrTouch) {
  const tagPDAnimationSettings in = Build(1, 0, 0, 0x0301), fly = Build(1, 0, 0, 0x0D01);
  CPDShapeGroup* a = AddPainted("A", {0, 0, 150, 150}, kRed, 1, &in, 1);
  AddPainted("B", {100, 100, 300, 200}, kGreen, 2);   // overlaps A
  AddPainted("C", {300, 200, 400, 300}, kBlue, 3);    // touches B only
  AddPainted("D", {450, 350, 500, 400}, kBlue, 4);    // apart
  AddPainted("E", {0, 0, 150, 150}, kBlue, 0);        // below A
  CPDShapeGroup* f = AddPainted("F", {450, 0, 500, 50}, kGreen, 5, &fly, 2);
  Ready();
  auto tags = [this] {
    std::vector<unsigned short> out;
    for (CPDShapeGroup* g : page->GetHighZOrderShapeGroups()) out.push_back(g->GetZOrder());
    return out;
  };
  page->PrepareAnimatingShapeGroup(&view, a);
  EXPECT_EQ(tags(), (std::vector<unsigned short>{2, 3}));
  // Bit 0x10 leaves the groups above alone; without it they are drawn
  // again over the frame, those meeting it or touching one that does.
  drawn.clear();
  tagPDRect r{0, 0, 120, 120};
  page->OnAfterAnimatingOneStepCallback(a, &r, &view, 0x10);
  EXPECT_TRUE(drawn.empty());
  // Set again because the callback may have altered r. B meets the frame between 100 and 120; C
  // does not, but follows through B.
  r = {0, 0, 120, 120};
  page->OnAfterAnimatingOneStepCallback(a, &r, &view, 0);
  EXPECT_EQ(drawn, (std::vector<std::string>{"B", "C"}));
  page->FinishAnimatingShapeGroup(&view);
  // A flying group may cross anything above it (F is not started: hidden).
  CPDAnimationSettings* s = a->GetPDAnimationSettings(page);
  // The settings are changed in a copy and stored back; the list of groups above is rebuilt only
  // by the next PrepareAnimatingShapeGroup.
  tagPDAnimationSettings rec = s->GetPDAnimationSettingsStru();
  rec.entryEffect = 0x0D01;
  s->SetPDAnimationSettingsStru(rec);
  page->PrepareAnimatingShapeGroup(&view, a);
  EXPECT_EQ(tags(), (std::vector<unsigned short>{2, 3, 4}));
  page->FinishAnimatingShapeGroup(&view);
  EXPECT_NE(f, nullptr);
}

TEST_F(PageDrawTest, ATransparentFillAboveRedrawsTheWholePage) {
  const tagPDAnimationSettings in = Build();
  CPDShapeGroup* a = AddPainted("A", {0, 0, 150, 150}, kRed, 1, &in, 1);
  // The final argument gives B its transparent fill. Painting such a group over itself again would
  // build up its colour, so redrawing just the groups that meet the frame is not enough.
  AddPainted("B", {100, 100, 300, 200}, kGreen, 2, nullptr, 0, 40);
  AddPainted("C", {400, 300, 500, 400}, kBlue, 3);
  Ready();
  page->PrepareAnimatingShapeGroup(&view, a);
  drawn.clear();
  tagPDRect r{0, 0, 120, 120};
  page->OnAfterAnimatingOneStepCallback(a, &r, &view, 0);
  // C is far from the frame and touches nothing, so its presence shows that the whole page was
  // drawn and not just the chain above A.
  EXPECT_EQ(drawn, (std::vector<std::string>{"B", "C"}));  // the page: every visible group
  page->FinishAnimatingShapeGroup(&view);
}

TEST_F(PageDrawTest, TheLastFrameLeavesTheBuiltPageAsSnapshot) {
  ThreeBuilds();
  Space();
  EXPECT_TRUE(SameColor(viewer->ScreenAt(5, 5), kRed));
  // Pixel (20, 5) lies in B, whose build has not been played, so the background shows there.
  EXPECT_TRUE(SameColor(viewer->ScreenAt(20, 5), gfx::Color::White()));
  const gfx::RetainedImage* shot = PDImageOf(page->GetCurrentSnapShot());
  ASSERT_NE(shot, nullptr);
  // The background snapshot and the work context serve only while a build is playing; both must be
  // gone after the last frame.
  EXPECT_EQ(page->GetBackgroundSnapshot(), 0u);
  EXPECT_EQ(*static_cast<GraphicContext**>(page->GetWorkGC()), nullptr);
}

TEST_F(PageDrawTest, HideAfterBuildHidesTheGroupAtItsLastFrame) {
  // An after-effect of 1 hides the group as soon as its own build ends, without waiting for a next
  // build.
  const tagPDAnimationSettings hide = Build(1, 0, 1);
  CPDShapeGroup* a = AddPainted("A", {30, 30, 180, 150}, kRed, 1, &hide, 1);
  Ready();
  // This snapshot must exist before the build starts, as it is the picture put back once the group
  // is hidden.
  page->CreateSnapShot(&view);  // the page before the build: nothing shown
  Space();
  EXPECT_TRUE(a->IsHidden());
  // The snapshot from before the build is shown again.
  EXPECT_TRUE(SameColor(viewer->ScreenAt(5, 5), gfx::Color::White()));
}

}  // namespace
