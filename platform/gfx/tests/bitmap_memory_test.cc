// A bitmap context holds its pixels in memory of its own. Whatever that
// memory is, every drawing has to land exactly where it lands on a plain
// cairo image surface of the same size.
#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/retained.h"

namespace platform::gfx {
namespace {

// The same drawing on any ARGB32 surface: translucent fills, a clipped
// pattern paint, and narrow columns and rows copied one at a time in
// random order from a second surface, replacing and blending.
void DrawScene(cairo_surface_t* target, cairo_surface_t* from, int w, int h) {
  cairo_t* cr = cairo_create(target);
  cairo_set_source_rgba(cr, 0.9, 0.2, 0.1, 0.6);
  cairo_rectangle(cr, w / 7.0, h / 5.0, w / 2.0, h / 3.0);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 3.0, 0, 6.283185307179586);
  cairo_clip(cr);
  cairo_set_source_surface(cr, from, 3, -2);
  cairo_paint_with_alpha(cr, 0.7);
  cairo_restore(cr);

  std::vector<int> columns(static_cast<size_t>(w));
  std::iota(columns.begin(), columns.end(), 0);
  std::shuffle(columns.begin(), columns.end(), std::mt19937(7));
  cairo_set_source_surface(cr, from, 0, 0);
  for (size_t i = 0; i < columns.size(); i += 3) {
    cairo_set_operator(cr, i % 2 == 0 ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_rectangle(cr, columns[i], 0, 1, h);
    cairo_fill(cr);
  }
  for (int y = 1; y < h; y += 5) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, y, w, 1);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(target);
}

// Stripes of opaque and translucent colours, different in every column.
void FillFrom(cairo_surface_t* s, int w, int h) {
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t a = (x + y) % 3 == 0 ? 0x80 : 0xFF;
      const uint32_t r = (x * 7u) % (a + 1), g = (y * 5u) % (a + 1), b = ((x ^ y) * 3u) % (a + 1);
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
}

TEST(BitmapMemoryTest, DrawsExactlyAsAPlainSurface) {
  struct Case {
    int w, h;
  } cases[] = {
      {1920, 1080},  // a screen, well over one large page
      {1031, 1200},  // odd width: the row stride is not a power of two
      {2048, 256},   // exactly one large page of pixels
      {640, 480},    // small enough to stay on ordinary memory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    BitmapContext ours(c.w, c.h, BitmapContext::Origin::kTopLeft);
    BitmapContext from(c.w, c.h, BitmapContext::Origin::kTopLeft);
    cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.w, c.h);
    ASSERT_EQ(cairo_surface_status(plain), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(ours.words_per_row() * 4, static_cast<size_t>(cairo_image_surface_get_stride(plain)));

    // A new bitmap is transparent everywhere.
    const uint32_t* fresh = ours.Words();
    for (int y = 0; y < c.h; ++y)
      ASSERT_TRUE(std::all_of(fresh + y * ours.words_per_row(), fresh + y * ours.words_per_row() + c.w,
                              [](uint32_t v) { return v == 0; }))
          << "row " << y;

    FillFrom(from.surface(), c.w, c.h);
    DrawScene(ours.surface(), from.surface(), c.w, c.h);
    DrawScene(plain, from.surface(), c.w, c.h);

    const uint32_t* got = ours.Words();
    const auto* want = cairo_image_surface_get_data(plain);
    const int stride = cairo_image_surface_get_stride(plain);
    for (int y = 0; y < c.h; ++y)
      ASSERT_EQ(std::memcmp(got + y * ours.words_per_row(), want + static_cast<size_t>(y) * stride,
                            static_cast<size_t>(c.w) * 4),
                0)
          << "row " << y;
    cairo_surface_destroy(plain);
  }
}

TEST(BitmapMemoryTest, AViewKeepsThePixelsAfterTheContextGoes) {
  RetainedImage view;
  {
    BitmapContext big(1920, 1080, BitmapContext::Origin::kTopLeft);
    big.SetFillColor(Color::FromRgba8(10, 200, 30));
    big.FillRect(Rect(0, 0, 1920, 1080));
    view = RetainedImage::ViewOf(big);
  }
  BitmapContext to(1920, 1080, BitmapContext::Origin::kTopLeft);
  ImageDraw how;
  how.smooth = false;
  to.DrawImage(Rect(0, 0, 1920, 1080), view, how);
  const uint32_t* words = to.Words();
  EXPECT_EQ(words[0], 0xFF0AC81Eu);
  EXPECT_EQ(words[1079 * to.words_per_row() + 1919], 0xFF0AC81Eu);
}

// The memory of a large bitmap gone serves the next of its size: that one
// still starts transparent throughout, and a third, made while the second
// lives, is a bitmap of its own.
TEST(BitmapMemoryTest, ABitmapOnTheMemoryOfOneGoneStartsTransparent) {
  for (int round = 0; round < 2; ++round) {
    {
      BitmapContext gone(1224, 1584, BitmapContext::Origin::kTopLeft);
      gone.SetFillColor(Color::FromRgba8(10, 200, 30));
      gone.FillRect(Rect(0, 0, 1224, 1584));
      ASSERT_EQ(gone.Words()[0], 0xFF0AC81Eu);
    }
    BitmapContext again(1224, 1584, BitmapContext::Origin::kTopLeft);
    BitmapContext beside(1224, 1584, BitmapContext::Origin::kTopLeft);
    beside.SetFillColor(Color::FromRgba8(1, 2, 3));
    beside.FillRect(Rect(0, 0, 1224, 1584));
    const uint32_t* words = again.Words();
    for (int y = 0; y < 1584; ++y)
      for (int x = 0; x < 1224; ++x)
        ASSERT_EQ(words[size_t(y) * again.words_per_row() + size_t(x)], 0u) << x << "," << y << " round " << round;
    BitmapContext::ReleaseSpareMemory();
  }
}

// Whether every page of [p, p + len) is in memory.
bool Resident(const void* p, size_t len) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(p) + len;
  std::vector<unsigned char> in((end - first + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(first), end - first, in.data()) != 0) return false;
  return std::all_of(in.begin(), in.end(), [](unsigned char v) { return (v & 1) != 0; });
}

