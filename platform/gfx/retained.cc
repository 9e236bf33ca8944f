/*
 * Builds the long-lived objects that drawing reuses: images held as cairo surfaces, font faces
 * loaded from bytes, and measured text layouts. Each image maker creates a surface, tests its
 * status and only then fills in the handle, so a failure gives an image without a surface. Font
 * bytes go through one process-wide FreeType library into a cairo font face that owns them. Text
 * is measured either by adding up advances from such a face or by Pango, through one shared
 * context.
 */
#include "platform/gfx/retained.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/cairo_pixels.h"
#include "platform/gfx/pango_support.h"
#include "platform/gfx/retained_impl.h"

namespace platform::gfx {

RetainedImage::RetainedImage(const Image& image) {
  cairo_surface_t* s = cairo_pixels::SurfaceFromImage(image);
  // Without a surface the object stays as default-constructed, and no exception or error is
  // raised.
  if (!s) return;
  auto impl = std::make_shared<Impl>();
  impl->surface = s;
  impl_ = std::move(impl);
  width_ = image.width();
  height_ = image.height();
}

RetainedImage::RetainedImage(Image&& image) {
  if (image.empty()) return;
  const int w = image.width(), h = image.height();
  // Rows of 4-byte pixels are already what cairo asks of an ARGB32 surface.
  auto impl = std::make_shared<Impl>();
  // The pixels move into the Impl before their address is taken, because the surface made below
  // uses that buffer without copying it. The Impl holds both, so the buffer lasts as long as the
  // image's shared state.
  impl->pixels = std::move(image);
  uint8_t* data = impl->pixels.pixels().data();
  // Premultiplied both ways: only the byte order changes, to native 0xAARRGGBB.
  static_assert(std::endian::native == std::endian::little);
  // Walks the buffer as one run of w * h pixels, which relies on rows following each other without
  // padding.
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
    uint32_t v;  // bytes R, G, B, A: swap red and blue
    std::memcpy(&v, data + 4 * i, 4);
    // Alpha and green stay, red and blue trade places: bytes 10 20 40 80 (hex) load as 0x80402010
    // and become 0x80102040.
    v = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    std::memcpy(data + 4 * i, &v, 4);
  }
  cairo_surface_t* s = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, int(impl->pixels.stride()));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  impl->surface = s;
  impl_ = std::move(impl);
  width_ = w;
  height_ = h;
}

// Cairo clears a new image surface to zero, which here means fully transparent; in the opaque
// format below the same zeros are black.
RetainedImage RetainedImage::Blank(int width, int height) { return NewSurface(width, height, false); }

RetainedImage RetainedImage::Opaque(int width, int height) { return NewSurface(width, height, true); }

RetainedImage RetainedImage::NewSurface(int width, int height, bool opaque) {
  RetainedImage r;
  // Sizes outside 1 to kMaxSide give an empty image, not a clamped one.
  if (width < 1 || height < 1 || width > Image::kMaxSide || height > Image::kMaxSide) return r;
  cairo_surface_t* s =
      cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return r;
  }
  auto impl = std::make_shared<Impl>();
  impl->surface = s;
  r.impl_ = std::move(impl);
  r.width_ = width;
  r.height_ = height;
  return r;
}

RetainedImage RetainedImage::FromWords(const uint32_t* words, int width, int height,
                                       size_t stride_words) {
  RetainedImage r;
  // The stride is counted in words, not bytes, and must cover at least one row.
  if (!words || width < 1 || height < 1 || width > Image::kMaxSide || height > Image::kMaxSide ||
      stride_words < size_t(width))
    return r;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return r;
  }
  cairo_surface_flush(s);
  uint8_t* dst = cairo_image_surface_get_data(s);
  const size_t dst_stride = size_t(cairo_image_surface_get_stride(s));
  // Copied row by row because the two strides may differ: with width 3 and stride_words 4, row 1
  // starts at word 4 and 12 bytes are taken. The caller's buffer isn't needed afterwards.
  for (int y = 0; y < height; ++y)
    std::memcpy(dst + size_t(y) * dst_stride, words + size_t(y) * stride_words, size_t(width) * 4);
  // Cairo has to be told that the pixels were written behind its back, just as the flush above
  // must come before direct access.
  cairo_surface_mark_dirty(s);
  auto impl = std::make_shared<Impl>();
  impl->surface = s;
  r.impl_ = std::move(impl);
  r.width_ = width;
  r.height_ = height;
  return r;
}

