// Slide transitions of a page: the page lends the previous picture to the
// transition, shows each frame from its work context, keeps the result as
// its snapshot and gives the picture back when no last frame came.
#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/mppt/tests/fake_transition_page.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_view_test_util.h"

namespace {

using namespace pdviewtest;

const gfx::Color kOld = gfx::Color::FromRgba8(200, 0, 0);
const gfx::Color kBlue = gfx::Color::FromRgba8(0, 0, 200);

class PageTransitTest : public PageViewTest {
 protected:
  void SetUp() override {
    PageViewTest::SetUp();
    Ready();
    oldPage = std::make_unique<gfx::BitmapContext>(kWidth, kHeight);
    oldPage->SetFillColor(kOld);
    oldPage->FillRect(gfx::Rect(0, 0, kWidth, kHeight));
    nextBitmap = CreateGCBitmap(nullptr, kWidth, kHeight);
    next = std::make_unique<GraphicContext>(nextBitmap, PDFloatRect{0, 0, float(kWidth), float(kHeight)}, 1);
    nextHandle = next.get();
    for (int q = 0; q < 4; ++q) {
      nextBitmap->SetFillColor(transit_test::kNew[q]);
      nextBitmap->FillRect(gfx::Rect(q % 2 != 0 ? kWidth / 2 : 0, q / 2 != 0 ? kHeight / 2 : 0, kWidth, kHeight));
    }
    previous = PDNewImageHandle(oldPage->Snapshot());
    newPicture = PDNewImageHandle(nextBitmap->Snapshot());
    s_frames.clear();
  }
  void TearDown() override {
    DeleteGCObject(previous);  // the view's, when the page gave it back
    DeleteGCObject(newPicture);
    next.reset();
    pdtransit::ResetTransitionHooks();
    PageViewTest::TearDown();
  }
  unsigned long Play(unsigned short code) {
    tagPDTransition t{};
    t.wTransitionCode = code;
    page->SetPageTransition(t);
    return page->StartSlideTransition(previous, &nextHandle, newPicture, &view);
  }
  gfx::Image Snapshot() const {
    const gfx::RetainedImage* image = PDImageOf(page->GetCurrentSnapShot());
    if (image == nullptr) return {};
    gfx::BitmapContext into(image->width(), image->height());
    gfx::ImageDraw how;
    how.smooth = false;
    into.DrawImage(gfx::Rect(0, 0, image->width(), image->height()), *image, how);
    return into.ToImage();
  }
  GraphicContext* Work() { return *static_cast<GraphicContext**>(page->GetWorkGC()); }

  // Frames a scripted engine sends: rectangle (pixels) and flags; the
  // work context is painted blue before the first.
  struct Frame {
    tagPDRect rect;
    unsigned long flags;
  };
  static inline std::vector<Frame> s_frames;
  static inline std::vector<tagPDRect> s_seen;
  static inline bool s_answer = true;
  static bool Scripted(void* work, void*, unsigned long, CPDWbPage* p, void* view, CPDWbPage::TransitionRest*) {
    GraphicContext* gc = *static_cast<GraphicContext**>(work);
    // As the engine does, the frames run in pixels.
    if (gc != nullptr) {
      gc->SetMapMode(GraphicContext::kMapPixels);
      gc->GetCurrentGC()->SetFillColor(kBlue);
      gc->GetCurrentGC()->FillRect(gfx::Rect(0, 0, kWidth, kHeight));
    }
    s_seen.clear();
    for (Frame f : s_frames) {
      p->OnAfterTransitingOneStepCallback(&f.rect, view, f.flags);
      s_seen.push_back(f.rect);
    }
    return s_answer;
  }
  void UseScripted(std::vector<Frame> frames, bool answer = true) {
    s_frames = std::move(frames);
    s_answer = answer;
    CPDWbPage::SetPlayers(nullptr, &Scripted);
  }

