#include "documentshare/pdcommon/pd_graphic_context.h"

#include <gtest/gtest.h>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::BitmapContext;
using platform::gfx::RecordingContext;

// A bitmap context that reports its destruction.
class CountedBitmap : public BitmapContext {
 public:
  explicit CountedBitmap(int* destroyed) : BitmapContext(2, 2), destroyed_(destroyed) {}
  ~CountedBitmap() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

class GraphicContextTest : public testing::Test {
 protected:
  void TearDown() override {
    DvSetCurrentGC(nullptr);
    DvSetZoomFactor(1);
  }
};

TEST_F(GraphicContextTest, FreshContextsOfEveryConstructor) {
  RecordingContext window;
  GraphicContext empty;
  GraphicContext withDevice(&window, reinterpret_cast<void*>(0x10), 0);
  GraphicContext withRect(&window, PDFloatRect{1, 2, 30, 40}, 0);
  for (const GraphicContext* gc : {&empty, &withDevice, &withRect}) {
    EXPECT_EQ(gc->GetMapMode(), 0);
    EXPECT_EQ(gc->GetPenSize().width, 1.0f);
    EXPECT_EQ(gc->GetPenSize().height, 1.0f);
    EXPECT_EQ(gc->GetPixPat(), nullptr);
    EXPECT_EQ(gc->GetPatternFlags(), 0u);
    EXPECT_EQ(gc->GetClipRgn(), nullptr);
    EXPECT_EQ(gc->GetError(), 0);
  }
  // An empty context owns nothing it is handed later.
  EXPECT_EQ(empty.GetOwnsBitmap(), 0);
  EXPECT_EQ(withRect.GetRect().width, 30.0f);
  EXPECT_EQ(withDevice.GetDevice(), reinterpret_cast<void*>(0x10));
}

TEST_F(GraphicContextTest, OwningContextFreesItsBitmapOnce) {
  int destroyed = 0;
  {
    GraphicContext gc(new CountedBitmap(&destroyed), PDFloatRect{0, 0, 2, 2}, 1);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST_F(GraphicContextTest, ContextsThatDoNotOwnNeverRelease) {
  int destroyed = 0;
  CountedBitmap bitmap(&destroyed);
  {
    GraphicContext window(&bitmap, PDFloatRect{}, 0);
  }
  {
    // A graphics device means a window's context, whatever the flag says.
    GraphicContext withDevice(&bitmap, reinterpret_cast<void*>(0x10), 1);
  }
  {
    // An empty context given a context later does not take it over.
    GraphicContext later;
    later.SetContext(&bitmap);
  }
  EXPECT_EQ(destroyed, 0);
  // A context that is not a bitmap context is never freed, even when flagged.
  RecordingContext recording;
  { GraphicContext flagged(&recording, PDFloatRect{}, 1); }
}

TEST_F(GraphicContextTest, ReplacingAnOwnedContextFreesTheOldOne) {
  int destroyed = 0;
  GraphicContext gc(new CountedBitmap(&destroyed), PDFloatRect{}, 1);
  gc.SetContext(new CountedBitmap(&destroyed));
  EXPECT_EQ(destroyed, 1);
  gc.SetContext(nullptr);
  EXPECT_EQ(destroyed, 2);
}

TEST_F(GraphicContextTest, CurrentContextRules) {
  RecordingContext window;
  GraphicContext a(&window, PDFloatRect{}, 0);
  a.SetCurrentGC();
  EXPECT_EQ(DvGetCurrentGC(), &a);
  {
    GraphicContext empty;
    empty.SetCurrentGC();  // nothing to draw into: the current one stays
    EXPECT_EQ(DvGetCurrentGC(), &a);
  }
  // Destroying any context, current or not, leaves none current.
  EXPECT_EQ(DvGetCurrentGC(), nullptr);
  a.SetCurrentGC();
  {
    GraphicContext other(&window, PDFloatRect{}, 0);
    other.SetCurrentGC();
  }
  EXPECT_EQ(DvGetCurrentGC(), nullptr);
  EXPECT_EQ(a.GetCurrentGC(), &window);
}

TEST_F(GraphicContextTest, ClipPenPatternAndError) {
  GraphicContext gc;
  auto path = std::make_unique<PDMutablePath>();
  path->figures.push_back({{{0, 0}, {5, 0}, {5, 5}}, true});
  gc.SetClipRgn(std::move(path));
  ASSERT_NE(gc.GetClipRgn(), nullptr);
  EXPECT_EQ(gc.GetClipRgn()->figures.size(), 1u);
  gc.SetClipRgn(nullptr);
  EXPECT_EQ(gc.GetClipRgn(), nullptr);

  int cell = 0;
  gc.SetPenAndPixPat(PDFloatSize{3, 4}, &cell, 7);
  EXPECT_EQ(gc.GetPenSize().width, 3.0f);
  EXPECT_EQ(gc.GetPixPat(), &cell);
  EXPECT_EQ(gc.GetPatternFlags(), 7u);

  gc.SetError(2);
  EXPECT_EQ(gc.GetError(), 2);
  EXPECT_EQ(DvGetLastError(), 2);
}

TEST_F(GraphicContextTest, LogicalToDeviceFollowsTheCurrentMapMode) {
  RecordingContext window;
  GraphicContext gc(&window, PDFloatRect{}, 0);
  EXPECT_EQ(LPtoDP(30), 30);  // no current context
  gc.SetCurrentGC();
  struct Case {
    long twips, pixels;
  } const cases[] = {{0, 0}, {15, 1}, {22, 1}, {23, 2}, {1500, 100}, {-15, -1}};
  for (const Case& c : cases) EXPECT_EQ(LPtoDP(c.twips), c.pixels) << c.twips;
  gc.SetMapMode(GraphicContext::kMapPixels);
  EXPECT_EQ(LPtoDP(1500), 1500);
}

// A view at another zoom: every twip conversion scales with it, lengths
// and points alike, and back.
TEST_F(GraphicContextTest, LogicalToDeviceFollowsTheProcessZoom) {
  RecordingContext window;
  GraphicContext gc(&window, PDFloatRect{}, 0);
  gc.SetCurrentGC();
  DvSetZoomFactor(1.5);
  EXPECT_EQ(LPtoDP(1500), 150);
  EXPECT_EQ(LPtoDP(-15), -2);  // -1.5, half away from zero
  tagPOINT points[2] = {{1500, 300}, {0, -1500}};
  LPtoDP(&gc, points, 2);
  EXPECT_EQ(points[0].x, 150);
  EXPECT_EQ(points[0].y, 30);
  EXPECT_EQ(points[1].y, -150);
  DPtoLP(&gc, points, 2);
  EXPECT_EQ(points[0].x, 1500);
  EXPECT_EQ(points[1].y, -1500);
  DvSetZoomFactor(0.5);
  EXPECT_EQ(LPtoDP(1500), 50);
}

}  // namespace
