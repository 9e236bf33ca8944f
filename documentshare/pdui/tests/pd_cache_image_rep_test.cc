// The bitmaps behind the cache image: what a lock starts from, images that
// share a bitmap's pixels and never change, and bitmaps kept between
// frames.
#include "documentshare/pdui/pd_cache_image_rep.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/color.h"
#include "platform/gfx/mask1.h"

namespace {

namespace gfx = platform::gfx;
using gfx::BitmapContext;
using gfx::Color;
using gfx::Rect;
using gfx::RetainedImage;

constexpr int kW = 24, kH = 16;

// Premultiplied pixels of an image, read back by copying it.
std::vector<uint8_t> Pixels(const RetainedImage& image) {
  BitmapContext out(image.width(), image.height());
  out.SetBlendMode(gfx::BlendMode::kCopy);
  gfx::ImageDraw how;
  how.smooth = false;
  out.DrawImage(Rect(0, 0, image.width(), image.height()), image, how);
  return out.PremultipliedRgba();
}

// A picture that shows a swap of rows or columns and a wrong blend: four
// quarters, one of them half transparent.
std::unique_ptr<BitmapContext> Picture(int w = kW, int h = kH) {
  auto b = std::make_unique<BitmapContext>(w, h);
  b->SetFillColor(Color::FromRgba8(200, 0, 0));
  b->FillRect(Rect(0, 0, w / 2, h / 2));
  b->SetFillColor(Color::FromRgba8(0, 200, 0));
  b->FillRect(Rect(w / 2, 0, w - w / 2, h / 2));
  b->SetFillColor(Color{0, 0, 1, 0.5});
  b->FillRect(Rect(0, h / 2, w / 2, h - h / 2));
  return b;
}

// What a lock has to start from: a clear bitmap with the picture blended
// over it into the rectangle (from the top left, as the lent bitmaps run).
std::vector<uint8_t> Expected(const Rect& rect, const BitmapContext* picture) {
  BitmapContext want(static_cast<int>(rect.width()), static_cast<int>(rect.height()),
                     BitmapContext::Origin::kTopLeft);
  if (picture != nullptr) want.DrawImage(rect, picture->Snapshot());
  return want.PremultipliedRgba();
}

// Draws over the whole target, so that anything left of it shows.
void Scribble(gfx::Context* target) {
  target->SetFillColor(Color::FromRgba8(250, 250, 0));
  target->FillRect(Rect(0, 0, 1000, 1000));
}

TEST(PDCacheImageRepTest, LockStartsFromThePictureAloneWhateverTheBitmapHeldBefore) {
  const auto picture = Picture();
  const auto small = Picture(kW / 2, kH / 2);
  struct Case {
    const char* what;
    Rect rect;
    const BitmapContext* picture;
  };
  const Case cases[] = {
      {"the picture covers the bitmap", Rect(0, 0, kW, kH), picture.get()},
      {"a rectangle moved off the origin", Rect(3, 2, kW, kH), picture.get()},
      {"a picture smaller than the rectangle", Rect(0, 0, kW, kH), small.get()},
      {"no picture", Rect(0, 0, kW, kH), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PDCacheImageRep rep;
    // Two frames before, their images let go: both bitmaps are reused.
    for (int i = 0; i < 2; ++i) {
      Scribble(rep.Lock(c.rect, c.picture));
      rep.Unlock();
    }
    BitmapContext* target = rep.Lock(c.rect, c.picture);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->PremultipliedRgba(), Expected(c.rect, c.picture));
    EXPECT_EQ(Pixels(rep.Unlock()), Expected(c.rect, c.picture));
  }
}

TEST(PDCacheImageRepTest, ImagesKeepTheirPixelsAndBitmapsAreReusedOnceLetGo) {
  PDCacheImageRep rep;
  const Rect page(0, 0, kW, kH);
  const auto picture = Picture();
  BitmapContext* first = rep.Lock(page, picture.get());
  first->SetFillColor(Color::White());
  first->FillRect(Rect(0, 0, 4, 4));
  RetainedImage held = rep.Unlock();
  const std::vector<uint8_t> firstFrame = Pixels(held);
  ASSERT_NE(firstFrame, picture->PremultipliedRgba());

  // While the first frame is held, the next one goes elsewhere.
  BitmapContext* second = rep.Lock(page, picture.get());
  EXPECT_NE(second, first);
  Scribble(second);
  RetainedImage next = rep.Unlock();
  EXPECT_EQ(Pixels(held), firstFrame);

  // Let go, the first bitmap takes the frame after; the second is held.
  held = {};
  EXPECT_EQ(rep.Lock(page, picture.get()), first);
  EXPECT_EQ(rep.Unlock().width(), kW);

  // Both held: a new bitmap takes the place of one; neither image changes.
  RetainedImage third = rep.Lock(page, nullptr) == first ? rep.Unlock() : RetainedImage{};
  ASSERT_FALSE(third.empty());
  const std::vector<uint8_t> secondFrame = Pixels(next), thirdFrame = Pixels(third);
  Scribble(rep.Lock(page, picture.get()));
  rep.Unlock();
  EXPECT_EQ(Pixels(next), secondFrame);
  EXPECT_EQ(Pixels(third), thirdFrame);
  EXPECT_EQ(rep.BitmapCount(), PDCacheImageRep::kBitmaps);
}

TEST(PDCacheImageRepTest, ImagesOutliveTheBitmapsBehindThem) {
  auto rep = std::make_unique<PDCacheImageRep>();
  const auto picture = Picture();
  rep->Lock(Rect(0, 0, kW, kH), picture.get());
  const RetainedImage kept = rep->Unlock();
  // A new size and a zero size drop the bitmaps; so does the end.
  ASSERT_NE(rep->Lock(Rect(0, 0, kW + 1, kH), nullptr), nullptr);
  rep->Unlock();
  EXPECT_EQ(rep->Lock(Rect(0, 0, 0.5, kH), picture.get()), nullptr);
  EXPECT_EQ(rep->BitmapCount(), 0u);
  EXPECT_TRUE(rep->Unlock().empty());
  rep.reset();
  EXPECT_EQ(Pixels(kept), picture->PremultipliedRgba());
}

TEST(PDCacheImageRepTest, NestedLocksShareOneBitmapAndTheInnerImageIsACopy) {
  PDCacheImageRep rep;
  const Rect page(0, 0, kW, kH);
  BitmapContext* outer = rep.Lock(page, nullptr);
  outer->SetFillColor(Color::FromRgba8(0, 0, 200));
  outer->FillRect(Rect(0, 0, 4, 4));
  // A borrower whose own target is the lent bitmap starts from its pixels.
  const std::vector<uint8_t> before = outer->PremultipliedRgba();
  EXPECT_EQ(rep.Lock(page, outer), outer);
  EXPECT_EQ(outer->PremultipliedRgba(), before);
  const RetainedImage inner = rep.Unlock();
  Scribble(outer);
  EXPECT_EQ(Pixels(inner), before);
  EXPECT_EQ(Pixels(rep.Unlock()), outer->PremultipliedRgba());
  EXPECT_TRUE(rep.Unlock().empty());
}

// Frames as the time line makes them: the picture changes in a few places
// between locks and the borrower draws elsewhere into the lent bitmap,
// sometimes keeping the image (so that the two bitmaps take turns); now
// and then another picture, no picture or a drawing that bypasses the
// drawing calls comes between. Each lock must hold the picture exactly.
TEST(PDCacheImageRepTest, EveryLockOfTheSamePictureHoldsItExactlyWhateverWasDrawnBetween) {
  constexpr int w = 64, h = 48;
  PDCacheImageRep rep;
  const Rect page(0, 0, w, h);
  auto picture = std::make_unique<BitmapContext>(w, h, BitmapContext::Origin::kTopLeft);
  picture->SetFillColor(Color::FromRgba8(30, 60, 90));
  picture->FillRect(page);
  const auto other = Picture(w, h);
  RetainedImage kept;
  uint32_t seed = 7;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    // The picture changes in one or two places.
    picture->SetFillColor(Color::FromRgba8(uint8_t(frame * 6), 200, uint8_t(255 - frame), 180));
    picture->FillRect(Rect(next(w), next(h), 1 + next(12), 1 + next(9)));
    if (frame % 5 == 1) {
      picture->SetStrokeColor(Color::FromRgba8(250, 250, 250));
      picture->SetLineWidth(4);
      picture->BeginPath();
      picture->MoveTo({double(next(w)), 40});
      picture->LineTo({double(next(w)), 10});
      picture->LineTo({double(next(w)), 40});
      picture->StrokePath();
    }
    if (frame % 7 == 3) platform::gfx::ClearArea(*picture, next(w), next(h), 5, 4);
    if (frame % 9 == 4) {
      rep.Lock(page, other.get());
      rep.Unlock();
    }
    if (frame % 11 == 6) {
      Scribble(rep.Lock(page, nullptr));
      rep.Unlock();
    }
    BitmapContext* target = rep.Lock(page, picture.get());
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->PremultipliedRgba(), picture->PremultipliedRgba());
    // The borrower draws where the picture did not change.
    target->SetFillColor(Color{1, 0, 0, 0.7});
    target->FillRect(Rect(next(w), next(h), 2 + next(20), 2 + next(10)));
    const RetainedImage image = rep.Unlock();
    if (frame % 3 != 0) kept = image;
  }
}

}  // namespace
