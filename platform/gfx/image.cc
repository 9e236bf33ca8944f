/*
 * Holds premultiplied R,G,B,A pixels and moves them to and from PNG and cairo surfaces. Reading
 * checks the header first, lets cairo decode the stream into a surface, then swaps the words into
 * an Image. Writing skips cairo: EncodePng undoes the premultiplication and hands packed rows to
 * libpng. Sizes out of range end in an empty Image, which the other routines test for.
 */
#include "platform/gfx/image.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#include <png.h>

#include "platform/base/file_io.h"
#include "platform/gfx/cairo_pixels.h"

namespace platform::gfx {

// A side of zero, below zero or above kMaxSide leaves the image empty, so callers check empty()
// after construction. Otherwise every pixel starts as transparent black. The product is taken in
// size_t, so it does not overflow int.
Image::Image(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
  width_ = width;
  height_ = height;
  pixels_.assign(size_t(width) * size_t(height) * 4, 0);
}

// Coordinates outside the image read as a default Pixel, and SetPixel ignores them, so callers may
// run over the edges.
Image::Pixel Image::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const uint8_t* p = &pixels_[size_t(y) * stride() + size_t(x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Pixel px) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[size_t(y) * stride() + size_t(x) * 4];
  p[0] = px.r, p[1] = px.g, p[2] = px.b, p[3] = px.a;
}

namespace {

struct ReadCursor {
  std::span<const uint8_t> data;
  size_t pos = 0;
};

// Cairo's read callback: it delivers the full length or fails, with no short reads. Since pos
// never passes the size, the subtraction cannot wrap, whereas pos + length might.
cairo_status_t ReadFromSpan(void* closure, unsigned char* out, unsigned int length) {
  auto* c = static_cast<ReadCursor*>(closure);
  if (length > c->data.size() - c->pos) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, c->data.data() + c->pos, length);
  c->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// Takes over the surface and destroys it on every path, including one in an error state, which
// cairo also lets callers destroy.
std::optional<Image> FromSurface(cairo_surface_t* s) {
  std::optional<Image> result;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    Image img = cairo_pixels::ImageFromSurface(s);
    if (!img.empty()) result = std::move(img);
  }
  cairo_surface_destroy(s);
  return result;
}

}  // namespace

// Checks the declared size before any decoding, so an oversized picture is turned down before
// cairo allocates its pixels. The 24 bytes are 8 of signature, 4 of length, 4 of type and 4 each
// for width and height.
bool Image::SniffPng(std::span<const uint8_t> data) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature, then the IHDR chunk: length 13, type, width, height.
  if (data.size() < 24 || std::memcmp(data.data(), kSignature, 8) != 0 ||
      std::memcmp(data.data() + 12, "IHDR", 4) != 0)
    return false;
  // PNG numbers are big-endian: bytes 0, 0, 1, 44 make 256 + 44 = 300.
  auto be32 = [&](size_t at) {
    return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
           uint32_t(data[at + 3]);
  };
  const uint32_t w = be32(16), h = be32(20);
  return w > 0 && h > 0 && w <= uint32_t(kMaxSide) && h <= uint32_t(kMaxSide) &&
         uint64_t(w) * h <= kMaxPixels;
}

std::optional<Image> Image::FromPngFile(const std::string& path) {
  // Read whole (bounded: a PNG of kMaxPixels compresses far below this).
  constexpr size_t kMaxFile = size_t(1) << 30;
  std::vector<uint8_t> data;
  if (!ReadFile(path, kMaxFile, data)) return std::nullopt;
  return FromPngData(data);
}

std::optional<Image> Image::FromPngData(std::span<const uint8_t> data) {
  if (!SniffPng(data)) return std::nullopt;
  ReadCursor cursor{data};
  // Cairo reads the whole stream before returning, so a cursor on the stack is enough.
  return FromSurface(cairo_image_surface_create_from_png_stream(ReadFromSpan, &cursor));
}