// Several large bitmaps of one size gone together (a slide transition's
// page, snapshot and clones) leave their memory for as many made after:
// each of those starts on pages already in memory (cleared there), where
// a fresh mapping has none until drawn on, each page then faulted in and
// cleared by the system.
TEST(BitmapMemoryTest, SeveralGoneTogetherServeAsManyMadeAfter) {
  BitmapContext::ReleaseSpareMemory();
  constexpr int kCount = 6;
  {
    std::vector<std::unique_ptr<BitmapContext>> gone;
    for (int i = 0; i < kCount; ++i) {
      gone.push_back(std::make_unique<BitmapContext>(1920, 1080, BitmapContext::Origin::kTopLeft));
      gone.back()->SetFillColor(Color::FromRgba8(uint8_t(10 * i), 200, 30));
      gone.back()->FillRect(Rect(0, 0, 1920, 1080));
    }
  }
  std::vector<std::unique_ptr<BitmapContext>> after;
  for (int i = 0; i < kCount; ++i) {
    after.push_back(std::make_unique<BitmapContext>(1920, 1080, BitmapContext::Origin::kTopLeft));
    const BitmapContext& b = *after.back();
    EXPECT_TRUE(Resident(b.Words(), b.words_per_row() * 4 * 1080)) << "bitmap " << i;
    EXPECT_EQ(b.Words()[1079 * b.words_per_row() + 1919], 0u) << "bitmap " << i;
  }
  after.clear();
  BitmapContext::ReleaseSpareMemory();
}

}  // namespace
}  // namespace platform::gfx
