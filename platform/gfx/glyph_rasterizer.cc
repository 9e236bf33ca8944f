/*
 * Loads a face from memory with FreeType and renders single characters into packed bitmaps.
 * FromData builds the object and gathers its font-wide values; SetSize then puts a size and matrix
 * on the face, which Render works under until the next SetSize. Render goes through the face's one
 * glyph slot, so it copies everything it needs into the caller's bitmap.
 */
#include "platform/gfx/glyph_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>

#include "platform/gfx/retained_impl.h"

namespace platform::gfx {

struct GlyphRasterizer::Impl {
  // FreeType reads from these bytes for as long as the face lives and makes no copy. The
  // destructor body runs before the members go, so the face is closed while they still exist.
  std::vector<uint8_t> bytes;
  FT_Face face = nullptr;
  ~Impl() {
    if (face) FT_Done_Face(face);
  }
};

GlyphRasterizer::GlyphRasterizer() : impl_(std::make_unique<Impl>()) {}
GlyphRasterizer::~GlyphRasterizer() = default;

std::unique_ptr<GlyphRasterizer> GlyphRasterizer::FromData(std::span<const uint8_t> data) {
  FT_Library lib = SharedFreeTypeLibrary();
  if (!lib || data.empty() || data.size() > kMaxBytes) return nullptr;
  std::unique_ptr<GlyphRasterizer> r(new GlyphRasterizer());
  r->impl_->bytes.assign(data.begin(), data.end());
  if (FT_New_Memory_Face(lib, r->impl_->bytes.data(), FT_Long(r->impl_->bytes.size()), 0, &r->impl_->face) != 0) {
    r->impl_->face = nullptr;
    return nullptr;
  }
  const FT_Face f = r->impl_->face;
  // The values below are in font units, which mean nothing without an em size.
  if (!(f->face_flags & FT_FACE_FLAG_SCALABLE) || f->units_per_EM == 0) return nullptr;
  r->family_ = f->family_name ? f->family_name : "";
  GlyphFaceInfo& i = r->info_;
  i.units_per_em = static_cast<int16_t>(std::min<FT_UShort>(f->units_per_EM, INT16_MAX));
  i.ascent = f->ascender;
  // FreeType gives the descender as negative below the baseline: -200 becomes 200.
  i.descent = static_cast<int16_t>(-f->descender);
  // What the line height leaves after ascent and descent: height 1200, ascender 900 and descender
  // -200 give 1200 - 900 - 200 = 100.
  i.line_gap = static_cast<int16_t>(std::clamp<int>(f->height - f->ascender + f->descender, INT16_MIN, INT16_MAX));
  i.underline_position = f->underline_position;
  i.underline_thickness = f->underline_thickness;
  // Faces without their own strike-out line take one at a quarter em, as
  // thick as the underline.
  i.strikeout_position = static_cast<int16_t>(i.units_per_em / 4);
  i.strikeout_thickness = i.underline_thickness;
  if (f->style_flags & FT_STYLE_FLAG_BOLD) r->weight_ = 700;
  // The OS/2 table, where the face has one, overrides the bold flag's weight and the made-up
  // strike-out line, each only when its own value is set.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2)); os2 != nullptr) {
    if (os2->usWeightClass != 0) r->weight_ = os2->usWeightClass;
    if (os2->yStrikeoutSize > 0) {
      i.strikeout_position = os2->yStrikeoutPosition;
      i.strikeout_thickness = os2->yStrikeoutSize;
    }
  }
  return r;
}

uint32_t GlyphRasterizer::GlyphIndex(char32_t c) const { return FT_Get_Char_Index(impl_->face, FT_ULong(c)); }

bool GlyphRasterizer::SetSize(int width, int height, const int32_t matrix[4]) {
  if (height < 1 || height > 16384 || width < 0 || width > 16384) return false;
  if (FT_Set_Pixel_Sizes(impl_->face, FT_UInt(width), FT_UInt(height)) != 0) return false;
  FT_Matrix m;
  m.xx = matrix[0];
  m.xy = matrix[1];
  m.yx = matrix[2];
  m.yy = matrix[3];
  // FreeType copies the matrix, so the local may go. An entry of 65536 stands for 1.
  FT_Set_Transform(impl_->face, &m, nullptr);
  return true;
}

bool GlyphRasterizer::Render(char32_t c, bool mono, GlyphBitmap& out) {
  const FT_Face f = impl_->face;
  const FT_UInt index = FT_Get_Char_Index(f, FT_ULong(c));
  // Index 0 is the font's missing-glyph shape, reported as a failure; out is still untouched here.
  if (index == 0) return false;
  const FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  if (FT_Load_Glyph(f, index, flags) != 0) return false;
  const FT_GlyphSlot g = f->glyph;
  out.glyph_index = index;
  // 10 pixels are 640 in 26.6, and 640 * 1024 = 655360 = 10 * 65536.
  out.advance_x = static_cast<int32_t>(g->advance.x * 1024);  // 26.6 to 16.16
  out.advance_y = static_cast<int32_t>(g->advance.y * 1024);
  out.linear_advance_x = static_cast<int32_t>(g->linearHoriAdvance);
  out.linear_advance_y = static_cast<int32_t>(g->linearVertAdvance);
  out.left = g->bitmap_left * 64;
  out.top = g->bitmap_top * 64;
  const FT_Bitmap& b = g->bitmap;
  out.width = static_cast<int>(b.width);
  out.height = static_cast<int>(b.rows);
  // The layout follows the format FreeType delivered, not the mono argument. A row of 10 one-bit
  // pixels takes (10 + 7) / 8 = 2 bytes.
  const bool bits = b.pixel_mode == FT_PIXEL_MODE_MONO;
  out.row_bytes = bits ? (out.width + 7) / 8 : out.width;
  out.bits.assign(static_cast<size_t>(out.row_bytes) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    // The source steps by FreeType's pitch, which may include padding; the output rows are packed.
    const uint8_t* src = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    uint8_t* dst = out.bits.data() + static_cast<size_t>(y) * out.row_bytes;
    if (bits) {
      std::memcpy(dst, src, static_cast<size_t>(out.row_bytes));
    } else {
      // Rescales 0..255 to 0..126, rounded: 255 gives 32257 / 255 = 126, and 128 gives 16255 / 255
      // = 63.
      for (int x = 0; x < out.width; ++x) dst[x] = static_cast<uint8_t>((src[x] * 126 + 127) / 255);
    }
  }
  return true;
}

// Unscaled kerning does not depend on SetSize. No kerning table, or a failed lookup, counts as 0.
int32_t GlyphRasterizer::Kerning(char32_t left, char32_t right) const {
  const FT_Face f = impl_->face;
  if (!FT_HAS_KERNING(f)) return 0;
  FT_Vector k{};
  if (FT_Get_Kerning(f, FT_Get_Char_Index(f, FT_ULong(left)), FT_Get_Char_Index(f, FT_ULong(right)),
                     FT_KERNING_UNSCALED, &k) != 0)
    return 0;
  return static_cast<int32_t>(k.x);
}

}  // namespace platform::gfx
