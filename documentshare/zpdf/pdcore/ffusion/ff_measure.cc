// Measurement and layout of strings in the space's current font.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "documentshare/zpdf/pdcore/ffusion/ff_fixed.h"
#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

using ffusion::Clamp32;
using ffusion::Pixel;
using ffusion::RoundAway;

namespace {

constexpr uint16_t kNoFont = 0xFFFF;

}  // namespace

// dx is a length along the baseline in enlarged pixels. It is split by the angle into 16.16 parts
// and the enlargement is divided out: dx 10 at angle 0 and enlargement 2 gives advX 327680, or 5
// pixels.
void CFFSpace::GivenAdvance(int32_t dx, int64_t& advX, int64_t& advY) const {
  const double enlarge = m_fEnlarge != 0 ? m_fEnlarge : 1.0;
  double ax = 0, ay = 0;
  FFTransformXFunits(dx, ax, ay);
  advX = RoundAway(ax / enlarge);
  advY = RoundAway(ay / enlarge);
}

// The current scaler goes through FFRenderGlyph and its cache. Another scaler renders into
// m_otherGlyph and leaves the current glyph alone. The next render of the same kind overwrites the
// result, so read it first.
const platform::gfx::GlyphBitmap* CFFSpace::RenderOn(const T2K* scaler, char32_t character) {
  if (scaler == nullptr || !scaler->face) return nullptr;
  if (scaler == m_pCurScaler) return FFRenderGlyph(character) ? &m_pCurScaler->glyph : nullptr;
  // Scalers of one typeface share a face, so size and matrix are set again before the render.
  if (!scaler->face->SetSize(scaler->width, scaler->height, scaler->matrix)) return nullptr;
  if (!scaler->face->Render(character, m_byGreyLevel == 0, m_otherGlyph)) return nullptr;
  return &m_otherGlyph;
}

// Adds up in 16.16 and rounds to pixels once at the end, so rounding errors do not pile up. A
// character that fails to render adds neither its advance nor its kerning.
int32_t CFFSpace::MeasureTextInX(const T2K* scaler, const wchar_t* str, uint32_t count) {
  if (scaler == nullptr || !scaler->face) return 0;
  const int unitsPerEm = scaler->face->info().units_per_em;
  int64_t total = 0;  // 16.16
  for (uint32_t i = 0; i < count; ++i) {
    const platform::gfx::GlyphBitmap* g = RenderOn(scaler, static_cast<char32_t>(str[i]));
    if (g == nullptr) continue;
    total += g->advance_x;
    if (i + 1 < count && unitsPerEm > 0) {
      const int32_t kern = scaler->face->Kerning(static_cast<char32_t>(str[i]), static_cast<char32_t>(str[i + 1]));
      // Kerning comes in font units: -100 at height 20 with 1000 units per em is -131072, or -2
      // pixels.
      total += static_cast<int64_t>(kern) * scaler->height * 65536 / unitsPerEm;
    }
  }
  return Clamp32((total + 32768) >> 16);
}

// Given advances settle the width even with no font selected. Otherwise the first scaler of the
// current font whose face has a glyph for the whole string does the measuring, or the current
// scaler if none has.
int32_t CFFSpace::FFGetTextExtent(const wchar_t* str, uint32_t count, const int32_t* dx) {
  if (str == nullptr || count == 0) return 0;
  if (dx != nullptr) {
    double sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += dx[i];
    const double enlarge = m_fEnlarge != 0 ? m_fEnlarge : 1.0;
    return Clamp32(static_cast<int64_t>(sum / enlarge + 0.5));
  }
  if (m_wCurFontCode == kNoFont || !m_engine) return 0;
  FontSlot* slot = SlotOf(m_wCurFontCode);
  if (slot == nullptr) return 0;
  const T2K* chosen = m_pCurScaler;
  for (const auto& scaler : slot->scalers) {
    if (!scaler || !scaler->face) continue;
    bool all = true;
    for (uint32_t i = 0; i < count && all; ++i) all = scaler->face->GlyphIndex(static_cast<char32_t>(str[i])) != 0;
    if (all) {
      chosen = scaler.get();
      break;
    }
  }
  return MeasureTextInX(chosen, str, count);
}

