#include "platform/gfx/bitmap_context.h"

#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/gfx/cairo_pixels.h"
#include "platform/gfx/retained_impl.h"

namespace platform::gfx {

namespace {

int ClampSide(int v) { return std::clamp(v, 1, Image::kMaxSide); }

// Pixel memory of a large bitmap lives on 2 MiB pages where the system
// gives them. A step that copies narrow columns touches one row of memory
// per pixel; on small pages each such row is a separate page-table walk,
// which dominates the copy. The pixels and their layout are unchanged.
constexpr size_t kLargePage = size_t{2} << 20;

struct LargeMapping {
  void* at;
  size_t size;
};

const cairo_user_data_key_t kMappingKey{};

// The mappings of the last bitmaps gone, for the next bitmap of the same
// size (an import or a redraw makes one a page after another): the system
// clears every page of a fresh mapping, and with the faults and the unmap
// that cost more than clearing a kept one. A slide transition drops and
// makes several of the page's size together (the page, its snapshot, the
// clones of both): eight at most, of 64 MiB together.
constexpr size_t kSpareMappings = 8;
constexpr size_t kLargestSpare = size_t{32} << 20;
constexpr size_t kSpareBytes = size_t{64} << 20;

struct Spares {
  std::mutex mutex;
  LargeMapping kept[kSpareMappings] = {};
};
// Never destroyed: a bitmap may go after the statics at exit.
Spares& TheSpares() {
  static Spares* const spares = new Spares;
  return *spares;
}

void Unmap(void* data) {
  auto* m = static_cast<LargeMapping*>(data);
  if (m->size <= kLargestSpare) {
    Spares& spares = TheSpares();
    std::lock_guard<std::mutex> lock(spares.mutex);
    size_t kept = 0;
    LargeMapping* free = nullptr;
    for (LargeMapping& k : spares.kept) {
      kept += k.size;
      if (k.at == nullptr && free == nullptr) free = &k;
    }
    if (free != nullptr && kept + m->size <= kSpareBytes) {
      *free = *m;
      delete m;
      return;
    }
  }
  munmap(m->at, m->size);
  delete m;
}

// A surface over the mapping, which goes (or is kept) with it.
cairo_surface_t* WrapMapping(void* at, size_t size, int w, int h, int stride) {
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(at), CAIRO_FORMAT_ARGB32, w, h, stride);
  auto* mapping = new LargeMapping{at, size};
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kMappingKey, mapping, Unmap) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    Unmap(mapping);
    return nullptr;
  }
  return s;
}

// A kept mapping of exactly `size` bytes, or null.
void* TakeSpare(size_t size) {
  Spares& spares = TheSpares();
  std::lock_guard<std::mutex> lock(spares.mutex);
  for (LargeMapping& k : spares.kept) {
    if (k.at != nullptr && k.size == size) {
      void* at = k.at;
      k = LargeMapping{};
      return at;
    }
  }
  return nullptr;
}

// A fresh anonymous mapping is zero, so the bitmap starts transparent
// without touching its memory; a kept one is cleared. Null when the
// mapping cannot be had.
cairo_surface_t* NewLargePageSurface(int w, int h) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  if (stride <= 0) return nullptr;
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(h);
  if (bytes < kLargePage) return nullptr;
  const size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  if (void* at = TakeSpare(size)) {
    std::memset(at, 0, bytes);
    return WrapMapping(at, size, w, h, stride);
  }
  // Map one large page more, then trim to an aligned range.
  void* raw = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto base = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (base + kLargePage - 1) & ~(uintptr_t{kLargePage} - 1);
  if (aligned > base) munmap(raw, aligned - base);
  const size_t tail = (base + size + kLargePage) - (aligned + size);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* at = reinterpret_cast<void*>(aligned);
  madvise(at, size, MADV_HUGEPAGE);  // advice only: small pages still work
  return WrapMapping(at, size, w, h, stride);
}

cairo_surface_t* NewSurface(int w, int h) {
  if (cairo_surface_t* s = NewLargePageSurface(w, h)) return s;
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}


}  // namespace

void BitmapContext::ReleaseSpareMemory() {
  Spares& spares = TheSpares();
  std::lock_guard<std::mutex> lock(spares.mutex);
  for (LargeMapping& k : spares.kept) {
    if (k.at != nullptr) munmap(k.at, k.size);
    k = LargeMapping{};
  }
}

BitmapContext::BitmapContext(int width, int height, Origin origin)
    : BitmapContext(NewSurface(ClampSide(width), ClampSide(height)), ClampSide(width),
                    ClampSide(height), origin) {}

BitmapContext::BitmapContext(cairo_surface_t* surface, int width, int height, Origin origin)
    : CairoContext(cairo_pixels::OwnedCairo(surface).cr), surface_(surface), width_(width), height_(height) {
  if (origin == Origin::kBottomLeft) {
    cairo_translate(cairo(), 0, height);
    cairo_scale(cairo(), 1, -1);
  }
  drawn_record_ = &drawn_;
  MarkDrawn();
}

