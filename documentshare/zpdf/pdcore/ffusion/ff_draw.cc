// Drawing one string in the space's current font: glyph coverage assembled
// into an image of the text's box, drawn on the context, then underline and
// strike-out stroked.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "documentshare/image/gem_point.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdcore/ffusion/ff_fixed.h"
#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "platform/gfx/context.h"
#include "platform/gfx/image.h"

using ffusion::Clamp32;
using ffusion::Pixel;

namespace {

// Both text-out methods refuse to draw while m_wCurFontCode holds this value.
constexpr uint16_t kNoFont = 0xFFFF;
// Above this a text image is refused rather than allocated.
constexpr uint64_t kMaxImageBytes = uint64_t{1} << 28;

// Engine coverage 0..126 to alpha 0..255.
uint8_t Alpha(uint32_t c) { return static_cast<uint8_t>(std::min<uint32_t>(255, c * 2 + c / 32)); }

// Rounds a row up to whole 32-bit words: 5 pixels of 8 bits are 40 bits, (40 + 31) >> 5 is 2
// words, so 8 bytes. A width of 0 gives 0, which callers use as "nothing to allocate".
uint32_t RowBytes(uint64_t width, uint32_t bits) { return static_cast<uint32_t>(((width * bits + 31) >> 5) << 2); }

// Coverage of pixel (col, glyph row) of a glyph bitmap.
uint32_t Coverage(const platform::gfx::GlyphBitmap& g, uint8_t bits, int col, int row) {
  const size_t at = static_cast<size_t>(row) * static_cast<size_t>(g.row_bytes);
  // One-bit rows are packed with the leftmost pixel in the high bit: column 10 is byte 1, mask
  // 0x20. A set bit reports 126, the top of the grey range, so that Alpha turns it into 252 + 3 =
  // 255. Bytes past the end of the bitmap read as uncovered.
  if (bits == 1) {
    const size_t byte = at + static_cast<size_t>(col) / 8;
    return byte < g.bits.size() && (g.bits[byte] & (0x80 >> (col % 8))) != 0 ? 126 : 0;
  }
  const size_t byte = at + static_cast<size_t>(col);
  return byte < g.bits.size() ? g.bits[byte] : 0;
}

// Pixels [x0, x1) x [y0, y1) of a text's box, counted from its top-left:
// the part a drawing can show. Only that part gets a bitmap; a box that
// huge advances stretch far past the context is mostly never seen.
struct Window {
  // Half-open ranges with x0 <= x1 and y0 <= y1. WindowOf keeps that order, and the unsigned Width
  // and Height depend on it; a reversed pair would wrap to a huge size.
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint64_t Width() const { return static_cast<uint64_t>(x1 - x0); }
  uint64_t Height() const { return static_cast<uint64_t>(y1 - y0); }
};

// The window of a w x h box that a region given in box pixels reaches, with
// a pixel of margin for the smoothing of a zoomed or turned bitmap. Rows
// are cut only where the box runs down the page (top above bottom).
Window WindowOf(uint64_t w, uint64_t h, bool rowsDown, double left, double top, double right, double bottom) {
  auto to = [](double v, uint64_t n) -> int64_t {
    // The negated test also sends NaN to 0. Both limits are checked before the cast because
    // converting an out-of-range double, such as infinity, to an integer is undefined.
    if (!(v > 0)) return 0;
    return v >= static_cast<double>(n) ? static_cast<int64_t>(n) : static_cast<int64_t>(v);
  };
  Window r;
  // With a left of 10.3 and a right of 20.2 the window is columns 9 to 22, or 9 to 15 in a box 15
  // wide. A region wholly beside the box clamps both ends to the same edge and leaves a width of
  // 0.
  r.x0 = to(std::floor(left) - 1, w);
  r.x1 = std::max(r.x0, to(std::ceil(right) + 1, w));
  // Here y0 stays 0 and y1 is h, so every row of the box is kept and only columns are cut.
  if (!rowsDown) {
    r.y1 = static_cast<int64_t>(h);
    return r;
  }
  r.y0 = to(std::floor(top) - 1, h);
  r.y1 = std::max(r.y0, to(std::ceil(bottom) + 1, h));
  return r;
}

}  // namespace

// ---- Bitmaps

