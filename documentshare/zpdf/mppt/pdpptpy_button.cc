#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "documentshare/image/gem_transform.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"

static_assert(sizeof(tagPOINT) == sizeof(tagGemIntPoint));

namespace pdpptwin {
namespace {

bool NoFill(const tagPDPptFillFormat* fill) { return fill == nullptr || fill->kind == kPptNone || fill->kind == 5; }
bool NoLine(const tagPDPptLineFormat* line) {
  return line == nullptr || (line->dashStyle == kPptNone && line->pattern == kPptNone);
}

struct K {
  double x, y;
};

// The arguments every button takes.
struct Button {
  GraphicContext* gc;
  unsigned long bevelWidth;
  float angle;
  tagPOINT centre, origin;
  tagSIZE size;
  int flipH, flipV;
  tagPDPptFillFormat* fill;
  tagPDPptLineFormat* line;
  tagPDPptShadowFormat* shadow;
  tagPDPptThreeDFormat* threeD;
  const tagSIZE* reference;
};

int32_t Round(double v) {
  if (std::isnan(v)) return 0;
  const double r = v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v);
  return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}

// The face extents fx and fy.
void Face(const Button& b, double* fx, double* fy) {
  const int64_t twice = 2 * int64_t(b.bevelWidth);
  if (b.reference == nullptr) {
    *fx = *fy = double(std::min(b.size.cx, b.size.cy) - twice);
    return;
  }
  const float base = float(std::min(b.reference->cx, b.reference->cy) - twice);
  *fx = double(float(b.size.cx) / float(b.reference->cx) * base);
  *fy = double(float(b.size.cy) / float(b.reference->cy) * base);
}

// The glyph's points: coefficients times the face, mirrored, moved.
template <size_t N>
std::array<tagPOINT, N> Glyph(const Button& b, const K (&k)[N]) {
  double fx = 0, fy = 0;
  Face(b, &fx, &fy);
  std::array<tagPOINT, N> p{};
  for (size_t i = 0; i < N; ++i)
    p[i] = {k[i].x == 0 ? 0 : Round(k[i].x * fx), k[i].y == 0 ? 0 : Round(k[i].y * fy)};
  auto* g = reinterpret_cast<tagGemIntPoint*>(p.data());
  MirrorPoints1(g, int(N), (b.flipH & 0xFF) != 0 ? 1 : 0, (b.flipV & 0xFF) != 0 ? 1 : 0);
  AddPoints1(g, int(N), b.centre.x, b.centre.y);
  return p;
}

// The frame; a flat one (width 0) counts as drawn.
int Frame(const Button& b) {
  const int r = WindowsPlayBevel(b.gc, b.bevelWidth, b.angle, b.centre, b.origin, b.size, b.flipH, b.flipV, b.fill,
                                 b.line, b.shadow, b.threeD, b.reference);
  return b.bevelWidth == 0 ? 1 : r;
}

tagPDPptFillFormat Shaded(const tagPDPptFillFormat* fill, char level) {
  tagPDPptFillFormat r = AdjustFillFormat(const_cast<tagPDPptFillFormat*>(fill), level);
  if (fill != nullptr && fill->kind != 1 && fill->kind != kPptNone) r.color.transparency = 0.6f;
  return r;
}

template <class Points>
int Polygon(const Button& b, Points&& pts, tagPDPptFillFormat* record) {
  return WindowsPlayPolygon(b.gc, pts.size(), pts.data(), b.angle, b.centre, b.origin, b.size, b.flipH, b.flipV,
                            record, b.line, b.shadow, b.threeD);
}
template <class... P>
std::array<tagPOINT, sizeof...(P)> Pick(P... p) {
  return {p...};
}
int Ellipse(const Button& b, tagPOINT p, tagPOINT q, tagPDPptFillFormat* record) {
  return WindowsPlayEllipse32(b.gc, PDRect32{p.y, p.x, q.y, q.x}, b.angle, b.centre, b.origin, b.size, b.flipH,
                              b.flipV, record, b.line, b.shadow, b.threeD);
}
int Segment(const Button& b, tagPOINT p, tagPOINT q) {
  tagPOINT two[2] = {p, q};
  return WindowsPlayPolyline(b.gc, 2, two, b.angle, b.centre, b.origin, b.size, b.flipH, b.flipV, b.line, b.shadow,
                             b.threeD);
}
template <class Points>
int DirectFill(const Button& b, Points&& pts, tagPDPptFillFormat* record) {
  return FillWindowsPolygon(b.gc, pts.data(), pts.size(), b.origin, b.size, record, b.angle, &b.centre,
                            static_cast<unsigned char>(b.flipH), static_cast<unsigned char>(b.flipV));
}
template <class Points>
int DirectStroke(const Button& b, Points&& pts, bool closed) {
  return closed ? StrokeWindowsPolygon(b.gc, pts.data(), pts.size(), b.line, b.angle, &b.centre)
                : StrokeWindowsPolyline(b.gc, pts.data(), pts.size(), b.line, b.angle, &b.centre);
}

// One shaded polygon per glyph table (the arrow buttons).
template <size_t N>
int OneShadedPolygon(const Button& b, const K (&k)[N]) {
  auto p = Glyph(b, k);
  int r = Frame(b);
  tagPDPptFillFormat dark = Shaded(b.fill, -5);
  return r & Polygon(b, p, &dark);
}

constexpr K kBack[3] = {{0.3578, -0.3578}, {-0.3578, 0}, {0.3578, 0.3578}};
constexpr K kForward[3] = {{-0.3578, -0.3578}, {0.3578, 0}, {-0.3578, 0.3578}};
constexpr K kBeginning[7] = {{-0.3578, -0.3578}, {-0.268, -0.3578}, {-0.268, 0.3578}, {-0.3578, 0.3578},
                             {0.3578, -0.3578},  {-0.1781, 0},      {0.3578, 0.3578}};
constexpr K kEnd[7] = {{0.268, -0.3578},   {0.3578, -0.3578}, {0.3578, 0.3578}, {0.268, 0.3578},
                       {-0.3578, -0.3578}, {0.1781, 0},       {-0.3578, 0.3578}};
constexpr K kHome[15] = {{0, -0.3578},     {-0.3578, 0},       {-0.268, 0},       {-0.268, 0.3578},
                         {-0.0441, 0.3578}, {-0.0441, 0.1781}, {0.0441, 0.1781},  {0.0441, 0.3578},
                         {0.268, 0.3578},   {0.268, 0},        {0.3578, 0},       {0.2239, -0.1356},
                         {0.2239, -0.3121}, {0.134, -0.3121},  {0.134, -0.2255}};
constexpr K kDocument[6] = {{-0.268, -0.3578}, {-0.268, 0.3578},  {0.268, 0.3578},
                            {0.268, -0.1781},  {0.0898, -0.3578}, {0.0898, -0.1781}};
constexpr K kInformation[14] = {{-0.3578, -0.3578}, {0.3578, 0.3578}, {-0.0899, -0.335}, {0.0899, -0.1569},
                                {-0.134, -0.134},   {-0.134, -0.0899}, {-0.067, -0.0899}, {-0.067, 0.2239},
                                {-0.134, 0.2239},   {-0.134, 0.268},   {0.134, 0.268},    {0.134, 0.2239},
                                {0.067, 0.2239},    {0.067, -0.134}};
constexpr K kSound[12] = {{-0.3578, -0.134}, {-0.3578, 0.134}, {-0.134, 0.134}, {0.0898, 0.3578},
                          {0.0898, -0.3578}, {-0.134, -0.134}, {0.1781, -0.134}, {0.3578, -0.268},
                          {0.1781, 0},       {0.3578, 0},       {0.1781, 0.134},  {0.3578, 0.268}};
constexpr K kMovie[19] = {{-0.3578, -0.183}, {-0.3578, -0.0408}, {-0.3072, -0.0408}, {-0.2941, -0.0572},
                          {-0.281, -0.0572}, {-0.281, 0.1585},   {0.2075, 0.1585},   {0.2075, 0.0833},
                          {0.2843, 0.0833},  {0.3235, 0.1258},   {0.3578, 0.1258},   {0.3578, -0.1373},
                          {0.3235, -0.1373}, {0.2843, -0.1095},  {0.2075, -0.1095},  {0.2075, -0.1373},
                          {0.1764, -0.1683}, {-0.2941, -0.1683}, {-0.3072, -0.183}};

template <size_t N>
int BarAndTriangle(const Button& b, const K (&k)[N]) {
  const auto g = Glyph(b, k);
  int r = Frame(b);
  tagPDPptFillFormat dark = Shaded(b.fill, -5);
  r &= Polygon(b, Pick(g[0], g[1], g[2], g[3]), &dark);
  r &= Polygon(b, Pick(g[4], g[5], g[6]), &dark);
  return r;
}

}  // namespace

