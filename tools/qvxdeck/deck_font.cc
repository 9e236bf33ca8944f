/*
 * Turns the characters a text uses into an embeddable font. FaceFile finds an installed face's
 * path, ReadFaceOutlines reads a face's bytes through FreeType into an OutlineFont, and
 * WriteOutlineFont packs that into the resource bytes. The reader triples coordinates, advances
 * and the em alike, so proportions do not change. Decompose bridges FreeType's outline callbacks
 * and the OutlineStep lists, which GlyphProgram turns into bytes. The reader sorts its codes and
 * drops repeats because the writer refuses codes that do not ascend.
 */
#include "tools/qvxdeck/deck_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <limits>
#include <memory>

namespace qvxdeck {
namespace {

// Big-endian fields into a growing buffer; Patch* fill placeholders later.
class Out {
 public:
  // Keeps the low 8 bits only, so Word and Three can pass shifted values unmasked: Word(0x1234)
  // appends 0x12, then 0x34.
  void Byte(uint32_t v) { b_.push_back(static_cast<uint8_t>(v)); }
  void Word(uint32_t v) {
    Byte(v >> 8);
    Byte(v);
  }
  void Three(uint32_t v) {
    Byte(v >> 16);
    Word(v);
  }
  void Text(const std::string& s) { b_.insert(b_.end(), s.begin(), s.end()); }
  void PatchWord(size_t at, uint32_t v) {
    b_[at] = static_cast<uint8_t>(v >> 8);
    b_[at + 1] = static_cast<uint8_t>(v);
  }
  void PatchThree(size_t at, uint32_t v) {
    b_[at] = static_cast<uint8_t>(v >> 16);
    PatchWord(at + 1, v);
  }
  size_t size() const { return b_.size(); }
  std::vector<uint8_t>& bytes() { return b_; }