RetainedImage RetainedImage::Borrowing(std::shared_ptr<const void> owner, const uint32_t* words, int width,
                                       int height, size_t stride_words, bool opaque) {
  RetainedImage r;
  // An owner is required, since no copy is made and the words must outlive the surface. The upper
  // limit on the stride keeps the byte count within an int: 536870911 words are 2147483644 bytes.
  if (!words || !owner || width < 1 || height < 1 || width > Image::kMaxSide || height > Image::kMaxSide ||
      stride_words < size_t(width) || stride_words > size_t(INT32_MAX / 4))
    return r;
  // Cairo only reads a surface drawn as a source; the words stay as they are.
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(words)),
      opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height, int(stride_words * 4));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return r;
  }
  auto impl = std::make_shared<Impl>();
  impl->surface = s;
  // Holding the owner here ties the life of the words to that of every copy sharing this Impl.
  impl->owner = std::move(owner);
  r.impl_ = std::move(impl);
  r.width_ = width;
  r.height_ = height;
  return r;
}

namespace {

// One FreeType library for the process; faces are made and drawn on the
// main thread.
FT_Library Library() {
  // Set up on first use. A failure is remembered as null and not tried again, so FromData then
  // returns null for the rest of the process.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

// Owns the font bytes and the FreeType face; freed when cairo lets go of
// the font face made over them.
struct FaceData {
  // FreeType reads from these bytes for as long as the face is open and makes no copy, so they
  // must not be changed or released before it.
  std::vector<uint8_t> bytes;
  FT_Face face = nullptr;
};

void DestroyFaceData(void* p) {
  auto* d = static_cast<FaceData*>(p);
  // The face is closed before the bytes under it are freed. Also called directly when loading
  // fails, where the face may still be null.
  if (d->face) FT_Done_Face(d->face);
  delete d;
}

// Only the address of this key matters to cairo, which uses it to tell one attachment from
// another.
const cairo_user_data_key_t kFaceDataKey{};

}  // namespace

FT_Library SharedFreeTypeLibrary() { return Library(); }

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}
FontFace::~FontFace() = default;

std::shared_ptr<const FontFace> FontFace::FromData(std::span<const uint8_t> data, int face_index) {
  FT_Library lib = Library();
  if (!lib || data.empty() || data.size() > kMaxBytes || face_index < 0) return nullptr;
  auto* fd = new FaceData{std::vector<uint8_t>(data.begin(), data.end()), nullptr};
  // The flags are read only when the face has opened. Fonts with bitmap sizes alone are turned
  // away, as they have no outlines to scale.
  if (FT_New_Memory_Face(lib, fd->bytes.data(), FT_Long(fd->bytes.size()), face_index,
                         &fd->face) != 0 ||
      !(fd->face->face_flags & FT_FACE_FLAG_SCALABLE)) {
    DestroyFaceData(fd);
    return nullptr;
  }
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(fd->face, 0);
  // Once attached, the data belongs to cairo and is freed with the font face. If attaching fails
  // cairo hasn't taken it, so both are released by hand, the cairo face first because it refers to
  // the FreeType one.
  if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(cf, &kFaceDataKey, fd, DestroyFaceData) !=
          CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cf);
    DestroyFaceData(fd);
    return nullptr;
  }
  std::shared_ptr<FontFace> face(new FontFace());
  face->impl_->face = cf;
  face->impl_->ft_face = fd->face;
  const FT_Face ft = fd->face;
  // Stored as fractions of the em, to be multiplied by the font size: a position of -100 in a
  // 1000-unit em gives -0.1, below the baseline. Fonts without usable values keep the defaults of
  // the Impl.
  if (ft->units_per_EM > 0 && ft->underline_thickness > 0) {
    face->impl_->underline_position = double(ft->underline_position) / ft->units_per_EM;
    face->impl_->underline_thickness = double(ft->underline_thickness) / ft->units_per_EM;
  }
  face->family_ = ft->family_name ? ft->family_name : "";
  face->glyph_count_ = int(ft->num_glyphs);
  return face;
}