// Trailing spaces are not measured, nor are their dx entries. One character is kept, so a string
// of spaces has the width of a single space.
int32_t CFFSpace::FFGetUnderlineExtent(const wchar_t* str, uint32_t count, const int32_t* dx) {
  if (str == nullptr) return 0;
  while (count > 1 && str[count - 1] == L' ') --count;
  return FFGetTextExtent(str, count, dx);
}

void CFFSpace::FFTransformXFunits(int32_t a, double& x, double& y) const {
  x = static_cast<double>(a) * m_nCosine16;
  y = static_cast<double>(a) * m_nSine16;
}

// Ratio 0.5 and height 20 subtract 6.5 from y; ratio 1 leaves it alone.
void CFFSpace::FFTransformYFunits(double ratio, double height, double& y) const {
  y -= (1 - ratio) * height * 0.65;
}

// Finds the pen's start on the baseline, in 16.16, from a reference point in whole pixels: back
// along the rotated line by the text width, then across it by ascent or descent. Without both
// alignment flags the outputs stay untouched, so callers must set them beforehand.
void CFFSpace::FFCalculateStartPos(int32_t x, int32_t y, int32_t extent, const FFLogFontInfo_tag& m,
                                   int32_t& startX, int32_t& startY, uint8_t /*rightToLeft*/) const {
  const int64_t X = static_cast<int64_t>(x) * 65536;
  const int64_t Y = static_cast<int64_t>(y) * 65536;
  const int64_t w = extent;
  const int64_t A = m.ascent;
  const int64_t D = m.descent;
  const int64_t dir = m_nYAxis < 0 ? -1 : 1;
  const int64_t s = m_nSine16, c = m_nCosine16, sh = m_nSineHalf16, ch = m_nCosineHalf16;
  int64_t sx = 0, sy = 0;
  const int horizontal = ffusion::HorizontalOf(m_dwAlign);
  const int vertical = ffusion::VerticalOf(m_dwAlign);
  if (horizontal < 0 || vertical < 0) return;
  // The along-the-line shift of the alignment, then the vertical one.
  const int64_t alongX = horizontal == 0 ? 0 : horizontal == 1 ? w * ch : w * c;
  // The half sine and cosine centre the text without a division: extent 40 at angle 0 gives 40 *
  // 32768, or 20 pixels, so x 100 starts at 80.
  const int64_t alongY = horizontal == 0 ? 0 : horizontal == 1 ? w * sh : w * s;
  sx = X - alongX;
  sy = Y - dir * alongY;
  if (vertical == 0) {
    // The baseline goes one ascent below a top reference point; baseline alignment needs no shift.
    sx += A * s;
    sy -= dir * A * c;
  } else if (vertical == 2) {
    sx -= D * s;
    sy += dir * D * c;
  }
  startX = Clamp32(sx);
  startY = Clamp32(sy);
}

// Walks the pen over the string and joins the glyph boxes. The start is stored in 16.16, the end
// and the box in whole pixels. A glyph that cannot be rendered gives false, with the box not
// written.
bool CFFSpace::FFGetTextBoundBox(const wchar_t* str, uint32_t count, const int32_t* dx, FFTextOutInfo_tag* info) {
  if (info == nullptr) return false;
  info->endX = info->endY = 0;
  int32_t startX = 0, startY = 0;
  FFCalculateStartPos(info->x, info->y, info->extent, m_fontInfo, startX, startY, info->rightToLeft);
  info->startX = startX;
  info->startY = startY;
  const int32_t dir = m_nYAxis < 0 ? -1 : 1;
  const bool rtl = info->rightToLeft != 0;
  int64_t penX = startX, penY = startY;
  // The box starts inside out so that the first glyph replaces its sides; top and bottom swap
  // their start values with the y direction.
  int32_t left = 32767, right = -32767, top = dir * -32767, bottom = dir * 32767;
  for (uint32_t i = 0; str != nullptr && i < count; ++i) {
    if (!FFRenderGlyph(static_cast<char32_t>(str[i]))) return false;
    const platform::gfx::GlyphBitmap& g = m_pCurScaler->glyph;
    int32_t gl = Pixel(Clamp32(penX)) + (g.left >> 6);
    // In right-to-left text the pen stands at the glyph's right edge, so the box moves left by the
    // advance.
    if (rtl) gl -= g.advance_x >> 16;
    const int32_t gr = gl + g.width;
    const int32_t gt = Pixel(Clamp32(penY)) + dir * (g.top >> 6);
    const int32_t gb = gt - dir * g.height;
    left = std::min(left, gl);
    right = std::max(right, gr);
    if (dir < 0) {
      top = std::min(top, gt);
      bottom = std::max(bottom, gb);
    } else {
      top = std::max(top, gt);
      bottom = std::min(bottom, gb);
    }
    int64_t advX = g.advance_x, advY = g.advance_y;
    if (dx != nullptr) GivenAdvance(dx[i], advX, advY);
    penX += rtl ? -advX : advX;
    penY += dir * advY;
  }
  if (left > right) std::swap(left, right);
  info->left = left;
  info->right = right;
  info->top = top;
  info->bottom = bottom;
  info->endX = Pixel(Clamp32(penX));
  info->endY = Pixel(Clamp32(penY));
  return true;
}