#define QVX_BUTTON_ARGS                                                                                      \
  GraphicContext *gc, unsigned long bevelWidth, float angle, tagPOINT centre, tagPOINT origin, tagSIZE size, \
      int flipH, int flipV, tagPDPptFillFormat *fill, tagPDPptLineFormat *line, tagPDPptShadowFormat *shadow, \
      tagPDPptThreeDFormat *threeD, const tagSIZE *referenceSize
#define QVX_BUTTON \
  const Button b{gc, bevelWidth, angle, centre, origin, size, flipH, flipV, fill, line, shadow, threeD, referenceSize}

int WindowsPlayCustom(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return Frame(b);
}

int WindowsPlayBackorPrevious(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return OneShadedPolygon(b, kBack);
}

int WindowsPlayForwardorNext(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return OneShadedPolygon(b, kForward);
}

int WindowsPlayBeginning(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return BarAndTriangle(b, kBeginning);
}

int WindowsPlayEnd(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return BarAndTriangle(b, kEnd);
}

int WindowsPlayHome(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  const auto h = Glyph(b, kHome);
  int r = Frame(b);
  if (!NoFill(fill)) {
    tagPDPptFillFormat dark = Shaded(fill, -5);
    r &= DirectFill(b, Pick(h[11], h[12], h[13], h[14]), &dark);
    r &= DirectFill(b, Pick(h[2], h[3], h[8], h[9]), &dark);
    tagPDPptFillFormat mild = Shaded(fill, -2);
    r &= DirectFill(b, Pick(h[0], h[1], h[10]), &mild);
    r &= DirectFill(b, Pick(h[4], h[5], h[6], h[7]), &mild);
  }
  if (!NoLine(line)) {
    r &= DirectStroke(b, Pick(h[0], h[1], h[2], h[3], h[8], h[9], h[10], h[11], h[12], h[13], h[14]), true);
    r &= DirectStroke(b, Pick(h[2], h[9]), false);
    r &= DirectStroke(b, Pick(h[4], h[5], h[6], h[7]), false);
    r &= DirectStroke(b, Pick(h[14], h[11]), false);
  }
  return r;
}

