/*
 * Exercises a view's surface: pixels painted apart from the view tree and composited over the view
 * by its window. The fixture puts one blue 40 x 30 view at (10,10) in a 100 x 80 window. Tests
 * paint through BeginDrawing, and a Present takes effect only when the main loop next runs. Draw
 * counts tell a composite from a redraw, and snapshot pixels show which layer ended on top. The
 * region test builds its own windows and checks that separate dirty parts are drawn apart.
 */
#include "platform/ui/view_surface.h"

#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/color.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

using gfx::Color;
using gfx::Image;
using gfx::Rect;

// Counts its draws, so a test can tell a composite, which leaves the count alone, from a redraw of
// the tree. The default blue differs from the colours the tests paint on surfaces.
class CountingView : public View {
 public:
  using View::View;
  int draws = 0;
  Color fill = Color::FromRgba8(0, 0, 255);
  void Draw(gfx::Context& context, const Rect&) override {
    ++draws;
    context.SetFillColor(fill);
    context.FillRect(bounds());
  }
};

void Paint(ViewSurface& surface, int width, int height, const Color& color) {
  // The drawing ends when this function returns, so callers present only after it is destroyed. A
  // failed assertion leaves Paint alone; the calling test goes on.
  std::unique_ptr<ViewSurface::Drawing> drawing = surface.BeginDrawing(width, height);
  ASSERT_TRUE(drawing);
  drawing->context().SetFillColor(color);
  drawing->context().FillRect(Rect(0, 0, width, height));
}

class ViewSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::ResetForTesting();
    window_ = Window::Create({100, 80});
    // The content view takes ownership on the next line. This plain pointer dangles once the view
    // is deleted, so a test that deletes it must also clear it.
    view_ = new CountingView(Rect(10, 10, 40, 30));
    window_->content_view().AddSubview(std::unique_ptr<View>(view_));
    (void)window_->Snapshot();
  }
  void TearDown() override { RunLoop::ResetForTesting(); }

  std::unique_ptr<Window> window_;
  CountingView* view_ = nullptr;
};