uint64_t BitmapContext::MarkDrawn() const {
  static std::atomic<uint64_t> next{1};
  drawn_.Clear();
  mark_ = next.fetch_add(1, std::memory_order_relaxed);
  return mark_;
}

void BitmapContext::NoteDrawn(const PixelBox& box) const {
  drawn_.Add(PixelBox{std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, width_), std::min(box.y1, height_)});
}

uint32_t* BitmapContext::OpaqueTarget(const PixelBox& box, size_t& stride) {
  if (box.empty() || box.x0 < 0 || box.y0 < 0 || box.x1 > width_ || box.y1 > height_ || !DrawsPlainOver()) {
    return nullptr;
  }
  // The clip's rectangles do not overlap, so box is inside the clip only
  // when it lies inside one of them. A clip that is no list of rectangles
  // (a path, or rectangles the transform turns) is taken as not holding it.
  cairo_t* cr = cairo();
  if (cairo_get_group_target(cr) != surface_) return nullptr;
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  bool inside = false;
  if (clip->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < clip->num_rectangles && !inside; ++i) {
      const cairo_rectangle_t& r = clip->rectangles[i];
      double x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
      cairo_user_to_device(cr, &x0, &y0);
      cairo_user_to_device(cr, &x1, &y1);
      inside = std::min(x0, x1) <= box.x0 && std::max(x0, x1) >= box.x1 && std::min(y0, y1) <= box.y0 &&
               std::max(y0, y1) >= box.y1;
    }
  }
  cairo_rectangle_list_destroy(clip);
  if (!inside) return nullptr;
  cairo_surface_flush(surface_);
  stride = words_per_row();
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_)) + size_t(box.y0) * stride + size_t(box.x0);
}

void BitmapContext::WroteOpaque(const PixelBox& box) {
  cairo_surface_mark_dirty_rectangle(surface_, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
  NoteDrawn(box);
}

bool BitmapContext::CopyPixels(const BitmapContext& from, std::span<const PixelBox> boxes) {
  if (from.width_ != width_ || from.height_ != height_) return false;
  if (&from == this) return true;
  cairo_surface_flush(from.surface_);
  cairo_surface_flush(surface_);
  const auto* src = cairo_image_surface_get_data(from.surface_);
  auto* dst = cairo_image_surface_get_data(surface_);
  const size_t src_stride = size_t(cairo_image_surface_get_stride(from.surface_));
  const size_t dst_stride = size_t(cairo_image_surface_get_stride(surface_));
  for (const PixelBox& b : boxes) {
    const int x0 = std::max(b.x0, 0), y0 = std::max(b.y0, 0);
    const int x1 = std::min(b.x1, width_), y1 = std::min(b.y1, height_);
    if (x0 >= x1 || y0 >= y1) continue;
    for (int y = y0; y < y1; ++y)
      std::memcpy(dst + size_t(y) * dst_stride + size_t(x0) * 4, src + size_t(y) * src_stride + size_t(x0) * 4,
                  size_t(x1 - x0) * 4);
    cairo_surface_mark_dirty_rectangle(surface_, x0, y0, x1 - x0, y1 - y0);
    drawn_.Add(PixelBox{x0, y0, x1, y1});
  }
  return true;
}

BitmapContext::~BitmapContext() { cairo_surface_destroy(surface_); }

Image BitmapContext::ToImage() const {
  cairo_surface_flush(surface_);
  return cairo_pixels::ImageFromSurface(surface_);
}

std::vector<uint8_t> BitmapContext::PremultipliedRgba() const {
  cairo_surface_flush(surface_);
  const auto* data = cairo_image_surface_get_data(surface_);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface_));
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
  size_t o = 0;
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < width_; ++x) {
      const uint32_t w = row[x];
      out[o++] = static_cast<uint8_t>(w >> 16);
      out[o++] = static_cast<uint8_t>(w >> 8);
      out[o++] = static_cast<uint8_t>(w);
      out[o++] = static_cast<uint8_t>(w >> 24);
    }
  }
  return out;
}

const uint32_t* BitmapContext::Words() const {
  cairo_surface_flush(surface_);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
}

size_t BitmapContext::words_per_row() const {
  return static_cast<size_t>(cairo_image_surface_get_stride(surface_)) / 4;
}

RetainedImage BitmapContext::Snapshot() const {
  cairo_surface_flush(surface_);
  const auto* words = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
  return RetainedImage::FromWords(words, width_, height_,
                                  static_cast<size_t>(cairo_image_surface_get_stride(surface_)) / 4);
}

RetainedImage RetainedImage::ViewOf(const BitmapContext& bitmap) {
  RetainedImage r;
  cairo_surface_t* s = bitmap.surface();
  if (s == nullptr || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return r;
  cairo_surface_flush(s);
  auto impl = std::make_shared<Impl>();
  impl->surface = cairo_surface_reference(s);
  r.impl_ = std::move(impl);
  r.width_ = bitmap.width();
  r.height_ = bitmap.height();
  return r;
}

}  // namespace platform::gfx
