// A bitmap context hands out the words of a device box only where drawing
// an opaque image exactly over the box would copy it there: words written
// through it then give the very pixels, and the record of what was drawn,
// that drawing the image gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/paint.h"
#include "platform/gfx/retained.h"

namespace {

namespace gfx = platform::gfx;
using gfx::BitmapContext;
using gfx::PixelBox;

constexpr int kW = 64, kH = 48;

// A backdrop every opaque drawing changes, half transparent.
void Backdrop(BitmapContext& b) {
  // Save and Restore keep the copy blend and the fill colour from leaking into the case, whose
  // set-up expects a context in its default state.
  b.Save();
  b.SetBlendMode(gfx::BlendMode::kCopy);
  for (int y = 0; y < kH; y += 2) {
    b.SetFillColor(gfx::Color::FromRgba8(uint8_t(y * 5), 40, uint8_t(200 - y), 128));
    b.FillRect(gfx::Rect(0, y, kW, 2));
  }
  b.Restore();
}

// Opaque words that differ from pixel to pixel.
std::vector<uint32_t> Picture(int w, int h) {
  // Rows are packed with no padding. At x = 63, x * 9 is 567 (0x237): red keeps 0x37 and the carry
  // falls into the alpha bits, which are all set already, so the word stays opaque.
  std::vector<uint32_t> words(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      words[size_t(y) * size_t(w) + size_t(x)] =
          0xFF000000u | uint32_t(x * 9) << 16 | uint32_t(y * 5) << 8 | uint32_t(x + y);
  return words;
}

// box in the context's user space.
gfx::Rect UserRect(const gfx::Context& c, const PixelBox& box) {
  const gfx::AffineTransform t = c.CurrentTransform();
  const double xa = (box.x0 - t.tx) / t.a, xb = (box.x1 - t.tx) / t.a;
  // Undoes scale and translation only, so a and d must not be zero and rotation is not handled.
  // With y up, d is negative and the ends swap: for ty = 48 and d = -1, rows 20 and 36 become 28
  // and 12, hence the min and abs below.
  const double ya = (box.y0 - t.ty) / t.d, yb = (box.y1 - t.ty) / t.d;
  return gfx::Rect(std::min(xa, xb), std::min(ya, yb), std::abs(xb - xa), std::abs(yb - ya));
}

struct Case {
  const char* name;
  BitmapContext::Origin origin;
  std::function<void(BitmapContext&)> set_up;
  // In device pixels, rows counted from the top; x1 and y1 are exclusive.
  PixelBox box;
  bool target;  // the words are handed out
};

TEST(OpaqueTarget, WordsAreHandedOutOnlyWhereDrawingWouldCopy) {
  using O = BitmapContext::Origin;
  auto none = [](BitmapContext&) {};
  const Case cases[] = {
      {"plain, y up", O::kBottomLeft, none, {10, 20, 50, 36}, true},
      {"plain, y down", O::kTopLeft, none, {10, 20, 50, 36}, true},
      {"the whole bitmap", O::kBottomLeft, none, {0, 0, kW, kH}, true},
      {"moved and scaled",
       O::kTopLeft,
       [](BitmapContext& c) {
         // Scaling does not rule out a copy: the picture is made at the box's device size, 22 x
         // 20, so it still lands one word to a pixel.
         c.Scale(2, 2);
         c.Translate(3, 1.5);
       },
       {8, 5, 30, 25},
       true},
      {"a clip that holds it",
       O::kBottomLeft,
       [](BitmapContext& c) { c.ClipToRect(gfx::Rect(4, 4, 50, 40)); },
       {10, 20, 50, 36},
       true},
      {"one of two clip rectangles holds it",
       O::kTopLeft,
       [](BitmapContext& c) {
         // The second rectangle spans columns 10 to 50 and rows 20 to 36, exactly the box, so
         // shared edges count as holding it.
         const gfx::Rect rects[] = {gfx::Rect(0, 0, 8, 8), gfx::Rect(10, 20, 40, 16)};
         c.ClipToRects(rects);
       },
       {10, 20, 50, 36},
       true},
      {"a clip that cuts it",
       O::kBottomLeft,
       [](BitmapContext& c) { c.ClipToRect(gfx::Rect(4, 4, 40, 40)); },
       {10, 20, 50, 36},
       false},
      {"a clip one pixel short",
       O::kTopLeft,
       [](BitmapContext& c) { c.ClipToRect(gfx::Rect(10, 21, 40, 15)); },
       {10, 20, 50, 36},
       false},
      {"a clip one pixel short below",
       O::kBottomLeft,
       [](BitmapContext& c) {
         // With ty = 48 and d = -1 the clip starts at user y 13 and reaches 28, which leaves out
         // device row 35, the last of the box.
         const gfx::AffineTransform t = c.CurrentTransform();
         c.ClipToRect(gfx::Rect(10, (t.ty - 35) / -t.d, 40, 15));  // device rows 20..34
       },
       {10, 20, 50, 36},
       false},
      {"a clip that is a path",
       O::kTopLeft,
       [](BitmapContext& c) {
         // The slanted edge runs through the box: its corner at 30,20 is inside the triangle and
         // the one at 50,36 is outside.
         c.BeginPath();
         c.MoveTo({0, 0});
         c.LineTo({kW, 0});
         c.LineTo({0, kH});
         c.ClosePath();
         c.ClipToPath();
       },
       {30, 20, 50, 36},
       false},
      {"half alpha", O::kBottomLeft, [](BitmapContext& c) { c.SetAlpha(0.5); }, {10, 20, 50, 36}, false},
      {"a shadow",
       O::kBottomLeft,
       [](BitmapContext& c) {
         // The offset shadow reaches past the box, onto pixels that writing the box's words would
         // leave alone.
         gfx::Shadow s;
         s.offset = gfx::Size(3, 3);
         s.color = gfx::Color::FromRgba8(0, 0, 0, 200);
         c.SetShadow(s);
       },
       {10, 20, 50, 36},
       false},
      {"another blend",
       O::kBottomLeft,
       [](BitmapContext& c) { c.SetBlendMode(gfx::BlendMode::kMultiply); },
       {10, 20, 50, 36},
       false},
      {"past the right edge", O::kBottomLeft, none, {40, 20, kW + 1, 36}, false},
      {"above the top", O::kTopLeft, none, {10, -1, 50, 36}, false},
      {"empty", O::kTopLeft, none, {10, 20, 10, 36}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapContext written(kW, kH, c.origin), drawn(kW, kH, c.origin);
    Backdrop(written);
    Backdrop(drawn);
    c.set_up(written);
    c.set_up(drawn);
    // Marking comes after the backdrop; otherwise the record would already cover the whole bitmap
    // and the check on it below could not fail.
    written.MarkDrawn();
    drawn.MarkDrawn();
    // The empty box still gets a picture one column wide, so there is an image to build and draw.
    const int w = std::max(c.box.x1 - c.box.x0, 1), h = std::max(c.box.y1 - c.box.y0, 1);
    const std::vector<uint32_t> picture = Picture(w, h);
    gfx::ImageDraw how;
    how.smooth = false;
    drawn.DrawImage(UserRect(drawn, c.box), gfx::RetainedImage::FromWords(picture.data(), w, h, size_t(w)), how);
    size_t stride = 0;
    // The pointer is to the box's first pixel and the stride is in words, not bytes.
    uint32_t* words = written.OpaqueTarget(c.box, stride);
    ASSERT_EQ(words != nullptr, c.target);
    if (!c.target) {
      // Drawing is no plain copy there (or cannot be one): the words would
      // not give what drawing gives.
      if (!c.box.empty() && c.box.x0 >= 0 && c.box.y0 >= 0 && c.box.x1 <= kW && c.box.y1 <= kH) {
        // This bitmap skips the case's set-up, so its words are handed out for a box that lies
        // within it. Copying there must differ from the drawing, which shows that the refusal was
        // needed.
        BitmapContext copied(kW, kH, c.origin);
        Backdrop(copied);
        size_t s = 0;
        uint32_t* plain = copied.OpaqueTarget(c.box, s);
        ASSERT_NE(plain, nullptr);
        for (int y = 0; y < h; ++y) std::copy_n(&picture[size_t(y) * size_t(w)], w, plain + size_t(y) * s);
        copied.WroteOpaque(c.box);
        EXPECT_FALSE(copied.PremultipliedRgba() == drawn.PremultipliedRgba());
      }
      continue;
    }
    ASSERT_GE(stride, size_t(kW));
    for (int y = 0; y < h; ++y) std::copy_n(&picture[size_t(y) * size_t(w)], w, words + size_t(y) * stride);
    // Follows the writes: they go through a raw pointer, and this call reports which box they
    // changed.
    written.WroteOpaque(c.box);
    EXPECT_TRUE(written.PremultipliedRgba() == drawn.PremultipliedRgba());
    // The record holds the box, as it holds what drawing changed.
    const auto boxes = written.DrawnSinceMark();
    // A single recorded box has to hold the whole of the written one; pieces that only cover it
    // together would not pass.
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& b) { return b.Contains(c.box); }));
    // Drawing after the write goes on from the written pixels.
    written.SetFillColor(gfx::Color::FromRgba8(255, 255, 255, 255));
    drawn.SetFillColor(gfx::Color::FromRgba8(255, 255, 255, 255));
    written.FillRect(UserRect(written, PixelBox{c.box.x0, c.box.y0, c.box.x0 + 2, c.box.y0 + 2}));
    drawn.FillRect(UserRect(drawn, PixelBox{c.box.x0, c.box.y0, c.box.x0 + 2, c.box.y0 + 2}));
    EXPECT_TRUE(written.PremultipliedRgba() == drawn.PremultipliedRgba());
  }
}

}  // namespace