 private:
  std::vector<uint8_t> b_;
};

// Needed before narrowing to int16_t, since a cast of 40000 would come out as -25536.
bool Fits16(int32_t v) { return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max(); }

// A simple glyph program: no coordinate tables, every argument a 2-byte
// absolute value (format 1 for x and for y).
std::optional<std::vector<uint8_t>> GlyphProgram(const OutlineGlyph& g) {
  Out o;
  o.Byte(0x00);
  auto point = [&](const OutlinePoint& p) {
    o.Word(static_cast<uint16_t>(static_cast<int16_t>(p.x)));
    o.Word(static_cast<uint16_t>(static_cast<int16_t>(p.y)));
  };
  // Stays true until a move has been written; a line or curve before that has no contour to extend
  // and fails the glyph.
  bool first = true;
  for (const OutlineStep& s : g.steps) {
    const int points = s.kind == OutlineStep::kCurve ? 3 : 1;
    for (int i = 0; i < points; ++i) {
      // All points of a step are checked before its operator is written, as the casts in point
      // would wrap silently.
      if (!Fits16(s.p[i].x) || !Fits16(s.p[i].y)) return std::nullopt;
    }
    switch (s.kind) {
      case OutlineStep::kMove:
        // The first contour is the outer one, the others follow it.
        o.Byte(first ? 0x55 : 0x45);
        point(s.p[0]);
        first = false;
        break;
      case OutlineStep::kLine:
        if (first) return std::nullopt;
        o.Byte(0x15);
        point(s.p[0]);
        break;
      case OutlineStep::kCurve:
        if (first) return std::nullopt;
        // The first point's formats ride in the operator, those of the
        // other two in the byte after it.
        o.Byte(0x85);
        point(s.p[0]);
        o.Byte(0x55);
        point(s.p[1]);
        point(s.p[2]);
        break;
    }
  }
  // End of the program. A glyph without steps is thus two zero bytes, while a move and two lines
  // take 1 + 3 * 5 + 1 = 17 bytes.
  o.Byte(0x00);
  return std::move(o.bytes());
}

}  // namespace

std::optional<std::vector<uint8_t>> WriteOutlineFont(const OutlineFont& font) {
  // The name and its closing zero are counted in one byte, at most 253 + 1 here, and the number of
  // glyphs goes into a 16-bit field.
  if (font.name.empty() || font.name.size() >= 254 || font.resolution == 0 || font.glyphs.size() > 0xFFFF)
    return std::nullopt;
  // The first pass encodes the glyphs before anything else is written, because the width of the
  // record fields depends on the largest code, the largest program and the sum of all program
  // sizes.
  std::vector<std::vector<uint8_t>> programs;
  uint32_t largestProgram = 0, programBytes = 0;
  bool wideCodes = false;
  for (size_t i = 0; i < font.glyphs.size(); ++i) {
    const OutlineGlyph& g = font.glyphs[i];
    if (i > 0 && g.code <= font.glyphs[i - 1].code) return std::nullopt;
    auto program = GlyphProgram(g);
    if (!program) return std::nullopt;
    largestProgram = std::max<uint32_t>(largestProgram, static_cast<uint32_t>(program->size()));
    programBytes += static_cast<uint32_t>(program->size());
    wideCodes = wideCodes || g.code > 0xFF;
    programs.push_back(std::move(*program));
  }
  if (programBytes > 0xFFFFFF - 256) return std::nullopt;
  const bool wideSizes = largestProgram > 0xFF;
  // An offset is the sum of the programs before it, so it never exceeds programBytes. With 70000
  // bytes in all, each record gets a three-byte offset, even the first one, whose offset is 0.
  const bool wideOffsets = programBytes > 0xFFFF;

  // Physical font: own set widths (bit 2), extra items (bit 7) holding the
  // font identifier, the family name the engine reports.
  Out phys;
  phys.Word(0);
  phys.Word(font.resolution);
  phys.Word(font.resolution);
  for (int16_t v : {font.xmin, font.ymin, font.xmax, font.ymax}) phys.Word(static_cast<uint16_t>(v));
  // These bits tell a reader which field widths the records use, so they must agree with the three
  // choices made in the glyph loop below.
  phys.Byte(0x84 | (wideCodes ? 0x02 : 0) | (wideSizes ? 0x10 : 0) | (wideOffsets ? 0x20 : 0));
  phys.Byte(1);
  // The length covers the name and its closing zero, but not the type byte that comes next.
  phys.Byte(static_cast<uint32_t>(font.name.size() + 1));
  phys.Byte(2);
  phys.Text(font.name);
  phys.Byte(0);
  phys.Three(0);  // no auxiliary data
  phys.Byte(0);   // no blue values
  phys.Byte(0);   // blue fuzz
  phys.Byte(0);   // blue scale
  phys.Word(0);   // standard stems
  phys.Word(0);
  phys.Word(static_cast<uint32_t>(font.glyphs.size()));
  // Offsets count from the first glyph program, not from the start of the file. A record takes 6
  // bytes with all fields narrow (1 + 2 + 1 + 2) and 9 with all wide (2 + 2 + 2 + 3).
  uint32_t at = 0;
  for (size_t i = 0; i < font.glyphs.size(); ++i) {
    const OutlineGlyph& g = font.glyphs[i];
    wideCodes ? phys.Word(g.code) : phys.Byte(g.code);
    phys.Word(g.advance);
    const auto size = static_cast<uint32_t>(programs[i].size());
    wideSizes ? phys.Word(size) : phys.Byte(size);
    wideOffsets ? phys.Three(at) : phys.Word(at);
    at += size;
  }
  const auto physSize = static_cast<uint32_t>(phys.size());
  if (physSize > 0xFFFFFF) return std::nullopt;

  // These sizes must match the bytes written below, field for field, since the offsets are
  // computed from them beforehand: the logical font lands at 43 + 7 = 50 and the physical font at
  // 50 + 19 = 69.
  constexpr uint32_t kHeader = 43, kDirectory = 7, kLogical = 19;
  const uint32_t logicalAt = kHeader + kDirectory;
  const uint32_t physAt = logicalAt + kLogical;
  const uint32_t programsAt = physAt + physSize;
  const uint32_t total = programsAt + programBytes + 8;

  Out o;
  o.Text("PFR0");
  o.Word(2);       // header version
  o.Word(0x0D0A);  // signature 2
  o.Word(kHeader);
  o.Word(kDirectory);
  o.Word(kHeader);  // directory offset
  o.Word(kLogical);
  o.Three(kLogical);
  o.Three(logicalAt);
  // Only the low 16 bits go here; the high byte follows near the header's end, and the logical
  // font splits the size the same way. A size of 0x012345 is written as 0x2345 and 0x01.
  o.Word(physSize & 0xFFFF);
  o.Three(physSize);
  o.Three(physAt);
  o.Word(largestProgram);
  o.Three(programBytes);
  o.Three(programsAt);
  o.Byte(0);  // largest number of blue values
  o.Byte(0);  // largest numbers of x and y coordinate tables
  o.Byte(0);
  o.Byte(physSize >> 16);
  o.Byte(0);  // flags
  // Directory: one logical font.
  o.Word(1);
  o.Word(kLogical);
  o.Three(logicalAt);
  // Logical font: the identity matrix in thousandths, no flags, then the
  // physical font's size and place.
  o.Three(1000);
  o.Three(0);
  o.Three(0);
  o.Three(1000);
  o.Byte(0);
  o.Word(physSize & 0xFFFF);
  o.Three(physAt);
  o.Byte(physSize >> 16);
  o.bytes().insert(o.bytes().end(), phys.bytes().begin(), phys.bytes().end());
  for (const auto& p : programs) o.bytes().insert(o.bytes().end(), p.begin(), p.end());
  // The total includes this trailer: three bytes of length and five characters make the 8 added
  // above.
  o.Three(total);
  o.Text("$PFR$");
  return std::move(o.bytes());
}

namespace {

// Owns both handles and releases the face before the library it came from. Null handles are
// skipped, so the read can return early at any stage.
struct FreeType {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~FreeType() {
    if (face != nullptr) FT_Done_Face(face);
    if (lib != nullptr) FT_Done_FreeType(lib);
  }
};

// State that travels through FT_Outline_Decompose's user pointer: the glyph being filled and the
// current point in tripled units. A nonzero return from a callback stops the walk, and
// ReadFaceOutlines then fails.
struct Decompose {
  OutlineGlyph* glyph;
  OutlinePoint last;
  // Tripled coordinates must stay 16-bit, and so must p0 + 2q of a conic;
  // a face with larger units is refused (FT_Outline_Decompose then fails).
  static bool Fits(const FT_Vector* v) {
    // 0x7FFF / 3 is 10922, and 3 * 10922 = 32766 still fits 16 signed bits.
    constexpr FT_Pos kMax = 0x7FFF / 3;
    return v->x >= -kMax && v->x <= kMax && v->y >= -kMax && v->y <= kMax;
  }
  static OutlinePoint Three(const FT_Vector* v) {
    return OutlinePoint{static_cast<int32_t>(3 * v->x), static_cast<int32_t>(3 * v->y)};
  }
  static Decompose& Of(void* user) { return *static_cast<Decompose*>(user); }
  static int Move(const FT_Vector* to, void* user) {
    if (!Fits(to)) return 1;
    Decompose& d = Of(user);
    d.last = Three(to);
    d.glyph->steps.push_back(OutlineStep{OutlineStep::kMove, {d.last}});
    return 0;
  }
  static int Line(const FT_Vector* to, void* user) {
    if (!Fits(to)) return 1;
    Decompose& d = Of(user);
    d.last = Three(to);
    d.glyph->steps.push_back(OutlineStep{OutlineStep::kLine, {d.last}});
    return 0;
  }
  // p0 + 2/3 (q - p0), in thirds: p0 + 2q.
  static int Conic(const FT_Vector* control, const FT_Vector* to, void* user) {
    if (!Fits(control) || !Fits(to)) return 1;
    Decompose& d = Of(user);
    const OutlinePoint q{static_cast<int32_t>(control->x), static_cast<int32_t>(control->y)};
    const OutlinePoint end = Three(to);
    // last holds a tripled point, so dividing by 3 is exact and gives back the face's own p0. With
    // p0 (0, 0), q (50, 100) and an end of (100, 0), c1 is (100, 200), c2 is (200, 200) and the
    // stored end is (300, 0).
    const OutlinePoint c1{d.last.x / 3 + 2 * q.x, d.last.y / 3 + 2 * q.y};
    const OutlinePoint c2{end.x / 3 + 2 * q.x, end.y / 3 + 2 * q.y};
    d.glyph->steps.push_back(OutlineStep{OutlineStep::kCurve, {c1, c2, end}});
    // The next segment starts here; without this a following conic would take its p0 from an older
    // point.
    d.last = end;
    return 0;
  }
  static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    if (!Fits(c1) || !Fits(c2) || !Fits(to)) return 1;
    Decompose& d = Of(user);
    d.last = Three(to);
    d.glyph->steps.push_back(OutlineStep{OutlineStep::kCurve, {Three(c1), Three(c2), d.last}});
    return 0;
  }
};

}  // namespace