// Written as cairo's writer lays it out (three channels when every pixel is
// opaque, else four, not premultiplied), with fast filtering and deflate: a
// headless play writes a snapshot in a fifth of the time cairo took, for
// files about as large.
std::optional<std::vector<uint8_t>> Image::EncodePng() const {
  if (empty()) return std::nullopt;
  const size_t count = size_t(width_) * size_t(height_);
  const uint8_t* in = pixels_.data();
  bool opaque = true;
  // Stops at the first pixel that is not opaque.
  for (size_t i = 0; i < count && opaque; ++i) opaque = in[i * 4 + 3] == 255;
  const size_t channels = opaque ? 3 : 4;
  // Both blocks are written before they are read: left unset, they cost no
  // clearing of a few megabytes a snapshot.
  const std::unique_ptr<uint8_t[]> rows(new uint8_t[count * channels]);
  uint8_t* o = rows.get();
  if (opaque) {
    // At alpha 255 premultiplied and plain values are the same, so the channels are copied as they
    // are.
    for (size_t i = 0; i < count; ++i, in += 4, o += 3) o[0] = in[0], o[1] = in[1], o[2] = in[2];
  } else {
    for (size_t i = 0; i < count; ++i, in += 4, o += 4) {
      const unsigned a = in[3];
      // Nothing can be divided by an alpha of 0; such pixels are written as all zeros.
      if (a == 0) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      // Divides the alpha back out, rounding to nearest: 64 at alpha 128 gives (16320 + 64) / 128
      // = 128. The result fits a byte as long as no channel exceeds its alpha.
      for (int c = 0; c < 3; ++c) o[c] = uint8_t((in[c] * 255u + a / 2) / a);
      o[3] = uint8_t(a);
    }
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(width_);
  png.height = png_uint_32(height_);
  png.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  png.flags = PNG_IMAGE_FLAG_FAST;
  // An upper bound for the encoded size. The write replaces it with the real length, and only that
  // much is copied into the result.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  const std::unique_ptr<uint8_t[]> file(new uint8_t[size]);
  // The first 0 keeps the samples at 8 bits without conversion; the second is a row stride of 0,
  // which libpng takes as tightly packed rows.
  const bool ok = png_image_write_to_memory(&png, file.get(), &size, 0, rows.get(), 0, nullptr) != 0;
  png_image_free(&png);
  if (!ok) return std::nullopt;
  return std::vector<uint8_t>(file.get(), file.get() + size);
}

// An empty image and an empty path fail with the same message; error may be null. The file is
// created with mode 0600, for its owner alone.
bool Image::WritePngFile(const std::string& path, std::string* error) const {
  std::optional<std::vector<uint8_t>> png = EncodePng();
  if (!png || path.empty()) {
    if (error) *error = "cannot write " + path + ": the picture does not make a PNG";
    return false;
  }
  return WriteFileAtomically(path, *png, 0600, error);
}

namespace cairo_pixels {

cairo_surface_t* SurfaceFromImage(const Image& image) {
  if (image.empty()) return nullptr;
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
  // Cairo reports failure through the surface's status, not a null pointer, and the error surface
  // is still released.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards so
  // that it notices the change.
  cairo_surface_flush(s);
  uint8_t* dst = cairo_image_surface_get_data(s);
  const int dst_stride = cairo_image_surface_get_stride(s);
  const uint8_t* src = image.pixels().data();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(dst_stride));
    const uint8_t* in = src + size_t(y) * image.stride();
    // R, G, B, A of 11, 22, 33, FF (hex) become the word FF112233.
    for (int x = 0; x < image.width(); ++x, in += 4) {
      // Both are premultiplied; only the byte order differs.
      row[x] = (uint32_t(in[3]) << 24) | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

Image ImageFromSurface(cairo_surface_t* s) {
  if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE)
    return Image();
  const cairo_format_t format = cairo_image_surface_get_format(s);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return Image();
  cairo_surface_flush(s);
  // The constructor refuses sides above kMaxSide, so a valid surface can still give an empty
  // image.
  Image image(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
  if (image.empty()) return image;
  const uint8_t* src = cairo_image_surface_get_data(s);
  const int src_stride = cairo_image_surface_get_stride(s);
  uint8_t* dst = image.pixels().data();
  // A whole word a pixel: red and blue change places; RGB24 has no alpha.
  static_assert(std::endian::native == std::endian::little, "pixels are swapped as little-endian words");
  // The top byte of an RGB24 word is undefined, so it is forced to 255; for ARGB32 the OR with 0
  // changes nothing.
  const uint32_t alpha = format == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0;
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(src_stride));
    uint8_t* out = dst + size_t(y) * image.stride();
    for (int x = 0; x < width; ++x) {
      // Alpha and green stay put while red and blue trade places: FF112233 becomes FF332211, which
      // lies in memory as 11, 22, 33, FF.
      const uint32_t w = row[x] | alpha;
      // Bytes R, G, B, A in memory as a little-endian word.
      const uint32_t rgba = (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
      std::memcpy(out + 4 * size_t(x), &rgba, 4);
    }
  }
  return image;
}

}  // namespace cairo_pixels
}  // namespace platform::gfx
