// Smoothly scaled images drawn again into the same bitmap: the filter's
// pixels kept from the first draw give every pixel exactly as the filter
// run straight onto the bitmap does, through any transform, crop and clip,
// and a picture of other pixels is never drawn from what was kept.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/cairo_pixels.h"

namespace platform::gfx {
namespace {

// The height also serves as the y offset of the mirrored case, where y becomes 71 - y: its
// rectangle from 2.5 to 62.8 lands between 8.2 and 68.5, inside the bitmap.
constexpr int kW = 97, kH = 71;

// The same seed gives the same pixels, so a picture can be rebuilt and compared byte for byte.
// Colours are premultiplied by alpha, which every seventh pixel takes from the generator while the
// others are opaque: a byte of 200 under alpha 128 is stored as 100.
Image Picture(int seed) {
  Image image(29, 19);
  std::span<uint8_t> px = image.pixels();
  uint32_t v = 2463534242u + uint32_t(seed);
  for (size_t i = 0; i < px.size(); i += 4) {
    // The state must never be zero, since shifts and xors would keep it there; the start value
    // plus a small seed is not.
    v ^= v << 13, v ^= v >> 17, v ^= v << 5;
    const uint8_t a = (i / 4) % 7 == 0 ? uint8_t(v >> 24) : 255;
    for (int k = 0; k < 3; ++k) px[i + k] = uint8_t(((v >> (8 * k)) & 0xFF) * a / 255);
    px[i + 3] = a;
  }
  return image;
}

// One set of inputs, read by both Straight and Draw. An empty source stands for the whole picture.
struct Case {
  AffineTransform transform;
  Rect rect, source;
  bool follow;
  bool clip;
};

// Draw repeats these three points through the bitmap's own calls; the two triangles must stay
// equal, or clipped cases differ along the edges.
void ClipPath(cairo_t* cr) {
  cairo_move_to(cr, 10.3, 4.7);
  cairo_line_to(cr, 90.6, 20.2);
  cairo_line_to(cr, 50.1, 66.9);
  cairo_close_path(cr);
}

// The draw as the filter runs straight onto the surface.
Image Straight(const Image& picture, const Case& c) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const AffineTransform& t = c.transform;
  cairo_matrix_t ctm{t.a, t.b, t.c, t.d, t.tx, t.ty};
  // Clipped before the transform is applied, so the triangle is in surface pixels. Draw keeps the
  // same order.
  if (c.clip) {
    ClipPath(cr);
    cairo_clip(cr);
  }
  cairo_transform(cr, &ctm);
  cairo_surface_t* whole = cairo_pixels::SurfaceFromImage(picture);
  const Rect src = c.source.IsEmpty() ? Rect(0, 0, picture.width(), picture.height()) : c.source;
  cairo_surface_t* part = cairo_surface_create_for_rectangle(whole, src.x(), src.y(), src.width(), src.height());
  cairo_get_matrix(cr, &ctm);
  // A negative determinant means the transform mirrors. The fourth case has 1.3 * 1.1 + 0.3 * 0.2
  // = 1.49, so there it is the follow flag alone that turns the picture.
  const bool top_at_max = c.follow || ctm.xx * ctm.yy - ctm.xy * ctm.yx < 0;
  const Rect& r = c.rect;
  const double sx = src.width() / r.width(), sy = src.height() / r.height();
  cairo_matrix_t m;
  // The pattern matrix runs from the rectangle to source pixels. In the turned form max_y maps to
  // source row 0 and y to the full source height; in the plain form y maps to row 0.
  if (top_at_max)
    cairo_matrix_init(&m, sx, 0, 0, -sy, -r.x() * sx, r.max_y() * sy);
  else
    cairo_matrix_init(&m, sx, 0, 0, sy, -r.x() * sx, -r.y() * sy);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(part);
  cairo_pattern_set_matrix(p, &m);
  // Samples past the border repeat the edge pixels; without this, transparency would blend into
  // the rim of the scaled picture.
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(p, CAIRO_FILTER_BEST);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(part);
  cairo_surface_destroy(whole);
  cairo_destroy(cr);
  Image out = cairo_pixels::ImageFromSurface(surface);
  cairo_surface_destroy(surface);
  return out;
}

// Save and Restore bracket the whole draw, so that no clip or transform carries over into the next
// draw on the same bitmap.
void Draw(BitmapContext& bitmap, const Image& picture, const Case& c) {
  bitmap.Save();
  bitmap.SetFillColor(Color::White());
  bitmap.FillRect(Rect(0, 0, kW, kH));
  if (c.clip) {
    bitmap.BeginPath();
    bitmap.MoveTo({10.3, 4.7});
    bitmap.LineTo({90.6, 20.2});
    bitmap.LineTo({50.1, 66.9});
    bitmap.ClosePath();
    bitmap.ClipToPath();
  }
  bitmap.ConcatTransform(c.transform);
  ImageDraw how;
  how.source = c.source;
  how.follow_transform = c.follow;
  how.best = true;
  bitmap.DrawImage(c.rect, RetainedImage(picture), how);
  bitmap.Restore();
}

// The sizes are compared first, which keeps std::equal from running past the end of a smaller
// second image. There is no tolerance: one differing byte fails.
bool Same(const Image& a, const Image& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin());
}

TEST(ResampledImageTest, RedrawsGiveTheFiltersOwnPixels) {
  const Case cases[] = {
      {{1, 0, 0, 1, 0, 0}, Rect(3.4, 5.7, 61.3, 47.9), Rect(), false, false},
      {{1, 0, 0, 1, 0, 0}, Rect(3.4, 5.7, 61.3, 47.9), Rect(), false, true},
      {{1, 0, 0, -1, 0, kH}, Rect(7.25, 2.5, 80.1, 60.3), Rect(), true, true},
      {{1.3, 0.2, -0.3, 1.1, 9.6, -4.1}, Rect(1.1, 2.2, 40.7, 33.3), Rect(3, 2, 20, 14), true, true},
      {{0.5, 0, 0, 0.5, 12.3, 8.8}, Rect(-20, -10, 150, 120), Rect(), false, true},
      {{2.5, 0, 0, 2.5, 0.5, 0.25}, Rect(0.3, 0.6, 11.1, 9.9), Rect(), false, false},
  };
  const Image one = Picture(1), other = Picture(2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    BitmapContext bitmap(kW, kH, BitmapContext::Origin::kTopLeft);
    const Image want = Straight(one, c);
    // The first draw, then again from what was kept (a new copy of the
    // same pixels), then another picture of the same size, then the first.
    Draw(bitmap, one, c);
    EXPECT_TRUE(Same(bitmap.ToImage(), want)) << "case " << i << ", first draw";
    Draw(bitmap, one, c);
    EXPECT_TRUE(Same(bitmap.ToImage(), want)) << "case " << i << ", redraw";
    Draw(bitmap, other, c);
    EXPECT_TRUE(Same(bitmap.ToImage(), Straight(other, c))) << "case " << i << ", other picture";
    Draw(bitmap, one, c);
    EXPECT_TRUE(Same(bitmap.ToImage(), want)) << "case " << i << ", first picture again";
  }
}

}  // namespace
}  // namespace platform::gfx