int WindowsPlayDocument(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  const auto d = Glyph(b, kDocument);
  int r = Frame(b);
  if (!NoFill(fill)) {
    tagPDPptFillFormat page = Shaded(fill, -5);
    r &= DirectFill(b, Pick(d[0], d[1], d[2], d[3], d[4]), &page);
    tagPDPptFillFormat fold = Shaded(fill, -5);
    r &= DirectFill(b, Pick(d[3], d[4], d[5]), &fold);
  }
  if (!NoLine(line)) {
    r &= DirectStroke(b, Pick(d[0], d[1], d[2], d[3], d[4]), true);
    r &= DirectStroke(b, Pick(d[4], d[5], d[3]), false);
  }
  return r;
}

int WindowsPlayInformation(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  const auto i = Glyph(b, kInformation);
  int r = Frame(b);
  tagPDPptFillFormat dark = Shaded(fill, -5);
  r &= Ellipse(b, i[0], i[1], &dark);
  r &= Ellipse(b, i[2], i[3], fill);
  r &= Polygon(b, Pick(i[4], i[5], i[6], i[7], i[8], i[9], i[10], i[11], i[12], i[13]), fill);
  return r;
}

int WindowsPlaySound(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  const auto s = Glyph(b, kSound);
  int r = Frame(b);
  tagPDPptFillFormat dark = Shaded(fill, -5);
  r &= Polygon(b, Pick(s[0], s[1], s[2], s[3], s[4], s[5]), &dark);
  r &= Segment(b, s[6], s[7]);
  r &= Segment(b, s[8], s[9]);
  r &= Segment(b, s[10], s[11]);
  return r;
}

int WindowsPlayMovie(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return OneShadedPolygon(b, kMovie);
}

#undef QVX_BUTTON
#undef QVX_BUTTON_ARGS

}  // namespace pdpptwin
