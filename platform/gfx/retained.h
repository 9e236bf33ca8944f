// Resources a Context paints many times: each is converted or laid out once
// and then drawn without that work. Copies share the same resource.
//
// RetainedImage: an Image converted to the backend's pixel order.
// FontFace: a font made from font file bytes in memory (embedded document
// fonts); Font::face selects it for the text calls.
// TextLayout: one line of text shaped in one font, kept between paints.
// GlyphRun: glyphs of one face placed by the caller.
// Made and drawn on the main thread, like all drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/image.h"
#include "platform/gfx/point.h"

namespace platform::gfx {

class BitmapContext;

class RetainedImage {
 public:
  RetainedImage() = default;
  explicit RetainedImage(const Image& image);
  // Takes the image's pixels over and converts them in place: no second
  // buffer for a picture drawn once.
  explicit RetainedImage(Image&& image);
  // From native 32-bit words 0xAARRGGBB, colour premultiplied (what
  // raster::Bitmap32 holds), rows of stride_words words from the top: one
  // copy, no conversion. Empty for sides outside 1..Image::kMaxSide.
  static RetainedImage FromWords(const uint32_t* words, int width, int height,
                                 size_t stride_words);
  // The same words without a copy: the image reads them while it lives and
  // keeps owner alive for them, so they must not change. Opaque words
  // (every alpha byte 0xFF, or ignored) draw as a copy instead of a blend.
  static RetainedImage Borrowing(std::shared_ptr<const void> owner, const uint32_t* words, int width,
                                 int height, size_t stride_words, bool opaque);
  // Transparent, without copying anything in; empty for sides outside
  // 1..Image::kMaxSide.
  static RetainedImage Blank(int width, int height);
  // Like Blank but opaque (black): the alpha of what is written is ignored
  // and drawing copies instead of blending.
  static RetainedImage Opaque(int width, int height);
  // The pixels of a bitmap context without a copy, for drawing an
  // off-screen right away: what the context draws later shows through.
  static RetainedImage ViewOf(const BitmapContext& bitmap);
  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return !impl_; }
  // True while another copy of this image is alive (copies share pixels).
  bool IsShared() const { return impl_.use_count() > 1; }
  struct Impl;
  const Impl* impl() const { return impl_.get(); }
  // Names these pixels without keeping them: it expires once the last copy
  // is gone, so a later image at the same address is never taken for it.
  std::weak_ptr<const Impl> Watch() const { return impl_; }

 private:
  static RetainedImage NewSurface(int width, int height, bool opaque);
  std::shared_ptr<const Impl> impl_;
  int width_ = 0;
  int height_ = 0;
};

class FontFace {
 public:
  // Null when the bytes hold no face FreeType can read (or more than
  // kMaxBytes). face_index picks a face of a collection.
  static std::shared_ptr<const FontFace> FromData(std::span<const uint8_t> data,
                                                  int face_index = 0);
  static constexpr size_t kMaxBytes = size_t(64) << 20;
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& family() const { return family_; }
  int glyph_count() const { return glyph_count_; }
  // The glyph a character maps to (0: none).
  uint32_t GlyphIndex(char32_t c) const;
  // Advance width of UTF-8 text at a size, one glyph per character, no
  // shaping (what DrawText with this face draws).
  double Width(std::string_view utf8, double size) const;
  // Ascent, descent and line gap at a size, from the face's own metrics.
  FontMetrics Metrics(double size) const;

  struct Impl;
  const Impl* impl() const { return impl_.get(); }

 private:
  FontFace();
  std::unique_ptr<Impl> impl_;
  std::string family_;
  int glyph_count_ = 0;
};

class TextLayout {
 public:
  TextLayout() = default;
  // UTF-8 text (invalid sequences become replacement characters).
  TextLayout(std::string_view utf8, const Font& font, bool underline = false);
  const std::string& text() const { return text_; }
  const Font& font() const { return font_; }
  bool underline() const { return underline_; }
  double width() const { return width_; }
  bool empty() const { return !impl_; }
  struct Impl;
  const Impl* impl() const { return impl_.get(); }

 private:
  std::shared_ptr<const Impl> impl_;
  std::string text_;
  Font font_;
  bool underline_ = false;
  double width_ = 0;
};

struct GlyphRun {
  struct Glyph {
    uint32_t index = 0;
    Point position;  // from the run's origin along the baseline, y up
    friend bool operator==(const Glyph&, const Glyph&) = default;
  };
  std::shared_ptr<const FontFace> face;
  double size = 12;
  std::vector<Glyph> glyphs;
};

}  // namespace platform::gfx