// Both points must use the same unit. dir makes a positive angle turn counter-clockwise for either
// y direction: with y downwards, a point 10 to the right of c turned by 90 degrees ends 10 above
// it.
void CFFSpace::FFRotatePoint16Dot16(tagPDPoint& p, tagPDPoint c) const {
  const double dir = m_nYAxis < 0 ? -1 : 1;
  const double dx = static_cast<double>(p.x) - c.x;
  const double dy = static_cast<double>(p.y) - c.y;
  p.x = Clamp32(c.x + static_cast<int64_t>(dx * m_dCosine - (dir * dy) * m_dSine));
  p.y = Clamp32(c.y + static_cast<int64_t>((dx * dir) * m_dSine + dy * m_dCosine));
}

// Builds an upright rectangle from the alignment, then turns it and the underline and strike-out
// lines about the reference point. underlineExtent must be measured first, as it gives the width.
void CFFSpace::FFGetTextOuterBoundPolygon(FFTextOutInfo_tag& info, const FFLogFontInfo_tag& m) const {
  const int64_t X = static_cast<int64_t>(info.x) * 65536;
  const int64_t Y = static_cast<int64_t>(info.y) * 65536;
  const int64_t W = static_cast<int64_t>(info.underlineExtent) * 65536;
  const int64_t dir = m_nYAxis < 0 ? -1 : 1;
  const bool rtl = info.rightToLeft != 0;
  const int horizontal = ffusion::HorizontalOf(m_dwAlign);
  const int vertical = ffusion::VerticalOf(m_dwAlign);
  // In 16.16 until the end.
  int64_t poly[4][2];
  for (int i = 0; i < 4; ++i) {
    poly[i][0] = static_cast<int64_t>(info.polygon[i].x);
    poly[i][1] = static_cast<int64_t>(info.polygon[i].y);
  }
  if (horizontal >= 0 && vertical >= 0) {
    int64_t xl = X, xr = rtl ? X - W : X + W;
    if (horizontal == 1) {
      xl = X - W / 2;
      xr = X + W / 2;
    } else if (horizontal == 2) {
      xl = X - W;
      xr = X;
    }
    int64_t y1 = Y, y2 = Y - dir * m.emHeight * 65536;
    if (vertical == 1) {
      y1 = Y + dir * m.ascent * 65536;
      y2 = Y - dir * m.descent * 65536;
    } else if (vertical == 2) {
      y1 = Y + dir * m.emHeight * 65536;
      y2 = Y;
    }
    const int64_t p[4][2] = {{xl, y1}, {xl, y2}, {xr, y2}, {xr, y1}};
    std::copy(&p[0][0], &p[0][0] + 8, &poly[0][0]);
  }
  // Both lines are measured down from the top edge: ascent 12 and underlinePos -2 give 14 pixels,
  // which is 2 below the baseline.
  const int64_t under = poly[0][1] - dir * (static_cast<int64_t>(m.ascent) - m.underlinePos) * 65536;
  const int64_t strike = poly[0][1] - dir * (static_cast<int64_t>(m.ascent) - m.strikeOutPos) * 65536;
  const tagPDPoint centre{Clamp32(X), Clamp32(Y)};
  auto place = [&](int64_t x, int64_t y, FFPoint_tag& out) {
    tagPDPoint q{Clamp32(x), Clamp32(y)};
    FFRotatePoint16Dot16(q, centre);
    out.x = q.x >> 16;
    out.y = q.y >> 16;
  };
  place(poly[0][0], under, info.underlineStart);
  place(poly[3][0], under, info.underlineEnd);
  place(poly[0][0], strike, info.strikeStart);
  place(poly[3][0], strike, info.strikeEnd);
  for (int i = 0; i < 4; ++i) place(poly[i][0], poly[i][1], info.polygon[i]);
}