std::optional<OutlineFont> ReadFaceOutlines(std::span<const uint8_t> bytes, const std::u32string& chars,
                                            std::string* error) {
  // error is written without a null check, so callers must pass a string. FreeType reads from the
  // caller's bytes rather than from a copy, so they must stay alive until ft is destroyed on
  // return.
  FreeType ft;
  if (FT_Init_FreeType(&ft.lib) != 0) {
    *error = "no font engine";
    return std::nullopt;
  }
  if (bytes.empty() ||
      FT_New_Memory_Face(ft.lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &ft.face) != 0) {
    ft.face = nullptr;
    *error = "not a face file";
    return std::nullopt;
  }
  const FT_Face f = ft.face;
  // The tripled em goes into 16 bits, so at most 21845 units are accepted; 2048 units become a
  // resolution of 6144.
  if ((f->face_flags & FT_FACE_FLAG_SCALABLE) == 0 || f->units_per_EM == 0 || 3 * f->units_per_EM > 0xFFFF) {
    *error = "not a scalable face";
    return std::nullopt;
  }
  OutlineFont font;
  font.name = f->family_name != nullptr ? f->family_name : "";
  font.resolution = static_cast<uint16_t>(3 * f->units_per_EM);
  const int32_t box[4] = {3 * int32_t(f->bbox.xMin), 3 * int32_t(f->bbox.yMin), 3 * int32_t(f->bbox.xMax),
                          3 * int32_t(f->bbox.yMax)};
  for (int32_t v : box) {
    if (!Fits16(v)) {
      *error = "the face's box does not fit";
      return std::nullopt;
    }
  }
  font.xmin = static_cast<int16_t>(box[0]);
  font.ymin = static_cast<int16_t>(box[1]);
  font.xmax = static_cast<int16_t>(box[2]);
  font.ymax = static_cast<int16_t>(box[3]);

  std::u32string codes = chars;
  // WriteOutlineFont needs strictly ascending codes, so "banana" becomes a, b, n.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  const FT_Outline_Funcs funcs{&Decompose::Move, &Decompose::Line, &Decompose::Conic, &Decompose::Cubic, 0, 0};
  for (char32_t c : codes) {
    if (c > 0xFFFF) {
      *error = "a character outside 16 bits";
      return std::nullopt;
    }
    // Index 0 stands for a missing glyph and is refused, so that the face's placeholder is not
    // embedded in its place. FT_LOAD_NO_SCALE keeps outline and advance in the face's units, which
    // the tripling relies on.
    const FT_UInt index = FT_Get_Char_Index(f, c);
    if (index == 0 || FT_Load_Glyph(f, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      *error = "the face has no outline for U+" + std::to_string(static_cast<uint32_t>(c));
      return std::nullopt;
    }
    OutlineGlyph g;
    g.code = static_cast<uint16_t>(c);
    const FT_Pos advance = 3 * f->glyph->metrics.horiAdvance;
    if (advance < 0 || advance > 0xFFFF) {
      *error = "an advance that does not fit";
      return std::nullopt;
    }
    g.advance = static_cast<uint16_t>(advance);
    Decompose d{&g, {}};
    if (FT_Outline_Decompose(&f->glyph->outline, &funcs, &d) != 0) {
      *error = "an outline that does not read";
      return std::nullopt;
    }
    font.glyphs.push_back(std::move(g));
  }
  return font;
}

std::string FaceFile(const std::string& family, int weight) {
  if (family.empty() || FcInit() == FcFalse) return "";
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Weights fall into two classes only: 500 asks for the regular face, 600 for the bold one.
  FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Fontconfig returns the nearest face even when the family is not installed, so family and
  // weight class are compared again below, and a mismatch leaves file empty.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* got = nullptr;
  FcChar8* path = nullptr;
  int gotWeight = -1;
  if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch &&
      FcStrCmpIgnoreCase(got, reinterpret_cast<const FcChar8*>(family.c_str())) == 0 &&
      FcPatternGetInteger(match, FC_WEIGHT, 0, &gotWeight) == FcResultMatch &&
      (gotWeight >= FC_WEIGHT_DEMIBOLD) == (weight >= 600) &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    // The string belongs to match, so it is copied before match is destroyed.
    file = reinterpret_cast<const char*>(path);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace qvxdeck