bool CFFSpace::CopyCharDataToBitmap(const T2K* scaler, uint8_t bits, PDTextScaleBitmap* bitmap, float x,
                                    float row) const {
  if (scaler == nullptr || bitmap == nullptr || bitmap->bits != 8) return false;
  const platform::gfx::GlyphBitmap& g = scaler->glyph;
  // A glyph without pixels counts as a failure here, so a caller that accepts blanks has to test
  // for them before calling.
  if (g.bits.empty()) return false;
  if (bits != 1 && bits != 8) return false;
  // Each glyph pixel lands inside the bitmap or nowhere: a glyph across an
  // edge of the bitmap is cut there, never wrapped onto the next row.
  const auto x0 = static_cast<int64_t>(x), row0 = static_cast<int64_t>(row);
  const auto size = static_cast<int64_t>(bitmap->data.size());
  for (int i = 0; i < g.height; ++i) {
    const int64_t line = row0 + i;
    if (line < 0 || line >= static_cast<int64_t>(bitmap->height)) continue;
    for (int j = 0; j < g.width; ++j) {
      const int64_t col = x0 + j;
      if (col < 0 || col >= static_cast<int64_t>(bitmap->width)) continue;
      // Uses rowBytes, not width, because rows are padded to four bytes. The following size check
      // covers a data buffer shorter than the stated dimensions.
      const int64_t at = line * bitmap->rowBytes + col;
      if (at >= size) continue;
      // The vertical flip: bitmap rows count upward from the bottom of the text, so the glyph's
      // last row goes to line row0 and its first row to the highest line.
      const uint32_t c = Coverage(g, bits, j, g.height - 1 - i);
      // Uncovered pixels are skipped so that the empty margin of one glyph does not erase a
      // neighbour it overlaps. Where both have coverage, the later glyph replaces the earlier.
      if (c != 0) bitmap->data[static_cast<size_t>(at)] = static_cast<uint8_t>(c);
    }
  }
  return true;
}

// Writes nothing but the alpha byte of each covered pixel; the colour arguments are ignored. The
// caller must therefore have filled the buffer with the text colour first, as FFTextOutCustom
// does.
void CFFSpace::FFMakeDIB(int32_t x, int32_t row, const T2K* scaler, uint8_t bits, uint8_t* buffer, uint32_t size,
                         uint32_t rowBytes, uint8_t /*red*/, uint8_t /*green*/, uint8_t /*blue*/,
                         uint8_t /*byte*/) const {
  if (scaler == nullptr || buffer == nullptr) return;
  const platform::gfx::GlyphBitmap& g = scaler->glyph;
  if (g.bits.empty()) return;
  for (int i = 0; i < g.height; ++i) {
    const int64_t line = static_cast<int64_t>(row) + i;
    if (line < 0) continue;
    // Signed 64-bit arithmetic lets x be negative. With x = -2 the columns for j = 0 and 1 are
    // skipped, and j = 2 lands on base + 8 + 3, the alpha byte of the row's first pixel.
    const int64_t base = line * rowBytes + static_cast<int64_t>(x) * 4;
    for (int j = 0; j < g.width; ++j) {
      const int64_t col = static_cast<int64_t>(x) + j;
      if (col < 0 || 4 * col >= static_cast<int64_t>(rowBytes)) continue;  // cut at the edge, not wrapped
      const uint8_t a = Alpha(Coverage(g, bits, j, g.height - 1 - i));
      const int64_t at = base + static_cast<int64_t>(j) * 4 + 3;
      // Rows above the top of the buffer are not tested by line number; they drop out here because
      // their offset reaches size.
      if (a != 0 && at >= 0 && at < static_cast<int64_t>(size)) buffer[at] = a;
    }
  }
}

