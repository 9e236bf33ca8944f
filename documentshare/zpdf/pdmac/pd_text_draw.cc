/*
 * Draws one run of text: it checks the context and the document, derives a scale and an enlarge
 * factor, maps position, cell and advances to device pixels, and asks the active document's font
 * space for a font. When the space selects one, FFTextOut paints the run; otherwise
 * DrawWithSystemFace does. g_CP and g_RP carry state from call to call: a current-position run
 * that starts where the last such run started goes on from g_CP instead of its own position. Runs
 * therefore have to be drawn in reading order, with PDResetTextPosition between drawing sessions.
 */
#include "documentshare/zpdf/pdmac/pd_text_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font_lookup.h"
#include "platform/gfx/text_measurer.h"

namespace {

// Converting a double outside the 32-bit range to an integer is undefined, so both ends saturate.
// The tests are negated so that a NaN, which fails every comparison, is caught by the first one
// and gives INT32_MIN.
int32_t Truncate(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

int16_t ToShort(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// A point in twips to device pixels on the context (unchanged outside map
// mode 0).
tagPDPoint ToPixels(const GraphicContext* gc, tagPDPoint p) {
  tagPOINT q{p.x, p.y};
  LPtoDP(gc, &q, 1);
  return tagPDPoint{q.x, q.y};
}

// The order of the list decides when several bits are set: 0x30 against {0x10, 0x20, 0x40} gives
// 0x10.
uint8_t FirstSetBit(uint8_t value, std::initializer_list<uint8_t> bits) {
  for (uint8_t b : bits) {
    if ((value & b) != 0) return b;
  }
  return 0;
}

// Restores the graphics state saved at the start of the run on every
// return.
class StateGuard {
 public:
  explicit StateGuard(platform::gfx::Context& cg) : cg_(cg) { cg_.Save(); }
  ~StateGuard() { cg_.Restore(); }
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;

 private:
  platform::gfx::Context& cg_;
};

// The run in the system face of its name (else "Times New Roman"), in the
// second colour; advances, alignment, escapement and background do not
// apply here.
void DrawWithSystemFace(platform::gfx::Context& cg, const GraphicContext* gc, const std::wstring& chars,
                        const wchar_t* faceName, const tagPDFontDescriptor& d, RGBColor colour,
                        const PDTextParameter& text, unsigned char scaled, float s, int32_t x, int32_t y) {
  platform::gfx::Font font;
  const int32_t height = std::abs(static_cast<int32_t>(d.nHeight));
  if (scaled != 0) {
    font.size = height;
  } else {
    // Unscaled heights are logical units, so they go through the context's mapping; a scaled run
    // keeps the descriptor's height as it is.
    tagPOINT p{height, height};
    LPtoDP(gc, &p, 1);
    font.size = p.y;
  }
  font.family = PDUTF16String(std::wstring(faceName, wcsnlen(faceName, 256))).toUTF8();
  if (!platform::gfx::HasFontFamily(font.family)) font.family = "Times New Roman";
  font.italic = (d.byStyle & 0x01) != 0;
  font.bold = d.wWeight == 700;
  // Transparency is a percentage, so 25 gives an alpha of 0.75. Values above 100 count as 100,
  // which keeps alpha from going negative.
  const double alpha = 1.0 - std::min<int>(text.byTransparency, 100) / 100.0;
  const platform::gfx::Color color{(colour.red & 0xFF) / 255.0, (colour.green & 0xFF) / 255.0,
                                   (colour.blue & 0xFF) / 255.0, alpha};
  const std::string utf8 = PDUTF16String(chars).toUTF8();
  if (utf8.empty()) return;
  platform::gfx::Point at;
  if (scaled != 0) {
    // The caller has already multiplied x and y by s, while the font size above is unscaled, so
    // the factor is taken out again: with s = 0.5, an x of 100 returns to 200.
    at = platform::gfx::Point{x / static_cast<double>(s), y / static_cast<double>(s)};
  } else {
    // Here y is moved down by the face's ascent and truncated to a whole pixel.
    const double ascent = platform::gfx::TextMeasurer::Current().Metrics(font).ascent;
    at = platform::gfx::Point{static_cast<double>(x), static_cast<double>(Truncate(y + ascent))};
  }
  cg.DrawText(utf8, at, font, color, (d.byStyle & 0x08) != 0);
}

}  // namespace

tagPDPoint& PDCurrentTextPosition() { return g_CP; }
tagPDPoint& PDLastPositionRunStart() { return g_RP; }

void PDResetTextPosition() {
  g_CP = tagPDPoint{0, 0};
  // (-1, -1) rather than (0, 0), so that a first run at the origin is not taken for the
  // continuation of an earlier one.
  g_RP = tagPDPoint{-1, -1};
}

tagPDPoint ScalePoint(float s, tagPDPoint p) {
  return tagPDPoint{Truncate(static_cast<double>(p.x * s)), Truncate(static_cast<double>(p.y * s))};
}

tagPDPoint DeflateSize(tagPDPoint size, float e) {
  auto deflate = [e](int32_t v) {
    const double q = v / static_cast<double>(e);
    // Truncation after adding half away from zero does the rounding: with e = 100, 250 becomes 3
    // and -250 becomes -3.
    return Truncate(q < 0 ? q - 0.5 : q + 0.5);
  };
  return tagPDPoint{deflate(size.x), deflate(size.y)};
}

int MacDrawTextFFusion(void* context, tagPDPoint& position, tagPDPoint& cellSize, tagPDPoint& reference,
                       RGBColor /*first*/, RGBColor second, const wchar_t* faceName, const PDTextParameter& text,
                       unsigned char scaled) {
  GraphicContext* gc = PDContextOf(context);
  if (gc == nullptr || faceName == nullptr || text.pText == nullptr) return 0;
  platform::gfx::Context* cg = gc->GetCurrentGC();
  if (cg == nullptr) return 0;
  // Saved before the first check that can fail below, so each early return also restores the
  // platform state.
  StateGuard state(*cg);
  DvSetCurrentGC(gc);

  auto* doc = dynamic_cast<CPDDocument*>(PDGetActiveDoc().document);
  if (doc == nullptr) return 0;
  CPDWbPage* info = doc->GetInfoPage();
  if (info != nullptr && doc->GetCurrentPage() == info) return 0;
  CFFSpace* space = doc->GetFFSpace();
  if (space == nullptr) return 0;

  const int64_t cellWidth = std::llabs(static_cast<int64_t>(cellSize.x));
  const int64_t cellHeight = std::llabs(static_cast<int64_t>(cellSize.y));
  const int64_t larger = std::max(cellWidth, cellHeight);
  // Only scaled runs whose larger cell side exceeds 100 are reduced, to bring that side to 100: a
  // cell of 50 by 200 gives s = 0.5.
  const float s = scaled != 0 && larger > 100 ? 100.0f / static_cast<float>(larger) : 1.0f;
  space->SetSCALEFACTOR(s);
  // Small cells, with both sides at most 100, are worked out a hundred times larger so that
  // integer mapping does not swallow their fractions. A cell of 80 by 100 gets 100, one of 80 by
  // 101 gets 1.
  const float e = cellHeight > 100 || cellWidth > 100 ? 1.0f : 100.0f;
  space->SetENLARGEFACTOR(e);
  // The space already holds both factors at this point, even though nothing is drawn. A zero width
  // does not end the run; a zero height does.
  if (text.dwCount == 0 || cellSize.y == 0) return 1;

  auto device = [&](tagPDPoint p) { return scaled != 0 ? ScalePoint(s, p) : ToPixels(gc, p); };
  // Where the mapping puts zero. Sizes and advances are lengths, so this is subtracted from them
  // to cancel any offset in the mapping.
  const tagPDPoint origin = device(tagPDPoint{0, 0});
  // Enlarged before mapping and divided by e only in deviceCell: at 15 twips to a pixel, a width
  // of 55 becomes 5500, then about 366, and DeflateSize rounds that to 4.
  const tagPDPoint cell = device(tagPDPoint{Truncate(static_cast<double>(static_cast<float>(cellSize.x) * e)),
                                            Truncate(static_cast<double>(static_cast<float>(cellSize.y) * e))});
  const tagPDPoint at = device(position);
  const tagPDPoint ref = device(reference);
  const tagPDPoint deviceCell = DeflateSize(tagPDPoint{cell.x - origin.x, cell.y - origin.y}, e);

  // Advances in device pixels, still times the enlarge factor.
  std::vector<int32_t> advances;
  // Without a delta array the vector stays empty, and FFTextOut later gets a null pointer for the
  // advances.
  if (text.pDelta != nullptr) {
    try {
      advances.resize(text.dwCount);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    for (uint32_t i = 0; i < text.dwCount; ++i) {
      const int32_t t = Truncate(static_cast<double>(static_cast<float>(text.pDelta[i]) * e));
      int32_t x = 0;
      if (scaled != 0) {
        x = ScalePoint(s, tagPDPoint{t, 0}).x;
      } else {
        tagPOINT p{t, 0};
        LPtoDP(gc, &p, 1);
        x = p.x;
      }
      advances[i] = x - origin.x;
    }
  }

  // The alignment word; a current-position run at the start of the last one
  // continues where that one left the text position.
  const uint8_t align = text.byTextFlags;
  uint32_t word = (text.byOptions & 0x80) != 0 ? 256 : 0;
  bool continues = false;
  // At most one flag of each group survives, the lowest one set: 0x36 gives 0x10 | 0x02 = 0x12.
  const uint32_t bits = FirstSetBit(align, {0x10, 0x20, 0x40}) | FirstSetBit(align, {0x01, 0x02, 0x04});
  if ((align & 0x80) != 0) {
    // The comparison is in device pixels, against the start of the last run that did not continue
    // another. On a match the fixed word 0x92 replaces the run's own flags, including the 256
    // taken from byOptions.
    if (at.x == g_RP.x && at.y == g_RP.y) {
      word = 0x92;
      continues = true;
    } else {
      g_RP = at;
      word |= bits | 0x80;
    }
  } else {
    word |= bits;
  }
  space->FFSetAlignment(word);

  space->SetYAxisDirection(-1)->FFSetDC(cg)->FFSetAspectRatio(1.0);
  double corrected = at.y;
  space->FFTransformYFunits(text.dZoomY, deviceCell.y, corrected);
  int32_t x = at.x;
  int32_t y = Truncate(corrected);
  // A continuing run drops its own position and the y correction just made, and starts at the
  // shared text position.
  if (continues) {
    x = g_CP.x;
    y = g_CP.y;
  }

  const tagPDFontDescriptor empty{};
  const tagPDFontDescriptor& d = text.pFontDesc != nullptr ? text.pFontDesc->GetPDFontDescriptorStru() : empty;
  const bool vertical = (align & 0x08) != 0;
  FFFontDesc_tag request;
  request.escapement = d.nEscapement;
  request.orientation = static_cast<int16_t>(vertical ? -900 : 0);
  request.width = ToShort(std::llabs(static_cast<int64_t>(deviceCell.x)));
  request.height = ToShort(std::llabs(static_cast<int64_t>(deviceCell.y)));
  request.weight = static_cast<int16_t>(d.wWeight);
  request.style = d.byStyle;
  request.charAttr = d.byCharSet;
  request.glyphIndex = d.byFaceStyle;
  const size_t nameLength = wcsnlen(faceName, 32);
  std::copy(faceName, faceName + nameLength, request.faceName);
  request.xScale = text.dZoomX;
  request.yScale = text.dZoomY;
  request.red = static_cast<int16_t>(second.red);
  request.green = static_cast<int16_t>(second.green);
  request.blue = static_cast<int16_t>(second.blue);
  // Unscaled text is selected at scale 1 and with only the vertical turn, since its cell is
  // already in device pixels. The record's own zoom and escapement go back into the request after
  // the selection.
  if (scaled == 0) {
    request.xScale = request.yScale = 1.0;
    request.escapement = static_cast<int16_t>(vertical ? -900 : 0);
  }

  std::wstring chars;
  try {
    // Copies exactly dwCount characters, so pText needs no terminator although c_str() below
    // supplies one.
    chars.assign(text.pText, text.dwCount);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The advances of scaled runs still lack the zoom. Any escapement other than zero picks the
  // vertical factor: an advance of 10 with dZoomY 1.5 becomes 15.
  if (scaled != 0 && !advances.empty()) {
    const double zoom = d.nEscapement != 0 ? text.dZoomY : text.dZoomX;
    for (int32_t& a : advances) a = Truncate(a * zoom);
  }

  // Zero means that the space found the font; any other answer leads to the system face.
  if (space->FFSelectFont(&request) == 0) {
    request.xScale = text.dZoomX;
    request.yScale = text.dZoomY;
    request.escapement = d.nEscapement;
    space->SetTextGreyLevel(4);
    const int16_t background = (text.byOptions & 0x01) != 0 ? 2 : 1;
    space->FFTextOut(x, y, chars.c_str(), text.dwCount, advances.empty() ? nullptr : advances.data(), g_CP, &request,
                     tagPOINT{ref.x, ref.y}, scaled, background, text.byTransparency);
  } else {
    DrawWithSystemFace(*cg, gc, chars, faceName, d, second, text, scaled, s, x, y);
  }
  return 1;
}