uint32_t FontFace::GlyphIndex(char32_t c) const {
  // Answers 0, the missing-glyph index, for a character the font doesn't map.
  return FT_Get_Char_Index(static_cast<FT_Face>(impl_->ft_face), FT_ULong(c));
}

double FontFace::Width(std::string_view utf8, double size) const {
  auto ft = static_cast<FT_Face>(impl_->ft_face);
  if (ft->units_per_EM == 0) return 0;
  double units = 0;
  // g_utf8_next_char trusts the lead byte to tell the length, so malformed input must be repaired
  // before the loop. The loop ends at the first NUL.
  const std::string text = pango_support::ValidUtf8(utf8);
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    const FT_UInt g = FT_Get_Char_Index(ft, FT_ULong(g_utf8_get_char(p)));
    FT_Fixed adv = 0;
    // Unscaled advances are in font units and are summed without kerning or shaping. Unmapped
    // characters count with the width of glyph 0. A total of 1500 units at size 16 in a 1000-unit
    // em gives 24.
    if (FT_Get_Advance(ft, g, FT_LOAD_NO_SCALE, &adv) == 0) units += double(adv);
  }
  return units * size / ft->units_per_EM;
}

FontMetrics FontFace::Metrics(double size) const {
  auto ft = static_cast<FT_Face>(impl_->ft_face);
  if (ft->units_per_EM == 0) return {};
  const double scale = size / ft->units_per_EM;
  // FreeType gives the descender as a negative number, so it is negated here. With ascender 800,
  // descender -200, height 1200, a 1000-unit em and size 10, the result is 8, 2 and a gap of 2;
  // the gap never goes below zero.
  const double ascent = ft->ascender * scale, descent = -ft->descender * scale;
  return {ascent, descent, std::max(0.0, ft->height * scale - ascent - descent)};
}

namespace {

PangoContext* LayoutContext() {
  // Made once and kept for the life of the process, so all layouts are measured with the same font
  // options.
  static PangoContext* context = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_support::ApplyFontOptions(c);
    return c;
  }();
  return context;
}

}  // namespace

TextLayout::TextLayout(std::string_view utf8, const Font& font, bool underline)
    : text_(pango_support::ValidUtf8(utf8)), font_(font), underline_(underline) {
  auto impl = std::make_shared<Impl>();
  if (font.face) {
    // A loaded face bypasses Pango: only the width is worked out, and the Impl is left without a
    // layout.
    width_ = font.face->Width(text_, font.size);
    impl_ = std::move(impl);
    return;
  }
  PangoLayout* layout = pango_layout_new(LayoutContext());
  PangoFontDescription* desc = pango_support::NewDescription(font);
  pango_layout_set_font_description(layout, desc);
  // The layout keeps its own copy of the description, so this one can go at once. The attribute
  // list further down is reference-counted, and the unref there drops only our share.
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text_.data(), int(text_.size()));
  if (underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  impl->layout = layout;
  // Pango counts in units of 1/PANGO_SCALE, 1024 to the pixel, so a width of 10240 becomes 10.
  // Dividing as double keeps the fractions.
  impl->baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  width_ = w / double(PANGO_SCALE);
  impl_ = std::move(impl);
}

}  // namespace platform::gfx