TEST_F(ViewSurfaceTest, PresentCompositesOverTheViewWithoutDrawingTheTree) {
  ViewSurface& surface = view_->EnsureSurface();
  surface.SetShown(true);
  EXPECT_TRUE(window_->NeedsDisplay());  // the backing image starts with the whole tree
  (void)window_->Snapshot();
  // Read after the snapshot that redrew the whole tree, so a later rise could come only from the
  // present.
  const int draws = view_->draws;

  Paint(surface, 40, 30, Color::FromRgba8(255, 0, 0));
  surface.Present();
  EXPECT_EQ(surface.presents_composited(), 0u);  // on the main loop, later
  RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(surface.presents_composited(), 1u);
  EXPECT_FALSE(window_->NeedsDisplay());
  const Image shot = window_->Snapshot();
  EXPECT_EQ(view_->draws, draws);
  EXPECT_EQ(shot.PixelAt(25, 25), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(shot.PixelAt(5, 5), (Image::Pixel{255, 255, 255, 255}));  // outside the view
}

TEST_F(ViewSurfaceTest, HiddenSurfaceLeavesTheViewsOwnDrawing) {
  ViewSurface& surface = view_->EnsureSurface();
  Paint(surface, 40, 30, Color::FromRgba8(255, 0, 0));
  surface.Present();
  RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(surface.presents_composited(), 0u);
  // Asks for a fresh draw, so the blue below is not just what the fixture's first snapshot left.
  view_->SetNeedsDisplay();
  EXPECT_EQ(window_->Snapshot().PixelAt(25, 25), (Image::Pixel{0, 0, 255, 255}));

  // Shown, then the view hidden: neither the view nor its surface shows.
  surface.SetShown(true);
  // The red painted while the surface was hidden is still held, so showing it needs a redraw but
  // no new painting.
  view_->SetNeedsDisplay();
  EXPECT_EQ(window_->Snapshot().PixelAt(25, 25), (Image::Pixel{255, 0, 0, 255}));
  view_->SetHidden(true);
  EXPECT_EQ(window_->Snapshot().PixelAt(25, 25), (Image::Pixel{255, 255, 255, 255}));
}

TEST_F(ViewSurfaceTest, SurfacesStackInTreeOrderAndScaleToTheirViews) {
  auto* upper = new CountingView(Rect(30, 20, 40, 30));
  window_->content_view().AddSubview(std::unique_ptr<View>(upper));
  ViewSurface& lower_surface = view_->EnsureSurface();
  ViewSurface& upper_surface = upper->EnsureSurface();
  lower_surface.SetShown(true);
  upper_surface.SetShown(true);
  Paint(lower_surface, 4, 3, Color::FromRgba8(255, 0, 0));  // scaled up to 40 x 30
  Paint(upper_surface, 40, 30, Color::FromRgba8(0, 255, 0));
  // Nothing is presented here: redrawing the window is enough to pick up what the surfaces hold.
  window_->Invalidate(Rect(0, 0, 100, 80));
  const Image shot = window_->Snapshot();
  // The lower view spans 10..50 x 10..40 and the upper 30..70 x 20..50, so (15,15) is in the lower
  // alone, (40,30) in both, (65,45) in the upper alone and (75,45) in neither.
  EXPECT_EQ(shot.PixelAt(15, 15), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(shot.PixelAt(40, 30), (Image::Pixel{0, 255, 0, 255}));  // both overlap here
  EXPECT_EQ(shot.PixelAt(65, 45), (Image::Pixel{0, 255, 0, 255}));
  EXPECT_EQ(shot.PixelAt(75, 45), (Image::Pixel{255, 255, 255, 255}));
}

// A view later in tree order stays above an earlier view's surface.
TEST_F(ViewSurfaceTest, LaterViewsDrawAboveAnEarlierSurface) {
  ViewSurface& surface = view_->EnsureSurface();
  surface.SetShown(true);
  Paint(surface, 40, 30, Color::FromRgba8(255, 0, 0));
  auto* above = new CountingView(Rect(20, 15, 10, 10));
  above->fill = Color::FromRgba8(0, 255, 0);
  window_->content_view().AddSubview(std::unique_ptr<View>(above));
  (void)window_->Snapshot();
  surface.Present();
  RunLoop::Current().RunUntilIdle();
  const Image shot = window_->Snapshot();
  // The later view spans 20..30 x 15..25, so (25,20) shows its green, while the other two points
  // lie only under the surface.
  EXPECT_EQ(shot.PixelAt(25, 20), (Image::Pixel{0, 255, 0, 255}));
  EXPECT_EQ(shot.PixelAt(15, 12), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(shot.PixelAt(40, 20), (Image::Pixel{255, 0, 0, 255}));
}

TEST_F(ViewSurfaceTest, RecordedDrawShowsTheTreeThenTheSurface) {
  ViewSurface& surface = view_->EnsureSurface();
  surface.SetShown(true);
  Paint(surface, 40, 30, Color::FromRgba8(255, 0, 0));
  gfx::RecordingContext recorder;
  window_->Draw(recorder, Rect(0, 0, 100, 80));
  int fills = 0, images = 0;
  for (const auto& op : recorder.ops()) {
    if (op.kind == gfx::RecordingContext::OpKind::kFillRect) ++fills;
    if (op.kind == gfx::RecordingContext::OpKind::kDrawImage) {
      // Ops are walked in recorded order, so a fill already counted here means the tree went
      // first.
      EXPECT_GT(fills, 0) << "the surface comes after the tree";
      EXPECT_EQ(op.image_width, 40);
      EXPECT_EQ(op.rect, Rect(10, 10, 40, 30));
      EXPECT_TRUE(op.image_draw.smooth);
      ++images;
    }
  }
  EXPECT_EQ(images, 1);
}

TEST_F(ViewSurfaceTest, DrawingOnAnotherThreadIsPresentedOnTheMainLoop) {
  ViewSurface& surface = view_->EnsureSurface();
  surface.SetShown(true);
  std::thread painter([&] {
    for (int i = 0; i < 20; ++i) {
      Paint(surface, 40, 30, Color::FromRgba8(0, uint8_t(10 * i), 0));
      surface.Present();
    }
  });
  // Compositing while the other thread paints.
  for (int i = 0; i < 20; ++i) RunLoop::Current().RunUntilIdle();
  painter.join();
  // Presents made after the last run above may still be queued; with the painter joined no more
  // can arrive, so this run drains them.
  RunLoop::Current().RunUntilIdle();
  // The total is 20 however the presents fell across the runs. The last paint, i = 19, leaves
  // green at 10 * 19 = 190.
  EXPECT_EQ(surface.presents_composited(), 20u);
  EXPECT_EQ(window_->Snapshot().PixelAt(25, 25), (Image::Pixel{0, 190, 0, 255}));
}

TEST_F(ViewSurfaceTest, PresentAfterTheViewWentDoesNothing) {
  ViewSurface& surface = view_->EnsureSurface();
  surface.SetShown(true);
  surface.Present();
  // The present is still queued, as the loop has not run since. The surface reference must not be
  // used from here on.
  delete view_;
  view_ = nullptr;
  (void)window_->Snapshot();
  RunLoop::Current().RunUntilIdle();  // nothing to reach, nothing crashes
  // The snapshot cleared whatever the removal left dirty, so a dirty window now would have to come
  // from the late present.
  EXPECT_FALSE(window_->NeedsDisplay());
}

TEST_F(ViewSurfaceTest, AnOpaqueSurfaceIsCopiedAndOtherSurfacesAreBlended) {
  ViewSurface& surface = view_->EnsureSurface();
  surface.SetShown(true);
  (void)window_->Snapshot();
  struct Case {
    bool opaque;
    Image::Pixel expected;
  } cases[] = {
      {false, {0, 0, 255, 255}},  // the view's blue through the clear surface
      {true, {0, 0, 0, 0}},       // what the surface holds, as it is
  };
  for (const Case& c : cases) {
    surface.SetOpaque(c.opaque);
    Paint(surface, 40, 30, Color::Clear());
    surface.Present();
    RunLoop::Current().RunUntilIdle();
    // Copying replaces the blue with the surface's transparent pixels, so even alpha drops to 0;
    // blending them leaves the blue as it was.
    EXPECT_EQ(window_->Snapshot().PixelAt(25, 25), c.expected) << c.opaque;
  }
}

// The parts of a region are drawn apart: views changed far from each other
// are redrawn without the ones between them, which keep their pixels, with
// the backing image (a surface in the window) or without it; and what the
// parts cover is no longer dirty.
TEST(WindowRegionTest, ThePartsOfARegionAreDrawnWithoutWhatLiesBetween) {
  for (const bool surfaces : {false, true}) {
    SCOPED_TRACE(surfaces ? "with a backing image" : "without");
    RunLoop::ResetForTesting();
    {
      std::unique_ptr<Window> window = Window::Create({100, 80});
      auto* left = new CountingView(Rect(0, 0, 20, 20));
      auto* middle = new CountingView(Rect(40, 0, 20, 20));
      auto* right = new CountingView(Rect(80, 60, 20, 20));
      for (View* v : {left, middle, right}) window->content_view().AddSubview(std::unique_ptr<View>(v));
      // One surface is enough to bring in the backing image. It is neither shown nor painted, so
      // both passes expect the same pixels.
      if (surfaces) middle->EnsureSurface();
      gfx::BitmapContext screen(100, 80, gfx::BitmapContext::Origin::kTopLeft);
      window->DisplayInto(screen, Rect(0, 0, 100, 80));
      EXPECT_FALSE(window->NeedsDisplay());
      const int middleDraws = middle->draws, leftDraws = left->draws, rightDraws = right->draws;
      left->fill = Color::FromRgba8(255, 0, 0);
      right->fill = Color::FromRgba8(0, 255, 0);
      left->SetNeedsDisplay();
      right->SetNeedsDisplay();
      // These are exactly the frames of left and right. Their bounding box is the whole 100 x 80
      // window, so drawing by that box would also redraw middle and raise its count.
      const Rect parts[] = {Rect(0, 0, 20, 20), Rect(80, 60, 20, 20)};
      window->DisplayInto(screen, parts);
      EXPECT_EQ(middle->draws, middleDraws);
      EXPECT_EQ(left->draws, leftDraws + 1);
      EXPECT_EQ(right->draws, rightDraws + 1);
      EXPECT_FALSE(window->NeedsDisplay());
      const Image image = screen.ToImage();
      EXPECT_EQ(image.PixelAt(10, 10), (Image::Pixel{255, 0, 0, 255}));
      EXPECT_EQ(image.PixelAt(90, 70), (Image::Pixel{0, 255, 0, 255}));
      EXPECT_EQ(image.PixelAt(50, 10), (Image::Pixel{0, 0, 255, 255}));
      // Only one of the parts drawn: the other stays to draw.
      left->SetNeedsDisplay();
      right->SetNeedsDisplay();
      // Passes only the first part, left's area; right's 80..100 x 60..80 stays dirty.
      window->DisplayInto(screen, std::span<const Rect>(parts, 1));
      EXPECT_TRUE(window->NeedsDisplay());
    }
    // The inner block has ended, so the window is destroyed before the loop is reset.
    RunLoop::ResetForTesting();
  }
}

TEST_F(ViewSurfaceTest, RefusesBadSides) {
  ViewSurface& surface = view_->EnsureSurface();
  // One bad side is enough for a null result, even when the other is a valid 10, so callers must
  // check it before drawing.
  EXPECT_FALSE(surface.BeginDrawing(0, 10));
  EXPECT_FALSE(surface.BeginDrawing(10, -1));
  EXPECT_FALSE(surface.BeginDrawing(Image::kMaxSide + 1, 10));
  EXPECT_TRUE(surface.BeginDrawing(1, 1));
}

}  // namespace
}  // namespace platform::ui
