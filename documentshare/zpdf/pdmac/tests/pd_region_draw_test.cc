/*
 * Draws regions, clips and pattern rectangles through a drawing handle and checks the answer, the
 * pixels of a bitmap or the clip box of a recording surface. The handle is the address of a
 * GraphicContext pointer. Drawing leaves that context as the current one, so the tests set the
 * current context back to null when they are done. A clip region is moved into the call; depending
 * on the mode, the context then holds that region, a rectangle or what it held before.
 */
#include "documentshare/zpdf/pdmac/pd_region_draw.h"

#include <gtest/gtest.h>

#include <memory>

#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Image;
using platform::gfx::RecordingContext;
using K = RecordingContext::OpKind;

// The arguments are edges, not a size: Box(10, 10, 30, 20) is 20 wide and 10 high. The unique_ptr
// takes over the raw pointer from CreateRectRgn.
std::unique_ptr<PDMutablePath> Box(int l, int t, int r, int b) {
  return std::unique_ptr<PDMutablePath>(CreateRectRgn(l, t, r, b));
}

void ExpectBox(const platform::gfx::Rect& r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.x(), x, 1e-6);
  EXPECT_NEAR(r.y(), y, 1e-6);
  EXPECT_NEAR(r.width(), w, 1e-6);
  EXPECT_NEAR(r.height(), h, 1e-6);
}

class RegionDrawTest : public ::testing::Test {
 protected:
  // The current context would otherwise still point at gc, which ends with the fixture.
  void TearDown() override { DvSetCurrentGC(nullptr); }
  BitmapContext bitmap{20, 20, BitmapContext::Origin::kTopLeft};
  GraphicContext gc{&bitmap, PDFloatRect{0, 0, 20, 20}, 0};
  GraphicContext* handle = &gc;
};

TEST_F(RegionDrawTest, RegionFillsWithItsBrushByMode) {
  // Without antialiasing an edge pixel is either painted or not, so exact colours can be compared.
  bitmap.SetAntialias(false);
  _tagLogBrush red{};
  red.kind = 0;
  red.color = {65535, 0, 0};
  auto square = Box(2, 2, 6, 6);
  EXPECT_EQ(MacDrawRegion(&handle, 0, 0, 0, {}, {}, 13, &red, square.get()), 1);
  EXPECT_EQ(DvGetCurrentGC(), &gc);
  Image img = bitmap.ToImage();
  EXPECT_EQ(img.PixelAt(3, 3), (Image::Pixel{255, 0, 0, 255}));
  // Right and bottom edges are exclusive: 2 to 6 covers pixels 2 to 5.
  EXPECT_EQ(img.PixelAt(6, 6).a, 0);

  // None of the next three calls paints, whatever it answers: mode 3 has no brush here, and modes
  // 2 and 5 leave the pixels alone even with one.
  auto other = Box(10, 10, 14, 14);
  EXPECT_EQ(MacDrawRegion(&handle, 3, 0, 0, {}, {}, 13, nullptr, other.get()), 1);  // null brush
  EXPECT_EQ(MacDrawRegion(&handle, 2, 0, 0, {}, {}, 13, &red, other.get()), 1);
  EXPECT_EQ(MacDrawRegion(&handle, 5, 0, 0, {}, {}, 13, &red, other.get()), 0);
  EXPECT_EQ(bitmap.ToImage().PixelAt(11, 11).a, 0);
  EXPECT_EQ(MacDrawRegion(&handle, 3, 0, 0, {}, {}, 13, &red, other.get()), 1);
  EXPECT_EQ(bitmap.ToImage().PixelAt(11, 11).r, 255);
}