// True when the given advances are at most 1.4 times the natural ones, or 10 times for a space: dx
// 15 against 10 pixels gives false. The last character is not checked, and advances near 0 give
// false.
bool CFFSpace::IsNeedAdjust(const T2K* scaler, const wchar_t* str, uint32_t count, const int32_t* dx) {
  if (scaler == nullptr || str == nullptr || dx == nullptr || count <= 2) return false;
  int64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += dx[i];
  // The whole width sits in the first entry, so there are no single advances to compare.
  if (dx[1] == 0 && dx[0] == sum) return true;
  const float enlarge = m_fEnlarge != 0 ? m_fEnlarge : 1.0f;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const platform::gfx::GlyphBitmap* g = RenderOn(scaler, static_cast<char32_t>(str[i]));
    if (g == nullptr) return false;
    const float adv = static_cast<float>(Pixel(g->advance_x));
    if (std::fabs(adv) < 0.01f || std::fabs(static_cast<float>(dx[i])) < 0.01f) return false;
    const float ratio = (static_cast<float>(dx[i]) / enlarge) / adv;
    if (ratio > (str[i] == L' ' ? 10.0f : 1.4f)) return false;
  }
  return true;
}

// Replaces dx with advances close to the natural ones that fill info->extent. Natural widths with
// kerning go into layout, FF_LayoutString fits them to the target, and the result is scaled back.
// layout needs room for count entries; the early returns leave dx as it came.
void CFFSpace::FFGetTextBestAdvance(const wchar_t* str, uint32_t count, int32_t* dx, FFTextOutInfo_tag* info,
                                    T2KLayout* layout) {
  if (m_pCurScaler == nullptr || !m_pCurScaler->face || !m_cache || layout == nullptr || str == nullptr ||
      dx == nullptr || info == nullptr || count == 0) {
    return;
  }
  // The extra zeroed entry ends the array, since FF_LayoutString runs until charCode 0.
  std::vector<T2KCharInfo> chars(static_cast<size_t>(count) + 1);
  for (uint32_t i = 0; i < count; ++i) {
    if (!FFRenderGlyph(static_cast<char32_t>(str[i]))) return;
    const platform::gfx::GlyphBitmap& g = m_pCurScaler->glyph;
    // A unit of code 0 would end the engine's array early.
    const auto code = static_cast<int16_t>(static_cast<uint32_t>(str[i]) & 0xFFFF);
    chars[i] = T2KCharInfo{code != 0 ? code : int16_t{-1}, static_cast<int16_t>(g.glyph_index),
                           g.advance_x, g.advance_y, g.linear_advance_x, g.linear_advance_y, g.left, g.top, g.width,
                           g.height};
  }
  // The ideal widths: each advance with the kerning to the next character.
  const int unitsPerEm = m_pCurScaler->face->info().units_per_em;
  for (uint32_t i = 0; i < count; ++i) {
    int64_t x = chars[i].xAdvance;
    if (i + 1 < count && unitsPerEm > 0) {
      const int32_t kern = m_pCurScaler->face->Kerning(static_cast<char32_t>(str[i]), static_cast<char32_t>(str[i + 1]));
      x += static_cast<int64_t>(kern) * m_pCurScaler->height * 65536 / unitsPerEm;
    }
    layout[i] = T2KLayout{Clamp32(x), chars[i].yAdvance};
  }
  bool yAxis = false;
  int32_t F = m_nCosine16;
  // The fit runs along y once sine / cosine reaches 0.5 in size: 30 degrees gives about 0.58 and
  // takes y, 20 degrees gives 0.36 and stays on x.
  if (m_nSine16 != 0 && (m_nCosine16 == 0 || std::abs(static_cast<int64_t>(util_FixDiv(m_nSine16, m_nCosine16))) >= 32768)) {
    yAxis = true;
    F = m_nSine16;
  }
  const float enlarge = m_fEnlarge != 0 ? m_fEnlarge : 1.0f;
  auto axis = [&](const T2KLayout& l) { return yAxis ? l.yAdvance : l.xAdvance; };
  const float last = static_cast<float>(axis(layout[count - 1]) >> 16) * enlarge;
  if (std::fabs(last) < 0.01f) return;
  int64_t target = 0;
  // A last advance over 1.5 times its natural width keeps its slack out of the fit. With extent
  // 100, last dx 30 and natural width 10, kept is 69 and the target 79.
  if (static_cast<float>(dx[count - 1]) / last > 1.5f) {
    const int64_t kept = static_cast<int64_t>(info->extent - (dx[count - 1] / enlarge + 0.5f));
    target = (kept * F + axis(layout[count - 1])) >> 16;
  } else {
    target = (static_cast<int64_t>(info->extent) * F) >> 16;
  }
  int32_t t[2] = {0, 0};
  t[yAxis ? 1 : 0] = Clamp32(target);
  FF_LayoutString(chars.data(), t, layout);
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t scaled = Clamp32(static_cast<int64_t>(static_cast<double>(axis(layout[i])) * enlarge));
    dx[i] = util_FixDiv(scaled, F) >> 16;
  }
}