// Scales and turns an 8-bit coverage bitmap into a new one sized to hold the result. It requires
// *dst to be empty, and *dst is set only on success, so after a false return it still owns
// nothing.
bool CFFSpace::TransformTextBitmap(const PDTextScaleBitmap* src, const PDTransMatrix* m,
                                   std::unique_ptr<PDTextScaleBitmap>* dst) {
  if (src == nullptr || m == nullptr || dst == nullptr || *dst || src->bits != 8) return false;
  if (std::fabs(m->xScale) == 1 && std::fabs(m->yScale) == 1 && m->angle == 0) {
    std::unique_ptr<PDTextScaleBitmap> copy(new (std::nothrow) PDTextScaleBitmap(*src));
    if (!copy) return false;
    *dst = std::move(copy);
    return true;
  }
  // The reverse mapping below divides by both scales, so values near zero are refused first.
  if (std::fabs(m->xScale) < 0.001 || std::fabs(m->yScale) < 0.001) return false;
  const double c = std::cos(m->angle), s = std::sin(m->angle), sx = m->xScale, sy = m->yScale;
  const double hw = static_cast<double>(src->width / 2), hh = static_cast<double>(src->height / 2);
  auto X = [&](double u, double v) { return sx * c * u - sy * s * v; };
  auto Y = [&](double u, double v) { return sx * s * u + sy * c * v; };
  // The box of the turned bitmap is the larger reach of its two diagonals, and the 0.5 makes the
  // later truncation round to nearest. A 10 x 4 source turned by 90 degrees at scale 1 gives 4.5
  // by 10.5, so an output of 4 x 10.
  const double nw = std::max(std::fabs(X(hw, -hh) - X(-hw, hh)), std::fabs(X(-hw, -hh) - X(hw, hh))) + 0.5;
  const double nh = std::max(std::fabs(Y(hw, -hh) - Y(-hw, hh)), std::fabs(Y(-hw, -hh) - Y(hw, hh))) + 0.5;
  if (nw > 65535 || nh > 65535) return false;
  auto out = std::unique_ptr<PDTextScaleBitmap>(new (std::nothrow) PDTextScaleBitmap());
  if (!out) return false;
  out->bits = 8;
  out->width = static_cast<uint32_t>(nw);
  out->height = static_cast<uint32_t>(nh);
  out->rowBytes = RowBytes(out->width, 8);
  const uint64_t bytes = static_cast<uint64_t>(out->rowBytes) * out->height;
  if (bytes > kMaxImageBytes) return false;
  try {
    out->data.assign(static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Inverse mapping in fixed point with 15 fraction bits.
  constexpr double kOne = 32768.0;
  // The source position moves by stepXu and stepYu for each output column and by stepXv and stepYv
  // for each output row. At scale 2 without a turn stepXu is 16384, half a source pixel, so each
  // source column feeds two output columns.
  const auto stepXu = static_cast<int64_t>(c / sx * kOne);
  const auto stepXv = static_cast<int64_t>(s / sy * kOne);
  const auto stepYu = static_cast<int64_t>(-s / sx * kOne);
  const auto stepYv = static_cast<int64_t>(c / sy * kOne);
  // Output positions are measured from the centre of the output and source positions from the
  // centre of the source, so the two centres coincide. For 4 columns scaled to 8, u0 is -3.5 and
  // the first source position is -1.75 + 1.5 + 0.5 = 0.25; the last is 3.75, still inside column
  // 3.
  const double u0 = -(static_cast<double>(out->width) - 1) / 2;
  const double v0 = -(static_cast<double>(out->height) - 1) / 2;
  const auto startX =
      static_cast<int64_t>((c / sx * u0 + s / sy * v0 + (static_cast<double>(src->width) - 1) / 2 + 0.5) * kOne);
  const auto startY =
      static_cast<int64_t>((-s / sx * u0 + c / sy * v0 + (static_cast<double>(src->height) - 1) / 2 + 0.5) * kOne);
  const auto w = static_cast<int64_t>(src->width), h = static_cast<int64_t>(src->height);
  auto at = [&](int64_t ix, int64_t iy) -> uint32_t {
    const size_t i = static_cast<size_t>(iy) * src->rowBytes + static_cast<size_t>(ix);
    return i < src->data.size() ? src->data[i] : 0;
  };
  for (uint32_t r = 0; r < out->height; ++r) {
    int64_t px = startX + stepXv * r;
    int64_t py = startY + stepYv * r;
    uint8_t* line = out->data.data() + static_cast<size_t>(r) * out->rowBytes;
    for (uint32_t k = 0; k < out->width; ++k, px += stepXu, py += stepYu) {
      // The shift rounds toward minus infinity, so a position just left of the source becomes -1
      // and is rejected. A division would round it to 0 and smear the edge pixel outward.
      const int64_t ix = px >> 15, iy = py >> 15;
      if (ix < 0 || iy < 0 || ix >= w || iy >= h) continue;
      // Blending needs a right and a lower neighbour. In the last column or row there is none, so
      // the else branch takes the single sample.
      if (ix + 1 < w && iy + 1 < h) {
        // Keeps six bits of the fraction, giving fx and fy from 0 to 63. The four weights add up
        // to 64 * 64 = 4096, which the shift by 12 divides out, so the result never exceeds the
        // largest of the four samples.
        const int64_t fx = (px >> 9) - 64 * ix, fy = (py >> 9) - 64 * iy;
        line[k] = static_cast<uint8_t>((at(ix, iy) * (64 - fx) * (64 - fy) + at(ix, iy + 1) * (64 - fx) * fy +
                                        at(ix + 1, iy) * fx * (64 - fy) + at(ix + 1, iy + 1) * fx * fy) >>
                                       12);
      } else {
        line[k] = static_cast<uint8_t>(at(ix, iy));
      }
    }
  }
  *dst = std::move(out);
  return true;
}

// Turns coverage into coloured pixels with straight, not premultiplied, alpha; DrawImageBytes
// multiplies the colour in later. Image and coverage both have their first row at the bottom, so
// no flip happens here.
bool CFFSpace::MakeDisplayBitmap(PDTextScaleBitmap* image, const PDTransMatrix* m, const PDTextScaleBitmap* coverage,
                                 uint8_t red, uint8_t green, uint8_t blue, uint8_t transparency) {
  if (image == nullptr || m == nullptr || coverage == nullptr || coverage->bits != 8) return false;
  const PDTextScaleBitmap* src = coverage;
  std::unique_ptr<PDTextScaleBitmap> transformed;
  if (std::fabs(m->xScale) != 1 || std::fabs(m->yScale) != 1 || m->angle != 0) {
    if (!TransformTextBitmap(coverage, m, &transformed)) return false;
    src = transformed.get();
  }
  // Transparency is a percentage, and anything above 100 counts as 100. At 25, keep is 75 and a
  // fully covered pixel gets alpha 255 * 75 / 100 = 191.
  const uint32_t keep = 100 - std::min<uint32_t>(transparency, 100);
  // The caller works out the image size from the turned rectangle and TransformTextBitmap works
  // out its own, so the two can differ by rounding or by the caller's minimum of 5. Only the
  // common part is written; the rest keeps its initial zeros.
  const uint32_t rows = std::min(image->height, src->height);
  const uint32_t cols = std::min(image->width, src->width);
  for (uint32_t r = 0; r < rows; ++r) {
    const size_t from = static_cast<size_t>(r) * src->rowBytes;
    const size_t to = static_cast<size_t>(r) * image->rowBytes;
    for (uint32_t k = 0; k < cols; ++k) {
      if (from + k >= src->data.size() || to + 4 * k + 3 >= image->data.size()) break;
      const uint8_t a = Alpha(src->data[from + k]);
      uint8_t* p = image->data.data() + to + 4 * static_cast<size_t>(k);
      if (a != 0) {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
        p[3] = static_cast<uint8_t>(a * keep / 100);
      } else {
        p[3] = 0;
      }
    }
  }
  return true;
}

// Zooms the rectangle's edges about p, which stays fixed: an edge at 110 about 100 with a zoom of
// 2 moves to 120. Fractions are cut toward zero.
tagPDRect CFFSpace::TextRectZoom(const tagPDRect& r, const tagPDPoint& p, float zx, float zy) {
  auto zoom = [](int32_t v, int32_t about, float z) { return Clamp32(static_cast<int64_t>(about + (v - about) * static_cast<double>(z))); };
  return tagPDRect{zoom(r.left, p.x, zx), zoom(r.top, p.y, zy), zoom(r.right, p.x, zx), zoom(r.bottom, p.y, zy)};
}

// Returns the upright box around the turned rectangle, not the turned shape itself. Without a
// turn, or when no polygon comes back, the rectangle is returned unchanged.
tagPDRect CFFSpace::TextRectRotate(const tagPDRect& r, const tagPDPoint& c, float degrees) {
  if (degrees == 0) return r;
  const tagGemIntPoint centre{c.x, c.y};
  int count = 0;
  tagGemIntPoint* points = RotateRectToPolygon(r.left, r.top, r.right, r.bottom, &centre, degrees * 0.01745329, &count);
  if (points == nullptr) return r;
  // Starts inside out so that the first point sets all four edges. With no points it would stay
  // that way, hence the count test at the return.
  tagPDRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int i = 0; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  // The point array belongs to this method once returned and is released with free, so no path may
  // leave between the null test and here.
  std::free(points);
  return count > 0 ? box : r;
}

// Copies a rectangle of 32-bit pixels into a tightly packed output of rect.width pixels per row.
// The result is 1 on every path, so it says nothing about whether anything was copied.
int CFFSpace::CopyBits32(const uint8_t* image, uint8_t* out, int32_t imageWidth, int32_t imageHeight, PDIntRect rect) {
  if (image == nullptr || out == nullptr || rect.x < 0 || rect.y < 0 || rect.width <= 0) return 1;
  for (int64_t row = rect.y; row < static_cast<int64_t>(rect.y) + rect.height && row < imageHeight; ++row) {
    if (rect.x >= imageWidth) continue;
    // Cuts the row at the image's right edge. With an image 10 wide, x = 8 and a width of 4, 8 of
    // the 16 bytes are copied; the remainder of that output row keeps what it held.
    const int64_t n = std::min<int64_t>(4 * static_cast<int64_t>(rect.width), 4 * (static_cast<int64_t>(imageWidth) - rect.x));
    std::copy_n(image + (row * imageWidth + rect.x) * 4, n, out + (row - rect.y) * 4 * static_cast<int64_t>(rect.width));
  }
  return 1;
}

// ---- Drawing on the context

void CFFSpace::DrawImageBytes(const uint8_t* bgra, uint32_t width, uint32_t height, double left, double top,
                              double drawWidth, double drawHeight, const FFFontDesc_tag& desc) {
  if (m_pContext == nullptr || width == 0 || height == 0) return;
  // Tested before the conversion to int below, so an oversized image is dropped without drawing.
  if (width > static_cast<uint32_t>(platform::gfx::Image::kMaxSide) ||
      height > static_cast<uint32_t>(platform::gfx::Image::kMaxSide)) {
    return;
  }
  // Our rows run bottom to top in blue, green, red, alpha; the context's
  // images top to bottom in premultiplied red, green, blue, alpha.
  platform::gfx::Image image(static_cast<int>(width), static_cast<int>(height));
  if (image.empty()) return;
  std::span<uint8_t> px = image.pixels();
  for (uint32_t r = 0; r < height; ++r) {
    // Reads rows from the last to the first to turn the image the right way up. It assumes exactly
    // width * 4 bytes per row with no padding, so the caller's buffer must be packed that way.
    const uint8_t* from = bgra + static_cast<size_t>(height - 1 - r) * width * 4;
    uint8_t* to = px.data() + static_cast<size_t>(r) * width * 4;
    for (uint32_t k = 0; k < width; ++k, from += 4, to += 4) {
      const uint32_t a = from[3];
      // Adding 127 rounds the division to nearest: 200 at alpha 128 gives 25727 / 255 = 100. At
      // alpha 255 the colour comes through unchanged.
      to[0] = static_cast<uint8_t>((from[2] * a + 127) / 255);
      to[1] = static_cast<uint8_t>((from[1] * a + 127) / 255);
      to[2] = static_cast<uint8_t>((from[0] * a + 127) / 255);
      to[3] = static_cast<uint8_t>(a);
    }
  }
  m_pContext->SetStrokeColor(platform::gfx::Color{(desc.red & 0xFF) / 255.0, (desc.green & 0xFF) / 255.0,
                                                  (desc.blue & 0xFF) / 255.0, 1.0});
  m_pContext->DrawImage(platform::gfx::Rect(left, top, drawWidth, drawHeight), image);
}

// Sets colour and line width on the shared context and does not restore them, so later strokes
// must set their own.
void CFFSpace::StrokeLine(double x0, double y0, double x1, double y1, double width, const FFFontDesc_tag& desc) {
  if (m_pContext == nullptr) return;
  m_pContext->SetStrokeColor(platform::gfx::Color{(desc.red & 0xFF) / 255.0, (desc.green & 0xFF) / 255.0,
                                                  (desc.blue & 0xFF) / 255.0, 1.0});
  m_pContext->SetLineWidth(width);
  m_pContext->BeginPath();
  m_pContext->MoveTo(platform::gfx::Point{x0, y0});
  m_pContext->LineTo(platform::gfx::Point{x1, y1});
  m_pContext->StrokePath();
}

// Fills info with everything both text-out methods need before rendering: extent, box, baseline
// and line end points. The dx argument is a reference and may be redirected into fitted, so fitted
// must live as long as the caller uses dx.
bool CFFSpace::PrepareLayout(int32_t x, int32_t y, const wchar_t* str, uint32_t count, int32_t*& dx,
                             std::vector<int32_t>& fitted, FFTextOutInfo_tag& info, tagPDPoint& currentPos,
                             bool plainRoad) {
  info.x = x;
  info.y = y;
  info.extent = FFGetTextExtent(str, count, dx);
  const PDActiveDoc& doc = PDGetActiveDoc();
  if (!doc.present) return false;
  // On the plain road, advances are refitted only for documents whose originalVersion is below
  // 100; FFTextOutCustom passes false and skips that limit. After that, a headerVersion up to 9
  // always refits, and a higher one only if IsNeedAdjust asks for it.
  if (dx != nullptr && (!plainRoad || doc.originalVersion < 100) &&
      (doc.headerVersion <= 9 || IsNeedAdjust(m_pCurScaler, str, count, dx))) {
    // The caller's advances are rewritten on a copy of our own.
    std::vector<T2KLayout> layout;
    try {
      fitted.assign(dx, dx + count);
      layout.resize(count);
    } catch (const std::bad_alloc&) {
      return false;
    }
    FFGetTextBestAdvance(str, count, fitted.data(), &info, layout.data());
    dx = fitted.data();
  }
  info.rightToLeft = (m_dwAlign & kFFAlignRtl) != 0 ? 1 : 0;
  // Runs after the refit so that the box, the end position and the underline extent all use the
  // same advances as the glyphs.
  if (!FFGetTextBoundBox(str, count, dx, &info)) return false;
  // The current position moves here, before any glyph is rendered, so it stays moved even if the
  // drawing later returns false.
  if ((m_dwAlign & kFFAlignUpdateCP) != 0) {
    currentPos.x = info.endX;
    currentPos.y = info.endY;
  }
  info.underlineExtent = FFGetUnderlineExtent(str, count, dx);
  FFGetTextOuterBoundPolygon(info, m_fontInfo);
  return true;
}

// Renders glyphs unscaled into a coverage bitmap of the visible window, then zooms, turns and
// colours that bitmap as a whole. A nonzero scaled hands over to FFTextOutCustom, which gets
// neither centre nor transparency. The result tells whether an image was drawn, not whether lines
// were stroked.
bool CFFSpace::FFTextOut(int32_t x, int32_t y, const wchar_t* str, uint32_t count, int32_t* dx,
                         tagPDPoint& currentPos, FFFontDesc_tag* desc, tagPOINT centre, int scaled, int16_t value,
                         uint8_t transparency) {
  if (scaled != 0) return FFTextOutCustom(x, y, str, count, dx, currentPos, desc, value, 0);
  if (str == nullptr || count == 0 || desc == nullptr) return false;  // no glyphs, no box
  if (m_pCurScaler == nullptr || m_pContext == nullptr || m_wCurFontCode == kNoFont) return false;
  // The clip calculation below divides by these scales.
  if (std::fabs(desc->xScale) < 0.001 || std::fabs(desc->yScale) < 0.001) return false;
  const uint8_t bits = m_byGreyLevel == 0 ? 1 : 8;
  FFTextOutInfo_tag info;
  std::vector<int32_t> fitted;
  if (!PrepareLayout(x, y, str, count, dx, fitted, info, currentPos, true)) return false;
  const bool newer = PDGetActiveDoc().originalVersion >= 100;
  const int32_t dir = m_nYAxis < 0 ? -1 : 1;
  const bool rtl = info.rightToLeft != 0;

  // Widened to 64 bits before subtracting, since the difference of two 32-bit edges can overflow.
  // The absolute value allows for boxes whose bottom is numerically above the top.
  const uint64_t w = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(info.right) - info.left));
  const uint64_t h = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(info.bottom) - info.top));
  // Escapement is in tenths of a degree and is reduced in the caller's descriptor: 3700 becomes
  // 100, a turn of 10 degrees. The sign is kept.
  desc->escapement = static_cast<int16_t>(desc->escapement % 3600);
  const float degrees = desc->escapement * 0.1f;
  const float zx = std::fabs(static_cast<float>(desc->xScale)), zy = std::fabs(static_cast<float>(desc->yScale));
  // The clip taken back through the turn (either way round, to be safe) and
  // the zoom into the box's own pixels.
  Window win;
  {
    const platform::gfx::Rect clip = m_pContext->ClipBoundingBox();
    const double corners[4][2] = {
        {clip.min_x(), clip.min_y()}, {clip.max_x(), clip.min_y()}, {clip.max_x(), clip.max_y()}, {clip.min_x(), clip.max_y()}};
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    const double turn = static_cast<double>(degrees) * std::numbers::pi / 180;
    for (double a : {turn, -turn}) {
      const double c = std::cos(a), sn = std::sin(a);
      for (const auto& q : corners) {
        const double dx = q[0] - centre.x, dy = q[1] - centre.y;
        // Undoes the drawing steps in reverse: first the turn about centre, then the zoom about x,
        // and finally the shift to the box's left edge. With no turn, a zoom of 2 and x and
        // info.left both 100, a clip edge at 140 becomes box column 20.
        const double ux = (centre.x + dx * c - dy * sn - x) / zx + x - info.left;
        const double uy = (centre.y + dx * sn + dy * c - y) / zy + y - (static_cast<double>(info.top) - 1);
        lo[0] = std::min(lo[0], ux), hi[0] = std::max(hi[0], ux);
        lo[1] = std::min(lo[1], uy), hi[1] = std::max(hi[1], uy);
      }
    }
    win = WindowOf(w, h, info.top <= info.bottom, lo[0], lo[1], hi[0], hi[1]);
  }
  bool drawn = false;
  PDTextScaleBitmap coverage;
  coverage.bits = 8;
  coverage.width = static_cast<uint32_t>(std::min<uint64_t>(win.Width(), UINT32_MAX));
  coverage.height = static_cast<uint32_t>(std::min<uint64_t>(win.Height(), UINT32_MAX));
  coverage.rowBytes = RowBytes(win.Width(), 8);
  const uint64_t size = static_cast<uint64_t>(coverage.rowBytes) * win.Height();
  if (size > kMaxImageBytes) return false;
  // An empty window skips glyph rendering altogether; the underline and strike-out code still runs
  // and the method returns false.
  if (size != 0) {
    try {
      coverage.data.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // The pen is kept in 16.16 fixed point relative to the box, while info.left is in whole
    // pixels. With left 10 and a start of 12 * 65536 the pen begins at 131072, two pixels in.
    int64_t penX = static_cast<int64_t>(info.startX) - static_cast<int64_t>(info.left) * 65536;
    int64_t penY = static_cast<int64_t>(info.startY) - static_cast<int64_t>(info.top) * 65536;
    for (uint32_t i = 0; i < count; ++i) {
      int64_t advX = 0, advY = 0;
      if (dx != nullptr) {
        GivenAdvance(dx[i], advX, advY);
        // A tab of a newer document only moves the pen; it has no glyph to
        // render.
        if (newer && str[i] == L'\t') {
          penX += rtl ? -advX : advX;
          penY += dir * advY;
          continue;
        }
      }
      if (!FFRenderGlyph(static_cast<char32_t>(str[i]))) return false;
      const platform::gfx::GlyphBitmap& g = m_pCurScaler->glyph;
      // The bearings carry 6 fraction bits, so 128 means 2 pixels; the advances carry 16. For
      // right-to-left text the glyph stands to the left of the pen, by its own advance rather than
      // the given one.
      int64_t gx = Pixel(penX) + (g.left >> 6);
      if (rtl) gx -= g.advance_x >> 16;
      const int64_t gy = Pixel(penY) + dir * (g.top >> 6);
      // Counts rows up from the bottom of the box: a height of 20, a glyph of 12 and a gy of 3
      // give row 5. If the window ends at y1 = 18, two rows lie below it and the glyph goes to
      // window row 3.
      const int64_t row = static_cast<int64_t>(h) - g.height - std::llabs(gy);
      // Checked against the whole box, not the window. A glyph starting outside the box fails the
      // call before anything is drawn, while one merely outside the window is cut silently.
      if (gx < 0 || gx > static_cast<int64_t>(w) || row < 0 || row > static_cast<int64_t>(h)) return false;
      // Into the window: columns from its left, rows from its bottom.
      const int64_t wx = gx - win.x0, wrow = row - (static_cast<int64_t>(h) - win.y1);
      // Blank glyphs, such as a space, have no bits and must bypass the copy, whose false result
      // would end the whole string.
      if (!g.bits.empty() &&
          !CopyCharDataToBitmap(m_pCurScaler, bits, &coverage, static_cast<float>(wx), static_cast<float>(wrow))) {
        return false;
      }
      if (dx == nullptr) {
        advX = g.advance_x;
        advY = g.advance_y;
      }
      penX += rtl ? -advX : advX;
      penY += dir * advY;
    }

    const int64_t boxTop = static_cast<int64_t>(info.top) - 1;
    tagPDRect rect{Clamp32(info.left + win.x0), Clamp32(boxTop + win.y0), Clamp32(info.left + win.x1),
                   Clamp32(info.top <= info.bottom ? boxTop + win.y1 : static_cast<int64_t>(info.bottom) - 1)};
    // Zoom about the text origin comes first and the turn about centre second, the same order the
    // clip calculation undoes. Swapping them would move the image away from the window computed
    // for it.
    if (zx != 1 || zy != 1) rect = TextRectZoom(rect, tagPDPoint{x, y}, zx, zy);
    if (desc->escapement != 0) rect = TextRectRotate(rect, tagPDPoint{centre.x, centre.y}, -degrees);
    const uint64_t K = std::max<uint64_t>(5, static_cast<uint64_t>(std::llabs(static_cast<int64_t>(rect.right) - rect.left)));
    const uint64_t L = std::max<uint64_t>(5, static_cast<uint64_t>(std::llabs(static_cast<int64_t>(rect.bottom) - rect.top)));
    // Applied to the size after zoom and turn, which can be far larger than the coverage already
    // checked. The second test allows up to 8192 x 8192 pixels, exactly 268435456 bytes.
    if (4 * K * 4 * L > UINT32_MAX || 4 * K * L > kMaxImageBytes) return false;
    PDTextScaleBitmap image;
    image.bits = 32;
    image.width = static_cast<uint32_t>(K);
    image.height = static_cast<uint32_t>(L);
    image.rowBytes = static_cast<uint32_t>(4 * K);
    try {
      image.data.assign(static_cast<size_t>(4 * K * L), 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const PDTransMatrix m{static_cast<float>(desc->xScale), static_cast<float>(desc->yScale),
                          static_cast<float>(desc->escapement * std::numbers::pi / 1800)};
    if (!MakeDisplayBitmap(&image, &m, &coverage, static_cast<uint8_t>(desc->red), static_cast<uint8_t>(desc->green),
                           static_cast<uint8_t>(desc->blue), transparency)) {
      return false;
    }
    DrawImageBytes(image.data.data(), image.width, image.height, rect.left, rect.top, static_cast<double>(K),
                   static_cast<double>(L), *desc);
    drawn = true;
  }

  // Underline and strike-out, zoomed and turned with the text.
  if (m_pCurDesc != nullptr) {
    const double zx = std::fabs(desc->xScale), zy = std::fabs(desc->yScale);
    const tagGemPoint16 c16{static_cast<int16_t>(centre.x), static_cast<int16_t>(centre.y)};
    auto line = [&](const FFPoint_tag& a, const FFPoint_tag& b) {
      tagGemPoint16 p[2];
      for (int i = 0; i < 2; ++i) {
        const FFPoint_tag& q = i == 0 ? a : b;
        // Each end point goes through the same zoom and turn as the image, with the same negated
        // angle, so the lines stay attached to the text. The factor 0.00174533 converts tenths of
        // a degree to radians.
        p[i].x = static_cast<int16_t>(static_cast<int64_t>((q.x - x) * zx + x));
        p[i].y = static_cast<int16_t>(static_cast<int64_t>((q.y - y) * zy + y));
        RotateOnePointByDegree(&p[i], &c16, -desc->escapement * 0.00174533);
      }
      StrokeLine(p[0].x, p[0].y, p[1].x, p[1].y, m_fontInfo.underlineThick, *desc);
    };
    if ((m_pCurDesc->style & 0x08) != 0) line(info.underlineStart, info.underlineEnd);
    if ((m_pCurDesc->style & 0x04) != 0) line(info.strikeStart, info.strikeEnd);
  }
  return drawn;
}

// Renders straight into a coloured 32-bit image without a separate zoom or turn step; desc
// supplies only the colour. Layout coordinates are in pixels of m_fScale and are divided by it
// when drawn.
bool CFFSpace::FFTextOutCustom(int32_t x, int32_t y, const wchar_t* str, uint32_t count, int32_t* dx,
                               tagPDPoint& currentPos, FFFontDesc_tag* desc, int16_t /*value*/, uint8_t /*byte*/) {
  if (str == nullptr || count == 0 || desc == nullptr) return false;  // no glyphs, no box
  if (m_pCurScaler == nullptr || m_pContext == nullptr || m_wCurFontCode == kNoFont) return false;
  const uint8_t bits = m_byGreyLevel == 0 ? 1 : 8;
  FFTextOutInfo_tag info;
  std::vector<int32_t> fitted;
  if (!PrepareLayout(x, y, str, count, dx, fitted, info, currentPos, false)) return false;
  const int32_t dir = m_nYAxis < 0 ? -1 : 1;
  const bool rtl = info.rightToLeft != 0;
  // A scale of 0 is treated as 1, because the drawing below divides by it.
  const double scale = m_fScale != 0 ? m_fScale : 1.0;

  const uint64_t w = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(info.right) - info.left));
  const uint64_t h = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(info.bottom) - info.top));
  // The box is in pixels of the image's scale.
  const platform::gfx::Rect clip = m_pContext->ClipBoundingBox();
  // The clip is in context units, so it is multiplied by the scale before the box origin is taken
  // off: at scale 2, a clip edge at 30 and a left of 50 give column 10.
  const Window win = WindowOf(w, h, info.top <= info.bottom, clip.min_x() * scale - info.left,
                              clip.min_y() * scale - info.top, clip.max_x() * scale - info.left,
                              clip.max_y() * scale - info.top);
  const uint64_t ww = win.Width(), wh = win.Height();
  const uint64_t size = 4 * ww * wh;
  if (size > kMaxImageBytes) return false;
  bool drawn = false;
  if (size != 0) {
    std::vector<uint8_t> image;
    try {
      image.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Every pixel gets the text colour with alpha 0, so FFMakeDIB only has to write alpha.
    for (size_t i = 0; i < image.size(); i += 4) {
      image[i] = static_cast<uint8_t>(desc->blue);
      image[i + 1] = static_cast<uint8_t>(desc->green);
      image[i + 2] = static_cast<uint8_t>(desc->red);
      image[i + 3] = 0;
    }
    int64_t penX = static_cast<int64_t>(info.startX) - static_cast<int64_t>(info.left) * 65536;
    int64_t penY = static_cast<int64_t>(info.startY) - static_cast<int64_t>(info.top) * 65536;
    for (uint32_t i = 0; i < count; ++i) {
      if (!FFRenderGlyph(static_cast<char32_t>(str[i]))) return false;
      const platform::gfx::GlyphBitmap& g = m_pCurScaler->glyph;
      int64_t advX = g.advance_x, advY = g.advance_y;
      if (dx != nullptr) GivenAdvance(dx[i], advX, advY);
      // Right-to-left text moves the pen before placing the glyph and left-to-right after, so in
      // both cases the glyph occupies the advance just used.
      if (rtl) penX -= advX;
      const int64_t gx = Pixel(penX) + (g.left >> 6);
      const int64_t gy = Pixel(penY) + dir * (g.top >> 6);
      // There is no range test as in FFTextOut: a glyph that falls outside the image loses those
      // pixels in FFMakeDIB and the string continues.
      const int64_t row = static_cast<int64_t>(h) - g.height - std::llabs(gy);
      // Into the window: columns from its left, rows from its bottom.
      FFMakeDIB(Clamp32(gx - win.x0), Clamp32(row - (static_cast<int64_t>(h) - win.y1)), m_pCurScaler, bits,
                image.data(), static_cast<uint32_t>(size), static_cast<uint32_t>(4 * ww), 0, 0, 0, 0);
      if (!rtl) penX += advX;
      penY += dir * advY;
    }
    const double left = static_cast<double>(info.left) + static_cast<double>(win.x0);
    const double top = static_cast<double>(info.top) + static_cast<double>(win.y0);
    // Position and size are divided by the same scale, so an image 200 pixels wide at scale 2
    // covers 100 context units.
    DrawImageBytes(image.data(), static_cast<uint32_t>(ww), static_cast<uint32_t>(wh), left / scale, top / scale,
                   static_cast<double>(ww) / scale, static_cast<double>(wh) / scale, *desc);
    drawn = true;
  }
  // Underline and strike-out from the layout's end points, which already
  // follow the turned baseline, drawn at the image's scale.
  if (m_pCurDesc != nullptr) {
    auto line = [&](const FFPoint_tag& a, const FFPoint_tag& b) {
      StrokeLine(a.x / scale, a.y / scale, b.x / scale, b.y / scale, m_fontInfo.underlineThick / scale, *desc);
    };
    if ((m_pCurDesc->style & 0x08) != 0) line(info.underlineStart, info.underlineEnd);
    if ((m_pCurDesc->style & 0x04) != 0) line(info.strikeStart, info.strikeEnd);
  }
  return drawn;
}
