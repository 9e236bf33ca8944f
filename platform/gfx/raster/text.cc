/*
 * Finds font files through fontconfig, caches a rasterizer for each font and style, and sets
 * one-bit glyphs into a bitmap. A caller turns a family name into a number with FontNumber and
 * passes it in a TextRun. Measure and Draw both go through Run, which asks FaceFor for the face
 * and moves a 16.16 pen along the text, so the measured and drawn advances come from the same
 * sums.
 */
#include "platform/gfx/raster/text.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/gfx/font_lookup.h"
#include "platform/gfx/glyph_rasterizer.h"

namespace platform::gfx::raster {

// One cache entry. Null glyphs record that loading failed, so the files are not tried again on
// each call.
struct RasterFonts::Face {
  int font = 0;
  unsigned style = 0;
  std::unique_ptr<GlyphRasterizer> glyphs;
};

namespace {

// The overlap of two rectangles, or the all-zero one when they do not meet. Right and bottom are
// summed in 64 bits because position plus size can pass the 32-bit range.
IntRect Meet(const IntRect& a, const IntRect& b) {
  const int64_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int64_t right = std::min(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
  const int64_t bottom = std::min(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
  if (right <= left || bottom <= top) return {};
  return {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

// The file the font configuration gives for a family in a style.
std::string FontFile(const std::string& family, unsigned style) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, (style & kTextBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (style & kTextItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Configuration rules and then defaults have to be filled in before matching. The match is the
  // nearest font, so a family that is not installed can still yield a file.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  std::string file;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* path = nullptr;
    // The path belongs to the match, so it is copied before the match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

std::unique_ptr<GlyphRasterizer> Load(const std::string& family, unsigned style) {
  const std::string file = FontFile(family, style);
  if (file.empty()) return nullptr;
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty() || bytes.size() > GlyphRasterizer::kMaxBytes) return nullptr;
  return GlyphRasterizer::FromData(bytes);
}

}  // namespace

// Entry 0 is there from the start; the fallbacks in Family and FaceFor index it without a check.
RasterFonts::RasterFonts() { families_.push_back(kSystemFamily); }
RasterFonts::~RasterFonts() = default;

RasterFonts& RasterFonts::Shared() {
  static RasterFonts* fonts = new RasterFonts();  // lives as long as the process
  return *fonts;
}

// A number is an index into families_, and new names go on the end, so numbers already given out
// keep their meaning. Case is ignored, so two spellings of a name share one number; an empty or
// unknown name gives 0.
int RasterFonts::FontNumber(const std::string& face) {
  for (size_t i = 0; i < families_.size(); ++i)
    if (strcasecmp(families_[i].c_str(), face.c_str()) == 0) return int(i);
  if (face.empty() || !HasFontFamily(face)) return 0;
  families_.push_back(face);
  return int(families_.size() - 1);
}

std::string RasterFonts::Family(int font) const {
  return font > 0 && size_t(font) < families_.size() ? families_[size_t(font)] : families_[0];
}

RasterFonts::Face* RasterFonts::FaceFor(int font, unsigned style) {
  if (font < 0 || size_t(font) >= families_.size()) font = 0;
  // Other style bits, such as the underline Run draws itself, must not create separate cache
  // entries.
  style &= kTextBold | kTextItalic;
  for (auto& f : faces_)
    if (f->font == font && f->style == style) return f->glyphs ? f.get() : nullptr;
  auto face = std::make_unique<Face>();
  face->font = font;
  face->style = style;
  face->glyphs = Load(families_[size_t(font)], style);
  // Font 0 is the system family already, so a second attempt would only repeat the first.
  if (!face->glyphs && font != 0) face->glyphs = Load(kSystemFamily, style);
  // The vector holds pointers, so a Face handed out earlier stays where it is when the vector
  // grows.
  faces_.push_back(std::move(face));
  return faces_.back()->glyphs ? faces_.back().get() : nullptr;
}

int32_t RasterFonts::Measure(std::string_view text, const TextRun& run) {
  return Run(nullptr, 0, 0, text, run, 0, nullptr);
}

int32_t RasterFonts::Draw(Bitmap32& dest, int x, int y, std::string_view text, const TextRun& run, uint32_t colour,
                          const Region* clip) {
  return Run(&dest, x, y, text, run, colour, clip);
}

// A null dest only measures. The result is the advance in 16.16 pixels, or 0 when no face loads or
// the size is refused.
int32_t RasterFonts::Run(Bitmap32* dest, int x, int y, std::string_view text, const TextRun& run, uint32_t colour,
                         const Region* clip) {
  Face* face = FaceFor(run.font, run.style);
  if (!face || run.size <= 0) return 0;
  const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
  if (!face->glyphs->SetSize(0, run.size, identity)) return 0;
  int64_t pen = int64_t(x) << 16;  // 16.16
  // Only the pixels inside the bitmap and the clip's box can change: a
  // large glyph or a long underline mostly outside them is not scanned.
  IntRect box = dest ? dest->bounds() : IntRect{};
  if (dest && clip) box = Meet(box, clip->Bounds());
  const int64_t boxRight = int64_t(box.x) + box.width, boxBottom = int64_t(box.y) + box.height;
  GlyphBitmap g;
  // Each byte is one character code from 0 to 255, so a multi-byte UTF-8 sequence comes out as
  // several characters. Unsigned keeps bytes above 127 from turning negative.
  for (unsigned char byte : text) {
    const char32_t c = byte;
    if (face->glyphs->Render(c, true, g)) {
      if (dest && !box.empty()) {
        // The pen keeps its fraction from glyph to glyph; only the drawing position drops it. The
        // glyph offsets are in 64ths of a pixel.
        const int left = int((pen >> 16) + (g.left >> 6));
        const int top = y - (g.top >> 6);
        // Cuts the glyph to the box in its own rows and columns: with top = -3 and box.y = 0,
        // drawing starts at row 3. A glyph wholly outside gets an empty range.
        const int rowFirst = int(std::clamp<int64_t>(box.y - int64_t(top), 0, g.height));
        const int rowEnd = int(std::clamp<int64_t>(boxBottom - top, 0, g.height));
        const int colFirst = int(std::clamp<int64_t>(box.x - int64_t(left), 0, g.width));
        const int colEnd = int(std::clamp<int64_t>(boxRight - left, 0, g.width));
        for (int row = rowFirst; row < rowEnd; ++row)
          for (int col = colFirst; col < colEnd; ++col) {
            // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by 5.
            if (!((g.bits[size_t(row) * g.row_bytes + col / 8] >> (7 - col % 8)) & 1)) continue;
            const int px = left + col, py = top + row;
            if (clip && !clip->Contains(px, py)) continue;
            dest->Set(px, py, colour);
          }
      }
      // Outside the drawing test, so measuring and fully clipped text advance the same.
      pen += g.advance_x;
    }
    if (c == ' ') pen += run.space_extra;
  }
  const int32_t advance = int32_t(pen - (int64_t(x) << 16));
  if (dest && !box.empty() && (run.style & kTextUnderline)) {
    const GlyphFaceInfo& info = face->glyphs->info();
    const int units = info.units_per_em > 0 ? info.units_per_em : 2048;
    // The font's position is negative below the baseline. At size 12 with 2048 units, -200 gives
    // 2400 / 2048 = 1 pixel down; a thickness of 100 gives 0 and is raised to 1 so the line stays
    // visible.
    const int below = std::max(1, -info.underline_position * run.size / units);
    const int thick = std::max(1, info.underline_thickness * run.size / units);
    const int first = std::max(x, box.x);
    const int end = int(std::min<int64_t>(int(pen >> 16), boxRight));
    const int tFirst = int(std::clamp<int64_t>(box.y - int64_t(y) - below, 0, thick));
    const int tEnd = int(std::clamp<int64_t>(boxBottom - y - below, 0, thick));
    for (int t = tFirst; t < tEnd; ++t)
      for (int px = first; px < end; ++px)
        if (!clip || clip->Contains(px, y + below + t)) dest->Set(px, y + below + t, colour);
  }
  return advance;
}

}  // namespace platform::gfx::raster