// Fits one axis to a whole-pixel target: a small error is spread evenly; a larger one goes to the
// spaces first, then in whole pixels to the characters, then as fractions. E is the excess in
// pixels, and d and e carry the sign that brings it towards 0.
void CFFSpace::FF_LayoutString(const T2KCharInfo* chars, const int32_t target[2], T2KLayout* layout) {
  if (chars == nullptr || target == nullptr || layout == nullptr) return;
  const bool xAxis = target[0] != 0;
  auto adv = [&](size_t i) -> int32_t& { return xAxis ? layout[i].xAdvance : layout[i].yAdvance; };
  int64_t acc = 0, S = 0, B = 0;
  int64_t N = 0;
  int spaces = 0;
  for (size_t i = 0; chars[i].charCode != 0; ++i) {
    acc += adv(i);
    // S takes the whole pixels while acc carries the fraction on to the next character.
    S += acc >> 16;
    acc &= 65535;
    ++N;
    if (chars[i].charCode == 32) {
      ++spaces;
      B = xAxis ? chars[i].linearXAdvance : chars[i].linearYAdvance;
    }
  }
  int64_t E = S - (xAxis ? target[0] : target[1]);
  if (N == 0) return;
  const int64_t d = E > 0 ? -1 : 1;
  const int64_t e = E > 0 ? -65536 : 65536;
  if (-N <= E && E <= N) {
    const float f = std::fabs(static_cast<float>(E) / static_cast<float>(N));
    float moved = 0;
    for (int64_t i = 0; i < N; ++i) {
      adv(static_cast<size_t>(i)) = Clamp32(adv(static_cast<size_t>(i)) + static_cast<int64_t>(static_cast<float>(e) * f));
      moved += static_cast<float>(d) * f;
    }
    E = static_cast<int64_t>(static_cast<float>(E) + moved);
  }
  if (E != 0 && spaces > 0) {
    bool going = true;
    while (going && E != 0) {
      for (int64_t i = 0; i < N && going && E != 0; ++i) {
        if (chars[i].charCode != 32) continue;
        const int64_t next = adv(static_cast<size_t>(i)) + e;
        // A space may shrink to just over half its linear advance or grow to twice it. The first
        // space to hit a limit ends this step for the others too.
        if (next < B / 2 + 1 || next > 2 * B) {
          going = false;
          break;
        }
        adv(static_cast<size_t>(i)) = Clamp32(next);
        E += d;
      }
    }
  }
  // E 25 over 10 characters takes 2 pixels from each and leaves 5.
  if (std::llabs(E) >= N) {
    const int64_t g = std::llabs(E / N);
    for (int64_t i = 0; i < N; ++i) adv(static_cast<size_t>(i)) = Clamp32(adv(static_cast<size_t>(i)) + e * g);
    E += d * g * N;
  }
  if (E != 0) {
    // Those 5 pixels over 10 characters are 32768 each, half a pixel.
    const int64_t h = std::llabs(E) * 65536 / N;
    for (int64_t i = 0; i < N; ++i) {
      adv(static_cast<size_t>(i)) = Clamp32(adv(static_cast<size_t>(i)) + (E > 0 ? -h : h));
    }
  }
}