  std::unique_ptr<gfx::BitmapContext> oldPage;
  gfx::BitmapContext* nextBitmap = nullptr;  // owned by next
  std::unique_ptr<GraphicContext> next;
  GraphicContext* nextHandle = nullptr;
  unsigned long previous = 0, newPicture = 0;
};

TEST_F(PageTransitTest, NothingToTransitFromDrawsNothing) {
  unsigned long none = 0;
  EXPECT_EQ(page->StartSlideTransition(none, &nextHandle, newPicture, &view), 1u);
  EXPECT_EQ(viewer->screenContexts, 0);
  EXPECT_FALSE(page->IsInTransition());
}

// Every transition a random pick can choose, run by the transition engine
// on this page and stepped on the view timer: one over at its start leaves
// the new page as the page's snapshot; one stepped leaves none (the view
// draws the page afresh); nothing of the transition is left.
TEST_F(PageTransitTest, EveryRandomCodeEndsOnTheNewPage) {
  uint32_t seed = 1;
  pdtransit::SetTransitionRandom([&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  });
  const gfx::Image expected = nextBitmap->ToImage();
  for (unsigned short code : aTransitionEntryEffect) {
    SCOPED_TRACE(::testing::Message() << std::hex << code);
    DeleteGCObject(previous);
    previous = PDNewImageHandle(oldPage->Snapshot());
    ASSERT_EQ(Play(code), 1u);
    platform::RunLoop::Main().RunFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(page->IsInTransition());
    if (page->GetCurrentSnapShot() != 0) {
      EXPECT_EQ(transit_test::Differences(Snapshot(), expected), "");
    }
    EXPECT_TRUE(page->GetTransitionFrame().empty());
    EXPECT_EQ(Work(), nullptr);
    EXPECT_EQ(page->GetBackgroundSnapshot(), 0u);
  }
}

// A cover from the right (22 steps over 50 ms) on the view timer: the
// frame the view shows follows the clock; the view keeps its picture and
// is asked to draw the page after each step.
TEST_F(PageTransitTest, ATransitionGoesOnFromTheViewTimer) {
  const unsigned long mine = previous;
  ASSERT_EQ(Play(0x0501), 1u);
  EXPECT_TRUE(page->IsInTransition());
  EXPECT_EQ(previous, mine);
  EXPECT_NE(page->GetCurrentSnapShot(), mine);
  const auto frameAt = [&](int x, int y) {
    const gfx::RetainedImage frame = page->GetTransitionFrame();
    gfx::BitmapContext into(kWidth, kHeight);
    gfx::ImageDraw how;
    how.smooth = false;
    into.DrawImage(gfx::Rect(0, 0, kWidth, kHeight), frame, how);
    return into.ToImage().PixelAt(x, y);
  };
  EXPECT_TRUE(transit_test::SameColor(frameAt(39, 5), kOld));

  platform::RunLoop::Main().RunFor(std::chrono::milliseconds(30));
  ASSERT_TRUE(page->IsInTransition());
  // t = 13.2: x = rounded(7.8 x 40 / 22) = 14.
  EXPECT_TRUE(transit_test::SameColor(frameAt(13, 5), kOld));
  EXPECT_TRUE(transit_test::SameColor(frameAt(14, 5), transit_test::kNew[0]));
  EXPECT_TRUE(transit_test::SameColor(frameAt(39, 25), transit_test::kNew[3]));  // its column 25
  EXPECT_EQ(view.pageRedraws, 1);

  platform::RunLoop::Main().RunFor(std::chrono::milliseconds(30));
  EXPECT_FALSE(page->IsInTransition());
  EXPECT_EQ(page->GetCurrentSnapShot(), 0u);  // the view draws the page afresh
  EXPECT_EQ(view.pageRedraws, 2);
  EXPECT_EQ(viewer->released, viewer->screenContexts);
  EXPECT_EQ(previous, mine);  // the view's, released by the view
}

// The view lends a context of its own for the new page and lets it go once
// the transition has started: the steps after that still draw the page.
TEST_F(PageTransitTest, AnUncoverGoesOnAfterTheNewPagesContextIsGone) {
  struct HeldClock final : pdtransit::TransitionClock {
    uint64_t now = 0;
    uint64_t Now() override { return now; }
  } clock;
  pdtransit::SetTransitionClock(&clock);
  ASSERT_EQ(Play(0x0801), 1u);
  ASSERT_TRUE(page->IsInTransition());
  next.reset();
  nextBitmap = nullptr;
  nextHandle = nullptr;
  // 15 steps over 50 ms: at 44 ms t = 13.2, W1 = rounded(0.8 x 40 / 15) = 2.
  clock.now = 44000;
  ASSERT_TRUE(page->StepSlideTransition());
  const gfx::RetainedImage frame = page->GetTransitionFrame();
  ASSERT_FALSE(frame.empty());
  gfx::BitmapContext into(kWidth, kHeight);
  gfx::ImageDraw how;
  how.smooth = false;
  into.DrawImage(gfx::Rect(0, 0, kWidth, kHeight), frame, how);
  const gfx::Image shown = into.ToImage();
  EXPECT_TRUE(transit_test::SameColor(shown.PixelAt(1, 5), kOld));
  EXPECT_TRUE(transit_test::SameColor(shown.PixelAt(2, 5), transit_test::kNew[0]));
  EXPECT_TRUE(transit_test::SameColor(shown.PixelAt(39, 5), transit_test::kNew[1]));
  EXPECT_TRUE(transit_test::SameColor(shown.PixelAt(2, 25), transit_test::kNew[2]));
  EXPECT_TRUE(transit_test::SameColor(shown.PixelAt(39, 25), transit_test::kNew[3]));
  clock.now = 100000;
  EXPECT_FALSE(page->StepSlideTransition());
  EXPECT_FALSE(page->IsInTransition());
}

// A page turned again, or destroyed, while a transition is under way.
TEST_F(PageTransitTest, ATransitionUnderWayEndsBeforeTheNextOrWithThePage) {
  ASSERT_EQ(Play(0x0501), 1u);
  page->CompleteSlideTransition();
  EXPECT_FALSE(page->IsInTransition());
  EXPECT_EQ(Work(), nullptr);
  ASSERT_EQ(Play(0x0501), 1u);
  ASSERT_EQ(Play(0x0301), 1u);  // the first ends on its last frame, the second starts
  EXPECT_TRUE(page->IsInTransition());
  platform::RunLoop::Main().RunFor(std::chrono::milliseconds(200));
  EXPECT_FALSE(page->IsInTransition());
  auto* other = new CPDWbPage(&doc);
  other->SetPageFrame(kWidth * 15, kHeight * 15);
  tagPDTransition t{};
  t.wTransitionCode = 0x0501;
  other->SetPageTransition(t);
  ASSERT_EQ(other->StartSlideTransition(previous, &nextHandle, newPicture, &view), 1u);
  EXPECT_TRUE(other->IsInTransition());
  delete other;
  platform::RunLoop::Main().RunFor(std::chrono::milliseconds(200));  // no timer left to fire
}

TEST_F(PageTransitTest, AnEngineThatNeverFinishesLeavesThePictureWithTheView) {
  UseScripted({{{0, 0, 10, 10}, 0}});
  const unsigned long borrowed = previous;
  EXPECT_EQ(Play(0x0101), 1u);
  EXPECT_EQ(previous, borrowed);
  EXPECT_EQ(page->GetCurrentSnapShot(), 0u);
  EXPECT_EQ(Work(), nullptr);
}

TEST_F(PageTransitTest, ARefusedTransitionReleasesTheContexts) {
  UseScripted({}, false);
  const unsigned long borrowed = previous;
  EXPECT_EQ(Play(0x0101), 0u);
  EXPECT_EQ(previous, borrowed);
  EXPECT_EQ(page->GetCurrentSnapShot(), 0u);
  EXPECT_EQ(Work(), nullptr);
  EXPECT_EQ(*static_cast<GraphicContext**>(page->GetSnapshotGC()), nullptr);
  EXPECT_EQ(*static_cast<GraphicContext**>(page->GetCurrentPageGC()), nullptr);
  EXPECT_EQ(viewer->released, viewer->screenContexts);
  EXPECT_FALSE(page->IsInTransition());
}

TEST_F(PageTransitTest, HiddenFramesChangeNothingOnScreen) {
  UseScripted({{{0, 0, 20, 15}, 8}});
  EXPECT_EQ(Play(0x0101), 1u);
  EXPECT_TRUE(transit_test::SameColor(viewer->ScreenAt(5, 5), kOld));
  UseScripted({{{0, 0, 20, 15}, 0}});
  EXPECT_EQ(Play(0x0101), 1u);
  EXPECT_TRUE(transit_test::SameColor(viewer->ScreenAt(5, 5), kBlue));
  EXPECT_TRUE(transit_test::SameColor(viewer->ScreenAt(30, 20), kOld));
}

TEST_F(PageTransitTest, FrameRectanglesAreCutToTheWorkContext) {
  struct Case {
    tagPDRect in, out;
  } cases[] = {{{-5, -5, 100, 100}, {0, 0, kWidth, kHeight}},
               {{50, 2, 45, 8}, {50, 2, 50, 8}},
               {{3, 4, 10, 12}, {3, 4, 10, 12}}};
  std::vector<Frame> frames;
  for (const Case& c : cases) frames.push_back({c.in, 0});
  UseScripted(frames);
  EXPECT_EQ(Play(0x0101), 1u);
  ASSERT_EQ(s_seen.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s_seen[i].left, cases[i].out.left) << i;
    EXPECT_EQ(s_seen[i].top, cases[i].out.top) << i;
    EXPECT_EQ(s_seen[i].right, cases[i].out.right) << i;
    EXPECT_EQ(s_seen[i].bottom, cases[i].out.bottom) << i;
  }
  EXPECT_TRUE(transit_test::SameColor(viewer->ScreenAt(39, 29), kBlue));
}

TEST_F(PageTransitTest, AShapeFrameShowsOnlyInsideTheShape) {
  static tagPDRect box{0, 0, 40, 30};
  CPDWbPage::SetPlayers(nullptr, [](void* work, void*, unsigned long, CPDWbPage* p, void* view,
                                    CPDWbPage::TransitionRest*) {
    GraphicContext* gc = *static_cast<GraphicContext**>(work);
    gc->SetMapMode(GraphicContext::kMapPixels);
    gc->GetCurrentGC()->SetFillColor(kBlue);
    gc->GetCurrentGC()->FillRect(gfx::Rect(0, 0, kWidth, kHeight));
    p->OnAfterTransitingOneStepCallback(true, box, nullptr, 0, view, 0);
    return true;
  });
  EXPECT_EQ(Play(0x0101), 1u);
  EXPECT_TRUE(transit_test::SameColor(viewer->ScreenAt(20, 15), kBlue));
  EXPECT_TRUE(transit_test::SameColor(viewer->ScreenAt(0, 0), kOld));
  EXPECT_TRUE(transit_test::SameColor(viewer->ScreenAt(39, 29), kOld));
}

}  // namespace