TEST(RegionDrawClipTest, ClipModes) {
  struct Case {
    const char* name;
    unsigned char mode;
    bool region;
    int result;
    double x, y, w, h;        // the clip box after
    // For 0 the earlier region must still be set, except in mode 7, which drops it.
    int kept;                 // 0 none, 1 the region, 2 a rectangle of the clip
  };
  const Case cases[] = {
      {"0 intersects", 0, true, 1, 10, 10, 20, 10, 1},
      {"0 without a region", 0, false, 1, 0, 0, 100, 100, 0},
      {"1 without a region", 1, false, 1, 0, 0, 100, 100, 0},
      {"2 keeps the clip", 2, true, 1, 0, 0, 100, 100, 2},
      {"3 intersects", 3, true, 1, 10, 10, 20, 10, 2},
      {"3 without a region", 3, false, 1, 0, 0, 100, 100, 0},
      {"4 does nothing", 4, true, 1, 0, 0, 100, 100, 0},
      {"7 forgets the clip region", 7, true, 0, 0, 0, 100, 100, 0},
      {"8 clips to the outline", 8, true, 1, 10, 10, 20, 10, 1},
      {"9 is unknown", 9, true, 0, 0, 0, 100, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingContext surface(platform::gfx::Rect(0, 0, 100, 100));
    GraphicContext gc(&surface, PDFloatRect{0, 0, 100, 100}, 0);
    GraphicContext* handle = &gc;
    // Storing a region on the context does not narrow the surface's clip, so the box is still 100
    // by 100 before the call.
    gc.SetClipRgn(Box(1, 1, 2, 2));  // an earlier clip region
    const PDMutablePath* earlier = gc.GetClipRgn();
    auto region = c.region ? Box(10, 10, 30, 20) : nullptr;
    // Taken before the move, which leaves region null; it serves only to compare addresses.
    const PDMutablePath* given = region.get();
    EXPECT_EQ(MacDrawClip(&handle, c.mode, std::move(region)), c.result);
    ExpectBox(surface.ClipBoundingBox(), c.x, c.y, c.w, c.h);
    if (c.kept == 1) {
      EXPECT_EQ(gc.GetClipRgn(), given);
    }
    if (c.kept == 2) {
      ASSERT_NE(gc.GetClipRgn(), nullptr);
      ExpectBox(PDPathBounds(*gc.GetClipRgn()), c.x, c.y, c.w, c.h);
    }
    if (c.mode == 7) {
      EXPECT_EQ(gc.GetClipRgn(), nullptr);
    } else if (c.kept == 0) {
      EXPECT_EQ(gc.GetClipRgn(), earlier);
    }
    EXPECT_EQ(DvGetCurrentGC(), &gc);
  }
  DvSetCurrentGC(nullptr);
}

// Mode 1 takes the region out of the clip. One that reaches past every side leaves an empty box;
// one over x 50 to 100 leaves x 0 to 50 at full height.
TEST(RegionDrawClipTest, SubtractingACoveringRegionLeavesNothingDrawable) {
  RecordingContext surface(platform::gfx::Rect(0, 0, 100, 100));
  GraphicContext gc(&surface, PDFloatRect{0, 0, 100, 100}, 0);
  GraphicContext* handle = &gc;
  EXPECT_EQ(MacDrawClip(&handle, 1, Box(-5, -5, 200, 200)), 1);
  EXPECT_TRUE(surface.ClipBoundingBox().IsEmpty());
  EXPECT_EQ(gc.GetClipRgn(), nullptr);
  // A partial subtraction keeps the rest.
  RecordingContext other(platform::gfx::Rect(0, 0, 100, 100));
  GraphicContext gc2(&other, PDFloatRect{0, 0, 100, 100}, 0);
  handle = &gc2;
  EXPECT_EQ(MacDrawClip(&handle, 1, Box(50, 0, 100, 100)), 1);
  ExpectBox(other.ClipBoundingBox(), 0, 0, 50, 100);
  DvSetCurrentGC(nullptr);
}

// Modes 5 and 6 pair up as save and restore. A mode 6 without its mode 5 still answers 1 but must
// not pop the surface's stack, which also holds the caller's states.
TEST(RegionDrawClipTest, SaveRestorePairAndAnExtraRestoreIsIgnored) {
  RecordingContext surface(platform::gfx::Rect(0, 0, 100, 100));
  GraphicContext gc(&surface, PDFloatRect{0, 0, 100, 100}, 0);
  GraphicContext* handle = &gc;
  surface.ClipToRect(platform::gfx::Rect(0, 0, 80, 80));  // the caller's own clip
  surface.Save();                                         // and its own state

  EXPECT_EQ(MacDrawClip(&handle, 5, nullptr), 1);
  EXPECT_EQ(MacDrawClip(&handle, 0, Box(10, 10, 20, 20)), 1);
  ExpectBox(surface.ClipBoundingBox(), 10, 10, 10, 10);
  EXPECT_EQ(MacDrawClip(&handle, 6, nullptr), 1);
  ExpectBox(surface.ClipBoundingBox(), 0, 0, 80, 80);
  EXPECT_EQ(gc.GetClipRgn(), nullptr);

  // Unmatched: the caller's saved state stays on the stack.
  EXPECT_EQ(MacDrawClip(&handle, 6, nullptr), 1);
  EXPECT_EQ(surface.OpsOfKind(K::kRestore).size(), 1u);
  // Narrowing to 40 first makes the restore visible: the box gets back to 80 from the state the
  // caller saved.
  surface.ClipToRect(platform::gfx::Rect(0, 0, 40, 40));
  surface.Restore();  // the caller's own restore still finds its state
  ExpectBox(surface.ClipBoundingBox(), 0, 0, 80, 80);
  EXPECT_EQ(MacDrawClip(&handle, 0, Box(5, 5, 6, 6)), 1);  // and the context draws on
  ExpectBox(surface.ClipBoundingBox(), 5, 5, 1, 1);
  DvSetCurrentGC(nullptr);
}

// The call owns the region from the moment it is passed, so answering 0 early must free it as
// well. The second context is default-made and has no surface to clip.
TEST(RegionDrawClipTest, NullHandleOrContextFreesTheRegion) {
  EXPECT_EQ(MacDrawClip(nullptr, 0, Box(0, 0, 1, 1)), 0);  // ASan: no leak
  GraphicContext empty;
  GraphicContext* handle = &empty;
  EXPECT_EQ(MacDrawClip(&handle, 8, Box(0, 0, 1, 1)), 0);
  EXPECT_EQ(empty.GetClipRgn(), nullptr);
}

TEST_F(RegionDrawTest, PatternRectangles) {
  bitmap.SetAntialias(false);
  const tagPOINT origin{2, 3};
  // A width of 0 and a height of -4 both come out as 1 pixel.
  const tagSIZE tiny{0, -4};
  _tagLogBrush hatch{};
  // Kind 2 paints this rectangle in the colour passed to the call, blue, not in the brush's
  // yellow; kind 0 below uses the brush's own colour.
  hatch.kind = 2;
  hatch.color = {65535, 65535, 0};
  const RGBColor blue{0, 0, 0xFFFF};
  EXPECT_EQ(MacDrawPattern(&handle, origin, tiny, {}, blue, 0, &hatch), 1);
  Image img = bitmap.ToImage();
  EXPECT_EQ(img.PixelAt(2, 3), (Image::Pixel{0, 0, 255, 255}));  // the second colour
  EXPECT_EQ(img.PixelAt(3, 3).a, 0);                              // 1 x 1
  EXPECT_EQ(img.PixelAt(2, 4).a, 0);

  const tagPOINT at{10, 10};
  const tagSIZE size{4, 4};
  EXPECT_EQ(MacDrawPattern(&handle, at, size, {}, blue, 0, nullptr), 1);
  EXPECT_EQ(bitmap.ToImage().PixelAt(11, 11).a, 0);  // no brush: nothing
  _tagLogBrush solid{};
  solid.kind = 0;
  solid.color = {0, 0xFFFF, 0};
  EXPECT_EQ(MacDrawPattern(&handle, at, size, {}, blue, 0, &solid), 1);
  EXPECT_EQ(bitmap.ToImage().PixelAt(13, 13), (Image::Pixel{0, 255, 0, 255}));
  EXPECT_EQ(bitmap.ToImage().PixelAt(14, 14).a, 0);
}

}  // namespace
