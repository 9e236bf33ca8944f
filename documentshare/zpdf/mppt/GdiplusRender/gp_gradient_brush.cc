/*
 * Paints gradient fills through one stop-list route: simple and extended gradient records are
 * converted into a tagPDPptXMLGradFill, whose pathKind then selects the linear, circle or
 * rectangle painter. Each painter turns the stops into sorted colours and positions, measures its
 * geometry from the shape's box by percentages, and clips to the path already current in the
 * context. The path argument of the factory methods is only tested for null and measured, so the
 * caller has to have put the outline into the context beforehand. Stop colours hold red in the low
 * byte until MakeARGB moves them into the Color layout.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/gp_gradient.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_util.h"
#include "platform/gfx/bitmap_context.h"

namespace GdiplusRender {

namespace {

using platform::gfx::Gradient;
using platform::gfx::Point;
using platform::gfx::Rect;

// Colour has red in the low byte, so 0x820000 is a dark blue; position is a percentage from 0 to
// 100.
struct PresetStop {
  uint32_t colour;
  int32_t position;
};
struct Preset {
  std::vector<PresetStop> stops;
  size_t secondFrom;  // stops from this index take transparency 2 (0: none)
};

// Entry k serves preset number k + 1. The table must keep 24 entries, since fillGsOfXmlGradFill
// checks the number against 24 and not against the size.
const std::vector<Preset>& Presets() {
  static const std::vector<Preset> presets = {
      {{{0x820000, 0}, {0x8F0066, 30}, {0x6600BA, 65}, {0x0000FF, 90}, {0x0082FF, 100}}, 2},
      {{{0x000000, 0}, {0x400000, 20}, {0x400040, 50}, {0x40008F, 75}, {0x0073F2, 89}, {0x00BFFF, 100}}, 3},
      {{{0x000000, 0}, {0x8C120A, 40}, {0xC71C18, 70}, {0xD40570, 88}, {0x913D8C, 100}}, 2},
      {{{0xFF9E5E, 0}, {0xFFC285, 40}, {0xEBD6C4, 70}, {0xFAEBFF, 100}}, 0},
      {{{0xF5EBDC, 0}, {0xC3A783, 8}, {0xB98F76, 13}, {0xC3A783, 21}, {0xFFFFFF, 52}, {0x63659C, 56},
        {0x2D3080, 58}, {0x4E52C0, 71}, {0xD4DAEB, 94}, {0x1C2655, 100}}, 0},
      {{{0xCB9FFC, 0}, {0x49B0F8, 13}, {0x49B0F8, 21}, {0xF2E7FE, 63}, {0xA052F9, 67}, {0x4908C5, 69},
        {0x853EB4, 82}, {0x49B0F8, 100}}, 0},
      {{{0xA8D403, 0}, {0xE0D621, 25}, {0xE68700, 75}, {0xBF5C00, 100}}, 0},
      {{{0xFFCCCC, 0}, {0xFFCC99, 18}, {0xFF6699, 36}, {0xFF99CC, 61}, {0xFFCC99, 82}, {0xFFCCCC, 100}}, 0},
      {{{0x00F2FF, 0}, {0x007AFF, 45}, {0x0003FF, 70}, {0x08084D, 100}}, 0},
      {{{0xC48884, 0}, {0xFFDED4, 53}, {0xFFDED4, 83}, {0x94AB96, 100}}, 0},
      {{{0xCFEBDD, 0}, {0x6EB89C, 50}, {0x136B15, 100}}, 0},
      {{{0xFF9933, 0}, {0xCCCC00, 16}, {0xFF9999, 47}, {0x92672E, 60}, {0xCC3333, 71}, {0xFF7011, 81},
        {0x996600, 100}}, 0},
      {{{0xC7EAFB, 0}, {0xF2E7FE, 18}, {0x7DC7FA, 36}, {0x7DA9FB, 61}, {0x9CD4FB, 82}, {0xF2E7FE, 100}}, 0},
      {{{0xD1EFFF, 0}, {0xD5EBF0, 65}, {0x9FC3D1, 100}}, 0},
      {{{0x9CB1D6, 0}, {0x6C9ED4, 30}, {0x2855A6, 70}, {0x123066, 100}}, 0},
      {{{0xAB03A6, 0}, {0xFB1908, 21}, {0x4B8D1A, 35}, {0x00FFFF, 52}, {0x173FEE, 73}, {0x6617E8, 88},
        {0xAB03A6, 100}}, 0},
      {{{0x9933FF, 0}, {0x3366FF, 25}, {0x00FFFF, 50}, {0x8FA701, 75}, {0xFF6633, 100}}, 0},
      {{{0xACDCE6, 0}, {0x8AD7E6, 12}, {0x4CACC7, 30}, {0x8AD7E6, 45}, {0x4CACC7, 77}, {0xACDCE6, 100}}, 0},
      {{{0xAEE4FB, 0}, {0x2A92BD, 13}, {0x2A92BD, 21}, {0xAEE4FB, 63}, {0x2A92BD, 67}, {0x175E83, 69},
        {0x4989A2, 82}, {0xB7E3FA, 100}}, 0},
      {{{0x005682, 0}, {0x00A8FF, 13}, {0x005682, 28}, {0x00A8FF, 43}, {0x005682, 58}, {0x00A8FF, 72},
        {0x005682, 87}, {0x00A8FF, 100}}, 0},
      {{{0xFFFFFF, 0}, {0x1F1F1F, 16}, {0xFFFFFF, 18}, {0x636363, 42}, {0xCFCFCF, 53}, {0xCFCFCF, 66},
        {0x1F1F1F, 76}, {0xFFFFFF, 79}, {0x7F7F7F, 100}}, 0},
      {{{0xCBCBCB, 0}, {0x5F5F5F, 13}, {0x5F5F5F, 21}, {0xFFFFFF, 63}, {0xB2B2B2, 67}, {0x292929, 69},
        {0x777777, 82}, {0xEAEAEA, 100}}, 0},
      {{{0xFFFFFF, 0}, {0xE6E6E6, 7}, {0x96847D, 32}, {0xE6E6E6, 47}, {0x96847D, 85}, {0xE6E6E6, 100}}, 0},
      {{{0x820000, 0}, {0xFF4700, 13}, {0x820000, 28}, {0xFF4700, 43}, {0x820000, 58}, {0xFF4700, 72},
        {0x820000, 87}, {0xFF4700, 100}}, 0},
  };
  return presets;
}

// s0..s(n-1), s(n-2)..s0: the first half at half positions, the second
// mirrored about 100.
std::vector<tagPDPptgs> Mirrored(const std::vector<tagPDPptgs>& in) {
  const size_t n = in.size();
  if (n == 0) return {};
  std::vector<tagPDPptgs> out(in);
  // For positions 0, 50, 100 the list grows to five stops at 0, 25, 50, 75, 100. The middle stop
  // occurs once, because copying back starts at n - 2.
  for (size_t i = n - 1; i-- > 0;) out.push_back(in[i]);
  for (size_t i = 0; i < n; ++i) out[i].position /= 2;
  // Reads entries the loop above has already halved, so the two loops cannot change places. With n
  // = 3, index 3 takes 100 - out[1] and index 4 takes 100 - out[0].
  for (size_t i = n; i < out.size(); ++i) out[i].position = 100 - out[2 * n - 2 - i].position;
  return out;
}

// scale sets what a full channel becomes: 255 gives 1.0, 256 about 0.996. The shorter of the two
// lists decides the number of stops.
Gradient MakeGradient(const std::vector<Color>& colours, const std::vector<float>& positions, double scale) {
  Gradient g;
  for (size_t i = 0; i < colours.size() && i < positions.size(); ++i) {
    const Color& c = colours[i];
    g.stops.push_back({positions[i], {c.GetR() / scale, c.GetG() / scale, c.GetB() / scale, c.GetA() / scale}});
  }
  return g;
}

Point P(const tagPOINT& p) { return {double(p.x), double(p.y)}; }

}  // namespace

// A gradientKind other than 1, 2 or 3 leaves the list empty and still returns true; the painters
// later decline an empty list. Only a preset number outside 1 to 24 fails.
bool fillGsOfXmlGradFill(XmlGradFill& out, const tagPDPptGradientFillEx& fill) {
  out.stops.clear();
  if (fill.gradientKind == 3) {
    if (fill.preset < 1 || fill.preset > 24) return false;
    const Preset& preset = Presets()[size_t(fill.preset - 1)];
    for (size_t i = 0; i < preset.stops.size(); ++i) {
      // Preset 1 has secondFrom 2, so its stops at 0 and 30 take transparency1 and those at 65, 90
      // and 100 take transparency2.
      const bool second = preset.secondFrom != 0 && i >= preset.secondFrom;
      out.stops.push_back({preset.stops[i].colour, second ? fill.transparency2 : fill.transparency1,
                           preset.stops[i].position});
    }
  } else if (fill.gradientKind == 1 || fill.gradientKind == 2) {
    out.stops.push_back({fill.color1, fill.transparency1, 0});
    out.stops.push_back({fill.color2, fill.transparency2, 100});
  }
  return true;
}

// Starts from a value-initialised record of the linear kind, so a style only sets what differs.
// Angles are in tenths of a degree: 450 becomes 45 in createLineGradientBrush.
std::unique_ptr<XmlGradFill> generateXmlGradFill(const tagPDPptGradientFillEx& fill) {
  auto out = std::make_unique<XmlGradFill>();
  if (!fillGsOfXmlGradFill(*out, fill)) return nullptr;
  tagPDPptXMLGradFill& x = out->fill;
  x.pathKind = 17;
  switch (fill.style) {
    case 1: case 2: case 3: case 4: case 7: case 9: case 128: case 254: {
      std::vector<tagPDPptgs>& s = out->stops;
      if (fill.variant == 2 || fill.variant == 4) std::reverse(s.begin(), s.end());
      if (fill.variant == 3 || fill.variant == 4) s = Mirrored(s);
      if (fill.style == 1) x.linear.angle = 900;
      if (fill.style == 2 || fill.style == 254) x.linear.angle = 0;
      if (fill.style == 3) x.linear.angle = 450;
      if (fill.style == 4) x.linear.angle = 1350;
      if (fill.style == 7 || fill.style == 9) x.pathKind = 23;
      if (fill.style == 128) x.pathKind = 22;
      break;
    }
    // Both rectangles stay zero here, which PercentRect reads as the whole box: the focus falls in
    // its middle and GetFillDirection answers 2.
    case 6: x.pathKind = 22; break;
    case 5:
      x.pathKind = 22;
      switch (fill.variant) {
        // Each variant pairs a focus rectangle with a tile rectangle. A tile value of -100 pushes
        // that edge outwards by a full width or height of the box.
        case 1: x.path.fillToRect = {0, 100, 0, 100}; x.tileRect = {-100, 0, -100, 0}; break;
        case 2: x.path.fillToRect = {100, 0, 0, 100}; x.tileRect = {0, -100, -100, 0}; break;
        case 3: x.path.fillToRect = {0, 100, 100, 0}; x.tileRect = {-100, 0, 0, -100}; break;
        case 4: x.path.fillToRect = {100, 0, 100, 0}; x.tileRect = {0, -100, 0, -100}; break;
        default: break;
      }
      break;
    default: x.linear.angle = 0; break;
  }
  x.rotateWithShape = fill.rotateWithShape;
  // Taken last, because mirroring above can move the vector's storage and change its length. stops
  // points into out->stops, so the record is valid only while this XmlGradFill lives and its
  // vector is not resized.
  x.stopCount = static_cast<int32_t>(out->stops.size());
  x.stops = out->stops.empty() ? nullptr : out->stops.data();
  return out;
}

// Transparency is a fraction: 0.5 gives 127.5 and so alpha 127. Values of 1 and above give 0,
// values of 0 and below give 255, and NaN is caught by !(a > 0) before the cast. A null stop
// yields opaque white.
Color MakeARGB(const tagPDPptgs* stop) {
  if (stop == nullptr) return Color(0xFFFFFFFFu);
  const double a = (1 - stop->transparency) * 255;
  const uint8_t alpha = !(a > 0) ? 0 : a >= 255 ? 255 : static_cast<uint8_t>(a);
  return Color(Color::MakeARGB(alpha, stop->color & 0xFF, stop->color >> 8 & 0xFF, stop->color >> 16 & 0xFF));
}

// Sorts the inclusive range first to last. The middle element is the pivot, parked at first during
// the scan, which keeps the recursion shallow on lists already in order. Stops with equal
// positions can change places.
void QuickSort(unsigned short* positions, Color* colours, int first, int last) {
  if (first >= last) return;
  auto swap = [&](int i, int j) {
    std::swap(positions[i], positions[j]);
    std::swap(colours[i], colours[j]);
  };
  swap((first + last) / 2, first);
  int marker = first;
  for (int i = first + 1; i <= last; ++i)
    if (positions[i] <= positions[first]) swap(++marker, i);
  swap(first, marker);
  QuickSort(positions, colours, first, marker - 1);
  QuickSort(positions, colours, marker + 1, last);
}

int prepareGradientFillData(const tagPDPptXMLGradFill& fill, std::vector<Color>& colours,
                            std::vector<float>& positions) {
  colours.clear();
  positions.clear();
  if (fill.stopCount <= 0 || fill.stops == nullptr) return 0;
  const size_t n = size_t(fill.stopCount);
  std::vector<Color> c(n);
  std::vector<unsigned short> p(n);
  for (size_t i = 0; i < n; ++i) {
    c[i] = MakeARGB(&fill.stops[i]);
    p[i] = static_cast<unsigned short>(fill.stops[i].position);
  }
  QuickSort(p.data(), c.data(), 0, static_cast<int>(n) - 1);
  // Tested after sorting, on the outermost stops. Positions 20 and 80 come out as 0, 0.2, 0.8, 1
  // with the end colours repeated; a single stop at 50 gives 0, 0.5, 1 in one colour.
  const bool head = p.front() >= 1 && p.front() <= 99, tail = p.back() >= 1 && p.back() <= 99;
  if (head) {
    colours.push_back(c.front());
    positions.push_back(0);
  }
  for (size_t i = 0; i < n; ++i) {
    colours.push_back(c[i]);
    positions.push_back(p[i] / 100.0f);
  }
  if (tail) {
    colours.push_back(c.back());
    positions.push_back(1);
  }
  return 1;
}

// The number says which triangles createRectPathGradientBrush draws: 2 stands for all four, and 0,
// 1, 3 and 4 for two neighbouring ones each. The all-zero test has to come first, because left 0
// and top 0 would otherwise match the case for 4.
int GetFillDirection(const tagPDPptXMLGradFill& fill) {
  const tagPDPptFillRect& r = fill.path.fillToRect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return 2;
  if (r.left == 100 && r.top == 100) return 0;
  if (r.left == 0 && r.top == 100) return 1;
  if (r.left == 50 && r.top == 50) return 2;
  if (r.left == 100 && r.top == 0) return 3;
  if (r.left == 0 && r.top == 0) return 4;
  return 5;
}

namespace {
// Each percentage moves its edge inwards, a negative one outwards. For x 10 and width 200, left 25
// and right 25 give 60 and 160. Opposite values adding up to more than 100 make the edges cross,
// which min and max put back in order.
tagPDRect PercentRect(tagPOINT position, tagSIZE size, const tagPDPptFillRect& pr) {
  const double x = position.x, y = position.y, w = size.cx, h = size.cy;
  const int32_t a = Truncated(x + w * pr.left / 100), b = Truncated(x + w - w * pr.right / 100);
  const int32_t c = Truncated(y + h * pr.top / 100), d = Truncated(y + h - h * pr.bottom / 100);
  return {std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
}
}  // namespace

int CalcuTileRect(tagPOINT position, tagSIZE size, const tagPDPptXMLGradFill& fill, tagPDRect& out) {
  out = PercentRect(position, size, fill.tileRect);
  return 1;
}

int CalcuFillToRect(tagPOINT position, tagSIZE size, const tagPDPptXMLGradFill& fill, tagPDRect& out) {
  out = PercentRect(position, size, fill.path.fillToRect);
  return 1;
}

int CalcuCenterPointOfPathGradientBrush(tagPOINT position, tagSIZE size, const tagPDPptXMLGradFill& fill,
                                        tagPOINT& out) {
  tagPDRect r{};
  CalcuFillToRect(position, size, fill, r);
  out = {Truncated((int64_t{r.left} + r.right) / 2), Truncated((int64_t{r.top} + r.bottom) / 2)};
  return 1;
}

void GetLinearGardientPoint(const Rect& rect, float angleDegrees, Point& start, Point& end) {
  const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  // Works in whole degrees. The remainder keeps its sign, so -90 does not match the case for 270
  // and takes the general route below.
  const int a = Truncated(angleDegrees) % 360;
  switch (a) {
    case 0: start = {x, y + h / 2}, end = {x + w, y + h / 2}; return;
    case 90: start = {x + w / 2, y}, end = {x + w / 2, y + h}; return;
    case 180: start = {x + w, y + h / 2}, end = {x, y + h / 2}; return;
    case 270: start = {x + w / 2, y + h}, end = {x + w / 2, y}; return;
    default: break;
  }
  start = {x, y};
  end = {x + w, y + h};
  // Lengthens the horizontal centre line by e at both ends until it equals the diagonal. A 300 by
  // 400 box has diagonal 500, so e is 250 - 150 = 100 and the line grows from 300 to 500 before it
  // is turned about the centre.
  const int32_t e = Truncated(std::sqrt(w * w + h * h) / 2 - w / 2);
  const tagGemIntPoint ends[2] = {{Truncated(x - e), Truncated(y + h / 2)}, {Truncated(x + w + e), Truncated(y + h / 2)}};
  const tagGemIntPoint c{Truncated(x + w / 2), Truncated(y + h / 2)};
  tagGemIntPoint* turned = RotatePointByDegree(ends, 2, &c, a * 3.141592653589793 / 180);
  if (turned == nullptr) return;
  start = {double(turned[0].x), double(turned[0].y)};
  end = {double(turned[1].x), double(turned[1].y)};
  std::free(turned);
}

bool GradientTriangleFill(CGContext* ctx, Point p0, Point p1, Point p2, const Gradient& gradient) {
  if (ctx == nullptr) return false;
  // Successive calls draw different triangles into one bitmap, and clips intersect, so each clip
  // has to end with its call.
  SavedState saved(*ctx);
  ctx->SetLineWidth(1);
  ctx->BeginPath();
  ctx->MoveTo(p0);
  ctx->LineTo(p1);
  ctx->LineTo(p2);
  ctx->ClosePath();
  ctx->ClipToPath();
  auto shares = [&](Point q) { return p0.x == q.x || p0.y == q.y; };
  const Point m{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
  Point e;
  // Prefers an end that shares a coordinate with p0. With p0 (50, 50), p1 (0, 0) and p2 (0, 100)
  // neither corner does, but the midpoint (0, 50) does and becomes e. Otherwise
  // CalculateMinDisPoint supplies the end, in whole-number coordinates.
  if (shares(p1)) {
    e = p1;
  } else if (shares(p2)) {
    e = p2;
  } else if (shares(m)) {
    e = m;
  } else {
    const tagGemIntPoint a{Truncated(p1.x), Truncated(p1.y)}, b{Truncated(p2.x), Truncated(p2.y)},
        p{Truncated(p0.x), Truncated(p0.y)};
    tagGemIntPoint foot{};
    CalculateMinDisPoint(&a, &b, &p, &foot);
    e = {double(foot.x), double(foot.y)};
  }
  ctx->DrawLinearGradient(gradient, p0, e);
  ctx->DrawLinearGradient(gradient, p0, e);
  return true;
}

int createLineGradientBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float, const tagPOINT&,
                            const tagPDPptXMLGradFill& fill) {
  std::vector<Color> colours;
  std::vector<float> positions;
  if (!prepareGradientFillData(fill, colours, positions)) return 0;
  const Gradient g = MakeGradient(colours, positions, 256);
  tagPDRect t{};
  CalcuTileRect(position, size, fill, t);
  Point start, end;
  GetLinearGardientPoint(Rect(t.left, t.top, double(t.right) - t.left, double(t.bottom) - t.top),
                         fill.linear.angle / 10.0f, start, end);
  SavedState saved(*ctx);
  ctx->ClipToPath();
  ctx->DrawLinearGradient(g, start, end);
  return 1;
}

// Builds the picture in a bitmap from up to four triangles that meet at the focus, then draws it
// through the clip. Returns 0 without stops or when the visible part exceeds the image limits, and
// 1 when nothing is visible.
int createRectPathGradientBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float, const tagPOINT&,
                                const tagPDPptXMLGradFill& fill, int) {
  std::vector<Color> colours;
  std::vector<float> positions;
  if (!prepareGradientFillData(fill, colours, positions)) return 0;
  const Gradient g = MakeGradient(colours, positions, 255);
  tagPDRect t{};
  CalcuTileRect(position, size, fill, t);
  tagPOINT c{};
  CalcuCenterPointOfPathGradientBrush(position, size, fill, c);
  const int d = GetFillDirection(fill);
  // Only the part of the tile rectangle inside the shape's box, and of that
  // only what the clip (the path within the page) leaves visible, is drawn:
  // the same pixels without a buffer for the whole tile. A path's points can
  // span far more than the page. The image lies in user space one pixel a
  // unit, so a few units' margin keeps its cut edges out of sight.
  SavedState saved(*ctx);
  ctx->ClipToPath();
  const Rect clip = ctx->ClipBoundingBox();
  if (clip.IsEmpty()) return 1;
  // Bounds the value before the cast, since converting a double beyond the int64 range is
  // undefined. 4e9 lies outside the 32-bit range, so it never tightens the limits taken from the
  // tile.
  const auto at = [](double v) { return int64_t(std::max(-4e9, std::min(4e9, v))); };
  // Intersects tile, box and clip in 64 bits. Tile -100 to 100, box 0 to 100 and clip 20.5 to 60.2
  // give l = 18 and r = 63, a bitmap 45 wide.
  const int64_t l = std::max({int64_t{t.left}, int64_t{position.x}, at(std::floor(clip.min_x())) - 2});
  const int64_t top = std::max({int64_t{t.top}, int64_t{position.y}, at(std::floor(clip.min_y())) - 2});
  const int64_t r = std::min({int64_t{t.right}, int64_t{position.x} + size.cx, at(std::ceil(clip.max_x())) + 2});
  const int64_t b = std::min({int64_t{t.bottom}, int64_t{position.y} + size.cy, at(std::ceil(clip.max_y())) + 2});
  if (r <= l || b <= top) return 1;
  const int64_t w = r - l, h = b - top;
  if (w > platform::gfx::Image::kMaxSide || h > platform::gfx::Image::kMaxSide ||
      uint64_t(w) * uint64_t(h) > platform::gfx::Image::kMaxPixels)
    return 0;
  // The bitmap's rows run the way the target's user space runs on the
  // device, so it is drawn unflipped: y up under a mirroring transform,
  // else y down.
  const platform::gfx::AffineTransform ctm = ctx->CurrentTransform();
  const bool mirrored = ctm.a * ctm.d - ctm.b * ctm.c < 0;
  platform::gfx::BitmapContext bitmap(static_cast<int>(w), static_cast<int>(h),
                                      mirrored ? platform::gfx::BitmapContext::Origin::kBottomLeft
                                               : platform::gfx::BitmapContext::Origin::kTopLeft);
  // Moves (l, top) to the bitmap's origin, so the triangles below keep their page coordinates even
  // where they reach beyond the bitmap.
  bitmap.Translate(double(-l), double(-top));
  const Point f = P(c), lt{double(t.left), double(t.top)}, lb{double(t.left), double(t.bottom)},
              rb{double(t.right), double(t.bottom)}, rt{double(t.right), double(t.top)};
  // Left, bottom, right and top triangle in turn. Direction 0 draws left and top, 1 right and top,
  // 3 left and bottom, 4 bottom and right.
  if (d == 0 || d == 2 || d == 3) GradientTriangleFill(&bitmap, f, lt, lb, g);
  if (d == 2 || d == 3 || d == 4) GradientTriangleFill(&bitmap, f, lb, rb, g);
  if (d == 1 || d == 2 || d == 4) GradientTriangleFill(&bitmap, f, rb, rt, g);
  if (d == 0 || d == 1 || d == 2) GradientTriangleFill(&bitmap, f, rt, lt, g);
  ctx->DrawImage(Rect(double(l), double(top), double(w), double(h)), bitmap.Snapshot());
  return 1;
}

int createRadialPathGradientBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float, const tagPOINT&,
                                  const tagPDPptXMLGradFill& fill, int) {
  std::vector<Color> colours;
  std::vector<float> positions;
  if (!prepareGradientFillData(fill, colours, positions)) return 0;
  Gradient g = MakeGradient(colours, positions, 255);
  g.extend_start = g.extend_end = true;  // padded: the end colour beyond the end circle
  tagPOINT c{};
  CalcuCenterPointOfPathGradientBrush(position, size, fill, c);
  const int64_t x = position.x, y = position.y, w = size.cx, h = size.cy;
  const int64_t mx = x + w / 2, my = y + h / 2;
  int64_t fx, fy;
  // Finds the corner of the box farthest from the centre, on the opposite side of the middle in
  // both directions. For a box 80 by 100 at the origin and centre (60, 80) that is (0, 0) and the
  // radius is 100, so the circle covers the whole box.
  if (c.x >= mx && c.y >= my)
    fx = x, fy = y;
  else if (c.x >= mx && c.y <= my)
    fx = x, fy = y + h;
  else if (c.x <= mx && c.y >= my)
    fx = x + w, fy = y;
  else
    fx = x + w, fy = y + h;
  const double dx = double(fx - c.x), dy = double(fy - c.y);
  const double radius = std::sqrt(dx * dx + dy * dy);
  SavedState saved(*ctx);
  ctx->ClipToPath();
  ctx->DrawRadialGradient(g, P(c), 0, P(c), radius);
  return 1;
}

}  // namespace GdiplusRender

using GdiplusRender::Truncated;

int CPDGdiplusObjFactory::createGradientBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                              const tagPOINT& centre, const tagPDPptGradientFill& fill,
                                              const GdiplusRender::CGPath* path) {
  tagPDPptGradientFillEx ex{};
  ex.gradientKind = fill.gradientKind;
  ex.style = fill.style;
  ex.variant = fill.variant;
  if (fill.gradientKind == 3) ex.preset = fill.preset;
  if (fill.gradientKind == 2) {
    ex.color1 = fill.color1;
    ex.color2 = fill.color2;
  } else if (fill.gradientKind == 1) {
    ex.color1 = fill.color1;
    const double x = fill.degree;
    uint32_t out = 0;
    // Derives the second colour channel by channel from degree: 0 gives black, 0.5 the colour
    // itself, 1 white. A channel of 100 becomes 50 at 0.25 and 177 at 0.75.
    for (int k = 0; k < 3; ++k) {
      const double c = fill.color1 >> (8 * k) & 0xFF;
      const double v = x >= 0.5 ? c + (255 - c) * (2 * x - 1) : 2 * c * x;
      out |= uint32_t(std::clamp(Truncated(v), 0, 255)) << (8 * k);
    }
    ex.color2 = out;
  }
  return createGradientExBrush(ctx, position, size, angle, centre, ex, path);
}

int CPDGdiplusObjFactory::createGradientExBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                                const tagPOINT& centre, const tagPDPptGradientFillEx& fill,
                                                const GdiplusRender::CGPath* path) {
  // xml has to outlive the painting call, as xml->fill.stops points into it. The result is 0 only
  // for a preset number out of range; what the call below returns is not passed on.
  std::unique_ptr<GdiplusRender::XmlGradFill> xml = GdiplusRender::generateXmlGradFill(fill);
  if (!xml) return 0;
  createXmlGradientBrush(ctx, position, size, angle, centre, xml->fill, path, 0);
  return 1;
}

int CPDGdiplusObjFactory::createXmlGradientBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                                 const tagPOINT& centre, const tagPDPptXMLGradFill& fill,
                                                 const GdiplusRender::CGPath* path, int flag) {
  if (path == nullptr || ctx == nullptr) return 0;
  // A gradient that does not turn with the shape is measured on the turned outline, whose bounding
  // box replaces position and size. The painters ignore angle, so this is the only place where it
  // affects the gradient.
  if (fill.rotateWithShape == 0 && GdiplusRender::HasRotation(angle)) {
    GdiplusRender::CGAffineTransform m;
    GdiplusRender::TransformMatrix(m, centre, angle, 0, 0);
    const platform::gfx::Rect box = path->Transformed(m).BoundingBox();
    position = {Truncated(box.x()), Truncated(box.y())};
    size = {Truncated(box.width()), Truncated(box.height())};
  }
  // generateXmlGradFill yields 17, 22 or 23, so the circle painter at 19 is reached only by
  // callers that pass their own record. Painter results are dropped: an unknown kind or an empty
  // stop list also returns 1.
  switch (fill.pathKind) {
    case 17: GdiplusRender::createLineGradientBrush(ctx, position, size, angle, centre, fill); break;
    case 19: GdiplusRender::createRadialPathGradientBrush(ctx, position, size, angle, centre, fill, flag); break;
    case 22:
    case 23: GdiplusRender::createRectPathGradientBrush(ctx, position, size, angle, centre, fill, flag); break;
    default: break;
  }
  return 1;
}
